/*
 * Parses a property list into typed nodes, then answers from them which roles are used with each
 * bundle. Control runs from readFile, which bounds the file size, to fromPlist and into the
 * recursive pair readNodes and readNode, which pass the nesting depth along. A malformed part
 * costs only itself: it is dropped and the rest of the tree is still built. Role names are not
 * kept in the nodes but gathered afterwards by a second walk, collectRoles.
 */
#include "FernQuill/PanesTree.h"

#include "FernQuill/PaneHostKeys.h"
#include "Platform/Log.h"
#include "Platform/PropertyList.h"

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

void logBad(const QString& what)
{
    Platform::Log::line(u"# Panes tree: %1"_s.arg(what));
}

QList<PanesTreeNode> readNodes(const PlistValue& value, int depth);

std::optional<QString> optionalString(const PlistDict& dictionary, const QString& key)
{
    const PlistValue value = dictionary.value(key);
    if (value.isString())
        return value.toString();
    // An absent key is normal and stays silent; only a value of another type is logged.
    if (!value.isNull())
        logBad(u"a \"%1\" is no string"_s.arg(key));
    return std::nullopt;
}

PanesTreeNode readNode(const PlistDict& dictionary, int depth)
{
    PanesTreeNode node;
    node.bundleName = optionalString(dictionary, kBundleName).value_or(QString());
    node.itemName = optionalString(dictionary, kItemName);
    node.mainAlias = optionalString(dictionary, kMainAlias);
    node.plugInName = optionalString(dictionary, kPlugInName);
    const PlistValue differs = dictionary.value(kDifferedWithDefault);
    node.differedWithDefault = differs.isBool() && differs.toBool();
    if (!differs.isNull() && !differs.isBool())
        logBad(u"a \"differedWithDefault\" is no boolean"_s);
    const PlistValue dependency = dictionary.value(kDependency);
    for (const auto& [key, entry] : dependency.toDict()) {
        // "mainKeyword" shares the dictionary with the pane entries, so it has to be taken out
        // first, or it would be logged as an entry without a "bundleName".
        if (key == kMainKeyword) {
            if (entry.isString())
                node.dependencyMainKeyword = entry.toString();
            continue;
        }
        const PlistValue paneKey = entry.toDict().value(kBundleName);
        if (paneKey.isString())
            node.dependencyBundleNames.append({key, paneKey.toString()});
        else
            logBad(u"dependency entry \"%1\" has no \"bundleName\""_s.arg(key));
    }
    // A leaf node has no "items". The test keeps readNodes from logging that as a wrong type.
    if (const PlistValue* items = dictionary.find(kItems))
        node.items = readNodes(*items, depth + 1);
    return node;
}

QList<PanesTreeNode> readNodes(const PlistValue& value, int depth)
{
    QList<PanesTreeNode> nodes;
    // Top-level nodes are at depth 0, so depths 0 to 32 are read and a list at depth 33 is
    // dropped. This bounds the recursion on a deeply nested file.
    if (depth > PanesTree::kMaxDepth) {
        logBad(u"nodes nested too deeply are left out"_s);
        return nodes;
    }
    if (!value.isArray()) {
        logBad(u"\"items\" is no array"_s);
        return nodes;
    }
    for (const PlistValue& element : value.toArray()) {
        if (element.isDict())
            nodes << readNode(element.toDict(), depth);
        else
            logBad(u"a node is no dictionary"_s);
    }
    return nodes;
}

void collectRoles(const QList<PanesTreeNode>& nodes, QHash<QString, QStringList>& roles)
{
    // A role is added once per bundle, at its first appearance. The test is for null, not empty,
    // so a key that ends in "+" still adds an empty role.
    const auto add = [&](const QString& paneKey) {
        const auto [bundle, role] = PanesTree::splitPaneKey(paneKey);
        if (!role.isNull() && !roles[bundle].contains(role))
            roles[bundle] << role;
    };
    for (const PanesTreeNode& node : nodes) {
        add(node.bundleName);
        for (const auto& [entry, paneKey] : node.dependencyBundleNames)
            add(paneKey);
        collectRoles(node.items, roles);
    }
}

} // namespace

PanesTree PanesTree::fromPlist(const PlistValue& value)
{
    PanesTree tree;
    if (!value.isDict()) {
        logBad(u"the top level is no dictionary"_s);
        return tree;
    }
    tree.m_items = readNodes(value.toDict().value(kItems), 0);
    return tree;
}

// A file that reads as a property list but has no dictionary at the top gives an empty tree, not
// nullopt.
std::optional<PanesTree> PanesTree::readFile(const QString& path)
{
    const std::optional<PlistValue> value = Platform::PropertyList::readFile(path, kMaxFileBytes);
    if (!value)
        return std::nullopt;
    return fromPlist(*value);
}

QHash<QString, QStringList> PanesTree::roleNamesByBundle() const
{
    QHash<QString, QStringList> roles;
    collectRoles(m_items, roles);
    return roles;
}

std::pair<QString, QString> PanesTree::splitPaneKey(const QString& paneKey)
{
    // The first "+" separates, so "A+B+C" splits into "A" and "B+C".
    const qsizetype separator = paneKey.indexOf(kRoleSeparator);
    if (separator < 0)
        return {paneKey, QString()};
    return {paneKey.left(separator), paneKey.mid(separator + 1)};
}
