/*
 * Browse window for the article table, with listing and statistics hooks, a search through batch
 * rows and handling of scanned codes. The two dialogs are function objects held in static locals,
 * and buttons, menu options and drops work only while the matching one is installed. A key press
 * in Edit1 reaches eventFilter first, which notes its time; the text change that follows runs
 * Edit1Change, which may replace a scanned text by an article code and arm the dropping of the
 * reader's Tab. The batch search runs in a fixed order: "INI" opens the batches table, article
 * codes are then matched against it, and "FIN" ends the search.
 */
#include "masters/varticulos.h"

#include "core/basico.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/controleshint.h"
#include "core/hintdbgrid.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "masters/desglose.h"
#include "masters/edart.h"

#include "platform/db/field.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Serves both as the field read from the tables and as the key order given to open, which the
// findKey calls depend on.
const QString kCodigo = QStringLiteral("CODIGO");

std::function<void(const QString &)> &EstadisticaArticulos()
{
    static std::function<void(const QString &)> abrir;
    return abrir;
}
// Milliseconds in a day: the reader's time per character is kept in days.
constexpr double kMsPorDia = 86400000.0;

QPointer<TVArticulos> &VArticulos()
{
    // A QPointer turns null by itself when the window is destroyed, so callers only need a null
    // test.
    static QPointer<TVArticulos> ventana;
    return ventana;
}

// The texts of a batch row the search looks at, folded.
QStringList TextosLote(const db::Table &t)
{
    // A null date or stock gives an empty text, so a missing value is not searched as if it were a
    // date or a zero.
    const db::Field &caducidad = t.fieldByName(QStringLiteral("CADUCIDAD"));
    const db::Field &stock = t.fieldByName(QStringLiteral("STOCK"));
    return {
        NormalizarBusqueda(t.fieldByName(QStringLiteral("LOTE")).asString().trimmed()),
        NormalizarBusqueda(caducidad.isNull()
                               ? QString()
                               : caducidad.asDate().toString(QStringLiteral("dd/MM/yyyy"))),
        NormalizarBusqueda(stock.isNull() ? QString()
                                          : FormatoNumeroSinMiles(moNinguna, stock.asFloat())),
    };
}

} // namespace

// Install it before the window is built: the constructor reads it once for the button mask, where
// bit 4 alone gives 16 and both dialogs together give 17.
void FijarEstadisticaArticulos(std::function<void(const QString &codigo)> abrir)
{
    EstadisticaArticulos() = std::move(abrir);
}

// ---- Scanned codes ----

QString CodigoDeLectura(const QString &texto)
{
    // Takes 12 or 13 digits starting with 0, strips the leading zeros and drops the last digit:
    // "0000000012345" becomes "12345" and then "1234". Other texts give an empty result.
    if ((texto.size() != 12 && texto.size() != 13) || !SoloDigitos(texto) || texto.at(0) != u'0')
        return {};
    qsizetype ceros = 0;
    // Stops one short of the end so that a digit always remains. All zeros leave "0", which loses
    // its last digit below and so also means no code.
    while (ceros < texto.size() - 1 && texto.at(ceros) == u'0')
        ++ceros;
    const QString sinCeros = texto.mid(ceros);
    return sinCeros.left(sinCeros.size() - 1);
}

// ---- Batch search ----

void TBuscarEnLotes::Iniciar()
{
    Terminar();
    if (!UsarTrazabilidad)
        return;
    // The table is opened through a local pointer, so if open throws, trazabil_ never holds a
    // half-opened table.
    auto t = std::make_unique<db::Table>();
    t->open(DirDatos, QStringLiteral("TRAZABIL.DBF"), kCodigo, db::Table::Access::ReadOnly);
    trazabil_ = std::move(t);
}

// findKey stands on the article's first batch and the loop walks on while the code stays the same,
// ending at the first match. The field texts are folded but texto and patron are used as they
// come, so they must arrive folded.
bool TBuscarEnLotes::Coincide(const QString &codigo, const QString &texto, const QString &patron,
                              bool comodin)
{
    if (!UsarTrazabilidad || !trazabil_)
        return false;
    db::Table &t = *trazabil_;
    const QString clave = codigo.trimmed();
    if (clave.isEmpty() || !t.findKey({clave}))
        return false;
    for (; !t.eof() && t.fieldByName(kCodigo).asString().trimmed() == clave; t.next()) {
        for (const QString &campo : TextosLote(t)) {
            if (comodin ? CoincideComodin(campo, patron) : campo.contains(texto))
                return true;
        }
    }
    return false;
}

