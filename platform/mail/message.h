// E-mail messages as the outbox keeps them: one standard MIME file (RFC 5322 with MIME) per
// message, UTF-8 throughout.
//
// A message has a sender, its recipients, a subject, a body as plain text and, when formatted,
// as HTML too (sent as two alternatives of one multipart/alternative part), and attachments.
// Headers are written in 7-bit: a subject or attachment name with letters outside ASCII ("nº",
// accents) is encoded (RFC 2047 encoded words; attachment names also RFC 2231), so every reader
// shows it. Every part is base64, lines end in CR LF.
//
// What comes from a record or a user never changes the message's structure: an address is one
// addr-spec (no blanks, no control characters, no brackets, commas or semicolons), and a subject
// has its line breaks and control characters made blanks before it is written.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mail {

struct Attachment {
    QString name; // file name shown to the recipient, no folder
    QByteArray data;
    QByteArray mimeType; // empty: from the name's extension, else application/octet-stream
};

struct Message {
    QString from; // the sender's address
    QString fromName; // optional display name
    QStringList to; // addresses
    QString subject;
    QString text; // the plain alternative
    QString html; // the HTML alternative; empty: the body is plain text only
    QList<Attachment> attachments;
    QDateTime date; // invalid: now, when written
    QByteArray messageId; // without angle brackets; empty: made when written
};

// True when the text is one address: local part "@" domain, each made of printable ASCII
// without blanks, quotes, brackets, commas, semicolons or backslashes, the domain with a dot or
// a bracketed literal left out (plain host names such as "localhost" are accepted).
bool isAddress(const QString &address);

// Splits recipients separated by ";" (the suite writes "; "), trimming each and dropping empty
// items. False, with a Spanish `error` naming the item, when an item is not one address.
bool parseRecipients(const QString &list, QStringList *addresses, QString *error = nullptr);

// The recipients as the suite shows them: joined by "; ".
QString joinRecipients(const QStringList &addresses);

// The subject as it can stand in a header: CR, LF, tabs and other control characters become
// blanks, blanks at both ends go.
QString headerText(const QString &subject);

// The MIME text of the message (CR LF line ends). Throws nothing; an address that is not one
// (isAddress) is left out of the headers, so a caller checks addresses first.
QByteArray toMime(const Message &message);

// Reads a MIME text back: headers decoded, the first text/plain and text/html parts as the two
// alternatives, every part with a file name as an attachment. Empty, with a Spanish `error`,
// when the bytes are not a message (no header block).
std::optional<Message> fromMime(QByteArrayView mime, QString *error = nullptr);

// The MIME type for a file name's extension (pdf, htm/html, txt, csv, xml, jpg, png, zip).
QByteArray mimeTypeFor(const QString &fileName);

} // namespace mail
