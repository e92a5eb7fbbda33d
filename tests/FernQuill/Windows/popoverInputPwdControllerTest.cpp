/*
 * The tests work the one shared password sheet through its own widgets, found by object name, with
 * simulated keys and clicks. Each SetUp installs an alert responder, a verifier and a delegate
 * that record their calls in the fixture, then shows the sheet. Text goes from the field to the
 * verifier on OK, and from there either to an alert or to the delegate. As the controller is
 * shared between tests, each test must leave the sheet closed.
 */
#include "FernQuill/Windows/popoverInputPwdController.h"

#include "FernQuill/Windows/EnterDelegate.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/SystemInfo.h"
#include "PrintTo.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class RecordingDelegate : public EnterDelegate {
public:
    void entered(const QString& text) override { texts << text; }
    QStringList texts;
};

class PopoverInputPwdControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Bundle path and login name are set before the first use of sheet(), which may be what
        // creates the controller.
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        Platform::SystemInfo::shared().setLoginName(u"tester"_s);
        // Answers each alert with its first button, so that a wrong password does not leave the
        // test waiting for a person.
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts.push_back(request);
            return int(Platform::NSAlertFirstButtonReturn);
        });
        // The lambda holds this fixture, but the controller outlives it; every SetUp therefore
        // installs its own before the sheet is shown.
        sheet().setVerifier([this](const QString& user, const QByteArray& password) {
            m_checked.emplace_back(user, password);
            return password == "right one";
        });
        sheet().setDelegate(&m_delegate);
        sheet().showSheet(&m_parent);
    }

    // The parent goes with the fixture: an open sheet leaves it first, as the option window's does.
    void TearDown() override
    {
        // A test that ended with OK has already closed the sheet.
        if (sheet().window()->isVisible())
            sheet().sheetCancel();
    }

    static popoverInputPwdController& sheet() { return popoverInputPwdController::shareInstance(); }
    template <typename T> static T* child(const QString& name)
    {
        T* widget = sheet().window()->findChild<T*>(name);
        // ASSERT needs a void function, so a missing widget is reported here and the caller gets
        // null.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    static QLineEdit* field() { return child<QLineEdit>(u"_pwdTextField"_s); }
    static QPushButton* ok() { return child<QPushButton>(u"_okButton"_s); }

    QWidget m_parent;
    RecordingDelegate m_delegate;
    std::vector<Platform::AlertRequest> m_alerts;
    std::vector<std::pair<QString, QByteArray>> m_checked;
};

TEST_F(PopoverInputPwdControllerTest, ShowsThePromptAndTheUserWithOkOnlyWhileThereIsText)
{
    EXPECT_TRUE(sheet().window()->isVisible());
    EXPECT_EQ(sheet().window()->parentWidget(), &m_parent);
    EXPECT_EQ(child<QLabel>(u"_usernameTextField"_s)->text(), u"tester"_s);
    EXPECT_FALSE(child<QLabel>(u"_enterTextField"_s)->text().isEmpty());
    EXPECT_EQ(field()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(ok()->isEnabled());
    QTest::keyClicks(field(), u"x"_s);
    EXPECT_TRUE(ok()->isEnabled());
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_EQ(sheet().delegate(), &m_delegate);
}

TEST_F(PopoverInputPwdControllerTest, AWrongPasswordAlertsAndTheSheetStays)
{
    QTest::keyClicks(field(), u"wrong"_s);
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_EQ(m_alerts.size(), 1u);
    EXPECT_EQ(m_alerts[0].messageText, u"The password is not correct."_s);
    EXPECT_EQ(m_alerts[0].buttons, QStringList{u"OK"_s});
    EXPECT_EQ(m_alerts[0].style, Platform::AlertRequest::Style::Critical);
    EXPECT_TRUE(sheet().window()->isVisible());
    EXPECT_TRUE(m_delegate.texts.isEmpty());
    ASSERT_EQ(m_checked.size(), 1u);
    EXPECT_EQ(m_checked[0], (std::pair<QString, QByteArray>(u"tester"_s, "wrong")));

    // Cleared because leftover text would turn the second try into "wrongright one".
    field()->clear();
    QTest::keyClicks(field(), u"right one"_s);
    QTest::mouseClick(ok(), Qt::LeftButton);
    EXPECT_EQ(m_delegate.texts, QStringList{u"right one"_s});
    EXPECT_FALSE(sheet().window()->isVisible());
    EXPECT_EQ(sheet().window()->parentWidget(), nullptr) << "the parent never owns it";
    // Still the one alert of the first try: an accepted password adds none.
    EXPECT_EQ(m_alerts.size(), 1u);
}

TEST_F(PopoverInputPwdControllerTest, CancelEndsSilentlyAndTheNextShowingStartsEmpty)
{
    // The correct password is typed on purpose: had Cancel checked it, it would have passed and
    // reached the delegate.
    QTest::keyClicks(field(), u"right one"_s);
    QTest::mouseClick(child<QPushButton>(u"_cancelButton"_s), Qt::LeftButton);
    EXPECT_FALSE(sheet().window()->isVisible());
    EXPECT_TRUE(m_delegate.texts.isEmpty());
    EXPECT_TRUE(m_alerts.empty());
    EXPECT_TRUE(m_checked.empty());

    // The same widgets are shown again, so text kept from the cancelled round would be visible
    // here.
    sheet().showSheet(&m_parent);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(ok()->isEnabled());
}

} // namespace
