// The option window's Save Applet: the command, its save panel, the applet's script and the
// re-signing of the written applet.
#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/StringExtensions.h"
#include "Common/SystemVersion.h"
#include "FernQuill/AppKeys.h"
#include "FernQuill/AppletScript.h"
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController+Private.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/popoverInputPwdController.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/IdentityVerifier.h"
#include "Platform/Log.h"
#include "Platform/Panels.h"
#include "Platform/RunLoop.h"
#include "Platform/SystemInfo.h"
#include "Platform/SystemTools.h"
#include "ui_Option.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

using namespace OptionWinControllerPrivate;

namespace {

const QString kSaveAppletAction = u"saveApplet:"_s;
const QString kAppletFileType = u"app"_s;

// A name the applet's launcher file could not hold.
bool hasControlCharacter(const QString& text)
{
    // Line breaks and tabs count as control characters, so "a\nb" is refused; an empty name
    // passes.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The applet as re-signing may touch it: a folder of this user, not a link.
bool isOwnFolder(const QString& path)
{
    // lstat() does not follow a link, so a link to a folder fails the folder test. A path that
    // cannot be examined also gives false.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid();
}

// Waits in steps until something is at the path; false when the limit passed first.
bool waitForApplet(const QString& path, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
            return true;
        // The path is tested before the limit, so a limit of 0 still looks once. The last sleep is
        // cut to the time left: with a limit of 250 and 200 elapsed, it asks for at most 50 ms,
        // and one more look follows.
        const qint64 left = limitMs - elapsed.elapsed();
        if (left <= 0)
            return false;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min<qint64>(OptionWinController::kAppletWaitStepMs, left)));
    }
}

} // namespace

void OptionWinController::saveApplet()
{
    if (!validateMenuItem(kSaveAppletAction))
        return;
    try {
        // The check shows its own alert, so a failed one returns silently; only an exception is
        // reported here.
        if (!host().isPrintOptionConsistencyCheck(_gatherPrintOptionValues(true)))
            return;
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
        return;
    }
    // Decided anew for each save and read again in _didEndSaveSheet(), where it selects
    // re-signing. Only that case needs the password sheet; otherwise the save panel opens
    // directly.
    _isMacOS13 = Platform::SystemInfo::shared().appKitVersion() >= kResignAppKitVersion;
    if (!_isMacOS13) {
        toSaveApplet();
        return;
    }
    _clearEnteredPwd();
    popoverInputPwdController& sheet = popoverInputPwdController::shareInstance();
    sheet.setDelegate(this);
    sheet.showSheet(m_window.get());
}

void OptionWinController::entered(const QString& text)
{
    // Kept as UTF-8 bytes, the form later written to the tool's standard input. The save panel is
    // opened from the run loop, so this call returns to its caller first.
    _enteredPwd = text.toUtf8();
    Platform::RunLoop::performAfterDelay([this] { toSaveApplet(); }, 0, this);
}

void OptionWinController::toSaveApplet()
{
    // Called for its effect alone, before the first use of m_ui.
    window();
    m_ui->_isPrintWithoutSettingsWindow->setChecked(defaults().boolForKey(AppKeys::kLastIsPrintWithoutDlg));
    m_ui->_isPassPrintOrderDlg->setChecked(defaults().boolForKey(AppKeys::kLastIsPassPrintOrderDlg));
    // setChecked() emits no clicked signal, so the dependent box is brought in line by hand.
    _updateEnabledStatesOfSaveApplet();
    Platform::SavePanelRequest request;
    if (isDropletApplicationBundle())
        request.fileTypes = QStringList{kAppletFileType};
    request.fileName = BSLocalizedString(AppKeys::kStrUntitled);
    request.accessoryView = m_ui->_savePanelAccessoryView;
    request.asSheet = true;
    _didEndSaveSheet(Platform::Panels::runSavePanel(request, m_window.get()));
}

void OptionWinController::clickedPrintWithoutSettingsWindow()
{
    _updateEnabledStatesOfSaveApplet();
}

void OptionWinController::_updateEnabledStatesOfSaveApplet()
{
    // Disabling the box leaves its check mark as it was.
    m_ui->_isPassPrintOrderDlg->setEnabled(_isOn(m_ui->_isPrintWithoutSettingsWindow));
}

