/*
 * Runs the four outputs of a listing dialog through one path. A button or menu handler calls
 * Salida with two flags; Salida moves the focus, calls Listar and shows any exception. Listar
 * creates a new listing, then previews or prints it, or turns it into HTML lines that are e-mailed
 * or saved, and accepts the dialog when the output is done. Whether e-mail is offered is decided
 * once, in the constructor.
 */
#include "output/dialogo2.h"

#include "core/bitbtnmenu.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"
#include "output/correolistados.h"
#include "output/listado.h"
#include "output/paginahtml.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TSaveHtmlDialog::TSaveHtmlDialog(QWidget *parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("Guardar en fichero HTML"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Listar proposes a name without extension, so a name left as proposed gets its ".htm" here.
    setDefaultSuffix(QStringLiteral("htm"));
    setNameFilter(QStringLiteral("Ficheros HTML (*.htm *.html)"));
    setOption(QFileDialog::DontConfirmOverwrite, false);
    setOption(QFileDialog::ReadOnly, false);
}

TVDialogo2::TVDialogo2(QWidget *parent) : TVDialogo0(parent)
{
    auto *vertical = new QVBoxLayout(Panel1);
    vertical->setContentsMargins(8, 8, 8, 2);
    vertical->setSpacing(8);
    Cuerpo = new QWidget(Panel1);
    Cuerpo->setObjectName(QStringLiteral("Cuerpo"));
    vertical->addWidget(Cuerpo, 1);
    auto *botones = new QHBoxLayout;
    botones->setSpacing(7);
    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), Panel1);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), Panel1);
    BtnVisualizar->setObjectName(QStringLiteral("BtnVisualizar"));
    BtnPublicar = new TBitBtnMenu(QStringLiteral("&Publicar"), Panel1);
    BtnPublicar->setObjectName(QStringLiteral("BtnPublicar"));
    BtnAyuda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                               QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setEnabled(false); // no help content exists
    BtnCerrar = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                QStringLiteral("Cerrar"), Panel1);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    BtnCerrar->setProperty("Cancel", true);
    for (QPushButton *b : {static_cast<QPushButton *>(BtnImprimir), BtnVisualizar,
                           static_cast<QPushButton *>(BtnPublicar), BtnAyuda, BtnCerrar}) {
        b->setMinimumSize(81, 25);
        // Keeps Enter on BtnVisualizar, the default button, even while another of these buttons
        // has the focus.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    botones->addStretch(1);
    vertical->addLayout(botones);
    BtnVisualizar->setDefault(true);

    PopupPublicar = new QMenu(this);
    // The order of these two additions matters: showEvent picks the default item by position, 0
    // for e-mail and 1 for the file.
    EnviarPorCorreo = PopupPublicar->addAction(QStringLiteral("Enviar por correo electrónico..."));
    GuardarHTML = PopupPublicar->addAction(QStringLiteral("Guardar como fichero HTML..."));
    connect(EnviarPorCorreo, &QAction::triggered, this,
            &TVDialogo2::Enviarpordorizevlectrnico1Click);
    connect(GuardarHTML, &QAction::triggered, this, &TVDialogo2::GuardarenficheroHTML1Click);
    connect(BtnVisualizar, &QPushButton::clicked, this, &TVDialogo2::Visualizar);
    connect(BtnImprimir, &QPushButton::clicked, this, &TVDialogo2::Imprimir);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);

    // Without the e-mail library the button has no menu: a click saves the page.
    conCorreo_ = CorreoListadosPresente();
    // The answer stays fixed for the life of this dialog: e-mail calls installed later show up
    // only in dialogs created afterwards. BtnPublicar gets either the menu or the direct click,
    // not both.
    if (conCorreo_)
        BtnPublicar->setPopupMenu(PopupPublicar);
    else
        connect(BtnPublicar, &QPushButton::clicked, this, &TVDialogo2::GuardarenficheroHTML1Click);
}

void TVDialogo2::showEvent(QShowEvent *evento)
{
    // Read at each showing, so a changed option takes effect the next time the dialog appears. The
    // clamp keeps the index inside the two-item menu: -3 gives 0, e-mail, and 5 gives 1, the file.
    if (conCorreo_)
        PopupPublicar->setDefaultAction(
            PopupPublicar->actions().value(std::clamp(PublicarOpcionPorOmision, 0, 1)));
    TVDialogo0::showEvent(evento);
}

void TVDialogo2::HabilitarBotones(bool habilitados)
{
    BtnImprimir->setEnabled(habilitados);
    BtnVisualizar->setEnabled(habilitados);
    BtnPublicar->setEnabled(habilitados);
}

void TVDialogo2::Listar(bool publicar, bool segundo)
{
    std::unique_ptr<TListado> listado = CrearListado();
    if (!listado)
        return;
    if (!publicar) {
        // A false answer leaves the dialog open, so the conditions can be changed and tried again.
        if (listado->Ejecutar(segundo))
            accept();
        return;
    }
    QStringList lineas;
    if (!listado->Publicar(lineas))
        return; // the listing has said that nothing qualifies
    const QString base = TituloANombreFichero(listado->title);
    if (segundo) {
        const TCorreoListados &correo = CorreoListados();
        // The call is tested again because an empty std::function throws when called. A message
        // that was not created leaves the dialog open.
        if (correo.EnviarHTMLPorDorizev && correo.EnviarHTMLPorDorizev(base, lineas))
            accept();
        return;
    }
    TSaveHtmlDialog guardar(this);
    guardar.selectFile(base);
    if (guardar.exec() != QDialog::Accepted)
        return;
    const QStringList elegidos = guardar.selectedFiles();
    if (elegidos.isEmpty())
        return;
    GuardarPaginaHTML(elegidos.first(), lineas);
    accept();
}

void TVDialogo2::Salida(QPushButton *boton, bool publicar, bool segundo)
{
    // Moving the focus makes the field being edited lose it before Listar reads the conditions. A
    // disabled or hidden button is passed over.
    if (boton->isEnabled() && boton->isVisible())
        boton->setFocus();
    try {
        // Exceptions must not leave a slot and run through Qt's event loop, so all of them stop
        // here. MostrarFallo receives no argument and is called inside the handler, while the
        // exception is still the current one.
        Listar(publicar, segundo);
    } catch (...) {
        MostrarFallo();
    }
}

void TVDialogo2::Visualizar() { Salida(BtnVisualizar, false, true); }

void TVDialogo2::Imprimir() { Salida(BtnImprimir, false, false); }

void TVDialogo2::Enviarpordorizevlectrnico1Click() { Salida(BtnPublicar, true, true); }

void TVDialogo2::GuardarenficheroHTML1Click() { Salida(BtnPublicar, true, false); }
