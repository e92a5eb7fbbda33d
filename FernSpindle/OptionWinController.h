#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QMainWindow;

// The launcher's small option-window controller: it serves the main window's destination
// button and printer popup. It has no option window, documents, favorites, jobs or applets.
class OptionWinController : public QObject {
    Q_OBJECT
public:
    // The main window's frame is kept under this name.
    static inline const QString kFrameAutosaveName = QStringLiteral("MainWindow");

    OptionWinController(QMainWindow* window, QComboBox* distinationPopup);

    // Shows the chooser sheet on the main window; OK rebuilds the printer popup.
    void clickedDistinationSetting();
    // Refills the printer popup with the selected product's destinations, keeping the selected
    // title when it is still there.
    void _buildPrinterPupup();
    // The popup's choice (nullptr: the printer popup) becomes the current destination.
    void selectPrinterPopup(QComboBox* popup);
    void cancelButton();

    QString frameAutosaveName() const { return kFrameAutosaveName; }

private:
    QMainWindow* m_window;
    QComboBox* _distinationPopup;
};
