#include "FernLoft/SelectedProduct.h"

#ifdef FERN_LAUNCHER_BUILD

#include "Platform/SharedInstance.h"

namespace {

// Held as a shared instance so that a test's source never reaches the next test.
struct CodeSourceSlot {
    SelectedProduct::CodeSource source;
};

CodeSourceSlot& slot()
{
    return Platform::SharedInstance<CodeSourceSlot>::get();
}

} // namespace

void SelectedProduct::setCodeSource(CodeSource source)
{
    slot().source = std::move(source);
}

std::optional<QString> SelectedProduct::code()
{
    const CodeSource& source = slot().source;
    return source ? source() : std::nullopt;
}

#endif
