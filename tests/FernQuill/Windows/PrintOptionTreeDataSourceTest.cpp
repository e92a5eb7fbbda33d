#include "FernQuill/Windows/PrintOptionTreeDataSource.h"

#include "FernQuill/Windows/CurrentSettingPaneController.h"
#include "OptionControls/QORAMgr.h"
#include "PanePlugInMgrTest.h"
#include "Platform/Exception.h"
#include "Platform/SharedInstance.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

namespace {

// A folder of the option-set tree holding the Sample's panes in the ways the tree shows them.
const QString kCurrentSetting = uR"(<dict><key>itemName</key><string>CurrentSetting</string><key>items</key><array>
    <dict><key>itemName</key><string>Basic</string><key>items</key><array>
      <dict><key>bundleName</key><string>Page</string><key>differedWithDefault</key><true/></dict>
      <dict><key>bundleName</key><string>Layout</string></dict></array></dict>
    <dict><key>mainAlias</key><string>Quality</string><key>bundleName</key><string>Page</string></dict>
    <dict><key>items</key><array>
      <dict><key>plugInName</key><string>Generic_Color</string><key>bundleName</key><string>Generic+Color</string></dict>
      <dict><key>bundleName</key><string>Generic+Finishing</string></dict></array></dict>
    <dict><key>bundleName</key><string>Missing+ColorDetailsCommon_</string></dict>
    <dict><key>itemName</key><string>Deep</string><key>items</key><array>
      <dict><key>itemName</key><string>Inner</string><key>items</key><array>
        <dict><key>mainAlias</key><string>A title long enough to need a wider column than this</string>
              <key>differedWithDefault</key><true/></dict></array></dict></array></dict>
    <dict><key>items</key><array><dict><key>plugInName</key><string>Plain</string></dict></array></dict>
    </array></dict>)"_s;
const QString kPage = u"<dict><key>bundleName</key><string>Page</string></dict>"_s;
const QString kFolder = u"<dict><key>itemName</key><string>Folder</string></dict>"_s;

using IconKind = PrintOptionTreeDataSource::IconKind;

// A copy of the Sample whose panes tree the test writes, its panes loaded by the shared host.
class PrintOptionTreeDataSourceTest : public PanePlugInMgrTest {
protected:
    void SetUp() override
    {
        PanePlugInMgrTest::SetUp();
        m_app = m_root.filePath(u"Tree.app"_s);
        copyTree(kSample, m_app);
        Platform::Bundle::setMainBundlePath(m_app);
    }

    QString treePath() const { return m_app + u"/Contents/Resources/SamplePanesTree.plist"_s; }
    void bind(const QString& items)
    {
        QFile::remove(treePath());
        if (!items.isNull())
            writeFile(treePath(),
                      u"<plist version=\"1.0\"><dict><key>items</key><array>%1</array></dict></plist>"_s.arg(items));
        PanePlugInMgr::sharedInstance().loadPlugIns();
        m_source.setOutlineView(&m_outline, false);
    }
    QModelIndex at(std::initializer_list<int> rows) const
    {
        QModelIndex index;
        for (int row : rows)
            index = m_source.index(row, 0, index);
        return index;
    }
    QStringList texts(const QModelIndex& parent = {}) const
    {
        QStringList list;
        for (int row = 0; row < m_source.rowCount(parent); ++row)
            list << m_source.data(m_source.index(row, 0, parent)).toString();
        return list;
    }

    QString m_app;
    QTreeView m_outline;
    PrintOptionTreeDataSource m_source;
};

TEST_F(PrintOptionTreeDataSourceTest, TheCurrentSettingEntryChoosesTheRoot)
{
    const struct {
        const char* name;
        QString items;
        QStringList rows;
    } cases[] = {
        {"first",
         kCurrentSetting + kPage,
         {u"Basic"_s, u"Quality"_s, u"  Generic"_s, u"Missing+ColorDetailsCommon_"_s, u"Deep"_s, QString()}},
        {"last", kPage + kFolder + kCurrentSetting, {u"Paper"_s, u"Folder"_s}},
        {"absent", kPage + kFolder, {u"Paper"_s, u"Folder"_s}},
        {"no panes tree", QString(), {}},
    };
    for (const auto& c : cases) {
        Platform::SharedInstance<PanePlugInMgr>::drop();
        bind(c.items);
        EXPECT_EQ(texts(), c.rows) << c.name;
        EXPECT_EQ(m_outline.model(), &m_source) << c.name;
    }
}

TEST_F(PrintOptionTreeDataSourceTest, RowsTakeTheirTextIconAndSelectability)
{
    bind(kCurrentSetting);
    const struct {
        std::initializer_list<int> path;
        QString text;
        IconKind icon;
        bool grey;
    } cases[] = {
        {{0}, u"Basic"_s, IconKind::Folder, false},
        {{0, 0}, u"Paper"_s, IconKind::Differs, false},
        {{0, 1}, PanePlugInMgr::sharedInstance().panelNameOfBundleName(u"Layout"_s), IconKind::Folder, false},
        {{1}, u"Quality"_s, IconKind::Normal, false},
        {{2}, u"  Generic"_s, IconKind::Normal, false},
        {{2, 0}, u"Color"_s, IconKind::Folder, false},
        {{3}, u"Missing+ColorDetailsCommon_"_s, IconKind::Normal, true},
        {{4, 0, 0}, u"A title long enough to need a wider column than this"_s, IconKind::Differs, false},
        {{5}, QString(), IconKind::Normal, false},
    };
    for (const auto& c : cases) {
        const QModelIndex index = at(c.path);
        ASSERT_TRUE(index.isValid()) << c.text.toStdString();
        EXPECT_EQ(m_source.data(index).toString(), c.text);
        EXPECT_EQ(m_source.data(index, PrintOptionTreeDataSource::kIconKindRole).toInt(), int(c.icon))
            << c.text.toStdString();
        EXPECT_FALSE(m_source.data(index, Qt::DecorationRole).value<QIcon>().isNull()) << c.text.toStdString();
        EXPECT_EQ(m_source.data(index, Qt::ForegroundRole).isValid(), c.grey) << c.text.toStdString();
        EXPECT_EQ(bool(m_source.flags(index) & Qt::ItemIsSelectable), !c.grey) << c.text.toStdString();
    }
    EXPECT_EQ(m_source.rowCount(at({1})), 0);
    EXPECT_EQ(m_source.parent(at({4, 0, 0})), at({4, 0}));
    EXPECT_EQ(m_source.parent(at({4})), QModelIndex());
}

