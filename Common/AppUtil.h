#pragma once

#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/OutsideFile.h"
#include "Platform/PlistValue.h"

#include <QString>
#include <optional>

namespace Platform {
class Exception;
}

// Localised texts, the standard alerts and named resources of the application bundle.

// The application's bundle; every resource lookup of the application goes through it.
Platform::Bundle& BSPrincipalBundle();

// The text for the key in the application bundle's default string table, or the key itself.
// The comment is for translators only.
QString BSLocalizedString(const QString& key, const QString& comment = {});

// A warning-style alert with the texts that are given (a null text is left unset); the caller
// runs it as a sheet or modally.
Platform::Alert SimpleAlertObject(const QString& informativeText, const QString& messageText);
// A modal alert with the title, the message and one default button; nothing for a null message.
void SimpleAlert(const QString& title, const QString& message);
// A modal alert without a title; nothing for a null message.
void WarningAlert(const QString& message);
// A modal alert titled with the exception's name whose text is "Exception: %@" (localised)
// filled with the exception's reason looked up as a key.
void ExceptionAlert(const Platform::Exception& exception);
// The string-table key of the line that tells why a file the user opened or chose was not read,
// by the door's failure ("%@": the path); null for OutsideFileFailure::None.
QString outsideFileFailureMessageKey(Platform::OutsideFileFailure failure);
// "Error" with that line for the path; nothing for OutsideFileFailure::None.
void OutsideFileFailureAlert(Platform::OutsideFileFailure failure, const QString& path);

// The dictionary of the bundle's resource "<name>.plist"; nullopt when the name is null, the
// bundle is nullptr, or the resource is missing, unreadable or no dictionary.
std::optional<Platform::PlistDict> DictionaryNamed(const QString& name, const Platform::Bundle* bundle);

// The dictionary's XML property-list text.
QString xmlDescription(const Platform::PlistDict& dictionary);

// YES when the item carries the file manager's invisible flag. Linux keeps no such flag (a
// leading "." is a naming rule that listings test by name), so this is NO for every item.
bool isFileInVisible(const QString& path);
