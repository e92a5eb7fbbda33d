/*
 * Runs the rules that tie option controls together when a value changes: which values conflict,
 * which controls are hidden or enabled, and which other values follow. Controls register under a
 * main keyword, several may share one, and the first live one is read on behalf of the keyword. A
 * notification named after a keyword starts its pipeline, which checks conflicts, applies enabling
 * and, for an accepted value, also hiding and cooperating values. It then posts the keywords it
 * touched so that their own pipelines run, while the chain of active keywords keeps such a cascade
 * from looping. A control's old value is what a refused change goes back to.
 */
#include "OptionControls/QORAMgr.h"

#include "Common/AppUtil.h"
#include "Common/NotifyUnit.h"
#include "OptionControls/OptionControlKeys.h"
#include "OptionControls/OrvalPluginQORAUI.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/Log.h"

#include <QDir>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace OptionControlKeys;
using Platform::PlistDict;
using Platform::PlistValue;

namespace {

// A rule value as an option value: booleans as "True" and "False".
QString optionValueOf(const PlistValue& value)
{
    // Rule dictionaries are looked up by text, so a boolean has to take the exact spelling that
    // the controls use as their value.
    if (value.isBool())
        return value.toBool() ? u"True"_s : u"False"_s;
    return value.toString();
}

bool isExplanationKey(const QString& key)
{
    return key == kTitle || key == kMessage;
}

// Overwrites only the parts that the dictionary holds. Called from the innermost level outwards,
// it lets an outer title or message replace an inner one, each independently of the other.
void takeExplanation(const PlistDict& from, ConflictInfo& info)
{
    if (const PlistValue* title = from.find(kTitle))
        info.title = title->toString();
    if (const PlistValue* message = from.find(kMessage))
        info.message = message->toString();
}

// Keeps the first position of a name, so a keyword touched by several rules is posted once.
void join(QStringList& names, const QString& keyword)
{
    if (!names.contains(keyword))
        names << keyword;
}

// Keeps a keyword on the active chain for the length of its pipeline.
class ChainEntry {
public:
    ChainEntry(QStringList& chain, const QString& keyword) : m_chain(chain) { m_chain << keyword; }
    // Removes the last name, which is its own because pipelines nest and unwind in reverse order.
    // This also happens when a rule throws, so the keyword does not stay blocked.
    ~ChainEntry() { m_chain.removeLast(); }
    ChainEntry(const ChainEntry&) = delete;
    ChainEntry& operator=(const ChainEntry&) = delete;

private:
    QStringList& m_chain;
};

// The rule entry of a control's rule dictionary for a value; empty without one.
PlistDict entryFor(const std::optional<PlistDict>& rules, const QString& value)
{
    return rules ? rules->value(value).toDict() : PlistDict();
}

// A rule that is not a boolean counts as false here, and the target is still told about it under
// the source's keyword.
void applyLogicalSumRule(const PlistValue& rule, const QString& sourceKeyword, OrvalPluginQORAUI& target)
{
    target.setEnabledPositively(rule.isBool() && rule.toBool(), sourceKeyword);
}

// A condition rule of the source's current value on one control of its target.
void applyConditionRule(const OrvalPluginQORAUI& source, const QString& sourceKeyword, const PlistValue& rule,
                        OrvalPluginQORAUI& target)
{
    // A dictionary rule reaches the target only while the source is enabled; a disabled source
    // just withdraws its consent. Rules that are neither dictionary nor boolean leave the target
    // as it is.
    if (rule.isDict()) {
        if (source.isEnabled()) {
            target.setEnabledFrom(true, sourceKeyword);
            target.setEnabledByDictionary(rule.toDict());
        } else {
            target.setEnabledFrom(false, sourceKeyword);
        }
    } else if (rule.isBool()) {
        // A true rule from a disabled source still enables the target if the source has its spread
        // value set; without that, true from a disabled source gives false.
        target.setEnabledFrom(rule.toBool() && (source.getSpreadValue() || source.isEnabled()), sourceKeyword);
    }
}

// Holds the flag up for one scope and drops it on every way out, exceptions included. It sets
// false rather than the earlier value.
class CollectiveChange {
public:
    explicit CollectiveChange(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CollectiveChange() { m_flag = false; }
    CollectiveChange(const CollectiveChange&) = delete;
    CollectiveChange& operator=(const CollectiveChange&) = delete;

private:
    bool& m_flag;
};

} // namespace

// The first entry for a keyword wins, and a later one with another type or threshold is ignored.
// The list keeps the order for the dialog lines, while the two dictionaries hold the details under
// the same keyword.
void ConflictInfo::addConflicted(const QString& keyword, int type, const QString& threshold)
{
    if (conflictedKeyList.contains(keyword))
        return;
    conflictedKeyList << keyword;
    conflictedTypeOthersDict.insert(keyword, type);
    conflictedValueOthersDict.insert(keyword, threshold);
}

// As with conflicts, the first restore value for a keyword stands, so two rules cannot write
// different values to the same target.
void ConflictInfo::addRestore(const QString& keyword, const QString& value)
{
    if (restoreKeyList.contains(keyword))
        return;
    restoreKeyList << keyword;
    restoreDict.insert(keyword, value);
}

void ConflictInfo::merge(const ConflictInfo& other)
{
    for (const QString& keyword : other.conflictedKeyList)
        addConflicted(keyword, other.conflictedTypeOthersDict.value(keyword),
                      other.conflictedValueOthersDict.value(keyword));
    for (const QString& keyword : other.restoreKeyList)
        addRestore(keyword, other.restoreDict.value(keyword));
}

QORAMgr::QORAMgr() = default;

QORAMgr::~QORAMgr()
{
    // The observers registered in addControl capture this object, so they must be gone before it
    // is.
    NotifyUnit::removeObserver(m_observer);
}

// ---- registry ----

void QORAMgr::addControl(OrvalPluginQORAUI* control)
{
    // A control without a main keyword is skipped together with its children.
    if (!control || control->mainKeyword().isEmpty())
        return;
    const QString keyword = control->mainKeyword();
    QList<QPointer<OrvalPluginQORAUI>>& controls = mainKeywordAndControls[keyword];
    // Registering the same control again does not duplicate it or rerun its rules, but its
    // children are still visited, so children added since then are picked up.
    if (!controls.contains(control)) {
        controls << control;
        applyRulesAtRegistration(control);
    }
    for (OrvalPluginQORAUI* child : control->childControls())
        addControl(child);
    // Removing the observer first leaves one per keyword however many controls share it; otherwise
    // one post would run the pipeline several times.
    NotifyUnit::removeObserver(m_observer, keyword);
    NotifyUnit::addObserver(
        m_observer, [this](const Platform::Notification& notification) { validateMainKeyword(notification); }, keyword);
}

void QORAMgr::setPdeResourcePath(const QString& folder)
{
    // The first folder that is not null stays for the life of the manager; later calls have no
    // effect.
    if (!pdeResourcePath.isNull())
        return;
    pdeResourcePath = folder;
    // The resources folder is <bundle>/Contents/Resources.
    m_resourceBundle.emplace(QDir::cleanPath(folder + u"/../.."_s));
}

void QORAMgr::setInitializedNetworkDataSource(std::function<bool()> source)
{
    m_initializedNetworkData = std::move(source);
}

QList<OrvalPluginQORAUI*> QORAMgr::controlsOf(const QString& keyword) const
{
    QList<OrvalPluginQORAUI*> live;
    // The pointers turn null when their control is destroyed, so dead entries are filtered here
    // instead of being removed from the registry.
    for (const QPointer<OrvalPluginQORAUI>& control : mainKeywordAndControls.value(keyword)) {
        if (control)
            live << control;
    }
    return live;
}

// When the first control is destroyed, the next live one takes over. The result is null for an
// unknown keyword or one with no live control, so callers have to check it.
OrvalPluginQORAUI* QORAMgr::referenceControl(const QString& keyword) const
{
    const QList<OrvalPluginQORAUI*> controls = controlsOf(keyword);
    return controls.isEmpty() ? nullptr : controls.first();
}

void QORAMgr::applyRulesAtRegistration(OrvalPluginQORAUI* control)
{
    // The hidden and enabled states follow the current values whatever the order in which the
    // panes register: a control takes what the registered controls' current values ask of its
    // keyword, and its own current value hides or shows the controls registered before it. Its
    // own conditions run when the host posts its keyword.
    const QString keyword = control->mainKeyword();
    // Rules are read through the reference control, so a further control of the same keyword has
    // nothing new to ask of the others. The null list means that nothing is collected for posting.
    if (referenceControl(keyword) == control)
        hideSetting(keyword, nullptr);
    for (auto it = mainKeywordAndControls.cbegin(); it != mainKeywordAndControls.cend(); ++it) {
        // The control's own keyword is left out, as are keywords with no live control.
        OrvalPluginQORAUI* source = it.key() == keyword ? nullptr : referenceControl(it.key());
        if (!source)
            continue;
        const QString value = source->getStringValue();
        const PlistDict hide = entryFor(source->getHideDictionary(), value);
        const PlistDict logicalSum = entryFor(source->getLogicalSumConditionDictionary(), value);
        const PlistDict condition = entryFor(source->getConditionDictionary(), value);
        if (const PlistValue* hidden = hide.find(keyword))
            control->setHidden(hidden->toBool());
        if (const PlistValue* rule = logicalSum.find(keyword))
            applyLogicalSumRule(*rule, it.key(), *control);
        if (const PlistValue* rule = condition.find(keyword))
            applyConditionRule(*source, it.key(), *rule, *control);
    }
}

PlistDict QORAMgr::getAllValueDictionary() const
{
    PlistDict values;
    for (auto it = mainKeywordAndControls.cbegin(); it != mainKeywordAndControls.cend(); ++it) {
        OrvalPluginQORAUI* control = referenceControl(it.key());
        if (!control)
            continue;
        // The unsport value takes precedence, and the ordinary value is used only when that one is
        // empty.
        QString value = control->getUnsportValue();
        if (value.isEmpty())
            value = control->getStringValue();
        // Turns a null string into an empty one, so that a registered keyword is present with a
        // text value.
        values.insert(it.key(), PlistValue(value.isEmpty() ? u""_s : value));
    }
    return values;
}

// A null result means that no control answers for the keyword, which differs from an empty value.
// The conflict searches rely on this to skip such keywords.
QString QORAMgr::getStringValue(const QString& keyword) const
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    return control ? control->getStringValue() : QString();
}

