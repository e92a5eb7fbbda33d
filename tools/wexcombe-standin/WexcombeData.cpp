#include "WexcombeData.h"

#include "Platform/OutsideFile.h"

#include <QStringList>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinPrinterFields = 5;
constexpr int kMaxPrinterFields = 6;

std::optional<int> intField(const QString& text, int min, int max)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<WexcombeData::Printer> printerLine(const QString& value)
{
    const QStringList fields = value.split(u'\t');
    if (fields.size() < kMinPrinterFields || fields.size() > kMaxPrinterFields)
        return std::nullopt;
    const auto type = intField(fields[3], 0, 0xFFFF);
    const auto subType = intField(fields[4], 0, 0xFFFF);
    if (!type || !subType || fields[2].isEmpty())
        return std::nullopt;
    return WexcombeData::Printer{fields[0], fields[1], fields[2], *type, *subType, fields.value(5)};
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The text with its escapes \n, \t and \\ replaced; nullopt for any other escape.
std::optional<QByteArray> unescaped(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\\') {
            out += bytes[i];
            continue;
        }
        const char next = ++i < bytes.size() ? bytes[i] : '\0';
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else
            return std::nullopt;
    }
    return out;
}

// "<command> <n>|* text <text>", "<command> <n>|* silent" or "<command> <n>|* exit <status>".
std::optional<WexcombeData::Answer> answerLine(const QString& value)
{
    QStringList fields = value.split(u' ');
    if (fields.size() < 3 || !WexcombeData::commands().contains(fields[0]))
        return std::nullopt;
    WexcombeData::Answer answer;
    answer.command = fields[0];
    if (fields[1] != u"*") {
        const std::optional<int> occurrence = intField(fields[1], 1, INT_MAX);
        if (!occurrence)
            return std::nullopt;
        answer.occurrence = *occurrence;
    }
    const QString kind = fields[2];
    const QString rest = fields.mid(3).join(u' ');
    if (kind == u"silent" && fields.size() == 3) {
        answer.kind = WexcombeData::Answer::Kind::Silent;
    } else if (kind == u"exit" && fields.size() == 4) {
        const std::optional<int> status = intField(rest, 0, 255);
        if (!status)
            return std::nullopt;
        answer.kind = WexcombeData::Answer::Kind::Exit;
        answer.exitStatus = *status;
    } else if (kind == u"text" && fields.size() >= 4) {
        const std::optional<QByteArray> text = unescaped(rest);
        if (!text)
            return std::nullopt;
        answer.text = *text;
    } else {
        return std::nullopt;
    }
    return answer;
}

// The lines of the printers' job modes; false with the reason for a malformed or unknown one.
bool applyJobModeLine(WexcombeData& data, const QString& key, const QString& line, const QString& value, QString* error)
{
    if (key == u"status") {
        const std::optional<QByteArray> text = unescaped(value);
        if (!text)
            return fail(error, u"malformed status: "_s + line);
        data.statusText = *text;
    } else if (key == u"answer") {
        const std::optional<WexcombeData::Answer> answer = answerLine(value);
        if (!answer)
            return fail(error, u"malformed answer line: "_s + line);
        if (data.answers.size() >= WexcombeData::kMaxAnswers)
            return fail(error, u"too many answers"_s);
        data.answers.append(*answer);
    } else if ((key == u"transcript" || key == u"run-log") && !value.isEmpty()) {
        (key == u"transcript" ? data.transcriptPath : data.runLogPath) = value;
    } else {
        return fail(error, u"unknown key: "_s + key);
    }
    return true;
}

bool applyLine(WexcombeData& data, const QString& line, QString* error)
{
    const qsizetype space = line.indexOf(u' ');
    const QString key = space < 0 ? line : line.left(space);
    const QString value = space < 0 ? QString() : line.mid(space + 1);
    if (key == u"myzone") {
        data.myZone = value;
    } else if (key == u"printer") {
        const std::optional<WexcombeData::Printer> printer = printerLine(value);
        if (!printer)
            return fail(error, u"malformed printer line: "_s + line);
        if (data.printers.size() >= WexcombeData::kMaxPrinters)
            return fail(error, u"too many printers"_s);
        data.printers.append(*printer);
    } else if (key == u"delay-ms" || key == u"exit-status") {
        const bool delay = key == u"delay-ms";
        const std::optional<int> number = intField(value, 0, delay ? WexcombeData::kMaxDelayMs : 255);
        if (!number)
            return fail(error, u"malformed number: "_s + line);
        (delay ? data.delayMs : data.exitStatus) = *number;
    } else {
        return applyJobModeLine(data, key, line, value, error);
    }
    return true;
}

bool matches(const QString& pattern, const QString& value, const QString& wildcard)
{
    return pattern == wildcard || pattern == value;
}

} // namespace

const QStringList& WexcombeData::commands()
{
    static const QStringList words{u"connect"_s, u"header"_s,  u"option"_s, u"rawtag"_s,
                                   u"rawdata"_s, u"lasttag"_s, u"cancel"_s, u"close"_s};
    return words;
}

std::optional<WexcombeData> WexcombeData::parse(const QByteArray& bytes, QString* error)
{
    if (bytes.size() > kMaxFileBytes) {
        fail(error, u"data file too large"_s);
        return std::nullopt;
    }
    WexcombeData data;
    for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (!applyLine(data, line, error))
            return std::nullopt;
    }
    return data;
}

std::optional<WexcombeData> WexcombeData::readFile(const QString& path, QString* error)
{
    const Platform::OutsideFile file = Platform::readOutsideFile(path, kMaxFileBytes);
    if (!file.isRead()) {
        fail(error, Platform::outsideFileFailureText(file.failure));
        return std::nullopt;
    }
    return parse(file.bytes, error);
}

QList<WexcombeData::Printer> WexcombeData::lookup(const QString& object, const QString& type, const QString& zone,
                                                  int max) const
{
    const QString wantedZone = zone == u"*" ? myZone : zone;
    QList<Printer> found;
    for (const Printer& printer : printers) {
        if (found.size() >= max)
            break;
        if (matches(object, printer.object, u"="_s) && matches(type, printer.type, u"="_s) &&
            printer.zone == wantedZone)
            found.append(printer);
    }
    return found;
}

const WexcombeData::Printer* WexcombeData::find(const QString& object, const QString& type, const QString& zone) const
{
    for (const Printer& printer : printers) {
        if (printer.object == object && printer.type == type && printer.zone == zone)
            return &printer;
    }
    return nullptr;
}

const WexcombeData::Answer* WexcombeData::answerFor(const QString& command, int occurrence) const
{
    for (const Answer& answer : answers) {
        if (answer.command == command && (answer.occurrence == 0 || answer.occurrence == occurrence))
            return &answer;
    }
    return nullptr;
}
