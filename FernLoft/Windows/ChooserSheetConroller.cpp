/*
 * Runs the sheet that edits the destination lists: showSheet builds the window on first use and
 * fills its state through _sheetWillStart, and the finished signal leads to _sheetDidEnd, which
 * saves and calls the end selector only for code 1. Edits go to lists in memory that the table
 * models read through callbacks. A zone search runs on a detached thread that puts its result in a
 * shared table, where the timer on the main thread picks it up. Adding printers resolves them on
 * another detached thread, which queues the results back. While a zone search holds the semaphore,
 * neither OK nor Cancel closes the sheet.
 */
#include "FernLoft/Windows/ChooserSheetConroller.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PreferenceKeys.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TableViewExtensions.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "FernLoft/SelectedProduct.h"
#include "FernLoft/Windows/DestinationTableModel.h"
#include "FernLoft/Windows/HttpAuthWinController.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/Ui.h"
#include "ui_Chooser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;

namespace {

// Item data of the protocol popup, compared in selectProtocol, which also takes the AppleTalk tag
// for a null sender.
constexpr int kHttpTag = 1;
constexpr int kAppleTalkTag = 0;
constexpr int kTimerIntervalMs = 500;
// The selection waits half a second after a key, but the collected text lives for a full second.
// With "a" and then "b" 700 ms later, the list first jumps to "a" and then to "ab".
constexpr double kTypeAheadDelaySeconds = 0.5;
constexpr qint64 kTypeAheadResetMs = 1000;
// Only a reserve hint; the table can hold more zones than this.
constexpr int kResultTableCapacity = 3;

// Raised before a thread is created and lowered as its last statement, so a thread that was
// started but has not run yet is already counted.
std::atomic<int> sRunningThreads{0};

// Escape asks the controller, as Cancel does, so that a running zone search keeps the sheet up.
class ChooserSheet : public QDialog {
public:
    // QDialog also comes here when the window is closed. sheetCancel ends the sheet with done, not
    // reject, so the two do not call each other in a circle.
    void reject() override { ChooserSheetConroller::sharedInstance().sheetCancel(); }
};

int selectedCount(const QAbstractItemView* list)
{
    return int(list->selectionModel()->selectedRows().size());
}

// The row the table reports as selected: the current row when it is selected, else the first
// selected row; -1 when none is.
int selectedRowOf(const QAbstractItemView* list)
{
    const QItemSelectionModel* selection = list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // The current index can stay on a row that has been deselected, so it counts only when its row
    // is selected.
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Descending order lets a caller remove rows one by one without shifting those still to come: with
// rows 1 and 3, removing 3 first leaves row 1 where it was.
QList<int> selectedRowsDescending(const QAbstractItemView* list)
{
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    return rows;
}

bool containsTuple(const QList<DestinationInfo>& list, const DestinationInfo& destination)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const DestinationInfo& other) { return other.isEqualTonNbpTuple(&destination); });
}

// Type-ahead in a list selects by its "object" column.
void selectRowByPartialString(QAbstractItemView* table, const QString& text)
{
    selectRowWithPartialString(table, text, kObjectColumn);
}

} // namespace

// Starts at 1, which means that no zone search runs. A std::mutex could not do this job, because
// the thread that releases is not the one that acquired.
std::binary_semaphore ChooserSheetConroller::sLock{1};
std::mutex ChooserSheetConroller::sLock_Dict_ThreadResult;
std::optional<QHash<QString, QList<DestinationInfo>>> ChooserSheetConroller::sDict_ThreadResult;

ChooserSheetConroller& ChooserSheetConroller::sharedInstance()
{
    return Platform::SharedInstance<ChooserSheetConroller>::get();
}

ChooserSheetConroller::ChooserSheetConroller() = default;

// The gathering threads' table belongs to the showing of this controller.
ChooserSheetConroller::~ChooserSheetConroller()
{
    // The QPointer does not own the window, so it is deleted by hand. This happens before the
    // members go, while the form and the lists read by the models' callbacks still exist.
    delete m_window.data();
    const std::lock_guard lock(sLock_Dict_ThreadResult);
    sDict_ThreadResult.reset();
}

int ChooserSheetConroller::runningThreads()
{
    return sRunningThreads.load();
}