QString OptionWinController::_appletScript()
{
    AppletScriptSettings settings;
    settings.profileTitle = m_ui->_profilePopup->currentText();
    // With no destination selected, the text of a default DestinationInfo is used.
    settings.destinationText = _selectedDestination().value_or(DestinationInfo()).toString();
    const std::optional<PlistDict> options = _gatherPrintOptionValues(false);
    // When nothing is gathered, optionXml keeps its initial value.
    if (options)
        settings.optionXml = xmlDescription(PrintOptionConverter::sharedInstance().toInputMgrFormat(*options));
    settings.applicationPath = toClassicPath(BSPrincipalBundle().bundlePath());
    settings.useServerSettings = _isOn(m_ui->_isUseServerSetting);
    settings.writeToFile = _isOn(m_ui->_isSaveToFile);
    settings.applyToAllFiles = _isOn(m_ui->_isSameSettingForNext);
    settings.direct = _isOn(m_ui->_isPrintWithoutSettingsWindow);
    settings.passPrintOrderDlg = _isOn(m_ui->_isPassPrintOrderDlg);
    return appletScript(settings, isDropletApplicationBundle());
}

void OptionWinController::_didEndSaveSheet(const std::optional<QString>& appletPath)
{
    // A cancelled panel stores and writes nothing, but the password is still dropped.
    if (!appletPath) {
        _clearEnteredPwd();
        return;
    }
    try {
        if (hasControlCharacter(QFileInfo(*appletPath).fileName()))
            throw Platform::Exception(PreferenceKeys::kStrError, PreferenceKeys::kMsgFailToSaveApplet);
        // Built before the preferences are stored, so an exception while gathering or converting
        // the options leaves them unchanged.
        const QString script = _appletScript();
        Platform::UserDefaults& store = defaults();
        // toSaveApplet() reads both choices back to preset the next panel.
        store.setObject(_isOn(m_ui->_isPrintWithoutSettingsWindow), AppKeys::kLastIsPrintWithoutDlg);
        store.setObject(_isOn(m_ui->_isPassPrintOrderDlg), AppKeys::kLastIsPassPrintOrderDlg);
        store.synchronize();
        AppPreference::sharedInstance().makeDroplet(*appletPath, script);
        if (_isMacOS13) {
            const Platform::SystemTools& tools = Platform::SystemTools::shared();
            // The job carries what the worker needs, so toRunCmd() runs without the controller,
            // which may go on to clear its own password below.
            ResignJob job{*appletPath,
                          _enteredPwd,
                          tools.privilegedTool(),
                          tools.extendedAttributeTool(),
                          tools.codeSigningTool(),
                          m_appletWaitLimitMs};
            // Detached, so the window does not wait for the tools; their outcome is not reported
            // back here.
            std::thread(&OptionWinController::toRunCmd, std::move(job)).detach();
        }
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    }
    _clearEnteredPwd();
}

void OptionWinController::_clearEnteredPwd()
{
    Platform::IdentityVerifier::forget(_enteredPwd);
}

void OptionWinController::toRunCmd(ResignJob job)
{
    // The applet may appear only after makeDroplet() has returned, so the worker waits for it
    // before running a tool.
    if (!waitForApplet(job.appletPath, job.waitLimitMs)) {
        Platform::Log::line(Platform::cocoaFormat(AppKeys::kLogAppletNotWritten, job.appletPath));
        Platform::IdentityVerifier::forget(job.password);
        return;
    }
    // Attributes are removed before signing, because codesign rejects bundles that carry certain
    // ones, such as Finder information.
    const std::pair<QString, QStringList> steps[] = {
        {job.extendedAttributeTool, Platform::SystemTools::removeAllAttributesArguments(job.appletPath)},
        {job.codeSigningTool, Platform::SystemTools::adHocSignArguments(job.appletPath)},
    };
    // The newline ends the password line: "abc" is sent as "abc\n". Each step starts a new process
    // and therefore gets the whole input again.
    QByteArray input = job.password + '\n';
    for (const auto& [tool, arguments] : steps) {
        // Tested before each step, since the item at the path can change while the previous tool
        // runs. Leaving the loop by break still reaches the two calls that forget the password.
        if (!isOwnFolder(job.appletPath)) {
            Platform::Log::line(Platform::cocoaFormat(AppKeys::kLogAppletNotResigned, job.appletPath));
            break;
        }
        runShell(job.privilegedTool, Platform::SystemTools::privilegedArguments(tool, arguments), input);
    }
    Platform::IdentityVerifier::forget(input);
    Platform::IdentityVerifier::forget(job.password);
}

void OptionWinController::runShell(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Starting and finishing share this one deadline, so a slow start leaves less time to finish.
    // The call blocks, which is why it belongs on the worker thread.
    const QDeadlineTimer deadline(kRunShellLimitMs);
    process.start(program, arguments);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return;
    process.write(input);
    // The tool sees the end of its input after the password, so a second prompt cannot keep it
    // waiting for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(int(deadline.remainingTime()))) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed. This wait has a
        // fresh limit, so the whole call can take about twice kRunShellLimitMs.
        process.waitForFinished(kRunShellLimitMs);
    }
}
