/*
 * Passes a destination and documents to a printing application by way of a file and a script.
 * run() takes the time once, lets writeListFile create the file, builds the script around the path
 * really used and runs it. Without a list file, no script runs.
 */
#include "FernSpindle/HandOver.h"

#include "Common/PrinterListPath.h"
#include "Platform/AppleScriptString.h"
#include "Platform/Clock.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/SafeFile.h"

#include <QFileInfo>
#include <QLocale>

using namespace Qt::StringLiterals;
using Platform::AppleScriptString;
using Platform::cocoaFormat;

QString HandOver::listFilePath(const QDateTime& time)
{
    // A local time of 14:05:09.987 ends the name in 1405099, as 987 / 100 is 9 in whole numbers.
    // The C locale keeps the digits independent of the user's language.
    const QDateTime local = time.toLocalTime();
    return PrinterListPath::kPrinterListFileStem + QLocale::c().toString(local, u"yyyyMMddHHmmss"_s) +
           QString::number(local.time().msec() / 100);
}

QByteArray HandOver::listFileContents(const DestinationInfo* destination)
{
    return destination ? destination->toString().toUtf8() : QByteArray();
}

QString HandOver::writeListFile(const QDateTime& time, const QByteArray& bytes)
{
    using Platform::SafeFile;
    QString written;
    // Each try moves the moment on by 100 ms and carries over: after a name for 09.95 s, ending in
    // 099, comes one ending in 100.
    for (int tenth = 0; tenth < kListFileNames && written.isEmpty(); ++tenth) {
        const QString path = listFilePath(time.addMSecs(100 * tenth));
        QString reason;
        const SafeFile::NewFile created = SafeFile::createContents(path, bytes, 0600, &reason);
        if (created == SafeFile::NewFile::Created)
            written = path;
        else
            Platform::Log::line(u"## "_s + path + u": "_s + reason);
        // Failed ends the search at once; a name that is merely taken leads to the next tenth.
        if (created == SafeFile::NewFile::Failed)
            break;
    }
    Platform::Log::line(cocoaFormat(u"writeToFile: %d"_s, int(!written.isEmpty())));
    return written;
}

QString HandOver::openScript(const QString& applicationPath, const QString& listFilePath, const QStringList& documents)
{
    // The list file comes first without a comma, so the braces hold a valid list even when there
    // are no documents.
    QString script = u"tell application "_s + AppleScriptString::literal(applicationPath) + u"\n"_s;
    script += u"open { "_s;
    script += u"POSIX file "_s + AppleScriptString::literal(listFilePath);
    for (const QString& document : documents)
        script += u",POSIX file "_s + AppleScriptString::literal(document);
    script += u"}\n"_s;
    script += u"end tell\n"_s;
    return script;
}

bool HandOver::isDocumentToTake(const QString& path)
{
    // A link to a folder counts as a folder too.
    if (QFileInfo(path).isDir()) {
        Platform::Log::line(cocoaFormat(u"This File is not File(%@)"_s, path));
        return false;
    }
    // Bytes that are not UTF-8 text reach us as replacement characters, which name nothing.
    if (path.contains(QChar::ReplacementCharacter)) {
        Platform::Log::line(u"## document left out, its name is not UTF-8 text: "_s + Platform::Log::nameForLog(path));
        return false;
    }
    return true;
}

HandOver::Outcome HandOver::run(const QString& applicationPath, const DestinationInfo* destination,
                                const QStringList& documents, const Limits& limits)
{
    Outcome outcome;
    // One clock reading serves both the attempts and the name reported when they fail.
    const QDateTime now = Platform::Clock::shared().now();
    outcome.listFilePath = writeListFile(now, listFileContents(destination));
    if (outcome.listFilePath.isEmpty()) {
        outcome.listFilePath = listFilePath(now);
        outcome.result = Result::NotWritten;
        return outcome;
    }
    const QString script = openScript(applicationPath, outcome.listFilePath, documents);
    Platform::Log::line(cocoaFormat(u"scriptTempleString: %@"_s, script));
    const Platform::ScriptRunner::Outcome ran = Platform::ScriptRunner::run(script, {}, limits);
    outcome.result = ran.succeeded ? Result::Opened : Result::ScriptFailed;
    outcome.errorMessage = ran.errorMessage;
    return outcome;
}
