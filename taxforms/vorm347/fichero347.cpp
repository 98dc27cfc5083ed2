/*
 * Builds the whole file of form 347 in memory and passes it on for writing only when every record
 * has been accepted. ContenidoFichero347 spells each record field by field into a TRegistroAEAT;
 * Terminar checks it and appends it to the output, or notes the first refusal, which ends the
 * work. An empty result therefore means refusal, since an accepted file holds at least the
 * declarant's record, and EscribirFichero347 relies on that. A Casilla call goes before the field
 * it names, so that an error points to the right box.
 */
#include "taxforms/vorm347/fichero347.h"

#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/registro.h"

namespace {

// Amounts stay in whole cents up to this last step: 300506 becomes 3005,06.
double Euros(qint64 centimos) { return double(centimos) / 100.0; }

// The 75 characters that open every type 2 record.
void Cabecera2(TRegistroAEAT &r, const TDeclarante347 &d, const TDeclarado &p)
{
    // The widths add up as 4 + 4 + 9 + 9 + 9 + 40 = 75. A change here shifts every later field of
    // both sheet "D" and sheet "I".
    r.Literal(QStringLiteral("2347"));
    r.Casilla(QStringLiteral("Ejercicio"));
    r.WNum(4, 0, d.Ano);
    r.WStr(d.NIF, 9);
    r.Casilla(QStringLiteral("NIF del declarado %1").arg(p.Nombre()));
    r.WStr(p.Cifras.NIF, 9);
    r.WStr(p.Cifras.NIFRepresentante, 9);
    r.Casilla(QStringLiteral("Nombre del declarado %1").arg(p.Nombre()));
    r.WStr(p.Nombre(), 40);
}

// Closes a record by appending it with its line end or by reporting why not. A message already
// present is kept, so the caller sees the first refusal.
void Terminar(TRegistroAEAT &r, QByteArray &salida, QString *error)
{
    if (!r.Valido()) {
        if (error && error->isEmpty())
            *error = r.Error();
        return;
    }
    // Catches a field added or widened without taking the same number of characters from the
    // record's blank filler.
    if (r.Longitud() != LongitudRegistro347) {
        if (error && error->isEmpty())
            *error = QStringLiteral("registro de %1 caracteres en lugar de %2")
                         .arg(r.Longitud())
                         .arg(LongitudRegistro347);
        return;
    }
    salida += r.Bytes();
    salida += "\r\n";
}

} // namespace

QString NombreFichero347(int ano) { return QStringLiteral("Modelo 347 %1").arg(ano); }

