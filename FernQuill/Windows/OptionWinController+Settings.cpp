// The option window's job name, profiles, stored settings, destination chooser and favorites.
#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/FavoriteFile.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/AboutPanelController.h"
#include "Common/Windows/AppPreferencePopups.h"
#include "Common/Windows/JobNameWinController.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController+Private.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/SaveFavoriteWindowController.h"
#include "Platform/Exception.h"
#include "Platform/ScriptCommand.h"
#include "Platform/UserDefaults.h"
#include "ui_Option.h"

#include <QFileIconProvider>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

using namespace OptionWinControllerPrivate;

// ---- Job name, profiles, settings ----

void OptionWinController::jobNameButton()
{
    // The sheet hands its controller to the callback when it ends; the label is changed only
    // there, not while the sheet is open.
    JobNameWinController::sharedInstance().showSheet(
        m_window.get(), [this](JobNameWinController& controller) { _sheetDidEnd_ForJobName(controller); });
}

// Serves two callers: the sheet's end and _restorePrintOptionValues, which passes the shared
// controller after restoring it, so the label follows both. Automatic mode shows the localized
// word for it and ignores any typed name. In another mode an empty name leaves the label's earlier
// text in place.
void OptionWinController::_sheetDidEnd_ForJobName(JobNameWinController& controller)
{
    if (controller.specificJobName() == JobNameWinController::kAuto)
        m_ui->_jobName->setText(BSLocalizedString(AppKeys::kStrAuto));
    else if (!controller.jobName().isEmpty())
        m_ui->_jobName->setText(controller.jobName());
}

// Fills the popup and, when the script arguments name a profile, applies it to the panes at once.
// Without arguments, as at window load, the title is empty and the panes are left alone.
void OptionWinController::_buildProfilePopup(const std::optional<PlistDict>& arguments)
{
    const QString title =
        arguments ? arguments->value(Platform::ScriptCommandKeys::kProfileName).toString() : QString();
    AppPreferencePopups::buildProfilePopup(m_ui->_profilePopup, title);
    if (!title.isEmpty())
        selectProfilePopup();
}

// Remembers the visible name but passes the host the item's data, so the two must be kept together
// when items are added. A failure is shown as an alert and the popup keeps the new selection.
void OptionWinController::selectProfilePopup()
{
    _prevSelectedProfileName = m_ui->_profilePopup->currentText();
    try {
        host().updateProfilesOfAllBundles(m_ui->_profilePopup->currentData().toString());
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    }
}

// Gathers the panes twice before the first write: once in the form for sending, which the
// consistency check examines, and once in the full form that is stored. An exception or a failed
// check therefore leaves the stored settings untouched.
void OptionWinController::saveOptSetting()
{
    std::optional<PlistDict> forSending;
    std::optional<PlistDict> canonical;
    try {
        forSending = _gatherPrintOptionValues(true);
        if (!host().isPrintOptionConsistencyCheck(forSending))
            return;
        canonical = _gatherPrintOptionValues(false);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        return;
    }
    Platform::UserDefaults& store = defaults();
    store.setObject(_isOn(m_ui->_isSameSettingForNext), AppKeys::kIsSameSettingForNext);
    store.setObject(_isOn(m_ui->_isUseServerSetting), AppKeys::kIsUseServerSetting);
    store.setObject(_isOn(m_ui->_isSaveToFile), AppKeys::kIsWriteToFile);
    // With the server's settings switched on the gather yields nothing, so the print options
    // stored earlier survive.
    if (canonical)
        store.setObject(*canonical, AppKeys::kPrintOption);
    // With no destination selected the stored one is kept.
    if (const std::optional<DestinationInfo> destination = _selectedDestination()) {
        // Passwords live in the credential store only.
        PlistDict stored = destination->toDictionary();
        stored.remove(u"password"_s);
        store.setObject(stored, AppKeys::kDefaultDestination);
    }
    // An empty popup has index -1; the test keeps its empty text from replacing the stored profile
    // name.
    if (m_ui->_profilePopup->currentIndex() >= 0)
        store.setObject(m_ui->_profilePopup->currentText(), AppKeys::kDefaultProfile);
    store.synchronize();
}

void OptionWinController::clickedVersionInfo()
{
    AboutPanelController::runModal();
}

// The action is the object name that _setupCaptions gives the menu items, so the two spellings
// must match. Saving an applet needs at least one destination in the popup, and before the window
// is loaded it is refused. Other names are accepted.
bool OptionWinController::validateMenuItem(const QString& action) const
{
    if (action == u"saveApplet:"_s)
        return m_ui && m_ui->_distinationPopup->count() > 0;
    return true;
}

// ---- Destination chooser and favorites ----

void OptionWinController::clickedDistinationSetting()
{
    // The clicked signal carries no modifier keys, so this reads those that eventFilter recorded
    // from the button's input events. A plain click opens the chooser and rebuilds the destination
    // popup when it is done. With Alt held, the favorites popup, hidden since the window was
    // loaded, appears and the save sheet opens.
    if (!m_destinationButtonModifiers.testFlag(Qt::AltModifier)) {
        ChooserSheetConroller::sharedInstance().showSheet(m_window.get(), [this] { _buildPrinterPupup(); });
        return;
    }
    m_ui->_favoritePopup->show();
    const std::optional<QString> path = _currentFavoritePath();
    // The default entry has an empty path and so no file to read a comment from.
    const QString comment =
        path && !path->isEmpty() ? FavoriteFile::favoriteFileWithContentsOfFile(*path).comment() : QString();
    SaveFavoriteWindowController::sharedInstance().showSheet(
        m_window.get(), [this](SaveFavoriteWindowController& sheet) { _sheetDidEnd_ForSaveFavorite(sheet); },
        m_ui->_favoritePopup->currentText(), comment);
}

