/*
 * Runs the simulator as a child process, learns its address and ports from one line on its
 * standard output, and afterwards deals with it through files in the store folder. Scenarios and
 * web-service data go in there; recorded requests, job files and logs are read back out. The host
 * and ports mean something only after start() has returned true, but scenarios and data can be
 * written earlier, because the store folder exists from construction.
 */
#include "PrintServerSim.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStartAttempts = 3;
constexpr int kStopTimeoutMs = 5'000;

QString randomLoopbackAddress()
{
    auto* random = QRandomGenerator::global();
    return u"127.%1.%2.%3"_s.arg(random->bounded(1, 255)).arg(random->bounded(0, 256)).arg(random->bounded(1, 255));
}

QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

PrintServerSim::PrintServerSim(QString listenAddress) : m_listenAddress(std::move(listenAddress)) {}

// Stops the process while m_store still exists, so the simulator is not writing to the folder as
// it is removed.
PrintServerSim::~PrintServerSim()
{
    stop();
}

bool PrintServerSim::start(int readyTimeoutMs)
{
    static const QRegularExpression ready(u"^print-server-sim ready address=(\\S+) cgi-port=(\\d+) soap-port=(\\d+)"_s);
    if (!m_store.isValid()) {
        m_error = u"no store folder"_s;
        return false;
    }
    // Without a named address each attempt draws a new one, so a clash on one address does not
    // repeat. Each attempt has the whole limit: with 10,000 ms, a silent simulator holds start()
    // for about 30 seconds, besides the stops.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        m_process.setProgram(QString::fromUtf8(FERN_PRINT_SERVER_SIM));
        m_process.setArguments({u"--listen"_s, m_listenAddress.isEmpty() ? randomLoopbackAddress() : m_listenAddress,
                                u"--cgi-port"_s, u"0"_s, u"--store"_s, m_store.path(), u"--soap-data"_s,
                                soapDataPath()});
        // Standard output stays piped for the ready line, while errors appear in the test's own
        // output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        const QDeadlineTimer deadline(readyTimeoutMs);
        // What arrives may be only part of a line, so the wait goes on until a whole line is
        // there, the process has ended or the time is up.
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        const auto match = ready.match(QString::fromUtf8(m_process.readLine()));
        if (match.hasMatch()) {
            m_host = match.captured(1);
            m_cgiPort = match.captured(2).toInt();
            m_soapPort = match.captured(3).toInt();
            return true;
        }
        // Taken before stop(), since ending the process can replace its error text.
        m_error = u"the simulator gave no ready line: "_s + m_process.errorString();
        // The same QProcess is started again in the next attempt, which it refuses while still
        // running.
        stop();
    }
    return false;
}

void PrintServerSim::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // A process that ignores the polite request for 5 seconds is killed, and the second wait
    // collects it.
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopTimeoutMs);
    }
}

QString PrintServerSim::hostPort() const
{
    return m_host + u':' + QString::number(m_cgiPort);
}

void PrintServerSim::setScenario(const QString& key, const QString& value)
{
    // A key set before gets the new value; the file is then rewritten with the whole set, not
    // added to.
    m_scenario.insert(key, value);
    writeScenario();
}

void PrintServerSim::clearScenario()
{
    m_scenario.clear();
    writeScenario();
}

void PrintServerSim::writeScenario()
{
    // Written whole and renamed, so that the simulator never reads half a file.
    QSaveFile file(QDir(m_store.path()).filePath(u"scenario"_s));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // One key=value line for each switch, in no fixed order, since the hash has none.
    for (auto it = m_scenario.cbegin(); it != m_scenario.cend(); ++it)
        file.write((it.key() + u'=' + it.value() + u'\n').toUtf8());
    file.commit();
}

QByteArray PrintServerSim::request(int n) const
{
    // Request 7 is read from requests/0007.raw.
    return readWholeFile(
        QDir(m_store.path()).filePath(u"requests/"_s + QString::number(n).rightJustified(4, u'0') + u".raw"_s));
}

int PrintServerSim::requestCount() const
{
    return int(QDir(QDir(m_store.path()).filePath(u"requests"_s)).entryList({u"*.raw"_s}, QDir::Files).size());
}

QStringList PrintServerSim::commandLog() const
{
    // Skipping empty parts drops the one after the last line break, so the size of the list is the
    // number of entries.
    return QString::fromLatin1(readWholeFile(QDir(m_store.path()).filePath(u"commands.log"_s)))
        .split(u'\n', Qt::SkipEmptyParts);
}

QString PrintServerSim::soapDataPath() const
{
    return QDir(m_store.path()).filePath(u"soap-data.json"_s);
}

void PrintServerSim::setSoapData(const QByteArray& json)
{
    QSaveFile file(soapDataPath());
    // Without the commit the new bytes are discarded and the previous data stays in place.
    if (file.open(QIODevice::WriteOnly) && file.write(json) == json.size())
        file.commit();
}

QByteArray PrintServerSim::soapRequest(int n) const
{
    // Web-service requests have their own folder and numbering, padded to four digits in the same
    // way.
    return readWholeFile(
        QDir(m_store.path()).filePath(u"soap/"_s + QString::number(n).rightJustified(4, u'0') + u".raw"_s));
}

int PrintServerSim::soapRequestCount() const
{
    return int(QDir(QDir(m_store.path()).filePath(u"soap"_s)).entryList({u"*.raw"_s}, QDir::Files).size());
}

QStringList PrintServerSim::soapLog() const
{
    return QString::fromLatin1(readWholeFile(QDir(m_store.path()).filePath(u"soap.log"_s)))
        .split(u'\n', Qt::SkipEmptyParts);
}

QByteArray PrintServerSim::jobFile(int session, const QString& name) const
{
    // The session number is not padded here: the document of session 3 is jobs/3/document.
    return readWholeFile(QDir(m_store.path()).filePath(u"jobs/"_s + QString::number(session) + u'/' + name));
}
