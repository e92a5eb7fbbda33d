#include "OptionControls/OrvalPluginQORAUI.h"
#include "LogCapture.h"
#include "ManualClock.h"

#include "OptionControls/ControlFrame.h"
#include "OptionControls/QORATextField.h"
#include "OptionControls/UIDescription.h"
#include "OptionControlsTestSupport.h"
#include "Platform/Clock.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

const QString kPaneBundle = QStringLiteral(FERN_TEST_FIXTURES "/Pane.bundle");

class OrvalPluginQORAUITest : public OptionControlsTest {
protected:
    void SetUp() override
    {
        OptionControlsTest::SetUp();
        ui = *UIDescription::readFile(kPaneBundle + u"/Contents/Resources/UI.plist"_s);
        OrvalPluginQORAUI::setTextMeasure([](const QString& text) { return 10.0 * double(text.size()); });
    }
    void TearDown() override
    {
        OrvalPluginQORAUI::setTextMeasure({});
        OrvalPluginQORAUI::setUpdateWithPrintOption(std::nullopt);
        OptionControlsTest::TearDown();
    }
    // A view 300 by 200 built from the named entry.
    std::unique_ptr<OrvalPluginQORAUI> build(const QString& name, double width = 300, double height = 200)
    {
        auto view = std::make_unique<OrvalPluginQORAUI>(QRectF(0, 0, width, height), height, nullptr);
        view->setControlDictionaryPluginBundle(*ui.control(name), Platform::Bundle(kPaneBundle));
        view->updateControl();
        posted.clear();
        return view;
    }

    UIDescription ui;
};

QRectF frame(const QWidget* widget)
{
    return ControlFrame::frameOf(widget);
}

TEST_F(OrvalPluginQORAUITest, SchemaLogsBadEntries)
{
    Platform::LogCapture log;
    const UIDescription bad = *UIDescription::readFile(kPaneBundle + u"/Contents/Resources/UI.plist"_s);
    EXPECT_EQ(bad.control(u"NotADictionary"_s), nullptr);
    ASSERT_TRUE(bad.control(u"Broken"_s));
    EXPECT_FALSE(bad.control(u"Broken"_s)->mainKeyword);
    EXPECT_EQ(bad.control(u"Broken"_s)->choiceCount(), -1);
    EXPECT_EQ(bad.control(u"Broken"_s)->kind, ControlKind::HRadioButton);
    EXPECT_TRUE(log.contains(u"\"NotADictionary\" is no dictionary"_s));
    EXPECT_TRUE(log.contains(u"\"Broken\" has a \"mainKeyword\" of the wrong type"_s));
    EXPECT_EQ(UIDescription::filePathForBundle(Platform::Bundle(kPaneBundle)),
              kPaneBundle + u"/Contents/Resources/UI.plist"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Duplex"_s), u"checkbox"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Side"_s), u"unknown"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Mode"_s), u"unknown"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getLineCount(u"a\rb\rc"_s), 3u);
    EXPECT_EQ(OrvalPluginQORAUI::getLineCount(u""_s), 1u);
}

TEST_F(OrvalPluginQORAUITest, PopupValuesAndUnsupportedValue)
{
    const auto view = build(u"Mode"_s);
    QComboBox* popup = view->popupButtonWidget();
    ASSERT_TRUE(popup);
    // Untitled: the pop-up sits in the top row; the separator choice is an item of its own.
    EXPECT_EQ(frame(popup), QRectF(24, 176, 276, 24));
    EXPECT_EQ(popup->count(), 4);
    EXPECT_EQ(view->getStringValue(), u"B"_s);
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
    view->setEnabledByDictionary({{u"A"_s, PlistValue(false)}, {u"C"_s, PlistValue(true)}});
    EXPECT_EQ(view->getStringValue(), u"C"_s);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].userInfo.value(u"Paramater"_s).toString(), u"C"_s);
}

