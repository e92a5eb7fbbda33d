/*
 * Turns a property list into one pane description per role, checking entries as it reads them.
 * fromPlist walks the roles, and paneOf builds each pane and calls itself for nested tabs. The
 * helpers for profiles, plain controls and device lists log an entry of the wrong form and answer
 * nullopt, so that entry is dropped while the pane around it keeps the rest. The finished panes
 * are then looked up by role through pane().
 */
#include "GenericPaneLayout.h"

#include "Platform/Log.h"
#include "Platform/PropertyList.h"

using namespace Qt::StringLiterals;
using Platform::PlistValue;

namespace {

void logBad(const QString& what)
{
    Platform::Log::line(u"# Pane layout: %1"_s.arg(what));
}

// Built once on first use and then shared, so the reference stays valid for callers.
const QHash<QString, GenericPaneLayout::PlainControl::Kind>& kindNames()
{
    using Kind = GenericPaneLayout::PlainControl::Kind;
    static const QHash<QString, Kind> names{{u"popup"_s, Kind::Popup},
                                            {u"slider"_s, Kind::Slider},
                                            {u"checkbox"_s, Kind::Checkbox},
                                            {u"radioMatrix"_s, Kind::RadioMatrix},
                                            {u"secureField"_s, Kind::SecureField},
                                            {u"textField"_s, Kind::TextField}};
    return names;
}

std::optional<GenericPaneLayout::Profile> profileOf(const QString& role, const PlistValue& value)
{
    // The lookups run before isDict() is tested below, so they rely on toDict() answering for a
    // value of another type as well.
    const PlistValue pattern = value.toDict().value(u"fmtOptionKeywod"_s);
    const PlistValue highest = value.toDict().value(u"profileNo_Max"_s);
    const PlistValue leftValue = value.toDict().value(u"fmtProfileLeftValue"_s);
    // All three keys are required, and the highest number has to be an integer: the string "12" is
    // refused.
    if (!value.isDict() || !pattern.isString() || !highest.isInteger() || !leftValue.isString()) {
        logBad(u"role \"%1\" has a profile entry of the wrong form"_s.arg(role));
        return std::nullopt;
    }
    // The braces fill the members in declaration order. The pattern and the key format are both
    // strings, so swapping those members in the struct would still compile and mix them up.
    return GenericPaneLayout::Profile{pattern.toString(), highest.toInt(), leftValue.toString()};
}

std::optional<GenericPaneLayout::PlainControl> plainControlOf(const QString& role, const PlistValue& value)
{
    const Platform::PlistDict& entry = value.toDict();
    const PlistValue kind = entry.value(u"kind"_s);
    const PlistValue keyword = entry.value(u"mainKeyword"_s);
    // Kind names match by exact case, so "Popup" is refused where "popup" is accepted. Without a
    // keyword the host could not bind the control, so it is dropped as a whole.
    if (!value.isDict() || !kindNames().contains(kind.toString()) || !keyword.isString()) {
        logBad(u"role \"%1\" has a plain control of the wrong form"_s.arg(role));
        return std::nullopt;
    }
    GenericPaneLayout::PlainControl control;
    control.kind = kindNames().value(kind.toString());
    control.mainKeyword = keyword.toString();
    if (const PlistValue title = entry.value(u"title"_s); title.isString())
        control.title = title.toString();
    const bool popup = control.kind == GenericPaneLayout::PlainControl::Kind::Popup;
    // A server list counts only for a popup. The same "JobFolderList" on a slider is logged as
    // unknown, but the control itself is kept.
    if (const PlistValue list = entry.value(u"serverList"_s); !list.isNull()) {
        control.jobFolderList = popup && list == PlistValue(u"JobFolderList"_s);
        if (!control.jobFolderList)
            logBad(u"role \"%1\" names an unknown server list"_s.arg(role));
    }
    // A malformed profile costs the popup only its profile, not its place in the pane. On other
    // kinds the key is ignored without a log line.
    if (const PlistValue profile = entry.value(u"profile"_s); popup && !profile.isNull())
        control.profile = profileOf(role, profile);
    return control;
}

const QHash<QString, GenericPaneLayout::DeviceList::Kind>& deviceListNames()
{
    using Kind = GenericPaneLayout::DeviceList::Kind;
    static const QHash<QString, Kind> names{{u"InputSlot"_s, Kind::InputSlot}, {u"OutputTray"_s, Kind::OutputTray},
                                            {u"Staple"_s, Kind::Staple},       {u"Punch"_s, Kind::Punch},
                                            {u"Fold"_s, Kind::Fold},           {u"Crease"_s, Kind::Crease}};
    return names;
}

// The identifiers of a list of strings; nullopt when it is there in another form.
std::optional<QStringList> identifiersOf(const PlistValue& value)
{
    QStringList identifiers;
    // A missing list is a valid empty one, which the caller has to tell apart from nullopt.
    if (value.isNull())
        return identifiers;
    if (!value.isArray())
        return std::nullopt;
    for (const PlistValue& identifier : value.toArray()) {
        // One entry that is no string refuses the whole list, and deviceListOf then drops the
        // control's device list with it.
        if (!identifier.isString())
            return std::nullopt;
        identifiers << identifier.toString();
    }
    return identifiers;
}

std::optional<GenericPaneLayout::DeviceList> deviceListOf(const QString& role, const QString& control,
                                                          const PlistValue& value)
{
    const Platform::PlistDict& entry = value.toDict();
    const PlistValue list = entry.value(u"list"_s);
    const PlistValue isInputSlot = entry.value(u"isInputSlot"_s);
    const PlistValue hasTrayInterposer = entry.value(u"hasTrayInterposer"_s);
    const std::optional<QStringList> preKey = identifiersOf(entry.value(u"preKey"_s));
    const std::optional<QStringList> suffKey = identifiersOf(entry.value(u"suffKey"_s));
    if (!value.isDict() || !deviceListNames().contains(list.toString()) ||
        !(isInputSlot.isNull() || isInputSlot.isBool()) ||
        !(hasTrayInterposer.isNull() || hasTrayInterposer.isBool()) || !preKey || !suffKey) {
        logBad(u"role \"%1\" has a device list of the wrong form for \"%2\""_s.arg(role, control));
        return std::nullopt;
    }
    // The two flags stand next to each other and are filled by position, so the order here has to
    // follow the members of DeviceList.
    return GenericPaneLayout::DeviceList{deviceListNames().value(list.toString()), isInputSlot.toBool(),
                                         hasTrayInterposer.toBool(), *preKey, *suffKey};
}

// A pane or nested tab; a missing "panelName" takes the fallback.
GenericPaneLayout::Pane paneOf(const QString& role, const Platform::PlistDict& entry, const QString& fallbackName,
                               int depth)
{
    GenericPaneLayout::Pane pane;
    const PlistValue name = entry.value(u"panelName"_s);
    // The fallback is the role name for a top-level pane and an empty string for a tab.
    pane.panelName = name.isString() ? name.toString() : fallbackName;
    // The value is held in a local because, before C++23, a range-for does not keep a temporary
    // from entry.value() alive while its array is walked. The same holds for the lists below.
    const PlistValue controls = entry.value(u"controls"_s);
    for (const PlistValue& control : controls.toArray()) {
        if (control.isString())
            pane.controls << control.toString();
        else
            logBad(u"role \"%1\" names a control that is no string"_s.arg(role));
    }
    const PlistValue plainControls = entry.value(u"plainControls"_s);
    for (const PlistValue& control : plainControls.toArray()) {
        if (const std::optional<GenericPaneLayout::PlainControl> plain = plainControlOf(role, control))
            pane.plainControls << *plain;
    }
    const PlistValue deviceLists = entry.value(u"deviceLists"_s);
    if (!deviceLists.isNull() && !deviceLists.isDict())
        logBad(u"role \"%1\" has device lists that are no dictionary"_s.arg(role));
    for (const auto& [control, list] : deviceLists.toDict()) {
        if (const std::optional<GenericPaneLayout::DeviceList> deviceList = deviceListOf(role, control, list))
            pane.deviceLists.insert(control, *deviceList);
    }
    if (const PlistValue identifier = entry.value(u"identifier"_s); identifier.isString())
        pane.identifier = identifier.toString();
    // Comparing with false, not reading a boolean, keeps the default of true when the key is
    // missing.
    pane.tabsInTree = entry.value(u"tabsInTree"_s) != PlistValue(false);
    const PlistValue tabs = entry.value(u"tabs"_s);
    // A role's pane has depth 0, so tabs are read at depths 1 to 8. A pane at depth 8 that has
    // tabs itself is kept without them, which bounds the recursion here and in the view built from
    // the result.
    if (!tabs.isNull() && depth >= GenericPaneLayout::kMaxTabDepth) {
        logBad(u"role \"%1\" nests tabs too deeply"_s.arg(role));
        return pane;
    }
    for (const PlistValue& tab : tabs.toArray()) {
        if (tab.isDict())
            pane.tabs.push_back(paneOf(role, tab.toDict(), QString(), depth + 1));
        else
            logBad(u"role \"%1\" has a tab that is no dictionary"_s.arg(role));
    }
    return pane;
}

} // namespace

