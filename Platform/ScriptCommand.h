#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace Platform {

// Names a script command and its message carry, shared by the endpoint, the script runner, the
// application and tools/send-drop-files.
namespace ScriptCommandKeys {
inline const QString kKind = QStringLiteral("kind");
inline const QString kArguments = QStringLiteral("arguments");
inline const QString kStatus = QStringLiteral("status");
inline const QString kMessage = QStringLiteral("message");

inline const QString kOpen = QStringLiteral("open");
inline const QString kDropFiles = QStringLiteral("drop files");

// "drop files" arguments; an "open" message carries its paths under kFilePathList as well.
inline const QString kFilePathList = QStringLiteral("filePathList");
inline const QString kPrintOption = QStringLiteral("printOption");
inline const QString kToPrinter = QStringLiteral("toPrinter");
inline const QString kProfileName = QStringLiteral("profileName");
inline const QString kIsUseServerSetting = QStringLiteral("isUseServerSetting");
inline const QString kIsWriteToFile = QStringLiteral("isWriteToFile");
inline const QString kIsSameSettingForNext = QStringLiteral("isSameSettingForNext");
inline const QString kIsPrintWithoutDlg = QStringLiteral("isPrintWithoutDlg");
inline const QString kIsPassPrintOrderDlg = QStringLiteral("isPassPrintOrderDlg");

// Reply statuses.
constexpr int kStatusAccepted = 0;
constexpr int kStatusRefused = 1;
} // namespace ScriptCommandKeys

// One term of the "drop files" command as a script writes it, and the argument key it binds to.
struct DropFilesTerm {
    QString term;
    QString key;
};

// The labelled text parameters ("option theOption") and the Boolean flags ("with direct").
// The labelled integer "currentTab" is accepted and carries no argument.
inline const std::array<DropFilesTerm, 3> kDropFilesTextTerms{{
    {QStringLiteral("option"), ScriptCommandKeys::kPrintOption},
    {QStringLiteral("printer"), ScriptCommandKeys::kToPrinter},
    {QStringLiteral("profile"), ScriptCommandKeys::kProfileName},
}};
inline const std::array<DropFilesTerm, 5> kDropFilesFlagTerms{{
    {QStringLiteral("useServerSettings"), ScriptCommandKeys::kIsUseServerSetting},
    {QStringLiteral("writeToFile"), ScriptCommandKeys::kIsWriteToFile},
    {QStringLiteral("applyToAllFiles"), ScriptCommandKeys::kIsSameSettingForNext},
    {QStringLiteral("direct"), ScriptCommandKeys::kIsPrintWithoutDlg},
    {QStringLiteral("passPrintOrderDlg"), ScriptCommandKeys::kIsPassPrintOrderDlg},
}};
inline const QString kDropFilesCurrentTabTerm = QStringLiteral("currentTab");

// A command for a running application: "open" with a list of paths, or "drop files" with its
// argument dictionary.
struct ScriptCommand {
    enum class Kind { Open, DropFiles };

    // What the application answers to a command: a status of ScriptCommandKeys and a message
    // for the sender (why it was refused, or what of it was not taken).
    struct Verdict {
        int status = ScriptCommandKeys::kStatusRefused;
        QString message;

        static Verdict accepted(const QString& message = {}) { return {ScriptCommandKeys::kStatusAccepted, message}; }
        static Verdict refused(const QString& message) { return {ScriptCommandKeys::kStatusRefused, message}; }
        bool isAccepted() const { return status == ScriptCommandKeys::kStatusAccepted; }
        bool operator==(const Verdict&) const = default;
    };

    Kind kind = Kind::Open;
    QStringList paths;   // Open
    PlistDict arguments; // DropFiles

    static ScriptCommand open(const QStringList& paths);
    static ScriptCommand dropFiles(const PlistDict& arguments);

    // The message dictionary {"kind", "arguments"}.
    PlistDict toMessage() const;
    // The command a message describes; nullopt (with the reason in *error) when the kind is
    // unknown, a key is not one of the command's or a value has the wrong type.
    static std::optional<ScriptCommand> fromMessage(const PlistDict& message, QString* error);

    bool operator==(const ScriptCommand&) const = default;
};

} // namespace Platform
