#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace Platform {

// Browses the local network for announced services: the browsable domains first, then a service
// type in a domain, and resolves a found service to its host and port. Every event arrives on the
// thread that made the browser (the main thread), from its event loop; nothing blocks.
class ServiceBrowser {
public:
    struct Service {
        QString name;
        QString type;
        QString domain;
    };
    struct Events {
        std::function<void(const QString& domain)> foundDomain;
        std::function<void(const Service& service)> foundService;
        // The host name as announced and the port; a service that never resolves never comes here.
        std::function<void(const Service& service, const QString& host, int port)> resolved;
        // A search that could not start or ended with an error, with the error's text.
        std::function<void(const QString& error)> didNotSearch;
    };

    virtual ~ServiceBrowser();
    ServiceBrowser(const ServiceBrowser&) = delete;
    ServiceBrowser& operator=(const ServiceBrowser&) = delete;

    void setEvents(Events events) { m_events = std::move(events); }
    const Events& events() const { return m_events; }

    virtual void searchForBrowsableDomains() = 0;
    virtual void searchForServices(const QString& type, const QString& domain) = 0;
    // Resolves the service; past timeoutMs without an answer it is given up silently.
    virtual void resolve(const Service& service, int timeoutMs) = 0;

    using Factory = std::function<std::unique_ptr<ServiceBrowser>()>;
    // A new browser: the system's service-discovery daemon, unless a test installed a factory.
    static std::unique_ptr<ServiceBrowser> create();
    // Tests: browsers made by the factory from now on, until the shared instances are dropped.
    static void setFactory(Factory factory);
    // The system's browser, whatever factory is installed.
    static std::unique_ptr<ServiceBrowser> createSystemBrowser();

protected:
    ServiceBrowser() = default;

private:
    Events m_events;
};

} // namespace Platform
