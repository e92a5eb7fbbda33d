#pragma once

#include "Platform/OutsideFile.h"
#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"

#include <QString>
#include <optional>

// One favorite: a named, commented set of server-tag options in a ".pfj" file. The file is a byte
// stream without a final line end: the version, the device type and the language code each on a
// line of their own, "Comment=" and the comment, then "tag=value" followed by two TABs per option.
class FavoriteFile {
public:
    static constexpr int kFormatVersion = 2;
    // Longest key, value and comment that the reader takes back whole, in bytes of the file's
    // encoding; the writer refuses anything longer.
    static constexpr qsizetype kMaxKeyBytes = 128;
    static constexpr qsizetype kMaxValueBytes = 512;
    static constexpr qsizetype kMaxCommentBytes = 255;
    // Largest file the reader takes, in bytes (the cap of profile files); a larger one is refused.
    static constexpr qsizetype kMaxFileBytes = 1024 * 1024;

    FavoriteFile() = default;

    // A favorite read from the file; a missing, malformed or over-large file leaves the initial state
    // (version -1, device type 0, code -1, no comment, no options). *failure (when given) says
    // why the file was not read; None for a file read but malformed.
    static FavoriteFile favoriteFileWithContentsOfFile(const QString& path,
                                                       Platform::OutsideFileFailure* failure = nullptr);
    // Reads the file into this favorite; false (and the initial state) when it is refused.
    bool initWithContentsOfFile(const QString& path, Platform::OutsideFileFailure* failure = nullptr);

    // Writes the favorite atomically in the local encoding; false when it has no option (the
    // reader would refuse the file), when the text cannot be held by that encoding or by the format
    // (a key with "=", TAB or a line end, a value or comment with TAB or a line end, an empty key,
    // or one past the byte limits above), when a link or anything but a regular file of this user
    // is at the path, or when the write fails; an existing file is then left as it was.
    bool writeToFile(const QString& path) const;

    int version() const { return _version; }
    void setVersion(int value) { _version = value; }
    int iotType() const { return _iotType; }
    void setIotType(int value) { _iotType = value; }
    int encoding() const { return _encoding; }
    void setEncoding(int value) { _encoding = value; }
    // Null until set or read.
    QString comment() const { return _comment; }
    void setComment(const QString& comment);
    // nullopt until set or read.
    const std::optional<Platform::PlistDict>& options() const { return _options; }
    void setOptions(const Platform::PlistDict& options) { _options = options; }

    // True when the text ends in ".pfj" (exact case).
    static bool hasExtension(const QString& text);
    static QString stringByAppendingExtension(const QString& name);
    // The last path component without its extension.
    static QString nameWithPath(const QString& path);
    // folder/name.pfj; null when either is null or the name is not a plain file name.
    static QString pathWithName(const QString& name, const QString& folder);
    static QString nameAppendingClassic(const QString& name);
    // True when the name can be a favorite's file name: not empty, no "/", no control character
    // (NUL, TAB, line ends) or line separator, and no leading "." (the listing skips such files).
    static bool isPlainFileName(const QString& name);

    // The encoding and language code of a new file, by the system's script: Japanese writes code
    // page 932 with code 0, Simplified Chinese code page 936 with code 4, every other script code
    // page 1252 with code 3.
    static Platform::StringEncoding stringEncodingForLocal();
    static int languageCodeForLocal();
    // The encoding that a file's language code names.
    static Platform::StringEncoding encodingForLanguageCode(int code);

private:
    std::optional<QByteArray> _encodedBody(Platform::StringEncoding encoding) const;

    int _version = -1;
    int _iotType = 0;
    int _encoding = -1;
    QString _comment;
    std::optional<Platform::PlistDict> _options;
};
