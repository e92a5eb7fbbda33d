// Runs of the option window that leave the straight road: a later run cancelled while an earlier
// one is sent, the print order changed after a Print, a plain open after a script's run, and the
// job-file save panel refused in an auto-quit run.
#include "FernQuill/Jobs/JobQueue.h"
#include "Platform/Panels.h"
#include "RunFixture.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using Platform::PlistArray;
using Platform::PlistDict;
namespace SK = Platform::ScriptCommandKeys;

namespace {

// Drives the option window and the print-order window through the application delegate and judges
// the outcome by what a simulated print server logged and stored. A test launches the application,
// hands over script arguments or a plain document, then clicks through the windows as a user
// would. Sending goes on while the event loop turns, so the tests wait for a shown window, a
// logged command or a finished job before they go on. The order of the stored jobs then shows
// which documents went out and in what sequence.
class OptionRunFlowTest : public RunFixture {
protected:
    PlistDict directPrint(const QStringList& paths) const
    {
        return PlistDict{{SK::kFilePathList, PlistArray(paths.cbegin(), paths.cend())},
                         {SK::kToPrinter, destinationText()},
                         {SK::kIsPrintWithoutDlg, true},
                         {SK::kIsPassPrintOrderDlg, true}};
    }

    // A script's run that shows the window for each document.
    PlistDict interactive(const QStringList& paths) const
    {
        PlistDict arguments = directPrint(paths);
        // Only this flag goes: the destination and kIsPassPrintOrderDlg stay as directPrint() set
        // them, so a test that wants the print-order window opens it through editPrintOrder().
        arguments.remove(SK::kIsPrintWithoutDlg);
        return arguments;
    }

    // The document names of the stored jobs, in the order they were sent.
    QStringList storedJobNames(int sessions) const
    {
        QStringList names;
        // Session numbers start at 1 and follow the order of sending, so the position in the
        // result is the place in the queue.
        for (int session = 1; session <= sessions; ++session) {
            const QByteArray options = m_sim.jobFile(session, u"options.txt"_s);
            const qsizetype at = options.indexOf("JJN=");
            // The name lies between "JJN=" and the next '&'. For "JJN=a.pdf&" at 0 the '&' is at
            // 9, so 9 - 0 - 4 = 5 characters are taken from offset 4.
            names << QString::fromUtf8(options.mid(at + 4, options.indexOf('&', at) - at - 4));
        }
        return names;
    }

    void clickPrint() { QTest::mouseClick(button(u"_printButton"_s), Qt::LeftButton); }
    static QPushButton* button(const QString& name) { return child<QPushButton>(name); }

