#pragma once

#include "Platform/PlistValue.h"
#include "Platform/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct ppd_file_s;
struct ppd_option_s;

// The product's PPD, read through libcups. Answers questions about options by their PPD
// keywords; every query answers its empty result (none, 0, false) without a PPD, for an option or
// choice the PPD lacks, and for a keyword that is not ASCII of at most 40 characters.
// Default and marked choices of a boolean option come back as a boolean value (true exactly for
// "True"), those of other options as the choice keyword string.
class PpdFile {
public:
    // PPD keyword names hold at most 40 characters.
    static constexpr int kKeywordBufferSize = 41;
    // The text given for a choice keyword that does not decode.
    static constexpr char16_t kUndecodable[] = u"xxx";

    // The PPD at the path, opened and owned; none when the path is empty, no file is there or
    // libcups cannot open it.
    static std::unique_ptr<PpdFile> initWithContentsOfFile(const QString& path);
    // A reader of a record opened elsewhere (or none), which it never closes.
    static std::unique_ptr<PpdFile> initWithPpdFile(ppd_file_s* ppd);

    virtual ~PpdFile();
    PpdFile(const PpdFile&) = delete;
    PpdFile& operator=(const PpdFile&) = delete;

    Platform::StringEncoding stringEncoding() const { return _stringEncoding; }

    std::optional<QString> product() const;
    bool isExists(const QString& mainKeyword) const;
    bool isExistsOptionKeyword(const QString& mainKeyword, const QString& optionKeyword) const;
    std::optional<QString> mainAlias(const QString& mainKeyword) const;
    // 0 boolean, 1 pick one, 2 pick many; 0 also when there is no such option.
    int uiType(const QString& mainKeyword) const;
    // A boolean or a string value; a nil value when there is no such option.
    Platform::PlistValue defaultOptionChoice(const QString& mainKeyword) const;
    // Choice keywords in PPD order ("xxx" for one that does not decode); none without the option.
    std::optional<QStringList> optionKeywords(const QString& mainKeyword) const;
    // Choice texts parallel to optionKeywords(): an undecodable text becomes the keyword.
    std::optional<QStringList> optionAliases(const QString& mainKeyword) const;
    // The text of the first choice whose keyword equals the option keyword (case-sensitive).
    std::optional<QString> optionAlias(const QString& mainKeyword, const QString& optionKeyword) const;
    // Option keyword to default choice over all groups and their sub-groups; a later option of the
    // same keyword wins.
    Platform::PlistDict defaultValueDictionary() const;
    // Marks the choice in the record; the number of conflicts.
    int markOption(const QString& mainKeyword, const QString& optionKeyword);
    // The marked choice (boolean or keyword); a nil value when none is marked.
    Platform::PlistValue findMarkedChoice(const QString& mainKeyword) const;

protected:
    PpdFile(ppd_file_s* ppd, bool isOpendBySelf);
    // The record of the PPD at the path, for the caller to own; nullptr as initWithContentsOfFile.
    static ppd_file_s* openPath(const QString& path);

private:
    ppd_option_s* _ppd_option(const QString& mainKeyword) const;
    static std::optional<QByteArray> _getCString(const QString& keyword);
    std::optional<QString> _stringFromChars(const char* chars) const;
    static bool _boolValueFromChars(const char* chars);
    // The encoding of the record's texts, from its language encoding and version.
    static Platform::StringEncoding _stringEncodingOf(const ppd_file_s* ppd);
    Platform::PlistValue choiceValue(const ppd_option_s* option, const char* choice) const;

    ppd_file_s* _ppdFile = nullptr;
    Platform::StringEncoding _stringEncoding = Platform::StringEncoding::ASCII;
    bool _isOpendBySelf = false;
};