void QORAMgr::setStringValue(const QString& keyword, const QString& value)
{
    setValueOnAll(keyword, value);
}

void QORAMgr::setValueOnAll(const QString& keyword, const QString& value)
{
    for (OrvalPluginQORAUI* control : controlsOf(keyword))
        control->setStringValue(value);
}

void QORAMgr::updateOldValue(const QString& keyword)
{
    for (OrvalPluginQORAUI* control : controlsOf(keyword))
        control->updateOldValue();
}

// All values are written before any rule runs, so each pipeline sees the complete new set rather
// than a mix of old and new. Exceptions from the direct pipeline calls reach the caller, and the
// guard still clears the flag.
void QORAMgr::setSettings(const PlistDict& options)
{
    const CollectiveChange collective(m_isCollectiveChange);
    for (const auto& [keyword, value] : options)
        setStringValue(keyword, optionValueOf(value));
    for (const auto& [keyword, value] : options)
        _validateMainKeyword(keyword, QString());
}

// ---- pipeline ----

void QORAMgr::validateMainKeyword(const Platform::Notification& notification)
{
    // Controls post from their widgets' slots: nothing thrown by a rule goes past here.
    try {
        // Without a proposed value in the notification a null string is passed, and the pipeline
        // then works with what the control already holds.
        const PlistValue* proposed = notification.userInfo.find(kParamater);
        _validateMainKeyword(notification.name, proposed ? optionValueOf(*proposed) : QString());
    } catch (const Platform::Exception& exception) {
        ExceptionAlert(exception);
    } catch (const std::exception& exception) {
        Platform::Log::line(u"###Rule engine: %1"_s.arg(QString::fromLocal8Bit(exception.what())));
    }
}

