#pragma once

// Where the launcher hands a destination to the printing application: a file in a shared folder
// whose name the launcher makes and the printing application recognises.
#include <QString>

namespace PrinterListPath {

using namespace Qt::StringLiterals;

// The printing application takes a path with this prefix, opened first, as a printer-list file.
inline const QString kPrinterListPathPrefix = u"/var/tmp/__QORA_PRINTER_LIST_"_s;
// The launcher names each file with the prefix, one more "_" and the time it is written.
inline const QString kPrinterListFileStem = kPrinterListPathPrefix + u"_"_s;

} // namespace PrinterListPath
