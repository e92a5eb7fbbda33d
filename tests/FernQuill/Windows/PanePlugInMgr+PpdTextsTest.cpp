/*
 * Checks the texts the host gives to options and choices, its answers about what the PPD contains,
 * and the way values set by keyword reach the registry. Each test starts from the Sample's loaded
 * panes. The first follows numbered profile items and the names a profile file adds to them, the
 * second looks up aliases and defaults and then reloads with an edited PPD, and the third watches
 * the notifications and alerts the fixture collects while values are set.
 */
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "PanePlugInMgrTest.h"
#include "PrintTo.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

TEST_F(PaneHostServicesTest, NumberedProfileItemsAndTheirTexts)
{
    PanePlugInMgr& mgr = loadedHost();
    auto* profiles = plain<QComboBox>(u"QZProfile"_s);
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(itemsOf(profiles), (QStringList{u"Profile1=Profile1"_s, u"Profile2=Profile2"_s, u"Profile3=Profile3"_s}));

    // A popup that ends with a numbered item goes on from its number and its title's stem.
    QComboBox popup;
    PanePlugInMgr::addMenuItem(&popup, u"QZProfile"_s, u"None"_s, u"None"_s);
    PanePlugInMgr::addMenuItem(&popup, u"QZProfile"_s, u"Profile 3"_s, u"Profile3"_s);
    // The 5 is the last number wanted, not how many to add: after Profile3 only 4 and 5 are
    // appended. The titles take their stem from "Profile 3", space included, while the choices
    // come from the format.
    mgr._addProfileItem(u"QZProfile"_s, &popup, 5, u"Profile%d"_s, nullptr);
    EXPECT_EQ(itemsOf(&popup),
              (QStringList{u"None=None"_s, u"Profile 3=Profile3"_s, u"Profile 4=Profile4"_s, u"Profile 5=Profile5"_s}));
    QComboBox untitled;
    untitled.addItem(u"Other"_s);
    // "Other" has no number to go on from, so counting starts at 1 and the format is not applied
    // to either title or choice.
    mgr._addProfileItem(u"QZProfile"_s, &untitled, 2, u"Profile%d"_s, nullptr);
    EXPECT_EQ(itemsOf(&untitled), (QStringList{u"Other="_s, u"1=1"_s, u"2=2"_s})) << "no stems without a number";

    PanePlugInInterface* pane = mgr.paneControllerOfBundleName(u"Generic+Color"_s);
    const auto infos = pane->profileUiInformations();
    ASSERT_TRUE(infos);
    // A name is looked up under the choice followed by "_Name". Profile2 finds Office and becomes
    // "2-Office", Profile3 finds no entry and becomes "3-", and with no profile file at all the
    // plain text Profile2 stays.
    const PlistDict profileFile{{u"Profile2_Name"_s, PlistValue(u"Office"_s)}};
    const Platform::Bundle& bundle = Platform::Bundle::mainBundle();
    struct Case {
        QString choice;
        std::optional<PlistDict> profile;
        QString text;
    };
    const Case cases[] = {{u"Profile2"_s, profileFile, u"2-Office"_s},
                          {u"Profile3"_s, profileFile, u"3-"_s},
                          {u"Profile2"_s, std::nullopt, u"Profile2"_s}};
    for (const Case& c : cases) {
        EXPECT_EQ(mgr._optionAlias(u"QZProfile"_s, c.choice, &bundle, pane, {}, infos, c.profile), c.text)
            << c.choice.toStdString();
    }
    // An option that is not a numbered profile gets its text even without a bundle, and the
    // profile file plays no part in it.
    EXPECT_EQ(mgr._optionAlias(u"QZGamma"_s, u"g18"_s, nullptr, pane, {}, infos, profileFile), u"1.8"_s);
    EXPECT_TRUE(mgr._optionAlias(u"QZGamma"_s, QString(), nullptr, pane, {}, infos, profileFile).isNull());
    EXPECT_TRUE(mgr._optionAlias(u"QZProfile"_s, u"Profile2"_s, nullptr, pane, {}, infos, profileFile).isNull())
        << "without a bundle there is no text to number";
}

