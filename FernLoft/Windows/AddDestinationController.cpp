/*
 * Builds the window on first use and routes its Add button. Three pages sit in a tab widget whose
 * tab bar is hidden; a page's object name doubles as its identifier, which _selectTab, the toolbar
 * and addDestination compare. _buildWindow has to create the widgets before windowDidLoad attaches
 * models, texts and toolbar and starts the searches. The tables read lists owned by this object:
 * the found destinations, shared with workers under a lock, and _printers. addDestination takes
 * the selected row, or hands over to the form's request code, depending on the current page.
 */
#include "FernLoft/Windows/AddDestinationController.h"

#include "Common/AppUtil.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TableViewExtensions.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/Windows/AddDestinationBrowserModel.h"
#include "FernLoft/Windows/DestinationIcon.h"
#include "FernLoft/Windows/DestinationTableModel.h"
#include "FernLoft/Windows/PreferenceWinController.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;

namespace {

// Returns -1 when nothing is selected, and also before the table has a model, when there is no
// selection model to ask. Callers must still compare the row with the size of their list.
int selectedRowOf(const QTableView* table)
{
    const QModelIndexList rows = table->selectionModel() ? table->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QTableView* makeTable(QWidget* parent, const QString& name)
{
    auto* table = new QTableView(parent);
    table->setObjectName(name);
    // Whole-row, single selection is what lets selectedRowOf use the first selected row as the
    // answer.
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    return table;
}

// The parent owns the widget, so the raw pointers kept by the controller stay valid just as long
// as the window does.
template <typename T> T* named(QWidget* parent, const QString& name)
{
    auto* widget = new T(parent);
    widget->setObjectName(name);
    return widget;
}

} // namespace

std::atomic<int> AddDestinationController::s_runningWorkers{0};

AddDestinationController& AddDestinationController::sharedInstance()
{
    return Platform::SharedInstance<AddDestinationController>::get();
}

AddDestinationController::AddDestinationController() = default;
// Members are destroyed in reverse order of declaration, and m_window is declared before _printers
// and m_found. Without the reset the lists would go first, while the models in the window still
// refer to them.
AddDestinationController::~AddDestinationController()
{
    // The window's models read the lists of this object: the window goes first.
    m_window.reset();
}

QMainWindow* AddDestinationController::window()
{
    // m_window is already set when windowDidLoad runs, so a call to window() from within the
    // loading returns it instead of building a second one.
    if (!m_window) {
        _buildWindow();
        windowDidLoad();
    }
    return m_window.get();
}

void AddDestinationController::showWindow()
{
    // window() has to come first in this method; it creates m_window, which the next two lines
    // dereference.
    window()->show();
    m_window->raise();
    m_window->activateWindow();
}

void AddDestinationController::_buildWindow()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(kAddDestinationWindowName);
    auto* central = new QWidget(m_window.get());
    auto* layout = new QVBoxLayout(central);
    _tabView = named<QTabWidget>(central, u"_tabView"_s);
    // With the tab bar hidden, pages change through _selectTab: from the toolbar, or from the code
    // that receives a printer list.
    _tabView->tabBar()->hide();
    _tabView->addTab(_buildBrowserPage(), QString());
    _tabView->addTab(_buildHttpPage(), QString());
    _tabView->addTab(_buildPrinterPage(), QString());
    layout->addWidget(_tabView);
    _addButton = named<QPushButton>(central, u"_addButton"_s);
    layout->addWidget(_addButton, 0, Qt::AlignRight);
    m_window->setCentralWidget(central);
    connect(_addButton, &QPushButton::clicked, this, [this] { addDestination(); });
}

QWidget* AddDestinationController::_buildBrowserPage()
{
    auto* page = named<QWidget>(_tabView, kTabByDefaultBrowser);
    auto* layout = new QVBoxLayout(page);
    _defaultBrowser = makeTable(page, u"_defaultBrowser"_s);
    layout->addWidget(_defaultBrowser);
    return page;
}

