#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The switches that make the simulator misbehave on purpose. They come from "--set KEY=VALUE"
// options and from the file "scenario" in the store folder (lines of KEY=VALUE, "#" comments),
// which is read again at every request so that a test can change it between requests; the
// file's values win. A key may be given for one command as "<COMMAND>.<key>".
//
// Keys: "result" (Y_RESULT), "isstart" (Y_ISSTART), "printers" (names separated by ","),
// "status" (HTTP status), "delay-ms" (before replying), "pieces" and "pause-ms" (reply sent in
// that many pieces with pauses between), "garbage" (a reply that is no HTTP), "content-length"
// (0: no "Content-Length", the reply ends when the connection closes), "close-on-accept",
// "drop-after-request-bytes", "drop-after-reply-bytes", "stall-after-request-bytes" (stop
// reading the request after that many bytes and never answer), "stall-for-ms" (with the former:
// go on reading after that long instead), "heads-only" (1: keep only each request's head, not
// its body) and "count-document" (1: count and checksum an FQ_IMAGE's document bytes instead of
// storing them; the job's "document.sum" holds "<bytes> <crc32 in hex>" once the job has ended).
// The web-service side adds the keys of SoapConnection, with the operation name as the command.
//
// A key the simulator does not know (after its "<COMMAND>." part) is refused: setDefault answers
// false; while the file holds one, no switch applies and every request is answered with status
// 500 naming the key, so that a misspelt switch fails its test.
class Scenario {
public:
    bool setDefault(const QString& key, const QString& value);
    void reload(const QString& path);
    static bool isKnownKey(const QString& key);

    // The first unknown key of the file, in key order; empty when every key is known.
    const QString& unknownKey() const { return m_unknownKey; }
    // With an unknown key: one line on stderr and the reply body that names the key; else empty.
    QByteArray refuseUnknownKey() const;

    QString value(const QString& command, const QString& key, const QString& fallback = QString()) const;
    int intValue(const QString& command, const QString& key, int fallback) const;

private:
    QHash<QString, QString> m_defaults;
    QHash<QString, QString> m_file;
    QString m_unknownKey;
};