TEST_F(OrvalPluginQORAUITest, PopupItemLists)
{
    const auto view = build(u"Mode"_s);
    Platform::LogCapture log;
    view->removePopupButtonArray({});
    EXPECT_TRUE(log.contains(u"##### Invalid list!"_s));
    EXPECT_EQ(view->popupButtonWidget()->count(), 4);
    view->removePopupButtonArray({u"B"_s});
    EXPECT_EQ(view->popupButtonWidget()->count(), 3); // Alpha, the separator choice's own text, Gamma
    view->setStringValue(u"C"_s);
    EXPECT_EQ(view->popupButtonWidget()->currentIndex(), 2);
    view->addPopupButtonArray({{u"Extra"_s, u"X"_s}});
    EXPECT_EQ(view->popupButtonWidget()->itemText(4), u"Extra"_s);
    view->setStringValue(u"X"_s);
    EXPECT_EQ(view->getStringValue(), u"X"_s);
    view->setPopupButtonArray({{u"One"_s, u"1"_s}});
    EXPECT_EQ(view->popupButtonWidget()->count(), 1);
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
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(view->getStringValue(), u"True"_s);
    EXPECT_TRUE(view->childControls().first()->isEnabled());
    ASSERT_EQ(posted.size(), 1);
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
    inverted.otherControls.clear();
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(inverted);
    view.setStringValue(u"True"_s);
    EXPECT_FALSE(view.checkboxWidget()->isChecked());
    EXPECT_EQ(view.getStringValue(), u"True"_s);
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
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](QAbstractButton* b) { return b->isChecked(); }));
    EXPECT_TRUE(view->getSelectedOptionText().isNull());
    rows[1]->click();
    EXPECT_EQ(view->getStringValue(), u"Right"_s);
    EXPECT_TRUE(view->getUnsportValue().isNull() || view->getUnsportValue() == u"Nowhere"_s);
    EXPECT_EQ(postedNames(), QStringList{u"Binding"_s});
    EXPECT_EQ(posted[0].object, nullptr);
    view->disableForPDE();
    EXPECT_FALSE(rows[2]->isEnabled());
    EXPECT_TRUE(rows[3]->isEnabled());
}

TEST_F(OrvalPluginQORAUITest, HorizontalRadioIsARadioControl)
{
    ControlDescription horizontal = *ui.control(u"Binding"_s);
    horizontal.kind = ControlKind::HRadioButton;
    horizontal.controlType = u"HRadioButton"_s;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(horizontal);
    EXPECT_EQ(view.radioButtons().size(), 4);
    EXPECT_EQ(view.getStringValue(), u"Left"_s);
    view.setStringValue(u"Top"_s);
    EXPECT_TRUE(view.radioButtons().at(2)->isChecked());
    EXPECT_EQ(view.getControlHeight(), 104);
}

TEST_F(OrvalPluginQORAUITest, GroupIconAndItemIcons)
{
    ControlDescription grouped = *ui.control(u"Mode"_s);
    grouped.isGroupMain = true;
    grouped.isEnabledIcon = true;
    grouped.groupTitle = u"Group"_s;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.setControlDictionaryPluginBundle(grouped, Platform::Bundle(kPaneBundle));
    view.updateControl();
    ASSERT_TRUE(view.groupIconView());
    EXPECT_EQ(frame(view.groupIconView()), QRectF(0, 176, 24, 24));
    EXPECT_EQ(frame(view.groupTitleLabel()), QRectF(24, 176, 276, 20));
    EXPECT_EQ(frame(view.popupButtonWidget()), QRectF(24, 152, 276, 24)) << "the group title takes the first row";
    EXPECT_FALSE(view.popupButtonWidget()->itemIcon(0).isNull());
    EXPECT_TRUE(view.popupButtonWidget()->itemIcon(1).isNull()) << "a missing icon is left out";
    EXPECT_EQ(OrvalPluginQORAUI::getIconImage(kPaneBundle + u"/Contents/Resources/group_icon.png"_s).size(),
              QSize(16, 16));
    EXPECT_EQ(OrvalPluginQORAUI::getIconImage(kPaneBundle + u"/Contents/Resources/Mode_A.png"_s).size(), QSize(8, 8));
    EXPECT_TRUE(OrvalPluginQORAUI::getIconImage(kPaneBundle + u"/Contents/Resources/none.png"_s).isNull());
}

