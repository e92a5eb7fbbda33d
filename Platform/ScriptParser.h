#pragma once

#include "Platform/ScriptCommand.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Platform {

// One thing a script asks of an application, in the order the script asks it.
struct ScriptAction {
    enum class Kind { Activate, Command };

    Kind kind = Kind::Activate;
    QString application; // the POSIX path of the application bundle told
    ScriptCommand command;
    bool ignoringResponses = false; // inside "ignoring application responses"

    bool operator==(const ScriptAction&) const = default;
};

// Reads exactly the script forms this system writes, and nothing more:
//   the launcher's hand-over:   tell application "<path>" / open { POSIX file "<p>", ... } / end tell
//   a saved applet's handler:   on open (theList) ... drop files every item of ... end open
// with "set" of literals and their concatenations, the loop that makes the dropped items
// aliases, "ignoring application responses", "activate", and the "drop files" parameters and
// flags. A script with an open handler runs it with the given dropped items; without items it
// does nothing. Reading a script never touches an application: it yields the actions to take.
class ScriptParser {
public:
    static constexpr qsizetype kMaxScriptChars = 32 * 1024 * 1024;
    // Upper size of a value a script builds (a text's characters; a list's items, and its texts'
    // characters together), so that doubling a value line after line cannot exhaust memory.
    static constexpr qsizetype kMaxValueChars = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxValueItems = 100'000;
    // Lists, "every item of" and blocks inside one another, counted together; reading them
    // recurses, so a deeper script is refused rather than exhausting the stack.
    static constexpr int kMaxNesting = 256;

    // The actions of the script; nullopt, with the error's message in *error, when the script
    // is none of the forms above, uses something undefined, or passes one of the limits above.
    static std::optional<std::vector<ScriptAction>> parse(const QString& script, const QStringList& droppedItems,
                                                          QString* error);

    // A "tell application" target: a POSIX path as it stands, or a colon-separated (Classic) path
    // turned into one; "" when it is neither (an application named by name only).
    static QString applicationPath(const QString& reference);
};

} // namespace Platform
