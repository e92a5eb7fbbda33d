#include "Common/ApplicationStart.h"
#include "Platform/Windows/PlatformWindows.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Platform::installWindows();
    return startApplication(u"FernSpindle"_s) ? 0 : 1;
}
