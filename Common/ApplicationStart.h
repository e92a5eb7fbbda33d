#pragma once

#include <QString>

// What both applications do first: install the secure credential store and make sure the
// executable runs inside its bundle. False (with a log line) when no bundle is around it.
bool startApplication(const QString& executableName);
