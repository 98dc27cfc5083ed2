// Readable Qt values in GoogleTest failure messages.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the Qt
// types' own namespace, here the global one.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << '[' << b.toHex(' ').toStdString() << ']';
}
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(Qt::ISODate).toStdString();
}
