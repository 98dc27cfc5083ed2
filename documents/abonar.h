// Unit Abonar: TVAbono ("Abonar una factura"), the window of the credit notes.
//
// The user names the invoice to credit ("Factura original": its series and number, with a lookup
// on the invoices browse) and the series of the credit note ("Factura rectificativa": the company
// option "Serie rectificativa", default "R"; "nueva..." in its list asks for a new one with
// TVNueSer), the copies and whether a comment line names the credited invoice ("Sin cabeceras").
// "Ac&eptar" writes the credit note, says its number and keeps the window with the number cleared
// (Aceptar waits for another); "&Imprimir" writes it, says its number, prints it on the invoice
// printer and closes. An invoice already credited is refused, naming the credit note that credits
// it. "C&onfig." configures the invoice printer, as in the conversions
// (documents/controlesimpresion.h). The writing is AbonarFactura (documents/abono.h); this window
// asks the questions before it: the same series for both, and leaving an unpaid original paid.
//
// The main menu's "Abono1" opens the window (made once and kept); the invoices browse's
// "Abonar..." and a row dropped on its button 3 open it on that invoice (AbonarDocumento).
// GUI thread only.
#pragma once

#include "core/dialogo1.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class TBitBtnMenu;
class TRBase;

class TVAbono : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVAbono(QWidget *parent = nullptr);

    QComboBox *ComboSerie; // "&Serie:" of the invoice
    QLineEdit *Edit1; // "&Número:" without the series
    TRBase *RBase1;
    QComboBox *ComboRectificativa; // "Se&rie:" of the credit note
    QSpinBox *EditNum1; // "&Copias:"
    QCheckBox *CheckBox1; // "&Usar cabeceras como separadores"
    QPushButton *BtnImprimir;
    TBitBtnMenu *BtnConfig;
    QMenu *MenuConfig, *MenuImpresora;

    // The whole credit note from the window's choices; with `imprimir` printed after. Returns
    // false only when the user declined to go on with the same series (the window stays open).
    bool Abonar(bool imprimir);

    // The window on this invoice (NUMERO) at its next show.
    void Precargar(const QString &numero);

    // The rectifying series list dropped down: the invoice series and "nueva...", the current
    // text kept selected.
    void DesplegarRectificativa();
    // The list closed: "nueva..." asks for a series (the new one on OK, the previous otherwise);
    // the result is the combo's only item.
    void CerrarRectificativa();

    static inline const QString TextoNueva = QStringLiteral("nueva...");

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Refrescar();
    QString anterior_; // the rectifying series before the list dropped down
    QString precarga_;
};

// "Abonar..." on an invoice of the browse: the kept window on that invoice, shown modally through
// the main menu's item (recorded as the last option).
void AbonarDocumento(const QString &numero);

// The main menu's "Abono1" and the invoices browse's "Abonar...".
void RegistrarAbonos();
