// The pane host's other services for the panes: images, the deferred action, the destination's
// address, and the print server's lists asked through the web service.
#include "FernQuill/Windows/PanePlugInMgr.h"

#include "Common/AppPreference.h"
#include "FernQuill/Windows/PanePlugInMgr+Private.h"
#include "Platform/Bundle.h"
#include "Platform/RunLoop.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>

using namespace Qt::StringLiterals;
using namespace PanePlugInMgrPrivate;
using Platform::PlistDict;
using Platform::PlistValue;

// ---- others ----

std::optional<QIcon> PanePlugInMgr::imageWithName(const QString& name, const Platform::Bundle* bundle)
{
    // Only a null name is turned away here. An empty but non-null name still goes to the bundle's
    // lookup, and the path test below decides.
    if (name.isNull() || !bundle)
        return std::nullopt;
    const QString path = bundle->pathForImageResource(name);
    // QIcon reads the file when the image is first drawn.
    if (path.isEmpty())
        return std::nullopt;
    // A returned icon therefore proves that the resource has a path, not that its file holds a
    // readable image.
    return QIcon(path);
}

// Queues the click instead of emitting it, so the handler that called this finishes before the
// button's listeners run again.
void PanePlugInMgr::delayedAction(QAbstractButton* sender)
{
    // A button nobody listens to gets a signal that reaches no one.
    if (!sender)
        return;
    // The lambda holds a QPointer because the button can be destroyed between this call and the
    // tick; the pointer then reads as null. A delay of 0 still means a later pass of the run loop,
    // not a call from here.
    Platform::RunLoop::performAfterDelay(
        [button = QPointer<QAbstractButton>(sender)] {
            // The checked state is read when the tick runs, so a button toggled in the meantime
            // sends its newer state.
            if (button)
                emit button->clicked(button->isChecked());
        },
        0, sender);
}

// The nbpZone text of the destination serves as the server address in the queries below.
std::optional<QString> PanePlugInMgr::destinationAddress()
{
    const std::optional<DestinationInfo>& destination = AppPreference::sharedInstance().getDestinationInfo();
    if (!destination || destination->nbpZone().isEmpty())
        return std::nullopt;
    return destination->nbpZone();
}

PlistDict PanePlugInMgr::resloveConflictAlertDuplex(const PlistValue&, const PlistValue&, const PlistValue&)
{
    // The three arguments are ignored, so the answer is an empty dictionary whatever the values
    // are.
    return {};
}

// ---- server lists ----

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::queryServer(const QString& name, const ServerQuery& query)
{
    // A missing destination does not stop the query: it runs with a null address, and the outcome
    // is left to the client.
    return runQuery(name, query, destinationAddress().value_or(QString()));
}

// Shared by the direct and the background queries. It is static and gets the address as an
// argument, so on a worker thread it reads neither the host's members nor the preferences.
std::optional<PanePlugInMgr::Rows> PanePlugInMgr::runQuery(const QString& name, const ServerQuery& query,
                                                           const QString& address)
{
    // The client logs its own failures; nothing it meets reaches the pane as an exception.
    try {
        // Each query has a client of its own, so a background query and a direct one running at
        // the same time share no client object.
        WebServiceClient client;
        return query(client, address);
    } catch (const std::exception& exception) {
        logException(name, exception);
    }
    // Reached only after an exception. The caller sees the same nullopt as when the client itself
    // answers none; the log line tells the two apart.
    return std::nullopt;
}

// Returns without waiting for the server; the rows reach the caller through onRows alone.
void PanePlugInMgr::queryServerInBackground(const QString& name, ServerQuery query, ServerListWorker::Handler onRows)
{
    // Finished workers are dropped here, when the next background query starts, so the last ones
    // stay in the list until then or until the host is destroyed.
    std::erase_if(m_serverListWorkers,
                  [](const std::unique_ptr<ServerListWorker>& worker) { return worker->isDone(); });
    // The address is evaluated while the lambda is built, on the calling thread, so a destination
    // changed later does not redirect a query already under way. The list holds pointers, so a
    // worker stays at its place in memory when the vector grows or is pruned.
    m_serverListWorkers.push_back(std::make_unique<ServerListWorker>(
        [name, query = std::move(query), address = destinationAddress().value_or(QString())] {
            return runQuery(name, query, address);
        },
        std::move(onRows)));
}

