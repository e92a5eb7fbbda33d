/*
 * Tests unit conversion driven by a property list in the main bundle, which gives each unit a size
 * relative to a base unit of size 1. Tests reach the converter through its shared instance, and it
 * reads the preferred input unit from the user defaults, falling back on the global setting and
 * then the locale. Bundle, defaults and locale are process-wide state, so the fixture puts them in
 * a known condition around each test. Some tests replace the bundle with one whose table they
 * write themselves.
 */
#include "Common/MeasurementUnitConverter.h"

#include "GermanLocale.h"
#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"
#include "Platform/SharedInstance.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

class MeasurementUnitConverterTest : public ::testing::Test {
protected:
    void SetUp() override { useBundle(QStringLiteral(FERN_SAMPLE_BUNDLE)); }

    // Undoes the process-wide changes a test may have made. Storing a null value clears the global
    // unit, so the locale decides again for the next test.
    void TearDown() override
    {
        QLocale::setDefault(m_savedLocale);
        defaults().setGlobalObject(PlistValue(), u"AppleMeasurementUnits"_s);
    }

    static Platform::UserDefaults& defaults() { return Platform::UserDefaults::standardUserDefaults(); }

    static void useBundle(const QString& path)
    {
        Platform::Bundle::setMainBundlePath(path);
        // The bundle is switched first because the name of the defaults file comes from its
        // identifier. The reset after the removal makes sure that the defaults object a test gets
        // was created when the old files were already gone.
        Platform::UserDefaults::resetStandardUserDefaults();
        QFile::remove(Platform::UserDefaults::defaultsDirectory() + u'/' +
                      Platform::Bundle::mainBundle().bundleIdentifier() + u".plist"_s);
        QFile::remove(Platform::UserDefaults::defaultsDirectory() + u"/NSGlobalDomain.plist"_s);
        Platform::UserDefaults::resetStandardUserDefaults();
    }

    // A bundle of the test's own whose unit table holds the bytes given (none: no table).
    void useTable(const std::optional<QByteArray>& table)
    {
        const QString bundle = m_dir.filePath(u"Units.app"_s);
        QDir().mkpath(bundle + u"/Contents/Resources"_s);
        write(bundle + u"/Contents/Info.plist"_s,
              Platform::PropertyList::write(PlistDict{{u"CFBundleIdentifier"_s, u"org.fernharbour.units"_s}}));
        const QString tablePath = bundle + u"/Contents/Resources/MeasurementUnitConverter.plist"_s;
        // The bundle path is the same on each call within a test, so a table from an earlier call
        // would otherwise remain when none is wanted.
        QFile::remove(tablePath);
        if (table)
            write(tablePath, *table);
        useBundle(bundle);
    }

    // ASSERT_TRUE needs a function returning void and leaves only this one on failure. The file is
    // closed when the function returns, so the bytes are on disk before the bundle is used.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Asks for the shared instance on each call instead of keeping it, so that after dropAll() a
    // test works with the new converter. Tests that expect no converter call sharedConverter()
    // directly.
    static MeasurementUnitConverter& converter()
    {
        MeasurementUnitConverter* shared = MeasurementUnitConverter::sharedConverter();
        EXPECT_NE(shared, nullptr);
        return *shared;
    }

    QTemporaryDir m_dir;
    // A default-constructed QLocale copies the current default. As a member it is taken when the
    // fixture is built, before a test body can change the locale.
    const QLocale m_savedLocale;
};

