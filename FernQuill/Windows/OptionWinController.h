#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/OptionRun.h"
#include "FernQuill/Windows/EnterDelegate.h"
#include "Platform/PlistValue.h"
#include "Platform/SharedInstance.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class JobNameWinController;
class SaveFavoriteWindowController;
class QAbstractButton;
class QMenu;
class QWidget;

namespace Ui {
class Option;
}

// The print-option window (main thread only). It shows one run (OptionRun) at a time: a
// launcher's printer-list file in first place names the destination; a script's "drop files"
// arguments stand in for the user defaults; a direct print of several documents shows the
// print-order window first. The documents are then handled one by one: the window shows the panes
// for a document, or, with the same settings for the rest or a direct print, the document is
// queued at once. The run decides what comes next and reports its end to its owner; closing or
// cancelling the window abandons the run shown.
class OptionWinController : public QObject, public EnterDelegate {
    Q_OBJECT
public:
    // Delay from the run request to its start, in seconds.
    static constexpr double kStartDelay = 0.1;
    // The "Please wait" bar's maximum while the window is built for the first time.
    static constexpr double kSimpleProgressMax = 34.0;
    // View-style items' tags.
    static constexpr int kViewStyleTabs = 1;
    static constexpr int kViewStyleTree = 2;

    static OptionWinController& sharedInstance();
    ~OptionWinController() override;

    // The window, loaded from its description on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // The window is loaded and visible.
    bool isShown() const;

    // Starts showing the run 0.1 s later.
    void startToShowWindow(std::shared_ptr<OptionRun> run);
    void _buildPrinterPupup();

    // Actions.
    void printButton();
    void cancelButton();
    void clickedPrintOrder();
    void setupViewStylePopupButton();
    void ckickedIsSaveToFile();
    void clickedIsSameSettingForNext();
    void clickedUseServerSetting();
    void jobNameButton();
    void selectProfilePopup();
    void selectPrinterPopup();
    void saveOptSetting();
    void clickedVersionInfo();
    // "Recipient Settings...": with Alt (Option) held, shows the favorites popup and opens the
    // Save Favorite sheet; otherwise opens the destination chooser.
    void clickedDistinationSetting();
    void selectFavoritePopup();
    // Whether a menu item with the action is enabled.
    bool validateMenuItem(const QString& action) const;

    // Save Applet (OptionWinController+Applet.cpp). From this framework version on, the user's
    // password is asked first and the written applet is re-signed with it.
    static constexpr double kResignAppKitVersion = 2299.0;
    // The re-signing thread looks for the applet in steps of this long, at most for the limit.
    static constexpr int kAppletWaitStepMs = 500;
    static constexpr int kAppletWaitLimitMs = 60'000;
    // Each tool run of re-signing may take this long before it is ended.
    static constexpr int kRunShellLimitMs = 60'000;
    // What one re-signing needs, copied for its thread: the tools are read on the main thread.
    struct ResignJob {
        QString appletPath;
        QByteArray password;
        QString privilegedTool;
        QString extendedAttributeTool;
        QString codeSigningTool;
        int waitLimitMs = kAppletWaitLimitMs;
    };
    void saveApplet();
    void toSaveApplet();
    // The panel's answer: nullopt when it was cancelled.
    void _didEndSaveSheet(const std::optional<QString>& appletPath);
    void entered(const QString& text) override;
    void clickedPrintWithoutSettingsWindow();
    void _updateEnabledStatesOfSaveApplet();
    // The re-signing thread's body; the password is overwritten when it returns.
    static void toRunCmd(ResignJob job);
    // Runs the program with the arguments (no shell), the input on its standard input, and waits
    // for it at most kRunShellLimitMs; its output and exit status are not examined.
    static void runShell(const QString& program, const QStringList& arguments, const QByteArray& input);
    // The wait limit of the next re-signing (tests shorten it).
    void setAppletWaitLimitMs(int milliseconds) { m_appletWaitLimitMs = milliseconds; }

