/*
 * Runs the launcher's main window from set-up to quitting. The constructor builds and wires the
 * window, then awakeFromNib fills it. The selected product's index lives in the user defaults, and
 * the title, the product code and Next's state are worked out from there on request. Dropped and
 * opened files pass through the print-order window before they replace the document list, while
 * chosen files are appended to it directly. Next gives the destination and the list to HandOver; a
 * successful run, a closed window or a termination signal ends in the terminator.
 */
#include "FernSpindle/FernSpindleController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/NotifyUnit.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/MainMenu.h"
#include "Common/Windows/MenuUtil.h"
#include "Common/Windows/PrintOrderWinController.h"
#include "FernLoft/ProductTable.h"
#include "FernLoft/SelectedProduct.h"
#include "FernLoft/Windows/ChooserSheetConroller.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "FernSpindle/FernSpindleAppDelegate.h"
#include "FernSpindle/LauncherKeys.h"
#include "FernSpindle/LauncherProducts.h"
#include "FernSpindle/OptionWinController.h"
#include "Platform/Alert.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/Panels.h"
#include "Platform/RunLoop.h"
#include "Platform/UserDefaults.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

using namespace Qt::StringLiterals;
using Platform::cocoaFormat;

namespace {

// Returns a reference so that the constructor and destructor can set the pointer that
// sharedInstance() hands out.
FernSpindleController*& registered()
{
    static FernSpindleController* controller = nullptr;
    return controller;
}

Platform::UserDefaults& defaults()
{
    return Platform::UserDefaults::standardUserDefaults();
}

QString localized(const QString& key)
{
    return BSLocalizedString(key);
}

// The window description's first item of a popup is its title, never offered in the list.
void hideItemZero(QComboBox* popup)
{
    // The row is hidden and not removed, so the items after it keep their indexes.
    if (auto* list = qobject_cast<QListView*>(popup->view()))
        list->setRowHidden(0, true);
}

} // namespace

// An empty terminator is replaced by one that calls exit(0). That call only asks the event loop to
// end and then returns, so code after m_terminator() still runs.
FernSpindleController::FernSpindleController(Terminator terminator)
    : m_terminator(terminator ? std::move(terminator) : Terminator([] { QCoreApplication::exit(0); })),
      m_window(std::make_unique<QMainWindow>()), m_ui(std::make_unique<Ui::MainWindow>()),
      m_appDelegate(std::make_unique<FernSpindleAppDelegate>())
{
    registered() = this;
    m_ui->setupUi(m_window.get());
    m_window->installEventFilter(this);
    m_appDelegate->setWindow(m_window.get());
    // Must follow setupUi, which creates the printer popup passed here.
    m_optionWinController = std::make_unique<OptionWinController>(m_window.get(), m_ui->_selectingAprinterButton);
    QMenuBar* bar = m_window->menuBar();
    MainMenu::build(bar);
    // The lookups by action name search the bar that build() has just filled, so build() has to
    // come first.
    connect(MenuUtil::findMenuItemWithAction(bar, u"about:"_s), &QAction::triggered, this,
            &FernSpindleController::about);
    connect(MenuUtil::findMenuItemWithAction(bar, u"_showPreferencePanel"_s), &QAction::triggered, this,
            [] { PreferenceWinController::sharedInstance().showWindow(); });
    // Quit only closes the window; eventFilter sees the close event and does the actual quitting,
    // so the menu, the Close button and the window's own close box share one way out.
    connect(MenuUtil::findMenuItemWithAction(bar, u"terminate:"_s), &QAction::triggered, m_window.get(),
            &QWidget::close);
    connect(MenuUtil::findMenuItemWithAction(bar, u"chooseFiles:"_s), &QAction::triggered, this,
            &FernSpindleController::chooseFiles);
    connect(MenuUtil::findMenuItemWithAction(bar, u"performClose:"_s), &QAction::triggered, m_window.get(),
            &QWidget::close);
    connect(m_ui->_settingTheDestinationButton, &QPushButton::clicked, m_optionWinController.get(),
            &OptionWinController::clickedDistinationSetting);
    connect(m_ui->_nextButton, &QPushButton::clicked, this, &FernSpindleController::clickedNextButton);
    connect(m_ui->_closeButton, &QPushButton::clicked, this, &FernSpindleController::cancelButton);
    // activated is sent for a user's choice and not for setCurrentIndex, so restoring the index in
    // awakeFromNib does not store it again. An item without a tag passes 0.
    connect(m_ui->_selectingAproductButton, &QComboBox::activated, this,
            [this](int index) { selectedProduct(productPopup()->itemData(index).toInt()); });
    connect(m_ui->_selectingAprinterButton, &QComboBox::activated, this,
            [this] { m_optionWinController->selectPrinterPopup(printerPopup()); });
    // The windows below the main window ask it for the product, and the chooser's OK for Next's
    // state; neither outlives the controller's use.
    const QPointer<FernSpindleController> self(this);
    // The guarded pointer becomes null when the controller is destroyed, so a callback that is
    // still registered then finds no product or does nothing.
    SelectedProduct::setCodeSource([self] { return self ? self->selectedProductCode() : std::nullopt; });
    ChooserSheetConroller::sharedInstance().setNextButtonAction([self] {
        if (self)
            self->_updateNextButton();
    });
}

