/*
 * Lays out an account statement as a printed report and as HTML rows. The constructor builds the
 * labels and sets the callbacks, and Preparar then computes the lines, which must happen before
 * any row is laid out. fila_ is the shared cursor: needData advances it, and the detail band, the
 * page header and DetalleHTML take their figures from the line it stands on. gris_ alternates the
 * row shading for both outputs.
 */
#include "treasury/lextractos.h"

#include "core/basico.h"
#include "core/fechas.h"

namespace {

TQRLabel *Etiqueta(report::Band *banda, QRectF r, const QString &texto = {}, int alineacion = 0)
{
    TQRLabel *l = banda->add<TQRLabel>();
    l->geometry = r;
    l->Font = QFont(QStringLiteral("Arial"), 9);
    l->Alineacion = alineacion;
    l->Caption = texto;
    return l;
}

const QString kSaldoAnterior = QStringLiteral("Saldo anterior .....");

} // namespace

TLExtracto::TLExtracto(QString fichero, QDate desde, QDate hasta, bool resaltar, TMoneda moneda)
        : fichero_(std::move(fichero)), desde_(desde), hasta_(hasta), resaltar_(resaltar)
{
    title = QStringLiteral("Extracto");
    Moneda = moneda;
    // The titles repeat the left edges and widths of the detail labels below, so each stands over
    // its column; move both together. Alignment 1 goes with the columns of figures.
    Etiqueta(ColumnHeaderBand1, QRectF(0, 0.5, 22, 5), QStringLiteral("Fecha"));
    Etiqueta(ColumnHeaderBand1, QRectF(24, 0.5, 86, 5), QStringLiteral("Concepto"));
    Etiqueta(ColumnHeaderBand1, QRectF(112, 0.5, 25, 5), QStringLiteral("Cargo"), 1);
    Etiqueta(ColumnHeaderBand1, QRectF(139, 0.5, 25, 5), QStringLiteral("Abono"), 1);
    Etiqueta(ColumnHeaderBand1, QRectF(166, 0.5, 24, 5), QStringLiteral("Saldo"), 1);
    Etiqueta(ColumnHeaderBand1, QRectF(112, 6.5, 52, 5), kSaldoAnterior);
    SaldoAnteriorValor = Etiqueta(ColumnHeaderBand1, QRectF(166, 6.5, 24, 5), {}, 1);
    // The "Saldo anterior" line starts at 6.5 and is 5 high, ending at 11.5, so the band needs at
    // least 12; a taller band keeps its height.
    ColumnHeaderBand1->height = std::max(ColumnHeaderBand1->height, 12.0);
    Fecha = Etiqueta(DetailBand1, QRectF(0, 0.5, 22, 4.5));
    Concepto = Etiqueta(DetailBand1, QRectF(24, 0.5, 86, 4.5));
    Cargo = Etiqueta(DetailBand1, QRectF(112, 0.5, 25, 4.5), {}, 1);
    Abono = Etiqueta(DetailBand1, QRectF(139, 0.5, 25, 4.5), {}, 1);
    Saldo = Etiqueta(DetailBand1, QRectF(166, 0.5, 24, 4.5), {}, 1);
    needData = [this] {
        ++fila_;
        return HayMasDatos(calculo_ && fila_ < calculo_->Lineas().size());
    };
    // Filled in at print time because the balance carried differs from page to page.
    ColumnHeaderBand1->beforePrint = [this](const report::PrintContext &) {
        SaldoAnteriorValor->Caption = FormatoNumero(Moneda, SaldoArrastrado());
        return true;
    };
    DetailBand1->beforePrint = [this](const report::PrintContext &contexto) {
        const TLineaExtracto &l = calculo_->Lineas()[fila_];
        Fecha->Caption = FechaATexto(l.fecha);
        Concepto->Caption = l.concepto;
        // A negative amount goes to the charge column without its sign; zero and positive ones go
        // to the credit column, so a row fills just one of the two.
        Cargo->Caption = l.importe < 0 ? FormatoNumero(Moneda, -l.importe) : QString();
        Abono->Caption = l.importe >= 0 ? FormatoNumero(Moneda, l.importe) : QString();
        Saldo->Caption = FormatoNumero(Moneda, l.saldo);
        // Shading restarts with the page: gris_ is cleared here and flipped just below, so the
        // first row of a page is grey when `resaltar_` is set.
        if (contexto.pageNumber != pagina_) {
            pagina_ = contexto.pageNumber;
            gris_ = false;
        }
        gris_ = !gris_;
        // The band is reused for successive rows, so plain rows must reset the colour or the grey
        // of the row before would remain.
        DetailBand1->color = resaltar_ && gris_ ? QColor(0xF0, 0xF0, 0xF0) : QColor();
        return true;
    };
}

