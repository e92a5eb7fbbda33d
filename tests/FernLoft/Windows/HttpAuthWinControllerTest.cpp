/*
 * Runs the shared HTTP destination editor against a print server simulator and checks what ends up
 * in the destination passed to it. The editor blocks in a modal run, so a test queues its steps
 * first, and those steps must bring the editor to an end. OK checks the fields, then a worker
 * fetches the printer list; one match ends the editor, several open the choice window, and a
 * failure raises an alert and leaves the editor open. The controller outlives a single showing,
 * which is why late results and leftover field states are tested too.
 */
#include "FernLoft/Windows/HttpAuthWinController.h"

#include "DestinationWindowsTestSupport.h"
#include "PrintTo.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace {

// EditorWindow is a base class just so that its static helpers, such as field and button, can be
// called unqualified in the tests.
class HttpAuthWinControllerTest : public DestinationWindowTest, protected EditorWindow {
protected:
    // Runs the editor with the steps started inside its modal run.
    bool run(DestinationInfo& destination, const QList<DestinationInfo>& list, bool forAdd, std::function<void()> steps)
    {
        // Has to be queued before the next call, which blocks until the editor ends. For the same
        // reason the steps may refer to the caller's locals.
        QTimer::singleShot(0, qApp, std::move(steps));
        return controller().showHttpAuthWin(destination, list, forAdd);
    }

    // After OK: once the fetch has ended, the step runs (or, when the editor ended, nothing).
    static void afterFetch(std::function<void()> step)
    {
        whenTrue([] { return !controller().isFetching(); }, std::move(step));
    }

    static void cancelWhenFetched()
    {
        afterFetch([] {
            if (!ended())
                button("_cancelButton")->click();
        });
    }
};

TEST_F(HttpAuthWinControllerTest, OneAcceptedPrinterEndsTheEditorAtOnce)
{
    DestinationInfo destination;
    destination.setNbpType(u"http"_s);
    bool selectShown = false;
    // The choice window is shared and outlives this test. Using guard as the context cuts the
    // connection when the test ends, before the captured flag is gone.
    QObject guard;
    QObject::connect(selectWindow(), &QDialog::finished, &guard, [&] { selectShown = true; });
    const bool accepted = run(destination, {}, true, [&] {
        check("mIsUseProxy")->setChecked(true);
        controller().clickedUseProxy();
        field("mProxyHost")->setText(m_sim.host());
        field("mProxyPort")->setText(QString::number(m_sim.cgiPort()));
        fillAndOk(u"Office"_s, m_sim.hostPort());
    });
    ASSERT_TRUE(accepted) << m_alerts.join(u'\n').toStdString();
    EXPECT_FALSE(selectShown);
    EXPECT_EQ(destination.nbpObject(), u"Sample"_s);
    EXPECT_EQ(destination.nbpType(), u"http"_s);
    EXPECT_EQ(destination.nbpZone(), m_sim.hostPort());
    EXPECT_EQ(destination.hostName(), m_sim.hostPort());
    EXPECT_EQ(destination.httpDestinationName(), u"Office"_s);
    EXPECT_TRUE(destination.isUseProxy());
    EXPECT_EQ(destination.proxyPort(), m_sim.cgiPort());
    EXPECT_TRUE(m_alerts.isEmpty());
    // A request line with a full URL is the form used towards a proxy; a direct request would name
    // only the path.
    EXPECT_TRUE(m_sim.request(1).startsWith("POST http://")) << "the request went through the proxy";
    EXPECT_FALSE(Platform::UserDefaults::standardUserDefaults()
                     .stringForKey(u"NSWindow Frame HttpAuthenticationWindow"_s)
                     .isEmpty())
        << "the frame is kept";
}

