#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtPlugin>
#include <memory>
#include <optional>

class OrvalPluginQORAUI;
class PanePlugInMgr;
class QComboBox;
class QWidget;

namespace Platform {
class Bundle;
}

// A numbered-profile pop-up of a pane: the choice keyword pattern ending in "%d", the highest
// number, the pop-up to fill and the format that turns a number into a key of the profile file.
struct ProfileUiInformation {
    QString fmtOptionKeywod;
    int profileNoMax = 0;
    QComboBox* profileUiControl = nullptr;
    QString fmtProfileLeftValue;
};

// The protocol of an option pane: its controller, one per pane key, made by the plug-in's
// factory and owned by the host.
class PanePlugInInterface {
public:
    virtual ~PanePlugInInterface() = default;

    // Sets the pane up with its plug-in's bundle and the host; false drops the pane.
    virtual bool initializePanel(const Platform::Bundle& bundle, PanePlugInMgr& host) = 0;
    // The pane's view, made on first use; the pane keeps it until the option window takes it.
    virtual QWidget* panelView() = 0;
    // The pane's tab label.
    virtual QString panelName() = 0;
    // The option window is about to show.
    virtual void willShow() = 0;
    virtual QList<OrvalPluginQORAUI*> getListQORAUI() = 0;

    // Main keyword to its numbered-profile pop-up; nullopt for a pane that keeps none.
    virtual std::optional<QHash<QString, ProfileUiInformation>> profileUiInformations() { return std::nullopt; }
    // Sent to the pane under the key "Page" at every restore of values.
    virtual void writeAutomaticPapaerTraySelection() {}
};

// The principal class of a pane plug-in bundle (the Qt plug-in's root object): makes the pane
// controller of a role (a null role for a bundle that serves one pane).
class PanePlugInFactory {
public:
    virtual ~PanePlugInFactory() = default;
    virtual std::unique_ptr<PanePlugInInterface> createPaneController(const QString& roleName) = 0;
};

#define PanePlugInFactory_iid "org.fernharbour.FernQuill.PanePlugInFactory/1.0"
Q_DECLARE_INTERFACE(PanePlugInFactory, PanePlugInFactory_iid)
