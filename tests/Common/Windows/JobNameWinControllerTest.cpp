/*
 * Drives a job name sheet through its real widgets: a choice between automatic and typed names, a
 * name field, and OK and Cancel. The controller is a shared instance, so choice and name carry
 * over from one step or test to the next. Alerts are answered by a responder that records them,
 * and the callback passed on opening counts accepted names. showSheet() returns while the sheet is
 * still up, so the tests click and type right after it.
 */
#include "Common/Windows/JobNameWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "PrintTo.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class JobNameWinControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        // Answers each alert at once with its first button, so no test waits for a user, and keeps
        // the request for later checks.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts.push_back(request);
            return int(Platform::NSAlertFirstButtonReturn);
        });
        m_parent.resize(400, 300);
        m_parent.show();
    }

    static JobNameWinController& sheet() { return JobNameWinController::sharedInstance(); }
    // Finds widgets by object name, so renaming one in the window makes this return null.
    template <typename T> static T* child(const QString& name) { return sheet().window()->findChild<T*>(name); }
    static QLineEdit* field() { return child<QLineEdit>(u"_JobNameEdit"_s); }

    // Opens the sheet and answers how often OK reached the callback.
    void open()
    {
        sheet().showSheet(&m_parent, [this](JobNameWinController&) { ++m_oks; });
    }

    QWidget m_parent;
    std::vector<Platform::AlertRequest> m_alerts;
    int m_oks = 0;
};

// Needs the shared controller as it was first built. SetUp does not reset choice or name, so this
// has to run before tests that change them.
TEST_F(JobNameWinControllerTest, StartsAutomaticWithTheNameFieldOff)
{
    EXPECT_EQ(sheet().specificJobName(), u"Auto"_s);
    EXPECT_EQ(sheet().jobName(), u""_s);
    EXPECT_FALSE(field()->isEnabled());
    EXPECT_FALSE(child<QLabel>(u"_JobNameCaption"_s)->isEnabled());
    EXPECT_EQ(child<QLabel>(u"_JobNameCaption"_s)->text(), BSLocalizedString(u"Job name"_s) + u':');
    EXPECT_EQ(sheet().window()->windowTitle(), BSLocalizedString(u"Job name setting"_s));
    EXPECT_EQ(field()->placeholderText(), u"Max 255 chars"_s);

    QTest::mouseClick(child<QRadioButton>(u"_inputRadio"_s), Qt::LeftButton);
    EXPECT_EQ(sheet().specificJobName(), u"Input"_s);
    EXPECT_TRUE(field()->isEnabled());
}

TEST_F(JobNameWinControllerTest, RestoredNamesShowUnescaped)
{
    // The stored form carries a backslash before each quote. The field shows Proof "A", and
    // escapedJobName() gives the stored form back.
    sheet().restoreValues(u"Input"_s, u"Proof \\\"A\\\""_s);
    EXPECT_EQ(sheet().specificJobName(), u"Input"_s);
    EXPECT_EQ(sheet().jobName(), u"Proof \"A\""_s);
    EXPECT_EQ(sheet().escapedJobName(), u"Proof \\\"A\\\""_s);
    EXPECT_TRUE(field()->isEnabled());

    sheet().restoreValues(std::nullopt, std::nullopt);
    EXPECT_EQ(sheet().specificJobName(), u"Input"_s) << "nothing given, nothing changed";
    // Choice and name are restored independently: changing just the choice keeps the name and
    // switches the field off.
    sheet().restoreValues(u"Auto"_s, std::nullopt);
    EXPECT_EQ(sheet().jobName(), u"Proof \"A\""_s);
    EXPECT_FALSE(field()->isEnabled());
}

TEST_F(JobNameWinControllerTest, OkRefusesAnEmptyOrTooLongTypedName)
{
    struct Case {
        const char* name;
        QString choice;
        QString jobName;
        bool closes;
    };
    // A typed name must have 1 to 255 characters. The automatic choice accepts 300, because the
    // field's text is not checked then.
    const std::vector<Case> cases = {
        {"typed name", u"Input"_s, u"Job"_s, true},
        {"255 characters", u"Input"_s, QString(255, u'x'), true},
        {"256 characters", u"Input"_s, QString(256, u'x'), false},
        {"empty typed name", u"Input"_s, u""_s, false},
        {"automatic with any text", u"Auto"_s, QString(300, u'x'), true},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        m_oks = 0;
        open();
        sheet().restoreValues(c.choice, std::nullopt);
        // The 256 character case needs a field that takes longer text. A maximum length on it
        // would cut the name to 255 and OK would accept it.
        field()->setText(c.jobName);
        QTest::mouseClick(child<QPushButton>(u"_okButton"_s), Qt::LeftButton);
        EXPECT_EQ(m_oks, c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(sheet().window()->isVisible(), !c.closes) << c.name;
        if (!c.closes) {
            // Stops here if no alert came, since the next lines read the first one.
            ASSERT_EQ(m_alerts.size(), 1u) << c.name;
            EXPECT_TRUE(m_alerts[0].asSheet);
            EXPECT_EQ(m_alerts[0].informativeText, BSLocalizedString(u"1 to 255 byte alart"_s));
            EXPECT_EQ(m_alerts[0].buttons, QStringList{BSLocalizedString(u"OK"_s)});
            // A refused OK leaves the sheet open, so it is closed before the next case opens it
            // again.
            sheet().sheetCancel();
        }
    }
}

TEST_F(JobNameWinControllerTest, CancelPutsBackWhatTheSheetOpenedWith)
{
    // Set before opening, because the state at that moment is what Cancel brings back.
    sheet().restoreValues(u"Input"_s, u"Before"_s);
    open();
    QTest::mouseClick(child<QRadioButton>(u"_autoRadio"_s), Qt::LeftButton);
    field()->setText(u"After"_s);
    // Escape takes the cancel path: the sheet closes, the callback is not called, and both choice
    // and name return.
    QTest::keyClick(sheet().window(), Qt::Key_Escape);
    EXPECT_FALSE(sheet().window()->isVisible());
    EXPECT_EQ(m_oks, 0);
    EXPECT_EQ(sheet().specificJobName(), u"Input"_s);
    EXPECT_EQ(sheet().jobName(), u"Before"_s);
}

} // namespace
