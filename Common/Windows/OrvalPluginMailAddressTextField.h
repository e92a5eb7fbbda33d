#pragma once

#include "Common/Windows/OrvalPluginNoEmptyTextField.h"

// The never-empty field of a mail address; its sheet asks for a valid address.
class OrvalPluginMailAddressTextField : public OrvalPluginNoEmptyTextField {
    Q_OBJECT
public:
    explicit OrvalPluginMailAddressTextField(QWidget* parent = nullptr) : OrvalPluginNoEmptyTextField(parent) {}

protected:
    QString emptyFieldMessage() const override;
};
