/*
 * Checks the three ways an Alert gets its answer: from a responder callback, from installed
 * AlertWindows, or, with neither, at once from its own last button with a line in the log. Each
 * way is tried with runModal, which returns the button code, and with beginSheetModalForWindow,
 * which hands the code to a completion. Responder and windows are set through static calls, so
 * they belong to no single alert.
 */
#include "Platform/Alert.h"

#include "LogCapture.h"
#include "Platform/RunLoop.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

class AlertTest : public ::testing::Test {};

TEST_F(AlertTest, ResponderSeesTheRequestInsideAModalSession)
{
    AlertRequest seen;
    bool modal = false;
    Alert::setResponder([&](const AlertRequest& request) {
        // Copied out because the checks run after runModal has returned.
        seen = request;
        // Sampled inside the responder, since the session is over again once runModal returns.
        modal = Modal::isModalSessionActive();
        return NSAlertSecondButtonReturn;
    });
    Alert alert;
    alert.setMessageText(u"Title"_s);
    alert.setInformativeText(u"Message"_s);
    alert.addButtonWithTitle(u"Print"_s);
    alert.addButtonWithTitle(u"Cancel"_s);
    alert.setAlertStyle(AlertRequest::Style::Critical);

    EXPECT_EQ(alert.runModal(), NSAlertSecondButtonReturn);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(Modal::isModalSessionActive());
    EXPECT_EQ(seen.messageText, u"Title"_s);
    EXPECT_EQ(seen.informativeText, u"Message"_s);
    EXPECT_EQ(seen.buttons, (QStringList{u"Print"_s, u"Cancel"_s}));
    EXPECT_EQ(seen.style, AlertRequest::Style::Critical);
    EXPECT_FALSE(seen.asSheet);
}

TEST_F(AlertTest, AlertWithoutButtonsShowsOK)
{
    QStringList buttons;
    Alert::setResponder([&](const AlertRequest& request) {
        buttons = request.buttons;
        return int(NSAlertFirstButtonReturn);
    });
    Alert alert;
    // No button was added, so the request must arrive with an "OK" of its own, which is both first
    // and last.
    EXPECT_EQ(alert.runModal(), NSAlertFirstButtonReturn);
    EXPECT_EQ(buttons, QStringList{u"OK"_s});
}

TEST_F(AlertTest, SheetCompletionGetsTheResponderAnswer)
{
    bool asSheet = false;
    Alert::setResponder([&](const AlertRequest& request) {
        asSheet = request.asSheet;
        return NSAlertThirdButtonReturn;
    });
    Alert alert;
    int answer = 0;
    // The answer is read right after this call with no event loop in between, so the completion
    // must run before the call returns.
    alert.beginSheetModalForWindow(nullptr, [&](int code) { answer = code; });
    EXPECT_TRUE(asSheet);
    EXPECT_EQ(answer, NSAlertThirdButtonReturn);
}

// Tools and logic tests have no windows: nobody can answer, so the alert is told to the log and
// taken as its last button, at once.
TEST_F(AlertTest, WithoutWindowsAnAlertIsLoggedAndAnsweredAsByItsLastButton)
{
    LogCapture log;
    Alert alert;
    alert.setMessageText(u"File not found"_s);
    alert.setInformativeText(u"a.pdf"_s);
    alert.addButtonWithTitle(u"Continue"_s);
    alert.addButtonWithTitle(u"Abort"_s);
    EXPECT_EQ(alert.runModal(), NSAlertSecondButtonReturn);
    int answer = 0;
    alert.beginSheetModalForWindow(nullptr, [&](int code) { answer = code; });
    EXPECT_EQ(answer, NSAlertSecondButtonReturn) << "a sheet is answered before it returns";
    // One line for runModal and one for the sheet, each joining the message text and the
    // informative text with " | ".
    EXPECT_EQ(log.lines().filter(u"###### alert: File not found | a.pdf"_s).size(), 2)
        << log.lines().join(u'\n').toStdString();
}

// Records what the installed windows were asked, and answers with their second button.
class RecordingWindows final : public AlertWindows {
public:
    int runModal(const AlertRequest& request) override
    {
        shown << request.messageText;
        modal = Modal::isModalSessionActive();
        return NSAlertSecondButtonReturn;
    }
    void beginSheet(const AlertRequest& request, QWidget*, std::function<void(int)> completion) override
    {
        shown << request.messageText;
        // Completing at once lets a test read the answer without serving events.
        completion(NSAlertSecondButtonReturn);
    }
    void closeAll() override { ++closed; }

    QStringList shown;
    bool modal = false;
    int closed = 0;
};

// The windows are installed as a pointer to a member, so TearDown takes them out before the
// fixture and its recorder are destroyed.
class AlertWindowsTest : public AlertTest {
protected:
    void SetUp() override { Alert::installWindows(&m_windows); }
    void TearDown() override
    {
        Alert::installWindows(nullptr);
        AlertTest::TearDown();
    }

    // Three buttons keep the sources of an answer apart: the responder test answers with the
    // first, RecordingWindows with the second, and an alert that nobody shows falls back to the
    // third.
    static Alert titled(const QString& title)
    {
        Alert alert;
        alert.setMessageText(title);
        alert.addButtonWithTitle(u"OK"_s);
        alert.addButtonWithTitle(u"Cancel"_s);
        alert.addButtonWithTitle(u"Don't Save"_s);
        return alert;
    }

    RecordingWindows m_windows;
};

TEST_F(AlertWindowsTest, InstalledWindowsShowTheAlertInsideAModalSession)
{
    int answer = 0;
    titled(u"Sheet"_s).beginSheetModalForWindow(nullptr, [&](int code) { answer = code; });
    EXPECT_EQ(titled(u"Modal"_s).runModal(), NSAlertSecondButtonReturn);
    EXPECT_EQ(answer, NSAlertSecondButtonReturn);
    EXPECT_EQ(m_windows.shown, (QStringList{u"Sheet"_s, u"Modal"_s}));
    EXPECT_TRUE(m_windows.modal);
}

TEST_F(AlertWindowsTest, TheResponderAnswersInsteadOfTheWindows)
{
    Alert::setResponder([](const AlertRequest&) { return int(NSAlertFirstButtonReturn); });
    EXPECT_EQ(titled(u"Modal"_s).runModal(), NSAlertFirstButtonReturn);
    EXPECT_TRUE(m_windows.shown.isEmpty());
}

TEST_F(AlertWindowsTest, TheEndClosesTheWindowsAndShowsNoneAfter)
{
    // The recorder stays installed after this call, yet the next alert must pass it by and take
    // its third and last button.
    Alert::endAllAlerts();
    EXPECT_EQ(m_windows.closed, 1);
    EXPECT_EQ(titled(u"Modal"_s).runModal(), NSAlertThirdButtonReturn) << "answered as by its last button";
    EXPECT_TRUE(m_windows.shown.isEmpty());
}

} // namespace
