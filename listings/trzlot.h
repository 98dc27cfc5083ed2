// Unit TrzLot: "Trazar un lote", where one batch of an article came from and where it went.
//
// TrazarLote walks the article's lines of the current activity through the lines' CODIGO tag
// (never the whole table) and keeps those of the batch that moved stock: the entries (orders "Ped"
// and expense invoices "Gas") under "ENTRADAS", the exits (invoices "Fra", delivery notes "Alb",
// anything else "Tiq", a ticket bought anonymously) under "SALIDAS", each block headed by its
// total, each line with the document's number, the line's date, the party of its header (one key
// search per line; "*** no encontrado ***" when the header is gone) and the quantity. The trace
// is a plain list of rows (TModeloTraza holds it for the grid), which the report TLTrzLot prints
// and publishes; the dialog TVTrzLot shows it. GUI thread only for the windows.
#pragma once

#include "listings/dialogolistado.h"
#include "output/listado.h"

#include <QAbstractTableModel>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class TEditBase;
class TRBase;

// One row of a trace: a block title ("ENTRADAS"/"SALIDAS" in Nombre, its total in Cantidad, the
// other cells empty) or a line.
struct TFilaTraza {
    QString Doc, Numero, Fecha, Nombre, Cantidad;
    bool Titulo = false;
    bool operator==(const TFilaTraza &) const = default;
};

// The trace of the batch (compared exactly, case included, with the line's LOTE) of the article
// `codigo` in the lines CONTENI + digito of the folder: entries first, then exits, each block in
// the walk of the CODIGO tag; only lines with VALESTOCK set and a non-empty RFALIN count. Empty
// when no line counts. Throws db::EngineError when a table cannot be read (all five must open).
std::vector<TFilaTraza> TrazarLote(const QString &carpeta, QChar digito, const QString &codigo,
                                   const QString &lote);

// The distinct non-empty batches of the article's lines (every line, whether it moved stock or
// not), sorted.
QStringList LotesDeArticulo(const QString &carpeta, QChar digito, const QString &codigo);

// The trace's rows as a five-column model: "Doc", "Número", "Fecha", "Nombre", "Cantidad".
class TModeloTraza : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Poner(std::vector<TFilaTraza> filas);
    const std::vector<TFilaTraza> &Filas() const { return filas_; }
    static QString Celda(const TFilaTraza &fila, int columna);

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

private:
    std::vector<TFilaTraza> filas_;
};

// The report "Trazado del lote " + the batch: the rows of a trace, block titles in white on
// black (the shading restarting below them so the next line is white).
class TLTrzLot : public TListadoAct {
public:
    TLTrzLot();

    QString CodigoArticulo;
    QString LoteTrazado;
    std::vector<TFilaTraza> Filas; // the trace to print (the dialog's model's)
    bool LineasResaltadas = false;

    bool ListadoBeforePrint() override;
    bool Preparar() override;
    QString EstiloHTML() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    TQRLabel *QRLabel0, *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4; // the row's cells
    TQRLabel *Cabeceras[5];

private:
    void Colocar(const TFilaTraza &fila);
    size_t fila_ = 0;
    bool gris_ = false; // the last line row was grey
    bool titulo_ = false; // the row being printed is a title
};

class TVTrzLot : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVTrzLot(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    // "ver l&otes": the list of the article's batches in place of the batch edit.
    void BtnVerClick();
    // "&Trazar": the trace into the grid; "No se pudieron hallar trazas de ese lote." when none.
    void BtnTrazarClick();
    // The traced state: results shown, grid and output enabled.
    bool Trazado() const;

    TEditBase *Edit1; // "&Código"
    TRBase *RBase1;
    QLineEdit *Edit2; // "&Lote"
    QLabel *LabelLote;
    QPushButton *BtnVer;
    QComboBox *ComboBox1;
    QPushButton *BtnTrazar;
    QTableView *Grid;
    TModeloTraza *Modelo;
    QWidget *Resultado; // the grid's area, hidden while collapsed

protected:
    bool Completo() const override { return Trazado(); }
    void AlMostrar() override;

private:
    void Edit1Change();
    void ValidarTrazar();
    void Plegar();
    QString Lote() const;
    bool trazado_ = false;
    int alturaPlegada_ = 0; // the height fixed at the first showing
};

// Registers "TrzLot1" with the main menu.
void RegistrarTrazarLote();