TEST_F(MeasurementUnitConverterTest, TheBundledTableConvertsBetweenItsUnits)
{
    struct Case {
        const char* text;
        QString from;
        QString to;
        const char* expected;
    };
    // A value is multiplied by the size of its unit and divided by the size of the target. With an
    // inch of 72 points, "3abc" is read as 3 and gives 216.00. An unknown unit or an empty text
    // gives "0.00" rather than an error.
    const Case cases[] = {
        {"1", u"Inches"_s, u"Milimeters"_s, "25.40"},      {"25.4", u"Milimeters"_s, u"Inches"_s, "1.00"},
        {"2.54", u"Centimeters"_s, u"Inches"_s, "1.00"},   {"72", u"Points"_s, u"Inches"_s, "1.00"},
        {"1", u"Centimeters"_s, u"Milimeters"_s, "10.00"}, {"3abc", u"Inches"_s, u"Points"_s, "216.00"},
        {"1", u"Furlongs"_s, u"Milimeters"_s, "0.00"},     {"1", u"Inches"_s, u"Furlongs"_s, "0.00"},
        {"0", u"Inches"_s, u"Milimeters"_s, "0.00"},       {"", u"Inches"_s, u"Milimeters"_s, "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(converter().convertString(QString::fromLatin1(c.text), c.from, c.to), QString::fromLatin1(c.expected))
            << c.text << " " << c.from.toStdString() << " to " << c.to.toStdString();
    }
    EXPECT_EQ(converter().baseUnit(), u"Points"_s);
    EXPECT_EQ(converter().defaultOutputUnit(), u"Milimeters"_s);
    EXPECT_EQ(converter().precision(), 2);
}

TEST_F(MeasurementUnitConverterTest, ConvertedTextsStayInTheCFormUnderAGermanLocale)
{
    const GermanLocale german;
    ASSERT_TRUE(german.isSet());
    EXPECT_EQ(converter().convertString(u"1"_s, u"Inches"_s, u"Milimeters"_s), u"25.40"_s);
    // The precision belongs to the shared converter and applies from the next conversion on: half
    // an inch is 12.7 mm, now padded to "12.700".
    converter().setPrecision(3);
    EXPECT_EQ(converter().convertString(u"0.5"_s, u"Inches"_s, u"Milimeters"_s), u"12.700"_s);
}

TEST_F(MeasurementUnitConverterTest, TheInputUnitGoesBothWays)
{
    // The calls without units go from the default input unit to the default output unit, which is
    // still "Milimeters" here. The reverse calls swap the two: 50.8 / 25.4 = 2.
    converter().setDefaultInputUnit(u"Inches"_s);
    EXPECT_EQ(converter().convertString(u"1"_s), u"25.40"_s);
    EXPECT_EQ(converter().convertReverseString(u"50.8"_s), u"2.00"_s);
    EXPECT_DOUBLE_EQ(converter().convert(2.0), 50.8);
    EXPECT_DOUBLE_EQ(converter().convertReverse(25.4), 1.0);
    converter().setDefaultOutputUnit(u"Points"_s);
    EXPECT_EQ(converter().convertString(u"1"_s), u"72.00"_s);
}

TEST_F(MeasurementUnitConverterTest, TheChoiceIsStoredAndReadByTheNextConverter)
{
    // Fixes the locale first, because "system" is resolved through it and the United States give
    // inches.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(converter().defaultInputUnit(), u"Inches"_s) << "the registered \"system\"";
    EXPECT_EQ(defaults().objectForKey(u"MeasurementUnit"_s), PlistValue(u"system"_s)) << "registered";
    // A registered default can be read but does not count as stored, so this tells a fallback from
    // a choice the user made.
    EXPECT_FALSE(defaults().isStored(u"MeasurementUnit"_s));
    converter().setDefaultInputUnit(u"Centimeters"_s);
    EXPECT_EQ(defaults().stringForKey(u"MeasurementUnit"_s), u"Centimeters"_s);
    EXPECT_TRUE(defaults().isStored(u"MeasurementUnit"_s));
    // Drops the converter that was told the unit, so the next one can know "Centimeters" only from
    // the defaults.
    Platform::SharedInstances::dropAll();
    EXPECT_EQ(converter().defaultInputUnit(), u"Centimeters"_s);
}

TEST_F(MeasurementUnitConverterTest, TheSystemUnitComesFromTheGlobalSettingOrTheLocale)
{
    struct Case {
        const char* name;
        PlistValue global;
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {"stored global wins", PlistValue(u"Points"_s), QLocale(QLocale::German, QLocale::Germany), u"Points"_s},
        {"metric locale", PlistValue(), QLocale(QLocale::German, QLocale::Germany), u"Centimeters"_s},
        {"imperial locale", PlistValue(), QLocale(QLocale::English, QLocale::UnitedStates), u"Inches"_s},
        {"global that is no string", PlistValue(3), QLocale(QLocale::English, QLocale::UnitedStates), u"Inches"_s},
    };
    // The loop does not drop the converter between rows, so "system" has to be answered from the
    // current global setting and locale, not from what the first row found. The null value in the
    // second row also removes the "Points" stored by the first.
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        defaults().setGlobalObject(c.global, u"AppleMeasurementUnits"_s);
        EXPECT_EQ(converter().defaultInputUnit(), c.expected) << c.name;
    }
}

