/*
 * Turns the typed print-server form into destinations for the preferences list. _addFromForm
 * checks the fields, disables the form and starts a detached worker, which posts the printer-list
 * command twice and parses the second reply. The outcome returns through _onMainThread to
 * _didReceivePrinterList, which enables the form again and then warns, adds the single acceptable
 * printer or offers several on the printer page. The worker carries its own copy of the typed
 * values and reads no widget. m_requesting is set when the worker starts and cleared when its
 * reply arrives, so one window runs one round at a time.
 */
#include "Common/AppPreference.h"
#include "Common/AppUtil.h"
#include "Common/PrintServerProtocol.h"
#include "Common/QZHTTPRequest.h"
#include "Common/Windows/ControlUtil.h"
#include "Common/Windows/TextFieldFormatting.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/Fetch/HttpPrinterListFetch.h"
#include "FernLoft/Windows/AddDestinationController.h"
#include "FernLoft/Windows/DestinationTableModel.h"
#include "FernLoft/Windows/HttpDestinationForm.h"
#include "FernLoft/Windows/PreferenceWinController.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Log.h"
#include "Platform/ServerUrl.h"
#include "Platform/Ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <thread>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;
using Platform::UrlLoader;

namespace {

// Compared for equality, so another success status such as 204 also counts as a reply without a
// printer list.
constexpr int kHttpOk = 200;

} // namespace

#ifdef FERN_LAUNCHER_BUILD
void AddDestinationController::_setupFormControls()
{
    // The launcher's form has no proxy and no login.
    attachHttpDestinationFormatters({_destinationName, _serverAddress});
    // The widgets are hidden rather than left out because _typedDestination still reads them; the
    // untouched check boxes then yield false for proxy and login.
    for (QWidget* control :
         std::initializer_list<QWidget*>{_isUseProxy, _titleProxyHost, _proxyHost, _titleProxyPort, _proxyPort,
                                         _isUseAuthentication, _titleUserName, _userName, _titlePassword, _password}) {
        control->setEnabled(false);
        control->hide();
    }
}

void AddDestinationController::_setEnabledHttpControls(bool flag)
{
    setEnabledConrtols(flag, {_titleDestinationName, _destinationName, _titleServerAddress, _serverAddress});
}
#else
void AddDestinationController::_setupFormControls()
{
    attachHttpDestinationFormatters({_destinationName, _serverAddress, _proxyHost, _proxyPort, _userName, _password});
    _isUseProxy->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to bring the dependent
    // fields in line with the cleared box.
    clickedUseProxy();
}

void AddDestinationController::_setEnabledHttpControls(bool flag)
{
    // The proxy and login fields are absent from this list because their state depends on the
    // check boxes, not on the flag alone. clickedUseProxy has to follow, since the login fields
    // are worked out from whether _isUseProxy is enabled as well as checked.
    setEnabledConrtols(flag,
                       {_titleDestinationName, _destinationName, _titleServerAddress, _serverAddress, _isUseProxy});
    clickedUseProxy();
}
#endif

void AddDestinationController::_addFromForm()
{
    // A press while a round is running is refused with a beep; a second worker would otherwise
    // deliver a second reply for the same form.
    if (m_requesting) {
        Platform::Ui::beep();
        return;
    }
    // The field being edited has to finish first, so that the checks below and _typedDestination
    // see its final text. If it refuses to end editing, nothing is sent.
    if (auto* field = qobject_cast<QLineEdit*>(m_window->focusWidget());
        field && !TextFieldFormatting::endEditingOf(field))
        return;
    if (refuseIfEmpty(_destinationName, kMsgHttpEmptyHttpSettingName) ||
        refuseIfEmpty(_serverAddress, kMsgHttpEmptyProxyAddress) ||
        refuseIfEmpty(_proxyHost, kMsgHttpEmptyProxyAddress))
        return;
    // The name is compared with the preferences list before any request goes out, so a duplicate
    // costs no network round.
    if (PreferenceWinController::sharedInstance().isSameNameExists(_destinationName->text())) {
        refuseField(_destinationName, kMsgSameHttpSettingExists);
        return;
    }
    _setEnabledHttpControls(false);
    _startPrinterListRequests();
}

