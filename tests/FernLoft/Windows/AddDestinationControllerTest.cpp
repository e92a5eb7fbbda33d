#include "FernLoft/Windows/AddDestinationController.h"

#include "DestinationWindowsTestSupport.h"
#include "FakeServiceBrowser.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "PrintTo.h"
#include "TypeText.h"
#include "WexcombeDataFile.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>

using namespace Qt::StringLiterals;
using Platform::ServiceBrowser;

namespace {

class AddDestinationControllerTest : public DestinationWindowTest {
protected:
    void SetUp() override
    {
        DestinationWindowTest::SetUp();
        installFakeServiceBrowsers(m_browsers);
        qunsetenv("WEXCOMBE_DATA");
        // Far below the 15 seconds of waitForReply(), so a server that stalls ends in a time-out
        // of the request before the test's own wait runs out.
        Platform::UrlLoader::Limits limits;
        limits.idleMs = 2'000;
        limits.totalMs = 5'000;
        controller().setRequestLimits(limits);
    }
    void TearDown() override
    {
        DestinationWindowTest::TearDown();
        qunsetenv("WEXCOMBE_DATA");
    }

    // controller() and preferences() ask for the shared instance on each use, and find() searches
    // the window anew, so the helpers follow along when a row drops the instances.
    static AddDestinationController& controller() { return AddDestinationController::sharedInstance(); }
    static PreferenceWinController& preferences() { return PreferenceWinController::sharedInstance(); }
    template <typename T> static T* find(const char* name)
    {
        T* widget = controller().window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QLineEdit* field(const char* name) { return find<QLineEdit>(name); }
    static QPushButton* addButton() { return find<QPushButton>("_addButton"); }
    static QString page() { return find<QTabWidget>("_tabView")->currentWidget()->objectName(); }
    static QStringList row(const QAbstractItemModel* model, int r)
    {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(r, column).data().toString();
        return cells;
    }
    static QList<QStringList> browserRows()
    {
        QList<QStringList> rows;
        const QAbstractItemModel* model = find<QTableView>("_defaultBrowser")->model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << row(model, r);
        return rows;
    }
    // Each entry is name, slash, object. An HTTP printer reads Office/SMP01Sample; an announced
    // server, which has no object, reads Office/ with nothing behind the slash. An absent list
    // counts as an empty one.
    static QStringList listedNames()
    {
        QStringList names;
        for (const DestinationInfo& destination : preferences().destinations().value_or(QList<DestinationInfo>()))
            names << destination.httpDestinationName() + u'/' + destination.nbpObject();
        return names;
    }
    // The window loaded and its AppleTalk gathering ended (Add enabled).
    static void loadAndGather()
    {
        // Add hands its destination to the preferences, so that window is loaded as well and comes
        // first.
        preferences().window();
        controller().window();
        ASSERT_TRUE(QTest::qWaitFor([] { return addButton()->isEnabled(); }, 15'000));
    }
    // Fills the form and presses Add on its page.
    static void addFromForm(const QString& name, const QString& server)
    {
        // The tab comes first because Add acts on the page in front. click() returns while the
        // request is still running, so callers go on with waitForReply().
        controller()._selectTab(u"AddDestinationByHttp"_s);
        field("_destinationName")->setText(name);
        field("_serverAddress")->setText(server);
        addButton()->click();
    }
    static bool formEnabled()
    {
        return field("_destinationName")->isEnabled() && field("_serverAddress")->isEnabled() &&
               find<QCheckBox>("_isUseProxy")->isEnabled();
    }
    // Returns at once when no request is running, which the row with an address that gives no URL
    // relies on.
    static bool waitForReply()
    {
        return QTest::qWaitFor([] { return !controller().isRequesting(); }, 15'000);
    }
    FakeServiceBrowser& browser()
    {
        // Loading the window is what makes the controller ask for its browser, so it must come
        // before last(), which needs a list that is not empty.
        controller().window();
        return *m_browsers.last();
    }

    FakeServiceBrowsers m_browsers;
    QTemporaryDir m_dir;
};

TEST_F(AddDestinationControllerTest, TheWindowIsSetUpWithItsPagesAndFields)
{
    EXPECT_EQ(controller().window()->objectName(), u"AddDestination"_s);
    QStringList items;
    for (const QAction* item : find<QToolBar>("ToolbarForTabView")->actions())
        items << item->objectName() + u'=' + item->text();
    EXPECT_EQ(items, (QStringList{u"AddDestinationByDefaultBrowser="_s + text("AppleTalk"),
                                  u"AddDestinationByHttp="_s + text("Http")}));
    EXPECT_EQ(page(), u"AddDestinationByDefaultBrowser"_s);
    EXPECT_FALSE(addButton()->isEnabled()) << "until the gathering ends";
    EXPECT_FALSE(find<QCheckBox>("_isUseProxy")->isChecked());
    EXPECT_FALSE(field("_proxyHost")->isEnabled());
    EXPECT_FALSE(field("_userName")->isEnabled());
    const QAbstractItemModel* model = find<QTableView>("_defaultBrowser")->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), text("Printer Name"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), text("Protocol"));
    // Loading starts only the search for domains; services are asked for once a domain is
    // announced, as the next test shows.
    EXPECT_EQ(m_browsers.last()->calls, QStringList{u"domains"_s});

    struct Case {
        const char* field;
        int maxBytes;
    };
    const Case cases[] = {{"_destinationName", 21}, {"_serverAddress", 255}, {"_password", 31}};
    for (const Case& c : cases) {
        QLineEdit* edit = field(c.field);
        edit->setEnabled(true);
        edit->setFocus();
        // Each a is one byte in UTF-8, so the length left in the field equals its limit in bytes,
        // and 300 letters run past the largest limit of 255. The field was enabled above because a
        // disabled one takes no key presses.
        typeText(edit, QString(300, u'a'));
        EXPECT_EQ(edit->text().size(), c.maxBytes) << c.field;
    }
}

TEST_F(AddDestinationControllerTest, AnnouncedServersAreListedAndResolved)
{
    FakeServiceBrowser& fake = browser();
    fake.events().foundDomain(u"local."_s);
    EXPECT_EQ(fake.calls.last(), u"services _http._tcp. in local."_s);
    for (const QString& name : {u"Office"_s, u"Lab"_s, u"Silent"_s})
        fake.events().foundService({name, u"_http._tcp."_s, u"local."_s});
    EXPECT_EQ(fake.calls.mid(2), (QStringList{u"resolve Office within 5000"_s, u"resolve Lab within 5000"_s,
                                              u"resolve Silent within 5000"_s}));
    fake.events().resolved({u"Office"_s, u"_http._tcp."_s, u"local."_s}, u"office.local."_s, 80);
    fake.events().resolved({u"Lab"_s, u"_http._tcp."_s, u"local."_s}, u"lab.local."_s, 8080);
    // Nobody was never announced, and bad host is no valid address, so neither answer may change
    // the table: no row is added and Lab keeps its earlier address.
    fake.events().resolved({u"Nobody"_s, u"_http._tcp."_s, u"local."_s}, u"x.local."_s, 80);
    fake.events().resolved({u"Lab"_s, u"_http._tcp."_s, u"local."_s}, u"bad host"_s, 80);
    // A row gives address, name and protocol. Port 80 is left out of the address while 8080 is
    // appended, and Silent, which never resolved, stays listed with an empty address.
    EXPECT_EQ(browserRows(), (QList<QStringList>{{u"office.local."_s, u"Office"_s, u"Bonjour"_s},
                                                 {u"lab.local.:8080"_s, u"Lab"_s, u"Bonjour"_s},
                                                 {QString(), u"Silent"_s, u"Bonjour"_s}}));
}

TEST_F(AddDestinationControllerTest, TheSelectedBrowserRowIsHandedOverAsACopy)
{
    loadAndGather();
    FakeServiceBrowser& fake = browser();
    fake.events().foundService({u"Office"_s, u"_http._tcp."_s, u"local."_s});
    addButton()->click();
    EXPECT_TRUE(listedNames().isEmpty()) << "nothing selected";
    find<QTableView>("_defaultBrowser")->selectRow(0);
    addButton()->click();
    EXPECT_EQ(listedNames(), QStringList{u"Office/"_s});
    // The server was handed over before its address was known. The late answer updates the
    // browser's own entry, and the empty zone shows that the listed destination does not share it.
    fake.events().resolved({u"Office"_s, u"_http._tcp."_s, u"local."_s}, u"office.local."_s, 80);
    EXPECT_EQ(preferences().destinations()->first().nbpZone(), QString()) << "the handed destination is a copy";
}

TEST_F(AddDestinationControllerTest, TheAppleTalkGatheringFillsTheBrowserFromTheZone)
{
    const QString runLog = m_dir.filePath(u"runs.txt"_s);
    // Hall and Attic are of the two types searched for and in the own zone. Elsewhere has a
    // searched type but sits in Zone2, so finding it would mean that the zone was ignored.
    writeWexcombeData(m_dir, "myzone Zone1\n"
                             "printer Zone1\tVOSKELAR KEVO FernHarbour\tHall\t3\t7\n"
                             "printer Zone1\tVOSKELAR KEVO FernHarbour3\tAttic\t3\t9\n"
                             "printer Zone2\tVOSKELAR KEVO FernHarbour\tElsewhere\t3\t1\n"
                             "run-log " +
                                 runLog.toUtf8() + "\n");
    loadAndGather();
    // The results and the run log are read only once no worker is left, and after processEvents()
    // has delivered what is still queued for this thread.
    ASSERT_TRUE(QTest::qWaitFor([] { return AddDestinationController::runningWorkers() == 0; }, 15'000));
    QCoreApplication::processEvents();
    QStringList found;
    for (const DestinationInfo& destination : controller().foundDestinations())
        found << destination.nbpObject() + u'@' + destination.nbpZone() + u' ' +
                     QString::number(destination.iotType()) + u':' + QString::number(destination.iotSubType());
    found.sort();
    EXPECT_EQ(found, (QStringList{u"Attic@Zone1 3:9"_s, u"Hall@Zone1 3:7"_s}));
    EXPECT_EQ(browserRows().size(), 2);
    QFile log(runLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString runs = QString::fromUtf8(log.readAll());
    // The own zone is asked for first because the searches need the answer for their -z argument.
    // Each of the two printers found then costs one --iottype run. Arguments are separated by tabs
    // in the log.
    EXPECT_TRUE(runs.startsWith(u"--myzone"_s)) << runs.toStdString();
    EXPECT_TRUE(runs.contains(u"-t\tVOSKELAR KEVO FernHarbour3\t-z\tZone1"_s)) << runs.toStdString();
    EXPECT_EQ(runs.count(u"--iottype"_s), 2) << runs.toStdString();
}

TEST_F(AddDestinationControllerTest, AFailingToolSearchesZoneStarFindsNothingAndStillEnablesAdd)
{
    const QString runLog = m_dir.filePath(u"runs.txt"_s);
    writeWexcombeData(m_dir, "exit-status 1\nrun-log " + runLog.toUtf8() + "\n");
    loadAndGather();
    ASSERT_TRUE(QTest::qWaitFor([] { return AddDestinationController::runningWorkers() == 0; }, 15'000));
    EXPECT_TRUE(controller().foundDestinations().isEmpty());
    QFile log(runLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString runs = QString::fromUtf8(log.readAll());
    // With every run failing there is no own zone, so the zone falls back to * and the searches go
    // out with that. The tab behind the star makes sure that * is the whole argument.
    EXPECT_TRUE(runs.contains(u"-z\t*\t"_s)) << runs.toStdString();
}

TEST_F(AddDestinationControllerTest, OneAcceptedPrinterIsAddedAtOnceAfterTwoRequests)
{
    loadAndGather();
    addFromForm(u"Office"_s, m_sim.hostPort());
    EXPECT_FALSE(formEnabled()) << "disabled while the requests run";
    ASSERT_TRUE(waitForReply());
    EXPECT_TRUE(formEnabled());
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(listedNames(), QStringList{u"Office/SMP01Sample"_s});
    const DestinationInfo added = preferences().destinations()->last();
    // For an HTTP destination the zone holds the server's host and port, the type is http, and the
    // object is the printer name from the reply.
    EXPECT_EQ(added.nbpZone(), m_sim.hostPort());
    EXPECT_EQ(added.nbpType(), u"http"_s);
    EXPECT_EQ(page(), u"AddDestinationByHttp"_s);
    ASSERT_EQ(m_sim.requestCount(), 2);
    // Both requests ask for the printer list with the same body, so one set of checks fits them.
    // The body starts four bytes after headEnd, behind the two line ends that close the head.
    for (int n = 1; n <= 2; ++n) {
        const QByteArray request = m_sim.request(n);
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        const QByteArray head = request.left(headEnd);
        EXPECT_TRUE(head.startsWith("POST /cgi-bin/fernquill.exe HTTP/1.")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nContent-Type: application/x-www-form-urlencoded")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nPragma: No-chace")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nX-QORA-Language: Japanese")) << head.constData();
        EXPECT_EQ(request.mid(headEnd + 4), "X_PROTOCOL=140&X_COMMAND=FQ_GETPRINTERLIST&");
    }
}

TEST_F(AddDestinationControllerTest, SeveralPrintersAreOfferedOnThePrinterPage)
{
    // Two of the three names are accepted and OTH01Other is left out. With more than one to choose
    // from, nothing is listed until a row is picked and Add is pressed again. Row 1 is then
    // SMP01Second, although that name came third in the reply.
    m_sim.setScenario(u"printers"_s, u"SMP01First,OTH01Other,SMP01Second"_s);
    loadAndGather();
    addFromForm(u"Office"_s, m_sim.hostPort());
    ASSERT_TRUE(waitForReply());
    EXPECT_EQ(page(), u"AddDestinationSelectPrinter"_s);
    QTableView* printers = find<QTableView>("_printerTable");
    EXPECT_EQ(row(printers->model(), 0), QStringList{u"SMP01First"_s});
    EXPECT_EQ(row(printers->model(), 1), QStringList{u"SMP01Second"_s});
    EXPECT_EQ(printers->model()->rowCount(), 2);
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_TRUE(m_alerts.isEmpty());
    printers->selectRow(1);
    addButton()->click();
    EXPECT_EQ(listedNames(), QStringList{u"Office/SMP01Second"_s});
    EXPECT_TRUE(controller().printers().isEmpty()) << "the offered printers are dropped";
}

TEST_F(AddDestinationControllerTest, TheReplyIsReadWithoutAFinalLineEndAndDecoded)
{
    struct Case {
        const char* name;
        QString key;
        QString value;
        QString expected;
    };
    const Case cases[] = {
        {"last line without its line end", u"no-final-line-end"_s, u"1"_s, u"Office/SMP01Sample"_s},
        {"percent-encoded name", u"printer-bytes"_s, u"SMP01Caf%C3%A9"_s, u"Office/SMP01Caf\u00e9"_s},
    };
    for (const Case& c : cases) {
        // Without new instances the second row would fail on the name Office, which the first has
        // listed and the form refuses to add twice. The fakes have to be installed again before
        // the new window loads.
        Platform::SharedInstances::dropAll();
        installFakeServiceBrowsers(m_browsers);
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        loadAndGather();
        addFromForm(u"Office"_s, m_sim.hostPort());
        ASSERT_TRUE(waitForReply());
        EXPECT_EQ(listedNames(), QStringList{c.expected}) << c.name;
        EXPECT_TRUE(m_alerts.isEmpty()) << c.name << ": " << m_alerts.join(u'\n').toStdString();
    }
}

TEST_F(AddDestinationControllerTest, EachFailureWarnsAndEnablesTheFormAgain)
{
    struct Case {
        const char* name;
        QString key; // empty: the server address gives no URL
        QString value;
        QString alert; // empty: none
        int requests;  // -1: the transport may send a request again after a broken reply
    };
    // A reply without a usable printer still takes two requests, just as success does. An alert of
    // * stands for one alert with any text, and -1 leaves the number of requests unchecked.
    const Case cases[] = {
        {"no accepted printer", u"printers"_s, u"OTH01Other"_s, text("msgHttpCantGetPrinterList"), 2},
        {"no printer list", u"status"_s, u"500"_s, text("msgHttpCantGetPrinterList"), 2},
        {"connection reset", u"FQ_GETPRINTERLIST.reset"_s, u"1"_s, u"*"_s, -1},
        {"reply that is no HTTP", u"garbage"_s, u"1"_s, u"*"_s, -1},
        {"no URL", QString(), QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        Platform::SharedInstances::dropAll();
        installFakeServiceBrowsers(m_browsers);
        m_sim.clearScenario();
        // The server counts over all rows, so each row is judged by the difference.
        const int before = m_sim.requestCount();
        m_alerts.clear();
        if (!c.key.isEmpty())
            m_sim.setScenario(c.key, c.value);
        loadAndGather();
        addFromForm(u"Office"_s, c.key.isEmpty() ? u"bad host/x"_s : m_sim.hostPort());
        ASSERT_TRUE(waitForReply()) << c.name;
        EXPECT_TRUE(formEnabled()) << c.name;
        EXPECT_TRUE(listedNames().isEmpty()) << c.name;
        if (c.alert == u"*"_s)
            EXPECT_EQ(m_alerts.size(), 1) << c.name << ": the loader's error text";
        else
            EXPECT_EQ(m_alerts, c.alert.isEmpty() ? QStringList() : QStringList{c.alert}) << c.name;
        if (c.requests >= 0) {
            EXPECT_EQ(m_sim.requestCount() - before, c.requests) << c.name;
        }
    }
}

TEST_F(AddDestinationControllerTest, AReplyOverTheCapIsAFailure)
{
    Platform::UrlLoader::Limits limits;
    // The cap of 16 bytes already fails the first reply, so the second request is never sent and
    // the alert is not the one for a missing printer list.
    limits.maxBodyBytes = 16;
    controller().setRequestLimits(limits);
    loadAndGather();
    addFromForm(u"Office"_s, m_sim.hostPort());
    ASSERT_TRUE(waitForReply());
    EXPECT_EQ(m_alerts.size(), 1);
    EXPECT_NE(m_alerts.value(0), text("msgHttpCantGetPrinterList"));
    EXPECT_TRUE(listedNames().isEmpty());
    EXPECT_EQ(m_sim.requestCount(), 1);
}

TEST_F(AddDestinationControllerTest, BadFormInputWarnsWithTheFocusOnTheField)
{
    preferences().window();
    // Puts Office into the list as an HTTP destination, which the last row needs for its name to
    // be refused.
    preferences().addDestinationInfo([] {
        DestinationInfo listed;
        listed.setNbpType(u"http"_s);
        listed.setHttpDestinationName(u"Office"_s);
        return listed;
    }());
    loadAndGather();
    controller().window()->show();
    struct Case {
        const char* name;
        QString settingName;
        QString server;
        bool proxy;
        QString alert;
        const char* focus;
    };
    // An empty address and an empty proxy host give the same alert, so only the focused field
    // tells the two rows apart.
    const Case cases[] = {
        {"empty name", QString(), u"host"_s, false, text("msgHttpEmptyHttpSettingName"), "_destinationName"},
        {"empty address", u"Lab"_s, QString(), false, text("msgHttpEmptyProxyAddress"), "_serverAddress"},
        {"empty proxy host", u"Lab"_s, u"host"_s, true, text("msgHttpEmptyProxyAddress"), "_proxyHost"},
        {"listed name", u"Office"_s, u"host"_s, false, text("msgSameHttpSettingExists"), "_destinationName"},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        find<QCheckBox>("_isUseProxy")->setChecked(c.proxy);
        // setChecked() does not emit clicked(), so the handler is called by hand to bring the
        // proxy fields in line with the box.
        controller().clickedUseProxy();
        field("_proxyHost")->clear();
        addFromForm(c.settingName, c.server);
        EXPECT_EQ(m_alerts, QStringList{c.alert}) << c.name;
        EXPECT_EQ(controller().window()->focusWidget(), field(c.focus)) << c.name;
        EXPECT_FALSE(controller().isRequesting()) << c.name;
    }
    EXPECT_EQ(m_sim.requestCount(), 0);
}

TEST_F(AddDestinationControllerTest, BothWindowsKeepHandlingEventsWhileTheServerStalls)
{
    m_sim.setScenario(u"FQ_GETPRINTERLIST.stall-after-request-bytes"_s, u"1"_s);
    // The idle limit of 1,500 ms leaves room for the timer at 50 ms and the wait of 1,000 ms
    // below; a much shorter one could end the request before the user actions are tried.
    Platform::UrlLoader::Limits limits;
    limits.idleMs = 1'500;
    limits.totalMs = 3'000;
    controller().setRequestLimits(limits);
    loadAndGather();
    addFromForm(u"Office"_s, m_sim.hostPort());
    ASSERT_TRUE(controller().isRequesting());
    // User actions in both windows are taken while the request waits on the server.
    auto* proxy = find<QCheckBox>("_isUseProxy");
    auto* units = preferences().window()->findChild<QComboBox*>(u"_unitPopup"_s);
    bool served = false;
    // Runs from the event loop that qWaitFor() keeps turning. served becomes true only if the
    // request is still going after both windows have taken their action, so a request that blocked
    // this thread would fail the wait.
    QTimer::singleShot(50, qApp, [&] {
        controller()._selectTab(u"AddDestinationByDefaultBrowser"_s);
        units->setCurrentIndex(units->findData(u"Inches"_s));
        preferences().changeUnit();
        served = controller().isRequesting();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return served; }, 1'000));
    EXPECT_EQ(page(), u"AddDestinationByDefaultBrowser"_s);
    EXPECT_EQ(Platform::UserDefaults::standardUserDefaults().stringForKey(u"MeasurementUnit"_s), u"Inches"_s);
    EXPECT_FALSE(proxy->isEnabled()) << "the form stays disabled meanwhile";
    ASSERT_TRUE(waitForReply());
    EXPECT_TRUE(proxy->isEnabled());
    EXPECT_EQ(m_alerts.size(), 1) << "the time-out is told";
}

} // namespace