    // Clicks "Print Order Settings...", lets the edit act on the print-order window once it is
    // shown, and clicks its OK.
    static void editPrintOrder(const std::function<void(PrintOrderWinController&)>& edit)
    {
        // The timer must be set before the window is opened: it fires from the event loop that
        // runs while clickedPrintOrder() is under way. Callers check the new order as soon as this
        // helper returns.
        QTimer::singleShot(0, [edit] {
            PrintOrderWinController& order = PrintOrderWinController::sharedInstance();
            edit(order);
            order.clickedOK();
        });
        window().clickedPrintOrder();
    }
    static void selectRows(PrintOrderWinController& order, std::initializer_list<int> rows)
    {
        auto* table = order.window()->findChild<QTableView*>(u"_orderTable"_s);
        // A failed ASSERT leaves only this helper, not the test, and needs a void return type.
        ASSERT_NE(table, nullptr);
        QItemSelectionModel* selection = table->selectionModel();
        // Select adds to what is already selected, so without clearing, a row selected earlier
        // would be moved or deleted too.
        selection->clearSelection();
        for (int row : rows)
            selection->select(table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(OptionRunFlowTest, CancellingALaterRunKeepsTheJobsOfTheRunBeingSent)
{
    launch();
    // The slow answer keeps a.pdf in transit long enough for the second run to open its window and
    // be cancelled.
    m_sim.setScenario(u"FQ_IMAGE.delay-ms"_s, u"800"_s);
    const QStringList sent{document(u"a.pdf"_s), document(u"b.pdf"_s), document(u"c.pdf"_s)};
    m_delegate->doScriptCommand(directPrint(sent));
    // The command is logged before its delayed answer goes out, so a count of 1 means the first
    // job is still waiting.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_sim.commandLog().filter(u"FQ_IMAGE"_s).size() == 1; }, kWaitMs));

    // A second launch hands a document over while a.pdf is sent; its window is cancelled.
    m_delegate->applicationOpenFile(document(u"d.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    QTest::mouseClick(button(u"_cancelButton"_s), Qt::LeftButton);
    EXPECT_EQ(m_quits, 0) << "the first run's jobs are still under way";

    ASSERT_TRUE(waitForJobs(3)) << m_sim.commandLog().join(u'\n').toStdString();
    EXPECT_EQ(storedJobNames(3), (QStringList{u"a.pdf"_s, u"b.pdf"_s, u"c.pdf"_s}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_quits == 1; }, kWaitMs)) << "auto-quit once the last job is done";
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(OptionRunFlowTest, ThePrintOrderAfterAPrintReordersOnlyTheDocumentsStillToPrint)
{
    launch();
    m_delegate->doScriptCommand(interactive({document(u"a.pdf"_s), document(u"b.pdf"_s), document(u"c.pdf"_s)}));
    ASSERT_TRUE(waitForShownWindow());
    clickPrint();
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"b.pdf"_s);

    // b.pdf and c.pdf are left; c.pdf moves up.
    editPrintOrder([](PrintOrderWinController& order) {
        // a.pdf left the list when it was printed, so row 0 is b.pdf and row 1 is c.pdf. Moving
        // row 1 up gives c.pdf, b.pdf.
        selectRows(order, {1});
        order.clickedUp();
    });
    // The open window has to switch documents on the OK alone, without a Print in between.
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"c.pdf"_s);
    clickPrint();
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(child<QLabel>(u"_fileName"_s)->text(), u"b.pdf"_s);
    clickPrint();
    ASSERT_TRUE(waitForJobs(3)) << m_sim.commandLog().join(u'\n').toStdString();
    EXPECT_EQ(storedJobNames(3), (QStringList{u"a.pdf"_s, u"c.pdf"_s, u"b.pdf"_s}));
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(OptionRunFlowTest, DeletingTheRestInThePrintOrderSendsWhatWasPrinted)
{
    launch();
    m_delegate->doScriptCommand(interactive({document(u"a.pdf"_s), document(u"b.pdf"_s), document(u"c.pdf"_s)}));
    ASSERT_TRUE(waitForShownWindow());
    clickPrint();
    ASSERT_TRUE(waitForShownWindow());
    editPrintOrder([](PrintOrderWinController& order) {
        // These two rows are b.pdf and c.pdf, which is all that remains after the first Print.
        selectRows(order, {0, 1});
        order.clickedDelete();
    });
    EXPECT_FALSE(window().isShown()) << "nothing is left to show";
    ASSERT_TRUE(waitForJobs(1));
    // A job that must not come gives nothing to wait for, so a stray one gets this time to reach
    // the server before the starts are counted.
    QTest::qWait(300);
    EXPECT_EQ(m_sim.commandLog().filter(u"FQ_START"_s).size(), 1);
    EXPECT_EQ(storedJobNames(1), QStringList{u"a.pdf"_s});
    // The streamed text is evaluated only when the check fails, so m_alerts[0] is not read while
    // the list is empty.
    EXPECT_TRUE(m_alerts.empty()) << m_alerts[0].informativeText.toStdString();
    EXPECT_FALSE(m_delegate->collector().isRunActive());
}

TEST_F(OptionRunFlowTest, APlainOpenAfterAScriptRunShowsNoDestination)
{
    launch();
    m_delegate->applicationWillResignActive();
    m_delegate->doScriptCommand(interactive({document(u"a.pdf"_s)}));
    ASSERT_TRUE(waitForShownWindow());
    // The one entry is the destination from the script's arguments; the next run must not inherit
    // it.
    EXPECT_EQ(child<QComboBox>(u"_distinationPopup"_s)->count(), 1);
    clickPrint();
    ASSERT_TRUE(waitForJobs(1));

    m_delegate->applicationOpenFile(document(u"b.pdf"_s));
    ASSERT_TRUE(waitForShownWindow());
    EXPECT_EQ(child<QComboBox>(u"_distinationPopup"_s)->count(), 0) << "each run starts without a destination";
    EXPECT_EQ(child<QLabel>(u"_logicalPrinterInfoField"_s)->text(), QString());
    EXPECT_FALSE(button(u"_printButton"_s)->isEnabled());
    window().cancelButton();
}

TEST_F(OptionRunFlowTest, RefusingTheJobFileSavePanelEndsAnAutoQuitRun)
{
    // An empty optional is the answer of a user who dismisses the panel without choosing a path.
    Platform::Panels::setSaveResponder([](const Platform::SavePanelRequest&) { return std::optional<QString>(); });
    launch();
    PlistDict arguments = directPrint({document(u"a.pdf"_s)});
    // The arguments still name a printer, so the zero request count below also shows that a
    // refused file does not fall back to the server.
    arguments.insert(SK::kIsWriteToFile, true);
    m_delegate->doScriptCommand(arguments);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_quits == 1; }, kWaitMs)) << "the run ends and the application quits";
    EXPECT_EQ(m_sim.requestCount(), 0);
    EXPECT_EQ(JobQueue::sharedInstance().jobCount(), 0);
    EXPECT_FALSE(JobQueue::sharedInstance().isSending());
}

} // namespace