TEST_F(PaneHostServicesTest, PpdTextsAndTheSelectedOptionKeyword)
{
    PanePlugInMgr& mgr = loadedHost();
    EXPECT_TRUE(mgr.isExistsInPpd(u"ColorModel"_s, QString()));
    EXPECT_TRUE(mgr.isExistsInPpd(u"ColorModel"_s, u"CMYK2"_s));
    EXPECT_FALSE(mgr.isExistsInPpd(u"ColorModel"_s, u"CMYK9"_s));
    EXPECT_FALSE(mgr.isExistsInPpd(QString(), QString()));
    QString main;
    QString option;
    mgr.getAlias(&main, &option, u"QZGamma"_s, u"g22"_s);
    EXPECT_EQ(main, u"Gamma"_s);
    EXPECT_EQ(option, u"2.2"_s);
    // The main text may be left out by passing null. An unknown choice resets the option text to
    // null, so the 2.2 from the call before does not survive.
    mgr.getAlias(nullptr, &option, u"QZGamma"_s, u"g99"_s);
    EXPECT_TRUE(option.isNull());
    // Without a bundle an unknown option has no text; with one, its own keyword serves as the
    // text.
    EXPECT_EQ(mgr._mainAliasBundle(u"NoSuchOption"_s, nullptr, nullptr), QString());
    EXPECT_EQ(mgr._mainAliasBundle(u"NoSuchOption"_s, &Platform::Bundle::mainBundle(), nullptr), u"NoSuchOption"_s);

    EXPECT_EQ(mgr.selectedOptionKeyword(u"ColorModel"_s), u"CMYK2"_s) << "CMYK1 answers as CMYK2 when offered";
    EXPECT_EQ(mgr.selectedOptionKeyword(u"QZGamma"_s), u"g10"_s);
    EXPECT_TRUE(mgr.selectedOptionKeyword(u"NoSuchOption"_s).isNull());

    // Without CMYK2 in the PPD the default stands.
    const QString ppdPath = m_app + u"/Contents/Resources/Sample.ppd"_s;
    QFile ppd(ppdPath);
    ASSERT_TRUE(ppd.open(QIODevice::ReadOnly));
    const QByteArray text = ppd.readAll();
    ppd.close();
    // The line is removed by exact match, line break included. If the Sample's PPD words it
    // differently, nothing is removed and the final check fails.
    writeFile(ppdPath, QString::fromUtf8(text).remove(u"*ColorModel CMYK2/Black and White: \"\"\n"_s));
    // A new host is built so that the edited PPD is the one loaded.
    host = std::make_unique<PanePlugInMgr>();
    host->loadPlugIns();
    EXPECT_EQ(host->selectedOptionKeyword(u"ColorModel"_s), u"CMYK1"_s);
}

TEST_F(PaneHostServicesTest, ValuesAndRulesGoThroughTheRegistry)
{
    PanePlugInMgr& mgr = loadedHost();
    mgr.panelViewOfBundleName(u"Generic+Color"_s);
    // Loading and showing may have posted notifications of their own, so the list is emptied to
    // leave only those caused by the value set next.
    posted.clear();
    mgr.setStringValue(u"g18"_s, u"QZGamma"_s);
    EXPECT_EQ(mgr.getStringValueFromKey(u"QZGamma"_s), u"g18"_s);
    EXPECT_FALSE(posted.contains(u"ValueChangFinished_QZGamma"_s)) << "no rules run";
    mgr.updateOldValue(u"QZGamma"_s);
    EXPECT_TRUE(mgr.validateBeforeChange(u"QZGamma"_s, u"g22"_s, u"Gamma"_s));
    // The new value raises no conflict, so there is nothing to restore and g22 stands.
    EXPECT_EQ(mgr.setStringValueWithRestoreConfliction(u"g22"_s, u"QZGamma"_s), std::nullopt) << "nothing restored";
    EXPECT_EQ(mgr.getStringValueFromKey(u"QZGamma"_s), u"g22"_s);
    EXPECT_TRUE(mgr.getStringValueFromKey(u"NoSuchOption"_s).isNull());
    EXPECT_TRUE(PanePlugInMgr::resloveConflictAlertDuplex({}, {}, {}).isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
}
