/*
 * Runs the printing application in the soak's own process and plays its user and its callers.
 * start() comes first: it installs the alert and beep hooks, launches the delegate and opens the
 * endpoint whose commands go to that delegate. A drop is then sent from a helper thread, a
 * hand-over or an applet from a child process, while the main thread keeps running events so that
 * the application can answer. These waits go through runEventsUntil(), which also presses Print
 * when the option window shows. What the application does meanwhile ends up in the recorded alerts
 * and counters.
 */
#include "SoakHost.h"

#include "FernQuill/Jobs/JobQueue.h"
#include "FernQuill/Windows/FernQuillAppDelegate.h"
#include "FernQuill/Windows/OptionWinController.h"
#include "FernQuill/Windows/ProgressWinController.h"
#include "Platform/Alert.h"
#include "Platform/EndpointClient.h"
#include "Platform/Ui.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The slice of event running between two looks at what the soak waits for.
constexpr int kSliceMs = 5;
// Print is pressed at most this often while the window stays shown (an alert may hold it).
constexpr int kPrintPressMs = 250;
// For the launcher's and the applet's processes.
constexpr int kProcessLimitMs = 60'000;

// Uses click() rather than the box's own setChecked(), which would not emit clicked(), so slots on
// either signal run as they do for a user. A click toggles, hence the comparison first. A missing
// or disabled box is left as it is.
void setChecked(QWidget* window, const QString& name, bool checked)
{
    auto* box = window->findChild<QCheckBox*>(name);
    if (box && box->isEnabled() && box->isChecked() != checked)
        box->click();
}

} // namespace

SoakHost::SoakHost(QString bundlePath) : m_bundlePath(std::move(bundlePath)) {}

SoakHost::~SoakHost()
{
    // The endpoint goes before the delegate because its handler calls into m_delegate.
    m_endpoint.reset();
    m_delegate.reset();
    // The responder captured this, so it must not outlive the host.
    Platform::Alert::clearResponder();
}

bool SoakHost::start(QString* error)
{
    // Set before the delegate launches, so that an alert raised during launch is answered and
    // recorded too. The file name is read at that moment, since the progress window may show
    // another one later.
    Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
        m_alerts.push_back({request.messageText, request.informativeText, fileBeingSent()});
        return Platform::NSAlertFirstButtonReturn;
    });
    Platform::Ui::setBeepHandler([this] { ++m_beeps; });
    m_delegate = std::make_unique<FernQuillAppDelegate>([this] { ++m_quits; });
    m_delegate->applicationWillFinishLaunching();
    m_delegate->applicationDidFinishLaunching();
    m_endpoint = std::make_unique<Platform::ApplicationEndpoint>(m_bundlePath);
    // On failure the delegate stays launched and the responder stays set; the destructor undoes
    // both.
    if (m_endpoint->listen() != Platform::ApplicationEndpoint::ListenResult::Listening) {
        *error = u"the endpoint does not listen: "_s + m_endpoint->errorString();
        return false;
    }
    m_endpoint->setHandler(
        [this](const Platform::ScriptCommand& command) { return m_delegate->handleScriptCommand(command); });
    return true;
}

std::optional<Platform::ScriptCommand::Verdict> SoakHost::dropFiles(const Platform::PlistDict& arguments,
                                                                    QString* error)
{
    std::optional<Platform::ScriptCommand::Verdict> verdict;
    QString reason;
    std::atomic<bool> done{false};
    // The client blocks this thread until it has an answer, and the answer has to come from the
    // main thread's events. On the main thread the same call would wait for itself.
    std::thread sender([&] {
        Platform::EndpointClient client;
        if (!client.connectToApplication(m_bundlePath))
            reason = u"no copy listens: "_s + client.errorString();
        else if (!(verdict = client.send(Platform::ScriptCommand::dropFiles(arguments))))
            reason = client.errorString();
        done = true;
    });
    // The client's own limits end its wait; this one only keeps the soak from hanging on a fault.
    runEventsUntil([&] { return done.load(); }, 2 * Platform::EndpointClientLimits().replyMs);
    // The thread writes to locals of this function, so it is joined even when the wait above ended
    // early through the limit or an interrupt. After the join, verdict and reason can be read
    // without a lock.
    sender.join();
    if (!verdict)
        *error = reason;
    return verdict;
}

