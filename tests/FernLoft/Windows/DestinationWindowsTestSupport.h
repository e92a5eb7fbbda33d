#pragma once

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/HttpAuthWinController.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CredentialStore.h"
#include "Platform/HttpStream.h"
#include "Platform/MemoryCredentialStore.h"
#include "Platform/UserDefaults.h"
#include "PrintServerSim.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

// Runs the step on the event loop once the condition holds, polling every 10 ms; after 10 s it
// records a failure and closes every modal window, so that a wrong turn never hangs the test.
inline void whenTrue(std::function<bool()> condition, std::function<void()> step)
{
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("whenTrue"));
    auto deadline = std::make_shared<QDeadlineTimer>(10'000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, condition, step] {
        if (condition()) {
            timer->deleteLater();
            timer->stop();
            step();
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "condition not met within 10 s";
            while (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
                    dialog->reject();
            }
        }
    });
    timer->start(10);
}

// What the editor's windows hold, found by name.
struct EditorWindow {
    static HttpAuthWinController& controller() { return HttpAuthWinController::sharedInstance(); }
    static QDialog* window() { return controller().window(); }
    template <typename T> static T* find(const char* name)
    {
        T* widget = window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QLineEdit* field(const char* name) { return find<QLineEdit>(name); }
    static QCheckBox* check(const char* name) { return find<QCheckBox>(name); }
    static QPushButton* button(const char* name) { return find<QPushButton>(name); }
    static QDialog* selectWindow() { return controller().selectPrinterWindow(); }
    static QTableView* printerTable()
    {
        return selectWindow()->findChild<QTableView*>(QStringLiteral("mPrinterListView"));
    }
    static QPushButton* selectButton(const char* name)
    {
        return selectWindow()->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Fills the name and server address and presses OK.
    static void fillAndOk(const QString& name, const QString& server)
    {
        field("mSettingName")->setText(name);
        field("mServerAddress")->setText(server);
        button("_okButton")->click();
    }
    static bool ended() { return !window()->isVisible(); }
};

// The common ground of the destination-window tests: the sample bundle, a simulator, fresh user
// defaults, an in-memory credential store and an alert responder that records what it is asked.
class DestinationWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        ASSERT_TRUE(m_sim.start()) << m_sim.errorString().toStdString();
        Platform::CredentialStore::setShared(std::make_unique<Platform::MemoryCredentialStore>());
        Platform::UserDefaults::resetStandardUserDefaults();
        QFile::remove(defaultsFile());
        Platform::UserDefaults::resetStandardUserDefaults();
        Platform::Alert::setResponder([this](const Platform::AlertRequest& request) {
            m_alerts << request.informativeText;
            return int(Platform::NSAlertFirstButtonReturn);
        });
    }

    void TearDown() override
    {
        // No worker of this test may hand its result to the next one.
        EXPECT_TRUE(QTest::qWaitFor([] { return HttpAuthWinController::runningWorkers() == 0; }, 15'000));
        EXPECT_TRUE(QTest::qWaitFor([] { return ChooserSheetConroller::runningThreads() == 0; }, 15'000));
        EXPECT_TRUE(QTest::qWaitFor([] { return AddDestinationController::runningWorkers() == 0; }, 15'000));
        QCoreApplication::processEvents();
        // A step still waiting belongs to this test only.
        for (QTimer* timer : qApp->findChildren<QTimer*>(QStringLiteral("whenTrue"), Qt::FindDirectChildrenOnly))
            delete timer;
        Platform::Alert::clearResponder();
    }

    static QString defaultsFile()
    {
        return Platform::UserDefaults::defaultsDirectory() + u'/' + Platform::Bundle::mainBundle().bundleIdentifier() +
               QStringLiteral(".plist");
    }

    static QString text(const char* key) { return BSLocalizedString(QString::fromLatin1(key)); }

    PrintServerSim m_sim;
    QStringList m_alerts;
    const Platform::HttpStream::Limits m_savedLimits = Platform::HttpStream::defaultLimits();
};
