#include "Common/Windows/PrintOrderWinController.h"

#include "Common/AppUtil.h"
#include "Platform/Panels.h"
#include "Platform/RunLoop.h"
#include "ui_PrintOrder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

#ifdef FERN_LAUNCHER_BUILD
// The launcher's OK takes an empty list too: it empties the documents that Next hands over.
constexpr bool kOkWantsRows = false;
#else
constexpr bool kOkWantsRows = true;
#endif

// A dialog whose Escape and close box cancel through the controller.
class PrintOrderDialog : public QDialog {
public:
    explicit PrintOrderDialog(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    void reject() override { m_cancel(); }
    void closeWithResult(int result) { QDialog::done(result); }

private:
    std::function<void()> m_cancel;
};

// The path with symbolic links resolved, or as given when it does not resolve.
QString resolvedPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

PrintOrderWinController& PrintOrderWinController::sharedInstance()
{
    return Platform::SharedInstance<PrintOrderWinController>::get();
}

PrintOrderWinController::PrintOrderWinController() = default;
PrintOrderWinController::~PrintOrderWinController() = default;

QDialog* PrintOrderWinController::window()
{
    if (!m_window) {
        m_window = std::make_unique<PrintOrderDialog>([this] { clickedCancel(); });
        m_ui = std::make_unique<Ui::PrintOrder>();
        m_ui->setupUi(m_window.get());
        windowDidLoad();
    }
    return m_window.get();
}

void PrintOrderWinController::windowDidLoad()
{
    _printOrderTableDelegate = new PrintOrderTableDelegate(m_ui->_orderTable, _itemsArray, m_window.get());
    _printOrderTableDelegate->windowDidLoad();
    m_window->setWindowTitle(BSLocalizedString(u"Order widow title"_s));
    m_ui->_addButton->setText(BSLocalizedString(u"Order Add"_s));
    m_ui->_deleteButton->setText(BSLocalizedString(u"Order Delete"_s));
    m_ui->_cancelButton->setText(BSLocalizedString(u"Cancel"_s));
    m_ui->_okButton->setText(BSLocalizedString(u"OK"_s));
    m_ui->_upButton->setText(BSLocalizedString(u"Order Upward"_s));
    m_ui->_downButton->setText(BSLocalizedString(u"Order Downward"_s));
    m_window->setMinimumSize(500, 300);

    connect(m_ui->_okButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedOK);
    connect(m_ui->_cancelButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedCancel);
    connect(m_ui->_addButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedAdd);
    connect(m_ui->_deleteButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedDelete);
    connect(m_ui->_upButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedUp);
    connect(m_ui->_downButton, &QPushButton::clicked, this, &PrintOrderWinController::clickedDown);
    connect(m_ui->_orderTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PrintOrderWinController::tableViewSelectionDidChange);
    connect(_printOrderTableDelegate, &PrintOrderTableDelegate::rowsDropped, this, [this](int first, int count) {
        _selectRows(first, count);
        _updateEnabledStates();
    });
    m_ui->_orderTable->installEventFilter(this);
}

void PrintOrderWinController::modalWindow(QWidget* parentWindow, DidEndCallback didEnd,
                                          const QStringList& filePathArray)
{
    _isModalWindow = true;
    _parentWinController = parentWindow;
    _parentDidEndSelector = std::move(didEnd);
    window();
    _itemsArray = PrintOrderTableDelegate::filePathArrayToItemsArray(filePathArray);
    m_hasItems = true;
    _reloadAndClearSelection();
    _runWindow();
}

#ifdef FERN_LAUNCHER_BUILD
// The launcher's main window stays usable beside the list: the window returns at once.
void PrintOrderWinController::_runWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// OK keeps the rows as the last confirmed ones; Cancel goes back to them.
void PrintOrderWinController::_keepOrRestoreConfirmedRows(int result)
{
    if (result == 1)
        _itemsLastArray = _itemsArray;
    else
        _itemsArray = _itemsLastArray;
}
#else
void PrintOrderWinController::_runWindow()
{
    Platform::Modal::Session session;
    m_window->exec();
}
#endif

std::optional<QStringList> PrintOrderWinController::editedFilePathArray() const
{
    if (!m_hasItems)
        return std::nullopt;
    QStringList paths;
    for (const PrintOrderItem& item : _itemsArray)
        paths << item.filePath;
    return paths;
}

void PrintOrderWinController::_invokeParentDidEndSelector(int result)
{
    if (_parentDidEndSelector)
        _parentDidEndSelector(result);
}

void PrintOrderWinController::_end(int result)
{
#ifdef FERN_LAUNCHER_BUILD
    _keepOrRestoreConfirmedRows(result);
#endif
    m_window->hide();
    _invokeParentDidEndSelector(result);
    static_cast<PrintOrderDialog*>(m_window.get())->closeWithResult(result);
}

void PrintOrderWinController::clickedOK()
{
    _end(1);
}

void PrintOrderWinController::clickedCancel()
{
    _end(0);
}

void PrintOrderWinController::clickedAdd()
{
    Platform::OpenPanelRequest request;
    request.canChooseFiles = true;
    request.canChooseDirectories = false;
    request.allowsMultipleSelection = true;
    const std::optional<QStringList> chosen = Platform::Panels::runOpenPanel(request, m_window.get());
    if (!chosen)
        return;
    QStringList paths;
    for (const QString& path : *chosen)
        paths << resolvedPath(path);
    _itemsArray.append(PrintOrderTableDelegate::filePathArrayToItemsArray(paths));
    _reloadAndClearSelection();
}

void PrintOrderWinController::clickedDelete()
{
    QList<int> rows = _selectedRows();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        _itemsArray.removeAt(row);
    _reloadAndClearSelection();
}

void PrintOrderWinController::clickedUp()
{
    _moveSelectedRow(-1);
}

void PrintOrderWinController::clickedDown()
{
    _moveSelectedRow(+1);
}

void PrintOrderWinController::_moveSelectedRow(int offset)
{
    const QList<int> rows = _selectedRows();
    if (rows.size() != 1)
        return;
    const int row = rows.first();
    const int target = row + offset;
    if (target < 0 || target >= _itemsArray.size())
        return;
    _itemsArray.swapItemsAt(row, target);
    _printOrderTableDelegate->reloadData();
    _selectRows(target, 1);
    m_ui->_orderTable->scrollTo(_printOrderTableDelegate->index(target, 0));
    _updateEnabledStates();
}

void PrintOrderWinController::tableViewSelectionDidChange()
{
    _updateEnabledStates();
}

void PrintOrderWinController::_updateEnabledStates()
{
    const QList<int> rows = _selectedRows();
    const int count = int(_itemsArray.size());
    const bool oneSelected = rows.size() == 1;
    m_ui->_upButton->setEnabled(oneSelected && rows.first() > 0);
    m_ui->_downButton->setEnabled(oneSelected && rows.first() < count - 1);
    m_ui->_addButton->setEnabled(true);
    if (kOkWantsRows)
        m_ui->_okButton->setEnabled(count > 0);
    m_ui->_deleteButton->setEnabled(!rows.isEmpty());
}

void PrintOrderWinController::_reloadAndClearSelection()
{
    _printOrderTableDelegate->reloadData();
    m_ui->_orderTable->clearSelection();
    _updateEnabledStates();
    m_ui->_orderTable->viewport()->update();
}

QList<int> PrintOrderWinController::_selectedRows() const
{
    QList<int> rows;
    if (!m_ui)
        return rows;
    for (const QModelIndex& index : m_ui->_orderTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PrintOrderWinController::_selectRows(int first, int count)
{
    QItemSelectionModel* selection = m_ui->_orderTable->selectionModel();
    selection->clearSelection();
    const int last = _printOrderTableDelegate->columnCount() - 1;
    selection->select(QItemSelection(_printOrderTableDelegate->index(first, 0),
                                     _printOrderTableDelegate->index(first + count - 1, last)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool PrintOrderWinController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_ui && watched == m_ui->_orderTable && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        clickedDelete();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