TEST_F(OrvalPluginQORAUITest, NumberControlLayoutAndValues)
{
    const auto view = build(u"Copies"_s);
    QORATextField* field = view->textWidget();
    ASSERT_TRUE(field);
    // Field width 7 × 3 + 14; the title in the first row, field, stepper and description below.
    EXPECT_EQ(frame(view->titleLabel()), QRectF(24, 176, 276, 20));
    EXPECT_EQ(frame(field), QRectF(24, 152, 35, 24));
    EXPECT_EQ(frame(view->stepperWidget()), QRectF(59, 152, 24, 24));
    EXPECT_EQ(frame(view->descLabel()), QRectF(83, 152, 217, 24));
    EXPECT_EQ(view->descLabel()->text(), u"(1 - 999)"_s);
    EXPECT_EQ(field->unit(), 0u);
    EXPECT_EQ(view->stepperWidget()->singleStep(), 1);
    EXPECT_EQ(view->getStringValue(), u"1"_s);
    view->stepperWidget()->setValue(5);
    EXPECT_EQ(field->text(), u"5"_s);
    EXPECT_EQ(postedNames(), QStringList{u"Copies"_s});
    view->updateMinMax(2, 50);
    EXPECT_EQ(view->descLabel()->text(), u"(2 - 50)"_s);
    EXPECT_EQ(field->maxValue(), 50);
    EXPECT_TRUE(view->isEmptycheck());
    field->setStringValue(u""_s);
    EXPECT_FALSE(view->isEmptycheck());
}

TEST_F(OrvalPluginQORAUITest, NumberControlUnitsFromTheRange)
{
    const struct {
        QString min;
        QString max;
        quint32 unit;
        double step;
    } cases[] = {
        {u"0"_s, u"99.99"_s, 4, 0.01},
        {u"1"_s, u"100"_s, 0, 1},
        {u"0.5"_s, u"10"_s, 3, 0.1},
        {u"0.125"_s, u"1"_s, 5, 0.001},
    };
    for (const auto& c : cases) {
        ControlDescription d = *ui.control(u"Scale"_s);
        d.min = c.min;
        d.max = c.max;
        OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
        view.createControls(d);
        EXPECT_EQ(view.textWidget()->unit(), c.unit) << c.max.toStdString();
        EXPECT_DOUBLE_EQ(view.stepperWidget()->singleStep(), c.step) << c.max.toStdString();
    }
    ControlDescription none = *ui.control(u"Scale"_s);
    none.min.reset();
    none.max.reset();
    none.descText.reset();
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(none);
    EXPECT_EQ(frame(view.textWidget()).width(), 100);
    EXPECT_EQ(view.textWidget()->maxValue(), 0);
    EXPECT_TRUE(view.descLabel()->text().isEmpty());
}

TEST_F(OrvalPluginQORAUITest, TwoDecimalValuesKeepTheirForm)
{
    const auto view = build(u"Scale"_s);
    EXPECT_EQ(view->textWidget()->text(), u"2.50"_s);
    view->setStringValue(u"3.7"_s);
    EXPECT_EQ(view->textWidget()->text(), u"3.70"_s);
    view->setStringValue(u"3.25"_s);
    EXPECT_EQ(view->textWidget()->text(), u"3.25"_s);
    setFirstLanguage(u"fr"_s);
    view->setStringValue(u"1.5"_s);
    EXPECT_EQ(view->textWidget()->text(), u"1,50"_s);
    EXPECT_EQ(view->getStringValue(), u"1.50"_s);
}