QDialog* ChooserSheetConroller::window()
{
    // The pointer turns null when the owner's window is destroyed with the sheet as its child; the
    // window, form and models are then built anew.
    if (!m_window) {
        m_window = new ChooserSheet;
        m_ui = std::make_unique<Ui::Chooser>();
        m_ui->setupUi(m_window);
        windowDidLoad();
    }
    return m_window;
}

bool ChooserSheetConroller::isChooserWindow(const QWidget* window)
{
    // ChooserSheet has no Q_OBJECT macro, so qobject_cast could not tell it from another dialog. A
    // null window gives false.
    return dynamic_cast<const ChooserSheet*>(window) != nullptr;
}

void ChooserSheetConroller::windowDidLoad()
{
    Ui::Chooser& ui = *m_ui;
    ui._okButton->setText(BSLocalizedString(kStrOK));
    ui._cancelButton->setText(BSLocalizedString(kStrCancel));
    ui._deleteButton->setText(BSLocalizedString(kStrDelete));
    ui._addButton->setText(BSLocalizedString(kStrAdd));
    ui._addHttpSettingButton->setText(BSLocalizedString(kStrAdd));
    ui._editHttpSettingButton->setText(BSLocalizedString(kStrEdit));
    ui._titleHttpAddress->setText(BSLocalizedString(kStrAddress));
    _setupDestinationCaptions();

    ui._protocolSelector->clear();
    ui._protocolSelector->addItem(u"HTTP"_s, kHttpTag);
    ui._protocolSelector->addItem(u"AppleTalk"_s, kAppleTalkTag);

    // The callbacks read the controller's lists, not copies, so each change to a list must be
    // followed by reloadData. The destination model goes through _destinations(), so a change of
    // mode swaps its contents without a new model.
    m_zoneModel = new DestinationTableModel(
        kZoneColumn, [this] { return int(_zones.size()); }, [this](int row) { return _zones.at(row); }, m_window);
    m_nodeModel = new DestinationTableModel(
        kObjectColumn, [this] { return int(_nodes.size()); },
        [this](int row) { return _nodes.at(row).objectNameForDisplay(); }, m_window);
    m_dstModel = new DestinationTableModel(
        kObjectColumn, [this] { return int(_destinations().size()); },
        [this](int row) { return _destinations().at(row).objectNameForDisplay(); }, m_window);
    m_zoneModel->setColumnTitle(BSLocalizedString(kStrZone));
    m_nodeModel->setColumnTitle(BSLocalizedString(kStrPrinter));
    m_dstModel->setColumnTitle(BSLocalizedString(kStrDestination));
    m_dstModel->setMoveRow([this](int row, int dropRow) { _moveDestination(row, dropRow); });
    ui._zoneListView->setModel(m_zoneModel);
    ui._objectListView->setModel(m_nodeModel);
    ui._dstListView->setModel(m_dstModel);

    for (QAbstractItemView* list : {ui._zoneListView, ui._objectListView, ui._dstListView}) {
        connect(list, &QAbstractItemView::clicked, this, [this, list] { _clickedListView(list); });
        list->installEventFilter(this);
    }
    connect(ui._objectListView, &QAbstractItemView::doubleClicked, this, [this] { _addToDstListWithDoubleAction(); });
    // Setting a model gives the view a new selection model, so these connections must come after
    // the setModel calls; made earlier they would listen to a replaced object.
    connect(ui._dstListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _selectionDidChangeInDstList(); });
    connect(ui._zoneListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _selectionDidChangeInZoneList(); });
    connect(ui._objectListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _updateButtonsEnableState(m_ui->_objectListView); });

    connect(ui._okButton, &QPushButton::clicked, this, [this] { sheetOK(); });
    connect(ui._cancelButton, &QPushButton::clicked, this, [this] { sheetCancel(); });
    connect(ui._addHttpSettingButton, &QPushButton::clicked, this, [this] { addHttpNode(); });
    connect(ui._editHttpSettingButton, &QPushButton::clicked, this, [this] { editHttpNode(); });
    connect(ui._deleteButton, &QPushButton::clicked, this, [this] { delFromDstList(); });
    connect(ui._addButton, &QPushButton::clicked, this, [this] { addToDstList(); });
    connect(ui._protocolSelector, &QComboBox::activated, this, [this] { selectProtocol(m_ui->_protocolSelector); });
    // done emits finished for OK and Cancel alike, so both end in _sheetDidEnd, told apart by code
    // 1 or 0.
    connect(m_window, &QDialog::finished, this, [this](int code) { _sheetDidEnd(code); });

    ui._progressBar->setRange(0, 1);
    ui._progressBar->setValue(0);
    _timer = new QTimer(m_window);
    _timer->setInterval(kTimerIntervalMs);
    connect(_timer, &QTimer::timeout, this, [this] { _timerFireMethod(); });
    // The null sender selects AppleTalk mode for now; _sheetWillStart switches to HTTP before the
    // sheet appears. The models must be set by this point, because selectProtocol reloads one.
    selectProtocol(nullptr);
}

