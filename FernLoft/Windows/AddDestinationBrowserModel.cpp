/*
 * Presents the shared list of found destinations as a read-only table. The model keeps no rows of
 * its own: rowCount() and data() lock the list for each call, because worker threads append to it.
 * After a change to the list the controller calls reloadData(), and the view then asks for
 * everything again.
 */
#include "FernLoft/Windows/AddDestinationBrowserModel.h"

#include "Common/AppUtil.h"
#include "Common/Windows/TableViewExtensions.h"
#include "FernLoft/DestinationWindowKeys.h"

using namespace DestinationWindowKeys;

namespace {

// The array's order is the column order. The section is not checked here, so callers pass 0 to 2,
// and columnCount() and headerData() must follow when a column is added.
const QString& columnIdentifier(int section)
{
    static const QString identifiers[] = {kNameColumn, kTypeColumn, kProtocolColumn};
    return identifiers[section];
}

#ifdef FERN_LAUNCHER_BUILD
// The product's name for a printer that is not a print server.
QString typeText(const DestinationInfo& destination)
{
    return destination.isHttpType() ? destination.httpDestinationName() : destination.iotName();
}
#else
QString typeText(const DestinationInfo& destination)
{
    return destination.httpDestinationName();
}
#endif

} // namespace

AddDestinationBrowserModel::AddDestinationBrowserModel(std::shared_ptr<AddDestinationController::Found> found,
                                                       QObject* parent)
    : QAbstractTableModel(parent), m_found(std::move(found))
{
}

void AddDestinationBrowserModel::reloadData()
{
    // Call this without holding the list's lock: a view may call rowCount() in response to the
    // reset, and that takes the lock itself.
    beginResetModel();
    endResetModel();
}

int AddDestinationBrowserModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const std::lock_guard lock(m_found->lockForDestinations);
    return int(m_found->destinations.size());
}

int AddDestinationBrowserModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant AddDestinationBrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const std::lock_guard lock(m_found->lockForDestinations);
    // The list is unlocked between a view's rowCount() and this call, so the row is checked again
    // against the current size.
    if (index.row() >= m_found->destinations.size())
        return {};
    return cellText(m_found->destinations.at(index.row()), columnIdentifier(index.column()));
}

QVariant AddDestinationBrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 2)
        return {};
    const QString& column = columnIdentifier(section);
    if (role == kColumnIdentifierRole)
        return column;
    if (role != Qt::DisplayRole)
        return {};
    if (column == kNameColumn)
        return BSLocalizedString(kStrPrinterName);
    // The type column is left without a title.
    return column == kProtocolColumn ? BSLocalizedString(kStrProtocol) : QString();
}

QString AddDestinationBrowserModel::cellText(const DestinationInfo& destination, const QString& column)
{
    // A print server keeps its address in the zone field, which _resolvedService() fills in some
    // time after the row appears.
    if (column == kNameColumn)
        return destination.isHttpType() ? destination.nbpZone() : destination.nbpObject();
    if (column == kTypeColumn)
        return typeText(destination);
    return destination.isHttpType() ? kProtocolBonjour : kProtocolAppleTalk;
}
