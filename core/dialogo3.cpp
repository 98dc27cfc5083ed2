/*
 * Extends the base dialog with a converting status bar, a left panel holding a body above a column
 * of buttons, and a second panel at the right. BtnAeat only accepts the dialog; the filing itself
 * is not done here.
 */
#include "core/dialogo3.h"

#include "core/barraestado.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TVDialogo3::TVDialogo3(QWidget *parent) : TVDialogo0(parent)
{
    // The base constructor has already connected the bar's signal, so this change can enable the
    // F5 shortcut.
    BarraDeEstado1->setConversor(true); // and Convierte
    auto *vertical = new QVBoxLayout(Panel1);
    vertical->setContentsMargins(8, 8, 8, 2);
    vertical->setSpacing(7);
    Cuerpo = new QWidget(Panel1);
    Cuerpo->setObjectName(QStringLiteral("Cuerpo"));
    vertical->addWidget(Cuerpo, 1);
    BtnAeat = new QPushButton(QStringLiteral("&Presentar"), Panel1);
    BtnAeat->setObjectName(QStringLiteral("BtnAeat"));
    BtnAyuda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                               QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setProperty("Kind", QStringLiteral("bkHelp"));
    BtnCancelar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                  QStringLiteral("Cancelar"), Panel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setProperty("Cancel", true); // the keyboard help reads it (core/ayudateclado.h)
    for (QPushButton *b : {BtnAeat, BtnAyuda, BtnCancelar}) {
        b->setMinimumSize(89, 25);
        // Keeps Enter on BtnAeat whichever button has the focus.
        b->setAutoDefault(false);
        // Without the alignment the layout would stretch each button across the panel.
        vertical->addWidget(b, 0, Qt::AlignLeft);
    }
    BtnAeat->setDefault(true);
    BtnAyuda->setEnabled(false); // no help content exists
    connect(BtnAeat, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setLineWidth(1);
    Panel2->setContentsMargins(6, 6, 6, 6);
    Panel2->setFixedWidth(240);
    // Added without stretch and fixed in width, so any extra width goes to Panel1.
    Paneles->addWidget(Panel2);
    // 290 + 240 = 530, the design width set by TVDialogo0.
    Panel1->setMinimumWidth(290);
}
