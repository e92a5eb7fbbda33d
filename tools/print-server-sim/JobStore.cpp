/*
 * Keeps requests, logs and jobs as files under one root, with counters in memory that supply their
 * names. prepare must succeed first, since the other methods don't create the top folders. A job
 * runs from startJob through openDocument or countDocument to endJob, whose "end" file is what
 * hasJob takes as closed.
 */
#include "JobStore.h"

#include <cstdio>
#include <zlib.h>

using namespace Qt::StringLiterals;

JobStore::JobStore(const QString& root) : m_root(root) {}

bool JobStore::prepare()
{
    return m_root.mkpath(u"requests"_s) && m_root.mkpath(u"jobs"_s) && m_root.mkpath(u"soap"_s);
}

QString JobStore::scenarioPath() const
{
    return m_root.filePath(u"scenario"_s);
}

std::unique_ptr<QFile> JobStore::newRawFile(const QString& folder, int number)
{
    // Number 7 gives "0007.raw"; numbers above 9999 just grow longer.
    auto file = std::make_unique<QFile>(
        m_root.filePath(folder + u'/' + QString::number(number).rightJustified(4, u'0') + u".raw"_s));
    // NewOnly fails on an existing file. The counters start at 0 in each JobStore, so a root that
    // already holds "0001.raw" yields nullptr for the first request, and that number stays used.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        std::fprintf(stderr, "print-server-sim: cannot create %s\n", qPrintable(file->fileName()));
        return nullptr;
    }
    return file;
}

void JobStore::appendLogLine(const QString& name, int number, const QString& what, int status)
{
    // The log is opened and closed for each line, so a line is on file once this returns; if
    // opening fails, the line is dropped.
    QFile log(m_root.filePath(name));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(QString::number(number).rightJustified(4, u'0').toLatin1() + ' ' + what.toLatin1() + ' ' +
              QByteArray::number(status) + '\n');
}

std::unique_ptr<QFile> JobStore::beginRequest(int* number)
{
    *number = ++m_lastRequest;
    return newRawFile(u"requests"_s, *number);
}

void JobStore::logCommand(int number, const QString& command, int status)
{
    appendLogLine(u"commands.log"_s, number, command, status);
}

std::unique_ptr<QFile> JobStore::beginSoapRequest(int* number)
{
    *number = ++m_lastSoapRequest;
    return newRawFile(u"soap"_s, *number);
}

void JobStore::logSoapOperation(int number, const QString& operation, int status)
{
    appendLogLine(u"soap.log"_s, number, operation, status);
}

QString JobStore::jobPath(int session) const
{
    return m_root.filePath(u"jobs/"_s + QString::number(session));
}

bool JobStore::writeNewFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
}

int JobStore::startJob(const QByteArray& startBody, const QByteArray& optionText)
{
    const int session = ++m_lastSession;
    const QString path = jobPath(session);
    // mkdir also fails when the folder exists, so an earlier job's folder is never reused; the
    // caller gets -1.
    if (!QDir().mkdir(path))
        return -1;
    writeNewFile(path + u"/start.body"_s, startBody);
    writeNewFile(path + u"/options.txt"_s, optionText);
    writeNewFile(path + u"/document"_s, QByteArray());
    return session;
}

bool JobStore::hasJob(int session) const
{
    return session > 0 && session <= m_lastSession && !QFile::exists(jobPath(session) + u"/end"_s);
}

std::unique_ptr<QFile> JobStore::openDocument(int session, qint64 offset)
{
    auto file = std::make_unique<QFile>(jobPath(session) + u"/document"_s);
    // ReadWrite keeps the chunks already stored, where WriteOnly alone would truncate the file on
    // every open.
    if (!file->open(QIODevice::ReadWrite) || !file->seek(offset))
        return nullptr;
    return file;
}

void JobStore::countDocument(int session, const char* data, qint64 size)
{
    Count& count = m_counts[session];
    for (qint64 done = 0; done < size;) {
        // crc32 takes a 32-bit length, so larger sizes go in pieces of at most 1 GiB: 2.5 GiB
        // takes three rounds. Each round continues from the last checksum, starting at zlib's
        // initial 0, so bytes must be passed in document order.
        const uInt piece = uInt(std::min<qint64>(size - done, 1 << 30));
        count.crc = crc32(count.crc, reinterpret_cast<const Bytef*>(data + done), piece);
        done += piece;
    }
    count.bytes += size;
}

void JobStore::endJob(int session, const QString& how)
{
    writeNewFile(jobPath(session) + u"/end"_s, how.toLatin1());
    // Only a session that countDocument has touched gets a sum file. Erasing the entry ends its
    // count, and a second endJob leaves the first "end" file as it was.
    if (const auto it = m_counts.constFind(session); it != m_counts.cend()) {
        writeNewFile(jobPath(session) + u"/document.sum"_s,
                     QByteArray::number(it->bytes) + ' ' + QByteArray::number(qulonglong(it->crc), 16));
        m_counts.erase(it);
    }
}