TEST_F(OrvalPluginQORAUITest, TextControlWithSideButton)
{
    const auto view = build(u"Name"_s);
    QORATextField* field = view->textWidget();
    ASSERT_TRUE(field);
    // Untitled with a head text of width 36; a side button reserves 104 points.
    EXPECT_EQ(frame(view->headLabel()), QRectF(24, 176, 36, 20));
    EXPECT_EQ(frame(field), QRectF(60, 176, 300 - 60 - 15 - 104, 24));
    EXPECT_EQ(frame(view->buttonWidget()), QRectF(185, 176, 110, 24));
    EXPECT_EQ(field->digit(), 10u);
    EXPECT_EQ(field->unit(), 8u);
    EXPECT_FALSE(field->num());
    EXPECT_EQ(view->getStringValue(), u"job"_s);
    view->buttonWidget()->click();
    EXPECT_EQ(postedNames(), QStringList{u"Name_Button"_s});
    view->setStringValue(u"other"_s);
    EXPECT_EQ(field->text(), u"other"_s);
    const auto secure = build(u"Password"_s);
    EXPECT_EQ(secure->textWidget()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(secure->getSelectedOptionText().isNull());
}

TEST_F(OrvalPluginQORAUITest, SliderWithChoicesAndWithout)
{
    ControlDescription edge = *ui.control(u"Edge"_s);
    edge.isParagraph = false;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(edge);
    ASSERT_TRUE(view.sliderWidget());
    EXPECT_EQ(frame(view.sliderWidget()), QRectF(48, 150, 208, 30));
    const QList<QLabel*> ticks = view.sliderTickLabels();
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(frame(ticks[0]).x(), 48);
    EXPECT_EQ(frame(ticks[1]).x(), 145);
    EXPECT_EQ(frame(ticks[2]).x(), 242);
    EXPECT_DOUBLE_EQ(frame(ticks[0]).y(), 200 - 48 * 1.4);
    EXPECT_EQ(ticks[0]->text(), u" 1"_s);
    // End texts measured by the injected measure (10 points a character), one row lower.
    EXPECT_DOUBLE_EQ(frame(view.sliderStartLabel()).y(), 176 - 24 * 1.4);
    EXPECT_EQ(frame(view.sliderStartLabel()).x(), 12);
    EXPECT_EQ(frame(view.sliderStartLabel()).width(), 30);
    EXPECT_EQ(frame(view.sliderEndLabel()).x(), 260);
    EXPECT_EQ(view.getStringValue(), u"M"_s);
    view.setStringValue(u"H"_s);
    EXPECT_EQ(view.sliderWidget()->value(), 2);

    const auto density = build(u"Density"_s);
    EXPECT_EQ(density->sliderWidget()->minimum(), 0);
    EXPECT_EQ(density->sliderWidget()->maximum(), 100);
    EXPECT_EQ(density->getStringValue(), u"50"_s);
    density->sliderWidget()->setValue(47);
    EXPECT_EQ(density->getStringValue(), u"44"_s) << "only tick marks can be chosen";
    EXPECT_EQ(postedNames(), QStringList{u"Density"_s});

    // One choice, or none: no division by zero.
    ControlDescription single = edge;
    single.choices->resize(1);
    OrvalPluginQORAUI one(QRectF(0, 0, 300, 200), 200, nullptr);
    one.createControls(single);
    EXPECT_EQ(frame(one.sliderTickLabels().at(0)).x(), 48);
}

TEST_F(OrvalPluginQORAUITest, DatePickers)
{
    Platform::ManualClock clock(QDateTime::fromSecsSinceEpoch(1'000'000));
    Platform::Clock::setShared(&clock);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"now"_s), u"1000000"_s);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"now-3600"_s), u"996400"_s);
    EXPECT_EQ(OrvalPluginQORAUI::datePickerDictionaryValueToStringValue(u"0"_s), u"0"_s);
    Platform::Clock::setShared(nullptr);

    const auto view = build(u"When"_s);
    const QList<QWidget*> pickers = view->getDatePickers();
    ASSERT_EQ(pickers.size(), 4);
    EXPECT_EQ(frame(pickers[0]), QRectF(46, 176, 110, 24));
    EXPECT_EQ(frame(pickers[1]), QRectF(196, 176, 95, 24));
    EXPECT_EQ(frame(pickers[2]), QRectF(24, 21, 155, 155));
    EXPECT_EQ(frame(pickers[3]), QRectF(179, 46, 130, 130));
    EXPECT_EQ(view->getControlHeight(), 179);
    EXPECT_EQ(view->getStringValue(), u"3600"_s);
    EXPECT_EQ(view->getDefault(), u"3600"_s);
    view->setStringValue(u"7200"_s);
    EXPECT_EQ(static_cast<QDateTimeEdit*>(pickers[3])->dateTime().toSecsSinceEpoch(), 7200);
    static_cast<QDateTimeEdit*>(pickers[1])->setDateTime(QDateTime::fromSecsSinceEpoch(86400 * 2));
    EXPECT_EQ(view->getStringValue(), QString::number(86400 * 2));
    EXPECT_EQ(postedNames(), QStringList{u"When"_s});
}

