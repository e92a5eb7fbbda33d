/*
 * Checks how server rows and device capabilities become the choices of the print pane's pop-ups.
 * The fixed tables are tested first, then the functions that turn rows into entries or
 * dictionaries, and last the updates of real controls. Entries pair a label with a keyword, and
 * the tests mostly compare the keywords. Capabilities travel from rows to a dictionary, are
 * matched with key groups, and take away the choice list at the same index of each group the
 * device lacks. The control tests use the pane fixture and read a pop-up back by stepping through
 * its items.
 */
#include "OptionControls/IOTOptionUpdater.h"

#include "OrvalPluginQORAUITest.h"
#include "Platform/PropertyList.h"

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Entries = IOTOptionUpdater::Entries;
using Rows = IOTOptionUpdater::Rows;
using DeviceDict = IOTOptionUpdater::DeviceDict;
using KeyGroups = IOTOptionUpdater::KeyGroups;

// An entry holds the label first and the keyword second; dropping the labels keeps the expected
// lists short.
QStringList keywords(const Entries& entries)
{
    QStringList out;
    for (const IOTOptionUpdater::Entry& entry : entries)
        out << entry.second;
    return out;
}

// Rows of the server's form, one [value, key] per identifier; a key only matters to the device list.
Rows rowsOf(const QStringList& ids)
{
    // The identifier goes first because rows are [value, key]: "9" becomes {"9", "Number"}.
    Rows rows;
    for (const QString& id : ids)
        rows << QStringList{id, u"Number"_s};
    return rows;
}

// ---- tables ----

TEST(IOTOptionUpdaterTables, OutputTraysAndDestinationTypes)
{
    IOTOptionUpdater::EntryTable trays;
    IOTOptionUpdater::getOutputTrayDict(trays);
    EXPECT_EQ(trays.size(), 13);
    EXPECT_EQ(trays.value(u"2"_s), (IOTOptionUpdater::Entry{u"自動選択"_s, u"Auto"_s}));
    EXPECT_EQ(trays.value(u"9"_s), (IOTOptionUpdater::Entry{u"スタッカートレイ(自動切替え)"_s, u"Autochange"_s}));
    EXPECT_EQ(trays.value(u"25"_s), (IOTOptionUpdater::Entry{u"PDL設定に従う"_s, u"Pdl"_s}));
    QMap<QString, QString> types;
    IOTOptionUpdater::getDstTypeMap(types);
    const QMap<QString, QString> expected{{u"9"_s, u"6"_s},  {u"10"_s, u"8"_s}, {u"16"_s, u"12"_s}, {u"4"_s, u"13"_s},
                                          {u"6"_s, u"14"_s}, {u"3"_s, u"15"_s}, {u"5"_s, u"16"_s},  {u"17"_s, u"26"_s}};
    EXPECT_EQ(types, expected);
    // The type table's values are keys of the tray table, as in type 16 leading to tray 12. A
    // value without a tray entry would leave that type with nothing to offer.
    for (const QString& tray : types)
        EXPECT_TRUE(trays.contains(tray)) << tray.toStdString();
}

