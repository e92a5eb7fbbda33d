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
#ifdef FERN_LAUNCHER_BUILD
// Holds the product's destinations (the list "destinations_http" + code, none for an empty code),
// titled by popupName, and selects the earlier title again (else the first item); true when it
// was found. A given destination already titled in the popup answers true and keeps the
// selection; otherwise it is added and selected and the answer is false. The current destination
// is never changed. True when filling failed.
bool buildDestinationInfoListPupup(QComboBox* popup, const DestinationInfo* infoInScript, const QString& productCode);
#else
// Holds at most the given destination, which becomes current; 0, or 1 when filling failed.
int buildDestinationInfoListPupup(QComboBox* popup, const DestinationInfo* infoInScript);
#endif

} // namespace AppPreferencePopups