void ChooserSheetConroller::showSheet(QWidget* owner, EndSelector didEndSelector)
{
#ifdef FERN_LAUNCHER_BUILD
    // Without a product there is no list to show.
    if (!SelectedProduct::code()) {
        Platform::Log::line(u"## showSheet: no product selected"_s);
        return;
    }
#endif
    // Called for its side effect: _sheetWillStart needs the form, the models and the timer to
    // exist.
    window();
    _sheetWillStart(std::move(didEndSelector));
    m_owner = owner;
    // The flags are passed along because setParent without them would clear the window type and
    // embed the sheet as a plain child widget.
    m_window->setParent(owner ? owner->window() : nullptr, m_window->windowFlags() | Qt::Dialog);
    m_window->setWindowModality(Qt::WindowModal);
    m_window->open();
}

void ChooserSheetConroller::_sheetWillStart(EndSelector didEndSelector)
{
    // Numbers the showings. addToDstList hands the number to its thread, and _appendResolvedNodes
    // drops results that carry an older one.
    ++m_showing;
    {
        const std::lock_guard lock(sLock_Dict_ThreadResult);
        sDict_ThreadResult.emplace();
        sDict_ThreadResult->reserve(kResultTableCapacity);
    }
    _selector = std::move(didEndSelector);
    QComboBox* popup = m_ui->_protocolSelector;
    popup->setCurrentIndex(popup->findData(kHttpTag));
    // Setting the index from code does not emit activated, so the mode has to be switched by hand.
    selectProtocol(popup);
    // The window is kept between showings, so the item is normally there only the first time;
    // later findData gives -1.
    if (const int atIndex = popup->findData(kAppleTalkTag); atIndex >= 0)
        popup->removeItem(atIndex);
    _setDestinationsByHttp(AppPreference::sharedInstance().destinationInfoListForKey(_httpListKey()));
    _reloadDstList();
#ifdef FERN_LAUNCHER_BUILD
    _selectStoredRow();
#endif
    _timer->start();
}

void ChooserSheetConroller::_sheetDidEnd(int returnCode)
{
    _timer->stop();
    {
        // From here on a thread that finishes finds no table and drops its result.
        const std::lock_guard lock(sLock_Dict_ThreadResult);
        sDict_ThreadResult.reset();
    }
    m_window->hide();
    // Detached from the owner so that the window is not destroyed with it and can serve the next
    // showing.
    m_window->setParent(nullptr, m_window->windowFlags() | Qt::Dialog);
    if (returnCode != 1)
        return;
#ifndef FERN_LAUNCHER_BUILD
    AppPreference::sharedInstance().saveDestinationInfoList(_destinationsByAt, PreferenceKeys::kDestinationsPap);
#endif
    // Saved before the selector runs, so that the owner can already read the new list from the
    // preferences.
    _saveHttpList();
    if (_selector)
        _selector();
}

void ChooserSheetConroller::sheetOK()
{
    // The lock is only probed and given back at once. Searches are started on this same main
    // thread, so none can begin between the release and done.
    if (!sLock.try_acquire()) {
        Platform::Ui::beep();
        return;
    }
    sLock.release();
#ifdef FERN_LAUNCHER_BUILD
    // Must come before done, which emits finished and so runs _sheetDidEnd and the end selector
    // before it returns.
    _storeSelectedRow(selectedRowOf(m_ui->_dstListView));
#endif
    m_window->done(1);
}

void ChooserSheetConroller::sheetCancel()
{
    if (!sLock.try_acquire()) {
        Platform::Ui::beep();
        return;
    }
    sLock.release();
    m_window->done(0);
}

