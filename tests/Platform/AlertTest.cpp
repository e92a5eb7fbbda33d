#include "Platform/Alert.h"

#include "Platform/RunLoop.h"
#include "PrintTo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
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
        seen = request;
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
    QWidget window;
    Alert alert;
    int answer = 0;
    alert.beginSheetModalForWindow(&window, [&](int code) { answer = code; });
    EXPECT_TRUE(asSheet);
    EXPECT_EQ(answer, NSAlertThirdButtonReturn);
}

// Clicks the button with the title in the message box that is open now.
void clickWhenShown(const QString& title)
{
    QTimer::singleShot(0, [title] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == title)
                    button->click();
            }
        }
    });
}

// On screen the buttons are laid out by role; the code must still follow the order of adding.
TEST_F(AlertTest, WindowReturnsTheCodeOfTheButtonInOrderOfAdding)
{
    const QStringList titles{u"Save"_s, u"Cancel"_s, u"Don't Save"_s};
    for (qsizetype i = 0; i < titles.size(); ++i) {
        Alert alert;
        for (const QString& title : titles)
            alert.addButtonWithTitle(title);
        clickWhenShown(titles.at(i));
        EXPECT_EQ(alert.runModal(), NSAlertFirstButtonReturn + int(i)) << titles.at(i).toStdString();
    }
}

TEST_F(AlertTest, WindowSheetCallsCompletionWhenClosed)
{
    QWidget window;
    window.show();
    Alert alert;
    alert.addButtonWithTitle(u"OK"_s);
    alert.addButtonWithTitle(u"Cancel"_s);
    int answer = 0;
    alert.beginSheetModalForWindow(&window, [&](int code) { answer = code; });
    EXPECT_EQ(answer, 0) << "a sheet does not block";
    clickWhenShown(u"Cancel"_s);
    for (int i = 0; i < 5 && answer == 0; ++i)
        QApplication::processEvents();
    EXPECT_EQ(answer, NSAlertSecondButtonReturn);
}

} // namespace
