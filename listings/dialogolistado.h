// Unit DialogoListado: TVDialogoListado, what every listing dialog of the listings subsystem
// shares on top of TVDialogo2 (output/dialogo2.h).
//
//  - the converting status bar in euros (F5 or a click switches pesetas and euros), whose currency
//    the listing takes (Moneda);
//  - "Líneas resaltadas" (CheckLineas): loaded from the program-wide setting ResaltarLineas each
//    time the dialog shows and stored back when it closes, so all listing dialogs share it;
//  - Valida: bound by each dialog to every input's change, it enables or disables the three
//    output buttons (Completo says whether the choices are complete and consistent);
//  - date edits with their date button, read as optional dates (LeerFecha).
// GUI thread only.
#pragma once

#include "core/basico.h"
#include "output/dialogo2.h"

#include <QDate>

class QCheckBox;
class QGridLayout;
class QLineEdit;

class TVDialogoListado : public TVDialogo2 {
    Q_OBJECT
public:
    // The caption of the check box ("&Líneas resaltadas" in most dialogs).
    explicit TVDialogoListado(QWidget *parent, const QString &textoLineas);

    QCheckBox *CheckLineas;

    // Enables the output buttons exactly when Completo() holds.
    void Valida();
    // The currency of the status bar (the listing's Moneda).
    TMoneda MonedaListado() const;

    // A date typed in the edit: blank gives `porOmision` ("01/01/1000", "31/12/9999"); false
    // when the text is no date.
    static bool LeerFecha(const QLineEdit *edit, const QString &porOmision, QDate &fecha);

protected:
    // Whether the choices are complete and consistent.
    virtual bool Completo() const = 0;
    // A row "caption, edit, date button" in the grid; the edit's changes call Valida.
    QLineEdit *FilaFecha(QGridLayout *rejilla, int fila, const QString &rotulo);
    void showEvent(QShowEvent *evento) override;
    void done(int resultado) override;
    void keyPressEvent(QKeyEvent *evento) override;
};
