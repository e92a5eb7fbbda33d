/*
 * Reads a small subset of AppleScript and turns it into a list of actions without running
 * anything. parse has tokenize cut the text into tokens, then a Reader walks them once by
 * recursive descent, with one method for each form of statement or value. Values are worked out on
 * the way and kept in m_variables, while the enclosing tell and ignoring blocks set the state that
 * each new action copies. The methods return false on failure and the first message wins; parse
 * then drops the actions gathered so far, so a script yields all of its actions or none.
 */
#include "Platform/ScriptParser.h"

#include "Platform/AppleScriptString.h"

#include <QDir>
#include <QHash>

#include <variant>

using namespace Qt::StringLiterals;

namespace Platform {

namespace SK = ScriptCommandKeys;

namespace {

// The largest qint64 has 19 digits, so any number of 18 digits fits and toLongLong can't overflow.
constexpr qsizetype kMaxIntegerDigits = 18;

// A piece of the script. The text is what was written for words, integers and symbols, the value
// without its quoting for strings, and empty for LineEnd and End.
struct Token {
    enum class Type { Word, String, Integer, Symbol, LineEnd, End };
    Type type = Type::End;
    QString text;
};

// ASCII letters only; any other letter outside a string literal is a syntax error.
bool isWordStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Offsets count from 0 and the message from 1: a fault at offset 0 is reported at character 1.
QString syntaxError(qsizetype offset)
{
    return u"Syntax error at character "_s + QString::number(offset + 1) + u'.';
}

// Splits the script into words, literals, integers, symbols and line ends (a run of line ends
// and blank lines is one).
std::optional<std::vector<Token>> tokenize(QStringView script, QString* error)
{
    std::vector<Token> tokens;
    qsizetype pos = 0;
    // Cuts the text between from and pos, so pos must already stand behind the token.
    const auto take = [&](Token::Type type, qsizetype from) {
        tokens.push_back({type, script.mid(from, pos - from).toString()});
    };
    while (pos < script.size()) {
        const QChar c = script[pos];
        const qsizetype from = pos;
        if (c == u' ' || c == u'\t') {
            ++pos;
        } else if (c == u'\r' || c == u'\n') {
            ++pos;
            // Blanks leave no token, so lines that hold only spaces fall into the same run. The
            // reader relies on never seeing two LineEnd tokens in a row.
            if (tokens.empty() || tokens.back().type != Token::Type::LineEnd)
                tokens.push_back({Token::Type::LineEnd, {}});
        } else if (c == u'"') {
            // The loop counts on read to move pos behind the closing quote, as nothing else here
            // does.
            std::optional<QString> text = AppleScriptString::read(script, pos);
            if (!text) {
                *error = syntaxError(from);
                return std::nullopt;
            }
            tokens.push_back({Token::Type::String, *text});
        } else if (isWordStart(c)) {
            while (pos < script.size() && isWordPart(script[pos]))
                ++pos;
            take(Token::Type::Word, from);
        } else if (isDigit(c)) {
            while (pos < script.size() && isDigit(script[pos]))
                ++pos;
            // "12ab" is refused as a whole rather than read as the integer 12 followed by the word
            // ab.
            if (pos - from > kMaxIntegerDigits || (pos < script.size() && isWordStart(script[pos]))) {
                *error = syntaxError(from);
                return std::nullopt;
            }
            take(Token::Type::Integer, from);
        } else if (QStringView(u"{},&()").contains(c)) {
            ++pos;
            take(Token::Type::Symbol, from);
        } else {
            *error = syntaxError(from);
            return std::nullopt;
        }
    }
    // The closing End token means the list is never empty, which peek needs for its upper bound.
    tokens.push_back({Token::Type::End, {}});
    return tokens;
}

using Value = std::variant<QString, qint64, QStringList>;

// Bounds both the number of items and their characters together, so neither many short texts nor a
// few huge ones get through.
bool listFits(const QStringList& list)
{
    if (list.size() > ScriptParser::kMaxValueItems)
        return false;
    qsizetype chars = 0;
    for (const QString& item : list)
        chars += item.size();
    return chars <= ScriptParser::kMaxValueChars;
}

bool valueFits(const Value& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return text->size() <= ScriptParser::kMaxValueChars;
    if (const auto* list = std::get_if<QStringList>(&value))
        return listFits(*list);
    return true;
}

// Reads the tokens statement by statement and evaluates them as it goes: every value the
// forms use is known when it is read, so the result is the list of actions to take.
class Reader {
public:
    // Keeps references to both lists, so they must outlive the reader; in parse they do.
    Reader(const std::vector<Token>& tokens, const QStringList& droppedItems)
        : m_tokens(tokens), m_droppedItems(droppedItems)
    {
    }

