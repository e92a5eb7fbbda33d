#pragma once

#include "Platform/SharedInstance.h"

#include <QString>
#include <memory>

class PrintOptionTreeDataSource;
class QProgressBar;
class QTreeView;
class QWidget;

namespace Ui {
class CurrentSettingPane;
}

// A pane-style view of the current option set: its outline shows the option-set tree. The view
// is loaded on the first panelView; the data source lives as long as the controller.
class CurrentSettingPaneController {
public:
    static CurrentSettingPaneController& sharedInstance();
    ~CurrentSettingPaneController();

    QWidget* panelView();
    // Has the pane host re-evaluate its panes' enabled states, then hands the options they show
    // to the tree (kept, not refreshed).
    void willShow();
    bool shouldHide() const { return true; }
    // Refreshes the tree with the profile at the path (a missing file throws Platform::Exception).
    void profileSelectionDidChange(const QString& profilePath);

    PrintOptionTreeDataSource& dataSource() { return *_dataSource; }

private:
    friend class Platform::SharedInstance<CurrentSettingPaneController>;
    CurrentSettingPaneController();

    std::unique_ptr<QWidget> _View;
    std::unique_ptr<Ui::CurrentSettingPane> m_ui;
    std::unique_ptr<PrintOptionTreeDataSource> _dataSource;
};
