/*
 * Checks the numeric and text input field QORATextField and its secure twin: which texts may be
 * typed, how values are clamped and printed, and when the keyword is posted. Filter tests call
 * shouldChangeText on a field that is not in a window. Editing tests place the field in an active
 * window, type real keys and end the edit with Return or by moving the focus. Alerts and posts are
 * recorded by the base fixture and compared after each step.
 */
#include "OptionControls/QORATextField.h"

#include "GermanLocale.h"
#include "OptionControls/OptionControlFactory.h"
#include "OptionControls/QORASecureTextField.h"
#include "OptionControlsTestSupport.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The unit selects the decimals of a number (none for 0, one for 3, two for 1 and 4, three for 5)
// or, with isNum false, the kind of text check.
struct FieldSetup {
    quint32 unit;
    double min;
    double max;
    bool isNum = true;
};

// The length limit depends on the unit and the range, so a test that wants its own limit calls
// setDigit on the finished field. The caller owns the result until it hands it to the window.
std::unique_ptr<QORATextField> makeField(const FieldSetup& s, bool secure = false)
{
    std::unique_ptr<QORATextField> field(secure ? new QORASecureTextField : new QORATextField);
    field->setNum(s.isNum);
    field->setUnit(s.unit);
    field->setMax(s.max);
    field->setMin(s.min);
    return field;
}

