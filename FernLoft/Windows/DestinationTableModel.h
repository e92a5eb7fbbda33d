#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>

// The one-column data source of a destination window's list: the owner gives the row count and
// each row's text, and, for a list the user reorders, the move of one dragged row. A drag carries
// exactly one row, as its number under "NSGeneralPboardType"; a drop is taken only between rows.
class DestinationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowCount = std::function<int()>;
    using RowText = std::function<QString(int row)>;
    // Moves the row to the gap before dropRow (0 ... count).
    using MoveRow = std::function<void(int row, int dropRow)>;

    DestinationTableModel(const QString& columnIdentifier, RowCount rowCount, RowText rowText, QObject* parent);

    void setColumnTitle(const QString& title);
    // Makes the list a drag source and drop target for its own rows.
    void setMoveRow(MoveRow moveRow);
    // Tells the view that the rows were replaced or changed.
    void reloadData();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    // The dragged row of the data; -1 when it holds none of this list's rows.
    int draggedRow(const QMimeData* data) const;

    QString m_columnIdentifier;
    QString m_columnTitle;
    RowCount m_rowCount;
    RowText m_rowText;
    MoveRow m_moveRow;
};
