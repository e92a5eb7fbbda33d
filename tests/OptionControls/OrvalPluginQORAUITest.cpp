/*
 * Builds controls from the sample descriptions, often from a copy with a few fields changed, and
 * checks the kind, frames, ranges and defaults that result. Frames count y upwards from the
 * bottom: in a view 200 high the first row of 24 lies at 176 and the next at 152. The fixture's
 * text measure gives fixed widths, so frames that depend on text do not vary with the fonts
 * installed. One slider test uses a registered control in a shown window and follows keys and
 * clicks through to the registry.
 */
#include "OptionControls/OrvalPluginQORAUI.h"

#include "LogCapture.h"
#include "OptionControls/QORATextField.h"
#include "OptionControls/UIDescription.h"
#include "OrvalPluginQORAUITest.h"
#include "Platform/Log.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

TEST_F(OrvalPluginQORAUITest, SchemaLogsBadEntries)
{
    // The entries are checked while the file is read, so the capture has to be in place before
    // that.
    Platform::LogCapture log;
    const UIDescription bad = *UIDescription::readFile(kPaneBundle + u"/Contents/Resources/UI.plist"_s);
    EXPECT_EQ(bad.control(u"NotADictionary"_s), nullptr);
    ASSERT_TRUE(bad.control(u"Broken"_s));
    // A value of the wrong type costs only that field, and the entry itself stays; an entry that
    // is no dictionary is dropped altogether.
    EXPECT_FALSE(bad.control(u"Broken"_s)->mainKeyword);
    EXPECT_EQ(bad.control(u"Broken"_s)->choiceCount(), -1);
    EXPECT_EQ(bad.control(u"Broken"_s)->kind, ControlKind::HRadioButton);
    EXPECT_TRUE(log.contains(u"\"NotADictionary\" is no dictionary"_s));
    EXPECT_TRUE(log.contains(u"\"Broken\" has a \"mainKeyword\" of the wrong type"_s));
    EXPECT_EQ(UIDescription::filePathForBundle(Platform::Bundle(kPaneBundle)),
              kPaneBundle + u"/Contents/Resources/UI.plist"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Duplex"_s), u"checkbox"_s);
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Side"_s), u"unknown"_s);
    // Being in the description is not enough for a type name: Mode is built as a pop-up and still
    // gives "unknown".
    EXPECT_EQ(OrvalPluginQORAUI::getMainKeywordType(ui, u"Mode"_s), u"unknown"_s);
    // A carriage return separates lines, so two of them make three lines; an empty text still
    // counts as one.
    EXPECT_EQ(OrvalPluginQORAUI::getLineCount(u"a\rb\rc"_s), 3u);
    EXPECT_EQ(OrvalPluginQORAUI::getLineCount(u""_s), 1u);
}

TEST_F(OrvalPluginQORAUITest, HorizontalRadioIsARadioControl)
{
    // A copy, so that the fixture's description stays as it was read.
    ControlDescription horizontal = *ui.control(u"Binding"_s);
    horizontal.kind = ControlKind::HRadioButton;
    horizontal.controlType = u"HRadioButton"_s;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(horizontal);
    EXPECT_EQ(view.radioButtons().size(), 4);
    EXPECT_EQ(view.getStringValue(), u"Left"_s);
    view.setStringValue(u"Top"_s);
    EXPECT_TRUE(view.radioButtons().at(2)->isChecked());
    // The same height as the vertical Binding control has with its title and four choices.
    EXPECT_EQ(view.getControlHeight(), 104);
}

TEST_F(OrvalPluginQORAUITest, GroupIconAndItemIcons)
{
    ControlDescription grouped = *ui.control(u"Mode"_s);
    grouped.isGroupMain = true;
    grouped.isEnabledIcon = true;
    grouped.groupTitle = u"Group"_s;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    // Icons are loaded from the plug-in's bundle, so this view is built with one instead of
    // through createControls alone.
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
    const QLineEdit* stepperText = view->stepperWidget()->findChild<QLineEdit*>();
    ASSERT_TRUE(stepperText);
    EXPECT_FALSE(stepperText->isVisibleTo(view.get())) << "the stepper shows its arrows only, the field the number";
    // The row fills from the left: the field ends at 24 + 35 = 59, the stepper at 59 + 24 = 83,
    // and the description gets the remaining 300 - 83 = 217.
    EXPECT_EQ(frame(view->descLabel()), QRectF(83, 152, 217, 24));
    EXPECT_EQ(view->descLabel()->text(), u"(1 - 999)"_s);
    EXPECT_EQ(field->unit(), 0u);
    EXPECT_EQ(view->stepperWidget()->singleStep(), 1);
    EXPECT_EQ(view->getStringValue(), u"1"_s);
    // Changing the stepper writes the number to the field and posts one notification under the
    // control's name.
    view->stepperWidget()->setValue(5);
    EXPECT_EQ(field->text(), u"5"_s);
    EXPECT_EQ(postedNames(), QStringList{u"Copies"_s});
    // New limits have to reach the description text and the field's own maximum together, or the
    // user would read a range that the field does not apply.
    view->updateMinMax(2, 50);
    EXPECT_EQ(view->descLabel()->text(), u"(2 - 50)"_s);
    EXPECT_EQ(field->maxValue(), 50);
    // isEmptycheck is true while the field holds text and false once it is empty.
    EXPECT_TRUE(view->isEmptycheck());
    field->setStringValue(u""_s);
    EXPECT_FALSE(view->isEmptycheck());
}

TEST_F(OrvalPluginQORAUITest, NumberControlUnitsFromTheRange)
{
    // Whichever limit has more decimals decides: 99.99 has two, which gives steps of 0.01, and 0.5
    // to 10 takes its one decimal from the minimum and steps by 0.1. The field's unit goes with
    // it: 0 for whole numbers, then 3, 4 and 5 for one, two and three decimals.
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
    // With neither limit there are no digits to size the field by: it falls back to a width of 100
    // and a maximum of 0. The description text is removed too, so the label has nothing to show.
    none.min.reset();
    none.max.reset();
    none.descText.reset();
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(none);
    EXPECT_EQ(frame(view.textWidget()).width(), 100);
    EXPECT_EQ(view.textWidget()->maxValue(), 0);
    EXPECT_TRUE(view.descLabel()->text().isEmpty());
}

TEST_F(OrvalPluginQORAUITest, TextControlWithSideButton)
{
    const auto view = build(u"Name"_s);
    QORATextField* field = view->textWidget();
    ASSERT_TRUE(field);
    // Untitled with a head text of width 36; a side button reserves 104 points.
    EXPECT_EQ(frame(view->headLabel()), QRectF(24, 176, 36, 20));
    // The field begins where the head text ends, at 24 + 36 = 60, and is 121 wide. It therefore
    // stops at 181, just left of the button at 185.
    EXPECT_EQ(frame(field), QRectF(60, 176, 300 - 60 - 15 - 104, 24));
    EXPECT_EQ(frame(view->buttonWidget()), QRectF(185, 176, 110, 24));
    EXPECT_EQ(field->digit(), 10u);
    EXPECT_EQ(field->unit(), 8u);
    EXPECT_FALSE(field->num());
    EXPECT_EQ(view->getStringValue(), u"job"_s);
    view->buttonWidget()->click();
    // The side button posts under the control's name with "_Button" added, so an observer can tell
    // a click from a changed value.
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
    // Edge is a paragraph in the description, which would move its parts; the frames below are
    // those of a slider without that flag.
    edge.isParagraph = false;
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.createControls(edge);
    ASSERT_TRUE(view.sliderWidget());
    EXPECT_EQ(frame(view.sliderWidget()), QRectF(48, 150, 208, 30));
    const QList<QLabel*> ticks = view.sliderTickLabels();
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_EQ(frame(ticks[0]).x(), 48);
    // The ticks are evenly spaced, 97 apart: 48, 145 and 242.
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
    // With choices the slider counts positions, so H, the last of three, is 2. Without choices, as
    // in Density below, its value is the number itself.
    EXPECT_EQ(view.sliderWidget()->value(), 2);

    const auto density = build(u"Density"_s);
    EXPECT_EQ(density->sliderWidget()->minimum(), 0);
    EXPECT_EQ(density->sliderWidget()->maximum(), 100);
    EXPECT_EQ(density->getStringValue(), u"50"_s);
    density->sliderWidget()->setValue(47);
    EXPECT_EQ(density->getStringValue(), u"47"_s) << "every value between the ticks can be chosen";
    EXPECT_EQ(postedNames(), QStringList{u"Density"_s});

    // One choice, or none: no division by zero.
    ControlDescription single = edge;
    // The list was copied along with the description, so edge keeps its three choices.
    single.choices->resize(1);
    OrvalPluginQORAUI one(QRectF(0, 0, 300, 200), 200, nullptr);
    one.createControls(single);
    EXPECT_EQ(frame(one.sliderTickLabels().at(0)).x(), 48);
}

// A point on a horizontal slider's groove, right of its handle, where a click pages up.
QPoint grooveNearTheRightEnd(const QSlider* slider)
{
    // QSlider fills this option through a protected method, so the helper copies the fields by
    // hand for the style to work out the groove.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    // Two pixels in from the end keeps the point on the groove. It is right of the handle only
    // while the slider is not near its maximum.
    return {groove.right() - 2, groove.center().y()};
}

// A slider without choices: its tick marks run from end to end, and every value of its range can
// be chosen with the keys, the mouse and by a set.
TEST_F(SamplePaneTest, ASliderWithoutChoicesReachesEveryValue)
{
    OrvalPluginQORAUI* gloss = control(u"Gloss"_s, u"Layout"_s);
    QSlider* slider = gloss->sliderWidget();
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_EQ(gloss->getStringValue(), u"50"_s);
    slider->setFocus(Qt::TabFocusReason);
    // The rows depend on their order, each starting from the value the one before left: 100, 99,
    // 0, 1, and then a page of 10 up to 11.
    const struct {
        Qt::Key key;
        QString value;
    } keys[] = {
        {Qt::Key_End, u"100"_s}, {Qt::Key_Left, u"99"_s},   {Qt::Key_Home, u"0"_s},
        {Qt::Key_Right, u"1"_s}, {Qt::Key_PageUp, u"11"_s},
    };
    for (const auto& k : keys) {
        QTest::keyClick(slider, k.key);
        EXPECT_EQ(gloss->getStringValue(), k.value) << k.value.toStdString();
        EXPECT_EQ(mgr.getStringValue(u"Gloss"_s), k.value) << k.value.toStdString();
    }
    // The keys left the slider at 11; from 50 the handle is in the middle, well left of the click,
    // and one page gives 60.
    gloss->setStringValue(u"50"_s);
    // A click right of the handle pages up by 10.
    QTest::mouseClick(slider, Qt::LeftButton, {}, grooveNearTheRightEnd(slider));
    EXPECT_EQ(gloss->getStringValue(), u"60"_s);
    // The other direction: a value set in the registry moves the slider. 37 lies between two tick
    // marks and is not rounded to either.
    mgr.setStringValue(u"Gloss"_s, u"37"_s);
    EXPECT_EQ(slider->value(), 37);
    EXPECT_EQ(mgr.getStringValue(u"Gloss"_s), u"37"_s);

    // The tick spacing divides the range, so the last mark is the maximum.
    const struct {
        QString min;
        QString max;
        int interval;
    } ranges[] = {{u"0"_s, u"100"_s, 10},
                  {u"10"_s, u"55"_s, 5},
                  {u"0"_s, u"25"_s, 1},
                  {u"0"_s, u"7"_s, 1},
                  {u"-50"_s, u"50"_s, 10}};
    // From 10 to 55 is a span of 45, which 10 does not divide but 5 does, in nine steps. From -50
    // to 50 the span is 100, so the interval is 10, as for 0 to 100.
    for (const auto& r : ranges) {
        ControlDescription d = *sample.control(u"Gloss"_s);
        d.min = r.min;
        d.max = r.max;
        OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
        view.createControls(d);
        EXPECT_EQ(view.sliderWidget()->tickInterval(), r.interval) << r.max.toStdString();
    }
}

TEST_F(OrvalPluginQORAUITest, BuildPostsTheDefault)
{
    // Built by hand because the fixture's build() clears the recorded notifications, and the one
    // checked here is posted during the build.
    OrvalPluginQORAUI view(QRectF(0, 0, 300, 200), 200, nullptr);
    view.setControlDictionaryPluginBundle(*ui.control(u"Mode"_s), Platform::Bundle(kPaneBundle));
    view.updateControl();
    EXPECT_EQ(postedNames(), QStringList{u"Mode"_s});
    // The default is posted without an object, while a user's pick in the same pop-up carries the
    // view.
    EXPECT_EQ(posted[0].object, nullptr);
}

} // namespace
