/*
 * Types into real line edits and moves the focus between them to see what the attached formatters
 * refuse, both while typing and when editing ends. Leaving the first field for the second triggers
 * the end-of-editing check; a refusal there gives the first field the focus back and raises an
 * alert, whose text lands in a list. The alert responder is global, so it is set and cleared
 * around each test.
 */
#include "Common/Windows/TextFieldFormatting.h"

#include "Common/MailAddressFormatter.h"
#include "Common/MaxBytesFormatter.h"
#include "Common/MaxLengthFormatterWithEscape.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/OrvalPluginMailAddressTextField.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "JapaneseCStringEncoding.h"
#include "Platform/Alert.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistValue;

namespace {

// A shown window with two fields; alerts are answered and recorded.
class TextFieldFormattingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers an alert with its first button instead of waiting for a user. The lambda holds
        // this, which is why TearDown has to clear it.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            alerts << request.informativeText;
            return int(Platform::NSAlertFirstButtonReturn);
        });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { Platform::Alert::clearResponder(); }

    void focus(QWidget* widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Leaves the first field for the second; answers whether the first got the focus back.
    bool leaveFirstKeepsFocus()
    {
        focus(second);
        // Lets the event loop run once more, so that a focus handed back after the change has
        // arrived before hasFocus is read.
        QTest::qWait(1);
        QApplication::processEvents();
        return first->hasFocus();
    }

    QWidget window;
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    QStringList alerts;
};

TEST_F(TextFieldFormattingTest, TypingBeyondTheByteLimitIsRefused)
{
    JapaneseCStringEncoding japanese;
    ASSERT_TRUE(japanese.isSet());
    // Ten kanji take 20 bytes in the Japanese encoding, a makes 21 and b would be byte 22. In
    // UTF-8 the kanji alone would need 30, so the limit is counted in the C string encoding.
    TextFieldFormatting::setMaxBytesFormatter<MaxBytesFormatter>(first, 21);
    focus(first);
    typeText(first, u"\u6f22"_s.repeated(10) + u"ab"_s);
    EXPECT_EQ(first->text(), u"\u6f22"_s.repeated(10) + u"a"_s);
    EXPECT_EQ(first->cursorPosition(), 11);
}

TEST_F(TextFieldFormattingTest, RefusedPasteRestoresTextAndSelection)
{
    TextFieldFormatting::setMaxBytesFormatter<MaxBytesFormatter>(first, 5);
    focus(first);
    typeText(first, u"abc"_s);
    // Replacing the selected b would give axyz, a TAB and c, six characters against a limit of 5.
    // The insertion is refused as a whole; no part of it is kept.
    first->setSelection(1, 1);
    first->insert(u"xyz\t"_s); // what a paste does; a TAB is a control character
    EXPECT_EQ(first->text(), u"abc"_s);
}

