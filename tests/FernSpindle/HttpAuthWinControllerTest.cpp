// The launcher's HTTP destination editor: no proxy or login, and a printer lookup that keeps
// only the printers of the product selected in the main window.
#include "FernLoft/Windows/HttpAuthWinController.h"

#include "LauncherDestinationTest.h"
#include "PrintTo.h"
#include "TypeText.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace {

class LauncherLookupTest : public LauncherDestinationTest, protected EditorWindow {
protected:
    // The call blocks until the editor closes, so the steps are queued first and run from the
    // event loop that the open editor keeps going. A step that leaves the editor open would keep
    // this from returning.
    bool run(DestinationInfo& destination, bool forAdd, std::function<void()> steps)
    {
        QTimer::singleShot(0, qApp, std::move(steps));
        return controller().showHttpAuthWin(destination, {}, forAdd);
    }

    // After OK: chooses the row when the printer-select window comes up, cancels the editor
    // once an alert was shown, and does nothing when the editor ended by itself.
    void chooseOrCancel(int row, QStringList& offered)
    {
        // Any of three things ends the wait: the editor closed, the list of printers came up, or
        // an alert was shown.
        whenTrue([this] { return ended() || selectWindow()->isVisible() || !m_alerts.isEmpty(); },
                 [this, row, &offered] {
                     if (ended())
                         return;
                     // An alert leaves the editor open, so it has to be cancelled for run() to
                     // return, which then gives false.
                     if (!m_alerts.isEmpty()) {
                         button("_cancelButton")->click();
                         return;
                     }
                     QTableView* table = printerTable();
                     // The names are collected before the choice, because OK closes the list. A
                     // list left empty therefore tells the caller that the window never came up.
                     for (int r = 0; r < table->model()->rowCount(); ++r)
                         offered << table->model()->index(r, 0).data().toString();
                     table->selectRow(row);
                     selectButton("_selectPrinterDialogOkButton")->click();
                 });
    }

    // The fields hold values that a new record wouldn't have, so a test can tell which ones the
    // editor overwrote and which it left alone. The product code stays unset.
    static DestinationInfo given()
    {
        DestinationInfo destination;
        destination.setNbpType(u"http"_s);
        destination.setNbpObject(u"kept"_s);
        destination.setIotType(7);
        destination.setIotSubType(2);
        destination.setProxyHost(u"proxy.example"_s);
        return destination;
    }
};

