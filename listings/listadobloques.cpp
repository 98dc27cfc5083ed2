/*
 * Keeps the work table, the shading and the running totals for listings whose rows come in blocks.
 * A listing fills a row, leaves its figures in pendientes_ through SumarFila and states its kind
 * through Fila; Colocar later settles the colour and moves the figures into acumulados_. In print
 * Colocar runs from the band's beforePrint, when the page is known; while publishing, Fila calls
 * it directly. Preparar must run before each listing, since it resets all this state.
 */
#include "listings/listadobloques.h"

#include "core/estado.h"
#include "core/ordenartabla.h"
#include "listings/listadofilas.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QFileInfo>

const QColor TListadoBloques::Gris(0xF0, 0xF0, 0xF0);

TListadoBloques::TListadoBloques()
{
    DetailBand1->beforePrint = [this](const report::PrintContext &contexto) {
        Colocar(*DetailBand1, contexto.pageNumber);
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        EscribirPie();
        return true;
    };
}

TListadoBloques::~TListadoBloques() { CerrarTabla(); }

// Can be called repeatedly: once trabajo_ is empty there is nothing left to delete. The table is
// released first so that its file is no longer open when it is deleted.
void TListadoBloques::CerrarTabla()
{
    Tabla.reset();
    if (trabajo_.isEmpty())
        return;
    const QFileInfo f(trabajo_);
    trabajo_.clear();
    try {
        db::deleteTable(f.absolutePath(), f.fileName());
    } catch (const db::EngineError &) {
        // A work file left behind is harmless: a name in use is never taken again.
    }
}

// The reference returned is valid until the next CerrarTabla, which Ordenar also calls.
db::Table &TListadoBloques::AbrirArticulos()
{
    CerrarTabla();
    Tabla = std::make_unique<db::Table>();
    Tabla->open(DirDatos, QStringLiteral("ARTICULO.DBF"), {}, db::Table::Access::ReadOnly);
    return *Tabla;
}

bool TListadoBloques::Ordenar(const QStringList &campos)
{
    QList<quint16> numeros;
    // Field numbers start at 1 and follow the order of campos, not that of the table. A name that
    // matches no field is left out of the sort.
    for (const QString &c : campos)
        for (int i = 0; i < Tabla->fieldCount(); ++i)
            if (Tabla->field(i).name().compare(c, Qt::CaseInsensitive) == 0)
                numeros << quint16(i + 1);
    QString nuevo;
    const bool bien = OrdenarTabla(*Tabla, numeros, nuevo);
    // Must come before trabajo_ takes the new name, or CerrarTabla would delete the file just
    // sorted. It also removes the file of an earlier sort.
    CerrarTabla();
    if (!bien)
        return false;
    trabajo_ = nuevo;
    const QFileInfo f(trabajo_);
    Tabla = std::make_unique<db::Table>();
    Tabla->open(f.absolutePath(), f.fileName(), {}, db::Table::Access::ReadOnly);
    Tabla->first();
    return true;
}

bool TListadoBloques::Preparar()
{
    TListado::Preparar();
    acumulados_.fill(TDecimal());
    pendientes_.fill(TDecimal());
    tipo_ = fPrimera;
    ultimo_ = colocado_ = QColor();
    // Page 0 matches no real page, so the first row placed starts the alternation.
    pagina_ = 0;
    DetailBand1->color = QColor();
    return true;
}

void TListadoBloques::Fila(TFila tipo)
{
    tipo_ = tipo;
    // The published page has no bands: the row is placed as soon as it is filled.
    if (Publicando())
        Colocar(*DetailBand1, 1);
}

void TListadoBloques::SumarFila(int i, const TDecimal &valor)
{
    // Index 0 is accepted but never reaches the totals, as Colocar starts at 1; an index outside
    // the array makes at() throw.
    pendientes_.at(size_t(i)) += valor;
}

void TListadoBloques::ColocarGruposEn(report::Band &banda)
{
    banda.beforePrint = [this, &banda](const report::PrintContext &contexto) {
        Colocar(banda, contexto.pageNumber);
        return true;
    };
}

void TListadoBloques::Colocar(report::Band &banda, int pagina)
{
    // While publishing the page is always 1, so this happens once per run.
    if (pagina != pagina_) {
        pagina_ = pagina;
        // Each page's first block is grey; so is a block carried over from the previous page.
        ultimo_ = tipo_ == fSiguiente ? Gris : QColor();
    }
    QColor color;
    switch (tipo_) {
    case fTitulo:
        color = QColor(Qt::black);
        ultimo_ = color;
        break;
    case fSeparador:
        ultimo_ = QColor();
        break;
    case fPrimera:
    case fGrupo:
        // A grey article with two groups gives grey, white, grey, and the next article starts
        // white. A title leaves ultimo_ black, which is valid, so the block after it is white too.
        if (LineasResaltadas)
            color = ultimo_.isValid() ? QColor() : Gris;
        ultimo_ = color;
        break;
    // ultimo_ is left alone, so a long description does not disturb the alternation of the next
    // block.
    case fSiguiente:
        if (LineasResaltadas && ultimo_ == Gris)
            color = Gris;
        break;
    }
    banda.color = color;
    colocado_ = color;
    // Clearing pendientes_ afterwards keeps a row's figures from being counted twice.
    for (size_t i = 1; i < acumulados_.size(); ++i) {
        acumulados_[i] += pendientes_[i];
        Totales[i] = acumulados_[i].AReal();
    }
    pendientes_.fill(TDecimal());
}

QString TListadoBloques::ClaseFila() const
{
    // colocado_ holds the colour of whichever band was placed last, so this serves article and
    // group rows alike.
    if (colocado_ == Gris)
        return QStringLiteral(" ID=g");
    if (colocado_ == QColor(Qt::black))
        return QStringLiteral(" ID=nfam");
    return {};
}

QString TListadoBloques::Resaltado(const QString &texto) { return TListadoFilas::Resaltado(texto); }

QString TListadoBloques::Citado(const QString &texto) { return TListadoFilas::Citado(texto); }

TQRLabel *TListadoBloques::Etiqueta(report::Band *banda, QRectF rect, const QString &texto,
                                    int alineacion)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = rect;
    l->Font = QFont(QStringLiteral("Arial"), 9);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}
