#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class QTableView;

// One document row of the print-order table.
struct PrintOrderItem {
    QString filePath;
    QIcon icon;
    QString fileName;
    QDateTime updateTime;
    QString fileType;
    qint64 fileSize = 0;
    QString folderPath;
};

// The print-order table's data source: it shows and rearranges the owner's rows, which it reaches
// through a reference so that the owner may replace its row list at any time. Rows move by drag
// inside the table only, and are dropped between rows, never onto one.
class PrintOrderTableDelegate : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column identifiers, in column order.
    static const QStringList& columnIdentifiers();
    // The mime type under which dragged rows travel: their indexes, as text.
    static const QString kRowIndexesMimeType;

    // The rows of the paths, in their order (in the launcher, in reverse order).
    static QList<PrintOrderItem> filePathArrayToItemsArray(const QStringList& paths);
    // Moves the rows (any order) to the gap before dropRow, keeping their order.
    static void moveRows(QList<PrintOrderItem>& items, QList<int> rows, int dropRow);

    PrintOrderTableDelegate(QTableView* orderTable, QList<PrintOrderItem>& itemsArray, QObject* parent);

    // Localises the column titles and attaches itself to the table.
    void windowDidLoad();
    // Tells the table that the rows were replaced or changed.
    void reloadData();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override { return {kRowIndexesMimeType}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    // The rows moved by a drop, now at first .. first + count - 1.
    void rowsDropped(int first, int count);

private:
    static QList<int> rowsOf(const QMimeData* data);

    QTableView* _orderTableRef;
    QList<PrintOrderItem>& _itemsArrayRef;
};
