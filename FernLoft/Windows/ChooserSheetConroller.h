#pragma once

#include "FernLoft/DestinationInfo.h"
#include "Platform/SharedInstance.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>

class DestinationTableModel;
class QAbstractItemView;
class QAction;
class QComboBox;
class QDialog;
class QTimer;
class QWidget;

namespace Ui {
class Chooser;
}

// The sheet in which the user keeps the list of print-server destinations: add and edit through
// the HTTP destination editor (each saved at once), delete and reorder by drag (saved on OK).
// OK saves both lists and performs the owner's end selector.
//
// The class also holds an AppleTalk mode (zones, the printers found in a zone, Add from them),
// fed by a zone-search thread and a 0.5 s polling timer. The sheet always starts in HTTP mode and
// offers no AppleTalk choice; the mode is reached only by calling it.
//
// In the launcher every product has a list of its own and a chosen row in it, both kept under
// keys that end with the product code; OK stores the selected row as the chosen one. When Add or
// Edit saves the list at once, the chosen row follows its destination through the deletions and
// moves made before, and becomes -1 when that destination was deleted.
class ChooserSheetConroller : public QObject {
    Q_OBJECT
public:
    // Performed on the owner, with nothing, after OK.
    using EndSelector = std::function<void()>;

    static ChooserSheetConroller& sharedInstance();
    ~ChooserSheetConroller() override;

    // Begins the sheet on the owner's window and returns at once.
    void showSheet(QWidget* owner, EndSelector didEndSelector);
    // The window, loaded from its description on first use.
    QDialog* window();
    // Whether the window is the chooser's sheet; asks without making the controller.
    static bool isChooserWindow(const QWidget* window);

#ifdef FERN_LAUNCHER_BUILD
    // The selected product's chosen row; 0 when the product has none stored or registered, -1
    // when no product is selected.
    static int getSelectedDstListIndex();
    // The printer product shown for a destination's product code; nullopt for an unknown code.
    static std::optional<QString> _selectedNum2productname(const QString& code);
    // Performed after OK has stored the chosen row, and after Add or Edit has moved it, so that
    // the main window can take up the new row.
    void setNextButtonAction(std::function<void()> action);
#endif

    void sheetOK();
    void sheetCancel();
    void addHttpNode();
    void editHttpNode();
    void delFromDstList();
    void addToDstList();
    // The popup's selected tag 1 gives HTTP mode; nullptr or tag 0 gives AppleTalk mode.
    void selectProtocol(const QComboBox* sender);
    void _clickedListView(QAbstractItemView* list);
    void _addToDstListWithDoubleAction();
    // Whether the menu item (its action is its object name: "delete:", "selectAll:",
    // "selectProtocol:") is enabled.
    bool validateMenuItem(const QAction* menuItem) const;

    const QList<DestinationInfo>& destinationsByHttp() const
    {
        return _destinationsByHttp;
    }
    const QList<DestinationInfo>& destinationsByAt() const
    {
        return _destinationsByAt;
    }
    const QList<DestinationInfo>& nodes() const
    {
        return _nodes;
    }
    bool isHttpMode() const
    {
        return _isHttpMode;
    }

    // The AppleTalk machinery, reached only by calling it.
    void _setZones(const QStringList& zones);
    void _setNodes(const QList<DestinationInfo>& nodes);
    // Starts the search of the zone at the index unless a search holds the lock (a beep then).
    void _startZoneSearch(int zoneIndex);
    void _timerFireMethod();
    // Runs the helper tool on the calling (worker) thread.
    static std::optional<QString> _getHostNameForNode(const DestinationInfo& node);
    // Detached zone-search threads and node workers that have not ended yet.
    static int runningThreads();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Platform::SharedInstance<ChooserSheetConroller>;
    ChooserSheetConroller();
    void windowDidLoad();
    void _sheetWillStart(EndSelector didEndSelector);
    void _sheetDidEnd(int returnCode);
    void _setDestinationsByAt(const std::optional<QList<DestinationInfo>>& list);
    void _setDestinationsByHttp(const std::optional<QList<DestinationInfo>>& list);
    // The user-defaults key of the HTTP list.
    static QString _httpListKey();
    void _setupDestinationCaptions();
    void _showDestinationCaptions(const DestinationInfo* destination);
    bool _appendHttpDestination(const DestinationInfo& destination);
#ifdef FERN_LAUNCHER_BUILD
    void _selectStoredRow();
    void _storeSelectedRow(int row);
    void _writeStoredRow();
    void _followStoredRowRemoved(int row);
    void _followStoredRowMoved(int row, int newIndex);
#endif
    QList<DestinationInfo>& _destinations();
    void _reloadDstList();
    void _saveHttpList();
    void _updateButtonsEnableState(const QAbstractItemView* list);
    void _selectionDidChangeInDstList();
    void _selectionDidChangeInZoneList();
    void _moveDestination(int row, int dropRow);
    void _typeAhead(QAbstractItemView* target, const QString& characters);
    bool _appendIfNew(const DestinationInfo& destination);
    void _appendResolvedNodes(quint64 showing, const QList<DestinationInfo>& nodes);
    static void _threadGatherDestinationInZone(const QString& zone, const QString& nbpType);
    static std::optional<Platform::PlistArray> _nbpLookup(const QString& object, const QString& type,
                                                          const QString& zone, int max);
    static QList<DestinationInfo> _resolveNodes(QList<DestinationInfo> nodes, const QString& zone);

    QPointer<QDialog> m_window;
    std::unique_ptr<Ui::Chooser> m_ui;
    DestinationTableModel* m_zoneModel = nullptr;
    DestinationTableModel* m_nodeModel = nullptr;
    DestinationTableModel* m_dstModel = nullptr;
    QPointer<QWidget> m_owner;

    QStringList _zones;
    QList<DestinationInfo> _nodes;
    QList<DestinationInfo> _destinationsByAt;
    QList<DestinationInfo> _destinationsByHttp;
    bool _isHttpMode = false;
    QString _searchStr;
    QAbstractItemView* _prevTarget = nullptr;
    qint64 _prevTime = 0; // monotonic milliseconds
    int m_pendingTypeAhead = -1;
    int _selectedZone = -1;
    EndSelector _selector;
    bool _handleZoneSelNotify = false;
    QTimer* _timer = nullptr;
    quint64 m_showing = 0;
#ifdef FERN_LAUNCHER_BUILD
    // The chosen row as the sheet's list now holds it; -1 once its destination was deleted.
    int m_storedRow = -1;
    std::function<void()> m_nextButtonAction;
#endif

    // Held by a zone-search thread for its whole run; the main thread only tries it. The main
    // thread takes it when it starts a search and hands it to the thread, which releases it, so
    // that no OK slips in before the thread has begun.
    static std::binary_semaphore sLock;
    // Guards the result table, which exists only while the sheet is shown.
    static std::mutex sLock_Dict_ThreadResult;
    static std::optional<QHash<QString, QList<DestinationInfo>>> sDict_ThreadResult;
};
