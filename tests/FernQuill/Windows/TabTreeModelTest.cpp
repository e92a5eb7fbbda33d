/*
 * The tests build real nested QTabWidgets, let DataSource read them with reload(), and compare its
 * rows with the tabs behind them. Object names and one widget property mark the tabs that are
 * hidden, flattened or excluded, so they have to be set before reload(). Selection goes the other
 * way: a model index is turned back into current tabs on each level. The last test leaves the
 * model out and calls the static check for empty fields on a tab tree of its own.
 */
#include "FernQuill/Windows/TabTreeModel.h"

#include "FernQuill/PaneHostKeys.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "OptionControls/QORATextField.h"
#include "OptionControls/UIDescription.h"
#include "Platform/Bundle.h"

#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A tab whose page has the object name; its page is answered for nesting more.
QWidget* addTab(QTabWidget* tabs, const QString& label, const QString& identifier = {})
{
    // Created without a parent; the tab widget takes ownership when the page is added.
    auto* page = new QWidget;
    page->setObjectName(identifier);
    tabs->addTab(page, label);
    return page;
}

// The identifier list may be shorter than the labels: value() gives an empty string past its end.
// With labels "P main", "X" and one identifier, only "P main" is named.
QTabWidget* nestedTabs(QWidget* page, const QStringList& labels, const QStringList& identifiers = {})
{
    auto* tabs = new QTabWidget(page);
    for (qsizetype i = 0; i < labels.size(); ++i)
        addTab(tabs, labels.at(i), identifiers.value(i));
    return tabs;
}

// Panes as the option window holds them:
//   P: "parent_main" and X          -> P > X
//   Q: a "TabNotSupport" tab G of a, b, c   -> Q > a, b, c (leaves)
//   R: an excluded tab widget        -> R, a leaf; its tabs keep their bar
//   S: no nested tabs                -> S, a leaf
//   T: two "parent_main" tabs among Y and Z -> T > Y, Z
//   Same, Same: two panes of one label
//   U: a "TabNotSupport" tab of a, a "parent_main" tab and b -> U > a, b
class TabTreeModelTest : public ::testing::Test {
protected:
    // The top rows come out as P 0, Q 1, R 2, S 3, T 4, Same 5 and 6, U 7, and the tests address
    // panes by these numbers. A pane added anywhere but at the end shifts them.
    void SetUp() override
    {
        m_p = nestedTabs(addTab(&m_root, u"P"_s), {u"P main"_s, u"X"_s}, {PaneHostKeys::kTabParentMain});
        m_q = nestedTabs(addTab(&m_root, u"Q"_s), {u"Other"_s, u"G"_s}, {QString(), PaneHostKeys::kTabNotSupport});
        m_qGroup = nestedTabs(m_q->widget(1), {u"a"_s, u"b"_s, u"c"_s});
        m_r = nestedTabs(addTab(&m_root, u"R"_s), {u"r1"_s, u"r2"_s});
        m_r->setProperty(PaneHostKeys::kFocusRingNoneProperty, true);
        addTab(&m_root, u"S"_s);
        m_t = nestedTabs(addTab(&m_root, u"T"_s), {u"m1"_s, u"Y"_s, u"m2"_s, u"Z"_s},
                         {PaneHostKeys::kTabParentMain, QString(), PaneHostKeys::kTabParentMain});
        addTab(&m_root, u"Same"_s);
        addTab(&m_root, u"Same"_s);
        QTabWidget* u = nestedTabs(addTab(&m_root, u"U"_s), {u"G"_s}, {PaneHostKeys::kTabNotSupport});
        m_uGroup = nestedTabs(u->widget(0), {u"a"_s, u"main"_s, u"b"_s}, {QString(), PaneHostKeys::kTabParentMain});
        m_model.reload(&m_root);
    }

    // The index of the path of rows from the top.
    QModelIndex at(std::initializer_list<int> rows) const
    {
        // The invalid index stands for the top, and each row is looked up below the one before.
        // at({1, 2}) goes to Q, then to its third row: Other, a, b gives b.
        QModelIndex index;
        for (int row : rows)
            index = m_model.index(row, 0, index);
        return index;
    }
    QStringList texts(const QModelIndex& parent) const
    {
        QStringList list;
        for (int row = 0; row < m_model.rowCount(parent); ++row)
            list << m_model.data(m_model.index(row, 0, parent)).toString();
        return list;
    }

