// The applet runner: the executable of every saved applet. It runs the applet's script with the
// files it is given (dropped on the applet's launcher, or named on its command line).
#include "Platform/Alert.h"
#include "Platform/Log.h"
#include "Platform/ScriptParser.h"
#include "Platform/ScriptRunner.h"
#include "Platform/TerminationSignal.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A character of the script is at most four bytes of UTF-8.
constexpr qint64 kMaxScriptBytes = Platform::ScriptParser::kMaxScriptChars * 4;

// The script of the bundle: a regular file of UTF-8 within the cap; nullopt with the reason.
std::optional<QString> readScript(const QString& path, QString* reason)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxScriptBytes) {
        if (fd >= 0)
            ::close(fd);
        *reason = u"The applet's script cannot be read: "_s + path;
        return std::nullopt;
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray bytes = file.read(kMaxScriptBytes + 1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString script = decoder.decode(bytes);
    if (decoder.hasError() || bytes.size() > kMaxScriptBytes ||
        script.size() > Platform::ScriptParser::kMaxScriptChars) {
        *reason = u"The applet's script cannot be read: "_s + path;
        return std::nullopt;
    }
    return script;
}

int fail(const QString& message)
{
    Platform::Log::line(u"Error: "_s + message);
    Platform::Alert alert;
    alert.setAlertStyle(Platform::AlertRequest::Style::Critical);
    alert.setMessageText(message);
    alert.runModal();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    // A signal closes the alert, so the runner ends through its ordinary path.
    const Platform::TerminationSignal terminationSignals([] { Platform::Alert::endAllAlerts(); });
    // <applet>.app/Contents/MacOS/<runner>
    const QString contents = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/.."_s);
    QString reason;
    const std::optional<QString> script = readScript(contents + u"/Resources/Script.txt"_s, &reason);
    if (!script)
        return fail(reason);
    QStringList paths;
    for (const QString& argument : app.arguments().mid(1))
        paths << QFileInfo(argument).absoluteFilePath();
    const Platform::ScriptRunner::Outcome outcome = Platform::ScriptRunner::run(*script, paths);
    if (!outcome.succeeded)
        return fail(outcome.errorMessage);
    return 0;
}