void ChooserSheetConroller::_setDestinationsByAt(const std::optional<QList<DestinationInfo>>& list)
{
    if (list)
        _destinationsByAt = *list;
}

// Returns the list itself, so callers change it in place. Which list it is depends on the mode, so
// the reference should not be kept across selectProtocol.
QList<DestinationInfo>& ChooserSheetConroller::_destinations()
{
    return _isHttpMode ? _destinationsByHttp : _destinationsByAt;
}

void ChooserSheetConroller::_reloadDstList()
{
    m_dstModel->reloadData();
    // Called directly so that buttons and captions are right even if the reload reports no change
    // of selection.
    _selectionDidChangeInDstList();
}

// Writes the whole list as it stands. An Add or Edit therefore also makes earlier deletions and
// moves of this showing permanent, even if Cancel follows.
void ChooserSheetConroller::_saveHttpList()
{
    AppPreference::sharedInstance().saveDestinationInfoList(_destinationsByHttp, _httpListKey());
}

void ChooserSheetConroller::selectProtocol(const QComboBox* sender)
{
    // A popup without a current item gives invalid data, which toInt turns into 0, the AppleTalk
    // tag.
    const int tag = sender ? sender->currentData().toInt() : kAppleTalkTag;
    Ui::Chooser& ui = *m_ui;
    // Any other tag keeps the mode as it was, yet hides both views below.
    if (tag == kHttpTag || tag == kAppleTalkTag)
        _isHttpMode = tag == kHttpTag;
    ui._httpView->setVisible(tag == kHttpTag);
    ui._appleTalkView->setVisible(tag == kAppleTalkTag);
    if (tag == kAppleTalkTag) {
        // The last call places the destination list behind the printer list, so Tab goes from
        // zones to printers to destinations.
        QWidget::setTabOrder(ui._dstListView, ui._zoneListView);
        QWidget::setTabOrder(ui._zoneListView, ui._objectListView);
        QWidget::setTabOrder(ui._objectListView, ui._dstListView);
    }
    // The selection is carried over by row number, not by destination. With row 4 selected and
    // only three entries in the other mode's list, nothing is selected again.
    const int selected = selectedRowOf(ui._dstListView);
    m_dstModel->reloadData();
    if (selected >= 0 && selected < _destinations().size())
        ui._dstListView->selectRow(selected);
    _selectionDidChangeInDstList();
}

// A click on a row that is already selected emits no selectionChanged, yet the buttons must switch
// to the list that was clicked.
void ChooserSheetConroller::_clickedListView(QAbstractItemView* list)
{
    _updateButtonsEnableState(list);
}

// The buttons serve the list used last: Add needs printers selected and Delete needs destinations,
// so each list switches off the button that does not apply to it. Edit is touched only by the
// destination list.
void ChooserSheetConroller::_updateButtonsEnableState(const QAbstractItemView* list)
{
    Ui::Chooser& ui = *m_ui;
    const int count = selectedCount(list);
    if (list == ui._zoneListView) {
        ui._addButton->setEnabled(false);
        ui._deleteButton->setEnabled(false);
    } else if (list == ui._objectListView) {
        ui._addButton->setEnabled(count >= 1);
        ui._deleteButton->setEnabled(false);
    } else if (list == ui._dstListView) {
        ui._addButton->setEnabled(false);
        ui._deleteButton->setEnabled(count >= 1);
        // Also enabled with several rows selected; editHttpNode then takes the one that
        // selectedRowOf reports.
        ui._editHttpSettingButton->setEnabled(count >= 1);
    }
}

void ChooserSheetConroller::_selectionDidChangeInDstList()
{
    Ui::Chooser& ui = *m_ui;
    _updateButtonsEnableState(ui._dstListView);
    const int row = selectedRowOf(ui._dstListView);
    // A count of one already rules out row -1, so only the upper bound is checked, against a
    // selection left from a longer list.
    const bool shown = selectedCount(ui._dstListView) == 1 && _isHttpMode && row < _destinations().size();
    _showDestinationCaptions(shown ? &_destinations().at(row) : nullptr);
}

void ChooserSheetConroller::_selectionDidChangeInZoneList()
{
    if (!_handleZoneSelNotify)
        return;
    _startZoneSearch(selectedRowOf(m_ui->_zoneListView));
}

