#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/ServiceBrowser.h"
#include "Platform/SharedInstance.h"
#include "Platform/TextCodec.h"
#include "Platform/UrlLoader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AddDestinationBrowserModel;
class DestinationTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;

// The window "AddDestination", which hands destinations to the preferences window's list: from a
// browser of what the network offers (print servers announced as "_http._tcp." services and the
// AppleTalk printers of the workstation's zone), from a form for a print server given by address,
// or from the printers that server offers when it has several.
//
// The AppleTalk gathering and the printer-list requests run on detached workers: a worker shares
// only the found destinations (under their lock) with the window and hands every window update to
// the main thread without waiting, where it is dropped when the window has gone.
class AddDestinationController : public QObject {
    Q_OBJECT
public:
    static AddDestinationController& sharedInstance();
    ~AddDestinationController() override;

    // The window, loaded from its description on first use; loading starts the searches.
    QMainWindow* window();
    void showWindow();

    void addDestination();
    void clickedUseProxy();
    void clickedUserAuthentication();
    // Shows the page of the identifier.
    void _selectTab(const QString& identifier);

    // The found destinations (copies, read under their lock).
    QList<DestinationInfo> foundDestinations() const;
    // The printers offered on the printer page.
    const QList<DestinationInfo>& printers() const { return _printers; }
    // Printer-list requests of this window are running (the form is disabled).
    bool isRequesting() const { return m_requesting; }
    // Detached workers of every window that have not ended yet.
    static int runningWorkers() { return s_runningWorkers.load(); }
    // The limits of the printer-list requests (tests shorten them).
    void setRequestLimits(const Platform::UrlLoader::Limits& limits) { m_requestLimits = limits; }

    // What the workers share with the window: the found destinations and their lock.
    struct Found {
        mutable std::mutex lockForDestinations;
        QList<DestinationInfo> destinations;
    };

private:
    friend class Platform::SharedInstance<AddDestinationController>;
    friend class AddDestinationBrowserModel;

    // What a printer-list worker is given.
    struct PrinterListQuery {
        DestinationInfo form; // the typed values
        QStringList supportedIotTypes;
        Platform::StringEncoding encoding{};
        Platform::UrlLoader::Limits limits;
    };
    // What a printer-list worker hands back.
    struct PrinterListReply {
        enum class Outcome { NoUrl, Failed, Replied };
        Outcome outcome = Outcome::NoUrl;
        QString errorText;
        DestinationInfo form;
        // The printer names of the reply; nullopt when it holds no printer list.
        std::optional<QStringList> names;
    };

    AddDestinationController();
    void _buildWindow();
    QWidget* _buildBrowserPage();
    QWidget* _buildHttpPage();
    QWidget* _buildPrinterPage();
    void windowDidLoad();
    void _setupTexts();
    void _setupToolbar();
    QTableView* _currentTable() const;
    // The destination of the table's selected row (a copy); nullopt when none is selected.
    std::optional<DestinationInfo> _selectedBrowserDestination() const;

    // The Bonjour browsing (AddDestinationController+Browsing.cpp).
    void _startBrowsing();
    void _foundService(const Platform::ServiceBrowser::Service& service);
    void _resolvedService(const Platform::ServiceBrowser::Service& service, const QString& host, int port);

    // The AppleTalk gathering (AddDestinationController+Gathering.cpp).
    void _startPapGathering();
    static QStringList _papTypes();
    static void _threadFindZone(QPointer<AddDestinationController> window, std::shared_ptr<Found> found,
                                const QStringList& types);
    static void _threadGatherPapDestination(QPointer<AddDestinationController> window, std::shared_ptr<Found> found,
                                            const QString& zone, const QString& nbpType);
    static QList<DestinationInfo> _nbpLookup(const QString& object, const QString& type, const QString& zone, int max,
                                             bool* answered);
    void _startGetIotTypeThread(qsizetype index);
    static void _threadGetIotType(QPointer<AddDestinationController> window, std::shared_ptr<Found> found,
                                  qsizetype index, const DestinationInfo& destination);
    // "updateBrowser", "reloadData" or "threadWillExit", on the main thread.
    void _updateBrowser(const QString& command);
    // Hands the call to the window on the main thread without waiting; dropped when it has gone.
    static void _onMainThread(QPointer<AddDestinationController> window,
                              std::function<void(AddDestinationController&)> call);

    // The print-server form and its requests (AddDestinationController+Http.cpp).
    void _setupFormControls();
    void _addFromForm();
    void _setEnabledHttpControls(bool flag);
    DestinationInfo _typedDestination() const;
    void _startPrinterListRequests();
    // Both requests, one after the other, on the calling (worker) thread.
    static PrinterListReply _requestPrinterList(const PrinterListQuery& query);
    static Platform::UrlLoader::Response _postPrinterList(const QUrl& url, const PrinterListQuery& query);
    static std::optional<QStringList> _printerNamesOfReply(const QByteArray& body, const PrinterListQuery& query);
    void _didReceivePrinterList(const PrinterListReply& reply);
    static void _logConnectionFailure(const QString& errorText);
    // Told with the server address.
    static void _refuseMissingPrinterList(const QString& server);
    QList<DestinationInfo> _acceptedPrinters(const QStringList& names, const DestinationInfo& form) const;
    static DestinationInfo _printerOfName(const QString& name, const DestinationInfo& form);
    static void _logNoSuitablePrinter(const QString& server);

    std::unique_ptr<QMainWindow> m_window;
    QPushButton* _addButton = nullptr;
    QTableView* _defaultBrowser = nullptr;
    QLineEdit* _destinationName = nullptr;
    QCheckBox* _isUseAuthentication = nullptr;
    QCheckBox* _isUseProxy = nullptr;
    QLineEdit* _password = nullptr;
    QLineEdit* _proxyHost = nullptr;
    QLineEdit* _proxyPort = nullptr;
    QLineEdit* _serverAddress = nullptr;
    QTabWidget* _tabView = nullptr;
    QLabel* _titleDestinationName = nullptr;
    QLabel* _titlePassword = nullptr;
    QLabel* _titleProxyHost = nullptr;
    QLabel* _titleProxyPort = nullptr;
    QLabel* _titleServerAddress = nullptr;
    QLabel* _titleUserName = nullptr;
    QLineEdit* _userName = nullptr;
    QTableView* _printerTable = nullptr;
    QToolBar* m_toolbar = nullptr;
    AddDestinationBrowserModel* m_browserModel = nullptr;
    DestinationTableModel* m_printerModel = nullptr;

    std::shared_ptr<Found> m_found = std::make_shared<Found>();
    std::unique_ptr<Platform::ServiceBrowser> m_serviceBrowser;
    QList<DestinationInfo> _printers;
    bool m_requesting = false;
    Platform::UrlLoader::Limits m_requestLimits;

    static std::atomic<int> s_runningWorkers;
};