FernSpindleController::~FernSpindleController()
{
    // An applicationOpenFiles call queued by handleScriptCommand holds this pointer and must not
    // run after the controller is gone.
    Platform::RunLoop::cancelPerforms(this);
    NotifyUnit::removeObserver(m_observer);
    // The window is a member and is destroyed only after this body, so its last events must no
    // longer reach the filter.
    m_window->removeEventFilter(this);
    if (registered() == this)
        registered() = nullptr;
}

FernSpindleController* FernSpindleController::sharedInstance()
{
    return registered();
}

DragAndDropView* FernSpindleController::outDropView() const
{
    return m_ui->outDropView;
}

QComboBox* FernSpindleController::productPopup() const
{
    return m_ui->_selectingAproductButton;
}

QComboBox* FernSpindleController::printerPopup() const
{
    return m_ui->_selectingAprinterButton;
}

QPushButton* FernSpindleController::nextButton() const
{
    return m_ui->_nextButton;
}

QMenuBar* FernSpindleController::mainMenu() const
{
    return m_window->menuBar();
}

// ---- Window set-up ----

void FernSpindleController::awakeFromNib()
{
    const Platform::Bundle& bundle = BSPrincipalBundle();
    m_ui->_mainWindowLogoView->setPixmap(
        QPixmap(bundle.pathForResource(LauncherKeys::kLogoResource, LauncherKeys::kLogoType)));
    m_ui->_legendField->setText(localized(LauncherKeys::kLegendNonSelected));
    hideItemZero(productPopup());
    printerPopup()->setItemText(0, localized(LauncherKeys::kSelectingAPrinter));
    hideItemZero(printerPopup());
    m_ui->_settingTheDestinationButton->setText(localized(LauncherKeys::kSettingTheDestination));
    m_ui->_nextButton->setText(localized(LauncherKeys::kNext));
    m_ui->_closeButton->setText(localized(LauncherKeys::kClose));
    m_ui->_versionField->setText(cocoaFormat(LauncherKeys::kVersionFormat,
                                             bundle.infoValue(PreferenceKeys::kCFBundleShortVersionString).toString(),
                                             bundle.infoValue(PreferenceKeys::kQZBuildVersion).toString()));
    _setupMenuItemTitles();
    // Without a table the set-up ends here: the popup keeps its items, no index is stored and the
    // drop view gets no delegate.
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    if (!table) {
        Platform::Log::line(u"## awakeFromNib: no product table"_s);
        return;
    }
    _buildProductMenu(*table);
    // Items from _buildProductMenu carry a tag, so a tag on the first item shows that products are
    // offered. The menu must therefore be built before this test.
    _initSelectedProductIndex(productPopup()->count() > 0 && !productPopup()->itemData(0).isNull());
    // Read back only after the line above has supplied a default or a first value.
    // _initSelectedRow then works from the same stored index, not from the popup.
    productPopup()->setCurrentIndex(int(defaults().integerForKey(LauncherKeys::kSelectedProductIndex)));
    _initSelectedRow();
    const QRect screen = m_window->screen() ? m_window->screen()->availableGeometry() : QRect();
    // Lines up the two centres: a free area centred on (500, 400) and a window whose own centre is
    // (200, 150) give a position of (300, 250).
    if (screen.isValid())
        m_window->move(screen.center() - m_window->rect().center());
    outDropView()->setMoDelegateInit();
    outDropView()->setDelegate(this);
}

