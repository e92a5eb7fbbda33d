// The pane host's plain controls (pop-ups, sliders, buttons, text fields, radio matrices) and
// menu items: built from the PPD, read and shown as option values.
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/MaxBytesFormatterWithEscape.h"
#include "Common/MaxLengthFormatterWithEscape.h"
#include "Common/PasswordScrambler.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "FernQuill/PaneHostKeys.h"
#include "FernQuill/PpdFileExt.h"
#include "FernQuill/Windows/PanePlugInMgr+Private.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace PaneHostKeys;
using namespace PanePlugInMgrPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ---- plain controls ----

namespace {

// A radio matrix is recognised by the button group that is its direct child. The search doesn't go
// deeper, so a container that merely encloses a matrix is not taken for one. The result is null
// for a null control or one without a group.
QButtonGroup* radioGroupOf(const QWidget* control)
{
    return control ? control->findChild<QButtonGroup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The cells of a radio matrix, row by row from the top, each row from the left.
QList<QAbstractButton*> radioCells(const QButtonGroup* group)
{
    QList<QAbstractButton*> cells = group->buttons();
    // Pairs compare y before x, so a cell at y 0, x 40 comes before one at y 20, x 0. Cells at
    // equal positions keep the group's order, which is why the sort is stable.
    std::stable_sort(cells.begin(), cells.end(), [](const QAbstractButton* a, const QAbstractButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return cells;
}

// Both echo modes count as secure. valueOfTextField scrambles such a field's text and
// showInTextField unscrambles it; both ask here, so reading and showing agree on the stored form.
bool isSecureField(const QLineEdit* field)
{
    return field->echoMode() == QLineEdit::Password || field->echoMode() == QLineEdit::PasswordEchoOnEdit;
}

bool hasEscapeFormatter(const QLineEdit* field)
{
    const TextFieldFormatter* formatter = TextFieldFormatting::formatterOf(field);
    return dynamic_cast<const MaxBytesFormatterWithEscape*>(formatter) ||
           dynamic_cast<const MaxLengthFormatterWithEscape*>(formatter);
}

// A control without the property, or with one of another type, gives an empty dictionary, so
// callers look keys up without checking first.
PlistDict representedDictionary(const QWidget* control)
{
    const QVariant object = control->property(kRepresentedObjectProperty);
    return object.canConvert<PlistDict>() ? object.value<PlistDict>() : PlistDict();
}

// Replaces the whole dictionary instead of merging into it, so a caller has to pass all the keys
// the control should keep.
void setRepresentedDictionary(QWidget* control, const PlistDict& dictionary)
{
    control->setProperty(kRepresentedObjectProperty, QVariant::fromValue(dictionary));
}

Platform::PlistArray stringArray(const QStringList& strings)
{
    Platform::PlistArray array;
    for (const QString& text : strings)
        array.emplace_back(text);
    return array;
}

// The choice keywords of a slider or checkbox; none when the control keeps none.
std::optional<QStringList> optionKeywordsOf(const QWidget* control)
{
    // A missing list and a short list mean different things to the callers: valueOfButton treats a
    // button without a list as a plain boolean, but one with fewer than two keywords as having no
    // value.
    const PlistValue keywords = representedDictionary(control).value(kOptionKeywords);
    if (!keywords.isArray())
        return std::nullopt;
    QStringList list;
    for (const PlistValue& keyword : keywords.toArray())
        list << keyword.toString();
    return list;
}

// A value as a popup compares it with its items' choices.
QString choiceText(const PlistValue& value)
{
    // Items are compared by keyword text, so a boolean is first spelled as the PPD choice: true
    // finds the item whose keyword is "True".
    if (value.isString())
        return value.toString();
    return value.toBool() ? u"True"_s : u"False"_s;
}

PlistValue valueOfSlider(const QAbstractSlider* slider)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(slider);
    if (!keywords)
        return {};
    // The slider runs from the last choice (position 0) to the first.
    const qsizetype index = keywords->size() - 1 - slider->value();
    // With the keywords A, B, C, position 0 gives index 2 (C) and position 2 gives index 0 (A).
    // The range check covers an empty list and a slider whose range doesn't match its stored list;
    // both give a null value.
    return index >= 0 && index < keywords->size() ? PlistValue(keywords->at(index)) : PlistValue();
}

// Without stored keywords the value is the boolean state. With them it is a keyword: the first
// when unchecked, the second when checked, so the list None, Duplex gives Duplex for a checked
// box. A list too short for both states gives null.
PlistValue valueOfButton(const QAbstractButton* button)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(button);
    if (!keywords)
        return PlistValue(button->isChecked());
    if (keywords->size() < 2)
        return {};
    return PlistValue(keywords->at(button->isChecked() ? 1 : 0));
}

PlistValue valueOfTextField(const QLineEdit* field)
{
    if (isSecureField(field)) {
        // The plain text of a secure field never becomes the value: when scrambling fails, the
        // result is null, not the text.
        const std::optional<QString> scrambled = encryptString(scramblerKey(), field->text());
        return scrambled ? PlistValue(*scrambled) : PlistValue();
    }
    // The formatter's object value goes first because it can differ from what the field displays;
    // the displayed text serves only when that value isn't a string.
    const PlistValue object = TextFieldFormatting::objectValue(field);
    return object.isString() ? object : PlistValue(field->text());
}

PlistValue valueOfRadioMatrix(const QButtonGroup* group)
{
    const QAbstractButton* selected = group->checkedButton();
    if (!selected)
        return {};
    const QVariant object = selected->property(kRepresentedObjectProperty);
    // A cell that was given no keyword, as when the matrix has more cells than the PPD has
    // choices, yields null here instead of an empty string.
    return object.typeId() == QMetaType::QString ? PlistValue(object.toString()) : PlistValue();
}

// Selects the first item whose keyword equals the value. When none does, the current selection
// stays.
void showInPopup(QComboBox* popup, const PlistValue& value)
{
    const QString choice = choiceText(value);
    for (int i = 0; i < popup->count(); ++i) {
        if (representedObjectOfMenuItemForKey(popup, i, kOptionKeyword) == PlistValue(choice)) {
            popup->setCurrentIndex(i);
            return;
        }
    }
}

void showInSlider(QAbstractSlider* slider, const PlistValue& value)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(slider);
    const qsizetype index = keywords ? keywords->indexOf(value.toString()) : -1;
    // The inverse of valueOfSlider: of three keywords, the first (index 0) goes to position 2 and
    // the last (index 2) to position 0. An unknown keyword or a value that isn't a string leaves
    // the slider where it is.
    if (index >= 0 && value.isString())
        slider->setValue(int(keywords->size() - 1 - index));
}

// The counterpart of valueOfButton. With two or more keywords, the first one unchecks the button
// and a later one checks it. An unknown keyword has index -1 and so unchecks it too, whereas
// pop-ups and sliders keep their state in that case.
void showInButton(QAbstractButton* button, const PlistValue& value)
{
    const std::optional<QStringList> keywords = optionKeywordsOf(button);
    if (!keywords)
        button->setChecked(value.isString() ? value.toString() == u"True"_s : value.toBool());
    else if (keywords->size() < 2)
        button->setChecked(false);
    else
        button->setChecked(value.isString() && keywords->indexOf(value.toString()) > 0);
}

void showInTextField(QLineEdit* field, const PlistValue& value)
{
    // A stored string that can't be unscrambled empties the field; a value that isn't a string
    // leaves it alone.
    if (isSecureField(field)) {
        if (value.isString())
            field->setText(decryptString(scramblerKey(), value.toString()).value_or(QString()));
    } else if (value.isString()) {
        // An escape formatter turns the stored form into its display form.
        if (hasEscapeFormatter(field))
            TextFieldFormatting::setObjectValue(field, value);
        else
            field->setText(value.toString());
    } else if (value.isInteger() || value.isReal()) {
        // Numbers are shown as their text. Other kinds, such as booleans, match no branch and
        // leave the field unchanged.
        field->setText(value.toString());
    }
}

void showInRadioMatrix(const QButtonGroup* group, const PlistValue& value)
{
    if (!value.isString())
        return;
    for (QAbstractButton* cell : radioCells(group)) {
        if (cell->property(kRepresentedObjectProperty).toString() == value.toString()) {
            cell->setChecked(true);
            return;
        }
    }
}

} // namespace

