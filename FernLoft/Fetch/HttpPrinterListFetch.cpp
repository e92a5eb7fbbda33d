/*
 * Asks a print server for its printers and turns the accepted names into destinations. The URL is
 * built from the working destination's zone, the request is sent and waited for, the list in the
 * reply is split into names, and each name is checked before it becomes a changed copy of the
 * working destination. A missing URL, reply or list ends the fetch with its own Failure, which two
 * further functions map to an alert key or a log text. Nothing is kept between calls.
 */
#include "FernLoft/Fetch/HttpPrinterListFetch.h"

#include "Common/PrintServerProtocol.h"
#include "Common/QZHTTPRequest.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "Platform/Log.h"
#include "Platform/ServerUrl.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kHttpType = u"http"_s;

bool hasAcceptedCode(const QString& name, const QStringList& supportedIotTypes)
{
    // An empty code is passed over because every string starts with an empty one, so it would
    // accept all names.
    return std::any_of(supportedIotTypes.begin(), supportedIotTypes.end(),
                       [&](const QString& code) { return !code.isEmpty() && name.startsWith(code); });
}

} // namespace

HttpPrinterListFetch::Result HttpPrinterListFetch::_taskGetPrinterList(const DestinationInfo& working,
                                                                       const QStringList& supportedIotTypes)
{
    const std::optional<QUrl> url = QZHTTPRequest::fernQuillCgiUrl(working.nbpZone(), &working);
    if (!url)
        return {Failure::NoUrl, {}};
    return _getPrinterList(*url, working, supportedIotTypes);
}

HttpPrinterListFetch::Result HttpPrinterListFetch::_getPrinterList(const QUrl& url, const DestinationInfo& param,
                                                                   const QStringList& supportedIotTypes)
{
    const QString body =
        QZHTTPRequest::commandString(QString::fromLatin1(PrintServerProtocol::kGetPrinterList), kFernQuillHttpCmdVer);
    // The transport writes -1 here for a server that never answered and for a connection that
    // did not open in time.
    int errType = 0;
    const std::optional<Platform::PlistDict> reply = QZHTTPRequest::sendRequest(body, url, &param, &errType);
    if (!reply)
        return {errType == -1 ? Failure::TimedOut : Failure::NoReply, {}};
    const Platform::PlistValue* list = reply->find(QString::fromLatin1(PrintServerProtocol::kPrinterList));
    // A list that is present but holds no names gets past this point and ends as
    // NoAcceptedPrinter.
    if (!list)
        return {Failure::NoPrinterList, {}};

    Result result;
    const QString zone = serverAddressOf(param.nbpZone());
    for (const QString& name : _parsePrinters(list->toString())) {
        // Printers whose code is not accepted are skipped before the product test, so in the
        // launcher they cannot end the fetch.
        if (!_checkName(name, supportedIotTypes))
            continue;
#ifdef FERN_LAUNCHER_BUILD
        if (!_isOfSelectedProduct(name, param))
            return {Failure::OtherProductsPrinter, {}};
#endif
        result.printers.append(_printerNamed(name, zone, param));
    }
    if (result.printers.isEmpty())
        result.failure = Failure::NoAcceptedPrinter;
    return result;
}

DestinationInfo HttpPrinterListFetch::_printerNamed(const QString& name, const QString& zone,
                                                    const DestinationInfo& param)
{
    DestinationInfo printer = param;
    // With a null zone the copy keeps the address it already has, since setNbpZone ignores null.
    printer.setNbpZone(zone);
    printer.setNbpType(kHttpType);
    // _checkName has made sure that something follows the code. With a five-character code,
    // "AB123Lobby" gives the object "Lobby" and, in the launcher, the product "AB123".
    printer.setNbpObject(name.mid(PrintServerProtocol::kProductCodeLength));
#ifdef FERN_LAUNCHER_BUILD
    printer.setNbpProduct(name.left(PrintServerProtocol::kProductCodeLength));
#endif
    return printer;
}

