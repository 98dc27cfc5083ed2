/*
 * Checks the data of a remittance and its receipts, resolves each receipt to a customer and an
 * account, and supplies the fixed-width fields and the file writing a bank format needs. Checks
 * that can refuse return false and, apart from DomicilioLibrado, leave a Spanish message in
 * `error`; results come back through reference parameters. PrepararRecibo settles one receipt in
 * order: amount, invoice, customer, account. Amounts must pass Importe or TotalCabe before
 * Registro lays them out, because Registro::numero cuts what is too long. Files are written whole
 * under a temporary name and then renamed over the final one.
 */
#include "treasury/remesa.h"

#include "core/bancos.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"
#include "treasury/remesainterno.h"
#include "treasury/textobanco.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace textobanco;

namespace {

// Digits and capital letters A-Z of a text, after upper-casing it.
QString DigitosYMayusculas(const QString &texto)
{
    // Upper-casing comes first so that small letters survive the filter: "b-12 345" gives
    // "B12345". The ranges are plain ASCII, so blanks, punctuation, accented letters and Ñ are
    // dropped.
    QString resultado;
    for (QChar c : texto.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            resultado.append(c);
    return resultado;
}

// The customer of a receipt. A single namesake is taken as it is; among several, only the one
// with the receipt's tax id, so that a receipt is never debited to the wrong namesake.
bool BuscarCliente(const ReciboRemesa &recibo, const QString &cif, OrigenRemesa &origen,
                   ClienteRemesa &cliente, QString &error)
{
    // The candidates share the fiscal name written on the receipt; `cliente` is filled only when
    // true is returned.
    const QList<ClienteRemesa> candidatos = origen.clientesPorNombreFiscal(recibo.nombre);
    if (candidatos.isEmpty()) {
        error = QStringLiteral("El nombre \"%1\" no aparece como nombre fiscal en ningún cliente.")
                    .arg(recibo.nombre);
        return false;
    }
    if (candidatos.size() == 1) {
        cliente = candidatos.front();
        return true;
    }
    // Both tax ids are compared in normalised form, so "B-123" matches "b123". An empty one must
    // not be searched for: it would match a namesake whose own tax id is blank.
    const QString buscado = DigitosYMayusculas(cif);
    QList<ClienteRemesa> conCif;
    if (!buscado.isEmpty())
        for (const ClienteRemesa &c : candidatos)
            if (DigitosYMayusculas(c.cif) == buscado)
                conCif.append(c);
    if (conCif.size() == 1) {
        cliente = conCif.front();
        return true;
    }
    // Three different failures, each with its own remedy: the receipt has no tax id, no namesake
    // has it, or several do. The count shown is of all namesakes in the first two cases and of
    // those sharing the tax id in the last.
    if (buscado.isEmpty())
        error =
            QStringLiteral("Hay %1 clientes con el nombre fiscal \"%2\" y el recibo no indica "
                           "el NIF que los distingue: no se sabe a cuál de ellos cargarlo.\r"
                           "Vuelva a elegir el cliente del recibo o distinga sus nombres fiscales.")
                .arg(candidatos.size())
                .arg(recibo.nombre);
    else if (conCif.isEmpty())
        error =
            QStringLiteral("Hay %1 clientes con el nombre fiscal \"%2\", pero ninguno con el NIF "
                           "\"%3\": no se sabe a cuál de ellos cargar el recibo.")
                .arg(candidatos.size())
                .arg(recibo.nombre, cif.trimmed());
    else
        error = QStringLiteral("Hay %1 clientes con el nombre fiscal \"%2\" y el NIF \"%3\": no se "
                               "sabe a cuál de ellos cargar el recibo.\r"
                               "Corrija las fichas repetidas antes de crear el fichero.")
                    .arg(conCif.size())
                    .arg(recibo.nombre, cif.trimmed());
    return false;
}

} // namespace

// Returns the two check digits alone, not the whole identifier. The remainder modulo 97 is carried
// along character by character, so the long number is never held in an int. "B12345678" is read as
// 11 12345678 followed by 14 28 0 0 for "ES00"; the remainder is 1 and the result "97".
QString IdentificadorAcreedor(const QString &nif)
{
    const QString texto = DigitosYMayusculas(nif) + QStringLiteral("ES00");
    int resto = 0;
    for (QChar c : texto) {
        // A letter counts as its two-digit number 10..35.
        const int valor = c.isDigit() ? c.unicode() - u'0' : c.unicode() - u'A' + 10;
        // A letter enters as two decimal digits, tens first: B is 11, so 1 and then 1. A digit
        // skips this step and enters once below.
        if (valor >= 10)
            resto = (resto * 10 + valor / 10) % 97;
        resto = (resto * 10 + valor % 10) % 97;
    }
    // The remainder runs from 0 to 96, so the result runs from 98 down to 2; the zero fill keeps
    // it at two characters, as in "02".
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QChar(u'0'));
}

