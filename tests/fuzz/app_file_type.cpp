/*
 * Feeds each input to kind detection both as the path of an in-memory file and as raw bytes to the
 * single-format tests; results are dropped, so only a crash or sanitizer report fails a run.
 */
#include "FuzzSupport.h"

#include "Common/AppFileType.h"

// Document kind detection from a file's first bytes, with the sample product's kinds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    FuzzSupport::useSampleBundle();
    const FuzzSupport::QuietLog quiet;
    // Loaded on the first input that gets here, then reused.
    static AppFileType* const types = [] {
        static AppFileType loaded;
        loaded.loadFileTypePlugIns();
        return &loaded;
    }();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const FuzzSupport::MemoryFile file(input);
    (void)types->stringFromFileType(types->fileTypeFromPath(file.path()));
    for (const auto test :
         {AppFileType::_IsJPEG, AppFileType::_IsSunRaster, AppFileType::_IsTIFF, AppFileType::_IsBMP,
          AppFileType::_IsPNG, AppFileType::_IsPDF, AppFileType::_IsPS, AppFileType::_IsEPS, AppFileType::_IsXWD})
        (void)test(input);
    return 0;
}
