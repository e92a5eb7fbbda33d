#pragma once

#include <QString>
#include <functional>

namespace Platform {

// Small user-interface services that have no window of their own. Tests install handlers that
// record the calls instead.
class Ui {
public:
    using BeepHandler = std::function<void()>;
    using RevealHandler = std::function<void(const QString& path)>;

    static void beep();
    // Shows the file or folder in the platform's file viewer.
    static void revealInFileViewer(const QString& path);

    static void setBeepHandler(BeepHandler handler);
    static void setRevealHandler(RevealHandler handler);
    static void clearHandlers();
};

} // namespace Platform
