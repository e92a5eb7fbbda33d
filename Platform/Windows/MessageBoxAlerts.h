#pragma once

#include "Platform/Alert.h"

namespace Platform {

// Alerts as message boxes. The buttons are laid out by their roles (the first is the default, the
// second answers Escape); the return code still follows the order of adding.
class MessageBoxAlerts final : public AlertWindows {
public:
    int runModal(const AlertRequest& request) override;
    void beginSheet(const AlertRequest& request, QWidget* parent, std::function<void(int)> completion) override;
    void closeAll() override;
};

} // namespace Platform
