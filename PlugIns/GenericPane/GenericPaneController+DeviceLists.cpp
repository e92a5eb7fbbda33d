// The option controls whose choices come from the print server's device rows: the input slots
// from its feeders, the output trays from its stackers, the finishers from its capabilities.
#include "GenericPaneController.h"

#include "OptionControls/IOTOptionUpdater.h"
#include "OptionControls/OrvalPluginQORAUI.h"

using Kind = GenericPaneLayout::DeviceList::Kind;

namespace {

using Query = void (PanePlugInMgr::*)(ServerListWorker::Handler);

// The member pointer also identifies a host list: fillFromDeviceRowsLater compares these pointers
// to ask each list once, and fillFromDeviceRows to find the controls an answer is for. Staple,
// punch, fold and crease therefore share one query and one set of rows.
Query queryOf(Kind kind)
{
    switch (kind) {
    case Kind::InputSlot:
        return &PanePlugInMgr::getFeederInfoListInBackground;
    case Kind::OutputTray:
        return &PanePlugInMgr::getStackerInfoListInBackground;
    case Kind::Staple:
    case Kind::Punch:
    case Kind::Fold:
    case Kind::Crease:
        break;
    }
    return &PanePlugInMgr::getDeviceListInBackground;
}

// The capability table of a finisher's list; nullptr for a tray list.
using CapabilityTable = void (*)(IOTOptionUpdater::KeyGroups&, IOTOptionUpdater::KeyGroups&);
CapabilityTable capabilityTableOf(Kind kind)
{
    switch (kind) {
    case Kind::Staple:
        return &IOTOptionUpdater::getStapleOptionsWithKeyDevices;
    case Kind::Punch:
        return &IOTOptionUpdater::getPunchOptionsWithKeyDevices;
    case Kind::Fold:
        return &IOTOptionUpdater::getFoldOptionsWithKeyDevices;
    case Kind::Crease:
        return &IOTOptionUpdater::getCreaseModeOptionsWithKeyDevices;
    case Kind::InputSlot:
    case Kind::OutputTray:
        break;
    }
    return nullptr;
}

// Finishers and trays take different paths. A finisher's table first fills the device and option
// groups, which are then combined with the rows; a tray list turns the rows into entries directly.
// The layout's prefix, suffix and interposer settings go only into the input slot path.
void fill(OrvalPluginQORAUI* control, const GenericPaneLayout::DeviceList& list, const PanePlugInMgr::Rows& rows)
{
    if (const CapabilityTable table = capabilityTableOf(list.kind)) {
        IOTOptionUpdater::KeyGroups keyDevices;
        IOTOptionUpdater::KeyGroups keyOptions;
        table(keyDevices, keyOptions);
        IOTOptionUpdater::updatePopupButtonComponent(control, IOTOptionUpdater::convertArrayToDict(rows), keyDevices,
                                                     keyOptions);
        return;
    }
    IOTOptionUpdater::Entries entries;
    if (list.kind == Kind::InputSlot)
        IOTOptionUpdater::getInputSlotArray(entries, rows, list.preKey, list.suffKey, list.isInputSlot,
                                            list.hasTrayInterposer);
    else
        IOTOptionUpdater::getOutputTrayArray(entries, rows);
    IOTOptionUpdater::updateInputSlotQORAUI(control, entries);
}

} // namespace

void GenericPaneController::fillFromDeviceRowsLater()
{
    // Holds the queries already started in this call. An input slot, a staple and a punch control
    // lead to two queries: the feeder list once and the device list once, the latter serving both
    // finishers.
    QList<Query> asked;
    for (const DeviceListControl& entry : std::as_const(m_deviceListControls)) {
        const Query query = queryOf(entry.list.kind);
        if (asked.contains(query))
            continue;
        asked << query;
        // Without a destination there is nobody to ask: the controls keep the choices they have.
        askWhileShowing(query, [this, query](const std::optional<PanePlugInMgr::Rows>& rows) {
            if (rows)
                fillFromDeviceRows(query, *rows);
        });
    }
}

void GenericPaneController::fillFromDeviceRows(BackgroundQuery from, const PanePlugInMgr::Rows& rows)
{
    // The list is walked again when the rows arrive, and a control destroyed since the query
    // started reads as null here and is skipped.
    for (const DeviceListControl& entry : std::as_const(m_deviceListControls)) {
        if (entry.control && queryOf(entry.list.kind) == from)
            fill(entry.control, entry.list, rows);
    }
}
