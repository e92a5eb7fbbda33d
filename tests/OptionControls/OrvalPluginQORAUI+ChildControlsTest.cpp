#include "OptionControls/OrvalPluginQORAUI.h"

#include "OrvalPluginQORAUITest.h"
#include "PrintTo.h"

#include <memory>

using namespace Qt::StringLiterals;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

TEST_F(OrvalPluginQORAUITest, ChildRows)
{
    const auto view = build(u"Duplex"_s, 300, 400);
    const QList<OrvalPluginQORAUI*> children = view->childControls();
    ASSERT_EQ(children.size(), 4);
    // Binding below the checkbox (24 high); Side shares its row in the right half; Edge (a
    // paragraph) below Side, 54 high from then on; Note below the slider with its extra row.
    EXPECT_EQ(frame(children[0]), QRectF(0, 400 - 96, 300, 72));
    EXPECT_EQ(frame(children[1]), QRectF(150, 400 - 96, 300, 72));
    EXPECT_EQ(frame(children[2]), QRectF(0, 400 - 96 - 24 + 18, 300, 54));
    EXPECT_EQ(frame(children[3]), QRectF(16, 400 - 96 - 24 - 24 - 24 + 18, 300, 54));
    EXPECT_EQ(view->getChildQORAUI(u"Side"_s), children[1]);
    EXPECT_EQ(view->getChildQORAUI(u"Missing"_s), nullptr);

    setFirstLanguage(u"de"_s);
    const auto german = build(u"Duplex"_s, 300, 400);
    ASSERT_EQ(german->childControls().size(), 1);
    EXPECT_EQ(german->childControls().first()->mainKeyword(), u"Edge"_s);
}

} // namespace
