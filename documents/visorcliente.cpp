#include "documents/visorcliente.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/puertos.h"
#include "platform/text/codepage.h"

#include <algorithm>

bool TVisor::Usar() const { return OpcionesDM.Visor.Usar; }

int TVisor::Ancho() const { return OpcionesDM.Visor.Formato == QLatin1String("2 x 20") ? 40 : 80; }

void TVisor::Mostrar(const QString &texto) const
{
    const QString todo = (QChar(12) + texto).left(255);
    try {
        TPuertoAbierto abierto(OpcionesDM.Visor.Puerto, QStringLiteral("Visor de cliente"), false);
        EscribirPuerto(text::fromUnicode(todo, text::CodePage::Cp850));
    } catch (const EQuantoria &e) {
        MostrarError(QStringLiteral("Error al escribir en el visor de cliente.\r\r") + e.mensaje());
    }
}

void TVisor::MostrarLineas(const QString &izquierda1, const QString &derecha1,
                           const QString &izquierda2, const QString &derecha2) const
{
    const int n = Ancho() / 2;
    auto linea = [n](QString izquierda, const QString &derecha) {
        if (izquierda.size() + derecha.size() >= n)
            izquierda = izquierda.left(std::max(0, int(n - derecha.size() - 1)));
        return izquierda +
               QString(std::max(0, int(n - izquierda.size() - derecha.size())), QLatin1Char(' ')) +
               derecha;
    };
    Mostrar(linea(izquierda1, derecha1) + linea(izquierda2, derecha2));
}

void TVisor::MostrarArticulo(const QString &descripcion, bool ivaIncluido, bool euros, double iva,
                             double descuento, double precio, double cantidad) const
{
    const TMoneda moneda = euros ? moEuros : moPesetas;
    const double neto = RedondearImporte(moneda, precio * cantidad * (1 - descuento / 100));
    const double g = iva / 100 + 1;
    const double importe = ivaIncluido
                               ? RedondearImporte(moneda, g * RedondearImporte(moneda, neto / g))
                               : RedondearImporte(moneda, g * neto);
    if (ImportesIguales(importe, 0))
        return;
    QString texto = QStringLiteral("  ") + FormatoNumero(moneda, importe);
    if (!ImportesIguales(cantidad, 1) && !ImportesIguales(cantidad, -1))
        texto = QStringLiteral("  x") + FormatoCantidad(cantidad) + texto;
    const int resto = std::max(0, int(Ancho() - texto.size()));
    Mostrar(descripcion.left(resto).leftJustified(resto, QLatin1Char(' ')) + texto);
}

TVisor &Visor()
{
    static TVisor visor;
    return visor;
}
