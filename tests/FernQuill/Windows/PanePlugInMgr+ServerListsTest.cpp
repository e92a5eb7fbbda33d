/*
 * Checks the lists the host fetches from the print server, by the two ways they are used. The
 * first two tests show a pane and let a worker fill the job folder popup: the window has to be
 * shown, willShowAllBundle() sends the query, and the rows arrive through the event loop, so
 * results are waited for. The last two call the host's list methods directly and get rows back at
 * once. The fixture's simulator supplies replies, delays and faults, and its request count shows
 * when a query was really sent.
 */
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "LogCapture.h"
#include "PanePlugInMgrTest.h"
#include "Platform/Log.h"
#include "Platform/SharedInstance.h"
#include "PrintTo.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

TEST_F(PaneHostServicesTest, APopupIsFilledFromTheJobFolderListAfterThePaneShows)
{
    m_sim.setSoapData(kJobFolders);
    PanePlugInMgr& mgr = loadedHost();
    auto* popup = plain<QComboBox>(u"JobFolder"_s);
    ASSERT_NE(popup, nullptr);
    // Showing the window alone sends nothing, as the two checks below confirm; the query starts
    // with willShowAllBundle().
    popup->window()->show();
    EXPECT_EQ(popup->count(), 0) << "no query before the pane shows";
    EXPECT_EQ(m_sim.soapRequestCount(), 0);

    // Without a choice to show the popup waits, disabled, until the rows come from the worker.
    mgr.willShowAllBundle();
    // itemsOf() gives title=choice, so the waiting popup holds a single ellipsis item with no
    // choice behind it.
    EXPECT_EQ(itemsOf(popup), QStringList{u"\u2026="_s});
    EXPECT_FALSE(popup->isEnabled());
    // Common always leads the list and carries no choice; the server's folders follow with the
    // same text as title and choice.
    const QStringList first{u"Common="_s, u"A=A"_s, u"B=B"_s};
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsOf(popup) == first; }, kWaitMs))
        << itemsOf(popup).join(u'|').toStdString();
    EXPECT_TRUE(popup->isEnabled());
    // Requests are numbered from 1, so this is the first one sent in this test.
    EXPECT_TRUE(soapBody(1).contains("<getJobFolderList xmlns=\"vk:qora\"/>")) << soapBody(1).toStdString();

    // The choice shown stays while the next rows come, and after them when still listed.
    PanePlugInMgr::_setValueToControl(popup, PlistValue(u"B"_s));
    m_sim.setSoapData(
        R"({"getJobFolderList": [["status","OK"],["dict",{"dict":[["FolderArray",{"list":["B","C"]}]]}]]})");
    mgr.willShowAllBundle();
    // This time there is a choice to show, so the popup keeps its old items and stays usable
    // instead of going back to the ellipsis.
    EXPECT_EQ(itemsOf(popup), first);
    EXPECT_TRUE(popup->isEnabled());
    const QStringList second{u"Common="_s, u"B=B"_s, u"C=C"_s};
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsOf(popup) == second; }, kWaitMs));
    EXPECT_EQ(PanePlugInMgr::getValueFromControl(popup), PlistValue(u"B"_s));

    // A failed query leaves what the client gives and its log line.
    m_sim.setScenario(u"getJobFolderList.soap-reply"_s, u"malformed"_s);
    const Platform::LogCapture log;
    mgr.willShowAllBundle();
    // The popup holds three items at this point, so a count of one or none shows that the failed
    // query's result has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return popup->count() <= 1; }, kWaitMs));
    EXPECT_TRUE(log.contains(u"###Response: Error Domain=PrintServiceResponseXML"_s))
        << log.lines().join(u'|').toStdString();
    // The direct call meets the same malformed reply, and the host must hand on just what the
    // client returns for it.
    EXPECT_EQ(mgr.getJobFolderList(), WebServiceClient().getJobFolderList(m_sim.host()));
}