QWidget* AddDestinationController::_buildHttpPage()
{
    auto* page = named<QWidget>(_tabView, kTabByHttp);
    auto* grid = new QGridLayout(page);
    _titleDestinationName = named<QLabel>(page, u"_titleDestinationName"_s);
    _destinationName = named<QLineEdit>(page, u"_destinationName"_s);
    _titleServerAddress = named<QLabel>(page, u"_titleServerAddress"_s);
    _serverAddress = named<QLineEdit>(page, u"_serverAddress"_s);
    _isUseProxy = named<QCheckBox>(page, u"_isUseProxy"_s);
    _titleProxyHost = named<QLabel>(page, u"_titleProxyHost"_s);
    _proxyHost = named<QLineEdit>(page, u"_proxyHost"_s);
    _titleProxyPort = named<QLabel>(page, u"_titleProxyPort"_s);
    _proxyPort = named<QLineEdit>(page, u"_proxyPort"_s);
    _isUseAuthentication = named<QCheckBox>(page, u"_isUseAuthentication"_s);
    _titleUserName = named<QLabel>(page, u"_titleUserName"_s);
    _userName = named<QLineEdit>(page, u"_userName"_s);
    _titlePassword = named<QLabel>(page, u"_titlePassword"_s);
    _password = named<QLineEdit>(page, u"_password"_s);
    _password->setEchoMode(QLineEdit::Password);
    int row = 0;
    // The row advances only with the second widget, so title and field share one. The name takes
    // row 0, the address 1, the proxy box 2 across both columns, host and port 3 and 4, the login
    // box 5, user name and password 6 and 7.
    const auto addRow = [&](QWidget* title, QWidget* field) {
        grid->addWidget(title, row, 0);
        grid->addWidget(field, row++, 1);
    };
    addRow(_titleDestinationName, _destinationName);
    addRow(_titleServerAddress, _serverAddress);
    grid->addWidget(_isUseProxy, row++, 0, 1, 2);
    addRow(_titleProxyHost, _proxyHost);
    addRow(_titleProxyPort, _proxyPort);
    grid->addWidget(_isUseAuthentication, row++, 0, 1, 2);
    addRow(_titleUserName, _userName);
    addRow(_titlePassword, _password);
    // By now row is 8, an empty row below the last field; it takes the spare height and keeps the
    // fields together at the top.
    grid->setRowStretch(row, 1);
    // clicked reports user clicks only. Code that changes a box with setChecked has to call the
    // handler itself, as _setupFormControls does.
    connect(_isUseProxy, &QCheckBox::clicked, this, [this] { clickedUseProxy(); });
    connect(_isUseAuthentication, &QCheckBox::clicked, this, [this] { clickedUserAuthentication(); });
    return page;
}

QWidget* AddDestinationController::_buildPrinterPage()
{
    auto* page = named<QWidget>(_tabView, kTabSelectPrinter);
    auto* layout = new QVBoxLayout(page);
    _printerTable = makeTable(page, u"_printerTable"_s);
    layout->addWidget(_printerTable);
    return page;
}

void AddDestinationController::windowDidLoad()
{
    _setupTexts();
    // The model is given the shared found list, the same object the workers fill, so it does not
    // depend on copies made at load time.
    m_browserModel = new AddDestinationBrowserModel(m_found, m_window.get());
    _defaultBrowser->setModel(m_browserModel);
    // The callbacks read _printers at the time of the call. Whoever changes the list has to call
    // reloadData afterwards, or the table shows rows that no longer match it.
    m_printerModel = new DestinationTableModel(
        kPrinterTableColumn, [this] { return int(_printers.size()); },
        [this](int row) { return _printers.at(row).nbpObject(); }, m_window.get());
    m_printerModel->setColumnTitle(BSLocalizedString(kStrPrinter));
    _printerTable->setModel(m_printerModel);
    // The toolbar must exist before _selectTab at the end of this method, which walks its actions.
    _setupToolbar();
    _setupFormControls();
    _addButton->setEnabled(false);
    _startBrowsing();
    _startPapGathering();
    _selectTab(kTabByDefaultBrowser);
}

#ifdef FERN_LAUNCHER_BUILD
// The proxy and login captions get no text here because _setupFormControls hides those widgets in
// the launcher.
void AddDestinationController::_setupTexts()
{
    _addButton->setText(BSLocalizedString(kStrAdd));
    setTitleString(_titleDestinationName, BSLocalizedString(kStrDestinationName));
    setTitleString(_titleServerAddress, BSLocalizedString(kStrServerAddress));
}
#else
void AddDestinationController::_setupTexts()
{
    _addButton->setText(BSLocalizedString(kStrAdd));
    setTitleString(_titleDestinationName, BSLocalizedString(kStrDestinationName));
    setTitleString(_titleServerAddress, BSLocalizedString(kStrServerAddress));
    setTitleString(_titleProxyHost, BSLocalizedString(kStrProxy));
    setTitleString(_titleProxyPort, BSLocalizedString(kStrPort));
    setTitleString(_titleUserName, BSLocalizedString(kStrLoginName));
    setTitleString(_titlePassword, BSLocalizedString(kStrPassword));
    _isUseProxy->setText(BSLocalizedString(kStrUseProxy));
    _isUseAuthentication->setText(BSLocalizedString(kStrUserAuthenticationIsRequired));
}
#endif

