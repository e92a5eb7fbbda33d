#pragma once

#include "FernLoft/Windows/AddDestinationController.h"

#include <QAbstractTableModel>
#include <memory>

// The add-destination window's browser of found destinations: columns "name" (the server address
// of a print server, the printer name of an AppleTalk printer), "type" (the display name) and
// "protocol" ("Bonjour" or "AppleTalk"), read under the destinations' lock.
class AddDestinationBrowserModel : public QAbstractTableModel {
public:
    AddDestinationBrowserModel(std::shared_ptr<AddDestinationController::Found> found, QObject* parent);

    // The rows were added to or changed.
    void reloadData();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell's text for the column identifier.
    static QString cellText(const DestinationInfo& destination, const QString& column);

private:
    std::shared_ptr<AddDestinationController::Found> m_found;
};
