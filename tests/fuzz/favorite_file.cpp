/*
 * Takes inputs up to 256 KiB and passes them through a file object, since the favorites reader
 * wants a path and not bytes.
 */
#include "FuzzSupport.h"

#include "Common/FavoriteFile.h"

// A ".pfj" favorites file, read from its path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const FuzzSupport::MemoryFile file(FuzzSupport::bytes(data, size));
    const FavoriteFile favorite = FavoriteFile::favoriteFileWithContentsOfFile(file.path());
    (void)favorite.comment();
    return 0;
}
