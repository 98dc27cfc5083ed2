#include "documents/rejillalineas.h"

#include "core/basico.h"
#include "core/calculadora.h"
#include "core/calendario.h"
#include "core/colores.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/muestrascolor.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "core/tallasycolores.h"

#include <QDate>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// The rectangle of a data cell in the grid's coordinates (the viewport's, moved by its offset).
QRect RectanguloCelda(THintStringGrid &rejilla, int col, int row)
{
    const int x = rejilla.columnViewportPosition(col - rejilla.FixedCols());
    const int y = rejilla.rowViewportPosition(row - rejilla.FixedRows());
    const QPoint origen = rejilla.viewport()->mapTo(&rejilla, QPoint(x, y));
    return QRect(origen, QSize(rejilla.columnWidth(col - rejilla.FixedCols()),
                               rejilla.rowHeight(row - rejilla.FixedRows())));
}

} // namespace

void TitulosLineas(THintStringGrid &rejilla)
{
    static const char *const kTitulos[] = {
        "      Código", "      Descripción/Comentario", "Cant.", "Precio", "Dto.", "IVA"};
    for (int c = 0; c < 6 && c + 1 < rejilla.ColCount(); ++c)
        rejilla.setCells(c + 1, 0, QString::fromUtf8(kTitulos[c]));
    if (rejilla.ColCount() >= 7) {
        rejilla.setTipoColumna(3, 1);
        rejilla.setTipoColumna(4, 2);
        rejilla.setTipoColumna(5, 3);
        rejilla.setTipoColumna(6, 3);
    }
}

void TitulosPlazos(THintStringGrid &rejilla)
{
    static const char *const kTitulos[] = {"X", "       Fecha", "Concepto", "Importe"};
    for (int c = 0; c < 4 && c < rejilla.ColCount(); ++c)
        rejilla.setCells(c, 0, QString::fromLatin1(kTitulos[c]));
    if (rejilla.ColCount() >= 4)
        rejilla.setTipoColumna(3, 2);
}

void DibujarCeldaDocumento(QPainter &p, const THintStringGrid &rejilla, int col, int row,
                           const QRect &rect, bool actual)
{
    QString texto;
    TColor color = 0;
    bool derecha = false;
    rejilla.TextoCelda(col, row, texto, color, derecha);
    const QPalette &paleta = rejilla.palette();
    const int tipo = col < rejilla.TiposColumna.size() ? rejilla.TiposColumna[col] : 0;
    const QColor fondo = actual ? paleta.color(QPalette::Highlight) : paleta.color(QPalette::Base);
    QColor tinta = actual ? QColor(Qt::white) : paleta.color(QPalette::Text);
    if (!rejilla.isEnabled())
        tinta = paleta.color(QPalette::Disabled, QPalette::Text);
    else if (!actual && color != 0)
        tinta = QColorDe(color, paleta);
    p.fillRect(rect, fondo);
    if (tipo == 22) {
        const QString codigo = rejilla.Cells(col, row);
        p.setBrush(fondo);
        p.setPen(tinta);
        if (!codigo.trimmed().isEmpty())
            DibujarTextoColor(p, rect, codigo.right(7), NombreOCodigoColor(codigo.right(7)));
        return;
    }
    p.setPen(tinta);
    p.drawText(rect.adjusted(2, 0, -3, 0),
               int(Qt::AlignVCenter) | int(derecha ? Qt::AlignRight : Qt::AlignLeft), texto);
    if (tipo == 2) {
        const TMoneda moneda = rejilla.MonedaActual();
        if (moneda == moPesetas || moneda == moEuros) {
            QPainterPath triangulo;
            const QPoint esquina = rect.bottomRight();
            triangulo.moveTo(esquina);
            triangulo.lineTo(esquina - QPoint(5, 0));
            triangulo.lineTo(esquina - QPoint(0, 5));
            triangulo.closeSubpath();
            p.fillPath(triangulo, moneda == moPesetas ? QColor(Qt::red) : QColor(Qt::darkGreen));
        }
    }
}

void InstalarDibujoDocumento(THintStringGrid &rejilla)
{
    THintStringGrid *g = &rejilla;
    rejilla.setOnDrawCell([g](QPainter &p, int col, int row, const QRect &rect, bool actual) {
        DibujarCeldaDocumento(p, *g, col, row, rect, actual);
        return true;
    });
}

bool CalculadoraEnCelda(THintStringGrid &rejilla, int columna)
{
    rejilla.setCol(columna);
    const int fila = rejilla.Row();
    if (fila < rejilla.FixedRows())
        return false;
    auto *calc = new TVCalculadora(&rejilla);
    double valor = TextoAReal(rejilla.Cells(columna, fila));
    SituarDesplegable(calc, &rejilla, RectanguloCelda(rejilla, columna, fila));
    const bool ok = calc->Calcular(valor);
    delete calc;
    if (!ok)
        return false;
    const QString texto = FormatoNumeroSinMiles(moNinguna, valor);
    rejilla.setCells(columna, fila, texto);
    emit rejilla.textoEditado(columna, fila, texto);
    return true;
}

bool CalendarioEnCelda(THintStringGrid &rejilla, int columna)
{
    rejilla.setCol(columna);
    const int fila = rejilla.Row();
    if (fila < rejilla.FixedRows())
        return false;
    auto *cal = new TVCalendario(&rejilla);
    const QString actual = rejilla.Cells(columna, fila).trimmed();
    QDate fecha = actual.isEmpty() ? QDate() : TextoAFecha(NormalizarFecha(actual, true));
    cal->FijarFecha(fecha.isValid() ? fecha : Hoy());
    SituarDesplegable(cal, &rejilla, RectanguloCelda(rejilla, columna, fila));
    const bool ok = cal->exec() == QDialog::Accepted;
    const QDate elegida = cal->Fecha();
    delete cal;
    if (rejilla.isVisible())
        rejilla.setFocus();
    if (!ok || !elegida.isValid())
        return false;
    const QString texto = FechaATexto(elegida);
    rejilla.setCells(columna, fila, texto);
    emit rejilla.textoEditado(columna, fila, texto);
    return true;
}
