#pragma once

class QLineEdit;
class QString;

// The fields of a print-server destination's form, as both destination editors give them.
struct HttpDestinationFields {
    QLineEdit* name = nullptr;
    QLineEdit* serverAddress = nullptr;
    QLineEdit* proxyHost = nullptr; // the proxy and login fields may be missing (nullptr)
    QLineEdit* proxyPort = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
};

// Gives the fields their limits: display name 21 bytes of any characters; server address, proxy
// host and login name 255 bytes of the localised "characterSet_isprint"; password 31 bytes;
// proxy port an integer 0 to 65535 with the tool tip "Specify %@ for %@." of its range; each
// with the placeholder "Placeholder Max chars".
void attachHttpDestinationFormatters(const HttpDestinationFields& fields);

// Beeps, shows the warning alert with the localised message and gives the field the focus.
void refuseField(QLineEdit* field, const QString& alertMessage);
// refuseField when the field is enabled and empty; YES then.
bool refuseIfEmpty(QLineEdit* field, const QString& alertMessage);
