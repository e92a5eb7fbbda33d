/*
 * Turns the panes tree into rows for a tree view. loadTree keeps a root node in _treeDictionary
 * and indexNodes notes, by address, the parent and row of the nodes below it. index() hands a
 * node's address out inside the model index, and parent() finds the way back through m_places, so
 * nodes must not move while indexes to them are in use. rowOf works out title and icon for data(),
 * and _finishUpdate makes the view read everything again and opens the branches that lead to
 * differing entries.
 */
#include "FernQuill/Windows/PrintOptionTreeDataSource.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/Windows/TableViewExtensions.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/Windows/PanePlugInMgr.h"

#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;

namespace {

// Panes of colour details that stand as plain entries, not as folders.
bool isPlainPane(const QString& bundleName)
{
    // The match is on the end of the name, final underscore included, so a prefix before it does
    // not matter.
    static const QStringList suffixes{u"ColorDetailsCommon_"_s, u"ColorDetailsRGB_"_s, u"ColorDetailsSpotColor_"_s,
                                      u"TwoColorPrintingSimulation_"_s};
    for (const QString& suffix : suffixes) {
        if (bundleName.endsWith(suffix))
            return true;
    }
    return false;
}

// The standard pixmap of the style stands in when the icon theme has no icon of that name. The
// style must not be null.
QIcon themeIcon(const QString& name, const QStyle* style, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(name, style->standardIcon(fallback));
}

} // namespace

PrintOptionTreeDataSource::PrintOptionTreeDataSource(QObject* parent) : QAbstractItemModel(parent) {}

// The cast holds for indexes made by this model, whose internal pointer is a node. An invalid
// index gives nullptr, which callers have to test or look up without dereferencing.
const PanesTreeNode* PrintOptionTreeDataSource::itemOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<const PanesTreeNode*>(index.internalPointer()) : nullptr;
}

void PrintOptionTreeDataSource::setOutlineView(QTreeView* outlineView, bool expandDependency)
{
    _outlineView = outlineView;
    // Must be set before loadTree, since indexNodes resolves entries by this flag.
    _isExpandDependency = expandDependency;
    beginResetModel();
    loadTree();
    endResetModel();
    // Without a view the tree is still loaded, but there is no style to take the icons from.
    if (!outlineView)
        return;
    const QStyle* style = outlineView->style();
    _folderIcon = themeIcon(u"folder"_s, style, QStyle::SP_DirIcon);
    _normalItemIcon = themeIcon(u"text-x-generic"_s, style, QStyle::SP_FileIcon);
    _differWithDefaultIcon = themeIcon(u"dialog-information"_s, style, QStyle::SP_MessageBoxInformation);
    // Comes after the tree and icons are in place, so the view's first questions already get full
    // answers.
    outlineView->setModel(this);
    outlineView->setIconSize(QSize(kIconSize, kIconSize));
    // The name column keeps the width the rows ask for, not the view's.
    outlineView->header()->setStretchLastSection(false);
    setBrowserCellToColumn(outlineView, kNameColumn);
}

void PrintOptionTreeDataSource::loadTree()
{
    // Cleared together and first: the keys of m_places are addresses of nodes in the old tree, and
    // a missing panes tree then leaves the model empty.
    _treeDictionary.reset();
    m_places.clear();
    const PanesTree* tree = PanePlugInMgr::sharedInstance().panesTreeDictionary();
    if (!tree)
        return;
    const QList<PanesTreeNode>& items = tree->items();
    PanesTreeNode root;
    // A leading kCurrentSetting entry becomes the root itself, so its children are the top rows
    // and its siblings are left out. A trailing one is dropped instead. With [Current, A, B] the
    // top rows are the children of Current; with [A, B, Current] they are A and B.
    if (!items.isEmpty() && items.first().itemName == kCurrentSetting) {
        root = items.first();
    } else {
        root.items = items;
        if (!items.isEmpty() && items.last().itemName == kCurrentSetting)
            root.items.removeLast();
    }
    // Moved into the member before indexing, because the top rows record the root's address as
    // their parent.
    _treeDictionary = std::move(root);
    indexNodes(*_treeDictionary);
}

void PrintOptionTreeDataSource::indexNodes(const PanesTreeNode& node)
{
    // Read through a const reference, as a non-const access could detach the shared list and
    // change the addresses used as keys.
    const QList<PanesTreeNode>& items = _resolveItem(node).items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // The root itself gets no entry, and that is how parent() comes to return an invalid index
        // for a top row.
        m_places.insert(&items.at(i), {&node, int(i)});
        indexNodes(items.at(i));
    }
}

