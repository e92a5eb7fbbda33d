/*
 * Runs the formatters that limit a text's length in bytes or characters, along with their variants
 * for allowed characters, escapes, page ranges and mail addresses. didChange answers nothing when
 * a change is accepted and otherwise the text and selection to restore, which typeInto uses to
 * imitate a user at the keyboard. The remaining tests cover the minimum length at the end of
 * editing and the conversion between shown and stored text, where quotes, backslashes and newlines
 * are escaped.
 */
#include "Common/MaxBytesFormatter.h"

#include "Common/EscapeRule.h"
#include "Common/MailAddressFormatter.h"
#include "Common/MaxBytesFormatterWithCharacterSet.h"
#include "Common/MaxBytesFormatterWithEscape.h"
#include "Common/MaxLengthFormatter.h"
#include "Common/MaxLengthFormatterWithEscapeAndCharacterSet.h"
#include "Common/PageRangeFormatter.h"
#include "Common/ValidationFormatter.h"
#include "JapaneseCStringEncoding.h"
#include "PrintTo.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistValue;

namespace {

const QString kKanji = u"\u6f22"_s;

// Types the text one character at a time; answers how many characters were accepted.
int typeInto(LengthLimitFormatter& formatter, const QString& text)
{
    QString current;
    int accepted = 0;
    for (QChar c : text) {
        const EditedText candidate{current + c, {current.size() + 1, 0}};
        if (!formatter.didChange(candidate)) {
            current = candidate.text;
            ++accepted;
        }
    }
    return accepted;
}

TEST(MaxBytesFormatter, CountsBytesInTheDefaultCStringEncoding)
{
    MaxBytesFormatter latin(0, 21);
    EXPECT_EQ(typeInto(latin, QString(22, u'a')), 21);

    // Must exist before the kanji are typed, because the byte count follows the default C-string
    // encoding, in which a kanji now takes two bytes.
    JapaneseCStringEncoding japanese;
    ASSERT_TRUE(japanese.isSet());
    MaxBytesFormatter kanji(0, 21);
    // Ten kanji take 20 bytes and the 'a' fills the 21st, so the last kanji is refused and 11
    // characters are in. Without the 'a', an eleventh kanji would need 22 bytes, so the count
    // below stops at 10.
    EXPECT_EQ(typeInto(kanji, kKanji.repeated(10) + u'a' + kKanji), 11);
    MaxBytesFormatter eleventh(0, 21);
    EXPECT_EQ(typeInto(eleventh, kKanji.repeated(11)), 10);
    // The length family counts a kanji as one.
    MaxLengthFormatter length(0, 255);
    EXPECT_EQ(typeInto(length, kKanji.repeated(256)), 255);
}

TEST(MaxBytesFormatter, RefusedChangeGoesBackToTheLastAcceptedTextAndSelection)
{
    MaxBytesFormatter formatter(0, 5);
    formatter.didBeginEditing({u"ab"_s, {2, 0}});
    EXPECT_EQ(formatter.undoBuffer(), u"ab"_s);
    // The accepted change replaces both remembered parts, text "abc" and selection {1, 2}. The
    // refused paste below must bring back this pair rather than the "ab" from the start of
    // editing.
    EXPECT_FALSE(formatter.didChange({u"abc"_s, {1, 2}}));
    // A paste that would exceed the maximum restores the whole previous text and selection.
    const std::optional<EditedText> restored = formatter.didChange({u"abcdefgh"_s, {8, 0}});
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->text, u"abc"_s);
    EXPECT_EQ(restored->selection, (TextRange{1, 2}));
    EXPECT_FALSE(formatter.didChange({QString(), {0, 0}})) << "no text: nothing happens";
}

TEST(MaxBytesFormatter, ControlCharactersAndCharacterSet)
{
    MaxBytesFormatter plain(0, 10);
    EXPECT_TRUE(plain.containNotAllowedCharactor(u"a\tb"_s));
    EXPECT_TRUE(plain.didChange({u"a\tb"_s, {3, 0}}));
    // The same text that was refused a moment ago now passes, so the switch takes effect on a
    // formatter already in use.
    plain.setControlCharactersEnabled(true);
    EXPECT_FALSE(plain.didChange({u"a\tb"_s, {3, 0}}));

    MaxBytesFormatterWithCharacterSet digits(0, 10, u"0123456789"_s);
    EXPECT_FALSE(digits.containNotAllowedCharactor(u"42"_s));
    EXPECT_TRUE(digits.containNotAllowedCharactor(u"4x"_s));
}

