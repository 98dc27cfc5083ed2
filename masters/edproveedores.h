// Unit EdPro: TEdPro, "Edición de Proveedores", the record editor of the suppliers window.
//
// Inserts, modifies, views and deletes rows of PROVEEDO.DBF in the company folder. It shares the
// customer editor's code, tax identifier, fiscal twins and contact buttons (masters/edmaestro.h)
// and keeps what expense invoices and orders copy from a supplier: the expense heading most used
// with it (one of the company's ten, stored as its index 0..9), the withholding it applies, whether
// it invoices without VAT, and its payment terms. Suppliers have no bank data.
#pragma once

#include "masters/edmaestro.h"

class QComboBox;
class QTabWidget;
class QToolButton;
class TDBEditNum;

class TEdPro : public TEdTercero {
    Q_OBJECT
public:
    // Made once by the suppliers window (propietario, may be null in tests), on PROVEEDO.DBF by
    // CODIGO in DirDatos. Throws what opening the table throws.
    explicit TEdPro(QWidget *propietario);

    db::DBEdit *EditFAX, *EditMOVIL, *EditCONTACTO;
    // The ten headings (not bound) and the hidden edit bound to EPIGRAFE.
    QComboBox *EditEPIGRAFE;
    db::DBEdit *EditEPIReal;
    TDBEditNum *EditRETENCION;
    db::DBCheckBox *EditEXENTO;
    TDBComboLista *EditFORMAPAGO;
    db::DBEdit *EditDIASPAGO;

protected:
    // A new supplier invoices with VAT.
    void ValoresIniciales() override;
    // The payment terms and the headings of the company, the heading of the record selected, the
    // caption with the VAT's name, the first page in front, the code (or Borrar) focused.
    void AlMostrar() override;
    // The required fields; then the base's Aceptar.
    void BtnAceptarClick() override;

private:
    void EditEPIRealChange();
    void EditEPIGRAFEChange(int indice);
};
