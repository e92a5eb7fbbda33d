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
// user, so it is always a new file, created through SafeFile.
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

    // The names a list file may take, a tenth of a second apart from its moment's.
    static constexpr int kListFileNames = 10;

    // The list file's name for the local time of the moment: the stem, then "yyyyMMddHHmmss" and
    // the tenths digit of the second (cut, not rounded).
    static QString listFilePath(const QDateTime& time);
    // The destination's text form in UTF-8, without a line end; empty without a destination.
    static QByteArray listFileContents(const DestinationInfo* destination);
    // Creates a new list file (mode 0600) at the moment's name or, when something stands there
    // (another hand-over of the same tenth, a link), at the first free name of the tenths after
    // it: a hand-over never writes into a file it did not create. The path written, empty when
    // none was; the result is logged ("writeToFile: %d").
    static QString writeListFile(const QDateTime& time, const QByteArray& bytes);
    // "tell application <app>" / "open { POSIX file <list>,POSIX file <doc>...}" / "end tell",
    // every path as a string literal.
    static QString openScript(const QString& applicationPath, const QString& listFilePath,
                              const QStringList& documents);
    // Whether a dropped or opened path can be handed over: a folder is not, nor a name whose
    // bytes are not UTF-8 text (it cannot be written in the script); both are logged.
    static bool isDocumentToTake(const QString& path);

    // Writes the list file at the shared clock's time, then runs the script within the limits. The
    // outcome names the file written, or the moment's name when none was.
    static Outcome run(const QString& applicationPath, const DestinationInfo* destination, const QStringList& documents,
                       const Limits& limits = Limits());
};
