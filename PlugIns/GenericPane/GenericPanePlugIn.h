#pragma once

#include "FernQuill/Windows/PanePlugInInterface.h"

#include <QObject>

// The principal class of the generic pane bundles: one generic pane controller per role.
class GenericPanePlugIn : public QObject, public PanePlugInFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PanePlugInFactory_iid)
    Q_INTERFACES(PanePlugInFactory)
public:
    std::unique_ptr<PanePlugInInterface> createPaneController(const QString& roleName) override;
};
