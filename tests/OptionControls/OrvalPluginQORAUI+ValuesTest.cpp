/*
 * Takes pop-up, check box, radio, number and date controls through their value cycle: a default
 * from the description, a value set by code, the string read back, and the notification a user's
 * change posts. The fixture's build() empties the recorded notifications, so the counts here start
 * after the default was posted. The last test works on registered controls instead, where the view
 * and the registry must agree on the number.
 */
#include "OptionControls/OrvalPluginQORAUI.h"

#include "LogCapture.h"
#include "ManualClock.h"
#include "OptionControls/QORATextField.h"
#include "OptionControls/UIDescription.h"
#include "OrvalPluginQORAUITest.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

TEST_F(OrvalPluginQORAUITest, PopupValuesAndUnsupportedValue)
{
    const auto view = build(u"Mode"_s);
    QComboBox* popup = view->popupButtonWidget();
    ASSERT_TRUE(popup);
    // Untitled: the pop-up sits in the top row; the separator choice is an item of its own.
    EXPECT_EQ(frame(popup), QRectF(24, 176, 276, 24));
    EXPECT_EQ(popup->count(), 4);
    EXPECT_EQ(view->getStringValue(), u"B"_s);
    // A value without an item is remembered as unsupported while the selection stays on B at index
    // 1; the next value that has an item clears the record.
    view->setStringValue(u"Z"_s);
    EXPECT_EQ(view->getUnsportValue(), u"Z"_s);
    EXPECT_EQ(popup->currentIndex(), 1);
    view->setStringValue(u"C"_s);
    EXPECT_TRUE(view->getUnsportValue().isNull());
    EXPECT_EQ(view->getSelectedOptionText(), u"Gamma"_s);
    EXPECT_EQ(view->getOptionText(u"A"_s), u"Alpha"_s);
    EXPECT_EQ(view->value(), u"C"_s) << "getOptionText leaves the value alone";

    // The user picks an item: one notification with the view and the value.
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, u"Mode"_s);
    EXPECT_EQ(posted[0].object, view.get());
    EXPECT_EQ(posted[0].userInfo, (PlistDict{{u"Paramater"_s, PlistValue(u"A"_s)}}));

    // Disabling the selected item selects the first enabled one and posts its value.
    posted.clear();
    // B is not in the dictionary and is passed over, although it stands before C in the list.
    view->setEnabledByDictionary({{u"A"_s, PlistValue(false)}, {u"C"_s, PlistValue(true)}});
    EXPECT_EQ(view->getStringValue(), u"C"_s);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].userInfo.value(u"Paramater"_s).toString(), u"C"_s);
}

TEST_F(OrvalPluginQORAUITest, PopupItemLists)
{
    const auto view = build(u"Mode"_s);
    Platform::LogCapture log;
    // An empty list is logged and leaves the four items as they are.
    view->removePopupButtonArray({});
    EXPECT_TRUE(log.contains(u"##### Invalid list!"_s));
    EXPECT_EQ(view->popupButtonWidget()->count(), 4);
    view->removePopupButtonArray({u"B"_s});
    EXPECT_EQ(view->popupButtonWidget()->count(), 3); // Alpha, the separator choice's own text, Gamma
    view->setStringValue(u"C"_s);
    // Removing B moved Gamma up from index 3 to 2, so values must be found by the current
    // positions.
    EXPECT_EQ(view->popupButtonWidget()->currentIndex(), 2);
    view->addPopupButtonArray({{u"Extra"_s, u"X"_s}});
    // Three items were left, at 0 to 2, yet Extra is at 4: adding to the list puts one more item
    // in between.
    EXPECT_EQ(view->popupButtonWidget()->itemText(4), u"Extra"_s);
    view->setStringValue(u"X"_s);
    EXPECT_EQ(view->getStringValue(), u"X"_s);
    view->setPopupButtonArray({{u"One"_s, u"1"_s}});
    EXPECT_EQ(view->popupButtonWidget()->count(), 1);
    // Replacing the list drops the old value X as well; the only new choice becomes the value.
    EXPECT_EQ(view->getStringValue(), u"1"_s);
}