TLExtracto::~TLExtracto() = default;

double TLExtracto::SaldoArrastrado() const
{
    if (!calculo_)
        return 0;
    const auto &lineas = calculo_->Lineas();
    // Before the first line this is the opening balance and past the last the final one. In
    // between, a line with balance 150 and amount -50 gives 200, the balance before that charge.
    if (fila_ < 0 || fila_ >= lineas.size())
        return fila_ < 0 ? calculo_->SaldoAnterior() : calculo_->SaldoFinal();
    // The row about to print opens the page: the balance before it (both figures are whole
    // units of the currency, so the difference is exact once rounded).
    return RedondearImporte(Moneda, lineas[fila_].saldo - lineas[fila_].importe);
}

bool TLExtracto::Preparar()
{
    TListado::Preparar();
    // Puts the cursor back before the first line, so that a repeated preparation starts from the
    // top.
    fila_ = -1;
    pagina_ = 0;
    calculo_ = std::make_unique<TCalculoExtracto>(fichero_, desde_, hasta_, Moneda);
    // The lines exist only after this call, so the row count and the result are taken afterwards.
    calculo_->Completar();
    expectedDetails = int(calculo_->Lineas().size());
    return !calculo_->Lineas().isEmpty();
}

bool TLExtracto::ListadoBeforePrint()
{
    // If the base refuses, the heading is left unset and the refusal is passed on.
    if (!TListado::ListadoBeforePrint())
        return false;
    // Each value stands between mirrored marks, backslash and quote before it, quote and backslash
    // after it; the labels stay outside.
    const QString q = QStringLiteral("\"");
    const QString b = QStringLiteral("\\");
    AsignarParametros(QStringLiteral("Cuenta: ") + b + q + NombreDeCuenta(fichero_) + q + b +
                      u'\n' + QStringLiteral("Desde el día ") + b + q + FechaATexto(desde_) + q +
                      b + QStringLiteral(" hasta ") + b + q + FechaATexto(hasta_) + q + b);
    return true;
}

QString TLExtracto::CabeceraHTML()
{
    // The opening balance row spans three columns, so its label falls under "Abono" and its figure
    // under "Saldo", five columns in all. It shows the balance before the period, not one carried
    // to a page.
    return FormatoHTML(QStringLiteral("<TR><TH>%s</TH><TH WIDTH=50%%>%s</TH><TH WIDTH=15%% "
                                      "ID=d>%s</TH><TH WIDTH=15%% ID=d>%s</TH><TH WIDTH=15%% "
                                      "ID=d>%s</TH></TR>"),
                       {QStringLiteral("Fecha"), QStringLiteral("Concepto"),
                        QStringLiteral("Cargo"), QStringLiteral("Abono"),
                        QStringLiteral("Saldo")}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(5) + QStringLiteral("\r\n") +
           FormatoHTML(QStringLiteral("<TR><TD COLSPAN=3></TD><TD ID=d>%s</TD><TD "
                                      "ID=d>%s</TD></TR>"),
                       {kSaldoAnterior, FormatoNumero(Moneda, SaldoAnterior())}) +
           QStringLiteral("\r\n") + FilaEspacioHTML(5);
}

QString TLExtracto::DetalleHTML()
{
    // Needs a prepared statement and fila_ on an existing line; neither is checked here.
    const TLineaExtracto &l = calculo_->Lineas()[fila_];
    // Here the shading alternates through the whole table, without the restart by page.
    gris_ = !gris_;
    return FormatoHTML(
        QStringLiteral("<TR%x><TD>%s</TD><TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD><TD "
                       "ID=d>%s</TD></TR>"),
        {resaltar_ && gris_ ? QStringLiteral(" ID=g") : QString(), FechaATexto(l.fecha), l.concepto,
         l.importe < 0 ? FormatoNumero(Moneda, -l.importe) : QString(),
         l.importe >= 0 ? FormatoNumero(Moneda, l.importe) : QString(),
         FormatoNumero(Moneda, l.saldo)});
}
