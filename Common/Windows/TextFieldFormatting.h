#pragma once

#include "Common/MavoNumberFormatter.h"
#include "Common/TextFieldFormatter.h"

#include <QObject>
#include <memory>

class QLineEdit;
class QWidget;

// Puts a formatter on a line edit, as the field's formatter and delegate: every edit of the user
// goes through the formatter (a refused one beeps and goes back), and when editing ends (Return,
// or the focus leaving for another control of the window) a refusal opens an alert sheet on the
// window and the field takes the focus back once the sheet has closed. The field owns the
// wrapper, and the wrapper the formatter.
class TextFieldFormatting : public QObject {
    Q_OBJECT
public:
    // Replaces the field's formatter; answers the one installed.
    static TextFieldFormatter* install(QLineEdit* field, std::unique_ptr<TextFieldFormatter> formatter);
    // The field's formatter, or nullptr.
    static TextFieldFormatter* formatterOf(const QLineEdit* field);

    // The value the formatter stores for the field's text; nil without a formatter's value.
    static Platform::PlistValue objectValue(const QLineEdit* field);
    // Shows the value as the formatter writes it (the value's text without a formatter).
    static void setObjectValue(QLineEdit* field, const Platform::PlistValue& value);

    // The class operations of the formatter family: each makes a formatter of the class given,
    // installs it and returns it.
    template <typename Formatter> static Formatter* setLengthFormatter(QLineEdit* field, quint32 min, quint32 max)
    {
        return make<Formatter>(field, min, max);
    }
    template <typename Formatter> static Formatter* setMaxBytesFormatter(QLineEdit* field, quint32 maxBytes)
    {
        return make<Formatter>(field, 0u, maxBytes);
    }
    template <typename Formatter>
    static Formatter* setMaxBytesFormatter(QLineEdit* field, quint32 maxBytes, const QString& characterSet)
    {
        return make<Formatter>(field, 0u, maxBytes, characterSet);
    }
    template <typename Formatter>
    static Formatter* setMaxBytesFormatter(QLineEdit* field, quint32 minBytes, quint32 maxBytes,
                                           const QString& characterSet)
    {
        return make<Formatter>(field, minBytes, maxBytes, characterSet);
    }
    template <typename Formatter>
    static Formatter* setValidationFormatter(QLineEdit* field, quint32 maxBytes, const QString& characterSet,
                                             const QString& messageString)
    {
        return make<Formatter>(field, 0u, maxBytes, characterSet, messageString);
    }
    template <typename Formatter> static Formatter* setMaxLengthFormatter(QLineEdit* field, quint32 maxLength)
    {
        return make<Formatter>(field, 0u, maxLength);
    }
    template <typename Formatter>
    static Formatter* setMaxLengthFormatter(QLineEdit* field, quint32 maxLength, const QString& characterSet)
    {
        return make<Formatter>(field, 0u, maxLength, characterSet);
    }
    template <typename Formatter>
    static Formatter* setMaxLengthFormatter(QLineEdit* field, quint32 minLength, quint32 maxLength,
                                            const QString& characterSet)
    {
        return make<Formatter>(field, minLength, maxLength, characterSet);
    }
    static MavoNumberFormatter* attachIntFormatter(QLineEdit* field, qint32 min, qint32 max);
    static MavoNumberFormatter* attachFloatFormatter(QLineEdit* field, float min, float max);
    static MavoNumberFormatter* attachFloatFormatter(QLineEdit* field, const QString& format, float min, float max);

    // Opens the alert sheet with the message on the control's window; once it has closed, the
    // control takes the focus back (one refocus per refusal).
    static void keepFocusWithSheet(QWidget* control, const QString& message);
    // Ends editing in the field as leaving it would: a refusal opens the alert sheet and answers
    // NO. YES for a field without a formatter.
    static bool endEditingOf(QLineEdit* field);
    // Whether a focus change of that reason ends editing: not when the window itself loses the
    // focus (to an alert, a menu or another application).
    static bool endsEditing(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextFieldFormatting(QLineEdit* field, std::unique_ptr<TextFieldFormatter> formatter);
    template <typename Formatter, typename... Args> static Formatter* make(QLineEdit* field, Args... args)
    {
        auto formatter = std::make_unique<Formatter>(args...);
        Formatter* installed = formatter.get();
        install(field, std::move(formatter));
        return installed;
    }
    static MavoNumberFormatter* installNumber(QLineEdit* field, MavoNumberFormatter formatter);

    void textEdited(const QString& text);
    void selectionMoved();
    bool endEditing();
    void remember();

    QLineEdit* m_field;
    std::unique_ptr<TextFieldFormatter> m_formatter;
    EditedText m_last; // the text and selection before the next edit
};

// The field's selection as a text range (the cursor position when nothing is selected).
TextRange selectionOf(const QLineEdit* field);
// Shows the text with the selection, clamped to the text.
void restoreText(QLineEdit* field, const EditedText& edited);