void FernSpindleController::_setupMenuItemTitles()
{
    MainMenu::setupMenuItemTitles(mainMenu());
    m_window->setWindowTitle(MainMenu::formatTitlesWithBundleName(mainMenu()));
}

// Each offered product is an item tagged with its place among them; without any the popup keeps
// the window description's items.
void FernSpindleController::_buildProductMenu(const Platform::PlistDict& table)
{
    const QStringList names = LauncherProducts::offeredProductNames(table);
    if (names.isEmpty())
        return;
    productPopup()->clear();
    // The popup has just been emptied, so a tag equals its item's row: the third name gets tag 2
    // at row 2. This is why a stored tag can later serve as a popup index.
    for (int tag = 0; tag < names.size(); ++tag)
        productPopup()->addItem(names.at(tag), tag);
}

void FernSpindleController::_initSelectedProductIndex(bool productsOffered)
{
    // The registered 0 only answers reads while nothing is stored. isStored looks past it, so the
    // bundle's initial product is written just when no choice exists, and an earlier choice is
    // kept.
    defaults().registerDefaults({{LauncherKeys::kSelectedProductIndex, 0}});
    if (!defaults().isStored(LauncherKeys::kSelectedProductIndex)) {
        if (productsOffered)
            defaults().setObject(BSPrincipalBundle().infoValue(LauncherKeys::kQZSelectedInitProduct).toInt(),
                                 LauncherKeys::kSelectedProductIndex);
        else
            Platform::Log::line(LauncherKeys::kLogNoProduct);
    }
    defaults().synchronize();
}

void FernSpindleController::_initSelectedRow()
{
    const std::optional<QString> code = selectedProductCode();
    Platform::Log::line(u"selectedProductCode: "_s + code.value_or(u"(null)"_s));
    if (code) {
        const QString key = PreferenceKeys::kDestinationsHttpIndex + *code;
        // A row of -1 means that nothing is chosen, and _hasChosenRow turns it down. A row that is
        // already stored stays, so a destination chosen in an earlier run enables Next at once.
        defaults().registerDefaults({{key, -1}});
        if (!defaults().isStored(key))
            defaults().setObject(-1, key);
        defaults().synchronize();
    }
    nextButtonControl(code && _hasChosenRow(*code));
}

// ---- Products ----

QString FernSpindleController::_selectedProductTitle() const
{
    // The stored index can outlive the menu it was made for. With 3 items, a stored 3 or -1 gives
    // an empty title, while 2 gives the last item's.
    const qint64 index = defaults().integerForKey(LauncherKeys::kSelectedProductIndex);
    if (index < 0 || index >= productPopup()->count())
        return {};
    return productPopup()->itemText(int(index));
}

std::optional<QString> FernSpindleController::selectedProductCode() const
{
    // The stored index leads to a title, the title to a table entry and the entry to its code. A
    // missing table or entry, a value that is not a string and an empty string all end in nullopt.
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    const std::optional<Platform::PlistDict> entry =
        table ? LauncherProducts::entryNamed(*table, _selectedProductTitle()) : std::nullopt;
    const Platform::PlistValue code = entry ? entry->value(ProductTable::kMatchPrefix) : Platform::PlistValue();
    if (!code.isString() || code.toString().isEmpty()) {
        Platform::Log::line(LauncherKeys::kLogNoProductCode);
        return std::nullopt;
    }
    return code.toString();
}

bool FernSpindleController::_hasChosenRow(const QString& code)
{
    // Uses the key that _initSelectedRow sets up, the index prefix followed by the code. A missing
    // or non-numeric value counts as no choice; 0 is the first row and is valid.
    const Platform::PlistValue row = defaults().objectForKey(PreferenceKeys::kDestinationsHttpIndex + code);
    return row.isNumber() && row.toInt64() >= 0;
}

