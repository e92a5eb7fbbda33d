/*
 * Mirrors a tab widget, and the tab widgets nested in its pages, as a tree of TabViewItem nodes
 * and presents it to a view as a one-column model. reload builds the whole tree at once; index,
 * parent and rowCount then answer from the nodes, and a model index carries a raw pointer to its
 * node, so it is valid only until the next reload. Row numbers count shown children and skip
 * hidden ones. shouldSelectItem goes from a node back to the live tabs, while checkNoEmptyField
 * walks the live pages without using the tree.
 */
#include "FernQuill/Windows/TabTreeModel.h"

#include "FernQuill/PaneHostKeys.h"
#include "OptionControls/OrvalPluginQORAUI.h"

#include <QScrollArea>
#include <QTabBar>

namespace {

// The page a tab shows: a pane stands in a scroll area of the option window's tab view.
QWidget* pageOf(QTabWidget* tabview, int index)
{
    // An index out of range gives null here, which the cast passes through; buildChildren treats a
    // null page as one without nested tabs.
    QWidget* widget = tabview->widget(index);
    if (auto* scroll = qobject_cast<QScrollArea*>(widget))
        return scroll->widget();
    return widget;
}

// The nested tab widget of a page: the last of its direct children that is not kept out of the
// tree. Each one found is shown without tab bar and frame from now on.
QTabWidget* nestedTabWidget(QWidget* page)
{
    QTabWidget* nested = nullptr;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Tested before the two calls below, so a tab widget with this property keeps its tab bar
        // and frame.
        if (tabs->property(PaneHostKeys::kFocusRingNoneProperty).toBool())
            continue;
        tabs->tabBar()->hide();
        tabs->setDocumentMode(true);
        nested = tabs;
    }
    return nested;
}

} // namespace

std::unique_ptr<TabViewItem> TabViewItem::setTabViewItem(QTabWidget* tabview, int tabIndex)
{
    auto item = std::make_unique<TabViewItem>(tabview, tabIndex, nullptr);
    item->buildChildren();
    return item;
}

// Children are built in a separate step, because hidden "parent_main" entries and flattened
// entries are made without any.
TabViewItem::TabViewItem(QTabWidget* tabview, int tabIndex, TabViewItem* parent)
    : m_titlename(tabview->tabText(tabIndex)), m_tabview(tabview), m_tabIndex(tabIndex), m_parent(parent)
{
}

// Turns the nested tabs into children, recursively. Example: for the tabs "parent_main", A and a
// kTabNotSupport tab holding X and Y, m_children gets four nodes: the hidden one, A, and flattened
// entries for X and Y. The view sees three rows, A, X and Y, at 0 to 2.
void TabViewItem::buildChildren()
{
    QWidget* page = m_tabview ? pageOf(m_tabview, m_tabIndex) : nullptr;
    QTabWidget* nested = page ? nestedTabWidget(page) : nullptr;
    m_hasNestedTabs = nested != nullptr;
    if (!nested)
        return;
    for (int i = 0; i < nested->count(); ++i) {
        auto child = std::make_unique<TabViewItem>(nested, i, this);
        const QString identifier = nested->widget(i)->objectName();
        if (identifier == PaneHostKeys::kTabParentMain) {
            child->m_isHidden = true;
            // A borrowed pointer: the node itself is owned by m_children like the others. With
            // several such tabs the last one is kept here.
            m_childMain = child.get();
            m_children.push_back(std::move(child));
            continue;
        }
        child->buildChildren();
        if (identifier != PaneHostKeys::kTabNotSupport) {
            m_children.push_back(std::move(child));
            continue;
        }
        // The tab's own node is dropped after this loop and its shown children take its place. If
        // it has none (0 or -1), the loop does not run and the tab leaves no entry.
        for (int j = 1; j <= child->numberOfChildren(); ++j)
            m_children.push_back(child->flattenedCopy(j));
    }
}

// An entry in this node's place that selects its shown child at the 1-based index.
std::unique_ptr<TabViewItem> TabViewItem::flattenedCopy(int index) const
{
    const TabViewItem* target = childAtIndex(index - 1);
    // The copy hangs on m_parent, not on this node, which buildChildren destroys once the copies
    // are made.
    auto copy = std::make_unique<TabViewItem>(m_tabview, m_tabIndex, m_parent);
    copy->m_subtitlename = target->m_titlename;
    copy->m_myIndex = index;
    copy->m_isLeafNode = true;
    copy->m_nestedTabview = target->m_tabview;
    copy->m_nestedIndex = target->m_tabIndex;
    return copy;
}

