// The option window's panes as tabs and, in tree style, the outline beside them.
#include "FernQuill/Windows/OptionWinController.h"

#include "FernQuill/Windows/OptionPaneHost.h"
#include "FernQuill/Windows/OptionWinController+Private.h"
#include "FernQuill/Windows/TabTreeModel.h"
#include "Platform/UserDefaults.h"
#include "ui_Option.h"

#include <QItemSelectionModel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace OptionWinControllerPrivate;

namespace {

// The outline's first column width for the first preferred language.
int outlineColumnWidth()
{
    const Platform::PlistValue languages = defaults().objectForKey(u"AppleLanguages"_s);
    const QString first =
        languages.isArray() && !languages.toArray().empty() ? languages.toArray().front().toString() : QString();
    if (first.contains(u"es"_s))
        return 460;
    if (first.contains(u"de"_s))
        return 230;
    if (first.contains(u"it"_s))
        return 365;
    if (first.contains(u"fr"_s))
        return 415;
    return 185;
}

// A pane in its tab: centred across the tab, so that a pane narrower than the tab leaves no band
// on one side; a pane taller than the tab scrolls instead of being cut off.
QWidget* scrolled(QWidget* pane)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setWidget(pane);
    return area;
}

} // namespace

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

void OptionWinController::_setupTabs()
{
    QTabWidget* tabs = m_ui->_tabView;
    while (tabs->count() > 0)
        tabs->removeTab(0);
    const QList<OptionPaneHost::Pane> panes = host().panes();
    for (const OptionPaneHost::Pane& pane : panes) {
        const int index = tabs->addTab(scrolled(pane.view), pane.name);
        tabs->widget(index)->setObjectName(pane.key);
    }
    if (panes.isEmpty()) {
        m_ui->_outlineView->hide();
        return;
    }
    const bool tree = host().showsTabTree();
    if (tree) {
        reloadTabTree(m_ui->_outlineView, tabs);
        m_ui->_outlineView->show();
        m_ui->_outlineView->setColumnWidth(0, outlineColumnWidth());
    }
    m_ui->_viewStyle->setCurrentIndex(m_ui->_viewStyle->findData(tree ? kViewStyleTree : kViewStyleTabs));
    setupViewStylePopupButton();
}

void OptionWinController::setupViewStylePopupButton()
{
    const bool tree = m_ui->_viewStyle->currentData().toInt() == kViewStyleTree;
    QTabWidget* tabs = m_ui->_tabView;
    // A product that starts with tabs builds its tree when the user first asks for it.
    if (tree && !m_ui->_outlineView->model())
        reloadTabTree(m_ui->_outlineView, tabs);
    m_ui->_outlineView->setVisible(tree);
    // The tab view gives up to the outline the room it takes, and takes it back without it.
    QRect frame = tabs->geometry();
    if (tree && frame.x() < 200)
        frame.adjust(200, 0, 0, 0);
    else if (!tree && frame.x() > 200)
        frame.adjust(-200, 0, 0, 0);
    tabs->setGeometry(frame);
    tabs->tabBar()->setVisible(!tree);
    tabs->setDocumentMode(tree);
    m_ui->_outlineView->update();
}
