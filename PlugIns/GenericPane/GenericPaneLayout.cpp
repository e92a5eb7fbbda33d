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

} // namespace

GenericPaneLayout GenericPaneLayout::fromPlist(const PlistValue& value)
{
    GenericPaneLayout layout;
    if (!value.isDict()) {
        logBad(u"the top level is no dictionary"_s);
        return layout;
    }
    for (const auto& [role, entry] : value.toDict()) {
        if (!entry.isDict()) {
            logBad(u"role \"%1\" is no dictionary"_s.arg(role));
            continue;
        }
        Pane pane;
        const PlistValue name = entry.toDict().value(u"panelName"_s);
        pane.panelName = name.isString() ? name.toString() : role;
        const PlistValue controls = entry.toDict().value(u"controls"_s);
        for (const PlistValue& control : controls.toArray()) {
            if (control.isString())
                pane.controls << control.toString();
            else
                logBad(u"role \"%1\" names a control that is no string"_s.arg(role));
        }
        layout.m_panes.insert(role, pane);
    }
    return layout;
}

std::optional<GenericPaneLayout> GenericPaneLayout::readFile(const QString& path)
{
    const std::optional<PlistValue> value = Platform::PropertyList::readFile(path, kMaxFileBytes);
    if (!value)
        return std::nullopt;
    return fromPlist(*value);
}

const GenericPaneLayout::Pane* GenericPaneLayout::pane(const QString& roleName) const
{
    const auto found = m_panes.constFind(roleName.isNull() ? kDefaultRole : roleName);
    return found == m_panes.cend() ? nullptr : &found.value();
}
