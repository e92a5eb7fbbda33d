#include "FernQuill/Windows/OptionWinController+Private.h"
#include "FernQuill/Windows/TabTreeModel.h"

#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTreeView>

void OptionWinControllerPrivate::reloadTabTree(QTreeView* outline, QTabWidget* tabs)
{
    auto* model = qobject_cast<DataSource*>(outline->model());
    if (!model) {
        model = new DataSource(outline);
        outline->setModel(model);
        QObject::connect(outline->selectionModel(), &QItemSelectionModel::currentChanged, model,
                         [](const QModelIndex& current) { DataSource::shouldSelectItem(current); });
    }
    model->reload(tabs);
}
