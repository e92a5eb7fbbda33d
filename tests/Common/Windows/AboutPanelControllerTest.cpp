/*
 * Checks an about panel from the bundle that fills it to the modal run that ends it. The text
 * tests pass bundle keys in and read the fields back; a controller reads the main bundle, so a
 * test that needs its own bundle sets it up before building one. The input tests queue their
 * events before the run starts, because the run blocks until something ends it, and its result
 * tells which input did. The last test needs no run and looks at the order of the event filters on
 * a view.
 */
#include "Common/Windows/AboutPanelController.h"

#include "Common/Windows/AboutPanel.h"
#include "Platform/Bundle.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Platform::PlistDict;

namespace {

// The build number follows the short version after a dot, and the bundle version stands in
// brackets with a suffix taken from QZPOD. An absent kind and "DOM" give no suffix, "EXP" gives
// "-1", and another value is appended as it is. The lower-case "dom" comes out as "120-dom", so
// the comparison is case-sensitive.
TEST(AboutPanelControllerTest, VersionTextByBuildKind)
{
    struct Case {
        const char* kind; // nullptr: absent
        QString expected;
    };
    const Case cases[] = {
        {nullptr, u"3.4.5 (120)"_s},     {"DOM", u"3.4.5 (120)"_s},     {"EXP", u"3.4.5 (120-1)"_s},
        {"BETA", u"3.4.5 (120-BETA)"_s}, {"dom", u"3.4.5 (120-dom)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind ? c.kind : "absent");
        PlistDict info{{u"CFBundleShortVersionString"_s, u"3.4"_s},
                       {u"QZBuildVersion"_s, u"5"_s},
                       {u"CFBundleVersion"_s, u"120"_s}};
        // The absent case leaves the key out altogether instead of storing an empty string.
        if (c.kind)
            info.insert(u"QZPOD"_s, QString::fromLatin1(c.kind));
        EXPECT_EQ(AboutPanelController::versionText(info), c.expected);
    }
}

class AboutPanelTest : public ::testing::Test {
protected:
    // The main bundle path outlives a test, and useBundle() points it into a directory that is
    // deleted with the fixture, so each test starts from the sample bundle again.
    void SetUp() override { Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE)); }

    // Writes the smallest bundle these tests need and makes it the main one. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void useBundle(const PlistDict& info, bool withImage)
    {
        const QString contents = m_dir.filePath(u"A.app/Contents"_s);
        ASSERT_TRUE(QDir().mkpath(contents + u"/Resources"_s));
        ASSERT_TRUE(Platform::PropertyList::writeFile(contents + u"/Info.plist"_s, info));
        if (withImage) {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            ASSERT_TRUE(image.save(contents + u"/Resources/Back.png"_s));
        }
        // Switched last, when the property list and the image are already on disk.
        Platform::Bundle::setMainBundlePath(m_dir.filePath(u"A.app"_s));
    }

    QTemporaryDir m_dir;
};

