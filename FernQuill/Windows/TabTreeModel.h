#pragma once

#include <QAbstractItemModel>
#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <memory>
#include <vector>

// One entry of the option window's tab tree: a tab of a tab widget, with the entries of the tabs
// nested in its page as they were when it was built. Building reads the tab widgets only: it
// selects no tab. A nested tab widget met while building loses its tab bar and frame.
class TabViewItem {
public:
    // A top-level entry for the tab at the index of the tab widget, its children built.
    static std::unique_ptr<TabViewItem> setTabViewItem(QTabWidget* tabview, int tabIndex);
    TabViewItem(QTabWidget* tabview, int tabIndex, TabViewItem* parent);

    const QString& titleName() const { return m_titlename; }
    // Set only on a flattened entry: the label of the nested tab that it selects.
    const QString& subTitleName() const { return m_subtitlename; }
    QTabWidget* tabview() const { return m_tabview; }
    int tabIndex() const { return m_tabIndex; }
    // On a flattened entry, the 1-based place of the nested tab that it selects among the shown
    // ones; 0 otherwise.
    qint64 myIndex() const { return m_myIndex; }
    // A "parent_main" tab: kept among the children, never shown or counted.
    bool isHidden() const { return m_isHidden; }
    // A flattened entry: never expandable.
    bool isLeafNode() const { return m_isLeafNode; }
    TabViewItem* parent() const { return m_parent; }
    const TabViewItem* child_main() const { return m_childMain; }
    const std::vector<std::unique_ptr<TabViewItem>>& children() const { return m_children; }

    // -1 for a leaf or a tab whose page holds no nested tab widget; else the shown children.
    int numberOfChildren() const;
    // The shown child at the index, counting no hidden child; nullptr beyond the last.
    TabViewItem* childAtIndex(int index) const;
    // The place of a shown child among the shown ones; -1 for another node.
    int indexOfChild(const TabViewItem* child) const;
    // Brings the tab to the front, the parent's tab first; a flattened entry then its nested tab.
    void selectme() const;

private:
    void buildChildren();
    std::unique_ptr<TabViewItem> flattenedCopy(int index) const;

    QString m_titlename;
    QString m_subtitlename;
    QPointer<QTabWidget> m_tabview;
    int m_tabIndex = 0;
    qint64 m_myIndex = 0;
    bool m_isHidden = false;
    bool m_isLeafNode = false;
    // The page holds a nested tab widget (the children are built from it).
    bool m_hasNestedTabs = false;
    TabViewItem* m_parent = nullptr;
    TabViewItem* m_childMain = nullptr;
    std::vector<std::unique_ptr<TabViewItem>> m_children;
    // A flattened entry's nested tab.
    QPointer<QTabWidget> m_nestedTabview;
    int m_nestedIndex = -1;
};

// The tab tree as an item model of one column: the tabs of the root tab widget and, below each,
// the entries of its nested tabs. Built by reload and kept until the next; the view's questions
// never touch the tab widgets.
class DataSource : public QAbstractItemModel {
    Q_OBJECT
public:
    inline static const QString kItemUnknown = QStringLiteral("item Unknown");

    using QAbstractItemModel::QAbstractItemModel;

    void reload(QTabWidget* rootTabView);
    static TabViewItem* itemOf(const QModelIndex& index);
    // The entry's subtitle when it has one, else its title; "item Unknown" for none.
    static QString objectValue(const TabViewItem* item);
    // Brings the entry's tab to the front, then its "parent_main" tab; an invalid index does nothing.
    static bool shouldSelectItem(const QModelIndex& index);
    // No option control in the selected tab's page is empty, looking into nested tab widgets'
    // selected tabs as well.
    static bool checkNoEmptyField(const QTabWidget* tabview);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int rowOf(const TabViewItem* item) const;

    std::vector<std::unique_ptr<TabViewItem>> m_items;
};