    bool script();
    const QString& error() const { return m_error; }
    // Moves the actions out, so it is meant to be called once, after script() has succeeded.
    std::vector<ScriptAction> takeActions() { return std::move(m_actions); }
    bool hasOpenHandler() const { return m_hasOpenHandler; }

private:
    // One level of nesting while it is read; entered() fails the read past the limit.
    class Level {
    public:
        // Counts the level even when it is one too many; the destructor takes it off again on
        // every return path, so m_depth stays balanced.
        explicit Level(Reader& reader) : m_reader(reader) { ++m_reader.m_depth; }
        ~Level() { --m_reader.m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool entered() const
        {
            return m_reader.m_depth <= ScriptParser::kMaxNesting || m_reader.fail(u"The script nests too deeply."_s);
        }

    private:
        Reader& m_reader;
    };

    // Looking past the end gives the End token again, so callers may look ahead without a check of
    // their own.
    const Token& peek(size_t ahead = 0) const { return m_tokens[std::min(m_next + ahead, m_tokens.size() - 1)]; }
    // The comparison respects case, and a string literal never counts as a word: "end" in quotes
    // doesn't close a block.
    bool isWord(const QString& word, size_t ahead = 0) const
    {
        return peek(ahead).type == Token::Type::Word && peek(ahead).text == word;
    }
    bool isSymbol(QChar symbol) const { return peek().type == Token::Type::Symbol && peek().text == QString(symbol); }
    bool acceptWord(const QString& word);
    bool acceptSymbol(QChar symbol);
    bool expectWords(std::initializer_list<QString> words);
    bool expectSymbol(QChar symbol);
    bool expectLineEnd();
    bool expectName(QString* name);
    bool fail(const QString& message);
    bool failExpected(const QString& what);

    bool openHandler();
    bool block(const QString& endWord);
    bool statement();
    bool setStatement();
    bool ignoringStatement();
    bool repeatStatement();
    bool tellStatement();
    bool activateStatement();
    bool openStatement();
    bool dropFilesStatement();
    bool dropFilesFlags(PlistDict& arguments);
    bool requireTell(const QString& command);
    void addCommand(const ScriptCommand& command);

    bool expression(Value* value);
    bool term(Value* value);
    bool listLiteral(Value* value);
    bool variable(const QString& name, Value* value);
    bool textValue(const Value& value, QString* text);
    bool listValue(const Value& value, QStringList* list);