// The time to the millisecond, 17 digits, is what tells two messages of the same company apart.
// With "PRE" and "00" that makes 22 characters before `nif`, which is appended as given: 31 in all
// for a nine-character one.
QString IdentificadorMensaje(const QString &nif)
{
    return QStringLiteral("PRE") + Ahora().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
           QStringLiteral("00") + nif;
}

// The province comes from `codigoProvincia` and the locality from `cpPoblacion`; the two are not
// compared. `provincia` is already overwritten when false is returned.
bool LocalidadOrdenante(const QString &codigoProvincia, const QString &cpPoblacion,
                        QString &provincia, QString &localidad, QString &error)
{
    provincia = codigoProvincia.left(2);
    const int numero = provincia.toInt();
    // Two digits from 01 to 52 are required. The digits test is needed besides the range, because
    // toInt also accepts a sign: "+5" would read as 5.
    if (provincia.size() != 2 || !SoloDigitos(provincia) || numero < 1 || numero > 52) {
        error = QStringLiteral(
            "Para la confección del fichero en el formato del folleto 58 es preciso un dato que se "
            "extrae del código postal de la empresa. Deberá editar la ficha de la misma y hacerlo "
            "constar al princio del campo 'CP y Población'");
        return false;
    }
    // Skips the leading digits, then the blanks: "28001 Madrid" leaves "Madrid". A text without a
    // postal code is taken whole, and one with nothing after the code is refused.
    qsizetype i = 0;
    while (i < cpPoblacion.size() && cpPoblacion[i].isDigit())
        ++i;
    while (i < cpPoblacion.size() && cpPoblacion[i] == u' ')
        ++i;
    localidad = cpPoblacion.mid(i).trimmed();
    if (localidad.isEmpty()) {
        error = QStringLiteral("Debe especificar la localidad del ordenante en la ficha de la "
                               "empresa, dentro del campo 'CP y Población'.");
        return false;
    }
    return true;
}

// Splits a city text such as "28001 Madrid" into "28001" and "Madrid". Exactly five leading digits
// are needed, so four or six are refused, as is a province outside 01 to 52 or a missing town.
// There is no message, and on false both outputs keep their old values.
bool DomicilioLibrado(const QString &ciudadF, QString &codigoPostal, QString &poblacion)
{
    qsizetype digitos = 0;
    while (digitos < ciudadF.size() && ciudadF[digitos] >= u'0' && ciudadF[digitos] <= u'9')
        ++digitos;
    if (digitos != 5)
        return false;
    const int provincia = ciudadF.left(2).toInt();
    if (provincia < 1 || provincia > 52)
        return false;
    const QString resto = ciudadF.mid(5).trimmed();
    if (resto.isEmpty())
        return false;
    codigoPostal = ciudadF.left(5);
    poblacion = resto;
    return true;
}

