#pragma once

class QIcon;

// The icon of a destination's kind: a print server, or an AppleTalk printer; from the desktop's
// icon theme, with the style's network and computer icons where the theme has none.
QIcon destinationIcon(bool isHttp);
