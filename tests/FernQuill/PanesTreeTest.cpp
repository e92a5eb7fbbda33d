/*
 * Checks how a property list of panes becomes a tree of nodes, and how bundle names and their
 * roles are gathered from it. The tests build their input as XML through treeOf and then look at
 * the nodes, at the role lists and, for bad input, at the lines captured from the log. The rule
 * they hold the parser to is that a wrong value costs only itself: it is logged and left out, and
 * the rest of the tree survives.
 */
#include "FernQuill/PanesTree.h"

#include "LogCapture.h"
#include "Platform/PropertyList.h"
#include "PrintTo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Wraps the given XML as the "items" array of a root dictionary. ASSERT cannot be used in a
// function that returns a value, so a parse failure is recorded by EXPECT and value_or hands on a
// null value instead of reading an empty optional.
PanesTree treeOf(const QByteArray& items)
{
    const std::optional<Platform::PlistValue> value = Platform::PropertyList::read(
        "<plist version=\"1.0\"><dict><key>items</key><array>" + items + "</array></dict></plist>");
    EXPECT_TRUE(value);
    return PanesTree::fromPlist(value.value_or(Platform::PlistValue()));
}

TEST(PanesTreeTest, RolesComeFromNodesAndDependenciesAtAnyDepth)
{
    const PanesTree tree =
        treeOf("<dict><key>bundleName</key><string>Page</string></dict>"
               "<dict><key>bundleName</key><string>Color+Simple</string>"
               "  <key>dependency</key><dict><key>mainKeyword</key><string>ColorModel</string>"
               "    <key>CMYK2</key><dict><key>bundleName</key><string>Color+Gray</string></dict></dict>"
               "  <key>items</key><array><dict><key>bundleName</key><string>Color+Advanced</string></dict>"
               "    <dict><key>bundleName</key><string>Color+Simple</string></dict></array></dict>");
    ASSERT_EQ(tree.items().size(), 2);
    EXPECT_EQ(tree.items().at(1).dependencyMainKeyword, u"ColorModel"_s);
    EXPECT_EQ(tree.items().at(1).items.size(), 2);
    const QHash<QString, QStringList> roles = tree.roleNamesByBundle();
    EXPECT_EQ(roles.keys(), QStringList{u"Color"_s}) << "a bundle named without a role has none";
    // The order is that of the walk: the node itself (Simple), then its dependency on CMYK2
    // (Gray), then its children (Advanced). The second Color+Simple among the children adds
    // nothing, since a role is listed once.
    EXPECT_EQ(roles.value(u"Color"_s), (QStringList{u"Simple"_s, u"Gray"_s, u"Advanced"_s}));
}

// The input holds four wrong values: a text among the items, a number as bundleName, a text under
// the dependency key "x", and a text as items. The first yields no node; the other three leave
// their node in place without those fields, hence one node and four log lines.
TEST(PanesTreeTest, BadEntriesAreLoggedAndLeftOut)
{
    Platform::LogCapture log;
    const PanesTree tree = treeOf("<string>stray</string>"
                                  "<dict><key>bundleName</key><integer>3</integer>"
                                  "  <key>dependency</key><dict><key>x</key><string>y</string></dict>"
                                  "  <key>items</key><string>none</string></dict>");
    ASSERT_EQ(tree.items().size(), 1);
    EXPECT_TRUE(tree.items().first().bundleName.isEmpty());
    EXPECT_TRUE(tree.roleNamesByBundle().isEmpty());
    EXPECT_EQ(log.lines().size(), 4) << log.lines().join(u'\n').toStdString();
    // Comes after the line count, so that whatever these calls log is not counted. A root that is
    // no dictionary gives an empty tree, whereas a file that cannot be read gives no tree at all.
    EXPECT_TRUE(PanesTree::fromPlist(Platform::PlistValue(u"x"_s)).items().isEmpty());
    EXPECT_EQ(PanesTree::readFile(u"/nonexistent/tree.plist"_s), std::nullopt);
}

// Missing keys and wrong types end in the same state, nullopt for the texts and false for the
// flag, but only wrong types are logged. The third child has four of them, which accounts for the
// four lines; the keys missing from the other nodes add none.
TEST(PanesTreeTest, OptionSetKeysAreTypedAndWrongTypesLeftOut)
{
    Platform::LogCapture log;
    const PanesTree tree =
        treeOf("<dict><key>itemName</key><string>CurrentSetting</string>"
               "  <key>items</key><array>"
               "    <dict><key>mainAlias</key><string>Quality</string><key>differedWithDefault</key><true/></dict>"
               "    <dict><key>plugInName</key><string>Color_Simple</string>"
               "      <key>differedWithDefault</key><false/></dict>"
               "    <dict><key>itemName</key><integer>2</integer><key>mainAlias</key><true/>"
               "      <key>plugInName</key><array/><key>differedWithDefault</key><string>YES</string></dict>"
               "  </array></dict>");
    ASSERT_EQ(tree.items().size(), 1);
    const PanesTreeNode& folder = tree.items().first();
    EXPECT_EQ(folder.itemName, u"CurrentSetting"_s);
    EXPECT_EQ(folder.mainAlias, std::nullopt);
    EXPECT_FALSE(folder.differedWithDefault);
    ASSERT_EQ(folder.items.size(), 3);
    EXPECT_EQ(folder.items.at(0).mainAlias, u"Quality"_s);
    EXPECT_TRUE(folder.items.at(0).differedWithDefault);
    EXPECT_EQ(folder.items.at(1).plugInName, u"Color_Simple"_s);
    EXPECT_FALSE(folder.items.at(1).differedWithDefault);
    const PanesTreeNode& wrong = folder.items.at(2);
    EXPECT_EQ(wrong.itemName, std::nullopt);
    EXPECT_EQ(wrong.mainAlias, std::nullopt);
    EXPECT_EQ(wrong.plugInName, std::nullopt);
    EXPECT_FALSE(wrong.differedWithDefault) << "only a boolean true marks an entry";
    EXPECT_EQ(log.lines().size(), 4) << log.lines().join(u'\n').toStdString();
}

// The loop wraps the leaf in five more levels than the limit allows. Only the leaf has a name with
// a role, so an empty role table shows that the walk stopped before reaching it.
TEST(PanesTreeTest, DeepNestingStopsAtTheLimit)
{
    QByteArray items = "<dict><key>bundleName</key><string>Leaf+Deep</string></dict>";
    for (int depth = 0; depth < PanesTree::kMaxDepth + 5; ++depth)
        items = "<dict><key>bundleName</key><string>N</string><key>items</key><array>" + items + "</array></dict>";
    Platform::LogCapture log;
    EXPECT_TRUE(treeOf(items).roleNamesByBundle().isEmpty());
    EXPECT_TRUE(log.contains(u"nested too deeply"_s));
}

TEST(PanesTreeTest, SplitsPaneKeys)
{
    EXPECT_EQ(PanesTree::splitPaneKey(u"Generic+Color"_s), std::make_pair(u"Generic"_s, u"Color"_s));
    const auto [bundle, role] = PanesTree::splitPaneKey(u"Page"_s);
    EXPECT_EQ(bundle, u"Page"_s);
    // Null, not merely empty: a key without "+" has no role.
    EXPECT_TRUE(role.isNull());
}

} // namespace
