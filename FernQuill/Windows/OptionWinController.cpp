/*
 * Takes a print run through the option window: the run decides step by step whether the window is
 * shown or a document is queued without it, and Print resumes the stepping while Cancel or closing
 * abandons the run. Option values come from the caller, the script's tags or the user defaults, go
 * into the panes in internal form, and are gathered again in canonical form for a job, for storage
 * or for Cancel. The current run, the file type and the checkboxes are shared state that the
 * gathering and the captions both read. The window is built on first use and must exist before its
 * controls are touched. Controls set from code do not trigger their handlers, so the code calls a
 * handler itself where its effect is needed.
 */
#include "FernQuill/Windows/OptionWinController.h"

#include "Common/AppFileType.h"
#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/StringExtensions.h"
#include "Common/Windows/AppPreferencePopups.h"
#include "Common/Windows/JobNameWinController.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "Common/Windows/SimpleProgressWinController.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController+Private.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "ui_Option.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputEvent>
#include <QMenu>

using namespace Qt::StringLiterals;
using Platform::cocoaFormat;
using Platform::PlistDict;

using namespace OptionWinControllerPrivate;

namespace {

// The pair of device types last made the current destination (process-wide).
struct IotPair {
    // Zero for both is the starting value, before any destination has been applied.
    int type = 0;
    int subType = 0;
};
IotPair& lastIotPair()
{
    return Platform::SharedInstance<IotPair>::get();
}

// The colon is added here, so the localized text has to come without one: "File" becomes "File:".
QString captionText(const QString& key)
{
    return BSLocalizedString(key) + u":"_s;
}

} // namespace

OptionWinController& OptionWinController::sharedInstance()
{
    return Platform::SharedInstance<OptionWinController>::get();
}

OptionWinController::OptionWinController() = default;

// Delayed calls are registered under this object, and cancelling them keeps the one from
// startToShowWindow from running on a destroyed controller. The event filters come off while the
// window and its controls still exist, because eventFilter reads both members.
OptionWinController::~OptionWinController()
{
    _clearEnteredPwd();
    Platform::RunLoop::cancelPerforms(this);
    if (m_window) {
        m_window->removeEventFilter(this);
        m_ui->_setDestinationButton->removeEventFilter(this);
    }
}

// Builds the window on the first call and afterwards returns the same one, which the controller
// owns. m_window and m_ui are set before windowDidLoad runs, because _buildPrinterPupup calls
// window() again during loading; with the pointer still null, that would start a second build.
QWidget* OptionWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<QWidget>();
        m_ui = std::make_unique<Ui::Option>();
        m_ui->setupUi(m_window.get());
        m_window->installEventFilter(this);
        m_ui->_setDestinationButton->installEventFilter(this);
        windowDidLoad();
    }
    return m_window.get();
}

// Tests the pointer instead of calling window(), so that asking does not create the window.
bool OptionWinController::isShown() const
{
    return m_window && m_window->isVisible();
}

// The order matters: _setupCaptions adds the view style items that _setupTabs then looks up by
// their data. The popups are filled last, inside a try block, so an exception there is shown and
// still leaves a loaded window with its tabs and connections.
void OptionWinController::windowDidLoad()
{
    _setupCaptions();
    // The frame is the one eventFilter stored when the window was last hidden; without one the
    // form's own geometry stays.
    if (const std::optional<QRect> frame = defaults().frameForAutosaveName(AppKeys::kOptionWindowAutosaveName))
        m_window->setGeometry(*frame);
    _setupTabs();
    _connectActions();
    try {
        _buildProfilePopup(std::nullopt);
        _buildPrinterPupup();
        AppPreferencePopups::buildFavoritePopup(m_ui->_favoritePopup);
        // Hidden until an Alt-click on the destination button shows it.
        m_ui->_favoritePopup->hide();
        QString title = AppPreference::sharedInstance().optionWindowTitleWithAppName();
        // The configured title comes first, then the bundle's name; if both are empty, the title
        // from the form is left.
        if (title.isEmpty())
            title = BSPrincipalBundle().infoValue(PreferenceKeys::kCFBundleName).toString();
        if (!title.isEmpty())
            m_window->setWindowTitle(title);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    }
}

