// A listing's HTML page as a file: its lines in Windows-1252, each ended by CR LF.
//
// The page's head declares its charset as iso-8859-1, which browsers read as Windows-1252: the
// euro sign and the other letters of that code page are written as its bytes. A character outside
// it (a Greek letter, an emoji in a customer's name) is written as a numeric character reference,
// so nothing is lost whatever the page holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of the page's file.
QByteArray BytesPaginaHTML(const QStringList &lineas);

// Writes the page into the file through a temporary file beside it, renamed over the file only
// once complete: a failure leaves the file as it was (or absent) and throws EQuantoria with a
// Spanish message that names the file.
void GuardarPaginaHTML(const QString &fichero, const QStringList &lineas);
