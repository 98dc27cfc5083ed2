// A record of the agency read through its layout: each field at its position and width, decoded
// by its kind, and compared with what the test expects of it (every field not named: blanks or
// zero).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pruebas {

// 'T' text (blank-padded), 'C' count (digits), 'I' amount in cents ("N" first when negative),
// 'F' fixed text (always given).
struct CampoDisposicion {
    int posicion, ancho;
    const char *nombre;
    char clase;
};
using Disposicion = std::vector<CampoDisposicion>;

// Whole cents of an amount in euros: to six decimals of a cent, then to the cent, half away from
// zero each time.
inline qint64 Centimos(double euros)
{
    const double seis = std::round(euros * 100 * 1e6) / 1e6;
    return qint64(std::round(seis));
}

// A fraction of whole cents, half away from zero.
inline qint64 Porciento(qint64 centimos, int porcentaje)
{
    const qint64 p = centimos * porcentaje;
    return (p + (p >= 0 ? 50 : -50)) / 100;
}

// The layout covers the record from position 1 to its length, field after field.
inline void ComprobarDisposicion(const Disposicion &d, int longitud)
{
    int siguiente = 1;
    for (const CampoDisposicion &c : d) {
        EXPECT_EQ(c.posicion, siguiente) << c.nombre;
        siguiente = c.posicion + c.ancho;
    }
    EXPECT_EQ(siguiente - 1, longitud);
}

inline qint64 LeerImporte(const QString &campo, bool *bien)
{
    QString cifras = campo;
    bool negativo = false;
    if (cifras.startsWith(QLatin1Char('N'))) {
        negativo = true;
        cifras = cifras.mid(1);
    }
    const qint64 v = cifras.toLongLong(bien);
    return negativo ? -v : v;
}

// Every field of the record (`longitud` characters, then CR LF) decoded and compared: amounts and
// counts with the qint64 given (0 when not named), texts with the text given blank-padded to
// their width (blanks when not named).
inline void ComprobarRegistro(const QByteArray &registro, const Disposicion &d, int longitud,
                              const QMap<QString, QVariant> &esperado)
{
    ASSERT_EQ(registro.size(), longitud + 2);
    EXPECT_EQ(registro.right(2), QByteArray("\r\n"));
    const QString texto = QString::fromLatin1(registro);
    for (const CampoDisposicion &c : d) {
        const QString nombre = QString::fromLatin1(c.nombre);
        const QString campo = texto.mid(c.posicion - 1, c.ancho);
        SCOPED_TRACE(nombre.toStdString() + " = '" + campo.toStdString() + "'");
        const QVariant e = esperado.value(nombre);
        switch (c.clase) {
        case 'I':
        case 'C': {
            bool bien = false;
            const qint64 v = LeerImporte(campo, &bien);
            EXPECT_TRUE(bien);
            if (c.clase == 'C') {
                EXPECT_FALSE(campo.startsWith(QLatin1Char('N')));
            }
            EXPECT_EQ(v, e.isValid() ? e.toLongLong() : 0);
            break;
        }
        case 'F':
            EXPECT_TRUE(e.isValid());
            EXPECT_EQ(campo, e.toString());
            break;
        default:
            EXPECT_EQ(campo, e.toString().leftJustified(c.ancho, QLatin1Char(' '), true));
        }
    }
    for (auto i = esperado.begin(); i != esperado.end(); ++i) {
        bool existe = false;
        for (const CampoDisposicion &c : d)
            existe = existe || i.key() == QLatin1String(c.nombre);
        EXPECT_TRUE(existe) << i.key().toStdString();
    }
}

} // namespace pruebas