TEST_F(PrintOptionTreeDataSourceTest, ARefreshOpensTheBranchesOfDifferingEntriesOuterFirst)
{
    bind(kCurrentSetting);
    QStringList opened;
    QObject::connect(&m_outline, &QTreeView::expanded,
                     [&](const QModelIndex& index) { opened << index.data().toString(); });
    m_outline.expandAll();
    m_outline.setCurrentIndex(at({1}));
    opened.clear();
    m_source.updatePrintOption(Platform::PlistDict{{u"Copies"_s, u"2"_s}}, true);
    EXPECT_EQ(opened, (QStringList{u"Deep"_s, u"Inner"_s, u"Basic"_s}));
    EXPECT_FALSE(m_outline.isExpanded(at({2}))) << "a branch without a differing entry is closed";
    EXPECT_TRUE(m_outline.selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(m_source.currentPrintOption()->value(u"Copies"_s).toString(), u"2"_s);

    m_source.updatePrintOption(std::nullopt, false);
    EXPECT_TRUE(m_source.currentPrintOption()) << "no option set keeps the one held";

    Platform::SharedInstance<PanePlugInMgr>::drop();
    bind(kPage + kFolder +
         u"<dict><key>itemName</key><string>F</string><key>items</key><array>%1</array></dict>"_s.arg(kPage));
    m_outline.expandAll();
    m_source.updatePrintOption(std::nullopt, true);
    EXPECT_FALSE(m_outline.isExpanded(at({2}))) << "nothing differs: every branch is closed";
}

TEST_F(PrintOptionTreeDataSourceTest, ALongTitleWidensTheNameColumn)
{
    bind(kCurrentSetting);
    m_outline.setColumnWidth(0, 120);
    const QModelIndex basic = at({0});
    (void)m_source.data(basic);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_outline.columnWidth(0), 120) << "a short title fits";
    (void)m_source.data(at({3}));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_outline.columnWidth(0), 120) << "a grey title is not measured";

    const QString title = u"A title long enough to need a wider column than this"_s;
    (void)m_source.data(at({4, 0, 0}));
    EXPECT_EQ(m_outline.columnWidth(0), 120) << "not while the view asks";
    QCoreApplication::processEvents();
    const int width = 2 * m_outline.indentation() + QFontMetrics(m_outline.font()).horizontalAdvance(title) + 40;
    EXPECT_EQ(m_outline.columnWidth(0), width);
    EXPECT_EQ(m_outline.header()->maximumSectionSize(), width);
}

TEST_F(PrintOptionTreeDataSourceTest, ProfilesAreReadKeptAndDropped)
{
    bind(kPage);
    const QString profile = m_root.filePath(u"profile.txt"_s);
    writeFile(profile, u"Copies=3\n"_s);
    m_source.updateProfilePath(profile, true);
    ASSERT_TRUE(m_source.profileDictionary());
    EXPECT_EQ(m_source.profileDictionary()->value(u"Copies"_s).toString(), u"3"_s);
    m_source.updateProfilePath(std::nullopt, true);
    EXPECT_TRUE(m_source.profileDictionary()) << "no path keeps it";
    EXPECT_THROW(m_source.updateProfilePath(m_root.filePath(u"missing.txt"_s), true), Platform::Exception);
    EXPECT_TRUE(m_source.profileDictionary()) << "a missing file changes nothing";
    m_source.updateProfilePath(QString(u""_s), false);
    EXPECT_FALSE(m_source.profileDictionary()) << "an empty path drops it";
}

TEST_F(PrintOptionTreeDataSourceTest, TheCurrentSettingPaneHandsTheShownOptionsToItsTree)
{
    bind(kCurrentSetting);
    PanePlugInMgr& mgr = PanePlugInMgr::sharedInstance();
    while (mgr.loadPanelView()) {
    }
    CurrentSettingPaneController& pane = CurrentSettingPaneController::sharedInstance();
    QWidget* view = pane.panelView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(pane.panelView(), view) << "loaded once";
    auto* outline = view->findChild<QTreeView*>(u"_outlineView"_s);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->model(), &pane.dataSource());
    mgr.qoraMgr().setStringValue(u"Copies"_s, u"4"_s);
    pane.willShow();
    ASSERT_TRUE(pane.dataSource().currentPrintOption());
    EXPECT_EQ(pane.dataSource().currentPrintOption()->value(u"Copies"_s).toString(), u"4"_s);
    EXPECT_TRUE(pane.shouldHide());
    EXPECT_THROW(pane.profileSelectionDidChange(m_root.filePath(u"missing.txt"_s)), Platform::Exception);
}

} // namespace