    void _restorePrintOptionValues(const std::optional<Platform::PlistDict>& options);
    // Canonical form; nullopt while the use-server-setting box is on.
    std::optional<Platform::PlistDict> _gatherPrintOptionValues(bool forSending);

    // The selected favorite's file; "" for the default entry, nullopt without a selection.
    std::optional<QString> _currentFavoritePath() const;
    // The options of the favorite file the user chose; a file the door refuses is told in an alert.
    static std::optional<Platform::PlistDict> _chosenFavoriteOptions(const QString& path);
    void _sheetDidEnd_ForSaveFavorite(SaveFavoriteWindowController& controller);
    void _insertPreset(const QString& name, const QString& path);
    void _reflectCurrentFavoriteToUi();

    // The run shown last (tests).
    const OptionRun* run() const { return m_run.get(); }
    QStringList filePathArray() const { return m_run ? m_run->documents() : QStringList(); }
    qsizetype indexOfCurrentFile() const { return m_run ? m_run->queuedCount() : 0; }
    bool holdsScriptArguments() const { return m_run && m_run->scriptArguments().isHeld(); }
    int multFileRestoreFlag() const { return m_run ? m_run->multFileRestoreFlag() : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Platform::SharedInstance<OptionWinController>;
    OptionWinController();
    void windowDidLoad();
    void _setupCaptions();
    void _setupTabs();
    void _connectActions();
    void _startToShowWindow(const std::shared_ptr<OptionRun>& run);
    void _sheetDidEnd_ForPrintOrder(int result, bool atRunStart);
    void _forEachFilePath();
    bool _queueWithoutWindow();
    void _showOptionDlg(const QString& path, bool isMulti);
    void _selectProfileForRun();
    void _addJobInfo(const std::optional<Platform::PlistDict>& printOption);
    void _windowWillClose();
    void _closeWindow();
    void _closeSimpleProgress();
    void _restoreDestinationInfoToUi();
    void _showLogicalPrinterInfo(const DestinationInfo& info);
    std::optional<DestinationInfo> _loadDestination() const;
    std::optional<DestinationInfo> _selectedDestination() const;
    void _updateEnabledStates();
    void _updateFilesInfoCaptions(const std::optional<QString>& path);
    void _syncCheckoBoxesFromPref(bool includingSameSetting);
    void _sheetDidEnd_ForJobName(JobNameWinController& controller);
    void _buildProfilePopup(const std::optional<Platform::PlistDict>& arguments);
    void _enablePrintWhenReady();
    bool _hasConvertTable() const;
    bool _boolValueForKey(const QString& key) const;
    static bool _isOn(const QAbstractButton* box);
    bool _isUnifiedFileType() const;
    QStringList _documentsToPrint() const;
    int _totalFileType() const;
    quint64 _totalFileSize() const;
    std::optional<Platform::PlistDict> _favoriteContentToSave();
    QString _appletScript();
    void _clearEnteredPwd();

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Ui::Option> m_ui;
    QMenu* m_saveSettingsMenu = nullptr;

    std::shared_ptr<OptionRun> m_run;
    int _fileType = 0;
    std::optional<Platform::PlistDict> _cancelButtonRestDic;
    QString _prevSelectedProfileName;
    QString m_fileNameRepresentedPath;
    // The title last picked in the favorites popup.
    QString m_lastPickedFavoriteTitle;
    // Of the last mouse or key event on "Recipient Settings...", which the click follows.
    Qt::KeyboardModifiers m_destinationButtonModifiers;
    // Save Applet: whether this framework asks the password and re-signs; the verified password
    // until the applet is handed to re-signing or the command ends.
    bool _isMacOS13 = false;
    QByteArray _enteredPwd;
    int m_appletWaitLimitMs = kAppletWaitLimitMs;
};