void OptionWinController::_setupCaptions()
{
    m_ui->_captionFile->setText(captionText(AppKeys::kStrFile));
    m_ui->_captionPrinter->setText(captionText(AppKeys::kStrPrinter));
    m_ui->_captionProfileSettings->setText(captionText(AppKeys::kStrProfileSettings));
    m_ui->_JobNameButton->setText(cocoaFormat(u"%@..."_s, BSLocalizedString(AppKeys::kStrJobNameButton)));
    m_ui->_setDestinationButton->setText(BSLocalizedString(AppKeys::kStrRecipientSettings));
    m_ui->_downloadButton->setText(BSLocalizedString(AppKeys::kStrRetrieve));
    m_ui->_downloadSpotColorButton->setText(BSLocalizedString(AppKeys::kStrSpotColor));
    // Nothing is retrieved from the server and no spot colours are fetched: the two buttons show
    // what the window holds, disabled.
    m_ui->_downloadButton->setEnabled(false);
    m_ui->_downloadSpotColorButton->setEnabled(false);
    m_ui->_printOrderButton->setText(BSLocalizedString(AppKeys::kStrPrintOrderSettings));
    m_ui->_versionInfoButton->setText(BSLocalizedString(AppKeys::kStrVersionInfo));
    m_saveSettingsMenu = new QMenu(m_ui->_saveSettingsButton);
    // The object names are not shown to the user; validateMenuItem uses them to tell the actions
    // apart.
    m_saveSettingsMenu
        ->addAction(BSLocalizedString(AppKeys::kStrSaveSettings), this, &OptionWinController::saveOptSetting)
        ->setObjectName(u"saveOptSetting:"_s);
    m_saveSettingsMenu->addAction(BSLocalizedString(AppKeys::kStrSaveApplet), this, &OptionWinController::saveApplet)
        ->setObjectName(u"saveApplet:"_s);
    // The states are worked out at each opening because the number of destinations changes when
    // the popup is rebuilt.
    connect(m_saveSettingsMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_saveSettingsMenu->actions())
            item->setEnabled(validateMenuItem(item->objectName()));
    });
    m_ui->_saveSettingsButton->setPopUpMenu(m_saveSettingsMenu);
    m_ui->_saveSettingsButton->setText(BSLocalizedString(AppKeys::kStrSaveSettingsEtc));
    m_ui->_cancelButton->setText(BSLocalizedString(AppKeys::kStrCancel));
    m_ui->_printButton->setText(BSLocalizedString(AppKeys::kStrPrint));
    // Stays off until _enablePrintWhenReady finds both a destination and a file name.
    m_ui->_printButton->setEnabled(false);
    m_ui->_isSameSettingForNext->setText(BSLocalizedString(AppKeys::kStrSameSettingForNext));
    m_ui->_isSaveToFile->setText(BSLocalizedString(AppKeys::kStrOutputToFile));
    m_ui->_isUseServerSetting->setText(BSLocalizedString(AppKeys::kStrUseServerSetting));
    m_ui->_isPrintWithoutSettingsWindow->setText(BSLocalizedString(AppKeys::kStrPrintWithoutDlg));
    m_ui->_isPassPrintOrderDlg->setText(BSLocalizedString(AppKeys::kStrPassPrintOrderDlg));
    // setupViewStylePopupButton and _setupTabs go by the item data, not the text, so the labels
    // can change without affecting them.
    m_ui->_viewStyle->addItem(u"Tab"_s, kViewStyleTabs);
    m_ui->_viewStyle->addItem(u"Tree"_s, kViewStyleTree);
}

