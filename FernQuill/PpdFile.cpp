/*
 * Answers questions about a PPD record by looking options up through libcups and turning their C
 * strings into Qt values. A query passes its keyword through _getCString, finds the option with
 * _ppd_option, and decodes texts with the encoding chosen once at construction. The record is the
 * shared state: markOption changes it and findMarkedChoice reads the result. An object either owns
 * its record or borrows it, and a borrowed record must outlive the object.
 */
#include "FernQuill/PpdFile.h"

#include "FernQuill/CupsPpd.h"

#include "Platform/Log.h"
#include "Platform/OutsideFile.h"

#include <cstring>
#include <cups/ppd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Platform::PlistValue;
using Platform::StringEncoding;

ppd_file_s* PpdFile::openPath(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    Platform::OutsideFileFailure failure = Platform::OutsideFileFailure::None;
    const int fd = Platform::openOutsideFile(path, {}, &failure);
    if (fd < 0) {
        // A missing file is an ordinary answer and is not logged; other failures to open are.
        if (failure != Platform::OutsideFileFailure::NotFound)
            Platform::Log::line(u"##### fail to read \"%1\" (%2)"_s.arg(Platform::Log::nameForLog(path),
                                                                        Platform::outsideFileFailureText(failure)));
        return nullptr;
    }
    // The descriptor belongs to this function and is closed below whether or not a record came
    // back.
    ppd_file_s* ppd = CupsPpd::open(fd, Platform::Log::nameForLog(path));
    ::close(fd);
    return ppd;
}

std::unique_ptr<PpdFile> PpdFile::initWithContentsOfFile(const QString& path)
{
    ppd_file_s* ppd = openPath(path);
    // The constructor is protected, so std::make_unique could not call it.
    return ppd ? std::unique_ptr<PpdFile>(new PpdFile(ppd, true)) : nullptr;
}

// Unlike initWithContentsOfFile, this gives an object even for a null record; its queries then
// give their empty results.
std::unique_ptr<PpdFile> PpdFile::initWithPpdFile(ppd_file_s* ppd)
{
    return std::unique_ptr<PpdFile>(new PpdFile(ppd, false));
}

PpdFile::PpdFile(ppd_file_s* ppd, bool isOpendBySelf)
    : _ppdFile(ppd), _stringEncoding(ppd ? _stringEncodingOf(ppd) : StringEncoding::ASCII),
      _isOpendBySelf(isOpendBySelf)
{
}

PpdFile::~PpdFile()
{
    if (_isOpendBySelf && _ppdFile)
        CupsPpd::close(_ppdFile);
}

StringEncoding PpdFile::_stringEncodingOf(const ppd_file_s* ppd)
{
    // The language fields may be null, which strcmp must not be given. The match is exact and
    // case-sensitive.
    const auto is = [](const char* text, const char* expected) { return text && std::strcmp(text, expected) == 0; };
    if (is(ppd->lang_encoding, "UTF-8"))
        return StringEncoding::UTF8;
    if (is(ppd->lang_encoding, "ISOLatin1"))
        return StringEncoding::MacRoman;
    // The nearest encodings the platform has for the Mac OS Japanese and Simplified Chinese scripts.
    if (is(ppd->lang_encoding, "JIS83-RKSJ"))
        return StringEncoding::ShiftJIS;
    // "None" alone does not settle the encoding: it means GB 18030 only together with the language
    // version "Chinese", and otherwise falls through to ASCII.
    if (is(ppd->lang_encoding, "None") && is(ppd->lang_version, "Chinese"))
        return StringEncoding::GB_18030_2000;
    return StringEncoding::ASCII;
}

std::optional<QByteArray> PpdFile::_getCString(const QString& keyword)
{
    // The buffer size counts the terminating zero, so 40 characters pass and 41 are refused.
    if (keyword.isEmpty() || keyword.size() >= kKeywordBufferSize)
        return std::nullopt;
    // toLatin1 replaces characters it cannot represent, so without this check a non-ASCII keyword
    // could turn into a different one and match it.
    for (const QChar c : keyword) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    return keyword.toLatin1();
}

std::optional<QString> PpdFile::_stringFromChars(const char* chars) const
{
    if (!chars)
        return std::nullopt;
    return Platform::TextCodec::decode(QByteArray(chars), _stringEncoding);
}

bool PpdFile::_boolValueFromChars(const char* chars)
{
    return chars && std::strcmp(chars, "True") == 0;
}

ppd_option_s* PpdFile::_ppd_option(const QString& mainKeyword) const
{
    if (!_ppdFile)
        return nullptr;
    const std::optional<QByteArray> keyword = _getCString(mainKeyword);
    return keyword ? CupsPpd::findOption(_ppdFile, keyword->constData()) : nullptr;
}

PlistValue PpdFile::choiceValue(const ppd_option_s* option, const char* choice) const
{
    // A boolean option never gives a nil value here: a null choice or one other than "True" is
    // false. For other options a null or undecodable choice gives nil.
    if (option->ui == PPD_UI_BOOLEAN)
        return PlistValue(_boolValueFromChars(choice));
    const std::optional<QString> text = _stringFromChars(choice);
    return text ? PlistValue(*text) : PlistValue();
}

