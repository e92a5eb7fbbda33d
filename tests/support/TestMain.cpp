// The main of the widget-free test programs: a core application, so that nothing they test can
// reach for a widget or the window system.
#include "TestProcess.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    TestProcess process(argc, argv);
    if (!process.isReady())
        return 2;
    QCoreApplication app(argc, argv);
    return process.runAllTests();
}