// Rows that come when the showing that asked for them is over reach no popup: the window was
// closed, or the next showing began.
TEST_F(PaneHostServicesTest, JobFolderRowsOfAShowingThatIsOverAreDropped)
{
    // Shows the pane and has its query answered kLateReplyMs later, in the given form.
    const auto showWithLateReply = [this](const QString& form) {
        m_sim.setSoapData(kJobFolders);
        PanePlugInMgr& mgr = loadedHost();
        auto* popup = plain<QComboBox>(u"JobFolder"_s);
        popup->window()->show();
        // The simulator is shared by both blocks below, so the new request is counted from here
        // and not from zero.
        const int before = m_sim.soapRequestCount();
        m_sim.setScenario(u"getJobFolderList.soap-reply"_s, form);
        m_sim.setScenario(u"getJobFolderList.delay-ms"_s, QString::number(kLateReplyMs));
        mgr.willShowAllBundle();
        // The request has to reach the server before the scenario is changed, so that it is
        // answered late and in the given form. The two resets that follow are then meant for the
        // next request only.
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_sim.soapRequestCount() == before + 1; }, kWaitMs));
        m_sim.setScenario(u"getJobFolderList.soap-reply"_s, u"normal"_s);
        m_sim.setScenario(u"getJobFolderList.delay-ms"_s, u"0"_s);
        return popup;
    };
    {
        SCOPED_TRACE("the window closed");
        QComboBox* popup = showWithLateReply(u"normal"_s);
        popup->window()->hide();
        // Waits well past the late reply: only a fault ends the wait early.
        EXPECT_FALSE(QTest::qWaitFor([&] { return popup->isEnabled(); }, 3 * kLateReplyMs));
        // The waiting item is still there: closing the window neither fills the popup nor clears
        // it.
        EXPECT_EQ(itemsOf(popup), QStringList{u"\u2026="_s});
    }
    {
        SCOPED_TRACE("the next showing");
        // The late reply gives no rows; the next showing's query follows it and gives the folders.
        QComboBox* popup = showWithLateReply(u"malformed"_s);
        // Starts the second showing while the first reply is still held back, so two queries are
        // under way and only the later one may fill the popup.
        host->willShowAllBundle();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isEnabled(); }, kWaitMs));
        // Checked as soon as the popup is enabled, so rows taken from the malformed first reply
        // would show up here as missing folders.
        EXPECT_EQ(itemsOf(popup), (QStringList{u"Common="_s, u"A=A"_s, u"B=B"_s}));
    }
}

TEST_F(PaneHostServicesTest, ServerListsForwardToTheClientWithTheDestinationsAddress)
{
    // Only three operations get rows here. The other queries in the table are judged by the
    // request they send and by agreeing with the client.
    m_sim.setSoapData(R"({
      "GetJobResourceList": [["status","OK"],["resInfo",{"list":[{"dict":[["JobRecListName","J"]]}]}]],
      "getStackerInfoList": [["status","OK"],["ary",{"list":[{"dict":[["Type","Tray"]]}]}]],
      "getOutputProfileList": [["status","OK"],["resInfo",{"list":[{"dict":[["Name","P"],["Type","ICC"]]}]}]]
    })");
    PanePlugInMgr& mgr = loadedHost();
    using Query = std::function<std::optional<PanePlugInMgr::Rows>()>;
    WebServiceClient client;
    const QString a = m_sim.host();
    struct Case {
        const char* name;
        Query hostQuery;
        Query clientQuery;
        QByteArray requestPart;
    };
    // Makes the client's side of a job resource query. The inner function runs long after this
    // call has returned, so it must hold the type by value.
    const auto job = [&](int type) { return [&client, a, type] { return client.GetJobResourceList(a, type); }; };
    // Each row pairs a host method with the client call it should amount to, plus a piece of the
    // request that identifies it. The job resource lists share one operation and differ only in
    // the type number, so the number is what reveals a wrong forwarding. The device list and the
    // pre/post device list both send getPrePostDeviceList.
    const Case cases[] = {
        {"imposition", [&] { return mgr.getImpositionFileList(); }, job(2), "<type>2</type>"},
        {"normalizer", [&] { return mgr.getNormalizerFileList(); }, job(3), "<type>3</type>"},
        {"trapping", [&] { return mgr.getTrappingFileList(); }, job(4), "<type>4</type>"},
        {"watermark", [&] { return mgr.getWaterMarkFileList(); }, job(6), "<type>6</type>"},
        {"special toner", [&] { return mgr.getSpecialTonerFileList(); }, job(7), "<type>7</type>"},
        {"form", [&] { return mgr.getFormFileList(); }, job(9), "<type>9</type>"},
        {"pagination", [&] { return mgr.getPagenationFileList(); }, job(14), "<type>14</type>"},
        {"custom note", [&] { return mgr.getCustomNoteFileList(); }, job(15), "<type>15</type>"},
        {"note", [&] { return mgr.getNoteFileList(); }, job(16), "<type>16</type>"},
        {"colour patch", [&] { return mgr.getColorPatchFileList(); }, job(17), "<type>17</type>"},
        {"output ICC", [&] { return mgr.getOutputProfileFileList(1); },
         [&] { return client.getOutputProfileFileList(a, 1); }, "<getOutputProfileList"},
        {"CMYK input", [&] { return mgr.getCMYKInputProfileFileList(0); },
         [&] { return client.getCMYKInputProfileFileList(a, 0); }, "<getCMYKInputProfileList"},
        {"calibration", [&] { return mgr.getCalibFileList(); }, [&] { return client.getCalibFileList(a); },
         "<getCalibFileList"},
        {"device link", [&] { return mgr.getDeviceLinkFileList(); }, [&] { return client.getDeviceLinkFileList(a); },
         "<getDeviceLinkFileList"},
        {"RGB input", [&] { return mgr.getRGBInputProfileFileList(); },
         [&] { return client.getRGBInputProfileFileList(a); }, "<getRGBInputProfileList"},
        {"user TRC", [&] { return mgr.getUserTrcProfileList(); }, [&] { return client.getUserTrcProfileList(a); },
         "<getUserTrcProfileList"},
        {"density", [&] { return mgr.getDensityAdjustProfileList(); },
         [&] { return client.getDensityAdjustProfileList(a); }, "<getDensityAdjustProfileList"},
        {"fonts", [&] { return mgr.getFontList(); }, [&] { return client.getFontList(a); }, "<getFontList"},
        {"colour substitution", [&] { return mgr.getColorSubstList(); }, [&] { return client.getColorSubstList(a); },
         "<getColorSubstListData"},
        {"spot colours", [&] { return mgr.getSpotColorAllInfoListData(); },
         [&] { return client.getSpotColorAllInfoListData(a); }, "<getSpotColorAllInfoListData"},
        {"CMS spot", [&] { return mgr.getCmsSpotGetAllListData(); }, [&] { return client.getCmsSpotGetAllListData(a); },
         "<getCmsSpotGetAllListData"},
        {"pre/post devices", [&] { return mgr.getPrePostDeviceList(); }, [&] { return client.getPrePostDeviceList(a); },
         "<getPrePostDeviceList"},
        {"job folders", [&] { return mgr.getJobFolderList(); }, [&] { return client.getJobFolderList(a); },
         "<getJobFolderList"},
        {"devices", [&] { return mgr.getDeviceList(); }, [&] { return client.getDeviceList(a); },
         "<getPrePostDeviceList"},
        {"feeders", [&] { return mgr.getFeederInfoList(); }, [&] { return client.getFeederInfoList(a); },
         "<getFeederInfoList"},
        {"stackers", [&] { return mgr.getStackerInfoList(); }, [&] { return client.getStackerInfoList(a); },
         "<getStackerInfoList"},
    };
    for (const Case& c : cases) {
        const int before = m_sim.soapRequestCount();
        const std::optional<PanePlugInMgr::Rows> rows = c.hostQuery();
        // One host call must cost exactly one request. This has to be checked before the client's
        // own query further down, which goes to the same simulator and is counted too.
        EXPECT_EQ(m_sim.soapRequestCount(), before + 1) << c.name;
        EXPECT_TRUE(soapBody(before + 1).contains(c.requestPart))
            << c.name << ": " << soapBody(before + 1).toStdString();
        EXPECT_EQ(rows, c.clientQuery()) << c.name << ": the rows come unchanged";
    }
    // Agreement with the client would also hold if both returned nothing, so three lists are
    // compared with fixed rows. A stacker row holds the value and then its key, Tray and Type,
    // while the output profile row keeps the name P and drops its type.
    EXPECT_EQ(mgr.getImpositionFileList(), PanePlugInMgr::Rows({{u"J"_s}}));
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows({{u"Tray"_s, u"Type"_s}}));
    EXPECT_EQ(mgr.getOutputProfileFileList(1), PanePlugInMgr::Rows({{u"P"_s}}));
}

