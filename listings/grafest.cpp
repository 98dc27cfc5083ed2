/*
 * Turns dated amounts into a chart on screen or on paper. Amounts are summed into one flat array,
 * series after series, with NumPuntos values for each. Disponer converts that array into device
 * coordinates and Pintar then draws the result without touching the values. Estado decides how far
 * a layout goes: background only, axes and dates, or the values too. The latest screen layout is
 * kept so that a click is tested against what was last painted, and a new stacking order takes
 * effect at the next layout.
 */
#include "listings/grafest.h"

#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "listings/escalagrafico.h"
#include "platform/report/page.h"
#include "platform/report/print.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

const std::array<QColor, 3> TGrafEst::ColoresSerie{QColor(0, 0, 128), QColor(128, 0, 0),
                                                   QColor(192, 192, 0)};

int TDibujoGrafEst::SerieEn(const QPoint &punto) const
{
    // The list runs from back to front, so it is searched in reverse; where areas overlap, the
    // first hit is the one the user sees.
    for (auto s = series.crbegin(); s != series.crend(); ++s)
        if (s->area.containsPoint(punto, Qt::WindingFill))
            return s->serie;
    return -1;
}

TGrafEst::TGrafEst(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GrafEst1"));
    // Qt no longer clears the widget before painting, so each screen layout must supply a
    // background rectangle covering all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont fuente(QStringLiteral("Liberation Sans"));
    fuente.setPixelSize(9);
    fuente.setStyleStrategy(QFont::NoAntialias);
    setFont(fuente);
    setFixedSize(313, 177);
}

void TGrafEst::setNombreSerie(int serie, const QString &nombre)
{
    // at() throws std::out_of_range for a series outside 0..2.
    nombres_.at(serie) = nombre.left(10);
}

void TGrafEst::Rango(const QString &fechaInicial, const QString &fechaFinal)
{
    Rango(TextoAFecha(fechaInicial), TextoAFecha(fechaFinal));
}

void TGrafEst::Rango(const QDate &fechaInicial, const QDate &fechaFinal)
{
    FechaInicial = fechaInicial;
    FechaFinal = fechaFinal;
    Dias = int(DiasEntre(fechaFinal, fechaInicial));
    NumPuntos = std::min(Dias, int(MaxPuntos));
    NumSeries = 3;
    Dimensionar();
}

void TGrafEst::Dimensionar()
{
    // NumPuntos is the stride of the array, so old values would land in other series after a
    // change of range; they must be cleared with it.
    Valores.fill(0);
    Estado = RangoFijado;
    update();
}

void TGrafEst::AsignaPunto(int serie, double valor, const QDate &fecha)
{
    if (serie < 1 || serie > 3 || NumPuntos == 0)
        return;
    // A negative point marks a date that has no place in the range. Long ranges map several days
    // to one point.
    const int punto = PuntoDeFecha(fecha, FechaInicial, Dias, NumPuntos);
    if (punto < 0)
        return;
    // Amounts falling on the same point add up. With 50 points, series 2 at point 3 goes to index
    // 53.
    Valores[(serie - 1) * NumPuntos + punto] += valor;
}

void TGrafEst::Terminado(bool acumulado)
{
    // This state makes the next layout apply the running sums, so a second call without a new
    // Rango would sum already summed values again.
    Estado = Completo;
    Acumulado = acumulado;
    update();
}

void TGrafEst::Inicia()
{
    Estado = Blanco;
    update();
}

void TGrafEst::Mostrar(const std::array<bool, 3> &visibles)
{
    Visible = visibles;
    update();
}

// Layouts draw from index 2 down to 0, so this puts series 0 at the back. No repaint is requested
// here.
void TGrafEst::InvertirOrden() { OrdenSeries = {2, 1, 0}; }