void AddDestinationController::_setupToolbar()
{
    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(kToolbarForTabView);
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* group = new QActionGroup(m_toolbar);
    // Two items for three pages: the printer page has no button, since it is reached only when a
    // server offers several printers.
    const std::tuple<QString, QString, bool> items[] = {{kTabByDefaultBrowser, kStrAppleTalk, false},
                                                        {kTabByHttp, kStrHttp, true}};
    for (const auto& [identifier, label, isHttp] : items) {
        QAction* item = m_toolbar->addAction(destinationIcon(isHttp), BSLocalizedString(label));
        item->setObjectName(identifier);
        item->setCheckable(true);
        group->addAction(item);
        // The lambda outlives this method, whereas identifier refers to an element of the local
        // array, so it captures a copy.
        const QString tab = identifier;
        connect(item, &QAction::triggered, this, [this, tab] { _selectTab(tab); });
    }
    m_window->addToolBar(m_toolbar);
}

void AddDestinationController::_selectTab(const QString& identifier)
{
    // An identifier that matches no page leaves the current page as it is.
    for (int index = 0; index < _tabView->count(); ++index) {
        if (_tabView->widget(index)->objectName() == identifier)
            _tabView->setCurrentIndex(index);
    }
    // Every item is set, not just the matching one. For the printer page none matches, so both
    // buttons end up unchecked.
    for (QAction* item : m_toolbar->actions())
        item->setChecked(item->objectName() == identifier);
}

QList<DestinationInfo> AddDestinationController::foundDestinations() const
{
    // The returned copy is made while the lock is still held; the guard is released only after the
    // return value exists.
    const std::lock_guard lock(m_found->lockForDestinations);
    return m_found->destinations;
}

std::optional<DestinationInfo> AddDestinationController::_selectedBrowserDestination() const
{
    const int row = selectedRowOf(_defaultBrowser);
    // Workers can change the list between reading the row and using it, so the bounds check and
    // the copy happen under one lock. A row of -1, or one past the end, gives nullopt.
    const std::lock_guard lock(m_found->lockForDestinations);
    if (row < 0 || row >= m_found->destinations.size())
        return std::nullopt;
    return m_found->destinations.at(row);
}

void AddDestinationController::addDestination()
{
    const QString page = _tabView->currentWidget()->objectName();
    if (page == kTabByDefaultBrowser) {
        // Without a selected row the press has no effect on this page.
        if (const std::optional<DestinationInfo> destination = _selectedBrowserDestination())
            PreferenceWinController::sharedInstance().addDestinationInfo(*destination);
    } else if (page == kTabByHttp) {
        _addFromForm();
    } else if (page == kTabSelectPrinter) {
        const int row = selectedRowOf(_printerTable);
        if (row < 0 || row >= _printers.size())
            return;
        // The argument refers to an element of _printers, so the list may be cleared only after
        // the call. Clearing also means that one list yields one destination: a second press finds
        // size 0 and returns, even if row 0 were still reported as selected.
        PreferenceWinController::sharedInstance().addDestinationInfo(_printers.at(row));
        _printers.clear();
        m_printerModel->reloadData();
    }
}

// Login depends on the proxy, so a change here has to be passed on. The login box is updated
// first, because clickedUserAuthentication reads whether it is enabled.
void AddDestinationController::clickedUseProxy()
{
    setEnabledConrtolsByCheckBox(_isUseProxy,
                                 {_titleProxyHost, _proxyHost, _titleProxyPort, _proxyPort, _isUseAuthentication});
    clickedUserAuthentication();
}

void AddDestinationController::clickedUserAuthentication()
{
    // Both boxes must be checked and enabled. A login box left checked while the proxy is switched
    // off therefore keeps its mark, but its fields are disabled.
    const bool enabled = isOnAndEnabled(_isUseAuthentication) && isOnAndEnabled(_isUseProxy);
    setEnabledConrtols(enabled, {_titleUserName, _userName, _titlePassword, _password});
}