// Uses clicked and activated, which setChecked and setCurrentIndex do not emit. The restoring code
// can therefore set controls without starting handlers halfway through. Signals such as toggled or
// currentIndexChanged would run them on those changes too.
void OptionWinController::_connectActions()
{
    connect(m_ui->_printButton, &QPushButton::clicked, this, &OptionWinController::printButton);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &OptionWinController::cancelButton);
    connect(m_ui->_printOrderButton, &QPushButton::clicked, this, &OptionWinController::clickedPrintOrder);
    connect(m_ui->_versionInfoButton, &QPushButton::clicked, this, &OptionWinController::clickedVersionInfo);
    connect(m_ui->_JobNameButton, &QPushButton::clicked, this, &OptionWinController::jobNameButton);
    connect(m_ui->_isSaveToFile, &QCheckBox::clicked, this, &OptionWinController::ckickedIsSaveToFile);
    connect(m_ui->_isSameSettingForNext, &QCheckBox::clicked, this, &OptionWinController::clickedIsSameSettingForNext);
    connect(m_ui->_isUseServerSetting, &QCheckBox::clicked, this, &OptionWinController::clickedUseServerSetting);
    connect(m_ui->_viewStyle, &QComboBox::activated, this, &OptionWinController::setupViewStylePopupButton);
    connect(m_ui->_profilePopup, &QComboBox::activated, this, &OptionWinController::selectProfilePopup);
    connect(m_ui->_distinationPopup, &QComboBox::activated, this, &OptionWinController::selectPrinterPopup);
    connect(m_ui->_favoritePopup, &QComboBox::activated, this, &OptionWinController::selectFavoritePopup);
    connect(m_ui->_setDestinationButton, &QPushButton::clicked, this, &OptionWinController::clickedDistinationSetting);
    connect(m_ui->_saveAppletButton, &QPushButton::clicked, this, &OptionWinController::saveApplet);
    connect(m_ui->_isPrintWithoutSettingsWindow, &QCheckBox::clicked, this,
            &OptionWinController::clickedPrintWithoutSettingsWindow);
}

// Watches the destination button for modifier keys and the window for hiding and closing. Events
// are only observed: they go on to the base class, so the button and the window still handle them.
bool OptionWinController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_ui && watched == m_ui->_setDestinationButton) {
        // Mouse and key events are input events and carry modifiers; for others, such as paint
        // events, the cast gives null and the last recorded modifiers stay.
        if (auto* input = dynamic_cast<QInputEvent*>(event))
            m_destinationButtonModifiers = input->modifiers();
    } else if (watched == m_window.get()) {
        // Saving on Hide covers closing as well as the hide() calls after Print and Cancel. Close
        // arrives only when the window is really closed, so _closeWindow, which hides it, has to
        // call _windowWillClose itself.
        if (event->type() == QEvent::Hide)
            defaults().setFrameForAutosaveName(m_window->geometry(), AppKeys::kOptionWindowAutosaveName);
        else if (event->type() == QEvent::Close)
            _windowWillClose();
    }
    return QObject::eventFilter(watched, event);
}

// ---- The run ----

void OptionWinController::startToShowWindow(std::shared_ptr<OptionRun> run)
{
    // The lambda holds its own shared pointer, so the run stays alive through the delay even if
    // the caller lets go of it. The last argument registers the call under this object for the
    // destructor to cancel.
    Platform::RunLoop::performAfterDelay([this, run] { _startToShowWindow(run); }, kStartDelay, this);
}

// Prepares the window for a new run and starts the stepping. Whatever an earlier run left in the
// controls is reset here, because the window is reused between runs.
void OptionWinController::_startToShowWindow(const std::shared_ptr<OptionRun>& run)
{
    Platform::Log::line(cocoaFormat(AppKeys::kLogRunStarted, int(run->documents().size())));
    // Only the first run has to wait for the window to be built, so only then is the progress
    // window shown.
    if (!isWindowLoaded()) {
        SimpleProgressWinController& pleaseWait = SimpleProgressWinController::sharedInstance();
        pleaseWait.setMaxValue(kSimpleProgressMax);
        pleaseWait.window()->show();
    }
    window();
    m_run = run;
    run->takePrinterListFile();
    // Every run starts from its own destination source: a run without one shows no destination.
    _buildPrinterPupup();
    m_ui->_printButton->setEnabled(false);
    // Switched off and left out of the sync below, so the first nextStep does not see the earlier
    // run's choice. _showOptionDlg brings the preference back when the window is to be shown.
    m_ui->_isSameSettingForNext->setChecked(false);
    _syncCheckoBoxesFromPref(false);
    // A direct print may queue its documents without reaching _showOptionDlg, so the destination
    // and the options it gathers from have to be put into the controls here.
    if (run->isDirectPrint()) {
        _restoreDestinationInfoToUi();
        _restorePrintOptionValues(std::nullopt);
        _closeSimpleProgress();
    }
    if (run->needsPrintOrder()) {
        PrintOrderWinController::sharedInstance().modalWindow(
            m_window.get(), [this](int result) { _sheetDidEnd_ForPrintOrder(result, true); }, run->documentsToPrint());
    }
    // The callback of the order window may have ended the run already, by Cancel or by an empty
    // list; stepping on would then use a run that is over.
    if (run->isHandedOver()) {
        _closeSimpleProgress();
        return;
    }
    _forEachFilePath();
}

