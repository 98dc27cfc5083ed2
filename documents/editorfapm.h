// Unit EditorFAPM: TVEditorFAPM, the base of the sales editors that hold article lines (invoices,
// delivery notes and quotes; counter-sale tickets). It owns everything about typing lines into its
// lines grid GridCont: the article entry (TEntradaArticulos, documents/entradaarticulos.h) on
// commit of a code or description cell; suggestions while typing ("Alt+Intro = ", taken with
// Alt+Enter); scanner mode, where a code typed at a reader's speed adds up on its line; the keys
// and mouse of the lines grid and of the instalments grid; re-pricing by tariff, VAT inclusion
// and exemption; the number check before the header's post; the "Config." menu; the delete view.
// For the kinds that print (sales documents, orders to suppliers) it also owns the copies,
// "I&mprimir" and the "Previsualizar" page with the format engine's callbacks _NDE and _ORE
// (documents/editorimprimir.cpp), the kind supplying its printer and its own codes.
//
// Descendants lay their controls into Panel1 (the grid is made here and placed by them), name
// their check boxes "EditIVAINCL" (prices include VAT) and "EditEXENTO" (exempt document), and
// supply the totals, the defaults of a new line and the instalments through the virtual
// operations. Every operation that changes cells runs between DesactivaEventos and ActivaEventos.
//
// Keys read the event's own time for the scanner timing, so a reader's burst is told from typing
// whatever the load of the machine. GUI thread only.
#pragma once

#include "documents/entradaarticulos.h"
#include "documents/totales.h"

#include "core/combogrid.h"

#include "frame/editor.h"

#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QSpinBox;
class TPlazosDocumento;
class TRejillaPlazos;
class QTabWidget;
class THintStringGrid;
class TImpresorE;
class TQRLabel;
class TVistaPagina;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class TVEditorFAPM;

namespace db {
class DataSource;
class DBEdit;
} // namespace db

// The lines grid of the editor: a combo grid whose keys and cell editors the editor handles
// first.
class TRejillaLineas : public TComboGrid {
    Q_OBJECT
public:
    TRejillaLineas(TVEditorFAPM *editor, QWidget *parent);
    // The text editor of the cell being edited (null when none, or a list is open).
    QLineEdit *EditorTexto() const;
    // The editor is going: the grid's keys and focus are its own from now on.
    void Desligar() { editor_ = nullptr; }

protected:
    QWidget *CrearEditor(QWidget *padre, int col, int row) override;
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Tab and Shift+Tab go cell by cell (TVEditorFAPM::TabEnRejilla) and leave the grid past its
    // last cell or before its first.
    bool focusNextPrevChild(bool next) override;

private:
    TVEditorFAPM *editor_;
};

class TVEditorFAPM : public TVEditor {
    Q_OBJECT
public:
    // The header table `tabla` by `indice` (TVEditor); the lines grid with its titles, one empty
    // row and the document drawing; the buttons "I&mprimir" and "Config." (its menu "Formato..."
    // and "Impresora" on the right button), visible and disabled until a descendant prints).
    TVEditorFAPM(QWidget *propietario, const QString &tabla, const QString &indice);
    ~TVEditorFAPM() override;

    TRejillaLineas *GridCont;
    QPushButton *BtnImprimir;
    QPushButton *BtnConfigurar;
    QMenu *PopupMenu1;
    QAction *Formato1;
    QMenu *Impresora1;
    // The check boxes of the descendant, found by name when first needed (null: none).
    QCheckBox *EditIVAINCL() const;
    QCheckBox *EditEXENTO() const;

