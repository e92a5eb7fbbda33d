/*
 * Answers the view's questions by calling the owner's functions, so no row is stored here and the
 * owner must call reloadData after changing its list. Whether m_moveRow is set decides if rows can
 * be dragged at all. A drag then runs from mimeData, which writes the row number, through
 * canDropMimeData to dropMimeData, which reads the number back and passes the move on to the
 * owner.
 */
#include "FernLoft/Windows/DestinationTableModel.h"

#include "Common/Windows/TableViewExtensions.h"
#include "FernLoft/DestinationWindowKeys.h"

#include <QMimeData>
#include <QSet>

using DestinationWindowKeys::kGeneralPboardType;

DestinationTableModel::DestinationTableModel(const QString& columnIdentifier, RowCount rowCount, RowText rowText,
                                             QObject* parent)
    : QAbstractTableModel(parent), m_columnIdentifier(columnIdentifier), m_columnTitle(columnIdentifier),
      m_rowCount(std::move(rowCount)), m_rowText(std::move(rowText))
{
}

void DestinationTableModel::setColumnTitle(const QString& title)
{
    m_columnTitle = title;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void DestinationTableModel::setMoveRow(MoveRow moveRow)
{
    m_moveRow = std::move(moveRow);
}

void DestinationTableModel::reloadData()
{
    // The empty reset is enough, as the rows are read live; it also clears the view's selection,
    // so callers select again afterwards.
    beginResetModel();
    endResetModel();
}

int DestinationTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount();
}

int DestinationTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DestinationTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the current count, since an index may be older than a shortened
    // list.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rowCount())
        return {};
    return m_rowText(index.row());
}

QVariant DestinationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section != 0)
        return {};
    if (role == kColumnIdentifierRole)
        return m_columnIdentifier;
    return role == Qt::DisplayRole ? QVariant(m_columnTitle) : QVariant();
}

Qt::ItemFlags DestinationTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space between rows. Only it accepts drops, so a row cannot
    // be dropped onto another.
    if (!index.isValid())
        return m_moveRow ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_moveRow ? flags | Qt::ItemIsDragEnabled : flags;
}

Qt::DropActions DestinationTableModel::supportedDropActions() const
{
    return m_moveRow ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions DestinationTableModel::supportedDragActions() const
{
    return supportedDropActions();
}

QStringList DestinationTableModel::mimeTypes() const
{
    return {kGeneralPboardType};
}

QMimeData* DestinationTableModel::mimeData(const QModelIndexList& indexes) const
{
    // The set folds several indexes of one row into one entry.
    QSet<int> rows;
    for (const QModelIndex& index : indexes)
        rows.insert(index.row());
    if (!m_moveRow || rows.size() != 1)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(kGeneralPboardType, QByteArray::number(*rows.begin()));
    return data;
}

int DestinationTableModel::draggedRow(const QMimeData* data) const
{
    if (!data || !data->hasFormat(kGeneralPboardType))
        return -1;
    bool ok = false;
    const int row = data->data(kGeneralPboardType).toInt(&ok);
    return ok && row >= 0 && row < m_rowCount() ? row : -1;
}

bool DestinationTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int /*column*/,
                                            const QModelIndex& parent) const
{
    // A drop onto a row comes with that row as parent and no row of its own.
    return m_moveRow && action == Qt::MoveAction && !parent.isValid() && row >= 0 && row <= m_rowCount() &&
           draggedRow(data) >= 0;
}

// The target gap is counted with the dragged row still in place: with three rows, dragging the
// first to the end calls m_moveRow(0, 3).
bool DestinationTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                         const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The owner moves the row; the model has no removeRows, so the view's clean-up after a move
    // leaves the list as the owner made it.
    m_moveRow(draggedRow(data), row);
    return true;
}
