/*
 * Runs a settings window with a table of print destinations on one page and a unit chooser on the
 * other. The first call of window() lays out the widgets, then fills in the texts, tool bar, table
 * model and units. The table model has no data of its own: it reads _destinations through a
 * reference, so a change of that list is wrapped in a model reset. A page and its tool bar item
 * share one identifier, kept as the object name of both, and _selectTab matches on it.
 * FERN_LAUNCHER_BUILD decides where the list is read from and how a cell is worded.
 */
#include "FernLoft/Windows/PreferenceWinController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/MeasurementUnitConverter.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/TableViewExtensions.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/SelectedProduct.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/DestinationIcon.h"
#include "Platform/Bundle.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;

// The destination table's data source: columns "name" and "protocol" (which shows nothing).
class PreferenceDestinationModel : public QAbstractTableModel {
public:
    // Keeps a reference to the controller's optional, not a copy, so the optional must outlive the
    // model. In return, a list assigned later is seen without handing it over again.
    PreferenceDestinationModel(const std::optional<QList<DestinationInfo>>& destinations, QObject* parent)
        : QAbstractTableModel(parent), m_destinations(destinations)
    {
    }

    // Around a change of the list.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }

    int rowCount(const QModelIndex& parent) const override
    {
        // The table is flat, so a valid parent has no rows. A missing list counts as zero rows,
        // like an empty one.
        return parent.isValid() || !m_destinations ? 0 : int(m_destinations->size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row test also covers the missing list: rowCount is then 0, so even row 0 returns
        // here before m_destinations is dereferenced.
        if (!index.isValid() || index.column() != 0 || index.row() >= rowCount({}))
            return {};
        const DestinationInfo& destination = m_destinations->at(index.row());
        if (role == Qt::DisplayRole)
            return PreferenceWinController::nameCellText(destination);
        if (role == Qt::DecorationRole)
            return destinationIcon(destination.isHttpType());
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section > 1)
            return {};
        // This role answers with the column's untranslated identifier, while DisplayRole below
        // gives the localized title.
        if (role == kColumnIdentifierRole)
            return section == 0 ? kNameColumn : kProtocolColumn;
        if (role == Qt::DisplayRole)
            return BSLocalizedString(section == 0 ? kStrPrinterName : kStrProtocol);
        return {};
    }

private:
    const std::optional<QList<DestinationInfo>>& m_destinations;
};

PreferenceWinController& PreferenceWinController::sharedInstance()
{
    return Platform::SharedInstance<PreferenceWinController>::get();
}

PreferenceWinController::PreferenceWinController() = default;
// Members are destroyed in reverse order of declaration, so without the explicit reset
// _destinations would go before m_window, which owns the model that refers to it.
PreferenceWinController::~PreferenceWinController()
{
    // The window's models read the lists of this object: the window goes first.
    m_window.reset();
}

QMainWindow* PreferenceWinController::window()
{
    // _buildWindow sets m_window before windowDidLoad runs, so a call of window() made during
    // loading gets the same window and does not build a second one.
    if (!m_window) {
        _buildWindow();
        windowDidLoad();
    }
    return m_window.get();
}

void PreferenceWinController::showWindow()
{
    // This call must come first: window() creates m_window if needed, and the next two lines use
    // the pointer directly.
    window()->show();
    m_window->raise();
    m_window->activateWindow();
}

void PreferenceWinController::_buildWindow()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(kPreferenceWindowName);
    // The filter lets eventFilter see the window's close event without a subclass of QMainWindow.
    m_window->installEventFilter(this);
    auto* central = new QWidget(m_window.get());
    auto* layout = new QVBoxLayout(central);
    _tabView = new QTabWidget(central);
    _tabView->setObjectName(u"_tabView"_s);
    // With the tab bar hidden, pages change only through _selectTab, which is why the tabs below
    // get empty titles.
    _tabView->tabBar()->hide();
    layout->addWidget(_tabView);

    auto* destinationsPage = new QWidget(_tabView);
    // _selectTab finds the page by this object name, so it must equal the identifier of the tool
    // bar item in _setupToolbar.
    destinationsPage->setObjectName(kTabDestinations);
    auto* destinationsLayout = new QVBoxLayout(destinationsPage);
    _destinationTableView = new QTableView(destinationsPage);
    _destinationTableView->setObjectName(u"_destinationTableView"_s);
    _destinationTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    _destinationTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    destinationsLayout->addWidget(_destinationTableView);
    auto* buttons = new QHBoxLayout;
    _addButton = new QPushButton(destinationsPage);
    _addButton->setObjectName(u"_addButton"_s);
    _deleteButton = new QPushButton(destinationsPage);
    _deleteButton->setObjectName(u"_deleteButton"_s);
    _editButton = new QPushButton(destinationsPage);
    _editButton->setObjectName(u"_editButton"_s);
    buttons->addWidget(_addButton);
    buttons->addWidget(_deleteButton);
    buttons->addStretch();
    buttons->addWidget(_editButton);
    destinationsLayout->addLayout(buttons);
    _tabView->addTab(destinationsPage, QString());

    auto* unitPage = new QWidget(_tabView);
    unitPage->setObjectName(kTabUnit);
    auto* unitLayout = new QVBoxLayout(unitPage);
    _unitPopup = new QComboBox(unitPage);
    _unitPopup->setObjectName(u"_unitPopup"_s);
    unitLayout->addWidget(_unitPopup);
    unitLayout->addStretch();
    _tabView->addTab(unitPage, QString());
    m_window->setCentralWidget(central);

    connect(_addButton, &QPushButton::clicked, this, [this] { addDestination(); });
    connect(_deleteButton, &QPushButton::clicked, this, [this] { deleteDestination(); });
    connect(_editButton, &QPushButton::clicked, this, [this] { editDestination(); });
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so filling
    // the popup in _setupUnitPopup does not write the unit back.
    connect(_unitPopup, &QComboBox::activated, this, [this] { changeUnit(); });
}