// No set of allowed characters allows every character; a set, even an empty one, allows only its
// own. Typed one character at a time, as the field does.
TEST(MaxBytesFormatter, AFormatterWithoutACharacterSetTakesEveryCharacter)
{
    // Six characters, among them a space, separators and a letter outside ASCII. The set "ab "
    // lets through 'a', the space and 'b', hence 3. A null QString means no set, while an empty
    // one is a set that matches nothing.
    const QString typed = u"a b;,\u00e9"_s;
    const struct {
        const char* name;
        // Held through the base class so that one table can drive different formatter classes.
        std::unique_ptr<LengthLimitFormatter> formatter;
        int accepted;
    } cases[] = {
        {"validation, no set", std::make_unique<ValidationFormatter>(0, 255, QString(), u"m"_s), 6},
        {"mail addresses, no set", std::make_unique<MailAddressFormatter>(0, 255, QString(), u"m"_s), 6},
        {"page ranges, no set", std::make_unique<PageRangeFormatter>(0, 255, QString(), u"m"_s), 6},
        {"bytes, no set", std::make_unique<MaxBytesFormatterWithCharacterSet>(0, 255, QString()), 6},
        {"length with escape, no set", std::make_unique<MaxLengthFormatterWithEscapeAndCharacterSet>(0, 255, QString()),
         6},
        {"validation, a set", std::make_unique<ValidationFormatter>(0, 255, u"ab "_s, u"m"_s), 3},
        {"validation, an empty set", std::make_unique<ValidationFormatter>(0, 255, u""_s, u"m"_s), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeInto(*c.formatter, typed), c.accepted) << c.name;
}

TEST(MaxBytesFormatter, MinimumCheckAtTheEndOfEditing)
{
    // A refusal needs text that is present but shorter than the minimum, in a field being edited.
    // An empty field may be left even with a minimum of 4.
    const struct {
        const char* name;
        quint32 minimum;
        EndOfEditing field;
        bool refused;
    } cases[] = {
        {"short text", 4, {u"ab"_s}, true},          {"empty field", 4, {u""_s}, false},
        {"long enough", 4, {u"abcd"_s}, false},      {"no minimum", 0, {u"a"_s}, false},
        {"not editing", 4, {u"ab"_s, false}, false},
    };
    for (const auto& c : cases) {
        MaxBytesFormatter formatter(c.minimum, 10);
        EXPECT_EQ(formatter.textShouldEndEditing(c.field).has_value(), c.refused) << c.name;
    }
    MaxBytesFormatter formatter(4, 10);
    EndOfEditing titled{u"ab"_s};
    titled.title = u"Name"_s;
    EXPECT_EQ(formatter.textShouldEndEditing(titled)->message, u"Please specify at least 4 characters for Name."_s);
    // Without a title the message fills the gap with "--".
    EXPECT_EQ(formatter.textShouldEndEditing({u"ab"_s})->message, u"Please specify at least 4 characters for --."_s);
}

TEST(MaxBytesFormatter, EscapeRuleInBothPairOrders)
{
    const QString yen = QString(QChar(0x00A5));
    // The flag changes how a stored double backslash is shown, as a backslash or as a yen sign. It
    // does not change what is stored.
    const struct {
        bool japanese;
        QString shownForStoredDoubleBackslash;
    } cases[] = {{false, u"\\"_s}, {true, yen}};
    for (const auto& c : cases) {
        MaxLengthFormatterWithEscapeAndCharacterSet formatter(0, 255, u"a\"\\\n"_s + yen);
        attachEscapeRule(formatter, c.japanese);
        PlistValue stored;
        // Three characters become five: the quote and the newline each turn into a backslash
        // followed by one character. The null error pointer is accepted.
        ASSERT_TRUE(formatter.getObjectValue(&stored, u"a\"\n"_s, nullptr));
        EXPECT_EQ(stored.toString(), u"a\\\"\\n"_s);
        EXPECT_EQ(formatter.stringForObjectValue(PlistValue(u"\\\\ \\n"_s)),
                  c.shownForStoredDoubleBackslash + u" \n"_s);
        // Yen sign and backslash are both stored as a double backslash, so two typed characters
        // give four. The difference between them is lost in storage.
        ASSERT_TRUE(formatter.getObjectValue(&stored, yen + u"\\"_s, nullptr));
        EXPECT_EQ(stored.toString(), u"\\\\\\\\"_s);
    }
    MaxBytesFormatterWithEscape bytes(0, 10);
    EXPECT_FALSE(bytes.getObjectValue(nullptr, u"a"_s, nullptr)) << "no place for the result";
    // A number is not a string to unescape, so the shown text is empty.
    EXPECT_TRUE(bytes.stringForObjectValue(PlistValue(3)).isEmpty());
}

} // namespace
