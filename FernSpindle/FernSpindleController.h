#pragma once

#include "FernSpindle/DragAndDropView.h"
#include "FernSpindle/HandOver.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ScriptCommand.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class FernSpindleAppDelegate;
class OptionWinController;
class QComboBox;
class QLabel;
class QMainWindow;
class QMenuBar;
class QPushButton;

namespace Ui {
class MainWindow;
}

// The launcher's main controller (main thread only): the main window with its product and
// printer popups, the documents collected by drops, opened documents and Choose Files, and Next,
// which hands the product's stored destination and the documents to the product's printing
// application and quits when that succeeded. It also stands for the application: one instance,
// recorded as the shared instance while it lives.
class FernSpindleController : public QObject, public DragAndDropView::Delegate {
    Q_OBJECT
public:
    // What ends the process after a hand-over or on closing the main window; tests record it.
    using Terminator = std::function<void()>;

    explicit FernSpindleController(Terminator terminator = {});
    ~FernSpindleController() override;
    FernSpindleController(const FernSpindleController&) = delete;
    FernSpindleController& operator=(const FernSpindleController&) = delete;

    static FernSpindleController* sharedInstance();

    // The selected product's "matchPrefix"; nullopt (logged) when the popup's title names no
    // entry of the table or the entry has no code.
    std::optional<QString> selectedProductCode() const;
    void nextButtonControl(bool enabled);
    // The product popup's item with the tag was chosen.
    void selectedProduct(int tag);
    void clickedNextButton();
    void cancelButton();
    void about();
    void chooseFiles();
    void droppedFiles(const QStringList& paths) override;
    void applicationOpenFiles(const QStringList& paths);
    void applicationWillFinishLaunching();
    // The window set-up; the window description has been loaded by the constructor.
    void awakeFromNib();
    // "open" from the endpoint takes the paths as opened documents; "drop files" is refused.
    Platform::ScriptCommand::Verdict handleScriptCommand(const Platform::ScriptCommand& command);
    // SIGTERM and SIGINT: the launcher ends at once.
    void terminateOnSignal();

    void setHandOverLimits(const HandOver::Limits& limits) { m_handOverLimits = limits; }

    QMainWindow* window() const { return m_window.get(); }
    DragAndDropView* outDropView() const;
    QComboBox* productPopup() const;
    QComboBox* printerPopup() const;
    QPushButton* nextButton() const;
    QMenuBar* mainMenu() const;
    OptionWinController& optionWinController() const { return *m_optionWinController; }
    const QStringList& filePathList() const { return _filePathList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setupMenuItemTitles();
    void _buildProductMenu(const Platform::PlistDict& table);
    void _initSelectedProductIndex(bool productsOffered);
    void _initSelectedRow();
    void _addFilePathToList(const QString& path);
    void _collectDocuments(const QStringList& paths);
    void _promptToProcess();
    void _shouldStartNewOperation();
    void _sheetDidEnd_ForPrintOrder(int result);
    void _bringToFront();
    QString _selectedProductTitle() const;
    void _updateNextButton();
    // Next's rule: the product's stored row has a value (registered or stored) of 0 or more.
    static bool _hasChosenRow(const QString& code);

    Terminator m_terminator;
    std::unique_ptr<QMainWindow> m_window;
    std::unique_ptr<Ui::MainWindow> m_ui;
    std::unique_ptr<FernSpindleAppDelegate> m_appDelegate;
    std::unique_ptr<OptionWinController> m_optionWinController;
    QStringList _filePathList;
    HandOver::Limits m_handOverLimits;
    Platform::NotificationObserver m_observer;
};
