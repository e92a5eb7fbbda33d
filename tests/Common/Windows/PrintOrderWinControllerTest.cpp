/*
 * Tests a window that puts print files in order, first through the static list functions and then
 * through its table and buttons. The window runs modally, so run() queues the test's steps before
 * opening it and the steps themselves must end the run. The result comes back through a callback
 * as 1 for OK and 0 for cancel, and the paths are read from the shared controller afterwards. The
 * rows belong to that controller, and each opening replaces them.
 */
#include "Common/Windows/PrintOrderWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Bundle.h"
#include "Platform/Panels.h"
#include "PrintTo.h"

#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QStringList namesOf(const QList<PrintOrderItem>& items)
{
    QStringList names;
    for (const PrintOrderItem& item : items)
        names << item.fileName;
    return names;
}

class PrintOrderWinControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Bundle::setMainBundlePath(QStringLiteral(FERN_SAMPLE_BUNDLE));
        for (const char* name : {"a.pdf", "b.ps", "c.tif", "d.jpg", "e.png"}) {
            QFile file(m_root.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The size is taken before the path is added, so the files get 10, 20, 30, 40 and 50
            // bytes and can be told apart by size.
            file.write(QByteArray(int(m_paths.size() + 1) * 10, 'x'));
            m_paths << file.fileName();
        }
    }

    // The responders are not tied to a fixture, and one of them refers to locals of its test, so
    // they are cleared after each test.
    void TearDown() override { Platform::Panels::clearResponders(); }

    static PrintOrderWinController& controller() { return PrintOrderWinController::sharedInstance(); }
    static QTableView* table() { return controller().window()->findChild<QTableView*>(u"_orderTable"_s); }
    static QPushButton* button(const QString& name) { return controller().window()->findChild<QPushButton*>(name); }

    // Replaces the selection with whole rows. The Rows flag matters because selectedRows() counts
    // a row only when all its columns are selected.
    static void select(std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = table()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(table()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Shows the window on the paths, runs the steps inside its modal run and answers the result.
    int run(const QStringList& paths, std::function<void()> steps)
    {
        // Stays -1 if the callback never runs, which neither OK nor cancel would give.
        int result = -1;
        // Has to be queued first, since modalWindow() blocks until the run ends. Steps that
        // neither confirm nor cancel would leave the test waiting forever.
        QTimer::singleShot(0, [steps] { steps(); });
        controller().modalWindow(
            nullptr, [&](int r) { result = r; }, paths);
        return result;
    }

    QStringList fileNames(const QStringList& paths) const
    {
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        return names;
    }

    QTemporaryDir m_root;
    QStringList m_paths;
};

TEST_F(PrintOrderWinControllerTest, MovingRowsKeepsTheirOrder)
{
    struct Case {
        QList<int> rows;
        int dropRow;
        QStringList expected;
    };
    // The drop row counts positions before the rows are taken out. Moving rows 1 and 3 to 4 leaves
    // a, c, e, and the block goes in at 4 - 2 = 2, giving a, c, b, d, e. The rows keep their table
    // order even when listed as 3, 1. Dropping a block at its own start or just behind it changes
    // nothing.
    const std::vector<Case> cases = {
        {{1, 3}, 4, {u"a.pdf"_s, u"c.tif"_s, u"b.ps"_s, u"d.jpg"_s, u"e.png"_s}},
        {{3, 1}, 0, {u"b.ps"_s, u"d.jpg"_s, u"a.pdf"_s, u"c.tif"_s, u"e.png"_s}},
        {{0}, 5, {u"b.ps"_s, u"c.tif"_s, u"d.jpg"_s, u"e.png"_s, u"a.pdf"_s}},
        {{2}, 2, {u"a.pdf"_s, u"b.ps"_s, u"c.tif"_s, u"d.jpg"_s, u"e.png"_s}},
        {{1, 2}, 3, {u"a.pdf"_s, u"b.ps"_s, u"c.tif"_s, u"d.jpg"_s, u"e.png"_s}},
    };
    for (const Case& c : cases) {
        // moveRows() edits the list in place, so every case gets a fresh one.
        QList<PrintOrderItem> items = PrintOrderTableDelegate::filePathArrayToItemsArray(m_paths);
        PrintOrderTableDelegate::moveRows(items, c.rows, c.dropRow);
        EXPECT_EQ(namesOf(items), c.expected) << "drop row " << c.dropRow;
    }
}

TEST_F(PrintOrderWinControllerTest, RowsDescribeTheirFiles)
{
    const QList<PrintOrderItem> items = PrintOrderTableDelegate::filePathArrayToItemsArray({m_paths[1]});
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].filePath, m_paths[1]);
    EXPECT_EQ(items[0].fileName, u"b.ps"_s);
    EXPECT_EQ(items[0].folderPath, m_root.path());
    // The second file of the fixture has 20 bytes.
    EXPECT_EQ(items[0].fileSize, 20);
    EXPECT_FALSE(items[0].fileType.isEmpty());
    EXPECT_TRUE(items[0].updateTime.isValid());
}