// Common path of the lists that differ only in a resource number. They all log under the same
// name, so a log line does not tell which number was asked for.
std::optional<PanePlugInMgr::Rows> PanePlugInMgr::jobResources(int resourceType)
{
    return queryServer(u"GetJobResourceList"_s, [resourceType](WebServiceClient& client, const QString& address) {
        return client.GetJobResourceList(address, resourceType);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCalibFileList()
{
    // A pointer to a client method fits ServerQuery because std::function calls it on the client
    // with the address as its one argument. Methods that need a further argument go through a
    // lambda instead, as jobResources does.
    return queryServer(u"getCalibFileList"_s, &WebServiceClient::getCalibFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDeviceLinkFileList()
{
    return queryServer(u"getDeviceLinkFileList"_s, &WebServiceClient::getDeviceLinkFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getRGBInputProfileFileList()
{
    return queryServer(u"getRGBInputProfileFileList"_s, &WebServiceClient::getRGBInputProfileFileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getUserTrcProfileList()
{
    return queryServer(u"getUserTrcProfileList"_s, &WebServiceClient::getUserTrcProfileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDensityAdjustProfileList()
{
    return queryServer(u"getDensityAdjustProfileList"_s, &WebServiceClient::getDensityAdjustProfileList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFontList()
{
    return queryServer(u"getFontList"_s, &WebServiceClient::getFontList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCMYKInputProfileFileList(int type)
{
    // The type is captured by value and passed on unchecked as the client's second argument.
    return queryServer(u"getCMYKInputProfileFileList"_s, [type](WebServiceClient& client, const QString& address) {
        return client.getCMYKInputProfileFileList(address, type);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getOutputProfileFileList(int type)
{
    return queryServer(u"getOutputProfileFileList"_s, [type](WebServiceClient& client, const QString& address) {
        return client.getOutputProfileFileList(address, type);
    });
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getImpositionFileList()
{
    // The resource numbers used from here on are 2, 3, 4, 6, 7, 9 and 14 to 17. They have gaps, so
    // a list's number cannot be worked out from its position among these methods.
    return jobResources(2);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getNormalizerFileList()
{
    return jobResources(3);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getTrappingFileList()
{
    return jobResources(4);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getWaterMarkFileList()
{
    return jobResources(6);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getSpecialTonerFileList()
{
    return jobResources(7);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFormFileList()
{
    return jobResources(9);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getPagenationFileList()
{
    return jobResources(14);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCustomNoteFileList()
{
    return jobResources(15);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getNoteFileList()
{
    return jobResources(16);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getColorPatchFileList()
{
    return jobResources(17);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getColorSubstList()
{
    return queryServer(u"getColorSubstList"_s, &WebServiceClient::getColorSubstList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getSpotColorAllInfoListData()
{
    return queryServer(u"getSpotColorAllInfoListData"_s, &WebServiceClient::getSpotColorAllInfoListData);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getCmsSpotGetAllListData()
{
    return queryServer(u"getCmsSpotGetAllListData"_s, &WebServiceClient::getCmsSpotGetAllListData);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getPrePostDeviceList()
{
    return queryServer(u"getPrePostDeviceList"_s, &WebServiceClient::getPrePostDeviceList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getJobFolderList()
{
    return queryServer(u"getJobFolderList"_s, &WebServiceClient::getJobFolderList);
}

void PanePlugInMgr::getJobFolderListInBackground(ServerListWorker::Handler onRows)
{
    // Same query and same log name as getJobFolderList; only the thread and the way the rows come
    // back differ.
    queryServerInBackground(u"getJobFolderList"_s, &WebServiceClient::getJobFolderList, std::move(onRows));
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getDeviceList()
{
    return queryServer(u"getDeviceList"_s, &WebServiceClient::getDeviceList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getFeederInfoList()
{
    return queryServer(u"getFeederInfoList"_s, &WebServiceClient::getFeederInfoList);
}

std::optional<PanePlugInMgr::Rows> PanePlugInMgr::getStackerInfoList()
{
    return queryServer(u"getStackerInfoList"_s, &WebServiceClient::getStackerInfoList);
}

void PanePlugInMgr::getDeviceListInBackground(ServerListWorker::Handler onRows)
{
    queryServerInBackground(u"getDeviceList"_s, &WebServiceClient::getDeviceList, std::move(onRows));
}

void PanePlugInMgr::getFeederInfoListInBackground(ServerListWorker::Handler onRows)
{
    queryServerInBackground(u"getFeederInfoList"_s, &WebServiceClient::getFeederInfoList, std::move(onRows));
}

// Several background queries may be under way together. Nothing here orders them, so their
// handlers should not count on the order of the calls.
void PanePlugInMgr::getStackerInfoListInBackground(ServerListWorker::Handler onRows)
{
    queryServerInBackground(u"getStackerInfoList"_s, &WebServiceClient::getStackerInfoList, std::move(onRows));
}
