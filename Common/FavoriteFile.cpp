/*
 * Reads and writes favorites as text with a short header, a comment and tag options. Reading runs
 * strictly front to back: readHeader, readComment and readOptions share one ByteCursor, and each
 * goes on where the last one stopped. The header decides the text encoding for what follows.
 * Writing goes the other way: _encodedBody checks and encodes everything in memory, then
 * writeToFile replaces the file in one step. The byte limits and delimiters tie both directions
 * together, so a change to one side needs the same change on the other.
 */
#include "Common/FavoriteFile.h"

#include "Common/PreferenceKeys.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/SafeFile.h"
#include "Platform/SystemInfo.h"
#include "Platform/TextDecoder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;
using Platform::StringEncoding;
using Platform::TextCodec;

namespace {

const QString kExtension = u"pfj"_s;
const QString kCommentKey = u"Comment"_s;
// Readable by others as the file-creation mask allows, like any document of the user.
constexpr mode_t kFileMode = 0666;

// Token sizes of the reader, in bytes: a token holds at most this many bytes.
constexpr qsizetype kHeaderTokenBytes = 33;
// One byte above the writer's limit, so that the delimiter is still consumed after the longest
// text. A comment of 255 bytes leaves the loop in getToken one more round, which takes the line
// feed; with a size of 255 the line feed would stay for the next read.
constexpr qsizetype kCommentTokenBytes = FavoriteFile::kMaxCommentBytes + 1;
constexpr qsizetype kKeyTokenBytes = FavoriteFile::kMaxKeyBytes + 1;
constexpr qsizetype kValueTokenBytes = FavoriteFile::kMaxValueBytes + 1;
// In a file from the writer this token is empty, because the second TAB follows the first at once.
constexpr qsizetype kSeparatorTokenBytes = 2;

struct Token {
    std::optional<QString> text; // nullopt: no bytes, or bytes that do not decode
    // Set only when the bytes run out before a delimiter or the size limit. A token whose
    // delimiter is the last byte of the file is not marked.
    bool isEof = false;
};

// The bytes of one file, read from the front.
struct ByteCursor {
    // A reference, so the byte array must outlive the cursor.
    const QByteArray& bytes;
    qsizetype pos = 0;
};

// Reads up to the delimiter (consumed) or the end of the file, but no more than maxBytes bytes;
// the byte after a full token is left for the next read.
Token getToken(ByteCursor& cursor, char delimiter, qsizetype maxBytes, Platform::TextDecoder& decoder)
{
    Token token;
    const qsizetype start = cursor.pos;
    qsizetype length = 0;
    while (length < maxBytes) {
        if (cursor.pos >= cursor.bytes.size()) {
            token.isEof = true;
            break;
        }
        // The position moves before the comparison, so the delimiter is consumed but not counted.
        // For "2\n1\n" read from 0, the length is 1, the position becomes 2 and the text is "2".
        if (cursor.bytes.at(cursor.pos++) == delimiter)
            break;
        ++length;
    }
    // An empty token keeps text at nullopt; the callers use this to notice an empty header line or
    // the end of the options.
    if (length > 0)
        token.text = decoder.decode(QByteArrayView(cursor.bytes).sliced(start, length));
    return token;
}

bool isSingleDigit(const QString& text)
{
    // isDigit() also accepts digits of other scripts, so the code-point test narrows it to 0 to 9.
    return text.size() == 1 && text.front().isDigit() && text.front().unicode() < 128;
}

bool holdsLineBreakOrTab(const QString& text)
{
    return text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r');
}

QString optionText(const Platform::PlistValue& value)
{
    // Numbers become decimal text. The reader stores each value as a string, so a number does not
    // come back as a number.
    return value.isNumber() ? QString::number(value.toInt64()) : value.toString();
}

std::optional<QByteArray> encodeWithin(const QString& text, StringEncoding encoding, qsizetype maxBytes)
{
    auto bytes = TextCodec::encode(text, encoding);
    // The limit counts encoded bytes, not characters: a kanji takes two bytes in Shift JIS, so 64
    // of them fill a key of 128 bytes.
    if (!bytes || bytes->size() > maxBytes)
        return std::nullopt;
    return bytes;
}

struct Header {
    int version = -1;
    int iotType = 0;
    int code = -1;
    StringEncoding encoding = StringEncoding::ShiftJIS;
};

// Lines 1 to 3: the version (one digit, at most the format's), the device type (which must be
// the one favorites carry) and, from version 2 on, the language code.
std::optional<Header> readHeader(ByteCursor& file, Platform::TextDecoder& ascii)
{
    Header header;
    const Token version = getToken(file, '\n', kHeaderTokenBytes, ascii);
    // A line that ends with the file instead of a line feed is refused, as a cut-off header.
    if (!version.text || version.isEof || !isSingleDigit(*version.text))
        return std::nullopt;
    header.version = version.text->toInt();
    if (header.version > FavoriteFile::kFormatVersion)
        return std::nullopt;
    const Token device = getToken(file, '\n', kHeaderTokenBytes, ascii);
    if (!device.text || device.isEof)
        return std::nullopt;
    // Longer text, or text that does not start with a digit, leaves the type at 0 for the
    // comparison below.
    if (device.text->size() <= 2 && device.text->front().isDigit())
        header.iotType = Platform::PlistValue(*device.text).toInt();
    if (header.iotType != PreferenceKeys::kDestinationIotType)
        return std::nullopt;
    // Files of version 0 or 1 have no code line: the code stays -1 and the text is read as Shift
    // JIS.
    if (header.version > 1) {
        const Token code = getToken(file, '\n', kHeaderTokenBytes, ascii);
        if (!code.text || code.isEof || !isSingleDigit(*code.text))
            return std::nullopt;
        header.code = code.text->toInt();
        header.encoding = FavoriteFile::encodingForLanguageCode(header.code);
    }
    return header;
}

// The comment line, when the file has one; the position is restored when it has none. Either
// way a comment that is missing or empty reads as empty text.
std::optional<QString> readComment(ByteCursor& file, Platform::TextDecoder& ascii, Platform::TextDecoder& text)
{
    const qsizetype start = file.pos;
    const Token key = getToken(file, '=', kHeaderTokenBytes, ascii);
    // With no readable bytes before the "=", or with the end of the file reached first, the whole
    // file is refused. A different key only means that the comment line is absent.
    if (!key.text || key.isEof)
        return std::nullopt;
    if (*key.text != kCommentKey) {
        // The bytes just read belong to the first option, which readOptions must see from its
        // start.
        file.pos = start;
        return u""_s;
    }
    return getToken(file, '\n', kCommentTokenBytes, text).text.value_or(u""_s);
}

Platform::PlistDict readOptions(ByteCursor& file, Platform::TextDecoder& text)
{
    Platform::PlistDict options;
    // For "a=1\t\tb=2\t\t" the first round reads "a" and "1", then the empty separator token takes
    // the second TAB, and the next round starts at "b". After the last option the key read finds
    // no bytes and ends the loop.
    for (;;) {
        const Token key = getToken(file, '=', kKeyTokenBytes, text);
        if (!key.text || key.isEof)
            break;
        const Token value = getToken(file, '\t', kValueTokenBytes, text);
        options.insert(*key.text, value.text.value_or(u""_s));
        // The option is stored before this test, so a last value that runs to the end of the file
        // without TABs is kept.
        if (value.isEof || getToken(file, '\t', kSeparatorTokenBytes, text).isEof)
            break;
    }
    return options;
}

// The whole file when it is a regular file of this user (or root) within the size cap; a refusal
// is logged with its reason, which *failure gets.
std::optional<QByteArray> readCapped(const QString& path, Platform::OutsideFileFailure* failure)
{
    const Platform::OutsideFile file = Platform::readOutsideFile(path, FavoriteFile::kMaxFileBytes);
    *failure = file.failure;
    if (!file.isRead()) {
        Platform::Log::line(u"##### fail to read favorite \"%1\" (%2)"_s.arg(
            Platform::Log::nameForLog(path), Platform::outsideFileFailureText(file.failure)));
        return std::nullopt;
    }
    return file.bytes;
}

} // namespace

