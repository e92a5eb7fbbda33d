#pragma once

#include "FernLoft/DestinationInfo.h"

#include <QIcon>
#include <QString>

class QComboBox;

// The popups and the icon that the windows fill from the preferences' folders and destinations.
// Item text is the title, item data the represented object.
namespace AppPreferencePopups {

QIcon clasicIcon();
void buildProfilePopup(QComboBox* popup, const QString& selectTitle);
void buildFavoritePopup(QComboBox* popup);
// Holds at most the given destination, which becomes current; 0, or 1 when filling failed.
int buildDestinationInfoListPupup(QComboBox* popup, const DestinationInfo* infoInScript);

} // namespace AppPreferencePopups
