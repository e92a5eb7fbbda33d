#include "Platform/CocoaFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

FormatArg::Value plistArgumentValue(const PlistValue& value)
{
    switch (value.type()) {
    case PlistValue::Type::Boolean:
    case PlistValue::Type::Integer:
        return value.toInt64();
    case PlistValue::Type::Real:
        return value.toDouble();
    case PlistValue::Type::String:
        return value.toString();
    default:
        return value.description();
    }
}

} // namespace

FormatArg::FormatArg(const PlistValue& value) : m_value(plistArgumentValue(value))
{
    if (value.isNumber())
        m_text = value.description();
}

QString FormatArg::text() const
{
    if (m_text)
        return *m_text;
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                return QString::number(v);
        },
        m_value);
}

namespace {

// Widths, precisions and positions beyond this are taken as this: a string table entry such as
// "%99999999d" must not make us allocate a gigabyte of padding.
constexpr int MaxFieldNumber = 4096;

// One conversion as written: %[position$][flags][width][.precision][length]conversion.
struct Conversion {
    std::optional<int> position; // 1-based
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool alternate = false;
    int width = 0;
    std::optional<int> precision;
    bool wide = false; // an l, ll, q, j, z or t length: the integer is 64 bits
    QChar kind;        // the letter: d, u, x, f, @ ...
};

class FormatParser {
public:
    FormatParser(const QString& format, qsizetype start) : m_format(format), m_pos(start) {}

    // Reads the conversion after a '%' at the start position; nullopt when the format ends first.
    std::optional<Conversion> read()
    {
        Conversion conversion;
        const qsizetype numberStart = m_pos;
        const std::optional<int> number = readNumber();
        if (number && peek() == u'$') {
            conversion.position = *number;
            ++m_pos;
        } else {
            m_pos = numberStart;
        }
        readFlags(conversion);
        conversion.width = readNumber().value_or(0);
        if (peek() == u'.') {
            ++m_pos;
            conversion.precision = readNumber().value_or(0);
        }
        readLength(conversion);
        if (m_pos >= m_format.size())
            return std::nullopt;
        conversion.kind = m_format.at(m_pos++);
        return conversion;
    }

    qsizetype position() const { return m_pos; }

private:
    QChar peek() const { return m_pos < m_format.size() ? m_format.at(m_pos) : QChar(); }

    std::optional<int> readNumber()
    {
        std::optional<int> value;
        while (peek().isDigit() && peek().unicode() < 0x80) {
            const int digit = peek().unicode() - u'0';
            value = std::min(MaxFieldNumber, value.value_or(0) * 10 + digit);
            ++m_pos;
        }
        return value;
    }

    void readFlags(Conversion& conversion)
    {
        for (;; ++m_pos) {
            const QChar c = peek();
            if (c == u'-')
                conversion.leftAlign = true;
            else if (c == u'0')
                conversion.zeroPad = true;
            else if (c == u'+')
                conversion.plusSign = true;
            else if (c == u' ')
                conversion.spaceSign = true;
            else if (c == u'#')
                conversion.alternate = true;
            else if (c != u'\'')
                return;
        }
    }

    void readLength(Conversion& conversion)
    {
        for (;; ++m_pos) {
            const QChar c = peek();
            if (c == u'l' || c == u'q' || c == u'j' || c == u'z' || c == u't')
                conversion.wide = true;
            else if (c != u'h' && c != u'L')
                return;
        }
    }

    const QString& m_format;
    qsizetype m_pos;
};

QString argumentText(const FormatArg* arg)
{
    return arg ? arg->text() : QString();
}

qint64 signedValue(const FormatArg* arg)
{
    if (!arg)
        return 0;
    return std::visit(
        [](const auto& v) -> qint64 {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return 0;
            else if constexpr (std::is_same_v<T, double>)
                return std::isfinite(v) ? qint64(std::clamp(v, -9.2e18, 9.2e18)) : 0;
            else
                return qint64(v);
        },
        arg->value());
}

// As the C conversions do: a negative value read as unsigned wraps at 32 bits, or at 64 bits
// with a length modifier.
quint64 unsignedValue(const FormatArg* arg, bool wide)
{
    const quint64 value = quint64(signedValue(arg));
    return wide ? value : quint64(quint32(value));
}

double doubleValue(const FormatArg* arg)
{
    if (!arg)
        return 0;
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                return 0;
            else
                return double(v);
        },
        arg->value());
}

