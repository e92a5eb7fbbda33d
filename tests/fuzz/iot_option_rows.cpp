// Reads arbitrary bytes as the server's device rows (one row a line, elements split at tabs, a lone
// NUL standing for a value that is no string) and takes them through the tray and device operations.
#include "FuzzSupport.h"
#include "OptionControls/IOTOptionUpdater.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IOTOptionUpdater::Rows rows;
    for (const QByteArray& line : FuzzSupport::bytes(data, size).split('\n')) {
        QStringList row;
        for (const QByteArray& element : line.split('\t'))
            row << (element == QByteArray(1, '\0') ? QString() : QString::fromUtf8(element));
        rows << row;
    }
    IOTOptionUpdater::Entries entries;
    IOTOptionUpdater::getOutputTrayArray(entries, rows);
    IOTOptionUpdater::getInputSlotArray(entries, rows, rows.value(0), rows.value(1), true, true);
    (void)IOTOptionUpdater::isDocumentfinishing(entries);
    const std::optional<IOTOptionUpdater::DeviceDict> device = IOTOptionUpdater::convertArrayToDict(rows);
    IOTOptionUpdater::KeyGroups keys, choices;
    IOTOptionUpdater::getStapleOptionsWithKeyDevices(keys, choices);
    (void)IOTOptionUpdater::unsupportedChoices(device.value_or(IOTOptionUpdater::DeviceDict()), keys, choices);
    return 0;
}
