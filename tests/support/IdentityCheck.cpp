// Checks the password on standard input for the user named by the argument with the system's
// identity services: exit status 0 when it is accepted, 1 when not. The identity tests run it
// under a PAM of their own.
#include "Platform/IdentityVerifier.h"

#include <QByteArray>
#include <QString>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string line;
    std::getline(std::cin, line);
    QByteArray password(line.data(), qsizetype(line.size()));
    const bool accepted = Platform::IdentityVerifier::verify(QString::fromLocal8Bit(argv[1]), password);
    Platform::IdentityVerifier::forget(password);
    return accepted ? 0 : 1;
}