TEST(IOTOptionUpdaterTables, InputSlotKeywordsFollowTheFlags)
{
    // The two flags act independently: isInputSlot picks the keywords for automatic and manual
    // feeding, and hasTrayInterposer adds key 9, which raises the size from 17 to 18.
    struct Case {
        bool isInputSlot;
        bool hasTrayInterposer;
        QString autoKeyword;
        QString manualKeyword;
        qsizetype size;
    } cases[] = {
        {true, true, u"AutoSelect"_s, u"Manual"_s, 18},
        {true, false, u"AutoSelect"_s, u"Manual"_s, 17},
        {false, true, u"TrayAuto"_s, u"TrayMSI"_s, 18},
        {false, false, u"TrayAuto"_s, u"TrayMSI"_s, 17},
    };
    for (const Case& c : cases) {
        IOTOptionUpdater::EntryTable inputSlots;
        IOTOptionUpdater::getInputSlotDict(inputSlots, c.isInputSlot, c.hasTrayInterposer);
        EXPECT_EQ(inputSlots.size(), c.size);
        EXPECT_EQ(inputSlots.value(u"0"_s).second, c.autoKeyword);
        EXPECT_EQ(inputSlots.value(u"5"_s), (IOTOptionUpdater::Entry{u"手差しトレイ"_s, c.manualKeyword}));
        EXPECT_EQ(inputSlots.contains(u"9"_s), c.hasTrayInterposer);
        // Trays 6 to 9 follow the server's numbering past the bypass tray.
        EXPECT_EQ(inputSlots.value(u"7"_s), (IOTOptionUpdater::Entry{u"トレイ6"_s, u"Tray6"_s}));
        EXPECT_EQ(inputSlots.value(u"12"_s), (IOTOptionUpdater::Entry{u"トレイ9"_s, u"Tray9"_s}));
        // Identifiers and tray numbers part after the manual tray at 5: there is no key 6, and key
        // 7 is tray 6. A feeder row "6" therefore finds no entry.
        EXPECT_FALSE(inputSlots.contains(u"6"_s));
    }
}

TEST(IOTOptionUpdaterTables, CapabilityTablesRefillTheirLists)
{
    using Fill = void (*)(KeyGroups&, KeyGroups&);
    struct Case {
        const char* name;
        Fill fill;
        qsizetype groups;
        QStringList firstKeys;
        QString lastChoice;
    } cases[] = {
        {"staple",
         &IOTOptionUpdater::getStapleOptionsWithKeyDevices,
         5,
         {u"singleTop"_s, u"singleBottom"_s},
         u"RightEdge4"_s},
        {"punch",
         &IOTOptionUpdater::getPunchOptionsWithKeyDevices,
         4,
         {u"doublePunch"_s, u"usDoublePunch"_s},
         u"BottomHolesMulti"_s},
        {"fold", &IOTOptionUpdater::getFoldOptionsWithKeyDevices, 4, {u"saddleFoldNoStaple"_s}, u"Z_TrifoldOutside"_s},
        {"crease", &IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices, 2, {u"creaserFoldAbility"_s}, u"Custom"_s},
    };
    for (const Case& c : cases) {
        // The lists start with stale groups of different lengths, so a function that appended
        // would be caught: staple would end with 6 and 7 groups instead of 5 and 5.
        KeyGroups keys{{u"stale"_s}};
        KeyGroups choices{{u"stale"_s}, {u"stale"_s}};
        c.fill(keys, choices);
        EXPECT_EQ(keys.size(), c.groups) << c.name;
        // Keys and choices belong together by index, so both lists need the same number of groups.
        EXPECT_EQ(choices.size(), c.groups) << c.name;
        EXPECT_EQ(keys.first(), c.firstKeys) << c.name;
        EXPECT_EQ(choices.last().last(), c.lastChoice) << c.name;
    }
    KeyGroups keys, choices;
    IOTOptionUpdater::getFoldOptionsWithKeyDevices(keys, choices);
    EXPECT_EQ(choices.at(1), (QStringList{u"ZfoldRightBind"_s, u"ZfoldLeftBind"_s, u"MixSizeZfold"_s, u""_s}));
    // The same lists are passed again without clearing, which works because each fill replaces
    // what they held.
    IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices(keys, choices);
    // Keywords are compared with case, so the fold table's "ZfoldRightBind" cannot stand in for
    // this one.
    EXPECT_TRUE(choices.at(0).contains(u"ZFoldRightBind"_s)) << "the crease table spells it with a capital F";
    EXPECT_EQ(choices.at(0).size(), 10);
}

// ---- rows ----

