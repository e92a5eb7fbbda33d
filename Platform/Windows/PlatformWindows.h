#pragma once

namespace Platform {

// Installs the window implementations of alerts, panels and the desktop services (Alert, Panels,
// Ui). Each windowed application calls it first thing once its QApplication exists, so that no
// alert of a user's session is answered without a window.
void installWindows();

} // namespace Platform
