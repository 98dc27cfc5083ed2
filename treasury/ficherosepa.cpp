// The SEPA direct-debit file, Cuaderno 19.14 (core scheme), fixed 600-character records.
#include "treasury/remesa.h"

#include "core/reloj.h"
#include "core/bancos.h"
#include "core/series.h"
#include "core/textos.h"
#include "treasury/remesainterno.h"
#include "treasury/textobanco.h"

using namespace textobanco;
using namespace remesainterno;

namespace {

constexpr int kLongitud = 600;
// In cents, eleven digits hold up to 999,999,999.99 for one receipt. The total has its own wider
// limit, so the two must not be swapped in the checks or in Importe.
constexpr int kDigitosRecibo = 11;
constexpr int kDigitosTotal = 17;
const QString kVersion = QStringLiteral("19143");

// Year first with four digits, unlike the AEB files: 5 March 2024 gives 20240305.
QString FechaSEPA(const QDate &fecha) { return fecha.toString(QStringLiteral("yyyyMMdd")); }

} // namespace

// Follows the same plan as ComponerFicheroAEB: prepare and check everything, then write, and
// assign contenido last so that a false return leaves it untouched. There is no address
// alternative here: each receipt needs both an IBAN and a BIC.
bool ComponerFicheroSEPA(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos,
                         OrigenRemesa &origen, QByteArray &contenido, QString &error)
{
    QString nif;
    if (!ValidarDatos(datos, nif, error) || !ValidarRecibos(recibos, error))
        return false;

    // Every receipt is looked up and checked before a byte is written.
    QList<ReciboPreparado> preparados;
    qint64 total = 0;
    for (int i = 0; i < recibos.size(); ++i) {
        ReciboPreparado preparado;
        if (!PrepararRecibo(i, recibos[i], origen, kDigitosRecibo, preparado, error))
            return false;
        // One missing half is enough to refuse the receipt, and both cases share a message.
        // Testing for blanks first keeps an empty account from being reported as a wrong IBAN.
        if (QString(preparado.ccc).remove(u' ').isEmpty() || preparado.bic.isEmpty()) {
            error = MensajeSinCuenta(preparado);
            return false;
        }
        // The bank refuses the whole file for one wrong account: refused here, before writing.
        if (!IBANCorrecto(preparado.ccc)) {
            error = MensajeIBANErroneo(preparado);
            return false;
        }
        if (!BICCorrecto(preparado.bic)) {
            error = MensajeBICErroneo(preparado);
            return false;
        }
        total += preparado.centimos;
        preparados.append(preparado);
    }
    if (!TotalCabe(total, kDigitosTotal, error))
        return false;

    // The suffix goes between the part computed from the tax id and the tax id itself.
    // IdentificadorAcreedor receives only the tax id, so another suffix leaves that part
    // unchanged.
    const QString acreedor = QStringLiteral("ES") + IdentificadorAcreedor(nif) + datos.sufijo + nif;
    // Cut to the 35 places of its field. Its characters 4 to 11 are also written alone in the
    // header, so that field depends on how IdentificadorMensaje arranges its text.
    const QString mensaje = IdentificadorMensaje(nif).left(35);
    const QString fechaCobro = FechaSEPA(datos.fecha);
    const QString ibanEmpresa = QString(datos.iban).remove(u' ');
    const qint64 n = preparados.size();
    QString importe;

    QString fichero;
    // The last two fields need the IBAN in its spaced form: in "ES12 3456 7890 ..." positions 5
    // and 10 give 3456 and 7890. The stripped ibanEmpresa would give the wrong digits here.
    fichero += Registro(kLongitud)
                   .texto(QStringLiteral("01"), 2)
                   .texto(kVersion, 5)
                   .texto(QStringLiteral("001"), 3)
                   .texto(acreedor, 35)
                   .texto(TextoSEPA(datos.presentador), 70)
                   .texto(mensaje.mid(3, 8), 8)
                   .texto(mensaje, 35)
                   .texto(datos.iban.mid(5, 4), 4)
                   .texto(datos.iban.mid(10, 4), 4)
                   .terminar();
    fichero += Registro(kLongitud)
                   .texto(QStringLiteral("02"), 2)
                   .texto(kVersion, 5)
                   .texto(QStringLiteral("002"), 3)
                   .texto(acreedor, 35)
                   .texto(fechaCobro, 8)
                   .texto(TextoSEPA(datos.ordenante), 70)
                   .blancos(50)
                   .blancos(50)
                   .blancos(40)
                   .texto(QStringLiteral("ES"), 2)
                   .texto(ibanEmpresa, 34)
                   .terminar();

    // Decided once for the whole file from the first character of tidRecibos; anything but a
    // leading zero, an empty text included, gives a blank.
    const QString tipoIdentificacion =
        datos.tidRecibos.startsWith(u'0') ? QStringLiteral("0") : QStringLiteral(" ");
    for (const ReciboPreparado &p : preparados) {
        const ReciboRemesa &r = *p.recibo;
        // Six digits with leading zeros, so index 7 gives 000007. In the mandate below, the row
        // takes 6 characters and the time stamp 14, which leaves 15 of the field's 35 for the
        // customer code. The clock is read for each receipt, and the row tells apart those made
        // within the same second.
        const QString fila = QStringLiteral("%1").arg(p.indice, 6, 10, QChar(u'0'));
        QString referencia =
            QStringLiteral("LIN:") + fila + QStringLiteral(" CLI:") + p.cliente.codigo;
        if (p.factura)
            referencia += QStringLiteral(" FRA:") + NumeroConSerie(p.factura->numero);
        // One-off mandates: the reference is made unique by the moment and the row.
        const QString mandato =
            p.cliente.codigo + Ahora().toString(QStringLiteral("yyyyMMddhhmmss")) + fila;
        // A receipt with no linked invoice has no invoice date to offer, so its due date is used
        // as the signature date.
        const QString firma = p.factura ? FechaSEPA(p.factura->fecha) : FechaSEPA(r.vencimiento);
        Importe(p.centimos, kDigitosRecibo, importe);
        fichero += Registro(kLongitud)
                       .texto(QStringLiteral("03"), 2)
                       .texto(kVersion, 5)
                       .texto(QStringLiteral("003"), 3)
                       .texto(referencia, 35)
                       .texto(mandato, 35)
                       .texto(QStringLiteral("OOFF"), 4)
                       .blancos(4)
                       .numero(importe, kDigitosRecibo)
                       .texto(firma, 8)
                       .texto(p.bic, 11)
                       .texto(TextoSEPA(r.nombre), 70)
                       .blancos(50)
                       .blancos(50)
                       .blancos(40)
                       .texto(QStringLiteral("ES"), 2)
                       .texto(tipoIdentificacion, 1)
                       .blancos(36)
                       .blancos(35)
                       .texto(QStringLiteral("A"), 1)
                       .texto(QString(p.ccc).remove(u' '), 34)
                       .blancos(4)
                       .texto(TextoSEPA(r.concepto), 140)
                       .terminar();
    }

    // Reuses the variable that held each receipt's amount, now at the total's width. The literal
    // 17 in the three records below must stay equal to kDigitosTotal.
    Importe(total, kDigitosTotal, importe);
    // Counts the receipts, the 02 record and this one: three receipts give 5.
    fichero += Registro(kLongitud)
                   .texto(QStringLiteral("04"), 2)
                   .texto(acreedor, 35)
                   .texto(fechaCobro, 8)
                   .numero(importe, 17)
                   .numero(QString::number(n), 8)
                   .numero(QString::number(n + 2), 10)
                   .terminar();
    // One more record than the previous count, itself: 6 for three receipts. The amount repeats
    // because there is a single creditor with a single collection date.
    fichero += Registro(kLongitud)
                   .texto(QStringLiteral("05"), 2)
                   .texto(acreedor, 35)
                   .numero(importe, 17)
                   .numero(QString::number(n), 8)
                   .numero(QString::number(n + 3), 10)
                   .terminar();
    // Covers the whole file, adding the 01 header and this record: 8 for three receipts.
    fichero += Registro(kLongitud)
                   .texto(QStringLiteral("99"), 2)
                   .numero(importe, 17)
                   .numero(QString::number(n), 8)
                   .numero(QString::number(n + 5), 10)
                   .terminar();

    contenido = CodificarSEPA(fichero);
    return true;
}

// Saves only what was composed completely: when ComponerFicheroSEPA returns false, GuardarFichero
// is not called and error keeps its message.
bool EscribirFicheroSEPA(const DatosRemesa &datos, const QList<ReciboRemesa> &recibos,
                         OrigenRemesa &origen, QString &error)
{
    QByteArray contenido;
    return ComponerFicheroSEPA(datos, recibos, origen, contenido, error) &&
           GuardarFichero(datos.fichero, contenido, error);
}
