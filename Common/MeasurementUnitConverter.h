#pragma once

#include "Platform/PlistValue.h"

#include <QString>
#include <QStringList>
#include <memory>

// The shared converter between the units of the application bundle's unit table
// ("MeasurementUnitConverter.plist": unit name to the size of one unit in the base unit). The
// user's input unit is kept under the user default "MeasurementUnit"; the output unit is
// "Milimeters" and converted texts have two decimals unless changed.
class MeasurementUnitConverter {
public:
    // The shared converter, made on first use under a lock; nullptr while making it fails (no
    // usable table, no unit of size 1.0, a "MeasurementUnit" that is no string): the next call
    // tries again.
    static MeasurementUnitConverter* sharedConverter();
    // Registers "MeasurementUnit" = "system"; done before every read of the default.
    static void registerDefaults();
    // The unit the system setting names: a stored global "AppleMeasurementUnits" wins, otherwise
    // the locale's measurement system gives "Centimeters" (metric) or "Inches".
    static QString systemUnit();

    const QString& baseUnit() const { return m_baseUnit; }
    const QString& defaultOutputUnit() const { return m_defaultOutputUnit; }
    // The chosen unit; with the choice "system", the system's unit.
    QString defaultInputUnit() const;
    // The table's unit names in plain string order.
    QStringList allUnits() const;
    // Keeps the choice (a unit name or "system") and stores it under "MeasurementUnit".
    void setDefaultInputUnit(const QString& unit);
    void setDefaultOutputUnit(const QString& unit) { m_defaultOutputUnit = unit; }
    void setPrecision(int precision) { m_precision = precision; }
    int precision() const { return m_precision; }
    // The localised text of "<unit>_short".
    static QString localizedUnitName(const QString& unit);

    // value x size(from) / size(to); 0 when either unit is not in the table, its size is no
    // number or either size is 0.
    double convert(double value, const QString& from, const QString& to) const;
    double convert(double value) const;        // input unit to output unit
    double convertReverse(double value) const; // output unit to input unit
    // The text's leading number converted and written with `precision` decimals (C locale).
    QString convertString(const QString& text, const QString& from, const QString& to) const;
    QString convertString(const QString& text) const;
    QString convertReverseString(const QString& text) const;

private:
    MeasurementUnitConverter() = default;
    // Reads the table and the stored choice; false when the converter cannot be made.
    bool readPreference();
    // The unit's size; 0 when it has none.
    double sizeOf(const QString& unit) const;

    Platform::PlistDict m_convertTable;
    QString m_baseUnit;
    QString m_defaultInputUnit;
    QString m_defaultOutputUnit;
    int m_precision = 2;
};
