// Unit EditorFAP: TEdFAP, the record editor of income invoices, delivery notes and quotes, and its
// three forms TEdIng, TEdAlb and TEdPre, which differ only in their kind (0, 1, 2), caption and
// header table, and for delivery notes and quotes the "Facturado" mark.
//
// The editor types the header through controls bound to its Tabla, the lines in the lines grid
// of TVEditorFAPM (documents/editorfapm.h), shows the totals (TCalculoTotales, documents/
// totales.h) and the instalments (TPlazosDocumento over its grid controller, documents/plazos.h
// and rejillaplazos.h).
//
// Storing and deleting are each one group of writes under the header table's network lock
// (TGrabacionDocumento, documents/lineasdoc.h): totals into the header, the header's post, the
// lines with their stock, the instalments. Every check and question comes before the group; a
// message that the header was renumbered comes after its commit, so a store that rolls back never
// announces a number. Any failure leaves the tables as they were and the editor open with the
// typed document, in the same insert or edit state and with the number it began with, able to
// store again. A number changed while modifying is looked up again under the lock: when another
// workstation stored it meanwhile, storing stops and nothing is written.
//
// Printing (documents/edfapimprimir.cpp, on TVEditorFAPM's): "I&mprimir" stores the document and
// prints it with its kind's document printer (output/impresor.h), "Config." edits, chooses or gives a printer to the
// kind's format, and the "Previsualizar" page (output/vistapagina.h) lays the document out as
// typed, before it is stored. Without the document printers those controls stay disabled.
// GUI thread only.
#pragma once

#include "documents/editorfapm.h"
#include "documents/plazos.h"
#include "documents/rejillaplazos.h"
#include "documents/tiposdocumento.h"
#include "documents/totales.h"
#include "documents/lineasdoc.h"

#include "platform/db/table.h"

#include <QString>

#include <array>
#include <memory>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class THintStringGrid;
class TImpresorFAP;
class TQRLabel;
class TRBase;
class TVistaPagina;

namespace db {
class DataSource;
class DBCheckBox;
class DBEdit;
} // namespace db

class TEdFAP : public TVEditorFAPM {
    Q_OBJECT
public:
    // The editor of kind `tipo` (0 invoices, 1 delivery notes, 2 quotes) on its header table of
    // the current activity. Throws what opening the table throws.
    TEdFAP(QWidget *propietario, int tipo);
    ~TEdFAP() override;

    const int TipoDocumento;
    const TTipoDocumento &Tipo() const { return ::TipoDocumento(TipoDocumento); }

    // ---- Controls (the pages, number, totals, instalments grid and copies: TVEditorFAPM) ----
    db::DBEdit *EditNOMBREF, *EditDIRECCIONF, *EditCIUDADF, *EditCIF, *EditDESCUENTO,
        *EditRETENCION, *EditAGENTE, *EditCOMISION, *EditDIASPAGO, *EditDOMICILIA, *EditCCC,
        *EditBIC;
    TRBase *RBase1, *RBase2;
    QButtonGroup *EditTARIFA;
    std::array<QRadioButton *, 3> Tarifas;
    QCheckBox *EditRE;
    db::DBCheckBox *CheckEXENTO, *CheckIVAINCL;
    db::DBCheckBox *EditFRADO; // delivery notes and quotes; null for invoices
    QLabel *Label_Adeudado, *LabelBanco;

    // ---- Opening ----
    // Mode 1 insert, 0 modify (the current record of Tabla), 2 a pasted document (Tabla already
    // appended and filled, its lines in the grid): the per-document state, with events
    // suspended. Does not show the editor.
    void Preparar(int modo);
    // The browse's insert, modify and paste: Preparar, then the base's showing.
    bool Editar(bool nuevo, bool modal) override;
    // The browse moved while the editor is open: the editor goes to its record with that
    // document's lines, totals, instalments and customer data.
    void Sincronizar(db::Table &tabla) override;

    // ---- Virtual operations ----
    void Calcula() override;
    void LineaNormal(int row) override;
    void OrdenaPlazos() override;
    void VaciaPlazo(int row) override;
    int Tarifa() const override;
    void ActivaEventos() override;
    // The key help of the lines grid follows its column, then the base's handling.
    void SeleccionarCelda(int col, int row, int anterior) override;
    void DesactivaEventos() override;
    // Events suspended for the life of the guard.
    class Suspension {
    public:
        explicit Suspension(TEdFAP *editor) : editor_(editor) { editor_->DesactivaEventos(); }
        ~Suspension() { editor_->ActivaEventos(); }
        Suspension(const Suspension &) = delete;
        Suspension &operator=(const Suspension &) = delete;