// At the run's start Cancel ends the run without jobs; from the window's button it changes
// nothing. OK replaces the documents still to print; with none left the run ends with what it
// queued.
void OptionWinController::_sheetDidEnd_ForPrintOrder(int result, bool atRunStart)
{
    // The callback can come when the run has already ended, and an ended run must not be changed.
    if (!m_run || m_run->isHandedOver())
        return;
    if (result == 0) {
        if (atRunStart)
            m_run->abandon();
        return;
    }
    m_run->printOrderDidEnd(result,
                            PrintOrderWinController::sharedInstance().editedFilePathArray().value_or(QStringList()));
    if (m_run->isHandedOver()) {
        m_window->hide();
        _closeSimpleProgress();
        return;
    }
    // The captions come first because _enablePrintWhenReady decides by the file name they show.
    _updateFilesInfoCaptions(m_run->currentDocument());
    _enablePrintWhenReady();
}

void OptionWinController::clickedPrintOrder()
{
    if (!m_run || m_run->isHandedOver())
        return;
    // The false marks a call from the button, for which Cancel leaves the run going.
    PrintOrderWinController::sharedInstance().modalWindow(
        m_window.get(), [this](int result) { _sheetDidEnd_ForPrintOrder(result, false); }, m_run->documentsToPrint());
}

// Advances until the run needs the user or is finished. Showing the window returns to the event
// loop, and printButton calls this again after queueing, so the loop continues where it stopped.
// The checkbox is read anew for each step, so a change made in the window counts from the next
// one.
void OptionWinController::_forEachFilePath()
{
    for (;;) {
        switch (m_run->nextStep(_isOn(m_ui->_isSameSettingForNext))) {
        case OptionRun::Step::ShowWindowWithoutDocument:
            _showOptionDlg(QString(), false);
            return;
        case OptionRun::Step::ShowWindow:
            _showOptionDlg(m_run->currentDocument(), m_run->isMulti());
            return;
        case OptionRun::Step::QueueWithoutWindow:
            // On failure the window has been closed and the run abandoned, so the loop must not
            // ask for another step.
            if (!_queueWithoutWindow())
                return;
            break;
        case OptionRun::Step::Finish:
            m_run->finish();
            return;
        }
    }
}

// Queues the current document with the values the panes hold. Without the convert table the
// gathered options could not be converted, so that is tested first. Either failure shows an alert,
// closes the window, which abandons the run, and returns false; documents queued before this one
// are left to the run.
bool OptionWinController::_queueWithoutWindow()
{
    if (!_hasConvertTable()) {
        SimpleAlert(BSLocalizedString(AppKeys::kStrError), BSLocalizedString(AppKeys::kMsgConvertTableMissing));
        _closeWindow();
        return false;
    }
    _fileType = AppFileType::sharedInstance().fileTypeFromPath(m_run->currentDocument());
    try {
        _addJobInfo(_gatherPrintOptionValues(true));
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        _closeWindow();
        return false;
    }
    return true;
}

// Puts the run's values into the controls and only then shows the window, so the user does not see
// those of the previous document. Destination, options and captions must be in place before the
// values for Cancel are gathered and before Print is enabled.
void OptionWinController::_showOptionDlg(const QString& path, bool isMulti)
{
    _syncCheckoBoxesFromPref(true);
    _restoreDestinationInfoToUi();
    _selectProfileForRun();
    _restorePrintOptionValues(std::nullopt);
    _updateFilesInfoCaptions(path);
    m_ui->_isSameSettingForNext->setEnabled(isMulti);
    m_ui->_isSameSettingForNext->setVisible(isMulti);
    _closeSimpleProgress();
    try {
        // Taken after the restore, so that Cancel can return to what the window opened with. It is
        // empty when the server's settings are used or the gathering throws; Cancel then goes back
        // to the defaults alone.
        _cancelButtonRestDic = _gatherPrintOptionValues(false);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        _cancelButtonRestDic.reset();
    }
    host().willShowAllBundle();
    _enablePrintWhenReady();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    Platform::Log::line(AppKeys::kLogOptionWindowShown);
}

