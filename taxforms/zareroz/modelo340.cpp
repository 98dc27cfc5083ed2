/*
 * Reads the activity's register books and builds the records of the return for one period.
 * Escribir340 runs an Escritor over the chosen books; each accepted record is appended to a common
 * body and added to the counters in TResumen340. The declarant's record is made last, because it
 * needs those counters, but is put in front of the body. Money is held in whole cents between
 * reading and writing. Any failure inside the run travels as an exception and ends as an error
 * text, with no partial output handed to the caller.
 */
#include "taxforms/zareroz/modelo340.h"

#include "core/basico.h"
#include "core/series.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "taxforms/common/comun.h"
#include "treasury/amortizacion.h"

#include <stdexcept>

namespace {

// A failure of the run, in the words of the error box.
struct Fallo340 : std::runtime_error {
    // Keeps the message as a QString too, so Escribir340 can hand it over without converting it
    // back from the bytes of what().
    explicit Fallo340(const QString &m) : std::runtime_error(m.toStdString()), texto(m) {}
    QString texto;
};

// An amount in a row not flagged as euro is converted first and rounded afterwards, so the
// rounding falls on euro cents.
double Euros(bool euro, double valor)
{
    return euro ? RedondearImporte(moEuros, valor)
                : RedondearImporte(moEuros, ConvertirMoneda(false, true, valor));
}

// The rounding is needed because binary products fall just short: 1.15 * 100 comes out slightly
// under 115 and plain truncation would lose a cent.
qint64 Centimos(double euros) { return RedondearEntero(euros * 100); }
double Importe(qint64 centimos) { return double(centimos) / 100.0; }
// Works from the base already in cents, so the quota agrees with the base written beside it: 12345
// at 21 is 25.9245, rounded to 25.92 and returned as 2592.
qint64 CuotaCentimos(qint64 base, double tipo)
{
    return tipo == 0 ? 0 : Centimos(RedondearImporte(moEuros, Importe(base) * tipo / 100));
}

// Two leading capitals A-Z are taken as a country prefix: "FR123" is foreign, "B12345678" is not.
// Lower-case letters do not count, and texts shorter than two characters are not foreign.
bool Extranjero(const QString &nif)
{
    auto letra = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    return nif.size() >= 2 && letra(nif.at(0)) && letra(nif.at(1));
}

// The index is a TLibro340 value and is not checked. Issued invoices and tickets share a letter in
// both tables.
QString Letra(int libro, bool igic)
{
    static const char *iva[] = {"E", "R", "E", "I"};
    static const char *canarias[] = {"F", "S", "F", "J"};
    return QString::fromLatin1((igic ? canarias : iva)[libro]);
}

// The common head of a book's record (positions 1-98).
void Cabecera(TRegistroAEAT &r, const TDatos340 &d, const QString &nif, const QString &nombre,
              bool tique)
{
    r.Literal(QStringLiteral("2340"));
    r.WNum(4, 0, d.Ano);
    r.Casilla(QStringLiteral("NIF del declarante"));
    r.WCif(d.Cif);
    // A foreign number leaves the NIF field blank and goes further on instead: its first two
    // letters as country, the literal "4", and the whole number in the 17-character field. A
    // ticket has neither number nor name and takes the domestic "1".
    const bool fuera = !tique && Extranjero(nif);
    r.Casilla(QStringLiteral("NIF"));
    if (tique || fuera)
        r.WStr(QString(), 9);
    else
        r.WCif(nif);
    r.WStr(QString(), 9);
    r.Casilla(QStringLiteral("Nombre"));
    r.WStr(tique ? QString() : TextoRazonSocial(nombre), 40);
    r.WStr(fuera ? nif.left(2) : QString(), 2);
    r.Literal(fuera ? QStringLiteral("4") : QStringLiteral("1"));
    r.WStr(fuera ? nif : QString(), 17);
    r.WStr(QString(), 3);
}

// Holds references to the caller's data, counters and output, so it must not outlive them. Records
// come out in the order in which Libro and Bienes are called.
class Escritor {
public:
    Escritor(const TDatos340 &d, TResumen340 &res, QByteArray &salida)
            : d_(d), res_(res), salida_(salida)
    {
        // The range is half open: fin_ is the first day after the period, hence the comparison
        // with >= in Libro.
        FechasPeriodo340(d.Ano, d.Periodo, &inicio_, &fin_);
    }