// Prepares a control by its widget class and stores on it the keywords that getValueFromControl
// and _setValueToControl later work from, so it has to run before them. Pop-ups, sliders and radio
// matrices are left as they are unless the PPD gives both keywords and aliases for the main
// keyword. Standard exceptions are logged here and don't reach the caller.
void PanePlugInMgr::_buildControl(QWidget* control, const QString& mainKeyword, const QString& title)
{
    if (!control || mainKeyword.isNull())
        return;
    try {
        const PpdFileExt* ppd = ppdInformation();
        const std::optional<QStringList> keywords = ppd ? ppd->optionKeywords(mainKeyword) : std::nullopt;
        const std::optional<QStringList> aliases = ppd ? ppd->optionAliases(mainKeyword) : std::nullopt;
        const bool hasChoices = keywords && aliases;
        if (auto* popup = qobject_cast<QComboBox*>(control)) {
            // A popup's items carry no enabled state of their own here; nothing to turn off.
            if (hasChoices) {
                // Emptied first, so that building again replaces the choices instead of appending
                // them a second time.
                popup->clear();
                for (qsizetype i = 0; i < keywords->size() && i < aliases->size(); ++i)
                    addMenuItem(popup, mainKeyword, aliases->at(i), keywords->at(i));
            }
        } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
            if (!hasChoices)
                return;
            // The keywords are stored only together with a title. Without one the slider still
            // gets its range below, but keeps whatever dictionary it had.
            if (!title.isNull()) {
                setRepresentedDictionary(slider, PlistDict{{kTitle, PlistValue(title)},
                                                           {kMainKeyword, PlistValue(mainKeyword)},
                                                           {kOptionKeywords, PlistValue(stringArray(*keywords))},
                                                           {kOptionAliases, PlistValue(stringArray(*aliases))}});
            }
            slider->setMinimum(0);
            // One position for each choice: five keywords give 0 to 4. valueOfSlider relies on
            // this when it turns a position into an index.
            slider->setMaximum(int(keywords->size()) - 1);
            slider->setSingleStep(1);
            slider->setPageStep(1);
            // Tick marks belong to QSlider; other sliders derived from QAbstractSlider get only
            // the range and the steps.
            if (auto* ticked = qobject_cast<QSlider*>(slider)) {
                ticked->setTickPosition(QSlider::TicksBelow);
                ticked->setTickInterval(1);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // Only a main keyword of UI type 1 gives the button its choice keywords. In the other
            // case, which includes having no PPD, just the main keyword is stored, and that makes
            // valueOfButton and showInButton treat the button as a plain boolean.
            if (ppd && ppd->uiType(mainKeyword) == 1) {
                if (keywords) {
                    setRepresentedDictionary(button, PlistDict{{kMainKeyword, PlistValue(mainKeyword)},
                                                               {kOptionKeywords, PlistValue(stringArray(*keywords))}});
                }
            } else {
                setRepresentedDictionary(button, PlistDict{{kMainKeyword, PlistValue(mainKeyword)}});
            }
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            if (!title.isNull())
                setRepresentedDictionary(
                    field, PlistDict{{kTitle, PlistValue(title)}, {kMainKeyword, PlistValue(mainKeyword)}});
        } else if (const QButtonGroup* group = radioGroupOf(control); group && hasChoices) {
            const QList<QAbstractButton*> cells = radioCells(group);
            // Choices go to cells by position, the first to the top left one. The shortest of the
            // three lists ends the loop, so surplus cells keep their text and get no keyword.
            for (qsizetype k = 0; k < cells.size() && k < keywords->size() && k < aliases->size(); ++k) {
                cells.at(k)->setText(aliases->at(k));
                cells.at(k)->setProperty(kRepresentedObjectProperty, keywords->at(k));
            }
        }
    } catch (const std::exception& exception) {
        logException(u"_buildControl "_s + mainKeyword, exception);
    }
}

