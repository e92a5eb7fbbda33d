/*
 * Hands the caller ownership of a new controller per call, even for repeated roles.
 */
#include "GenericPanePlugIn.h"

#include "GenericPaneController.h"

std::unique_ptr<PanePlugInInterface> GenericPanePlugIn::createPaneController(const QString& roleName)
{
    return std::make_unique<GenericPaneController>(roleName);
}