bool SoakHost::handOver(const QString& program, const QString& destinationText, const QStringList& documents,
                        QString* listFile, QString* error)
{
    QString output;
    const bool opened = runProcess(program, QStringList{m_bundlePath, destinationText} + documents, &output);
    // The program's first output line is the list file and the rest is the reason.
    // "/tmp/list\nrefused" gives "/tmp/list" and "refused". *listFile is filled on failure as
    // well, and is empty when nothing was printed.
    const QStringList lines = output.split(u'\n');
    *listFile = lines.value(0);
    if (opened)
        return true;
    *error = u"the hand-over failed: "_s + lines.mid(1).join(u' ').trimmed();
    return false;
}

bool SoakHost::runApplet(const QString& appletPath, const QStringList& documents, QString* error)
{
    QString output;
    if (runProcess(appletPath + u"/Contents/MacOS/AppletRunner"_s, documents, &output))
        return true;
    *error = u"the applet's runner failed"_s;
    return false;
}

bool SoakHost::runProcess(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    // Errors go straight to the soak's own error stream, so *output holds standard output alone.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    const bool ended = runEventsUntil([&] { return process.state() == QProcess::NotRunning; }, kProcessLimitMs);
    if (!ended) {
        // Reached after an interrupt as well as after the limit. Waiting after the kill lets the
        // process end before its remaining output is read; the result is false either way.
        process.kill();
        process.waitForFinished();
    }
    *output = QString::fromUtf8(process.readAllStandardOutput());
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void SoakHost::runEvents(int ms)
{
    // The predicate never holds, so the time or an interrupt ends the wait.
    runEventsUntil([] { return false; }, ms);
}

// The predicate is tested before the interrupt flag and the deadline, so a condition already met
// gives true even with a limit of 0.
bool SoakHost::runEventsUntil(const std::function<bool()>& predicate, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    // The predicate sees a window that has just shown before Print is pressed in it.
    while (!predicate()) {
        if (m_interrupted || deadline.hasExpired())
            return false;
        pressPrintIfShown();
        // A fresh loop per slice sleeps until events arrive instead of spinning, and its timer
        // brings control back to the predicate after about 5 ms, or later when an event handler
        // takes longer.
        QEventLoop loop;
        QTimer::singleShot(kSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool SoakHost::isIdle() const
{
    // Dereferences m_delegate, so start() must have run.
    return !m_delegate->collector().isRunActive() && !OptionWinController::sharedInstance().isShown() &&
           !JobQueue::sharedInstance().isSending() && JobQueue::sharedInstance().jobCount() == 0;
}

bool SoakHost::isSending() const
{
    return JobQueue::sharedInstance().isSending();
}

QString SoakHost::fileBeingSent() const
{
    // Reads the label whatever the queue is doing, so a name here does not prove that a job is
    // being sent.
    auto* file = ProgressWinController::sharedInstance().window()->findChild<QLabel*>(u"_fileName"_s);
    return file ? file->text() : QString();
}

bool SoakHost::isWindowShown() const
{
    return OptionWinController::sharedInstance().isShown();
}

// The same settings for every document of the run, sent (not written to a job file) with the
// window's options.
void SoakHost::pressPrintIfShown()
{
    OptionWinController& controller = OptionWinController::sharedInstance();
    // m_lastPress is invalid until the first press, which therefore goes out at once.
    if (!controller.isShown() || (m_lastPress.isValid() && m_lastPress.elapsed() < kPrintPressMs))
        return;
    QWidget* window = controller.window();
    auto* print = window->findChild<QPushButton*>(u"_printButton"_s);
    // Returning here leaves the timer alone, so a disabled button is tried again at the next
    // slice, not after 250 ms.
    if (!print || !print->isEnabled())
        return;
    setChecked(window, u"_isSameSettingForNext"_s, true);
    setChecked(window, u"_isSaveToFile"_s, false);
    setChecked(window, u"_isUseServerSetting"_s, false);
    // Started before click(), which runs the button's slots before it returns. The pause counts
    // from the press: if the slots take 300 ms, the next press may follow immediately.
    m_lastPress.start();
    print->click();
}
