// Unit ListRec: TVListRec, "Impresión de recibos", the collections desk.
//
// The user gathers receipts to collect, from the pending instalments of income invoices ("Ver
// los de un cliente", "Ver los vencidos") or typed by hand ("Nuevos"), then writes a bank
// remittance file ("A disc&o..."), lists them ("&Listar") or undoes the payment marks of the
// selected rows ("Des&hacer"). The work is window-free (treasury/recibos.h); this window only
// shows it. Each grid row keeps, in hidden columns, its EnlacePlazo, its due date in full and the
// tax id of a typed receipt, so a row and its instalment never part.
//
// Made once by the main menu's "Impresión de &recibos..." and shown modally each time; the grids
// keep their rows until the frame empties them (Vaciar) at a company or activity change.
#pragma once

#include "core/dialogo0.h"
#include "output/etiquetas/formatoetiquetas.h"
#include "treasury/remesa.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class THintStringGrid;
class TEditNum;
class TRBase;
class TRFecha;

class TVListRec : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVListRec(QWidget *parent = nullptr);

    // ---- Page "Plazos existentes" ----
    QTabWidget *PageControl1;
    QLineEdit *EditCliente;
    TRBase *RCliente;
    QPushButton *BtnBuscarCliente; // "&Buscar"
    QLineEdit *EditFecha;
    TRFecha *RFecha;
    QPushButton *BtnBuscarFecha; // "B&uscar"
    THintStringGrid *Disponibles;
    QPushButton *BitBtn3; // "&Añadir"
    QPushButton *BitBtn4; // "&Marcar todos"
    THintStringGrid *RecibosSeleccionados;
    QPushButton *BitBtn5; // "&Eliminar"
    QPushButton *BitBtn6; // "Marcar &todos"
    QPushButton *BtnListar; // "&Listar"
    QPushButton *BitBtn7; // "&Imprimir"
    QPushButton *BtnADisco; // "A disc&o..."
    QPushButton *BtnDeshacer; // "Des&hacer"
    QPushButton *BitBtn9; // "Co&nfigurar"
    QCheckBox *CheckResaltar; // "Líneas resaltadas"
    QCheckBox *CheckIgnorar; // "I&gnorar sin IBAN/BIC"
    // ---- Page "Nuevos" ----
    QLineEdit *EditVencimiento;
    QLineEdit *EditNuevoCliente;
    QLineEdit *EditConcepto;
    TEditNum *EditImporte;
    QPushButton *BitBtn13; // "&Añadir"

    // The rows of a grid as receipts (empty for an empty grid).
    QList<ReciboRemesa> Recibos(const THintStringGrid &rejilla) const;
    // Appends a row to a grid (its first empty row when it has no rows yet).
    void AgregarFila(THintStringGrid &rejilla, const ReciboRemesa &recibo);
    void AgregarFilas(THintStringGrid &rejilla, const QList<ReciboRemesa> &recibos);

    void VerVencidos();
    void VerDeCliente();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn13Click();
    void ADisco();
    void Deshacer();
    void Listar();
    // "&Imprimir": the selected receipts on the receipt format; their invoice instalments are
    // marked paid once every copy was taken by the printer.
    void BitBtn7Click();
    // "Co&nfigurar": the format editor on the receipt format.
    void BitBtn9Click();
    // The buttons' hints name the format's file.
    void ActualizarSugerencias();
    // Stores the format choice in formatos.ini and frees the report: before another company is
    // opened.
    Q_INVOKABLE void ReiniciarFormato();
    // Empties both grids and disables the action buttons.
    Q_INVOKABLE void Vaciar();

    // The receipt format ("Recibo").
    TFormatoEtiquetas Formato;

    // Makes the remittance dialog's run: the dialog shown (replaceable in tests).
    std::function<bool(class TVAEB &dialogo)> MostrarDialogoRemesa;

protected:
    void AlMostrar() override;
    void done(int resultado) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void Buscar(bool vencidos);
    void ActualizarBotones();
    void ActualizarNuevo();
    bool PlazoYaSeleccionado(const QStringList &fila) const;
    static bool Vacia(const THintStringGrid &rejilla);
    bool cargando_ = false;
};

// Registers "ListRec1" with the main menu.
void RegistrarRecibos();