int TabViewItem::numberOfChildren() const
{
    // -1 and 0 differ: a nested tab widget without shown tabs gives 0, and hasChildren still
    // reports such an entry as expandable.
    if (m_isLeafNode || !m_hasNestedTabs)
        return -1;
    int shown = 0;
    for (const std::unique_ptr<TabViewItem>& child : m_children)
        shown += child->m_isHidden ? 0 : 1;
    return shown;
}

TabViewItem* TabViewItem::childAtIndex(int index) const
{
    if (m_isLeafNode || index < 0)
        return nullptr;
    for (const std::unique_ptr<TabViewItem>& child : m_children) {
        if (child->m_isHidden)
            continue;
        // Counts down over shown children: with a hidden node, A and X, index 1 drops to 0 at A
        // and X is returned.
        if (index-- == 0)
            return child.get();
    }
    return nullptr;
}

int TabViewItem::indexOfChild(const TabViewItem* child) const
{
    int index = 0;
    for (const std::unique_ptr<TabViewItem>& candidate : m_children) {
        if (candidate.get() == child)
            return child->m_isHidden ? -1 : index;
        index += candidate->m_isHidden ? 0 : 1;
    }
    return -1;
}

void TabViewItem::selectme() const
{
    if (m_parent)
        m_parent->selectme();
    // The QPointer is null once the tab widget is gone, and tabs may have been removed since the
    // tree was built; either way the selection is skipped.
    if (m_tabview && m_tabIndex < m_tabview->count())
        m_tabview->setCurrentIndex(m_tabIndex);
    if (m_nestedTabview && m_nestedIndex < m_nestedTabview->count())
        m_nestedTabview->setCurrentIndex(m_nestedIndex);
}

// ---- the model ----

void DataSource::reload(QTabWidget* rootTabView)
{
    beginResetModel();
    // Frees the nodes that existing model indexes point to, so it has to happen inside the reset,
    // which makes views drop those indexes.
    m_items.clear();
    for (int i = 0; rootTabView && i < rootTabView->count(); ++i)
        m_items.push_back(TabViewItem::setTabViewItem(rootTabView, i));
    endResetModel();
}

TabViewItem* DataSource::itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<TabViewItem*>(index.internalPointer()) : nullptr;
}

QString DataSource::objectValue(const TabViewItem* item)
{
    if (!item)
        return kItemUnknown;
    return item->subTitleName().isNull() ? item->titleName() : item->subTitleName();
}

bool DataSource::shouldSelectItem(const QModelIndex& index)
{
    const TabViewItem* item = itemOf(index);
    if (!item)
        return false;
    item->selectme();
    // The "parent_main" entry has this item as its parent, so its selectme repeats the chain above
    // and then selects its own tab.
    if (item->child_main())
        item->child_main()->selectme();
    return true;
}

bool DataSource::checkNoEmptyField(const QTabWidget* tabview)
{
    const QWidget* page = tabview ? tabview->currentWidget() : nullptr;
    if (!page)
        return true;
    for (const QObject* child : page->children()) {
        if (const auto* control = qobject_cast<const OrvalPluginQORAUI*>(child); control && !control->isEmptycheck())
            return false;
        if (const auto* nested = qobject_cast<const QTabWidget*>(child); nested && !checkNoEmptyField(nested))
            return false;
    }
    return true;
}

int DataSource::rowOf(const TabViewItem* item) const
{
    if (item->parent())
        return item->parent()->indexOfChild(item);
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].get() == item)
            return int(i);
    }
    return -1;
}

QModelIndex DataSource::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (const TabViewItem* item = itemOf(parent)) {
        TabViewItem* child = item->childAtIndex(row);
        return child ? createIndex(row, 0, child) : QModelIndex();
    }
    return size_t(row) < m_items.size() ? createIndex(row, 0, m_items[size_t(row)].get()) : QModelIndex();
}

QModelIndex DataSource::parent(const QModelIndex& index) const
{
    const TabViewItem* item = itemOf(index);
    TabViewItem* up = item ? item->parent() : nullptr;
    // The new index needs the parent's row among its own siblings, hence rowOf(up) and not the row
    // of the index passed in.
    return up ? createIndex(rowOf(up), 0, up) : QModelIndex();
}

int DataSource::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    // The -1 of an entry that cannot expand becomes 0, since a model's row count must not be
    // negative.
    if (const TabViewItem* item = itemOf(parent))
        return std::max(item->numberOfChildren(), 0);
    return int(m_items.size());
}

int DataSource::columnCount(const QModelIndex&) const
{
    return 1;
}

bool DataSource::hasChildren(const QModelIndex& parent) const
{
    if (const TabViewItem* item = itemOf(parent))
        return item->numberOfChildren() != -1;
    return !parent.isValid() && !m_items.empty();
}

QVariant DataSource::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return objectValue(itemOf(index));
}

Qt::ItemFlags DataSource::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