// Script arguments, when held, decide the profile alone: if they name none, the stored default is
// not consulted. Setting the index does not run selectProfilePopup, so this changes the popup but
// not the panes.
void OptionWinController::_selectProfileForRun()
{
    _prevSelectedProfileName.clear();
    const ScriptArguments& arguments = m_run->scriptArguments();
    const QString title =
        arguments.isHeld()
            ? arguments.profileName(AppPreference::sharedInstance().isJapanesePreferred()).value_or(QString())
            : defaults().stringForKey(AppKeys::kDefaultProfile);
    // An empty or unknown title gives -1 and falls back to the first item, index 0.
    const int index = title.isEmpty() ? -1 : m_ui->_profilePopup->findText(title);
    m_ui->_profilePopup->setCurrentIndex(index >= 0 ? index : 0);
}

// Given options are used as they are and must already be in internal form. With nullopt the source
// is the script's tags, or the stored options if the script has none, and the conversion happens
// here.
void OptionWinController::_restorePrintOptionValues(const std::optional<PlistDict>& options)
{
    JobNameWinController& jobName = JobNameWinController::sharedInstance();
    std::optional<PlistDict> source = options;
    if (!source) {
        source = m_run ? m_run->scriptArguments().printOptionTags() : std::nullopt;
        // Script tags need an extra step into keywords; the stored options are keywords already,
        // as saveOptSetting writes the canonical form.
        if (source)
            source = PrintOptionConverter::sharedInstance().toPpdKeywordFormat(*source);
        else if (const Platform::PlistValue stored = defaults().objectForKey(AppKeys::kPrintOption); stored.isDict())
            source = stored.toDict();
        if (source)
            PrintOptionConverter::convertToInternalPpdKeyword(*source);
        // With this flag at 1 the source just found is dropped, so the host is called with nullopt
        // and the job name is not restored.
        if (m_run && m_run->multFileRestoreFlag() == 1)
            source.reset();
    }
    host().restorePrintOptionValues(source);
    if (source) {
        const Platform::PlistValue specific = source->value(AppKeys::kQZSpecificJobName);
        const Platform::PlistValue name = source->value(AppKeys::kJobName);
        // A missing value or one that is not a string is passed on as nullopt instead of an empty
        // name, so the controller can tell the two apart.
        jobName.restoreValues(specific.isString() ? std::optional<QString>(specific.toString()) : std::nullopt,
                              name.isString() ? std::optional<QString>(name.toString()) : std::nullopt);
    }
    // Runs even without a source, so the label shows the job name controller's present state.
    _sheetDidEnd_ForJobName(jobName);
}

// Collects the panes' values and the job name and returns them in canonical form. nullopt means
// that the server's settings apply or that the host gave nothing. Gathering or converting may
// throw, so the callers wrap this in a try block.
std::optional<PlistDict> OptionWinController::_gatherPrintOptionValues(bool forSending)
{
    if (forSending)
        _updateEnabledStates();
    const bool useServerSetting = _isOn(m_ui->_isUseServerSetting);
    std::optional<PlistDict> options = host().gatherPrintOptionValues(
        forSending, _fileType, useServerSetting, _isOn(m_ui->_isSameSettingForNext), _isUnifiedFileType());
    if (!options || useServerSetting)
        return std::nullopt;
    JobNameWinController& jobName = JobNameWinController::sharedInstance();
    const QString specific = jobName.specificJobName();
    options->insert(AppKeys::kQZSpecificJobName, specific);
    // A job carries a name only if the user typed one. In automatic mode, for example, sending
    // removes the name and keeps just the mode, while saving keeps both, so the typed name is
    // there again after a restore.
    if (forSending && specific != JobNameWinController::kInput)
        options->remove(AppKeys::kJobName);
    else
        options->insert(AppKeys::kJobName, jobName.escapedJobName());
    // Comes last so that the conversion sees the job name entries too.
    PrintOptionConverter::convertToCanonicalPpdKeyword(*options, true);
    return options;
}

