#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernQuill/ScriptArguments.h"
#include "Platform/PlistValue.h"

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

// The print-option window (main thread only). A run takes the documents collected by the
// application delegate: a launcher's printer-list file in first place names the destination;
// a script's "drop files" arguments stand in for the user defaults; a direct print of several
// documents shows the print-order window first. The documents are then handled one by one: the
// window shows the panes for a document, or, with the same settings for the rest or a direct
// print, the document is queued at once. After the last one the queue starts.
class OptionWinController : public QObject {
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
    // Drops the window and the run, as before the first use (tests).
    static void resetSharedInstance();
    ~OptionWinController() override;

    // The window, loaded from its description on first use.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    // The window is loaded and visible.
    bool isShown() const;

    // Starts a run on the documents 0.1 s later.
    void startToShowWindow(const QStringList& filePathList);
    // Keeps a copy of the "drop files" arguments for the next run.
    void loadAppleScriptArguments(const Platform::PlistDict& arguments);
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

    void _restorePrintOptionValues(const std::optional<Platform::PlistDict>& options);
    // Canonical form; nullopt while the use-server-setting box is on.
    std::optional<Platform::PlistDict> _gatherPrintOptionValues(bool forSending);

    // The selected favorite's file; "" for the default entry, nullopt without a selection.
    std::optional<QString> _currentFavoritePath() const;
    void _sheetDidEnd_ForSaveFavorite(SaveFavoriteWindowController& controller);
    void _insertPreset(const QString& name, const QString& path);
    void _reflectCurrentFavoriteToUi();

    // The run (tests).
    const QStringList& filePathArray() const { return _filePathArray; }
    qsizetype indexOfCurrentFile() const { return _indexOfCurrentFile; }
    bool holdsScriptArguments() const { return _appleScriptArguments.isHeld(); }
    int multFileRestoreFlag() const { return MultFileRestoreFlag; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionWinController();
    void windowDidLoad();
    void _setupCaptions();
    void _setupTabs();
    void _connectActions();
    void _startToShowWindow(QStringList filePathList);
    void _readPrinterListFile(QStringList& filePathList);
    void _sheetDidEnd_ForPrintOrder(int result);
    void _forEachFilePath();
    bool _queueWithoutWindow();
    void _showOptionDlg(const QString& path, bool isMulti);
    void _selectProfileForRun();
    void _addJobInfo(const QString& path, const std::optional<Platform::PlistDict>& printOption);
    void _completeToSendJobs();
    void _windowWillClose();
    void _closeWindow();
    void _closeSimpleProgress();
    void _endRun();
    void _clearForNext();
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
    int _totalFileType() const;
    quint64 _totalFileSize() const;
    static void _dropWindow();
    std::optional<Platform::PlistDict> _favoriteContentToSave();

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Ui::Option> m_ui;
    QMenu* m_saveSettingsMenu = nullptr;

    QStringList _filePathArray;
    QStringList _printerListArray;
    qsizetype _indexOfCurrentFile = 0;
    int _fileType = 0;
    std::optional<Platform::PlistDict> _cancelButtonRestDic;
    ScriptArguments _appleScriptArguments;
    QString _prevSelectedProfileName;
    QString m_fileNameRepresentedPath;
    int CancelStatus = 0;
    int MultFileRestoreFlag = 0;
    bool m_closingByCode = false;
    // Of the last mouse or key event on "Recipient Settings...", which the click follows.
    Qt::KeyboardModifiers m_destinationButtonModifiers;
};
