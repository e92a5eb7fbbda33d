#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace Platform {

// The system's exception: a name (shown as the alert's title) and a reason, which is often a
// message key that the alert looks up in the string table.
class Exception : public std::exception {
public:
    Exception(const QString& name, const QString& reason);

    const QString& name() const { return m_name; }
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_name;
    QString m_reason;
    QByteArray m_what;
};

} // namespace Platform
