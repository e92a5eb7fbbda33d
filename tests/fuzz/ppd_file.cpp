/*
 * Loads the input as a PPD by path and, if that succeeds, queries each option named in the
 * default-value dictionary, marking its first listed choice before asking which choice is marked.
 */
#include "FuzzSupport.h"

#include "FernQuill/PpdFile.h"

// A PPD file, read through libcups and our reader of its options.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const FuzzSupport::QuietLog quiet;
    const FuzzSupport::MemoryFile file(FuzzSupport::bytes(data, size));
    const std::unique_ptr<PpdFile> ppd = PpdFile::initWithContentsOfFile(file.path());
    if (!ppd)
        return 0;
    (void)ppd->product();
    const Platform::PlistDict defaults = ppd->defaultValueDictionary();
    for (const auto& [keyword, choice] : defaults) {
        (void)ppd->mainAlias(keyword);
        (void)ppd->uiType(keyword);
        (void)ppd->optionAliases(keyword);
        const std::optional<QStringList> choices = ppd->optionKeywords(keyword);
        // An option can come back with no keyword list or with an empty one, and first() needs at
        // least one element.
        if (choices && !choices->isEmpty()) {
            (void)ppd->optionAlias(keyword, choices->first());
            (void)ppd->markOption(keyword, choices->first());
            (void)ppd->findMarkedChoice(keyword);
        }
    }
    return 0;
}
