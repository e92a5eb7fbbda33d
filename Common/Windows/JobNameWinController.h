#pragma once

#include "Platform/SharedInstance.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QDialog;
class QWidget;

namespace Ui {
class JobName;
}

// The job-name sheet: the server names the job ("Auto") or the user types a name of 1 to 255
// characters ("Input"). The choice and the name travel with every option set the option window
// gathers; the sheet keeps them between runs.
class JobNameWinController : public QObject {
    Q_OBJECT
public:
    // The keys of the two choices, which are also their titles' string-table keys.
    static const QString kAuto;
    static const QString kInput;
    static constexpr int kMaxJobNameLength = 255;

    using DidEndCallback = std::function<void(JobNameWinController&)>;

    static JobNameWinController& sharedInstance();
    ~JobNameWinController() override;

    // The sheet, loaded from its description on first use.
    QDialog* window();

    // Opens the sheet on the parent window; after OK the callback gets the controller.
    void showSheet(QWidget* parentWindow, DidEndCallback didEnd);
    // "Auto" or "Input".
    QString specificJobName();
    // The typed name.
    QString jobName();
    // The typed name as the escaping formatter stores it.
    QString escapedJobName();
    // Selects the choice with that key and shows the (escaped) name; either may be missing.
    void restoreValues(const std::optional<QString>& specificJobName, const std::optional<QString>& jobName);

    void sheetOk();
    void sheetCancel();
    void selectRatio();

private:
    friend class Platform::SharedInstance<JobNameWinController>;
    JobNameWinController();
    void windowDidLoad();
    void _endSheet(int result);

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::JobName> m_ui;
    QButtonGroup* _SpecificJobNameRadio = nullptr;
    QString jobNameBackup;
    int tagBackup = 0;
    DidEndCallback _didEndSelector;
};
