/*
 * Turns a withholder and its recipients into the bytes of a submission file and saves them.
 * ContenidoFichero190 adds up the totals first, because the withholder's record carries them and
 * goes ahead of the recipients. Each record is built in its own TRegistroAEAT and passes through
 * Terminar, which checks it and appends it to the output. The local text fallo carries the first
 * refusal and stops the work, so the result is either the whole file or nothing.
 */
#include "taxforms/vorm180y190/fichero190.h"

#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/registro.h"

namespace {

// The amounts travel as whole cents; the writer takes euros and rounds back to cents, so 1234
// becomes 12.34 and is written as 1234.
double Euros(qint64 centimos) { return double(centimos) / 100.0; }

QString Modelo(bool es190) { return es190 ? QStringLiteral("190") : QStringLiteral("180"); }

// Appends a finished record and its line end, or passes on why it cannot. `error` must not be null
// here, since its text is read; an earlier reason in it is kept.
void Terminar(TRegistroAEAT &r, bool es190, QByteArray &salida, QString *error)
{
    if (!r.Valido()) {
        if (error->isEmpty())
            *error = r.Error();
        return;
    }
    // Catches a layout whose widths do not add up: a field added or resized above without
    // adjusting the blanks at the end stops the export instead of shifting positions.
    if (r.Longitud() != LongitudRegistro190(es190)) {
        if (error->isEmpty())
            *error = QStringLiteral("registro de %1 caracteres en lugar de %2")
                         .arg(r.Longitud())
                         .arg(LongitudRegistro190(es190));
        return;
    }
    salida += r.Bytes();
    salida += "\r\n";
}

// Positions 1-78 of a type 2 record.
void Cabecera2(TRegistroAEAT &r, const TRetenedor190 &d, const TPerceptor &p)
{
    r.Literal(QStringLiteral("2") + Modelo(d.Es190));
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, d.Ano);
    r.WStr(d.NIF, 9);
    r.Casilla(QStringLiteral("NIF del perceptor %1").arg(p.Nombre()));
    r.WStr(p.Cifras.NIF, 9);
    r.Casilla(QStringLiteral("NIF del representante de %1").arg(p.Nombre()));
    r.WStr(p.Cifras.NIFRepresentante, 9);
    r.Casilla(QStringLiteral("Nombre del perceptor %1").arg(p.Nombre()));
    r.WStr(p.Nombre(), 40);
    r.Casilla(QStringLiteral("Provincia de %1").arg(p.Nombre()));
    // A one-digit code gets a zero in front: "1" becomes "01".
    r.WStr(p.Cifras.Provincia.rightJustified(2, QLatin1Char('0')).left(2), 2);
    r.Casilla(QStringLiteral("Clave de %1").arg(p.Nombre()));
    r.WStr(QString(p.Letra()), 1);
}

// Positions 153-254 of a form 190 recipient whose additional data count.
void Adicionales(TRegistroAEAT &r, const TPerceptor &p)
{
    const TCifras190 &c = p.Cifras;
    const QString &n = p.Nombre();
    r.Casilla(QStringLiteral("Año de nacimiento de %1").arg(n));
    // For form 190 this shared field holds the year of birth, not the percentage.
    r.WNum(4, 0, c.NacimientoOPorcentaje);
    r.Casilla(QStringLiteral("Situación familiar de %1").arg(n));
    r.WNum(1, 0, c.Situacion);
    r.Casilla(QStringLiteral("NIF del cónyuge de %1").arg(n));
    r.WStr(c.NIFConyuge, 9);
    r.Casilla(QStringLiteral("Discapacidad de %1").arg(n));
    r.WNum(1, 0, c.Discapacidad);
    r.Casilla(QStringLiteral("Contrato o relación de %1").arg(n));
    r.WNum(1, 0, c.Relacion);
    r.WMarca(c.Prolongacion);
    r.WMarca(c.Movilidad);
    r.Casilla(QStringLiteral("Reducciones de %1").arg(n));
    r.WMonSinSigno(13, Euros(c.Reducciones));
    r.Casilla(QStringLiteral("Gastos deducibles de %1").arg(n));
    r.WMonSinSigno(13, Euros(c.GastosDeducibles));
    r.Casilla(QStringLiteral("Pensiones compensatorias de %1").arg(n));
    r.WMonSinSigno(13, Euros(c.PensionesCompensatorias));
    r.Casilla(QStringLiteral("Anualidades por alimentos de %1").arg(n));
    r.WMonSinSigno(13, Euros(c.Anualidades));
    // The first pair, children under 3, has one digit each and the second pair two, so 10 is
    // refused in the first pair and written in the second.
    static const int anchosDescendientes[4] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        r.Casilla(QStringLiteral("Descendientes de %1").arg(n));
        r.WNum(anchosDescendientes[i], 0, c.Descendientes[size_t(i)]);
    }
    for (int v : c.DescendientesDiscapacidad) {
        r.Casilla(QStringLiteral("Descendientes con discapacidad de %1").arg(n));
        r.WNum(2, 0, v);
    }
    // Ascendants take one digit per count, both here and in the disability counts below, where the
    // descendants have two.
    for (int v : c.Ascendientes) {
        r.Casilla(QStringLiteral("Ascendientes de %1").arg(n));
        r.WNum(1, 0, v);
    }
    for (int v : c.AscendientesDiscapacidad) {
        r.Casilla(QStringLiteral("Ascendientes con discapacidad de %1").arg(n));
        r.WNum(1, 0, v);
    }
    for (int v : c.Hijos) {
        r.Casilla(QStringLiteral("Cómputo de hijos de %1").arg(n));
        r.WNum(1, 0, v);
    }
    r.WMarca(c.Vivienda);
}