TEST_F(HttpAuthWinControllerTest, SeveralPrintersAreOfferedForAChoice)
{
    // Of the three printers the two with the prefix SMP01 are offered, without that prefix. Row 1
    // of the choice is therefore Second, although Other comes second in the reply.
    m_sim.setScenario(u"printers"_s, u"SMP01First,OTH01Other,SMP01Second"_s);
    struct Case {
        const char* name;
        int row; // -1: Cancel
        bool accepted;
        QString object;
    };
    const Case cases[] = {{"second chosen", 1, true, u"Second"_s}, {"cancelled", -1, false, u"kept"_s}};
    for (const Case& c : cases) {
        DestinationInfo destination;
        destination.setNbpObject(u"kept"_s);
        QStringList offered;
        const bool accepted = run(destination, {}, true, [&] {
            // The choice window opens only once the fetch is done, so its steps wait for it. The
            // wait is set up before OK is pressed, and the polling makes that order harmless.
            whenTrue([] { return selectWindow()->isVisible(); },
                     [&] {
                         QTableView* table = printerTable();
                         for (int row = 0; row < table->model()->rowCount(); ++row)
                             offered << table->model()->index(row, 0).data().toString();
                         EXPECT_EQ(table->selectionModel()->selectedRows().value(0).row(), 0) << "first row selected";
                         // Cancelling the choice is expected to end the whole editor as refused,
                         // with the destination's old object "kept" still in place.
                         if (c.row < 0) {
                             selectButton("_selectPrinterDialogCancelButton")->click();
                             return;
                         }
                         table->selectRow(c.row);
                         selectButton("_selectPrinterDialogOkButton")->click();
                     });
            fillAndOk(u"Office"_s, m_sim.hostPort());
        });
        EXPECT_EQ(accepted, c.accepted) << c.name;
        EXPECT_EQ(offered, (QStringList{u"First"_s, u"Second"_s})) << c.name;
        EXPECT_EQ(destination.nbpObject(), c.object) << c.name;
        EXPECT_FALSE(selectWindow()->isVisible());
    }
}

