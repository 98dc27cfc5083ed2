/*
 * Gathers the conditions for a listing of paid or pending instalments and turns them into the
 * request the listing works from. The controls steer one another: the document kind decides which
 * files the two lookups search, and asking for one document shuts the party box. Changes to the
 * dates, the number, the name or the "one" choices run Valida, which switches the output buttons.
 * Peticion reads the controls afresh at each call. The highlight option is shared through
 * OpcionesDM, read on showing and written back on closing.
 */
#include "treasury/vlistplazos.h"

#include "core/barraestado.h"
#include "core/comun.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/rapidos.h"
#include "core/seriesdocumentos.h"
#include "frame/lanzadores.h"
#include "treasury/lplazos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The parent matters beyond ownership: Qt makes radio buttons with the same parent exclusive,
// which is all that keeps "Listar" and "Documentos" to one choice each.
QRadioButton *Radio(const QString &texto, QWidget *padre, QLayout *disposicion)
{
    auto *r = new QRadioButton(texto, padre);
    disposicion->addWidget(r);
    return r;
}

} // namespace

TVListPla::TVListPla(QWidget *parent) : TVDialogo2(parent)
{
    setObjectName(QStringLiteral("VListPla"));
    setWindowTitle(QStringLiteral("Plazos pagados o pendientes"));
    auto *rejilla = new QGridLayout(Cuerpo);

    auto *listar = new QGroupBox(QStringLiteral("Listar"), Cuerpo);
    auto *l1 = new QVBoxLayout(listar);
    Pagados = Radio(QStringLiteral("Paga&dos"), listar, l1);
    Pendientes = Radio(QStringLiteral("P&endientes"), listar, l1);
    Pagados->setChecked(true);

    auto *documentos = new QGroupBox(QStringLiteral("Documentos"), Cuerpo);
    auto *l2 = new QVBoxLayout(documentos);
    Ingresos = Radio(QStringLiteral("&Facturas de ingreso"), documentos, l2);
    Gastos = Radio(QStringLiteral("Facturas de &gasto"), documentos, l2);
    Albaranes = Radio(QStringLiteral("&Albaranes (sin facturar)"), documentos, l2);
    Ingresos->setChecked(true);

    auto *facturas = new QGroupBox(QStringLiteral("Facturas/albaranes"), Cuerpo);
    auto *l3 = new QHBoxLayout(facturas);
    auto *grupo3 = new QButtonGroup(facturas);
    RadioButton3 = Radio(QStringLiteral("T&odos"), facturas, l3);
    RadioButton4 = Radio(QStringLiteral("U&no:"), facturas, l3);
    grupo3->addButton(RadioButton3);
    grupo3->addButton(RadioButton4);
    Edit2 = new QLineEdit(facturas);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Holds the number without its series; Peticion puts the three series characters in front.
    Edit2->setMaxLength(7);
    RBase1 = new TRBase(facturas);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setDevuelve(QStringLiteral("NUMERO"));
    RBase1->setIndice(QStringLiteral("NUMERO"));
    RBase1->setCampoEdit(Edit2);
    l3->addWidget(Edit2);
    l3->addWidget(RBase1);
    RadioButton3->setChecked(true);

    GroupBox1 = new QGroupBox(QStringLiteral("Clientes"), Cuerpo);
    auto *l4 = new QHBoxLayout(GroupBox1);
    auto *grupo4 = new QButtonGroup(GroupBox1);
    RadioButton1 = Radio(QStringLiteral("&Todos"), GroupBox1, l4);
    RadioButton2 = Radio(QStringLiteral("&Uno solo:"), GroupBox1, l4);
    grupo4->addButton(RadioButton1);
    grupo4->addButton(RadioButton2);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(40);
    RBase2 = new TRBase(GroupBox1);
    RBase2->setObjectName(QStringLiteral("RBase2"));
    RBase2->setIndice(QStringLiteral("CODIGO"));
    RBase2->setDevuelve(QStringLiteral("NOMBREF"));
    RBase2->setCampoEdit(Edit1);
    l4->addWidget(Edit1);
    l4->addWidget(RBase2);
    RadioButton1->setChecked(true);

    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *l5 = new QGridLayout(periodo);
    auto *la = new QLabel(QStringLiteral("Fe&cha inicial:"), periodo);
    auto *lb = new QLabel(QStringLiteral("Fec&ha final:"), periodo);
    Edit3 = new QLineEdit(periodo);
    Edit4 = new QLineEdit(periodo);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4->setObjectName(QStringLiteral("Edit4"));
    la->setBuddy(Edit3);
    lb->setBuddy(Edit4);
    auto *r3 = new TRFecha(periodo);
    r3->setCampoEdit(Edit3);
    auto *r4 = new TRFecha(periodo);
    r4->setCampoEdit(Edit4);
    l5->addWidget(la, 0, 0);
    l5->addWidget(Edit3, 0, 1);
    l5->addWidget(r3, 0, 2);
    l5->addWidget(lb, 1, 0);
    l5->addWidget(Edit4, 1, 1);
    l5->addWidget(r4, 1, 2);

    CheckResaltar = new QCheckBox(QStringLiteral("&Líneas resaltadas"), Cuerpo);
    CheckOmitir = new QCheckBox(QStringLiteral("O&mitir documentos totalmente pagados"), Cuerpo);
    CheckOmitir->setChecked(true);

    rejilla->addWidget(listar, 0, 0);
    rejilla->addWidget(documentos, 0, 1);
    rejilla->addWidget(facturas, 1, 0, 1, 2);
    rejilla->addWidget(GroupBox1, 2, 0, 1, 2);
    rejilla->addWidget(periodo, 3, 0, 1, 2);
    rejilla->addWidget(CheckResaltar, 4, 0, 1, 2);
    rejilla->addWidget(CheckOmitir, 5, 0, 1, 2);

    // CambioTipo works from the buttons' state and not from the signal's argument, so it doesn't
    // matter that one switch toggles two buttons.
    for (QRadioButton *r : {Ingresos, Gastos, Albaranes})
        connect(r, &QRadioButton::toggled, this, [this] { CambioTipo(); });
    // Watching Pagados alone is enough, since the pair is exclusive and it toggles on either
    // choice. The tick survives while the box is disabled.
    connect(Pagados, &QRadioButton::toggled, this,
            [this] { CheckOmitir->setEnabled(Pagados->isChecked()); });
    // A single document leaves no use for a party, so its box is disabled. This must come before
    // Valida, which asks whether the box is enabled to decide if a name is required.
    auto habilitar = [this] {
        const bool uno = RadioButton4->isChecked();
        GroupBox1->setEnabled(!uno);
        Valida();
    };
    connect(RadioButton4, &QRadioButton::toggled, this, habilitar);
    connect(RadioButton2, &QRadioButton::toggled, this, [this] { Valida(); });
    // The lookup picks from the kind's browse, which shows the current series: the edit gets the
    // number without it, as the listing takes it.
    connect(RBase1, &TRBase::OnSelecciona, this, [this] { RadioButton4->setChecked(true); });
    connect(RBase2, &TRBase::OnSelecciona, this, [this] { RadioButton2->setChecked(true); });
    // Typing a number or a name chooses "one".
    connect(Edit2, &QLineEdit::textEdited, this, [this] { RadioButton4->setChecked(true); });
    // textEdited is emitted for the user's typing and not for setText, so text set by code doesn't
    // move the choice; a pick in a lookup does it through OnSelecciona.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { RadioButton2->setChecked(true); });
    // textChanged also covers text set by code, so the buttons stay in step with dates and names
    // that weren't typed.
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, [this] { Valida(); });
    // The currency switch: the listing's amounts are in its currency.
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);
    // The initial ticks were set before the signals were connected, so the lookups' files and the
    // buttons need this first run by hand.
    CambioTipo();
    Valida();
}

