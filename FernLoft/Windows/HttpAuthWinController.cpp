/*
 * Runs a modal editor whose OK does not close it but starts a network lookup. okButton checks the
 * fields, copies them into _httpDestination and starts a detached thread, which posts its result
 * back to the main thread. There _updateAfterThreadExit either reports a failure and leaves the
 * editor open, or settles on one printer and ends the dialog, after which showHttpAuthWin copies
 * the result to the caller. Apart from the atomic worker count, the members are used on the main
 * thread, and the thread works on copies.
 */
#include "FernLoft/Windows/HttpAuthWinController.h"

#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TextFieldFormatterAttach.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/SelectedProduct.h"
#include "FernLoft/Windows/DestinationTableModel.h"
#include "FernLoft/Windows/HttpDestinationForm.h"
#include "Platform/Log.h"
#include "Platform/RunLoop.h"
#include "Platform/Ui.h"
#include "Platform/UserDefaults.h"
#include "ui_HttpAuthentication.h"
#include "ui_SelectPrinter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QItemSelectionModel>

#include <algorithm>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;
using namespace HttpDestinationLimits;

namespace {

// The selected row of a single-selection table; -1 when none.
int selectedRowOf(const QItemSelectionModel* selection)
{
    // A view without a model may have no selection model, which counts as no selection.
    const QModelIndexList rows = selection ? selection->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

std::atomic<int> HttpAuthWinController::s_runningWorkers{0};

HttpAuthWinController& HttpAuthWinController::sharedInstance()
{
    return Platform::SharedInstance<HttpAuthWinController>::get();
}

HttpAuthWinController::HttpAuthWinController() = default;
// Defined here, where the Ui classes are complete; the header only forward-declares them, and the
// unique_ptr members need the full types to delete them.
HttpAuthWinController::~HttpAuthWinController() = default;

QDialog* HttpAuthWinController::window()
{
    // Both dialogs are built together and once. windowDidLoad comes last because it reaches into
    // the widgets of both.
    if (!m_window) {
        m_window = std::make_unique<QDialog>();
        m_ui = std::make_unique<Ui::HttpAuthentication>();
        m_ui->setupUi(m_window.get());
        // The chooser has two owners, its parent dialog and the unique_ptr. This works because the
        // member is declared after m_window and so is destroyed first, which detaches it from the
        // parent; swapping the two members would delete it twice.
        mSelectPrinterWindow = std::make_unique<QDialog>(m_window.get());
        m_selectUi = std::make_unique<Ui::SelectPrinter>();
        m_selectUi->setupUi(mSelectPrinterWindow.get());
        windowDidLoad();
    }
    return m_window.get();
}

QDialog* HttpAuthWinController::selectPrinterWindow()
{
    // Called for its effect: it builds the chooser along with the editor.
    window();
    return mSelectPrinterWindow.get();
}

// Must run once per pair of dialogs, as a second run would connect the buttons again and handle
// every click twice.
void HttpAuthWinController::windowDidLoad()
{
    Ui::HttpAuthentication& ui = *m_ui;
    ui._cancelButton->setText(BSLocalizedString(kStrCancel));
    ui._okButton->setText(BSLocalizedString(kStrOK));
    setTitleString(ui._titleDestinationName, BSLocalizedString(kStrDestinationName));
    setTitleString(ui._titleServerAddress, BSLocalizedString(kStrServerAddress));
    mSelectPrinterWindow->setWindowTitle(BSLocalizedString(kStrSelectPrinter));
    m_selectUi->_selectPrinterDialogCancelButton->setText(BSLocalizedString(kStrCancel));
    m_selectUi->_selectPrinterDialogOkButton->setText(BSLocalizedString(kStrOK));

    const QString placeholder = BSLocalizedString(kStrPlaceholderMaxChars);
    const QString printable = _addressCharacterSet();
    attachMaxBytesFormatter(ui.mSettingName, kMaxDisplayNameBytes, placeholder, QString());
    attachMaxBytesFormatter(ui.mServerAddress, kMaxAddressBytes, placeholder, printable);
    attachMaxBytesFormatter(ui.mProxyHost, kMaxAddressBytes, placeholder, printable);
#ifdef FERN_LAUNCHER_BUILD
    _hideProxyControls();
#else
    _setupProxyControls(placeholder, printable);
#endif

    // The model reads _printers through these functions at each call, so a change to the list
    // shows up reliably only after reloadData. The chooser dialog owns the model as its parent.
    m_printerModel = new DestinationTableModel(
        kPrinterColumn, [this] { return int(_printers.size()); },
        [this](int row) { return _printers.at(row).nbpObject(); }, mSelectPrinterWindow.get());
    m_printerModel->setColumnTitle(BSLocalizedString(kStrPrinter));
    m_selectUi->mPrinterListView->setModel(m_printerModel);

    connect(ui._okButton, &QPushButton::clicked, this, [this] { okButton(); });
    connect(ui._cancelButton, &QPushButton::clicked, this, [this] { cancelButton(); });
    connect(m_selectUi->_selectPrinterDialogOkButton, &QPushButton::clicked, this, [this] { okButtonFromSub(); });
    connect(m_selectUi->_selectPrinterDialogCancelButton, &QPushButton::clicked, this,
            [this] { cancelButtonFromSub(); });
}

#ifdef FERN_LAUNCHER_BUILD
// The 95 printable ASCII characters, from the space to the tilde, whatever the language.
QString HttpAuthWinController::_addressCharacterSet()
{
    QString characters;
    for (char16_t c = u' '; c <= u'~'; ++c)
        characters += QChar(c);
    return characters;
}

// The launcher's destinations have no proxy or login: the controls stay hidden and unread.
void HttpAuthWinController::_hideProxyControls()
{
    const Ui::HttpAuthentication& ui = *m_ui;
    const QList<QWidget*> controls = {
        ui.mIsUseProxy,          ui.mProxyCaption1, ui.mProxyHost, ui.mProxyCaption2, ui.mProxyPort,
        ui.mIsUseAuthentication, ui.mAuthCaption1,  ui.mUserName,  ui.mAuthCaption2,  ui.mPassword};
    for (QWidget* control : controls)
        control->hide();
}
#else
QString HttpAuthWinController::_addressCharacterSet()
{
    return BSLocalizedString(kCharacterSetIsprint);
}

void HttpAuthWinController::_setupProxyControls(const QString& placeholder, const QString& printable)
{
    Ui::HttpAuthentication& ui = *m_ui;
    setTitleString(ui.mProxyCaption1, BSLocalizedString(kStrProxy));
    setTitleString(ui.mProxyCaption2, BSLocalizedString(kStrPort));
    setTitleString(ui.mAuthCaption1, BSLocalizedString(kStrLoginName));
    setTitleString(ui.mAuthCaption2, BSLocalizedString(kStrPassword));
    ui.mIsUseProxy->setText(BSLocalizedString(kStrUseProxy));
    ui.mIsUseAuthentication->setText(BSLocalizedString(kStrUserAuthenticationIsRequired));
    attachMaxBytesFormatter(ui.mUserName, kMaxAddressBytes, placeholder, printable);
    attachMaxBytesFormatter(ui.mPassword, kMaxPasswordBytes, placeholder, QString());
    attachProxyPortFormatter(ui.mProxyPort);
    // The clicked signal comes from the user's clicks and not from setChecked, so filling the form
    // does not update the dependent fields; _setEnabledControls does that afterwards.
    connect(ui.mIsUseProxy, &QCheckBox::clicked, this, [this] { clickedUseProxy(); });
    connect(ui.mIsUseAuthentication, &QCheckBox::clicked, this, [this] { clickedUserAuthentication(); });
}
#endif

bool HttpAuthWinController::showHttpAuthWin(DestinationInfo& destination, const QList<DestinationInfo>& curList,
                                            bool forAdd)
{
    // Creates the widgets on first use; the steps below rely on m_ui.
    window();
    // A new number for this showing makes results of earlier ones recognisable as stale.
    ++m_showing;
    m_fetching = false;
    // Has to be set before _setEnabledControls, which reads it to decide whether the name may be
    // edited.
    _isForAdd = forAdd;
    _destinationsArray = curList;
    m_window->setWindowTitle(BSLocalizedString(forAdd ? kStrAddHttpSetting : kStrEditHttpSetting));
    // Filling comes before enabling, because the state of the proxy and login fields follows from
    // the check boxes set here.
    _fillFields(destination);
    _setEnabledControls(true);
    m_ui->mSettingName->setFocus(Qt::OtherFocusReason);
    if (const auto frame =
            Platform::UserDefaults::standardUserDefaults().frameForAutosaveName(kHttpAuthenticationWindowAutosaveName))
        m_window->setGeometry(*frame);

    int outcome = 0;
    {
        // The block ends the session as soon as exec returns, before the frame is saved.
        Platform::Modal::Session session;
        outcome = m_window->exec();
    }
    // The frame is kept after a cancel as well as after an accepted printer.
    Platform::UserDefaults::standardUserDefaults().setFrameForAutosaveName(m_window->geometry(),
                                                                           kHttpAuthenticationWindowAutosaveName);
    m_window->hide();
    // Cancel can end the dialog while a worker still runs; clearing the flag makes its late result
    // be ignored.
    m_fetching = false;
    // The value 1 comes from _updateAfterThreadExit once a printer is settled, so a cancelled
    // editor leaves the caller's destination untouched.
    if (outcome != 1)
        return false;
    _copyBackInto(destination);
    return true;
}

#ifdef FERN_LAUNCHER_BUILD
// The printer's place and product and the display name; the type of device stays the caller's.
void HttpAuthWinController::_copyBackInto(DestinationInfo& destination) const
{
    destination.setNbpObject(_httpDestination.nbpObject());
    destination.setNbpType(_httpDestination.nbpType());
    destination.setNbpZone(_httpDestination.nbpZone());
    destination.setNbpProduct(_httpDestination.nbpProduct());
    destination.setHttpDestinationName(_httpDestination.httpDestinationName());
}
#else
// The values come from the printer entry that replaced _httpDestination, not from the form, so the
// fetched entries must carry the name, proxy and login too. The host name is set from the zone,
// which holds the server address.
void HttpAuthWinController::_copyBackInto(DestinationInfo& destination) const
{
    destination.setNbpObject(_httpDestination.nbpObject());
    destination.setNbpType(_httpDestination.nbpType());
    destination.setNbpZone(_httpDestination.nbpZone());
    destination.setIotType(_httpDestination.iotType());
    destination.setIotSubType(_httpDestination.iotSubType());
    destination.setHttpDestinationName(_httpDestination.httpDestinationName());
    destination.setIsUseProxy(_httpDestination.isUseProxy());
    destination.setProxyHost(_httpDestination.proxyHost());
    destination.setProxyPort(_httpDestination.proxyPort());
    destination.setIsUseAuthentication(_httpDestination.isUseAuthentication());
    destination.setUserName(_httpDestination.userName());
    destination.setPassword(_httpDestination.password());
    destination.setHostName(_httpDestination.nbpZone());
}
#endif

void HttpAuthWinController::_fillFields(const DestinationInfo& destination)
{
    Ui::HttpAuthentication& ui = *m_ui;
    ui.mSettingName->setText(destination.httpDestinationName());
    // The server address is carried in the zone field; _takeTypedValues writes it back there.
    ui.mServerAddress->setText(destination.nbpZone());
#ifndef FERN_LAUNCHER_BUILD
    _fillProxyFields(destination);
#endif
}

#ifndef FERN_LAUNCHER_BUILD
void HttpAuthWinController::_fillProxyFields(const DestinationInfo& destination)
{
    Ui::HttpAuthentication& ui = *m_ui;
    ui.mIsUseProxy->setChecked(destination.isUseProxy());
    ui.mProxyHost->setText(destination.proxyHost());
    TextFieldFormatting::setObjectValue(ui.mProxyPort, destination.proxyPort());
    ui.mIsUseAuthentication->setChecked(destination.isUseAuthentication());
    ui.mUserName->setText(destination.userName());
    ui.mPassword->setText(destination.password());
}
#endif

void HttpAuthWinController::_setHttpDestination(const DestinationInfo& destination)
{
    _httpDestination = destination;
}

void HttpAuthWinController::_setPrinters(const QList<DestinationInfo>& printers)
{
    _printers = printers;
}

#ifndef FERN_LAUNCHER_BUILD
// The login fields depend on both check boxes, so a change of the proxy box has to work them out
// again. With the proxy off they are disabled even if the login box is still ticked.
void HttpAuthWinController::clickedUseProxy()
{
    const Ui::HttpAuthentication& ui = *m_ui;
    setEnabledConrtolsByCheckBox(
        ui.mIsUseProxy, {ui.mProxyCaption1, ui.mProxyHost, ui.mProxyCaption2, ui.mProxyPort, ui.mIsUseAuthentication});
    clickedUserAuthentication();
}

void HttpAuthWinController::clickedUserAuthentication()
{
    const Ui::HttpAuthentication& ui = *m_ui;
    const bool enabled = ui.mIsUseAuthentication->isChecked() && ui.mIsUseProxy->isChecked();
    setEnabledConrtols(enabled, {ui.mAuthCaption1, ui.mUserName, ui.mAuthCaption2, ui.mPassword});
}

#endif

void HttpAuthWinController::_setEnabledControls(bool flag)
{
    const Ui::HttpAuthentication& ui = *m_ui;
    setEnabledConrtols(flag, {ui._titleDestinationName, ui.mSettingName, ui._titleServerAddress, ui.mServerAddress});
    // When editing, the name stays locked even while the other controls are enabled. The empty and
    // valid-name checks skip a disabled field, so they do not apply to it then.
    if (flag && !_isForAdd)
        ui.mSettingName->setEnabled(false);
#ifndef FERN_LAUNCHER_BUILD
    setEnabledConrtols(flag, {ui.mIsUseProxy});
    clickedUseProxy();
#endif
}

bool HttpAuthWinController::_checkEmpty(QLineEdit* field, const QString& alertMessage)
{
    return refuseIfEmpty(field, alertMessage);
}

// The comparison is exact and case-sensitive: "Office" and "office" count as different names.
bool HttpAuthWinController::_isDuplicateName() const
{
    const QString name = m_ui->mSettingName->text();
    return std::any_of(_destinationsArray.begin(), _destinationsArray.end(),
                       [&](const DestinationInfo& other) { return other.httpDestinationName() == name; });
}

// Hands the condition back so that okButton can chain checks with ||; the first refusal stops the
// chain, and the user sees one alert instead of several.
bool HttpAuthWinController::_refuseSettingName(bool refused, const QString& alertMessage)
{
    if (refused)
        refuseField(m_ui->mSettingName, alertMessage);
    return refused;
}

void HttpAuthWinController::okButton()
{
    // The OK button itself is not disabled during a fetch, so this test is what prevents a second
    // worker in the same showing.
    if (m_fetching) {
        Platform::Ui::beep();
        return;
    }
    // The field being typed in must finish its editing first, so that the checks below see its
    // final text; if it refuses, OK stops here.
    if (auto* field = qobject_cast<QLineEdit*>(m_window->focusWidget());
        field && !TextFieldFormatting::endEditingOf(field))
        return;
    const Ui::HttpAuthentication& ui = *m_ui;
    if (_checkEmpty(ui.mSettingName, kMsgHttpEmptyHttpSettingName) ||
        _checkEmpty(ui.mServerAddress, kMsgHttpEmptyProxyAddress) || _checkEmptyProxyHost())
        return;
    // Duplicates matter only when adding.
    if (_refuseSettingName(_isForAdd && _isDuplicateName(), kMsgSameHttpSettingExists) ||
        _refuseSettingName(ui.mSettingName->isEnabled() && !DestinationInfo::isValidName(ui.mSettingName->text()),
                           kMsgHttpInvalidHttpSettingName))
        return;
    // The values are taken before the controls are disabled and before _startFetch copies them for
    // the worker.
    _takeTypedValues();
    _setEnabledControls(false);
    _startFetch();
}

void HttpAuthWinController::_takeTypedValues()
{
    const Ui::HttpAuthentication& ui = *m_ui;
    _httpDestination.setHttpDestinationName(ui.mSettingName->text());
    _httpDestination.setNbpZone(ui.mServerAddress->text());
    _takeProductOrProxy();
}

#ifdef FERN_LAUNCHER_BUILD
void HttpAuthWinController::setLookupLimits(const Platform::HttpStream::Limits& limits)
{
    m_lookupLimits = limits;
}

bool HttpAuthWinController::_checkEmptyProxyHost()
{
    return false;
}

// The fetch keeps the printers of the product selected now, on the main thread: the user may
// choose another product while the worker runs.
void HttpAuthWinController::_takeProductOrProxy()
{
    _httpDestination.setNbpProduct(SelectedProduct::code().value_or(QString()));
}
#else
bool HttpAuthWinController::_checkEmptyProxyHost()
{
    // The proxy host is demanded only while its field is enabled, which follows the proxy check
    // box.
    return _checkEmpty(m_ui->mProxyHost, kMsgHttpEmptyProxyAddress);
}

void HttpAuthWinController::_takeProductOrProxy()
{
    const Ui::HttpAuthentication& ui = *m_ui;
    // The proxy and login values are stored even when their boxes are unticked; the two flags say
    // whether they apply.
    _httpDestination.setIsUseProxy(ui.mIsUseProxy->isChecked());
    _httpDestination.setProxyHost(ui.mProxyHost->text());
    _httpDestination.setProxyPort(TextFieldFormatting::objectValue(ui.mProxyPort).toInt());
    _httpDestination.setIsUseAuthentication(ui.mIsUseAuthentication->isChecked());
    _httpDestination.setUserName(ui.mUserName->text());
    _httpDestination.setPassword(ui.mPassword->text());
}
#endif

void HttpAuthWinController::_startFetch()
{
    m_fetching = true;
    const quint64 showing = m_showing;
    // The worker gets its own copy, because the user may cancel, reopen the editor and change
    // _httpDestination while it runs. The preference is also read here, on the main thread.
    const DestinationInfo working = _httpDestination;
    const QStringList supported = AppPreference::sharedInstance().supportedIotTypesWithAppName();
    QZHTTPRequest::SendOptions options;
#ifdef FERN_LAUNCHER_BUILD
    options.limits = m_lookupLimits;
#endif
    // Counted before the thread starts, so that runningWorkers does not miss one that has yet to
    // begin.
    ++s_runningWorkers;
    std::thread([showing, working, supported, options] { _threadProc(showing, working, supported, options); }).detach();
}

void HttpAuthWinController::_threadProc(quint64 showing, const DestinationInfo& working,
                                        const QStringList& supportedIotTypes, const QZHTTPRequest::SendOptions& options)
{
    FetchEnd end;
    end.showing = showing;
    // An exception cannot cross to another thread by itself, so it is stored and shown later on
    // the main thread.
    try {
        end.result = HttpPrinterListFetch::_taskGetPrinterList(working, supportedIotTypes, options);
    } catch (const Platform::Exception& exception) {
        end.exception = exception;
    }
    // Taken up on the main thread by the editor's modal run, which serves queued calls.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [end] { sharedInstance()._updateAfterThreadExit(end); }, Qt::QueuedConnection);
    }
    // Lowered after the result is queued: a count of zero means that the results have been posted,
    // not that the main thread has handled them.
    --s_runningWorkers;
}

void HttpAuthWinController::_updateAfterThreadExit(const FetchEnd& end)
{
    // Both tests are needed. If showing 3 is cancelled during its fetch and OK is pressed in
    // showing 4, m_fetching is true again, and only the number tells the old result from the new
    // one.
    if (end.showing != m_showing || !m_fetching)
        return;
    // Cleared before any alert, so that after a failure the user can correct the fields and press
    // OK again.
    m_fetching = false;
    _setEnabledControls(true);
    if (end.exception) {
        ExceptionAlert(*end.exception);
        return;
    }
    if (!end.result.succeeded()) {
        Platform::Log::line(u"##### fail to get the printer list: "_s +
                            HttpPrinterListFetch::failureName(end.result.failure));
        Platform::Ui::beep();
        WarningAlert(BSLocalizedString(HttpPrinterListFetch::alertMessageKey(end.result.failure)));
        return;
    }
    // Stored before _choosePrinter, whose table shows this list. A single printer is taken without
    // asking; any other count goes to the chooser.
    _setPrinters(end.result.printers);
    int outcome = 1;
    if (_printers.size() == 1)
        _setHttpDestination(_printers.first());
    else
        outcome = _choosePrinter();
    _printerSelectDlgResult = outcome;
    // Ends the editor's exec with the same code, so cancelling the chooser cancels the whole
    // editor instead of returning to it.
    m_window->done(_printerSelectDlgResult);
}

int HttpAuthWinController::_choosePrinter()
{
    QTableView* table = m_selectUi->mPrinterListView;
    // The reset must precede selectRow, because it clears the selection. With an empty list
    // nothing gets selected, and OK in the chooser is refused.
    m_printerModel->reloadData();
    table->selectRow(0);
    int code = 0;
    {
        Platform::Modal::Session session;
        code = mSelectPrinterWindow->exec();
    }
    mSelectPrinterWindow->hide();
    const int row = selectedRowOf(table->selectionModel());
    if (code != 1 || row < 0 || row >= _printers.size())
        return 0;
    _setHttpDestination(_printers.at(row));
    return 1;
}

// Works during a fetch too: the worker is not stopped, but its result is dropped.
void HttpAuthWinController::cancelButton()
{
    m_window->done(0);
}

void HttpAuthWinController::okButtonFromSub()
{
    // Without a chosen printer OK would keep the printer of an earlier choice.
    if (selectedRowOf(m_selectUi->mPrinterListView->selectionModel()) < 0) {
        Platform::Ui::beep();
        return;
    }
    // Makes exec in _choosePrinter return 1, after which the selected row is read.
    mSelectPrinterWindow->done(1);
}

void HttpAuthWinController::cancelButtonFromSub()
{
    mSelectPrinterWindow->done(0);
}
