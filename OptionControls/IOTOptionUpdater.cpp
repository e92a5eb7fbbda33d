// The tray and finisher tables and the operations on the server's rows; no widget is touched here.
#include "OptionControls/IOTOptionUpdater.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Entry = IOTOptionUpdater::Entry;
using KeyGroups = IOTOptionUpdater::KeyGroups;

// Keeps a group's capability keys beside its choices, so that fill writes both lists with equal
// length and matching indexes.
struct CapabilityRow {
    QStringList keys;
    QStringList choices;
};

// Both lists are cleared first, so whatever the caller had in them is lost.
void fill(const QList<CapabilityRow>& table, KeyGroups& keyDevices, KeyGroups& keyOptions)
{
    keyDevices.clear();
    keyOptions.clear();
    for (const CapabilityRow& row : table) {
        keyDevices << row.keys;
        keyOptions << row.choices;
    }
}

// Appends the entry unless the list offers its keyword already: a pop-up shows each choice once.
void appendOnce(IOTOptionUpdater::Entries& entries, const IOTOptionUpdater::EntryTable& table, const QString& id)
{
    // An identifier the table does not know is dropped silently.
    const auto found = table.constFind(id);
    if (found == table.cend())
        return;
    // Duplicates are judged by keyword, not by label or identifier, so entries already in the
    // caller's list count too.
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.second == found->second)
            return;
    }
    entries << *found;
}

// An empty row gives a null string, which is no key in the tables of this class, so such a row
// adds nothing.
QString firstElement(const QStringList& row)
{
    return row.isEmpty() ? QString() : row.first();
}

} // namespace

// ---- tables ----

void IOTOptionUpdater::getOutputTrayDict(EntryTable& dict)
{
    // The map is not cleared: an entry under the same identifier is replaced and others stay. QMap
    // sorts these keys as text, "12" before "2", so the order of choices comes from
    // getOutputTrayArray and not from this table.
    dict.insert(u"2"_s, {u"自動選択"_s, u"Auto"_s});
    dict.insert(u"5"_s, {u"Top Tray"_s, u"Toptray"_s});
    dict.insert(u"6"_s, {u"スタッカートレイ"_s, u"Stackertray"_s});
    dict.insert(u"8"_s, {u"スタッカートレイ2"_s, u"Stackertray2"_s});
    dict.insert(u"9"_s, {u"スタッカートレイ(自動切替え)"_s, u"Autochange"_s});
    dict.insert(u"12"_s, {u"外部フィニッシャー"_s, u"Documentfinishing"_s});
    dict.insert(u"13"_s, {u"スタッカー排出トレイ"_s, u"Stackertoptray"_s});
    dict.insert(u"14"_s, {u"フィニッシャートレイ"_s, u"J4finishertray"_s});
    dict.insert(u"15"_s, {u"フィニッシャー排出トレイ"_s, u"J4finishertoptray"_s});
    dict.insert(u"16"_s, {u"スタッカー排出トレイ2"_s, u"Stackertoptray2"_s});
    dict.insert(u"26"_s, {u"バイパストランスポート"_s, u"BypassTransport"_s});
    dict.insert(u"24"_s, {u"BIN"_s, u"Bin"_s});
    dict.insert(u"25"_s, {u"PDL設定に従う"_s, u"Pdl"_s});
}

// Maps a stacker row's destination type to an identifier of getOutputTrayDict. The two numberings
// overlap without agreeing: type "9" is tray "6", while tray "9" is the automatic change, and type
// "6" is tray "14". A type must therefore pass through this map before it is looked up as a tray.
void IOTOptionUpdater::getDstTypeMap(QMap<QString, QString>& map)
{
    map.insert(u"9"_s, u"6"_s);
    map.insert(u"10"_s, u"8"_s);
    map.insert(u"16"_s, u"12"_s);
    map.insert(u"4"_s, u"13"_s);
    map.insert(u"6"_s, u"14"_s);
    map.insert(u"3"_s, u"15"_s);
    map.insert(u"5"_s, u"16"_s);
    map.insert(u"17"_s, u"26"_s);
}

