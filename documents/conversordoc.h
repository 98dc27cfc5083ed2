// Unit ConversorDoc: TVConversorDoc, the window every document conversion shares.
//
// The user picks a series and a date range, lists the documents of that series still to be
// converted ("&Buscar", Buscar() of the subclass), moves some or all of them into the selection
// grid and confirms ("Ac&eptar", which does not close the window). The base owns the two grids,
// their buttons and keys (Insert and "+" add, Delete and "-" remove, unless an edit or combo has
// the focus), the counts in the group captions and the enabling rules; what to list and what to
// do with the selection belong to the subclasses (documents/conversores.h).
//
// The grids have no fixed row or column and one empty row when empty; the first column holds the
// document number with its series and shows it without. The selection keeps its rows sorted by
// party name (third column) when the grid has four columns, else by number, case-insensitively,
// rows of equal value in their arrival order. GUI thread only.
#pragma once

#include "core/dialogo1.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QGridLayout;
class THintStringGrid;
class QSpinBox;

class TVConversorDoc : public TVDialogo1 {
    Q_OBJECT
public:
    // `columnas`: 3 (number, date, amount) or 4 (number, date, party, amount); `parte` the party
    // heading of the four-column grids.
    TVConversorDoc(QWidget *parent, int columnas, const QString &parte = QString());

    QGroupBox *GroupBox1; // the criteria
    QComboBox *ComboSerie;
    QLineEdit *EditFechaIni, *EditFechaFin;
    QPushButton *BitBtn4; // "&Buscar"
    QGroupBox *GroupDisponibles, *GroupSeleccionados;
    THintStringGrid *StringGrid1, *StringGrid2;
    QPushButton *BitBtn5, *BitBtn6, *BitBtn7, *BitBtn8; // Añadir, Marcar todos, Eliminar, Marcar
    // Optional controls the subclasses place: found by name at the first show.
    QRadioButton *RadioButton2 = nullptr; // one party
    QLineEdit *Edit1 = nullptr; // the party
    QPushButton *BtnImprimir = nullptr;
    QSpinBox *EditNum1 = nullptr; // copies

    // The series kind of the combo (1 delivery notes, 2 quotes, 3 counter sales, 5 orders).
    virtual int TipoSerie() const = 0;
    // The series chosen (three characters).
    QString Serie() const;

    // The data rows of a grid (none when its only row is blank).
    static QList<QStringList> Filas(const THintStringGrid *rejilla);
    static void PonerFilas(THintStringGrid *rejilla, const QList<QStringList> &filas);

public slots:
    // Both grids emptied, captions refreshed, every list button, Aceptar and print disabled. The
    // main window calls it when the activity changes.
    void Vaciar();
    // "&Añadir": the selected available rows into the selection (a number already there is
    // refused with "El documento nº N ya está seleccionado."), then out of the available grid.
    void Anadir();
    // "E&liminar": the selected rows leave the selection (a new Buscar lists them again).
    void Eliminar();

protected:
    // Lists the documents into StringGrid1 (ListarEnDisponibles) from the criteria.
    virtual void Buscar() = 0;
    // Aceptar pressed with rows selected.
    virtual void Aceptar() = 0;
    // The criteria changed: "&Buscar" enabled when the dates make sense (and the party is given).
    virtual void CriteriosCambiados();
    // Fills the available grid with the rows and enables its buttons.
    void ListarEnDisponibles(const QList<QStringList> &filas);
    // The dates typed; false when a typed one is not a date.
    bool LeerFechas(QDate &desde, QDate &hasta) const;
    // Captions and the enabling after a change of the grids.
    void Refrescar();
    // A place under the criteria for the subclass's own controls.
    QVBoxLayout *Extras;
    // A place beside Aceptar for the subclass's own buttons.
    QHBoxLayout *Botones;

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // Runs at the end of every show, after the series combo was filled (a preloaded row).
    virtual void TrasMostrar() {}
    // Insert, "+", Delete, "-": true when taken.
    bool TeclaLista(int tecla);

private:
    void Leyendas();
    int columnas_;
    bool mostrado_ = false;
};