// Pads a number's digits to the width; zeros go between the sign or "0x" and the digits.
QString padNumber(const Conversion& conversion, const QString& prefix, const QString& digits)
{
    const qsizetype fill = conversion.width - prefix.size() - digits.size();
    if (fill <= 0)
        return prefix + digits;
    if (conversion.leftAlign)
        return prefix + digits + QString(fill, u' ');
    if (conversion.zeroPad)
        return prefix + QString(fill, u'0') + digits;
    return QString(fill, u' ') + prefix + digits;
}

QString padText(const Conversion& conversion, const QString& text)
{
    const qsizetype fill = conversion.width - text.size();
    if (fill <= 0)
        return text;
    return conversion.leftAlign ? text + QString(fill, u' ') : QString(fill, u' ') + text;
}

QString signPrefix(const Conversion& conversion, bool negative)
{
    if (negative)
        return u"-"_s;
    if (conversion.plusSign)
        return u"+"_s;
    return conversion.spaceSign ? u" "_s : QString();
}

QString formatSigned(const Conversion& conversion, const FormatArg* arg)
{
    const qint64 value = signedValue(arg);
    // The magnitude of the smallest value does not fit a qint64, so take it as unsigned.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    return padNumber(conversion, signPrefix(conversion, value < 0), QString::number(magnitude));
}

QString formatUnsigned(const Conversion& conversion, const FormatArg* arg)
{
    const quint64 value = unsignedValue(arg, conversion.wide);
    if (conversion.kind == u'u')
        return padNumber(conversion, QString(), QString::number(value));
    const bool upper = conversion.kind == u'X';
    QString digits = QString::number(value, 16);
    if (upper)
        digits = digits.toUpper();
    const QString prefix = conversion.alternate && value != 0 ? (upper ? u"0X"_s : u"0x"_s) : QString();
    return padNumber(conversion, prefix, digits);
}

// The digits of a finite, non-negative value with the precision, rounded as the C library's "%f"
// rounds (to nearest, an exact tie to the even digit) and always with "." (std::to_chars does
// not look at any locale). QString::number would round a tie away from zero.
QString fixedDigits(double magnitude, int precision)
{
    // DBL_MAX has 309 digits before the point.
    std::string buffer(size_t(320 + precision), '\0');
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, precision);
    if (error != std::errc())
        return {};
    return QString::fromLatin1(buffer.data(), qsizetype(end - buffer.data()));
}

QString formatReal(const Conversion& conversion, const FormatArg* arg)
{
    const double value = doubleValue(arg);
    if (!std::isfinite(value)) {
        const QString text = std::isnan(value) ? u"nan"_s : u"inf"_s;
        return padText(conversion, signPrefix(conversion, value < 0) + text);
    }
    return padNumber(conversion, signPrefix(conversion, std::signbit(value)),
                     fixedDigits(std::fabs(value), conversion.precision.value_or(6)));
}

// The text of one conversion, or nullopt when the conversion is not one we know.
std::optional<QString> formatOne(const Conversion& conversion, const FormatArg* arg)
{
    switch (conversion.kind.unicode()) {
    case u'@':
    case u's':
        return padText(conversion, argumentText(arg));
    case u'd':
    case u'i':
        return formatSigned(conversion, arg);
    case u'u':
    case u'x':
    case u'X':
        return formatUnsigned(conversion, arg);
    case u'f':
    case u'F':
        return formatReal(conversion, arg);
    default:
        return std::nullopt;
    }
}

} // namespace

QString cocoaFormatList(const QString& format, const QList<FormatArg>& args)
{
    QString out;
    out.reserve(format.size());
    qsizetype nextArg = 0;
    qsizetype pos = 0;
    while (pos < format.size()) {
        const qsizetype percent = format.indexOf(u'%', pos);
        if (percent < 0) {
            out += QStringView(format).mid(pos);
            break;
        }
        out += QStringView(format).mid(pos, percent - pos);
        if (percent + 1 < format.size() && format.at(percent + 1) == u'%') {
            out += u'%';
            pos = percent + 2;
            continue;
        }
        FormatParser parser(format, percent + 1);
        const std::optional<Conversion> conversion = parser.read();
        pos = parser.position();
        const QStringView written = QStringView(format).mid(percent, pos - percent);
        if (!conversion) {
            out += written;
            break;
        }
        const qsizetype index = conversion->position ? *conversion->position - 1 : nextArg;
        const FormatArg* arg = index >= 0 && index < args.size() ? &args.at(index) : nullptr;
        const std::optional<QString> text = formatOne(*conversion, arg);
        if (!text) {
            out += written;
            continue;
        }
        out += *text;
        if (!conversion->position)
            ++nextArg;
    }
    return out;
}

} // namespace Platform
