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
    const QDateTime local = time.toLocalTime();
    return PrinterListPath::kPrinterListFileStem + QLocale::c().toString(local, u"yyyyMMddHHmmss"_s) +
           QString::number(local.time().msec() / 100);
}

QByteArray HandOver::listFileContents(const DestinationInfo* destination)
{
    return destination ? destination->toString().toUtf8() : QByteArray();
}

bool HandOver::writeListFile(const QString& path, const QByteArray& bytes)
{
    QString reason;
    const bool written = Platform::SafeFile::replaceContents(path, bytes, 0600, &reason);
    Platform::Log::line(cocoaFormat(u"writeToFile: %d"_s, int(written)));
    if (!written)
        Platform::Log::line(u"## "_s + path + u": "_s + reason);
    return written;
}

QString HandOver::openScript(const QString& applicationPath, const QString& listFilePath, const QStringList& documents)
{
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
    outcome.listFilePath = listFilePath(Platform::Clock::shared().now());
    if (!writeListFile(outcome.listFilePath, listFileContents(destination))) {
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
