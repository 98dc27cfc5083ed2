/*
 * Implements two withholding-tax dialogs on one base: TVLiqRet has the period controls, the
 * stepped calculation and the total, while TVLiq110 and TVLiq115 add their own controls and submit
 * their own form. A derived constructor must add its controls and figure boxes first, then call
 * FormCreate, which finds them by object name and connects the signals, and then AjustarPanel2.
 * What a form lacks is a null pointer, which the shared code tests for. An input change runs
 * Valida, the steps end in Mostrar, and BtnAeatClick submits the figures shown.
 */
#include "treasury/liquidarretenciones.h"

#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "treasury/enlacezareroz.h"

#include <QComboBox>
#include <QSizePolicy>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TVLiqRet::TVLiqRet(QWidget *parent) : TVDialogo3(parent)
{
    pasos_ = new TPasos(
        [this] {
            if (calculo_ && calculo_->Paso())
                return true;
            return false;
        },
        this);
    // Forgetting the period lets the same one be tried again; otherwise Valida would treat the
    // failed request as already served.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        calculo_.reset();
        recordado_.reset();
        MostrarFallo(fallo);
    };
    connect(pasos_, &TPasos::terminado, this, [this] { Mostrar(); });

    auto *cuerpo = new QVBoxLayout(Cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    Periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    Periodo->setObjectName(QStringLiteral("GroupBox1"));
    // The base uses rows 0, 2 and 4 of this grid. Row 1 is left for the quarter caption of form
    // 111 or the radio buttons of form 115, and row 3 for the month list.
    RejillaPeriodo = new QGridLayout(Periodo);
    auto *etiquetaAno = new QLabel(QStringLiteral("&Ejercicio:"), Periodo);
    EditNum1 = new QLineEdit(Periodo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    // A year: digits only, no thousands point.
    EditNum1->setValidator(new QIntValidator(0, 9999, EditNum1));
    EditNum1->setMaxLength(4);
    etiquetaAno->setBuddy(EditNum1);
    ComboBox1 = new QComboBox(Periodo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("1er. Trimestre"), QStringLiteral("2º Trimestre"),
                         QStringLiteral("3er. Trimestre"), QStringLiteral("4º Trimestre")});
    BitBtn4 = new QPushButton(QStringLiteral("&Anterior"), Periodo);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn5 = new QPushButton(QStringLiteral("&Siguiente"), Periodo);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    for (QPushButton *b : {BitBtn4, BitBtn5})
        b->setAutoDefault(false);
    RejillaPeriodo->addWidget(etiquetaAno, 0, 0);
    RejillaPeriodo->addWidget(EditNum1, 0, 1);
    RejillaPeriodo->addWidget(ComboBox1, 2, 0, 1, 2);
    RejillaPeriodo->addWidget(BitBtn4, 4, 0);
    RejillaPeriodo->addWidget(BitBtn5, 4, 1);
    cuerpo->addWidget(Periodo);
    cuerpo->addStretch(1);

    Panel2->setMinimumWidth(240);
    Panel2->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *res = new QVBoxLayout(Panel2);
    // Still empty here; each GrupoCifras call of a derived constructor adds a box to it, above the
    // total.
    Cifras = new QGridLayout;
    res->addLayout(Cifras);
    auto *total = new QGridLayout;
    total->addWidget(new QLabel(QStringLiteral("Total Liquidación"), Panel2), 0, 0);
    LabelTotal = new QLabel(Panel2);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTotal->setMinimumWidth(
        LabelTotal->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99 Euros")));
    total->addWidget(LabelTotal, 0, 1);
    total->setColumnStretch(1, 1);
    res->addLayout(total);
    res->addStretch(1);

    // Connections made earlier from this button are removed, so that a press runs only the handler
    // below.
    BtnAeat->disconnect();
    connect(BtnAeat, &QPushButton::clicked, this, [this] {
        try {
            BtnAeatClick();
        } catch (...) {
            MostrarFallo();
        }
        // The dialog closes even when PuedePresentar has refused or an error has been shown.
        accept();
    });
    BtnAeat->setEnabled(false);
}

// Places a box with three figures under those already in Cifras. The names follow the order of the
// captions: number, amount, withheld. FormCreate searches for these names, so a misspelt one would
// leave its label pointer null.
QGroupBox *TVLiqRet::GrupoCifras(const QString &titulo, const QString &numero,
                                 const QString &importe, const char *nombreNum,
                                 const char *nombrePer, const char *nombreRet)
{
    auto *g = new QGroupBox(titulo, Panel2);
    auto *r = new QGridLayout(g);
    const QStringList textos = {numero, importe, QStringLiteral("Importe de las retenciones")};
    const char *nombres[] = {nombreNum, nombrePer, nombreRet};
    for (int i = 0; i < 3; ++i) {
        r->addWidget(new QLabel(textos[i], g), i, 0);
        auto *l = new QLabel(QStringLiteral("0"), g);
        l->setObjectName(QString::fromLatin1(nombres[i]));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the amounts to come, so the captions keep theirs.
        l->setMinimumWidth(
            l->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99 Euros")));
        r->addWidget(l, i, 1);
    }
    r->setColumnStretch(1, 1);
    Cifras->addWidget(g, Cifras->rowCount(), 0);
    return g;
}

// Has to run after the boxes are added, because the layout's minimum size covers only what it
// already contains.
void TVLiqRet::AjustarPanel2()
{
    // The design's 240 pixels are too narrow for the captions with the machine's fonts.
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Panel2->setMinimumWidth(std::max(240, Panel2->layout()->minimumSize().width()));
    Panel2->setMaximumWidth(QWIDGETSIZE_MAX);
}

void TVLiqRet::FormCreate()
{
    // Form 115 has no Label2 labels and form 111 no ComboBox2. findChild returns null for them,
    // and the code below uses that to tell the forms apart.
    Label1Num = Panel2->findChild<QLabel *>(QStringLiteral("Label1Num"));
    Label1Per = Panel2->findChild<QLabel *>(QStringLiteral("Label1Per"));
    Label1Ret = Panel2->findChild<QLabel *>(QStringLiteral("Label1Ret"));
    ComboBox2 = findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    Label2Num = Panel2->findChild<QLabel *>(QStringLiteral("Label2Num"));
    Label2Per = Panel2->findChild<QLabel *>(QStringLiteral("Label2Per"));
    Label2Ret = Panel2->findChild<QLabel *>(QStringLiteral("Label2Ret"));
    ComboBox1->setCurrentIndex(0);
    if (ComboBox2)
        ComboBox2->setCurrentIndex(0);
    EditNum1->setText(QString::number(Hoy().year()));
    BarraDeEstado1->setEuros(true);
    LabelTotal->setText(FormatoImporte(moEuros, 0));
    // Connected after the starting values are set, so that none of them runs Valida before the
    // dialog is shown.
    connect(EditNum1, &QLineEdit::textChanged, this, [this] { Valida(); });
    for (QComboBox *c : {ComboBox1, ComboBox2})
        if (c)
            connect(c, &QComboBox::currentIndexChanged, this, [this] { Valida(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    // recordado_ holds only the dates of the period, so it must be cleared for a change of
    // currency to have any effect.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        recordado_.reset();
        Valida();
    });
}

void TVLiqRet::showEvent(QShowEvent *event)
{
    TVDialogo3::showEvent(event);
    // Both are preset to 10, which stays wherever EpigrafesGasto writes nothing through its
    // pointers. This must precede Valida, which copies them into the inputs; recordado_ does not
    // cover them, hence its reset.
    sueldos_ = alquileres_ = 10;
    EpigrafesGasto(&sueldos_, &alquileres_, nullptr);
    recordado_.reset();
    Valida();
    EditNum1->setFocus();
}

void TVLiqRet::hideEvent(QHideEvent *event)
{
    // Closed while reading: the work stops with it.
    pasos_->Detener();
    calculo_.reset();
    recordado_.reset();
    TVDialogo3::hideEvent(event);
}

// The list shown decides, so the base needs no knowledge of form 115's radio buttons. isHidden
// follows the explicit hide or show even while the dialog is off screen, which isVisible would
// not.
bool TVLiqRet::Mensual() const { return ComboBox2 && !ComboBox2->isHidden(); }

bool TVLiqRet::Calculando() const { return pasos_->EnMarcha(); }

void TVLiqRet::Valida()
{
    const qint64 ano = ValorEntero(EditNum1);
    const bool valido = !EditNum1->text().isEmpty() && ano >= 1 && ano <= 9999 &&
                        ComboBox1->currentIndex() >= 0 &&
                        (!ComboBox2 || ComboBox2->currentIndex() >= 0);
    BitBtn4->setEnabled(valido);
    BitBtn5->setEnabled(valido);
    if (!valido) {
        pasos_->Detener();
        calculo_.reset();
        return;
    }
    TEntradasRetenciones e;
    e.Ano = int(ano);
    e.Mensual = Mensual();
    e.Indice = e.Mensual ? ComboBox2->currentIndex() : ComboBox1->currentIndex();
    // The lack of a month list marks form 111, which shows two groups of figures.
    e.DosGrupos = ComboBox2 == nullptr;
    e.Moneda = BarraDeEstado1->Euros() ? moEuros : moPesetas;
    e.EpigrafeSueldos = sueldos_;
    e.EpigrafeAlquileres = alquileres_;
    // Created first because it supplies the dates compared next. A repeated request drops it and
    // leaves any work under way as it is.
    auto calculo = std::make_unique<TCalculoRetenciones>(e);
    const Recordado ahora{calculo->InicioPeriodo(), calculo->FinPeriodo()};
    if (recordado_ && *recordado_ == ahora)
        return;
    recordado_ = ahora;
    moneda_ = e.Moneda;
    // Submitting stays disabled and the labels at zero until Mostrar, so the figures of one period
    // cannot be sent under another.
    BtnAeat->setEnabled(false);
    for (QLabel *l : {Label1Num, Label2Num})
        if (l)
            l->setText(QStringLiteral("0"));
    for (QLabel *l : {Label1Per, Label1Ret, Label2Per, Label2Ret, LabelTotal})
        if (l)
            l->setText(FormatoImporte(moneda_, 0));
    // Must come before Iniciar, so that the steps find the new calculation; an earlier one is
    // destroyed by the assignment.
    calculo_ = std::move(calculo);
    pasos_->Iniciar();
}

void TVLiqRet::Mostrar()
{
    // The step function also answers false when calculo_ is empty, so the end of the steps does
    // not guarantee a result.
    if (!calculo_)
        return;
    const std::unique_ptr<TCalculoRetenciones> hecho = std::move(calculo_);
    const auto &g = hecho->Grupos();
    Label1Num->setText(FormatoCantidad(g[0].Perceptores.size()));
    Label1Per->setText(FormatoImporte(moneda_, g[0].Base));
    Label1Ret->setText(FormatoImporte(moneda_, g[0].Retenido));
    // Label2Num stands for the whole second group, as form 115 has none of its three labels.
    if (Label2Num) {
        Label2Num->setText(FormatoCantidad(g[1].Perceptores.size()));
        Label2Per->setText(FormatoImporte(moneda_, g[1].Base));
        Label2Ret->setText(FormatoImporte(moneda_, g[1].Retenido));
    }
    LabelTotal->setText(FormatoImporte(moneda_, hecho->TotalRetenido()));
    BtnAeat->setEnabled(true);
}

void TVLiqRet::BitBtn4Click()
{
    QComboBox *lista = Mensual() ? ComboBox2 : ComboBox1;
    if (lista->currentIndex() > 0) {
        lista->setCurrentIndex(lista->currentIndex() - 1);
        return;
    }
    // Blocked so that Valida does not run with the new quarter and the old year. From the first
    // quarter of 2024, the change of year below runs it once, for the fourth of 2023.
    const QSignalBlocker bloqueo(lista);
    lista->setCurrentIndex(lista->count() - 1);
    EditNum1->setText(QString::number(ValorEntero(EditNum1) - 1));
}

// The mirror of BitBtn4Click: with months listed, December 2023 is followed by January 2024.
void TVLiqRet::BitBtn5Click()
{
    QComboBox *lista = Mensual() ? ComboBox2 : ComboBox1;
    if (lista->currentIndex() < lista->count() - 1) {
        lista->setCurrentIndex(lista->currentIndex() + 1);
        return;
    }
    const QSignalBlocker bloqueo(lista);
    lista->setCurrentIndex(0);
    EditNum1->setText(QString::number(ValorEntero(EditNum1) + 1));
}

// Each refusal shows its own message, so the caller just returns. The library is checked first,
// whatever the currency.
bool TVLiqRet::PuedePresentar()
{
    if (!LibreriaZarerozInstalada(lzZareroz)) {
        AvisoModuloNoInstalado();
        return false;
    }
    if (!BarraDeEstado1->Euros()) {
        MostrarError(
            QStringLiteral("Los modelos de hacienda deben presentarse obligatoriamente en euros."));
        return false;
    }
    return true;
}

// ---- Form 111 ----

TVLiq110::TVLiq110(QWidget *parent) : TVLiqRet(parent)
{
    setObjectName(QStringLiteral("VLiq110"));
    setWindowTitle(QStringLiteral("Liquidación de rentenciones (modelo 111)"));
    setProperty("HelpContext", 478);
    auto *trimestre = new QLabel(QStringLiteral("&Trimestre"), Periodo);
    trimestre->setObjectName(QStringLiteral("LabelTrimestre"));
    trimestre->setBuddy(ComboBox1);
    RejillaPeriodo->addWidget(trimestre, 1, 0, 1, 2);
    // The Label1 names receive group 0 of the calculation and the Label2 names group 1, so the
    // titles must keep to that order.
    GrupoCifras(QStringLiteral("Rendimientos del Trabajo"), QStringLiteral("Nº de perceptores"),
                QStringLiteral("Importe de las percepciones"), "Label1Num", "Label1Per",
                "Label1Ret");
    GrupoCifras(QStringLiteral("Rendimientos de Actividades"), QStringLiteral("Nº de perceptores"),
                QStringLiteral("Importe de las percepciones"), "Label2Num", "Label2Per",
                "Label2Ret");
    FormCreate();
    AjustarPanel2();
    resize(760, 420);
}

void TVLiq110::BtnAeatClick()
{
    if (!PuedePresentar())
        return;
    // The quarter is sent as 1 to 4. The figures are parsed back from the labels, whose format
    // must therefore stay readable for TextoAEntero and TextoAReal.
    EjecutarModelo_110(TCalculoRetenciones::AnoCompleto(int(ValorEntero(EditNum1))),
                       ComboBox1->currentIndex() + 1, int(TextoAEntero(Label1Num->text())),
                       TextoAReal(Label1Per->text()), TextoAReal(Label1Ret->text()),
                       int(TextoAEntero(Label2Num->text())), TextoAReal(Label2Per->text()),
                       TextoAReal(Label2Ret->text()));
}

// ---- Form 115 ----

TVLiq115::TVLiq115(QWidget *parent) : TVLiqRet(parent)
{
    setObjectName(QStringLiteral("VLiq115"));
    setWindowTitle(QStringLiteral("Liquidación de retenciones (modelo 115)"));
    setProperty("HelpContext", 481);
    RadioButton1 = new QRadioButton(QStringLiteral("&Trimestral"), Periodo);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("&Mensual"), Periodo);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    RejillaPeriodo->addWidget(RadioButton1, 1, 0);
    RejillaPeriodo->addWidget(RadioButton2, 1, 1);
    auto *meses = new QComboBox(Periodo);
    // FormCreate finds the list by this name and keeps it as ComboBox2.
    meses->setObjectName(QStringLiteral("ComboBox2"));
    meses->addItems({QStringLiteral("Enero"), QStringLiteral("Febrero"), QStringLiteral("Marzo"),
                     QStringLiteral("Abril"), QStringLiteral("Mayo"), QStringLiteral("Junio"),
                     QStringLiteral("Julio"), QStringLiteral("Agosto"),
                     QStringLiteral("Septiembre"), QStringLiteral("Octubre"),
                     QStringLiteral("Noviembre"), QStringLiteral("Diciembre")});
    // This makes Mensual answer false at the start, in agreement with RadioButton1 being checked.
    meses->hide();
    RejillaPeriodo->addWidget(meses, 3, 0, 1, 2);
    GrupoCifras(
        QStringLiteral("Rendimientos por Arrendamientos"), QStringLiteral("Nº de arrendadores"),
        QStringLiteral("Importe de los arrendamientos"), "Label1Num", "Label1Per", "Label1Ret");
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
    FormCreate();
    AjustarPanel2();
    resize(760, 400);
}

void TVLiq115::RadioButtonClick()
{
    const bool mensual = RadioButton2->isChecked();
    // The lists must be switched before Valida, which learns through Mensual which of them counts.
    ComboBox1->setVisible(!mensual);
    ComboBox2->setVisible(mensual);
    (mensual ? ComboBox2 : ComboBox1)->setFocus();
    Valida();
}

void TVLiq115::BtnAeatClick()
{
    if (!PuedePresentar())
        return;
    // Here quarters are 0 to 3 and months go on from 4, so January is 4 and December 15; form 111
    // counts its quarters from 1.
    const int periodo = Mensual() ? ComboBox2->currentIndex() + 4 : ComboBox1->currentIndex();
    EjecutarModelo_115(TCalculoRetenciones::AnoCompleto(int(ValorEntero(EditNum1))), periodo,
                       int(TextoAEntero(Label1Num->text())), TextoAReal(Label1Per->text()),
                       TextoAReal(Label1Ret->text()));
}

void RegistrarLiquidarRetenciones()
{
    RegistrarDialogo(QStringLiteral("Liq1101"),
                     [](QWidget *propietario) { return new TVLiq110(propietario); });
    RegistrarDialogo(QStringLiteral("Liq1151"),
                     [](QWidget *propietario) { return new TVLiq115(propietario); });
}