    const std::vector<Token>& m_tokens;
    const QStringList& m_droppedItems;
    size_t m_next = 0;
    QString m_error;
    // One scope for the whole script: what is set inside a block is still there after it.
    QHash<QString, Value> m_variables;
    std::vector<ScriptAction> m_actions;
    QString m_application; // inside "tell application"
    // Copied into each action as it is added, so leaving the block doesn't change earlier ones.
    bool m_ignoringResponses = false;
    bool m_hasOpenHandler = false;
    int m_depth = 0;
};

// Returns false so that callers can fail and return in one expression. Only the first message is
// kept, because it names the innermost cause and callers may add a vaguer one on the way out.
bool Reader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

// Names the token at the current position, so call it before moving past the one that doesn't fit.
// A string is shown by its first 40 characters to keep the message short.
bool Reader::failExpected(const QString& what)
{
    const Token& found = peek();
    QString foundText;
    switch (found.type) {
    case Token::Type::End:
        foundText = u"end of script"_s;
        break;
    case Token::Type::LineEnd:
        foundText = u"end of line"_s;
        break;
    case Token::Type::String:
        foundText = AppleScriptString::literal(found.text.left(40));
        break;
    default:
        foundText = u'"' + found.text + u'"';
    }
    return fail(u"Expected "_s + what + u" but found "_s + foundText + u'.');
}

bool Reader::acceptWord(const QString& word)
{
    if (!isWord(word))
        return false;
    ++m_next;
    return true;
}

bool Reader::acceptSymbol(QChar symbol)
{
    if (!isSymbol(symbol))
        return false;
    ++m_next;
    return true;
}

// Words matched before the mismatch stay consumed. That does no harm, since a failure ends the
// whole read.
bool Reader::expectWords(std::initializer_list<QString> words)
{
    for (const QString& word : words) {
        if (!acceptWord(word))
            return failExpected(u'"' + word + u'"');
    }
    return true;
}

bool Reader::expectSymbol(QChar symbol)
{
    return acceptSymbol(symbol) || failExpected(u'"' + QString(symbol) + u'"');
}

bool Reader::expectLineEnd()
{
    // The last statement needs no line end. End is not consumed, so the loops that look for it
    // still find it.
    if (peek().type == Token::Type::End)
        return true;
    if (peek().type != Token::Type::LineEnd)
        return failExpected(u"end of line"_s);
    ++m_next;
    return true;
}

bool Reader::expectName(QString* name)
{
    if (peek().type != Token::Type::Word)
        return failExpected(u"a variable name"_s);
    *name = peek().text;
    ++m_next;
    return true;
}

// A script is either one "on open" handler with nothing after it, or plain statements up to the
// end.
bool Reader::script()
{
    // One test is enough to skip leading blank lines, as the tokenizer folds a run of them into
    // one token.
    if (peek().type == Token::Type::LineEnd)
        ++m_next;
    if (isWord(u"on"_s)) {
        if (!openHandler())
            return false;
        if (peek().type == Token::Type::LineEnd)
            ++m_next;
        return peek().type == Token::Type::End || failExpected(u"end of script"_s);
    }
    while (peek().type != Token::Type::End) {
        if (!statement() || !expectLineEnd())
            return false;
    }
    return true;
}

bool Reader::openHandler()
{
    m_hasOpenHandler = true;
    QString parameter;
    if (!expectWords({u"on"_s, u"open"_s}))
        return false;
    // The parameter may stand bare or in parentheses: "on open theItems" or "on open (theItems)".
    const bool parenthesised = acceptSymbol(u'(');
    if (!expectName(&parameter) || (parenthesised && !expectSymbol(u')')) || !expectLineEnd())
        return false;
    // The handler's parameter starts out as the list of dropped items, which is how they enter the
    // script.
    m_variables.insert(parameter, m_droppedItems);
    return block(u"open"_s);
}

// Reads statements up to "end" and the given word. The caller has consumed the header line with
// its line end; the line end behind the closing words is left for whoever asked for the statement.
bool Reader::block(const QString& endWord)
{
    const Level level(*this);
    if (!level.entered())
        return false;
    while (!(isWord(u"end"_s) && isWord(endWord, 1))) {
        // Checked before statement(), so that a block left open is reported by its missing end and
        // not as a missing statement.
        if (peek().type == Token::Type::End)
            return failExpected(u"\"end "_s + endWord + u'"');
        if (!statement() || !expectLineEnd())
            return false;
    }
    m_next += 2;
    return true;
}

// The first word alone picks the form, and the chosen method reads it again with the rest of its
// words.
bool Reader::statement()
{
    if (isWord(u"set"_s))
        return setStatement();
    if (isWord(u"ignoring"_s))
        return ignoringStatement();
    if (isWord(u"repeat"_s))
        return repeatStatement();
    if (isWord(u"tell"_s))
        return tellStatement();
    if (isWord(u"activate"_s))
        return activateStatement();
    if (isWord(u"open"_s))
        return openStatement();
    if (isWord(u"drop"_s))
        return dropFilesStatement();
    return failExpected(u"a statement"_s);
}

bool Reader::setStatement()
{
    QString name;
    Value value;
    if (!expectWords({u"set"_s}) || !expectName(&name) || !expectWords({u"to"_s}) || !expression(&value))
        return false;
    // The value was worked out before the name is replaced, so "set x to x & "b"" joins to the old
    // x.
    m_variables.insert(name, value);
    return true;
}

bool Reader::ignoringStatement()
{
    if (!expectWords({u"ignoring"_s, u"application"_s, u"responses"_s}) || !expectLineEnd())
        return false;
    // Restoring the outer value, rather than false, keeps the flag on when an inner ignoring block
    // ends inside another.
    const bool outer = m_ignoringResponses;
    m_ignoringResponses = true;
    const bool read = block(u"ignoring"_s);
    m_ignoringResponses = outer;
    return read;
}

// Only the loop that turns dropped items into aliases:
//   repeat with <item> in <list> / set end of <target> to <item> as alias / end repeat
bool Reader::repeatStatement()
{
    // The loop's text is matched word for word in one go, and its effect is then applied at once
    // instead of item by item.
    QString item, listName, target, itemAgain;
    if (!expectWords({u"repeat"_s, u"with"_s}) || !expectName(&item) || !expectWords({u"in"_s}) ||
        !expectName(&listName) || !expectLineEnd() || !expectWords({u"set"_s, u"end"_s, u"of"_s}) ||
        !expectName(&target) || !expectWords({u"to"_s}) || !expectName(&itemAgain) ||
        !expectWords({u"as"_s, u"alias"_s}) || !expectLineEnd() || !expectWords({u"end"_s, u"repeat"_s}))
        return false;
    if (itemAgain != item)
        return fail(u"The variable "_s + itemAgain + u" is not defined."_s);
    Value source, collected;
    QStringList items, targetItems;
    if (!variable(listName, &source) || !listValue(source, &items) || !variable(target, &collected) ||
        !listValue(collected, &targetItems))
        return false;
    // With the target at {"/a"} and the list at {"/b", "/c"}, the target becomes {"/a", "/b",
    // "/c"}. Both are copies, so the list may be the target itself, which then doubles; the size
    // test below bounds that.
    targetItems += items;
    if (!listFits(targetItems))
        return fail(u"The list is too large."_s);
    m_variables.insert(target, targetItems);
    // After the loop the item variable holds the last item, "/c" in that example. Over an empty
    // list it stays as it was, possibly undefined.
    if (!items.isEmpty())
        m_variables.insert(item, items.last());
    return true;
}

bool Reader::tellStatement()
{
    // m_application doubles as the mark of being inside a tell block, however many other blocks
    // lie between.
    if (!m_application.isEmpty())
        return fail(u"A tell block inside another is not supported."_s);
    if (!expectWords({u"tell"_s, u"application"_s}))
        return false;
    if (peek().type != Token::Type::String)
        return failExpected(u"an application's path"_s);
    const QString reference = peek().text;
    ++m_next;
    m_application = ScriptParser::applicationPath(reference);
    if (m_application.isEmpty())
        return fail(u"Can't get application "_s + AppleScriptString::literal(reference) + u'.');
    const bool read = expectLineEnd() && block(u"tell"_s);
    // Cleared whether or not the block was read, so the commands after it need a tell of their
    // own.
    m_application.clear();
    return read;
}

bool Reader::requireTell(const QString& command)
{
    return !m_application.isEmpty() || fail(u"\""_s + command + u"\" needs an application to tell."_s);
}

// Copies the application and the ignoring flag as they are now, as both change when their blocks
// end.
void Reader::addCommand(const ScriptCommand& command)
{
    m_actions.push_back({ScriptAction::Kind::Command, m_application, command, m_ignoringResponses});
}

bool Reader::activateStatement()
{
    if (!requireTell(u"activate"_s) || !expectWords({u"activate"_s}))
        return false;
    m_actions.push_back({ScriptAction::Kind::Activate, m_application, {}, m_ignoringResponses});
    return true;
}

bool Reader::openStatement()
{
    Value value;
    QStringList paths;
    if (!requireTell(u"open"_s) || !expectWords({u"open"_s}) || !expression(&value) || !listValue(value, &paths))
        return false;
    addCommand(ScriptCommand::open(paths));
    return true;
}

// Takes the paths, then labelled parameters in any order, then the flags. drop files theItems
// printer "P1" currentTab 2 with direct gives the path list, toPrinter "P1" and isPrintWithoutDlg
// true.
bool Reader::dropFilesStatement()
{
    Value direct;
    QStringList paths;
    // The paths are a full expression, so lists can be joined with "&"; the labelled values below
    // are single terms, and an "&" after one of them is an error.
    if (!requireTell(u"drop files"_s) || !expectWords({u"drop"_s, u"files"_s}) || !expression(&direct) ||
        !listValue(direct, &paths))
        return false;
    PlistDict arguments{{SK::kFilePathList, PlistArray(paths.cbegin(), paths.cend())}};
    bool tookCurrentTab = false;
    for (;;) {
        const auto textTerm = std::find_if(kDropFilesTextTerms.begin(), kDropFilesTextTerms.end(),
                                           [this](const DropFilesTerm& term) { return isWord(term.term); });
        Value value;
        if (textTerm != kDropFilesTextTerms.end()) {
            QString text;
            ++m_next;
            // The dictionary itself remembers which parameters were given, since each label has
            // its own key.
            if (arguments.contains(textTerm->key))
                return fail(u"The parameter \""_s + textTerm->term + u"\" is given twice."_s);
            if (!term(&value) || !textValue(value, &text))
                return false;
            arguments.insert(textTerm->key, text);
        } else if (isWord(kDropFilesCurrentTabTerm)) {
            ++m_next;
            if (tookCurrentTab)
                return fail(u"The parameter \""_s + kDropFilesCurrentTabTerm + u"\" is given twice."_s);
            // When term itself failed, its message came first and stays; this one shows only for a
            // value of another type.
            if (!term(&value) || !std::holds_alternative<qint64>(value))
                return fail(u"\""_s + kDropFilesCurrentTabTerm + u"\" takes an integer."_s);
            tookCurrentTab = true;
        } else {
            break;
        }
    }
    // The flags come last: a labelled parameter after them is no longer read and fails as a
    // missing line end.
    if (isWord(u"with"_s) && !dropFilesFlags(arguments))
        return false;
    addCommand(ScriptCommand::dropFiles(arguments));
    return true;
}

// "with a", "with a and b", "with a , b and c".
bool Reader::dropFilesFlags(PlistDict& arguments)
{
    // Steps over "with", which the caller has already seen.
    ++m_next;
    do {
        const auto flag = std::find_if(kDropFilesFlagTerms.begin(), kDropFilesFlagTerms.end(),
                                       [this](const DropFilesTerm& term) { return isWord(term.term); });
        if (flag == kDropFilesFlagTerms.end())
            return failExpected(u"a \"drop files\" flag"_s);
        ++m_next;
        // A flag only ever becomes true, so naming it twice changes nothing. Flags not named get
        // no entry at all.
        arguments.insert(flag->key, true);
    } while (acceptSymbol(u',') || acceptWord(u"and"_s));
    return true;
}

// Joins terms from left to right. A text takes a text and a list takes a text or a list: {"/a"} &
// "/b" gives {"/a", "/b"}, but "/a" & {"/b"} is refused, as is any integer.
bool Reader::expression(Value* value)
{
    if (!term(value))
        return false;
    while (acceptSymbol(u'&')) {
        Value right;
        if (!term(&right))
            return false;
        if (std::holds_alternative<QString>(*value) && std::holds_alternative<QString>(right)) {
            std::get<QString>(*value) += std::get<QString>(right);
        } else if (std::holds_alternative<QStringList>(*value) && std::holds_alternative<QString>(right)) {
            std::get<QStringList>(*value) << std::get<QString>(right);
        } else if (std::holds_alternative<QStringList>(*value) && std::holds_alternative<QStringList>(right)) {
            std::get<QStringList>(*value) += std::get<QStringList>(right);
        } else {
            return fail(u"Can't join these values."_s);
        }
        // Tested after each join, because a script that keeps joining a variable to itself would
        // double it every time.
        if (!valueFits(*value))
            return fail(u"The value is too large."_s);
    }
    return true;
}

bool Reader::term(Value* value)
{
    // The reference stays valid after m_next moves on, since the token list doesn't change during
    // the read; the variable lookup at the end relies on that.
    const Token& token = peek();
    switch (token.type) {
    case Token::Type::String:
        *value = token.text;
        ++m_next;
        return true;
    case Token::Type::Integer:
        *value = token.text.toLongLong();
        ++m_next;
        return true;
    case Token::Type::Symbol:
        // Only an opening brace starts a value; parentheses are not read in expressions.
        return token.text == u"{"_s ? listLiteral(value) : failExpected(u"a value"_s);
    case Token::Type::Word:
        break;
    default:
        return failExpected(u"a value"_s);
    }
    // The path is kept as plain text, so a POSIX file and a string of the same path are equal from
    // here on.
    if (acceptWord(u"POSIX"_s)) {
        if (!expectWords({u"file"_s}))
            return false;
        if (peek().type != Token::Type::String)
            return failExpected(u"a path"_s);
        *value = peek().text;
        ++m_next;
        return true;
    }
    if (acceptWord(u"every"_s)) {
        // "every item of" can be repeated without any braces, and each one calls term again, so it
        // has to count as a level too.
        const Level level(*this);
        QStringList list;
        if (!level.entered() || !expectWords({u"item"_s, u"of"_s}) || !term(value) || !listValue(*value, &list))
            return false;
        *value = list;
        return true;
    }
    ++m_next;
    return variable(token.text, value);
}

// Builds a list of texts. An item that is itself a list is read first and then refused by
// textValue, so "{{{" recurses and each brace counts as a level.
bool Reader::listLiteral(Value* value)
{
    const Level level(*this);
    QStringList items;
    qsizetype chars = 0;
    if (!level.entered() || !expectSymbol(u'{'))
        return false;
    if (!acceptSymbol(u'}')) {
        do {
            Value item;
            QString text;
            if (!term(&item) || !textValue(item, &text))
                return false;
            chars += text.size();
            // Tested before the item is added: a list that already holds the greatest number has
            // no room for another.
            if (items.size() == ScriptParser::kMaxValueItems || chars > ScriptParser::kMaxValueChars)
                return fail(u"The value is too large."_s);
            items << text;
        } while (acceptSymbol(u','));
        if (!expectSymbol(u'}'))
            return false;
    }
    *value = items;
    return true;
}

// Hands out a copy, so callers may change the value without touching the variable.
bool Reader::variable(const QString& name, Value* value)
{
    const auto found = m_variables.constFind(name);
    if (found == m_variables.cend())
        return fail(u"The variable "_s + name + u" is not defined."_s);
    *value = *found;
    return true;
}

// Nothing is converted: an integer is refused where a text is needed.
bool Reader::textValue(const Value& value, QString* text)
{
    if (!std::holds_alternative<QString>(value))
        return fail(u"A text was expected."_s);
    *text = std::get<QString>(value);
    return true;
}

// A list of texts; a single text counts as a list of one.
bool Reader::listValue(const Value& value, QStringList* list)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        *list = QStringList{*text};
        return true;
    }
    if (!std::holds_alternative<QStringList>(value))
        return fail(u"A list was expected."_s);
    *list = std::get<QStringList>(value);
    return true;
}

} // namespace

