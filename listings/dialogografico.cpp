/*
 * Runs a calculation in small steps and builds the window shared by the chart dialogs.
 * TCalculoPasos hands Turno to a TPasos, which repeats it either in separate turns or straight
 * through, until Paso reaches 255. TVDialogoGraf lays out the period, the series boxes, the chart
 * and its legend, and keeps each box and its colour swatch in step. Changes to the dates go to
 * Valida, while the accumulated box, a change of currency and showing the dialog go through
 * ValidaF, which first forgets the last start date.
 */
#include "listings/dialogografico.h"

#include "core/barraestado.h"
#include "core/errores.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "listings/grafest.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// ---- TCalculoPasos ----

TCalculoPasos::TCalculoPasos(QObject *dueno, std::function<void()> paso)
        : pasos_(new TPasos([this] { return Turno(); }, dueno)), paso_(std::move(paso))
{
}

// The callback given to TPasos holds this object's address, and TPasos was created with another
// owner, so it must be stopped before the object goes.
TCalculoPasos::~TCalculoPasos() { pasos_->Detener(); }

// Does one step and returns whether another turn is wanted. A step ends the work by setting Paso
// to 255; that turn still returns true, and the following one clears calculando_ and stops.
bool TCalculoPasos::Turno()
{
    if (Paso == 255) {
        calculando_ = false;
        return false;
    }
    try {
        paso_();
    } catch (...) {
        // Puts the state back to finished before passing the error on. Otherwise calculando_ would
        // stay true and Calcular would ignore later calls.
        calculando_ = false;
        Paso = 255;
        throw;
    }
    return true;
}

// Starts the work in turns when atender is true, returning with it still pending, or else runs it
// to the end before returning. Paso isn't touched here, so the caller must set the first step
// beforehand; with Paso at 255 the run ends without doing a step.
void TCalculoPasos::Calcular(bool atender)
{
    // A call made during a calculation is ignored and leaves AtenderMensajes as it was.
    if (calculando_)
        return;
    AtenderMensajes = atender;
    calculando_ = true;
    if (atender) {
        pasos_->Iniciar();
        return;
    }
    try {
        pasos_->Completar();
    } catch (...) {
        MostrarFallo();
    }
}

// Finishes a calculation running in turns within this one call. When nothing is running it only
// clears AtenderMensajes.
void TCalculoPasos::Agilizar()
{
    AtenderMensajes = false;
    if (!calculando_ || !pasos_->EnMarcha())
        return;
    try {
        pasos_->Completar();
    } catch (...) {
        MostrarFallo();
    }
}

// ---- TVDialogoGraf ----

namespace {

// Builds a legend swatch that works as a toggle: pressed in means the series is hidden.
QPushButton *Muestra(QWidget *padre, const QString &nombre, const QColor &color)
{
    auto *b = new QPushButton(padre);
    b->setObjectName(nombre);
    b->setFixedSize(25, 11);
    b->setCheckable(true);
    b->setChecked(false); // raised: the series is shown
    // The swatches stay out of the tab order; the check boxes do the same job from the keyboard.
    b->setFocusPolicy(Qt::NoFocus);
    // A single arg call replaces all three %1 marks with the colour. The checked rule changes only
    // the border, so the colour stays visible in both states.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:2px outset %1;}"
                                    "QPushButton:checked{border:2px inset %1;}")
                         .arg(color.name()));
    return b;
}

} // namespace

