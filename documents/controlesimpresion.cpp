/*
 * Adds copies, print and configuration controls to a document dialog and wires them to whichever
 * printer the dialog is using. The printer and its kind are asked for through the caller's
 * functions at each use, so a choice that changes them needs no rewiring, and a null printer is
 * accepted. Printing is left to the caller's conversion function, whose result decides whether the
 * dialog closes. The button hints and the currency of a stored document are worked out here too.
 */
#include "documents/controlesimpresion.h"

#include "documents/tiposdocumento.h"

#include "core/aplicacion.h"
#include "core/bitbtnmenu.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "output/impresor.h"

#include "platform/db/table.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

TMoneda MonedaDocumento(int tipo, const QString &numero)
{
    db::Table t;
    t.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    // Pesetas need a record that is found and has EURO false; NUMERO is searched at its key width
    // of 10.
    if (t.findKey({AjustarAncho(numero, 10)}) && !t.fieldByName(QStringLiteral("EURO")).asBoolean())
        return moPesetas;
    return moEuros;
}

TControlesImpresion PonerImpresion(QDialog *v, QHBoxLayout *botones,
                                   const std::function<TImpresorFAP *()> &impresor,
                                   const std::function<int()> &tipo,
                                   const std::function<bool()> &convertir)
{
    TControlesImpresion c;
    auto *etiqueta = new QLabel(QStringLiteral("Co&pias:"), v);
    c.Copias = new QSpinBox(v);
    c.Copias->setObjectName(QStringLiteral("EditNum1"));
    c.Copias->setRange(0, 999);
    etiqueta->setBuddy(c.Copias);
    c.Imprimir = new QPushButton(QStringLiteral("&Imprimir"), v);
    c.Imprimir->setObjectName(QStringLiteral("BtnImprimir"));
    c.Config = new TBitBtnMenu(QStringLiteral("C&onfig."), v);
    c.Config->setObjectName(QStringLiteral("BtnConfig"));
    c.Menu = new QMenu(c.Config);
    QAction *formato = c.Menu->addAction(QStringLiteral("Formato..."));
    c.Impresora = c.Menu->addMenu(QStringLiteral("Impresora"));
    c.Config->setPopupMenu(c.Menu);
    // Position 0 stays with the widget already in the row; the four controls take positions 1 to
    // 4, ahead of whatever followed it.
    int i = 1;
    for (QWidget *w : {static_cast<QWidget *>(etiqueta), static_cast<QWidget *>(c.Copias),
                       static_cast<QWidget *>(c.Imprimir), static_cast<QWidget *>(c.Config)})
        botones->insertWidget(i++, w);
    // The lambda holds its own copy of the function, since the reference parameter ends with this
    // call.
    QObject::connect(c.Config, &QPushButton::clicked, v, [impresor] {
        try {
            if (TImpresorFAP *p = impresor())
                p->ConfigurarFormato();
        } catch (...) {
            MostrarFallo();
        }
    });
    QObject::connect(formato, &QAction::triggered, v, [impresor] {
        try {
            if (TImpresorFAP *p = impresor())
                p->ElegirFormato();
        } catch (...) {
            MostrarFallo();
        }
    });
    QMenu *menuImpresora = c.Impresora;
    // Refilled at each opening, so the current printer is read afresh; a printer with no name set
    // shows the installed default.
    QObject::connect(c.Menu, &QMenu::aboutToShow, v, [impresor, menuImpresora] {
        TImpresorFAP *p = impresor();
        QString actual = p ? p->LeerImpresora() : QString();
        if (p && actual.isEmpty())
            actual = ImpresorasInstaladas().PorOmision;
        LlenarMenuImpresoras(menuImpresora, actual, [impresor](QAction *a) {
            QString nombre = QuitarAcelerador(a->text());
            // The name is what follows the first space: "2 Oficina A" gives "Oficina A". Without a
            // space indexOf gives -1 and the whole text is kept.
            nombre = nombre.mid(nombre.indexOf(u' ') + 1);
            if (TImpresorFAP *p = impresor())
                p->AsignarImpresora(nombre);
        });
    });
    if (TImpresorFAP *p = impresor())
        c.Copias->setValue(p->NumCopias());
    QObject::connect(c.Imprimir, &QPushButton::clicked, v, [v, convertir] {
        try {
            if (convertir())
                v->accept();
        } catch (...) {
            MostrarFallo();
        }
    });
    QPushButton *imprimir = c.Imprimir;
    TBitBtnMenu *config = c.Config;
    // The signal carries the kind that changed, so other kinds are ignored. With v as context the
    // connection ends with the dialog, which the application object outlives.
    QObject::connect(&Aplicacion(), &TAplicacion::formatoCambiado, v,
                     [impresor, tipo, imprimir, config](int i) {
                         if (i == tipo())
                             FormatoImpresion(impresor(), imprimir, config);
                     });
    FormatoImpresion(impresor(), imprimir, config);
    return c;
}

void FormatoImpresion(TImpresorFAP *p, QPushButton *imprimir, QPushButton *config)
{
    const QString nombre =
        p ? QStringLiteral(" \"") + p->NombreFormato() + QLatin1Char('"') : QString();
    imprimir->setToolTip(QStringLiteral("Imprimir con") + nombre);
    config->setToolTip(QStringLiteral("Configurar") + nombre);
}
