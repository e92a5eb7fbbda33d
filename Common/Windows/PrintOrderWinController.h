#pragma once

#include "Common/Windows/PrintOrderTableDelegate.h"
#include "Platform/SharedInstance.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class PrintOrder;
}

// The print-order window: the documents of a run in a table that the user sorts, drags, moves up
// and down, adds to and deletes from. It runs modally; the parent learns OK (1) or Cancel (0)
// through the end callback and reads the order with editedFilePathArray.
//
// In the launcher the window runs beside the main window (modalWindow returns at once), OK is
// always available, and Cancel returns the rows to those of the last OK (none before the first).
class PrintOrderWinController : public QObject {
    Q_OBJECT
public:
    using DidEndCallback = std::function<void(int result)>;

    static PrintOrderWinController& sharedInstance();
    ~PrintOrderWinController() override;

    // Shows the window with the paths as rows and runs it modally until OK or Cancel (in the
    // launcher: shows it and returns).
    void modalWindow(QWidget* parentWindow, DidEndCallback didEnd, const QStringList& filePathArray);
    // The rows' paths in table order; nullopt before the window was first shown.
    std::optional<QStringList> editedFilePathArray() const;

    // The window, loaded from its description on first use.
    QDialog* window();

    void clickedOK();
    void clickedCancel();
    void clickedAdd();
    void clickedDelete();
    void clickedUp();
    void clickedDown();
    void tableViewSelectionDidChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Platform::SharedInstance<PrintOrderWinController>;
    PrintOrderWinController();
    void windowDidLoad();
    void _updateEnabledStates();
    void _invokeParentDidEndSelector(int result);
    void _reloadAndClearSelection();
    void _end(int result);
    void _runWindow();
#ifdef FERN_LAUNCHER_BUILD
    void _keepOrRestoreConfirmedRows(int result);
#endif
    void _moveSelectedRow(int offset);
    QList<int> _selectedRows() const;
    void _selectRows(int first, int count);

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::PrintOrder> m_ui;
    DidEndCallback _parentDidEndSelector;
    QWidget* _parentWinController = nullptr;
    bool _isModalWindow = false;
    // The rows, replaced by every showing; the table delegate reaches them by reference.
    QList<PrintOrderItem> _itemsArray;
#ifdef FERN_LAUNCHER_BUILD
    // The rows as they were at the last OK.
    QList<PrintOrderItem> _itemsLastArray;
#endif
    bool m_hasItems = false;
    PrintOrderTableDelegate* _printOrderTableDelegate = nullptr;
};
