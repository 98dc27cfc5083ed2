// Unit EditorGP: TVEditorGP, the record editor of the supplier-side documents: expenses (kind 0,
// TEdGas, documents/edgastos.h, table GASTOS + activity digit, letter G) and orders to suppliers
// (kind 1, table PEDIDOS + digit, letter D).
//
// It types a header bound to its Tabla (number, dates, supplier, tax id, discount, surcharge,
// withholding, exemption, VAT-inclusive prices, paid mark, expense heading and deductibility), the
// lines in the lines grid of TVEditorFAPM (documents/editorfapm.h) priced at the articles'
// purchase price (TPoliticaVenta with Compra), the totals (TCalculoTotales, documents/totales.h)
// and the instalments (TPlazosDocumento over TRejillaPlazos, documents/plazos.h and
// rejillaplazos.h), and stores them as the sales editor does: one group of writes under the
// header table's network lock (TVEditorFAPM::GrabarDocumento), its lines bringing stock in. Any
// failure leaves the tables as they were and the editor able to store again.
//
// A kind form may add a tick named "EditSINCON" (the expense without contents): while it is
// ticked the lines are neither totalled, checked nor written (storing deletes any the document
// had, with their stock), and the descendant computes the totals itself (CalculaSinCont).
//
// EPIGRAFE (0..9, the company's expense headings) and DEDUCIBLE (0 "Sí", 1 "No", 2 "Sólo el "
// + VAT name) are stored as their lists show them and never blank. GUI thread only.
#pragma once

#include "documents/editorfapm.h"
#include "documents/lineasdoc.h"
#include "documents/plazos.h"
#include "documents/rejillaplazos.h"
#include "documents/tiposdocumento.h"
#include "documents/totales.h"

#include "platform/db/table.h"

#include <QString>

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QTabWidget;
class THintStringGrid;
class TRBase;

namespace db {
class DataSource;
class DBCheckBox;
class DBEdit;
} // namespace db

class TVEditorGP : public TVEditorFAPM {
    Q_OBJECT
public:
    // The editor of kind `tipoDoc` (0 expenses, 1 orders) on its header table of the current
    // activity. Throws what opening the table throws.
    TVEditorGP(QWidget *propietario, int tipoDoc);
    ~TVEditorGP() override;

    const int TipoDoc;
    // The document kind of the series (4 expenses, 5 orders) and its constants.
    int TipoDocumento() const { return TipoDoc == 0 ? tdGastos : tdPedidos; }
    const TTipoDocumento &Tipo() const { return ::TipoDocumento(TipoDocumento()); }

    // ---- Controls (the pages, number, totals and instalments grid: TVEditorFAPM) ----
    db::DBEdit *EditNOMBREF, *EditCIF, *EditDESCUENTO, *EditRETENCION, *EditDIASPAGO;
    TRBase *RBase1;
    QComboBox *EditEPIGRAFE, *EditDEDUCIBLE;
    QCheckBox *EditRE;
    db::DBCheckBox *CheckEXENTO, *CheckIVAINCL;
    QGroupBox *GrupoContenido; // "C&ontenido": the lines grid and the kind's own lines controls
    QLabel *LabelAdeudado;

    // ---- Opening ----
    // Mode 1 insert, 0 modify (the browse's or Tabla's current record), 2 pasted (Tabla already
    // appended and filled, its lines in the grid): the per-document state, events suspended.
    void Preparar(int modo);
    bool Editar(bool nuevo, bool modal) override;
    // The browse moved while the editor is open: the editor goes over to that document whole.
    void Sincronizar(db::Table &tabla) override;

    // ---- Virtual operations ----
    void Calcula() override;
    // The totals of a document without contents: the descendant's (nothing here).
    virtual void CalculaSinCont() {}
    // The kind form's "EditSINCON" exists and is ticked.
    bool SinContenido() const;
    void LineaNormal(int row) override;
    void OrdenaPlazos() override;
    void VaciaPlazo(int row) override;
    void ActivaEventos() override;
    void DesactivaEventos() override;
    TPoliticaVenta Politica() const override;
    // Whether the lines move stock: always for an expense; for an order while it is received
    // ("EditRECIB" ticked) and not invoiced ("EditFRADO" not ticked).
    bool MueveStock() const;

    // ---- Totals and instalments ----
    TPlazosDocumento &Plazos() { return plazos_; }
    // The total last shown (the instalments follow it).
    double Total() const { return totalMostrado_; }
    double Adeudado() const { return plazos_.Adeudado(); }
    // A new total (of the lines or typed): when it differs, the instalments are rebuilt.
    void NuevoTotal(double total);
    void CalcPlazos();
    void EntradasPlazos();
    void MostrarPlazos();
    // F5 or a click on the status bar switched the currency.
    void BarraDeEstado1CambiaMoneda();
    // The totals into the header fields (bases, rates, withholding, PENDIENTE, EURO); for a
    // document without contents only RETENCION from the typed withheld amount, PENDIENTE, EURO.
    void GuardarDatosContables();

    // ---- Supplier ----
    // The supplier found by the typed name (or code) or by the lookup button: its fiscal name,
    // tax id, heading, terms, payment days, withholding and exemption are copied (never
    // DEDUCIBLE), the totals computed again.
    void ProveedorEncontrado(const db::Table &proveedor);
    // The surcharge and withholding ticks from the stored amounts, then Calcula.
    void RecuperaMarcas();

    // ---- Number ----
    // The number edit was left: NUMERO takes the kind's series and the typed number; a number
    // another document of the kind already has switches the editor to that document.
    void EditNUMEROExit() override;

    // ---- Storing ----
    // Checks and stores the document (one group); true when stored. A refusal shows its message
    // and focuses its control; a failure propagates with the tables and the editor as they were.
    bool Almacenar() override;

    // The heading and deductibility lists follow their fields (an empty field: the first item).
    void MostrarListas();

protected:
    void BtnAceptarClick() override;
    void BtnBorrarClick() override;
    void BtnCancelarClick() override;
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The kind forms' optional controls, found by name once the form is built (null: none).
    void BuscarControlesOpcionales();
    QCheckBox *EditSINCON = nullptr;
    QCheckBox *EditFRADO = nullptr;
    QCheckBox *EditRECIB = nullptr;

    bool Bloqueado() const { return suspendidos_ > 0; }
    class Suspension {
    public:
        explicit Suspension(TVEditorGP *editor) : editor_(editor) { editor_->DesactivaEventos(); }
        ~Suspension() { editor_->ActivaEventos(); }
        Suspension(const Suspension &) = delete;
        Suspension &operator=(const Suspension &) = delete;

    private:
        TVEditorGP *editor_;
    };

private:
    void Construir();
    void FormShow();
    void BuscarProveedor(const QString &texto);
    void RecuperaContenido();
    void CargarDocumento();
    void PagadoClick(QCheckBox *marcado);
    void CopiarFiltroSerie();
    QString Serie() const;
    bool Almacenado(bool insertando);
    void ReabrirVistas();

    db::Table tablaPlazos_;
    TAlmacenPlazosTabla almacenPlazos_{tablaPlazos_};
    TPlazosDocumento plazos_;
    std::unique_ptr<TRejillaPlazos> rejillaPlazos_;
    int suspendidos_ = 0;
    bool buscandoProveedor_ = false;
    bool cambiandoMoneda_ = false;
    double totalMostrado_ = 0;
};
