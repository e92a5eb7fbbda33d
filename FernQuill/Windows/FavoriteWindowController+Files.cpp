// The favorites manager's file work: delete, import and export while the sheet is open, and the
// changes carried out on the files after OK.
#include "FernQuill/Windows/FavoriteWindowController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "FernQuill/AppKeys.h"
#include "Platform/Alert.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/Panels.h"
#include "ui_Favorite.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kExtension = u".pfj"_s;

// Rows that compare equal keep their relative order. The whole list is sorted, so a row number
// taken before the call may point to another item afterwards.
void sortRows(QList<FavoriteItem>& rows)
{
    std::stable_sort(rows.begin(), rows.end());
}

} // namespace

QString FavoriteWindowController::_userFavoritesFolder()
{
    // With no folder in the list, value(0) gives an empty string instead of failing, and
    // _isInsideFolder answers false for it.
    return AppPreference::sharedInstance().favoriteFolderPathArray(true).value(0);
}

bool FavoriteWindowController::_isInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString base = QDir::cleanPath(folder);
    // The slash keeps sibling folders apart: with the folder "/a/fav", "/a/fav/x.pfj" is inside
    // but "/a/favorites/x.pfj" is not. The root folder already ends in a slash and gets no second
    // one. Cleaning both paths first resolves "..", so "/a/fav/../b" counts as "/a/b" and is
    // outside.
    return QDir::cleanPath(path).startsWith(base.endsWith(u'/') ? base : base + u'/');
}

void FavoriteWindowController::_failedToUpdate(const QString& path)
{
    Platform::Log::line(u"##### fail to update favorite \"%1\""_s.arg(Platform::Log::nameForLog(path)));
    SimpleAlert(
        BSLocalizedString(AppKeys::kStrError),
        Platform::cocoaFormat(BSLocalizedString(AppKeys::kMsgFailToUpdateFavorite), QFileInfo(path).fileName()));
}

// ---- while the sheet is open ----

void FavoriteWindowController::clickedDelete()
{
    const int row = _selectedRow();
    if (row < kFirstFileRow)
        return;
    Platform::Alert alert =
        SimpleAlertObject(Platform::cocoaFormat(BSLocalizedString(AppKeys::kFmtConfirmationOfDeleteFavorite),
                                                _favoriteItemArray.at(row).name()),
                          QString());
    alert.addButtonWithTitle(BSLocalizedString(AppKeys::kStrOK));
    alert.addButtonWithTitle(BSLocalizedString(AppKeys::kStrCancel));
    alert.beginSheetModalForWindow(m_window.get(), [this, row](int returnCode) {
        // The row is tested again because the answer comes in a callback, and the list may have
        // become shorter since the question was put.
        if (returnCode != Platform::NSAlertFirstButtonReturn || row >= numberOfRows())
            return;
        // Only the list changes here. The item waits in _removedItemArray, and its file stays on
        // disk until _carryOutChanges.
        _removedItemArray << _favoriteItemArray.takeAt(row);
        sortRows(_favoriteItemArray);
        _reloadList();
        _selectRow(0);
    });
}

void FavoriteWindowController::clickedExport()
{
    const int row = _selectedRow();
    if (row < kFirstFileRow)
        return;
    // A copy, so the export does not depend on the list while the panel is open.
    const FavoriteItem item = _favoriteItemArray.at(row);
    Platform::SavePanelRequest request;
    request.directory = _userFavoritesFolder();
    request.fileName = item.name() + kExtension;
    const std::optional<QString> chosen = Platform::Panels::runSavePanel(request, m_window.get());
    if (!chosen)
        return;
    FavoriteFile file = FavoriteFile::favoriteFileWithContentsOfFile(item.path());
    if (file.version() == -1)
        return;
    // The comment comes from the list, so an edit not yet saved goes into the exported file. The
    // item's own file is only read.
    file.setComment(item.comment());
    if (!file.writeToFile(*chosen))
        _failedToUpdate(*chosen);
}

void FavoriteWindowController::clickedImport()
{
    Platform::OpenPanelRequest request;
    request.directory = _userFavoritesFolder();
    const std::optional<QStringList> chosen = Platform::Panels::runOpenPanel(request, m_window.get());
    if (chosen && !chosen->isEmpty())
        _importFile(chosen->first());
}

