/*
 * Wraps one dlopen() handle so that it has a single owner: open() fills it, a move hands it on and
 * leaves null behind, and close() or the destructor gives it back. A null handle means not open,
 * and symbol() and close() both accept it.
 */
#include "Platform/DynamicLibrary.h"

#include <cerrno>
#include <dlfcn.h>
#include <utility>

namespace Platform {

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_errorText(std::move(other.m_errorText))
{
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Without this test a self-move would close the very library it is meant to keep.
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_errorText = std::move(other.m_errorText);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    close();
}

DynamicLibrary DynamicLibrary::open(const QByteArray& path, int* errorNumber)
{
    DynamicLibrary library;
    errno = 0;
    library.m_handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library.m_handle) {
        // dlopen sets errno only for some failures (a missing file); keep what it left.
        if (errorNumber)
            *errorNumber = errno;
        // dlerror() clears its message once read, so it is asked a single time.
        if (const char* message = dlerror())
            library.m_errorText = QString::fromLocal8Bit(message);
    }
    return library;
}

void* DynamicLibrary::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void DynamicLibrary::close()
{
    if (m_handle)
        dlclose(std::exchange(m_handle, nullptr));
}

} // namespace Platform
