#include "Common/ApplicationStart.h"

#include <QApplication>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return startApplication(u"FernQuill"_s) ? 0 : 1;
}
