// The AEB files: Cuaderno 19 (domiciled receipts) and Cuaderno 58 (advances on commercial
// credits), fixed 162-character records in the DOS code page.
#include "treasury/remesa.h"

#include "core/bancos.h"
#include "core/series.h"
#include "core/textos.h"
#include "treasury/remesainterno.h"
#include "treasury/textobanco.h"

using namespace textobanco;
using namespace remesainterno;

namespace {

constexpr int kLongitud = 162;
// Importe and TotalCabe work on whole cents, so ten digits reach 99,999,999.99. The same width
// bounds each receipt and the total, because the total records give the sum no more room than a
// single receipt has.
constexpr int kDigitosImporte = 10;

// Day, month and two-digit year: 5 March 2024 gives 050324. An invalid QDate gives an empty text.
QString FechaAEB(const QDate &fecha) { return fecha.toString(QStringLiteral("ddMMyy")); }

// A receipt of Cuaderno 58 without account is collected at the debtor's address instead.
struct Domicilio {
    QString codigoPostal;
    QString poblacion;
};

} // namespace

// Works in two passes: the first looks up and checks every receipt, the second only writes. The
// result is assigned to contenido at the very end, so after a false return contenido is as the
// caller left it and error holds the first problem met.
bool ComponerFicheroAEB(bool cuaderno58, const DatosRemesa &datos,
                        const QList<ReciboRemesa> &recibos, OrigenRemesa &origen,
                        QByteArray &contenido, QString &error)
{
    QString nif;
    if (!ValidarDatos(datos, nif, error) || !ValidarRecibos(recibos, error))
        return false;

    // Both texts stay empty for Cuaderno 19, which is harmless because only the Cuaderno 58
    // branches below write them.
    QString provinciaOrdenante, localidadOrdenante;
    if (cuaderno58 && !LocalidadOrdenante(datos.codigoProvincia, datos.cpPoblacion,
                                          provinciaOrdenante, localidadOrdenante, error))
        return false;

    QList<ReciboPreparado> preparados;
    // Runs parallel to preparados: position i of both lists is the same receipt, so the two
    // appends at the end of the loop must stay together. An empty optional means the receipt is
    // collected through its account.
    QList<std::optional<Domicilio>> domicilios;
    qint64 total = 0;
    for (int i = 0; i < recibos.size(); ++i) {
        ReciboPreparado preparado;
        if (!PrepararRecibo(i, recibos[i], origen, kDigitosImporte, preparado, error))
            return false;
        std::optional<Domicilio> domicilio;
        const QString cuenta = Digitos(CCCDeIBAN(preparado.ccc));
        // Blanks are removed from a copy, so an account field holding only spaces counts as
        // missing while preparado.ccc keeps its spaced form for the checks that follow.
        if (QString(preparado.ccc).remove(u' ').isEmpty()) {
            // The address comes from the linked invoice, so a receipt without one is refused even
            // in Cuaderno 58. Cuaderno 19 has no such alternative at all.
            if (!cuaderno58 || !preparado.factura) {
                error = MensajeSinCuenta(preparado);
                return false;
            }
            Domicilio d;
            if (!DomicilioLibrado(preparado.factura->ciudadF, d.codigoPostal, d.poblacion)) {
                error =
                    QStringLiteral("La factura nº %1 carece de un domicilio de pago válido. Debe "
                                   "tener IBAN/BIC o, en su defecto, dirección, código postal y "
                                   "población.")
                        .arg(NumeroConSerie(preparado.factura->numero));
                return false;
            }
            domicilio = d;
        } else if (cuenta.size() != 20 || !preparado.ccc.startsWith(QStringLiteral("ES"))) {
            // Only a Spanish account in its spaced form gives the 20 digits these formats hold.
            error = QStringLiteral("El IBAN \"%1\" %2 no es una cuenta española válida.")
                        .arg(preparado.ccc,
                             preparado.factura
                                 ? QStringLiteral("de la factura %1")
                                       .arg(NumeroConSerie(preparado.factura->numero))
                                 : QStringLiteral("del cliente \"%1\"").arg(recibos[i].nombre));
            return false;
        } else if (!IBANCorrecto(preparado.ccc)) {
            // Wrong CCC control digits make the bank refuse the whole file; wrong IBAN check
            // digits over a right-looking CCC say the account itself is in doubt, and a doubtful
            // account is never debited. Both are refused here, before writing.
            error = MensajeIBANErroneo(preparado);
            return false;
        }
        // Summing integer cents keeps the total exactly equal to the sum of the written amounts,
        // with no rounding.
        total += preparado.centimos;
        preparados.append(preparado);
        domicilios.append(domicilio);
    }
    // Receipts that fit one by one may not fit together: two of 60,000,000.00 make 12,000,000,000
    // cents, which is eleven digits.
    if (!TotalCabe(total, kDigitosImporte, error))
        return false;

    const QChar x = cuaderno58 ? u'7' : u'8';
    // Appends the notebook's digit and a zero to the record type: "51" becomes 5180 for Cuaderno
    // 19 and 5170 for Cuaderno 58.
    const auto codigo = [x](const char *dos) { return QString::fromLatin1(dos) + x + u'0'; };
    // Nine places of tax id and the suffix share the 12-place field that every record repeats
    // after its code.
    const QString presentador = RellenarCeros(nif, 9) + datos.sufijo;
    const QString fecha = FechaAEB(datos.fecha);
    const QString cuentaEmpresa = Digitos(CCCDeIBAN(datos.iban));

    QString fichero;
    fichero += Registro(kLongitud)
                   .texto(codigo("51"), 4)
                   .texto(presentador, 12)
                   .texto(fecha, 6)
                   .blancos(6)
                   .texto(MayusculasOEM(datos.presentador), 40)
                   .blancos(20)
                   .texto(cuentaEmpresa.left(4), 4)
                   .texto(cuentaEmpresa.mid(4, 4), 4)
                   .terminar();
    // Kept in a variable instead of one chain because its tail depends on the notebook. The second
    // date is the charge date of the whole file in Cuaderno 19; Cuaderno 58 leaves it blank, as
    // each receipt there carries its own due date.
    Registro ordenante(kLongitud);
    ordenante.texto(codigo("53"), 4)
        .texto(presentador, 12)
        .texto(fecha, 6)
        .texto(cuaderno58 ? QString() : fecha, 6)
        .texto(MayusculasOEM(datos.ordenante), 40)
        .texto(cuentaEmpresa, 20)
        .blancos(8)
        .texto(cuaderno58 ? QStringLiteral("06") : QStringLiteral("01"), 2);
    // The fields so far take 98 places, so 52 blanks make the province start at place 151.
    // Changing any width above moves it.
    if (cuaderno58)
        ordenante.blancos(52).texto(provinciaOrdenante + QStringLiteral("0000000"), 9);
    fichero += ordenante.terminar();

    // Address records are extra lines that the closing records must count, although they are not
    // receipts.
    qint64 direcciones = 0;
    QString importe;
    for (int i = 0; i < preparados.size(); ++i) {
        const ReciboPreparado &p = preparados[i];
        const ReciboRemesa &r = *p.recibo;
        // Twenty zeros stand in the account field when the debtor's address is used; the address
        // itself follows in the next record.
        const QString cuenta = domicilios[i] ? QString(20, u'0') : Digitos(CCCDeIBAN(p.ccc));
        Importe(p.centimos, kDigitosImporte, importe);
        Registro individual(kLongitud);
        individual.texto(codigo("56"), 4)
            .texto(presentador, 12)
            .numero(p.cliente.codigo, 12)
            .texto(MayusculasOEM(r.nombre), 40)
            .texto(cuenta, 20)
            .numero(importe, kDigitosImporte)
            .blancos(6)
            .numero(p.cliente.codigo, 10)
            .texto(MayusculasOEM(r.concepto), 40);
        if (cuaderno58)
            individual.texto(FechaAEB(r.vencimiento), 6);
        fichero += individual.terminar();

        // Must come straight after the individual record it completes. Reading p.factura needs no
        // check here, since the first pass stores an address only for a receipt that has an
        // invoice.
        if (domicilios[i]) {
            ++direcciones;
            fichero += Registro(kLongitud)
                           .texto(QStringLiteral("5676"), 4)
                           .texto(presentador, 12)
                           .numero(p.cliente.codigo, 12)
                           .texto(MayusculasOEM(p.factura->direccionF), 40)
                           .texto(MayusculasOEM(domicilios[i]->poblacion), 35)
                           .texto(domicilios[i]->codigoPostal, 5)
                           .texto(MayusculasOEM(localidadOrdenante), 38)
                           .texto(provinciaOrdenante, 2)
                           .texto(FechaAEB(p.factura->fecha), 6)
                           .terminar();
        }
    }

    const qint64 n = preparados.size();
    // The loop left the last receipt's amount in importe, so it is filled again before the two
    // closing records use it.
    Importe(total, kDigitosImporte, importe);
    // The record count covers the 53 record, the receipts, their address records and this one.
    // Three receipts, one of them by address, give 3 + 2 + 1 = 6.
    fichero += Registro(kLongitud)
                   .texto(codigo("58"), 4)
                   .texto(presentador, 12)
                   .blancos(72)
                   .numero(importe, kDigitosImporte)
                   .blancos(6)
                   .numero(QString::number(n), 10)
                   .numero(QString::number(n + 2 + direcciones), 10)
                   .terminar();
    // Adds the 51 record and itself to the count: 8 in the same example. The amount equals that of
    // the previous record because the file holds a single ordering party, hence the "0001".
    fichero += Registro(kLongitud)
                   .texto(codigo("59"), 4)
                   .texto(presentador, 12)
                   .blancos(52)
                   .texto(QStringLiteral("0001"), 4)
                   .blancos(16)
                   .numero(importe, kDigitosImporte)
                   .blancos(6)
                   .numero(QString::number(n), 10)
                   .numero(QString::number(n + 4 + direcciones), 10)
                   .terminar();

    contenido = CodificarAEB(fichero);
    return true;
}

// The && stops before GuardarFichero when composing fails, so a refused remittance never reaches
// the disk; error comes from whichever step failed.
bool EscribirFicheroAEB(bool cuaderno58, const DatosRemesa &datos,
                        const QList<ReciboRemesa> &recibos, OrigenRemesa &origen, QString &error)
{
    QByteArray contenido;
    return ComponerFicheroAEB(cuaderno58, datos, recibos, origen, contenido, error) &&
           GuardarFichero(datos.fichero, contenido, error);
}
