#pragma once

#include "Common/TextFieldFormatter.h"

#include <QString>

// A number field's formatter: only digits (and for fractional fields the point and, with a
// negative limit, the minus sign) can be typed; the value is converted in the C locale and must
// lie within the range.
class MavoNumberFormatter : public TextFieldFormatter {
public:
    // The format gives the shown decimals: the characters after its ".", none without one.
    MavoNumberFormatter(const QString& format, double minimum, double maximum, bool allowsFloats);

    static MavoNumberFormatter intFormatter(qint32 minimum, qint32 maximum);
    static MavoNumberFormatter floatFormatter(float minimum, float maximum);
    static MavoNumberFormatter floatFormatter(const QString& format, float minimum, float maximum);

    bool allowsFloats() const { return m_allowsFloats; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    QString stringForObjectValue(const Platform::PlistValue& value) const override;
    // An empty text converts to no value. A fractional number is taken rounded to the shown
    // decimals. A text that is no number, or one outside the range at the shown decimals, fails
    // with "Invalid number".
    bool getObjectValue(Platform::PlistValue* value, const QString& text, QString* errorDescription) const override;
    bool isPartialStringValid(const QString& partial, TextRange proposedSelectedRange, const QString& original,
                              TextRange originalSelectedRange) const override;

    void didBeginEditing(const EditedText& current) override;
    std::optional<EditedText> didChange(const EditedText& candidate) override;
    // A failed conversion shows "%@ (%@)" with the tool tip and the error; an enabled field
    // without a value beeps and shows its tool tip.
    std::optional<EditingRefusal> textShouldEndEditing(const EndOfEditing& field) const override;

private:
    // The number rounded to the shown decimals, as the field would show it.
    double shownNumber(double number) const;
    bool isAllowed(QChar c) const;
    bool consistsOfAllowed(QStringView text) const;

    QString mUndoBuffer;
    TextRange mUndoRange;
    int m_decimals;
    double m_minimum;
    double m_maximum;
    bool m_allowsFloats;
};
