/*
 * Makes browsers through a factory kept in one shared slot, or the system browser while the slot's
 * factory is empty.
 */
#include "Platform/ServiceBrowser.h"

#include "Platform/SharedInstance.h"

namespace Platform {

namespace {

struct FactorySlot {
    ServiceBrowser::Factory factory;
};

} // namespace

ServiceBrowser::~ServiceBrowser() = default;

std::unique_ptr<ServiceBrowser> ServiceBrowser::create()
{
    const Factory& factory = SharedInstance<FactorySlot>::get().factory;
    return factory ? factory() : createSystemBrowser();
}

// An empty factory restores the system browser.
void ServiceBrowser::setFactory(Factory factory)
{
    SharedInstance<FactorySlot>::get().factory = std::move(factory);
}

} // namespace Platform
