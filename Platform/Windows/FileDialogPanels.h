#pragma once

#include "Platform/Panels.h"

namespace Platform {

// Open and save panels as file dialogs, each run in a modal session.
class FileDialogPanels final : public PanelWindows {
public:
    std::optional<QStringList> runOpenPanel(const OpenPanelRequest& request, QWidget* parent) override;
    std::optional<QString> runSavePanel(const SavePanelRequest& request, QWidget* parent) override;
};

} // namespace Platform