TEST(IOTOptionUpdaterRows, OutputTraysFromStackerTypes)
{
    // Auto leads every list, even without rows. Autochange is added when 9 comes before 10 but not
    // for 10 before 9, and repeated types add their tray once. Types outside the table, such as 1
    // and 7, are dropped. Empty rows and null values are skipped, while a row holding only "16"
    // still counts.
    struct Case {
        std::optional<Rows> rows;
        QStringList expected;
        bool documentFinishing;
    } cases[] = {
        {rowsOf({u"9"_s, u"10"_s}), {u"Auto"_s, u"Stackertray"_s, u"Stackertray2"_s, u"Autochange"_s}, false},
        {rowsOf({u"10"_s, u"9"_s}), {u"Auto"_s, u"Stackertray2"_s, u"Stackertray"_s}, false},
        {rowsOf({u"1"_s, u"7"_s}), {u"Auto"_s}, false},
        {rowsOf({u"16"_s}), {u"Auto"_s, u"Documentfinishing"_s}, true},
        {rowsOf({u"9"_s, u"10"_s, u"10"_s, u"9"_s}),
         {u"Auto"_s, u"Stackertray"_s, u"Stackertray2"_s, u"Autochange"_s},
         false},
        {rowsOf({u"3"_s, u"17"_s, u"5"_s}),
         {u"Auto"_s, u"J4finishertoptray"_s, u"BypassTransport"_s, u"Stackertoptray2"_s},
         false},
        {Rows{{}, {QString(), u"Type"_s}, {u"16"_s}}, {u"Auto"_s, u"Documentfinishing"_s}, true},
        {std::nullopt, {u"Auto"_s}, false},
    };
    for (const Case& c : cases) {
        Entries entries;
        IOTOptionUpdater::getOutputTrayArray(entries, c.rows);
        EXPECT_EQ(keywords(entries), c.expected);
        // The finishing check looks at the entries just built, not at the rows, so it has to
        // follow getOutputTrayArray.
        EXPECT_EQ(IOTOptionUpdater::isDocumentfinishing(entries), c.documentFinishing);
    }
    EXPECT_FALSE(IOTOptionUpdater::isDocumentfinishing({}));
}

TEST(IOTOptionUpdaterRows, InputSlotsFromFeederRows)
{
    const std::optional<QStringList> none;
    // The order is leading identifiers, tray 1, feeder rows, trailing identifiers. Tray 1 is put
    // in only if neither the leading identifiers nor the rows bring it: rows 2 and 7 after leading
    // 0 and 5 give 0, 5, 1, 2, 7, whereas rows 2 and 1 after 0 keep their order. Identifiers
    // without a table entry vanish, which is also how row 9 is lost when no interposer is offered.
    struct Case {
        const char* name;
        std::optional<Rows> rows;
        std::optional<QStringList> pre;
        std::optional<QStringList> suff;
        bool isInputSlot;
        bool interposer;
        QStringList expected;
    } cases[] = {
        {"tray 1 inserted",
         rowsOf({u"2"_s, u"7"_s}),
         QStringList{u"0"_s, u"5"_s},
         none,
         true,
         false,
         {u"AutoSelect"_s, u"Manual"_s, u"Tray1"_s, u"Tray2"_s, u"Tray6"_s}},
        {"tray 1 among the rows",
         rowsOf({u"2"_s, u"1"_s}),
         QStringList{u"0"_s},
         none,
         false,
         false,
         {u"TrayAuto"_s, u"Tray2"_s, u"Tray1"_s}},
        {"trailing identifiers",
         rowsOf({u"11"_s}),
         none,
         QStringList{u"20"_s, u"27"_s},
         false,
         false,
         {u"Tray1"_s, u"Tray8"_s, u"TrayJobSameTray"_s, u"TraySystemSetting"_s}},
        {"interposer offered",
         rowsOf({u"9"_s, u"12"_s}),
         none,
         QStringList{u"25"_s},
         true,
         true,
         {u"Tray1"_s, u"TrayInterposer"_s, u"Tray9"_s, u"TrayStk"_s}},
        {"no interposer", rowsOf({u"9"_s, u"12"_s}), none, none, true, false, {u"Tray1"_s, u"Tray9"_s}},
        {"a leading tray 1 and a feeder row 1",
         rowsOf({u"1"_s, u"2"_s}),
         QStringList{u"1"_s},
         none,
         true,
         false,
         {u"Tray1"_s, u"Tray2"_s}},
        {"unknown and short rows",
         Rows{{u"6"_s}, {}, {u"99"_s, u"Number"_s}, {u"3"_s}},
         QStringList{u"42"_s},
         none,
         true,
         false,
         {u"Tray1"_s, u"Tray3"_s}},
        {"no rows",
         std::nullopt,
         QStringList{u"5"_s},
         QStringList{u"0"_s},
         false,
         false,
         {u"TrayMSI"_s, u"Tray1"_s, u"TrayAuto"_s}},
    };
    for (const Case& c : cases) {
        Entries entries;
        IOTOptionUpdater::getInputSlotArray(entries, c.rows, c.pre, c.suff, c.isInputSlot, c.interposer);
        EXPECT_EQ(keywords(entries), c.expected) << c.name;
    }
    Entries entries;
    // The last argument is left to its default here. Feeder row 5 takes its own place after the
    // inserted tray 1 and gets the tray keyword for manual feeding.
    IOTOptionUpdater::getInputSlotArray(entries, rowsOf({u"5"_s}), QStringList{u"0"_s}, none, false);
    EXPECT_EQ(keywords(entries), (QStringList{u"TrayAuto"_s, u"Tray1"_s, u"TrayMSI"_s}))
        << "without the flag the inputSlots take the tray keywords";
    EXPECT_EQ(entries.first().first, u"自動選択"_s);
}

