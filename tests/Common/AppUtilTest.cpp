/*
 * Tests helpers that look up localized text, show alerts, load named dictionaries, describe a
 * dictionary as XML and test file visibility. The fixture makes a test bundle the main bundle and
 * installs a responder that records each alert and answers it at once, so the tests can inspect
 * what was shown without a user. The tests that need neither bundle nor alerts run outside the
 * fixture.
 */
#include "Common/AppUtil.h"

#include "Platform/Exception.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kFixtureBundle = QStringLiteral(FERN_TEST_FIXTURES "/Utility.app");

// Runs with the fixture bundle as the application bundle and records every alert shown.
class AppUtilTest : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(kFixtureBundle);
        // Returning the first button's code ends the alert immediately. The lambda captures this,
        // so it must not outlive the fixture object, which is why TearDown clears it.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            alerts.push_back(request);
            return int(Platform::NSAlertFirstButtonReturn);
        });
    }
    void TearDown() override { Platform::Alert::clearResponder(); }

    std::vector<Platform::AlertRequest> alerts;
};

TEST_F(AppUtilTest, LocalizedStringFallsBackToTheKey)
{
    EXPECT_EQ(BSPrincipalBundle().bundlePath(), kFixtureBundle);
    EXPECT_EQ(BSLocalizedString(u"msgFileNotFound"_s, u"shown when a file is missing"_s),
              u"The file could not be found."_s);
    EXPECT_EQ(BSLocalizedString(u"msgNoSuchKey"_s), u"msgNoSuchKey"_s);
}

TEST_F(AppUtilTest, ExceptionAlertShowsNameAndLocalisedReason)
{
    const struct {
        QString reason;
        QString text;
    } cases[] = {
        {u"msgFileNotFound"_s, u"Failure: The file could not be found."_s},
        // A reason that is no key is shown as it is, and never read as a format.
        {u"disk full %@ %d"_s, u"Failure: disk full %@ %d"_s},
    };
    for (const auto& c : cases)
        ExceptionAlert(Platform::Exception(u"File not found"_s, c.reason));
    // A fatal check, because the loop below indexes cases by alert number and a surplus alert
    // would read past the table.
    ASSERT_EQ(alerts.size(), std::size(cases));
    for (size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].messageText, u"File not found"_s);
        EXPECT_EQ(alerts[i].informativeText, cases[i].text);
    }
}

TEST_F(AppUtilTest, SimpleAndWarningAlerts)
{
    SimpleAlert(u"Error"_s, u"Something failed"_s);
    WarningAlert(u"Careful"_s);
    SimpleAlert(u"Error"_s, QString());
    WarningAlert(QString());
    // Four calls leave two records: the two with null text show nothing, even where a title is
    // given.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].messageText, u"Error"_s);
    EXPECT_EQ(alerts[0].informativeText, u"Something failed"_s);
    // A warning carries its text as informative text and leaves the message empty.
    EXPECT_EQ(alerts[1].messageText, u""_s);
    EXPECT_EQ(alerts[1].informativeText, u"Careful"_s);
    EXPECT_LE(alerts[0].buttons.size(), 1);

    Platform::Alert alert = SimpleAlertObject(u"The name is too long."_s, QString());
    EXPECT_EQ(alert.request().informativeText, u"The name is too long."_s);
    EXPECT_TRUE(alert.request().messageText.isEmpty());
    EXPECT_EQ(alert.request().style, Platform::AlertRequest::Style::Warning);
    EXPECT_EQ(alerts.size(), 2u); // the caller runs it
}

TEST_F(AppUtilTest, DictionaryNamed)
{
    const Platform::Bundle& bundle = BSPrincipalBundle();
    const std::optional<Platform::PlistDict> panes = DictionaryNamed(u"panes"_s, &bundle);
    ASSERT_TRUE(panes);
    EXPECT_EQ(panes->value(u"itemName"_s).toString(), u"CurrentSetting"_s);
    EXPECT_EQ(panes->value(u"count"_s), Platform::PlistValue(3));

    for (const QString& name : {u"missing"_s, u"list"_s, u"broken"_s, QString()})
        EXPECT_FALSE(DictionaryNamed(name, &bundle)) << name.toStdString();
    // The same name was found above, so the null bundle alone causes this empty result.
    EXPECT_FALSE(DictionaryNamed(u"panes"_s, nullptr));
}

TEST(AppUtil, XmlDescriptionReadsBackWithTypesAndOrder)
{
    const Platform::PlistDict options{
        {u"QZCopies"_s, Platform::PlistValue(1)},
        {u"QZCollate"_s, Platform::PlistValue(true)},
        {u"JobName"_s, Platform::PlistValue(u"R\u00E9sum\u00E9 <draft> & \"final\""_s)},
    };
    const QString xml = xmlDescription(options);
    EXPECT_TRUE(xml.startsWith(u"<?xml"_s)) << xml.toStdString();
    const std::optional<Platform::PlistValue> back = Platform::PropertyList::read(xml.toUtf8());
    ASSERT_TRUE(back && back->isDict());
    // Compares the key sequence, so sorted output would fail: JobName would then come before
    // QZCopies.
    EXPECT_EQ(back->toDict().keys(), options.keys());
    // The types are checked apart from the values, so that 1 and true cannot pass for each other.
    EXPECT_TRUE(back->toDict().value(u"QZCopies"_s).isInteger());
    EXPECT_TRUE(back->toDict().value(u"QZCollate"_s).isBool());
    EXPECT_EQ(back->toDict(), options);
}

TEST(AppUtil, NoFileIsInvisible)
{
    // The file has no name until open() creates it, and it is deleted when the object goes out of
    // scope.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    EXPECT_FALSE(isFileInVisible(file.fileName()));
    EXPECT_FALSE(isFileInVisible(u"/nonexistent/item"_s));
}

} // namespace