    // ---- The descendant's form ----
    // Made by the descendant (null until then): the pages, the header's data source, the number
    // edit, the withholding tick, the totals block and the instalments grid. TabSheet3 is the
    // "Previsualizar" page and EditCopias the copies ("Copia&s"); both stay null in a kind that
    // prints nothing.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;
    db::DataSource *Fuente = nullptr;
    QLineEdit *EditNUMERO = nullptr;
    db::DBEdit *EditFECHA = nullptr, *EditFECHAOPERA = nullptr;
    QComboBox *EditFORMAPAGO = nullptr; // "A&plazamiento"
    QCheckBox *EditRETIENE = nullptr;
    QCheckBox *EditPAGADO1 = nullptr, *EditPAGADO2 = nullptr;
    QPushButton *BitBtn6 = nullptr; // the instalments' button
    std::array<QLabel *, 3> LabelBI{}, LabelPI{}, LabelIVA{}, LabelPR{}, LabelRE{};
    QLabel *LabelRet = nullptr, *LabelRetStr = nullptr, *LabelTotal = nullptr;
    THintStringGrid *GridPlazos = nullptr;
    QSpinBox *EditCopias = nullptr;
    TVistaPagina *VistaPagina = nullptr;

    // The totals last computed.
    const TCalculoTotales &Totales() const { return calculo_; }

    TEntradaArticulos Entrada;
    // The grid layout's record of the options (5: none laid out yet).
    quint8 EstadoColumnas = 5;
    // The document number when editing began; emptied when the header's post renumbered it.
    QString NumeroInicial;
    // The suggestion for the cell being typed ("" none).
    QString Sugerencia;

    // ---- Virtual operations ----
    virtual void ActivaEventos();
    virtual void Calcula() {}
    // Asks for the totals to be computed again (Calcula) once the current event is handled; any
    // number of requests before then make one computation, and while events are suspended it
    // waits for the last ActivaEventos. Every change of the lines grid's cells or rows asks for it
    // by itself; a descendant asks for it when a header value that moves the totals changes.
    void PedirCalculo();
    // Whether a computation has been asked for and not made yet (for tests).
    bool CalculoPendiente() const { return calculoPedido_; }
    virtual void DesactivaEventos();
    // Fills grid row `row` (emptied) with the defaults of a new line.
    virtual void LineaNormal(int row);
    virtual void OrdenaPlazos() {}
    virtual void VaciaPlazo(int) {}
    // The tariff (0-2) of the document; the base's is the first.
    virtual int Tarifa() const { return 0; }
    // Whether a scanned line is shown on the customer pole display (documents/visorcliente.h):
    // the ticket editor's answer; the display must also be in use (TVisor::Usar). None here.
    virtual bool MostrarEnVisor() const { return false; }
    // The document's currency (the status bar's).
    bool EnEuros() const;
    // What a line's price, discount, batch and keys follow; a purchase editor says so.
    virtual TPoliticaVenta Politica() const;
    // The delete view (TVEditor::Borrar) with "I&mprimir" and "Config." disabled while it is up;
    // afterwards "Config." is enabled, "I&mprimir" as it was, and the browse is positioned on the
    // editor's record (on its first record when the table is empty or the editor at its end).
    void Borrar() override;

    // ---- Rows ----
    // The data rows of the grid as texts, and writing them back (the row count follows).
    TFilasTexto Filas() const;
    void PonerFilas(const TFilasTexto &filas);
    void IrACelda(int col, int row);