// isInputSlot changes the keywords of two identifiers only, "0" and "5"; the labels and all other
// entries are the same for both uses.
void IOTOptionUpdater::getInputSlotDict(EntryTable& dict, bool isInputSlot, bool hasTrayInterposer)
{
    // The server numbers the bypass tray 5, so trays 6 to 9 are 7, 8, 11 and 12.
    dict.insert(u"0"_s, {u"自動選択"_s, isInputSlot ? u"AutoSelect"_s : u"TrayAuto"_s});
    dict.insert(u"5"_s, {u"手差しトレイ"_s, isInputSlot ? u"Manual"_s : u"TrayMSI"_s});
    dict.insert(u"1"_s, {u"トレイ1"_s, u"Tray1"_s});
    dict.insert(u"2"_s, {u"トレイ2"_s, u"Tray2"_s});
    dict.insert(u"3"_s, {u"トレイ3"_s, u"Tray3"_s});
    dict.insert(u"4"_s, {u"トレイ4"_s, u"Tray4"_s});
    dict.insert(u"7"_s, {u"トレイ6"_s, u"Tray6"_s});
    dict.insert(u"8"_s, {u"トレイ7"_s, u"Tray7"_s});
    dict.insert(u"11"_s, {u"トレイ8"_s, u"Tray8"_s});
    dict.insert(u"12"_s, {u"トレイ9"_s, u"Tray9"_s});
    dict.insert(u"14"_s, {u"トレイA1_1"_s, u"TrayA1_1"_s});
    dict.insert(u"15"_s, {u"トレイA1_2"_s, u"TrayA1_2"_s});
    dict.insert(u"16"_s, {u"トレイA2_1"_s, u"TrayA2_1"_s});
    dict.insert(u"17"_s, {u"トレイA2_2"_s, u"TrayA2_2"_s});
    // Without the interposer, identifier "9" is absent from the table, so appendOnce drops it even
    // when a feeder row or the caller's own identifiers name it.
    if (hasTrayInterposer)
        dict.insert(u"9"_s, {u"インターポーザー"_s, u"TrayInterposer"_s});
    dict.insert(u"20"_s, {u"ジョブ設定を使用"_s, u"TrayJobSameTray"_s});
    dict.insert(u"25"_s, {u"メディア"_s, u"TrayStk"_s});
    dict.insert(u"27"_s, {u"システム設定に従う"_s, u"TraySystemSetting"_s});
}

// The keys of a group are alternatives: a device with only "singleTop" set to "true" keeps all
// five corner choices, those for the bottom corners included. The corner group goes only when
// "singleBottom" is not "true" either.
void IOTOptionUpdater::getStapleOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions)
{
    fill(
        {{{u"singleTop"_s, u"singleBottom"_s},
          {u"TopLeftCorner"_s, u"TopRightCorner"_s, u"BottomLeftCorner"_s, u"BottomRightCorner"_s, u"MixSizeCorner"_s}},
         {{u"doubleStitch"_s}, {u"TopEdge"_s, u"BottomEdge"_s, u"LeftEdge"_s, u"RightEdge"_s, u"MixSizeEdge"_s}},
         {{u"saddleFoldStaple"_s}, {u"SaddleInside"_s, u"SaddleOutside"_s, u"Saddle"_s}},
         {{u"singleStitch"_s}, {u"TopCenter"_s, u"BottomCenter"_s, u"LeftCenter"_s, u"RightCenter"_s}},
         {{u"quadStitch"_s}, {u"TopEdge4"_s, u"BottomEdge4"_s, u"LeftEdge4"_s, u"RightEdge4"_s}}},
        keyDevices, keyOptions);
}

