/*
 * Collects the choices for two settlement listings, one of agents based on invoices and one of
 * sellers based on counter sales. TVLiquidacion holds the common form, and its subclasses fill or
 * hide Opciones and create the listing in CrearListado, where Copiar transfers the common fields.
 * Completo tells whether the form can be listed. The link in each dialog closes it and then
 * triggers the main window's action for the other one.
 */
#include "listings/vliq.h"

#include "core/editbase.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/lliq.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each constant serves both to register a dialog and to find the action that the other dialog's
// link triggers, so the two uses must agree.
const QString kAgentes = QStringLiteral("LiqAge1");
const QString kVendedores = QStringLiteral("LiqVen1");

// Runs the item once the dialog that asked for it has closed (its modal loop has returned).
void PulsarCuandoCierre(QPointer<QDialog> dialogo, const QString &item)
{
    // A deleted dialog makes the QPointer null and counts as closed. While it is still visible the
    // check is queued again, which lets the event loop finish closing it.
    if (dialogo && dialogo->isVisible()) {
        QTimer::singleShot(0, [dialogo, item] { PulsarCuandoCierre(dialogo, item); });
        return;
    }
    TVQN *principal = TVQN::VQN();
    // Without a main window, or when the action is absent or disabled, nothing happens; a disabled
    // option cannot be reached through the link.
    if (QAction *a = principal ? principal->Opcion(item) : nullptr; a && a->isEnabled())
        a->trigger();
}

} // namespace

TVLiquidacion::TVLiquidacion(QWidget *parent, bool agentes, const QString &otro)
        : TVDialogoListado(parent, QStringLiteral("Lín&eas resaltadas")), otro_(otro)
{
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *enlace = new QHBoxLayout;
    enlace->addWidget(new QLabel(agentes
                                     ? QStringLiteral("Si lo que desea es liquidar vendedores, ")
                                     : QStringLiteral("Si lo que desea es liquidar agentes, "),
                                 Cuerpo));
    Label5 = new QLabel(QStringLiteral("<a href=\"#\">pinche aquí.</a>"), Cuerpo);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    connect(Label5, &QLabel::linkActivated, this, &TVLiquidacion::Label5Click);
    enlace->addWidget(Label5);
    enlace->addStretch(1);
    principal->addLayout(enlace);
    Label1 =
        new QLabel(agentes ? QStringLiteral("Esta opción sólo contabiliza facturas.")
                           : QStringLiteral("Esta opción sólo contabiliza ventas en mostrador."),
                   Cuerpo);
    principal->addWidget(Label1);

    auto *fila = new QHBoxLayout;
    auto *grupo =
        new QGroupBox(agentes ? QStringLiteral("Agente") : QStringLiteral("Vendedor"), Cuerpo);
    auto *lg = new QGridLayout(grupo);
    RadioButton1 = new QRadioButton(agentes ? QStringLiteral("&Todos los agentes")
                                            : QStringLiteral("&Todos los vendedores"),
                                    grupo);
    RadioButton2 = new QRadioButton(QStringLiteral("&Sólo uno:"), grupo);
    RadioButton1->setChecked(true);
    Edit1 = new TEditBase(grupo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RBase1 = new TRBase(grupo);
    // Agents and sellers are both picked from the same file; only the captions depend on agentes.
    RBase1->setArchivo(arAgentes);
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit1);
    lg->addWidget(RadioButton1, 0, 0, 1, 3);
    lg->addWidget(RadioButton2, 1, 0);
    lg->addWidget(Edit1, 1, 1);
    lg->addWidget(RBase1, 1, 2);
    lg->setColumnStretch(1, 1);
    fila->addWidget(grupo, 3);
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *lp = new QGridLayout(periodo);
    Edit2 = FilaFecha(lp, 0, QStringLiteral("Fecha i&nicial:"));
    Edit3 = FilaFecha(lp, 1, QStringLiteral("Fecha &final:"));
    fila->addWidget(periodo, 2);
    principal->addLayout(fila);
    // An empty place for the subclass: TVLiqAge lays out its option groups in it and TVLiqVen
    // hides it.
    Opciones = new QWidget(Cuerpo);
    principal->addWidget(Opciones);
    principal->addWidget(CheckLineas);
    principal->addStretch(1);

    radios_.Unir(RadioButton1, RadioButton2, Edit1);
    FijarTamanoDiseno(QSize(500, 330));
    Valida();
}

// Preselects one person. A blank name leaves the form incomplete, because Completo rejects "only
// one" without a name.
void TVLiquidacion::SoloUno(const QString &nombre)
{
    RadioButton2->setChecked(true);
    Edit1->setText(nombre.trimmed());
    Valida();
}