    // ---- Line entry ----
    // Lays the grid out for the company's options (ColumnasTYC) when they changed.
    void Columnas();
    void ArticuloEnLinea(int col, int row);
    void FijarTextoCelda(int col, int row, const QString &texto);
    // The text of the cell editor changed (the suggestion).
    void TextoTecleado(int col, const QString &texto);
    // Key-down of the lines grid; true when consumed.
    bool TeclaGrid(QKeyEvent *tecla, QLineEdit *editor);
    // Key-press of the lines grid; true when consumed.
    bool TeclaLineas(QKeyEvent *tecla, QLineEdit *editor);
    // Tab (adelante) or Shift+Tab in the lines grid: the cell editor closes storing its text and
    // the next (previous) cell the grid lets the user select becomes current, along the row and
    // on to the next (previous) row. False, with nothing moved, past the last cell or before the
    // first: the focus then leaves the grid.
    bool TabEnRejilla(bool adelante);
    void PulsarTitulo(int col, bool alt);
    void ElegirArticulo();
    void TomarDeArticulos();
    void CambiarTarifa(int tarifa);
    void RecalcularPrecios();
    void CambiarExento(bool exento);
    void SalirGrid();
    // Moving to another row: the row left is normalised and trailing empty rows dropped.
    void CambioDeFila(int anterior, int actual);
    // The select-cell rule of the lines grid: only while the grid is enabled, and never the title
    // row or the fixed column.
    virtual bool PuedeSeleccionarCelda(int col, int row) const;
    // The current cell of the lines grid moved from row `anterior` to (col, row) by the user (the
    // ticket editor's handling; the sales editor has its own): to another row, CambioDeFila (the
    // row left normalised, and trailing empty rows below the target dropped when it was the
    // last); then Calcula, and the suggestion hidden and forgotten.
    virtual void SeleccionarCelda(int col, int row, int anterior);
    // Opening the "Config." menu: "Impresora" lists the installed printers with the current
    // format's one (LeerImpresora) checked; it stays disabled while there is none.
    void PopupMenu1Popup();
    // A printer item: AsignarImpresora with the printer's name (the item's data).
    void ElegirImpresora(QAction *item);
    // The header's before-post check (TEdTable::Coincidencia); a renumbered insert forgets the
    // number it began with, so its lines are written as new under the new number.
    void TablaBeforePost();

    // ---- Storing (documents/guardardoc.cpp) ----
    enum class TResultadoGrabacion {
        Almacenado,
        // The commit failed after its commit point: the document is stored all the same (the
        // next opener finishes it) and the failure has been shown.
        AlmacenadoConFallo,
    };
    // Stores the document as one group of writes under the header table's network lock
    // (TGrabacionDocumento): Tabla's post (its before-post checks included), then `escribir`
    // with the stored NUMERO and the number whose lines and instalments it replaces (empty for
    // an insert), then the commit. Any failure before the commit point rolls the group back,
    // puts Tabla back in its insert or edit state with the values it held, NumeroInicial as it
    // was, runs `restaurado` (events suspended) and propagates: the editor can store again.
    // REQUIRES: Tabla being inserted or edited.
    TResultadoGrabacion GrabarDocumento(
        const std::function<void(const QString &numero, const QString &anterior)> &escribir,
        const std::function<void()> &restaurado);

    // ---- Checking and storing, the descendant's ----
    // Checks and stores the document (one group); true when stored. A refusal shows its message
    // and focuses its control; a failure propagates with the tables and the editor as they were.
    virtual bool Almacenar() { return false; }
    // The number edit was left: the descendant's number rules.
    virtual void EditNUMEROExit() {}
    // The two date rules; true when both hold (a broken one is shown and its control focused).
    bool ComprobarFechas();

    // ---- Printing and preview (documents/editorimprimir.cpp) ----
    // The kind's document printer (null: the kind prints nothing, or the printers are not made),
    // its printer kind (the formatoCambiado signal's number) and its index for the PDF writer.
    virtual TImpresorE *ImpresorDocumento() const { return nullptr; }
    virtual int TipoImpresor() const { return -1; }
    virtual int IndicePDF() const { return TipoImpresor(); }
    // The stored document printed `copias` times by the kind's printer (after Almacenar).
    virtual void ImprimirAlmacenado(int copias) { (void)copias; }
    // The hints of "I&mprimir" and "Config." name the format; the preview page is there only for
    // a page format; the preview starts again from no page.
    void MostrarFormato();
    // The copies preset from the kind's format (0 without a printer).
    int CopiasFormato() const;
    // Shows a page of the preview (a page outside the count shows the first).
    void MostrarPagina(int pagina);
    // The preview page became active: the document as typed is laid out again.
    void PageControl1Change(int indice);
    void RenderizarVista();
    // Stores the document and, when stored, prints its copies; the editor then closes.
    void BtnImprimirClick();
    void BtnConfigurarClick();
    void Formato1Click();
    // "I&mprimir" is enabled and the default button while the copies are above 0; otherwise
    // "Ac&eptar" is the default.
    void EditCopiasChange();
    // "Guardar como PDF" of the preview's pages.
    void ToolButton6Click();
    // The party (customer or supplier, by the typed fiscal name) and the company, open around a
    // rendering.
    virtual void AbrirTablasVista();
    virtual void CerrarTablasVista();
    // The format engine's callbacks during the preview: a document code's value, cut to
    // `maximo`, and the lines of the grid.
    void _NDE(const QString &codigo, QString &valor, int maximo);
    void _ORE(TQRLabel *objeto, int peticion, int maximo, QString &valor, const QString &codigo,
              bool &sinMas);
    // The printer of the kind's format (the system's default one when the format names none),
    // and giving the format another; nothing without a printer.
    virtual QString LeerImpresora();
    virtual void AsignarImpresora(const QString &impresora);

