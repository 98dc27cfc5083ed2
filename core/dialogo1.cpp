/*
 * Fills Panel1 of the base dialog with an empty body for the descendant's controls and a row of
 * three buttons below it. Aceptar and Cancelar end the dialog through QDialog's accept and reject.
 */
#include "core/dialogo1.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TVDialogo1::TVDialogo1(QWidget *parent) : TVDialogo0(parent)
{
    // Takes the one layout Panel1 can have; descendants lay out their controls inside Cuerpo
    // instead.
    auto *vertical = new QVBoxLayout(Panel1);
    vertical->setContentsMargins(8, 8, 8, 2);
    vertical->setSpacing(8);
    Cuerpo = new QWidget(Panel1);
    Cuerpo->setObjectName(QStringLiteral("Cuerpo"));
    vertical->addWidget(Cuerpo, 1);
    auto *botones = new QHBoxLayout;
    botones->setSpacing(7);
    BtnAceptar = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                 QStringLiteral("Aceptar"), Panel1);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAyuda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                               QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setProperty("Kind", QStringLiteral("bkHelp"));
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setProperty("Cancel", true); // the keyboard help reads it (core/ayudateclado.h)
    for (QPushButton *b : {BtnAceptar, BtnAyuda, BtnCancelar}) {
        b->setMinimumSize(81, 25);
        // In a dialog, push buttons are auto-default and would become the default on getting the
        // focus. With this off, Enter stays with Aceptar even while Cancelar has the focus.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    // Takes the spare width, keeping the buttons at the left.
    botones->addStretch(1);
    vertical->addLayout(botones);
    BtnAceptar->setDefault(true);
    BtnAyuda->setEnabled(false); // no help content exists
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}