TEST_F(MeasurementUnitConverterTest, UnitsAreListedInPlainStringOrderWithShortNames)
{
    EXPECT_EQ(converter().allUnits(), (QStringList{u"Centimeters"_s, u"Inches"_s, u"Milimeters"_s, u"Points"_s}));
    EXPECT_EQ(MeasurementUnitConverter::localizedUnitName(u"Milimeters"_s), u"mm"_s);
    EXPECT_EQ(MeasurementUnitConverter::localizedUnitName(u"Inches"_s), u"in"_s);
}

TEST_F(MeasurementUnitConverterTest, AnUnusableTableOrChoiceLeavesNoConverter)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> table;
        PlistValue storedChoice;
    };
    // Neither size is 1, so no unit can serve as the base. The second table uses integers, which
    // count as sizes just as doubles do, unlike the boolean further down.
    const QByteArray noBase = Platform::PropertyList::write(PlistDict{{u"Inches"_s, 72.0}, {u"Milimeters"_s, 2.83}});
    const QByteArray good = Platform::PropertyList::write(PlistDict{{u"Points"_s, 1}, {u"Inches"_s, 72}});
    const Case cases[] = {
        {"no table", std::nullopt, PlistValue()},
        {"no property list", QByteArray("not a table"), PlistValue()},
        {"an array", Platform::PropertyList::write(Platform::PlistArray{PlistValue(1.0)}), PlistValue()},
        {"no unit of size 1", noBase, PlistValue()},
        {"a boolean is no size", Platform::PropertyList::write(PlistDict{{u"Flag"_s, true}}), PlistValue()},
        {"stored choice no string", good, PlistValue(7)},
    };
    for (const Case& c : cases) {
        // Comes before the choice is stored, because useTable deletes the defaults.
        useTable(c.table);
        if (!c.storedChoice.isNull())
            defaults().setObject(c.storedChoice, u"MeasurementUnit"_s);
        EXPECT_EQ(MeasurementUnitConverter::sharedConverter(), nullptr) << c.name;
    }
    // Made once the choice is usable: creation is tried again.
    defaults().setObject(u"Inches"_s, u"MeasurementUnit"_s);
    ASSERT_NE(MeasurementUnitConverter::sharedConverter(), nullptr);
    EXPECT_EQ(converter().convertString(u"2"_s), u"0.00"_s) << "no \"Milimeters\" in this table";
    EXPECT_EQ(converter().convertString(u"2"_s, u"Inches"_s, u"Points"_s), u"144.00"_s);
}

TEST_F(MeasurementUnitConverterTest, TheLastUnitOfSizeOneIsTheBase)
{
    // "Points" and "Dots" both have size 1, and "Dots", listed later, becomes the base. The unit
    // of size zero gives "0.00" in both directions, so a zero divisor produces neither infinity
    // nor a failed conversion.
    useTable(Platform::PropertyList::write(
        PlistDict{{u"Points"_s, 1.0}, {u"Inches"_s, 72.0}, {u"Dots"_s, 1}, {u"Zero"_s, 0.0}}));
    EXPECT_EQ(converter().baseUnit(), u"Dots"_s);
    EXPECT_EQ(converter().convertString(u"5"_s, u"Zero"_s, u"Inches"_s), u"0.00"_s);
    EXPECT_EQ(converter().convertString(u"5"_s, u"Inches"_s, u"Zero"_s), u"0.00"_s);
}

} // namespace