namespace remesainterno {

// Besides checking, it hands back the normalised tax id in `nif`, which is set even when a later
// check fails. The first failing check decides the message.
bool ValidarDatos(const DatosRemesa &datos, QString &nif, QString &error)
{
    nif = DigitosYMayusculas(datos.nif);
    if (nif.isEmpty() || nif.size() > 9) {
        error =
            QStringLiteral("El CIF de la empresa debe tener de 1 a 9 cifras o letras mayúsculas.");
        return false;
    }
    if (datos.sufijo.size() != 3 || !SoloDigitos(datos.sufijo)) {
        error = QStringLiteral("El sufijo debe tener tres cifras.");
        return false;
    }
    // Blanks do not count, so an IBAN written in groups of four passes. The length is tested
    // before IBANCorrecto so that an incomplete account gets a different message from a mistyped
    // one.
    if (Digitos(CCCDeIBAN(datos.iban)).size() != 20 ||
        QString(datos.iban).remove(u' ').size() != 24) {
        error = QStringLiteral(
            "El IBAN de la cuenta de cobro debe especificarse con sus 24 caracteres.");
        return false;
    }
    if (!IBANCorrecto(datos.iban)) {
        error = QStringLiteral("El IBAN de la cuenta de cobro es erróneo.");
        return false;
    }
    if (!datos.fecha.isValid()) {
        error = QStringLiteral("La fecha del fichero no es válida.");
        return false;
    }
    if (datos.fichero.isEmpty()) {
        error = QStringLiteral("Falta el nombre del fichero.");
        return false;
    }
    return true;
}

// Duplicates are found by the whole link, invoice number plus record number, so two instalments of
// one invoice are both accepted while the same instalment twice is not.
bool ValidarRecibos(const QList<ReciboRemesa> &recibos, QString &error)
{
    if (recibos.isEmpty()) {
        error = QStringLiteral("No hay recibos seleccionados: el fichero no tendría ningún cobro.");
        return false;
    }
    QSet<QString> plazos;
    for (const ReciboRemesa &recibo : recibos) {
        if (recibo.enlacePlazo.isEmpty())
            continue; // typed receipts are the user's own, even when alike
        if (plazos.contains(recibo.enlacePlazo)) {
            error = QStringLiteral("El plazo \"%1\" de la factura %2 está seleccionado dos veces.\r"
                                   "Elimine uno de ellos para no cobrarlo dos veces.")
                        .arg(recibo.concepto, NumeroConSerie(recibo.enlacePlazo.left(10)));
            return false;
        }
        plazos.insert(recibo.enlacePlazo);
    }
    return true;
}

// `preparado` keeps a pointer to `recibo`, not a copy: the caller's row must stay alive and in
// place for as long as the prepared receipt is used. On false it may be partly filled and must not
// be used.
bool PrepararRecibo(int indice, const ReciboRemesa &recibo, OrigenRemesa &origen,
                    int digitosImporte, ReciboPreparado &preparado, QString &error)
{
    preparado = ReciboPreparado();
    preparado.indice = indice;
    preparado.recibo = &recibo;

    // The amount fields hold only digits: a negative receipt would become a debit while the
    // totals subtracted it, so only positive amounts go to the bank.
    if (!LeerCentimos(recibo.importe, preparado.centimos)) {
        error = QStringLiteral("El importe \"%1\" del recibo de \"%2\" no es válido.")
                    .arg(recibo.importe, recibo.nombre);
        return false;
    }
    if (preparado.centimos <= 0) {
        error =
            QStringLiteral("El recibo de \"%1\" con el concepto \"%2\" tiene un importe de %3.\r"
                           "Sólo pueden presentarse al banco recibos de importe mayor que cero.")
                .arg(recibo.nombre, recibo.concepto, FormatoCentimos(preparado.centimos));
        return false;
    }
    // Only the fit matters here; the field text is thrown away. With ten digits the limit is
    // 9999999999 cents, and the message builds that same number from a string of nines.
    QString campo;
    if (!Importe(preparado.centimos, digitosImporte, campo)) {
        error =
            QStringLiteral("El importe del recibo de \"%1\" con el concepto \"%2\" (%3) no cabe "
                           "en el formato del fichero, que admite como máximo %4 por recibo.")
                .arg(recibo.nombre, recibo.concepto, FormatoCentimos(preparado.centimos),
                     FormatoCentimos(QString(digitosImporte, u'9').toLongLong()));
        return false;
    }

    // A linked receipt takes the tax id of its invoice, even if the row carries another; a typed
    // one has only its own.
    QString cif = recibo.cif;
    if (!recibo.enlacePlazo.isEmpty()) {
        const QString numero = recibo.enlacePlazo.left(10);
        preparado.factura = origen.factura(numero);
        if (!preparado.factura) {
            error =
                QStringLiteral("La factura %1 no está en el fichero.").arg(NumeroConSerie(numero));
            return false;
        }
        // SujetoDelRecibo names the invoice by this number, so it must not stay empty.
        if (preparado.factura->numero.isEmpty())
            preparado.factura->numero = numero;
        cif = preparado.factura->cif;
    }
    if (!BuscarCliente(recibo, cif, origen, preparado.cliente, error))
        return false;
    preparado.cliente.codigo = preparado.cliente.codigo.trimmed();

    // A linked receipt uses the account of its invoice with no fallback to the customer's. Blank
    // accounts are not refused here; they come out as empty strings for the caller to judge.
    if (preparado.factura) {
        preparado.ccc = preparado.factura->ccc.trimmed();
        preparado.bic = preparado.factura->bic.trimmed();
    } else {
        preparado.ccc = preparado.cliente.ccc.trimmed();
        preparado.bic = preparado.cliente.bic.trimmed();
    }
    return true;
}

// Names the record the account was taken from, invoice or customer, so the messages below point
// the user to the one to correct.
QString SujetoDelRecibo(const ReciboPreparado &preparado)
{
    if (preparado.factura)
        return QStringLiteral("La factura %1").arg(NumeroConSerie(preparado.factura->numero));
    return QStringLiteral("El cliente \"%1\"").arg(preparado.recibo->nombre);
}

QString MensajeSinCuenta(const ReciboPreparado &preparado)
{
    return SujetoDelRecibo(preparado) + QStringLiteral(" carece de IBAN/BIC.");
}

QString MensajeIBANErroneo(const ReciboPreparado &preparado)
{
    return SujetoDelRecibo(preparado) + QStringLiteral(" tiene un IBAN erróneo.");
}

QString MensajeBICErroneo(const ReciboPreparado &preparado)
{
    return SujetoDelRecibo(preparado) + QStringLiteral(" tiene un BIC erróneo.");
}

// Refuses an amount that is negative or has more digits than the field, instead of cutting it:
// 123456 cents do not fit in five digits. `campo` is untouched on false.
bool Importe(qint64 centimos, int ancho, QString &campo)
{
    const QString digitos = QString::number(centimos);
    if (centimos < 0 || digitos.size() > ancho)
        return false;
    campo = RellenarCeros(digitos, ancho);
    return true;
}

// A sum can outgrow its field though each receipt fits its own, hence this separate check with the
// width of the total.
bool TotalCabe(qint64 total, int ancho, QString &error)
{
    QString campo;
    if (Importe(total, ancho, campo))
        return true;
    error = QStringLiteral("El total de los recibos (%1) no cabe en el formato del fichero, que "
                           "admite como máximo %2.\rReparta los recibos en varios ficheros.")
                .arg(FormatoCentimos(total), FormatoCentimos(QString(ancho, u'9').toLongLong()));
    return false;
}

// An existing file at `ruta` stays intact until the rename, and a failure at either step leaves no
// temporary file. The two steps can also be called separately when work has to be done between
// them.
bool GuardarFichero(const QString &ruta, const QByteArray &contenido, QString &error)
{
    const QString temporal = NombreTemporal(ruta);
    if (!EscribirTemporal(ruta, temporal, contenido, error))
        return false;
    if (DarNombre(temporal, ruta, error))
        return true;
    QFile::remove(temporal);
    return false;
}

// The name extends `ruta`, so the temporary file lies in the same folder: rename cannot cross file
// systems. The random 32-bit number fills eight hexadecimal digits.
QString NombreTemporal(const QString &ruta)
{
    for (;;) {
        const QString nombre =
            ruta + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                 QChar(u'0'));
        if (!QFileInfo::exists(nombre))
            return nombre;
    }
}