TEST_F(AboutPanelTest, FillsFromTheBundle)
{
    const PlistDict info{{u"CFBundleShortVersionString"_s, u"3.4"_s},
                         {u"QZBuildVersion"_s, u"5"_s},
                         {u"CFBundleVersion"_s, u"120"_s},
                         {u"QZPOD"_s, u"EXP"_s},
                         {u"NSHumanReadableCopyright"_s, u"(c) Us"_s},
                         {u"QZAboutImage"_s, u"Back"_s}};
    // The image is named "Back" without an extension, and Back.png in Resources is what must be
    // found. The version comes from 3.4, 5 and 120 with the kind EXP, which gives "3.4.5 (120-1)".
    useBundle(info, true);
    AboutPanelController controller;
    EXPECT_EQ(controller.versionField()->text(), u"3.4.5 (120-1)"_s);
    EXPECT_EQ(controller.copyrightField()->text(), u"(c) Us"_s);
    EXPECT_FALSE(controller.backgroundImage()->pixmap().isNull());
    EXPECT_TRUE(controller.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(AboutPanelTest, ImageNameWithoutImageKeepsTheBackground)
{
    useBundle({{u"QZAboutImage"_s, u"Missing"_s}}, false);
    AboutPanelController controller;
    EXPECT_TRUE(controller.backgroundImage()->pixmap().isNull());
}

// Runs the panel and sends it the given input once it is shown; the answer is the modal result.
int runWith(const std::function<void(AboutPanelController&)>& input)
{
    AboutPanelController controller;
    // Queued before the run starts, since runModalSession() does not return until the panel is
    // done. The timer fires from the run's own event loop, and the captured references stay valid
    // because this function is still waiting there.
    QTimer::singleShot(0, controller.window(), [&] {
        input(controller);
        // Without this the run would never return after dropped input and the test would hang. A
        // result of 42 therefore means that the panel was still up after the input.
        if (controller.window()->isVisible())
            controller.window()->done(42); // the input did not end the run
    });
    return controller.runModalSession();
}

TEST_F(AboutPanelTest, ClickOrKeyEndsTheRunAndOtherInputIsDropped)
{
    struct Case {
        const char* what;
        std::function<void(AboutPanelController&)> input;
        int expected;
    };
    // A click on a view counts like a click on the panel itself. Escape gives the clicked code
    // too; the closed code comes from closing the window. The rows that expect 42 are the inputs
    // that must leave the panel open.
    const Case cases[] = {
        {"left click on a view", [](AboutPanelController& c) { QTest::mouseClick(c.versionField(), Qt::LeftButton); },
         AboutPanel::kClickedCode},
        {"right click on the panel", [](AboutPanelController& c) { QTest::mousePress(c.window(), Qt::RightButton); },
         AboutPanel::kClickedCode},
        {"key press", [](AboutPanelController& c) { QTest::keyClick(c.window(), Qt::Key_A); },
         AboutPanel::kClickedCode},
        {"escape", [](AboutPanelController& c) { QTest::keyClick(c.window(), Qt::Key_Escape); },
         AboutPanel::kClickedCode},
        {"close", [](AboutPanelController& c) { c.window()->close(); }, AboutPanel::kClosedCode},
        {"middle click", [](AboutPanelController& c) { QTest::mousePress(c.window(), Qt::MiddleButton); }, 42},
        {"mouse move", [](AboutPanelController& c) { QTest::mouseMove(c.backgroundImage()); }, 42},
        {"scrolling",
         [](AboutPanelController& c) {
             QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(c.versionField(), &wheel);
         },
         42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runWith(c.input), c.expected);
    }
}

// Switching to another application and back changes the panel's window level; the modal run
// goes on, so a click that comes afterwards still ends it.
TEST_F(AboutPanelTest, ApplicationStateChangesKeepThePanelRunning)
{
    AboutPanelController controller;
    QTimer::singleShot(0, controller.window(), [&] {
        // Ends on the inactive state, so the click below reaches a panel that no longer stays on
        // top.
        for (Qt::ApplicationState state : {Qt::ApplicationInactive, Qt::ApplicationActive, Qt::ApplicationInactive}) {
            emit qApp->applicationStateChanged(state);
            // The flag is read from the native window behind the widget, which exists once the
            // panel has been shown, hence the check inside the run.
            EXPECT_EQ(controller.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint),
                      state == Qt::ApplicationActive);
        }
        // A second timer lets the event loop turn once between the state changes and the click.
        QTimer::singleShot(0, controller.window(), [&] {
            EXPECT_TRUE(controller.window()->isVisible());
            QTest::mouseClick(controller.versionField(), Qt::LeftButton);
        });
    });
    EXPECT_EQ(controller.runModalSession(), AboutPanel::kClickedCode);
}

// A view never sees the input that the panel drops.
TEST_F(AboutPanelTest, ViewsDoNotReceiveDroppedInput)
{
    AboutPanelController controller;
    struct Counter : QObject {
        int seen = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Adds 1 for a wheel event and 0 for another; returning false lets the event go on, so
            // counting changes nothing.
            seen += e->type() == QEvent::Wheel;
            return false;
        }
    } counter;
    // Installed first, so it runs after the panel's filter: it sees only what the panel lets through.
    controller.versionField()->installEventFilter(&counter);
    // Qt calls the filter installed last first. Taking the window off and putting it back moves it
    // ahead of the counter.
    controller.versionField()->removeEventFilter(controller.window());
    controller.versionField()->installEventFilter(controller.window());
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(controller.versionField(), &wheel);
    EXPECT_EQ(counter.seen, 0);
}

} // namespace
