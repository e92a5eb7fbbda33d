#pragma once

#include "FernQuill/Windows/PanePlugInInterface.h"
#include "FernQuill/Windows/PanePlugInMgr.h"
#include "GenericPaneLayout.h"
#include "Platform/Bundle.h"

#include <QPointer>
#include <QWidget>
#include <optional>

struct ControlDescription;
class QComboBox;
class UIDescription;

// A pane whose option controls come from its bundle's layout file: the controls named for its
// role, built from their UI-description entries and stacked top-down in one container view whose
// height is the sum of theirs (each with its child controls), below them the layout's plain
// controls, bound to their options by the host, and below those its nested tabs, each page laid
// out the same way. The controls register with the host when the view is first made. A popup
// filled from the job folder list is filled again at every showing, from a query on a worker
// thread: until the rows come it keeps the choice it shows (with none, it is disabled and shows
// kWaitingItem); rows that come after the window was closed, or after the next showing began, are
// dropped. The option controls the layout gives a device list are filled the same way, each list
// asked once per showing: until the rows come they keep their choices and values. When a profile
// is chosen, the pane's option controls take the profile's values for their keywords, with the
// rules.
class GenericPaneController : public PanePlugInInterface {
public:
    // The width of the pane's view, in points.
    static constexpr double kPaneWidth = 480;

    explicit GenericPaneController(const QString& roleName);
    ~GenericPaneController() override;

    bool initializePanel(const Platform::Bundle& bundle, PanePlugInMgr& host) override;
    QWidget* panelView() override;
    QString panelName() override;
    void willShow() override;
    QList<OrvalPluginQORAUI*> getListQORAUI() override;
    std::optional<QHash<QString, ProfileUiInformation>> profileUiInformations() override;

    // The height of a plain control's row and of one radio cell, in points.
    static constexpr int kPlainRowHeight = 26;
    static constexpr int kRadioCellHeight = 22;
    // The only item of a server-list popup that waits for its first rows.
    inline static const QString kWaitingItem = QStringLiteral("\u2026");
    // Room for a nested tab widget's tab bar and frame above its pages, in points.
    static constexpr int kTabBarHeight = 32;

    // The height a control needs with its child controls laid out below it.
    static double controlHeight(const ControlDescription& entry, const UIDescription& ui);

private:
    struct BuiltPlainControl {
        GenericPaneLayout::PlainControl layout;
        QPointer<QWidget> widget;
    };

    void buildView();
    // Lays out the page's controls, plain controls and nested tabs top-down; answers its height.
    int buildPage(QWidget* page, const GenericPaneLayout::Pane& pane, const UIDescription& ui);
    // The pane's nested tabs from the top given, one page each; answers their height.
    int buildTabs(QWidget* page, const GenericPaneLayout::Pane& pane, const UIDescription& ui, int top);
    // Lays the plain controls out from the top given, binds them and answers their height.
    int buildPlainControls(QWidget* page, const QList<GenericPaneLayout::PlainControl>& plainControls, int top);
    QWidget* makePlainControl(const GenericPaneLayout::PlainControl& plain, QWidget* page);
    // Asks the host for a list in the background; onRows runs with its rows while the showing
    // that asked lasts.
    using BackgroundQuery = void (PanePlugInMgr::*)(ServerListWorker::Handler);
    void askWhileShowing(BackgroundQuery query, ServerListWorker::Handler onRows);
    void fillWithJobFoldersLater(QComboBox* popup, const QString& mainKeyword);
    void fillFromDeviceRowsLater();
    // The rows of one host list reach every control its kind of list is made from.
    void fillFromDeviceRows(BackgroundQuery from, const PanePlugInMgr::Rows& rows);
    static void fillWithJobFolders(QComboBox* popup, const QString& mainKeyword,
                                   const std::optional<PanePlugInMgr::Rows>& rows);
    bool isShowing(quint64 showing) const;
    void restoreValuesFromProfile();

    QString m_roleName;
    std::optional<Platform::Bundle> m_bundle;
    PanePlugInMgr* m_host = nullptr;
    GenericPaneLayout::Pane m_pane;
    QPointer<QWidget> m_view;
    QList<QPointer<OrvalPluginQORAUI>> m_controls;
    QList<BuiltPlainControl> m_plainControls;
    struct DeviceListControl {
        QPointer<OrvalPluginQORAUI> control;
        GenericPaneLayout::DeviceList list;
    };
    QList<DeviceListControl> m_deviceListControls;
    // Counts the showings; a server list's rows are for the showing that asked.
    quint64 m_showing = 0;
    // The host asks for the profile information while it registers the controls, too.
    bool m_registering = false;
};
