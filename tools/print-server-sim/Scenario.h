#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The switches that make the simulator misbehave on purpose. They come from "--set KEY=VALUE"
// options and from the file "scenario" in the store folder (lines of KEY=VALUE, "#" comments),
// which is read again at every request so that a test can change it between requests; the
// file's values win. Any key may be given for one command as "<COMMAND>.<key>": for that
// command's requests it wins over the plain key, and other commands do not see it.
//
// Reply keys (the CGI side reads them once the request is read): "result" (Y_RESULT), "isstart"
// (Y_ISSTART), "printers" (names separated by ","), "printer-bytes" (names separated by ",",
// each given percent-encoded and sent as those bytes, in whatever encoding; wins over "printers"),
// "no-final-line-end" (1: the reply's last line goes without its line end), "status" (HTTP
// status), "delay-ms" (before replying), "pieces" and "pause-ms" (reply sent in that many pieces with pauses between),
// "trickle-ms" (the reply's head at once, then its body one byte every that many milliseconds;
// wins over "pieces" and "pause-ms"), "garbage" (a reply that is no HTTP), "content-length" (0:
// no "Content-Length", the reply ends when the connection closes), "drop-after-reply-bytes",
// "bad-head" (1: a status line without its code, "HTTP/1.0 OK"; 2: the header line
// "Content-Type text/plain", without its ":"; 3: "Content-Length: <length>x", sent even with
// "content-length" 0; the connection closes after such a reply; other values: a sound head) and
// "reset" (1: once the request is read whole, the connection is reset, RST, without any reply).
//
// Request keys, which act while the request is read; byte counts run from the request's first
// byte, head included: "close-on-accept" (1: the connection is closed as it is accepted, before
// any byte is read; given for a command instead: the request is read and stored through the
// name of its command, then the connection is closed without a reply, which the client sees as
// its end or, with more of its request unsent or unread, as a reset), "drop-after-request-bytes"
// (the connection is dropped after that many bytes, which are stored), "stall-after-request-bytes"
// (stop reading the request once that many bytes are read and never answer), "stall-for-ms" (with
// the former: go on reading after that long and answer as usual, wherever the stall point falls),
// "heads-only" (1: keep only each request's head, not its body) and "count-document" (1: count and
// checksum an FQ_IMAGE's document bytes instead of storing them; the job's "document.sum" holds
// "<bytes> <crc32 in hex>" once the job has ended). While a request key is given for some command,
// the simulator holds each request's first bytes until its command is known (the first
// "X_COMMAND" value, see CgiRequest::peekCommand) and then reads them as usual, so that each
// request key acts at its byte as given. The plain "close-on-accept" acts on every connection.
//
// The command log lists the requests that were answered: not those dropped, closed, reset or
// stalled for good. The web-service side adds the keys of SoapConnection, with the operation name
// as the command.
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
    // Whether the key is given for some command ("<COMMAND>.<key>").
    bool hasCommandForm(const QString& key) const;

private:
    QHash<QString, QString> m_defaults;
    QHash<QString, QString> m_file;
    QString m_unknownKey;
};
