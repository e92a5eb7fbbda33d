#pragma once

#include <QObject>
#include <functional>

namespace Platform {

// Delayed performs on the main run loop (the Qt event loop of the thread that calls). A perform
// that falls due while a modal session runs waits until the last modal session has ended.
class RunLoop {
public:
    // Runs fn after the delay; with a context, nothing runs once the context is destroyed.
    // Returns an id for cancelPerform.
    static int performAfterDelay(std::function<void()> fn, double seconds, QObject* context = nullptr);
    static void cancelPerform(int id);
    // Cancels every waiting perform of the context.
    static void cancelPerforms(QObject* context);
};

// Modal sessions. Every modal run of the system (a dialog's exec, a synchronous wait on URL
// loading or the credential store) goes through here, so that delayed performs and idle posts
// are held while it runs.
class Modal {
public:
    // An open modal session for as long as the object lives.
    class Session {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
    };

    static bool isModalSessionActive();
    // Runs fn once no modal session is open (at once when none is).
    static void whenNoModalSession(std::function<void()> fn);
};

} // namespace Platform