    // Walks one book through the period and writes one record for each of the three VAT groups
    // with a nonzero base.
    void Libro(int libro)
    {
        static const char *tablas[] = {"INGRESO", "GASTOS", "MOSTRAD"};
        db::Table t;
        // The activity number is part of the file name, as in INGRESO1.DBF. Opening by the FECHA
        // index is essential: both the initial search and the early stop of the loop depend on
        // date order.
        t.open(d_.Carpeta, QString::fromLatin1(tablas[libro]) + d_.Actividad + ".DBF",
               QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
        const bool tique = libro == lbTiques;
        const bool gasto = libro == lbRecibidas;
        db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
        db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
        db::Field &euro = t.fieldByName(QStringLiteral("EURO"));
        // Fields that a book does not use stay null and are not looked up in its table. The code
        // below tests the pointer or the book before reading them.
        db::Field *bases[3], *ivas[3], *res[3] = {};
        for (int i = 0; i < 3; ++i) {
            bases[i] = &t.fieldByName(QStringLiteral("BASE%1").arg(i + 1));
            ivas[i] = &t.fieldByName(QStringLiteral("IVA%1").arg(i + 1));
            if (!tique)
                res[i] = &t.fieldByName(QStringLiteral("RE%1").arg(i + 1));
        }
        db::Field *cif = tique ? nullptr : &t.fieldByName(QStringLiteral("CIF"));
        db::Field *nombre = tique ? nullptr : &t.fieldByName(QStringLiteral("NOMBREF"));
        db::Field *opera = tique ? nullptr : &t.fieldByName(QStringLiteral("FECHAOPERA"));
        db::Field *deducible = gasto ? &t.fieldByName(QStringLiteral("DEDUCIBLE")) : nullptr;
        db::Field *epigrafe = gasto ? &t.fieldByName(QStringLiteral("EPIGRAFE")) : nullptr;
        db::Field *facturado = tique ? &t.fieldByName(QStringLiteral("FACTURADO")) : nullptr;

        // Jumps to the first row at or after the start of the period instead of reading the whole
        // book.
        for (t.findNearest({inicio_}); !t.eof(); t.next()) {
            const QDate f = fecha.asDate();
            if (!f.isValid() || f < inicio_)
                continue;
            // In date order nothing further on can belong to the period.
            if (f >= fin_)
                break;
            const bool enEuros = euro.asBoolean();
            double base[3], iva[3], re[3];
            // Looks at the rates, not the amounts: an invoice counts as untaxed when all its VAT
            // and surcharge rates are zero, whatever its bases are.
            bool sinImpuesto = true;
            for (int i = 0; i < 3; ++i) {
                base[i] = Euros(enEuros, bases[i]->asFloat());
                iva[i] = ivas[i]->asFloat();
                re[i] = res[i] ? res[i]->asFloat() : 0;
                if (iva[i] != 0 || re[i] != 0)
                    sinImpuesto = false;
            }
            if (gasto) {
                // Received invoices whose DEDUCIBLE field holds 1 are left out of the return.
                if (deducible->asInteger() == 1)
                    continue;
                // An untaxed expense enters if its heading was ticked. The range test comes before
                // the indexing, so a heading outside 0-9 counts as not ticked.
                const qint64 ep = epigrafe->asInteger();
                if (sinImpuesto && !(ep >= 0 && ep <= 9 && d_.Epigrafes[size_t(ep)]))
                    continue;
            }
            if (tique && facturado->asBoolean())
                continue;
            const QString nif = tique ? QString() : LimpiarNIF(cif->asString());
            // The whole document is added up before any record is written, because each of its
            // records carries the same total. Groups of 100.00 at 21 and 50.00 at 10 give 12100 +
            // 5500 cents, so both records show 176.00.
            qint64 total = 0;
            qint64 b[3], c[3], rc[3];
            for (int i = 0; i < 3; ++i) {
                b[i] = Centimos(base[i]);
                c[i] = CuotaCentimos(b[i], iva[i]);
                rc[i] = CuotaCentimos(b[i], re[i]);
                // The same test as in the writing loop below, so the total covers exactly the
                // groups that get a record.
                if (!ImportesIguales(base[i], 0))
                    total += b[i] + c[i] + rc[i];
            }
            const QString num = NumeroConSerie(numero.asString());
            // The operation date falls back to the invoice date when the book has no such field or
            // the row leaves it empty.
            QDate operacion = f;
            if (opera && opera->asDate().isValid())
                operacion = opera->asDate();
            for (int i = 0; i < 3; ++i) {
                if (ImportesIguales(base[i], 0))
                    continue;
                TRegistroAEAT r;
                Cabecera(r, d_, nif, nombre ? nombre->asString() : QString(), tique);
                r.Literal(Letra(libro, d_.Igic));
                // The ticket test comes first, so a ticket with a negative total still gets "J";
                // "D" marks an invoice whose total, not just this group, is negative.
                r.Literal(tique ? QStringLiteral("J")
                                : (total < 0 ? QStringLiteral("D") : QStringLiteral(" ")));
                r.Casilla(QStringLiteral("Fecha"));
                r.WFecha(f);
                r.WFecha(operacion);
                r.Casilla(QStringLiteral("Tipo"));
                r.WNum(3, 2, iva[i]);
                r.Casilla(QStringLiteral("Base"));
                r.WMonS(14, Importe(b[i]));
                r.WMonS(14, Importe(c[i]));
                r.WMonS(14, Importe(total));
                r.WMonS(14, 0);
                r.Casilla(QStringLiteral("Número"));
                r.WStr(num, 40);
                r.WStr(num, 18);
                // From here the layouts part: received invoices repeat the quota, while the others
                // carry the surcharge rate and amount. Both tails take 265 characters, so a change
                // in one field must be made up in the blanks of its own branch.
                if (gasto) {
                    r.WNum(18, 0, 1);
                    r.Literal(QStringLiteral("01"));
                    r.WStr(QString(), 80);
                    r.WMonS(14, Importe(c[i]));
                    r.WStr(QString(), 151);
                } else {
                    r.WNum(8, 0, 1);
                    r.Literal(QStringLiteral("01"));
                    r.WStr(QString(), 120);
                    r.WNum(3, 2, tique ? 0 : re[i]);
                    r.WMonS(14, tique ? 0 : Importe(rc[i]));
                    r.WStr(QString(), 116);
                }
                // Throws if the record is invalid, so the counters below take in accepted records.
                Anadir(r, libro, num);
                res_.Registros[size_t(libro)]++;
                res_.Bases[size_t(libro)] += b[i];
                // The surcharge is added for issued invoices, whose records write its amount; for
                // received ones it shows up just in the document total. An issued base of 100.00
                // at 21 with 5.2 surcharge adds 2100 + 520 cents.
                res_.Cuotas[size_t(libro)] += c[i] + (libro == lbEmitidas ? rc[i] : 0);
            }
        }
    }

    // Writes one record per capital good that has a schedule entry for the year, joining the good
    // with the received invoice it came from. An unreadable schedule or an invoice not found stops
    // the whole return instead of skipping the good.
    void Bienes()
    {
        const int ano = inicio_.year();
        db::Table bienes;
        bienes.open(d_.Carpeta, QStringLiteral("BIENES") + d_.Actividad + ".DBF",
                    QStringLiteral("FCOMIENZO"), db::Table::Access::ReadOnly);
        db::Table gastos;
        // This time GASTOS is opened by NUMERO, since findKey below looks invoices up by number
        // and not by date.
        gastos.open(d_.Carpeta, QStringLiteral("GASTOS") + d_.Actividad + ".DBF",
                    QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
        db::Field &comienzo = bienes.fieldByName(QStringLiteral("FCOMIENZO"));
        db::Field &factura = bienes.fieldByName(QStringLiteral("FACTURA"));
        db::Field &descripcion = bienes.fieldByName(QStringLiteral("DESCRIPCIO"));
        db::Field &linea = bienes.fieldByName(QStringLiteral("LINEA"));
        db::Field &baja = bienes.fieldByName(QStringLiteral("FBAJA"));
        db::Field &varpatri = bienes.fieldByName(QStringLiteral("VARPATRI"));
        db::Field &baseBien = bienes.fieldByName(QStringLiteral("BASE"));
        db::Field &ivaBien = bienes.fieldByName(QStringLiteral("IVA"));
        db::Field &euro = bienes.fieldByName(QStringLiteral("EURO"));
        db::Field &fechaGasto = gastos.fieldByName(QStringLiteral("FECHA"));
        db::Field &cifGasto = gastos.fieldByName(QStringLiteral("CIF"));
        db::Field &nombreGasto = gastos.fieldByName(QStringLiteral("NOMBREF"));

        for (bienes.first(); !bienes.eof(); bienes.next()) {
            const QString desc = descripcion.asString().trimmed();
            // BuscarLineaBien: the entry of the year, if the schedule has one.
            const auto filas = LeerLineaEstricta(linea.asString());
            if (!filas)
                throw Fallo340(QStringLiteral("El bien de inversión \"%1\" tiene una línea de "
                                              "amortización que no se puede leer.")
                                   .arg(desc));
            // The search stops at the first year equal to or above the wanted one, so it relies on
            // rows in ascending order. With rows for 2012 and 2014 and 2013 wanted, it stops at
            // 2014 and finds nothing. The pointer refers into filas, which lives until the end of
            // this pass.
            const TFilaAmortizacion *fila = nullptr;
            for (const TFilaAmortizacion &x : *filas)
                if (x.Ano >= ano) {
                    if (x.Ano == ano)
                        fila = &x;
                    break;
                }
            // A good with no entry for the year is left out without an error.
            if (!fila)
                continue;
            // BuscarFacturaBien: by the number of the general series, then as series/number.
            const QString fac = factura.asString().trimmed();
            // Invoice keys start with a three-character series, blank for the general one. An
            // empty invoice number is not searched for and ends in the error below.
            bool hallada = !fac.isEmpty() && gastos.findKey({QStringLiteral("   ") + fac});
            const int barra = int(fac.indexOf(QLatin1Char('/')));
            // The slash must leave a series of one to three characters: "AB/123" is searched as
            // "AB" padded to three and then "123", while "/123" is not tried again.
            if (!hallada && barra >= 1 && barra <= 3)
                hallada =
                    gastos.findKey({RellenarBlancos(fac.left(barra), 3) + fac.mid(barra + 1)});
            if (!hallada)
                throw Fallo340(QStringLiteral("El bien de inversión \"%1\" tiene una factura de "
                                              "procedencia desconocida.")
                                   .arg(desc));
            const bool enEuros = euro.asBoolean();
            const qint64 base = Centimos(Euros(enEuros, baseBien.asFloat()));
            const double iva = ivaBien.asFloat();
            const qint64 cuota = CuotaCentimos(base, iva);
            // The schedule's amount follows the currency flag of the good, as do its base and its
            // change in value.
            const qint64 regul = Centimos(Euros(enEuros, fila->Cuota));
            const QDate fb = baja.asDate();
            // The change in value is declared just in the year of disposal; with no FBAJA, or one
            // in another year, it is zero.
            const qint64 variacion =
                fb.isValid() && fb.year() == ano ? Centimos(Euros(enEuros, varpatri.asFloat())) : 0;

            TRegistroAEAT r;
            // The successful findKey left GASTOS on the good's invoice, so its number, name and
            // date are read from that row. Moving the table before this point would mix in another
            // supplier.
            Cabecera(r, d_, LimpiarNIF(cifGasto.asString()), nombreGasto.asString(), false);
            r.Literal(Letra(lbBienes, d_.Igic));
            r.Literal(QStringLiteral(" "));
            r.Casilla(QStringLiteral("Fecha de la factura"));
            r.WFecha(fechaGasto.asDate());
            r.Casilla(QStringLiteral("Fecha de comienzo"));
            r.WFecha(comienzo.asDate());
            r.Casilla(QStringLiteral("Tipo"));
            r.WNum(3, 2, iva);
            r.Casilla(QStringLiteral("Base"));
            r.WMonS(14, Importe(base));
            r.WMonS(14, Importe(cuota));
            r.WMonS(14, Importe(base + cuota));
            r.WMonS(14, 0);
            r.Casilla(QStringLiteral("Factura"));
            r.WStr(fac, 40);
            r.WStr(fac, 18);
            r.Casilla(QStringLiteral("Prorrata"));
            r.WNum(3, 0, fila->Porcentaje);
            r.Casilla(QStringLiteral("Regularización"));
            r.WMonS(14, Importe(regul));
            r.Casilla(QStringLiteral("Factura"));
            r.WStr(fac, 40);
            r.Casilla(QStringLiteral("Variación patrimonial"));
            r.WMonS(14, Importe(variacion));
            r.WFecha(comienzo.asDate());
            r.Casilla(QStringLiteral("Descripción"));
            r.WStr(desc, 17);
            r.WStr(QString(), 169);
            // Passes a full description, because Anadir uses the text as it stands for capital
            // goods instead of putting a kind of document before it.
            Anadir(r, lbBienes, QStringLiteral("el bien de inversión \"%1\"").arg(desc));
            res_.Registros[lbBienes]++;
            // The regularisation has its own counter and does not enter the totals of bases and
            // quotas.
            res_.Regularizacion += regul;
            res_.Bases[lbBienes] += base;
            res_.Cuotas[lbBienes] += cuota;
        }
    }

private:
    // Appends a record, or throws an error that says which document it came from. The empty fourth
    // name is a placeholder, since capital goods take the other branch.
    void Anadir(const TRegistroAEAT &r, int libro, const QString &documento)
    {
        if (!r.Valido()) {
            static const char *nombres[] = {"la factura emitida", "la factura recibida", "el tique",
                                            ""};
            const QString quien = libro == lbBienes ? documento
                                                    : QString::fromUtf8(nombres[libro]) +
                                                          QLatin1Char(' ') + documento;
            throw Fallo340(QStringLiteral("En %1: %2").arg(quien, r.Error()));
        }
        salida_ += r.Bytes();
    }

    const TDatos340 &d_;
    TResumen340 &res_;
    QByteArray &salida_;
    QDate inicio_, fin_;
};

} // namespace

// Adds up the register records; the declarant's own is not among them. A book that was not
// requested stays at zero.
qint64 TResumen340::TotalRegistros() const
{
    return Registros[0] + Registros[1] + Registros[2] + Registros[3];
}
qint64 TResumen340::TotalBase() const { return Bases[0] + Bases[1] + Bases[2] + Bases[3]; }
qint64 TResumen340::TotalCuota() const { return Cuotas[0] + Cuotas[1] + Cuotas[2] + Cuotas[3]; }

// Items 0-3 give "1T" to "4T"; the months start at item 4, so 4 gives "01" and 15 gives "12".
// Items outside the list are clamped to the nearest month: 20 gives "12" and -1 gives "01".
QString TextoPeriodo340(int periodo)
{
    if (periodo >= 0 && periodo <= 3)
        return QString::number(periodo + 1) + QLatin1Char('T');
    return RellenarCeros(QString::number(qBound(1, periodo - 3, 12)), 2);
}

// A quarter is coded by its last month: item 1 gives 3 * 1 + 3 = 6, so "06". June, item 9, has the
// same code; the text of the period, also written in the record, tells them apart.
QString CodigoPeriodo340(int periodo)
{
    if (periodo >= 0 && periodo <= 3)
        return RellenarCeros(QString::number(3 * periodo + 3), 2);
    return TextoPeriodo340(periodo);
}

// Item 1 starts in month 4 and lasts three, so it runs from 1 April up to but not including 1
// July. For December the end rolls over into January of the next year.
void FechasPeriodo340(int ano, int periodo, QDate *inicio, QDate *fin)
{
    const int mes = periodo >= 0 && periodo <= 3 ? 3 * periodo + 1 : qBound(1, periodo - 3, 12);
    const int meses = periodo >= 0 && periodo <= 3 ? 3 : 1;
    *inicio = QDate(ano, mes, 1);
    *fin = inicio->addMonths(meses);
}

void PeriodoPorDefecto340(const QDate &hoy, int *ano, int *periodo)
{
    // Counts quarters from 0. A day in May gives 1, so item 0 of the same year; a day in February
    // gives 0, so item 3 of the year before.
    const int q = (hoy.month() - 1) / 3;
    *ano = q == 0 ? hoy.year() - 1 : hoy.year();
    *periodo = q == 0 ? 3 : q - 1;
}

// On failure *error is set while *bytes and *resumen are left as they were. resumen may be null;
// bytes and error must point to something.
bool Escribir340(const TDatos340 &d, QByteArray *bytes, TResumen340 *resumen, QString *error)
{
    QByteArray cuerpo;
    TResumen340 res;
    // Fallo340 derives from std::runtime_error, so its handler has to come before the general one
    // to be reached.
    try {
        Escritor e(d, res, cuerpo);
        // These calls fix the order of the books in the file. Issued and received invoices go in
        // every time; the other two depend on their flags.
        e.Libro(lbEmitidas);
        e.Libro(lbRecibidas);
        if (d.Tiques)
            e.Libro(lbTiques);
        if (d.Bienes)
            e.Bienes();
    } catch (const Fallo340 &f) {
        *error = f.texto;
        return false;
    } catch (const db::EngineError &f) {
        *error = f.message();
        return false;
    } catch (const std::exception &f) {
        *error = QString::fromUtf8(f.what());
        return false;
    }
    TRegistroAEAT r;
    r.Literal(QStringLiteral("1340"));
    r.WNum(4, 0, d.Ano);
    r.Casilla(QStringLiteral("NIF"));
    r.WCif(d.Cif);
    r.Casilla(QStringLiteral("Apellidos o Razón social"));
    r.WStr(TextoRazonSocial(d.Apellidos + QLatin1Char(' ') + d.Nombre), 40);
    r.Literal(QStringLiteral("T"));
    r.Casilla(QStringLiteral("Teléfono"));
    r.WStr(d.Telefono, 9);
    r.Casilla(QStringLiteral("Persona de contacto"));
    r.WStr(TextoNombre(d.Contacto), 40);
    r.Literal(QStringLiteral("340"));
    r.WNum(4, 0, d.Ano);
    r.Literal(CodigoPeriodo340(d.Periodo) + QStringLiteral("0001"));
    r.Literal(QStringLiteral(" "));
    r.Literal(d.Sustitutiva ? QStringLiteral("S") : QStringLiteral(" "));
    r.Casilla(QStringLiteral("Nº de la declaración sustituida"));
    // Without the substitutive flag the number is ignored, even if the data still hold one, and
    // thirteen zeros keep the field's width.
    if (d.Sustitutiva)
        r.WStr(d.NumeroSustituida, 13);
    else
        r.Literal(QString(13, QLatin1Char('0')));
    r.Literal(TextoPeriodo340(d.Periodo));
    r.Casilla(QStringLiteral("Número de registros"));
    // Counts the records of the books, without this one.
    r.WNum(9, 0, double(res.TotalRegistros()));
    r.Casilla(QStringLiteral("Total"));
    r.WMonS(18, Importe(res.TotalBase()));
    r.WMonS(18, Importe(res.TotalCuota()));
    r.WMonS(18, Importe(res.TotalBase() + res.TotalCuota()));
    r.WStr(QString(), 300);
    // The declarant's data are checked last, so an error in the books is reported before one in
    // these boxes.
    if (!r.Valido()) {
        *error = r.Error();
        return false;
    }
    *bytes = r.Bytes() + cuerpo;
    if (resumen)
        *resumen = res;
    return true;
}
