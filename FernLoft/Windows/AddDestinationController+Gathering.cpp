/*
 * Gathers AppleTalk printers on detached threads, because every run of the tool blocks. One thread
 * asks for the zone and starts a lookup thread for each type; each lookup appends its finds to the
 * shared list, and the main thread then starts a further thread per find to ask for its device
 * type. The threads share ownership of the list and reach the window only through _onMainThread(),
 * so they can outlive it. s_runningWorkers is raised before a thread starts and lowered as its
 * last step.
 */
#include "Common/AppPreference.h"
#include "FernLoft/DestinationWindowKeys.h"
#include "FernLoft/Fetch/WexcombeWrapper.h"
#include "FernLoft/Windows/AddDestinationBrowserModel.h"
#include "FernLoft/Windows/AddDestinationController.h"

#include <QCoreApplication>
#include <QPushButton>
#include <thread>

using namespace Qt::StringLiterals;
using namespace DestinationWindowKeys;

namespace {

const QString kUpdateBrowser = u"updateBrowser"_s;
const QString kReloadData = u"reloadData"_s;
const QString kThreadWillExit = u"threadWillExit"_s;

} // namespace

QStringList AddDestinationController::_papTypes()
{
    const AppPreference& preferences = AppPreference::sharedInstance();
    QStringList types{preferences.nbpTypeWithAppName(), kNbpTypeFernHarbour, kNbpTypeFernHarbour3};
    for (const QString& appName : {kAppNameFernQuill, kAppNameFernQuill2, kAppNameFernQuill3})
        types.append(preferences.nbpTypeWithAppName(appName));
    // Each remaining type costs a thread and a run of the tool, so empty ones are dropped here.
    types.removeIf([](const QString& type) { return type.isEmpty(); });
    return types;
}

#ifdef FERN_LAUNCHER_BUILD
void AddDestinationController::_startPapGathering()
{
    // The launcher has no AppleTalk: nothing is gathered, so nothing else would enable Add.
    _addButton->setEnabled(true);
}
#else
void AddDestinationController::_startPapGathering()
{
    // The preferences are read before the thread starts, so the worker handles only a finished
    // list.
    const QStringList types = _papTypes();
    ++s_runningWorkers;
    // std::thread copies its arguments, so the reference parameters of the thread functions refer
    // to the thread's own copies and outlast this call.
    std::thread(_threadFindZone, QPointer(this), m_found, types).detach();
}
#endif

void AddDestinationController::_threadFindZone(QPointer<AddDestinationController> window, std::shared_ptr<Found> found,
                                               const QStringList& types)
{
    // The helper tool runs here, never on the main thread; the gathering starts once the zone is known.
    const QString zone = WexcombeWrapper::myZone();
    for (const QString& type : types) {
        // Each lookup is counted before this thread gives up its own count below, so the total
        // cannot touch 0 while lookups are still to be started.
        ++s_runningWorkers;
        std::thread(_threadGatherPapDestination, window, found, zone, type).detach();
    }
    --s_runningWorkers;
}

QList<DestinationInfo> AddDestinationController::_nbpLookup(const QString& object, const QString& type,
                                                            const QString& zone, int max, bool* answered)
{
    // A failed run and a lookup that found nothing both return an empty list; the answered flag
    // tells them apart.
    const std::optional<Platform::PlistArray> lookup = WexcombeWrapper::nbpLookup(object, type, zone, max);
    *answered = lookup.has_value();
    QList<DestinationInfo> destinations;
    for (const Platform::PlistValue& entry : lookup.value_or(Platform::PlistArray())) {
        if (std::optional<DestinationInfo> destination = DestinationInfo::destinationInfoWithDictionary(entry)) {
            // The zone that was searched replaces the entry's own, so later queries for this
            // printer use the zone it was found in.
            destination->setNbpZone(zone);
            destinations.append(*destination);
        }
    }
    return destinations;
}

void AddDestinationController::_threadGatherPapDestination(QPointer<AddDestinationController> window,
                                                           std::shared_ptr<Found> found, const QString& zone,
                                                           const QString& nbpType)
{
    bool answered = false;
    const QList<DestinationInfo> destinations = _nbpLookup(kNbpAnyObject, nbpType, zone, kNbpMaxToGet, &answered);
    if (answered) {
        qsizetype first = 0;
        {
            const std::lock_guard lock(found->lockForDestinations);
            // Taken under the same lock as the append, so other lookups cannot slip in between.
            // With 4 entries present and 3 found, the new ones have the indices 4, 5 and 6.
            first = found->destinations.size();
            found->destinations.append(destinations);
        }
        _onMainThread(window, [](AddDestinationController& controller) { controller._updateBrowser(kUpdateBrowser); });
        // The indices outlive the lock, so they hold only as long as entries are appended and none
        // is removed or moved.
        for (qsizetype index = first; index < first + destinations.size(); ++index)
            _onMainThread(window,
                          [index](AddDestinationController& controller) { controller._startGetIotTypeThread(index); });
    }
    // Sent after a failed lookup too, so Add becomes available as soon as the first type is
    // finished, whatever its result.
    _onMainThread(window, [](AddDestinationController& controller) { controller._updateBrowser(kThreadWillExit); });
    --s_runningWorkers;
}

void AddDestinationController::_startGetIotTypeThread(qsizetype index)
{
    // The worker gets a copy, so it can wait for the tool without holding the list's lock.
    DestinationInfo destination;
    {
        const std::lock_guard lock(m_found->lockForDestinations);
        destination = m_found->destinations.at(index);
    }
    ++s_runningWorkers;
    std::thread(_threadGetIotType, QPointer(this), m_found, index, destination).detach();
}

void AddDestinationController::_threadGetIotType(QPointer<AddDestinationController> window,
                                                 std::shared_ptr<Found> found, qsizetype index,
                                                 const DestinationInfo& destination)
{
    const int iotType = WexcombeWrapper::getIotTypeForNode(destination);
    if (iotType != 0) {
        {
            const std::lock_guard lock(found->lockForDestinations);
            // Found again by index under the lock, because appends in the meantime may have moved
            // the entries in memory.
            DestinationInfo& stored = found->destinations[index];
            // 0x00030007 gives type 3 and subtype 7. The mask removes the sign bits that the shift
            // brings in for a negative value, so 0xffff0001 gives type 0xffff and not -1.
            stored.setIotType((iotType >> 16) & 0xffff);
            stored.setIotSubType(iotType & 0xffff);
        }
        _onMainThread(window, [](AddDestinationController& controller) { controller._updateBrowser(kReloadData); });
    }
    --s_runningWorkers;
}

void AddDestinationController::_updateBrowser(const QString& command)
{
    if (command == kUpdateBrowser || command == kReloadData)
        m_browserModel->reloadData();
    else if (command == kThreadWillExit)
        _addButton->setEnabled(true);
}

void AddDestinationController::_onMainThread(QPointer<AddDestinationController> window,
                                             std::function<void(AddDestinationController&)> call)
{
    // Without an application object there is no event loop to deliver the call, and it is dropped.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The call is posted to the application object rather than the window, so a worker never
        // has to touch a window that may be closing.
        QMetaObject::invokeMethod(
            app,
            [window, call = std::move(call)] {
                // Tested only when the call runs on the main thread, where the window cannot be
                // destroyed between the test and its use.
                if (window)
                    call(*window);
            },
            Qt::QueuedConnection);
    }
}
