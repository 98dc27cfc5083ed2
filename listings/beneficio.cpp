/*
 * Builds the profit dialog on top of the generic chart dialog and drives its computation as a
 * small state machine. The constructor relabels the inherited controls and adds the source boxes
 * and totals. A change of a source box or its swatch first adjusts which series are visible, then
 * asks for a new computation. Valida checks the dates and sets the step number, and Paso, called
 * back through calculo_, performs one step per call. The counting object lives only during a run
 * and passes its amounts to the chart as it goes. Registration at the end connects the dialog to
 * the menu and the document browses.
 */
#include "listings/beneficio.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/opcionesdm.h"
#include "documents/vdocumentos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/grafest.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace {

const QString kItem = QStringLiteral("Beneficio1");

// Red marks a total as still being counted: step 4 of Paso sets it and step 15 removes it. The
// empty style sheet gives the label back its inherited colour.
void Rojo(QLabel *l, bool rojo)
{
    l->setStyleSheet(rojo ? QStringLiteral("color: red;") : QString());
}

} // namespace

TVBeneficio::TVBeneficio(QWidget *parent)
        : TVDialogoGraf(parent), calculo_(this, [this] { Paso(); })
{
    setObjectName(QStringLiteral("VBeneficio"));
    setWindowTitle(QStringLiteral("Beneficio"));
    setProperty("HelpContext", 543);

    CheckSal->setText(QStringLiteral("I&ngresos"));
    CheckEnt->setText(QStringLiteral("&Gastos"));
    CheckBal->setText(QStringLiteral("&Beneficio"));
    const auto subcaja = [this](const QString &texto, const char *nombre) {
        auto *c = new QCheckBox(texto, GroupContabilizar);
        c->setObjectName(QString::fromLatin1(nombre));
        // Ticked before any handler is connected, so the starting state triggers no computation.
        c->setChecked(true);
        c->setStyleSheet(QStringLiteral("QCheckBox{margin-left:16px;}"));
        return c;
    };
    CheckAlb = subcaja(QStringLiteral("&Albaranes sin facturar"), "CheckAlb");
    CheckTiq = subcaja(QStringLiteral("&Ventas en mostrador sin frar."), "CheckTiq");
    CheckBie = subcaja(QStringLiteral("Biene&s de inversión"), "CheckBie");
    CheckBox3 = new QCheckBox(QStringLiteral("Sólo lo &pagado"), GroupContabilizar);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto *caja = static_cast<QVBoxLayout *>(GroupContabilizar->layout());
    // The income box with its two sources, the expense box with its goods, the profit, a rule.
    caja->insertWidget(1, CheckAlb);
    caja->insertWidget(2, CheckTiq);
    // The index counts the boxes just inserted: with income at 0 and its two sources at 1 and 2,
    // expenses have moved to 3, so their goods go in at 4. Changing the order of these inserts
    // changes the right numbers.
    caja->insertWidget(4, CheckBie);
    auto *raya = new QFrame(GroupContabilizar);
    raya->setFrameShape(QFrame::HLine);
    raya->setFrameShadow(QFrame::Sunken);
    caja->addWidget(raya);
    caja->addWidget(CheckBox3);

    GrafEst1->setNombreSerie(0, QStringLiteral("Ingresos"));
    GrafEst1->setNombreSerie(1, QStringLiteral("Gastos"));
    GrafEst1->setNombreSerie(2, QStringLiteral("Beneficio"));
    Label6->setText(QStringLiteral("Ingresos"));
    Label7->setText(QStringLiteral("Gastos"));
    Label8->setText(QStringLiteral("Beneficio"));
    BtnOK->setText(QStringLiteral("C&errar"));
    // Drops every connection from the button to this dialog, so that a click now does nothing but
    // the reject connected next.
    disconnect(BtnOK, nullptr, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::reject);

    auto *totales = new QGridLayout;
    const auto total = [&](int fila, const QString &texto, const char *nombre) {
        auto *l = new QLabel(Panel1);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totales->addWidget(new QLabel(texto, Panel1), fila, 0);
        totales->addWidget(l, fila, 1);
        return l;
    };
    LabelI = total(0, QStringLiteral("Ingresos:"), "LabelI");
    LabelG = total(1, QStringLiteral("Gastos:"), "LabelG");
    LabelB = total(2, QStringLiteral("Beneficio:"), "LabelB");
    ColumnaResultados->addLayout(totales);

    // The income and expense boxes and swatches change what is counted: the base's showing of
    // their series gives way to a new computation.
    for (QObject *o : {static_cast<QObject *>(CheckSal), static_cast<QObject *>(CheckEnt),
                       static_cast<QObject *>(PanelSal), static_cast<QObject *>(PanelEnt)})
        disconnect(o, nullptr, this, nullptr);
    for (QCheckBox *c : {CheckSal, CheckAlb, CheckTiq})
        connect(c, &QCheckBox::toggled, this, &TVBeneficio::CheckSalClick);
    for (QCheckBox *c : {CheckEnt, CheckBie})
        connect(c, &QCheckBox::toggled, this, &TVBeneficio::CheckEntClick);
    // A swatch that is up means its group is counted, one that is down means it is not. The click
    // arrives after the button has changed state, so a swatch just pressed down reads as checked,
    // levantado is false and all the group's boxes are cleared. The inner lambda copies its
    // captures because it outlives the constructor.
    const auto swatch = [this](QPushButton *panel, QCheckBox *principal,
                               std::vector<QCheckBox *> otras, void (TVBeneficio::*clic)()) {
        connect(panel, &QPushButton::clicked, this, [=, this] {
            const bool levantado = !panel->isChecked();
            {
                // Signals are held back while the boxes change; otherwise each one would run the
                // click handler by itself. The single call after the block does that work once for
                // the whole group.
                const QSignalBlocker b0(principal);
                principal->setChecked(levantado);
                for (QCheckBox *c : otras) {
                    const QSignalBlocker b(c);
                    c->setChecked(levantado);
                }
            }
            (this->*clic)();
        });
    };
    swatch(PanelSal, CheckSal, {CheckAlb, CheckTiq}, &TVBeneficio::CheckSalClick);
    swatch(PanelEnt, CheckEnt, {CheckBie}, &TVBeneficio::CheckEntClick);
    // "&Beneficio" keeps the base's handling; the income and expense series follow their groups.
    connect(CheckBal, &QCheckBox::toggled, this, &TVBeneficio::MostrarSeriesBeneficio);
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { ValidaF(); });

    // The period preset; the first computation comes when the dialog shows.
    for (auto [edit, texto] :
         {std::pair{Edit3, PeriodoDesde()}, std::pair{Edit4, PeriodoHasta()}}) {
        const QSignalBlocker b(edit);
        edit->setText(texto);
    }
    FijarTamanoDiseno(QSize(640, 400));
}

