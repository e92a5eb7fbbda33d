/*
 * Checks who answers an open or save panel. A responder function set on Panels comes first, then
 * the installed PanelWindows object, and with neither the panel counts as cancelled, which is an
 * empty optional. Responders and windows are set through static calls, so each test arranges them
 * before it runs a panel. A save answer also passes through a step that adds the required file
 * type.
 */
#include "Platform/Panels.h"

#include "Platform/RunLoop.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace Qt::StringLiterals;

namespace {

class PanelsTest : public ::testing::Test {};

TEST_F(PanelsTest, RespondersAnswerInsteadOfAWindowInsideAModalSession)
{
    OpenPanelRequest openSeen;
    Panels::setOpenResponder([&](const OpenPanelRequest& request) -> std::optional<QStringList> {
        openSeen = request;
        EXPECT_TRUE(Modal::isModalSessionActive());
        return QStringList{u"/tmp/a.pdf"_s};
    });
    // A responder may decline as well: its empty optional must reach the caller as a cancel, just
    // as if a person had closed the panel.
    Panels::setSaveResponder([](const SavePanelRequest&) -> std::optional<QString> { return std::nullopt; });

    OpenPanelRequest request;
    request.title = u"Choose"_s;
    request.fileTypes = QStringList{u"pdf"_s};
    EXPECT_EQ(Panels::runOpenPanel(request), QStringList{u"/tmp/a.pdf"_s});
    EXPECT_EQ(openSeen.title, u"Choose"_s);
    EXPECT_EQ(openSeen.fileTypes, QStringList{u"pdf"_s});
    EXPECT_EQ(Panels::runSavePanel(SavePanelRequest{}), std::nullopt) << "cancelled";
}

// Tools and logic tests have no windows: a panel nobody answers is cancelled.
TEST_F(PanelsTest, WithoutWindowsAPanelIsCancelled)
{
    EXPECT_EQ(Panels::runOpenPanel(OpenPanelRequest{}), std::nullopt);
    EXPECT_EQ(Panels::runSavePanel(SavePanelRequest{}), std::nullopt);
}

// Answers every panel with the request's title as the chosen path.
class TitleWindows final : public PanelWindows {
public:
    std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request, QWidget*) override
    {
        return QStringList{request.title};
    }
    std::optional<QString> runSavePanel(const SavePanelRequest& request, QWidget*) override { return request.title; }
};

TEST_F(PanelsTest, InstalledWindowsAnswerWhenNoResponderDoes)
{
    TitleWindows windows;
    Panels::installWindows(&windows);
    OpenPanelRequest open;
    open.title = u"/tmp/open.pdf"_s;
    SavePanelRequest save;
    save.title = u"/tmp/save.fqj"_s;
    EXPECT_EQ(Panels::runOpenPanel(open), QStringList{u"/tmp/open.pdf"_s});
    EXPECT_EQ(Panels::runSavePanel(save), u"/tmp/save.fqj"_s);
    // The save panel has already been answered by the windows above, so setting a responder now
    // shows that it takes over while they are still installed.
    Panels::setSaveResponder([](const SavePanelRequest&) -> std::optional<QString> { return u"/tmp/answer"_s; });
    EXPECT_EQ(Panels::runSavePanel(save), u"/tmp/answer"_s) << "the responder first";
    // The windows object lives on this test's stack, so it is uninstalled before it goes out of
    // scope.
    Panels::installWindows(nullptr);
}

TEST_F(PanelsTest, TheRequiredFileTypeIsAppendedToANameWithoutIt)
{
    // Only the last suffix counts, and its case is ignored: "Applet.APP" stays as it is, while
    // "my.app.pdf" ends in pdf and becomes "my.app.pdf.app". With no types listed, nothing is
    // appended.
    const struct {
        QStringList types;
        QString answer;
        QString chosen;
    } cases[] = {
        {{u"app"_s}, u"/tmp/Applet"_s, u"/tmp/Applet.app"_s},
        {{u"app"_s}, u"/tmp/Applet.app"_s, u"/tmp/Applet.app"_s},
        {{u"app"_s}, u"/tmp/Applet.APP"_s, u"/tmp/Applet.APP"_s},
        {{u"app"_s}, u"/tmp/my.app.pdf"_s, u"/tmp/my.app.pdf.app"_s},
        {{}, u"/tmp/Applet"_s, u"/tmp/Applet"_s},
    };
    for (const auto& c : cases) {
        Panels::setSaveResponder([&](const SavePanelRequest&) -> std::optional<QString> { return c.answer; });
        SavePanelRequest request;
        request.fileTypes = c.types;
        EXPECT_EQ(Panels::runSavePanel(request), c.chosen) << c.answer.toStdString();
    }
    // This also replaces the loop's last responder, which refers to a case by reference. With a
    // type required, a cancel must not turn into a path made of the suffix alone.
    Panels::setSaveResponder([](const SavePanelRequest&) -> std::optional<QString> { return std::nullopt; });
    SavePanelRequest request;
    request.fileTypes = QStringList{u"app"_s};
    EXPECT_EQ(Panels::runSavePanel(request), std::nullopt) << "a cancel stays one";
}

} // namespace
