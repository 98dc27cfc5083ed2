/*
 * Gives the line and instalment grids of the document editors their titles, column types, cell
 * painting, title images and pop-up pickers. The column types set with the titles steer the
 * painting later: DibujarCeldaDocumento reads them to choose the currency corner or the colour
 * sample. The Instalar functions leave callbacks in the grid, which read its cells at the moment
 * of drawing. The two EnCelda functions work on the current row, write the chosen value as text
 * and emit textoEditado, as for a typed cell.
 */
#include "documents/rejillalineas.h"

#include "core/basico.h"
#include "core/calculadora.h"
#include "core/calendario.h"
#include "core/colores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/muestrascolor.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "core/tallasycolores.h"

#include <QDate>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// The rectangle of a data cell in the grid's coordinates (the viewport's, moved by its offset).
QRect RectanguloCelda(THintStringGrid &rejilla, int col, int row)
{
    // Grid columns and rows count the fixed ones, while the view's positions do not: with one
    // fixed column, grid column 3 is view column 2. Calling this for a fixed cell would give a
    // negative index.
    const int x = rejilla.columnViewportPosition(col - rejilla.FixedCols());
    const int y = rejilla.rowViewportPosition(row - rejilla.FixedRows());
    const QPoint origen = rejilla.viewport()->mapTo(&rejilla, QPoint(x, y));
    return QRect(origen, QSize(rejilla.columnWidth(col - rejilla.FixedCols()),
                               rejilla.rowHeight(row - rejilla.FixedRows())));
}

} // namespace

// Column 0 gets no title, so title c goes to column c + 1, and a narrower grid takes as many as
// fit. The types are set only when all six columns exist. Type 2, on the price, is what brings the
// currency corner in DibujarCeldaDocumento.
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
    // Type 2 gives the amount column the currency corner, as for the price of the lines.
    if (rejilla.ColCount() >= 4)
        rejilla.setTipoColumna(3, 2);
}

// The date and amount are measured from sample texts in the grid's font, and the concept takes
// what remains, so it must be set last. With 500 in all and 20, 90 and 150 for the others, it gets
// 500 - 20 - 90 - 150 - 24 = 216. The width passed must exceed the other columns plus 24.
void AnchosPlazos(THintStringGrid &rejilla, int ancho)
{
    const QFontMetrics m = rejilla.fontMetrics();
    rejilla.setColWidths(1, m.horizontalAdvance(QStringLiteral("00/00/0000")) + 16);
    rejilla.setColWidths(3, m.horizontalAdvance(QStringLiteral("0.000.000,00 Pesetas")) + 16);
    rejilla.setColWidths(2, ancho - rejilla.ColWidths(0) - rejilla.ColWidths(1) -
                                rejilla.ColWidths(3) - 24);
}

void DibujarCeldaDocumento(QPainter &p, const THintStringGrid &rejilla, int col, int row,
                           const QRect &rect, bool actual)
{
    QString texto;
    TColor color = 0;
    bool derecha = false;
    rejilla.TextoCelda(col, row, texto, color, derecha);
    const QPalette &paleta = rejilla.palette();
    // A column beyond the end of TiposColumna counts as type 0, plain text.
    const int tipo = col < rejilla.TiposColumna.size() ? rejilla.TiposColumna[col] : 0;
    const QColor fondo = actual ? paleta.color(QPalette::Highlight) : paleta.color(QPalette::Base);
    QColor tinta = actual ? QColor(Qt::white) : paleta.color(QPalette::Text);
    // The order decides the ink: a disabled grid wins over all else, then the white of the current
    // cell, then the cell's own colour, where 0 means it has none.
    if (!rejilla.isEnabled())
        tinta = paleta.color(QPalette::Disabled, QPalette::Text);
    else if (!actual && color != 0)
        tinta = QColorDe(color, paleta);
    p.fillRect(rect, fondo);
    // The code is the last seven characters of the raw cell, not of the formatted text. A cell of
    // ten characters loses its first three, and a blank one shows only the background.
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
    // A small triangle in the corner tells the currency of the amount, red for pesetas and green
    // for euros. Other values of the currency draw none.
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
    // The callback is kept by the grid it points to, so the pointer lasts as long as the callback
    // can be called. It returns true for each cell because DibujarCeldaDocumento paints background
    // and text itself.
    THintStringGrid *g = &rejilla;
    rejilla.setOnDrawCell([g](QPainter &p, int col, int row, const QRect &rect, bool actual) {
        DibujarCeldaDocumento(p, *g, col, row, rect, actual);
        return true;
    });
}