// Reads the widgets, so it has to run on the main thread; the worker gets the result by value. The
// type "http" is set here and reaches each printer that _printerOfName makes by copying the form.
DestinationInfo AddDestinationController::_typedDestination() const
{
    DestinationInfo destination;
    destination.setHttpDestinationName(_destinationName->text());
    destination.setNbpZone(_serverAddress->text());
    destination.setIsUseProxy(_isUseProxy->isChecked());
    destination.setProxyHost(_proxyHost->text());
    destination.setProxyPort(TextFieldFormatting::objectValue(_proxyPort).toInt());
    destination.setIsUseAuthentication(_isUseAuthentication->isChecked());
    destination.setUserName(_userName->text());
    destination.setPassword(_password->text());
    destination.setNbpType(u"http"_s);
    return destination;
}

void AddDestinationController::_startPrinterListRequests()
{
    // Stays true until _didReceivePrinterList runs, whichever way the round ends.
    m_requesting = true;
    const AppPreference& preferences = AppPreference::sharedInstance();
    // Everything the worker needs is gathered here, before the thread exists, so it never has to
    // ask the preferences or the form.
    const PrinterListQuery query{_typedDestination(), preferences.supportedIotTypesWithAppName(),
                                 preferences.stringEncodingForServer(), m_requestLimits};
    // Counted before the thread starts; counting inside it would let runningWorkers() return 0
    // while a worker is about to begin.
    ++s_runningWorkers;
    // The QPointer does not keep the controller alive, and the query is captured by value because
    // this method returns long before the requests end.
    std::thread([window = QPointer(this), query] {
        const PrinterListReply reply = _requestPrinterList(query);
        // The reply is copied into the call, since the worker's local is gone by the time the main
        // thread runs it. The count drops only after this hand-over, not after the window has
        // dealt with the reply.
        _onMainThread(window,
                      [reply](AddDestinationController& controller) { controller._didReceivePrinterList(reply); });
        --s_runningWorkers;
    }).detach();
}

AddDestinationController::PrinterListReply AddDestinationController::_requestPrinterList(const PrinterListQuery& query)
{
    // An address that gives no URL returns a default reply, whose outcome is NoUrl, without
    // touching the network.
    const std::optional<QUrl> url = Platform::ServerUrl::httpUrl(query.form.nbpZone(), kCgiPath);
    if (!url)
        return {};
    // The server answers the first request before it takes the second; only the second reply is read.
    UrlLoader::Response response;
    // Rounds 0 and 1 send the same command. A failed response in either one ends the loop with its
    // error text, so the second is not sent after a failed first. The HTTP status of the first
    // reply plays no part; only that of the second is compared below.
    for (int request = 0; request < 2; ++request) {
        response = _postPrinterList(*url, query);
        if (response.failed())
            return {PrinterListReply::Outcome::Failed, response.errorText, query.form, {}};
    }
    // Another status carries no printer list.
    const bool listed = response.httpStatus == kHttpOk;
    return {PrinterListReply::Outcome::Replied,
            {},
            query.form,
            listed ? _printerNamesOfReply(response.body, query) : std::nullopt};
}

UrlLoader::Response AddDestinationController::_postPrinterList(const QUrl& url, const PrinterListQuery& query)
{
#ifdef FERN_LAUNCHER_BUILD
    Platform::Log::line(Platform::cocoaFormat(u"url = %@"_s, url.toString()));
    Platform::Log::line(
        Platform::cocoaFormat(u"initWithString: theUrl host=%@, absolute string=%@"_s, url.host(), url.toString()));
#endif
    UrlLoader::Request request;
    request.url = url;
    request.headers = {
        {kHeaderContentType, kFormUrlEncoded}, {kHeaderPragma, kPragmaNoChace}, {kHeaderLanguage, kLanguageJapanese}};
    request.body =
        QZHTTPRequest::commandString(QString::fromLatin1(PrintServerProtocol::kGetPrinterList), kFernQuillHttpCmdVer)
            .toLatin1();
    request.limits = query.limits;
    return UrlLoader::post(request);
}

// A reply without the printer-list key gives nullopt, which is kept apart from a list that names
// no usable printer: _didReceivePrinterList handles the two on different paths.
std::optional<QStringList> AddDestinationController::_printerNamesOfReply(const QByteArray& body,
                                                                          const PrinterListQuery& query)
{
    const Platform::PlistDict reply = QZHTTPRequest::_parseResult(body, query.encoding);
    const Platform::PlistValue* list = reply.find(QString::fromLatin1(PrintServerProtocol::kPrinterList));
    if (!list)
        return std::nullopt;
    return HttpPrinterListFetch::_parsePrinters(list->toString());
}

