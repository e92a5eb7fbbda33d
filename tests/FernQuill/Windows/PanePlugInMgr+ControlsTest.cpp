/*
 * Checks the host's static helpers for plain widgets: those that read a value from a control, show
 * a value in it, fill popup items, find images, send a click later, and enable or hide controls.
 * The first two tests load the Sample's panes, fetch ready-built widgets from them by option
 * keyword, and run values in both directions, so a mismatch between reading and showing fails. The
 * last two build their own widgets and concentrate on null arguments, objects that are gone and
 * calls that must have no effect.
 */
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/PasswordScrambler.h"
#include "PanePlugInMgrTest.h"
#include "Platform/Alert.h"
#include "PrintTo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

TEST_F(PaneHostServicesTest, PlainControlsShowAndReadTheirOptions)
{
    // The result is not needed, but the call must come first: the widgets below belong to the
    // loaded panes, and _buildControl further down goes through the host it leaves in the fixture.
    loadedHost();
    auto* slider = plain<QSlider>(u"QZGamma"_s);
    auto* checkbox = plain<QCheckBox>(u"ColorModel"_s);
    QWidget* matrix = plain<QWidget>(u"PunchHoles"_s);
    ASSERT_TRUE(slider && checkbox && matrix);

    // The slider runs from the last choice to the first.
    EXPECT_EQ(slider->maximum(), 2);
    EXPECT_EQ(PanePlugInMgr::representedObject(slider, u"title"_s), PlistValue(u"Gamma"_s));
    // With three choices the position is 2 minus the index of the choice, so the last one, g22,
    // sits at 0 and the first, g10, at 2.
    const std::pair<int, QString> positions[] = {{0, u"g22"_s}, {1, u"g18"_s}, {2, u"g10"_s}};
    for (const auto& [position, choice] : positions) {
        slider->setValue(position);
        EXPECT_EQ(PanePlugInMgr::getValueFromControl(slider), PlistValue(choice)) << position;
        // Parks the slider somewhere else before the value is shown: position 1 is left for 0,
        // positions 0 and 2 are left for 1. Without this the next check would pass even if
        // _setValueToControl did nothing, as the slider would already stand in the right place.
        slider->setValue(position == 1 ? 0 : 1);
        PanePlugInMgr::_setValueToControl(slider, PlistValue(choice));
        EXPECT_EQ(slider->value(), position) << choice.toStdString();
    }

    // A checkbox on a pick-one option reads its second choice when checked.
    checkbox->setChecked(true);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(checkbox), PlistValue(u"CMYK2"_s));
    checkbox->setChecked(false);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(checkbox), PlistValue(u"CMYK1"_s));
    PanePlugInMgr::_setValueToControl(checkbox, PlistValue(u"CMYK2"_s));
    EXPECT_TRUE(checkbox->isChecked());
    PanePlugInMgr::_setValueToControl(checkbox, PlistValue(u"CMYK1"_s));
    EXPECT_FALSE(checkbox->isChecked());
    // A checkbox on a boolean option reads and shows booleans.
    QCheckBox boolean;
    // This box comes from no pane, so it has to be tied to the Collate option here before it can
    // be read or set as a boolean.
    host->_buildControl(&boolean, u"Collate"_s, QString());
    PanePlugInMgr::_setValueToControl(&boolean, PlistValue(u"True"_s));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(&boolean), PlistValue(true));
    // The box is still checked from the step before, so reading false shows that the lowercase
    // text clears it and is not merely ignored.
    PanePlugInMgr::_setValueToControl(&boolean, PlistValue(u"true"_s));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(&boolean), PlistValue(false)) << "only \"True\" checks it";

    // The radio cells take the choices in order.
    const QList<QAbstractButton*> cells = matrix->findChild<QButtonGroup*>()->buttons();
    // Cell i carries the choice Holes(i+1), so index 2 is Holes3 and index 3 is Holes4.
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.at(2)->text(), u"Holes3"_s);
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue()) << "no cell selected";
    PanePlugInMgr::_setValueToControl(matrix, PlistValue(u"Holes4"_s));
    EXPECT_TRUE(cells.at(3)->isChecked());
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue(u"Holes4"_s));
    // A click selects through the button itself, so the reading has to follow the user's choice
    // and not only a value the host put there.
    cells.at(1)->click();
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(matrix), PlistValue(u"Holes2"_s));
}

