// Unit EdGastos: TEdGas ("Edición de Gastos"), the editor of expenses: TVEditorGP (documents/
// editorgp.h) of kind 0 with the supplier's own invoice number ("Fra. de&l proveedor",
// NUMFACTURA) and the expense without contents ("Factura de gasto &sin contenido", SINCONT).
//
// Without contents the expense has no lines: its three bases, their VAT and surcharge percents
// and the withheld amount are typed into the header fields themselves (BASEi, IVAi, REi,
// RETENIDO) in place of the lines grid and the computed labels, and the totals come from them
// (CalcularSinContenido, documents/totales.h). Typed bases and the withheld amount keep at most
// their currency's decimals, so the total shown, the instalments and the stored header agree to
// the cent. Storing such an expense derives RETENCION from the withheld amount and deletes any
// lines it had, with their stock. GUI thread only.
#pragma once

#include "documents/editorgp.h"

#include <QList>

#include <array>

class TEdGas : public TVEditorGP {
    Q_OBJECT
public:
    explicit TEdGas(QWidget *propietario = nullptr);

    db::DBEdit *EditNUMFACTURA;
    db::DBCheckBox *CheckSINCON; // named "EditSINCON"
    std::array<db::DBEdit *, 3> EditBASEi, EditIVAi,
        EditREi; // EditBASE1..3, EditIVA1..3, EditRE1..3
    db::DBEdit *EditRETENIDO;

    // The layout follows the tick: the typed figures without contents, the lines and their
    // controls with them; then the totals of the layout shown.
    void EditSINCONClick();
    // The totals of the typed figures (only while the tick is on): each group's VAT and surcharge,
    // the total, and the instalments when the total changed.
    void CalculaSinCont() override;
    void Calcula() override;

private:
    void Distribuir();
    TEntradaSinContenido Tecleado() const;

    QList<QWidget *> conContenido_, sinContenido_;
};
