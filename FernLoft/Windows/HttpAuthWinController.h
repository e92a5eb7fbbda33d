#pragma once

#include "FernLoft/DestinationInfo.h"
#include "FernLoft/Fetch/HttpPrinterListFetch.h"
#include "Platform/Exception.h"
#include "Platform/SharedInstance.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <optional>

class DestinationTableModel;
class QDialog;
class QLineEdit;

namespace Ui {
class HttpAuthentication;
class SelectPrinter;
} // namespace Ui

// The modal editor of one print-server destination: display name, server address, optional
// proxy with an optional login (the launcher's destinations have neither: their controls stay
// hidden, and its fetch keeps only the printers of the product selected in its main window). OK asks the server for its
// printers on a detached worker while the editor keeps running with its controls disabled; the only printer, or the one
// chosen in the printer-select window, is written back into the caller's destination.
//
// Each showing carries a token: a worker's result that comes back after its showing has ended
// (or after a later OK of the same showing has been taken) is dropped.
class HttpAuthWinController : public QObject {
    Q_OBJECT
public:
    static HttpAuthWinController& sharedInstance();
    ~HttpAuthWinController() override;

    // Runs the editor modally for the destination; YES when the user accepted a printer, after
    // writing the result into the destination, which is left unchanged otherwise. The list is
    // the caller's, for the duplicate-name check when adding.
    bool showHttpAuthWin(DestinationInfo& destination, const QList<DestinationInfo>& curList, bool forAdd);

    // The windows, loaded from their descriptions on first use.
    QDialog* window();
    QDialog* selectPrinterWindow();

    void okButton();
    void cancelButton();
    void okButtonFromSub();
    void cancelButtonFromSub();
#ifndef FERN_LAUNCHER_BUILD
    void clickedUseProxy();
    void clickedUserAuthentication();
#endif

    // A fetch of this showing is running (OK refused, controls disabled).
    bool isFetching() const
    {
        return m_fetching;
    }
    // Detached fetch workers that have not handed their result back yet, of every showing.
    static int runningWorkers()
    {
        return s_runningWorkers.load();
    }

private:
    friend class Platform::SharedInstance<HttpAuthWinController>;
    // What a worker hands back to the main thread.
    struct FetchEnd {
        quint64 showing = 0;
        HttpPrinterListFetch::Result result;
        std::optional<Platform::Exception> exception;
    };

    HttpAuthWinController();
    void windowDidLoad();
    void _setHttpDestination(const DestinationInfo& destination);
    void _setPrinters(const QList<DestinationInfo>& printers);
    void _fillFields(const DestinationInfo& destination);
    void _takeTypedValues();
    // The characters the server address may hold.
    static QString _addressCharacterSet();
    // Writes the fields of the accepted printer back into the caller's destination.
    void _copyBackInto(DestinationInfo& destination) const;
    bool _checkEmptyProxyHost();
    void _takeProductOrProxy();
#ifdef FERN_LAUNCHER_BUILD
    void _hideProxyControls();
#else
    void _setupProxyControls(const QString& placeholder, const QString& printable);
    void _fillProxyFields(const DestinationInfo& destination);
#endif
    // Beeps, alerts and focuses the field when it is enabled and empty; YES then.
    bool _checkEmpty(QLineEdit* field, const QString& alertMessage);
    bool _isDuplicateName() const;
    // When refused: beep, warning alert with the message, the display-name field takes the focus.
    bool _refuseSettingName(bool refused, const QString& alertMessage);
    void _setEnabledControls(bool flag);
    void _startFetch();
    static void _threadProc(quint64 showing, const DestinationInfo& working, const QStringList& supportedIotTypes);
    void _updateAfterThreadExit(const FetchEnd& end);
    // 1 with the chosen printer as working destination, 0 when the choice was cancelled.
    int _choosePrinter();

    std::unique_ptr<QDialog> m_window;
    std::unique_ptr<Ui::HttpAuthentication> m_ui;
    std::unique_ptr<QDialog> mSelectPrinterWindow;
    std::unique_ptr<Ui::SelectPrinter> m_selectUi;
    DestinationTableModel* m_printerModel = nullptr;

    bool _isForAdd = false;
    DestinationInfo _httpDestination;
    QList<DestinationInfo> _printers;
    int _printerSelectDlgResult = 1;
    QList<DestinationInfo> _destinationsArray;

    quint64 m_showing = 0;
    bool m_fetching = false;
    static std::atomic<int> s_runningWorkers;
};