    // Owns all the pages and nested tab widgets, so the pointers below are only borrowed. The
    // model is declared last and therefore destroyed first, while the widgets it was built from
    // still exist.
    QTabWidget m_root;
    QTabWidget* m_p = nullptr;
    QTabWidget* m_q = nullptr;
    QTabWidget* m_qGroup = nullptr;
    QTabWidget* m_r = nullptr;
    QTabWidget* m_t = nullptr;
    QTabWidget* m_uGroup = nullptr;
    DataSource m_model;
};

TEST_F(TabTreeModelTest, RowsFollowTheNestingConventions)
{
    EXPECT_EQ(texts({}), (QStringList{u"P"_s, u"Q"_s, u"R"_s, u"S"_s, u"T"_s, u"Same"_s, u"Same"_s, u"U"_s}));
    const struct {
        int row;
        bool expandable;
        QStringList children;
    } cases[] = {
        {0, true, {u"X"_s}},
        {1, true, {u"Other"_s, u"a"_s, u"b"_s, u"c"_s}},
        {2, false, {}},
        {3, false, {}},
        {4, true, {u"Y"_s, u"Z"_s}},
        {5, false, {}},
        {7, true, {u"a"_s, u"b"_s}},
    };
    for (const auto& c : cases) {
        const QModelIndex pane = at({c.row});
        EXPECT_EQ(m_model.hasChildren(pane), c.expandable) << c.row;
        EXPECT_EQ(texts(pane), c.children) << c.row;
        for (int row = 0; row < m_model.rowCount(pane); ++row)
            EXPECT_EQ(m_model.parent(m_model.index(row, 0, pane)), pane) << c.row << " " << row;
    }
    // Rows 1 to 3 of Q are a, b, c, lifted out of G. They display their own labels, but
    // titleName() gives the tab they came from, and myIndex() counts in Q's rows: a is tab 0 of
    // its group and has index 1 here.
    for (int row = 1; row < 4; ++row) {
        const TabViewItem* flat = DataSource::itemOf(at({1, row}));
        EXPECT_FALSE(m_model.hasChildren(at({1, row}))) << "a flattened entry is a leaf";
        EXPECT_EQ(flat->titleName(), u"G"_s);
        EXPECT_EQ(flat->myIndex(), row);
    }
    EXPECT_EQ(DataSource::itemOf(at({0}))->child_main()->titleName(), u"P main"_s);
    // P has two tabs but one row: children() holds both, while the rows leave out the
    // "parent_main" one.
    EXPECT_EQ(DataSource::itemOf(at({0}))->children().size(), 2u) << "the hidden tab is kept";
    // A null item and an invalid index share one placeholder text instead of failing.
    EXPECT_EQ(DataSource::objectValue(nullptr), u"item Unknown"_s);
    EXPECT_EQ(m_model.data(QModelIndex()).toString(), u"item Unknown"_s);
}

TEST_F(TabTreeModelTest, ChildrenSkipEveryHiddenTab)
{
    // T's tabs are m1, Y, m2, Z, so child 1 is tab 3. Child numbers and tab numbers must not be
    // mixed; an index past the last visible child gives null.
    const TabViewItem* t = DataSource::itemOf(at({4}));
    EXPECT_EQ(t->numberOfChildren(), 2);
    EXPECT_EQ(t->childAtIndex(0)->titleName(), u"Y"_s);
    EXPECT_EQ(t->childAtIndex(1)->titleName(), u"Z"_s) << "the second hidden tab is skipped too";
    EXPECT_EQ(t->childAtIndex(2), nullptr);
    EXPECT_EQ(t->child_main()->titleName(), u"m2"_s) << "the last one is the parent's own";
}

