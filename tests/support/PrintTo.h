/*
 * Gives GoogleTest a readable form for Qt and platform values. It finds these overloads through
 * the namespace of the argument, so each must stand in the namespace of the type it prints.
 */
#pragma once

// GoogleTest printers, so that failures show actual and expected values.
#include "Platform/PlistValue.h"
#include "Platform/TransportFailure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << "QByteArray(\"" << b.toStdString() << "\")";
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    // The separator precedes each entry but the first; an empty list prints as [].
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << ']';
}
QT_END_NAMESPACE

namespace Platform {
inline void PrintTo(const PlistValue& v, std::ostream* os)
{
    *os << v.description().toStdString();
}
inline void PrintTo(const PlistDict& d, std::ostream* os)
{
    *os << d.description().toStdString();
}
// A kind has no text of its own, so it is wrapped in a failure whose other fields are zero and
// described through that.
inline void PrintTo(TransportFailure::Kind kind, std::ostream* os)
{
    *os << TransportFailure{kind, 0, 0}.describe().toStdString();
}
} // namespace Platform