TDibujoGrafEst TGrafEst::Disponer(bool imprimiendo, const QString &titulo, const QSize &pagina)
{
    TDibujoGrafEst d;
    d.imprimiendo = imprimiendo;
    const int W = width(), H = height();
    // The plot leaves margins of 50 left, 20 right, 20 above and 30 below. The fixed 313 by 177
    // widget gives a plot of 243 by 127.
    const int PW = W - 70, PH = H - 50;
    const double sx = imprimiendo ? double(pagina.width()) / W : 1;
    const double sy = imprimiendo ? double(pagina.height()) / H : 1;
    // Positions are worked out in widget units and scaled last, so paper keeps the proportions of
    // the screen. A page 626 wide gives a factor of 2, and x = 50 becomes 100.
    const auto X = [&](double x) { return RedondearCoordenada(x * sx); };
    const auto Y = [&](double y) { return RedondearCoordenada(y * sy); };
    const auto P = [&](double x, double y) { return QPoint(X(x), Y(y)); };
    if (!imprimiendo)
        d.fondo = rect();
    if (Estado == Blanco)
        return d;

    // Axes.
    d.ejes = true;
    if (imprimiendo) {
        // The division is between integers, so a small scale could give 0; the minimum of 1
        // prevents that. A factor of 4 gives 8 / 3 = 2.
        d.anchoEjes = std::max(1, RedondearCoordenada(2 * sx) / 3);
        d.ejeVertical = QLine(P(50, H - 30), P(50, 20));
        d.ejeHorizontal = QLine(P(50, H - 30), P(W - 20, H - 30));
    } else {
        d.anchoEjes = 2;
        d.ejeVertical = QLine(P(49, H - 29), P(49, 20));
        d.ejeHorizontal = QLine(P(49, H - 29), P(W - 20, H - 29));
    }

    // Date axis.
    // The labels are chosen by the screen's texts, so paper (whose texts are smaller against the
    // chart) shows the same ones.
    const QFontMetrics medida(font());
    const auto anchoTexto = [&](const QString &t) { return medida.horizontalAdvance(t); };
    if (Dias >= 1)
        for (const TEtiquetaFecha &e : EtiquetasFecha(FechaInicial, FechaFinal, PW, anchoTexto))
            d.fechas.append(
                {QLine(P(50 + e.desplazamiento, H - 30), P(50 + e.desplazamiento, H - 25)), e.texto,
                 P(50 + e.desplazamiento, H - 25)});
    // While amounts are still being added, only axes and dates are laid out, so partial values are
    // neither accumulated nor drawn.
    if (Estado == RangoFijado || NumPuntos == 0)
        return d;

    // Running sums, once.
    if (Estado == Completo && Acumulado)
        for (int s = 0; s < 3; ++s)
            for (int k = 1; k < NumPuntos; ++k)
                Valores[s * NumPuntos + k] += Valores[s * NumPuntos + k - 1];
    // The balance.
    for (int k = 0; k < NumPuntos; ++k)
        Valores[2 * NumPuntos + k] = Valores[k] - Valores[NumPuntos + k];
    // Starting both limits at 0 keeps the zero line inside the scale even when the values all have
    // one sign. Hidden series count too, which keeps the scale steady when visibility changes.
    ValorMaximo = 0;
    ValorMinimo = 0;
    for (int i = 0; i < 3 * NumPuntos; ++i) {
        ValorMaximo = std::max(ValorMaximo, Valores[i]);
        ValorMinimo = std::min(ValorMinimo, Valores[i]);
    }
    // Estado stays as it was here, which does no harm: repeating running sums over zeros changes
    // nothing.
    if (ValorMaximo == 0 && ValorMinimo == 0)
        return d;

    // Value axis.
    d.valores = true;
    const TEscalaValores escala = EscalaValores(ValorMaximo, ValorMinimo);
    const int A = escala.arriba, E = escala.abajo;
    // R is the amount spanned by the full plot height. With steps of 100, three above zero and one
    // below, R is 400, so an amount of 200 rises half the plot height from the zero line.
    const double R = double(escala.paso) * (A + E);
    for (int p = -E; p <= A; ++p) {
        // The lowest step falls on H - 30 and the highest on H - 30 - PH, which is 147 and 20 on
        // the fixed widget.
        const int y = H - 30 - RedondearCoordenada(double(PH) * (E + p) / (A + E));
        d.pasos.append(
            {QLine(P(45, y), P(50, y)), FormatoNumero(Moneda, double(escala.paso) * p), P(42, y)});
        // The lowest step gets no grid line because the horizontal axis already runs there.
        if (p != -E)
            d.rejilla.append(QLine(P(50, y), P(50 + PW, y)));
    }
    // This is the step formula with p = 0, so the areas rest exactly on the tick labelled zero.
    const int y0 = H - 30 - RedondearCoordenada(double(PH) * E / (A + E));

    // Areas, back to front.
    for (int orden = 2; orden >= 0; --orden) {
        const int s = OrdenSeries[orden];
        if (!Visible[s])
            continue;
        TSerieDibujada serie;
        serie.serie = s;
        serie.color = ColoresSerie[s];
        // A single point is drawn as a bar across the plot; the spacing formula below would divide
        // by NumPuntos - 1 = 0.
        if (NumPuntos == 1) {
            const int y = y0 - RedondearCoordenada(PH * Valor(s, 0) / R);
            serie.barra = true;
            serie.puntos.append(P(50 + PW, y));
            const QPoint a = P(49, y0), b = P(50 + PW, y);
            serie.area << a << QPoint(a.x(), b.y()) << b << QPoint(b.x(), a.y());
        } else {
            serie.area.append(P(50, y0));
            for (int k = 0; k < NumPuntos; ++k) {
                // The first point lies on x = 50 and the last on 50 + PW, so the points span the
                // full plot whatever their number.
                const int x = 50 + RedondearCoordenada(double(PW) * k / (NumPuntos - 1));
                const int y = y0 - RedondearCoordenada(PH * Valor(s, k) / R);
                serie.puntos.append(P(x, y));
                serie.area.append(P(x, y));
            }
            // Together with the first vertex, this returns the outline to the zero line, which
            // gives hit testing a closed area.
            serie.area.append(P(50 + PW, y0));
        }
        d.series.append(serie);
    }
    d.lineaCero = QLine(P(49, y0), P(W - 20, y0));
    // Leaving Completo is what keeps later layouts, on screen or on paper, from accumulating the
    // values again.
    Estado = Dibujado;

    if (imprimiendo) {
        d.titulo = titulo;
        d.anclaTitulo =
            QPoint(pagina.width() / 2, pagina.height() - RedondearCoordenada(20 * sy / 3));
        d.leyenda = true;
        d.anchoLeyenda = std::max(1, RedondearCoordenada(2 * sx) / 3);
        // N, a thirtieth of the page width, is both the square size and the spacing unit. On a
        // page 600 wide, N is 20: the squares start at 120, 260 and 400, and the names at 150, 290
        // and 430.
        const int N = pagina.width() / 30;
        const int T = pagina.height() - RedondearCoordenada(20 * sy);
        for (int i = 0; i < 3; ++i) {
            d.cuadros[i] = QRect(QPoint(N * (7 * i + 6), T), QPoint(N * (7 * i + 7), T + N));
            d.anclasNombres[i] = QPoint(N * (7 * i + 7) + N / 2, T + N / 2);
        }
    }
    return d;
}

