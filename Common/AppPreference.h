#pragma once

#include "Platform/TextCodec.h"

// The process-wide keeper of the application's installation facts and stored choices.
class AppPreference {
public:
    static AppPreference& sharedInstance();

    // The encoding of all text exchanged with the print server.
    Platform::StringEncoding stringEncodingForServer() const;

private:
    AppPreference() = default;
};

