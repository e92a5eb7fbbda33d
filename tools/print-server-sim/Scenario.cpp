#include "Scenario.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxScenarioBytes = 64 * 1024;

} // namespace

void Scenario::reload(const QString& path)
{
    m_file.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(kMaxScenarioBytes).split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        m_file.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
}

QString Scenario::value(const QString& command, const QString& key, const QString& fallback) const
{
    for (const QString& name : {command + u'.' + key, key}) {
        if (const auto it = m_file.constFind(name); it != m_file.cend())
            return *it;
        if (const auto it = m_defaults.constFind(name); it != m_defaults.cend())
            return *it;
    }
    return fallback;
}

int Scenario::intValue(const QString& command, const QString& key, int fallback) const
{
    bool ok = false;
    const int number = value(command, key).toInt(&ok);
    return ok ? number : fallback;
}
