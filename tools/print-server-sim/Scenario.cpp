/*
 * Keeps the scenario switches in two layers, the defaults set at start and the file's entries, and
 * looks them up per command. A call to reload throws the file layer away and fills it again, so
 * lookups show the state of the last reload. One unknown key in the file makes value, intValue and
 * hasCommandForm act as if nothing were set until a later reload finds none.
 */
#include "Scenario.h"

#include <QFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMaxScenarioBytes = 64 * 1024;

constexpr const char16_t* kKnownKeys[] = {
    u"result",
    u"isstart",
    u"printers",
    u"printer-bytes",
    u"no-final-line-end",
    u"status",
    u"delay-ms",
    u"pieces",
    u"pause-ms",
    u"garbage",
    u"content-length",
    u"close-on-accept",
    u"drop-after-request-bytes",
    u"drop-after-reply-bytes",
    u"stall-after-request-bytes",
    u"stall-for-ms",
    u"heads-only",
    u"count-document",
    u"bad-head",
    u"reset",
    u"trickle-ms",
    u"soap-reply",
    u"soap-status",
    u"soap-ndetail",
};

} // namespace

bool Scenario::isKnownKey(const QString& key)
{
    // Without a dot lastIndexOf gives -1, so mid(0) keeps the whole key; "FQ_IMAGE.status" is
    // checked as "status".
    const QString name = key.mid(key.lastIndexOf(u'.') + 1);
    for (const char16_t* known : kKnownKeys) {
        if (name == QStringView(known))
            return true;
    }
    return false;
}

bool Scenario::setDefault(const QString& key, const QString& value)
{
    if (!isKnownKey(key))
        return false;
    m_defaults.insert(key, value);
    return true;
}

void Scenario::reload(const QString& path)
{
    // Cleared before the file is opened, so that a removed file also removes its switches.
    m_file.clear();
    m_unknownKey.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.read(kMaxScenarioBytes).split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!isKnownKey(key)) {
            // Keeps the smallest key whatever the line order: "zeta=1" before "alpha=1" reports
            // "alpha".
            if (m_unknownKey.isEmpty() || key < m_unknownKey)
                m_unknownKey = key;
            continue;
        }
        m_file.insert(key, line.mid(equals + 1).trimmed());
    }
}

QByteArray Scenario::refuseUnknownKey() const
{
    if (m_unknownKey.isEmpty())
        return {};
    std::fprintf(stderr, "print-server-sim: unknown scenario key \"%s\" refused\n", qPrintable(m_unknownKey));
    return "unknown scenario key \"" + m_unknownKey.toUtf8() + "\"\n";
}

bool Scenario::hasCommandForm(const QString& key) const
{
    if (!m_unknownKey.isEmpty())
        return false;
    const QString suffix = u'.' + key;
    for (const QHash<QString, QString>* keys : {&m_file, &m_defaults}) {
        for (auto it = keys->cbegin(); it != keys->cend(); ++it) {
            // The size test demands a non-empty command before the dot; a key ".status" does not
            // count.
            if (it.key().size() > suffix.size() && it.key().endsWith(suffix))
                return true;
        }
    }
    return false;
}

QString Scenario::value(const QString& command, const QString& key, const QString& fallback) const
{
    if (!m_unknownKey.isEmpty())
        return fallback;
    // The command form is tried in both layers before the plain key: a default "X.status" of 404
    // beats a plain "status" of 500 in the file for command X.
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
    // An absent value, or one that is no whole number such as "12ms", gives the fallback.
    bool ok = false;
    const int number = value(command, key).toInt(&ok);
    return ok ? number : fallback;
}
