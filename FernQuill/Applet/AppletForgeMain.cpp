#include "FernQuill/Applet/AppletForge.h"

#include <QCoreApplication>
#include <QDir>

// The applet template, started by the printing application without arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // <template>.app/Contents/MacOS/<executable>
    return AppletForge(QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../.."))).run() ? 0
                                                                                                                 : 1;
}
