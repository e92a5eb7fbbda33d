// The main of the window test programs: an offscreen widget application with the platform's
// windows installed, as the applications start.
#include "Platform/Windows/PlatformWindows.h"
#include "TestProcess.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TestProcess process(argc, argv);
    if (!process.isReady())
        return 2;
    QApplication app(argc, argv);
    Platform::installWindows();
    return process.runAllTests();
}
