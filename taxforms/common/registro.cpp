/*
 * Builds one fixed-width record in memory and saves finished bytes to disk. The W methods append
 * to texto_ in call order, so the caller's sequence is the record's layout, and Casilla must be
 * called before the field it is to name. A refused number or date still gets its zeros, which
 * keeps the width, while error_ makes Bytes return nothing. GrabarFicheroAEAT stands apart from
 * the class and takes bytes gathered from one or more records.
 */
#include "taxforms/common/registro.h"

#include "core/basico.h"
#include "core/mensajes.h"

#include <QSaveFile>

#include <cmath>

void TRegistroAEAT::Fallo(const QString &motivo)
{
    // The first refusal stays; later ones do not replace it.
    if (error_.isEmpty())
        error_ = casilla_.isEmpty() ? motivo : QStringLiteral("%1: %2").arg(casilla_, motivo);
}

void TRegistroAEAT::Poner(const QString &campo)
{
    for (QChar c : campo)
        if (c.unicode() > 0xFF || c.unicode() < 0x20) {
            Fallo(QStringLiteral("el carácter \"%1\" no se admite en el fichero de la Agencia "
                                 "Tributaria")
                      .arg(c));
            break;
        }
    texto_ += campo;
}

void TRegistroAEAT::WNum(int enteros, int decimales, double valor)
{
    const int ancho = enteros + decimales;
    double escalado = valor * std::pow(10.0, decimales);
    // Tested before the conversion: 9.0e18 lies just under the qint64 limit, and a NaN or a larger
    // double could not be converted.
    if (!std::isfinite(escalado) || std::fabs(escalado) >= 9.0e18) {
        Fallo(QStringLiteral("el valor no cabe en sus %1 posiciones").arg(ancho));
        texto_ += QString(ancho, QLatin1Char('0'));
        return;
    }
    const qint64 v = RedondearEntero(escalado);
    const QString cifras = QString::number(v < 0 ? -v : v);
    // The "N" takes one of the places: -12.5 in 4 + 2 positions gives the digits 1250, five places
    // for them and "N01250".
    const int sitio = v < 0 ? ancho - 1 : ancho;
    if (cifras.size() > sitio) {
        Fallo(QStringLiteral("el valor %1 no cabe en sus %2 posiciones")
                  .arg(FormatoNumero(decimales == 2 ? moEuros : moNinguna, valor))
                  .arg(ancho));
        texto_ += QString(ancho, QLatin1Char('0'));
        return;
    }
    texto_ += (v < 0 ? QStringLiteral("N") : QString()) + RellenarCeros(cifras, sitio);
}

void TRegistroAEAT::WMonS(int ancho, double valor)
{
    texto_ += valor < 0 ? QLatin1Char('N') : QLatin1Char(' ');
    WNum(ancho - 3, 2, std::fabs(valor));
}

void TRegistroAEAT::WMonSinSigno(int ancho, double valor)
{
    // The sign is judged after rounding to cents, so -0.004 counts as zero and is accepted.
    if (RedondearEntero(valor * 100) < 0) {
        Fallo(QStringLiteral("el importe %1 es negativo y su campo no admite signo")
                  .arg(FormatoNumero(moEuros, valor)));
        texto_ += QString(ancho, QLatin1Char('0'));
        return;
    }
    WNum(ancho - 2, 2, valor);
}

void TRegistroAEAT::WStr(const QString &texto, int ancho)
{
    Poner(RellenarBlancos(texto.left(ancho), ancho));
}

void TRegistroAEAT::WCif(const QString &texto)
{
    QString t = texto.left(9);
    // "1234567" becomes "001234567"; a text that begins with a letter is padded with blanks on the
    // right instead.
    if (!t.isEmpty() && t.size() < 9 && t.at(0).isDigit())
        t = RellenarCeros(t, 9);
    Poner(RellenarBlancos(t, 9));
}

void TRegistroAEAT::WFecha(const QDate &fecha)
{
    if (!fecha.isValid()) {
        Fallo(QStringLiteral("la fecha no es válida"));
        texto_ += QString(8, QLatin1Char('0'));
        return;
    }
    texto_ += fecha.toString(QStringLiteral("yyyyMMdd"));
}

void TRegistroAEAT::Literal(const QString &texto) { texto_ += texto; }

QByteArray TRegistroAEAT::Bytes() const
{
    if (!Valido())
        return {};
    return texto_.toLatin1();
}

bool GrabarFicheroAEAT(const QString &ruta, const QByteArray &bytes, QString *error)
{
    QSaveFile f(ruta);
    // The chain stops at the first failure, so a short write does not reach commit and the target
    // is not replaced.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

void MostrarErrorExportacion(const QString &motivo)
{
    MostrarError(
        QStringLiteral("Se ha producido el siguiente error mientras se exportaba:\r\r\"%1\""
                       "\r\rEl archivo con los datos no se ha creado.")
            .arg(motivo));
}
