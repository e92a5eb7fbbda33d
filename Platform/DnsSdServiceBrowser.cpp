// The system's service browser on the dns_sd interface of the service-discovery daemon. Each
// operation's socket is watched on the owning thread's event loop, and its replies are read there.

#include "Platform/ServiceBrowser.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <dns_sd.h>
#include <list>

using namespace Qt::StringLiterals;

namespace Platform {

namespace {

class DnsSdServiceBrowser;

const QString kLocalDomain = u"local."_s;

// One running request of the daemon: a domain enumeration, a browse or a resolve.
struct Operation {
    DnsSdServiceBrowser* browser = nullptr;
    DNSServiceRef ref = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> timeout;
    ServiceBrowser::Service service; // the service being resolved
    bool finishing = false;
};

class DnsSdServiceBrowser final : public ServiceBrowser {
public:
    DnsSdServiceBrowser()
    {
        // The compatibility library warns on the first call of every process otherwise.
        if (!qEnvironmentVariableIsSet("AVAHI_COMPAT_NOWARN"))
            qputenv("AVAHI_COMPAT_NOWARN", "1");
    }

    ~DnsSdServiceBrowser() override
    {
        for (const auto& operation : m_operations)
            release(*operation);
    }

    void searchForBrowsableDomains() override
    {
        // The daemon's domain browser leaves out the link-local domain, which always holds what
        // the local network announces.
        QMetaObject::invokeMethod(
            &m_context, [this] { foundDomain(kLocalDomain); }, Qt::QueuedConnection);
        Operation& operation = add();
        started(operation, DNSServiceEnumerateDomains(&operation.ref, kDNSServiceFlagsBrowseDomains, 0,
                                                      &DnsSdServiceBrowser::domainReply, &operation));
    }

    void searchForServices(const QString& type, const QString& domain) override
    {
        Operation& operation = add();
        started(operation,
                DNSServiceBrowse(&operation.ref, 0, 0, type.toUtf8().constData(), domain.toUtf8().constData(),
                                 &DnsSdServiceBrowser::browseReply, &operation));
    }

    void resolve(const Service& service, int timeoutMs) override
    {
        Operation& operation = add();
        operation.service = service;
        if (!started(operation, DNSServiceResolve(&operation.ref, 0, kDNSServiceInterfaceIndexAny,
                                                  service.name.toUtf8().constData(), service.type.toUtf8().constData(),
                                                  service.domain.toUtf8().constData(),
                                                  &DnsSdServiceBrowser::resolveReply, &operation)))
            return;
        operation.timeout = std::make_unique<QTimer>();
        operation.timeout->setSingleShot(true);
        QObject::connect(operation.timeout.get(), &QTimer::timeout, &m_context,
                         [this, &operation] { finish(operation); });
        operation.timeout->start(timeoutMs);
    }

private:
    Operation& add()
    {
        m_operations.push_back(std::make_unique<Operation>());
        m_operations.back()->browser = this;
        return *m_operations.back();
    }

    // Watches the request's socket; a request that did not start is told and dropped.
    bool started(Operation& operation, DNSServiceErrorType error)
    {
        if (error != kDNSServiceErr_NoError) {
            operation.ref = nullptr; // not made
            // Told from the event loop, as every event is.
            QMetaObject::invokeMethod(
                &m_context, [this, error] { failed(error); }, Qt::QueuedConnection);
            finish(operation);
            return false;
        }
        operation.notifier =
            std::make_unique<QSocketNotifier>(DNSServiceRefSockFD(operation.ref), QSocketNotifier::Read);
        QObject::connect(operation.notifier.get(), &QSocketNotifier::activated, &m_context, [this, &operation] {
            if (operation.finishing)
                return;
            const DNSServiceErrorType result = DNSServiceProcessResult(operation.ref);
            if (result != kDNSServiceErr_NoError) {
                failed(result);
                finish(operation);
            }
        });
        return true;
    }

    void failed(DNSServiceErrorType error) const
    {
        if (events().didNotSearch)
            events().didNotSearch(u"service discovery error "_s + QString::number(error));
    }

    static void release(Operation& operation)
    {
        if (operation.ref)
            DNSServiceRefDeallocate(operation.ref);
        operation.ref = nullptr;
    }

    // Ends the operation: it is quiet at once and released once the current reply has been handled
    // (a reference is never released inside its own reply).
    void finish(Operation& operation)
    {
        if (operation.finishing)
            return;
        operation.finishing = true;
        if (operation.notifier)
            operation.notifier->setEnabled(false);
        if (operation.timeout)
            operation.timeout->stop();
        QMetaObject::invokeMethod(
            &m_context,
            [this, target = &operation] {
                release(*target);
                m_operations.remove_if([target](const auto& held) { return held.get() == target; });
            },
            Qt::QueuedConnection);
    }

    static void DNSSD_API domainReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
                                      const char* domain, void* context)
    {
        const auto* operation = static_cast<Operation*>(context);
        if (error == kDNSServiceErr_NoError && (flags & kDNSServiceFlagsAdd))
            operation->browser->foundDomain(QString::fromUtf8(domain));
    }

    // Each domain is told once, whether written with its final dot or not.
    void foundDomain(const QString& domain)
    {
        const QString written = domain.endsWith(u'.') ? domain : domain + u'.';
        if (m_domains.contains(written, Qt::CaseInsensitive))
            return;
        m_domains << written;
        if (events().foundDomain)
            events().foundDomain(written);
    }

    static void DNSSD_API browseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t, DNSServiceErrorType error,
                                      const char* name, const char* type, const char* domain, void* context)
    {
        const auto* operation = static_cast<Operation*>(context);
        if (error == kDNSServiceErr_NoError && (flags & kDNSServiceFlagsAdd) &&
            operation->browser->events().foundService)
            operation->browser->events().foundService(
                {QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(domain)});
    }

    static void DNSSD_API resolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                                       const char* host, uint16_t port, uint16_t, const unsigned char*, void* context)
    {
        auto* operation = static_cast<Operation*>(context);
        DnsSdServiceBrowser* browser = operation->browser;
        if (error == kDNSServiceErr_NoError && browser->events().resolved) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&port); // network byte order
            browser->events().resolved(operation->service, QString::fromUtf8(host), (bytes[0] << 8) | bytes[1]);
        }
        browser->finish(*operation);
    }

    QStringList m_domains; // told so far
    QObject m_context;     // the receiver of the sockets' and timers' calls, on the owning thread
    std::list<std::unique_ptr<Operation>> m_operations;
};

} // namespace

std::unique_ptr<ServiceBrowser> ServiceBrowser::createSystemBrowser()
{
    return std::make_unique<DnsSdServiceBrowser>();
}

} // namespace Platform
