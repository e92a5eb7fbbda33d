// Reading property lists grows linearly with the document: a dictionary of N distinct keys in XML,
// a binary document whose shared objects expand to N nodes, and a binary array of N items (next
// to libplist's own parse of the same bytes). So does the web service's reading of a reply whose
// text is split by elements.

#include "Common/WebService/PrintService/PrintService.h"
#include "Common/WebService/PrintService/PrintServiceSoap.h"
#include "Platform/PropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <algorithm>
#include <string_view>

namespace {

QByteArray xmlDictionary(qsizetype keys)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (qsizetype i = 0; i < keys; ++i)
        bytes += "\t<key>key" + QByteArray::number(i) + "</key>\n\t<integer>" + QByteArray::number(i) + "</integer>\n";
    return bytes + "</dict>\n</plist>\n";
}

// Object i is an array that refers to object i + 1 twice; the last is an integer. The tree holds
// 2^levels - 1 nodes.
QByteArray binarySharedChain(int levels)
{
    QByteArray bytes("bplist00");
    QByteArray table;
    for (int i = 0; i < levels; ++i) {
        table.append(char(bytes.size()));
        if (i + 1 < levels)
            bytes.append(char(0xA2)).append(char(i + 1)).append(char(i + 1));
        else
            bytes.append("\x10\x01", 2);
    }
    const char tableOffset = char(bytes.size());
    bytes.append(table).append(QByteArray(6, '\0')).append(char(1)).append(char(1));
    bytes.append(QByteArray(7, '\0')).append(char(levels)).append(QByteArray(8, '\0'));
    bytes.append(QByteArray(7, '\0')).append(tableOffset);
    return bytes;
}

void readXmlDictionary(benchmark::State& state)
{
    const QByteArray bytes = xmlDictionary(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(readXmlDictionary)->RangeMultiplier(4)->Range(25'000, 400'000)->Unit(benchmark::kMillisecond)->Complexity();

void readBinarySharedChain(benchmark::State& state)
{
    const QByteArray bytes = binarySharedChain(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetComplexityN(qint64(1) << state.range(0));
}
// 18 levels is the largest tree the reader accepts (PropertyList::kMaxNodes).
BENCHMARK(readBinarySharedChain)->DenseRange(14, 18, 2)->Unit(benchmark::kMillisecond)->Complexity();

// Integers and strings in turn, as the binary writer lays them out.
QByteArray binaryArray(qsizetype items)
{
    Platform::PlistArray array;
    array.reserve(size_t(items));
    for (qsizetype i = 0; i < items; ++i)
        array.push_back(i % 2 ? Platform::PlistValue(i) : Platform::PlistValue(QString::number(i)));
    return Platform::PropertyList::write(Platform::PlistValue(std::move(array)),
                                         Platform::PropertyList::Format::Binary);
}

void readBinaryArray(benchmark::State& state)
{
    const QByteArray bytes = binaryArray(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::PropertyList::read(bytes));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(readBinaryArray)->Arg(25'000)->Arg(100'000)->Arg(250'000)->Unit(benchmark::kMillisecond)->Complexity();

// libplist's parse alone, the floor under the read above.
void parseBinaryArrayInLibplist(benchmark::State& state)
{
    const QByteArray bytes = binaryArray(state.range(0));
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parseBinaryArrayInLibplist)
    ->Arg(25'000)
    ->Arg(100'000)
    ->Arg(250'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A reply whose status text is "O" followed by an empty element, repeated to the size in MiB.
QByteArray splitTextReply(qsizetype mebibytes)
{
    const QByteArray piece = "O<b/>";
    QByteArray reply = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<getPrePostDeviceResponse><status>";
    reply.reserve(mebibytes * 1024 * 1024 + 256);
    while (reply.size() < mebibytes * 1024 * 1024)
        reply += piece;
    return reply + "</status></getPrePostDeviceResponse></soap:Body></soap:Envelope>";
}

void parseSplitTextReply(benchmark::State& state)
{
    PrintService::initialize();
    const QByteArray reply = splitTextReply(state.range(0));
    const auto definitions = PrintServiceSoap::definitions();
    const auto definition = std::find_if(definitions.begin(), definitions.end(), [](const auto& candidate) {
        return std::string_view(candidate.responseElement) == "getPrePostDeviceResponse";
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(PrintServiceSoapOperation::parseReply(reply, *definition));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parseSplitTextReply)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