FavoriteFile FavoriteFile::favoriteFileWithContentsOfFile(const QString& path, Platform::OutsideFileFailure* failure)
{
    FavoriteFile favorite;
    favorite.initWithContentsOfFile(path, failure);
    return favorite;
}

bool FavoriteFile::initWithContentsOfFile(const QString& path, Platform::OutsideFileFailure* failure)
{
    *this = FavoriteFile();
    // Takes the reason when the caller passes no pointer, so that the code below can write through
    // failure without testing it.
    Platform::OutsideFileFailure refusal = Platform::OutsideFileFailure::None;
    if (!failure)
        failure = &refusal;
    *failure = Platform::OutsideFileFailure::None;
    if (path.isEmpty())
        return false;
    const auto bytes = readCapped(path, failure);
    if (!bytes)
        return false;
    ByteCursor file{*bytes};
    // The header is read as ASCII because the encoding of the rest is known only after its code
    // line.
    Platform::TextDecoder ascii(StringEncoding::ASCII);
    const auto header = readHeader(file, ascii);
    if (!header)
        return false;
    Platform::TextDecoder text(header->encoding);
    const auto comment = readComment(file, ascii, text);
    if (!comment)
        return false;
    Platform::PlistDict options = readOptions(file, text);
    if (options.isEmpty())
        return false;
    // The members are set only after every part was accepted; each earlier return leaves the reset
    // state from the top of the method.
    _version = header->version;
    _iotType = header->iotType;
    // This member holds the language code from the file, such as 3, and not the StringEncoding
    // derived from it.
    _encoding = header->code;
    _comment = *comment;
    _options = std::move(options);
    return true;
}

void FavoriteFile::setComment(const QString& comment)
{
    // A null text is ignored, so a comment can be emptied but not made null again.
    if (!comment.isNull())
        _comment = comment;
}

