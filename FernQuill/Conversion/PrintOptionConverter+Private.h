#pragma once

// What the pieces of PrintOptionConverter share: reading and writing option dictionaries, the
// keys more than one step touches, and numbers as the platform's string objects read them.
#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <cmath>

namespace PrintOptionConverterPrivate {

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

// ---- reading option dictionaries ----

inline QString text(const PlistDict& options, const QString& key)
{
    return options.value(key).toString();
}

inline bool has(const PlistDict& options, const QString& key)
{
    return options.contains(key);
}

// Present and, when a string, not empty: the scaling, unit and password steps skip the rest.
inline bool nonEmpty(const PlistDict& options, const QString& key)
{
    const PlistValue* value = options.find(key);
    return value && !(value->isString() && value->toString().isEmpty());
}

inline bool isString(const PlistDict& options, const QString& key, const QString& expected)
{
    const PlistValue* value = options.find(key);
    return value && value->isString() && value->toString() == expected;
}

inline void set(PlistDict& options, const QString& key, const QString& value)
{
    options.insert(key, PlistValue(value));
}

inline QString trueOrFalse(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

// A string as it is; any other value as "True" or "False" by its boolean value.
inline QString stringOrBoolText(const PlistValue& value)
{
    return value.isString() ? value.toString() : trueOrFalse(value.toBool());
}

inline void convertEach(PlistDict& options, const QStringList& keys, QString (*convert)(const QString&))
{
    for (const QString& key : keys) {
        if (nonEmpty(options, key))
            set(options, key, convert(text(options, key)));
    }
}

// ---- keys of more than one step ----

inline const QString kImpositionJoinedMode = u"ImpositionMode_ImpositionCustomMode"_s;
inline const QStringList kCreasePositionKeys = {u"CreasePosition1"_s, u"CreasePosition2"_s, u"CreasePosition3"_s,
                                                u"CreasePosition4"_s, u"CreasePosition5"_s};

// ---- numbers ----

// The leading number of a text, as the platform's string objects read it.
inline double doubleOf(const QString& value)
{
    return PlistValue(value).toDouble();
}

inline qint64 integerOf(const PlistValue& value)
{
    return value.toInt64();
}

inline QString scaledToInteger(const QString& value, float factor)
{
    return QString::number(std::lround(PlistValue(value).toDouble() * double(factor)));
}

inline void setNumber(PlistDict& options, const QString& key, qint64 number)
{
    set(options, key, QString::number(number));
}

} // namespace PrintOptionConverterPrivate