#ifdef FERN_LAUNCHER_BUILD
bool HttpPrinterListFetch::_isOfSelectedProduct(const QString& name, const DestinationInfo& param)
{
    const QString code = param.nbpProduct();
    // Without a selected product no name matches; the empty code needs its own test, as startsWith
    // would take it for a match.
    if (!code.isEmpty() && name.startsWith(code))
        return true;
    Platform::Log::line(u"## unselected product printer: "_s + Platform::Log::nameForLog(name));
    return false;
}
#endif

QStringList HttpPrinterListFetch::_parsePrinters(const QString& value)
{
    QStringList names;
    qsizetype pos = 0;
    while (pos < value.size()) {
        while (pos < value.size() && value[pos].isSpace())
            ++pos;
        if (pos >= value.size())
            break;
        qsizetype end = value.indexOf(QLatin1Char(PrintServerProtocol::kPrinterListEntryEnd), pos);
        // The last entry may lack its end mark and then runs to the end of the value.
        if (end < 0)
            end = value.size();
        const QString entry = value.mid(pos, end - pos);
        // indexOf gives -1 when there is no carriage return, and left(-1) returns the whole entry.
        // "AB123Lobby\r\nx/CD456Hall" gives "AB123Lobby" and "CD456Hall".
        const QString name = entry.left(entry.indexOf(u'\r'));
        if (!name.isEmpty())
            names.append(name);
        pos = end + 1;
    }
    return names;
}

bool HttpPrinterListFetch::_checkName(const QString& name, const QStringList& supportedIotTypes)
{
    // A name made of the code alone is refused, as it would leave nbpObject empty.
    if (name.size() <= PrintServerProtocol::kProductCodeLength || !hasAcceptedCode(name, supportedIotTypes))
        return false;
    if (DestinationInfo::isValidName(name.mid(PrintServerProtocol::kProductCodeLength)))
        return true;
    Platform::Log::line(u"##### printer left out for its name: "_s + Platform::Log::nameForLog(name));
    return false;
}

QString HttpPrinterListFetch::serverAddressOf(const QString& address)
{
    const std::optional<Platform::ServerUrl::Address> parsed = Platform::ServerUrl::parse(address);
    if (!parsed)
        return {};
    if (!parsed->port)
        return parsed->host;
    // An IPv6 host has colons of its own, so without brackets the port could not be told from its
    // last group.
    const QString host = parsed->isIPv6 ? u'[' + parsed->host + u']' : parsed->host;
    return host + u':' + QString::number(*parsed->port);
}

#ifdef FERN_LAUNCHER_BUILD
QString HttpPrinterListFetch::alertMessageKey(Failure failure)
{
    // There is no default label, so a compiler that checks enum switches can point out a Failure
    // added later; the cases that break share the return at the end.
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NoUrl:
    case Failure::TimedOut:
    case Failure::NoReply:
        return DestinationWindowKeys::kMsgNetworkHasBeenDisconnectedDuringTransfer;
    case Failure::OtherProductsPrinter:
        return DestinationWindowKeys::kMsgHttpInvalidProduct;
    case Failure::NoPrinterList:
    case Failure::NoAcceptedPrinter:
        break;
    }
    return DestinationWindowKeys::kMsgHttpCantGetPrinterList;
}
#else
QString HttpPrinterListFetch::alertMessageKey(Failure failure)
{
    return failure == Failure::None ? QString() : DestinationWindowKeys::kMsgHttpCantGetPrinterList;
}
#endif

QString HttpPrinterListFetch::failureName(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return u"none"_s;
    case Failure::NoUrl:
        return u"no URL"_s;
    case Failure::TimedOut:
        return u"time-out"_s;
    case Failure::NoReply:
        return u"no reply"_s;
    case Failure::NoPrinterList:
        return u"no printer list"_s;
#ifdef FERN_LAUNCHER_BUILD
    case Failure::OtherProductsPrinter:
        return u"a printer of another product"_s;
#endif
    case Failure::NoAcceptedPrinter:
        break;
    }
    return u"no accepted printer"_s;
}