// Runs one keyword through conflicts, conditions, hiding and cooperation, then posts the touched
// keywords. The order matters: a conflict check may put the old value back, and conditions must be
// worked out from the value that finally stands.
void QORAMgr::_validateMainKeyword(const QString& keyword, const QString& proposed)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    if (!control)
        return;
    // If A touches B and B touches A, the chain holds A and B when A comes round again, and the
    // second run of A ends here.
    if (m_activeChain.contains(keyword)) {
        Platform::Log::line(u"###Rule engine: %1 leads back to itself (%2); the cascade stops there"_s.arg(
            keyword, m_activeChain.join(u" > "_s)));
        return;
    }
    // Stays alive until the function returns, so the keyword is still on the chain while the
    // touched names are posted below.
    const ChainEntry entry(m_activeChain, keyword);
    // Tests for null and not for empty, because an empty string is a value that can be proposed.
    if (!proposed.isNull())
        control->setStringValue(proposed);
    QStringList names;
    bool accepted = false;
    if (!validateUnrestorableConflict(keyword, names)) {
        // Reached when the value is unchanged or has just been put back. Conditions still run,
        // since the enabled state may have changed even though the value did not.
        conditionSetting(keyword, names);
    } else {
        accepted = validateAfterChange(keyword, names);
        conditionSetting(keyword, names);
        if (accepted) {
            hideSetting(keyword, &names);
            cooperate(keyword, names);
            // Comes last and only after acceptance: until then the old value is needed for a
            // revert. Afterwards, another run with the same value counts as unchanged.
            updateOldValue(keyword);
        }
    }
    // Posted only after this keyword's own rules are done, so the pipelines of the others start
    // from settled values.
    for (const QString& name : std::as_const(names))
        NotifyUnit::postNotificationName(name);
    if (accepted)
        postValueChangeFinished(keyword);
}