TEST_F(PrintOrderWinControllerTest, DragsDropBetweenRowsOnly)
{
    const int result = run(m_paths, [&] {
        QAbstractItemModel* model = table()->model();
        EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  BSLocalizedString(u"Order column title fileName"_s));
        EXPECT_EQ(model->data(model->index(1, 3), Qt::DisplayRole).toString(), u"20"_s);
        // The caller owns the returned data. The two indexes lie in different columns, yet they
        // stand for the whole rows 1 and 3.
        std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(1, 0), model->index(3, 2)}));
        // Qt passes row and column as -1 and the item as parent when the drop lies on an item.
        // Between rows it passes the row number and an invalid parent.
        EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, model->index(4, 0)))
            << "a drop onto a row is refused";
        // The same place is refused for a copy, as rows can only be moved; a copy would list a
        // file twice.
        EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::CopyAction, 4, 0, {}));
        EXPECT_TRUE(model->dropMimeData(dragged.get(), Qt::MoveAction, 4, 0, {}));
        EXPECT_EQ(table()->selectionModel()->selectedRows().size(), 2) << "the moved block is selected";
        controller().clickedOK();
    });
    EXPECT_EQ(result, 1);
    // The same order as moving rows 1 and 3 to drop row 4 in the list function.
    EXPECT_EQ(fileNames(*controller().editedFilePathArray()),
              (QStringList{u"a.pdf"_s, u"c.tif"_s, u"b.ps"_s, u"d.jpg"_s, u"e.png"_s}));
}

TEST_F(PrintOrderWinControllerTest, ButtonsFollowRowsAndSelection)
{
    const int result = run(m_paths, [&] {
        // Nothing is selected when the window opens, so the buttons that act on rows start
        // disabled while OK is ready.
        EXPECT_FALSE(button(u"_upButton"_s)->isEnabled());
        EXPECT_FALSE(button(u"_deleteButton"_s)->isEnabled());
        EXPECT_TRUE(button(u"_okButton"_s)->isEnabled());
        select({0});
        EXPECT_FALSE(button(u"_upButton"_s)->isEnabled()) << "first row";
        EXPECT_TRUE(button(u"_downButton"_s)->isEnabled());
        // Moving by button needs exactly one selected row, but deleting works on several.
        select({1, 2});
        EXPECT_FALSE(button(u"_upButton"_s)->isEnabled()) << "two rows";
        EXPECT_FALSE(button(u"_downButton"_s)->isEnabled());
        EXPECT_TRUE(button(u"_deleteButton"_s)->isEnabled());
        select({4});
        EXPECT_FALSE(button(u"_downButton"_s)->isEnabled()) << "last row";
        // The row goes from 4 to 3 and the selection follows it, so repeated clicks keep moving
        // the same file.
        QTest::mouseClick(button(u"_upButton"_s), Qt::LeftButton);
        EXPECT_EQ(table()->selectionModel()->selectedRows().value(0).row(), 3) << "the moved row stays selected";
        select({0, 1, 2, 3, 4});
        QTest::keyClick(table(), Qt::Key_Delete);
        EXPECT_EQ(table()->model()->rowCount(), 0);
        EXPECT_FALSE(button(u"_okButton"_s)->isEnabled()) << "no rows left";
        EXPECT_TRUE(button(u"_addButton"_s)->isEnabled());
        QTest::mouseClick(button(u"_cancelButton"_s), Qt::LeftButton);
    });
    EXPECT_EQ(result, 0);
    // Cancelling does not bring back the rows the window opened with: the emptied list is still
    // what the controller reports. A caller has to look at the result before using the paths.
    EXPECT_EQ(controller().editedFilePathArray(), QStringList());
}