// Queues the shown document and steps on. The options are gathered and checked while the window is
// still open, so after an exception or a failed check the user can correct them and press Print
// again.
void OptionWinController::printButton()
{
    if (!m_run || m_run->isHandedOver())
        return;
    if (!_hasConvertTable()) {
        SimpleAlert(BSLocalizedString(AppKeys::kStrError), BSLocalizedString(AppKeys::kMsgConvertTableMissing));
        return;
    }
    std::optional<PlistDict> options;
    try {
        options = _gatherPrintOptionValues(true);
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        return;
    }
    // The run is told before the consistency check, so a press that fails the check has been
    // reported too.
    m_run->printPressed();
    if (!host().isPrintOptionConsistencyCheck(options))
        return;
    m_window->hide();
    _addJobInfo(options);
    _forEachFilePath();
}

void OptionWinController::_addJobInfo(const std::optional<PlistDict>& printOption)
{
    // Without a selected destination the job gets an empty DestinationInfo; without options it
    // gets nullopt, as when the server's settings are used.
    m_run->queueCurrent(_selectedDestination().value_or(DestinationInfo()), printOption,
                        _isOn(m_ui->_isUseServerSetting), _isOn(m_ui->_isSaveToFile));
}

// Puts the panes back before closing, because they outlive the window's hiding and would otherwise
// show the cancelled edits. The defaults go in first and the values gathered at opening follow.
void OptionWinController::cancelButton()
{
    host().setStringValueForKey(AppKeys::kColor, AppKeys::kColorMode);
    host().restorePrintOptionValues(host().defaultSettings());
    if (_cancelButtonRestDic) {
        // The conversion works in place, so it is done on a copy and the kept values stay in
        // canonical form.
        PlistDict values = *_cancelButtonRestDic;
        PrintOptionConverter::convertToInternalPpdKeyword(values);
        _restorePrintOptionValues(values);
    }
    _closeWindow();
}

// Checks for a loaded window first, so that nothing is done with the progress window if it was not
// used.
void OptionWinController::_closeSimpleProgress()
{
    if (SimpleProgressWinController::sharedInstance().isWindowLoaded())
        SimpleProgressWinController::sharedInstance().window()->hide();
}

// hide() sends no Close event, so the closing work that eventFilter would start is called
// directly. Without it the run would not be abandoned.
void OptionWinController::_closeWindow()
{
    if (!m_window)
        return;
    m_window->hide();
    _windowWillClose();
}

// Reached from the window's Close event and from _closeWindow. The pointer to the run is kept,
// which is why handlers ask isHandedOver as well as testing m_run.
void OptionWinController::_windowWillClose()
{
    _closeSimpleProgress();
    if (m_run)
        m_run->abandon();
}

// ---- Destination ----

std::optional<DestinationInfo> OptionWinController::_loadDestination() const
{
    // While the window loads for the first time there is no run yet, and the popup is built
    // without a destination.
    return m_run ? m_run->loadDestination() : std::nullopt;
}

// The destination travels as the item's data. An empty popup gives an invalid variant, which
// cannot be converted, so callers get nullopt.
std::optional<DestinationInfo> OptionWinController::_selectedDestination() const
{
    const QVariant data = m_ui->_distinationPopup->currentData();
    if (!data.canConvert<DestinationInfo>())
        return std::nullopt;
    return data.value<DestinationInfo>();
}

// Rebuilds the destination popup and everything that depends on it: the information line, Print
// and the applet button. It may be called before the window exists, since it loads it.
void OptionWinController::_buildPrinterPupup()
{
    window();
    try {
        const std::optional<DestinationInfo> destination = _loadDestination();
        // The pointer refers to the local optional and is valid only during this call. The
        // selection is applied before the preference is read below, so the line shows a
        // destination that this step may just have made current.
        if (AppPreferencePopups::buildDestinationInfoListPupup(m_ui->_distinationPopup,
                                                               destination ? &*destination : nullptr) == 0)
            selectPrinterPopup();
        if (m_ui->_distinationPopup->count() == 0)
            m_ui->_logicalPrinterInfoField->clear();
        else if (const std::optional<DestinationInfo>& current = AppPreference::sharedInstance().getDestinationInfo())
            _showLogicalPrinterInfo(*current);
    } catch (const Platform::Exception& exception) {
        // Only logged, with no alert; the button states below are still brought up to date.
        Platform::Log::line(cocoaFormat(AppKeys::kLogBuildPrinterPopupException, exception.name(), exception.reason()));
    }
    // Switched off first because _enablePrintWhenReady leaves the button as it is when the popup
    // is empty.
    m_ui->_printButton->setEnabled(false);
    // Rebuilt after the destination chooser's OK while a document is shown: Print follows its rule.
    if (isShown())
        _enablePrintWhenReady();
    m_ui->_saveAppletButton->setEnabled(m_ui->_distinationPopup->count() > 0);
}

