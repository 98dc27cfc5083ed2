// The two-list label dialogs: searches fill the list of available rows ("Disponibles"), the user
// moves the wanted ones into the list of selected rows ("Seleccionados"), may change how many
// labels each prints, and prints or sends them.
//
// TVEtiquetador holds the two lists with their buttons and keys and the copies column;
// TVEtiquetador2 adds the search of customers or suppliers by name that the mailing labels and
// the e-mail recipients share (output/etiquetas/eticorn.h). The article labels derive from
// TVEtiquetador (output/etiquetas/etiart.h). The main window makes each dialog once and shows it
// at every choice of its item; the lists keep their rows until another company is opened
// (Limpiar). Every table a search opens is closed when it ends, also on failure. GUI thread only.
#pragma once

#include "core/combogrid.h"
#include "core/dialogo0.h"
#include "platform/db/table.h"

#include <QStringList>

class QComboBox;
class QGroupBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TRBase;

// A list of the label dialogs: whole rows selected, the copies column typed into.
class TRejillaEtiquetas : public TComboGrid {
    Q_OBJECT
public:
    explicit TRejillaEtiquetas(QWidget *parent = nullptr);

    // The column of label counts (−1: none). A cell of it that holds text is typed into: only
    // digits, Backspace, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z and Escape are taken; Escape goes to
    // column 0 and closes the dialog. A count left empty or not above 0 becomes "1".
    int ColumnaCopias = -1;
    // True when the list holds no row of data (one blank row).
    bool Vacia() const;
    // The rows of data, top to bottom.
    QList<QStringList> Filas() const;
    // The current cell: on the copies column, editing on and single cells; else whole rows.
    void AjustarSeleccion();
    // Six rows high: the two lists and the search pages fit a 768-pixel screen.
    QSize sizeHint() const override { return QSize(460, 110); }

protected:
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class TVEtiquetador : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVEtiquetador(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QWidget *TabSheet1; // "Uno"
    QWidget *TabSheet2; // "Rango"
    QGroupBox *GroupBox3; // "&Disponibles"
    TRejillaEtiquetas *StringGrid1;
    QPushButton *BitBtn5; // "A&ñadir"
    QPushButton *BitBtn6; // "&Marcar todos"
    QGroupBox *GroupBox4; // "&Seleccionados"
    TRejillaEtiquetas *StringGrid2;
    QPushButton *BitBtn7; // "E&liminar"
    QPushButton *BitBtn8; // "M&arcar todos"
    QPushButton *BtnAyuda;
    QPushButton *BtnCancelar;

    // The index of the "Etq." column (−1: none) and the noun of the captions.
    int ColumnaCopias() const { return StringGrid2->ColumnaCopias; }
    void setColumnaCopias(int columna);
    QString Nombre;

    // Puts one row (a text per column) into the selected list.
    virtual void AgregarFila(const QStringList &valores) = 0;
    // Opens Tabla on the file and tag the dialog searches.
    virtual void AbrirTabla() = 0;
    // Empties both lists, writes their captions, selects their first rows and disables the four
    // list buttons (children also their print or send button).
    Q_INVOKABLE virtual void Limpiar();

    // Starts a search: the available list is emptied.
    void EmpezarBusqueda();
    // Appends a row to the available list (the blank row of an empty list is used); the rows of a
    // search reach the list together when it ends.
    void AgregarDisponible(const QStringList &valores);
    // Ends a search: "A&ñadir" and "&Marcar todos" follow the list, all its rows are selected.
    void MostrarDisponibles();
    void RotularDisponibles();
    void RotularSeleccionados();

    // "A&ñadir" (Insert, "+"): the selected available rows go to AgregarFila, top to bottom, and
    // leave the available list. "E&liminar" (Delete, "-"): the selected rows of the selected list
    // are deleted.
    void Anadir();
    void Eliminar();

protected:
    // After rows were added to or deleted from the selected list (children enable printing).
    virtual void SeleccionCambiada();
    // The focus entered a control of the dialog (default buttons follow it).
    virtual void FocoEn(QWidget *control);
    // Whether a widget lies inside another.
    static bool Dentro(const QWidget *control, const QWidget *contenedor);
    // Sets the columns, widths and titles of both lists.
    void Columnas(const QList<int> &anchos, const QStringList &titulos);
    void ActualizarBotonesListas();

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

    QHBoxLayout *BotonesPie; // the buttons under the lists: children insert theirs at 0
    QGridLayout *Pie; // under the page control (children add rows, e.g. copies)
    db::Table Tabla; // the table a search walks

    // Closes Tabla when it goes, on every exit of a search.
    struct CierreTabla {
        db::Table &t;
        ~CierreTabla() { t.close(); }
    };

private:
    // A key of the dialog's (Insert, Delete, "+", "-"): true when it was taken.
    bool TeclaLista(int tecla);

    QList<QStringList> pendientes_; // rows of the search under way
};

// The customer or supplier search of the mailing labels and the e-mail recipients.
class TVEtiquetador2 : public TVEtiquetador {
    Q_OBJECT
public:
    explicit TVEtiquetador2(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1; // "Buscar en"
    QRadioButton *RadioClientes;
    QRadioButton *RadioProveedores;
    QLineEdit *EditNombre;
    TRBase *RBase1;
    QLabel *LabelDireccion;
    QLineEdit *EditDireccion;
    QPushButton *BtnSeleccionar;
    QLineEdit *EditDesde;
    TRBase *RBase2;
    QLineEdit *EditHasta;
    TRBase *RBase3;
    QGroupBox *GroupOpcional;
    QComboBox *EditRuta;
    QLineEdit *EditAgente;
    TRBase *RBase4;
    QPushButton *BtnRango;

    bool Clientes() const;
    // "CLIENTE.DBF" or "PROVEEDO.DBF" of the company on NOMBRE.
    void AbrirTabla() override;
    // "&Buscar" of "Rango": the names from Desde to Hasta (customers also by route and agent).
    void BuscarRango();

protected:
    // The row of the available list for a record of the search; empty: the record is left out.
    virtual QStringList FilaRango(const db::Table &t) const = 0;
    // The first name lookup filled EditNombre.
    virtual void NombreElegido() {}
    void FocoEn(QWidget *control) override;
    void AlMostrar() override;
    // The code of the record of that name in the searched file, or " ".
    QString CodigoDeNombre(const QString &nombre);
    // Where a row of that name goes in the selected list, sorted by name (column 1) without
    // regard to case; `igual` says whether that place holds the same name.
    int LugarPorNombre(const QString &nombre, bool &igual) const;

private:
    void BuscarEnCambiado();
    void ActualizarBtnRango();
};

// Name order of the lists: letter case and accents aside, as the name tags sort.
int CompararNombres(const QString &a, const QString &b);