TEST_F(TabTreeModelTest, SelectionBringsEveryLevelToTheFront)
{
    // A null widget means that level is not checked. In the last case b is row 1 of U but tab 2 of
    // its group, because the hidden "main" lies between a and b.
    const struct {
        std::initializer_list<int> path;
        int root;
        QTabWidget* nested;
        int nestedIndex;
        QTabWidget* inner;
        int innerIndex;
    } cases[] = {
        {{0}, 0, m_p, 0, nullptr, 0},         // P with its "parent_main" tab
        {{0, 0}, 0, m_p, 1, nullptr, 0},      // X
        {{1, 2}, 1, m_q, 1, m_qGroup, 1},     // b in the "TabNotSupport" tab
        {{1, 0}, 1, m_q, 0, nullptr, 0},      // Other
        {{4, 1}, 4, m_t, 3, nullptr, 0},      // Z, behind two hidden tabs
        {{6}, 6, nullptr, 0, nullptr, 0},     // the second "Same"
        {{7, 1}, 7, nullptr, 0, m_uGroup, 2}, // b behind a hidden tab of the group
    };
    for (const auto& c : cases) {
        // Each case starts from the same positions. Root tab 3 is the target of none of them, so
        // every selection has to move the root.
        m_p->setCurrentIndex(1);
        m_q->setCurrentIndex(0);
        m_qGroup->setCurrentIndex(2);
        m_t->setCurrentIndex(0);
        m_uGroup->setCurrentIndex(0);
        m_root.setCurrentIndex(3);
        const QModelIndex index = at(c.path);
        ASSERT_TRUE(index.isValid());
        // The call itself changes the current tabs; its result only tells whether the index led to
        // an item.
        EXPECT_TRUE(DataSource::shouldSelectItem(index));
        EXPECT_EQ(m_root.currentIndex(), c.root) << c.root;
        if (c.nested) {
            EXPECT_EQ(c.nested->currentIndex(), c.nestedIndex) << c.root;
        }
        if (c.inner) {
            EXPECT_EQ(c.inner->currentIndex(), c.innerIndex) << c.root;
        }
    }
    EXPECT_FALSE(DataSource::shouldSelectItem(QModelIndex()));
}

TEST_F(TabTreeModelTest, BuildingKeepsTheSelectionAndHidesOnlyTreeTabBars)
{
    // None of these is tab 0, so a reload that fell back to the first tab would show up below.
    m_root.setCurrentIndex(4);
    m_p->setCurrentIndex(1);
    m_qGroup->setCurrentIndex(2);
    m_t->setCurrentIndex(3);
    m_r->setCurrentIndex(1);
    m_model.reload(&m_root);
    EXPECT_EQ(m_root.currentIndex(), 4);
    EXPECT_EQ(m_p->currentIndex(), 1);
    EXPECT_EQ(m_qGroup->currentIndex(), 2);
    EXPECT_EQ(m_t->currentIndex(), 3);
    EXPECT_EQ(m_r->currentIndex(), 1);
    for (QTabWidget* tabs : {m_p, m_q, m_qGroup, m_t, m_uGroup}) {
        // isHidden() reports an explicit hide. The root is never shown, so isVisible() would be
        // false for every tab bar and prove nothing.
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        EXPECT_TRUE(tabs->documentMode());
    }
    EXPECT_FALSE(m_r->tabBar()->isHidden()) << "the excluded tab widget keeps its tabs";
    EXPECT_FALSE(m_r->documentMode());
    EXPECT_FALSE(m_root.tabBar()->isHidden()) << "the option window's own tabs are its own";

    // A null root empties the model, so no row of the former tree remains.
    m_model.reload(nullptr);
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_FALSE(m_model.hasChildren());
}

TEST(TabTreeCheckTest, NoEmptyFieldLooksIntoTheSelectedTabsOnly)
{
    const QString sample = QStringLiteral(FERN_SAMPLE_BUNDLE);
    const std::optional<UIDescription> ui = UIDescription::readFile(sample + u"/Contents/Resources/DOM.plist"_s);
    ASSERT_TRUE(ui);
    ASSERT_NE(ui->control(u"Copies"_s), nullptr);
    QTabWidget root;
    QWidget* pane = addTab(&root, u"Pane"_s);
    QTabWidget* nested = nestedTabs(pane, {u"n1"_s, u"n2"_s});
    // The field sits on the page of n2, while n1 is current because a tab widget selects the first
    // page it gets. Everything below root is freed with it.
    auto* copies = new OrvalPluginQORAUI(QRectF(0, 0, 300, 80), 80, nested->widget(1));
    copies->setControlDictionaryPluginBundle(*ui->control(u"Copies"_s),
                                             Platform::Bundle(sample + u"/Contents/PlugIns/Page.bundle"_s));
    copies->updateControl();
    ASSERT_NE(copies->textWidget(), nullptr);

    EXPECT_TRUE(DataSource::checkNoEmptyField(&root));
    copies->textWidget()->setStringValue(QString());
    EXPECT_TRUE(DataSource::checkNoEmptyField(&root)) << "the empty field is in a tab not selected";
    // Only the selection changes here, not the field, so the different answer comes from n2 being
    // in front.
    nested->setCurrentIndex(1);
    EXPECT_FALSE(DataSource::checkNoEmptyField(&root));
    copies->textWidget()->setEnabled(false);
    EXPECT_TRUE(DataSource::checkNoEmptyField(&root)) << "a disabled field counts as filled";
    // Without a tab widget there is nothing to find empty, and the check passes.
    EXPECT_TRUE(DataSource::checkNoEmptyField(nullptr));
}

} // namespace