TVDialogoGraf::TVDialogoGraf(QWidget *parent) : TVDialogo0(parent)
{
    auto *principal = new QVBoxLayout(Panel1);
    auto *arriba = new QHBoxLayout;
    principal->addLayout(arriba, 1);

    ColumnaControles = new QVBoxLayout;
    arriba->addLayout(ColumnaControles);

    GroupPeriodo = new QGroupBox(QStringLiteral("Período"), Panel1);
    auto *periodo = new QGridLayout(GroupPeriodo);
    Edit3 = new QLineEdit(GroupPeriodo);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit4 = new QLineEdit(GroupPeriodo);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    RFecha1 = new TRFecha(GroupPeriodo);
    RFecha1->setCampoEdit(Edit3);
    RFecha2 = new TRFecha(GroupPeriodo);
    RFecha2->setCampoEdit(Edit4);
    auto *l3 = new QLabel(QStringLiteral("Fecha &inicial:"), GroupPeriodo);
    l3->setBuddy(Edit3);
    auto *l4 = new QLabel(QStringLiteral("Fecha &final:"), GroupPeriodo);
    l4->setBuddy(Edit4);
    periodo->addWidget(l3, 0, 0);
    periodo->addWidget(Edit3, 0, 1);
    periodo->addWidget(RFecha1, 0, 2);
    periodo->addWidget(l4, 1, 0);
    periodo->addWidget(Edit4, 1, 1);
    periodo->addWidget(RFecha2, 1, 2);
    ColumnaControles->addWidget(GroupPeriodo);
    connect(Edit3, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(Edit4, &QLineEdit::textChanged, this, [this] { Valida(); });

    GroupContabilizar = new QGroupBox(QStringLiteral("Contabilizar"), Panel1);
    auto *contabilizar = new QVBoxLayout(GroupContabilizar);
    CheckSal = new QCheckBox(GroupContabilizar);
    CheckSal->setObjectName(QStringLiteral("CheckSal"));
    CheckEnt = new QCheckBox(GroupContabilizar);
    CheckEnt->setObjectName(QStringLiteral("CheckEnt"));
    CheckBal = new QCheckBox(GroupContabilizar);
    CheckBal->setObjectName(QStringLiteral("CheckBal"));
    // Ticked before the toggled signal is connected further down, so this doesn't redraw the
    // chart. It matches the swatches, which start raised.
    for (QCheckBox *c : {CheckSal, CheckEnt, CheckBal}) {
        c->setChecked(true);
        contabilizar->addWidget(c);
    }
    ColumnaControles->addWidget(GroupContabilizar);
    CheckBox1 = new QCheckBox(QStringLiteral("A&cumulado"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    ColumnaControles->addWidget(CheckBox1);
    // Takes up the spare height below the controls. A widget appended to ColumnaControles later
    // would land under this gap, so one meant to sit with the controls has to be inserted before
    // it.
    ColumnaControles->addStretch(1);

    // The chart, its title band and legend, and the derived dialog's results.
    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(0);
    arriba->addLayout(derecha);
    GrafEst1 = new TGrafEst(Panel1);
    derecha->addWidget(GrafEst1);
    Panel4 = new QLabel(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setAutoFillBackground(true);
    Panel4->setStyleSheet(QStringLiteral("QLabel{background:rgb(0,64,0);color:white;}"));
    // Reads the chart's width once, so the chart must already exist, and later changes to its
    // width don't carry over.
    Panel4->setFixedWidth(GrafEst1->width());
    derecha->addWidget(Panel4);
    auto *leyenda = new QHBoxLayout;
    leyenda->setContentsMargins(0, 4, 0, 4);
    // The leading :: is needed because the member function Muestra hides the free one inside the
    // class.
    PanelSal = ::Muestra(Panel1, QStringLiteral("PanelSal"), TGrafEst::ColoresSerie[0]);
    PanelEnt = ::Muestra(Panel1, QStringLiteral("PanelEnt"), TGrafEst::ColoresSerie[1]);
    PanelBal = ::Muestra(Panel1, QStringLiteral("PanelBal"), QColor(193, 193, 0));
    Label6 = new QLabel(Panel1);
    Label7 = new QLabel(Panel1);
    Label8 = new QLabel(Panel1);
    for (auto [panel, etiqueta] :
         {std::pair{PanelSal, Label6}, std::pair{PanelEnt, Label7}, std::pair{PanelBal, Label8}}) {
        leyenda->addWidget(panel);
        leyenda->addWidget(etiqueta);
        leyenda->addSpacing(8);
    }
    leyenda->addStretch(1);
    derecha->addLayout(leyenda);
    ColumnaResultados = new QVBoxLayout;
    derecha->addLayout(ColumnaResultados);
    derecha->addStretch(1);

    Botones = new QHBoxLayout;
    principal->addLayout(Botones);
    BtnAgilizar = new QPushButton(QStringLiteral("Agili&zar"), Panel1);
    BtnAgilizar->setObjectName(QStringLiteral("BtnAgilizar"));
    BtnImpGraf = new QPushButton(QStringLiteral("I&mprimir"), Panel1);
    BtnImpGraf->setObjectName(QStringLiteral("BtnImpGraf"));
    BtnImpGraf->setEnabled(false);
    BtnOK = new QPushButton(QStringLiteral("&Aceptar"), Panel1);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnAyuda = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton),
                               QStringLiteral("A&yuda"), Panel1);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setEnabled(false); // no help content exists
    Botones->addWidget(BtnAgilizar);
    Botones->addWidget(BtnImpGraf);
    Botones->addStretch(1);
    Botones->addWidget(BtnOK);
    Botones->addWidget(BtnAyuda);

    connect(BtnAgilizar, &QPushButton::clicked, this, [this] { BtnAgilizarClick(); });
    connect(BtnImpGraf, &QPushButton::clicked, this, [this] {
        // An error while printing is shown here, as exceptions must not leave a Qt slot.
        try {
            BtnImpGrafClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    // Listens to clicked and not toggled, so setting the box from code doesn't start a
    // recalculation.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { ValidaF(); });
    // Pressing a raised swatch checks it, Muestra unticks the box, and the box's toggled signal
    // sets the swatch to the state it already has and redraws once. It can't loop, because
    // setChecked on the swatch doesn't emit clicked. The lambdas copy the pointers, since the loop
    // variables are gone when they run.
    for (auto [panel, caja] : {std::pair{PanelSal, CheckSal}, std::pair{PanelEnt, CheckEnt},
                               std::pair{PanelBal, CheckBal}}) {
        connect(panel, &QPushButton::clicked, this, [this, panel, caja] { Muestra(panel, caja); });
        connect(caja, &QCheckBox::toggled, this, [this, panel, caja] {
            panel->setChecked(!caja->isChecked());
            MostrarSeries();
        });
    }

    // FormCreate.
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setConvierte(true);
    BarraDeEstado1->setEuros(true);
    GrafEst1->Moneda = moEuros;
    GrafEst1->InvertirOrden();
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this,
            [this] { BarraDeEstado1CambiaMoneda(); });
    FijarTamanoDiseno(QSize(600, 360));
}

void TVDialogoGraf::Muestra(QPushButton *panel, QCheckBox *caja)
{
    // The click toggled the swatch; the box follows ("raised" is ticked), and its change redraws.
    caja->setChecked(!panel->isChecked());
}

void TVDialogoGraf::AlMostrar() { ValidaF(); }

// Validates with no remembered start date. A default QDate is null and equals no valid date, so
// the period can't be taken for the one handled last.
void TVDialogoGraf::ValidaF()
{
    UltimaFechaInicial = QDate();
    Valida();
}

// The order of the flags is that of the legend: PanelSal, PanelEnt, PanelBal.
void TVDialogoGraf::MostrarSeries()
{
    GrafEst1->Mostrar({CheckSal->isChecked(), CheckEnt->isChecked(), CheckBal->isChecked()});
}

// Adds the short name of the currency now selected in the status bar to the text of the title
// band, in the form "title (en currency)".
QString TVDialogoGraf::TituloImpreso() const
{
    return Panel4->text() + QStringLiteral(" (en ") +
           NombresMoneda[nmCorto][BarraDeEstado1->MonedaActual()] + QStringLiteral(")");
}

void TVDialogoGraf::BtnImpGrafClick() { GrafEst1->Imprimir(TituloImpreso()); }

void TVDialogoGraf::BtnAgilizarClick() { AtenderMensajes = false; }

void TVDialogoGraf::BarraDeEstado1CambiaMoneda()
{
    // Set before ValidaF, so that whatever the validation redraws already finds the new currency.
    GrafEst1->Moneda = BarraDeEstado1->MonedaActual();
    ValidaF();
}