// The same positions written empty: zeros, the spouse NIF blank and the marks "0".
void AdicionalesVacios(TRegistroAEAT &r)
{
    r.Literal(QStringLiteral("00000")); // 153-157
    r.WStr(QString(), 9); // 158-166
    r.Literal(QStringLiteral("0000")); // 167-170
    // Four amounts of 13 characters and 32 characters of counts and marks, 84 in all; with the 18
    // before them they fill the 102 positions that Adicionales writes.
    r.Literal(QString(4 * 13 + 32, QLatin1Char('0'))); // 171-254
}

} // namespace

QString NombreFichero190(bool es190, int ano)
{
    return QStringLiteral("Modelo %1 %2").arg(Modelo(es190)).arg(ano);
}

QByteArray ContenidoFichero190(const TRetenedor190 &d, const QList<TPerceptor> &lista,
                               bool telematico, QString *error)
{
    QString fallo;
    qint64 percepciones = 0, retenciones = 0;
    for (const TPerceptor &p : lista) {
        // Payments in kind and on account exist in form 190 alone, so for form 180 they stay out
        // of the totals even if a recipient holds them.
        percepciones += p.Cifras.Integro + (d.Es190 ? p.Cifras.Especie : 0);
        retenciones += p.Cifras.Retenido + (d.Es190 ? p.Cifras.IngresosEfectuados : 0);
    }
    QByteArray salida;
    {
        TRegistroAEAT r;
        r.Literal(QStringLiteral("1") + Modelo(d.Es190));
        r.Casilla(QStringLiteral("Ejercicio"));
        r.WNum(4, 0, d.Ano);
        r.Casilla(QStringLiteral("NIF del retenedor"));
        r.WStr(d.NIF, 9);
        r.Casilla(QStringLiteral("Retenedor"));
        r.WStr(d.Nombre, 40);
        r.Literal(telematico ? QStringLiteral("T") : QStringLiteral(" "));
        r.Casilla(QStringLiteral("Teléfono contacto"));
        // One to nine plain digits are accepted and filled with zeros on the left: "600123"
        // becomes "000600123".
        bool numero = !d.Telefono.isEmpty() && d.Telefono.size() <= 9;
        for (QChar c : d.Telefono)
            numero = numero && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!numero) {
            fallo = QStringLiteral("Teléfono contacto: \"%1\" no es un número de teléfono")
                        .arg(d.Telefono);
            // The zeros only keep the positions; with fallo set, this record is not added to the
            // output.
            r.Literal(QString(9, QLatin1Char('0')));
        } else {
            r.Literal(d.Telefono.rightJustified(9, QLatin1Char('0')));
        }
        r.Casilla(QStringLiteral("Persona contacto"));
        r.WStr(TextoNombreAnual(d.Contacto), 40);
        r.Literal(Modelo(d.Es190) + QStringLiteral("0000000000"));
        r.Literal(QStringLiteral("  0000000000000"));
        r.Casilla(QStringLiteral("Número total de perceptores"));
        r.WNum(9, 0, lista.size());
        r.Casilla(QStringLiteral("Importe total de las percepciones"));
        r.WMonS(16, Euros(percepciones));
        r.Casilla(QStringLiteral("Importe total de las retenciones e ingresos a cuenta"));
        r.WMonSinSigno(15, Euros(retenciones));
        // The fields above add up to 175 characters, so the blanks are 325 for form 190 and 75 for
        // form 180. A change of width above must change this number too.
        r.WStr(QString(), LongitudRegistro190(d.Es190) - 175);
        // A refused telephone takes precedence over a refusal recorded in r, because Terminar is
        // then not called.
        if (fallo.isEmpty())
            Terminar(r, d.Es190, salida, &fallo);
    }

    for (const TPerceptor &p : lista) {
        if (!fallo.isEmpty())
            break;
        const TCifras190 &c = p.Cifras;
        const QString &n = p.Nombre();
        TRegistroAEAT r;
        Cabecera2(r, d, p);
        if (d.Es190) {
            r.Casilla(QStringLiteral("Subclave de %1").arg(n));
            // A key without subkeys is written "00" whatever Subclave holds; it starts as "01" and
            // the data page leaves it alone for such keys.
            if (NumeroSubclaves190(p.Letra()) > 0)
                r.WStr(c.Subclave.rightJustified(2, QLatin1Char('0')).left(2), 2);
            else
                r.Literal(QStringLiteral("00"));
            r.Casilla(QStringLiteral("Percepciones dinerarias de %1").arg(n));
            r.WMonS(14, Euros(c.Integro));
            r.Casilla(QStringLiteral("Retenciones dinerarias de %1").arg(n));
            r.WMonSinSigno(13, Euros(c.Retenido));
            r.Casilla(QStringLiteral("Valoración en especie de %1").arg(n));
            r.WMonS(14, Euros(c.Especie));
            r.Casilla(QStringLiteral("Ingresos a cuenta efectuados de %1").arg(n));
            r.WMonSinSigno(13, Euros(c.IngresosEfectuados));
            r.Casilla(QStringLiteral("Ingresos a cuenta repercutidos de %1").arg(n));
            r.WMonSinSigno(13, Euros(c.IngresosRepercutidos));
            r.Casilla(QStringLiteral("Ejercicio de devengo de %1").arg(n));
            r.WNum(4, 0, c.Devengo);
            r.WMarca(c.CeutaMelilla);
            // Both branches write positions 153 to 254, so the blanks that follow start at 255 in
            // either case.
            if (DatosAdicionales190(p.Letra(), c.Subclave))
                Adicionales(r, p);
            else
                AdicionalesVacios(r);
            r.WStr(QString(), 246);
        } else {
            r.Casilla(QStringLiteral("Base de retención de %1").arg(n));
            r.WMonS(14, Euros(c.Integro));
            r.Casilla(QStringLiteral("Porcentaje de retención de %1").arg(n));
            // Already the percentage x 100, so it goes out as a whole number: 19 % is stored as
            // 1900 and written "1900".
            r.WNum(4, 0, c.NacimientoOPorcentaje);
            r.Casilla(QStringLiteral("Retención de %1").arg(n));
            r.WMonSinSigno(13, Euros(c.Retenido));
            r.Casilla(QStringLiteral("Ejercicio de devengo de %1").arg(n));
            r.WNum(4, 0, c.Devengo);
            r.WStr(QString(), 137);
        }
        Terminar(r, d.Es190, salida, &fallo);
    }
    if (!fallo.isEmpty()) {
        if (error)
            *error = fallo;
        return {};
    }
    if (error)
        error->clear();
    return salida;
}

bool EscribirFichero190(const QString &ruta, const TRetenedor190 &retenedor,
                        const QList<TPerceptor> &lista, bool telematico, QString *error)
{
    QString motivo;
    const QByteArray bytes = ContenidoFichero190(retenedor, lista, telematico, &motivo);
    // Empty bytes can only mean a refusal: a good result holds at least the withholder's record,
    // even with no recipients.
    if (bytes.isEmpty()) {
        if (error)
            *error = motivo;
        return false;
    }
    return GrabarFicheroAEAT(ruta, bytes, error);
}