TEST_F(HttpAuthWinControllerTest, OkInThePrinterChoiceWantsASelectedRow)
{
    m_sim.setScenario(u"printers"_s, u"SMP01First,SMP01Second"_s);
    DestinationInfo destination;
    const bool accepted = run(destination, {}, true, [&] {
        whenTrue([] { return selectWindow()->isVisible(); },
                 [&] {
                     // The window selects its first row by itself, so the selection is cleared to
                     // reach the refusal. The same showing then has to accept row 1, which shows
                     // that the refusal leaves it usable.
                     printerTable()->clearSelection();
                     selectButton("_selectPrinterDialogOkButton")->click();
                     EXPECT_TRUE(selectWindow()->isVisible()) << "refused without a row";
                     printerTable()->selectRow(1);
                     selectButton("_selectPrinterDialogOkButton")->click();
                 });
        fillAndOk(u"Office"_s, m_sim.hostPort());
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(destination.nbpObject(), u"Second"_s);
}

TEST_F(HttpAuthWinControllerTest, FetchFailuresAlertAndKeepTheEditorOpen)
{
    Platform::HttpStream::Limits limits = m_savedLimits;
    // With 300 ms for the first data, the simulator's delay of 1000 ms runs into the limit and the
    // test need not wait for the usual one.
    limits.firstDataMs = 300;
    limits.idleMs = 300;
    Platform::HttpStream::setDefaultLimits(limits);
    struct Case {
        const char* name;
        QString key;
        QString value;
    };
    // All four end in the same alert. A reply that lists only another product's printer counts as
    // a failure too, since nothing in it can be offered.
    const Case cases[] = {
        {"another product only", u"printers"_s, u"OTH01Other"_s},
        {"server error status", u"status"_s, u"500"_s},
        {"no answer in time", u"delay-ms"_s, u"1000"_s},
        {"reply that is no HTTP", u"garbage"_s, u"1"_s},
    };
    for (const Case& c : cases) {
        // The simulator serves every case of the loop, so the previous scenario is removed before
        // the next is set.
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        m_alerts.clear();
        DestinationInfo destination;
        destination.setNbpObject(u"kept"_s);
        bool enabledAfter = false;
        const bool accepted = run(destination, {}, true, [&] {
            fillAndOk(u"Office"_s, m_sim.hostPort());
            // Checked right after the click, without returning to the event loop: the controls
            // have to be locked by the time OK returns.
            EXPECT_FALSE(field("mServerAddress")->isEnabled()) << "controls disabled while fetching";
            afterFetch([&] {
                // Read before Cancel is pressed, while the editor is still open after the failed
                // fetch.
                enabledAfter = field("mServerAddress")->isEnabled() && field("mSettingName")->isEnabled();
                button("_cancelButton")->click();
            });
        });
        EXPECT_FALSE(accepted) << c.name;
        EXPECT_EQ(m_alerts, QStringList{text("msgHttpCantGetPrinterList")}) << c.name;
        EXPECT_TRUE(enabledAfter) << c.name;
        EXPECT_EQ(destination.nbpObject(), u"kept"_s) << c.name;
    }
}

TEST_F(HttpAuthWinControllerTest, OkChecksTheFieldsBeforeAnyRequest)
{
    DestinationInfo existing;
    existing.setHttpDestinationName(u"Office"_s);
    struct Case {
        const char* name;
        QString settingName;
        QString server;
        bool proxy;
        QString alert;
        const char* focused;
    };
    // An empty server address and a missing proxy host share one message, so the focused field is
    // what tells them apart. "Office" is refused because the list passed to the editor already
    // holds that name.
    const Case cases[] = {
        {"empty display name", u""_s, u"srv"_s, false, text("msgHttpEmptyHttpSettingName"), "mSettingName"},
        {"empty server address", u"Home"_s, u""_s, false, text("msgHttpEmptyProxyAddress"), "mServerAddress"},
        {"proxy without host", u"Home"_s, u"srv"_s, true, text("msgHttpEmptyProxyAddress"), "mProxyHost"},
        {"display name taken", u"Office"_s, u"srv"_s, false, text("msgSameHttpSettingExists"), "mSettingName"},
        {"display name with a leading blank", u" Home"_s, u"srv"_s, false, text("msgHttpInvalidHttpSettingName"),
         "mSettingName"},
        {"display name with a line feed", u"Ho\nme"_s, u"srv"_s, false, text("msgHttpInvalidHttpSettingName"),
         "mSettingName"},
        {"display name with a line separator", u"Ho\u2028me"_s, u"srv"_s, false, text("msgHttpInvalidHttpSettingName"),
         "mSettingName"},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        DestinationInfo destination;
        QString focused;
        const bool accepted = run(destination, {existing}, true, [&] {
            check("mIsUseProxy")->setChecked(c.proxy);
            controller().clickedUseProxy();
            // Emptied in every case, though it matters just for the one with the proxy on; the
            // others show that the host is not asked for when the proxy is off.
            field("mProxyHost")->clear();
            fillAndOk(c.settingName, c.server);
            // Taken before Cancel, while focus is still where the refused check put it.
            focused = window()->focusWidget() ? window()->focusWidget()->objectName() : QString();
            EXPECT_FALSE(controller().isFetching()) << c.name;
            button("_cancelButton")->click();
        });
        EXPECT_FALSE(accepted) << c.name;
        EXPECT_EQ(m_alerts, QStringList{c.alert}) << c.name;
        EXPECT_EQ(focused, QString::fromLatin1(c.focused)) << c.name;
    }
    // Covers all cases together: a refused field must stop OK before anything is sent.
    EXPECT_EQ(m_sim.requestCount(), 0);
}

TEST_F(HttpAuthWinControllerTest, AFieldThatRefusesItsTextStopsOk)
{
    DestinationInfo destination;
    const bool accepted = run(destination, {}, true, [&] {
        check("mIsUseProxy")->setChecked(true);
        controller().clickedUseProxy();
        field("mProxyHost")->setText(u"proxy"_s);
        field("mProxyPort")->setFocus();
        // 70000 lies above the highest port, 65535. setText does not apply an input validator, so
        // the value gets into the field and has to be caught when OK is pressed.
        field("mProxyPort")->setText(u"70000"_s);
        fillAndOk(u"Office"_s, m_sim.hostPort());
        EXPECT_FALSE(controller().isFetching());
        button("_cancelButton")->click();
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_EQ(m_sim.requestCount(), 0);
}

TEST_F(HttpAuthWinControllerTest, EditingKeepsTheNameAndSkipsTheDuplicateCheck)
{
    DestinationInfo destination;
    destination.setHttpDestinationName(u"Office"_s);
    destination.setNbpZone(m_sim.hostPort());
    destination.setNbpObject(u"Old"_s);
    destination.setIsUseProxy(false);
    destination.setProxyHost(u"proxy.example"_s);
    destination.setProxyPort(3128);
    destination.setIsUseAuthentication(true);
    destination.setUserName(u"alice"_s);
    destination.setPassword(u"secret"_s);
    // The list contains the edited destination itself. As an add, "Office" would be refused as
    // taken; with forAdd false the same name has to pass.
    const bool accepted = run(destination, {destination}, false, [&] {
        EXPECT_EQ(window()->windowTitle(), text("strEditHttpSetting"));
        EXPECT_FALSE(field("mSettingName")->isEnabled());
        EXPECT_EQ(field("mSettingName")->text(), u"Office"_s);
        EXPECT_EQ(field("mProxyPort")->text(), u"3128"_s);
        EXPECT_EQ(field("mPassword")->text(), u"secret"_s);
        // The destination has authentication switched on, but the login depends on the proxy, so
        // these fields stay locked until the proxy is on as well.
        for (const char* name : {"mProxyHost", "mProxyPort", "mUserName", "mPassword"})
            EXPECT_FALSE(field(name)->isEnabled()) << name << " with the proxy off";
        EXPECT_FALSE(check("mIsUseAuthentication")->isEnabled());
        check("mIsUseProxy")->setChecked(true);
        controller().clickedUseProxy();
        for (const char* name : {"mProxyHost", "mProxyPort", "mUserName", "mPassword"})
            EXPECT_TRUE(field(name)->isEnabled()) << name << " with proxy and login on";
        // Off again before OK, so that the fetch goes straight to the server and the login is kept
        // but not used.
        check("mIsUseProxy")->setChecked(false);
        controller().clickedUseProxy();
        // Makes the first OK fail on purpose. Unlocking the controls afterwards must not unlock
        // the name, and the second OK in the same showing then succeeds with "Sample".
        m_sim.setScenario(u"printers"_s, u"OTH01Other"_s);
        button("_okButton")->click();
        afterFetch([&] {
            EXPECT_FALSE(field("mSettingName")->isEnabled()) << "still disabled after the failed fetch";
            EXPECT_TRUE(field("mServerAddress")->isEnabled());
            m_sim.clearScenario();
            button("_okButton")->click();
        });
    });
    ASSERT_TRUE(accepted) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(m_alerts, QStringList{text("msgHttpCantGetPrinterList")});
    EXPECT_EQ(destination.httpDestinationName(), u"Office"_s);
    EXPECT_EQ(destination.nbpObject(), u"Sample"_s);
    EXPECT_EQ(destination.userName(), u"alice"_s) << "the login stays with the destination";
    EXPECT_EQ(destination.password(), u"secret"_s);
    // The user name stays in the destination, but with the proxy off it must not travel in the
    // request.
    EXPECT_FALSE(m_sim.request(2).contains("alice"));
}

TEST_F(HttpAuthWinControllerTest, AResultOfAnEarlierShowingIsDropped)
{
    // The delay of 600 ms lets the first showing be cancelled while its fetch is still running.
    m_sim.setScenario(u"delay-ms"_s, u"600"_s);
    DestinationInfo first;
    const bool firstAccepted = run(first, {}, true, [&] {
        fillAndOk(u"Office"_s, m_sim.hostPort());
        ASSERT_TRUE(controller().isFetching());
        // A second OK during the fetch has to be ignored; the request count of 1 at the end
        // confirms it. Cancel then ends the editor without waiting for the worker.
        button("_okButton")->click();
        button("_cancelButton")->click();
    });
    EXPECT_FALSE(firstAccepted);
    EXPECT_EQ(HttpAuthWinController::runningWorkers(), 1) << "the first fetch is still running";

    DestinationInfo second;
    second.setNbpObject(u"kept"_s);
    const bool secondAccepted = run(second, {}, true, [&] {
        // The second showing starts no fetch of its own, so a count of zero means that the first
        // showing's worker has ended.
        whenTrue([] { return HttpAuthWinController::runningWorkers() == 0; },
                 [&] {
                     // The first showing's result is queued behind this step.
                     QTimer::singleShot(50, qApp, [&] {
                         EXPECT_FALSE(ended()) << "the earlier result did not end this showing";
                         button("_cancelButton")->click();
                     });
                 });
    });
    EXPECT_FALSE(secondAccepted);
    EXPECT_EQ(second.nbpObject(), u"kept"_s);
    // The late result may neither fill in the second destination nor raise an alert.
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_EQ(m_sim.requestCount(), 1) << "OK was refused while the fetch ran";
}

// Looks at the widgets without running the editor. Titles and headers are compared through the
// localized strings, while the port hint and the length limits are expected word for word.
TEST_F(HttpAuthWinControllerTest, TitlesLimitsAndToolTips)
{
    window();
    EXPECT_EQ(find<QLabel>("_titleDestinationName")->text(), text("Destination name") + u':');
    EXPECT_EQ(field("mProxyPort")->toolTip(), u"Specify 0 - 65535 for Port."_s);
    EXPECT_EQ(field("mSettingName")->placeholderText(), u"Max 21 chars"_s);
    EXPECT_EQ(field("mPassword")->placeholderText(), u"Max 31 chars"_s);
    EXPECT_EQ(selectWindow()->windowTitle(), text("Select printer"));
    EXPECT_EQ(printerTable()->model()->headerData(0, Qt::Horizontal).toString(), text("Printer"));
}

} // namespace
