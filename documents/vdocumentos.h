// Units Ingresos, Albaranes and Presupuestos: TVIngresos ("Ingresos"), TVAlbaranes ("Albaranes")
// and TVPresupuestos ("Presupuestos"), the browse windows of income invoices, delivery notes and
// quotes.
//
// Each is a document browse (TVFicherosDoc, documents/ficherosdoc.h) over the activity's header
// table of its kind, found by number (with the series) and by customer ("Cliente", NOMBREF).
// Each drives its own sales-document editor (TEdIng, TEdAlb, TEdPre; documents/edfap.h), made once
// with the window as its owner. The three share TVDocumentos and differ only by their kind.
//
// Grid menu, by tag (tag 0: only with records; 10: only on a row not yet invoiced; 1: always):
//   invoices:              "Listado...", "Imprimir duplicado", "Abonar...", "Estadística...",
//                          then "Guardar como PDF...", "Configurar...";
//   delivery notes, quotes: "Conmutar facturado", "Listado...", "Imprimir duplicado",
//                          "Facturar..." (10), then "Guardar como PDF...", "Configurar...".
// "Enviar por correo-e" (after "Imprimir duplicado") and the main toolbar's button 2 are offered
// only while the e-mail module is present (RutaDorizev). Listings, reprints, PDF, formats, credit notes, statistics and conversions belong
// to other units, reached through TServiciosDocumentos: until a unit installs its service, its
// items and main-toolbar buttons stay visible and disabled, and drags onto them are refused.
// Button 3 is the main window's item of the kind ("Abono1", "ConAlb1", "ConPre1"), offered while
// that item is enabled.
//
// "Conmutar facturado" switches the mark of a delivery note with its stock, or of a quote alone
// (documents/facturado.h). Copy, paste and the search inside the lines are TVFicherosDoc's.
// GUI thread only.
#pragma once

#include "documents/ficherosdoc.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TEdFAP;

// What the document windows offer from units built on them. Each member is optional: an empty one
// leaves its commands disabled. `tipo` is the document kind (0 invoices, 1 delivery notes, 2
// quotes, 4 expenses: documents/gastos.h, 5 orders: documents/pedidos.h); `numero` a stored
// document's NUMERO (series and number).
struct TServiciosDocumentos {
    // "Listado..." and button 0: the documents listing dialog on the kind, for one customer when
    // `cliente` is not empty (a row dropped on the button).
    std::function<void(int tipo, const QString &cliente)> Listado;
    // "Imprimir duplicado" and button 1: the document printed once with the stamp "Duplicado",
    // in its currency (`euros`).
    std::function<void(int tipo, const QString &numero, bool euros)> ImprimirDuplicado;
    // "Enviar por correo-e" and button 2: the document e-mailed (send mode 1), stamp "Original".
    std::function<void(int tipo, const QString &numero, bool euros)> EnviarCorreo;
    // "Guardar como PDF...": the document saved as a PDF file.
    std::function<void(int tipo, const QString &numero)> GuardarPDF;
    // Whether the kind's e-mail format lays out pages ("Guardar como PDF..." needs one).
    std::function<bool(int tipo)> FormatoPaginado;
    // "Configurar..." and button 5: the kind's format configuration.
    std::function<void(int tipo)> Configurar;
    // While a window is active, the printer menu of its button 5 and the format file named in
    // the hints of buttons 1 and 5.
    std::function<QMenu *(int tipo)> MenuImpresora;
    std::function<QString(int tipo)> NombreFormato;
    // Invoices: "Abonar..." on the invoice. Invoices and expenses (4): "Estadística..." with
    // button 4, on the kind.
    std::function<void(const QString &numero)> Abonar;
    std::function<void(int tipo)> Estadistica;
    // Delivery notes, quotes and orders: "Facturar..." on the document (not yet invoiced), and a
    // row dropped on button 3; the conversions install it.
    std::function<void(int tipo, const QString &numero)> Facturar;
};
// Installs the services (replacing all of them); returns the previous ones.
TServiciosDocumentos FijarServiciosDocumentos(TServiciosDocumentos servicios);
const TServiciosDocumentos &ServiciosDocumentos();

class TVDocumentos : public TVFicherosDoc {
    Q_OBJECT
public:
    // Steps of the browse constructor for the kind (0, 1 or 2): table, search bands, series,
    // opening, grid menu, editor. Throws EFinPrograma as AbrirTabla does.
    TVDocumentos(QWidget *propietario, int tipo);

    TEdFAP *EdFAP; // the window's editor, owned by it

    // The grid menu's own items; Enviar1 only with the e-mail module, ConmutarFacturado1 and
    // Facturar1 only in delivery notes and quotes, Abonar1 and Estadistica1 only in invoices.
    QAction *ConmutarFacturado1 = nullptr, *Listado1 = nullptr, *Duplicado1 = nullptr,
            *Enviar1 = nullptr, *Abonar1 = nullptr, *Estadistica1 = nullptr, *Facturar1 = nullptr,
            *PDF1 = nullptr, *Configurar1 = nullptr;

    // The base's enabling by tag, then the commands whose service is missing disabled, and
    // "Guardar como PDF..." only while the kind's e-mail format lays out pages.
    void MenuPopup() override;
    // The main-toolbar buttons this window offers now (bit i: button i).
    quint8 BotonesDisponibles() const;
    void Activada() override;
    void Desactivada() override;
    // 0 listing, 1 duplicate, 2 e-mail, 3 the kind's main item, 4 statistics (invoices), 5 configuration.
    void BotonPrincipal(int indice) override;
    // A drag from this grid onto an offered button: not on 5, not on 4 for invoices; on 3,
    // delivery notes and quotes take only a row not yet invoiced.
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    // A row dropped on button 0 lists its customer's documents; on 3 it opens "Abonar..." or
    // "Facturar..." on it; on the others it acts as a click.
    void SoltarEnBoton(const QMimeData *datos, int indice) override;

    // "Conmutar facturado" on the current row (delivery notes and quotes; nothing on invoices).
    void ConmutarFacturado();

    // The main window's item button 3 clicks.
    QString OpcionConversion() const;
    // The hints of buttons 1 and 5 while the window is active: "Imprimir con \"F\"" and
    // "Configurar \"F\"" with the kind's format file F, or "Imprimir" and "Configurar".
    void MostrarFormato();

protected:
    void DefinirColumnas() override;
};

class TVIngresos : public TVDocumentos {
    Q_OBJECT
public:
    explicit TVIngresos(QWidget *propietario) : TVDocumentos(propietario, 0) {}
};

class TVAlbaranes : public TVDocumentos {
    Q_OBJECT
public:
    explicit TVAlbaranes(QWidget *propietario) : TVDocumentos(propietario, 1) {}
};

class TVPresupuestos : public TVDocumentos {
    Q_OBJECT
public:
    explicit TVPresupuestos(QWidget *propietario) : TVDocumentos(propietario, 2) {}
};

// The open windows; nullptr when closed.
TVIngresos *VentanaIngresos();
TVAlbaranes *VentanaAlbaranes();
TVPresupuestos *VentanaPresupuestos();

// Registers the three windows: the main menu's "Ingresos1", "Albaranes1" and "Presupuestos1",
// their classes by name, and the lookups of arIngresos, arAlbaranes and arPresupuestos.
void RegistrarDocumentos();