// Keys that lead to the same choices share a group. Either two-hole key keeps the two-hole
// choices, and any one of the four coil and letter keys keeps the "Multi" ones. Splitting such a
// group would let one missing key remove choices that another key supports.
void IOTOptionUpdater::getPunchOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions)
{
    fill(
        {{{u"doublePunch"_s, u"usDoublePunch"_s},
          {u"LeftHoles2"_s, u"RightHoles2"_s, u"TopHoles2"_s, u"BottomHoles2"_s, u"MixSizeHoles2"_s}},
         {{u"triplePunch"_s},
          {u"LeftHoles3"_s, u"RightHoles3"_s, u"TopHoles3"_s, u"BottomHoles3"_s, u"MixSizeHoles3"_s}},
         {{u"quadPunch"_s}, {u"LeftHoles4"_s, u"RightHoles4"_s, u"TopHoles4"_s, u"BottomHoles4"_s, u"MixSizeHoles4"_s}},
         {{u"a4CoilPunch"_s, u"letterPunch"_s, u"isoCoilPunch"_s, u"ansiCoilPunch"_s},
          {u"LeftHolesMulti"_s, u"RightHolesMulti"_s, u"TopHolesMulti"_s, u"BottomHolesMulti"_s}}},
        keyDevices, keyOptions);
}

// "saddleFoldNoStaple" is a separate key from the staple table's "saddleFoldStaple", so a device
// can offer the plain fold without the stapled one, or the reverse.
void IOTOptionUpdater::getFoldOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions)
{
    // The Z fold's group also takes the empty keyword away.
    fill({{{u"saddleFoldNoStaple"_s}, {u"BifoldInside"_s, u"BifoldOutside"_s, u"Bifold"_s}},
          {{u"zFold"_s}, {u"ZfoldRightBind"_s, u"ZfoldLeftBind"_s, u"MixSizeZfold"_s, u""_s}},
          {{u"triFoldC"_s}, {u"C_TrifoldInside"_s, u"C_TrifoldOutside"_s}},
          {{u"triFoldZ"_s}, {u"Z_TrifoldInside"_s, u"Z_TrifoldOutside"_s}}},
         keyDevices, keyOptions);
}

// One key decides over all ten folds, while "Custom" depends on its own key. The spelling differs
// from the fold table, "ZFoldRightBind" here and "ZfoldRightBind" there, so keywords cannot be
// copied from one table to the other.
void IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions)
{
    fill({{{u"creaserFoldAbility"_s},
           {u"SaddleFold"_s, u"CTriFold"_s, u"ZTriFold"_s, u"ZFoldRightBind"_s, u"ZFoldLeftBind"_s, u"DoubleGateFold"_s,
            u"ParallelFold"_s, u"3LineAccordionFold"_s, u"4LineAccordionFold"_s, u"5LineAccordionFold"_s}},
          {{u"specifiedPositionCreaseAbility"_s}, {u"Custom"_s}}},
         keyDevices, keyOptions);
}

// ---- rows ----

void IOTOptionUpdater::getOutputTrayArray(Entries& entries, const std::optional<Rows>& input)
{
    // Entries are appended to whatever the caller's list holds. Auto is added before the input is
    // checked, so it is offered even when there are no rows.
    EntryTable trays;
    getOutputTrayDict(trays);
    QMap<QString, QString> trayOfType;
    getDstTypeMap(trayOfType);
    appendOnce(entries, trays, u"2"_s);
    if (!input)
        return;
    // Remembers a type "9" row across the loop, which makes the row order matter. Types "9", "10"
    // give Auto, Stackertray, Stackertray2, Autochange; types "10", "9" give the same two stackers
    // in reverse order and no Autochange.
    bool hadStacker = false;
    for (const QStringList& row : *input) {
        const QString type = firstElement(row);
        if (const auto tray = trayOfType.constFind(type); tray != trayOfType.cend())
            appendOnce(entries, trays, *tray);
        // The "9" compared here is a destination type, while the "9" appended below is a tray
        // identifier; they only look alike.
        if (type == u"9"_s)
            hadStacker = true;
        else if (type == u"10"_s && hadStacker)
            appendOnce(entries, trays, u"9"_s);
    }
}