void ChooserSheetConroller::addHttpNode()
{
    DestinationInfo destination;
    destination.setNbpType(u"http"_s);
    if (!HttpAuthWinController::sharedInstance().showHttpAuthWin(destination, _destinationsByHttp, true))
        return;
    if (!_appendHttpDestination(destination))
        return;
    _saveHttpList();
#ifdef FERN_LAUNCHER_BUILD
    _writeStoredRow();
#endif
}

void ChooserSheetConroller::editHttpNode()
{
    const int row = selectedRowOf(m_ui->_dstListView);
    if (row < 0 || row >= _destinationsByHttp.size())
        return;
    // A reference into the list, so the editor works on the entry itself. Nothing may be inserted
    // into or removed from the list until the editor returns.
    DestinationInfo& destination = _destinationsByHttp[row];
    if (!destination.isHttpType()) {
        Platform::Ui::beep();
        return;
    }
    if (!HttpAuthWinController::sharedInstance().showHttpAuthWin(destination, _destinationsByHttp, false))
        return;
    _reloadDstList();
    // Selected after the reload, which may have cleared the selection; this also brings the
    // captions up to date.
    m_ui->_dstListView->selectRow(row);
    _saveHttpList();
#ifdef FERN_LAUNCHER_BUILD
    _writeStoredRow();
#endif
}

// Duplicates are looked for in the current mode's list only. A refusal beeps and returns false, so
// a run of several nodes beeps once for each duplicate and still adds the others.
bool ChooserSheetConroller::_appendIfNew(const DestinationInfo& destination)
{
    if (containsTuple(_destinations(), destination)) {
        Platform::Ui::beep();
        return false;
    }
    _destinations().append(destination);
    _reloadDstList();
    return true;
}

void ChooserSheetConroller::delFromDstList()
{
    QList<DestinationInfo>& list = _destinations();
    for (int row : selectedRowsDescending(m_ui->_dstListView)) {
        if (row >= list.size())
            continue;
        list.removeAt(row);
#ifdef FERN_LAUNCHER_BUILD
        // Told once for each removal, with the row number as it was in the list just before that
        // removal.
        _followStoredRowRemoved(row);
#endif
    }
    _reloadDstList();
}

// dropRow is an insertion position in the list before the move. Moving row 0 of A B C D to 3 gives
// A B C A D, then B C A D, with the new index 2. Moving row 3 to 1 gives A D B C D, where the old
// entry has shifted to 4, then A D B C with the new index 1.
void ChooserSheetConroller::_moveDestination(int row, int dropRow)
{
    QList<DestinationInfo>& list = _destinations();
    list.insert(dropRow, list.at(row));
    const int oldIndex = row >= dropRow ? row + 1 : row;
    list.removeAt(oldIndex);
    const int newIndex = row < dropRow ? dropRow - 1 : dropRow;
#ifdef FERN_LAUNCHER_BUILD
    _followStoredRowMoved(row, newIndex);
#endif
    _reloadDstList();
    m_ui->_dstListView->selectRow(newIndex);
}

// The answer follows the keyboard focus: Delete needs a selected destination, Select All needs
// rows in the destination or printer list, and anything else except the protocol choice is
// disabled, a null item included.
bool ChooserSheetConroller::validateMenuItem(const QAction* menuItem) const
{
    const QString action = menuItem ? menuItem->objectName() : QString();
    if (action == u"selectProtocol:")
        return true;
    const QWidget* focus = m_window ? m_window->focusWidget() : nullptr;
    if (focus == m_ui->_dstListView) {
        const int rows = m_dstModel->rowCount();
        if (action == u"delete:")
            return rows > 0 && selectedRowOf(m_ui->_dstListView) >= 0;
        return action == u"selectAll:" && rows > 0;
    }
    if (focus == m_ui->_objectListView)
        return action == u"selectAll:" && m_nodeModel->rowCount() > 0;
    return false;
}