// Posts under a name built from the keyword, not the keyword itself, so it does not start the
// pipeline again. The collective flag travels as "True" or "False" text.
void QORAMgr::postValueChangeFinished(const QString& keyword)
{
    NotifyUnit::postNotificationName(
        Platform::cocoaFormat(kValueChangFinishedFormat, keyword),
        PlistDict{{kIsCollectiveChange, PlistValue(m_isCollectiveChange ? u"True"_s : u"False"_s)}});
}

void QORAMgr::hideSetting(const QString& keyword, QStringList* notificationNames)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    if (!control)
        return;
    for (const auto& [target, hidden] : entryFor(control->getHideDictionary(), control->getStringValue())) {
        // Applies to each live control of the target keyword, while the rule itself comes from the
        // reference control of the source.
        for (OrvalPluginQORAUI* other : controlsOf(target))
            other->setHidden(hidden.toBool());
        if (notificationNames)
            join(*notificationNames, target);
    }
}

// Applies the enabling rules for the current value and collects the targets whose own pipelines
// should run. Logical sum targets are collected in any case, condition targets only while the
// source is enabled.
void QORAMgr::conditionSetting(const QString& keyword, QStringList& notificationNames)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    if (!control)
        return;
    const QString value = control->getStringValue();
    for (const auto& [target, rule] : entryFor(control->getLogicalSumConditionDictionary(), value)) {
        for (OrvalPluginQORAUI* other : controlsOf(target))
            applyLogicalSumRule(rule, keyword, *other);
        join(notificationNames, target);
    }
    const std::optional<PlistDict>& condition = control->getConditionDictionary();
    if (!condition)
        return;
    const PlistDict entry = entryFor(condition, value);
    for (const auto& [target, rule] : entry) {
        for (OrvalPluginQORAUI* other : controlsOf(target))
            applyConditionRule(*control, keyword, rule, *other);
    }
    // Has to follow the condition loop, because it re-enables a control that the loop may just
    // have disabled.
    if (keyword == kSpTonerGlossEmphasis && !control->isEnabled() && getStringValue(kUseSpToner) == u"True"_s) {
        const QString mode = getStringValue(kSpTonerUseMode);
        OrvalPluginQORAUI* front = referenceControl(kSpTonerSpecifyColorFront);
        if (front && (mode == u"All"_s || mode == u"SpFront"_s))
            front->setEnabled(true);
    }
    if (control->isEnabled()) {
        for (const auto& [target, rule] : entry)
            join(notificationNames, target);
    }
}

