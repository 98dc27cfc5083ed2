// Unit Buscar: TVBuscar, the search over all fields of a browse window's table.
//
// One dialog for the whole program, made the first time a browse window's "B&uscar" is used and
// kept while the main window lives. It scans the window's table (in the window's order, under its
// series filter) for a text in any of the chosen fields, lists the records found (key and name),
// searches again within them, and opens a found record in the window's editor. Text and fields
// are folded for the comparison (NormalizarBusqueda: lower case, no accents, ñ kept); with
// wildcards the whole value must match the pattern (CoincideComodin), a text without "*" or "?"
// standing for "*text*". Document browses add a match in their lines (TFicheros::BusquedaExtra)
// when every field is chosen.
//
// The scan reads its own cursor on the window's file, so the window's grid does not move while
// it runs; it runs in slices on the event loop, so the program stays responsive and "&Detener"
// stops it (the rows found so far stay). A result remembers its record by key and by record
// number: it opens only when the record at that number still holds that key. A record gone gives
// the warning TextoNoEncontrado; a record number that now holds another record (the table was
// optimised, which renumbers records) tells the user the results are out of date
// (TextoResultadoCaducado) and the search runs again. Either way nothing else opens.
// Everything runs on the GUI thread.
#pragma once

#include "frame/tipofichero.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TAnimacion;
class QTimer;
class TPasos;
class QTreeWidget;
class THintListBox;

class TVBuscar : public QDialog {
    Q_OBJECT
public:
    explicit TVBuscar(QWidget *propietario = nullptr);
    ~TVBuscar() override;

    // The one dialog; made (owned by the main window) when crear and there is none yet.
    static TVBuscar *Instancia(bool crear = true);

    // Prepares the dialog for the window and shows it modally (see the header). When the dialog
    // is already showing, the information box TextoBusquedaActiva and nothing else.
    void Buscar(TFicheros &ventana);
    // Prepares the dialog for the window without showing it (Buscar does this first).
    void Preparar(TFicheros &ventana);
    // The dialog forgets the window when it is the one it remembers: its results are dropped at
    // the next Buscar. Harmless when there is no dialog.
    static void OlvidarVentana(TFicheros *ventana);

    // Starts a scan with the text and options shown; returns at once, the scan going on in slices
    // until it ends or Detener. True while a scan runs: Detenido false.
    void BuscarBtnClick();
    void Detener();
    bool Detenido = true;

    // Positions the window's table on the result row's record when it still holds the row's key:
    // true. Otherwise the warning (a record gone) or the out-of-date notice, a new search, false.
    bool IrAResultado(int fila);
    // Double click or Enter on a row: IrAResultado and, when it succeeds, the editor's Modificar
    // (modal).
    void AbrirResultado(int fila);
    // Sorts the rows by a column (0 key, 1 name), case-insensitively.
    void OrdenarPor(int columna);

    // The searchable fields of the window, in column order: visible, not logical, not a character
    // field of size 1. Names and titles.
    static QList<TCampoRejilla> CamposBuscables(const TFicheros &ventana);

    // Components.
    THintListBox *ListBox1;
    QCheckBox *CheckBox1; // "Usar c&omodines"
    QCheckBox *BuscarResultados; // "Bu&scar en resultados"
    QComboBox *ComboBox1; // the text, with the texts searched before
    QPushButton *BuscarBtn, *BtnDetener, *AyudaBtn, *CancelBtn;
    TAnimacion *Animate1; // "BUSCANDO", playing while a scan runs
    QLabel *ResultadoLabel, *ContadorLabel;
    QTreeWidget *Resultado;

    // What it remembers.
    QPointer<TFicheros> Fichero;
    QString CampoClave, CampoNombre;
    QStringList Campos; // the searchable fields, in the order of the list box

    static inline const QString TextoBusquedaActiva =
        QStringLiteral("Actualmente ya existe un proceso de búsqueda activo.");
    static inline const QString TextoNoHallado =
        QStringLiteral("La expresión no ha sido encontrada.");
    // With the row's key.
    static QString TextoNoEncontrado(const QString &clave);
    static QString TextoResultadoCaducado(const QString &clave);
    static QString TextoContador(int cuenta);

signals:
    // A scan ended (finished or stopped).
    void busquedaTerminada();

protected:
    void showEvent(QShowEvent *evento) override;
    void reject() override;

private:
    struct Barrido;
    void ActualizarBuscarBtn();
    void MostrarResultados(bool mostrar);
    // One record of the search; false when it ended (TPasos runs it, a few milliseconds a turn).
    bool Paso();
    void Terminar();
    void Agregar(const db::Table &tabla);
    bool Coincide(const db::Table &tabla) const;

    std::unique_ptr<Barrido> barrido_;
    TPasos *pasos_;
};