void OptionWinController::_showLogicalPrinterInfo(const DestinationInfo& info)
{
    m_ui->_logicalPrinterInfoField->setText(
        cocoaFormat(AppKeys::kFmtLogicalPrinter, info.popupName(), info.nbpZone(), info.nbpObject()));
}

// A destination from the script is looked up by its popup name. If it is not in the list, the
// first item is selected, while the information line still shows the script's destination.
void OptionWinController::_restoreDestinationInfoToUi()
{
    if (const std::optional<DestinationInfo> destination =
            m_run ? m_run->scriptArguments().destination() : std::nullopt) {
        const int index = m_ui->_distinationPopup->findText(destination->popupName());
        m_ui->_distinationPopup->setCurrentIndex(index >= 0 ? index : 0);
        _showLogicalPrinterInfo(*destination);
    }
    // Needed because setting the index from code emits no activated signal.
    selectPrinterPopup();
}

// Makes the selected destination the current preference, but only when its pair of types differs
// from the last one: going from (2, 0) to (2, 1) replaces it, while another destination with (2,
// 1) changes just the tooltip.
void OptionWinController::selectPrinterPopup()
{
    const std::optional<DestinationInfo> info = _selectedDestination();
    if (!info)
        return;
    IotPair& last = lastIotPair();
    if (info->iotType() != last.type || info->iotSubType() != last.subType) {
        last = {info->iotType(), info->iotSubType()};
        AppPreference::sharedInstance().setDestinationInfo(*info);
    }
    m_ui->_distinationPopup->setToolTip(info->nbpZone());
}

// The displayed file name stands for a document to print: empty text means none, and the "-" shown
// for several documents counts as one. With no destination the button keeps its state, so callers
// that need it off must disable it themselves.
void OptionWinController::_enablePrintWhenReady()
{
    if (m_ui->_distinationPopup->count() > 0)
        m_ui->_printButton->setEnabled(!m_ui->_fileName->text().isEmpty());
}

bool OptionWinController::_hasConvertTable() const
{
    return PrintOptionConverter::sharedInstance().convertTable() != nullptr;
}

// ---- Captions, checkboxes, enabled states ----

bool OptionWinController::_boolValueForKey(const QString& key) const
{
    // Without a run, empty script arguments are asked instead, so the lookup takes the same path
    // and rests on the user defaults.
    return m_run ? m_run->boolValueForKey(key) : ScriptArguments().boolValueForKey(key, defaults());
}

bool OptionWinController::_isOn(const QAbstractButton* box)
{
    return box->isChecked();
}

// Leaves the same-setting box alone unless asked, since a run starts with it off. The last call
// updates Print's label, which setChecked would not do.
void OptionWinController::_syncCheckoBoxesFromPref(bool includingSameSetting)
{
    if (includingSameSetting)
        m_ui->_isSameSettingForNext->setChecked(_boolValueForKey(AppKeys::kIsSameSettingForNext));
    m_ui->_isUseServerSetting->setChecked(_boolValueForKey(AppKeys::kIsUseServerSetting));
    m_ui->_isSaveToFile->setChecked(_boolValueForKey(AppKeys::kIsWriteToFile));
    ckickedIsSaveToFile();
}

QStringList OptionWinController::_documentsToPrint() const
{
    return m_run ? m_run->documentsToPrint() : QStringList();
}

// Gives the type shared by the documents still to print, or 0 if they differ or there are none.
// The -1 marks that no document has been seen yet. Types 3, 3 give 3; types 3, 5 give 0 at the
// second document.
int OptionWinController::_totalFileType() const
{
    const AppFileType& types = AppFileType::sharedInstance();
    int common = -1;
    for (const QString& path : _documentsToPrint()) {
        const int type = types.fileTypeFromPath(path);
        if (common >= 0 && type != common)
            return 0;
        common = type;
    }
    return common < 0 ? 0 : common;
}