TEST_F(PrintOrderWinControllerTest, AddAppendsChosenFilesAndEscapeCancels)
{
    Platform::OpenPanelRequest asked;
    // Stands in for the open dialog and keeps the request so its options can be checked. It
    // answers e.png before a.pdf, and the rows must be added in that order, not sorted.
    Platform::Panels::setOpenResponder([&](const Platform::OpenPanelRequest& request) {
        asked = request;
        return std::optional<QStringList>(QStringList{m_paths[4], m_paths[0]});
    });
    const int result = run({m_paths[2]}, [&] {
        QTest::mouseClick(button(u"_addButton"_s), Qt::LeftButton);
        // One row from the start and two added ones.
        EXPECT_EQ(table()->model()->rowCount(), 3);
        QTest::keyClick(controller().window(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(asked.allowsMultipleSelection);
    EXPECT_FALSE(asked.canChooseDirectories);
    EXPECT_EQ(fileNames(*controller().editedFilePathArray()), (QStringList{u"c.tif"_s, u"e.png"_s, u"a.pdf"_s}));

    const int again = run({m_paths[1]}, [&] { controller().clickedOK(); });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(controller().editedFilePathArray(), QStringList{m_paths[1]}) << "each showing replaces the rows";
}

TEST_F(PrintOrderWinControllerTest, SortingByColumn)
{
    run(m_paths, [&] {
        // Column 3 is the file size, so descending order runs from 50 bytes down to 10 and
        // reverses the names.
        table()->sortByColumn(3, Qt::DescendingOrder);
        controller().clickedOK();
    });
    EXPECT_EQ(fileNames(*controller().editedFilePathArray()),
              (QStringList{u"e.png"_s, u"d.jpg"_s, u"c.tif"_s, u"b.ps"_s, u"a.pdf"_s}));
}

// A name or a date cut short by its column is no use for ordering the rows; the folder, last,
// takes the width the window leaves.
TEST_F(PrintOrderWinControllerTest, EveryValueShowsWholeOnItsLine)
{
    run(m_paths, [&] {
        const QTableView* view = table();
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            // The bound leaves out the last column, the folder, which may be cut short.
            for (int column = 0; column + 1 < view->model()->columnCount(); ++column) {
                const QString text = view->model()->index(row, column).data().toString();
                // Measured with the view's own font while the window is up, when the columns have
                // their real widths.
                const int needed = view->fontMetrics().horizontalAdvance(text);
                // Strictly less, so a text that fills its column to the last pixel fails too.
                EXPECT_LT(needed, view->columnWidth(column)) << text.toStdString();
            }
        }
        controller().clickedOK();
    });
}

// The header's arrow tells the order the rows are in: none for the order given or made by hand.
TEST_F(PrintOrderWinControllerTest, TheSortArrowShowsOnlyOverSortedRows)
{
    // Qt reports section -1 when no column carries the arrow.
    const auto arrowSection = [] { return table()->horizontalHeader()->sortIndicatorSection(); };
    std::vector<int> sections;
    // The rows start as d, a, c and become a, c, d when sorted by name. Moving row 2 up gives a,
    // d, c, which is no longer sorted, so the arrow has to go.
    run({m_paths.at(3), m_paths.at(0), m_paths.at(2)}, [&] {
        sections.push_back(arrowSection());
        table()->sortByColumn(0, Qt::AscendingOrder);
        sections.push_back(arrowSection());
        select({2});
        controller().clickedUp();
        sections.push_back(arrowSection());
        controller().clickedOK();
    });
    const int none = -1;
    EXPECT_EQ(sections, (std::vector<int>{none, 0, none})) << "as given, sorted by name, moved by hand";
    EXPECT_EQ(fileNames(*controller().editedFilePathArray()), (QStringList{u"a.pdf"_s, u"d.jpg"_s, u"c.tif"_s}));
}

} // namespace