bool TBuscarEnLotes::operator()(const QString &clave, const QString &texto, const QString &patron,
                                bool comodin)
{
    if (!UsarTrazabilidad)
        return false;
    // The two marker words are handled before any lookup and return false, since they are steps of
    // the search and not records that match.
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

// ---- The window ----

TVArticulos *VentanaArticulos() { return VArticulos().data(); }

TListadoArticulos &ListadoArticulos()
{
    static TListadoArticulos listado;
    return listado;
}

TVArticulos::TVArticulos(QWidget *propietario) : TFicheros(propietario)
{
    setWindowTitle(QStringLiteral("Artículos"));
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(QStringLiteral("articulo.dbf"));
    TextoBanda(2, QStringLiteral("Código"));
    TextoBanda(3, QStringLiteral("Descripción"));
    CampoBusqueda1 = kCodigo;
    CampoBusqueda2 = QStringLiteral("DESCRIPCIO");
    TipoBusqueda = {tbTexto, tbTexto}; // article codes are never filled with zeros
    Global = false;
    // Listados (0) and Estadísticas (4) open the article listings and statistics dialogs, each
    // enabled once its dialog is installed.
    BotonesPrincipales = (ListadoArticulos() ? 1u : 0u) | (EstadisticaArticulos() ? 1u << 4 : 0u);
    AbrirTabla();

    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] {
        if (ListadoArticulos() && !TablaVacia())
            ListadoArticulos()(*this, true);
    });
    Estadistica1 =
        NuevaOpcion(QStringLiteral("Estadística..."), 0, nullptr, [this] { BotonPrincipal(4); });
    Listado1->setEnabled(bool(ListadoArticulos()));
    Estadistica1->setEnabled(bool(EstadisticaArticulos()));

    // The search dialog's extra match: the batches of the record's article, the batches table
    // kept open from the dialog's "INI" to its "FIN".
    BusquedaExtra = [this](const QString &clave, const QString &texto, const QString &patron,
                           bool comodines) {
        return UsarTrazabilidad && BuscarEnLotes(clave, texto, patron, comodines);
    };

    // After the base's search, which is connected first.
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        // Qt does not support exceptions leaving a slot, so a failed table read is shown here
        // instead of propagating.
        try {
            Edit1Change();
        } catch (...) {
            MostrarFallo();
        }
    });
    Edit1->installEventFilter(this);

    EdArt = new TEdArt(this);
    AsignarEditor(EdArt);
    if (DM1)
        DM1->RefrescarArticulos = [] {
            // The window is looked up at each call rather than captured, so a call after it has
            // gone does nothing.
            if (TVArticulos *v = VentanaArticulos())
                v->Actualizar();
        };
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVArticulos::MenuPopup()
{
    TFicheros::MenuPopup();
    Listado1->setEnabled(ListadoArticulos() && !TablaVacia());
    if (!EstadisticaArticulos())
        Estadistica1->setEnabled(false);
}

// The listing opens even on an empty table, while statistics need a current record to take the
// code from. Other indices do nothing.
void TVArticulos::BotonPrincipal(int indice)
{
    if (indice == 0 && ListadoArticulos())
        ListadoArticulos()(*this, false);
    else if (indice == 4 && EstadisticaArticulos() && !TablaVacia())
        EstadisticaArticulos()(Tabla.fieldByName(kCodigo).asString());
}

bool TVArticulos::AceptaArrastre(const QMimeData *datos, int indice)
{
    if (indice == 4)
        return EstadisticaArticulos() && TFicheros::AceptaArrastre(datos, indice);
    return indice == 0 && ListadoArticulos() && TFicheros::AceptaArrastre(datos, indice);
}

void TVArticulos::SoltarEnBoton(const QMimeData *datos, int indice)
{
    // Past this test the index is 0 or 4 with its dialog installed and the table has records,
    // which is why the last line can call the listing unchecked.
    if (!AceptaArrastre(datos, indice) || TablaVacia())
        return;
    if (indice == 4) {
        TFicheros::SoltarEnBoton(datos, indice);
        return;
    }
    ListadoArticulos()(*this, true);
}

// The QPointer still holds this object while the derived destructor runs, so the comparison works;
// an instance that is not the registered window leaves the refresh hook alone.
TVArticulos::~TVArticulos()
{
    if (DM1 && VArticulos().data() == this)
        DM1->RefrescarArticulos = nullptr;
}

