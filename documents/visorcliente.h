// Unit VisorCliente: the customer pole display of the till, a two-line character display on a
// serial or parallel port showing what is rung up, the total and the change.
//
// The one instance, Visor(), takes its port, its format ("2 x 20" or "2 x 40") and whether it is
// in use from the workstation options (OpcionesDM.Visor, core/opcionesdm.h); callers test
// Usar() before every call. Every call opens the port, writes and closes it (core/puertos.h);
// text reaches the display in the OEM code page (CP850). A failure is shown as
// "Error al escribir en el visor de cliente." with the port's reason, and the caller goes on.
#pragma once

#include <QString>

class TVisor {
public:
    // Whether the workstation uses a display (option "Usar visor").
    bool Usar() const;
    // Characters of the whole display: 40 for the format exactly "2 x 20", else 80.
    int Ancho() const;

    // Clears the display (a form feed) and shows the text; the two together are cut to 255
    // characters.
    void Mostrar(const QString &texto) const;
    // Two lines of Ancho() / 2 characters, each its left text and its right text right-aligned;
    // a left text too long is cut so that one blank stays between the two.
    void MostrarLineas(const QString &izquierda1, const QString &derecha1,
                       const QString &izquierda2, const QString &derecha2) const;
    // An article line: its description and the amount of the line, VAT included, at the right
    // end of the second line ("  x" and the quantity before it when the quantity is not 1 or −1).
    // An amount of 0 sends nothing.
    void MostrarArticulo(const QString &descripcion, bool ivaIncluido, bool euros, double iva,
                         double descuento, double precio, double cantidad) const;
};

TVisor &Visor();