void FernSpindleController::_updateNextButton()
{
    // Without a code no key can be formed, so the lookup is skipped and Next is disabled.
    const std::optional<QString> code = selectedProductCode();
    nextButtonControl(code && _hasChosenRow(*code));
}

void FernSpindleController::nextButtonControl(bool enabled)
{
    m_ui->_nextButton->setEnabled(enabled);
}

void FernSpindleController::selectedProduct(int tag)
{
    // Store first, then update: _updateNextButton takes the product from the defaults, so in the
    // other order Next would show the state of the product selected before.
    defaults().setObject(tag, LauncherKeys::kSelectedProductIndex);
    defaults().synchronize();
    _updateNextButton();
}

// ---- Hand-over ----

void FernSpindleController::clickedNextButton()
{
    Platform::Log::line(cocoaFormat(u"clickedNextButton: %d document(s)"_s, int(_filePathList.size())));
    for (const QString& path : _filePathList)
        Platform::Log::line(u"  "_s + Platform::Log::nameForLog(path));
    const std::optional<QString> code = selectedProductCode();
    // Stays empty without a code, a list or a valid row; the hand-over then goes on and writes an
    // empty list file.
    std::optional<DestinationInfo> destination;
    if (code) {
        const std::optional<QList<DestinationInfo>> list =
            AppPreference::sharedInstance().destinationInfoListForKey(PreferenceKeys::kDestinationsHttp + *code);
        const int row = ChooserSheetConroller::getSelectedDstListIndex();
        // The row and the list come from different places, so both ends are checked: with 2
        // destinations, rows 0 and 1 are taken, while -1 and 2 are not.
        if (list && row >= 0 && row < list->size())
            destination = list->at(row);
    }
    const std::optional<Platform::PlistDict> table = ProductTable::read();
    if (!table)
        return;
    const std::optional<Platform::PlistDict> entry = LauncherProducts::entryNamed(*table, _selectedProductTitle());
    const QString application = entry ? LauncherProducts::applicationPath(*entry) : QString();
    Platform::Log::line(u"pathForResource: "_s + (application.isEmpty() ? u"(null)"_s : application));
    if (application.isEmpty()) {
        Platform::Log::line(u"## clickedNextButton: the product's application is not in the bundle"_s);
        return;
    }
    const HandOver::Outcome outcome =
        HandOver::run(application, destination ? &*destination : nullptr, _filePathList, m_handOverLimits);
    // Only a successful script ends the launcher. Otherwise it stays open with its documents still
    // collected, so Next can be pressed again; a list file that could not be written has already
    // been logged by HandOver.
    if (outcome.result == HandOver::Result::Opened) {
        defaults().synchronize();
        m_terminator();
    } else if (outcome.result == HandOver::Result::ScriptFailed) {
        Platform::Log::line(cocoaFormat(LauncherKeys::kLogScriptError, outcome.errorMessage));
    }
}

// ---- Documents ----

void FernSpindleController::droppedFiles(const QStringList& paths)
{
    _collectDocuments(paths);
}

void FernSpindleController::applicationOpenFiles(const QStringList& paths)
{
    Platform::Log::line(cocoaFormat(u"application:openFiles: %d path(s)"_s, int(paths.size())));
    // Looks at the documents collected before this call; the new paths do not count yet.
    if (!_filePathList.isEmpty())
        _bringToFront();
    _collectDocuments(paths);
    m_window->activateWindow();
}

// The print-order window lists what it holds followed by the new documents; its OK makes them
// the documents of Next.
void FernSpindleController::_collectDocuments(const QStringList& paths)
{
    QStringList documents = PrintOrderWinController::sharedInstance().editedFilePathArray().value_or(QStringList());
    for (const QString& path : paths) {
        if (HandOver::isDocumentToTake(path))
            documents << path;
    }
    // The outcome arrives through the callback. Until then _filePathList keeps its earlier
    // documents, so Next does not see paths that have not been confirmed.
    PrintOrderWinController::sharedInstance().modalWindow(
        m_window.get(), [this](int result) { _sheetDidEnd_ForPrintOrder(result); }, documents);
}