void TGrafEst::Dibuja(QPainter &canvas, bool imprimiendo, const QString &titulo, QSize pagina)
{
    if (!imprimiendo)
        pagina = size();
    const TDibujoGrafEst d = Disponer(imprimiendo, titulo, pagina);
    // A printed layout is in page coordinates, so storing it would break the hit test for clicks.
    if (!imprimiendo)
        ultimo_ = d;
    Pintar(canvas, d);
}

namespace {

// Draws a text hanging from a point: horizontally by the flags, vertically from its top or its
// middle.
void Texto(QPainter &p, const QPoint &ancla, const QString &texto, Qt::Alignment alineacion,
           bool desdeArriba)
{
    // Measuring against the painter's device gives widths that suit the printer's resolution as
    // well as the screen's.
    const QFontMetrics m(p.font(), p.device());
    const int ancho = m.horizontalAdvance(texto);
    const int alto = m.height();
    int x = ancla.x();
    if (alineacion & Qt::AlignHCenter)
        x -= ancho / 2;
    else if (alineacion & Qt::AlignRight)
        x -= ancho;
    const int y = desdeArriba ? ancla.y() : ancla.y() - alto / 2;
    p.drawText(QRect(x, y, ancho + 1, alto), Qt::AlignLeft | Qt::AlignTop, texto);
}

} // namespace