TEST_F(PaneHostServicesTest, TextFieldsAndTheSecureFieldRoundTrip)
{
    loadedHost();
    auto* secure = plain<QLineEdit>(u"SecPrintPassword"_s);
    auto* text = plain<QLineEdit>(u"JobComment"_s);
    ASSERT_TRUE(secure && text);

    QTest::keyClicks(secure, u"pass1234"_s);
    const PlistValue stored = PanePlugInMgr::getValueFromControl(secure);
    ASSERT_TRUE(stored.isString());
    EXPECT_NE(stored.toString(), u"pass1234"_s) << "a secure field gives its text scrambled";
    EXPECT_EQ(decryptString(scramblerKey(), stored.toString()), u"pass1234"_s);
    // Emptied first, so the text found afterwards can only have come from the stored scrambled
    // value.
    secure->clear();
    PanePlugInMgr::_setValueToControl(secure, stored);
    EXPECT_EQ(secure->text(), u"pass1234"_s);

    EXPECT_EQ(PanePlugInMgr::representedObject(text, u"mainKeyword"_s), PlistValue(u"JobComment"_s));
    // Numbers are shown as text and read back as text: 42 goes in as a number and comes out as the
    // string "42".
    const std::pair<PlistValue, QString> shown[] = {
        {PlistValue(u"Rush"_s), u"Rush"_s}, {PlistValue(42), u"42"_s}, {PlistValue(0.5), u"0.5"_s}};
    for (const auto& [value, expected] : shown) {
        PanePlugInMgr::_setValueToControl(text, value);
        EXPECT_EQ(text->text(), expected);
        EXPECT_EQ(PanePlugInMgr::getValueFromControl(text), PlistValue(expected));
    }
    // The field still holds 0.5 from the last row of the table, so the next check depends on the
    // order of those rows.
    PanePlugInMgr::_setValueToControl(text, PlistValue(true));
    EXPECT_EQ(text->text(), u"0.5"_s) << "other values change nothing";
}

TEST_F(PaneHostServicesTest, MenuItemsNeedEveryArgument)
{
    QComboBox menu;
    menu.addItem(u"Before"_s);
    struct Case {
        QString mainKeyword, alias, choice;
    };
    // Each row leaves exactly one argument null. Setting then leaves item 0 as it was, while
    // adding still appends an item, with neither title nor choice, so three rows make three blank
    // items after "Before".
    const Case nils[] = {{QString(), u"T"_s, u"C"_s}, {u"K"_s, QString(), u"C"_s}, {u"K"_s, u"T"_s, QString()}};
    for (const Case& c : nils) {
        PanePlugInMgr::setMenuItem(&menu, 0, c.mainKeyword, c.alias, c.choice);
        EXPECT_EQ(menu.itemText(0), u"Before"_s);
        EXPECT_FALSE(menu.itemData(0).isValid());
        PanePlugInMgr::addMenuItem(&menu, c.mainKeyword, c.alias, c.choice);
    }
    EXPECT_EQ(itemsOf(&menu), (QStringList{u"Before="_s, u"="_s, u"="_s, u"="_s})) << "untitled items";
    // An empty choice is not a null one: the item is filled in, and its option keyword reads back
    // as an empty string.
    PanePlugInMgr::setMenuItem(&menu, 1, u"K"_s, u"T"_s, u""_s);
    EXPECT_EQ(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, u"mainKeyword"_s), PlistValue(u"K"_s));
    EXPECT_EQ(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, u"optionKeyword"_s), PlistValue(u""_s));
    // The menu has four items, so 7 is past its end. A bad index, a missing menu and a null key
    // each give a null value.
    EXPECT_TRUE(PanePlugInMgr::representedObjectOfMenuItem(&menu, 7, u"mainKeyword"_s).isNull());
    EXPECT_TRUE(representedObjectOfMenuItemForKey(nullptr, 0, u"mainKeyword"_s).isNull());
    EXPECT_TRUE(PanePlugInMgr::representedObjectOfMenuItem(&menu, 1, QString()).isNull());
}

TEST_F(PaneHostServicesTest, ImagesTheDeferredActionAndControlStates)
{
    const Platform::Bundle& main = Platform::Bundle::mainBundle();
    const std::optional<QIcon> image = PanePlugInMgr::imageWithName(u"SampleAbout"_s, &main);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isNull());
    EXPECT_FALSE(PanePlugInMgr::imageWithName(u"NoSuchImage"_s, &main));
    EXPECT_FALSE(PanePlugInMgr::imageWithName(u"SampleAbout"_s, nullptr));
    EXPECT_FALSE(PanePlugInMgr::imageWithName(QString(), &main));

    QPushButton button;
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    PanePlugInMgr::delayedAction(&button);
    EXPECT_EQ(clicks, 0) << "sent on the next pass, not now";
    QTest::qWait(50);
    EXPECT_EQ(clicks, 1);
    // The button is destroyed while its click is still pending, so the pending action must notice
    // that its target has gone. The counter stays at the 1 left by the first button.
    auto gone = std::make_unique<QPushButton>();
    QObject::connect(gone.get(), &QPushButton::clicked, [&] { ++clicks; });
    PanePlugInMgr::delayedAction(gone.get());
    gone.reset();
    QTest::qWait(50);
    EXPECT_EQ(clicks, 1) << "nothing once the button is gone";

    QLabel label;
    QCheckBox box;
    PanePlugInMgr::setEnabled(false, {&label, &box});
    EXPECT_FALSE(box.isEnabled());
    EXPECT_TRUE(label.isEnabled()) << "a label is greyed by its colour";
    // The list may hold a null entry, and the widgets beside it are still hidden.
    PanePlugInMgr::setHidden(true, {&label, &box, nullptr});
    EXPECT_TRUE(box.isHidden());
    EXPECT_TRUE(label.isHidden());
}