// Points both lookups at the files of the chosen kind. Invoices of income and delivery notes share
// the customers; expenses alone use the suppliers. Number and name already typed are left as they
// are.
void TVListPla::CambioTipo()
{
    const bool gastos = Gastos->isChecked();
    RBase1->setArchivo(gastos ? arGastos : Albaranes->isChecked() ? arAlbaranes : arIngresos);
    RBase2->setArchivo(gastos ? arProveedores : arClientes);
    GroupBox1->setTitle(gastos ? QStringLiteral("Proveedores") : QStringLiteral("Clientes"));
}

void TVListPla::showEvent(QShowEvent *evento)
{
    TVDialogo2::showEvent(evento);
    // Read at each showing and not in the constructor, because the dialog is built once and the
    // option may have changed since.
    CheckResaltar->setChecked(OpcionesDM.ResaltarLineas);
    (Gastos->isChecked() ? Gastos : Albaranes->isChecked() ? Albaranes : Ingresos)->setFocus();
}

void TVListPla::closeEvent(QCloseEvent *evento)
{
    OpcionesDM.ResaltarLineas = CheckResaltar->isChecked();
    TVDialogo2::closeEvent(evento);
}

// Decides from scratch whether the choices can be listed. Both dates must be readable and in
// order; the limits passed as fallbacks stand for an open start or end. Equal dates pass, so
// 05/03/2024 to 05/03/2024 is a valid one-day period, while 06/03/2024 to 05/03/2024 is not. The
// && order matters: the dates are compared only after both were read.
void TVListPla::Valida()
{
    QDate desde, hasta;
    bool bien = LeerFechaOpcional(desde, Edit3->text(), QStringLiteral("01/01/1000")) &&
                LeerFechaOpcional(hasta, Edit4->text(), QStringLiteral("31/12/9999")) &&
                desde <= hasta;
    // An empty name counts only while the party box is enabled; with one document chosen, "Uno
    // solo" may stay selected without a name.
    if (GroupBox1->isEnabled() && RadioButton2->isChecked() && Edit1->text().trimmed().isEmpty())
        bien = false;
    if (RadioButton4->isChecked() && Edit2->text().trimmed().isEmpty())
        bien = false;
    HabilitarBotones(bien);
}

