/*
 * Asks the print service for lists and flattens each reply into rows of strings. Each query
 * follows one path: mayQuery decides whether to ask at all, bindingFor builds a binding for the
 * address, the operation runs, and collect hands every matching response object to a lambda that
 * checks its outcome and appends rows. A nullopt means the service was not asked; an empty list
 * means it was asked but gave no usable rows, through a failed call, a refused status or an empty
 * reply. The timeouts are the only changeable state shared between calls.
 */
#include "Common/WebService/PrintService/WebServiceClient.h"

#include "Common/PreferenceKeys.h"
#include "Common/WebService/PrintService/PrintService.h"
#include "Common/WebService/PrintService/PrintServiceKeys.h"
#include "Common/WebService/PrintService/PrintServiceProtocol.h"
#include "Common/WebService/PrintService/PrintService_GetJobFolderListResponse.h"
#include "Common/WebService/PrintService/PrintService_GetJobResourceListResponse.h"
#include "Common/WebService/PrintService/PrintService_PropKeyValue.h"
#include "Common/WebService/PrintService/PrintService_getCMYKInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCalibFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getCmsSpotGetAllListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getColorSubstListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getDensityAdjustProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getDeviceLinkFileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFeederInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getFontListResponse.h"
#include "Common/WebService/PrintService/PrintService_getOutputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getPrePostDeviceResponse.h"
#include "Common/WebService/PrintService/PrintService_getRGBInputProfileListResponse.h"
#include "Common/WebService/PrintService/PrintService_getSpotColorAllInfoListDataResponse.h"
#include "Common/WebService/PrintService/PrintService_getStackerInfoListResponse.h"
#include "Common/WebService/PrintService/PrintService_getUserTrcProfileListResponse.h"
#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/ServerUrl.h"

#include <atomic>

using namespace Qt::StringLiterals;
using Rows = WebServiceClient::Rows;