void FernSpindleController::_sheetDidEnd_ForPrintOrder(int result)
{
    // Any result other than 1 leaves the list as it was. The edited list replaces it because it
    // already includes the documents that the print-order window held before; appending would
    // repeat them.
    if (result == 1)
        _filePathList = PrintOrderWinController::sharedInstance().editedFilePathArray().value_or(QStringList());
}

void FernSpindleController::_addFilePathToList(const QString& path)
{
    if (!path.isNull())
        _filePathList << path;
}

void FernSpindleController::chooseFiles()
{
    Platform::OpenPanelRequest request;
    request.directory = QDir::homePath() + u"/Pictures"_s;
    request.allowsMultipleSelection = true;
    const std::optional<QStringList> chosen = Platform::Panels::runOpenPanel(request, m_window.get());
    if (!chosen)
        return;
    // The same test as for drops leaves out folders and unusable names. The prompt below follows
    // even when no path passes.
    for (const QString& path : *chosen) {
        if (HandOver::isDocumentToTake(path))
            _addFilePathToList(path);
    }
    _promptToProcess();
}

void FernSpindleController::_promptToProcess()
{
    // Waits for an idle event loop before the window is brought to the front. The sender given
    // here must be this object, since the observer is registered for it.
    Platform::NotificationQueue::defaultQueue().enqueueWhenIdle(
        Platform::Notification{LauncherKeys::kShouldStartNewOperationNotification, this, {}});
}

void FernSpindleController::applicationWillFinishLaunching()
{
    // Until this has run, the notification from _promptToProcess finds no observer here. The
    // callback holds this pointer, which is why the destructor removes m_observer.
    NotifyUnit::addObserver(
        m_observer, [this](const Platform::Notification&) { _shouldStartNewOperation(); },
        LauncherKeys::kShouldStartNewOperationNotification, this);
}

void FernSpindleController::_shouldStartNewOperation()
{
    _bringToFront();
}

void FernSpindleController::_bringToFront()
{
    m_window->raise();
    m_window->activateWindow();
}

// ---- Commands and quitting ----

Platform::ScriptCommand::Verdict FernSpindleController::handleScriptCommand(const Platform::ScriptCommand& command)
{
    if (command.kind == Platform::ScriptCommand::Kind::DropFiles)
        return Platform::ScriptCommand::Verdict::refused(u"The launcher takes no \"drop files\" commands."_s);
    // An open command without paths just asks for the launcher to be shown.
    if (command.paths.isEmpty()) {
        _bringToFront();
        return Platform::ScriptCommand::Verdict::accepted();
    }
    // The sender has its answer before the print-order window shows.
    Platform::RunLoop::performAfterDelay([this, paths = command.paths] { applicationOpenFiles(paths); }, 0, this);
    // Accepted means that the paths are queued, not that they were taken; that is settled later in
    // the print-order window.
    return Platform::ScriptCommand::Verdict::accepted();
}

void FernSpindleController::about() {}

void FernSpindleController::cancelButton()
{
    m_window->close();
}

void FernSpindleController::terminateOnSignal()
{
    Platform::Log::line(u"##### quitting on a termination signal"_s);
    Platform::Alert::endAllAlerts();
    // Calls the terminator without closing the window, so the steps in eventFilter are not run and
    // the window's frame is not saved.
    defaults().synchronize();
    m_terminator();
}

bool FernSpindleController::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing brings the launcher back without its main window, so closing it quits, and the
    // print-order window goes with it.
    if (watched == m_window.get() && event->type() == QEvent::Close) {
        // The frame has to be stored before synchronize() below, so that it is written out with
        // the other settings before the process ends.
        defaults().setFrameForAutosaveName(m_window->geometry(), m_optionWinController->frameAutosaveName());
        PrintOrderWinController::sharedInstance().window()->close();
        defaults().synchronize();
        m_terminator();
    }
    // The base class returns false, so the close event goes on to the window and is not swallowed.
    return QObject::eventFilter(watched, event);
}
