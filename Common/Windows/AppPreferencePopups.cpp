/*
 * Fills combo boxes with the profiles and favorites found in the preference folders and with
 * destinations, each item keeping a path or a DestinationInfo as its data. The two file popups are
 * cleared, filled by a helper and then given a selection. The destination popup comes in two
 * builds under one name: the launcher's reads a product's list from the preferences, while the
 * other holds just the destination it is given and stores that in the preferences.
 */
#include "Common/Windows/AppPreferencePopups.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/ControlUtil.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"

#include <QComboBox>
#include <QFileIconProvider>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;

namespace {

AppPreference& prefs()
{
    return AppPreference::sharedInstance();
}

// Rebuilds the icon from a single pixmap of at most 16 by 16, so that the popup has no larger size
// to pick.
QIcon smallIcon(const QIcon& icon)
{
    return QIcon(icon.pixmap(16, 16));
}

void _fillProfilePopup(QComboBox* popup)
{
    // The first item carries an empty path, which tells "no profile" apart from the file items
    // below it.
    popup->addItem(BSLocalizedString(kStrNone), QString(u""_s));
    const QStringList folders = prefs().profileFolderPathArray(true);
    // Building this popup is what creates the spot-colour folders.
    prefs().spotColorFolderPathArray(true);
    prefs().spotColorDataUserFolderPathArray(true);
    const QFileIconProvider icons;
    for (const QString& folder : folders) {
        const QStringList files = AppPreference::_pathArrayForOneProfileFolder(folder);
        // A separator takes up an index of its own. With two folders of two readable files each,
        // the first item is 0, a separator 1, files 2 and 3, a separator 4, files 5 and 6.
        if (!files.isEmpty() && popup->count() > 0)
            popup->insertSeparator(popup->count());
        for (const QString& path : files) {
            // Only the last suffix is dropped, so "Coated.v2.icc" is titled "Coated.v2". An
            // unreadable file gets no item.
            const QFileInfo info(path);
            if (info.isReadable())
                popup->addItem(smallIcon(icons.icon(info)), info.completeBaseName(), path);
        }
    }
}

void _fillFavoritePopup(QComboBox* popup)
{
    const QFileIconProvider icons;
    // The default favorite stands first and has an empty path as its data.
    popup->addItem(smallIcon(icons.icon(QAbstractFileIconProvider::File)), BSLocalizedString(kStrDefaultFavorite),
                   QString(u""_s));
    for (const QString& folder : prefs().favoriteFolderPathArray(true)) {
        const QStringList files = AppPreference::_pathArrayForOneFavoriteFolder(folder);
        if (!files.isEmpty())
            popup->insertSeparator(popup->count());
        for (const QString& path : files)
            popup->addItem(smallIcon(icons.icon(QFileInfo(path))), FavoriteFile::nameWithPath(path), path);
    }
}

} // namespace

namespace AppPreferencePopups {

QIcon clasicIcon()
{
    const QString path = BSPrincipalBundle().pathForResource(u"Classic"_s, u"png"_s);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

void buildProfilePopup(QComboBox* popup, const QString& selectTitle)
{
    popup->clear();
    // An exception stops the filling but not the method: the items added before it stay, and the
    // selection below is made among them.
    try {
        _fillProfilePopup(popup);
    } catch (const std::exception& e) {
        Platform::Log::line(u"##### fail to build the profile popup (%1)"_s.arg(QString::fromUtf8(e.what())));
    }
    // An empty title would find a separator.
    if (selectTitle.isEmpty())
        popup->setCurrentIndex(0);
    else
        selectWithTitle(popup, selectTitle, 0);
}

void buildFavoritePopup(QComboBox* popup)
{
    popup->clear();
    try {
        _fillFavoritePopup(popup);
    } catch (const std::exception& e) {
        Platform::Log::line(u"##### fail to build the favorite popup (%1)"_s.arg(QString::fromUtf8(e.what())));
    }
    popup->setCurrentIndex(0);
}

#ifdef FERN_LAUNCHER_BUILD
namespace {

bool fillDestinationPopup(QComboBox* popup, const DestinationInfo* infoInScript, const QString& productCode)
{
    // Read before clear(), which drops the current text. It is null when nothing was selected, and
    // selectWithTitle then answers false and changes nothing.
    const QString remembered = popup->currentIndex() >= 0 ? popup->currentText() : QString();
    popup->clear();
    // An empty code skips the lookup, and a list that is missing is treated like an empty one.
    const std::optional<QList<DestinationInfo>> list =
        productCode.isEmpty() ? std::nullopt : prefs().destinationInfoListForKey(kDestinationsHttp + productCode);
    for (const DestinationInfo& info : list.value_or(QList<DestinationInfo>()))
        popup->addItem(info.popupName(), QVariant::fromValue(info));
    if (!infoInScript)
        return selectWithTitle(popup, remembered, 0);
    // The match is by title alone: a listed destination with the same popupName but other contents
    // counts as the given one.
    if (popup->findText(infoInScript->popupName(), Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return true;
    popup->addItem(infoInScript->popupName(), QVariant::fromValue(*infoInScript));
    // The new item is the last one: after three listed destinations the count is 4 and index 3 is
    // selected.
    popup->setCurrentIndex(popup->count() - 1);
    return false;
}

} // namespace

bool buildDestinationInfoListPupup(QComboBox* popup, const DestinationInfo* infoInScript, const QString& productCode)
{
    try {
        return fillDestinationPopup(popup, infoInScript, productCode);
    } catch (const Platform::Exception& e) {
        Platform::Log::line(u"## exception caught in buildDestinationInfoListPupup %1 %2"_s.arg(e.name(), e.reason()));
    } catch (const std::exception& e) {
        Platform::Log::line(
            u"## exception caught in buildDestinationInfoListPupup %1"_s.arg(QString::fromUtf8(e.what())));
    }
    // Reached only after a logged exception; the popup may then hold part of the list or nothing.
    return true;
}
#else
int buildDestinationInfoListPupup(QComboBox* popup, const DestinationInfo* infoInScript)
{
    try {
        const QString remembered = popup->currentText();
        popup->clear();
        // Without a destination nothing is added, so the popup ends up empty and the destination
        // in the preferences stays as it was.
        if (!infoInScript) {
            selectWithTitle(popup, remembered, 0);
            return 0;
        }
        popup->addItem(infoInScript->popupName(), QVariant::fromValue(*infoInScript));
        // The item is already in the popup here, so if this call throws, the answer is 1 although
        // the popup shows the destination.
        prefs().setDestinationInfo(*infoInScript);
        selectWithTitle(popup, infoInScript->popupName(), 0);
        return 0;
    } catch (const std::exception& e) {
        Platform::Log::line(u"##### fail to build the destination popup (%1)"_s.arg(QString::fromUtf8(e.what())));
        return 1;
    }
}
#endif

} // namespace AppPreferencePopups
