// The control's child controls: laid out in rows and columns below it from the UI description,
// its height in that layout, and the child of a keyword.
#include "OptionControls/OrvalPluginQORAUI.h"

#include "OptionControls/OrvalPluginQORAUI+Private.h"

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// Each child is built from its own entry in the UI description, with this control as its parent.
// Frames are computed with y counting upwards from the bottom, so H is the top edge and rows move
// down as offset grows.
void OrvalPluginQORAUI::buildChildControls(double W, double H, const QString& paneName)
{
    const ControlDescription& d = control_dictionary;
    // Where the decimal comma is in use, the alternative list replaces the normal one, provided it
    // has entries.
    const QStringList names = decimalComma() && !d.otherControlsWW.isEmpty() ? d.otherControlsWW : d.otherControls;
    if (names.isEmpty())
        return;
    const QString path = getUIFilePath();
    const std::optional<UIDescription> ui = path.isEmpty() ? std::nullopt : UIDescription::readFile(path);
    child_controls.clear();
    if (!ui)
        return;
    // A name without an entry is laid out with an empty description, so the loop's indexes stay in
    // step with the names. It is static because the lambda returns a reference to it.
    static const ControlDescription missing;
    const auto entryOf = [&](qsizetype i) -> const ControlDescription& {
        const ControlDescription* entry = ui->control(names.at(i));
        return entry ? *entry : missing;
    };
    // The distance from H down to the bottom of a child's 72-high frame. With H 200 the first
    // frame starts at y 128 and its top is at 200, before this control's own height is added.
    double offset = 72;
    double shift = 0;
    qsizetype columns = 1;
    qsizetype column = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const ControlDescription& entry = entryOf(i);
        // Once a paragraph entry is met, the shift holds for the children after it too. It raises
        // the bottom edge by 18 and shortens the frame by 18, so the top edge does not move.
        if (entry.flag(entry.isParagraph))
            shift = 18;
        // A child flagged holizontally shares the row of the one before it. For A, B, C, D with B
        // and C flagged, A is placed at column 0 while columns is 1. At B the run of two gives 3
        // columns, so B starts at W/3 and C at 2W/3; then the counters reset and D starts a new
        // row.
        if (columns == 1) {
            qsizetype following = 0;
            while (i + following < names.size() && entryOf(i + following).flag(entryOf(i + following).holizontally))
                ++following;
            columns = 1 + following;
        }
        if (columns >= 2)
            ++column;
        // Makes room for this control's own widgets above the first child.
        if (i == 0 && columns == 1)
            offset += getControlHeight();
        const QRectF frame{double(column) * W / double(columns) + 8 * double(entry.indentCount.value_or(0)),
                           H - offset + shift, W, 72 - shift};
        auto* child = new OrvalPluginQORAUI(frame, m_frame ? m_frame->height() : height(), this);
        if (m_bundle)
            child->setControlDictionaryPluginBundle(entry, *m_bundle);
        else
            child->setControlDictionary(entry);
        child->updateControl(paneName);
        if (columns >= 2 && column + 1 >= columns) {
            columns = 1;
            column = 0;
        }
        // The offset moves on only when the next child starts a new row, so a row is as high as
        // its last child. A slider gets one extra row.
        if (i + 1 < names.size() && !entryOf(i + 1).flag(entryOf(i + 1).holizontally))
            offset += child->getControlHeight() + (entry.kind == ControlKind::Slider ? kRow : 0);
        child_controls << child;
    }
}

QString OrvalPluginQORAUI::getUIFilePath() const
{
    return m_bundle ? UIDescription::filePathForBundle(*m_bundle) : QString();
}

// The height the layout reserves for the control, 0 for kinds without a rule here. Three radio
// choices with a title give 20 * 3 + 24 = 84; two blank lines would add 48 more.
double OrvalPluginQORAUI::getControlHeight() const
{
    const ControlDescription& d = control_dictionary;
    // Needs isGroupMain to be present and false, together with a group title; an absent flag does
    // not count as false.
    const bool grouped = d.isGroupMain && !*d.isGroupMain && d.groupTitle;
    const bool hasTitle = d.text && !d.text->isEmpty();
    double height = 0;
    if (d.controlType == u"CheckBox"_s)
        height = kRow * line_count + (grouped ? kRow : 0);
    else if (startsWithTextField(d.controlType))
        height = (grouped ? 48 : kRow) + (hasTitle ? kRow : 0);
    else if (d.kind == ControlKind::PopupButton || d.kind == ControlKind::Slider)
        height = hasTitle ? 48 : kRow;
    else if (isRadio(d.kind))
        height = 20 * double(d.choiceCount()) + (hasTitle ? kRow : 0);
    else if (d.kind == ControlKind::DatePicker)
        height = hasTitle ? 203 : 179;
    // Blank lines are added only to a control that has a height, so one without a rule still takes
    // no space.
    if (height != 0 && d.blankLineCount.value_or(0) != 0)
        height += kRow * double(*d.blankLineCount);
    return height;
}

// ---- identity and rules ----

QList<OrvalPluginQORAUI*> OrvalPluginQORAUI::childControls() const
{
    QList<OrvalPluginQORAUI*> children;
    // The guarded pointers turn null when a child widget is destroyed, so those entries are
    // skipped here and callers get live children only.
    for (const QPointer<OrvalPluginQORAUI>& child : child_controls) {
        if (child)
            children << child;
    }
    return children;
}

OrvalPluginQORAUI* OrvalPluginQORAUI::getChildQORAUI(const QString& keyword) const
{
    for (OrvalPluginQORAUI* child : childControls()) {
        if (child->mainKeyword() == keyword)
            return child;
    }
    return nullptr;
}

QString OrvalPluginQORAUI::getMainKeywordType(const UIDescription& description, const QString& controlName)
{
    const ControlDescription* entry = description.control(controlName);
    // Two choices alone are not enough: a default, if given, has to be "True" or "False". A
    // two-way choice between other values is reported as unknown.
    if (entry && entry->choiceCount() == 2 &&
        (!entry->defchoice || *entry->defchoice == u"True"_s || *entry->defchoice == u"False"_s))
        return u"checkbox"_s;
    return u"unknown"_s;
}

QString OrvalPluginQORAUI::controlClass()
{
    return u"controlClass"_s;
}
