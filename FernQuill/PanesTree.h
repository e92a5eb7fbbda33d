#pragma once

#include "Platform/PlistValue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One node of the panes tree: a pane key, its dependency entries, the option-set tree's titles and
// mark, and its child nodes.
struct PanesTreeNode {
    QString bundleName;
    std::optional<QString> itemName;
    std::optional<QString> mainAlias;
    std::optional<QString> plugInName;
    bool differedWithDefault = false;
    // "mainKeyword" of the dependency, and the pane keys of its other entries by entry name.
    std::optional<QString> dependencyMainKeyword;
    QList<std::pair<QString, QString>> dependencyBundleNames;
    QList<PanesTreeNode> items;
};

// The panes tree of the option window: its top-level nodes are the tabs, in order. Parsed once
// into typed nodes; nodes and entries of the wrong type are logged and left out.
class PanesTree {
public:
    // Upper size of a panes-tree file, and the deepest nesting read.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 32;

    static PanesTree fromPlist(const Platform::PlistValue& value);
    // nullopt when the file is missing or no property list.
    static std::optional<PanesTree> readFile(const QString& path);

    const QList<PanesTreeNode>& items() const { return m_items; }
    // Bundle name to its roles, in the order found: every pane key holding "+" in a node or in a
    // dependency entry, at any depth.
    QHash<QString, QStringList> roleNamesByBundle() const;

    // The bundle name and the role of a pane key (a null role for a key without "+").
    static std::pair<QString, QString> splitPaneKey(const QString& paneKey);

private:
    QList<PanesTreeNode> m_items;
};
