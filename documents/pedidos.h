// Unit Pedidos: TVPedidos ("Pedidos"), the browse window of the activity's orders to suppliers.
//
// A document browse (TVFicherosDoc, documents/ficherosdoc.h) over PEDIDOS + activity digit,
// filtered by the current order series, found by number and by supplier ("Proveedor", NOMBREF).
// It drives its order editor TEdPed (documents/edpedidos.h), made once with the window as its
// owner; copy, paste and the search inside the lines and instalments are TVFicherosDoc's.
//
// Grid menu, by tag (0: only with records; 10: only on an order not yet invoiced; 1: always):
// "Conmutar facturado" (the mark with the stock of a received order, documents/facturado.h),
// "Listado...", "Imprimir", "Facturar..." (10), then "Guardar como PDF..." and "Configurar..." (1).
// Printing, PDF and the format go through the order printer (TImpresorD, output/impresor.h); the
// listing and the invoicing of orders through TServiciosDocumentos (documents/vdocumentos.h), whose
// units install them: until then their items and buttons stay visible and disabled, and drags
// onto them are refused. E-mail is not offered: the suite has no e-mail library yet.
//
// Main toolbar: 0 listing, 1 print, 3 the main menu's "Facturar p&edidos..." ("ConPed1", offered
// while that item is enabled), 5 the order format. While the window is active, button 5 carries
// the editor's "Formato..."/"Impresora" menu and the hints of 1 and 5 name the order format.
// GUI thread only.
#pragma once

#include "documents/ficherosdoc.h"

#include <QPointer>

class QAction;
class TEdPed;

class TVPedidos : public TVFicherosDoc {
    Q_OBJECT
public:
    // Throws EFinPrograma as AbrirTabla does.
    explicit TVPedidos(QWidget *propietario);

    TEdPed *EdPed; // the window's editor, owned by it
    // Enviar1 only while the e-mail module is present.
    QAction *ConmutarFacturado1 = nullptr, *Listado1 = nullptr, *Imprimir1 = nullptr,
            *Enviar1 = nullptr, *Facturar1 = nullptr, *PDF1 = nullptr, *Configurar1 = nullptr;

    // The base's enabling by tag, then the commands whose service is missing disabled, and
    // "Guardar como PDF..." only while the order's e-mail format lays out pages.
    void MenuPopup() override;
    // The main-toolbar buttons this window offers now (bit i: button i).
    quint8 BotonesDisponibles() const;
    void Activada() override;
    void Desactivada() override;
    // 0 listing, 1 print, 2 e-mail, 3 "Facturar p&edidos...", 5 the order format.
    void BotonPrincipal(int indice) override;
    // A drag from this grid: on 3 only an order not yet invoiced, on 5 never; others as the
    // base, on offered buttons only.
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    // A row dropped on button 0 lists its supplier's orders; on 3 it opens "Facturar..." on it;
    // on the others it acts as a click.
    void SoltarEnBoton(const QMimeData *datos, int indice) override;

    // "Imprimir": the current order printed once in its currency; with `correo` (send mode 1,
    // "Enviar por correo-e") e-mailed instead.
    void Imprimir(bool correo = false);
    // "Facturar...": the order-invoicing dialog on the current order (not yet invoiced).
    void Facturar();
    // The hints of buttons 1 and 5 name the order format.
    void MostrarFormato();

protected:
    void DefinirColumnas() override;
};

// The open window; nullptr when closed.
TVPedidos *VentanaPedidos();

// Registers the window: the main menu's "Pedidos1", its class by name and the lookups of
// arPedidos.
void RegistrarPedidos();
