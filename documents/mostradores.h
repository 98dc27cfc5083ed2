// Unit Mostradores: TVMostradores ("Ventas en Mostrador"), the browse window of counter-sale
// tickets.
//
// A document browse (TFicheros, frame/tipofichero.h) over MOSTRAD + activity digit in DirDatos,
// filtered by the current series of counter sales (UsarSeries(3)), found by number and by date.
// It drives the till, TEdMos (documents/edmostrad.h), made once with the window as its owner.
//
// Grid menu (tag 0: only with records; 10: only on a ticket not yet invoiced; 1: always):
// "Conmutar facturado" (the mark alone: the ticket's stock stays moved either way), "Listado...",
// "Imprimir duplicado" (the ticket printer, stamp "Duplicado"), "Facturar..." (10), then
// "Configurar..." (the ticket format). "Facturar...", main-toolbar button 3 (while the main
// window's "ConVen1" is enabled) and a row dropped on it open the counter-sales invoicing window
// with the ticket preloaded (TServiciosDocumentos::Facturar, documents/vdocumentos.h); an
// invoiced ticket is refused. "Listado..." and button 0 go through TServiciosDocumentos::Listado:
// visible and disabled until the listings install it. Copiar puts the ticket and its lines on the
// clipboard; Pegar makes a new ticket of the current series from it and opens the till on it with
// its pasted lines. The search dialog also looks inside each ticket's lines. GUI thread only.
#pragma once

#include "frame/tipofichero.h"

#include <QPointer>

class QAction;
class TEdMos;

class TVMostradores : public TFicheros {
    Q_OBJECT
public:
    // Throws EFinPrograma as AbrirTabla does.
    explicit TVMostradores(QWidget *propietario);

    TEdMos *EdMos; // the window's till, owned by it
    QAction *ConmutarFacturado1 = nullptr, *Listado1 = nullptr, *Duplicado1 = nullptr,
            *Facturar1 = nullptr, *Configurar1 = nullptr;

    void MenuPopup() override;
    quint8 BotonesDisponibles() const;
    void Activada() override;
    void Desactivada() override;
    // 0 listing, 1 duplicate (not on an empty table), 3 "Facturar &ventas en mostrador...", 5 the
    // ticket format's configuration.
    void BotonPrincipal(int indice) override;
    // A row of this grid is taken on button 3 only while its ticket is not invoiced; never on 5.
    bool AceptaArrastre(const QMimeData *datos, int indice) override;
    void SoltarEnBoton(const QMimeData *datos, int indice) override;

    // "Conmutar facturado": the current ticket's mark switched (its lines and stock untouched).
    void ConmutarFacturado();
    // The current ticket printed once with the stamp "Duplicado", without tendered amount or
    // change; nothing on an empty table.
    void ImprimirDuplicado();
    // The counter-sales invoicing window with the current ticket, when it is not invoiced.
    void Facturar();
    void Copiar() override;
    void Pegar(bool abrirEditor) override;
    // The hints of buttons 1 and 5 name the ticket format while the window is active.
    void MostrarFormato();

protected:
    void DefinirColumnas() override;

private:
    QString NumeroActual();
};

// The open window; nullptr when closed.
TVMostradores *VentanaMostradores();

// Registers the window: the main menu's "Mostrador1", its class by name and the lookups of
// arMostradores.
void RegistrarMostradores();