// Writes the values that go with the current one. The targets are not validated here; that happens
// once the caller posts the collected names.
void QORAMgr::cooperate(const QString& keyword, QStringList& notificationNames)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    if (!control || !control->getCooperationDictionary())
        return;
    const PlistValue entry = control->getCooperationDictionary()->value(control->getStringValue());
    for (const auto& [target, value] : entry.toDict()) {
        setValueOnAll(target, optionValueOf(value));
        join(notificationNames, target);
    }
}

// ---- conflict rules ----

int QORAMgr::conflictedType(const QString& pattern, const QString& value)
{
    // Asking with kPatternAll matches only a rule written for kPatternAll, so "any change" rules
    // can be looked up apart from those for a particular value.
    if (value == kPatternAll)
        return pattern == kPatternAll ? 3 : 0;
    if (pattern.startsWith(kPatternLess))
        return PlistValue(value).toDouble() < PlistValue(pattern.mid(kPatternLess.size())).toDouble() ? 1 : 0;
    if (pattern.startsWith(kPatternGreater))
        return PlistValue(value).toDouble() > PlistValue(pattern.mid(kPatternGreater.size())).toDouble() ? 2 : 0;
    return pattern == value ? 3 : 0;
}

// Gives the threshold text for types 1 and 2, such as 10 in the example above, and an empty string
// for no match or an exact one.
QString QORAMgr::conflictedValue(const QString& pattern, const QString& value)
{
    switch (conflictedType(pattern, value)) {
    case 1:
        return pattern.mid(kPatternLess.size());
    case 2:
        return pattern.mid(kPatternGreater.size());
    default:
        return u""_s;
    }
}

std::optional<ConflictInfo> QORAMgr::conflictInfo(const QString& keyword, const QString& value) const
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    if (!control || !control->getConflictDictionary())
        return std::nullopt;
    // The first matching pattern whose tree also holds gives the answer. A matching pattern whose
    // tree does not hold leaves the search going.
    for (const auto& [pattern, tree] : *control->getConflictDictionary()) {
        const int type = conflictedType(pattern, value);
        if (type == 0 || !tree.isDict())
            continue;
        if (std::optional<ConflictInfo> info = findConflictInfo(tree.toDict(), type, conflictedValue(pattern, value)))
            return info;
    }
    return std::nullopt;
}

