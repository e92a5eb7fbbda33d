/*
 * Forwards to Qt's static calls; the path is turned into a local file URL before opening.
 */
#include "Platform/Windows/DesktopUi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace Platform {

void DesktopUi::beep()
{
    QApplication::beep();
}

void DesktopUi::revealInFileViewer(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace Platform
