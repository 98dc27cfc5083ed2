// Unit ModPre: the automatic price change: the purchase price and the three sale tariffs of the
// articles of all suppliers or one and all families or one, raised or lowered by a percentage.
//
// The same selection (listings/selarticulos.h: the supplier's or the family's articles in any
// spelling, a supplier's articles of one family compared folded) and the same rule (NuevoPrecio)
// serve the simulation (TLModPre, a listing of the prices the change would give) and the fixing
// (FijarPrecios), so the simulation shows exactly what fixing writes.
//
// Fixing writes every selected article in one group of writes: all the new prices or none, also
// after a failure, a wait the user cancelled or a killed process, so a second run never raises a
// price twice. The articles are taken in code order, as every writer of articles takes them, so a
// workstation storing a document waits for the group to end, never for ever. The dialog is
// TVModPre, from the main menu's "&Modificación automática de precios...". GUI thread only.
#pragma once

#include "listings/dialogolistado.h"
#include "listings/radioconedicion.h"
#include "listings/listadofilas.h"
#include "listings/selarticulos.h"

#include <array>

class QComboBox;
class QRadioButton;
class TEditBase;
class TEditNum;
class TRBase;

// The price rule. new = old × (1 + porcentaje / 100) (old itself for 0 %); when it equals old the
// price does not change (false). Otherwise it is rounded, half away from zero, to the decimals
// written in the old price's shortest text (at least 2): 12,5 + 10 % gives 13,75, 1,2345 + 10 %
// gives 1,358 (1,3580), −100 % gives 0, and 0 never changes.
bool NuevoPrecio(double anterior, double porcentaje, double &nuevo);

// What a change asks for.
struct TCambioPrecios {
    double Porcentaje = 0;
    bool TodosProveedores = true, TodasFamilias = true;
    QString NombreProveedor; // the supplier's NOMBRE
    QString NombreFamilia; // the first 14 characters of the family text
    // COMPRA, VENTA1, VENTA2, VENTA3 changed.
    std::array<bool, 4> Cambiar{};

    // The articles it takes: by code, by family, or by supplier (with the family too).
    TSeleccionArticulos Seleccion() const;
    // Whether it can run: a percentage other than 0, a tariff ticked, and the chosen supplier or
    // family not blank.
    bool Completo() const;
};

// The fields of the four tariffs in ARTICULO.
inline const std::array<const char *, 4> CamposTarifa = {"COMPRA", "VENTA1", "VENTA2", "VENTA3"};

// Writes the new prices of the selected articles of ARTICULO in DirDatos, all in one group, each
// record posted (also when none of its prices changes). Returns the number of articles selected
// (0: nothing written). Throws db::EngineError (RecordLocked when a wait was cancelled) with the
// group rolled back.
int FijarPrecios(const TCambioPrecios &cambio);

// The simulation: "Modificación de precios (simulacro)", one row per selected article, its code,
// its description shortened to its column and, for each ticked tariff, the new price or a blank
// when it does not change. The unticked tariffs have no column; the ticked ones close up to the
// left.
class TLModPre : public TListadoFilas {
public:
    TLModPre();

    TCambioPrecios Cambio;

    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    TQRLabel *TCodigo, *TConcepto;
    std::array<TQRLabel *, 4> TCol{};
    TQRLabel *Codigo, *Concepto;
    std::array<TQRLabel *, 4> Col{};

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;

private:
    void Columnas();
    int ColumnasHTML() const;

    db::Table *tabla_ = nullptr;
    std::unique_ptr<TSelArticulos> seleccion_;
    bool primera_ = true;
};

class TVModPre : public TVDialogoListado {
    Q_OBJECT
public:
    explicit TVModPre(QWidget *parent = nullptr);
    std::unique_ptr<TListado> CrearListado() override;

    TEditNum *EditNum1; // "Po&rcentaje", may be negative
    QRadioButton *RadioTodosP, *RadioUnProveedor;
    TEditBase *EditProveedor;
    TRBase *RBase1;
    QRadioButton *RadioTodasF, *RadioUnaFamilia;
    QComboBox *EditFamilia;
    std::array<QCheckBox *, 4> CheckBox{}; // "Tarifa de &compra", "Tarifa &1", "&2", "&3"
    QPushButton *BtnFijar; // "&Fijar los cambios"

    // The change the controls describe.
    TCambioPrecios Cambio() const;
    // The output buttons and BtnFijar follow Completo.
    void ValidaModPre();
    // Asks; on Yes writes the prices ("No hay artículos con esas características." when none is
    // selected) and refreshes the articles browse; the dialog closes after either answer.
    void Fijar();

    static QString Pregunta();

protected:
    bool Completo() const override;
    void AlMostrar() override;

private:
    TRadiosConEdicion radios_{[this] { ValidaModPre(); }};
};

// Registers "ModPre1" with the main menu.
void RegistrarModPre();