    // The floating suggestion (for tests).
    QLabel *EtiquetaSugerencia;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

    // Wires the printing controls once the descendant made them (TabSheet3 and EditCopias with
    // the rest of its form).
    void ConstruirImpresion();
    // The preview's keys, on the preview page only; true when taken.
    bool TeclaVista(QKeyEvent *evento);
    // The party of the preview: its table in DirDatos, found by NOMBREF, and the letter of its
    // codes ("C>" customers, "P>" suppliers).
    virtual QString TablaParteVista() const { return QString(); }
    virtual QChar PrefijoParte() const { return QChar(); }
    // Whether a header code may begin with the letter (F always).
    virtual bool PrefijoCabecera(QChar letra) const { return letra == QLatin1Char('F'); }
    // A header code only this kind knows; false for others.
    virtual bool ValorDocumentoPropio(const QString &codigo, QString &valor)
    {
        (void)codigo;
        (void)valor;
        return false;
    }
    // A line code only this kind knows, for grid row `row`; false for others.
    virtual bool ValorLineaPropio(const QString &codigo, int row, QString &valor)
    {
        (void)codigo;
        (void)row;
        (void)valor;
        return false;
    }
    QString ValorDocumento(const QString &codigo);

    // ---- Shared steps of the descendants' storing and instalments ----
    // The start of Almacenar: the number edit left, the header's edits and the terms into Tabla,
    // then each control of `obligatorios` (with its caption) checked filled. False, with the
    // message shown and the control focused, at the first empty one.
    bool ComenzarAlmacenar(std::initializer_list<std::pair<QWidget *, const char *>> obligatorios);
    // The lines checked for storing (`filas` normalised and shown again): each line's fields,
    // no line of a fourth VAT rate, and with batch tracking their batches (`compra`: lines that
    // bring stock in). False, with the message shown and the faulty cell current, at a fault.
    bool ComprobarLineasAlmacenar(TFilasTexto &filas, bool compra, bool insertando);
    // The schedule's inputs from the header (currency, terms, payment days, number and date).
    void EntradasPlazosDe(TPlazosDocumento &plazos);
    // Shows the instalment rows, the owed amount in `adeudado`, the instalments' button and the
    // paid ticks.
    void MostrarPlazosDe(TPlazosDocumento &plazos, TRejillaPlazos &rejilla, QLabel *adeudado);

    TCalculoTotales calculo_;

private:
    void OcultarSugerencia();
    void MostrarLineaEnVisor(int row);
    void BorrarFilaActual();
    void InsertarLinea();
    void OrdenarLineas();

    void CalcularPedido();
    int UltimaFilaVista() const;
    void ConceptoVista(TQRLabel *objeto, int row, bool enLinea, QString &valor);

    int eventosDesactivados_ = 0;
    bool cambiandoFilas_ = false;
    bool calculoPedido_ = false;
    bool calculoEnCola_ = false;
    // The preview's records and the state of its walk through the lines.
    db::Table parteVista_, empresaVista_;
    int filaVista_ = 0;
    bool continuandoVista_ = false;
    bool bandaContinuada_ = false;
    QString arrastreVista_;
};

// The row count of a grid cut to the fixed row and the rows.
int ContarFilasDatos(const THintStringGrid &rejilla);