// Walks a tree that alternates between other keywords and value patterns. Nested levels must all
// match, while siblings are independent and their results merge. If A=1 leads to B=2 with a
// restore of 0, both must hold; the result then lists B before A as conflicted and restores B to
// 0. With B=3 there is no result.
std::optional<ConflictInfo> QORAMgr::findConflictInfo(const PlistDict& tree, int conflictedTypeSelf,
                                                      const QString& conflictedValueSelf) const
{
    std::optional<ConflictInfo> answer;
    const auto newAnswer = [&] {
        ConflictInfo info;
        info.conflictedTypeSelf = conflictedTypeSelf;
        info.conflictedValueSelf = conflictedValueSelf;
        return info;
    };
    for (const auto& [other, branch] : tree) {
        const QString value = getStringValue(other);
        if (value.isNull() || !branch.isDict())
            continue;
        for (const auto& [pattern, node] : branch.toDict()) {
            const int type = conflictedType(pattern, value);
            if (type == 0)
                continue;
            const PlistDict& rule = node.toDict();
            if (const PlistValue* restore = rule.find(kRestore)) {
                if (!answer)
                    answer = newAnswer();
                // A dictionary names its own targets, whereas a plain value is meant for the
                // keyword whose pattern has just matched.
                if (restore->isDict()) {
                    for (const auto& [target, restoreValue] : restore->toDict())
                        answer->addRestore(target, optionValueOf(restoreValue));
                } else {
                    answer->addRestore(other, optionValueOf(*restore));
                }
            } else {
                const std::optional<ConflictInfo> nested =
                    findConflictInfo(rule, conflictedTypeSelf, conflictedValueSelf);
                // A deeper condition does not hold, so this branch adds nothing, and its remaining
                // patterns are not tried.
                if (!nested)
                    break;
                if (!answer)
                    answer = nested;
                else
                    answer->merge(*nested);
            }
            // The answer exists on both paths that lead here. Adding this level after the nested
            // one puts the inner keywords first in the dialog.
            answer->addConflicted(other, type, conflictedValue(pattern, value));
            break;
        }
    }
    return answer;
}

// Walks the same kind of tree as findConflictInfo, but returns the first complete path instead of
// merging siblings, as there is nothing to restore. Title and message keys may stand at any level
// and are not treated as keywords or patterns.
std::optional<ConflictInfo> QORAMgr::findUnrestorableConflictInfo(const PlistDict& tree, int conflictedTypeSelf,
                                                                  const QString& conflictedValueSelf) const
{
    // Without a source, or while it answers false, these rules do not apply at all.
    if (!m_initializedNetworkData || !m_initializedNetworkData())
        return std::nullopt;
    for (const auto& [other, branch] : tree) {
        const QString value = getStringValue(other);
        if (isExplanationKey(other) || value.isNull() || !branch.isDict())
            continue;
        for (const auto& [pattern, node] : branch.toDict()) {
            const int type = isExplanationKey(pattern) ? 0 : conflictedType(pattern, value);
            if (type == 0)
                continue;
            const PlistDict& rule = node.toDict();
            // A path ends where only title or message remain. An empty rule also qualifies, since
            // all_of is true for an empty range.
            const bool terminal = std::all_of(rule.begin(), rule.end(),
                                              [](const PlistDict::Entry& e) { return isExplanationKey(e.first); });
            std::optional<ConflictInfo> answer;
            if (terminal) {
                answer = ConflictInfo{};
                answer->conflictedTypeSelf = conflictedTypeSelf;
                answer->conflictedValueSelf = conflictedValueSelf;
                takeExplanation(rule, *answer);
            } else {
                answer = findUnrestorableConflictInfo(rule, conflictedTypeSelf, conflictedValueSelf);
                if (!answer)
                    break;
            }
            // Runs after the nested call has filled in its texts, so those of the outer levels
            // replace them.
            takeExplanation(branch.toDict(), *answer);
            takeExplanation(tree, *answer);
            answer->addConflicted(other, type, conflictedValue(pattern, value));
            return answer;
        }
    }
    return std::nullopt;
}

QString QORAMgr::oldValueOf(OrvalPluginQORAUI* control)
{
    // Only a null old value falls back to the default; an empty one is kept as a real value.
    const QString old = control->getOldValue();
    return old.isNull() ? control->getDefault() : old;
}

