/*
 * Exercises free helper functions that select popup items by title, read data attached to
 * controls, and enable, grey or caption groups of controls. The widgets live on the stack and are
 * never shown, so the checks read properties and palettes instead of pixels. Two small colour
 * helpers give the expected values for labels, which are greyed by palette and not by being
 * disabled.
 */
#include "Common/Windows/ControlUtil.h"

#include "PrintTo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Asks for the Active group by name, so the answer does not depend on the widget's current state.
QColor textColor(const QWidget* widget)
{
    return widget->palette().color(QPalette::Active, QPalette::WindowText);
}

QColor disabledColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

TEST(ControlUtil, SelectWithTitle)
{
    // The answer tells whether the title was found, not whether the selection moved: "Missing"
    // with fallback 0 selects row 0 and still answers false.
    const struct {
        QString title;
        int fallback;
        bool answer;
        int selected;
    } cases[] = {
        {u"Beta"_s, 0, true, 1},      {u"beta"_s, 2, false, 2},    // titles compare exactly
        {u"Missing"_s, 0, false, 0},  {u"Missing"_s, 3, false, 2}, // fallback beyond the last item: selection kept
        {u"Missing"_s, -1, false, 2}, {QString(), 0, false, 2},    // null title: nothing happens
    };
    QComboBox popup;
    popup.addItems({u"Alpha"_s, u"Beta"_s, u"Gamma"_s});
    popup.setCurrentIndex(2);
    for (const auto& c : cases) {
        // Every case starts from Gamma at index 2, so a result of 2 can mean that the selection
        // was left alone.
        popup.setCurrentIndex(2);
        EXPECT_EQ(selectWithTitle(&popup, c.title, c.fallback), c.answer) << c.title.toStdString();
        EXPECT_EQ(popup.currentIndex(), c.selected) << c.title.toStdString() << " " << c.fallback;
    }
}

TEST(ControlUtil, RepresentedObjects)
{
    QLineEdit field;
    // A widget without the property gives a null value, the same as an unknown key.
    EXPECT_TRUE(representedObjectForKey(&field, u"title"_s).isNull());
    field.setProperty(kRepresentedObjectProperty,
                      QVariant::fromValue(Platform::PlistDict{{u"title"_s, Platform::PlistValue(u"Copies"_s)}}));
    EXPECT_EQ(representedObjectForKey(&field, u"title"_s).toString(), u"Copies"_s);
    EXPECT_TRUE(representedObjectForKey(&field, u"other"_s).isNull());
    // A represented object that is no dictionary has no keys.
    field.setProperty(kRepresentedObjectProperty, QVariant(u"title"_s));
    EXPECT_TRUE(representedObjectForKey(&field, u"title"_s).isNull());
    EXPECT_TRUE(representedObjectForKey(nullptr, u"title"_s).isNull());

    QComboBox popup;
    EXPECT_FALSE(representedObjectOfSelectedItem(&popup).isValid());
    popup.addItem(u"One"_s, 1);
    popup.addItem(u"Two"_s, 2);
    popup.setCurrentIndex(1);
    // The represented object of a popup item is its item data, here 2 for "Two". An empty popup or
    // index -1 gives an invalid variant.
    EXPECT_EQ(representedObjectOfSelectedItem(&popup), QVariant(2));
    popup.setCurrentIndex(-1);
    EXPECT_FALSE(representedObjectOfSelectedItem(&popup).isValid());
}

TEST(ControlUtil, IsOnAndEnabled)
{
    QCheckBox box;
    const struct {
        bool checked;
        bool enabled;
        bool expected;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    // Both conditions are needed: of the four combinations just checked and enabled together gives
    // true, and a null box counts as off.
    for (const auto& c : cases) {
        box.setChecked(c.checked);
        box.setEnabled(c.enabled);
        EXPECT_EQ(isOnAndEnabled(&box), c.expected) << c.checked << c.enabled;
    }
    EXPECT_FALSE(isOnAndEnabled(nullptr));
}

TEST(ControlUtil, SetEnabledConrtolsGreysLabelsAndDisablesTheRest)
{
    QPushButton button;
    QLineEdit editable;
    QLabel label(u"Port:"_s);
    QLineEdit readOnly;
    readOnly.setReadOnly(true);
    const QColor enabledText = textColor(&label);
    // If the style drew both states in one colour, the colour checks below would prove nothing.
    ASSERT_NE(enabledText, disabledColor());

    // A read-only line edit is treated like a label: it stays enabled and only changes colour. The
    // null entry must be skipped.
    setEnabledConrtols(false, {&button, &editable, &label, &readOnly, nullptr});
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(editable.isEnabled());
    // Labels stay enabled for display and are drawn in the disabled text colour.
    EXPECT_TRUE(label.isEnabled());
    EXPECT_TRUE(readOnly.isEnabled());
    EXPECT_EQ(textColor(&label), disabledColor());
    // A line edit draws its content with the Text role, not with WindowText as a label does.
    EXPECT_EQ(readOnly.palette().color(QPalette::Active, QPalette::Text), disabledColor());

    setEnabledConrtols(true, {&button, &editable, &label, &readOnly});
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(editable.isEnabled());
    // Enabling again must bring back the very colour read at the start.
    EXPECT_EQ(textColor(&label), enabledText);
}

TEST(ControlUtil, SetEnabledConrtolsByCheckBox)
{
    QCheckBox box;
    QLineEdit host;
    QLabel caption;
    box.setChecked(true);
    // Answers the state it applied to the controls, so the caller need not ask the box again.
    EXPECT_TRUE(setEnabledConrtolsByCheckBox(&box, {&host, &caption}));
    EXPECT_TRUE(host.isEnabled());

    // A checked but disabled box counts as off.
    box.setEnabled(false);
    EXPECT_FALSE(setEnabledConrtolsByCheckBox(&box, {&host, &caption}));
    EXPECT_FALSE(host.isEnabled());
    EXPECT_EQ(textColor(&caption), disabledColor());
}

TEST(ControlUtil, SetTitleStringAppendsAColon)
{
    QLabel label;
    QLineEdit field;
    setTitleString(&label, u"Printer"_s);
    setTitleString(&field, u"Server address"_s);
    EXPECT_EQ(label.text(), u"Printer:"_s);
    EXPECT_EQ(field.text(), u"Server address:"_s);
}

} // namespace
