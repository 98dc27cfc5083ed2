// The cells of the article break-down grid (masters/desglose.h): texts by column and row, with the
// grid's fixed rows and columns and its current cell, and the row and column operations the
// break-down needs. Nothing here fails.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cells of a grid, with its fixed rows and columns and its current cell. Cells outside the
// grid read as empty; writing one outside is ignored.
class TRejillaDesglose {
public:
    int Columnas() const { return columnas_; }
    int Filas() const { return int(celdas_.size()); }
    // Makes the grid that size with every cell empty.
    void Dimensionar(int columnas, int filas);
    // Adds empty columns at the right or removes the last ones, keeping the rest.
    void FijarColumnas(int columnas);

    QString Celda(int columna, int fila) const;
    void FijarCelda(int columna, int fila, const QString &texto);

    // An empty column or row put before the given one (at the end when it is the count).
    void InsertarColumna(int columna);
    void InsertarFila(int fila);
    void BorrarColumna(int columna);
    void BorrarFila(int fila);
    void VaciarColumna(int columna);
    void VaciarFila(int fila);
    // Moves a column to another place, the ones between shifting by one.
    void MoverColumna(int desde, int hasta);

    int FilasFijas = 0;
    int ColumnasFijas = 0;
    int Columna = 0; // the current cell
    int Fila = 0;

private:
    int columnas_ = 0;
    QList<QStringList> celdas_; // [row][column]
};
