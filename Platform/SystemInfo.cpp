/*
 * Answers questions about the system by preferring a stored override and otherwise using a fixed
 * constant or asking the system at that moment. Nothing read from the system is stored here, so a
 * call without an override asks again. Both encodings are derived from uiLanguage(), so overriding
 * the language changes them too. The overrides live in one process-wide object and stay until
 * replaced or cleared by reset().
 */
#include "Platform/SystemInfo.h"

#include <QLocale>
#include <QStringList>

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

// On Linux the system reports itself as the newest version the code knows (10.15), and an
// application-framework version below the re-signing thresholds.
constexpr int LinuxSystemVersion = 0x10F0;
constexpr double LinuxAppKitVersion = 2022.0;

QString kernelRelease()
{
    utsname name{};
    if (uname(&name) != 0)
        return {};
    return QString::fromLocal8Bit(name.release);
}

QString systemLoginName()
{
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() returns -1 when it has no size to suggest; 16384 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    // A user without an entry gives return value 0 and a null result, so both are tested. The name
    // points into buffer and must be copied before that goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
        return {};
    return QString::fromLocal8Bit(result->pw_name);
}

bool isAsciiDigit(const QString& text, qsizetype pos)
{
    return pos < text.size() && text.at(pos) >= u'0' && text.at(pos) <= u'9';
}

bool isLanguage(const QString& language, const QString& code)
{
    // The hyphen keeps the match to whole subtags: "ja-JP" counts as "ja", but "jam" does not.
    return language.compare(code, Qt::CaseInsensitive) == 0 || language.startsWith(code + u'-', Qt::CaseInsensitive);
}

StringEncoding encodingForLanguage(QString language)
{
    language.replace(u'_', u'-');
    if (isLanguage(language, u"ja"_s))
        return StringEncoding::ShiftJIS;
    // Plain "zh" must match exactly: as a prefix it would also take "zh-Hant" and "zh-TW", which
    // fall through to Mac Roman.
    if (language.compare(u"zh"_s, Qt::CaseInsensitive) == 0 || isLanguage(language, u"zh-Hans"_s) ||
        isLanguage(language, u"zh-CN"_s))
        return StringEncoding::GB_18030_2000;
    return StringEncoding::MacRoman;
}

} // namespace

SystemInfo& SystemInfo::shared()
{
    static SystemInfo info;
    return info;
}

int SystemInfo::systemVersion() const
{
    return m_systemVersion.value_or(LinuxSystemVersion);
}

double SystemInfo::appKitVersion() const
{
    return m_appKitVersion.value_or(LinuxAppKitVersion);
}

QString SystemInfo::clientVersionText() const
{
    return m_clientVersionText ? *m_clientVersionText : clientVersionTextFromRelease(kernelRelease());
}

QString SystemInfo::loginName() const
{
    return m_loginName ? *m_loginName : systemLoginName();
}

StringEncoding SystemInfo::defaultCStringEncoding() const
{
    return encodingForLanguage(uiLanguage());
}

StringEncoding SystemInfo::applicationTextEncoding() const
{
    return encodingForLanguage(uiLanguage());
}

QString SystemInfo::uiLanguage() const
{
    if (m_uiLanguage)
        return *m_uiLanguage;
    return QLocale::system().uiLanguages().value(0, u"en"_s);
}

QString SystemInfo::clientVersionTextFromRelease(const QString& release)
{
    QStringList numbers;
    qsizetype pos = 0;
    // Stops after three numbers or at the first part that does not start with a digit: "6.rc1"
    // gives only "6", padded below to "6.0.0". An empty release, as after a failed uname(),
    // becomes "0.0.0".
    while (numbers.size() < 3 && isAsciiDigit(release, pos)) {
        const qsizetype start = pos;
        while (isAsciiDigit(release, pos))
            ++pos;
        numbers << release.mid(start, pos - start);
        if (pos >= release.size() || release.at(pos) != u'.')
            break;
        ++pos;
    }
    while (numbers.size() < 3)
        numbers << u"0"_s;
    return numbers.join(u'.');
}

void SystemInfo::setSystemVersion(int value)
{
    m_systemVersion = value;
}

void SystemInfo::setAppKitVersion(double value)
{
    m_appKitVersion = value;
}

void SystemInfo::setClientVersionText(const QString& value)
{
    m_clientVersionText = value;
}

void SystemInfo::setLoginName(const QString& value)
{
    m_loginName = value;
}

void SystemInfo::setUiLanguage(const QString& value)
{
    m_uiLanguage = value;
}

void SystemInfo::reset()
{
    *this = SystemInfo();
}

} // namespace Platform
