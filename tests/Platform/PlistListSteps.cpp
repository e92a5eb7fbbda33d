/*
 * Defines three of libplist's entry points in front of the library's own, adds the cost of each
 * call to one atomic counter and forwards the call. The counter is never reset, so a caller
 * compares count() before and after the work it measures.
 */
#include "PlistListSteps.h"

#include <plist/plist.h>

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<quint64> g_steps{0};

// The same entry point in the library loaded after this executable.
template <class Function> Function libraryFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

quint64 PlistListSteps::count()
{
    return g_steps.load();
}

extern "C" plist_t plist_array_get_item(plist_t node, uint32_t n)
{
    static const auto next = libraryFunction<plist_t (*)(plist_t, uint32_t)>("plist_array_get_item");
    // Index 0 costs 1 step and index 4 costs 5. Widening first keeps the largest index from
    // wrapping to 0.
    g_steps += quint64(n) + 1;
    return next(node, n);
}

extern "C" void plist_array_next_item(plist_t node, plist_array_iter iter, plist_t* item)
{
    static const auto next = libraryFunction<void (*)(plist_t, plist_array_iter, plist_t*)>("plist_array_next_item");
    g_steps += 1;
    next(node, iter, item);
}

extern "C" void plist_dict_next_item(plist_t node, plist_dict_iter iter, char** key, plist_t* val)
{
    static const auto next =
        libraryFunction<void (*)(plist_t, plist_dict_iter, char**, plist_t*)>("plist_dict_next_item");
    g_steps += 1;
    next(node, iter, key, val);
}
