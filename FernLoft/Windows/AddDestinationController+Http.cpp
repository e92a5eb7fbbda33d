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

constexpr int kHttpOk = 200;

} // namespace

void AddDestinationController::_addFromForm()
{
    if (m_requesting) {
        Platform::Ui::beep();
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(m_window->focusWidget());
        field && !TextFieldFormatting::endEditingOf(field))
        return;
    if (refuseIfEmpty(_destinationName, kMsgHttpEmptyHttpSettingName) ||
        refuseIfEmpty(_serverAddress, kMsgHttpEmptyProxyAddress) ||
        refuseIfEmpty(_proxyHost, kMsgHttpEmptyProxyAddress))
        return;
    if (PreferenceWinController::sharedInstance().isSameNameExists(_destinationName->text())) {
        refuseField(_destinationName, kMsgSameHttpSettingExists);
        return;
    }
    _setEnabledHttpControls(false);
    _startPrinterListRequests();
}

void AddDestinationController::_setEnabledHttpControls(bool flag)
{
    setEnabledConrtols(flag,
                       {_titleDestinationName, _destinationName, _titleServerAddress, _serverAddress, _isUseProxy});
    clickedUseProxy();
}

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
    m_requesting = true;
    const AppPreference& preferences = AppPreference::sharedInstance();
    const PrinterListQuery query{_typedDestination(), preferences.supportedIotTypesWithAppName(),
                                 preferences.stringEncodingForServer(), m_requestLimits};
    ++s_runningWorkers;
    std::thread([window = QPointer(this), query] {
        const PrinterListReply reply = _requestPrinterList(query);
        _onMainThread(window,
                      [reply](AddDestinationController& controller) { controller._didReceivePrinterList(reply); });
        --s_runningWorkers;
    }).detach();
}

AddDestinationController::PrinterListReply AddDestinationController::_requestPrinterList(const PrinterListQuery& query)
{
    const std::optional<QUrl> url = Platform::ServerUrl::httpUrl(query.form.nbpZone(), kCgiPath);
    if (!url)
        return {};
    // The server answers the first request before it takes the second; only the second reply is read.
    UrlLoader::Response response;
    for (int request = 0; request < 2; ++request) {
        response = _postPrinterList(*url, query);
        if (response.failed())
            return {PrinterListReply::Outcome::Failed, response.errorText, {}};
    }
    // Another status carries no printer list.
    const bool listed = response.httpStatus == kHttpOk;
    return {PrinterListReply::Outcome::Replied,
            {},
            listed ? _printersOfReply(response.body, query) : QList<DestinationInfo>()};
}

UrlLoader::Response AddDestinationController::_postPrinterList(const QUrl& url, const PrinterListQuery& query)
{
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

QList<DestinationInfo> AddDestinationController::_printersOfReply(const QByteArray& body, const PrinterListQuery& query)
{
    const Platform::PlistDict reply = QZHTTPRequest::_parseResult(body, query.encoding);
    const QString names = reply.value(QString::fromLatin1(PrintServerProtocol::kPrinterList)).toString();
    QList<DestinationInfo> printers;
    for (const QString& name : HttpPrinterListFetch::_parsePrinters(names)) {
        if (!HttpPrinterListFetch::_checkName(name, query.supportedIotTypes))
            continue;
        DestinationInfo printer = query.form;
        printer.setNbpObject(name);
        printers.append(printer);
    }
    return printers;
}

void AddDestinationController::_didReceivePrinterList(const PrinterListReply& reply)
{
    m_requesting = false;
    _setEnabledHttpControls(true);
    switch (reply.outcome) {
    case PrinterListReply::Outcome::NoUrl:
        Platform::Log::line(u"##### no URL for the server address"_s);
        return;
    case PrinterListReply::Outcome::Failed:
        Platform::Log::line(Platform::cocoaFormat(u"###did fail with error %@"_s, reply.errorText));
        WarningAlert(reply.errorText);
        return;
    case PrinterListReply::Outcome::Replied:
        break;
    }
    if (reply.printers.isEmpty()) {
        Platform::Ui::beep();
        WarningAlert(BSLocalizedString(kMsgHttpCantGetPrinterList));
    } else if (reply.printers.size() == 1) {
        PreferenceWinController::sharedInstance().addDestinationInfo(reply.printers.first());
    } else {
        _printers = reply.printers;
        m_printerModel->reloadData();
        _selectTab(kTabSelectPrinter);
    }
}
