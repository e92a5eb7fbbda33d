/*
 * Looks up a themed icon by name and needs a QApplication, because the style's fallback is fetched
 * on every call.
 */
#include "FernLoft/Windows/DestinationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

using namespace Qt::StringLiterals;

QIcon destinationIcon(bool isHttp)
{
    const QStyle::StandardPixmap fallback = isHttp ? QStyle::SP_DriveNetIcon : QStyle::SP_ComputerIcon;
    return QIcon::fromTheme(isHttp ? u"network-server"_s : u"printer"_s, QApplication::style()->standardIcon(fallback));
}
