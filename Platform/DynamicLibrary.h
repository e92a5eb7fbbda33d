#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// A shared library opened at run time with immediate binding of all its symbols; closed when the
// object goes. Move-only.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // Opens the library at the path (its bytes as given); an unopened object and the system error
    // number in *errorNumber (when given) on failure, with the loader's message in errorText().
    static DynamicLibrary open(const QByteArray& path, int* errorNumber = nullptr);

    bool isOpen() const { return m_handle != nullptr; }
    // The loader's handle, for diagnostics only.
    void* handle() const { return m_handle; }
    // The address of the named symbol, or nullptr.
    void* symbol(const char* name) const;
    // The loader's message about the last failed open.
    const QString& errorText() const { return m_errorText; }

    void close();

private:
    void* m_handle = nullptr;
    QString m_errorText;
};

} // namespace Platform
