// Reading property lists grows linearly with the document: a dictionary of N distinct keys in XML,
// and a binary document whose shared objects expand to N nodes.

#include "Platform/PropertyList.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