TVBeneficio::~TVBeneficio() = default;

void TVBeneficio::keyPressEvent(QKeyEvent *evento)
{
    if (FormKeyDown(evento->key()))
        return;
    TVDialogoGraf::keyPressEvent(evento);
}

// Presets the boxes without starting a computation: signals are blocked, and setting a swatch from
// code emits no clicked. Any kind other than tdGastos counts as income. For tdGastos only CheckEnt
// ends up ticked, PanelEnt is up and the other two swatches are down. Step 4 reads the boxes, so a
// preset must come before it to affect that run.
void TVBeneficio::Preparar(int tipo)
{
    const bool ingresos = tipo != tdGastos;
    for (QCheckBox *c : {CheckSal, CheckAlb, CheckTiq, CheckEnt, CheckBie, CheckBal}) {
        const QSignalBlocker b(c);
        c->setChecked(false);
    }
    {
        QCheckBox *c = ingresos ? CheckSal : CheckEnt;
        const QSignalBlocker b(c);
        c->setChecked(true);
    }
    PanelSal->setChecked(!ingresos);
    PanelEnt->setChecked(ingresos);
    PanelBal->setChecked(true);
    MostrarSeriesBeneficio();
}

void TVBeneficio::CheckSalClick()
{
    // The swatch stays up while at least one of the three boxes is ticked; clearing only CheckSal
    // with CheckAlb still ticked leaves it up.
    PanelSal->setChecked(
        !(CheckSal->isChecked() || CheckAlb->isChecked() || CheckTiq->isChecked()));
    MostrarSeriesBeneficio();
    ValidaF();
}

void TVBeneficio::CheckEntClick()
{
    PanelEnt->setChecked(!(CheckEnt->isChecked() || CheckBie->isChecked()));
    MostrarSeriesBeneficio();
    ValidaF();
}

void TVBeneficio::MostrarSeriesBeneficio()
{
    GrafEst1->Mostrar({CheckSal->isChecked() || CheckAlb->isChecked() || CheckTiq->isChecked(),
                       CheckEnt->isChecked() || CheckBie->isChecked(), CheckBal->isChecked()});
}

// A period of a single day is accepted. The output dates are untouched when either text fails to
// normalise, but they are already written when the order is wrong: 31 January to 1 January fills
// both and returns false. Callers must use them only on true.
bool TVBeneficio::LeerPeriodo(QDate &desde, QDate &hasta) const
{
    const QString i = NormalizarFecha(Edit3->text(), false);
    const QString f = NormalizarFecha(Edit4->text(), false);
    if (i.isEmpty() || f.isEmpty())
        return false;
    desde = TextoAFecha(i);
    hasta = TextoAFecha(f);
    return desde.isValid() && hasta.isValid() && desde <= hasta;
}

void TVBeneficio::Valida()
{
    // Local dates are used so that a running computation keeps its own desde_ and hasta_ until
    // step 0 reads them again.
    QDate d, h;
    const bool valido = LeerPeriodo(d, h);
    BtnAgilizar->setEnabled(valido);
    if (!valido) {
        calculo_.Paso = 255;
        return;
    }
    // Going back to step 0 is enough to restart a run in progress, since Paso looks at the number
    // on each call. A new loop is started only when none is running.
    calculo_.Paso = 0;
    if (!calculo_.Calculando())
        GenerarGrafico(true);
}