    private:
        TEdFAP *editor_;
    };

    // ---- Totals and instalments ----
    TPlazosDocumento &Plazos() { return plazos_; }
    void CalcPlazos();
    // The schedule's inputs from the header: currency, terms, payment days, number and date.
    void EntradasPlazos();
    // F5 or a click on the status bar switched the currency: prices, totals and the paid
    // instalments follow it.
    void BarraDeEstado1CambiaMoneda();
    // Shows the instalment rows, the owed amount and the grid's enabled state.
    void MostrarPlazos();
    // The totals into the header fields (bases, rates, withholding, PENDIENTE, EURO).
    void GuardarDatosContables();

    // ---- Customer ----
    // The customer record found by the typed name or the lookup button.
    void ClienteEncontrado(const db::Table &cliente);
    void CambiaDtoCli(double descuento);

    // ---- Number ----
    // The number edit was left: NUMERO takes the series and the typed number; a number another
    // document of the kind and series already has switches the editor to that document.
    void EditNUMEROExit() override;

    // ---- Storing ----
    // Checks and stores the document (one group); true when stored. A refusal shows its message
    // and focuses its control; a failure propagates with the tables and the editor as they were.
    bool Almacenar() override;

    // ---- Printing (documents/edfapimprimir.cpp; the preview is TVEditorFAPM's) ----
    // The kind's document printer; null while the printers are not made.
    TImpresorFAP *Impresor() const;
    TImpresorE *ImpresorDocumento() const override;
    int TipoImpresor() const override { return TipoDocumento; }
    void ImprimirAlmacenado(int copias) override;

    // The message of a changed number that another workstation stored meanwhile.
    static QString TextoNumeroOcupado(const QString &numero);
    inline static const QString TextoConservarFacturacion =
        QStringLiteral("¿Desea conservar, en lo posible, los datos actuales de facturación de ");

protected:
    void BtnAceptarClick() override;
    void BtnBorrarClick() override;
    void BtnCancelarClick() override;
    // Both grids' cell editors closed and the article totals of the document forgotten.
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QString TablaParteVista() const override { return QStringLiteral("CLIENTE.DBF"); }
    QChar PrefijoParte() const override { return QLatin1Char('C'); }
    // The bank codes NCO, CCC and CCCO of the document's IBAN.
    bool ValorDocumentoPropio(const QString &codigo, QString &valor) override;

private:
    void Construir();
    void AbrirCajonTrasAlmacenar();
    void FormShow();
    void ExtraeDelCliente();
    void BuscarCliente(const QString &texto);
    void BuscarAgente(const QString &texto);
    void RecuperaContenido();
    // The record Tabla is on, loaded into the editor (lines, totals, instalments, customer).
    void CargarDocumento();
    void PagadoClick(QCheckBox *marcado);
    void FechaTecleada(db::Field &campo, const QString &texto);
    void ComprobarNumeroCambiado();
    void Restaurar();
    void ReabrirVistas();
    // After the commit: the number shown, the renumbering notice, the browse and the views.
    bool Almacenado(bool insertando);
    void CopiarFiltroSerie();
    QString Serie() const;
    double Adeudado() const { return plazos_.Adeudado(); }
    bool Bloqueado() const { return suspendidos_ > 0; }

    db::Table tablaPlazos_;
    TAlmacenPlazosTabla almacenPlazos_{tablaPlazos_};
    TPlazosDocumento plazos_;
    std::unique_ptr<TRejillaPlazos> rejillaPlazos_;
    int modo_ = 0;
    int suspendidos_ = 0;
    QString nombreAnterior_;
    QString dtoCliente_ = QStringLiteral("0");
    bool buscandoCliente_ = false;
    bool cambiandoMoneda_ = false;
};

class TEdIng : public TEdFAP {
    Q_OBJECT
public:
    explicit TEdIng(QWidget *propietario = nullptr) : TEdFAP(propietario, 0) {}
};

class TEdAlb : public TEdFAP {
    Q_OBJECT
public:
    explicit TEdAlb(QWidget *propietario = nullptr) : TEdFAP(propietario, 1) {}
};

class TEdPre : public TEdFAP {
    Q_OBJECT
public:
    explicit TEdPre(QWidget *propietario = nullptr) : TEdFAP(propietario, 2) {}
};