TEST(IOTOptionUpdaterRows, DeviceRowsToDictionary)
{
    // A row counts only with exactly two elements, neither of them null, and is turned round:
    // {"true", "zFold"} is stored as zFold = "true". An empty string is not null and is kept. When
    // a key repeats, the later row replaces the earlier value.
    struct Case {
        const char* name;
        Rows rows;
        DeviceDict expected;
    } cases[] = {
        {"pairs",
         {{u"true"_s, u"zFold"_s}, {u"false"_s, u"triFoldC"_s}},
         {{u"zFold"_s, u"true"_s}, {u"triFoldC"_s, u"false"_s}}},
        {"short and long rows", {{u"true"_s}, {}, {u"true"_s, u"zFold"_s, u"extra"_s}}, {}},
        {"null elements", {{QString(), u"zFold"_s}, {u"true"_s, QString()}}, {}},
        {"a later row wins", {{u"true"_s, u"zFold"_s}, {u"false"_s, u"zFold"_s}}, {{u"zFold"_s, u"false"_s}}},
        {"empty strings count", {{u""_s, u""_s}}, {{u""_s, u""_s}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOTOptionUpdater::convertArrayToDict(c.rows), c.expected) << c.name;
    // Missing rows stay missing instead of becoming an empty dictionary, so callers can tell "no
    // answer" from "no capabilities".
    EXPECT_EQ(IOTOptionUpdater::convertArrayToDict(std::nullopt), std::nullopt);
}

TEST(IOTOptionUpdaterRows, CapabilitiesAreExactlyTrue)
{
    // One key of the group with the exact text "true" is enough. "True" and "1" do not count, and
    // an empty key list, an empty dictionary or a missing one gives false.
    struct Case {
        std::optional<DeviceDict> dict;
        QStringList keys;
        bool enabled;
    } cases[] = {
        {DeviceDict{{u"singleTop"_s, u"true"_s}}, {u"singleTop"_s, u"singleBottom"_s}, true},
        {DeviceDict{{u"singleBottom"_s, u"true"_s}}, {u"singleTop"_s, u"singleBottom"_s}, true},
        {DeviceDict{{u"singleTop"_s, u"True"_s}}, {u"singleTop"_s}, false},
        {DeviceDict{{u"singleTop"_s, u"1"_s}}, {u"singleTop"_s}, false},
        {DeviceDict{{u"singleTop"_s, u"true"_s}}, {}, false},
        {DeviceDict{}, {u"singleTop"_s}, false},
        {std::nullopt, {u"singleTop"_s}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IOTOptionUpdater::isEnableWithDict(c.dict, c.keys), c.enabled);
    // The two checks read different keys: stapling needs saddleFoldStaple, folding needs
    // saddleFoldNoStaple, and the staple key alone does not satisfy the fold check.
    EXPECT_TRUE(IOTOptionUpdater::hasStapleForZelkWithDevice(DeviceDict{{u"saddleFoldStaple"_s, u"true"_s}}));
    EXPECT_FALSE(IOTOptionUpdater::hasStapleForZelkWithDevice(DeviceDict{{u"saddleFoldStaple"_s, u"True"_s}}));
    EXPECT_FALSE(IOTOptionUpdater::hasStapleForZelkWithDevice(std::nullopt));
    EXPECT_TRUE(IOTOptionUpdater::isFoldForZelk(DeviceDict{{u"saddleFoldNoStaple"_s, u"true"_s}}));
    EXPECT_FALSE(IOTOptionUpdater::isFoldForZelk(DeviceDict{{u"saddleFoldStaple"_s, u"true"_s}}));
    EXPECT_FALSE(IOTOptionUpdater::isFoldForZelk(DeviceDict{}));
}

TEST(IOTOptionUpdaterRows, UnsupportedChoicesInTableOrder)
{
    KeyGroups keys, choices;
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keys, choices);
    // Groups 0 and 2 are supported through singleTop and saddleFoldStaple. "True" does not make
    // quadStitch a capability, so it rescues no group.
    const DeviceDict device{
        {u"singleTop"_s, u"true"_s}, {u"saddleFoldStaple"_s, u"true"_s}, {u"quadStitch"_s, u"True"_s}};
    // The lists of groups 1, 3 and 4 are joined in table order, whatever the order of the device's
    // keys.
    EXPECT_EQ(IOTOptionUpdater::unsupportedChoices(device, keys, choices),
              choices.at(1) + choices.at(3) + choices.at(4));
    // A group without a choice list at its index takes nothing away.
    EXPECT_EQ(IOTOptionUpdater::unsupportedChoices(device, keys, choices.mid(0, 2)), choices.at(1));
}

// ---- controls: the Sample's finishing pop-ups ----

class IOTOptionUpdaterControls : public SamplePaneTest {
protected:
    // Collects the value of each item by selecting the items one after another and asking the
    // view, then puts the selection back, so it can be called before and after an update.
    QStringList offered(OrvalPluginQORAUI* view)
    {
        QStringList values;
        QComboBox* popup = view->popupButtonWidget();
        const int selected = popup->currentIndex();
        for (int i = 0; i < popup->count(); ++i) {
            // With signals blocked, stepping through the items does not look like a user's choice
            // to whatever listens to the pop-up. The blocker lasts for one pass of the loop, so
            // the restoring step below needs its own.
            const QSignalBlocker blocker(popup);
            popup->setCurrentIndex(i);
            values << view->getStringValue();
        }
        const QSignalBlocker blocker(popup);
        popup->setCurrentIndex(selected);
        // The result is dropped on purpose: the view was last read with the final item selected,
        // so it is read once more with the original selection in place.
        view->getStringValue();
        return values;
    }
    OrvalPluginQORAUI* finishing(const QString& name) { return control(name, u"Generic"_s); }
};

TEST_F(IOTOptionUpdaterControls, CapabilitiesShowHideAndTrimThePopups)
{
    using Fill = void (*)(KeyGroups&, KeyGroups&);
    // "shown" is both the expected return value and the visibility. "offered" is used only for a
    // control that stays shown; a hidden one is compared with the choices it had before.
    struct Case {
        const char* name;
        QString control;
        Fill fill;
        DeviceDict device;
        bool shown;
        QStringList offered;
    } cases[] = {
        {"staple true",
         u"Staple"_s,
         &IOTOptionUpdater::getStapleOptionsWithKeyDevices,
         {{u"saddleFoldStaple"_s, u"true"_s}},
         true,
         {u"None"_s, u"Saddle"_s}},
        {"staple True",
         u"Staple"_s,
         &IOTOptionUpdater::getStapleOptionsWithKeyDevices,
         {{u"saddleFoldStaple"_s, u"True"_s}},
         false,
         {u"None"_s, u"TopLeftCorner"_s, u"Saddle"_s}},
        {"no fold capability",
         u"Fold"_s,
         &IOTOptionUpdater::getFoldOptionsWithKeyDevices,
         {{u"creaserFoldAbility"_s, u"true"_s}},
         false,
         {}},
        {"fold without Z",
         u"Fold"_s,
         &IOTOptionUpdater::getFoldOptionsWithKeyDevices,
         {{u"saddleFoldNoStaple"_s, u"true"_s}, {u"triFoldC"_s, u"true"_s}},
         true,
         {u"None"_s, u"BifoldInside"_s, u"BifoldOutside"_s, u"Bifold"_s, u"C_TrifoldInside"_s, u"C_TrifoldOutside"_s}},
        {"crease Custom",
         u"CreaseMode"_s,
         &IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices,
         {{u"specifiedPositionCreaseAbility"_s, u"true"_s}},
         true,
         {u"None"_s, u"Custom"_s}},
    };
    for (const Case& c : cases) {
        OrvalPluginQORAUI* view = finishing(c.control);
        // Taken before the update, because a hidden control must keep its choices untrimmed.
        const QStringList all = offered(view);
        KeyGroups keys, choices;
        c.fill(keys, choices);
        // For the first case only the group of saddleFoldStaple is supported, so TopLeftCorner
        // goes and None and Saddle remain; None is not tied to a capability. Without a supported
        // group the control is hidden and false is returned.
        EXPECT_EQ(IOTOptionUpdater::updatePopupButtonComponent(view, c.device, keys, choices), c.shown) << c.name;
        // isHidden() reports the control's own state; isVisible() would also be false whenever a
        // parent window is not shown.
        EXPECT_EQ(view->isHidden(), !c.shown) << c.name;
        EXPECT_EQ(offered(view), c.shown ? c.offered : all) << c.name;
    }
}

TEST_F(IOTOptionUpdaterControls, MissingArgumentsHideTheControl)
{
    KeyGroups keys, choices;
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keys, choices);
    const DeviceDict device{{u"singleTop"_s, u"true"_s}};
    // A null view must be accepted and reported as not shown.
    EXPECT_FALSE(IOTOptionUpdater::updatePopupButtonComponent(nullptr, device, keys, choices));
    // Each case leaves out exactly one argument, so every one of them is shown to be enough to
    // hide the control.
    struct Case {
        std::optional<DeviceDict> device;
        std::optional<KeyGroups> keys;
        std::optional<KeyGroups> choices;
    } cases[] = {{std::nullopt, keys, choices}, {device, std::nullopt, choices}, {device, keys, std::nullopt}};
    for (const Case& c : cases) {
        OrvalPluginQORAUI* view = finishing(u"Staple"_s);
        EXPECT_FALSE(IOTOptionUpdater::updatePopupButtonComponent(view, c.device, c.keys, c.choices));
        EXPECT_TRUE(view->isHidden());
    }
}

TEST_F(IOTOptionUpdaterControls, RemovalKeepsAnOfferedValueElseDefaultElseFirstChoice)
{
    // The current value is kept if it survives, else the default is taken, else the first choice
    // left. Removing Bifold from a Fold control set to Bifold falls back to None; a CreaseMode
    // control that loses both Custom and None ends at SaddleFold.
    struct Case {
        const char* name;
        QString control;
        QString value;
        QStringList removed;
        QString expected;
    } cases[] = {
        {"value still offered", u"Fold"_s, u"Bifold"_s, {u"ZfoldRightBind"_s}, u"Bifold"_s},
        {"value removed: default", u"Fold"_s, u"Bifold"_s, {u"Bifold"_s, u"BifoldInside"_s}, u"None"_s},
        {"value and default removed: first left",
         u"CreaseMode"_s,
         u"Custom"_s,
         {u"None"_s, u"Custom"_s},
         u"SaddleFold"_s},
        {"nothing removed", u"OutputBin"_s, u"Toptray"_s, {}, u"Toptray"_s},
    };
    for (const Case& c : cases) {
        OrvalPluginQORAUI* view = finishing(c.control);
        view->setStringValue(c.value);
        // This overload takes the keywords to remove directly, without a device dictionary or key
        // groups.
        IOTOptionUpdater::updatePopupButtonComponent(view, c.removed);
        EXPECT_EQ(view->getStringValue(), c.expected) << c.name;
        EXPECT_TRUE(view->getUnsportValue().isNull()) << c.name << ": no removed choice is kept to be sent";
        // Only the first removed keyword is looked up. With nothing removed, "-" takes its place,
        // which is no choice of these pop-ups, so the check holds.
        EXPECT_FALSE(offered(view).contains(c.removed.value(0, u"-"_s))) << c.name;
    }
    IOTOptionUpdater::updatePopupButtonComponent(nullptr, {u"None"_s});
}

TEST_F(IOTOptionUpdaterControls, InputSlotEntriesReplaceTheChoices)
{
    Entries entries;
    // Identifiers 0, the inserted 1, then 2 and 5 give AutoSelect, Tray1, Tray2 and Manual, so the
    // values expected below are all on offer.
    IOTOptionUpdater::getInputSlotArray(entries, rowsOf({u"2"_s, u"5"_s}), QStringList{u"0"_s}, std::nullopt, true,
                                        false);
    struct Case {
        const char* name;
        std::optional<Platform::PlistDict> printOption;
        QString before;
        QString expected;
    } cases[] = {
        {"the print option's value", Platform::PlistDict{{u"VKInputSlot"_s, Platform::PlistValue(u"Tray2"_s)}},
         u"Manual"_s, u"Tray2"_s},
        {"the value it had", std::nullopt, u"Manual"_s, u"Manual"_s},
    };
    for (const Case& c : cases) {
        OrvalPluginQORAUI* view = finishing(u"VKInputSlot"_s);
        view->setStringValue(c.before);
        // The print option is set on the class, not on the view, and before the update that reads
        // it. Passing nullopt in the second case clears the first case's Tray2, which would
        // otherwise win over Manual.
        OrvalPluginQORAUI::setUpdateWithPrintOption(c.printOption);
        IOTOptionUpdater::updateInputSlotQORAUI(view, entries);
        // Reading the items restores the selection, so the value checked next is still the one the
        // update chose.
        EXPECT_EQ(offered(view), keywords(entries)) << c.name;
        EXPECT_EQ(view->getStringValue(), c.expected) << c.name;
    }
    IOTOptionUpdater::updateInputSlotQORAUI(nullptr, entries);
}

TEST_F(IOTOptionUpdaterControls, JapaneseLabelsAreTitleKeys)
{
    // The directory holds the bundle and is removed at the end of the scope, so it has to live as
    // long as titles are looked up.
    QTemporaryDir dir;
    const QString resources = dir.path() + u"/Pane.bundle/Contents/Resources/en.lproj"_s;
    ASSERT_TRUE(QDir().mkpath(resources));
    // The Japanese labels serve as keys of the strings table. Tray 2 is left out on purpose, to
    // see what a label without an entry shows.
    const Platform::PlistDict table{{u"トレイ1"_s, Platform::PlistValue(u"Tray one"_s)},
                                    {u"自動選択"_s, Platform::PlistValue(u"Automatic"_s)}};
    ASSERT_TRUE(Platform::PropertyList::writeFile(resources + u"/UI.strings"_s, Platform::PlistValue(table)));
    OrvalPluginQORAUI* view = finishing(u"VKInputSlot"_s);
    // The bundle has to be set before the update, which fills the pop-up with the titles.
    view->setBundle(Platform::Bundle(dir.path() + u"/Pane.bundle"_s));
    Entries entries;
    IOTOptionUpdater::getInputSlotArray(entries, rowsOf({u"2"_s}), QStringList{u"0"_s}, std::nullopt, true, false);
    IOTOptionUpdater::updateInputSlotQORAUI(view, entries);
    QComboBox* popup = view->popupButtonWidget();
    // The entries are 0, the inserted tray 1 and 2. A wrong count stops the test before items that
    // do not exist are read.
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(0), u"Automatic"_s);
    EXPECT_EQ(popup->itemText(1), u"Tray one"_s);
    EXPECT_EQ(popup->itemText(2), u"トレイ2"_s) << "a label without a translation shows as it stands";
}

} // namespace