std::optional<std::vector<ScriptAction>> ScriptParser::parse(const QString& script, const QStringList& droppedItems,
                                                             QString* error)
{
    // Stands in when the caller wants no message, so the code below can write one without asking.
    QString ignored;
    QString& message = error ? *error : ignored;
    // Comes before tokenize, so the length of the script also bounds the number of tokens.
    if (script.size() > kMaxScriptChars) {
        message = u"The script is too large."_s;
        return std::nullopt;
    }
    const std::optional<std::vector<Token>> tokens = tokenize(script, &message);
    if (!tokens)
        return std::nullopt;
    Reader reader(*tokens, droppedItems);
    if (!reader.script()) {
        message = reader.error();
        return std::nullopt;
    }
    // Run without dropped items, a script with only an open handler does nothing.
    if (reader.hasOpenHandler() && droppedItems.isEmpty())
        return std::vector<ScriptAction>();
    return reader.takeActions();
}

// Turns the reference of a tell block into an absolute path, or an empty text when it is neither
// form, which tellStatement reports as an error. "Disk:Applications:App.app:" gives
// "/Disk/Applications/App.app"; a bare name such as "App" is not looked up.
QString ScriptParser::applicationPath(const QString& reference)
{
    if (reference.startsWith(u'/'))
        return QDir::cleanPath(reference);
    // A colon in front is refused as well, so at least one name is left when a trailing empty one
    // is removed below.
    if (!reference.contains(u':') || reference.startsWith(u':'))
        return {};
    QStringList names = reference.split(u':');
    // A trailing colon marks a folder, as an application bundle is.
    if (names.last().isEmpty())
        names.removeLast();
    for (QString& name : names) {
        // An empty name, as in "Disk::App", and the dot names are refused, so the joined path
        // can't step to a parent folder.
        if (name.isEmpty() || name == u"."_s || name == u".."_s)
            return {};
        // A colon-separated name shows a POSIX name's colon as a slash.
        name.replace(u'/', u':');
    }
    return u'/' + names.join(u'/');
}

} // namespace Platform
