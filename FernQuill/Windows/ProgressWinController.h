#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/Jobs/JobQueue.h"
#include "Platform/PlistValue.h"
#include "Platform/SharedInstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace Ui {
class Progress;
}

// The progress window of the job queue (main thread only): captions, the bar and Cancel. The
// queue itself is JobQueue; the operations below the window's own hand the rest of the
// application's calls to it unchanged.
class ProgressWinController : public JobQueue::View {
public:
    using EndCallback = std::function<void(ProgressWinController&)>;

    // Created on first use, and then the shared queue's view.
    static ProgressWinController& sharedInstance();
    ~ProgressWinController() override;
    ProgressWinController(const ProgressWinController&) = delete;
    ProgressWinController& operator=(const ProgressWinController&) = delete;

    // The window, loaded from its description on first use.
    QWidget* window();

    void addJobInfo(const QString& path, const DestinationInfo& destination,
                    const std::optional<Platform::PlistDict>& printOption, bool useServerSetting, bool saveToFile);
    void startJobs(EndCallback callback);
    void freeAllJobs() { queue().freeAllJobs(); }
    bool isSending() const { return queue().isSending(); }
    qsizetype jobCount() const { return queue().jobCount(); }
    int showAlertAndCancelIfNeed(const QString& messageKey) { return queue().showAlertAndCancelIfNeed(messageKey); }
    // The window's Cancel button.
    void cancelButton() { queue().cancelButton(); }

    // JobQueue::View.
    void showProgressWindow() override;
    void hideProgressWindow() override;
    void setCancelEnabled(bool enabled) override;
    void showCaption(const QString& text, int field) override;
    void showProgress(double value, double maximum, bool indeterminate, bool animated) override;

private:
    friend class Platform::SharedInstance<ProgressWinController>;
    ProgressWinController();
    static JobQueue& queue() { return JobQueue::sharedInstance(); }
    void windowDidLoad();

    std::unique_ptr<Ui::Progress> m_ui;
    std::unique_ptr<QWidget> m_window;
    // Connections of the window's controls.
    QObject m_receiver;
};