bool ChooserSheetConroller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool deleteKey = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace;
    // The filter sits on all three lists, but the rows removed are those selected in the
    // destination list, whichever list has the focus. With a modifier held the key is not taken as
    // a delete.
    if (deleteKey && key->modifiers() == Qt::NoModifier) {
        delFromDstList();
        return true;
    }
    const QString text = key->text();
    // Arrows, Return and the like carry no printable text and go on to the list, so keyboard
    // navigation keeps working.
    if (!list || text.isEmpty() || !text.front().isPrint())
        return QObject::eventFilter(watched, event);
    // Key presses reach a list only while it has the keyboard focus.
    _typeAhead(list, text);
    // The list's own keyboard search would select at once; the collected text selects instead.
    return true;
}

void ChooserSheetConroller::_typeAhead(QAbstractItemView* target, const QString& characters)
{
    // Each key cancels the selection still waiting, so fast typing causes one jump for the whole
    // text.
    if (m_pendingTypeAhead >= 0)
        Platform::RunLoop::cancelPerform(std::exchange(m_pendingTypeAhead, -1));
    const qint64 now = Platform::Clock::shared().monotonicMs();
    const qint64 elapsed = now - _prevTime;
    // A clock that went back (another clock installed) counts as a pause.
    if (elapsed < 0 || elapsed > kTypeAheadResetMs || target != _prevTarget)
        _searchStr.clear();
    _searchStr += characters;
    _prevTime = now;
    _prevTarget = target;
    if (!target)
        return;
    m_pendingTypeAhead = Platform::RunLoop::performAfterDelay(
        [this, target] {
            // Cleared first, so that the next key does not try to cancel a call that has already
            // run.
            m_pendingTypeAhead = -1;
            selectRowByPartialString(target, _searchStr);
        },
        kTypeAheadDelaySeconds, target);
}

void ChooserSheetConroller::_setZones(const QStringList& zones)
{
    _zones = zones;
    m_zoneModel->reloadData();
}

void ChooserSheetConroller::_setNodes(const QList<DestinationInfo>& nodes)
{
    _nodes = nodes;
    if (!_isHttpMode)
        m_nodeModel->reloadData();
}

void ChooserSheetConroller::_startZoneSearch(int zoneIndex)
{
    _updateButtonsEnableState(m_ui->_zoneListView);
    if (zoneIndex < 0 || zoneIndex >= _zones.size())
        return;
    // From here the lock belongs to the search and is released at the end of
    // _threadGatherDestinationInZone. An early return added between this point and the thread
    // start would have to release it, or the sheet could no longer be closed.
    if (!sLock.try_acquire()) {
        Platform::Ui::beep();
        return;
    }
    // Set only once the lock is held, so the timer keeps waiting for the zone that is really being
    // searched.
    _selectedZone = zoneIndex;
    // An equal minimum and maximum make the bar show a busy indicator; _timerFireMethod sets 0 to
    // 1 again when the result arrives.
    m_ui->_progressBar->setRange(0, 0);
    m_ui->_objectListView->viewport()->update();
    const QString zone = _zones.at(zoneIndex);
    const QString nbpType = AppPreference::sharedInstance().nbpTypeWithAppName();
    ++sRunningThreads;
    // The thread gets copies and runs a static function, so it does not depend on the controller
    // or its lists while it works.
    std::thread([zone, nbpType] { _threadGatherDestinationInZone(zone, nbpType); }).detach();
}