TEST_F(OrvalPluginQORAUITest, EnablingBySources)
{
    const auto view = build(u"Mode"_s);
    view->setEnabledFrom(false, u"A"_s);
    view->setEnabledFrom(false, u"B"_s);
    view->setEnabledFrom(true, u"A"_s);
    EXPECT_FALSE(view->isEnabled());
    view->setEnabledFrom(true, u"B"_s);
    EXPECT_TRUE(view->isEnabled());

    view->setEnabledPositively(true, u"A"_s);
    view->setEnabledPositively(true, u"B"_s);
    view->setEnabledPositively(false, u"A"_s);
    EXPECT_TRUE(view->isEnabled());
    view->setEnabledPositively(false, u"B"_s);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(view->disablingSources(), QStringList{u"logical_sum_condition"_s});

    view->show();
    EXPECT_FALSE(view->isHidden());
    view->setHidden(true);
    EXPECT_TRUE(view->isHidden());
    EXPECT_TRUE(view->isVisible()) << "the view itself keeps its state";
    view->setHidden(false);
    EXPECT_FALSE(view->isHidden());
}

TEST_F(OrvalPluginQORAUITest, OldValueAndPrintOption)
{
    OrvalPluginQORAUI empty(QRectF(0, 0, 300, 24), 24, nullptr);
    empty.updateOldValue();
    EXPECT_EQ(empty.getOldValue(), u"(null)"_s);
    const auto view = build(u"Mode"_s);
    EXPECT_FALSE(view->updateWithPrintOption());
    OrvalPluginQORAUI::setUpdateWithPrintOption(PlistDict{{u"Mode"_s, PlistValue(u"C"_s)}});
    EXPECT_TRUE(view->updateWithPrintOption());
    EXPECT_EQ(view->getOldValue(), u"C"_s);
    view->updateValue(u"A"_s);
    EXPECT_EQ(view->getStringValue(), u"A"_s);
}

TEST_F(OrvalPluginQORAUITest, BuildPostsTheDefault)
{
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.setControlDictionaryPluginBundle(*ui.control(u"Mode"_s), Platform::Bundle(kPaneBundle));
    view.updateControl();
    EXPECT_EQ(postedNames(), QStringList{u"Mode"_s});
    EXPECT_EQ(posted[0].object, nullptr);
}

TEST_F(OrvalPluginQORAUITest, ChildRows)
{
    const auto view = build(u"Duplex"_s, 300, 400);
    const QList<OrvalPluginQORAUI*> children = view->childControls();
    ASSERT_EQ(children.size(), 4);
    // Binding below the checkbox (24 high); Side shares its row in the right half; Edge (a
    // paragraph) below Side, 54 high from then on; Note below the slider with its extra row.
    EXPECT_EQ(frame(children[0]), QRectF(0, 400 - 96, 300, 72));
    EXPECT_EQ(frame(children[1]), QRectF(150, 400 - 96, 300, 72));
    EXPECT_EQ(frame(children[2]), QRectF(0, 400 - 96 - 24 + 18, 300, 54));
    EXPECT_EQ(frame(children[3]), QRectF(16, 400 - 96 - 24 - 24 - 24 + 18, 300, 54));
    EXPECT_EQ(view->getChildQORAUI(u"Side"_s), children[1]);
    EXPECT_EQ(view->getChildQORAUI(u"Missing"_s), nullptr);

    setFirstLanguage(u"de"_s);
    const auto german = build(u"Duplex"_s, 300, 400);
    ASSERT_EQ(german->childControls().size(), 1);
    EXPECT_EQ(german->childControls().first()->mainKeyword(), u"Edge"_s);
}

} // namespace
