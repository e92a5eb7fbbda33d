#pragma once

#include "FernLoft/DestinationInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The widget-free half of the HTTP destination editor's fetch: asks a print server for its
// printers (FQ_GETPRINTERLIST), keeps the names that begin with an accepted product code and
// turns each into a destination. It blocks the calling (worker) thread for the whole exchange
// and works on copies only, so a worker may run it while the editor's window stays on the main
// thread.
class HttpPrinterListFetch {
public:
    // Why a fetch gave no printer; every kind reaches the user as the same alert, except in the
    // launcher, which tells a silent server, a printer list without the product's printers and
    // a printer of another product apart.
    enum class Failure {
        None,
        NoUrl,
        TimedOut,
        NoReply,
        NoPrinterList,
        NoAcceptedPrinter,
#ifdef FERN_LAUNCHER_BUILD
        OtherProductsPrinter,
#endif
    };

    struct Result {
        Failure failure = Failure::None;
        // At least one printer when the fetch succeeded.
        QList<DestinationInfo> printers;
        bool succeeded() const { return failure == Failure::None; }
    };

    // The whole fetch for the working destination's server address (its nbpZone), through its
    // proxy; the printers are copies of the working destination.
    //
    // In the launcher the working destination's nbpProduct is the selected product's code: a
    // printer of that product keeps its first five characters as nbpProduct and the rest as
    // nbpObject, and a printer of another accepted product ends the whole fetch, dropping the
    // printers found before it.
    static Result _taskGetPrinterList(const DestinationInfo& working, const QStringList& supportedIotTypes);
    // Sends FQ_GETPRINTERLIST to the CGI URL and maps the reply.
    static Result _getPrinterList(const QUrl& url, const DestinationInfo& param, const QStringList& supportedIotTypes);
    // The printer names of a "Y_PRINTER" value: entries ended by "/", each name up to its first
    // carriage return, leading white space and line ends skipped, empty entries skipped.
    static QStringList _parsePrinters(const QString& value);
    // A name is kept when it begins with an accepted product code and what follows the code is a
    // printer name that DestinationInfo::isValidName takes; a name refused by that rule alone is
    // logged.
    static bool _checkName(const QString& name, const QStringList& supportedIotTypes);
    // The server address a printer keeps as its nbpZone: the host as typed (an IPv6 zone with a
    // plain "%"), with ":port" when the address names one (an IPv6 host then in brackets); null
    // when the address gives no URL.
    static QString serverAddressOf(const QString& address);
    // The string-table key of the failure's alert; null for Failure::None.
    static QString alertMessageKey(Failure failure);
    // A short English name of the failure for the log.
    static QString failureName(Failure failure);

private:
    // The printer of an accepted name: a copy of the working destination on the server's address.
    static DestinationInfo _printerNamed(const QString& name, const QString& zone, const DestinationInfo& param);
#ifdef FERN_LAUNCHER_BUILD
    static bool _isOfSelectedProduct(const QString& name, const DestinationInfo& param);
#endif
};