void TGrafEst::Pintar(QPainter &p, const TDibujoGrafEst &d) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont fuente = font();
    if (d.imprimiendo) {
        fuente = QFont(QStringLiteral("Liberation Sans"));
        // Points rather than pixels keep the printed text the same physical size at any printer
        // resolution.
        fuente.setPointSize(10);
    }
    fuente.setStyleStrategy(QFont::NoAntialias);
    p.setFont(fuente);
    if (!d.fondo.isNull())
        p.fillRect(d.fondo, Qt::white);
    if (!d.ejes) {
        p.restore();
        return;
    }
    const QPen negro(Qt::black, 1, Qt::SolidLine, Qt::FlatCap);
    p.setPen(QPen(Qt::black, d.anchoEjes, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(d.ejeVertical);
    p.drawLine(d.ejeHorizontal);
    p.setPen(negro);
    for (const TMarcaGrafico &m : d.fechas) {
        p.drawLine(m.raya);
        Texto(p, m.ancla, m.texto, Qt::AlignHCenter, true);
    }
    if (d.valores) {
        for (const TMarcaGrafico &m : d.pasos) {
            p.setPen(negro);
            p.drawLine(m.raya);
            Texto(p, m.ancla, m.texto, Qt::AlignRight, false);
        }
        p.setPen(QColor(128, 128, 128));
        for (const QLine &l : d.rejilla)
            p.drawLine(l);
        for (const TSerieDibujada &s : d.series) {
            if (s.barra) {
                p.setPen(negro);
                p.setBrush(s.color);
                p.drawPolygon(s.area);
                continue;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(s.color);
            // The first vertex of a non-bar area lies on the zero line, so its y is already the
            // scaled baseline.
            const int y0 = s.area.first().y();
            for (qsizetype k = 1; k < s.puntos.size(); ++k) {
                const QPoint a = s.puntos[k - 1], b = s.puntos[k];
                // Each pair of neighbouring points is filled separately down to the baseline.
                // Where the segment crosses zero, the shape becomes two triangles, one on each
                // side.
                const QPoint cuadro[4] = {QPoint(a.x(), y0), a, b, QPoint(b.x(), y0)};
                p.drawPolygon(cuadro, 4, Qt::WindingFill);
            }
            p.setPen(negro);
            // The outline follows the fill so that the fill does not cover it.
            p.drawPolyline(s.puntos.constData(), int(s.puntos.size()));
            p.drawLine(s.puntos.last(), QPoint(s.puntos.last().x(), y0));
        }
        p.setPen(negro);
        // Drawn after all the areas, which would otherwise hide it.
        p.drawLine(d.lineaCero);
    }
    // A null title leaves out the legend as well, not just the title.
    if (!d.titulo.isNull() && d.leyenda) {
        QFont grande = p.font();
        grande.setPointSize(18);
        p.setFont(grande);
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        Texto(p, d.anclaTitulo, d.titulo, Qt::AlignHCenter, true);
        grande.setPointSize(10);
        p.setFont(grande);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(Qt::black, d.anchoLeyenda));
            p.setBrush(ColoresSerie[i]);
            p.drawRect(d.cuadros[i]);
            p.setPen(negro);
            Texto(p, d.anclasNombres[i], nombres_[i], Qt::AlignLeft, false);
        }
    }
    p.restore();
}

void TGrafEst::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    Dibuja(p, false, QString());
}

void TGrafEst::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int serie = ultimo_.SerieEn(event->position().toPoint());
    // A click outside the areas, or on the series already at the back, changes nothing and emits
    // no signal.
    if (serie < 0 || serie == OrdenSeries[2])
        return;
    // The other two series keep their relative order. From {0, 1, 2}, a click on series 0 gives
    // {1, 2, 0}. This relies on OrdenSeries holding each of 0..2 exactly once.
    std::array<int, 3> orden{};
    int j = 0;
    for (int s : OrdenSeries)
        if (s != serie)
            orden[j++] = s;
    orden[2] = serie;
    OrdenSeries = orden;
    update();
    emit ordenCambiado();
}

void TGrafEst::Imprimir(const QString &titulo)
{
    const TCursorEspera espera;
    report::Page pagina;
    pagina.size = QSizeF(297, 210);
    pagina.items.push_back(report::CustomItem{QRectF(QPointF(0, 0), pagina.size),
                                              [this, titulo](QPainter &p, const QRectF &r) {
                                                  p.save();
                                                  // Dibuja lays out from the origin, so the painter is
                                                  // moved to the item's corner first.
                                                  p.translate(r.topLeft());
                                                  Dibuja(p, true, titulo, r.size().toSize());
                                                  p.restore();
                                              }});
    report::PrintSettings ajustes;
    if (report::cupsQueues().names.contains(NombreImpresora))
        ajustes.printer = NombreImpresora;
    ajustes.jobTitle = titulo;
    ajustes.landscape = true;
    QString error;
    if (report::printPages({pagina}, ajustes, &error) <= 0)
        throw EQuantoria(error);
}
