#pragma once

#include "FernLoft/SelectedProduct.h"
#include "Platform/PropertyList.h"
#include "tests/FernLoft/Windows/DestinationWindowsTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>

// The destination windows as the launcher has them: a launcher bundle of the test's own, whose
// "miscellaneous" entry accepts the product codes 00001 and 00002 (and no string table, so every
// text is its key), a selected product the test may change, fresh user defaults and a simulator.
class LauncherDestinationTest : public DestinationWindowTest {
protected:
    void SetUp() override
    {
        DestinationWindowTest::SetUp();
        ASSERT_TRUE(m_bundleDir.isValid());
        const QString bundle = m_bundleDir.filePath(QStringLiteral("FernHarbour.app"));
        const QString contents = bundle + QStringLiteral("/Contents");
        ASSERT_TRUE(QDir().mkpath(contents + QStringLiteral("/Resources")));
        using Platform::PlistArray;
        using Platform::PlistDict;
        const PlistDict info{
            {QStringLiteral("CFBundleName"), QStringLiteral("FernHarbour")},
            {QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.fernharbour.FernSpindle.test")}};
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + QStringLiteral("/Info.plist"), info));
        const PlistDict entry{
            {QStringLiteral("supportedIotTypes"), PlistArray{QStringLiteral("00001"), QStringLiteral("00002")}}};
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + QStringLiteral("/Resources/miscellaneous.plist"),
                                                      PlistDict{{QStringLiteral("FernHarbour"), entry}}));
        Platform::Bundle::setMainBundlePath(bundle);
        Platform::UserDefaults::resetStandardUserDefaults();
        QFile::remove(defaultsFile());
        Platform::UserDefaults::resetStandardUserDefaults();
        SelectedProduct::setCodeSource([this] { return m_code; });
    }

    static Platform::UserDefaults& defaults() { return Platform::UserDefaults::standardUserDefaults(); }

    std::optional<QString> m_code = QStringLiteral("00001");
    QTemporaryDir m_bundleDir;
};
