#include "output/imprformctrls.h"

#include "output/edprocs.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/text/numformat.h"

#include <QDateTime>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kMmPorPixel = 25.4 / 96.0; // a pen width of the format editor's screen
constexpr double kEsquina = 3.0; // the rounded corners' ellipse, millimetres

QRect RectanguloEntero(const QRectF &r)
{
    return QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                 QPoint(int(std::lround(r.right())) - 1, int(std::lround(r.bottom())) - 1));
}

} // namespace

QColor ColorWindows(quint32 valor)
{
    return QColor(int(valor & 0xff), int((valor >> 8) & 0xff), int((valor >> 16) & 0xff));
}

// ---- TQRLabel ----

QStringList TQRLabel::Lineas(const QString &texto) const
{
    if (WordWrap && !AutoSize)
        return report::wrapText(Font, texto, geometry.width());
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

double TQRLabel::requiredHeight() const
{
    if (!(WordWrap && AutoStretch))
        return geometry.height();
    return std::max(geometry.height(), Lineas(TextoImpreso()).size() * report::lineHeight(Font));
}

void TQRLabel::ImprimirTexto(report::Page &page, QPointF origin, const QString &texto, int angulo)
{
    const QStringList lineas = Lineas(texto);
    QRectF r = geometry.translated(origin);
    if (AutoSize) {
        double ancho = 0;
        for (const QString &l : lineas)
            ancho = std::max(ancho, report::textWidth(Font, l));
        if (Alineacion == 1)
            r.setLeft(r.right() - ancho);
        else if (Alineacion == 2)
            r = QRectF(r.center().x() - ancho / 2, r.top(), ancho, r.height());
        else
            r.setWidth(ancho);
    }
    if (WordWrap && AutoStretch)
        r.setHeight(std::max(r.height(), lineas.size() * report::lineHeight(Font)));
    if (angulo != 0) {
        const QFont fuente = Font;
        const QColor color = Color;
        page.items.push_back(report::CustomItem{
            r, [fuente, color, angulo, texto](QPainter &p, const QRectF &dispositivo) {
                QFont f(fuente);
                f.setHintingPreference(QFont::PreferNoHinting);
                p.setFont(f);
                p.setPen(color);
                TextoGirado(p, RectanguloEntero(dispositivo), angulo, texto);
            }});
        return;
    }
    report::TextItem item;
    item.rect = r;
    item.lines = lineas;
    item.font = Font;
    item.color = Color;
    item.alignment = Alineacion == 1   ? Qt::AlignRight
                     : Alineacion == 2 ? Qt::AlignHCenter
                                       : Qt::AlignLeft;
    page.items.push_back(std::move(item));
}

void TQRLabel::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    ImprimirTexto(page, origin, TextoImpreso(), 0);
}

void TQRLabelR::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    ImprimirTexto(page, origin, TextoImpreso(), Angulo);
}

// ---- Data-aware texts ----

void TQRDBText::beforePrint(const report::PrintContext &)
{
    if (!DataSet || DataField.isEmpty())
        return;
    if (const db::Field *campo = DataSet->findField(DataField))
        Caption = campo->displayText();
}

void TQRDBTextR::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    ImprimirTexto(page, origin, TextoImpreso(), Angulo);
}

void TQRSysDataR::print(report::Page &page, QPointF origin, const report::PrintContext &context)
{
    const QDateTime ahora = context.report && context.report->now.isValid()
                                ? context.report->now
                                : QDateTime::currentDateTime();
    switch (Data) {
    case 0:
        Caption = ahora.time().toString(QStringLiteral("HH:mm:ss"));
        break;
    case 1:
        Caption = ahora.date().toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case 2:
        Caption = ahora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    case 3:
        Caption = QString::number(context.pageNumber);
        break;
    case 4:
        Caption = context.report ? context.report->title : QString();
        break;
    case 5:
        Caption = QString::number(context.report ? context.report->detailCount() : 0);
        break;
    case 6:
        Caption = QString::number(context.detailNumber);
        break;
    default:
        Caption.clear();
    }
    ImprimirTexto(page, origin, Caption, Angulo);
}

// ---- Bar codes ----

namespace {

void ImprimirCodigo(report::Page &page, const QRectF &r, const QString &texto,
                    TTipoCodigoBarras tipo)
{
    page.items.push_back(
        report::CustomItem{r, [texto, tipo](QPainter &p, const QRectF &dispositivo) {
                               DibujarCodigoBarras(texto, p, RectanguloEntero(dispositivo), tipo);
                           }});
}

} // namespace