TEST_F(OrvalPluginQORAUITest, CheckBoxValuesChildrenAndNotifications)
{
    const auto view = build(u"Duplex"_s);
    QCheckBox* box = view->checkboxWidget();
    ASSERT_TRUE(box);
    EXPECT_EQ(frame(box), QRectF(24, 176, 276, 24));
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(view->getStringValue(), u"False"_s);
    EXPECT_EQ(view->childControls().size(), 4);
    EXPECT_FALSE(view->childControls().first()->isEnabled()) << "children follow \"other_controls_enable_choice\"";
    // The box is 276 wide, and a style may take clicks on the indicator and label only, so the
    // click goes to the left end rather than the middle.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(view->getStringValue(), u"True"_s);
    EXPECT_TRUE(view->childControls().first()->isEnabled());
    ASSERT_EQ(posted.size(), 1);
    // Unlike a pop-up's notification, a check box's also has an "action" entry beside the value.
    EXPECT_EQ(posted[0].userInfo,
              (PlistDict{{u"action"_s, PlistValue(u"checkbox"_s)}, {u"Paramater"_s, PlistValue(u"True"_s)}}));
    EXPECT_EQ(view->getSelectedOptionText(), u"On"_s);
    view->setStringValue(QString());
    EXPECT_TRUE(box->isChecked()) << "writing nil changes nothing";
    view->setStringValue(u"False"_s);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(view->getOptionText(u"True"_s), u"On"_s);
}

TEST_F(OrvalPluginQORAUITest, InvertedCheckBox)
{
    ControlDescription inverted = *ui.control(u"Duplex"_s);
    inverted.isInvert = true;
    // Without child entries the test is about the box alone.
    inverted.otherControls.clear();
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(inverted);
    view.setStringValue(u"True"_s);
    EXPECT_FALSE(view.checkboxWidget()->isChecked());
    EXPECT_EQ(view.getStringValue(), u"True"_s);
    // The state is reported after inversion: an unchecked box counts as 1, just as it reads "True"
    // above.
    view.checkboxWidget()->setChecked(false);
    EXPECT_EQ(view.checkBoxState(), 1);
}

TEST_F(OrvalPluginQORAUITest, RadioValuesAndUnsupportedValue)
{
    const auto view = build(u"Binding"_s);
    const QList<QAbstractButton*> rows = view->radioButtons();
    ASSERT_EQ(rows.size(), 4);
    // Titled: the title in the first row, the matrix of 4 rows below it.
    EXPECT_EQ(frame(view->radioButtonMatrixWidget()), QRectF(24, 80, 276, 96));
    EXPECT_EQ(frame(view->titleLabel()), QRectF(24, 176, 276, 20));
    EXPECT_EQ(view->getControlHeight(), 104);
    EXPECT_EQ(view->getStringValue(), u"Left"_s);
    view->setStringValue(u"Nowhere"_s);
    EXPECT_EQ(view->getUnsportValue(), u"Nowhere"_s);
    // An unsupported value clears the whole matrix, whereas a pop-up keeps its last selection.
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](QAbstractButton* b) { return b->isChecked(); }));
    EXPECT_TRUE(view->getSelectedOptionText().isNull());
    rows[1]->click();
    EXPECT_EQ(view->getStringValue(), u"Right"_s);
    EXPECT_TRUE(view->getUnsportValue().isNull() || view->getUnsportValue() == u"Nowhere"_s);
    EXPECT_EQ(postedNames(), QStringList{u"Binding"_s});
    // A radio choice is posted without an object; a pop-up's carries the view.
    EXPECT_EQ(posted[0].object, nullptr);
    view->disableForPDE();
    EXPECT_FALSE(rows[2]->isEnabled());
    EXPECT_TRUE(rows[3]->isEnabled());
}

TEST_F(OrvalPluginQORAUITest, TwoDecimalValuesKeepTheirForm)
{
    const auto view = build(u"Scale"_s);
    EXPECT_EQ(view->textWidget()->text(), u"2.50"_s);
    view->setStringValue(u"3.7"_s);
    EXPECT_EQ(view->textWidget()->text(), u"3.70"_s);
    view->setStringValue(u"3.25"_s);
    EXPECT_EQ(view->textWidget()->text(), u"3.25"_s);
    // The language counts when a value is written, so the existing view needs no rebuild. Only the
    // field shows the comma; the value read back keeps the point.
    setFirstLanguage(u"fr"_s);
    view->setStringValue(u"1.5"_s);
    EXPECT_EQ(view->textWidget()->text(), u"1,50"_s);
    EXPECT_EQ(view->getStringValue(), u"1.50"_s);
}