void TVLiquidacion::Label5Click()
{
    // The pointer and the item are copied before closing, and the timer captures only these
    // copies, because the dialog may be deleted before the timer fires.
    const QPointer<QDialog> yo(this);
    const QString item = otro_;
    reject();
    QTimer::singleShot(0, [yo, item] { PulsarCuandoCierre(yo, item); });
}

void TVLiquidacion::AlMostrar()
{
    // The focus goes to the option already chosen, which is the second one after SoloUno.
    if (RadioButton1->isChecked())
        RadioButton1->setFocus();
    else
        RadioButton2->setFocus();
    Valida();
}

bool TVLiquidacion::Completo() const
{
    if (RadioButton2->isChecked() && EnBlanco(Edit1->text()))
        return false;
    // An unreadable date keeps the buttons disabled, as in the documents listing: read as the
    // zero date it would list nothing, or every invoice since the first.
    QDate desde, hasta;
    // The dates are compared only if both could be read. Equal dates are accepted, so a period may
    // be a single day.
    return LeerFecha(Edit2, QStringLiteral("01/01/1000"), desde) &&
           LeerFecha(Edit3, QStringLiteral("31/12/9999"), hasta) && desde <= hasta;
}

void TVLiquidacion::Copiar(TLLiquidacion &l) const
{
    l.Nombre = Edit1->text();
    // The bounds are the same strings as in Completo, so the listing gets the period that was
    // validated. The results are not tested here, so the form has to be complete before this is
    // called.
    LeerFecha(Edit2, QStringLiteral("01/01/1000"), l.Desde);
    LeerFecha(Edit3, QStringLiteral("31/12/9999"), l.Hasta);
    l.Todos = RadioButton1->isChecked();
    l.Moneda = MonedaListado();
    l.LineasResaltadas = CheckLineas->isChecked();
}

// ---- TVLiqAge ----

TVLiqAge::TVLiqAge(QWidget *parent) : TVLiquidacion(parent, true, kVendedores)
{
    setWindowTitle(QStringLiteral("Liquidación de agentes"));
    auto *l = new QHBoxLayout(Opciones);
    l->setContentsMargins(0, 0, 0, 0);
    // Makes a box of two exclusive options with ids 0 and 1 in the order given. The first starts
    // checked, so checkedId() has a valid id from the beginning.
    const auto grupo = [&](const QString &titulo, const QString &a, const QString &b) {
        auto *g = new QGroupBox(titulo, Opciones);
        auto *lg = new QVBoxLayout(g);
        auto *botones = new QButtonGroup(this);
        int id = 0;
        for (const QString &t : {a, b}) {
            auto *r = new QRadioButton(t, g);
            botones->addButton(r, id++);
            lg->addWidget(r);
        }
        botones->button(0)->setChecked(true);
        l->addWidget(g);
        return botones;
    };
    RadioGroup1 = grupo(QStringLiteral("Contabilizar"), QStringLiteral("T&odas las facturas"),
                        QStringLiteral("Sólo las &cobradas"));
    RadioGroup2 = grupo(QStringLiteral("Comisión"), QStringLiteral("Po&r factura"),
                        QStringLiteral("Por &artículos"));
}

std::unique_ptr<TListado> TVLiqAge::CrearListado()
{
    auto l = std::make_unique<TLLiqAge>();
    Copiar(*l);
    // Id 1 is the second caption passed to grupo: "Sólo las &cobradas" here and "Por &artículos"
    // below. Swapping the captions in the constructor would invert these flags.
    l->SoloCobradas = RadioGroup1->checkedId() == 1;
    l->PorArticulos = RadioGroup2->checkedId() == 1;
    return l;
}

// ---- TVLiqVen ----

TVLiqVen::TVLiqVen(QWidget *parent) : TVLiquidacion(parent, false, kAgentes)
{
    setWindowTitle(QStringLiteral("Liquidación de vendedores"));
    // Sellers have no further options, so the empty area is hidden and the design height goes from
    // 330 to 250.
    Opciones->hide();
    FijarTamanoDiseno(QSize(500, 250));
}

std::unique_ptr<TListado> TVLiqVen::CrearListado()
{
    auto l = std::make_unique<TLLiqVen>();
    Copiar(*l);
    return l;
}

void RegistrarLiquidaciones()
{
    RegistrarDialogo(kAgentes, [](QWidget *propietario) { return new TVLiqAge(propietario); });
    RegistrarDialogo(kVendedores, [](QWidget *propietario) { return new TVLiqVen(propietario); });
}
