/*
 * Builds the dialog for sales by payment method and converts its dates and ticks into a TLFPag.
 * Every click on a kind of sale and every change in a date goes through Habilitar, which
 * revalidates and updates the box for ignoring invoiced documents. Completo and CrearListado read
 * the dates with the same limit texts, so the range accepted is the range listed.
 */
#include "listings/vlistfpago.h"

#include "core/fechas.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "listings/lfpag.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

TVListFPago::TVListFPago(QWidget *parent)
        : TVDialogoListado(parent, QStringLiteral("&Líneas resaltadas"))
{
    setWindowTitle(QStringLiteral("Ventas por forma de pago"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *fila = new QHBoxLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *lp = new QGridLayout(periodo);
    Edit1 = FilaFecha(lp, 0, QStringLiteral("&Desde:"));
    Edit2 = FilaFecha(lp, 1, QStringLiteral("&Hasta:"));
    fila->addWidget(periodo);
    auto *ventas = new QGroupBox(QStringLiteral("Ventas"), Cuerpo);
    auto *lv = new QVBoxLayout(ventas);
    CheckBox1 = new QCheckBox(QStringLiteral("Ventas en &mostrador"), ventas);
    CheckBox2 = new QCheckBox(QStringLiteral("&Facturas"), ventas);
    CheckBox3 = new QCheckBox(QStringLiteral("&Albaranes"), ventas);
    // Completo needs at least one kind, so with this tick and today's dates the dialog starts out
    // complete.
    CheckBox1->setChecked(true);
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3}) {
        lv->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TVListFPago::Habilitar);
    }
    fila->addWidget(ventas);
    principal->addLayout(fila);
    CheckBox4 = new QCheckBox(QStringLiteral("Ig&norar documentos facturados"), Cuerpo);
    principal->addWidget(CheckBox4);
    principal->addWidget(CheckLineas);
    principal->addStretch(1);
    const QString hoy = FechaATexto(Hoy());
    // The dates are set before textChanged is connected; the call to Habilitar at the end then
    // evaluates the finished dialog once.
    Edit1->setText(hoy);
    Edit2->setText(hoy);
    connect(Edit1, &QLineEdit::textChanged, this, &TVListFPago::Habilitar);
    connect(Edit2, &QLineEdit::textChanged, this, &TVListFPago::Habilitar);
    FijarTamanoDiseno(QSize(420, 260));
    Habilitar();
}

void TVListFPago::Habilitar()
{
    Valida();
    // With only invoices ticked the box is disabled; adding counter sales or delivery notes
    // enables it. Its tick is not altered.
    CheckBox4->setEnabled(CheckBox1->isChecked() || CheckBox3->isChecked());
}

bool TVListFPago::Completo() const
{
    QDate desde, hasta;
    // Both dates must be read, in order or equal, before the kinds count; desde and hasta are
    // compared only after both reads succeed.
    return LeerFecha(Edit1, QStringLiteral("01/01/1000"), desde) &&
           LeerFecha(Edit2, QStringLiteral("31/12/9999"), hasta) && desde <= hasta &&
           (CheckBox1->isChecked() || CheckBox2->isChecked() || CheckBox3->isChecked());
}

void TVListFPago::AlMostrar()
{
    CheckBox1->setFocus();
    Habilitar();
}

std::unique_ptr<TListado> TVListFPago::CrearListado()
{
    auto l = std::make_unique<TLFPag>();
    // The results are not tested, so Completo() must hold for the dates to be meaningful.
    LeerFecha(Edit1, QStringLiteral("01/01/1000"), l->Desde);
    LeerFecha(Edit2, QStringLiteral("31/12/9999"), l->Hasta);
    l->ConMostrador = CheckBox1->isChecked();
    l->ConFacturas = CheckBox2->isChecked();
    l->ConAlbaranes = CheckBox3->isChecked();
    l->IgnorarFacturados = CheckBox4->isChecked();
    l->Moneda = MonedaListado();
    l->LineasResaltadas = CheckLineas->isChecked();
    return l;
}

void RegistrarVentasFormaPago()
{
    RegistrarDialogo(QStringLiteral("ListFPago1"),
                     [](QWidget *propietario) { return new TVListFPago(propietario); });
}
