#include "Common/Windows/PrintOrderTableDelegate.h"

#include "Common/AppUtil.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QMimeDatabase>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

enum Column { FileName, UpdateTime, FileType, FileSize, FolderPath };

// The localised description of the file's type, or the type's name when it has none.
QString fileTypeOf(const QFileInfo& info)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    return type.comment().isEmpty() ? type.name() : type.comment();
}

QString dateText(const QDateTime& date)
{
    const QLocale locale;
    return locale.toString(date.date(), QLocale::LongFormat) + u' ' +
           locale.toString(date.time(), QLocale::ShortFormat);
}

bool lessInColumn(const PrintOrderItem& a, const PrintOrderItem& b, int column)
{
    switch (column) {
    case FileName:
        return a.fileName < b.fileName;
    case UpdateTime:
        return a.updateTime < b.updateTime;
    case FileType:
        return a.fileType < b.fileType;
    case FileSize:
        return a.fileSize < b.fileSize;
    default:
        return a.folderPath < b.folderPath;
    }
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher lists paths last first: each confirmed drop comes before the earlier documents.
QStringList inRowOrder(const QStringList& paths)
{
    return QStringList(paths.rbegin(), paths.rend());
}
#else
const QStringList& inRowOrder(const QStringList& paths)
{
    return paths;
}
#endif

} // namespace

const QString PrintOrderTableDelegate::kRowIndexesMimeType = u"application/x-fernharbour-print-order-rows"_s;

const QStringList& PrintOrderTableDelegate::columnIdentifiers()
{
    static const QStringList identifiers = {u"fileName"_s, u"updateTime"_s, u"fileType"_s, u"fileSize"_s,
                                            u"folderPath"_s};
    return identifiers;
}

QList<PrintOrderItem> PrintOrderTableDelegate::filePathArrayToItemsArray(const QStringList& paths)
{
    const QFileIconProvider icons;
    QList<PrintOrderItem> items;
    for (const QString& path : inRowOrder(paths)) {
        const QFileInfo info(path);
        items.append(
            {path, icons.icon(info), info.fileName(), info.lastModified(), fileTypeOf(info), info.size(), info.path()});
    }
    return items;
}

void PrintOrderTableDelegate::moveRows(QList<PrintOrderItem>& items, QList<int> rows, int dropRow)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<PrintOrderItem> moved;
    int above = 0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        moved.prepend(items.takeAt(*it));
        if (*it < dropRow)
            ++above;
    }
    const int at = dropRow - above;
    for (qsizetype i = 0; i < moved.size(); ++i)
        items.insert(at + i, moved[i]);
}

PrintOrderTableDelegate::PrintOrderTableDelegate(QTableView* orderTable, QList<PrintOrderItem>& itemsArray,
                                                 QObject* parent)
    : QAbstractTableModel(parent), _orderTableRef(orderTable), _itemsArrayRef(itemsArray)
{
}

void PrintOrderTableDelegate::windowDidLoad()
{
    _orderTableRef->setModel(this);
    _orderTableRef->setDragDropMode(QAbstractItemView::InternalMove);
}

void PrintOrderTableDelegate::reloadData()
{
    beginResetModel();
    endResetModel();
    // Each value whole on one line: a column too narrow for a name or a date cuts it short.
    _orderTableRef->resizeColumnsToContents();
    // Rows listed, added or moved by hand follow no column: the header shows no sort arrow until
    // the user sorts again.
    _orderTableRef->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

int PrintOrderTableDelegate::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_itemsArrayRef.size());
}

int PrintOrderTableDelegate::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant PrintOrderTableDelegate::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _itemsArrayRef.size())
        return {};
    const PrintOrderItem& item = _itemsArrayRef[index.row()];
    if (role == Qt::DecorationRole && index.column() == FileName)
        return item.icon;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case FileName:
        return item.fileName;
    case UpdateTime:
        return dateText(item.updateTime);
    case FileType:
        return item.fileType;
    case FileSize:
        return QString::number(item.fileSize);
    default:
        return item.folderPath;
    }
}

QVariant PrintOrderTableDelegate::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnIdentifiers().size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return BSLocalizedString(u"Order column title "_s + columnIdentifiers()[section]);
}

Qt::ItemFlags PrintOrderTableDelegate::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
}

void PrintOrderTableDelegate::sort(int column, Qt::SortOrder order)
{
    // Column -1 is the header's arrow being taken away: nothing to sort.
    if (column < 0)
        return;
    std::stable_sort(_itemsArrayRef.begin(), _itemsArrayRef.end(),
                     [&](const PrintOrderItem& a, const PrintOrderItem& b) {
                         return order == Qt::AscendingOrder ? lessInColumn(a, b, column) : lessInColumn(b, a, column);
                     });
    beginResetModel();
    endResetModel();
}

QMimeData* PrintOrderTableDelegate::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && !rows.contains(index.row()))
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    QStringList text;
    for (int row : rows)
        text << QString::number(row);
    auto* data = new QMimeData;
    data->setData(kRowIndexesMimeType, text.join(u',').toLatin1());
    return data;
}

QList<int> PrintOrderTableDelegate::rowsOf(const QMimeData* data)
{
    QList<int> rows;
    if (!data || !data->hasFormat(kRowIndexesMimeType))
        return rows;
    for (const QByteArray& part : data->data(kRowIndexesMimeType).split(',')) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (!ok)
            return {};
        rows << row;
    }
    return rows;
}

bool PrintOrderTableDelegate::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                              const QModelIndex& parent) const
{
    if (action != Qt::MoveAction || parent.isValid() || row < 0 || row > _itemsArrayRef.size())
        return false;
    const QList<int> rows = rowsOf(data);
    return !rows.isEmpty() &&
           std::all_of(rows.begin(), rows.end(), [&](int r) { return r >= 0 && r < _itemsArrayRef.size(); });
}

bool PrintOrderTableDelegate::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                           const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    QList<int> rows = rowsOf(data);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int above = int(std::count_if(rows.begin(), rows.end(), [&](int r) { return r < row; }));
    moveRows(_itemsArrayRef, rows, row);
    reloadData();
    emit rowsDropped(row - above, int(rows.size()));
    // The rows were moved here already: the view's removal of the dragged originals after a move
    // finds no removeRows in this model and changes nothing.
    return true;
}
