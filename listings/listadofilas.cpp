/*
 * Reads the tax figures of document headers and runs listings that go row by row. In
 * TListadoFilas, needData asks the derived class for a row through SiguienteFila, and the detail
 * band's beforePrint then shades it and adds its amounts to the totals; while publishing, needData
 * does both itself. Amounts wait in pendientes_ between the two steps. Preparar resets the state
 * and calls PrepararDatos, and the tables opened there stay in tablas_ until CerrarTablas.
 */
#include "listings/listadofilas.h"

#include "core/textos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QFileInfo>

namespace {

const QColor kGris(0xF0, 0xF0, 0xF0);

double Real(const db::Field *campo) { return campo && !campo->isNull() ? campo->asFloat() : 0; }

} // namespace

// ---- TLectorImportes ----

TLectorImportes::TLectorImportes(const db::Table &tabla)
{
    // Slots 0 to 2 hold the fields numbered 1 to 3. A field that is not found leaves a null
    // pointer, which Real turns into 0.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        base_[size_t(i)] = tabla.findField(QStringLiteral("BASE") + n);
        iva_[size_t(i)] = tabla.findField(QStringLiteral("IVA") + n);
        re_[size_t(i)] = tabla.findField(QStringLiteral("RE") + n);
    }
    retenido_ = tabla.findField(QStringLiteral("RETENIDO"));
    // Looked up with fieldByName because Leer uses euro_ without a null test.
    euro_ = &tabla.fieldByName(QStringLiteral("EURO"));
    mostrador_ = NormalizarBusqueda(QFileInfo(tabla.tableName()).fileName().left(3)) == u"mos";
}

TCabeceraImportes TLectorImportes::Leer() const
{
    TCabeceraImportes c;
    for (size_t i = 0; i < 3; ++i) {
        c.Base[i] = Real(base_[i]);
        c.IVA[i] = Real(iva_[i]);
        c.RE[i] = Real(re_[i]);
    }
    c.Retenido = Real(retenido_);
    c.Euro = euro_->asBoolean();
    c.Mostrador = mostrador_;
    return c;
}

TDecimal TLectorImportes::Total(TModoTotal modo, TMoneda moneda) const
{
    // Rounded as a decimal for each document, so that a listing adds up the same figures it can
    // show.
    return TDecimal::DeReal(TotalCabecera(Leer(), modo, moneda)).Redondeado(moneda);
}

// ---- TListadoFilas ----

TListadoFilas::TListadoFilas()
{
    needData = [this] {
        // Drops amounts left over from an earlier row that was never placed, so they cannot count
        // with this one.
        pendientes_.fill(TDecimal());
        const bool hay = SiguienteFila();
        // The HTML page has no bands: the row is written as soon as it is filled.
        if (hay && Publicando()) {
            Sombrear(!gris_);
            ColocarFila();
        }
        return HayMasDatos(hay);
    };
    // The row's shading and amounts are settled only here, once the layout has put the row on
    // its page: a row that moves to the next page is neither counted in this page's footer nor
    // shaded as this page's row.
    DetailBand1->beforePrint = [this](const report::PrintContext &contexto) {
        // With gris_ false, the negation below makes the first row of each page grey.
        if (contexto.pageNumber != pagina_) {
            pagina_ = contexto.pageNumber;
            gris_ = false;
        }
        Sombrear(!gris_);
        ColocarFila();
        return true;
    };
    PageFooterBand1->beforePrint = [this](const report::PrintContext &) {
        EscribirPie();
        return true;
    };
    afterRun = [this] { CerrarTablas(); };
}

// Defined here because the header only forward-declares db::Table, whose complete type is needed
// to destroy tablas_.
TListadoFilas::~TListadoFilas() = default;

bool TListadoFilas::Preparar()
{
    TListado::Preparar();
    CerrarTablas();
    acumulados_.fill(TDecimal());
    pendientes_.fill(TDecimal());
    filas_ = 0;
    pagina_ = 0;
    gris_ = false;
    DetailBand1->color = QColor();
    try {
        // PrepararDatos may fail after opening some tables; they are closed before the same
        // exception goes on to the caller.
        return PrepararDatos();
    } catch (...) {
        CerrarTablas();
        throw;
    }
}

void TListadoFilas::SumarFila(int i, const TDecimal &importe) { pendientes_.at(i) += importe; }

void TListadoFilas::ColocarFila()
{
    // The sums stay exact in acumulados_, and Totales receives a floating-point copy. Slot 0 is
    // not used.
    for (int i = 1; i < int(acumulados_.size()); ++i) {
        acumulados_[i] += pendientes_[i];
        Totales[i] = acumulados_[i].AReal();
    }
    pendientes_.fill(TDecimal());
    ++filas_;
}

// gris_ alternates even when the shading is off; only the colour depends on LineasResaltadas.
void TListadoFilas::Sombrear(bool gris)
{
    gris_ = gris;
    DetailBand1->color = LineasResaltadas && gris ? kGris : QColor();
}

QString TListadoFilas::ClaseFila() const
{
    // Sombrear sets either grey or an invalid colour, so a valid one means a grey row.
    return DetailBand1->color.isValid() ? QStringLiteral(" ID=g") : QString();
}

db::Table &TListadoFilas::AbrirTabla(const QString &carpeta, const QString &nombre,
                                     const QString &indice)
{
    // The table joins tablas_ once it is open, so a failed open leaves nothing behind. Since the
    // vector holds pointers, references returned earlier stay valid as it grows, until
    // CerrarTablas.
    auto tabla = std::make_unique<db::Table>();
    tabla->open(carpeta, nombre, indice, db::Table::Access::ReadOnly);
    tablas_.push_back(std::move(tabla));
    return *tablas_.back();
}

void TListadoFilas::CerrarTablas() { tablas_.clear(); }

QString TListadoFilas::Resaltado(const QString &texto)
{
    QString t = texto;
    // Doubled before the outer marks are added, so those stay single: a\b becomes \a\\b\.
    t.replace(u'\\', QStringLiteral("\\\\"));
    return QLatin1Char('\\') + t + QLatin1Char('\\');
}

QString TListadoFilas::Citado(const QString &texto)
{
    // The quotes go inside the marks and are highlighted with the text: Sur becomes \"Sur"\.
    return Resaltado(QLatin1Char('"') + texto + QLatin1Char('"'));
}

QString TListadoFilas::Texto(const TQRLabel *etiqueta)
{
    // A null label also gives an empty text.
    return etiqueta && etiqueta->enabled ? etiqueta->Caption : QString();
}

TQRLabel *TListadoFilas::Etiqueta(report::Band *banda, QRectF rect, const QString &texto,
                                  int alineacion)
{
    // The band creates the label, and callers keep the pointer to change its caption row by row.
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = rect;
    l->Font = QFont(QStringLiteral("Arial"), 9);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}
