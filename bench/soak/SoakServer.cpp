#include "SoakServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kReadyMs = 10'000;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value of a field of an "&"-separated print-option text.
QString field(const QByteArray& text, const QByteArray& name)
{
    for (const QByteArray& pair : text.split('&')) {
        if (pair.startsWith(name + '='))
            return QString::fromUtf8(pair.mid(name.size() + 1));
    }
    return {};
}

} // namespace

SoakServer::SoakServer(QString store) : m_store(std::move(store)) {}

SoakServer::~SoakServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5'000))
        m_process.kill();
    m_process.waitForFinished(5'000);
}

bool SoakServer::start(const QString& program, QString* error)
{
    static const QRegularExpression ready(u"cgi-port=(\\d+)"_s);
    // A loopback address of its own: the web-service side's port is fixed, and other simulators may
    // hold it on 127.0.0.1.
    QRandomGenerator& random = *QRandomGenerator::global();
    m_address = u"127.%1.%2.%3"_s.arg(random.bounded(1, 255)).arg(random.bounded(256)).arg(random.bounded(1, 255));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator ends with the soak, however the soak ends.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(program, {u"--listen"_s, m_address, u"--cgi-port"_s, u"0"_s, u"--store"_s, m_store, u"--set"_s,
                              u"heads-only=1"_s, u"--set"_s, u"count-document=1"_s});
    const QDeadlineTimer deadline(kReadyMs);
    while (!m_process.canReadLine() && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    m_port = ready.match(QString::fromLatin1(m_process.readLine())).captured(1).toInt();
    if (m_port > 0)
        return true;
    *error = u"the simulator did not report its port: "_s + m_process.errorString();
    return false;
}

QString SoakServer::hostPort() const
{
    return m_address + u':' + QString::number(m_port);
}

void SoakServer::setScenario(const QHash<QString, QString>& switches)
{
    QByteArray text;
    for (auto it = switches.cbegin(); it != switches.cend(); ++it)
        text += it.key().toLatin1() + '=' + it.value().toLatin1() + '\n';
    // Written beside and renamed, so that a request never reads half a file.
    const QString path = QDir(m_store).filePath(u"scenario"_s);
    QFile file(path + u".new"_s);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size()) {
        file.close();
        QFile::remove(path);
        QFile::rename(path + u".new"_s, path);
    }
}

qsizetype SoakServer::commandLines() const
{
    return contents(QDir(m_store).filePath(u"commands.log"_s)).count('\n');
}

QStringList SoakServer::commandsFrom(qsizetype line) const
{
    QStringList commands;
    const QList<QByteArray> lines = contents(QDir(m_store).filePath(u"commands.log"_s)).split('\n');
    for (qsizetype i = line; i < lines.size(); ++i) {
        if (const QList<QByteArray> fields = lines[i].split(' '); fields.size() > 1)
            commands << QString::fromLatin1(fields[1]);
    }
    return commands;
}

std::vector<SoakServer::Session> SoakServer::sessionsFrom(int first) const
{
    std::vector<Session> sessions;
    const QDir jobs(QDir(m_store).filePath(u"jobs"_s));
    for (int number = first; jobs.exists(QString::number(number)); ++number) {
        const QString folder = jobs.filePath(QString::number(number));
        Session session;
        session.number = number;
        session.jobName = field(contents(folder + u"/options.txt"_s), "JJN");
        session.end = contents(folder + u"/end"_s).trimmed();
        // An empty document was never counted: no sum, no bytes.
        const QList<QByteArray> sum = contents(folder + u"/document.sum"_s).trimmed().split(' ');
        session.bytes = sum.value(0).toLongLong();
        session.crc = quint32(sum.value(1).toULong(nullptr, 16));
        sessions.push_back(session);
    }
    return sessions;
}
