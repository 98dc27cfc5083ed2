// The printing controls the document dialogs share beside their Aceptar: "Co&pias:", "&Imprimir"
// and "C&onfig." (a click: the format editor; its menu: "Formato..." and "Impresora" with the
// installed printers) on a document printer, with the hints "Imprimir con \"F\"" and
// "Configurar \"F\"" naming the printer's format file, refreshed when that printer's format
// changes (TAplicacion::formatoCambiado). Used by the conversions and the credit notes. GUI thread.
#pragma once

#include "core/basico.h"

#include <QString>

#include <functional>

class QDialog;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QSpinBox;
class TBitBtnMenu;
class TImpresorFAP;

struct TControlesImpresion {
    QSpinBox *Copias; // preset with the printer's NumCopias
    QPushButton *Imprimir;
    TBitBtnMenu *Config;
    QMenu *Menu, *Impresora;
};

// Puts the controls into `botones` after its first widget. `impresor` and `tipo` give the printer
// in use and its kind now (either may change with the dialog's choices); `imprimir` runs the
// dialog's work with printing and says whether the dialog then closes (accepted). Failures of the
// buttons are shown (MostrarFallo).
TControlesImpresion PonerImpresion(QDialog *v, QHBoxLayout *botones,
                                   const std::function<TImpresorFAP *()> &impresor,
                                   const std::function<int()> &tipo,
                                   const std::function<bool()> &imprimir);

// The two hints for the printer (none: "Imprimir con" and "Configurar").
void FormatoImpresion(TImpresorFAP *p, QPushButton *imprimir, QPushButton *config);

// The currency of a stored document of the kind (0..5) by its NUMERO, for its print; euros when
// it is not found.
TMoneda MonedaDocumento(int tipo, const QString &numero);