void FavoriteWindowController::_importFile(const QString& path)
{
    const FavoriteFile file = FavoriteFile::favoriteFileWithContentsOfFile(path);
    // A file for another destination type is refused with the same message as one that cannot be
    // loaded.
    if (file.version() == -1 || file.iotType() != AppPreference::destinationIotType())
        return _showLater(BSLocalizedString(AppKeys::kStrFailToLoadingFavoriteFile));
    const QString name = FavoriteFile::nameWithPath(path);
    // The name passes three tests, and the first refusal supplies the message: the general name
    // rules, whether a path in the user's folder can be formed from it, and whether a listed
    // favorite already has it. Later tests are skipped once refused is set.
    std::optional<QString> refused = FavoriteItem::checkName(name);
    if (!refused && FavoriteFile::pathWithName(name, _userFavoritesFolder()).isNull())
        refused = BSLocalizedString(PreferenceKeys::kStrInvalidFavoriteName);
    if (!refused)
        refused = _isSameNameExists(name, QString(), true);
    if (refused)
        return _showLater(*refused);
    FavoriteItem item(name);
    item.setComment(file.comment());
    // The item keeps the path of the chosen file; nothing is copied yet. _updateFavoriteFile later
    // sees whether that path lies outside the user's folder and brings the file in.
    item.setPath(path);
    _favoriteItemArray << item;
    sortRows(_favoriteItemArray);
    _reloadList();
}

// The open panel is still going away: the alert comes on the next pass of the event loop.
void FavoriteWindowController::_showLater(const QString& text)
{
    // Passing this as the context drops the call if the controller is destroyed first. The text is
    // captured by value because the caller's string is gone by then.
    QTimer::singleShot(0, this, [this, text] {
        Platform::Alert alert = SimpleAlertObject(text, QString());
        alert.beginSheetModalForWindow(m_window.get(), [](int) {});
    });
}

// ---- after OK ----

void FavoriteWindowController::_carryOutChanges()
{
    // Removals come first to free their names. If "A" is deleted and "B" renamed to "A", the
    // rename would otherwise find A's file still there and be refused.
    for (const FavoriteItem& removed : std::as_const(_removedItemArray)) {
        if (!removed.path().isEmpty() && !QFile::moveToTrash(removed.path()))
            _failedToUpdate(removed.path());
    }
    const QString favorites = _userFavoritesFolder();
    for (int row = kFirstFileRow; row < numberOfRows(); ++row) {
        if (!_favoriteItemArray.at(row).path().isEmpty())
            _updateFavoriteFile(_favoriteItemArray.at(row), favorites);
    }
}

// A favorite of the user's folder is changed in place and renamed there; one from elsewhere is
// copied in (with its edits) and the outside file stays as it was. Nothing replaces a file.
void FavoriteWindowController::_updateFavoriteFile(const FavoriteItem& item, const QString& favorites)
{
    const QString path = item.path();
    FavoriteFile file = FavoriteFile::favoriteFileWithContentsOfFile(path);
    if (file.version() == -1)
        return _failedToUpdate(path);
    const bool nameChanged = item.name() != FavoriteFile::nameWithPath(path);
    // Must be worked out before setComment, which overwrites the old comment in the loaded file
    // and would make the two always equal.
    const bool commentChanged = item.comment() != file.comment();
    file.setComment(item.comment());
    if (_isInsideFolder(path, favorites)) {
        // Written under the old name first, so the rename below carries the new comment along. A
        // failed write is reported but does not stop the rename.
        if (commentChanged && !file.writeToFile(path))
            _failedToUpdate(path);
        // Built from the file's own folder, not from favorites, so a file in a subfolder stays in
        // that subfolder.
        const QString target = FavoriteFile::pathWithName(item.name(), QFileInfo(path).path());
        // The tests run from left to right, and the rename is tried only when the new name gives a
        // path and no file is there. An unchanged name skips them all, since its target would be
        // the existing file itself.
        if (nameChanged && (target.isNull() || QFileInfo::exists(target) || !QFile::rename(path, target)))
            _failedToUpdate(path);
        return;
    }
    const QString target = FavoriteFile::pathWithName(item.name(), favorites);
    if (target.isNull() || QFileInfo::exists(target))
        return _failedToUpdate(path);
    // An unedited favorite is copied byte for byte; an edited one is written from the loaded data,
    // which holds the new comment. A new name alone needs no change to the contents, as the target
    // path already carries it.
    const bool done = nameChanged || commentChanged ? file.writeToFile(target) : QFile::copy(path, target);
    if (!done)
        _failedToUpdate(path);
}
