/*
 * Keeps a rectangular table of texts as a list of rows. columnas_ holds the width apart from the
 * rows, so it is known even with no rows, and the operations that change the width update both to
 * keep every row equally long. The current cell and the fixed counts are left untouched by these
 * operations.
 */
#include "masters/rejilladesglose.h"

#include <algorithm>

void TRejillaDesglose::Dimensionar(int columnas, int filas)
{
    columnas_ = std::max(0, columnas);
    celdas_.clear();
    for (int f = 0; f < filas; ++f)
        celdas_.append(QStringList(columnas_));
}

void TRejillaDesglose::FijarColumnas(int columnas)
{
    columnas = std::max(0, columnas);
    for (QStringList &fila : celdas_) {
        while (fila.size() < columnas)
            fila.append(QString());
        while (fila.size() > columnas)
            fila.removeLast();
    }
    columnas_ = columnas;
}

QString TRejillaDesglose::Celda(int columna, int fila) const
{
    if (fila < 0 || fila >= Filas() || columna < 0 || columna >= columnas_)
        return QString();
    return celdas_[fila][columna];
}

void TRejillaDesglose::FijarCelda(int columna, int fila, const QString &texto)
{
    if (fila >= 0 && fila < Filas() && columna >= 0 && columna < columnas_)
        celdas_[fila][columna] = texto;
}

void TRejillaDesglose::InsertarColumna(int columna)
{
    // Out-of-range places go to the nearest end: with 3 columns, 9 becomes 3 and the new column is
    // added last.
    columna = std::clamp(columna, 0, columnas_);
    for (QStringList &fila : celdas_)
        fila.insert(columna, QString());
    ++columnas_;
}

void TRejillaDesglose::InsertarFila(int fila)
{
    // The new row takes its width from columnas_, which keeps the table rectangular.
    celdas_.insert(std::clamp(fila, 0, Filas()), QStringList(columnas_));
}

void TRejillaDesglose::BorrarColumna(int columna)
{
    if (columna < 0 || columna >= columnas_)
        return;
    for (QStringList &fila : celdas_)
        fila.removeAt(columna);
    --columnas_;
}

void TRejillaDesglose::BorrarFila(int fila)
{
    if (fila >= 0 && fila < Filas())
        celdas_.removeAt(fila);
}

void TRejillaDesglose::VaciarColumna(int columna)
{
    for (int f = 0; f < Filas(); ++f)
        FijarCelda(columna, f, QString());
}

void TRejillaDesglose::VaciarFila(int fila)
{
    for (int c = 0; c < columnas_; ++c)
        FijarCelda(c, fila, QString());
}

void TRejillaDesglose::MoverColumna(int desde, int hasta)
{
    if (desde < 0 || desde >= columnas_ || hasta < 0 || hasta >= columnas_ || desde == hasta)
        return;
    // Moving 0 to 2 turns a, b, c, d into b, c, a, d; hasta is the final index of the moved
    // column.
    for (QStringList &fila : celdas_)
        fila.move(desde, hasta);
}
