#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class OrvalPluginQORAUI;

// The tray and finisher choice lists the option panes offer: fixed tables of tray identifiers
// (the print server's numbering) with their labels and PPD choice keywords, fixed tables tying the
// devices' capabilities to choice keywords, and the operations that turn the server's device rows
// into choice lists and apply them to a pop-up control. Labels are title keys the pop-up looks up
// in its string table; keywords are the values it takes.
//
// Nothing here keeps state. A missing argument (nullopt, null pointer) adds nothing or answers
// false; a row without the element an operation reads adds or matches nothing, and a null string
// in a row stands for a value that is no string.
class IOTOptionUpdater {
public:
    // [label, keyword], as a pop-up's replacement list takes it.
    using Entry = std::pair<QString, QString>;
    using Entries = QList<Entry>;
    using EntryTable = QMap<QString, Entry>;
    // The server's rows, each [value, key].
    using Rows = QList<QStringList>;
    // Capability key to value; a capability is present when its value is exactly "true".
    using DeviceDict = QMap<QString, QString>;
    // A capability table: groups of capability keys and, at the same index, the choice keywords
    // the group makes possible.
    using KeyGroups = QList<QStringList>;

    IOTOptionUpdater() = delete;

    // ---- tables (widget-free) ----

    static void getOutputTrayDict(EntryTable& dict);
    static void getDstTypeMap(QMap<QString, QString>& map);
    static void getInputSlotDict(EntryTable& dict, bool isInputSlot, bool hasTrayInterposer);
    static void getStapleOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions);
    static void getPunchOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions);
    static void getFoldOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions);
    static void getCreaseModeOptionsWithKeyDevices(KeyGroups& keyDevices, KeyGroups& keyOptions);

    // ---- rows (widget-free) ----

    // Auto first, then the output tray of each stacker row's destination type; a stacker type "10"
    // after a type "9" brings the automatic change between the two right after it. An entry the
    // list already holds is not taken again.
    static void getOutputTrayArray(Entries& entries, const std::optional<Rows>& input);
    // The leading identifiers, tray 1 unless a feeder row names it, the feeder rows, then the
    // trailing identifiers; an entry the list already holds is not taken again.
    static void getInputSlotArray(Entries& entries, const std::optional<Rows>& input,
                                  const std::optional<QStringList>& preKey, const std::optional<QStringList>& suffKey,
                                  bool isInputSlot, bool hasTrayInterposer);
    static void getInputSlotArray(Entries& entries, const std::optional<Rows>& input,
                                  const std::optional<QStringList>& preKey, const std::optional<QStringList>& suffKey,
                                  bool hasTrayInterposer);
    static bool isDocumentfinishing(const Entries& entries);
    // Key (element 1) to value (element 0) of every row of exactly two strings; a later row wins.
    static std::optional<DeviceDict> convertArrayToDict(const std::optional<Rows>& rows);
    static bool isEnableWithDict(const std::optional<DeviceDict>& dict, const QStringList& keyArray);
    static bool hasStapleForZelkWithDevice(const std::optional<DeviceDict>& dict);
    static bool isFoldForZelk(const std::optional<DeviceDict>& dict);
    // The choice keywords of every group the device does not support, in table order.
    static QStringList unsupportedChoices(const DeviceDict& dict, const KeyGroups& keyDevices,
                                          const KeyGroups& keyOptions);

    // ---- controls ----

    // Shows the control when the device supports some group and removes the choices of the
    // others; hides it otherwise. Answers whether some group is supported.
    static bool updatePopupButtonComponent(OrvalPluginQORAUI* control, const std::optional<DeviceDict>& deviceDict,
                                           const std::optional<KeyGroups>& keyDevices,
                                           const std::optional<KeyGroups>& keyOptions);
    // Removes the choices; the control keeps its value when it is still offered, else it goes to
    // its default, or to its first remaining choice when the default went too (a removed value
    // would be sent for a finisher the device lacks).
    static void updatePopupButtonComponent(OrvalPluginQORAUI* control, const QStringList& removeItems);
    // The entries become the control's choices; it takes the print option's value, else the one it
    // had, else its default.
    static void updateInputSlotQORAUI(OrvalPluginQORAUI* control, const Entries& array);
};
