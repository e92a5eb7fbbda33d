#pragma once

#include <QtGlobal>

class QLineEdit;
class QString;

// The limits of a print-server destination's fields, in bytes of their text (the port: its value).
namespace HttpDestinationLimits {
inline constexpr quint32 kMaxDisplayNameBytes = 21;
inline constexpr quint32 kMaxAddressBytes = 255;
inline constexpr quint32 kMaxPasswordBytes = 31;
inline constexpr qint32 kMaxPort = 65535;
} // namespace HttpDestinationLimits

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
// The proxy port's integer formatter and tool tip alone.
void attachProxyPortFormatter(QLineEdit* field);

// Beeps, shows the warning alert with the localised message and gives the field the focus.
void refuseField(QLineEdit* field, const QString& alertMessage);
// refuseField when the field is enabled and empty; YES then.
bool refuseIfEmpty(QLineEdit* field, const QString& alertMessage);
