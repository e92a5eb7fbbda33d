#pragma once

#include "Platform/NotificationCenter.h"

#include <QLineEdit>
#include <optional>

// The option panes' entry field. In number mode it has a range, a unit that fixes its decimals
// and display format, a typing filter, a clamp and re-format at the end of editing and a range
// alert; in text mode a text type and a character limit. Each end of an edit posts the option
// keyword notification named by its keyword. In the decimal-comma languages it shows and takes
// a comma as decimal separator.
class QORATextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QORATextField(QWidget* parent = nullptr);
    ~QORATextField() override;

    // The set-up of a field loaded from a window description: number mode, unit 2, limit 4, the
    // whole finite double range, no keyword; observes "VALIDATE".
    void awakeFromNib();

    void setKeyword(const QString& keyword);
    const QString& keyword() const { return qoratextkeyword; }
    void setNum(bool isNumber) { isNum = isNumber; }
    bool num() const { return isNum; }
    void setDigit(quint32 digit) { mMaxDigit = digit; }
    quint32 digit() const { return mMaxDigit; }
    // Number units re-write the text at once in the new display format (no clamping).
    void setUnit(quint32 unit);
    quint32 unit() const { return mUnit; }
    // The character limit follows the longer of the two limits printed in the unit's C format
    // (a minus sign aside), so setUnit comes first.
    void setMin(double minimum);
    void setMax(double maximum);
    double minValue() const { return mMinValue; }
    double maxValue() const { return mMaxValue; }

    // The field's text shown as given; in text mode it is also the text the next end of editing
    // compares with.
    void setStringValue(const QString& text);

    double doubleValueInRange() const;
    qint32 intValueInRange() const;
    QString unitFormat() const;
    QString unitCFormat() const;
    bool isNumFormat(const QString& text) const;
    bool isTextFormat(const QString& text) const;
    bool isTextFormatForPageNum(const QString& text) const;
    bool isEurope() const;

    void validateTextField();
    void validateTextFieldforNumber();
    void setIntValue(qint32 value);
    void setDoubleValue(double value);
    void setDoubleValueforNumber(double value);
    // Takes the sender's integer value (its "value" property, or its text), takes the focus and
    // ends editing without a notification.
    void takeIntValueFrom(const QObject* sender);
    bool commitEditing() { return true; }

    // The end of an edit: range alert and clamp in number mode, then the option keyword
    // notification. Nothing when a text-mode field's text is unchanged.
    void textDidEndEditing();
    // "VALIDATE": an enabled number field checks its range and re-formats.
    void validate();
    // Whether the field takes a change of its text into the would-be text.
    bool shouldChangeText(const QString& wouldBe) const;
    // The range alert.
    void errorMsg() const;

signals:
    // The user ended an edit and the field has re-formatted (before the notification is posted).
    void editingEnded();

protected:
    // The secure twin: hidden entry, no decimal comma, no leading-zero and ASCII rules, no text
    // filter.
    QORATextField(bool secure, QWidget* parent);
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Shows a text the field stands by: a key the typing filter refuses goes back to it.
    void showAccepted(const QString& text);
    bool usesDecimalComma() const;
    // The number rounded to the unit's decimals, as the field would show it.
    double atShownPrecision(double number) const;
    bool isOutOfRange() const;
    void clampAndFormat();
    void updateDigitFromRange();
    void userEdited(const QString& text);

    bool isNum = false;
    quint32 mUnit = 0;
    quint32 mMaxDigit = 0;
    double mMaxValue = 0;
    double mMinValue = 0;
    std::optional<QString> sValue;
    QString qoratextkeyword;

    const bool m_secure;
    bool m_edited = false;
    QString m_lastText; // the last accepted text
    int m_lastCursor = 0;
    Platform::NotificationObserver m_observer;
};