TEST_F(LauncherLookupTest, OnlyPrintersOfTheSelectedProductAreTaken)
{
    // The first five characters of a printer's name are its product code, and 00001 is selected
    // while 00001 and 00002 are accepted. Two matches open the list, and row 1 gives PrinterB; a
    // single match is taken without asking. Codes that aren't accepted are skipped, but one 00002
    // printer refuses the whole reply, even after a match. With no accepted code left, the alert
    // says that the list can't be had.
    struct Case {
        const char* name;
        QString printers;
        QStringList offered; // in the printer-select window; empty when it did not come up
        QString alert;       // empty when a printer was taken
        QString object;
    } const cases[] = {
        {"two of the selected product",
         u"00001PrinterA,00001PrinterB"_s,
         {u"PrinterA"_s, u"PrinterB"_s},
         {},
         u"PrinterB"_s},
        {"one of ours among names of no accepted product",
         u"99999Other,00001PrinterA,SMP01Sample"_s,
         {},
         {},
         u"PrinterA"_s},
        {"another accepted product after ours",
         u"00001PrinterA,00002PrinterC"_s,
         {},
         text("msgHttpInvalidProduct"),
         u"kept"_s},
        {"another accepted product only", u"00002PrinterC"_s, {}, text("msgHttpInvalidProduct"), u"kept"_s},
        {"no name of an accepted product",
         u"99999Other,SMP01Sample"_s,
         {},
         text("msgHttpCantGetPrinterList"),
         u"kept"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sim.setScenario(u"printers"_s, c.printers);
        // chooseOrCancel takes any alert in this list as a reason to cancel, so one left from the
        // previous case would end this one early.
        m_alerts.clear();
        DestinationInfo destination = given();
        QStringList offered;
        const bool accepted = run(destination, true, [&] {
            // Set up before OK is pressed, so the follow-up is already waiting when the reply
            // comes in.
            chooseOrCancel(1, offered);
            fillAndOk(u"Office"_s, m_sim.hostPort());
        });
        EXPECT_EQ(accepted, c.alert.isEmpty());
        EXPECT_EQ(m_alerts, c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(destination.nbpObject(), c.object);
        if (!accepted) {
            // given() leaves the product unset, so an empty value shows that the cancelled editor
            // wrote nothing to the record.
            EXPECT_EQ(destination.nbpProduct(), QString()) << "nothing copied back";
            continue;
        }
        // The name is split on acceptance: 00001PrinterB becomes the product 00001 and the object
        // PrinterB.
        EXPECT_EQ(destination.nbpProduct(), u"00001"_s);
        EXPECT_EQ(destination.nbpZone(), m_sim.hostPort());
        EXPECT_EQ(destination.nbpType(), u"http"_s);
        EXPECT_EQ(destination.httpDestinationName(), u"Office"_s);
        EXPECT_EQ(destination.iotType(), 7) << "the device type is not copied back";
        EXPECT_EQ(destination.iotSubType(), 2);
        EXPECT_EQ(destination.proxyHost(), u"proxy.example"_s) << "nor are the proxy fields";
    }
}

TEST_F(LauncherLookupTest, AServerThatDoesNotAnswerIsADisconnection)
{
    // Both waits are cut to 300 ms, so the server that delays its reply by 2000 ms runs into the
    // limit and the test stays short.
    Platform::HttpStream::Limits limits = m_savedLimits;
    limits.firstDataMs = 300;
    limits.idleMs = 300;
    Platform::HttpStream::setDefaultLimits(limits);
    struct Case {
        const char* name;
        QString key, value;
        // When set, the address typed is "[::1", whose bracket is never closed, so no URL can be
        // made from it. The simulator would have answered with a good printer, so the failure
        // comes from the address.
        bool addressGivesNoUrl;
    } const cases[] = {
        {"silent server", u"delay-ms"_s, u"2000"_s, false},
        {"status other than 200", u"status"_s, u"500"_s, false},
        {"reply that is no HTTP", u"garbage"_s, u"1"_s, false},
        {"address that gives no URL", u"printers"_s, u"00001PrinterA"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings stay in the simulator until cleared; the delay of the first case would
        // otherwise make the later ones time out too.
        m_sim.clearScenario();
        m_sim.setScenario(c.key, c.value);
        m_alerts.clear();
        DestinationInfo destination = given();
        QStringList offered;
        const bool accepted = run(destination, true, [&] {
            chooseOrCancel(0, offered);
            fillAndOk(u"Office"_s, c.addressGivesNoUrl ? u"[::1"_s : m_sim.hostPort());
        });
        EXPECT_FALSE(accepted);
        // The four causes look the same to the user: one alert each, with the same text.
        EXPECT_EQ(m_alerts, QStringList{text("msgNetworkHasBeenDisconnectedDuringTransfer")});
        EXPECT_EQ(destination.nbpObject(), u"kept"_s);
    }
}

TEST_F(LauncherLookupTest, TheProductIsTheOneSelectedWhenOkWasPressed)
{
    m_sim.setScenario(u"printers"_s, u"00001PrinterA"_s);
    // Keeps the reply back long enough for the selection to change while the request is still
    // under way.
    m_sim.setScenario(u"delay-ms"_s, u"300"_s);
    DestinationInfo destination = given();
    QStringList offered;
    const bool accepted = run(destination, true, [&] {
        chooseOrCancel(0, offered);
        fillAndOk(u"Office"_s, m_sim.hostPort());
        // Changed after OK. If the code were read only when the reply arrives, 00001PrinterA would
        // belong to another accepted product and be refused with an alert.
        m_code = u"00002"_s;
    });
    EXPECT_TRUE(accepted) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(destination.nbpProduct(), u"00001"_s);
}

TEST_F(LauncherLookupTest, EditingKeepsTheNameAndTheFieldsTakeTheirCharacters)
{
    m_sim.setScenario(u"printers"_s, u"00001Second"_s);
    DestinationInfo destination = given();
    destination.setHttpDestinationName(u"Office"_s);
    destination.setNbpZone(u"old.example"_s);
    QString typedAddress;
    QStringList offered;
    const bool accepted = run(destination, false, [&] {
        EXPECT_EQ(window()->windowTitle(), text("strEditHttpSetting"));
        // The name identifies an existing entry here, so it can't be changed while editing.
        EXPECT_FALSE(field("mSettingName")->isEnabled());
        EXPECT_EQ(field("mServerAddress")->text(), u"old.example"_s);
        // isHidden() tells whether the control itself was hidden, whereas a visibility check would
        // also be met by a control whose parent isn't shown.
        for (const char* name : {"mIsUseProxy", "mProxyCaption1", "mProxyHost", "mProxyCaption2", "mProxyPort",
                                 "mIsUseAuthentication", "mAuthCaption1", "mUserName", "mAuthCaption2", "mPassword"})
            EXPECT_TRUE(find<QWidget>(name)->isHidden()) << name;
        QLineEdit* address = field("mServerAddress");
        address->clear();
        address->setFocus();
        // Printable ASCII only, whatever the string table says.
        typeText(address, u"a \u00e9~{\t}"_s);
        // Of the characters typed, é is outside ASCII and the tab isn't printable, so both are
        // dropped; the space, the tilde and the braces stay, which gives "a ~{}".
        typedAddress = address->text();
        address->setText(m_sim.hostPort());
        chooseOrCancel(0, offered);
        // OK is pressed directly because fillAndOk() also takes a name, and the name must stay as
        // it was given.
        button("_okButton")->click();
    });
    EXPECT_TRUE(accepted) << m_alerts.join(u'\n').toStdString();
    EXPECT_EQ(typedAddress, u"a ~{}"_s);
    EXPECT_EQ(destination.httpDestinationName(), u"Office"_s);
    EXPECT_EQ(destination.nbpObject(), u"Second"_s);
}

} // namespace
