#pragma once

#include <QObject>
#include <functional>

namespace Platform {

// Delayed performs on the run loop (the Qt event loop) of the thread that calls. On the main
// thread, a perform that falls due while a modal session runs waits until the last modal session
// has ended. Cancel on the thread that scheduled.
class RunLoop {
public:
    // Runs fn after the delay; with a context, nothing runs once the context is destroyed.
    // Returns an id for cancelPerform.
    static int performAfterDelay(std::function<void()> fn, double seconds, QObject* context = nullptr);
    static void cancelPerform(int id);
    // Cancels every waiting perform of the context.
    static void cancelPerforms(QObject* context);
    // Cancels every waiting perform of the calling thread and, on the main thread, whatever waits
    // for the end of a modal session (tests).
    static void cancelAllPerforms();
};

// Modal sessions. Every modal run of the system (a dialog's exec, a synchronous wait on URL
// loading or the credential store) goes through here, so that delayed performs and idle posts
// are held while it runs. Only the main thread's run loop has modes: a session opened on another
// thread holds nothing.
class Modal {
public:
    // An open modal session for as long as the object lives.
    class Session {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        bool m_counted;
    };

    static bool isModalSessionActive();
    // Main thread: runs fn once no modal session is open (at once when none is and nothing
    // held waits before it; otherwise from the event loop after the last session has ended, in
    // the order of the calls).
    static void whenNoModalSession(std::function<void()> fn);
};

} // namespace Platform
