/*
 * Connects a line edit to a TextFieldFormatter through a child object that watches the field's
 * signals and focus events. On focus the formatter is told that editing begins, on each user edit
 * it may refuse or replace the text, and on Return or a real loss of focus it judges the result.
 * m_last holds the text and selection to compare with and go back to, so it must be refreshed
 * after each accepted change.
 */
#include "Common/Windows/TextFieldFormatting.h"

#include "Common/Windows/ControlUtil.h"
#include "Platform/Alert.h"
#include "Platform/Ui.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr char kSheetOpenProperty[] = "fernSheetOpen";

} // namespace

TextRange selectionOf(const QLineEdit* field)
{
    // QLineEdit reports a selection start of -1 when nothing is selected, hence the separate
    // cursor case.
    if (field->hasSelectedText())
        return {field->selectionStart(), field->selectionLength()};
    return {field->cursorPosition(), 0};
}

void restoreText(QLineEdit* field, const EditedText& edited)
{
    // setText does not emit textEdited, so putting text back does not send it through the
    // formatter again.
    field->setText(edited.text);
    const qsizetype size = field->text().size();
    // Limits the range to what the field really holds. For five characters, location 4 with length
    // 3 becomes 4 and 1; location 9 becomes 5 with length 0, a cursor at the end.
    const qsizetype location = std::clamp<qsizetype>(edited.selection.location, 0, size);
    const qsizetype length = std::clamp<qsizetype>(edited.selection.length, 0, size - location);
    if (length > 0)
        field->setSelection(int(location), int(length));
    else
        field->setCursorPosition(int(location));
}

// The field becomes the QObject parent and so deletes this wrapper. The formatter must not be
// null, as the handlers use it unchecked.
TextFieldFormatting::TextFieldFormatting(QLineEdit* field, std::unique_ptr<TextFieldFormatter> formatter)
    : QObject(field), m_field(field), m_formatter(std::move(formatter))
{
    field->installEventFilter(this);
    connect(field, &QLineEdit::textEdited, this, &TextFieldFormatting::textEdited);
    connect(field, &QLineEdit::returnPressed, this, &TextFieldFormatting::endEditing);
    connect(field, &QLineEdit::cursorPositionChanged, this, &TextFieldFormatting::selectionMoved);
    connect(field, &QLineEdit::selectionChanged, this, &TextFieldFormatting::selectionMoved);
    remember();
}

TextFieldFormatter* TextFieldFormatting::install(QLineEdit* field, std::unique_ptr<TextFieldFormatter> formatter)
{
    if (!field)
        return nullptr;
    // The old wrapper goes first, taking its event filter and connections with it; otherwise two
    // would judge each edit. Formatter pointers obtained before this call are invalid afterwards.
    delete field->findChild<TextFieldFormatting*>(QString(), Qt::FindDirectChildrenOnly);
    return (new TextFieldFormatting(field, std::move(formatter)))->m_formatter.get();
}

TextFieldFormatter* TextFieldFormatting::formatterOf(const QLineEdit* field)
{
    const auto* formatting =
        field ? field->findChild<TextFieldFormatting*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return formatting ? formatting->m_formatter.get() : nullptr;
}

Platform::PlistValue TextFieldFormatting::objectValue(const QLineEdit* field)
{
    const TextFieldFormatter* formatter = formatterOf(field);
    Platform::PlistValue value;
    // Text that the formatter cannot convert gives an empty value; without a formatter the text
    // itself is the value.
    if (formatter && !formatter->getObjectValue(&value, field->text(), nullptr))
        return {};
    return formatter ? value : Platform::PlistValue(field->text());
}

void TextFieldFormatting::setObjectValue(QLineEdit* field, const Platform::PlistValue& value)
{
    const TextFieldFormatter* formatter = formatterOf(field);
    field->setText(formatter ? formatter->stringForObjectValue(value) : value.toString());
}

MavoNumberFormatter* TextFieldFormatting::installNumber(QLineEdit* field, MavoNumberFormatter formatter)
{
    // The cast holds because install answers the very object made here, or nullptr for a null
    // field.
    return static_cast<MavoNumberFormatter*>(install(field, std::make_unique<MavoNumberFormatter>(formatter)));
}