void TVBeneficio::GenerarGrafico(bool atender) { calculo_.Calcular(atender); }

void TVBeneficio::BtnAgilizarClick()
{
    TVDialogoGraf::BtnAgilizarClick();
    calculo_.Agilizar();
}

// Performs the current step and stores the next one. A full run goes 0, 2, 3, 4, then 5
// repeatedly, 15, 16, 251 and 255; an unusable period goes 0, 250, 251, 255. The number is held by
// reference in calculo_, which lets Valida redirect the run between two calls.
void TVBeneficio::Paso()
{
    int &paso = calculo_.Paso;
    switch (paso) {
    case 0:
        paso = BtnAgilizar->isEnabled() && LeerPeriodo(desde_, hasta_) ? 2 : 250;
        return;
    case 2:
        // A period equal to the last one recorded skips straight to the cleanup and leaves the
        // chart as it is. To count the same dates again, for instance with other boxes ticked, the
        // recorded dates must be changed beforehand.
        paso = desde_ == UltimaFechaInicial && hasta_ == UltimaFechaFinal ? 251 : 3;
        return;
    case 3:
        BtnImpGraf->setEnabled(false);
        Panel4->setText(QStringLiteral("Beneficio desde el ") + FechaATexto(desde_) +
                        QStringLiteral(" hasta el ") + FechaATexto(hasta_));
        GrafEst1->Inicia();
        GrafEst1->Rango(desde_, hasta_);
        // The currency is read once per run, so the counting and the three totals all use the same
        // one.
        moneda_ = BarraDeEstado1->MonedaActual();
        paso = 4;
        return;
    case 4: {
        for (QLabel *l : {LabelI, LabelG, LabelB}) {
            l->setText(FormatoImporte(moneda_, 0));
            Rojo(l, true);
        }
        // The conditions are a snapshot of the boxes. A box changed later has no effect on this
        // counting object, only on the one built when the run passes here again.
        TCalculoBeneficio::Condiciones c;
        c.Desde = desde_;
        c.Hasta = hasta_;
        c.Fuentes = {CheckSal->isChecked(), CheckAlb->isChecked(), CheckTiq->isChecked(),
                     CheckEnt->isChecked(), CheckBie->isChecked()};
        c.SoloPagado = CheckBox3->isChecked();
        c.Recargo = EmpresaEnRE;
        c.Moneda = moneda_;
        beneficio_ = std::make_unique<TCalculoBeneficio>(c);
        beneficio_->AlAnotar = [this](int serie, double importe, const QDate &fecha) {
            GrafEst1->AsignaPunto(serie, importe, fecha);
        };
        paso = 5;
        return;
    }
    case 5:
        // The step number stays at 5 while the counting object reports more work, so each call
        // advances it once.
        if (!beneficio_->Paso())
            paso = 15;
        return;
    case 15:
        LabelI->setText(FormatoImporte(moneda_, beneficio_->Ingresos()));
        LabelG->setText(FormatoImporte(moneda_, beneficio_->Gastos()));
        // The difference is rounded again because subtracting doubles can leave a residue: 0.3
        // less 0.1 gives 0.19999999999999998.
        LabelB->setText(FormatoImporte(
            moneda_, RedondearImporte(moneda_, beneficio_->Ingresos() - beneficio_->Gastos())));
        for (QLabel *l : {LabelI, LabelG, LabelB})
            Rojo(l, false);
        paso = 16;
        return;
    case 16:
        GrafEst1->Terminado(CheckBox1->isChecked());
        MostrarSeriesBeneficio();
        BtnImpGraf->setEnabled(true);
        // Recorded only once the chart is complete, so a run interrupted earlier does not make
        // step 2 skip the same period next time.
        UltimaFechaInicial = desde_;
        UltimaFechaFinal = hasta_;
        paso = 251;
        return;
    case 250:
        Panel4->clear();
        GrafEst1->Inicia();
        paso = 251;
        return;
    case 251:
        beneficio_.reset();
        paso = 255;
        return;
    default:
        // Any number without a step of its own, 255 included, passes through the cleanup and ends
        // at 255 again.
        paso = 251;
        return;
    }
}

void RegistrarBeneficio()
{
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVBeneficio(propietario); });
    // The current set of services is fetched, one entry is replaced and the whole set is stored
    // back, which keeps the entries registered by others.
    TServiciosDocumentos s = ServiciosDocumentos();
    s.Estadistica = [](int tipo) {
        TVQN *vqn = TVQN::VQN();
        if (!vqn)
            return;
        // The kind is captured by value because the preset runs inside the callback, on the dialog
        // handed to it; a dialog of another class is left alone.
        vqn->AbrirDialogoPreparado(kItem, [tipo](QDialog *d) {
            if (auto *dialogo = qobject_cast<TVBeneficio *>(d))
                dialogo->Preparar(tipo);
        });
    };
    FijarServiciosDocumentos(std::move(s));
}
