/*
 * Supplies the print engine with the text of each label, row by row of the selected list. Callback
 * hands the engine's requests to Evento, which keeps the current row and the labels counted for
 * it, and says when the rows are used up. Codes with '>' are read from the record found for the
 * row; the rest go to the Valor of the article or mailing class. A plain code added to a catalogue
 * therefore needs its branch in Valor, or it prints empty.
 */
#include "output/etiquetas/lineasetiquetas.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/formatoscb.h"
#include "core/tallasycolores.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"
#include "platform/text/numformat.h"

#include <algorithm>

namespace {

TEntradaCatalogo Entrada(const char *descripcion, const char *codigo, bool codigoBarras = false,
                         bool numerico = false, bool multilinea = false)
{
    TEntradaCatalogo e;
    e.Descripcion = QString::fromUtf8(descripcion);
    e.Codigo = QString::fromLatin1(codigo);
    e.Linea = true;
    e.CodigoBarras = codigoBarras;
    e.Numerico = numerico;
    e.Multilinea = multilinea;
    return e;
}

// The field named after the first two characters of an "X>FIELD" code, of the record; empty
// without a record or such a field.
QString CampoDeRegistro(const db::Table *registro, const QString &codigo)
{
    if (!registro)
        return QString();
    const db::Field *campo = registro->findField(codigo.mid(2));
    return campo ? campo->asString().trimmed() : QString();
}

} // namespace

const TCatalogo &CatalogoEtiquetaArticulo()
{
    static const TCatalogo catalogo{
        Entrada("Código", "COD"),
        Entrada("Descripción", "DES", false, false, true),
        Entrada("P.V.P.", "PVP", false, true),
        Entrada("P.V.P. en ptas.", "PVPO", false, true),
        Entrada("Familia", "A>FAMILIA"),
        Entrada("Proveedor", "A>PROVEEDOR"),
        Entrada("Talla", "TAL"),
        Entrada("Color", "COL"),
        Entrada("Lote", "LOT"),
        Entrada("Caducidad", "CAD"),
        Entrada("Lote y Cad (cód. barras)", "CBLC", true),
        Entrada("Código de barras", "CB", true),
    };
    return catalogo;
}

const TCatalogo &CatalogoEtiquetaCorrespondencia()
{
    static const TCatalogo catalogo{
        Entrada("Nombre", "NOM"),          Entrada("Contacto", "CON"),
        Entrada("Dirección", "DIR"),       Entrada("CP y población", "CIU"),
        Entrada("Teléfono", "C>TELEFONO"), Entrada("Fax", "C>FAX"),
        Entrada("Código", "CODI"),         Entrada("Código de barras", "COBA", true),
    };
    return catalogo;
}

std::bitset<256> PrimerosCampos(int n)
{
    std::bitset<256> campos;
    // A catalogue of 12 entries sets bits 0 to 11; the limit of 256 keeps set() from throwing on a
    // longer one.
    for (int i = 0; i < n && i < 256; ++i)
        campos.set(size_t(i));
    return campos;
}

QString RotuloLista(bool seleccionados, int filas, bool primeraEnBlanco, const QString &nombre)
{
    // An empty list still has its one blank row: 1 row less 1 gives 0, which takes the plural. The
    // same "s" goes on the noun, so nombre comes in the singular.
    const int cuenta = filas - (primeraEnBlanco ? 1 : 0);
    const QString sufijo = cuenta == 1 ? QString() : QStringLiteral("s");
    return text::format(seleccionados ? QStringLiteral("&Seleccionado%s %d %s%s")
                                      : QStringLiteral("&Disponible%s %d %s%s"),
                        {sufijo, cuenta, nombre, sufijo});
}

int CompararOrdenClave(const QString &a, const QString &b) { return db::compareTextPrimary(a, b); }

bool DesdeNoPasaHasta(const QString &desde, const QString &hasta)
{
    return CompararOrdenClave(desde, hasta) <= 0;
}

double PrecioArticulo(const db::Table &articulos, int tarifa)
{
    if (tarifa < 1 || tarifa > 3)
        tarifa = 1;
    double precio = articulos.fieldByName(QStringLiteral("VENTA%1").arg(tarifa)).asFloat();
    // A price stored without tax gets it added before the single rounding: 10 at a rate of 21
    // becomes 12.1. The clamp makes an index outside TiposIVA use the nearest end of the table.
    if (!articulos.fieldByName(QStringLiteral("IVAINCL")).asBoolean()) {
        const int indice = std::clamp(int(articulos.fieldByName(QStringLiteral("IVA")).asFloat()),
                                      0, int(TiposIVA.size()) - 1);
        precio *= 1 + TiposIVA[size_t(indice)].IVA / 100;
    }
    return RedondearImporte(moEuros, precio);
}

// ---- The walk ----

TLineasEtiquetas::TLineasEtiquetas(QList<QStringList> filas, int columnaCopias,
                                   TBuscarRegistro buscar)
        : filas_(std::move(filas)), columnaCopias_(columnaCopias), buscar_(std::move(buscar))
{
}

void TLineasEtiquetas::EmpezarFila(int fila)
{
    actual_ = fila;
    impresas_ = 0;
    copias_ = 1;
    // fila may equal the row count, which is how the walk marks its end. A zero or negative count
    // still prints one label.
    if (fila < filas_.size() && columnaCopias_ >= 0)
        copias_ = int(std::max<qint64>(1, TextoAEntero(filas_[fila].value(columnaCopias_))));
    buscado_ = false;
    registro_ = nullptr;
}

