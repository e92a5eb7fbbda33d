/*
 * Runs the table helpers against a real view over a four-row model: finding a column by
 * identifier, selecting a row from typed text, and giving a column a wrapping delegate. The last
 * two take an identifier rather than a column number, so the fixture's headers decide which column
 * they act on. An unknown identifier or a null pointer gives a plain negative answer: -1, false or
 * nullptr.
 */
#include "Common/Windows/TableViewExtensions.h"

#include "Common/Windows/WrappingTextDelegate.h"
#include "PrintTo.h"

#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Columns: "zone" (identified by its header text) and "object" (identifier role, header "Printer").
class TableViewExtensionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        model.setColumnCount(2);
        model.setHeaderData(0, Qt::Horizontal, u"zone"_s);
        model.setHeaderData(1, Qt::Horizontal, u"Printer"_s);
        // The role value takes the place of the header text as the identifier, so column 1 answers
        // to object and column 0, which has none, to zone.
        model.setHeaderData(1, Qt::Horizontal, u"object"_s, kColumnIdentifierRole);
        // The order matters: beta 2 stands before Beta, so typing b or BETA has to stop at row 1
        // although row 2 matches as well.
        for (const QString& name : {u"Alpha"_s, u"beta 2"_s, u"Beta"_s, u"Gamma"_s}) {
            QList<QStandardItem*> row{new QStandardItem(u"zone-"_s + name), new QStandardItem(name)};
            model.appendRow(row);
        }
        table.setModel(&model);
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table.selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }

    // Declared before the table so that it is destroyed after the view that shows it.
    QStandardItemModel model;
    QTableView table;
};

TEST_F(TableViewExtensionsTest, FindsColumnsByIdentifier)
{
    EXPECT_EQ(columnWithIdentifier(&model, u"zone"_s), 0);
    EXPECT_EQ(columnWithIdentifier(&model, u"object"_s), 1);
    // A header with an identifier is not found by its text.
    EXPECT_EQ(columnWithIdentifier(&model, u"Printer"_s), -1);
    EXPECT_EQ(columnWithIdentifier(nullptr, u"zone"_s), -1);
}

TEST_F(TableViewExtensionsTest, TypeAheadSelectsTheFirstRowBeginningWithTheText)
{
    const struct {
        QString typed;
        bool answer;
        int row;
    } cases[] = {
        {u"b"_s, true, 1},
        {u"BETA"_s, true, 1},
        {u"beta "_s, true, 1},
        {u"g"_s, true, 3},
        {u"Alpha and more"_s, false, -1}, // longer than every value
        {u"x"_s, false, -1},
    };
    for (const auto& c : cases) {
        // Without this, a case that expects no row would still see the row selected by the case
        // before it.
        table.clearSelection();
        EXPECT_EQ(selectRowWithPartialString(&table, c.typed, u"object"_s), c.answer) << c.typed.toStdString();
        EXPECT_EQ(selectedRows(), c.row < 0 ? QList<int>() : QList<int>{c.row}) << c.typed.toStdString();
    }
}

TEST_F(TableViewExtensionsTest, TypeAheadReplacesTheSelectionAndHonoursRefusal)
{
    table.selectRow(0);
    ASSERT_TRUE(selectRowWithPartialString(&table, u"gam"_s, u"object"_s));
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(table.currentIndex().row(), 3);

    // A row that may not be selected refuses the change; the selection stays.
    model.item(0, 1)->setFlags(Qt::ItemIsEnabled);
    // The flags set above leave out Qt::ItemIsSelectable, so Alpha matches al but cannot be
    // selected, and row 3 from the earlier match stays.
    EXPECT_FALSE(selectRowWithPartialString(&table, u"al"_s, u"object"_s));
    EXPECT_EQ(selectedRows(), QList<int>{3});

    EXPECT_FALSE(selectRowWithPartialString(&table, u"a"_s, u"missing"_s));
    EXPECT_FALSE(selectRowWithPartialString(nullptr, u"a"_s, u"object"_s));
}

TEST_F(TableViewExtensionsTest, BrowserCellWrapsTheColumnText)
{
    WrappingTextDelegate* delegate = setBrowserCellToColumn(&table, u"object"_s);
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(table.itemDelegateForColumn(1), delegate);
    EXPECT_EQ(table.itemDelegateForColumn(0), nullptr);
    EXPECT_EQ(delegate->parent(), &table);

    // Within a narrow cell a long name needs more height wrapped than on one line.
    model.item(0, 1)->setText(u"a long destination name that cannot fit on one line"_s);
    QStyleOptionViewItem option;
    option.initFrom(&table);
    // The width of 60 forces the long text to wrap; a plain delegate with the same option gives
    // the height to compare with.
    option.rect = QRect(0, 0, 60, 20);
    const QStyledItemDelegate plain;
    const QModelIndex index = model.index(0, 1);
    EXPECT_GT(delegate->sizeHint(option, index).height(), plain.sizeHint(option, index).height());

    EXPECT_EQ(setBrowserCellToColumn(&table, u"missing"_s), nullptr);
    EXPECT_EQ(setBrowserCellToColumn(nullptr, u"object"_s), nullptr);
}

} // namespace