TPeticionPlazos TVListPla::Peticion() const
{
    TPeticionPlazos p;
    p.pagados = Pagados->isChecked();
    // Kind codes of the request: 0 income, 1 expense, 2 delivery notes.
    p.tipo = Gastos->isChecked() ? 1 : Albaranes->isChecked() ? 2 : 0;
    // The document wins over the party: with a number set, parte stays unset even if "Uno solo" is
    // still selected in the disabled box.
    if (RadioButton4->isChecked()) {
        const int serie = p.tipo == 1 ? tsGastos : p.tipo == 2 ? tsAlbaranes : tsIngresos;
        // The series takes exactly three characters: padded with blanks if shorter, cut if longer.
        // Series "A" with number 125 gives "A", two blanks and "125"; series "ABCD" would give
        // "ABC125".
        p.numero = SerieActual[serie].leftJustified(3, u' ').left(3) + Edit2->text().trimmed();
    } else if (RadioButton2->isChecked()) {
        p.parte = Edit1->text().trimmed();
    }
    QDate desde, hasta;
    // A date that can't be read leaves the request's own initial value in place.
    if (LeerFechaOpcional(desde, Edit3->text(), QStringLiteral("01/01/1000")))
        p.desde = desde;
    if (LeerFechaOpcional(hasta, Edit4->text(), QStringLiteral("31/12/9999")))
        p.hasta = hasta;
    p.moneda = BarraDeEstado1->MonedaActual() == moPesetas ? moPesetas : moEuros;
    // The disabled box, the case of pending instalments, counts as ticked whatever it shows.
    p.omitirPagados = CheckOmitir->isEnabled() ? CheckOmitir->isChecked() : true;
    return p;
}

// The conditions are those on screen at this moment. Highlighting travels apart from them, as it
// isn't part of the request.
std::unique_ptr<TListado> TVListPla::CrearListado()
{
    return std::make_unique<TLPla>(Peticion(), CheckResaltar->isChecked());
}

void RegistrarListadoPlazos()
{
    // The dialog gets the owner as its Qt parent, which therefore deletes it.
    RegistrarDialogo(QStringLiteral("ListPla1"),
                     [](QWidget *propietario) -> QDialog * { return new TVListPla(propietario); });
}