// Needs the widgets of _buildWindow. The order inside matters too: _readDestinations resets
// m_model, so the model must exist by then, and _selectTab walks the actions of m_toolbar, so the
// tool bar must be set up before it.
void PreferenceWinController::windowDidLoad()
{
    m_window->setWindowTitle(BSLocalizedString(kStrPreferences));
    _editButton->setText(BSLocalizedString(kStrEdit));
    _addButton->setText(BSLocalizedString(kStrAdd));
    _deleteButton->setText(BSLocalizedString(kStrDelete));
    _setupToolbar();

    // _destinations is still nullopt here, so the table starts without rows until
    // _readDestinations fills it.
    m_model = new PreferenceDestinationModel(_destinations, m_window.get());
    _destinationTableView->setModel(m_model);
    _destinationTableView->horizontalHeader()->setStretchLastSection(true);
    QHeaderView* rows = _destinationTableView->verticalHeader();
    // Doubles the style's row height, for example from 30 to 60 pixels. In the launcher build
    // nameCellText returns two lines of text.
    rows->setDefaultSectionSize(rows->defaultSectionSize() * 2);
    setBrowserCellToColumn(_destinationTableView, kNameColumn);
    _readDestinations();
    _setupUnitPopup();
    _selectTab(kTabDestinations);
}

void PreferenceWinController::_setupToolbar()
{
    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(kToolbarForTabView);
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // An action group is exclusive by default, so a click on one item unchecks the other.
    auto* group = new QActionGroup(m_toolbar);
    const std::pair<QString, QString> items[] = {{kTabDestinations, kStrRecipientSettings},
                                                 {kTabUnit, kStrUnitSystems}};
    // The identifier serves three ends: the name of the image resource, the object name of the
    // action and the page that the action selects.
    for (const auto& [identifier, label] : items) {
        QAction* item =
            m_toolbar->addAction(QIcon(BSPrincipalBundle().pathForImageResource(identifier)), BSLocalizedString(label));
        item->setObjectName(identifier);
        item->setCheckable(true);
        group->addAction(item);
        // The lambda outlives this function, so it captures its own copy of the string; a
        // reference into the local items array would dangle by the time of a click.
        const QString tab = identifier;
        connect(item, &QAction::triggered, this, [this, tab] { _selectTab(tab); });
    }
    m_window->addToolBar(m_toolbar);
}

void PreferenceWinController::_readDestinations()
{
    // The assignment may change the number of rows and replaces the elements, so it stands between
    // the two reset calls, which make the view drop what it knew of the old rows.
    m_model->beginReset();
    _destinations = _storedDestinations();
    m_model->endReset();
}

#ifdef FERN_LAUNCHER_BUILD
std::optional<QList<DestinationInfo>> PreferenceWinController::_storedDestinations()
{
    // Each product has its own list, stored under the common key with the product's code appended.
    // Without a selected product the result is nullopt, and addDestinationInfo then adds nothing.
    const std::optional<QString> product = SelectedProduct::code();
    if (!product)
        return std::nullopt;
    return AppPreference::sharedInstance().destinationInfoListForKey(PreferenceKeys::kDestinationsHttp + *product);
}
#else
std::optional<QList<DestinationInfo>> PreferenceWinController::_storedDestinations()
{
    const AppPreference& preferences = AppPreference::sharedInstance();
    // A list that is not stored counts as empty, so this build always returns a list, and
    // destinations can be added even when nothing was stored.
    QList<DestinationInfo> list =
        preferences.destinationInfoListForKey(PreferenceKeys::kDestinationsPap).value_or(QList<DestinationInfo>());
    list += preferences.destinationInfoListForKey(PreferenceKeys::kDestinationsHttp).value_or(QList<DestinationInfo>());
    return list;
}
#endif