namespace {

// The default status of 0 is not this value, so a stacker reply without a status element is
// refused too.
constexpr qint32 kStatusOk = 1;
// Atomic because setTimeouts may run on one thread while another builds a binding.
std::atomic<double> idleTimeout{30.0};
std::atomic<double> totalTimeout{120.0};

std::unique_ptr<PrintServiceSoap> bindingFor(const QString& address, bool logXMLInOut)
{
    const auto parsed = Platform::ServerUrl::parse(address);
    // An address that forms no URL still makes the call, which then fails as a transport error.
    auto binding = PrintService::PrintServiceSoap(
        Platform::ServerUrl::httpUrl(address, PrintServiceProtocol::kPort, QString()).value_or(QUrl()));
    // An address that does not parse passes on a null string here, to go with the empty URL above.
    binding->setHostAsTyped(parsed ? parsed->host : QString());
    binding->setLogXMLInOut(logXMLInOut);
    // The timeouts are read each time a binding is built, so a change reaches the next query.
    binding->setDefaultTimeout(idleTimeout);
    binding->setTotalTimeout(totalTimeout);
    return binding;
}

bool mayQuery(const QString& address)
{
    // The address is tested first, so an empty one never reaches the bundle lookup.
    return !address.isEmpty() && WebServiceClient::isCommunicationPossible();
}

// Walks the response objects of the call; onResponse answers false to stop.
template <class Response, class OnResponse>
Rows collect(const PrintServiceSoapResponse& result, OnResponse&& onResponse)
{
    // Rows gathered before onResponse stops the walk are still returned; a caller cannot tell a
    // stopped walk from a complete one.
    Rows rows;
    if (result.error())
        Platform::Log::line(u"###Response: "_s + result.error()->description());
    // An error is only logged, and the walk goes on over whatever parts the result holds; without
    // a body it runs over an empty list.
    for (const std::shared_ptr<SoapObject>& part : result.bodyParts().value_or(QList<std::shared_ptr<SoapObject>>())) {
        // The cast picks out the expected reply class. Parts of another class, such as a
        // SoapFault, give null and are passed over without ending the walk.
        if (const auto response = std::dynamic_pointer_cast<Response>(part); response && !onResponse(*response, rows))
            break;
    }
    return rows;
}

bool statusOk(qint32 status, bool logged)
{
    if (status == kStatusOk)
        return true;
    // Callers pass logged as false where a refused status is to leave no trace in the log; the
    // answer is the same either way.
    if (logged)
        Platform::Log::line(u"###PrintService error: %1"_s.arg(status));
    return false;
}

template <class T> std::shared_ptr<T> objectAs(const SoapValue& value)
{
    // Null covers both misses: a value that holds a string, and an object of another class. The
    // result shares ownership with the value.
    const auto* object = std::get_if<std::shared_ptr<SoapObject>>(&value);
    return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
}

std::optional<QString> stringOf(const std::optional<SoapValue>& value)
{
    // None stands for an absent value as well as for one that holds an object, so callers need
    // just one test for a usable string.
    const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
    return text ? std::optional<QString>(*text) : std::nullopt;
}

QList<std::shared_ptr<PrintService_PropDict>> dictionariesOf(const std::shared_ptr<PrintService_PropArray>& list)
{
    QList<std::shared_ptr<PrintService_PropDict>> dictionaries;
    // A null list counts as an empty one, which lets the row builders take a reply's list
    // unchecked. Strings and objects of other classes are left out, so the pointers returned are
    // never null.
    for (const SoapValue& entry : list ? list->item() : QList<SoapValue>()) {
        if (auto dictionary = objectAs<PrintService_PropDict>(entry))
            dictionaries.append(std::move(dictionary));
    }
    return dictionaries;
}

QList<std::shared_ptr<PrintService_PropKeyValue>> pairsOf(const std::shared_ptr<PrintService_PropDict>& dictionary)
{
    QList<std::shared_ptr<PrintService_PropKeyValue>> pairs;
    // Here too a null dictionary gives no pairs and foreign entries are dropped; callers rely on
    // this when they use each pair without a null test.
    for (const std::shared_ptr<SoapObject>& entry :
         dictionary ? dictionary->item() : QList<std::shared_ptr<SoapObject>>()) {
        if (auto pair = std::dynamic_pointer_cast<PrintService_PropKeyValue>(entry))
            pairs.append(std::move(pair));
    }
    return pairs;
}

// The values of the named keys in the order the pairs arrive; a pair without a value (or with
// a container) gives "".
QStringList valuesOfKeys(const std::shared_ptr<PrintService_PropDict>& dictionary, const QStringList& keys)
{
    QStringList row;
    // The keys select but do not order. With the keys Name and Comment, a dictionary that sends
    // Comment "c" before Name "n" gives ["c", "n"]. A key that is missing shortens the row and a
    // repeated one lengthens it, so a column's position depends on the reply.
    for (const auto& pair : pairsOf(dictionary)) {
        if (pair->key() && keys.contains(*pair->key()))
            row.append(stringOf(pair->val()).value_or(QString(u""_s)));
    }
    return row;
}

// Says what becomes of a dictionary that has none of the wanted keys: Keep adds an empty row, so
// that rows and dictionaries stay in step, and Drop leaves it out.
enum class EmptyRows { Keep, Drop };

void appendKeyRows(const std::shared_ptr<PrintService_PropArray>& list, const QStringList& keys, EmptyRows empty,
                   Rows& rows)
{
    for (const auto& dictionary : dictionariesOf(list)) {
        QStringList row = valuesOfKeys(dictionary, keys);
        // A row is empty only if no key matched; a key with an empty value still puts "" into the
        // row, which Drop then keeps.
        if (!row.isEmpty() || empty == EmptyRows::Keep)
            rows.append(std::move(row));
    }
}

// One row [value, key] per pair whose key and value are strings (and whose key is the one named).
void appendPairRows(const std::shared_ptr<PrintService_PropDict>& dictionary, const std::optional<QString>& onlyKey,
                    Rows& rows)
{
    for (const auto& pair : pairsOf(dictionary)) {
        const std::optional<QString> value = stringOf(pair->val());
        // The value comes first in the row: a pair Type = "A" gives ["A", "Type"]. A missing or
        // container value skips the pair, whereas valuesOfKeys would put "" for it.
        if (pair->key() && value && (!onlyKey || *pair->key() == *onlyKey))
            rows.append({*value, *pair->key()});
    }
}

void appendInfoRows(const std::shared_ptr<PrintService_PropArray>& list, const QString& key, Rows& rows)
{
    // The rows of all dictionaries go into one flat list, so which dictionary a row came from is
    // no longer visible.
    for (const auto& dictionary : dictionariesOf(list))
        appendPairRows(dictionary, key, rows);
}

QString profileTypeName(int type)
{
    // Any other number gives a null string, which appendProfileRows takes as a type that matches
    // nothing.
    return type == 0 ? u"Colorimetry"_s : type == 1 ? u"ICC"_s : QString();
}

void appendProfileRows(const std::shared_ptr<PrintService_PropArray>& list, int type, Rows& rows)
{
    const QString wanted = profileTypeName(type);
    for (const auto& dictionary : dictionariesOf(list)) {
        // The type is settled in a pass of its own before the row is built, because the Type pair
        // may arrive after the pairs that fill the row.
        bool ofType = false;
        // The isNull test is needed because Qt treats a null and an empty string as equal: without
        // it, an unknown type number would match a dictionary whose Type is "".
        for (const auto& pair : pairsOf(dictionary))
            ofType = ofType || (pair->key() == u"Type"_s && !wanted.isNull() && stringOf(pair->val()) == wanted);
        if (ofType)
            rows.append(valuesOfKeys(dictionary, {u"Name"_s, u"Comment"_s, u"UpdatedDateTime"_s}));
    }
}

std::shared_ptr<PrintService_PropArray> listOf(const std::shared_ptr<PrintService_PropKeyValue>& pair)
{
    // The pair must not be null, which pairsOf guarantees; a value that is absent or no array
    // gives null.
    return pair->val() ? objectAs<PrintService_PropArray>(*pair->val()) : nullptr;
}

void appendCustomPaperRows(const std::shared_ptr<PrintService_PropDict>& dictionary, Rows& rows)
{
    for (const auto& pair : pairsOf(dictionary)) {
        // Only CustomPaperArray pairs that really hold an array are read; the others are skipped.
        const auto papers = pair->key() == u"CustomPaperArray"_s ? listOf(pair) : nullptr;
        if (!papers)
            continue;
        std::optional<QString> index;
        QString id;
        for (const auto& paper : dictionariesOf(papers)) {
            QStringList row;
            for (const auto& entry : pairsOf(paper)) {
                const std::optional<QString> value = stringOf(entry->val());
                if (entry->key() == u"Index"_s && value) {
                    // Index has to arrive before Name, since the row is completed when Name is met
                    // and a Name with no Index so far gives none.
                    index = value;
                    id = u"Custom_Off_Uncoated_Off_None_"_s + *value;
                } else if (entry->key() == u"Name"_s && value && index) {
                    // Index "3" and Name "Plain" give the row ["3-Plain",
                    // "Custom_Off_Uncoated_Off_None_3"]: the text to show, then the id.
                    row << *index + u'-' + *value << id;
                    rows.append(row);
                }
            }
        }
    }
}

void appendFolderRows(const std::shared_ptr<PrintService_PropDict>& dictionary, Rows& rows)
{
    // The label comes from the bundle's localization, so the first column of this row varies with
    // the language while its second stays "".
    const QString common = Platform::Bundle::mainBundle().localizedString(PrintServiceKeys::kCommonFolder);
    for (const auto& pair : pairsOf(dictionary)) {
        if (pair->key() != u"FolderArray"_s)
            continue;
        // The common folder's row is added as soon as the key is present, even if its value is no
        // array or an empty one, and stands ahead of the named folders.
        rows.append({common, u""_s});
        const auto folders = listOf(pair);
        for (const SoapValue& entry : folders ? folders->item() : QList<SoapValue>()) {
            // A folder may come as a bare string or as a dictionary with a Name. Both give the
            // same kind of row: a folder "A" becomes ["A", "A"].
            if (const QString* name = std::get_if<QString>(&entry)) {
                rows.append({*name, *name});
                continue;
            }
            // An entry that is no dictionary becomes null here and yields no pairs, so it is
            // skipped.
            for (const auto& folder : pairsOf(objectAs<PrintService_PropDict>(entry))) {
                if (folder->key() != u"Name"_s)
                    continue;
                const std::optional<QString> value = stringOf(folder->val());
                // A Name without a string value still adds a row, an empty one, so readers must
                // check a row's size before indexing it.
                rows.append(value ? QStringList{*value, *value} : QStringList());
            }
        }
    }
}

// The job-resource reply's own rule on status and detail.
bool jobResourceReadable(const PrintService_GetJobResourceListResponse& response)
{
    const qint32 status = response.status();
    // Status 0 passes this first test, unlike in statusOk, but then needs a detail to back it up
    // below.
    if (status != 0 && status != kStatusOk) {
        Platform::Log::line(u"###status is not OK."_s);
        return false;
    }
    // The detail is truncated before the comparison, so 0.4 counts as 0 and 1.0 is refused,
    // whatever the status says.
    if (response.nDetail() && SoapRuntime::clampedInt32(*response.nDetail()) != 0) {
        Platform::Log::line(u"###Detail is not 0."_s);
        return false;
    }
    // What remains is accepted: status 1 with no detail or a zero one, and status 0 with a zero
    // detail only.
    if (!response.nDetail() && status == 0) {
        Platform::Log::line(u"###Failed to get status."_s);
        return false;
    }
    return true;
}

// Some operations take the iotId in a dictionary instead of a field. The key is a parameter
// because its spelling differs between them, iotId or IotId, and the value is the string "1", not
// a number.
std::shared_ptr<PrintService_PropDict> iotIdDictionary(const QString& key)
{
    auto pair = std::make_shared<PrintService_PropKeyValue>();
    pair->setKey(key);
    pair->setVal(SoapValue(u"1"_s));
    auto dictionary = std::make_shared<PrintService_PropDict>();
    dictionary->addItem(pair);
    return dictionary;
}

// Shared by the density-adjust, user Trc and RGB input queries; a change here alters the rows of
// all three.
const QStringList kProfileKeys = {u"Name"_s, u"Comment"_s, u"UpdatedDateTime"_s};

} // namespace