// Keeps a shown window with a second line edit, because leaving a field needs another widget that
// can take the focus.
class QORATextFieldTest : public OptionControlsTest {
protected:
    void SetUp() override
    {
        OptionControlsTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus changes and key events rely on an active window, so the test stops here if
        // activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Types into the field and ends the edit with Return.
    void edit(QORATextField* field, const QString& typed)
    {
        // Adding the field to the layout makes it a child of the window, which would delete it
        // along with itself.
        window.layout()->addWidget(field);
        field->setFocus(Qt::TabFocusReason);
        field->selectAll();
        typeText(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
    }

    QWidget window;
    // Belongs to the window once SetUp has added it to the layout.
    QLineEdit* other = new QLineEdit;
};

TEST_F(QORATextFieldTest, NumberTypingFilter)
{
    // Each text is the whole content after a key, not the key itself. 25 is refused for 10 to 20,
    // but 5 is accepted because more digits may follow. The sign doesn't count toward the digit
    // limit, so -999 fits into three, and a lone "-" must not be taken for 0, which would exceed a
    // maximum of -5.
    const struct {
        const char* name;
        FieldSetup setup;
        QString text;
        bool accepted;
        bool secure = false;
    } cases[] = {
        {"minus with minimum 0", {0, 0, 100}, u"-"_s, false},
        {"minus with a negative minimum", {0, -10, 10}, u"-5"_s, true},
        {"no digit yet below a negative maximum", {0, -10, -5}, u"-"_s, true},
        {"four digits over limit 3", {0, 0, 999}, u"1000"_s, false},
        {"minus and three digits", {0, -999, 999}, u"-999"_s, true},
        {"one decimal", {3, 0, 100}, u"12.5"_s, true},
        {"two decimals in unit 3", {3, 0, 100}, u"12.55"_s, false},
        {"three decimals in unit 5", {5, 0, 10}, u"0.125"_s, true},
        {"point in an integer unit", {0, 0, 100}, u"1."_s, false},
        {"leading zero with minimum 1", {0, 1, 10}, u"0"_s, false},
        {"leading zero, secure field", {0, 1, 10}, u"0"_s, true, true},
        {"above the maximum", {0, 10, 20}, u"25"_s, false},
        {"below the minimum while typing", {0, 10, 20}, u"5"_s, true},
        {"full-width digit", {0, 0, 100}, u"\uff11"_s, false},
        {"letters", {0, 0, 100}, u"1a"_s, false},
    };
    for (const auto& c : cases) {
        const auto field = makeField(c.setup, c.secure);
        EXPECT_EQ(field->shouldChangeText(c.text), c.accepted) << c.name;
    }
    // The limit follows the maximum printed with the unit's decimals.
    EXPECT_EQ(makeField({4, 0, 100})->digit(), 6u);
    // The minimum can set the limit too: -9999 has four digits without its sign, more than the two
    // of the maximum 10. Above, 100 in unit 4 prints as "100.00", six characters.
    EXPECT_EQ(makeField({0, -9999, 10})->digit(), 4u);
}

TEST_F(QORATextFieldTest, PageListAndTextChecks)
{
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {u"1-3,5"_s, true}, {u"-4"_s, true}, {u"0"_s, false}, {u"1--"_s, false}, {u"1,,"_s, false}, {u"1a"_s, false},
    };
    const auto field = makeField({9, 0, 0, false});
    // The range 0 to 0 says nothing about a page list, so the length is given by hand. An open
    // start such as "-4" is fine, page 0 and doubled separators are not.
    field->setDigit(20);
    for (const auto& c : cases)
        EXPECT_EQ(field->shouldChangeText(c.text), c.accepted) << c.text.toStdString();
    const auto secure = makeField({9, 0, 0, false}, true);
    EXPECT_TRUE(secure->shouldChangeText(u"0"_s)) << "the secure field lets every text change through";

    const auto mail = makeField({7, 0, 0, false});
    mail->setDigit(64);
    // isTextFormat judges a complete text, unlike the filter that runs while typing.
    EXPECT_TRUE(mail->isTextFormat(u"ab@example.org"_s));
    EXPECT_FALSE(mail->isTextFormat(u"not an address"_s));
    const auto ascii = makeField({8, 0, 0, false});
    // "ab.%" just fills the limit of four and "abcde" exceeds it; "a b" is short enough and fails
    // for its space.
    ascii->setDigit(4);
    EXPECT_TRUE(ascii->isTextFormat(u"ab.%"_s));
    EXPECT_FALSE(ascii->isTextFormat(u"abcde"_s));
    EXPECT_FALSE(ascii->isTextFormat(u"a b"_s));
}

TEST_F(QORATextFieldTest, OutOfRangeEditRaisesTheRangeAlertAndClamps)
{
    auto field = makeField({0, 10, 20});
    field->setKeyword(u"Copies"_s);
    // The filter lets 5 through, so the range is enforced only at Return: one alert, the text
    // becomes 10, and the keyword is posted once.
    edit(field.get(), u"5"_s);
    EXPECT_EQ(field->text(), u"10"_s);
    EXPECT_EQ(alerts, QStringList{u"Enter a value from 10 to 20."_s});
    EXPECT_EQ(postedNames(), QStringList{u"Copies"_s});
    // Leaving the field ends the edit a second time and must not post again.
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(postedNames(), QStringList{u"Copies"_s}) << "one post per edit";
    // The window is now the parent, so the pointer gives up ownership and the field is deleted by
    // the event loop, or by the window if that comes first.
    field.release()->deleteLater();
}

// A limit with more decimals than the unit shows: the clamped text shows the limit rounded, and
// that text must be taken back without the range alert.
TEST_F(QORATextFieldTest, TheShownLimitIsAccepted)
{
    // With one decimal a maximum of 1.96 is shown as "2.0", which is above the real limit, so the
    // comparison has to use the limit as printed. The same holds below: 1.24 is shown as "1.2".
    const struct {
        const char* name;
        FieldSetup setup;
        double value;
        QString shown;
    } cases[] = {
        {"maximum rounded up", {3, 0, 1.96}, 1.96, u"2.0"_s}, {"maximum rounded down", {3, 0, 1.94}, 5, u"1.9"_s},
        {"minimum rounded down", {3, 1.24, 10}, 0, u"1.2"_s}, {"minimum rounded up", {1, 1.126, 10}, 0, u"1.13"_s},
        {"integer unit", {0, 0, 99.6}, 99.6, u"100"_s},
    };
    for (const auto& c : cases) {
        auto field = makeField(c.setup);
        field->setDoubleValue(c.value);
        EXPECT_EQ(field->text(), c.shown) << c.name;
        EXPECT_TRUE(field->shouldChangeText(c.shown)) << c.name;
        edit(field.get(), c.shown);
        EXPECT_EQ(field->text(), c.shown) << c.name;
        EXPECT_TRUE(alerts.isEmpty()) << c.name;
        field.release()->deleteLater();
    }
    // Beyond the limit at the shown precision, the text is still refused.
    auto field = makeField({3, 0, 1.96});
    EXPECT_FALSE(field->shouldChangeText(u"2.1"_s));
    // Setting the text directly skips the filter, so validate() gets to see 2.1; it raises the
    // alert and clamps to the printed 2.0.
    field->setStringValue(u"2.1"_s);
    field->validate();
    EXPECT_EQ(field->text(), u"2.0"_s);
    EXPECT_EQ(alerts.size(), 1);
}

// Every text the field writes itself is accepted: a key the filter refuses afterwards goes back
// to it, not to a text from before the write.
TEST_F(QORATextFieldTest, ARefusedKeyGoesBackToTheLastWrittenText)
{
    // Each row changes the text by another route while the field has the focus. "setUnit
    // re-writes" turns "1" into "1.0" without a new value, and "clamp" turns 5000 into the maximum
    // 999.
    const struct {
        const char* name;
        FieldSetup setup;
        std::function<void(QORATextField&)> write;
        QString written;
    } cases[] = {
        {"setDoubleValue", {0, 1, 999}, [](QORATextField& f) { f.setDoubleValue(3); }, u"3"_s},
        {"setIntValue", {0, 1, 999}, [](QORATextField& f) { f.setIntValue(7); }, u"7"_s},
        {"setDoubleValueforNumber", {3, 0, 400}, [](QORATextField& f) { f.setDoubleValueforNumber(2.26); }, u"2.3"_s},
        {"setUnit re-writes", {0, 0, 400}, [](QORATextField& f) { f.setUnit(3); }, u"1.0"_s},
        {"clamp", {0, 1, 999}, [](QORATextField& f) { f.setDoubleValue(5000); }, u"999"_s},
        {"takeIntValueFrom",
         {0, 1, 999},
         [](QORATextField& f) {
             // The sender is gone when the lambda returns, so its value has to be read during the
             // call.
             QLineEdit sender(u"12"_s);
             f.takeIntValueFrom(&sender);
         },
         u"12"_s},
    };
    for (const auto& c : cases) {
        auto* field = makeField(c.setup).release();
        window.layout()->addWidget(field);
        // An older accepted text that differs from each written one: a field that fell back too
        // far would show "1".
        field->setStringValue(u"1"_s);
        field->setFocus(Qt::TabFocusReason);
        c.write(*field);
        ASSERT_EQ(field->text(), c.written) << c.name;
        typeText(field, u"a"_s);
        EXPECT_EQ(field->text(), c.written) << c.name;
        // In unit 0 a point is refused in itself; in unit 3 the texts "2.3" and "1.0" already
        // contain one.
        typeText(field, u"."_s);
        EXPECT_EQ(field->text(), c.written) << c.name << ": a second point";
        field->deleteLater();
    }
}

TEST_F(QORATextFieldTest, TextModePostsOnlyWhenTheTextChanged)
{
    auto* field = makeField({10, 0, 0, false}).release();
    field->setDigit(256);
    field->setStringValue(u"abc"_s);
    window.layout()->addWidget(field);
    field->setFocus(Qt::TabFocusReason);
    // Return without an edit posts nothing, although the text was set by code before. After
    // typing, Return posts once and the later loss of focus adds nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(posted.isEmpty());
    typeText(field, u"d"_s);
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(postedNames(), QStringList{u"(null)"_s}) << "a field without a keyword posts \"(null)\"";
}

TEST_F(QORATextFieldTest, DecimalCommaLanguages)
{
    GermanLocale german;
    ASSERT_TRUE(german.isSet());
    // Locale and language are both in place before the field is made, and isEurope() confirms that
    // it uses the comma.
    setFirstLanguage(u"de-DE"_s);
    auto field = makeField({3, 0, 100});
    ASSERT_TRUE(field->isEurope());
    EXPECT_FALSE(field->shouldChangeText(u"1.5"_s));
    EXPECT_TRUE(field->shouldChangeText(u"1,5"_s));
    edit(field.get(), u"1,5"_s);
    EXPECT_EQ(field->text(), u"1,5"_s);
    field->selectAll();
    // The expected "1,6" and not "1,5" shows that the second decimal gets into the field here and
    // is rounded at Return.
    typeText(field.get(), u"1,57"_s);
    QTest::keyClick(field.get(), Qt::Key_Return);
    EXPECT_EQ(field->text(), u"1,6"_s);
    field->setDoubleValueforNumber(2.26);
    EXPECT_EQ(field->text(), u"2,3"_s);
    // The secure twin never uses the comma.
    const auto secure = makeField({3, 0, 100}, true);
    EXPECT_TRUE(secure->shouldChangeText(u"1.5"_s));
    secure->setDoubleValue(1.5);
    EXPECT_EQ(secure->text(), u"1.5"_s);
    field.release()->deleteLater();
}

TEST_F(QORATextFieldTest, ValidateNotification)
{
    // The cast holds because the factory is asked for this class by name. A field made this way
    // listens for "VALIDATE" and starts with the defaults checked below.
    auto* fromWindow = static_cast<QORATextField*>(OptionControlFactory::createWidget(u"QORATextField"_s));
    std::unique_ptr<QORATextField> owner(fromWindow);
    EXPECT_TRUE(fromWindow->num());
    EXPECT_EQ(fromWindow->unit(), 2u);
    EXPECT_EQ(fromWindow->digit(), 4u);
    // lowest() is the most negative double; min() would be the smallest positive one.
    EXPECT_EQ(fromWindow->minValue(), std::numeric_limits<double>::lowest());
    fromWindow->setMax(20);
    fromWindow->setMin(10);
    fromWindow->setStringValue(u"30"_s);
    fromWindow->setEnabled(false);
    NotifyUnit::postNotificationName(u"VALIDATE"_s);
    EXPECT_EQ(fromWindow->text(), u"30"_s) << "a disabled field does nothing";
    fromWindow->setEnabled(true);
    // Now enabled, the field clamps 30 to 20, raises an alert and posts the cancel notification,
    // which is recorded after the second "VALIDATE".
    NotifyUnit::postNotificationName(u"VALIDATE"_s);
    EXPECT_EQ(fromWindow->text(), u"20"_s);
    EXPECT_EQ(postedNames(), (QStringList{u"VALIDATE"_s, u"VALIDATE"_s, u"TEXTFIELD_VALIDATE_CANCEL"_s}));
    EXPECT_EQ(alerts.size(), 1);
    // A field made in code does not observe it.
    auto inCode = makeField({0, 10, 20});
    inCode->setStringValue(u"30"_s);
    NotifyUnit::postNotificationName(u"VALIDATE"_s);
    EXPECT_EQ(inCode->text(), u"30"_s);
}

TEST_F(QORATextFieldTest, ValuesInRangeAndUnits)
{
    auto field = makeField({0, -5, 5});
    field->setStringValue(u"7.9"_s);
    // 7.9 is clamped to the maximum 5, and the integer form cuts -3.7 toward zero to -3. Both
    // leave the text alone, as setUnit(4) afterwards still finds -3.7 and prints "-3.70".
    EXPECT_EQ(field->doubleValueInRange(), 5.0);
    field->setStringValue(u"-3.7"_s);
    EXPECT_EQ(field->intValueInRange(), -3);
    field->setUnit(4);
    EXPECT_EQ(field->text(), u"-3.70"_s);
    // Values set by code are clamped and printed with the unit's two decimals, so 9 becomes "5.00"
    // and the integer -2 becomes "-2.00".
    field->setDoubleValue(9);
    EXPECT_EQ(field->text(), u"5.00"_s);
    field->setIntValue(-2);
    EXPECT_EQ(field->text(), u"-2.00"_s);
    EXPECT_EQ(field->unitFormat(), u"%.02f"_s);
    EXPECT_EQ(field->unitCFormat(), u"%.2f"_s);
}

} // namespace
