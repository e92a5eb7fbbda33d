// The items of the control's pop-up: from its choices or from a replacement list of titles and values.
#include "OptionControls/OrvalPluginQORAUI.h"

#include "OptionControls/OrvalPluginQORAUI+Private.h"
#include "Platform/Log.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace OrvalPluginQORAUIPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ---- pop-up item lists ----

void OrvalPluginQORAUI::rebuildPopupItems(bool withIcons)
{
    // Clearing and refilling moves the current index; blocked signals keep those passing states
    // from being taken for a user's choice.
    const QSignalBlocker blocker(popupButton);
    popupButton->clear();
    // A replacement list takes precedence over the described choices, and popupValueAt() follows
    // the same order. Both have to agree, or an item would report another item's value.
    if (popupButtonArray) {
        for (const TitleValue& pair : *popupButtonArray)
            popupButton->addItem(pair.first);
    } else if (control_dictionary.choices) {
        for (const ControlChoice& choice : *control_dictionary.choices) {
            // A separator takes up an item index of its own, which matches its place among the
            // choices. popupValueAt() relies on that, since it uses the item's index as the choice
            // index.
            const QString title = lookedUp(choice.text);
            if (!title.isEmpty())
                popupButton->addItem(title);
            else if (choice.separator)
                popupButton->insertSeparator(popupButton->count());
        }
    }
    if (!withIcons)
        return;
    // Runs after all items exist, because the icon is looked up by the value at each item's final
    // index.
    for (int i = 0; i < popupItemCount(); ++i) {
        const QPixmap icon = getIconImage(iconPath(qorakeyword + u'_' + popupValueAt(i)));
        if (!icon.isNull())
            popupButton->setItemIcon(i, icon);
    }
}

int OrvalPluginQORAUI::popupItemCount() const
{
    return popupButton ? popupButton->count() : 0;
}

int OrvalPluginQORAUI::nextEnabledPopupItem(int index, int direction) const
{
    const QAbstractItemModel* model = popupButton ? popupButton->model() : nullptr;
    if (!model)
        return -1;
    // Separators are not enabled items, so they are skipped like disabled choices. From index 2
    // going down, with 3 disabled and 4 enabled, the result is 4. The direction has to be 1 or -1;
    // with 0 the index would not advance.
    for (int i = index + direction; i >= 0 && i < popupItemCount(); i += direction) {
        if (model->flags(model->index(i, popupButton->modelColumn())) & Qt::ItemIsEnabled)
            return i;
    }
    return -1;
}

QString OrvalPluginQORAUI::popupValueAt(int index) const
{
    // A null string means there is no value at this index, which also covers the -1 of a pop-up
    // without a selection.
    if (popupButtonArray)
        return index >= 0 && index < popupButtonArray->size() ? popupButtonArray->at(index).second : QString();
    return control_dictionary.choiceAt(index);
}

void OrvalPluginQORAUI::setPopupButtonArray(const QList<TitleValue>& pairs)
{
    // An empty list is ignored, so this cannot be used to go back to the described choices.
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton || pairs.isEmpty())
        return;
    QList<TitleValue> titled;
    for (const TitleValue& pair : pairs)
        titled << TitleValue{lookedUp(pair.first), pair.second};
    // Stored before the rebuild, which reads its items from it.
    popupButtonArray = titled;
    const int selected = popupButton->currentIndex();
    rebuildPopupItems(false);
    const QSignalBlocker blocker(popupButton);
    // The selection is kept by position, not by value, and limited to the new length: index 4 in a
    // list now three long becomes 2. The rebuild's own blocker has ended by now, hence the second
    // one.
    popupButton->setCurrentIndex(std::min(selected, popupButton->count() - 1));
}

void OrvalPluginQORAUI::removePopupButtonArray(const QStringList& values)
{
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton)
        return;
    if (values.isEmpty()) {
        Platform::Log::line(u"##### Invalid list!"_s);
        return;
    }
    // Starts from the described choices and not from the list on show, so a second call does not
    // add to the first: values removed earlier come back unless they are named again.
    QList<TitleValue> pairs;
    // The count is raised to at least 0 before use. The choices are dereferenced only inside the
    // loop, so they are not touched when there are none.
    for (qsizetype i = 0; i < std::max<qsizetype>(control_dictionary.choiceCount(), 0); ++i) {
        const QString choice = control_dictionary.choiceAt(i);
        if (values.contains(choice))
            continue;
        const QString title = lookedUp((*control_dictionary.choices)[size_t(i)].text);
        pairs << TitleValue{title.isEmpty() ? choiceText(i) : title, choice};
    }
    // The former selection is not restored after this rebuild, and m_value is left alone. A caller
    // that needs them to match sets the value again, for example with setStringValue().
    popupButtonArray = pairs;
    rebuildPopupItems(isEnableIcon);
}

void OrvalPluginQORAUI::addPopupButtonArray(const QList<TitleValue>& pairs)
{
    if (control_dictionary.kind != ControlKind::PopupButton || !popupButton)
        return;
    if (pairs.isEmpty()) {
        Platform::Log::line(u"##### Invalid list!"_s);
        return;
    }
    // Like the removal, this starts from the described choices, so entries added by an earlier
    // call are dropped. The titles of the new pairs are used as given, without a lookup.
    QList<TitleValue> all;
    for (qsizetype i = 0; i < std::max<qsizetype>(control_dictionary.choiceCount(), 0); ++i) {
        const QString title = lookedUp((*control_dictionary.choices)[size_t(i)].text);
        all << TitleValue{title.isEmpty() ? choiceText(i) : title, control_dictionary.choiceAt(i)};
    }
    popupButtonArray = all + pairs;
    rebuildPopupItems(false);
}