TEST_F(PaneHostServicesTest, ServerListsWithoutAnAddressOrServerGiveNoRows)
{
    PanePlugInMgr& mgr = loadedHost();
    // Establishes that an address is present at first, so the missing ones below are due to the
    // changes made here.
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), m_sim.host());

    setAddress(u""_s);
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), std::nullopt) << "an empty address is no address";
    EXPECT_EQ(mgr.getStackerInfoList(), std::nullopt);
    // Goes one step further than an empty address: now there is no shared preference object to ask
    // at all.
    Platform::SharedInstance<AppPreference>::drop();
    EXPECT_EQ(PanePlugInMgr::destinationAddress(), std::nullopt);
    EXPECT_EQ(mgr.getImpositionFileList(), std::nullopt);
    // Without an address the methods give up before anything is sent, so the server has seen no
    // request so far.
    EXPECT_EQ(m_sim.soapRequestCount(), 0);

    // The preferences were dropped above, so the address must be set again before a query can
    // reach the simulator.
    setAddress(m_sim.host());
    m_sim.setScenario(u"getStackerInfoList.soap-reply"_s, u"close"_s);
    const Platform::LogCapture log;
    // An empty list is not the same as no list: a server that was asked and failed gives zero
    // rows, while a missing address gives nullopt. Callers can tell the two apart.
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows());
    EXPECT_TRUE(log.contains(u"###ResponseError:"_s)) << log.lines().join(u'|').toStdString();
    // The second kind of failure is an error status given by the server itself, and it ends in the
    // same empty list as the closed connection.
    m_sim.setScenario(u"getStackerInfoList.soap-status"_s, u"Error"_s);
    m_sim.setScenario(u"getStackerInfoList.soap-reply"_s, u""_s);
    EXPECT_EQ(mgr.getStackerInfoList(), PanePlugInMgr::Rows());
}