void TVArticulos::DefinirColumnas()
{
    const struct {
        QString campo, titulo;
        int tipo;
    } columnas[] = {
        {kCodigo, QStringLiteral("Código"), 0},
        {QStringLiteral("DESCRIPCIO"), QStringLiteral("Descripción"), 0},
        {QStringLiteral("FAMILIA"), QStringLiteral("Familia"), 0},
        {QStringLiteral("PROVEEDOR"), QStringLiteral("Proveedor"), 0},
        {QStringLiteral("RFAPROV"), QStringLiteral("Rfa. Proveedor"), 0},
        {QStringLiteral("IVAINCL"), NombreIVA + QStringLiteral(" incluido"), 4},
        {QStringLiteral("IVA"), NombreIVA, 5},
        {QStringLiteral("DESCUENTO"), QStringLiteral("Dto."), 3},
        {QStringLiteral("SINDTO"), QStringLiteral("Sin dto."), 4},
        {QStringLiteral("STOCK"), QStringLiteral("Existencias"), 1},
        {QStringLiteral("STOCKMIN"), QStringLiteral("Existencias mínimas"), 1},
        {QStringLiteral("COMPRA"), QStringLiteral("Compra"), 20},
        {QStringLiteral("MARGEN1"), QStringLiteral("Margen 1"), 3},
        {QStringLiteral("MARGEN2"), QStringLiteral("Margen 2"), 3},
        {QStringLiteral("MARGEN3"), QStringLiteral("Margen 3"), 3},
        {QStringLiteral("VENTA1"), QStringLiteral("Venta 1"), 20},
        {QStringLiteral("VENTA2"), QStringLiteral("Venta 2"), 20},
        {QStringLiteral("VENTA3"), QStringLiteral("Venta 3"), 20},
        {QStringLiteral("COMISION"), QStringLiteral("Comisión"), 3},
    };
    // The columns in this order, whatever the order of the table's fields.
    QList<TCampoRejilla> &campos = Campos();
    // Fields before this index are already in their final order. A column found at 5 while lugar
    // is 0 moves to 0 and the next search starts at 1; one that is not found leaves lugar
    // unchanged.
    int lugar = 0;
    for (const auto &c : columnas) {
        TCampoRejilla &definido = DefinirCampo(c.campo, c.titulo, c.tipo);
        // Room for 50 digits plus 8 pixels: 358 when a digit is 7 pixels wide. It is set before
        // the move below, which shifts elements and could leave the reference on another field.
        if (c.campo == QLatin1String("DESCRIPCIO"))
            definido.Ancho = 50 * DBGrid1->fontMetrics().horizontalAdvance(u'0') + 8;
        for (int i = lugar; i < campos.size(); ++i) {
            if (campos[i].Campo.compare(c.campo, Qt::CaseInsensitive) == 0) {
                campos.move(i, lugar++);
                break;
            }
        }
    }
}

void TVArticulos::AgregarLineasCopia(QStringList &lineas)
{
    if (!DM1 || !(UsarTallasOColores || UsarTrazabilidad))
        return;
    lineas += LineasPortapapeles(*DM1, Tabla.fieldByName(kCodigo).asString());
}

void TVArticulos::Edit1Change()
{
    const QString texto = Edit1->text();
    const QString codigo = CodigoDeLectura(texto);
    // The base's search has already run, so if the current record's code equals the whole text,
    // that text is itself an article code and must not be translated.
    if (codigo.isEmpty() || !Tabla.isOpen() || TablaVacia() ||
        Tabla.fieldByName(kCodigo).asString().trimmed() == texto)
        return;
    bool existe = false;
    {
        // A separate read-only table keeps the lookup from moving the browse's current record, and
        // the block closes it before the text changes.
        db::Table t;
        t.open(Tabla.databaseName(), Tabla.tableName(), kCodigo, db::Table::Access::ReadOnly);
        existe = t.findKey({codigo});
    }
    if (!existe)
        return;
    // The time of the last key press, noted by eventFilter, counts as the end of the reading.
    instanteLectura_ = instanteTecla_;
    lectura_ = true;
    // This fires textChanged again and re-enters this method. The code has at most 11 digits (13
    // less a zero and the last digit), so CodigoDeLectura returns empty and the nesting ends
    // there.
    Edit1->setText(codigo); // the base's search moves the browse to it
    Edit1->selectAll();
}

bool TVArticulos::TabDeLector(const QKeyEvent *tecla) const
{
    // Timestamps are unsigned, so an earlier one is refused before the subtraction, which would
    // otherwise wrap to a huge value.
    if (!lectura_ || tecla->key() != Qt::Key_Tab || tecla->timestamp() < instanteLectura_)
        return false;
    // The option is in days: 0.000001 allows 86.4 ms between the last key and the Tab.
    return double(tecla->timestamp() - instanteLectura_) <=
           OpcionesDM.TiempoPorCaracterLector * kMsPorDia;
}

bool TVArticulos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Edit1 &&
        (evento->type() == QEvent::KeyPress || evento->type() == QEvent::KeyRelease)) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        // Tested before lectura_ is cleared, so a dropped Tab press leaves it set and its release,
        // if still in time, is dropped too. Any other key press ends the wait.
        if (TabDeLector(tecla))
            return true; // the scanner's Tab after a code taken: dropped
        if (evento->type() == QEvent::KeyPress) {
            lectura_ = false;
            instanteTecla_ = tecla->timestamp();
        }
    }
    return TFicheros::eventFilter(objeto, evento);
}

// ---- Registration ----

void RegistrarArticulos()
{
    // Both registrations use the pointer that VentanaArticulos reads, so they concern the same
    // single window.
    RegistrarAccion(QStringLiteral("Articulos1"),
                    [](QAction *) { return AbrirVentanaFichero(VArticulos()) != nullptr; });
    RegistrarClaseFichero(VArticulos(), arArticulos);
}
