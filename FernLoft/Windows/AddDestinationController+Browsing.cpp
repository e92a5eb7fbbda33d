/*
 * Finds print servers in three steps driven by the service browser's events: the browsable
 * domains, the services in each domain, then each service's host and port. _foundService() adds a
 * row as soon as a name is known, and _resolvedService() fills in its address later. Both change
 * the shared list under its lock and reload the browser model once the lock is released.
 */
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/Windows/AddDestinationBrowserModel.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/ServerUrl.h"

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;
using Platform::ServiceBrowser;

namespace {

constexpr int kPlainHttpPort = 80;
#ifdef FERN_LAUNCHER_BUILD
const QString kDidNotSearch = u"## didNotSearch: %@"_s;
#else
const QString kDidNotSearch = u"##### didNotSearch: %@"_s;
#endif

} // namespace

void AddDestinationController::_startBrowsing()
{
    m_serviceBrowser = ServiceBrowser::create();
    // Three of these callbacks capture the controller, so the service browser must not deliver
    // events after the controller is gone.
    ServiceBrowser::Events events;
    events.foundDomain = [this](const QString& domain) {
        m_serviceBrowser->searchForServices(kHttpServiceType, domain);
    };
    events.foundService = [this](const ServiceBrowser::Service& service) { _foundService(service); };
    events.resolved = [this](const ServiceBrowser::Service& service, const QString& host, int port) {
        _resolvedService(service, host, port);
    };
    events.didNotSearch = [](const QString& error) {
        Platform::Log::line(Platform::cocoaFormat(kDidNotSearch, error));
    };
    // The events are set before the search begins, so that no early domain report is lost.
    m_serviceBrowser->setEvents(std::move(events));
    m_serviceBrowser->searchForBrowsableDomains();
}

void AddDestinationController::_foundService(const ServiceBrowser::Service& service)
{
    // A refused name is neither listed nor resolved.
    if (!DestinationInfo::isValidName(service.name)) {
        Platform::Log::line(u"##### service left out for its name: "_s + Platform::Log::nameForLog(service.name));
        return;
    }
    DestinationInfo destination;
    destination.setNbpType(u"http"_s);
    destination.setHttpDestinationName(service.name);
    {
        // The inner block ends the lock before reloadData(), since the model's rowCount() and
        // data() take the same lock.
        const std::lock_guard lock(m_found->lockForDestinations);
        m_found->destinations.append(destination);
    }
    m_browserModel->reloadData();
    m_serviceBrowser->resolve(service, kResolveTimeoutMs);
}

// With port 80 the host "printer.local" is stored as it is; with port 8080 it becomes
// "printer.local:8080".
void AddDestinationController::_resolvedService(const ServiceBrowser::Service& service, const QString& host, int port)
{
    // A port of its own goes with the host, as a typed server address carries it.
    const QString address = port == kPlainHttpPort ? host : host + u':' + QString::number(port);
    // The row that _foundService() added stays in the list, only without this address.
    if (!Platform::ServerUrl::parse(address)) {
        Platform::Log::line(u"##### service address left out: "_s + Platform::Log::nameForLog(address));
        return;
    }
    {
        const std::lock_guard lock(m_found->lockForDestinations);
        for (DestinationInfo& destination : m_found->destinations) {
            // The name is the only link between the service and its row. The first print server
            // with that name takes the address, and without a match nothing changes.
            if (destination.isHttpType() && destination.httpDestinationName() == service.name) {
                destination.setNbpZone(address);
                break;
            }
        }
    }
    m_browserModel->reloadData();
}
