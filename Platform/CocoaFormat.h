#pragma once

#include "Platform/PlistValue.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace Platform {

// One argument of a Cocoa format string.
class FormatArg {
public:
    FormatArg(const QString& text) : m_value(text) {}
    // A number or boolean is formatted by its value in the integer and real conversions and by its
    // description in "%@"; any other value by its text.
    FormatArg(const PlistValue& value);
    FormatArg(int value) : m_value(qint64(value)) {}
    FormatArg(long value) : m_value(qint64(value)) {}
    FormatArg(long long value) : m_value(qint64(value)) {}
    FormatArg(unsigned value) : m_value(quint64(value)) {}
    FormatArg(unsigned long value) : m_value(quint64(value)) {}
    FormatArg(unsigned long long value) : m_value(quint64(value)) {}
    FormatArg(double value) : m_value(value) {}
    FormatArg(const char*) = delete; // pass a QString

    using Value = std::variant<QString, qint64, quint64, double>;
    const Value& value() const { return m_value; }
    // The text that "%@" and "%s" write.
    QString text() const;

private:
    Value m_value;
    std::optional<QString> m_text; // when it is not the value's own decimal text
};

// Formats like the platform's string formatting: %@, %d, %i, %u, %ld, %lu, %lld, %qu, %qd, %s,
// %.Nf / %f, %x / %02x (width and zero flag), %%, and positional forms (%1$@, %2$d). Numbers are
// always written in the C locale. The arguments are data only: their text is never read as a
// format. A conversion without an argument, or of the wrong kind, writes what it can ("" or 0).
QString cocoaFormatList(const QString& format, const QList<FormatArg>& args);

template <typename... Args> QString cocoaFormat(const QString& format, const Args&... args)
{
    return cocoaFormatList(format, QList<FormatArg>{FormatArg(args)...});
}

} // namespace Platform
