// A pane plug-in for the pane host tests: every call it gets is posted, from the plug-in's own
// code, as the notification "RecordingPane" with the pane's bundle name, role and call, and the
// address of the host it was given.
#include "Common/NotifyUnit.h"
#include "FernQuill/Windows/PanePlugInInterface.h"
#include "Platform/Bundle.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

class RecordingPane : public PanePlugInInterface {
public:
    explicit RecordingPane(const QString& role) : m_role(role) {}
    ~RecordingPane() override { delete m_view.data(); }

    bool initializePanel(const Platform::Bundle& bundle, PanePlugInMgr& host) override
    {
        m_name = QFileInfo(bundle.bundlePath()).completeBaseName();
        m_host = &host;
        record(QStringLiteral("initializePanel"));
        return m_role != QStringLiteral("Refused");
    }
    QWidget* panelView() override
    {
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    QString panelName() override { return m_name; }
    void willShow() override { record(QStringLiteral("willShow")); }
    QList<OrvalPluginQORAUI*> getListQORAUI() override { return {}; }
    void writeAutomaticPapaerTraySelection() override { record(QStringLiteral("writeAutomaticPapaerTraySelection")); }

private:
    void record(const QString& call)
    {
        NotifyUnit::postNotificationName(
            QStringLiteral("RecordingPane"),
            Platform::PlistDict{{QStringLiteral("pane"), Platform::PlistValue(m_name + u'/' + m_role)},
                                {QStringLiteral("call"), Platform::PlistValue(call)},
                                {QStringLiteral("host"), Platform::PlistValue(qint64(quintptr(m_host)))}});
    }

    QString m_role;
    QString m_name;
    PanePlugInMgr* m_host = nullptr;
    QPointer<QWidget> m_view;
};

} // namespace

class RecordingPanePlugIn : public QObject, public PanePlugInFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PanePlugInFactory_iid)
    Q_INTERFACES(PanePlugInFactory)
public:
    std::unique_ptr<PanePlugInInterface> createPaneController(const QString& roleName) override
    {
        return std::make_unique<RecordingPane>(roleName);
    }
};

#include "RecordingPane.moc"