// Indexing, row counts and the walk for differing entries all take children through here; a caller
// that read item.items directly could disagree with them about the rows.
const PanesTreeNode& PrintOptionTreeDataSource::_resolveItem(const PanesTreeNode& item) const
{
    return _isExpandDependency ? PanePlugInMgr::resolveItem(item, true) : PanePlugInMgr::resolveItem(item);
}

void PrintOptionTreeDataSource::updatePrintOption(const std::optional<Platform::PlistDict>& option, bool finish)
{
    if (option)
        _currentPrintOption = option;
    // Passing false lets several updates share one refresh, requested by the last call.
    if (finish)
        _finishUpdate();
}

void PrintOptionTreeDataSource::updateProfilePath(const std::optional<QString>& path, bool finish)
{
    if (path && path->isEmpty())
        _profileDictionary.reset();
    else if (path)
        _profileDictionary = AppPreference::sharedInstance().profileDictionaryWithContentsOfFile(*path);
    // Not reached when reading the profile throws, so the view then stays as it was.
    if (finish)
        _finishUpdate();
}

// ---- rows ----

QString PrintOptionTreeDataSource::panelName(const PanesTreeNode& resolved)
{
    return PanePlugInMgr::sharedInstance().panelNameOfBundleName(resolved.bundleName);
}

// The title comes from the first source that fits: the entry's alias, its own name, the panel name
// of its resolved pane, then the resolved entry's name. An aliased row keeps the Normal icon
// unless it differs.
PrintOptionTreeDataSource::Row PrintOptionTreeDataSource::rowOf(const PanesTreeNode& item) const
{
    Row row;
    const PanesTreeNode& resolved = _resolveItem(item);
    if (item.mainAlias) {
        row.text = *item.mainAlias;
    } else if (item.itemName) {
        row.text = *item.itemName;
        row.icon = IconKind::Folder;
    } else if (!resolved.bundleName.isEmpty()) {
        row.text = panelName(resolved);
        // Null, not merely empty, means that the pane is not loaded; the localized bundle name
        // then serves as the title.
        if (row.text.isNull()) {
            row.text = BSLocalizedString(resolved.bundleName);
            row.grey = true;
        }
        row.icon = isPlainPane(resolved.bundleName) ? IconKind::Normal : IconKind::Folder;
    } else if (resolved.itemName) {
        row.text = *resolved.itemName;
        row.icon = IconKind::Folder;
    }
    // Comes after the title's choice of icon so that the mark overrides it.
    if (item.differedWithDefault)
        row.icon = IconKind::Differs;
    if (row.text.isEmpty() && !item.items.isEmpty()) {
        // An untitled group is named by the plug-in of its first entry.
        const QStringList parts = item.items.first().plugInName.value_or(QString()).split(u'_');
        // "Abc_Def" gives two spaces and the localized "Abc". A name without an underscore splits
        // into one part and leaves the row untitled.
        if (parts.size() > 1)
            row.text = u"  "_s + BSLocalizedString(parts.first());
    }
    return row;
}

void PrintOptionTreeDataSource::widenNameColumn(const QModelIndex& index, const QString& text) const
{
    if (!_outlineView)
        return;
    // Counts the ancestors, so a top row has level 0.
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++level;
    const int indent = level * _outlineView->indentation() + QFontMetrics(_outlineView->font()).horizontalAdvance(text);
    // With an indentation of 20, a row at level 2 and a text 100 wide, indent is 140: a column
    // narrower than 160 is widened to 180, one of 160 or more is left alone.
    if (_outlineView->columnWidth(0) >= indent + kWidthSlack)
        return;
    // Not while the view asks for the row: on the next pass of the event loop.
    QMetaObject::invokeMethod(
        _outlineView.data(),
        [outline = _outlineView, width = indent + kWidthMargin] {
            // Checked again at run time: the view may be gone, or another queued call may have
            // made the column wide enough.
            if (outline && outline->columnWidth(0) < width) {
                // The maximum goes up first, since the header clamps a new width to it.
                outline->header()->setMaximumSectionSize(width);
                outline->setColumnWidth(0, width);
            }
        },
        Qt::QueuedConnection);
}