// A mixed set gives 0 and so does not count as unified, even with the box checked.
bool OptionWinController::_isUnifiedFileType() const
{
    return _isOn(m_ui->_isSameSettingForNext) && _totalFileType() != 0;
}

quint64 OptionWinController::_totalFileSize() const
{
    quint64 total = 0;
    for (const QString& path : _documentsToPrint()) {
        const QFileInfo info(path);
        // Files that cannot be read add nothing, so the sum may be smaller than the full set.
        if (info.isReadable())
            total += quint64(info.size());
    }
    return total;
}

// Refreshes name, size, type and icon. nullopt keeps the path shown before, which the refresh
// after a checkbox click relies on, while an empty string clears it. When one setting serves
// several documents, a "-" with their total size and common type replaces the single document's
// details.
void OptionWinController::_updateFilesInfoCaptions(const std::optional<QString>& path)
{
    if (path)
        m_fileNameRepresentedPath = *path;
    quint64 size = 0;
    QString typeText;
    const QFileIconProvider icons;
    const bool multi = m_run && m_run->isMulti();
    if (multi && _isOn(m_ui->_isSameSettingForNext)) {
        m_ui->_fileName->setText(u"-"_s);
        m_ui->_fileName->setToolTip(QString());
        size = _totalFileSize();
        typeText = AppFileType::sharedInstance().stringFromFileType(_totalFileType());
        m_ui->_fileIcon->setPixmap(icons.icon(QAbstractFileIconProvider::File).pixmap(32, 32));
    } else {
        const QFileInfo info(m_fileNameRepresentedPath);
        const bool hasPath = !m_fileNameRepresentedPath.isEmpty();
        m_ui->_fileName->setText(hasPath ? info.fileName() : QString());
        m_ui->_fileName->setToolTip(hasPath ? info.fileName() : QString());
        if (hasPath) {
            // Clamped before the change to unsigned, where -1 would turn into
            // 18446744073709551615.
            size = quint64(std::max<qint64>(info.size(), 0));
            // The panes are updated and gathered with this type, so it follows the displayed
            // document. The branch for several documents leaves it unchanged.
            _fileType = AppFileType::sharedInstance().fileTypeFromPath(m_fileNameRepresentedPath);
            typeText = AppFileType::sharedInstance().stringFromFileType(_fileType);
            m_ui->_fileIcon->setPixmap(icons.icon(info).pixmap(32, 32));
        } else {
            m_ui->_fileIcon->clear();
        }
    }
    m_ui->_fileInfo->setText(cocoaFormat(BSLocalizedString(AppKeys::kFmtSizeAndType), SizeToString(size), typeText));
    m_ui->_fileInfo->setToolTip(cocoaFormat(AppKeys::kFmtByteTooltip, size));
    m_ui->_isSameSettingForNext->setEnabled(multi);
    m_ui->_isSameSettingForNext->setVisible(multi);
}

// Lets the panes follow the file type and the checkboxes, then refreshes the captions. It also
// runs inside a gather for sending, so an exception from the host is logged instead of shown, and
// the gathering goes on.
void OptionWinController::_updateEnabledStates()
{
    try {
        host().updateEnabledStates(_fileType, _isUnifiedFileType(), _isOn(m_ui->_isUseServerSetting),
                                   _isOn(m_ui->_isSameSettingForNext));
    } catch (const Platform::Exception& exception) {
        Platform::Log::line(u"##### "_s + exception.name() + u" "_s + exception.reason());
    }
    _updateFilesInfoCaptions(std::nullopt);
    m_ui->_printOrderButton->show();
}

// Print's label reads as saving while output goes to a file. _syncCheckoBoxesFromPref calls this
// too, so the label is right before the first click.
void OptionWinController::ckickedIsSaveToFile()
{
    m_ui->_printButton->setText(BSLocalizedString(_isOn(m_ui->_isSaveToFile) ? AppKeys::kStrSave : AppKeys::kStrPrint));
}

// The box decides both whether the file types count as unified and whether the captions describe
// one document or the whole set, so panes and captions are refreshed together.
void OptionWinController::clickedIsSameSettingForNext()
{
    _updateEnabledStates();
}

void OptionWinController::clickedUseServerSetting()
{
    _updateEnabledStates();
}
