/*
 * Turns a script command into a message dictionary and back. toMessage wraps the command's paths
 * or arguments under a kind; fromMessage checks shape, kind and each argument before it builds a
 * command through the same open and dropFiles functions. Those two and toMessage check nothing
 * themselves, so only a command that came through fromMessage is known to hold the right types.
 */
#include "Platform/ScriptCommand.h"

using namespace Qt::StringLiterals;

namespace Platform {

namespace SK = ScriptCommandKeys;

namespace {

// A text of a command: no path or argument of the system holds a NUL, and a message could not
// carry it back.
bool isCommandText(const PlistValue& value)
{
    return value.isString() && !value.toString().contains(QChar(u'\0'));
}

// An empty array passes, so a command may carry no paths.
bool isStringArray(const PlistValue& value)
{
    if (!value.isArray())
        return false;
    for (const PlistValue& item : value.toArray()) {
        if (!isCommandText(item))
            return false;
    }
    return true;
}

// Expects an array that isStringArray has accepted; the items are not checked again.
QStringList toStringList(const PlistValue& value)
{
    QStringList list;
    for (const PlistValue& item : value.toArray())
        list << item.toString();
    return list;
}

PlistArray toPlistArray(const QStringList& list)
{
    PlistArray array;
    array.reserve(size_t(list.size()));
    for (const QString& item : list)
        array.emplace_back(item);
    return array;
}

// Whether the value has the type the "drop files" argument key takes; false for an unknown key.
bool isDropFilesArgument(const QString& key, const PlistValue& value)
{
    // The path list is the one argument that is an array; the tables tell which other keys take a
    // text and which a Boolean.
    if (key == SK::kFilePathList)
        return isStringArray(value);
    for (const DropFilesTerm& term : kDropFilesTextTerms) {
        if (key == term.key)
            return isCommandText(value);
    }
    for (const DropFilesTerm& term : kDropFilesFlagTerms) {
        if (key == term.key)
            return value.isBool();
    }
    return false;
}

} // namespace

ScriptCommand ScriptCommand::open(const QStringList& paths)
{
    return {Kind::Open, paths, {}};
}

ScriptCommand ScriptCommand::dropFiles(const PlistDict& arguments)
{
    return {Kind::DropFiles, {}, arguments};
}

PlistDict ScriptCommand::toMessage() const
{
    if (kind == Kind::Open)
        return {{SK::kKind, SK::kOpen}, {SK::kArguments, PlistDict{{SK::kFilePathList, toPlistArray(paths)}}}};
    return {{SK::kKind, SK::kDropFiles}, {SK::kArguments, arguments}};
}

std::optional<ScriptCommand> ScriptCommand::fromMessage(const PlistDict& message, QString* error)
{
    const auto refuse = [error](const QString& reason) -> std::optional<ScriptCommand> {
        // The caller may pass no error pointer when the reason doesn't matter to it.
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Requires exactly the two keys, each with its type, so the lookups below find what they read
    // and find can't return null.
    if (message.size() != 2 || !message.value(SK::kKind).isString() || !message.value(SK::kArguments).isDict())
        return refuse(u"a command is a dictionary of a kind and its arguments"_s);
    const QString kind = message.value(SK::kKind).toString();
    const PlistDict& arguments = message.find(SK::kArguments)->toDict();
    if (kind == SK::kOpen) {
        const PlistValue* paths = arguments.find(SK::kFilePathList);
        // With a size of one and the path list present, no other key can be there.
        if (arguments.size() != 1 || !paths || !isStringArray(*paths))
            return refuse(u"\"open\" takes one list of paths"_s);
        return open(toStringList(*paths));
    }
    if (kind == SK::kDropFiles) {
        // Checks the arguments that are there and asks for none: an empty dictionary is accepted,
        // but one unknown key or a flag given as text refuses the whole message.
        for (const auto& [key, value] : arguments) {
            if (!isDropFilesArgument(key, value))
                return refuse(u"\"drop files\" does not take \""_s + key + u"\" with this value"_s);
        }
        return dropFiles(arguments);
    }
    return refuse(u"unknown command \""_s + kind + u'"');
}

} // namespace Platform
