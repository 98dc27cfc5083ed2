/*
 * Resolves scanned codes to articles, wraps long descriptions over grid rows, finds the e-mail
 * address for a document and searches for text inside its lines and instalments. The article
 * functions move the cursor of a table the caller has opened, while the address lookup and the
 * search open their own tables read-only. A search object must be started before it can match:
 * Iniciar opens the tables, Coincide walks the rows of one document per call and Terminar releases
 * them. The word wrap edits the caller's rows in place, so row indexes held elsewhere can shift
 * when it inserts one.
 */
#include "documents/servicioslineas.h"

#include "documents/tiposdocumento.h"

#include "core/basico.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QDate>
#include <QStringList>

namespace {

const QString kCodigo = QStringLiteral("CODIGO");
const QString kDescripcio = QStringLiteral("DESCRIPCIO");

// An absent field and a null one both give an empty string. Dates become text such as 05/03/2024,
// so a search for 03/2024 can hit them.
QString Campo(const db::Table &t, const QString &nombre)
{
    const db::Field *f = t.findField(nombre);
    if (!f || f->isNull())
        return QString();
    switch (f->type()) {
    case db::FieldType::Date:
        return f->asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case db::FieldType::Numeric:
    case db::FieldType::Float:
        return FormatoNumeroSinMiles(moNinguna, f->asFloat());
    default:
        return f->asString().trimmed();
    }
}

// Only the field's text is folded here; texto and patron are compared as received, so the caller
// must fold them first. A missing column never matches, whereas a null one is tested as empty
// text.
bool CampoCoincide(const db::Table &t, const QString &nombre, const QString &texto,
                   const QString &patron, bool comodin)
{
    if (!t.findField(nombre))
        return false;
    const QString valor = NormalizarBusqueda(Campo(t, nombre));
    return comodin ? CoincideComodin(valor, patron) : valor.contains(texto);
}

// Hands a text to row r of the lines grid (the description word wrap).
void EntregarTexto(TFilasTexto &filas, qsizetype r, int maximo, const QString &texto, int ancho)
{
    bool libre = r < filas.size();
    if (libre) {
        const QStringList &fila = filas[r];
        // Column 0 is not tested and column 2 is the description itself, so a row with only those
        // two filled still counts as free.
        for (int c = 1; c < fila.size() && libre; ++c)
            if (c != 2 && !fila[c].trimmed().isEmpty())
                libre = false;
    }
    if (!libre) {
        // At least three cells, so that index 2 exists even when the row being split was shorter.
        QStringList nueva(qMax(ancho, 3));
        nueva[2] = texto;
        filas.insert(qMin(r, filas.size()), nueva);
        return;
    }
    QStringList &fila = filas[r];
    while (fila.size() < 3)
        fila.append(QString());
    // The moved words go before the row's old description to keep the reading order; when that is
    // empty, the loop below removes the joining blank.
    QString union_ = texto + u' ' + fila[2];
    while (union_.endsWith(u' '))
        union_.chop(1);
    if (union_.size() <= maximo) {
        fila[2] = union_;
        return;
    }
    // The part after the last blank at or before position maximo + 1 goes on; without such a
    // blank the text is cut at the maximum so that nothing is lost.
    qsizetype corte = union_.lastIndexOf(u' ', maximo);
    // With maximo 10, "silla de madera" has its last usable blank at index 8: "silla de" stays and
    // "madera" goes on. A blank at index 0 does not count, as cutting there would leave the cell
    // empty.
    const QString resto = corte > 0 ? union_.mid(corte + 1) : union_.mid(maximo);
    fila[2] = corte > 0 ? union_.left(corte) : union_.left(maximo);
    // The overflow cascades down until a row has room or a new one is inserted. The reference fila
    // is not used after this call, because an insertion may invalidate it.
    EntregarTexto(filas, r + 1, maximo, resto, ancho);
}

} // namespace

// ---- Scanned codes ----

bool BuscarCodigoBarras(db::Table &articulos, const QString &leido, QString &talla, QString &color,
                        const TDescomponerCB &descomponer)
{
    if ((leido.size() == 12 || leido.size() == 13) && SoloDigitos(leido)) {
        // For example "012345678905" becomes "01234567890" and then "1234567890". A code of zeros
        // alone ends up empty and is not sought.
        QString codigo = leido.left(leido.size() - 1);
        qsizetype ceros = 0;
        while (ceros < codigo.size() && codigo.at(ceros) == u'0')
            ++ceros;
        codigo = codigo.mid(ceros);
        if (!codigo.isEmpty() && articulos.findKey({codigo})) {
            talla.clear();
            color.clear();
            return true;
        }
    }
    if (!UsarTallasOColores || !descomponer)
        return false;
    TCodigoTallaColor r;
    if (!descomponer(leido, r) || r.Articulo.trimmed().isEmpty())
        return false;
    // The first search ran on whatever tag the caller had set, but the decoded article needs
    // CODIGO. The tag is changed only when it differs.
    if (articulos.indexName().compare(kCodigo, Qt::CaseInsensitive) != 0)
        articulos.setIndexName(kCodigo);
    if (!articulos.findKey({r.Articulo.trimmed()}))
        return false;
    // Written only once the article is found, so a failed lookup leaves the caller's size and
    // colour as they were.
    talla = r.Talla;
    color = r.Color;
    return true;
}