std::optional<QByteArray> FavoriteFile::_encodedBody(StringEncoding encoding) const
{
    // The header is built from constants and the local language, not from _version, _iotType or
    // _encoding: a favorite read from a version 1 file is saved as version 2. The encoding passed
    // in must be that of stringEncodingForLocal(), or the code line would not match the bytes
    // after it.
    QByteArray body = QByteArray::number(kFormatVersion) + '\n' +
                      QByteArray::number(PreferenceKeys::kDestinationIotType) + '\n' +
                      QByteArray::number(languageCodeForLocal()) + '\n';
    if (holdsLineBreakOrTab(_comment))
        return std::nullopt;
    const auto comment = encodeWithin(_comment, encoding, kMaxCommentBytes);
    if (!comment)
        return std::nullopt;
    body += "Comment=" + *comment + '\n';
    for (const auto& [key, value] : _options.value_or(Platform::PlistDict())) {
        const QString text = optionText(value);
        // A key "a=b" with the value "c" would read back as key "a" and value "b=c". An "=" in the
        // value does no harm, because the value is read up to a TAB.
        if (key.isEmpty() || key.contains(u'=') || holdsLineBreakOrTab(key) || holdsLineBreakOrTab(text))
            return std::nullopt;
        const auto keyBytes = encodeWithin(key, encoding, kMaxKeyBytes);
        const auto valueBytes = encodeWithin(text, encoding, kMaxValueBytes);
        if (!keyBytes || !valueBytes)
            return std::nullopt;
        body += *keyBytes + '=' + *valueBytes + "\t\t";
    }
    return body;
}

bool FavoriteFile::writeToFile(const QString& path) const
{
    if (path.isEmpty())
        return false;
    if (!_options || _options->isEmpty()) {
        Platform::Log::line(u"##### fail to save favorite \"%1\" (no option)"_s.arg(path));
        return false;
    }
    // The whole body is encoded before the file is touched, so text that does not fit leaves the
    // existing file alone.
    const auto body = _encodedBody(stringEncodingForLocal());
    if (!body) {
        Platform::Log::line(u"##### fail to save favorite \"%1\" (text the file cannot hold)"_s.arg(path));
        return false;
    }
    QString reason;
    if (!Platform::SafeFile::replaceContents(path, *body, kFileMode, &reason)) {
        Platform::Log::line(u"##### fail to save favorite \"%1\" (%2)"_s.arg(path, reason));
        return false;
    }
    return true;
}

bool FavoriteFile::hasExtension(const QString& text)
{
    return text.endsWith(u'.' + kExtension);
}

QString FavoriteFile::stringByAppendingExtension(const QString& name)
{
    return name + u'.' + kExtension;
}

QString FavoriteFile::nameWithPath(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot at the front counts as part of the name: ".pfj" stays as it is, while "a.b.pfj" gives
    // "a.b".
    return dot > 0 ? fileName.left(dot) : fileName;
}

bool FavoriteFile::isPlainFileName(const QString& name)
{
    const auto isOdd = [](QChar c) {
        // Line and paragraph separators have categories of their own and are not control
        // characters, so they need separate tests.
        return c == u'/' || c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
               c.category() == QChar::Separator_Paragraph;
    };
    return !name.isEmpty() && !name.startsWith(u'.') && std::none_of(name.cbegin(), name.cend(), isOdd);
}

QString FavoriteFile::pathWithName(const QString& name, const QString& folder)
{
    // As names with "/" or a leading "." are refused, neither ".." nor a subfolder can get into
    // the path, and the file lies directly in the folder.
    if (name.isNull() || folder.isNull() || !isPlainFileName(name))
        return QString();
    return folder + u'/' + stringByAppendingExtension(name);
}

QString FavoriteFile::nameAppendingClassic(const QString& name)
{
    return name + u" (Classic)"_s;
}

StringEncoding FavoriteFile::stringEncodingForLocal()
{
    switch (Platform::SystemInfo::shared().applicationTextEncoding()) {
    case StringEncoding::ShiftJIS:
        return StringEncoding::ShiftJIS;
    case StringEncoding::GB_18030_2000:
        return StringEncoding::GB_18030_2000;
    default:
        return StringEncoding::WindowsLatin1;
    }
}

int FavoriteFile::languageCodeForLocal()
{
    // Derived from stringEncodingForLocal() so that the code and the encoding of a new file agree;
    // encodingForLanguageCode() must map each code back to the same encoding.
    switch (stringEncodingForLocal()) {
    case StringEncoding::ShiftJIS:
        return 0;
    case StringEncoding::GB_18030_2000:
        return 4;
    default:
        return 3;
    }
}

StringEncoding FavoriteFile::encodingForLanguageCode(int code)
{
    // Also knows code 2, which languageCodeForLocal() does not write. Code 0 has no case and takes
    // the default, as do -1 and a digit such as 7.
    switch (code) {
    case 2:
        return StringEncoding::JapaneseEUC;
    case 3:
        return StringEncoding::WindowsLatin1;
    case 4:
        return StringEncoding::GB_18030_2000;
    default:
        return StringEncoding::ShiftJIS;
    }
}