// Null stands for "no value": no control, a pop-up without a selection, or a widget that is none
// of the handled kinds. _setValueToControl ignores null, so such a result can be handed back
// without changing anything.
PlistValue PanePlugInMgr::getValueFromControl(const QWidget* control)
{
    if (!control)
        return {};
    if (const auto* popup = qobject_cast<const QComboBox*>(control))
        return popup->currentIndex() < 0
                   ? PlistValue()
                   : representedObjectOfMenuItemForKey(popup, popup->currentIndex(), kOptionKeyword);
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return valueOfSlider(slider);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return valueOfButton(button);
    if (const auto* field = qobject_cast<const QLineEdit*>(control))
        return valueOfTextField(field);
    if (const QButtonGroup* group = radioGroupOf(control))
        return valueOfRadioMatrix(group);
    return {};
}

// Tests the classes in the same order as getValueFromControl, so a control is read and shown by
// matching helpers. The Qt setters emit their change signals when the state changes, and slots
// connected to them run during this call.
void PanePlugInMgr::_setValueToControl(QWidget* control, const PlistValue& value)
{
    if (!control || value.isNull())
        return;
    if (auto* popup = qobject_cast<QComboBox*>(control))
        showInPopup(popup, value);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        showInSlider(slider, value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        showInButton(button, value);
    else if (auto* field = qobject_cast<QLineEdit*>(control))
        showInTextField(field, value);
    else if (const QButtonGroup* group = radioGroupOf(control))
        showInRadioMatrix(group, value);
}

PlistValue PanePlugInMgr::representedObject(const QWidget* control, const QString& key)
{
    return representedObjectForKey(control, key);
}

void PanePlugInMgr::setHidden(bool hidden, const QList<QWidget*>& controls)
{
    // Null entries are skipped, so a pane may list controls it doesn't have.
    for (QWidget* control : controls) {
        if (control)
            control->setHidden(hidden);
    }
}

void PanePlugInMgr::setEnabled(bool enabled, const QList<QWidget*>& controls)
{
    setEnabledConrtols(enabled, controls);
}

// ---- menu items ----

PlistValue representedObjectOfMenuItemForKey(const QComboBox* menu, int index, const QString& key)
{
    if (!menu || key.isNull() || index < 0 || index >= menu->count())
        return {};
    const QVariant object = menu->itemData(index, Qt::UserRole);
    // An item whose data isn't a dictionary gives null, as does an index outside the menu.
    return object.canConvert<PlistDict>() ? object.value<PlistDict>().value(key) : PlistValue();
}

void PanePlugInMgr::setMenuItem(QComboBox* menu, int index, const QString& mainKeyword, const QString& optionAlias,
                                const QString& optionKeyword)
{
    // Title and data change together or not at all: one null string leaves the item untouched.
    // Empty strings are accepted.
    if (!menu || index < 0 || index >= menu->count() || mainKeyword.isNull() || optionAlias.isNull() ||
        optionKeyword.isNull())
        return;
    menu->setItemText(index, optionAlias);
    menu->setItemData(index,
                      QVariant::fromValue(PlistDict{{kOptionKeyword, PlistValue(optionKeyword)},
                                                    {kMainKeyword, PlistValue(mainKeyword)}}),
                      Qt::UserRole);
}

void PanePlugInMgr::addMenuItem(QComboBox* menu, const QString& mainKeyword, const QString& optionAlias,
                                const QString& optionKeyword)
{
    if (!menu)
        return;
    // setMenuItem only changes existing items, so a blank one is appended first and then filled.
    // If one of the strings is null, the blank item remains.
    menu->addItem(QString());
    setMenuItem(menu, menu->count() - 1, mainKeyword, optionAlias, optionKeyword);
}

PlistValue PanePlugInMgr::representedObjectOfMenuItem(const QComboBox* menu, int index, const QString& key)
{
    return representedObjectOfMenuItemForKey(menu, index, key);
}

void PanePlugInMgr::_addProfileItem(const QString& mainKeyword, QComboBox* control, int lastNo, const QString& option,
                                    const Platform::Bundle* bundle)
{
    if (!control)
        return;
    NumberedStems stems;
    int start = 0;
    if (control->count() > 0) {
        const int last = control->count() - 1;
        // Numbering continues from the last item, which therefore has to carry the highest number.
        // If it ends in 3 and lastNo is 5, items 4 and 5 are added with its keyword and title
        // stems.
        stems = stemsOf(representedObjectOfMenuItemForKey(control, last, kOptionKeyword).toString(),
                        control->itemText(last));
        start = numberValue(stems.number);
    } else {
        // For an empty pop-up the stem comes from the pattern: "Form%d" gives "Form", and its
        // title is looked up in the plug-in's strings. Without a bundle the titles are bare
        // numbers.
        stems.keywordStem = option.endsWith(u"%d"_s) ? option.chopped(2) : u""_s;
        stems.titleStem = _localizedStringInPlugin(stems.keywordStem, bundle);
    }
    // Adds nothing when the pop-up already reaches lastNo, so a repeated call with the same number
    // makes no duplicates.
    for (int number = start + 1; number <= lastNo; ++number) {
        const QString digits = QString::number(number);
        addMenuItem(control, mainKeyword, stems.titleStem + digits, stems.keywordStem + digits);
    }
}
