#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/ScriptRunner.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Next's hand-over to a product's printing application, without widgets: the destination goes
// into a printer-list file in /var/tmp, and an "open" script opens that file, then the documents,
// in the application. The printing application trusts the file only as a regular file of this
// user, so it is written through SafeFile and a link at its name is refused.
class HandOver {
public:
    using Limits = Platform::ScriptRunnerLimits;

    enum class Result {
        Opened,       // the application took the list file and the documents
        NotWritten,   // the list file could not be written; nothing was opened
        ScriptFailed, // the script failed or ran out of its limits (errorMessage tells why)
    };
    struct Outcome {
        Result result = Result::ScriptFailed;
        QString listFilePath;
        QString errorMessage;
    };

    // The list file's name for the local time of the moment: the stem, then "yyyyMMddHHmmss" and
    // the tenths digit of the second (cut, not rounded). Two files of one tenth share the name.
    static QString listFilePath(const QDateTime& time);
    // The destination's text form in UTF-8, without a line end; empty without a destination.
    static QByteArray listFileContents(const DestinationInfo* destination);
    // Replaces the file at the path (mode 0600); the result is logged ("writeToFile: %d").
    static bool writeListFile(const QString& path, const QByteArray& bytes);
    // "tell application <app>" / "open { POSIX file <list>,POSIX file <doc>...}" / "end tell",
    // every path as a string literal.
    static QString openScript(const QString& applicationPath, const QString& listFilePath,
                              const QStringList& documents);
    // Whether a dropped or opened path can be handed over: a folder is not, nor a name whose
    // bytes are not UTF-8 text (it cannot be written in the script); both are logged.
    static bool isDocumentToTake(const QString& path);

    // Writes the list file at the shared clock's time, then runs the script within the limits.
    static Outcome run(const QString& applicationPath, const DestinationInfo* destination, const QStringList& documents,
                       const Limits& limits = Limits());
};