TEST_F(OrvalPluginQORAUITest, DatePickers)
{
    // A fixed clock makes "now" predictable: 1000000, and 1000000 - 3600 = 996400 with the offset.
    Platform::ManualClock clock(QDateTime::fromSecsSinceEpoch(1'000'000));
    Platform::Clock::setShared(&clock);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"now"_s), u"1000000"_s);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"now-3600"_s), u"996400"_s);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"0"_s), u"0"_s);
    // The clock is a local object, so the shared pointer to it has to be withdrawn before the test
    // ends.
    Platform::Clock::setShared(nullptr);

    const auto view = build(u"When"_s);
    const QList<QWidget*> pickers = view->getDatePickers();
    ASSERT_EQ(pickers.size(), 4);
    EXPECT_EQ(frame(pickers[0]), QRectF(46, 176, 110, 24));
    EXPECT_EQ(frame(pickers[1]), QRectF(196, 176, 95, 24));
    EXPECT_EQ(frame(pickers[2]), QRectF(24, 21, 155, 155));
    EXPECT_EQ(frame(pickers[3]), QRectF(179, 46, 130, 130));
    // The first row of 24 plus the taller of the two pickers below it, 155, makes 179.
    EXPECT_EQ(view->getControlHeight(), 179);
    EXPECT_EQ(view->getStringValue(), u"3600"_s);
    EXPECT_EQ(view->getDefault(), u"3600"_s);
    view->setStringValue(u"7200"_s);
    EXPECT_EQ(static_cast<QDateTimeEdit*>(pickers[3])->dateTime().toSecsSinceEpoch(), 7200);
    // All four pickers stand for one value: a change in one becomes the view's value, 172800 here,
    // and is posted once.
    static_cast<QDateTimeEdit*>(pickers[1])->setDateTime(QDateTime::fromSecsSinceEpoch(86400 * 2));
    EXPECT_EQ(view->getStringValue(), QString::number(86400 * 2));
    EXPECT_EQ(postedNames(), QStringList{u"When"_s});
}

TEST_F(OrvalPluginQORAUITest, OldValueAndPrintOption)
{
    OrvalPluginQORAUI empty(QRectF(0, 0, 300, 24), 24, nullptr);
    // No description was given to this control, so there is no value to remember, and the old
    // value reads as the text "(null)".
    empty.updateOldValue();
    EXPECT_EQ(empty.getOldValue(), u"(null)"_s);
    const auto view = build(u"Mode"_s);
    EXPECT_FALSE(view->updateWithPrintOption());
    // The option is static and seen by every control; the fixture's TearDown resets it so that it
    // does not reach the next test.
    OrvalPluginQORAUI::setUpdateWithPrintOption(PlistDict{{u"Mode"_s, PlistValue(u"C"_s)}});
    EXPECT_TRUE(view->updateWithPrintOption());
    EXPECT_EQ(view->getOldValue(), u"C"_s);
    view->updateValue(u"A"_s);
    EXPECT_EQ(view->getStringValue(), u"A"_s);
}

// A number the stepper set, and the rules accepted, is what a refused key goes back to.
TEST_F(SamplePaneTest, ARefusedKeyKeepsTheNumberTheStepperSet)
{
    const struct {
        const char* keyword;
        const char* pane;
        int steps;
        QString refusedKey;
        QString stepped;
    } cases[] = {
        {"Copies", "Page", 2, u"a"_s, u"3"_s}, {"Scale", "Layout", 1, u"9"_s, u"100.1"_s}, // a second decimal
    };
    for (const auto& c : cases) {
        const QString keyword = QString::fromLatin1(c.keyword);
        OrvalPluginQORAUI* view = control(keyword, QString::fromLatin1(c.pane));
        for (int i = 0; i < c.steps; ++i)
            QTest::keyClick(view->stepperWidget(), Qt::Key_Up);
        // The steps must have arrived in both the field and the registry first, or the check after
        // the refused key would prove nothing.
        ASSERT_EQ(view->textWidget()->text(), c.stepped) << c.keyword;
        ASSERT_EQ(mgr.getStringValue(keyword), c.stepped) << c.keyword;
        view->textWidget()->setFocus(Qt::MouseFocusReason);
        // With the cursor at the end and nothing selected, the 9 would extend 100.1 to 100.19
        // instead of replacing it.
        QTest::keyClick(view->textWidget(), Qt::Key_End);
        typeText(view->textWidget(), c.refusedKey);
        EXPECT_EQ(view->textWidget()->text(), c.stepped) << c.keyword;
        EXPECT_EQ(mgr.getAllValueDictionary().value(keyword).toString(), c.stepped) << c.keyword;
        EXPECT_TRUE(alerts.isEmpty()) << c.keyword;
    }
}

} // namespace
