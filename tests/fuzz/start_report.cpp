// Start reports of a started application copy: whatever it writes is read as a report or
// refused, and a report reads back from its own line.
#include "FuzzSupport.h"
#include "Platform/StartReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Platform::StartReport;
    const std::optional<StartReport> report = StartReport::fromLine(FuzzSupport::bytes(data, size));
    if (!report)
        return 0;
    const QByteArray line = report->toLine();
    if (line.size() > StartReport::kMaxBytes || StartReport::fromLine(line) != report)
        __builtin_trap();
    return 0;
}
