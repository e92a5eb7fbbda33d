/*
 * Plays the far end of a line-based command protocol: reads commands with their payloads from one
 * stream and writes the prepared answers to another. The bytes read are also appended to a
 * transcript, if one is named. A new connection first replays that transcript through the same
 * readCommand, so the number of a command's occurrence, which selects its answer, carries on
 * across connections.
 */
#include "Connection.h"

#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr int kMaxLineBytes = 64;

// End is an input that stops between two commands; stopping inside a command or its payload is
// Malformed.
enum class Read { Command, End, Malformed };

// One line without its LF; nullopt at the end of the input, a line too long or cut short counts
// as malformed (*malformed set).
std::optional<QByteArray> readLine(std::FILE* in, std::FILE* copy, bool* malformed)
{
    QByteArray line;
    for (;;) {
        const int c = std::getc(in);
        if (c == EOF) {
            *malformed = !line.isEmpty();
            return std::nullopt;
        }
        // Copied before the checks, so the transcript also holds the bytes of a line that is then
        // found malformed.
        if (copy)
            std::fputc(c, copy);
        if (c == '\n')
            return line;
        // A line may hold 64 bytes before its LF; a 65th makes it malformed.
        if (line.size() >= kMaxLineBytes) {
            *malformed = true;
            return std::nullopt;
        }
        line += char(c);
    }
}

std::optional<qint64> readCount(std::FILE* in, std::FILE* copy, qint64 max)
{
    // The flag is not looked at: a missing count is an error in any case, even at a clean end of
    // input, since the command word has been read already.
    bool malformed = false;
    const std::optional<QByteArray> line = readLine(in, copy, &malformed);
    // Decimal digits only: no sign, no blank.
    if (!line || line->isEmpty() || line->size() > 19 ||
        !std::all_of(line->begin(), line->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const qint64 count = line->toLongLong();
    if (count > max)
        return std::nullopt;
    return count;
}

bool skipBytes(std::FILE* in, std::FILE* copy, qint64 count)
{
    char buffer[4096];
    while (count > 0) {
        const size_t wanted = size_t(std::min<qint64>(count, qint64(sizeof buffer)));
        const size_t got = std::fread(buffer, 1, wanted, in);
        // A short read is copied too, before it is reported as a failure.
        if (copy)
            std::fwrite(buffer, 1, got, copy);
        if (got != wanted)
            return false;
        // 10000 bytes go in rounds of 4096, 4096 and 1808.
        count -= qint64(got);
    }
    return true;
}

// One command with its payload; what is read is appended to copy when it is given.
Read readCommand(std::FILE* in, std::FILE* copy, QString& word)
{
    bool malformed = false;
    const std::optional<QByteArray> line = readLine(in, copy, &malformed);
    if (!line)
        return malformed ? Read::Malformed : Read::End;
    word = QString::fromLatin1(*line);
    if (!WexcombeData::commands().contains(word))
        return Read::Malformed;
    // Stays 0 for commands without a payload. "option" and "rawdata" send a count line and that
    // many bytes: "rawdata", "5", "hello". "rawtag" sends a number line with no bytes after it.
    std::optional<qint64> payload = 0;
    if (word == u"option")
        payload = readCount(in, copy, Connection::kMaxOptionBytes);
    else if (word == u"rawdata")
        payload = readCount(in, copy, Connection::kMaxSegmentBytes);
    else if (word == u"rawtag" && !readCount(in, copy, std::numeric_limits<qint64>::max()))
        return Read::Malformed;
    return payload && skipBytes(in, copy, *payload) ? Read::Command : Read::Malformed;
}

// How often each command was read by the connections before, from their transcript.
QHash<QString, int> countsSoFar(const QString& transcriptPath)
{
    QHash<QString, int> counts;
    std::FILE* earlier = std::fopen(QFile::encodeName(transcriptPath).constData(), "rb");
    if (!earlier)
        return counts;
    QString word;
    // Stops at the first malformed or cut command, so what follows it in the transcript is not
    // counted.
    while (readCommand(earlier, nullptr, word) == Read::Command)
        ++counts[word];
    std::fclose(earlier);
    return counts;
}

void write(std::FILE* out, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
    // The client may wait for this answer before it sends more, so it must not stay in the buffer.
    std::fflush(out);
}

} // namespace

int Connection::run(const WexcombeData& data, std::FILE* in, std::FILE* out)
{
    QHash<QString, int> counts;
    std::FILE* transcript = nullptr;
    if (!data.transcriptPath.isEmpty()) {
        // Counted before the transcript is opened for appending, so this connection's own commands
        // are not included.
        counts = countsSoFar(data.transcriptPath);
        transcript = std::fopen(QFile::encodeName(data.transcriptPath).constData(), "ab");
    }
    QString word;
    Read read;
    while ((read = readCommand(in, transcript, word)) == Read::Command) {
        // What was read is in the transcript before the answer goes out.
        if (transcript)
            std::fflush(transcript);
        // Numbers start at 1; with two "option" commands in the transcript, the next one asks for
        // answer 3.
        const WexcombeData::Answer* answer = data.answerFor(word, ++counts[word]);
        if (data.delayMs > 0)
            QThread::msleep(ulong(data.delayMs));
        // No prepared answer means a plain OK. An answer that is neither Text nor Exit sends
        // nothing, and the loop reads on.
        if (!answer)
            write(out, "OK\n");
        else if (answer->kind == WexcombeData::Answer::Kind::Text)
            write(out, answer->text);
        else if (answer->kind == WexcombeData::Answer::Kind::Exit)
            return answer->exitStatus;
    }
    if (transcript)
        std::fclose(transcript);
    if (read == Read::Malformed) {
        std::fprintf(stderr, "Wexcombe: malformed command\n");
        return kMalformed;
    }
    return data.exitStatus;
}
