/*
 * Prints an already filled work table, one record per block of up to three stacked lines, on paper
 * and as HTML. ListadoBeforePrint turns the bits of Contabilizar into tipos_, the lines in use,
 * and lays out the band to fit them; DetalleHTML later walks the same list. PrepararDatos looks up
 * the fields and goes to the first record. SiguienteFila then copies one record into the label
 * captions and leaves its style in combinacion_ and raya_, from which both the band's hook and
 * DetalleHTML take the row, so a row has to be filled before either runs.
 */
#include "listings/lestart.h"

#include "core/fechas.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

namespace {

// The design's pixels to millimetres across the page's printable width.
constexpr double kPx = 0.2257;
constexpr double kAltoLinea = 3.97;
const QColor kGrisCombinacion(240, 240, 240);

// Only x and ancho are design pixels; arriba and alto are already millimetres. Px(147, 350) starts
// at 147 * 0.2257 = 33.18 mm and is 79.0 mm wide.
QRectF Px(double x, double ancho, double arriba = 0.3, double alto = 3.6)
{
    return QRectF(x * kPx, arriba, ancho * kPx, alto);
}

// A null amount or quantity counts as 0, so the balance and the averages can be worked out without
// testing each field.
double Real(const db::Field &f) { return f.isNull() ? 0 : f.asFloat(); }

// A null date gives an empty caption instead of a formatted date.
QString Fecha(const db::Field &f) { return f.isNull() ? QString() : FechaATexto(f.asDate()); }

} // namespace

TLEstArt::TLEstArt()
{
    title = QStringLiteral("Estadística de artículos");
    QRLabel1 = Etiqueta(ColumnHeaderBand1, Px(0, 58, 0.5, 5), QStringLiteral("Código"));
    QRLabel2 = Etiqueta(ColumnHeaderBand1, Px(147, 350, 0.5, 5), QStringLiteral("Concepto"));
    QRLabel3 = Etiqueta(ColumnHeaderBand1, Px(507, 20, 0.5, 5), QStringLiteral("T"));
    QRLabel4 = Etiqueta(ColumnHeaderBand1, Px(520, 80, 0.5, 5), QStringLiteral("Importe"), 1);
    QRLabel5 = Etiqueta(ColumnHeaderBand1, Px(605, 70, 0.5, 5), QStringLiteral("Cant."), 1);
    QRLabel6 = Etiqueta(ColumnHeaderBand1, Px(680, 85, 0.5, 5), QStringLiteral("Media"), 1);
    QRLabel7 = Etiqueta(ColumnHeaderBand1, Px(771, 70, 0.5, 5), QStringLiteral("Última"));
    for (TQRLabel *l : {QRLabel1, QRLabel2, QRLabel3, QRLabel4, QRLabel5, QRLabel6, QRLabel7})
        l->Font.setBold(true);
    CCodigo = Etiqueta(DetailBand1, Px(0, 140));
    CConcepto = Etiqueta(DetailBand1, Px(147, 350));
    CConcepto->WordWrap = true;
    const char *letras[3] = {"E", "S", "B"};
    // The three lines are created at tops 0.3, 4.27 and 8.24 mm, as if all were in use;
    // ListadoBeforePrint moves them together when some are not.
    for (int i = 0; i < 3; ++i) {
        const double arriba = 0.3 + i * kAltoLinea;
        auto &l = Lineas[i];
        l[0] = Etiqueta(DetailBand1, Px(507, 20, arriba), QString::fromLatin1(letras[i]));
        l[1] = Etiqueta(DetailBand1, Px(520, 80, arriba), {}, 1);
        l[2] = Etiqueta(DetailBand1, Px(605, 70, arriba), {}, 1);
        l[3] = Etiqueta(DetailBand1, Px(680, 85, arriba), {}, 1);
        // The balance has no date of its own, so its fifth label stays null and code that goes
        // through Lineas must test for it.
        l[4] = i < 2 ? Etiqueta(DetailBand1, Px(771, 70, arriba)) : nullptr;
    }
    Raya = DetailBand1->add<TQRShape>();
    Raya->Shape = 3; // horizontal line
    PageFooterBand1->enabled = false;
    // A combination row prints on grey; the base's shading (off here) runs first.
    auto base = DetailBand1->beforePrint;
    // The captured copy of the earlier hook keeps it callable after this assignment replaces it,
    // and its answer is passed on unchanged.
    DetailBand1->beforePrint = [this, base](const report::PrintContext &contexto) {
        const bool sigue = base ? base(contexto) : true;
        // Colour and rule are set both ways on each row because the one band serves all rows: grey
        // set for a combination would otherwise stay on for the next article.
        DetailBand1->color = combinacion_ ? kGrisCombinacion : QColor();
        Raya->enabled = raya_;
        return sigue;
    };
}