QString DescripcionArticulo(db::Table &articulos, const QString &codigo, int maximo)
{
    if (!articulos.findKey({codigo.trimmed()}))
        return QStringLiteral("*** Artículo desconocido ***");
    QString d = articulos.fieldByName(kDescripcio).asString().trimmed();
    // With maximo 10, "Silla de madera" becomes "Silla d...". The qMax matters below 3, since
    // QString::left returns the whole string for a negative length.
    if (d.size() > maximo)
        d = d.left(qMax(0, maximo - 3)) + QStringLiteral("...");
    return d;
}

// ---- Description word wrap ----

bool PartirDescripcion(TFilasTexto &filas, qsizetype fila, int maximo, QChar caracter,
                       TEditorDescripcion &editor, qsizetype *filaCursor)
{
    // Set before any check, so the caller gets a valid row even when the result is false.
    if (filaCursor)
        *filaCursor = fila;
    if (fila < 0 || fila >= filas.size())
        return false;
    // The caret is clamped because QString::insert past the end fills the gap with blanks, and the
    // split below would then cut at one of them.
    const int cursor = qBound(0, editor.Cursor, int(editor.Texto.size()));
    QString nuevo = editor.Texto;
    nuevo.insert(cursor, caracter);
    const qsizetype blanco = nuevo.lastIndexOf(u' ');
    if (blanco < 0)
        return false;
    const QString movido = nuevo.mid(blanco + 1);
    const int ancho = int(filas[fila].size());
    while (filas[fila].size() < 3)
        filas[fila].append(QString());
    filas[fila][2] = nuevo.left(blanco);
    editor.Texto = nuevo.left(blanco);
    if (!movido.isEmpty())
        EntregarTexto(filas, fila + 1, maximo, movido, ancho);
    // Typing "l" at caret 11 of "mesa de rob" gives "mesa de robl" with its last blank at 7:
    // "robl" moves down and the caret becomes 4. When the typed character is itself that last
    // blank, the caret lands at 0 of the next row.
    if (cursor >= blanco) {
        editor.Texto = CeldaDe(filas, fila + 1, 2);
        editor.Cursor = int(cursor + 1 - (blanco + 1));
        if (filaCursor)
            *filaCursor = fila + 1;
    } else {
        editor.Cursor = cursor + 1;
    }
    return true;
}

// ---- The e-mail address of a document ----