GenericPaneLayout GenericPaneLayout::fromPlist(const PlistValue& value)
{
    GenericPaneLayout layout;
    // A top level of another type gives a layout without panes, so a lookup finds nothing for any
    // role.
    if (!value.isDict()) {
        logBad(u"the top level is no dictionary"_s);
        return layout;
    }
    for (const auto& [role, entry] : value.toDict()) {
        if (!entry.isDict()) {
            logBad(u"role \"%1\" is no dictionary"_s.arg(role));
            continue;
        }
        // The role is passed twice: once for the log lines and once as the label when the entry
        // has no "panelName".
        layout.m_panes.insert(role, paneOf(role, entry.toDict(), role, 0));
    }
    return layout;
}

std::optional<GenericPaneLayout> GenericPaneLayout::readFile(const QString& path)
{
    // The size limit handed to the reader is 256 * 1024 = 262144 bytes. A file that parses but has
    // the wrong shape still gives a layout, so callers must also check the result of pane().
    const std::optional<PlistValue> value = Platform::PropertyList::readFile(path, kMaxFileBytes);
    if (!value)
        return std::nullopt;
    return fromPlist(*value);
}

const GenericPaneLayout::Pane* GenericPaneLayout::pane(const QString& roleName) const
{
    // Only a null name selects "Default"; an empty but non-null name is looked up as it stands,
    // and an unknown role does not fall back. The pointer leads into m_panes, so a caller that
    // outlives the layout has to copy the pane.
    const auto found = m_panes.constFind(roleName.isNull() ? kDefaultRole : roleName);
    return found == m_panes.cend() ? nullptr : &found.value();
}
