// soak-handover <application bundle> <destination text> <document>...
// The launcher's hand-over as Next carries it out, for the soak: the destination goes into a
// printer-list file and the application opens that file and the documents. Prints the list
// file's path; exit code 0 when the application took them, 1 when not (with the reason).
#include "FernSpindle/HandOver.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const std::optional<DestinationInfo> destination =
        arguments.size() > 2 ? DestinationInfo::destinationInfoWithString(arguments[1]) : std::nullopt;
    if (!destination) {
        std::fprintf(stderr, "usage: soak-handover <application bundle> <destination text> <document>...\n");
        return 2;
    }
    const HandOver::Outcome outcome = HandOver::run(arguments[0], &*destination, arguments.mid(2));
    std::printf("%s\n", qPrintable(outcome.listFilePath));
    if (outcome.result == HandOver::Result::Opened)
        return 0;
    std::printf("%s\n", qPrintable(outcome.errorMessage));
    return 1;
}