void TQRCodigoBarras::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    ImprimirCodigo(page, geometry.translated(origin), Caption, TipoCodigo);
}

void TQRDBCodigoBarras::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    ImprimirCodigo(page, geometry.translated(origin), Caption, TipoCodigo);
}

// ---- Money ----

QString TFormatoDinero::Formatear(const QString &valor) const
{
    if (OtraMoneda && valor.startsWith(QLatin1Char('(')))
        return valor;
    QString normal = valor;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lineas = normal.split(QLatin1Char('\n'));
    // A list ending in a line break (one item per line) keeps its last empty line out.
    const bool finalVacio = lineas.size() > 1 && lineas.last().isEmpty();
    if (finalVacio)
        lineas.removeLast();
    for (QString &linea : lineas) {
        if (linea.trimmed().isEmpty()) {
            linea.clear();
            continue;
        }
        double importe = TextoAReal(linea);
        if ((MonedaImpresion == MonedaDocumento) == OtraMoneda)
            importe = CambioMoneda(MonedaDocumento, importe);
        const TMoneda mostrada = OtraMoneda ? ::OtraMoneda(MonedaImpresion) : MonedaImpresion;
        const QString mascara =
            mostrada == moEuros
                ? (OtraMoneda ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0.00###"))
                : (OtraMoneda ? QStringLiteral("#,##0.") : QStringLiteral("#,##0.###"));
        QString texto = text::formatFloat(mascara, importe);
        if (MostrarMoneda)
            texto = texto + QLatin1Char(' ') + NombresMoneda[nmCorto][mostrada];
        if (OtraMoneda)
            texto = QLatin1Char('(') + texto + QLatin1Char(')');
        linea = texto;
    }
    return lineas.join(QLatin1Char('\n'));
}

double TQRDinero::requiredHeight() const
{
    if (!(WordWrap && AutoStretch))
        return geometry.height();
    return std::max(geometry.height(), Lineas(Texto()).size() * report::lineHeight(Font));
}

void TQRDinero::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    Caption = Texto();
    ImprimirTexto(page, origin, Caption, Angulo);
}

QString TQRDBDinero::Texto() const
{
    if (DataSet && !Campo.isEmpty())
        if (const db::Field *campo = DataSet->findField(Campo)) {
            // A stored number is formatted from its value, not from a text in another notation.
            const bool numero =
                campo->type() == db::FieldType::Numeric || campo->type() == db::FieldType::Float;
            return Formatear(
                numero ? (campo->isNull() ? QString() : text::floatToStr(campo->asFloat()))
                       : campo->asString());
        }
    return Formatear(ValorTexto);
}

void TQRDBDinero::beforePrint(const report::PrintContext &) {}

double TQRDBDinero::requiredHeight() const
{
    if (!(WordWrap && AutoStretch))
        return geometry.height();
    return std::max(geometry.height(), Lineas(Texto()).size() * report::lineHeight(Font));
}

void TQRDBDinero::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    Caption = Texto();
    ImprimirTexto(page, origin, Caption, Angulo);
}

// ---- Shapes and pictures ----

void TQRShape::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    report::ShapeItem item;
    static const report::ShapeItem::Shape formas[] = {
        report::ShapeItem::Rectangle,      report::ShapeItem::Ellipse,
        report::ShapeItem::VerticalLine,   report::ShapeItem::HorizontalLine,
        report::ShapeItem::TopBottomLines, report::ShapeItem::LeftRightLines,
    };
    item.shape = Shape >= 0 && Shape < 6 ? formas[Shape] : report::ShapeItem::Rectangle;
    item.rect = geometry.translated(origin);
    item.pen = PenColor;
    item.penWidth = std::max(0, PenWidth) * kMmPorPixel;
    item.brush = BrushColor;
    item.filled = Filled;
    page.items.push_back(item);
}

void TQRFigura::print(report::Page &page, QPointF origin, const report::PrintContext &context)
{
    TQRShape::print(page, origin, context);
    if (EsqRedondeadas && Shape == 0)
        std::get<report::ShapeItem>(page.items.back()).cornerRadius = kEsquina / 2.0;
}

void TQRImage::print(report::Page &page, QPointF origin, const report::PrintContext &)
{
    if (!Picture.isNull())
        page.items.push_back(report::ImageItem{geometry.translated(origin), Picture});
}