// The result has three meanings that callers must keep apart: nullopt when no entry is selected,
// an empty string for the default entry, and otherwise the path of a favorite's file.
std::optional<QString> OptionWinController::_currentFavoritePath() const
{
    if (!m_ui || m_ui->_favoritePopup->currentIndex() < 0)
        return std::nullopt;
    return m_ui->_favoritePopup->currentData().toString();
}

// Reads the favorite and reports how the reading went before returning, so callers add no alert of
// their own. They still have to handle a result without options.
std::optional<PlistDict> OptionWinController::_chosenFavoriteOptions(const QString& path)
{
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    std::optional<PlistDict> options = FavoriteFile::favoriteFileWithContentsOfFile(path, &failure).options();
    OutsideFileFailureAlert(failure, path);
    return options;
}

// A favorite's stored options, or for the default entry the panes' defaults as server tags,
// converted through the canonical form as a job's options are, so that no clear password is
// written. nullopt when the favorite yields none or the conversion throws (then shown).
std::optional<PlistDict> OptionWinController::_favoriteContentToSave()
{
    const std::optional<QString> path = _currentFavoritePath();
    if (!path)
        return std::nullopt;
    if (!path->isEmpty())
        return _chosenFavoriteOptions(*path);
    // This local dictionary hides the defaults() accessor for the rest of the function. The
    // conversion changes it in place, so it has to come before toInputMgrFormat reads it.
    PlistDict defaults = host().defaultSettings();
    try {
        PrintOptionConverter::convertToCanonicalPpdKeyword(defaults, true);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        return std::nullopt;
    }
    return PrintOptionConverter::sharedInstance().toInputMgrFormat(defaults);
}

// The content is worked out before anything is written, so without content no file is made. If
// saving fails, the alert is shown and the popup keeps its items and selection.
void OptionWinController::_sheetDidEnd_ForSaveFavorite(SaveFavoriteWindowController& controller)
{
    const std::optional<PlistDict> content = _favoriteContentToSave();
    if (!content)
        return;
    const QString name = controller.name();
    const std::optional<QString> path =
        AppPreference::sharedInstance().saveFavoriteOnFavoriteDirectory(name, controller.comment(), content);
    if (!path) {
        SimpleAlert(BSLocalizedString(PreferenceKeys::kStrError),
                    BSLocalizedString(PreferenceKeys::kMsgFailToSaveFavorite));
        return;
    }
    _insertPreset(name, *path);
}

// A favorite saved again under its name keeps its one item; a new one is appended.
void OptionWinController::_insertPreset(const QString& name, const QString& path)
{
    if (!m_ui || name.isEmpty() || path.isEmpty())
        return;
    QComboBox* popup = m_ui->_favoritePopup;
    const QIcon icon(QFileIconProvider().icon(QFileInfo(path)).pixmap(16, 16));
    // Items are matched by path, not by title. If the path is already at index 3, that item gets
    // the new text and icon and is selected; if findData gives -1 in a popup of 4 items, the new
    // one is appended at index 4.
    int index = popup->findData(path);
    if (index < 0) {
        popup->addItem(icon, name, path);
        index = popup->count() - 1;
    } else {
        popup->setItemText(index, name);
        popup->setItemIcon(index, icon);
    }
    // Selecting from code does not emit activated, so selectFavoritePopup does not run and the
    // panes keep their values.
    popup->setCurrentIndex(index);
}

// Picking the same entry again also emits activated; comparing titles keeps that from overwriting
// what the user has since edited. The change-setting entry is remembered but applies nothing, so
// picking favorite A, then that entry, then A again applies A a second time.
void OptionWinController::selectFavoritePopup()
{
    const QString title = m_ui->_favoritePopup->currentText();
    if (title == m_lastPickedFavoriteTitle)
        return;
    m_lastPickedFavoriteTitle = title;
    if (title.startsWith(BSLocalizedString(AppKeys::kStrChangeSetting)))
        return;
    _reflectCurrentFavoriteToUi();
}

// Brings the selected favorite into the panes. A file's tags are first turned into keywords and
// then into the internal form, the one _restorePrintOptionValues expects from its callers. With no
// selection or no options in the file, the panes stay as they are.
void OptionWinController::_reflectCurrentFavoriteToUi()
{
    const std::optional<QString> path = _currentFavoritePath();
    if (!path)
        return;
    if (path->isEmpty()) {
        // Passing a dictionary matters here: nullopt would make the restore fall back to the
        // script's or the stored options.
        _restorePrintOptionValues(host().defaultSettings());
        return;
    }
    const std::optional<PlistDict> tags = _chosenFavoriteOptions(*path);
    if (!tags)
        return;
    PlistDict options = PrintOptionConverter::sharedInstance().toPpdKeywordFormat(*tags);
    PrintOptionConverter::convertToInternalPpdKeyword(options);
    _restorePrintOptionValues(options);
}
