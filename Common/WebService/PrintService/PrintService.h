#pragma once

#include "Common/WebService/PrintService/PrintServiceSoap.h"

#include <memory>

// The web service's entry: registers the namespace map and the decodable classes once per
// process (with libxml2's set-up), and makes bindings.
class PrintService {
public:
    static void initialize();
    static std::unique_ptr<::PrintServiceSoap> PrintServiceSoap(const QUrl& address);
};
