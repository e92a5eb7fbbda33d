#pragma once

#include "Platform/TextCodec.h"

#include <QString>
#include <optional>

namespace Platform {

// Facts about the system that the code tests. Every value can be set by a test; reset() returns
// to the values read from the system.
class SystemInfo {
public:
    static SystemInfo& shared();

    // Packed system version (0x1060 for 10.6); 0x10F0 on Linux.
    int systemVersion() const;
    // The application framework's version number; 2022.0 on Linux.
    double appKitVersion() const;
    // The client version text sent to the server: the first three numbers of the kernel
    // release, padded with ".0" ("6.1.0").
    QString clientVersionText() const;
    // The login name of the user.
    QString loginName() const;
    // The default C-string encoding, from the UI language: Japanese -> code page 932, Simplified
    // Chinese -> 936, otherwise Mac Roman.
    StringEncoding defaultCStringEncoding() const;
    // The application text encoding (the system script), chosen the same way.
    StringEncoding applicationTextEncoding() const;
    // The first UI language of the system ("en", "ja", "zh-Hans", ...).
    QString uiLanguage() const;

    // The client version text of a kernel release ("6.1.0-18-amd64" -> "6.1.0", "6.1" -> "6.1.0").
    static QString clientVersionTextFromRelease(const QString& release);

    void setSystemVersion(int value);
    void setAppKitVersion(double value);
    void setClientVersionText(const QString& value);
    void setLoginName(const QString& value);
    void setUiLanguage(const QString& value);
    void reset();

private:
    std::optional<int> m_systemVersion;
    std::optional<double> m_appKitVersion;
    std::optional<QString> m_clientVersionText;
    std::optional<QString> m_loginName;
    std::optional<QString> m_uiLanguage;
};

} // namespace Platform