std::optional<QString> PpdFile::product() const
{
    return _ppdFile ? _stringFromChars(_ppdFile->product) : std::nullopt;
}

bool PpdFile::isExists(const QString& mainKeyword) const
{
    return _ppd_option(mainKeyword) != nullptr;
}

bool PpdFile::isExistsOptionKeyword(const QString& mainKeyword, const QString& optionKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    const std::optional<QByteArray> choice = _getCString(optionKeyword);
    if (!option || !choice || option->num_choices <= 0)
        return false;
    bool found = false;
    // The keywords are compared as raw bytes, so the record's text encoding plays no part in this
    // answer.
    for (int i = 0; i < option->num_choices; ++i)
        found = found || std::strcmp(option->choices[i].choice, choice->constData()) == 0;
    return found;
}

std::optional<QString> PpdFile::mainAlias(const QString& mainKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    return option ? _stringFromChars(option->text) : std::nullopt;
}

int PpdFile::uiType(const QString& mainKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    return option ? int(option->ui) : 0;
}

PlistValue PpdFile::defaultOptionChoice(const QString& mainKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    return option ? choiceValue(option, option->defchoice) : PlistValue();
}

std::optional<QStringList> PpdFile::optionKeywords(const QString& mainKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    if (!option)
        return std::nullopt;
    QStringList keywords;
    // Each choice adds exactly one entry, even when it does not decode. Skipping one would shift
    // the list against optionAliases and make optionAlias return the text of a neighbouring
    // choice.
    for (int i = 0; i < option->num_choices; ++i)
        keywords.append(_stringFromChars(option->choices[i].choice).value_or(QString::fromUtf16(kUndecodable)));
    return keywords;
}

std::optional<QStringList> PpdFile::optionAliases(const QString& mainKeyword) const
{
    const ppd_option_s* option = _ppd_option(mainKeyword);
    if (!option)
        return std::nullopt;
    QStringList aliases;
    for (int i = 0; i < option->num_choices; ++i) {
        const ppd_choice_t& choice = option->choices[i];
        // The fallback has two steps: the choice's text, then its keyword, then "xxx".
        aliases.append(_stringFromChars(choice.text)
                           .value_or(_stringFromChars(choice.choice).value_or(QString::fromUtf16(kUndecodable))));
    }
    return aliases;
}

std::optional<QString> PpdFile::optionAlias(const QString& mainKeyword, const QString& optionKeyword) const
{
    const std::optional<QStringList> keywords = optionKeywords(mainKeyword);
    const std::optional<QStringList> aliases = optionAliases(mainKeyword);
    if (!keywords || !aliases)
        return std::nullopt;
    // Both lists are built from the same choice array, so an index found in the keywords is valid
    // in the aliases.
    const qsizetype index = keywords->indexOf(optionKeyword);
    return index >= 0 ? std::optional<QString>(aliases->at(index)) : std::nullopt;
}

Platform::PlistDict PpdFile::defaultValueDictionary() const
{
    Platform::PlistDict defaults;
    if (!_ppdFile)
        return defaults;
    const auto addOptions = [&](const ppd_group_t& group) {
        for (int i = 0; i < group.num_options; ++i) {
            const ppd_option_t& option = group.options[i];
            const std::optional<QString> keyword = _stringFromChars(option.keyword);
            const PlistValue value = choiceValue(&option, option.defchoice);
            // An option is left out when its keyword does not decode or its default choice gives
            // nil, so the dictionary holds no nil values.
            if (keyword && !value.isNull())
                defaults.insert(*keyword, value);
        }
    };
    for (int g = 0; g < _ppdFile->num_groups; ++g) {
        const ppd_group_t& group = _ppdFile->groups[g];
        addOptions(group);
        // Sub-groups are added after their parent's own options, so on a repeated keyword the
        // sub-group's default replaces the parent's. Only one level of sub-groups is visited.
        for (int s = 0; s < group.num_subgroups; ++s)
            addOptions(group.subgroups[s]);
    }
    return defaults;
}

int PpdFile::markOption(const QString& mainKeyword, const QString& optionKeyword)
{
    const std::optional<QByteArray> keyword = _getCString(mainKeyword);
    const std::optional<QByteArray> choice = _getCString(optionKeyword);
    // A refused keyword or a missing record also gives 0, which the caller cannot tell from a mark
    // without conflicts.
    if (!_ppdFile || !keyword || !choice)
        return 0;
    return CupsPpd::markOption(_ppdFile, keyword->constData(), choice->constData());
}

PlistValue PpdFile::findMarkedChoice(const QString& mainKeyword) const
{
    const std::optional<QByteArray> keyword = _getCString(mainKeyword);
    if (!_ppdFile || !keyword)
        return {};
    const ppd_choice_s* choice = CupsPpd::findMarkedChoice(_ppdFile, keyword->constData());
    // The choice's link back to its option is needed to tell a boolean from a keyword choice.
    if (!choice || !choice->option)
        return {};
    return choiceValue(choice->option, choice->choice);
}
