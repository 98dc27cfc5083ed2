// Unit EdCli: TEdCli, "Edición de Clientes", the record editor of the customers window.
//
// Inserts, modifies, views and deletes rows of CLIENTE.DBF in the company folder. Besides what
// every master editor does (masters/edmaestro.h: the zero-filled six-digit code and the switch to
// the customer a typed code belongs to, the tax identifier's check letter, the fiscal twins, the
// e-mail and web buttons), it keeps the commercial data documents copy: the agent, whose
// commission is copied whenever the agent is chosen or typed again (the lookup button picks from
// the agents window registered for arAgentes), the route and payment terms offered from the
// company's lists, and the bank account: a typed IBAN is checked (ValidarIBAN, "99" asking for
// the right check digits), the BIC taken from the bank directory and the bank's name shown; IBAN
// and BIC are stored both or neither.
#pragma once

#include "masters/edmaestro.h"

class QLabel;
class QTabWidget;
class QToolButton;
class TDBEditBase;
class TDBEditNum;
class TRBase;

class TEdCli : public TEdTercero {
    Q_OBJECT
public:
    // Made once by the customers window (propietario, may be null in tests), on CLIENTE.DBF by
    // CODIGO in DirDatos. Throws what opening the table throws.
    explicit TEdCli(QWidget *propietario);

    db::DBCheckBox *EditRECARGO, *EditRETIENE, *EditEXENTO;
    db::DBEdit *EditMOVIL, *EditFAX, *EditCONTACTO;
    TDBGrupoOpciones *EditTARIFA;
    TDBEditNum *EditDESCUENTO;
    TDBEditBase *EditAGENTE;
    TRBase *RBase1;
    QLabel *LabelAgente;
    TDBComboLista *EditRUTA;
    TDBEditNum *EditCOMISION;
    TDBComboLista *EditFORMAPAGO;
    db::DBEdit *EditDIASPAGO, *EditDOMICILIA, *EditCCC, *EditBIC;
    QLabel *LabelBanco;

protected:
    // A new customer: tariff 1, no surcharge, no withholding, not exempt.
    void ValoresIniciales() override;
    // The captions with the names of the VAT and the surcharge, the company's routes and payment
    // terms, the first page in front, the code (or Borrar) focused, the agent's name.
    void AlMostrar() override;
    // The required fields, then IBAN and BIC both or neither; then the base's Aceptar.
    void BtnAceptarClick() override;

private:
    void TablaAGENTEChange(db::Field &campo);
    void AgenteEncontrado(const db::Table &agentes);
    void TablaCCCSetText(db::Field &campo, const QString &texto);
    void TablaBICSetText(db::Field &campo, const QString &texto);
    void TablaAfterScroll();
};
