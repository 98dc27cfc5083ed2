// Unit PrgCE: "Documento sin correo-e", the address asked for a document whose customer or
// supplier has none on file, when the document is to be e-mailed.
//
// PedirDireccionDorizev shows TVPrgCE for one document and, when the user ticks its box, stores
// the address in the party's record, so the next document finds it. Only the record the document's
// address search picked (documents/servicioslineas.h LocalizarDestinatarioDorizev) can take it: a
// namesake never receives another party's address. GUI thread only.
#pragma once

#include "core/dialogo0.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TLabelHTML;

class TVPrgCE : public TVDialogo0 {
    Q_OBJECT
public:
    // For a document of kind `tipo` (0-2 a customer's, 3 a supplier's) of fiscal name `nombre`:
    // `existe` says the name stands in the file (the reason shown), `guardable` that the box to
    // store the address is offered; `capacidad` is the longest address taken.
    TVPrgCE(QWidget *parent, int tipo, const QString &nombre, bool existe, bool guardable,
            int capacidad);

    TLabelHTML *LabelHTML1;
    QCheckBox *CheckBox1;
    QLineEdit *Edit1;
    QPushButton *BtnAceptar, *BtnCancelar;
};

// Asks for the address of the party of a document of kind `tipo` (0-2 customer in "cliente.dbf",
// 3 supplier in "proveedo.dbf", in DirDatos) whose fiscal name is `nombre`. `registro` is the
// party's record the document's address search picked (0 none): only it can store the address.
// True with `direccion` (cut to the field's width) when the user gave one; with the box ticked,
// the record's DORIZEV takes it (waiting while another station holds the record). False on
// Cancel. Throws what the engine throws when the table cannot be read or written.
bool PedirDireccionDorizev(int tipo, const QString &nombre, quint32 registro, QString &direccion);
