// The alerts' message boxes, driven as the user would.
#include "Platform/Alert.h"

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

class AlertTest : public ::testing::Test {
protected:
    void TearDown() override { Alert::clearResponder(); }
};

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

// The end of the process closes a sheet on screen, which answers as by its last button.
TEST_F(AlertTest, TheEndClosesAnOpenSheetAsByItsLastButton)
{
    QWidget window;
    window.show();
    Alert alert;
    alert.addButtonWithTitle(u"Abort"_s);
    alert.addButtonWithTitle(u"Continue"_s);
    alert.addButtonWithTitle(u"Stop"_s);
    int answer = 0;
    alert.beginSheetModalForWindow(&window, [&](int code) { answer = code; });
    ASSERT_EQ(answer, 0);
    Alert::endAllAlerts();
    EXPECT_EQ(answer, NSAlertThirdButtonReturn);
}

} // namespace