QByteArray ContenidoFichero347(const TDeclarante347 &d, const QList<TDeclarado> &lista,
                               bool telematico, QString *error)
{
    if (error)
        error->clear();
    // The totals are needed before any party is written, because the declarant's record opens the
    // file and carries them. ConInmueble() also decides below whether a sheet "I" is written, so
    // the count announced matches the sheets.
    qint64 suma = 0, sumaInmuebles = 0;
    int inmuebles = 0;
    for (const TDeclarado &p : lista) {
        suma += p.Cifras.Total;
        if (p.ConInmueble()) {
            ++inmuebles;
            sumaInmuebles += p.Cifras.Total;
        }
    }
    QByteArray salida;
    QString fallo;

    {
        TRegistroAEAT r;
        r.Literal(QStringLiteral("1347"));
        r.Casilla(QStringLiteral("Ejercicio"));
        r.WNum(4, 0, d.Ano);
        r.Casilla(QStringLiteral("NIF del declarante"));
        r.WStr(d.NIF, 9);
        r.Casilla(QStringLiteral("Declarante"));
        r.WStr(d.Nombre, 40);
        r.Literal(telematico ? QStringLiteral("T") : QStringLiteral(" "));
        r.Casilla(QStringLiteral("Teléfono contacto"));
        // Only the digits 0 to 9 pass, and an empty box is refused. A shorter number is filled
        // with zeros on the left: 12345 becomes 000012345.
        bool numero = !d.Telefono.isEmpty();
        for (QChar c : d.Telefono)
            numero = numero && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!numero || d.Telefono.size() > 9) {
            fallo = QStringLiteral("Teléfono contacto: \"%1\" no es un número de teléfono")
                        .arg(d.Telefono);
            r.Literal(QString(9, QLatin1Char('0')));
        } else {
            r.Literal(d.Telefono.rightJustified(9, QLatin1Char('0')));
        }
        r.Casilla(QStringLiteral("Persona contacto"));
        r.WStr(TextoNombreAnual(d.Contacto), 40);
        r.Literal(QStringLiteral("3470000000000"));
        r.Literal(QStringLiteral("  0000000000000"));
        r.Casilla(QStringLiteral("Número total de personas y entidades"));
        r.WNum(9, 0, lista.size());
        r.Casilla(QStringLiteral("Importe total de las operaciones"));
        r.WMonS(16, Euros(suma));
        r.Casilla(QStringLiteral("Número total de inmuebles"));
        r.WNum(9, 0, inmuebles);
        r.Casilla(QStringLiteral("Importe total de las operaciones de arrendamiento"));
        r.WMonSinSigno(15, Euros(sumaInmuebles));
        r.WStr(QString(), 206);
        r.Casilla(QStringLiteral("NIF del representante legal"));
        r.WStr(d.NIFRepresentante, 9);
        r.WStr(QString(), 101);
        // When the telephone was refused the record is not appended, and the message set above
        // stops the loop over the parties.
        if (fallo.isEmpty())
            Terminar(r, salida, &fallo);
    }

    for (const TDeclarado &p : lista) {
        if (!fallo.isEmpty())
            break;
        const TCifras &c = p.Cifras;
        {
            TRegistroAEAT r;
            Cabecera2(r, d, p);
            r.Literal(QStringLiteral("D"));
            r.Casilla(QStringLiteral("Provincia del declarado %1").arg(p.Nombre()));
            // A code of one digit gets its zero, 1 becoming 01, and an empty code is written as
            // 00.
            r.WStr(c.Provincia.rightJustified(2, QLatin1Char('0')).left(2), 2);
            r.WStr(QString(), 3);
            r.Casilla(QStringLiteral("Clave del declarado %1").arg(p.Nombre()));
            r.WStr(QString(p.Letra()), 1);
            r.Casilla(QStringLiteral("Importe de las operaciones de %1").arg(p.Nombre()));
            r.WMonS(16, Euros(c.Total));
            r.Literal(c.Seguro ? QStringLiteral("X") : QStringLiteral(" "));
            r.Literal(c.Arrendamiento ? QStringLiteral("X") : QStringLiteral(" "));
            r.WMonSinSigno(15, 0); // cash received
            r.WMonS(16, 0); // property transfers subject to VAT
            r.WNum(4, 0, 0); // year of the cash operations
            // Each quarter takes 32 characters, two amounts of 16, so the four fill 128 of the
            // record's 500.
            for (int t = 0; t < 4; ++t) {
                r.Casilla(
                    QStringLiteral("Importe del %1.º trimestre de %2").arg(t + 1).arg(p.Nombre()));
                r.WMonS(16, Euros(c.Trimestres[size_t(t)]));
                r.WMonS(16, 0); // property transfers of the quarter
            }
            r.WStr(QString(), 237);
            Terminar(r, salida, &fallo);
        }
        // The property sheet directly follows the sheet "D" of the same party, and is skipped when
        // that one was refused.
        if (!fallo.isEmpty() || !p.ConInmueble())
            continue;
        {
            TRegistroAEAT r;
            Cabecera2(r, d, p);
            r.Literal(QStringLiteral("I"));
            r.WStr(QString(), 23);
            r.Casilla(QStringLiteral("Importe del arrendamiento de %1").arg(p.Nombre()));
            r.WMonSinSigno(15, Euros(c.Total));
            r.Casilla(QStringLiteral("Situación del inmueble de %1").arg(p.Nombre()));
            r.WNum(1, 0, c.Situacion);
            r.Casilla(QStringLiteral("Referencia catastral de %1").arg(p.Nombre()));
            r.WStr(c.ReferenciaCatastral, 25);
            const QStringList &vias = ListaTiposVia347();
            // The entries are padded to six characters but the field has five. An index outside
            // the list leaves the field blank.
            r.WStr(c.TipoVia >= 0 && c.TipoVia < vias.size() ? vias.at(c.TipoVia) : QString(), 5);
            r.Casilla(QStringLiteral("Nombre de la vía pública de %1").arg(p.Nombre()));
            r.WStr(TextoNombreAnual(c.NombreVia), 50);
            r.WStr(c.TipoNumeracion, 3);
            r.Casilla(QStringLiteral("Número de casa de %1").arg(p.Nombre()));
            // The substitute 100000 has six digits for a field of five, which is what makes the
            // record fail instead of losing the sign unnoticed.
            if (c.Numero < 0)
                r.WNum(5, 0, 100000); // refused: the field has no sign
            else
                r.WNum(5, 0, c.Numero);
            r.Casilla(QStringLiteral("Inmueble de %1").arg(p.Nombre()));
            r.WStr(c.CalificadorNumero, 3);
            r.WStr(c.Bloque, 3);
            r.WStr(c.Portal, 3);
            r.WStr(c.Escalera, 3);
            r.WStr(c.Piso, 3);
            r.WStr(c.Puerta, 3);
            r.WStr(c.Complemento, 40);
            r.WStr(TextoNombreAnual(c.Localidad), 30);
            r.WStr(TextoNombreAnual(c.Municipio), 30);
            r.WStr(c.CodigoMunicipio, 5);
            r.WStr(c.ProvinciaInmueble.rightJustified(2, QLatin1Char('0')).left(2), 2);
            r.WStr(c.CodigoPostal, 5);
            r.WStr(QString(), 167);
            Terminar(r, salida, &fallo);
        }
    }
    // Records accepted before the refusal are dropped as well, so the caller does not get a
    // partial file.
    if (!fallo.isEmpty()) {
        if (error)
            *error = fallo;
        return {};
    }
    return salida;
}

bool EscribirFichero347(const QString &ruta, const TDeclarante347 &declarante,
                        const QList<TDeclarado> &lista, bool telematico, QString *error)
{
    QString motivo;
    const QByteArray bytes = ContenidoFichero347(declarante, lista, telematico, &motivo);
    if (bytes.isEmpty()) {
        if (error)
            *error = motivo;
        return false;
    }
    return GrabarFicheroAEAT(ruta, bytes, error);
}
