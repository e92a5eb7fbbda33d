// The built launcher bundle's own resources agree with the product applications it carries: every
// product of its table has its application, its printers' code and its resource files there.
#include "Common/AppPreference.h"
#include "FernLoft/DestinationInfo.h"
#include "FernLoft/ProductTable.h"

#include "Platform/Bundle.h"
#include "PrintTo.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LauncherResourcesTest : public ::testing::Test {
protected:
    // The path is a string literal set when the test is built, so these tests read a real bundle
    // and not a temporary one.
    void SetUp() override { Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_LAUNCHER_BUNDLE)); }

    // Looks for the application among the main bundle's resources by the product's matching name.
    // An absent application gives no value, which the caller must check before use.
    static std::optional<Platform::Bundle> productApplication(const Platform::PlistDict& entry)
    {
        const QString path = Platform::Bundle::mainBundle().pathForResource(
            u"VK FernHarbour for "_s + entry.value(ProductTable::kMatchProduct).toString(), u"app"_s);
        return path.isEmpty() ? std::nullopt : Platform::Bundle::bundleWithPath(path);
    }
};

} // namespace

TEST_F(LauncherResourcesTest, EveryProductOfTheTableIsCarriedWithItsCodeAndFiles)
{
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    ASSERT_TRUE(table);
    QStringList codes;
    for (const auto& [key, value] : *table) {
        SCOPED_TRACE(key.toStdString());
        const Platform::PlistDict entry = value.toDict();
        const std::optional<Platform::Bundle> product = productApplication(entry);
        ASSERT_TRUE(product);
        const QString code = entry.value(ProductTable::kMatchPrefix).toString();
        // Printer names begin with the code, and the code is taken as exactly five characters.
        EXPECT_EQ(code.size(), 5);
        EXPECT_EQ(product->infoValue(u"QZProductCode"_s).toString(), code);
        codes << code;

        // A printer of the product's code comes back to this entry and names the product's files.
        DestinationInfo printer;
        // Goes the way round: from the code in a printer's name to the type numbers, and back to
        // the table key. A type of 3 and a subtype of 1 must give "3:1"; two entries sharing a
        // code could not both pass.
        printer.setNbpObject(code + u"PrinterA"_s);
        printer.setupIotType();
        EXPECT_EQ(QString::number(printer.iotType()) + u':' + QString::number(printer.iotSubType()), key);
        EXPECT_EQ(printer.iotName(), entry.value(ProductTable::kIotName).toString());
        // The PPD name already carries its extension, so no type is passed; the other two names
        // come without one and need "plist".
        EXPECT_TRUE(QFileInfo::exists(product->pathForResource(printer.ppdFileName(), QString())));
        EXPECT_TRUE(QFileInfo::exists(product->pathForResource(printer.panesTreeFileName(), u"plist"_s)));
        EXPECT_TRUE(QFileInfo::exists(product->pathForResource(printer.convertTableFileName(), u"plist"_s)));
    }
    // The codes stand in the order of the table's keys. A product added to the table has to be
    // added here as well.
    EXPECT_EQ(codes, (QStringList{u"SMP01"_s, u"00001"_s}));
    EXPECT_EQ(AppPreference::sharedInstance().supportedIotTypesWithAppName(), codes);
}

TEST_F(LauncherResourcesTest, TheDestinationWindowsTextsAreInTheLaunchersStringTable)
{
    for (const QString& key :
         {u"PrinterProduct"_s, u"LogicalPrinter"_s, u"strAddHttpSetting"_s, u"strEditHttpSetting"_s, u"select"_s,
          u"Placeholder Max chars"_s, u"msgHttpEmptyHttpSettingName"_s, u"msgHttpEmptyProxyAddress"_s,
          u"msgSameHttpSettingExists"_s, u"msgHttpInvalidProduct"_s, u"msgHttpCantGetPrinterList"_s,
          u"msgNetworkHasBeenDisconnectedDuringTransfer"_s}) {
        SCOPED_TRACE(key.toStdString());
        // A missing text comes back as its key, so a difference shows that the table has an entry.
        // A text equal to its key would fail too.
        EXPECT_NE(Platform::Bundle::mainBundle().localizedString(key), key);
    }
}
