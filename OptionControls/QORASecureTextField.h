#pragma once

#include "OptionControls/QORATextField.h"

// The hidden-entry twin of QORATextField: no decimal-comma handling, no leading-zero and ASCII
// rules in the number check, and every change passes in text mode.
class QORASecureTextField : public QORATextField {
    Q_OBJECT
public:
    explicit QORASecureTextField(QWidget* parent = nullptr) : QORATextField(true, parent) {}
};