MavoNumberFormatter* TextFieldFormatting::attachIntFormatter(QLineEdit* field, qint32 min, qint32 max)
{
    return installNumber(field, MavoNumberFormatter::intFormatter(min, max));
}

MavoNumberFormatter* TextFieldFormatting::attachFloatFormatter(QLineEdit* field, float min, float max)
{
    return installNumber(field, MavoNumberFormatter::floatFormatter(min, max));
}

MavoNumberFormatter* TextFieldFormatting::attachFloatFormatter(QLineEdit* field, const QString& format, float min,
                                                               float max)
{
    return installNumber(field, MavoNumberFormatter::floatFormatter(format, min, max));
}

void TextFieldFormatting::keepFocusWithSheet(QWidget* control, const QString& message)
{
    // The mark sits on the control, so a further refusal while its sheet is open adds no second
    // sheet.
    if (control->property(kSheetOpenProperty).toBool())
        return;
    control->setProperty(kSheetOpenProperty, true);
    Platform::Alert alert;
    alert.setInformativeText(message);
    // The control may be destroyed while the sheet is open; the guarded pointer then turns null
    // and the callback does nothing.
    QPointer<QWidget> guarded(control);
    alert.beginSheetModalForWindow(control->window(), [guarded](int) {
        if (!guarded)
            return;
        guarded->setProperty(kSheetOpenProperty, false);
        // After the focus change that ended editing has finished.
        QTimer::singleShot(0, guarded, [guarded] {
            if (guarded)
                guarded->setFocus(Qt::OtherFocusReason);
        });
    });
}

bool TextFieldFormatting::endsEditing(Qt::FocusReason reason)
{
    // Tab or a mouse click elsewhere ends editing; opening the field's context menu does not.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool TextFieldFormatting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn) {
        m_formatter->didBeginEditing({m_field->text(), selectionOf(m_field)});
        // Text set by code since the last edit never passed through textEdited, so m_last is
        // brought up to date before typing starts.
        remember();
    } else if (watched == m_field && event->type() == QEvent::FocusOut &&
               endsEditing(static_cast<QFocusEvent*>(event)->reason())) {
        endEditing();
    }
    // The base answers false, so the field still handles its own focus event.
    return QObject::eventFilter(watched, event);
}

void TextFieldFormatting::textEdited(const QString& text)
{
    const EditedText candidate{text, selectionOf(m_field)};
    // First veto: the formatter compares the new text with the remembered one. Only text that
    // passes reaches didChange, which may still answer a text to put back.
    if (!m_formatter->isPartialStringValid(text, candidate.selection, m_last.text, m_last.selection)) {
        Platform::Ui::beep();
        restoreText(m_field, m_last);
        return;
    }
    if (const std::optional<EditedText> back = m_formatter->didChange(candidate)) {
        Platform::Ui::beep();
        restoreText(m_field, *back);
    }
    // Reads the field again, so m_last holds whichever text ended up there, the accepted or the
    // replaced one.
    remember();
}

void TextFieldFormatting::selectionMoved()
{
    // While the text differs from m_last, an edit is still to be judged or code has set the text;
    // keeping the old selection then stops it being paired with the wrong text.
    if (m_field->text() == m_last.text)
        m_last.selection = selectionOf(m_field);
}

void TextFieldFormatting::remember()
{
    m_last = {m_field->text(), selectionOf(m_field)};
}

bool TextFieldFormatting::endEditingOf(QLineEdit* field)
{
    auto* formatting = field ? field->findChild<TextFieldFormatting*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // A null field also answers true.
    return !formatting || formatting->endEditing();
}

bool TextFieldFormatting::endEditing()
{
    // The formatter judges from this snapshot and needs no access to the widget.
    EndOfEditing state;
    state.text = m_field->text();
    state.windowVisible = m_field->window()->isVisible();
    state.enabled = m_field->isEnabled();
    const Platform::PlistValue title = representedObjectForKey(m_field, u"title"_s);
    state.title = title.isString() ? title.toString() : QString();
    state.toolTip = m_field->toolTip();
    const std::optional<EditingRefusal> refusal = m_formatter->textShouldEndEditing(state);
    if (!refusal)
        return true;
    if (refusal->beep)
        Platform::Ui::beep();
    keepFocusWithSheet(m_field, refusal->message);
    return false;
}
