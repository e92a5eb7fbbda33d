#pragma once

#include <QString>
#include <functional>

namespace Platform {

// The desktop services behind Ui. They come from the platform's window library, which each
// windowed application installs at start; this library itself links no widgets.
class UiWindows {
public:
    virtual ~UiWindows() = default;
    virtual void beep() = 0;
    virtual void revealInFileViewer(const QString& path) = 0;
};

// Small user-interface services that have no window of their own. Tests install handlers that
// record the calls instead. Without installed windows (tools, logic tests) a call that no
// handler takes does nothing.
class Ui {
public:
    using BeepHandler = std::function<void()>;
    using RevealHandler = std::function<void(const QString& path)>;

    // The desktop services from now on (not owned; they live to the end of the process); nullptr
    // removes them.
    static void installWindows(UiWindows* windows);

    static void beep();
    // Shows the file or folder in the platform's file viewer.
    static void revealInFileViewer(const QString& path);

    static void setBeepHandler(BeepHandler handler);
    static void setRevealHandler(RevealHandler handler);
    static void clearHandlers();
};

} // namespace Platform
