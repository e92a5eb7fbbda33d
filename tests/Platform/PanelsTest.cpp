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
    Panels::setSaveResponder([](const SavePanelRequest&) -> std::optional<QString> { return std::nullopt; });

    OpenPanelRequest request;
    request.title = u"Choose"_s;
    request.fileTypes = QStringList{u"pdf"_s};
    EXPECT_EQ(Panels::runOpenPanel(request), QStringList{u"/tmp/a.pdf"_s});
    EXPECT_EQ(openSeen.title, u"Choose"_s);
    EXPECT_EQ(openSeen.fileTypes, QStringList{u"pdf"_s});
    EXPECT_EQ(Panels::runSavePanel(SavePanelRequest{}), std::nullopt) << "cancelled";
}

} // namespace
