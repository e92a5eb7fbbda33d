#include "Platform/Ui.h"

#include <QApplication>

namespace Platform {

void Ui::beep()
{
    QApplication::beep();
}

} // namespace Platform
