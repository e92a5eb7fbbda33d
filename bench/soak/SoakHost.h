#pragma once

#include "Platform/ApplicationEndpoint.h"
#include "Platform/ScriptCommand.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FernQuillAppDelegate;

// The printing application of the Sample product, running in the soak's own process so that its
// descriptors, threads and memory are the soak's to watch: its delegate, its endpoint and every
// alert, answered by its first button and recorded with the file the progress window showed.
// Its quit after a run is recorded, not carried out. Commands reach it as from outside: through
// the endpoint from a thread of their own, or from a launcher process's hand-over, while this
// (the main) thread runs the application's events.
class SoakHost {
public:
    struct AlertSeen {
        QString title;
        QString text;
        QString file; // the progress window's file name when it came
    };

    explicit SoakHost(QString bundlePath);
    ~SoakHost();
    SoakHost(const SoakHost&) = delete;
    SoakHost& operator=(const SoakHost&) = delete;

    bool start(QString* error);

    // Sends "drop files" with the arguments through the endpoint and runs the events until the
    // answer came; nullopt (with the reason) when none came.
    std::optional<Platform::ScriptCommand::Verdict> dropFiles(const Platform::PlistDict& arguments, QString* error);
    // The launcher's hand-over of the destination and the documents, from a process of its own
    // (the program), run to its end; false with the reason when it did not open them. The
    // printer-list file it wrote goes to *listFile.
    bool handOver(const QString& program, const QString& destinationText, const QStringList& documents,
                  QString* listFile, QString* error);

    // A saved applet's runner with the documents, run to its end; false with the reason when it
    // failed (the application refused them, or did not answer).
    bool runApplet(const QString& appletPath, const QStringList& documents, QString* error);

    // Runs the events for the time, pressing Print in the option window when it shows.
    void runEvents(int ms);
    // Runs the events until the predicate holds or the limit is reached; whether it held. Once
    // interrupted, it returns false at once.
    bool runEventsUntil(const std::function<bool()>& predicate, int limitMs);
    // Ends every wait from now on (a termination signal: the soak stops where it is).
    void interrupt() { m_interrupted = true; }
    bool interrupted() const { return m_interrupted; }
    // No run, no window and no job under way.
    bool isIdle() const;
    bool isSending() const;
    bool isWindowShown() const;
    // The file name the progress window shows.
    QString fileBeingSent() const;

    const std::vector<AlertSeen>& alerts() const { return m_alerts; }
    int beeps() const { return m_beeps; }

private:
    void pressPrintIfShown();
    // Runs the program to its end while the events run, its standard output to *output; false
    // when it failed or did not end within the limit.
    bool runProcess(const QString& program, const QStringList& arguments, QString* output);

    QString m_bundlePath;
    std::unique_ptr<FernQuillAppDelegate> m_delegate;
    std::unique_ptr<Platform::ApplicationEndpoint> m_endpoint;
    std::vector<AlertSeen> m_alerts;
    int m_beeps = 0;
    int m_quits = 0;
    bool m_interrupted = false;
    QElapsedTimer m_lastPress;
};