QVariant PrintOptionTreeDataSource::data(const QModelIndex& index, int role) const
{
    const PanesTreeNode* item = itemOf(index);
    if (!item)
        return {};
    const Row row = rowOf(*item);
    switch (role) {
    case Qt::DisplayRole:
        // Grey rows do not widen the column.
        if (!row.grey)
            widenNameColumn(index, row.text);
        return row.text;
    case Qt::ForegroundRole:
        return row.grey ? QVariant(QColor(Qt::gray)) : QVariant();
    case Qt::DecorationRole:
        return row.icon == IconKind::Folder   ? _folderIcon
               : row.icon == IconKind::Normal ? _normalItemIcon
                                              : _differWithDefaultIcon;
    case kIconKindRole:
        return int(row.icon);
    default:
        return {};
    }
}

QVariant PrintOptionTreeDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The column answers to its identifier alone; a request for a display title gets an empty
    // variant.
    if (section == 0 && orientation == Qt::Horizontal && role == kColumnIdentifierRole)
        return kNameColumn;
    return {};
}

Qt::ItemFlags PrintOptionTreeDataSource::flags(const QModelIndex& index) const
{
    const PanesTreeNode* item = itemOf(index);
    if (!item)
        return Qt::NoItemFlags;
    const PanesTreeNode& resolved = _resolveItem(*item);
    // A pane the host did not load cannot be selected.
    if (!resolved.bundleName.isEmpty() && panelName(resolved).isNull())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- structure ----

QModelIndex PrintOptionTreeDataSource::index(int row, int column, const QModelIndex& parent) const
{
    // An invalid parent stands for the hidden root, whose children are the top rows.
    const PanesTreeNode* node = parent.isValid() ? itemOf(parent) : (_treeDictionary ? &*_treeDictionary : nullptr);
    if (!node || column != 0 || row < 0)
        return {};
    const QList<PanesTreeNode>& items = _resolveItem(*node).items;
    if (row >= items.size())
        return {};
    return createIndex(row, 0, const_cast<PanesTreeNode*>(&items.at(row)));
}

// Gives an invalid index for a node without a recorded place, the root and nullptr included.
QModelIndex PrintOptionTreeDataSource::indexOfNode(const PanesTreeNode* node) const
{
    const auto place = m_places.constFind(node);
    if (place == m_places.cend())
        return {};
    return createIndex(place->second, 0, const_cast<PanesTreeNode*>(node));
}

QModelIndex PrintOptionTreeDataSource::parent(const QModelIndex& index) const
{
    const auto place = m_places.constFind(itemOf(index));
    if (place == m_places.cend())
        return {};
    return indexOfNode(place->first);
}

int PrintOptionTreeDataSource::rowCount(const QModelIndex& parent) const
{
    // An invalid parent has column -1 and passes this test.
    if (parent.column() > 0)
        return 0;
    const PanesTreeNode* node = parent.isValid() ? itemOf(parent) : (_treeDictionary ? &*_treeDictionary : nullptr);
    return node ? int(_resolveItem(*node).items.size()) : 0;
}

int PrintOptionTreeDataSource::columnCount(const QModelIndex&) const
{
    return 1;
}

// ---- refresh ----

void PrintOptionTreeDataSource::_finishUpdate()
{
    // Done before the reset, because a selection model that is reset emits no selection signals.
    if (_outlineView)
        _outlineView->clearSelection();
    // The tree is not loaded again: the nodes and m_places stay as they are, and the empty reset
    // just makes the view ask for the rows anew.
    beginResetModel();
    endResetModel();
    if (!_outlineView || !_treeDictionary)
        return;
    _outlineView->collapseAll();
    QList<const PanesTreeNode*> itemsToOpen;
    _walkTreeView(*_treeDictionary, itemsToOpen);
    // Backwards, so that parents open before their children. If C differs in A > B > C, the list
    // is B, A and the view opens A, then B.
    for (auto item = itemsToOpen.crbegin(); item != itemsToOpen.crend(); ++item)
        _outlineView->expand(indexOfNode(*item));
}

// Whether the item or one below it differs; lists each item above a differing one, after the
// items below it.
bool PrintOptionTreeDataSource::_walkTreeView(const PanesTreeNode& item, QList<const PanesTreeNode*>& itemsToOpen) const
{
    bool below = false;
    // The recursive call stands left of ||, so later siblings are still walked once one has been
    // found to differ.
    for (const PanesTreeNode& child : _resolveItem(item).items)
        below = _walkTreeView(child, itemsToOpen) || below;
    // The root has no row to open, and a node reached twice is listed once.
    if (below && &item != &*_treeDictionary && !itemsToOpen.contains(&item))
        itemsToOpen.append(&item);
    return item.differedWithDefault || below;
}