QPixmap ImagenTituloDocumento(TImagenTitulo imagen)
{
    // Each image is drawn at its first use and kept for the life of the program. The array has one
    // place per value of TImagenTitulo, so a new value needs a larger array as well as a case
    // below.
    static QPixmap cache[4];
    QPixmap &p = cache[int(imagen)];
    if (!p.isNull())
        return p;
    QImage lienzo(16, 16, QImage::Format_ARGB32_Premultiplied);
    lienzo.fill(Qt::transparent);
    QPainter d(&lienzo);
    const QColor borde(0x40, 0x40, 0x40);
    switch (imagen) {
    case TImagenTitulo::Articulo: {
        // A parcel seen from the front and top, with its tape.
        const QPolygon tapa({QPoint(2, 5), QPoint(6, 2), QPoint(14, 2), QPoint(10, 5)});
        d.setPen(borde);
        d.setBrush(QColor(0xE8, 0xC0, 0x80));
        d.drawPolygon(tapa);
        d.setBrush(QColor(0xD0, 0x98, 0x50));
        d.drawRect(2, 5, 8, 9);
        d.setBrush(QColor(0xB0, 0x78, 0x38));
        d.drawPolygon(QPolygon({QPoint(10, 5), QPoint(14, 2), QPoint(14, 11), QPoint(10, 14)}));
        d.setPen(QColor(0x80, 0x50, 0x20));
        d.drawLine(6, 5, 6, 14);
        break;
    }
    case TImagenTitulo::Calculadora:
        d.setPen(borde);
        d.setBrush(QColor(0xC8, 0xC8, 0xC8));
        d.drawRect(3, 1, 10, 14);
        d.fillRect(5, 3, 7, 3, QColor(0x90, 0xC0, 0x90));
        // Nine keys, two pixels wide, at x 5, 8 and 11 and y 8, 10 and 12, inside the body drawn
        // above.
        for (int fila = 0; fila < 3; ++fila)
            for (int col = 0; col < 3; ++col)
                d.fillRect(5 + 3 * col, 8 + 2 * fila, 2, 1, QColor(0x20, 0x20, 0x20));
        break;
    case TImagenTitulo::Calendario:
        d.setPen(borde);
        d.setBrush(Qt::white);
        d.drawRect(1, 2, 14, 13);
        d.fillRect(2, 3, 13, 3, QColor(0xC0, 0x00, 0x00));
        for (int fila = 0; fila < 3; ++fila)
            for (int col = 0; col < 4; ++col)
                d.fillRect(3 + 3 * col, 7 + 3 * fila, 2, 2, QColor(0x50, 0x50, 0x50));
        break;
    case TImagenTitulo::Raya:
        d.fillRect(3, 7, 10, 2, QColor(0x00, 0x00, 0x80));
        break;
    }
    // The painter is closed before the pixmap is taken, so that it comes from a finished image.
    d.end();
    p = QPixmap::fromImage(lienzo);
    return p;
}

void InstalarImagenesLineas(THintStringGrid &rejilla, bool calendarioCaducidad)
{
    // A null pixmap means no image. The calendar choice is fixed when the callback is installed,
    // but UsarTrazabilidad is read at each call, so a change in it shows at the next repaint.
    rejilla.setOnTitleImage([calendarioCaducidad](int col, int row) {
        if (row != 0)
            return QPixmap();
        if (col == 1 || col == 2)
            return ImagenTituloDocumento(TImagenTitulo::Articulo);
        if (col == ColCantidad || col == ColPrecio || col == ColDescuento)
            return ImagenTituloDocumento(TImagenTitulo::Calculadora);
        if (calendarioCaducidad && UsarTrazabilidad && col == ColColorCaducidad)
            return ImagenTituloDocumento(TImagenTitulo::Calendario);
        return QPixmap();
    });
}

void InstalarImagenesPlazos(THintStringGrid &rejilla)
{
    THintStringGrid *g = &rejilla;
    rejilla.setOnTitleImage([g](int col, int row) {
        if (row == 0 && col == 1)
            return ImagenTituloDocumento(TImagenTitulo::Calendario);
        if (row == 0 && col == 3)
            return ImagenTituloDocumento(TImagenTitulo::Calculadora);
        // Whatever mark is not blank shows the same dash, so "X" and "A" look alike here.
        if (col == 0 && row > 0 && !g->Cells(0, row).trimmed().isEmpty())
            return ImagenTituloDocumento(TImagenTitulo::Raya);
        return QPixmap();
    });
}

// Returns true only when a value was written. Cancelling leaves the text as it was, though the
// current column has already moved to the one given.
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
    // Written without currency or thousands separators, as a plain number to edit.
    const QString texto = FormatoNumeroSinMiles(moNinguna, valor);
    rejilla.setCells(columna, fila, texto);
    // Sent by hand so that whoever follows the user's typing also learns of a value that came from
    // the calculator.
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
    // An empty cell or a text that gives no valid date opens the calendar on today.
    QDate fecha = actual.isEmpty() ? QDate() : TextoAFecha(NormalizarFecha(actual, true));
    cal->FijarFecha(fecha.isValid() ? fecha : Hoy());
    SituarDesplegable(cal, &rejilla, RectanguloCelda(rejilla, columna, fila));
    const bool ok = cal->exec() == QDialog::Accepted;
    // Read before the calendar is deleted on the next line.
    const QDate elegida = cal->Fecha();
    delete cal;
    // Returns the keyboard to the grid on cancel too, unless the grid was hidden meanwhile.
    if (rejilla.isVisible())
        rejilla.setFocus();
    if (!ok || !elegida.isValid())
        return false;
    const QString texto = FechaATexto(elegida);
    rejilla.setCells(columna, fila, texto);
    emit rejilla.textoEditado(columna, fila, texto);
    return true;
}
