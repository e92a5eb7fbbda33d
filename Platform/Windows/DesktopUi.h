#pragma once

#include "Platform/Ui.h"

namespace Platform {

// The application's beep, and the desktop's file viewer.
class DesktopUi final : public UiWindows {
public:
    void beep() override;
    void revealInFileViewer(const QString& path) override;
};

} // namespace Platform