// NewOnly makes the open fail if the name was taken after NombreTemporal looked, so no other file
// is overwritten. Messages give the final name, the one the user knows.
bool EscribirTemporal(const QString &ruta, const QString &temporal, const QByteArray &contenido,
                      QString &error)
{
    QFile fichero(temporal);
    if (!fichero.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = QStringLiteral("No se ha podido crear el fichero \"%1\".\r%2")
                    .arg(ruta, fichero.errorString());
        return false;
    }
    // The order matters: write fills Qt's buffer, flush passes it to the system and fsync waits
    // for the disk. Without this, a power cut after the rename could leave the final name on an
    // incomplete file.
    const bool escrito = fichero.write(contenido) == contenido.size() && fichero.flush() &&
                         ::fsync(fichero.handle()) == 0;
    // Taken before close, which clears the error text.
    const QString motivo = fichero.errorString();
    fichero.close();
    if (!escrito) {
        QFile::remove(temporal);
        error = QStringLiteral("No se ha podido escribir el fichero \"%1\".\r%2").arg(ruta, motivo);
        return false;
    }
    return true;
}

bool DarNombre(const QString &temporal, const QString &ruta, QString &error)
{
    // rename(2) replaces the old file in one step: a reader sees the old file or the new one.
    if (::rename(QFile::encodeName(temporal).constData(), QFile::encodeName(ruta).constData()) !=
        0) {
        // The temporary file is left in place on failure; removing it is up to the caller, as
        // GuardarFichero does.
        error = QStringLiteral("No se ha podido dar su nombre al fichero \"%1\".\r%2")
                    .arg(ruta, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Syncing the folder makes the new name itself last through a power cut. The rename is already
    // done by now, so a failure here is not reported.
    const int carpeta = ::open(QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY);
    if (carpeta >= 0) {
        ::fsync(carpeta);
        ::close(carpeta);
    }
    return true;
}

// Each call appends at the end and returns the same record, so the order of the chained calls is
// the order of the fields.
Registro &Registro::texto(const QString &valor, int ancho)
{
    texto_ += AjustarAncho(valor, ancho);
    return *this;
}

// Keeps the rightmost digits when there are too many: "12345" in a width of 3 becomes "345"
// without any error. Amounts therefore need their fit checked beforehand.
Registro &Registro::numero(const QString &digitos, int ancho)
{
    texto_ += RellenarCeros(digitos, ancho).right(ancho);
    return *this;
}

Registro &Registro::blancos(int ancho)
{
    texto_ += QString(ancho, u' ');
    return *this;
}

// The line end is added after fitting the text to `longitud_`, so it does not count in the
// record's length. The stored text is not changed.
QString Registro::terminar() const
{
    return AjustarAncho(texto_, longitud_) + QStringLiteral("\r\n");
}

} // namespace remesainterno