TDestinatarioDorizev LocalizarDestinatarioDorizev(int tipo, const QString &numero, int longitud)
{
    // Position is the kind. Here 3 means orders, unlike the series numbering of TipoDocumento,
    // where 3 is MOSTRAD and orders are 5.
    static const char *const kTablas[] = {"ingreso", "albaran", "presupu", "pedidos"};
    if (tipo < 0 || tipo > 3)
        throw EQuantoria(QStringLiteral("No existe la clase de documento %1.").arg(tipo));
    TDestinatarioDorizev d;
    db::Table doc;
    doc.open(DirDatos,
             QString::fromLatin1(kTablas[tipo]) + DigitoActividad + QStringLiteral(".dbf"),
             QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    if (!doc.findKey({numero}))
        return d;
    const QString nombre = doc.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed();
    const QString cif = Campo(doc, QStringLiteral("CIF"));
    // Only the returned name is cut; the party is sought with the full one.
    d.NombreFiscal = nombre.left(longitud);
    db::Table partes;
    partes.open(DirDatos,
                tipo == 3 ? QStringLiteral("proveedo.dbf") : QStringLiteral("cliente.dbf"),
                QStringLiteral("NOMBREF"), db::Table::Access::ReadOnly);
    if (nombre.isEmpty() || !partes.findKey({nombre}))
        return d;
    // Every party of that fiscal name, in the tag's order.
    QStringList direcciones, cifs;
    QList<quint32> registros;
    // Parties sharing a name are adjacent in this tag, so the walk stops at the first different
    // name. Record numbers are collected on the way because the cursor ends up beyond them.
    for (; !partes.eof() &&
           partes.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed() == nombre;
         partes.next()) {
        direcciones.append(partes.fieldByName(QStringLiteral("DORIZEV")).asString().trimmed());
        cifs.append(Campo(partes, QStringLiteral("CIF")));
        registros.append(partes.recNo());
    }
    // A single party is accepted without comparing its CIF.
    if (direcciones.size() == 1) {
        d.Direccion = direcciones.first();
        d.Registro = registros.first();
        return d;
    }
    int iguales = 0;
    TDestinatarioDorizev elegido = d;
    for (qsizetype i = 0; i < direcciones.size(); ++i)
        if (!cif.isEmpty() && cifs[i] == cif) {
            elegido.Direccion = direcciones[i];
            elegido.Registro = registros[i];
            ++iguales;
        }
    // With CIFs B1 and B2 and a document of B2, the second party is chosen. If both had B2,
    // elegido would hold the last one, so d is returned instead, with the name but no address and
    // record 0.
    return iguales == 1 ? elegido : d;
}

QString DorizevDestinatario(int tipo, const QString &numero, QString &nombreFiscal, int longitud)
{
    const TDestinatarioDorizev d = LocalizarDestinatarioDorizev(tipo, numero, longitud);
    nombreFiscal = d.NombreFiscal;
    return d.Direccion;
}

// ---- Search inside documents ----

TBuscarEnContenido::TBuscarEnContenido(QChar letra, bool plazos) : letra_(letra), plazos_(plazos) {}

TBuscarEnContenido::~TBuscarEnContenido() { Terminar(); }

// Both tables are opened through local pointers and stored only at the end, so if either fails to
// open the object stays stopped and Coincide answers false.
void TBuscarEnContenido::Iniciar()
{
    Terminar();
    auto l = std::make_unique<db::Table>();
    l->open(DirDatos, QStringLiteral("CONTENI") + DigitoActividad + QStringLiteral(".DBF"),
            QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    if (plazos_) {
        auto p = std::make_unique<db::Table>();
        p->open(DirDatos, QStringLiteral("PLAZOS") + DigitoActividad + QStringLiteral(".DBF"),
                QStringLiteral("REFERENCIA"), db::Table::Access::ReadOnly);
        tablaPlazos_ = std::move(p);
    }
    lineas_ = std::move(l);
}

void TBuscarEnContenido::Terminar()
{
    lineas_.reset();
    tablaPlazos_.reset();
}

bool TBuscarEnContenido::Coincide(const QString &numero, const QString &texto,
                                  const QString &patron, bool comodin)
{
    if (!lineas_)
        return false;
    static const QStringList kCamposLinea = {
        QStringLiteral("CODIGO"), QStringLiteral("CONCEPTO"),  QStringLiteral("CANTIDAD"),
        QStringLiteral("PRECIO"), QStringLiteral("DESCUENTO"), QStringLiteral("IVA"),
    };
    QStringList campos = kCamposLinea;
    if (UsarTallasOColores)
        campos.append(QStringLiteral("CTC"));
    if (UsarTrazabilidad)
        campos += {QStringLiteral("LOTE"), QStringLiteral("CADUCIDAD")};
    // The number as the browse keeps it: its series' blanks lead it.
    const QString clave = PrefijoLineas(letra_, numero);
    db::Table &l = *lineas_;
    // Lands on the first key not below the prefix, which may belong to another document; the loop
    // condition then ends the walk at once.
    l.findNearest({clave});
    for (; !l.eof() && l.fieldByName(QStringLiteral("RFALIN")).asString().left(11) == clave;
         l.next())
        for (const QString &c : campos)
            if (CampoCoincide(l, c, texto, patron, comodin))
                return true;
    if (!plazos_ || !tablaPlazos_)
        return false;
    db::Table &p = *tablaPlazos_;
    // Blanks are trimmed from both the key and the stored reference, so padding cannot make them
    // differ.
    const QString referencia = ReferenciaPlazos(letra_, numero).trimmed();
    if (!p.findKey({referencia}))
        return false;
    for (;
         !p.eof() && p.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed() == referencia;
         p.next())
        for (const char *c : {"FECHA", "CONCEPTO", "IMPORTE"})
            if (CampoCoincide(p, QString::fromLatin1(c), texto, patron, comodin))
                return true;
    return false;
}

bool TBuscarEnContenido::operator()(const QString &clave, const QString &texto,
                                    const QString &patron, bool comodin)
{
    if (clave == QLatin1String("INI")) {
        Iniciar();
        return false;
    }
    if (clave == QLatin1String("FIN")) {
        Terminar();
        return false;
    }
    return Coincide(clave, texto, patron, comodin);
}