void ChooserSheetConroller::_threadGatherDestinationInZone(const QString& zone, const QString& nbpType)
{
    QList<DestinationInfo> found;
    // A failed lookup is treated as an empty one. The empty list still goes into the table, so the
    // timer can end the busy indicator.
    const Platform::PlistArray dictionaries =
        _nbpLookup(kNbpAnyObject, nbpType, zone, kNbpMaxToGet).value_or(Platform::PlistArray());
    for (const Platform::PlistValue& dictionary : dictionaries) {
        // Entries that cannot be turned into a destination are skipped; the others get the zone
        // that was searched.
        if (std::optional<DestinationInfo> node = DestinationInfo::destinationInfoWithDictionary(dictionary)) {
            node->setNbpZone(zone);
            found.append(*node);
        }
    }
    {
        // Stored before the semaphore is released, so whoever gets the semaphore next finds the
        // result already in the table.
        const std::lock_guard table(sLock_Dict_ThreadResult);
        if (sDict_ThreadResult)
            sDict_ThreadResult->insert(zone, found);
    }
    // Taken by the main thread when it started this search.
    sLock.release();
    --sRunningThreads;
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher has no AppleTalk: no zone ever holds an entity.
std::optional<Platform::PlistArray> ChooserSheetConroller::_nbpLookup(const QString&, const QString&, const QString&,
                                                                      int)
{
    return Platform::PlistArray();
}
#else
std::optional<Platform::PlistArray> ChooserSheetConroller::_nbpLookup(const QString& object, const QString& type,
                                                                      const QString& zone, int max)
{
    return WexcombeWrapper::nbpLookup(object, type, zone, max);
}
#endif

void ChooserSheetConroller::_timerFireMethod()
{
    if (_selectedZone < 0 || _selectedZone >= _zones.size())
        return;
    std::optional<QList<DestinationInfo>> found;
    {
        const std::lock_guard lock(sLock_Dict_ThreadResult);
        // take removes the entry, so a result is delivered once and later ticks return early. The
        // views are updated after the mutex is free, so a worker does not wait for them.
        if (sDict_ThreadResult && sDict_ThreadResult->contains(_zones.at(_selectedZone)))
            found = sDict_ThreadResult->take(_zones.at(_selectedZone));
    }
    if (!found)
        return;
    _setNodes(*found);
    m_ui->_progressBar->setRange(0, 1);
}

void ChooserSheetConroller::_addToDstListWithDoubleAction()
{
    addToDstList();
}

// Takes no semaphore, unlike a zone search, so the sheet can be closed while names are being
// resolved; the late results are then dropped.
void ChooserSheetConroller::addToDstList()
{
    QList<int> rows = selectedRowsDescending(m_ui->_objectListView);
    // Turned back to ascending order, so that the printers are added in the order in which they
    // are listed.
    std::reverse(rows.begin(), rows.end());
    QList<DestinationInfo> selected;
    for (int row : rows) {
        if (row < _nodes.size())
            selected.append(_nodes.at(row));
    }
    if (selected.isEmpty())
        return;
    const QString zone = _selectedZone >= 0 && _selectedZone < _zones.size() ? _zones.at(_selectedZone) : QString();
    const quint64 showing = m_showing;
    ++sRunningThreads;
    // The helper tool runs off the main thread; the resolved copies come back queued.
    std::thread([selected, zone, showing] {
        const QList<DestinationInfo> resolved = _resolveNodes(selected, zone);
        // The instance is null once the application object is gone, and the results are then lost.
        // Queueing on it moves the append to the main thread, where the lists are changed.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app, [resolved, showing] { sharedInstance()._appendResolvedNodes(showing, resolved); },
                Qt::QueuedConnection);
        }
        --sRunningThreads;
    }).detach();
}

QList<DestinationInfo> ChooserSheetConroller::_resolveNodes(QList<DestinationInfo> nodes, const QString& zone)
{
    for (DestinationInfo& node : nodes) {
        if (node.isHttpType())
            continue;
        // Must precede the host name query, which passes the node's zone to the helper tool.
        node.setNbpZone(zone);
        const std::optional<QString> words = _getHostNameForNode(node);
        // An answer of at most one character counts as no answer and leads to the numeric type
        // instead.
        if (words && words->size() > 1) {
            WexcombeWrapper::applyHostNameWords(*words, node);
        } else {
            const int iotType = WexcombeWrapper::getIotTypeForNode(node);
            // The upper 16 bits hold the type and the lower 16 the subtype: 0x00020005 gives type
            // 2 and subtype 5.
            node.setIotType(iotType >> 16);
            node.setIotSubType(iotType & 0xFFFF);
        }
    }
    return nodes;
}

void ChooserSheetConroller::_appendResolvedNodes(quint64 showing, const QList<DestinationInfo>& nodes)
{
    // The number catches a sheet that was closed and shown again in the meantime; the visibility
    // check catches one that was closed and not reopened.
    if (showing != m_showing || !m_window || !m_window->isVisible())
        return;
    for (const DestinationInfo& node : nodes)
        _appendIfNew(node);
}

std::optional<QString> ChooserSheetConroller::_getHostNameForNode(const DestinationInfo& node)
{
    return WexcombeWrapper::executeWexcombe(
        {u"--hostname"_s, u"-o"_s, node.nbpObject(), u"-t"_s, node.nbpType(), u"-z"_s, node.nbpZone()});
}