void AddDestinationController::_didReceivePrinterList(const PrinterListReply& reply)
{
    // Both resets come before the outcome is looked at, so every early return below leaves the
    // form usable again.
    m_requesting = false;
    _setEnabledHttpControls(true);
    switch (reply.outcome) {
    case PrinterListReply::Outcome::NoUrl:
        Platform::Log::line(u"##### no URL for the server address"_s);
        return;
    case PrinterListReply::Outcome::Failed:
        _logConnectionFailure(reply.errorText);
        WarningAlert(reply.errorText);
        return;
    case PrinterListReply::Outcome::Replied:
        break;
    }
    // Reached only for Replied. The names are missing when the status was not 200 or the body held
    // no list; past this check they can be dereferenced.
    if (!reply.names) {
        _refuseMissingPrinterList(reply.form.nbpZone());
        return;
    }
    // Uses the form values that travelled with the request, not the widgets, which can be edited
    // again by now. With three names of which one is accepted, that one is added at once; with two
    // accepted, the user chooses on the printer page; with none, there is a warning.
    const QList<DestinationInfo> printers = _acceptedPrinters(*reply.names, reply.form);
    if (printers.isEmpty()) {
        _logNoSuitablePrinter(reply.form.nbpZone());
        Platform::Ui::beep();
        WarningAlert(BSLocalizedString(kMsgHttpCantGetPrinterList));
    } else if (printers.size() == 1) {
        PreferenceWinController::sharedInstance().addDestinationInfo(printers.first());
    } else {
        // The table model reads _printers through its callbacks, so the list has to be replaced
        // before the reload.
        _printers = printers;
        m_printerModel->reloadData();
        _selectTab(kTabSelectPrinter);
    }
}

QList<DestinationInfo> AddDestinationController::_acceptedPrinters(const QStringList& names,
                                                                   const DestinationInfo& form) const
{
    const QStringList supported = AppPreference::sharedInstance().supportedIotTypesWithAppName();
    QList<DestinationInfo> printers;
    for (qsizetype index = 0; index < names.size(); ++index) {
#ifdef FERN_LAUNCHER_BUILD
        Platform::Log::line(Platform::cocoaFormat(u"printer_%d: \"%@\""_s, index, names.at(index)));
#endif
        // Names that do not pass against the supported types are dropped, so the result can be
        // shorter than the reply or empty; the order of the reply is kept.
        if (HttpPrinterListFetch::_checkName(names.at(index), supported))
            printers.append(_printerOfName(names.at(index), form));
    }
    return printers;
}

#ifdef FERN_LAUNCHER_BUILD
void AddDestinationController::_logConnectionFailure(const QString& errorText)
{
    Platform::Log::line(Platform::cocoaFormat(u"did fail with error %@"_s, errorText));
}

void AddDestinationController::_refuseMissingPrinterList(const QString& server)
{
    Platform::Log::line(Platform::cocoaFormat(u"## fail to get printer-list %@"_s, server));
    Platform::Ui::beep();
    WarningAlert(BSLocalizedString(kMsgNetworkHasBeenDisconnectedDuringTransfer));
}

DestinationInfo AddDestinationController::_printerOfName(const QString& name, const DestinationInfo& form)
{
    // No proxy, no login and no product code: the product follows from the name.
    DestinationInfo printer;
    // Starts from an empty destination and copies just the name and address, unlike the other
    // build, which copies the whole form. setupIotType comes last because it needs the printer
    // name set above it.
    printer.setHttpDestinationName(form.httpDestinationName());
    printer.setNbpZone(form.nbpZone());
    printer.setNbpType(u"http"_s);
    printer.setNbpObject(name);
    printer.setupIotType();
    return printer;
}

void AddDestinationController::_logNoSuitablePrinter(const QString& server)
{
    Platform::Log::line(Platform::cocoaFormat(u"## no suitable printer %@"_s, server));
}
#else
void AddDestinationController::_logConnectionFailure(const QString& errorText)
{
    Platform::Log::line(Platform::cocoaFormat(u"###did fail with error %@"_s, errorText));
}

void AddDestinationController::_refuseMissingPrinterList(const QString&)
{
    Platform::Ui::beep();
    WarningAlert(BSLocalizedString(kMsgHttpCantGetPrinterList));
}

DestinationInfo AddDestinationController::_printerOfName(const QString& name, const DestinationInfo& form)
{
    // Copying the form carries the proxy and login settings along, so each printer of one server
    // shares them, and the typed display name, and differs only in its object name.
    DestinationInfo printer = form;
    printer.setNbpObject(name);
    return printer;
}

void AddDestinationController::_logNoSuitablePrinter(const QString&) {}
#endif
