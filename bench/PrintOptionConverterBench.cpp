// Time of one option-to-tag conversion of the Sample product's PPD defaults, the conversion every
// job makes while its print-option text is built.
#include "FernQuill/Conversion/PrintOptionConverter.h"
#include "FernQuill/PpdFile.h"
#include "Platform/Bundle.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

Platform::PlistDict sampleDefaults()
{
    Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
    const std::unique_ptr<PpdFile> ppd =
        PpdFile::initWithContentsOfFile(QStringLiteral(FERN_SAMPLE_BUNDLE "/Contents/Resources/Sample.ppd"));
    return ppd ? ppd->defaultValueDictionary() : Platform::PlistDict();
}

void BM_ToInputMgrFormatOfSampleDefaults(benchmark::State& state)
{
    const Platform::PlistDict defaults = sampleDefaults();
    const PrintOptionConverter& converter = PrintOptionConverter::sharedInstance();
    if (defaults.isEmpty() || converter.toInputMgrFormat(defaults).isEmpty()) {
        state.SkipWithError("the Sample bundle gives no defaults or no tags");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.toInputMgrFormat(defaults));
}
BENCHMARK(BM_ToInputMgrFormatOfSampleDefaults)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