// Works on copies of the limits, so blanking the open family marks changes the printed text but
// not Desde and Hasta. With "!" and "B", the text runs from an empty quoted limit to "B"; only
// when both limits are empty does it say all families.
QString TLEstArt::Condiciones() const
{
    QString desde = Desde, hasta = Hasta;
    if (PorFamilias) {
        if (desde == QLatin1String("!"))
            desde.clear();
        if (hasta == QString(QChar(0xFF)))
            hasta.clear();
    }
    const bool conLimite = !desde.isEmpty() || !hasta.isEmpty();
    QString t;
    if (PorFamilias)
        t = conLimite
                ? QStringLiteral("Desde la familia ") + Citado(desde) + QStringLiteral(" hasta ") +
                      Citado(hasta) + u'.'
                : QStringLiteral("De ") + Resaltado(QStringLiteral("todas las familias")) + u'.';
    else
        t = conLimite
                ? QStringLiteral("Desde el artículo ") + Citado(desde) +
                      QStringLiteral(" hasta el ") + Citado(hasta) + u'.'
                : QStringLiteral("De ") + Resaltado(QStringLiteral("todos los artículos")) + u'.';
    return t + QStringLiteral("\nDesde el día ") + Citado(FechaATexto(FechaInicial)) +
           QStringLiteral(" hasta el ") + Citado(FechaATexto(FechaFinal)) + u'.';
}

// Restacks the band for the chosen lines. With Contabilizar = 5 (1 + 4), tipos_ becomes {0, 2},
// the balance moves up to 0.3 + 3.97 = 4.27 mm, the band is 2 * 3.97 + 0.22 = 8.16 mm high and its
// rule lies at 7.96 mm.
bool TLEstArt::ListadoBeforePrint()
{
    if (!TListadoAct::ListadoBeforePrint())
        return false;
    // The lines in use stacked from the top: entries, exits, balance.
    tipos_.clear();
    for (int i = 0; i < 3; ++i) {
        const bool usada = (Contabilizar & (1 << i)) != 0;
        // Counts the lines accepted so far, so it must be read before this line is appended. An
        // unused line gets the top of the next used one, which does not show because it is
        // disabled.
        const double arriba = 0.3 + tipos_.size() * kAltoLinea;
        for (TQRLabel *l : Lineas[i]) {
            if (!l)
                continue;
            l->enabled = usada;
            l->geometry.moveTop(arriba);
        }
        if (usada)
            tipos_.append(i);
    }
    const double alto = tipos_.size() * kAltoLinea;
    // The concept may wrap over the height of all the lines in use, and never gets less than one
    // line's height.
    CConcepto->geometry.setHeight(std::max(alto, kAltoLinea) - 0.3);
    DetailBand1->height = alto + 0.22;
    Raya->geometry = QRectF(0, DetailBand1->height - 0.2, 190, 0.2);
    const double concepto = PorFamilias ? 27.4 : 147 * kPx;
    QRLabel1->Caption = PorFamilias ? QStringLiteral("Familia") : QStringLiteral("Código");
    QRLabel2->Caption = PorFamilias ? QStringLiteral("Artículos") : QStringLiteral("Concepto");
    QRLabel2->geometry.moveLeft(concepto);
    CConcepto->geometry.moveLeft(concepto);
    // moveLeft keeps the width and so shifts the right edge too; setting the right edge afterwards
    // brings it back to 113.98 mm, just short of the "T" column at 114.43.
    CConcepto->geometry.setRight(505 * kPx);
    AsignarParametros(Condiciones());
    return true;
}

// Returns false when the table is missing, closed or empty. The field pointers belong to the open
// table and give the values of whatever record its cursor is on, so the table must stay open
// during the run.
bool TLEstArt::PrepararDatos()
{
    if (!Trabajo || !Trabajo->isOpen())
        return false;
    const db::Table &t = *Trabajo;
    articulo_ = &t.fieldByName(QStringLiteral("ARTICULO"));
    descripcion_ = &t.fieldByName(QStringLiteral("DESCRIPCIO"));
    // CTC is the one optional field: findField may give null, which EsCombinacion tests.
    ctc_ = t.findField(QStringLiteral("CTC"));
    entPtas_ = &t.fieldByName(QStringLiteral("ENTPTAS"));
    salPtas_ = &t.fieldByName(QStringLiteral("SALPTAS"));
    entCan_ = &t.fieldByName(QStringLiteral("ENTCAN"));
    salCan_ = &t.fieldByName(QStringLiteral("SALCAN"));
    entUlt_ = &t.fieldByName(QStringLiteral("ENTULT"));
    salUlt_ = &t.fieldByName(QStringLiteral("SALULT"));
    Trabajo->first();
    return !Trabajo->eof();
}