// Returns true if the pipeline may go on, and false if the value is unchanged or was put back
// after an alert. The user gets no choice here, because these rules offer no values that would
// resolve the conflict.
bool QORAMgr::validateUnrestorableConflict(const QString& keyword, QStringList&)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    const QString current = control ? control->getStringValue() : QString();
    if (current.isNull())
        return true;
    const QString old = oldValueOf(control);
    if (current == old)
        return false;
    const std::optional<PlistDict>& rules = control->getUnrestorableConflictDictionary();
    if (!rules)
        return true;
    std::optional<ConflictInfo> info;
    for (const auto& [pattern, tree] : *rules) {
        const int type = isExplanationKey(pattern) ? 0 : conflictedType(pattern, current);
        if (type == 0 || !tree.isDict())
            continue;
        info = findUnrestorableConflictInfo(tree.toDict(), type, conflictedValue(pattern, current));
        if (info) {
            // The root's texts are taken last and so override those found deeper in the tree.
            takeExplanation(*rules, *info);
            break;
        }
    }
    if (!info)
        return true;
    const QString own = Platform::cocoaFormat(kTextKeywordLine, keywordName(keyword),
                                              valueText(keyword, info->conflictedTypeSelf, info->conflictedValueSelf));
    QString text = info->title
                       ? localized(*info->title) + u'\r' + own
                       : Platform::cocoaFormat(localized(kTextCannotSetAtSameTime), keywordName(keyword),
                                               valueText(keyword, info->conflictedTypeSelf, info->conflictedValueSelf));
    text += conflictedLines(*info) + u'\r';
    if (info->message)
        text += localized(*info->message);
    else
        text += localized(kTextRevertSelection) + u'\r' +
                Platform::cocoaFormat(kTextKeywordLine, keywordName(keyword), localized(control->getOptionText(old)));
    // The text must be complete before the value is put back, because valueText reads the option
    // currently selected in the control. The null second title leaves a single button, so the
    // result does not matter.
    _alertDialogMessage(text, localized(kButtonOK), QString());
    setValueOnAll(keyword, old);
    return false;
}

// Returns false for an unchanged or refused value. On consent it applies the restores and adds the
// changed keywords to the list, and the pipeline posts them later.
bool QORAMgr::validateAfterChange(const QString& keyword, QStringList& notificationNames)
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    const QString current = control ? control->getStringValue() : QString();
    if (current.isNull())
        return true;
    const QString old = oldValueOf(control);
    if (current == old)
        return false;
    // Rules against any change come first and have their own wording. They are left out during a
    // collective change, where conflicts of the particular value are still checked.
    std::optional<ConflictInfo> info = m_isCollectiveChange ? std::nullopt : conflictInfo(keyword, kPatternAll);
    const bool anyChange = info.has_value();
    if (!info)
        info = conflictInfo(keyword, current);
    if (!info)
        return true;
    QString text;
    if (anyChange) {
        text = Platform::cocoaFormat(localized(kTextChangeInOrderToChange), keywordName(keyword));
    } else {
        text = Platform::cocoaFormat(localized(kTextCannotSetAtSameTime), keywordName(keyword),
                                     valueText(keyword, info->conflictedTypeSelf, info->conflictedValueSelf)) +
               conflictedLines(*info) + localized(kTextChangeToEnableSelection);
    }
    text += restoreLines(*info);
    // Any answer other than the first button counts as a refusal and brings the old value back.
    if (_alertDialogMessage(text, localized(kButtonYes), localized(kButtonNo)) != Platform::NSAlertFirstButtonReturn) {
        setValueOnAll(keyword, old);
        return false;
    }
    applyRestores(*info, notificationNames, notificationNames);
    return true;
}

// Asks about a value that has not been set and does not set it. True means that the caller may go
// ahead, either without a conflict or after the user agreed to the restores.
bool QORAMgr::validateBeforeChange(const QString& keyword, const QString& valueIf, const QString& name)
{
    const std::optional<ConflictInfo> info = conflictInfo(keyword, valueIf);
    if (!info)
        return true;
    const QString shownName = name.isNull() ? keywordName(keyword) : localized(name);
    const QString text = Platform::cocoaFormat(localized(kTextCannotBeSetWhen), shownName) + conflictedLines(*info) +
                         localized(kTextChangeToFollowing) + restoreLines(*info);
    if (_alertDialogMessage(text, localized(kButtonYes), localized(kButtonNo)) != Platform::NSAlertFirstButtonReturn)
        return false;
    QStringList touched;
    applyRestores(*info, touched, touched);
    // No pipeline surrounds this call, so the changed keywords are posted here and not handed to a
    // caller.
    for (const QString& touchedKeyword : std::as_const(touched))
        NotifyUnit::postNotificationName(touchedKeyword);
    return true;
}

