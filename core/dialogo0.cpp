/*
 * Builds the common frame of the dialogs: a row of panels above a status bar, and F5 to switch
 * currency. The bar's signal turns the shortcut on or off, and the shortcut calls FormKeyDown,
 * which flips the bar's Euros.
 */
#include "core/dialogo0.h"

#include "core/barraestado.h"
#include "core/errores.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

TVDialogo0::TVDialogo0(QWidget *parent) : TVentana(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    Paneles = new QHBoxLayout;
    Paneles->setSpacing(0);
    vertical->addLayout(Paneles, 1);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Paneles->addWidget(Panel1, 1);
    BarraDeEstado1 = new TBarraDeEstado(this);
    vertical->addWidget(BarraDeEstado1);

    // Seen wherever the focus is in the dialog, before the focused control.
    f5_ = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5_->setContext(Qt::WindowShortcut);
    // While disabled, the shortcut does not take F5 from the focused control. The bar starts
    // without converter, so it begins off.
    f5_->setEnabled(false);
    connect(f5_, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F5); });
    connect(BarraDeEstado1, &TBarraDeEstado::conversorCambiado, this, [this] {
        f5_->setEnabled(BarraDeEstado1->Conversor() && BarraDeEstado1->Convierte());
    });
    FijarTamanoDiseno(QSize(530, 342));
}

bool TVDialogo0::FormKeyDown(int tecla)
{
    // Checked again because FormKeyDown is public and may be called without the shortcut.
    if (tecla != Qt::Key_F5 || !BarraDeEstado1->Conversor() || !BarraDeEstado1->Convierte())
        return false;
    try {
        // Caught here, since an exception must not escape into Qt's event loop; the key still
        // counts as handled.
        BarraDeEstado1->setEuros(!BarraDeEstado1->Euros());
    } catch (...) {
        MostrarFallo();
    }
    return true;
}
