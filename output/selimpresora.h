// Unit SelImpresora: the station's printer for listings, chosen in TVSelImpresora and applied by
// every listing and by the preview window.
//
// The choice is four values of the program settings (core/estado.h): NombreImpresora,
// ImpresoraBandeja (1 to 12, the paper source), ImpresoraCalidad (0 "&Alta" to 3 "Bo&rrador") and
// ImpresoraColor (0 monochrome, 1 colour), read at start-up and written back with the settings
// when the program ends. The dialog changes no printer: the listings take the values when they
// print.
#pragma once

#include "core/dialogo1.h"
#include "platform/report/print.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QButtonGroup;

// The station's choice as a report's print settings: the queue, colour, quality (the item chosen
// in the dialog: 0 high, 1 medium, 2 low, 3 draft) and paper source. Pages and title are kept.
void AplicarImpresoraListados(report::PrintSettings &ajustes);

class TVSelImpresora : public TVDialogo1 {
    Q_OBJECT
public:
    explicit TVSelImpresora(QWidget *parent = nullptr);

    // Shows the dialog modally, filled from the station's choice (a stored printer no longer
    // installed shows the current one: the system's default); on OK stores the four values and
    // returns true; Cancel changes nothing.
    static bool Seleccionar(QWidget *parent = nullptr);

    // Fills the controls from the station's choice, and stores them into it.
    void Cargar();
    void Guardar() const;

    QLabel *Label1;
    QComboBox *Impresora;
    QComboBox *Bandeja;
    QButtonGroup *Calidad;
    QButtonGroup *Color;

    static const QStringList Origenes; // "Bandeja superior" ... "Cassette"
};

// Makes "Seleccionar impresora..." of the main menu open the dialog.
void RegistrarSeleccionarImpresora();
