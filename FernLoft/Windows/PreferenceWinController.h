#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/SharedInstance.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QComboBox;
class QMainWindow;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolBar;
class PreferenceDestinationModel;

// The preferences window "Preference": two pages chosen from its tool bar, the listed
// destinations (the stored AppleTalk ones, then the stored print-server ones; in the launcher the
// selected product's list) with Add, which opens the add-destination window, and the input unit
// of measurements. The list lives in memory only: what the add-destination window hands over is
// shown at the end and never stored.
class PreferenceWinController : public QObject {
    Q_OBJECT
public:
    static PreferenceWinController& sharedInstance();
    ~PreferenceWinController() override;

    // The window, loaded from its description on first use.
    QMainWindow* window();
    void showWindow();

    // Appends a copy of the destination to the list (when the window is loaded) and shows it.
    void addDestinationInfo(const DestinationInfo& destination);
    // YES when a print-server destination of the list has the display name; NO for a null name.
    bool isSameNameExists(const QString& name) const;
    // The listed destinations; nullopt until the window is loaded.
    const std::optional<QList<DestinationInfo>>& destinations() const { return _destinations; }

    void addDestination();
    // Inert: the list is changed only by the add-destination window.
    void deleteDestination();
    void editDestination();
    void changeUnit();
    // Shows the page of the identifier ("PreferencesDistination", "PreferencesUnit").
    void _selectTab(const QString& identifier);

    // The text of the list's "name" cell of the destination.
    static QString nameCellText(const DestinationInfo& destination);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Platform::SharedInstance<PreferenceWinController>;
    PreferenceWinController();
    void windowDidLoad();
    void _buildWindow();
    void _setupToolbar();
    void _readDestinations();
    // The listed destinations as stored; nullopt when there is no list to show.
    static std::optional<QList<DestinationInfo>> _storedDestinations();
    void windowWillClose();
    void _setupUnitPopup();

    std::unique_ptr<QMainWindow> m_window;
    QPushButton* _addButton = nullptr;
    QPushButton* _deleteButton = nullptr;
    QTableView* _destinationTableView = nullptr;
    QPushButton* _editButton = nullptr;
    QTabWidget* _tabView = nullptr;
    QComboBox* _unitPopup = nullptr;
    QToolBar* m_toolbar = nullptr;
    PreferenceDestinationModel* m_model = nullptr;
    std::optional<QList<DestinationInfo>> _destinations;
};
