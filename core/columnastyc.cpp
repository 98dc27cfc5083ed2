#include "core/columnastyc.h"

#include "core/estado.h"
#include "core/hintstringgrid.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr int kColumnasBasicas = 7;
constexpr int kPrimeraAnadida = 3; // added columns stand before the quantity
constexpr int kDescripcion = 2;

void InsertarColumnaTYC(THintStringGrid &rejilla, const QString &titulo, int ancho, quint8 tipo)
{
    rejilla.InsertarColumna(kPrimeraAnadida);
    rejilla.setCells(kPrimeraAnadida, 0, titulo);
    rejilla.setColWidths(kPrimeraAnadida, ancho);
    rejilla.setColWidths(kDescripcion, rejilla.ColWidths(kDescripcion) - ancho - 1);
    rejilla.setTipoColumna(kPrimeraAnadida, tipo);
}

} // namespace

void ColumnasTYC(quint8 &estado, THintStringGrid &rejilla, bool compra)
{
    const quint8 nuevo =
        quint8((UsarTallas ? 1 : 0) | (UsarColores ? 2 : 0) | (UsarTrazabilidad ? 4 : 0));
    if (nuevo == estado)
        return;
    estado = nuevo;

    while (rejilla.ColCount() > kColumnasBasicas) {
        rejilla.setColWidths(kDescripcion, rejilla.ColWidths(kDescripcion) +
                                               rejilla.ColWidths(kPrimeraAnadida) + 1);
        rejilla.BorrarColumna(kPrimeraAnadida);
    }

    int anadidas = 0;
    if (UsarTrazabilidad) {
        InsertarColumnaTYC(
            rejilla, compra ? QStringLiteral("       Caducidad") : QStringLiteral("Caducidad"), 80,
            compra ? 0 : 26);
        InsertarColumnaTYC(rejilla, QStringLiteral("Lote"), 80, compra ? 0 : 25);
        anadidas = 2;
        ColTallaLote = 3;
        ColColorCaducidad = 4;
    } else {
        ColColorCaducidad = -1;
        if (UsarColores) {
            InsertarColumnaTYC(rejilla, QStringLiteral("Color"), 80, 22);
            ++anadidas;
            ColColorCaducidad = 3;
        }
        ColTallaLote = -1;
        if (UsarTallas) {
            InsertarColumnaTYC(rejilla, QStringLiteral("Talla"), 54, 21);
            ++anadidas;
            ColTallaLote = 3;
            if (UsarColores)
                ColColorCaducidad = 4;
        }
    }
    ColCantidad = anadidas + 3;
    ColPrecio = anadidas + 4;
    ColDescuento = anadidas + 5;
    ColIVA = anadidas + 6;
}

void LlenarDesglose(QComboBox &combo, QLabel &etiqueta)
{
    combo.setVisible(UsarTallasOColores);
    etiqueta.setVisible(UsarTallasOColores);
    if (!UsarTallasOColores)
        return;
    QStringList opciones{QStringLiteral("No")};
    if (UsarTallas)
        opciones << QStringLiteral("Tallas");
    if (UsarColores)
        opciones << QStringLiteral("Colores");
    if (UsarTallas && UsarColores)
        opciones << QStringLiteral("Tallas y colores");
    QStringList actuales;
    for (int i = 0; i < combo.count(); ++i)
        actuales << combo.itemText(i);
    if (actuales != opciones) {
        combo.clear();
        combo.addItems(opciones);
    }
    const bool tallas = OpcionesDM.DesglosarTallas;
    const bool colores = OpcionesDM.DesglosarColores;
    int indice = 0;
    if (UsarTallas && UsarColores)
        indice = (tallas ? 1 : 0) + (colores ? 2 : 0);
    else if (UsarTallas)
        indice = tallas ? 1 : 0;
    else
        indice = colores ? 1 : 0;
    combo.setCurrentIndex(indice);
}

bool LeerDesglose(const QComboBox &combo)
{
    const int indice = combo.currentIndex() < 0 ? 0 : combo.currentIndex();
    if (UsarTallas) {
        OpcionesDM.DesglosarTallas = (indice & 1) != 0;
        if (UsarColores)
            OpcionesDM.DesglosarColores = (indice & 2) != 0;
    } else if (UsarColores) {
        OpcionesDM.DesglosarColores = (indice & 1) != 0;
    }
    DesglosePorTallas = OpcionesDM.DesglosarTallas && UsarTallas;
    DesglosePorColores = OpcionesDM.DesglosarColores && UsarColores;
    HayDesglose = DesglosePorTallas || DesglosePorColores;
    return HayDesglose;
}
