/*
 * Looks up texts and property lists in the main bundle and shows modal alerts. SimpleAlert is the
 * one place here that runs a dialog: WarningAlert, ExceptionAlert and OutsideFileFailureAlert only
 * prepare its title and message. SimpleAlertObject instead returns an alert that has not been run.
 * Fixed texts are string-table keys that pass through BSLocalizedString, and nothing is kept
 * between calls.
 */
#include "Common/AppUtil.h"

#include "Common/PreferenceKeys.h"
#include "Platform/CocoaFormat.h"
#include "Platform/Exception.h"
#include "Platform/PropertyList.h"

using namespace Qt::StringLiterals;

Platform::Bundle& BSPrincipalBundle()
{
    return Platform::Bundle::mainBundle();
}

QString BSLocalizedString(const QString& key, const QString& comment)
{
    Q_UNUSED(comment);
    return BSPrincipalBundle().localizedString(key);
}

Platform::Alert SimpleAlertObject(const QString& informativeText, const QString& messageText)
{
    Platform::Alert alert;
    alert.setAlertStyle(Platform::AlertRequest::Style::Warning);
    // The test is for null, not for empty: an empty text is still set on the alert.
    if (!messageText.isNull())
        alert.setMessageText(messageText);
    if (!informativeText.isNull())
        alert.setInformativeText(informativeText);
    return alert;
}

void SimpleAlert(const QString& title, const QString& message)
{
    if (message.isNull())
        return;
    Platform::Alert alert;
    alert.setMessageText(title);
    alert.setInformativeText(message);
    alert.runModal();
}

void WarningAlert(const QString& message)
{
    SimpleAlert(QString(), message);
}

void ExceptionAlert(const Platform::Exception& exception)
{
    SimpleAlert(exception.name(), Platform::cocoaFormat(BSLocalizedString(PreferenceKeys::kMsgExceptionFormat),
                                                        BSLocalizedString(exception.reason())));
}

QString outsideFileFailureMessageKey(Platform::OutsideFileFailure failure)
{
    using Platform::OutsideFileFailure;
    // Without a default case, a compiler that checks enum switches can report a failure value that
    // has no case. Such a value would reach the null return below and show no alert.
    switch (failure) {
    case OutsideFileFailure::None:
        break;
    case OutsideFileFailure::NotFound:
        return PreferenceKeys::kMsgFileNotFound;
    case OutsideFileFailure::NotRegularFile:
        return PreferenceKeys::kMsgCannotOpenNotRegularFile;
    case OutsideFileFailure::NotThisUsers:
        return PreferenceKeys::kMsgCannotOpenOtherUsersFile;
    case OutsideFileFailure::TooLarge:
        return PreferenceKeys::kMsgCannotOpenTooLargeFile;
    case OutsideFileFailure::ReadFailed:
        return PreferenceKeys::kMsgFailToReadFile;
    case OutsideFileFailure::NoPermission:
        return PreferenceKeys::kMsgCannotReadFile;
    }
    return {};
}

void OutsideFileFailureAlert(Platform::OutsideFileFailure failure, const QString& path)
{
    const QString key = outsideFileFailureMessageKey(failure);
    // The key is tested before it is looked up, so that a null key opens no "Error" box without a
    // message.
    if (!key.isNull())
        SimpleAlert(BSLocalizedString(PreferenceKeys::kStrError), Platform::cocoaFormat(BSLocalizedString(key), path));
}

std::optional<Platform::PlistDict> DictionaryNamed(const QString& name, const Platform::Bundle* bundle)
{
    if (name.isNull() || !bundle)
        return std::nullopt;
    const QString path = bundle->pathForResource(name, u"plist"_s);
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<Platform::PlistValue> value = Platform::PropertyList::readFile(path);
    // A property list may also have an array or a plain value at its root; such a file gives
    // nullopt just as an unreadable one does.
    if (!value || !value->isDict())
        return std::nullopt;
    return value->toDict();
}

QString xmlDescription(const Platform::PlistDict& dictionary)
{
    return QString::fromUtf8(Platform::PropertyList::write(dictionary, Platform::PropertyList::Format::Xml));
}

bool isFileInVisible(const QString& path)
{
    Q_UNUSED(path);
    return false;
}