void WebServiceClient::setTimeouts(double idle, double total)
{
    // The two values are stored one after the other, not as a pair; set them before queries start
    // if they have to change together.
    idleTimeout = idle;
    totalTimeout = total;
}

bool WebServiceClient::isCommunicationPossible()
{
    // The bundle's name decides: a name containing either text, with this exact case, rules out
    // every query of this class. A name with neither, an empty one included, allows them.
    const QString name = Platform::Bundle::mainBundle().infoValue(PreferenceKeys::kCFBundleName).toString();
    return !name.contains(u"Adobe Reader"_s) && !name.contains(u"Acrobat"_s);
}

std::optional<Rows> WebServiceClient::getStackerInfoList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getStackerInfoList request;
    request.setIotId(1);
    // The binding is a temporary that is destroyed at the end of this statement, so the result
    // alone carries the reply on to collect.
    const auto result = bindingFor(address, true)->getStackerInfoListUsingParameters(request);
    return collect<PrintService_getStackerInfoListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        // One row [value, "Type"] for each Type pair with a string value; other pairs of a
        // stacker's dictionary are ignored.
        appendInfoRows(response.ary(), u"Type"_s, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getFeederInfoList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getFeederInfoList request;
    request.setIotId(1);
    const auto result = bindingFor(address, true)->getFeederInfoListUsingParameters(request);
    return collect<PrintService_getFeederInfoListResponse>(result, [](const auto& response, Rows& rows) {
        // A refused status ends the query without a log line, unlike in getStackerInfoList.
        if (!statusOk(response.status(), false))
            return false;
        appendInfoRows(response.ary(), u"Number"_s, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getDeviceList(const QString& address)
{
    // This branch serves both refusals of mayQuery, the empty address and the host application
    // that may not communicate.
    if (!mayQuery(address)) {
        Platform::Log::line(u"###アドレスが指定されていない"_s);
        return std::nullopt;
    }
    PrintService_getPrePostDeviceList request;
    request.setIotId(1);
    const auto result = bindingFor(address, true)->getPrePostDeviceListUsingParameters(request);
    return collect<PrintService_getPrePostDeviceResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        // With no key named, every pair of the reply's dictionary whose value is a string becomes
        // a row [value, key]; arrays and nested dictionaries are left out.
        appendPairRows(response.dict(), std::nullopt, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getPrePostDeviceList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getPrePostDeviceList request;
    request.setIotId(1);
    // This is the same operation that getDeviceList calls; the two differ only in what they read
    // from the reply, here the custom papers.
    const auto result = bindingFor(address, true)->getPrePostDeviceListUsingParameters(request);
    return collect<PrintService_getPrePostDeviceResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        appendCustomPaperRows(response.dict(), rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getJobFolderList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    // This operation needs no parameters, so a default request is sent.
    const auto result = bindingFor(address, true)->getJobFolderListUsingParameters(PrintService_getJobFolderList());
    return collect<PrintService_GetJobFolderListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        appendFolderRows(response.dict(), rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getCmsSpotGetAllListData(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getCmsSpotGetAllListData request;
    // The key is spelled with a small i here and in getSpotColorAllInfoListData, but with a
    // capital one in the other dictionary requests.
    request.setDict(iotIdDictionary(u"iotId"_s));
    // The second argument turns off the logging of the XML for this call, as it does for the other
    // spot-color query.
    const auto result = bindingFor(address, false)->getCmsSpotGetAllListDataUsingParameters(request);
    return collect<PrintService_getCmsSpotGetAllListDataResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        // Drop leaves out dictionaries with none of these ten keys, so no row of the result is
        // empty.
        appendKeyRows(response.resInfo(),
                      {u"SpotColorShowCategory"_s, u"Name"_s, u"inktype"_s, u"SpotColorLabL"_s, u"SpotColorLabA"_s,
                       u"SpotColorLabB"_s, u"SpotColorC"_s, u"SpotColorM"_s, u"SpotColorY"_s, u"SpotColorK"_s},
                      EmptyRows::Drop, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getSpotColorAllInfoListData(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getSpotColorAllInfoListData request;
    request.setDict(iotIdDictionary(u"iotId"_s));
    const auto result = bindingFor(address, false)->getSpotColorAllInfoListDataUsingParameters(request);
    return collect<PrintService_getSpotColorAllInfoListDataResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), false))
            return false;
        // Up to two values per color, in the order the reply sends them; a dictionary with neither
        // key adds no row.
        appendKeyRows(response.resInfo(), {u"Name"_s, u"SpotType"_s}, EmptyRows::Drop, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getColorSubstList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getColorSubstListData request;
    request.setDict(iotIdDictionary(u"IotId"_s));
    const auto result = bindingFor(address, true)->getColorSubstListDataUsingParameters(request);
    return collect<PrintService_getColorSubstListDataResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        // This reply names its time ModifyTime, not UpdatedDateTime as the profile lists do, so
        // kProfileKeys would lose the column.
        appendKeyRows(response.resInfo(), {u"Name"_s, u"Comment"_s, u"ModifyTime"_s}, EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::GetJobResourceList(const QString& address, int resourceType)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_GetJobResourceList request;
    // The request holds the type as a double, hence the conversion; the number is passed on
    // without a range check.
    request.setType(double(resourceType));
    request.setSelect(u"SYSTEM_DEFAULT"_s);
    const auto result = bindingFor(address, true)->GetJobResourceListUsingParameters(request);
    return collect<PrintService_GetJobResourceListResponse>(result, [](const auto& response, Rows& rows) {
        // This reply is judged by status and detail together, not by statusOk, so a status of 0
        // can still give rows.
        if (!jobResourceReadable(response))
            return false;
        appendKeyRows(response.resInfo(), {u"JobRecListName"_s, u"JobRecListComment"_s, u"JobRecListDateTimeValue"_s},
                      EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getCalibFileList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getCalibFileList request;
    request.setInitDict(iotIdDictionary(u"IotId"_s));
    const auto result = bindingFor(address, true)->getCalibFileListUsingParameters(request);
    return collect<PrintService_getCalibFileListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        // The toner target always ends the row.
        for (const auto& dictionary : dictionariesOf(response.arry()))
            rows.append(valuesOfKeys(dictionary, {u"FileName"_s, u"Comment"_s, u"UpdatedDateTime"_s}) +
                        valuesOfKeys(dictionary, {u"TonerTarget"_s}));
        return true;
    });
}

std::optional<Rows> WebServiceClient::getDensityAdjustProfileList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getDensityAdjustProfileList request;
    const auto result = bindingFor(address, true)->getDensityAdjustProfileListUsingParameters(request);
    return collect<PrintService_getDensityAdjustProfileListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        appendKeyRows(response.resInfo(), kProfileKeys, EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getUserTrcProfileList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    // The request keeps its defaults, iotId 0 and no resourceSet, where several other queries set
    // iotId to 1.
    PrintService_getUserTrcProfileList request;
    const auto result = bindingFor(address, true)->getUserTrcProfileListUsingParameters(request);
    return collect<PrintService_getUserTrcProfileListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        appendKeyRows(response.resInfo(), kProfileKeys, EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getFontList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    const auto result = bindingFor(address, true)->getFontListUsingParameters(PrintService_getFontList());
    return collect<PrintService_getFontListResponse>(result, [](const auto& response, Rows& rows) {
        // This reply gives its outcome in result, which is held to the same value of 1 as the
        // status of the others.
        if (!statusOk(response.result(), true))
            return false;
        // The rows of stdFontList come first and those of optFontList follow with no mark between
        // them; a font named in both lists appears twice.
        appendKeyRows(response.stdFontList(), {u"DisplayName"_s, u"FontName"_s}, EmptyRows::Keep, rows);
        appendKeyRows(response.optFontList(), {u"DisplayName"_s, u"FontName"_s}, EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getOutputProfileFileList(const QString& address, int type)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getOutputProfileList request;
    request.setIotId(1);
    const auto result = bindingFor(address, true)->getOutputProfileListUsingParameters(request);
    // The type is not part of the request: the service sends all its output profiles and the
    // filter runs here. With a type other than 0 or 1 the call is still made but gives no rows.
    return collect<PrintService_getOutputProfileListResponse>(result, [type](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), true))
            return false;
        appendProfileRows(response.resInfo(), type, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getRGBInputProfileFileList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    const auto result =
        bindingFor(address, true)->getRGBInputProfileListUsingParameters(PrintService_getRGBInputProfileList());
    return collect<PrintService_getRGBInputProfileListResponse>(result, [](const auto& response, Rows& rows) {
        // A refused status is not logged and leaves an empty list, just as a reply without
        // profiles does.
        if (!statusOk(response.status(), false))
            return false;
        appendKeyRows(response.resInfo(), kProfileKeys, EmptyRows::Keep, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getCMYKInputProfileFileList(const QString& address, int type)
{
    if (!mayQuery(address))
        return std::nullopt;
    const auto result =
        bindingFor(address, true)->getCMYKInputProfileListUsingParameters(PrintService_getCMYKInputProfileList());
    return collect<PrintService_getCMYKInputProfileListResponse>(result, [type](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), false))
            return false;
        // Filtered by type on this side like the output profiles, so 0 keeps the "Colorimetry"
        // entries and 1 the "ICC" ones.
        appendProfileRows(response.resInfo(), type, rows);
        return true;
    });
}

std::optional<Rows> WebServiceClient::getDeviceLinkFileList(const QString& address)
{
    if (!mayQuery(address))
        return std::nullopt;
    PrintService_getDeviceLinkFileList request;
    request.setInitDict(iotIdDictionary(u"IotId"_s));
    const auto result = bindingFor(address, true)->getDeviceLinkFileListUsingParameters(request);
    return collect<PrintService_getDeviceLinkFileListResponse>(result, [](const auto& response, Rows& rows) {
        if (!statusOk(response.status(), false))
            return false;
        // Keep adds a row for each dictionary of the list, so one without these keys shows up as
        // an empty row.
        appendKeyRows(response.arry(), {u"Name"_s, u"Comment"_s, u"ModifyTime"_s}, EmptyRows::Keep, rows);
        return true;
    });
}
