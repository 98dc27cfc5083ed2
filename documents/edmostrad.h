// Unit EdMostradores: TEdMos ("Edición de Ventas en Mostrador"), the till: the record editor of
// counter-sale tickets (MOSTRAD + activity digit, lines in CONTENI under the letter M), and
// TVCambio ("Cambio"), the change dialog.
//
// The lines are typed into the lines grid of TVEditorFAPM (documents/editorfapm.h), scans found
// through the article indexes; each line typed is shown on the customer pole display
// (documents/visorcliente.h) while it is in use. A ticket has a seller instead of a party, at most
// three VAT rates, and "Ajustar tiques" makes a VAT-inclusive group's base plus VAT equal its
// gross. Storing is one group of writes under the ticket table's network lock (GrabarDocumento):
// the header's post, the lines and their stock; every refusal (required fields, lines, batches,
// stock, a fourth VAT rate, pesetas from 2002, "Impedir tiques 3000") comes before it and keeps
// the editor open with nothing written. The drawer, the display and the printer act only after
// the commit, and their failures are shown without undoing the ticket. With "Facilitar tiques
// seguidos" a new ticket accepted opens the next one in the till, which stays up between them.
// The browse behind it hears the store and gets the new ticket's row (platform/dbwidgets'
// model), so nothing is closed and reopened after a ticket; with tickets following one another
// it stands on the last one stored once the till has been left alone a tenth of a second, or when
// the till hides, not between one ticket and the next. Deleting an invoiced ticket may keep
// its lines as sales (documents/tiques.h, ConservarVenta). GUI thread only.
#pragma once

#include "documents/editorfapm.h"
#include "documents/totales.h"

#include "core/dialogo1.h"

#include <array>
#include <memory>

class QButtonGroup;
class QComboBox;
class QRadioButton;
class QSpinBox;
class QTimer;
class TArticulosAbiertos;
class TEditNum;
class TRBase;

namespace db {
class ControlsDisabled;
class DataSource;
class DBCheckBox;
class DBEdit;
} // namespace db

class TVCambio : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVCambio(QWidget *parent = nullptr);

    TEditNum *EditEntrega;
    QLabel *LabelCambio;

    // Shows the dialog modally for a ticket of `total` in `moneda`; `pago` is the payment method
    // shown on the display ("Entrega" when empty). Accepted with the bar still in `moneda`:
    // true, with the tendered amount and the change; otherwise false and both 0.
    bool OfrecerCambio(TMoneda moneda, const QString &pago, double total, double &cambio,
                       double &entregado);
    // The tendered amount typed: the change shown, OK enabled while it covers the total.
    void EntregaCambiada();
    // Escape: the display shows the total with no change; nothing is returned.
    void reject() override;

private:
    TMoneda Moneda() const;
    double Total() const;
    TMoneda moneda_ = moEuros;
    double total_ = 0, totalOtra_ = 0;
    QString pago_;
};

class TEdMos : public TVEditorFAPM {
    Q_OBJECT
public:
    // Throws what opening the ticket table throws.
    explicit TEdMos(QWidget *propietario = nullptr);
    ~TEdMos() override;

    db::DataSource *Fuente;
    QLineEdit *EditNUMERO;
    db::DBEdit *EditFECHA, *EditAGENTE, *EditDESCUENTO;
    TRBase *RBase1;
    QComboBox *EditFORMAPAGO;
    QButtonGroup *EditTARIFA;
    std::array<QRadioButton *, 3> Tarifas;
    db::DBCheckBox *CheckEXENTO, *CheckIVAINCL, *EditFRADO;
    std::array<QLabel *, 3> LabelBI, LabelPI, LabelIVA;
    QLabel *LabelTotal;
    QSpinBox *EditCopias;
    QCheckBox *CheckCambio; // "Ofrecer cam&bio"
    QPushButton *BtnEspecial; // "Es&pecial TPV"

    // Mode 1 new, 0 modify (the browse's record), 2 pasted (Tabla already appended, its lines in
    // the grid), with events suspended. Does not show the editor.
    void Preparar(int modo);
    // Shows the editor; with "Facilitar tiques seguidos" a new ticket stored (Aceptar or F8) is
    // followed at once by the next new one in the open till, until one is closed otherwise.
    bool Editar(bool nuevo, bool modal) override;
    void Sincronizar(db::Table &tabla) override;

    void Calcula() override;
    void LineaNormal(int row) override;
    int Tarifa() const override;
    bool MostrarEnVisor() const override { return true; }
    void ActivaEventos() override;
    void DesactivaEventos() override;
    void SeleccionarCelda(int col, int row, int anterior) override;
    QString LeerImpresora() override;
    void AsignarImpresora(const QString &impresora) override;

    const TCalculoTotales &Totales() const { return calculo_; }

    // The number edit left: NUMERO := the series + the typed number; the number of a stored
    // ticket switches the editor to that ticket.
    void EditNUMEROExit();
    // The checks and the store (one group); true when stored.
    bool Almacenar();
    // The change dialog on the stored ticket's total; false when there is nothing to give.
    bool PedirCambio(double &entregado, double &cambio);
    void BtnImprimirClick();
    void BarraDeEstado1CambiaMoneda();
    void EditCopiasChange();

    // The change dialog the editor opens (for tests: set before it is shown).
    std::function<bool(TMoneda, const QString &, double, double &, double &)> DialogoCambio;

    inline static const QString TextoConservarVenta = QStringLiteral(
        "¿Desea conservar las existencias salientes de esta venta, es decir, <B>no</B> reponer lo "
        "vendido de forma que las existencias no se modifiquen?");

protected:
    void BtnAceptarClick() override;
    void BtnBorrarClick() override;
    void BtnCancelarClick() override;
    void FormClose() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Construir();
    void FormShow();
    void RecuperaContenido();
    void CargarTique();
    void CopiarFiltroSerie();
    QString Serie() const;
    void MostrarFormato();
    bool Bloqueado() const { return suspendidos_ > 0; }
    void TrasAlmacenar(bool insertando);
    // "Facilitar tiques seguidos" on a till opened (modally, shown) for a new ticket.
    bool TiquesSeguidos() const;
    // The next new ticket in the open till after one stored (a failure closes it with mrOk).
    void SiguienteTique();
    // The browse moved to the last ticket stored, when that was left for later (nothing else).
    void SeguirNavegador();
    // Closes the tables the stores keep open while the till is up. Never throws.
    void CerrarTablasGuardado();

    TCalculoTotales calculo_;
    int modo_ = 0;
    bool abiertoNuevo_ = false; // the till was opened on a new ticket
    // The header's boxes held from a ticket's store to the next ticket's set-up (Preparar lets
    // go of them), so that they show the next ticket once.
    std::unique_ptr<db::ControlsDisabled> retenidos_;
    // With tickets following one another, the browse goes to the last one stored once the till
    // has been left alone a moment (or when it hides), not between one ticket and the next.
    bool diferirNavegador_ = false;
    quint32 registroNavegador_ = 0; // the ticket it goes to (0: none pending)
    QTimer *seguirNavegador_ = nullptr;
    int suspendidos_ = 0;
    // The lines table and the stock tables stay open from one stored ticket to the next while the
    // till is up (the first store opens them, hiding the till closes them): a queue at the till
    // is not a table opened and its index read again per ticket.
    db::Table lineasGuardado_;
    std::unique_ptr<TArticulosAbiertos> articulosGuardado_;
};
