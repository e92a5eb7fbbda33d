#pragma once

// The stored names that the pane host reads: Info.plist keys, the panes tree's keys, the keys
// of a pane entry and of the represented objects it gives the panes' controls, and the host's
// log lines.
#include <QString>

namespace PaneHostKeys {

using namespace Qt::StringLiterals;

// Info.plist of the application bundle (QZPOD is in Common/PreferenceKeys.h).
inline const QString kQZTabTreeView = u"QZTabTreeView"_s;
inline const QString kIsHiddenNumCopies = u"isHiddenNumCopies"_s;
inline const QString kIsHiddenDuplex = u"isHiddenDuplex"_s;
inline const QString kIsHiddenCollate = u"isHiddenCollate"_s;

// The panes tree.
inline const QString kItems = u"items"_s;
inline const QString kBundleName = u"bundleName"_s;
inline const QString kDependency = u"dependency"_s;
inline const QString kMainKeyword = u"mainKeyword"_s;
// A folder's title, a title that replaces every other, the plug-in that names an untitled group,
// and whether the entry's settings differ from the defaults.
inline const QString kItemName = u"itemName"_s;
inline const QString kMainAlias = u"mainAlias"_s;
inline const QString kPlugInName = u"plugInName"_s;
inline const QString kDifferedWithDefault = u"differedWithDefault"_s;
// The "itemName" of the entry that holds the option-set tree when it is first, and is left out of
// it when it is last.
inline const QString kCurrentSetting = u"CurrentSetting"_s;
// A pane key of a bundle that serves a role: bundle name, "+", role name.
inline constexpr char16_t kRoleSeparator = u'+';

// Nested tabs of a pane's view, by their page's object name: a tab that belongs to its parent
// entry of the option window's tab tree, and a tab whose own nested tabs are listed flat beside it.
inline const QString kTabParentMain = u"parent_main"_s;
inline const QString kTabNotSupport = u"TabNotSupport"_s;
// A dynamic property that keeps a nested tab widget out of the tab tree: it keeps its own tab bar.
inline constexpr const char* kFocusRingNoneProperty = "focusRingNone";

// Pane keys that the host calls specially at every restore.
inline const QString kPanePage = u"Page"_s;
inline const QString kPaneLayout = u"Layout"_s;

// Represented objects of the panes' plain controls and menu items.
inline const QString kOptionKeyword = u"optionKeyword"_s;
inline const QString kOptionKeywords = u"optionKeywords"_s;
inline const QString kOptionAliases = u"optionAliases"_s;
inline const QString kTitle = u"title"_s;

// Options the host answers specially.
inline const QString kColorModel = u"ColorModel"_s;
inline const QString kColorModelCMYK1 = u"CMYK1"_s;
inline const QString kColorModelCMYK2 = u"CMYK2"_s;
inline const QString kQZFormNo = u"QZFormNo"_s;

// Log lines and exception texts.
inline const QString kLogUISettingNotFound = u"###Error:UISetting Plist file not found!"_s;
inline const QString kLogPanesTreeNotLoaded = u"###Error: panesTreeDictionary does not loaded."_s;
inline const QString kLogLoadEncDecError = u"###loadEncDec: error %d"_s;
inline const QString kInternalInconsistencyException = u"NSInternalInconsistencyException"_s;
inline const QString kPlugInTableIsNil = u"## plug-in table is nil"_s;

} // namespace PaneHostKeys