void PreferenceWinController::_setupUnitPopup()
{
    _unitPopup->clear();
    // Each item carries its unit identifier as item data, beside the localized text. changeUnit
    // and findData work on that data, so the wording can change freely.
    _unitPopup->addItem(BSLocalizedString(kStrSystemSettings), PreferenceKeys::kSystemUnit);
    const MeasurementUnitConverter* converter = MeasurementUnitConverter::sharedConverter();
    if (!converter)
        return;
    for (const QString& unit : converter->allUnits())
        _unitPopup->addItem(MeasurementUnitConverter::localizedUnitName(unit), unit);
    // findData gives -1 for a unit that is not in the popup; the first item, current since it was
    // added to the empty box, then stays chosen.
    const int chosen = _unitPopup->findData(converter->defaultInputUnit());
    if (chosen >= 0)
        _unitPopup->setCurrentIndex(chosen);
}

void PreferenceWinController::_selectTab(const QString& identifier)
{
    for (int index = 0; index < _tabView->count(); ++index) {
        if (_tabView->widget(index)->objectName() == identifier)
            _tabView->setCurrentIndex(index);
    }
    // setChecked emits toggled but not triggered, so setting the marks here does not call
    // _selectTab again. Calls from code, such as the one in windowDidLoad, thus keep the tool bar
    // in step with the page.
    for (QAction* item : m_toolbar->actions())
        item->setChecked(item->objectName() == identifier);
}

namespace {

QString destinationText(const DestinationInfo& destination)
{
    // A destination of the http type named "Press" in the zone "Hold" reads "Press (Hold)"; others
    // use their popup name as it is.
    if (destination.isHttpType())
        return Platform::cocoaFormat(u"%@ (%@)"_s, destination.httpDestinationName(), destination.nbpZone());
    return destination.popupName();
}

} // namespace

#ifdef FERN_LAUNCHER_BUILD
QString PreferenceWinController::nameCellText(const DestinationInfo& destination)
{
    // The product's name on a second line.
    return Platform::cocoaFormat(u"%@\n%@"_s, destinationText(destination), destination.iotName());
}
#else
QString PreferenceWinController::nameCellText(const DestinationInfo& destination)
{
    return destinationText(destination);
}
#endif

void PreferenceWinController::addDestinationInfo(const DestinationInfo& destination)
{
    // This test also protects m_model, which is null until the window is loaded; _destinations is
    // nullopt for at least as long.
    if (!_destinations)
        return;
    m_model->beginReset();
    _destinations->append(destination);
    m_model->endReset();
}

bool PreferenceWinController::isSameNameExists(const QString& name) const
{
    // Only a null name is turned away here. An empty but non-null name goes on to the comparison.
    if (name.isNull() || !_destinations)
        return false;
    return std::any_of(_destinations->begin(), _destinations->end(), [&](const DestinationInfo& destination) {
        // The comparison is exact, including case: "Press" and "press" count as different names.
        // Destinations of other types are passed over, even if their popup name is the same.
        return destination.isHttpType() && destination.httpDestinationName() == name;
    });
}

void PreferenceWinController::addDestination()
{
    AddDestinationController::sharedInstance().showWindow();
}

#ifdef FERN_LAUNCHER_BUILD
void PreferenceWinController::deleteDestination()
{
    Platform::Log::line(u"deleteDestination"_s);
}

void PreferenceWinController::editDestination()
{
    Platform::Log::line(u"editDestination"_s);
}

void PreferenceWinController::windowWillClose()
{
    Platform::Log::line(u"close preference window"_s);
}
#else
void PreferenceWinController::deleteDestination() {}

void PreferenceWinController::editDestination() {}

void PreferenceWinController::windowWillClose() {}
#endif

bool PreferenceWinController::eventFilter(QObject* watched, QEvent* event)
{
    // Only the close event of the window itself counts, not those of other watched objects. The
    // event is then passed on to the base class, which does not swallow it, so the window still
    // closes.
    if (watched == m_window.get() && event->type() == QEvent::Close)
        windowWillClose();
    return QObject::eventFilter(watched, event);
}

void PreferenceWinController::changeUnit()
{
    MeasurementUnitConverter* converter = MeasurementUnitConverter::sharedConverter();
    // The index is -1 while nothing is chosen. What is handed on is the identifier stored with the
    // item, not its localized text.
    if (converter && _unitPopup->currentIndex() >= 0)
        converter->setDefaultInputUnit(_unitPopup->currentData().toString());
}
