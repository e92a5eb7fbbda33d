#pragma once

#include <QString>

// Receives the password that the password sheet has verified.
class EnterDelegate {
public:
    virtual ~EnterDelegate() = default;
    virtual void entered(const QString& text) = 0;
};
