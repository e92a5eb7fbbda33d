/*
 * Converts lengths by way of a table that gives each unit's size in a common base unit.
 * sharedConverter makes the one instance and hands it out only after readPreference has filled the
 * table, the base unit and the default units. The text and one-argument forms all end in the
 * three-argument convert, which takes both sizes from sizeOf. The input unit may be kept as
 * "system" and is then resolved at each use, not when it is stored.
 */
#include "Common/MeasurementUnitConverter.h"

#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/PropertyList.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"

#include <QLocale>
#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace PreferenceKeys;

namespace {

constexpr int kDefaultPrecision = 2;

// The slot of the shared converter: empty while making it fails.
struct ConverterSlot {
    std::mutex lock;
    std::unique_ptr<MeasurementUnitConverter> converter;
};

bool isSize(const Platform::PlistValue& value)
{
    return value.isInteger() || value.isReal();
}

} // namespace

MeasurementUnitConverter* MeasurementUnitConverter::sharedConverter()
{
    ConverterSlot& slot = Platform::SharedInstance<ConverterSlot>::get();
    const std::lock_guard guard(slot.lock);
    // The new converter stays local until readPreference succeeds, so a half-filled one is never
    // handed out and a failure leaves the slot empty for the next call. The lock keeps two threads
    // from making it twice.
    if (!slot.converter) {
        std::unique_ptr<MeasurementUnitConverter> made(new MeasurementUnitConverter);
        if (made->readPreference())
            slot.converter = std::move(made);
    }
    return slot.converter.get();
}

void MeasurementUnitConverter::registerDefaults()
{
    Platform::UserDefaults::standardUserDefaults().registerDefaults({{kMeasurementUnit, kSystemUnit}});
}

QString MeasurementUnitConverter::systemUnit()
{
    const Platform::PlistValue global =
        Platform::UserDefaults::standardUserDefaults().globalObjectForKey(kAppleMeasurementUnits);
    // An empty stored string counts as no setting and falls through to the locale.
    if (global.isString() && !global.toString().isEmpty())
        return global.toString();
    return QLocale().measurementSystem() == QLocale::MetricSystem ? kUnitCentimeters : kUnitInches;
}

bool MeasurementUnitConverter::readPreference()
{
    const QString path = BSPrincipalBundle().pathForResource(kMeasurementUnitConverterResource, u"plist"_s);
    const std::optional<Platform::PlistValue> table =
        path.isEmpty() ? std::nullopt : Platform::PropertyList::readFile(path);
    if (!table || !table->isDict())
        return false;
    m_convertTable = table->toDict();
    // The base unit is the one whose size is exactly 1.0; if several have it, the last one visited
    // is kept. Conversions do not use it, but a table without one is refused.
    for (const auto& [unit, size] : m_convertTable) {
        if (isSize(size) && size.toDouble() == 1.0)
            m_baseUnit = unit;
    }
    if (m_baseUnit.isEmpty())
        return false;
    // Has to come before the read below, so that a user who never chose a unit gets "system" and
    // not a missing value, which would fail.
    registerDefaults();
    const Platform::PlistValue chosen = Platform::UserDefaults::standardUserDefaults().objectForKey(kMeasurementUnit);
    if (!chosen.isString())
        return false;
    m_defaultInputUnit = chosen.toString();
    m_defaultOutputUnit = kUnitMilimeters;
    m_precision = kDefaultPrecision;
    return true;
}

QString MeasurementUnitConverter::defaultInputUnit() const
{
    return m_defaultInputUnit == kSystemUnit ? systemUnit() : m_defaultInputUnit;
}

QStringList MeasurementUnitConverter::allUnits() const
{
    QStringList units = m_convertTable.keys();
    std::sort(units.begin(), units.end());
    return units;
}

void MeasurementUnitConverter::setDefaultInputUnit(const QString& unit)
{
    // The name is not checked against the table; with a unit the table lacks, conversions from or
    // to the input unit give 0.
    m_defaultInputUnit = unit;
    Platform::UserDefaults::standardUserDefaults().setObject(unit, kMeasurementUnit);
}

QString MeasurementUnitConverter::localizedUnitName(const QString& unit)
{
    return BSLocalizedString(unit + kUnitShortSuffix);
}

double MeasurementUnitConverter::sizeOf(const QString& unit) const
{
    // A missing unit and an entry that is no number both give 0, which convert takes as "cannot
    // convert".
    const Platform::PlistValue* size = m_convertTable.find(unit);
    return size && isSize(*size) ? size->toDouble() : 0.0;
}

double MeasurementUnitConverter::convert(double value, const QString& from, const QString& to) const
{
    const double fromSize = sizeOf(from);
    const double toSize = sizeOf(to);
    // Also keeps the division below from dividing by zero.
    if (fromSize == 0.0 || toSize == 0.0)
        return 0.0;
    // With sizes 10 and 1, a value of 2.5 becomes 2.5 * 10 / 1 = 25.
    return value * fromSize / toSize;
}

double MeasurementUnitConverter::convert(double value) const
{
    return convert(value, defaultInputUnit(), m_defaultOutputUnit);
}

double MeasurementUnitConverter::convertReverse(double value) const
{
    return convert(value, m_defaultOutputUnit, defaultInputUnit());
}

QString MeasurementUnitConverter::convertString(const QString& text, const QString& from, const QString& to) const
{
    const double value = convert(Platform::PlistValue(text).toDouble(), from, to);
    // The inner call builds the format, the outer one applies it: a precision of 2 turns "%%.%df"
    // into "%.2f", which writes 25 as "25.00".
    return Platform::cocoaFormat(Platform::cocoaFormat(u"%%.%df"_s, m_precision), value);
}

QString MeasurementUnitConverter::convertString(const QString& text) const
{
    return convertString(text, defaultInputUnit(), m_defaultOutputUnit);
}

QString MeasurementUnitConverter::convertReverseString(const QString& text) const
{
    return convertString(text, m_defaultOutputUnit, defaultInputUnit());
}
