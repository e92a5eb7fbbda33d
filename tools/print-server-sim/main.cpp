// The print server's CGI and web-service sides for tests and demos. Prints one line when it
// listens:
//   print-server-sim ready address=<address> cgi-port=<port> soap-port=<port>
#include "CgiServer.h"
#include "Common/WebService/PrintService/PrintServiceProtocol.h"
#include "SoapServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

// Checks the options, sets the scenario defaults, then starts the CGI side and after it the
// web-service side. Exit code 2 means a usage error, 1 a port that could not be opened.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Answers the print server's CGI commands and web-service operations and stores what "
        u"it receives."_s);
    parser.addHelpOption();
    const QCommandLineOption listen(u"listen"_s, u"Address to listen on."_s, u"ADDR"_s, u"127.0.0.1"_s);
    const QCommandLineOption cgiPort(u"cgi-port"_s, u"Port of the CGI side; 0 picks one."_s, u"N"_s, u"0"_s);
    const QCommandLineOption store(u"store"_s, u"Folder that keeps requests and jobs."_s, u"DIR"_s);
    const QCommandLineOption set(u"set"_s, u"A scenario switch (the store's scenario file wins)."_s, u"KEY=VALUE"_s);
    const QCommandLineOption soapData(u"soap-data"_s, u"JSON file the web-service side answers from."_s, u"FILE"_s);
    parser.addOptions({listen, cgiPort, store, set, soapData});
    parser.process(app);

    const QHostAddress address(parser.value(listen));
    bool portOk = false;
    const uint port = parser.value(cgiPort).toUInt(&portOk);
    // The range test keeps the later cast to quint16 exact: 65536 would turn into 0 and pick a
    // free port.
    if (address.isNull() || !portOk || port > 65535 || !parser.isSet(store)) {
        std::fprintf(stderr, "print-server-sim: needs --store DIR, a valid --listen address and --cgi-port\n");
        return 2;
    }
    Scenario scenario;
    for (const QString& entry : parser.values(set)) {
        const qsizetype equals = entry.indexOf(u'=');
        // Splits at the first "=", so "printers=a=b" gives the value "a=b". Unlike the lines of
        // the scenario file, nothing is trimmed here: "status =500" is refused because of the
        // blank in its key.
        if (equals <= 0 || !scenario.setDefault(entry.left(equals), entry.mid(equals + 1))) {
            std::fprintf(stderr, "print-server-sim: unknown scenario switch %s\n", qPrintable(entry));
            return 2;
        }
    }
    CgiServer server(QDir(parser.value(store)).absolutePath(), scenario);
    if (!server.listen(address, quint16(port))) {
        std::fprintf(stderr, "print-server-sim: cannot listen on %s: %s\n", qPrintable(address.toString()),
                     qPrintable(server.errorString()));
        return 1;
    }
    // Takes the store and the scenario from the CGI server, so both sides share them. SoapServer
    // keeps references, so it must be declared after server, which makes it the first to be
    // destroyed.
    SoapServer soap(server.store(), server.scenario(), parser.value(soapData));
    // This port is a constant, so a second simulator on the same address stops here with code 1
    // even if its CGI port is free.
    if (!soap.listen(address, PrintServiceProtocol::kPort)) {
        std::fprintf(stderr, "print-server-sim: cannot listen on %s port %d: %s\n", qPrintable(address.toString()),
                     PrintServiceProtocol::kPort, qPrintable(soap.errorString()));
        return 1;
    }
    // Printed only once both sides listen, with the ports really bound, so that a caller who
    // passed 0 learns the one picked.
    std::printf("print-server-sim ready address=%s cgi-port=%u soap-port=%u\n", qPrintable(address.toString()),
                unsigned(server.port()), unsigned(soap.port()));
    // Output to a pipe is buffered, and exec() does not return while the simulator serves; without
    // the flush a waiting test would not see the line.
    std::fflush(stdout);
    return app.exec();
}
