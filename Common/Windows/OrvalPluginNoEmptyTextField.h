#pragma once

#include <QLineEdit>

// A text field that does not give up the focus while it is empty in a visible window: an alert
// sheet asks for the text and the field keeps the focus. Pane plug-ins' window descriptions use
// it by name.
class OrvalPluginNoEmptyTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit OrvalPluginNoEmptyTextField(QWidget* parent = nullptr) : QLineEdit(parent) {}

protected:
    // "Enter the %@." with the field's title ("--" without one).
    virtual QString emptyFieldMessage() const;
    void focusOutEvent(QFocusEvent* event) override;
};
