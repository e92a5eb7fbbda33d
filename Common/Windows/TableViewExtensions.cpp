/*
 * Finds table columns by identifier, for type-ahead selection and for word-wrapped drawing. Both
 * operations resolve the column through columnWithIdentifier and change nothing when it answers
 * -1. They work on the view's own model, so row and column numbers are those of the view.
 */
#include "Common/Windows/TableViewExtensions.h"

#include "Common/Windows/WrappingTextDelegate.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace {

QString headerIdentifier(const QAbstractItemModel* model, int column)
{
    const QVariant identifier = model->headerData(column, Qt::Horizontal, kColumnIdentifierRole);
    if (identifier.isValid())
        return identifier.toString();
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

} // namespace

int columnWithIdentifier(const QAbstractItemModel* model, const QString& identifier)
{
    if (!model)
        return -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        // With duplicate identifiers the leftmost column wins.
        if (headerIdentifier(model, column) == identifier)
            return column;
    }
    return -1;
}

bool selectRowWithPartialString(QAbstractItemView* table, const QString& text, const QString& columnIdentifier)
{
    if (!table)
        return false;
    const QAbstractItemModel* model = table->model();
    const int column = columnWithIdentifier(model, columnIdentifier);
    // A table without a model ends here too, since the lookup answers -1 for nullptr; the loop
    // below relies on that.
    if (column < 0)
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        const QVariant value = model->data(index, Qt::DisplayRole);
        if (!value.isValid() || !value.toString().startsWith(text, Qt::CaseInsensitive))
            continue;
        // The first match decides: a row that cannot be selected ends the search, and later
        // matches are not tried.
        if (!(model->flags(index) & Qt::ItemIsSelectable) || !table->selectionModel())
            return false;
        // The index names one cell; the Rows flag widens the selection to its whole row.
        table->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        table->scrollTo(index);
        return true;
    }
    return false;
}

WrappingTextDelegate* setBrowserCellToColumn(QAbstractItemView* table, const QString& columnIdentifier)
{
    if (!table)
        return nullptr;
    const int column = columnWithIdentifier(table->model(), columnIdentifier);
    if (column < 0)
        return nullptr;
    // setItemDelegateForColumn takes no ownership, so the view is made the parent and deletes the
    // delegate.
    auto* delegate = new WrappingTextDelegate(table);
    table->setItemDelegateForColumn(column, delegate);
    return delegate;
}