// Answers for the record under the cursor, so the same call means the current row before next()
// and the following row after it. Without Desglose no row is a combination, whatever CTC holds.
bool TLEstArt::EsCombinacion() const
{
    if (!Desglose)
        return false;
    return ctc_ && !ctc_->asString().trimmed().isEmpty();
}

bool TLEstArt::SiguienteFila()
{
    if (!Trabajo || !articulo_ || Trabajo->eof())
        return false;
    combinacion_ = EsCombinacion();
    CCodigo->Caption = combinacion_ ? QString() : articulo_->asString();
    CConcepto->Caption = descripcion_->asString();
    const double ent = Real(*entPtas_), sal = Real(*salPtas_);
    const double entCan = Real(*entCan_), salCan = Real(*salCan_);
    // A zero quantity gives an average of 0 instead of a division by zero.
    const auto media = [](double importe, double cantidad) {
        return cantidad == 0 ? 0.0 : importe / cantidad;
    };
    Lineas[0][1]->Caption = FormatoNumero(Moneda, ent);
    Lineas[0][2]->Caption = FormatoCantidad(entCan);
    Lineas[0][3]->Caption = FormatoNumero(Moneda, media(ent, entCan));
    Lineas[0][4]->Caption = Fecha(*entUlt_);
    Lineas[1][1]->Caption = FormatoNumero(Moneda, sal);
    Lineas[1][2]->Caption = FormatoCantidad(salCan);
    Lineas[1][3]->Caption = FormatoNumero(Moneda, media(sal, salCan));
    Lineas[1][4]->Caption = Fecha(*salUlt_);
    // The balance is exits less entries, and its average is spread over the units that went out.
    // Entries of 100 for 10 units and exits of 90 for 6 give -10, -4 units and -10 / 6 = -1.67.
    Lineas[2][1]->Caption = FormatoNumero(Moneda, sal - ent);
    Lineas[2][2]->Caption = FormatoCantidad(salCan - entCan);
    Lineas[2][3]->Caption = FormatoNumero(Moneda, media(sal - ent, salCan));
    // The cursor moves on only after all captions are copied, because the rule depends on the next
    // record. For an article with two combinations followed by another article, raya_ is false,
    // false, true.
    Trabajo->next();
    // An article and its combinations form one framed block.
    raya_ = Trabajo->eof() || !EsCombinacion();
    return true;
}

QString TLEstArt::CabeceraHTML()
{
    return FormatoHTML(QStringLiteral("<TR><TH WIDTH=15%%>%s</TH><TH WIDTH=50%%>%s</TH><TH>%s</TH>"
                                      "<TH WIDTH=10%% ID=d>%s</TH><TH ID=d>%s</TH>"
                                      "<TH WIDTH=10%% ID=d>%s</TH><TH>%s</TH></TR>\r\n"),
                       {QRLabel1->Caption, QRLabel2->Caption, QRLabel3->Caption, QRLabel4->Caption,
                        QRLabel5->Caption, QRLabel6->Caption, QRLabel7->Caption}) +
           FilaEspacioHTML(7);
}

QString TLEstArt::DetalleHTML()
{
    // One table row per detail line, each built in one piece; the first carries the code and the
    // concept that spans every line.
    static const QString raya = QStringLiteral("\r\n") + FilaRayaHTML(7);
    const QString gris = combinacion_ ? QStringLiteral(" ID=g") : QString();
    QString html;
    for (int n = 0; n < tipos_.size(); ++n) {
        // n is the position on the page and tipos_[n] the kind of line, so the loop follows the
        // same order as the printed band.
        const auto &l = Lineas[tipos_[n]];
        const QString ultima = l[4] ? l[4]->Caption : QString();
        if (n == 0) {
            // ROWSPAN equals the number of lines in use. The rows after the first must therefore
            // leave out the concept cell and carry only an empty code cell, or their columns would
            // shift.
            html += FormatoHTML(QStringLiteral("<TR VALIGN=TOP%x><TD>%c</TD><TD ROWSPAN=%x>%s</TD>"
                                               "<TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD>"
                                               "<TD ID=d>%s</TD><TD>%s</TD></TR>"),
                                {gris, CCodigo->Caption, QString::number(tipos_.size()),
                                 CConcepto->Caption, l[0]->Caption, l[1]->Caption, l[2]->Caption,
                                 l[3]->Caption, ultima});
        } else {
            html += QStringLiteral("\r\n");
            html += FormatoHTML(
                QStringLiteral("<TR VALIGN=TOP%x><TD></TD>"
                               "<TD>%s</TD><TD ID=d>%s</TD><TD ID=d>%s</TD>"
                               "<TD ID=d>%s</TD><TD>%s</TD></TR>"),
                {gris, l[0]->Caption, l[1]->Caption, l[2]->Caption, l[3]->Caption, ultima});
        }
    }
    if (raya_)
        html += raya;
    return html;
}