// Sets the value without asking and resolves conflicts on the way. Returns the restored keywords,
// or nothing if there was no conflict or no control is registered; in the latter case nothing is
// written. Cooperating keywords are not reported, and no notification is posted.
std::optional<QStringList> QORAMgr::setStringValueWithRestoreConfliction(const QString& keyword, const QString& value)
{
    if (mainKeywordAndControls.isEmpty())
        return std::nullopt;
    const std::optional<ConflictInfo> info = conflictInfo(keyword, value);
    QStringList restored;
    if (info) {
        QStringList cooperated;
        applyRestores(*info, restored, cooperated);
    }
    setValueOnAll(keyword, value);
    return info ? std::optional(restored) : std::nullopt;
}

void QORAMgr::applyRestores(const ConflictInfo& info, QStringList& restored, QStringList& notificationNames)
{
    for (const QString& target : info.restoreKeyList) {
        // The value has to be written first, because cooperate looks up its rule by the target's
        // current value.
        setValueOnAll(target, info.restoreDict.value(target));
        join(restored, target);
        cooperate(target, notificationNames);
    }
}

int QORAMgr::_alertDialogMessage(const QString& text, const QString& button1, const QString& button2) const
{
    Platform::Alert alert;
    alert.setMessageText(text);
    alert.addButtonWithTitle(button1);
    // Null means a single button, so callers pass QString() and not an empty text.
    if (!button2.isNull())
        alert.addButtonWithTitle(button2);
    return alert.runModal();
}

// ---- dialog texts ----

QString QORAMgr::localized(const QString& key) const
{
    // Until a resource path has been set, the key itself serves as the text.
    return m_resourceBundle ? m_resourceBundle->localizedString(key, kUITable) : key;
}

QString QORAMgr::keywordName(const QString& keyword) const
{
    OrvalPluginQORAUI* control = referenceControl(keyword);
    return localized(control ? control->mainKeywordText() : keyword);
}

// Describes a threshold match by its limit, so a value below 10 is shown through the "less than"
// text with 10. Other types show the option currently selected, which makes the result depend on
// when it is called.
QString QORAMgr::valueText(const QString& keyword, int type, const QString& threshold) const
{
    if (type == 1)
        return Platform::cocoaFormat(localized(kTextLessThan), threshold);
    if (type == 2)
        return Platform::cocoaFormat(localized(kTextMoreThan), threshold);
    OrvalPluginQORAUI* control = referenceControl(keyword);
    return localized(control ? control->getSelectedOptionText() : QString());
}

QString QORAMgr::conflictedLines(const ConflictInfo& info) const
{
    QString lines;
    for (const QString& other : info.conflictedKeyList) {
        OrvalPluginQORAUI* control = referenceControl(other);
        lines += Platform::cocoaFormat(
            kTextKeywordLine, control ? control->mainKeywordText() : other,
            valueText(other, info.conflictedTypeOthersDict.value(other), info.conflictedValueOthersDict.value(other)));
    }
    return lines;
}

QString QORAMgr::restoreLines(const ConflictInfo& info) const
{
    QString lines;
    for (const QString& target : info.restoreKeyList) {
        OrvalPluginQORAUI* control = referenceControl(target);
        // Shows the value about to be written, not the current one, using the control's option
        // text where a control exists and the raw value otherwise.
        const QString value = info.restoreDict.value(target);
        lines += Platform::cocoaFormat(kTextKeywordLine, control ? control->mainKeywordText() : target,
                                       localized(control ? control->getOptionText(value) : value));
    }
    return lines;
}
