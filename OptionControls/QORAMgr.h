#pragma once

#include "Platform/Bundle.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlistValue.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class OrvalPluginQORAUI;

// What a conflict rule matched: the match of the changed keyword's own pattern, the other
// keywords whose values took part, and what the rule asks to change (restorable rules) or the
// text keys of its explanation (unrestorable rules).
struct ConflictInfo {
    int conflictedTypeSelf = 0;
    QString conflictedValueSelf;
    QStringList conflictedKeyList;
    QHash<QString, int> conflictedTypeOthersDict;
    QHash<QString, QString> conflictedValueOthersDict;
    QStringList restoreKeyList;
    QHash<QString, QString> restoreDict;
    std::optional<QString> title;
    std::optional<QString> message;

    void addConflicted(const QString& keyword, int type, const QString& threshold);
    void addRestore(const QString& keyword, const QString& value);
    // Adds the other's conflicted and restore entries whose keyword is not listed yet.
    void merge(const ConflictInfo& other);
};

// The registry of the panes' option controls by option keyword, and the rule engine that keeps
// them consistent. When a keyword's notification is posted, the keyword's reference control
// (the first registered) runs the pipeline: unrestorable conflict, restorable conflict,
// condition, hide, cooperation, old values, then the posts of every keyword a rule touched.
//
// Contract of the pipeline: cascades run synchronously inside the post that started them. A
// cascade that reaches a keyword whose pipeline is still running on the active chain stops there
// with one log line, so rule data whose conditions lead back to a keyword cannot recurse without
// end; a keyword reached twice along different branches runs twice. A refused change leaves the
// keyword at its old value (or its default) and is not reported as finished.
//
// Main thread only. Values are strings; a null QString stands for nil.
class QORAMgr {
public:
    QORAMgr();
    ~QORAMgr();
    QORAMgr(const QORAMgr&) = delete;
    QORAMgr& operator=(const QORAMgr&) = delete;

    // Registers the control under its keyword (once), then its child controls, and observes the
    // keyword's notification. A control without keyword registers neither it nor its children.
    // A newly registered control takes the hidden and enabled states that the registered
    // controls' current values ask of its keyword, and its own current value's hide entry
    // applies to the controls registered before it.
    void addControl(OrvalPluginQORAUI* control);
    // The resources folder whose "UI" table localises the rule messages; the first call counts.
    void setPdeResourcePath(const QString& folder);
    // Asked before an unrestorable rule applies; until it answers true, none does.
    void setInitializedNetworkDataSource(std::function<bool()> source);

    Platform::PlistDict getAllValueDictionary() const;
    QString getStringValue(const QString& keyword) const;
    void setStringValue(const QString& keyword, const QString& value);
    void updateOldValue(const QString& keyword);
    // Sets every value of the dictionary without rules, then runs the pipeline for each key.
    void setSettings(const Platform::PlistDict& options);
    bool isCollectiveChange() const { return m_isCollectiveChange; }

    // The observer of the option keyword notifications.
    void validateMainKeyword(const Platform::Notification& notification);
    // The rule pipeline for the keyword, with the proposed value (null: none).
    void _validateMainKeyword(const QString& keyword, const QString& proposed);

    // Pipeline steps; each adds the keywords it touched to the list.
    bool validateUnrestorableConflict(const QString& keyword, QStringList& notificationNames);
    bool validateAfterChange(const QString& keyword, QStringList& notificationNames);
    void conditionSetting(const QString& keyword, QStringList& notificationNames);
    // The hide entry of the keyword's current value; the targets join the list when one is given.
    void hideSetting(const QString& keyword, QStringList* notificationNames);
    void cooperate(const QString& keyword, QStringList& notificationNames);

    // Conflict operations for the panes.
    bool validateBeforeChange(const QString& keyword, const QString& valueIf, const QString& name);
    std::optional<QStringList> setStringValueWithRestoreConfliction(const QString& keyword, const QString& value);
    std::optional<ConflictInfo> conflictInfo(const QString& keyword, const QString& value) const;
    std::optional<ConflictInfo> findConflictInfo(const Platform::PlistDict& tree, int conflictedTypeSelf,
                                                 const QString& conflictedValueSelf) const;
    std::optional<ConflictInfo> findUnrestorableConflictInfo(const Platform::PlistDict& tree, int conflictedTypeSelf,
                                                             const QString& conflictedValueSelf) const;
    // A modal alert with the text and one or two buttons (the second may be null): 1000 for the
    // first button, 1001 for the second.
    int _alertDialogMessage(const QString& text, const QString& button1, const QString& button2) const;

    // Match type of a value pattern against a value: 1 below "__LESS__:n", 2 above
    // "__GREATER__:n", 3 equal text, 0 no match; and the pattern's threshold text.
    static int conflictedType(const QString& pattern, const QString& value);
    static QString conflictedValue(const QString& pattern, const QString& value);

    // Every live control registered under the keyword, the reference control first.
    QList<OrvalPluginQORAUI*> controlsOf(const QString& keyword) const;

private:
    OrvalPluginQORAUI* referenceControl(const QString& keyword) const;
    void applyRulesAtRegistration(OrvalPluginQORAUI* control);
    QString localized(const QString& key) const;
    QString keywordName(const QString& keyword) const;
    QString valueText(const QString& keyword, int type, const QString& threshold) const;
    QString conflictedLines(const ConflictInfo& info) const;
    QString restoreLines(const ConflictInfo& info) const;
    // The old value of the reference control, or its default when none was recorded.
    static QString oldValueOf(OrvalPluginQORAUI* control);
    void applyRestores(const ConflictInfo& info, QStringList& restored, QStringList& notificationNames);
    void setValueOnAll(const QString& keyword, const QString& value);
    void postValueChangeFinished(const QString& keyword);

    QHash<QString, QList<QPointer<OrvalPluginQORAUI>>> mainKeywordAndControls;
    QString pdeResourcePath;
    std::optional<Platform::Bundle> m_resourceBundle;
    bool m_isCollectiveChange = false;
    std::function<bool()> m_initializedNetworkData;
    // The keywords whose pipeline is running, outermost first.
    QStringList m_activeChain;
    Platform::NotificationObserver m_observer;
};