const db::Table *TLineasEtiquetas::Registro()
{
    // The flag, not the pointer, records that the search was made, so a row without a record is
    // searched once and not again for each field. The record found must stay valid while the row
    // lasts.
    if (!buscado_) {
        buscado_ = true;
        registro_ = buscar_ && actual_ < filas_.size() ? buscar_(filas_[actual_]) : nullptr;
    }
    return registro_;
}

void TLineasEtiquetas::Evento(int peticion, const QString &codigo, QString &valor,
                              bool &sinMasLineas)
{
    switch (peticion) {
    case 0:
        EmpezarFila(0);
        break;
    case 1:
        // Request 1 closes one label. With counts 2 and 1, request 0 starts row 0, the first
        // request 1 keeps it, the second moves to row 1 and the third to row 2, past the end. The
        // test on actual_ comes first so that further requests move nothing.
        if (actual_ < filas_.size() && ++impresas_ >= copias_)
            EmpezarFila(actual_ + 1);
        break;
    default:
        valor.clear();
        if (actual_ < filas_.size())
            valor = codigo.contains(u'>') ? CampoDeRegistro(Registro(), codigo)
                                          : Valor(filas_[actual_], codigo);
        break;
    }
    // Worked out after any move, on every request; an empty list therefore ends at request 0.
    sinMasLineas = actual_ >= filas_.size();
}

TValorLinea TLineasEtiquetas::Callback()
{
    // The lambda holds this, so the object must outlive the print that uses it.
    return [this](TQRLabel *, int peticion, int, QString &valor, const QString &codigo,
                  bool &sinMas) { Evento(peticion, codigo, valor, sinMas); };
}

// ---- Article labels ----

TColumnasArticulo TColumnasArticulo::DeLaEmpresa()
{
    TColumnasArticulo c;
    c.Tallas = UsarTallas;
    c.Colores = UsarColores;
    // Lots count only when neither sizes nor colours are in use.
    c.Lotes = UsarTrazabilidad && !UsarTallas && !UsarColores;
    return c;
}

// The copies column is taken from the parameter because the base is built before c_.
TLineasEtiArt::TLineasEtiArt(QList<QStringList> filas, TColumnasArticulo columnas,
                             TBuscarRegistro buscar)
        : TLineasEtiquetas(std::move(filas), columnas.Copias(), std::move(buscar)), c_(columnas)
{
}

QString TLineasEtiArt::Valor(const QStringList &fila, const QString &codigo)
{
    const QString articulo = fila.value(0).trimmed();
    const QString talla = c_.Tallas ? fila.value(c_.Talla()) : QString();
    const QString color = c_.Colores ? fila.value(c_.Color()) : QString();
    const QString lote = c_.Lotes ? fila.value(c_.Lote()) : QString();
    const int parentesis = lote.indexOf(u'(');
    if (codigo == u"COD")
        return articulo;
    if (codigo == u"DES")
        return fila.value(1);
    if (codigo == u"PVP")
        return fila.value(c_.Precio());
    if (codigo == u"PVPO")
        return FormatoImporteContravalor(moEuros, TextoAReal(fila.value(c_.Precio())));
    if (codigo == u"TAL")
        return c_.Tallas && talla.trimmed() != TallaGenerica ? talla.trimmed() : QString();
    if (codigo == u"COL")
        return c_.Colores && color != ColorGenerico ? NombreColor(color) : QString();
    if (codigo == u"LOT") {
        if (!c_.Lotes)
            return QString();
        const int fin = lote.indexOf(QStringLiteral(" ("));
        return (fin < 0 ? lote : lote.left(fin)).trimmed();
    }
    if (codigo == u"CAD")
        return c_.Lotes && parentesis >= 0 ? lote.mid(parentesis + 1, 10) : QString();
    if (codigo == u"CBLC") {
        if (!c_.Lotes || parentesis < 0)
            return QString();
        const QString fecha = lote.mid(parentesis + 1, 10); // dd/mm/yyyy
        // "L7 (dd/mm/yyyy)" gives "yyyymmdd L7". A cell with no space before the parenthesis is
        // cut at the parenthesis itself.
        const int fin = lote.indexOf(QStringLiteral(" ("));
        return fecha.mid(6, 4) + fecha.mid(3, 2) + fecha.left(2) + u' ' +
               lote.left(fin < 0 ? parentesis : fin).trimmed();
    }
    if (codigo == u"CB") {
        // Without sizes and colours the article code is itself the bar code. Otherwise the one not
        // in use goes in as an empty text.
        if (!c_.Tallas && !c_.Colores)
            return articulo;
        QString cb;
        FormatosCB().ComponerCB(articulo, talla, color, cb);
        return cb;
    }
    return QString();
}

// ---- Mailing labels ----

TLineasEtiCorN::TLineasEtiCorN(QList<QStringList> filas, TBuscarRegistro buscar)
        : TLineasEtiquetas(std::move(filas), 4, std::move(buscar))
{
}

QString TLineasEtiCorN::Valor(const QStringList &fila, const QString &codigo)
{
    if (codigo == u"CODI" || codigo == u"COBA")
        return fila.value(0).trimmed();
    if (codigo == u"NOM")
        return fila.value(1);
    if (codigo == u"DIR")
        return fila.value(2);
    if (codigo == u"CIU")
        return fila.value(3);
    if (codigo == u"CON") {
        // Registro() shares the record with the C> fields of the same row, so this costs no second
        // search. The prefix is left out when there is no contact, or the label would show a bare
        // "A/A.".
        const QString contacto = CampoDeRegistro(Registro(), QStringLiteral("C>CONTACTO"));
        return contacto.isEmpty() ? QString() : QStringLiteral("A/A. ") + contacto;
    }
    return QString();
}