TEST_F(TextFieldFormattingTest, MinimumKeepsTheFocusOncePerRefusal)
{
    TextFieldFormatting::setLengthFormatter<MaxBytesFormatter>(first, 4, 10);
    first->setProperty(kRepresentedObjectProperty,
                       QVariant::fromValue(Platform::PlistDict{{u"title"_s, PlistValue(u"Name"_s)}}));
    focus(first);
    typeText(first, u"ab"_s);
    EXPECT_TRUE(leaveFirstKeepsFocus());
    EXPECT_EQ(alerts, QStringList{u"Please specify at least 4 characters for Name."_s});
    first->clear();
    EXPECT_FALSE(leaveFirstKeepsFocus()) << "an empty field ends editing";
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(TextFieldFormattingTest, ValidationSheetOnReturn)
{
    TextFieldFormatting::setValidationFormatter<MailAddressFormatter>(first, 255, QString(), u"Enter an address"_s);
    focus(first);
    // Separators and blanks hold no address, so Return raises the sheet once and the try to leave
    // raises it again, which makes two alerts. One address behind them is enough to pass.
    typeText(first, u" , "_s);
    ASSERT_EQ(first->text(), u" , "_s) << "without a character set every character is typed";
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(alerts, QStringList{u"Enter an address"_s});
    EXPECT_TRUE(leaveFirstKeepsFocus()) << "the sheet keeps the focus";
    EXPECT_EQ(alerts.size(), 2);
    alerts.clear();
    typeText(first, u"a@example.org"_s);
    EXPECT_EQ(first->text(), u" , a@example.org"_s);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_FALSE(leaveFirstKeepsFocus());
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TextFieldFormattingTest, NumberFieldsFilterTypingAndCheckTheValue)
{
    TextFieldFormatting::attachIntFormatter(first, 0, 65535);
    first->setToolTip(u"0 to 65535"_s);
    TextFieldFormatting::attachFloatFormatter(second, -10, 10);
    focus(first);
    // The integer field starts at 0 and drops the minus and the point as they are typed, leaving
    // 808; the float field below keeps both.
    typeText(first, u"8-0.8"_s);
    EXPECT_EQ(first->text(), u"808"_s);
    focus(second);
    typeText(second, u"-1.5"_s);
    EXPECT_EQ(second->text(), u"-1.5"_s);
    EXPECT_EQ(TextFieldFormatting::objectValue(second).toDouble(), -1.5);
    focus(first);
    // Unlike a field with a minimum length, this empty number field may not be left, and the alert
    // shows its tool tip.
    first->clear();
    EXPECT_TRUE(leaveFirstKeepsFocus());
    EXPECT_EQ(alerts, QStringList{u"0 to 65535"_s});
}

TEST_F(TextFieldFormattingTest, AttachHelpers)
{
    attachMaxBytesFormatter(first, 21, u"Max %d bytes"_s, u"abc"_s);
    EXPECT_EQ(first->toolTip(), u"Max 21 bytes"_s);
    EXPECT_EQ(first->placeholderText(), u"Max 21 bytes"_s);
    focus(first);
    typeText(first, u"abxc"_s);
    EXPECT_EQ(first->text(), u"abc"_s);

    attachMaxLengthFormatterWithEscape(second, 255, QString(), QString());
    EXPECT_TRUE(second->toolTip().isEmpty());
    ASSERT_TRUE(dynamic_cast<MaxLengthFormatterWithEscape*>(TextFieldFormatting::formatterOf(second)));
    // The stored value is the escaped form: the backslashes vanish from the field's text and come
    // back when the value is read.
    TextFieldFormatting::setObjectValue(second, PlistValue(u"say \\\"hi\\\""_s));
    EXPECT_EQ(second->text(), u"say \"hi\""_s);
    EXPECT_EQ(TextFieldFormatting::objectValue(second).toString(), u"say \\\"hi\\\""_s);
    attachMaxBytesFormatter(nullptr, 21, u"%d"_s, QString()); // nothing for a null field
}

TEST_F(TextFieldFormattingTest, NeverEmptyFields)
{
    // A missing title shows as -- in the message, while the mail field's message does not use the
    // title.
    const struct {
        QString title;
        QString message;
        bool mail;
    } cases[] = {
        {u"Name"_s, u"Enter the Name."_s, false},
        {QString(), u"Enter the --."_s, false},
        {u"Mail"_s, u"Enter a valid E-mail address."_s, true},
    };
    for (const auto& c : cases) {
        alerts.clear();
        auto* field = c.mail ? new OrvalPluginMailAddressTextField : new OrvalPluginNoEmptyTextField;
        // Deleting the old field also takes it out of its layout and parent; first must then point
        // to the new one because the focus helper reads it.
        delete first;
        first = field;
        window.layout()->addWidget(first);
        if (!c.title.isNull())
            first->setProperty(kRepresentedObjectProperty,
                               QVariant::fromValue(Platform::PlistDict{{u"title"_s, PlistValue(c.title)}}));
        focus(first);
        EXPECT_TRUE(leaveFirstKeepsFocus());
        EXPECT_EQ(alerts, QStringList{c.message});
        typeText(first, u"x"_s);
        EXPECT_FALSE(leaveFirstKeepsFocus());
        EXPECT_EQ(alerts.size(), 1);
    }
}

} // namespace