void IOTOptionUpdater::getInputSlotArray(Entries& entries, const std::optional<Rows>& input,
                                         const std::optional<QStringList>& preKey,
                                         const std::optional<QStringList>& suffKey, bool isInputSlot,
                                         bool hasTrayInterposer)
{
    // The table is built for this call with the caller's two flags, and the identifiers of all
    // three sources are looked up in it.
    EntryTable inputSlots;
    getInputSlotDict(inputSlots, isInputSlot, hasTrayInterposer);
    for (const QString& id : preKey.value_or(QStringList()))
        appendOnce(entries, inputSlots, id);
    // Missing rows count as an empty list, so the leading identifiers, tray 1 and the trailing
    // ones are still added.
    const Rows rows = input.value_or(Rows());
    // All rows are searched before any is added, so that tray 1 keeps the place its own row gives
    // it. Rows "2", "3" give Tray1, Tray2, Tray3, but rows "2", "1" give Tray2, Tray1, provided
    // the leading identifiers name none of them.
    const bool namesTray1 =
        std::any_of(rows.cbegin(), rows.cend(), [](const QStringList& row) { return firstElement(row) == u"1"_s; });
    if (!namesTray1)
        appendOnce(entries, inputSlots, u"1"_s);
    for (const QStringList& row : rows)
        appendOnce(entries, inputSlots, firstElement(row));
    // Coming last, an identifier that was already added keeps its earlier place and is not moved
    // to the end.
    for (const QString& id : suffKey.value_or(QStringList()))
        appendOnce(entries, inputSlots, id);
}

// Fixes isInputSlot to false, so automatic and bypass get "TrayAuto" and "TrayMSI". The overloads
// differ only in the number of trailing flags: a single bool here means the interposer.
void IOTOptionUpdater::getInputSlotArray(Entries& entries, const std::optional<Rows>& input,
                                         const std::optional<QStringList>& preKey,
                                         const std::optional<QStringList>& suffKey, bool hasTrayInterposer)
{
    getInputSlotArray(entries, input, preKey, suffKey, false, hasTrayInterposer);
}

// Looks for the keyword of tray "12", which getOutputTrayArray adds for a row of destination type
// "16".
bool IOTOptionUpdater::isDocumentfinishing(const Entries& entries)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [](const Entry& entry) { return entry.second == u"Documentfinishing"_s; });
}

std::optional<IOTOptionUpdater::DeviceDict> IOTOptionUpdater::convertArrayToDict(const std::optional<Rows>& rows)
{
    // Missing rows stay distinct from an empty list, which gives an empty dictionary; neither
    // enables a capability.
    if (!rows)
        return std::nullopt;
    DeviceDict dict;
    for (const QStringList& row : *rows) {
        // The row order is value first, so {"true", "zFold"} is stored as "zFold" with the value
        // "true". Rows of another length, or with a null element, are skipped before the elements
        // are used.
        if (row.size() == 2 && !row.at(0).isNull() && !row.at(1).isNull())
            dict.insert(row.at(1), row.at(0));
    }
    return dict;
}

// One key with the value "true" is enough. A key the device does not list yields a null string and
// so counts as absent, as does "True" with a capital, and an empty key list answers false.
bool IOTOptionUpdater::isEnableWithDict(const std::optional<DeviceDict>& dict, const QStringList& keyArray)
{
    if (!dict)
        return false;
    return std::any_of(keyArray.cbegin(), keyArray.cend(),
                       [&dict](const QString& key) { return dict->value(key) == u"true"_s; });
}

bool IOTOptionUpdater::hasStapleForZelkWithDevice(const std::optional<DeviceDict>& dict)
{
    return isEnableWithDict(dict, {u"saddleFoldStaple"_s});
}

bool IOTOptionUpdater::isFoldForZelk(const std::optional<DeviceDict>& dict)
{
    return isEnableWithDict(dict, {u"saddleFoldNoStaple"_s});
}

// For the punch table and a device with only "quadPunch" set to "true", the two-hole, three-hole
// and "Multi" keywords are returned and the four-hole ones stay. A keyword placed in two groups
// would be removed as soon as one of them is unsupported, so groups must not share keywords.
QStringList IOTOptionUpdater::unsupportedChoices(const DeviceDict& dict, const KeyGroups& keyDevices,
                                                 const KeyGroups& keyOptions)
{
    QStringList removed;
    for (qsizetype i = 0; i < keyDevices.size(); ++i) {
        // The lists come from the caller and may differ in length; a key group without a choice
        // list at its index removes nothing.
        if (!isEnableWithDict(dict, keyDevices.at(i)) && i < keyOptions.size())
            removed << keyOptions.at(i);
    }
    return removed;
}
