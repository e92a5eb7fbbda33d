// A plug-in for the plug-in bundle tests: its root object names itself.
#include <QObject>

class TestPlugIn : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.fernharbour.test.PlugIn")
public:
    TestPlugIn() { setObjectName(QStringLiteral("TestPlugIn")); }
};

#include "TestPlugIn.moc"
