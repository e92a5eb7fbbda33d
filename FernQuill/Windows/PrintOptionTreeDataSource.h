#pragma once

#include "FernQuill/PanesTree.h"
#include "Platform/PlistValue.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <optional>

class QTreeView;

// The option-set tree: the panes tree's folders, panes and groups as an outline of one column
// ("name"), each row with its title and icon, the entries whose settings differ from the
// defaults marked and the branches leading to them opened at each refresh. The owner binds it to
// an outline and hands it the option set and profile to keep. Texts of panes come from the pane
// plug-in host; a pane it did not load is shown in grey and cannot be selected.
class PrintOptionTreeDataSource : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class IconKind { Folder, Normal, Differs };
    // The row's IconKind (as an int).
    static constexpr int kIconKindRole = Qt::UserRole + 1;
    inline static const QString kNameColumn = QStringLiteral("name");
    // Room beyond a row's text that the name column keeps, in points: the column widens, by the
    // wider margin, when it has less than the narrower one.
    static constexpr int kWidthSlack = 20;
    static constexpr int kWidthMargin = 40;
    static constexpr int kIconSize = 16;

    explicit PrintOptionTreeDataSource(QObject* parent = nullptr);

    // Binds the outline, loads the tree from the application's panes tree and the icons, and
    // becomes the outline's model. Without a panes tree the outline shows no rows.
    void setOutlineView(QTreeView* outlineView, bool expandDependency);
    // Keeps a given option set; with finish, refreshes the tree.
    void updatePrintOption(const std::optional<Platform::PlistDict>& option, bool finish);
    // A non-empty path reads its profile (a missing file throws Platform::Exception "File not
    // found", keeping the profile held before); an empty path drops the profile; nullopt keeps it.
    // With finish, refreshes the tree.
    void updateProfilePath(const std::optional<QString>& path, bool finish);

    const std::optional<Platform::PlistDict>& currentPrintOption() const { return _currentPrintOption; }
    const std::optional<Platform::PlistDict>& profileDictionary() const { return _profileDictionary; }
    static const PanesTreeNode* itemOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        QString text;
        bool grey = false;
        IconKind icon = IconKind::Normal;
    };

    void loadTree();
    void indexNodes(const PanesTreeNode& node);
    const PanesTreeNode& _resolveItem(const PanesTreeNode& item) const;
    Row rowOf(const PanesTreeNode& item) const;
    // The pane's panel name; null when the pane host has not loaded it.
    static QString panelName(const PanesTreeNode& resolved);
    void widenNameColumn(const QModelIndex& index, const QString& text) const;
    void _finishUpdate();
    bool _walkTreeView(const PanesTreeNode& item, QList<const PanesTreeNode*>& itemsToOpen) const;
    QModelIndex indexOfNode(const PanesTreeNode* node) const;

    QPointer<QTreeView> _outlineView;
    std::optional<PanesTreeNode> _treeDictionary;
    // Each node's parent and place, for the model's indexes.
    QHash<const PanesTreeNode*, std::pair<const PanesTreeNode*, int>> m_places;
    std::optional<Platform::PlistDict> _currentPrintOption;
    std::optional<Platform::PlistDict> _profileDictionary;
    bool _isExpandDependency = false;
    QIcon _folderIcon;
    QIcon _normalItemIcon;
    QIcon _differWithDefaultIcon;
};
