/*
 * Runs the VAT settlement dialog. The constructor builds the controls, and input changes then lead
 * to Valida, which turns them into a TCalculoIVA and starts it in small steps. Paso advances that
 * calculation and Mostrar writes its result into the labels and grids. recordado_ holds the period
 * and options last asked for, so a repeated request does no work; code that changes something it
 * does not hold must call Olvidar before Valida. Reiniciar disables the submit button, Mostrar
 * enables it again, and BtnAeatClick sends what the labels and grids show.
 */
#include "treasury/liquidariva.h"

#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/iconos.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSizePolicy>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString TextoSoloEuros =
    QStringLiteral("Los modelos de hacienda deben presentarse obligatoriamente en euros.");

// Makes a read-only table without selection or focus, sized to its contents. It starts hidden and
// without rows; Mostrar fills it and decides whether it is seen.
QTableWidget *Rejilla(QWidget *padre, const char *nombre, const QStringList &cabecera)
{
    auto *t = new QTableWidget(0, int(cabecera.size()), padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setHorizontalHeaderLabels(cabecera);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    t->hide();
    return t;
}

// setItem deletes the item it replaces, so a grid can be refilled without clearing it. The row
// must already exist, because setItem ignores a position outside the table.
void Celda(QTableWidget *t, int fila, int columna, const QString &texto)
{
    auto *item = new QTableWidgetItem(texto);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(fila, columna, item);
}

QLabel *Importe(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(QStringLiteral("0"), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the amounts to come, so the captions keep theirs.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99 Euros")));
    return l;
}

} // namespace

TVLiqIVA::TVLiqIVA(QWidget *parent) : TVDialogo3(parent)
{
    setObjectName(QStringLiteral("VLiqIVA"));
    setProperty("HelpContext", 472);
    pasos_ = new TPasos([this] { return Paso(); }, this);
    // Olvidar is needed besides dropping the calculation: without it Valida would take the failed
    // inputs as already served and not try them again.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        BarraDeEstado1->TerminarProgreso();
        calculo_.reset();
        Olvidar();
        MostrarFallo(fallo);
    };
    // The progress shows in the status bar; a click on it removes it and stops the reading.
    pasos_->Seguir = [this] {
        if (calculo_)
            BarraDeEstado1->PosicionProgreso(calculo_->Avance());
        // This answer ties the reading to the bar, which is why Valida makes sure the bar exists
        // before it starts the steps.
        return BarraDeEstado1->HayProgreso();
    };
    connect(pasos_, &TPasos::detenido, this, [this] {
        calculo_.reset();
        Olvidar();
    });
    connect(pasos_, &TPasos::terminado, this, [this] {
        BarraDeEstado1->TerminarProgreso();
        // Paso also answers false when there is no calculation, so the end of the steps alone does
        // not prove that there is a result.
        if (calculo_ && calculo_->Terminado()) {
            // Moved out first, so calculo_ is already empty while Mostrar runs.
            const std::unique_ptr<TCalculoIVA> hecho = std::move(calculo_);
            Mostrar(hecho->Resultado());
        }
    });

    // ---- Period ----
    auto *cuerpo = new QVBoxLayout(Cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    periodo->setObjectName(QStringLiteral("GroupBox1"));
    auto *gp = new QGridLayout(periodo);
    auto *etiquetaAno = new QLabel(QStringLiteral("&Ejercicio:"), periodo);
    EditNum1 = new QLineEdit(periodo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    // A year: digits only, no thousands point.
    EditNum1->setValidator(new QIntValidator(0, 9999, EditNum1));
    EditNum1->setMaxLength(4);
    etiquetaAno->setBuddy(EditNum1);
    RadioButton1 = new QRadioButton(QStringLiteral("&Trimestral"), periodo);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("&Mensual"), periodo);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    ComboBox1 = new QComboBox(periodo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order of the entries matters: the index goes into TEntradasIVA, Mostrar takes 3 as the
    // last quarter, and BtnAeatClick derives the period code from it.
    ComboBox1->addItems({QStringLiteral("1er. Trimestre"), QStringLiteral("2º Trimestre"),
                         QStringLiteral("3er. Trimestre"), QStringLiteral("4º Trimestre")});
    ComboBox2 = new QComboBox(periodo);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Enero"), QStringLiteral("Febrero"),
                         QStringLiteral("Marzo"), QStringLiteral("Abril"), QStringLiteral("Mayo"),
                         QStringLiteral("Junio"), QStringLiteral("Julio"), QStringLiteral("Agosto"),
                         QStringLiteral("Septiembre"), QStringLiteral("Octubre"),
                         QStringLiteral("Noviembre"), QStringLiteral("Diciembre")});
    ComboBox2->hide();
    BitBtn5 = new QPushButton(QStringLiteral("&Anterior"), periodo);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn6 = new QPushButton(QStringLiteral("&Siguiente"), periodo);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Push buttons in a dialog are auto-default, so without this Enter in the year field could
    // press one and change the period.
    for (QPushButton *b : {BitBtn5, BitBtn6})
        b->setAutoDefault(false);
    gp->addWidget(etiquetaAno, 0, 0);
    gp->addWidget(EditNum1, 0, 1);
    gp->addWidget(RadioButton1, 1, 0);
    gp->addWidget(RadioButton2, 1, 1);
    gp->addWidget(ComboBox1, 2, 0, 1, 2);
    gp->addWidget(ComboBox2, 3, 0, 1, 2);
    gp->addWidget(BitBtn5, 4, 0);
    gp->addWidget(BitBtn6, 4, 1);
    cuerpo->addWidget(periodo);

    auto *opcionales = new QGroupBox(QStringLiteral("Ficheros opcionales"), Cuerpo);
    opcionales->setObjectName(QStringLiteral("GroupBox2"));
    auto *go = new QVBoxLayout(opcionales);
    CheckVentas = new QCheckBox(QStringLiteral("&Ventas en mostrador sin facturar"), opcionales);
    CheckVentas->setObjectName(QStringLiteral("CheckVentas"));
    CheckVentas->setChecked(true);
    CheckBienes = new QCheckBox(QStringLiteral("&Bienes de inversión"), opcionales);
    CheckBienes->setObjectName(QStringLiteral("CheckBienes"));
    CheckBienes->setChecked(true);
    go->addWidget(CheckVentas);
    go->addWidget(CheckBienes);
    cuerpo->addWidget(opcionales);

    RadioGroup1 = new QGroupBox(QStringLiteral("Si resulta negativa"), Cuerpo);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *gr = new QVBoxLayout(RadioGroup1);
    RadioCompensar = new QRadioButton(QStringLiteral("A c&ompensar"), RadioGroup1);
    RadioDevolver = new QRadioButton(QStringLiteral("A &devolver"), RadioGroup1);
    RadioCompensar->setChecked(true);
    gr->addWidget(RadioCompensar);
    gr->addWidget(RadioDevolver);
    RadioGroup1->setEnabled(false);
    cuerpo->addWidget(RadioGroup1);
    cuerpo->addStretch(1);

    // ---- Results ----
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Panel2->setMinimumWidth(240);
    Panel2->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *res = new QVBoxLayout(Panel2);
    res->setContentsMargins(6, 6, 6, 6);
    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    res->addWidget(Label2);
    auto *regimen = new QGridLayout;
    regimen->addWidget(new QLabel(QStringLiteral("Régimen"), Panel2), 0, 0);
    regimen->addWidget(new QLabel(QStringLiteral("General"), Panel2), 1, 0);
    const QStringList cabecera3 = {QStringLiteral("Base Imponible"), QStringLiteral("Tipo %"),
                                   QStringLiteral("Cuota")};
    StringGrid1 = Rejilla(Panel2, "StringGrid1", cabecera3);
    regimen->addWidget(StringGrid1, 1, 1);
    auto *recargo = new QLabel(QStringLiteral("Recargo\nEquivalencia"), Panel2);
    regimen->addWidget(recargo, 2, 0);
    StringGrid2 = Rejilla(Panel2, "StringGrid2", cabecera3);
    regimen->addWidget(StringGrid2, 2, 1);
    regimen->setColumnStretch(1, 1);
    res->addLayout(regimen);
    Label9 = new QLabel(Panel2);
    Label9->setObjectName(QStringLiteral("Label9"));
    res->addWidget(Label9);
    auto *deducible = new QGridLayout;
    deducible->addWidget(new QLabel(QStringLiteral("Operaciones interiores"), Panel2), 0, 0, 1, 2);
    // Rejilla hides the vertical header, so the row captions are separate labels. They must keep
    // the order of the rows that Mostrar writes: current operations in row 0, investment goods in
    // row 1.
    auto *filas = new QVBoxLayout;
    filas->addWidget(new QLabel(QStringLiteral("Corrientes"), Panel2));
    filas->addWidget(new QLabel(QStringLiteral("Bienes invers."), Panel2));
    deducible->addLayout(filas, 1, 0);
    StringGrid3 =
        Rejilla(Panel2, "StringGrid3", {QStringLiteral("Base Imponible"), QStringLiteral("Cuota")});
    StringGrid3->setRowCount(2);
    deducible->addWidget(StringGrid3, 1, 1);
    deducible->setColumnStretch(1, 1);
    res->addLayout(deducible);

    auto *totales = new QGridLayout;
    LabelDevengado = Importe(Panel2, "LabelDevengado");
    LabelDeducible = Importe(Panel2, "LabelDeducible");
    LabelDiferencia = Importe(Panel2, "LabelDiferencia");
    LabelCompensar = Importe(Panel2, "LabelCompensar");
    LabelResultado = Importe(Panel2, "LabelResultado");
    LabelExenta = Importe(Panel2, "LabelExenta");
    Image1 = new QToolButton(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = new QToolButton(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    for (QToolButton *i : {Image1, Image2}) {
        i->setAutoRaise(true);
        i->setCursor(Qt::PointingHandCursor);
        i->setFocusPolicy(Qt::NoFocus);
        i->hide();
    }
    Image1->setIcon(IconoTema(QStringLiteral("edit-clear")));
    Image2->setIcon(IconoTema(QStringLiteral("go-next")));
    int fila = 0;
    // Adds one line and moves fila on. Column 1 stays empty where no image is given, so the
    // amounts line up in column 2. After five calls fila is 5, the row the exempt base takes.
    auto linea = [&](const QString &titulo, QLabel *importe, QToolButton *imagen) {
        totales->addWidget(new QLabel(titulo, Panel2), fila, 0);
        if (imagen)
            totales->addWidget(imagen, fila, 1);
        totales->addWidget(importe, fila, 2);
        ++fila;
    };
    linea(QStringLiteral("Total devengado:"), LabelDevengado, nullptr);
    linea(QStringLiteral("Total deducible"), LabelDeducible, nullptr);
    linea(QStringLiteral("Diferencia"), LabelDiferencia, nullptr);
    linea(QStringLiteral("A compensar de períodos anteriores"), LabelCompensar, Image1);
    linea(QStringLiteral("Resultado"), LabelResultado, Image2);
    auto *exenta = new QHBoxLayout;
    exenta->addStretch(1);
    exenta->addWidget(new QLabel(QStringLiteral("(Base exenta"), Panel2));
    exenta->addWidget(LabelExenta);
    exenta->addWidget(new QLabel(QStringLiteral(")"), Panel2));
    totales->addLayout(exenta, fila, 0, 1, 3);
    totales->setColumnStretch(2, 1);
    res->addLayout(totales);
    res->addStretch(1);

    // ---- Behaviour ----
    EditNum1->setText(QString::number(Hoy().year()));
    BarraDeEstado1->setEuros(true);
    // Connected only after the year and currency have been set, so that building the dialog starts
    // no reading; the first comes from showEvent.
    connect(EditNum1, &QLineEdit::textChanged, this, [this] { EditNum1Change(); });
    for (QComboBox *c : {ComboBox1, ComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { Valida(); });
    // clicked comes once, from the button pressed, while toggled would come from both buttons of
    // the pair.
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { RadioButtonClick(); });
    for (QCheckBox *c : {CheckVentas, CheckBienes})
        connect(c, &QCheckBox::clicked, this, [this] { Valida(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    // The currency is not part of Recordado, so without Olvidar a change between euros and pesetas
    // would look like a repeated request and the old figures would stay.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        Olvidar();
        Valida();
    });
    // An exception must not leave a slot and travel through Qt's event loop, so it is caught and
    // shown here. The same holds for the next two buttons.
    connect(Image1, &QToolButton::clicked, this, [this] {
        try {
            Image1Click();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(Image2, &QToolButton::clicked, this, [this] {
        try {
            Image2Click();
        } catch (...) {
            MostrarFallo();
        }
    });
    BtnAeat->disconnect();
    connect(BtnAeat, &QPushButton::clicked, this, [this] {
        try {
            BtnAeatClick();
        } catch (...) {
            MostrarFallo();
        }
        // Reached also after an early return of BtnAeatClick or an exception already shown, so the
        // dialog closes in those cases too.
        accept();
    });
    BtnAeat->setEnabled(false);
    // The year was set before EditNum1Change was connected, so its rule is applied here directly:
    // the box is available up to 2008 and cleared from 2009 on.
    CheckBienes->setEnabled(Ano() < 2009);
    if (Ano() > 2008)
        CheckBienes->setChecked(false);
    // The needed width is known only once the layout is filled: 310 pixels would raise the minimum
    // to 310, while 180 would leave it at 240.
    Panel2->setMinimumWidth(std::max(240, Panel2->layout()->minimumSize().width()));
    resize(700, 520);
}

TVLiqIVA::~TVLiqIVA() = default;

// Each showing calculates again, since the tables may have changed while the dialog was closed;
// Olvidar keeps Valida from settling for the earlier figures. The captions are set here too, so
// they use the value NombreIVA has at that moment.
void TVLiqIVA::showEvent(QShowEvent *event)
{
    TVDialogo3::showEvent(event);
    setWindowTitle(QStringLiteral("Liquidación del ") + NombreIVA +
                   QStringLiteral(" (modelo 303)"));
    Label2->setText(NombreIVA + QStringLiteral(" Devengado"));
    Label9->setText(NombreIVA + QStringLiteral(" Deducible"));
    EditNum1->setFocus();
    Olvidar();
    Valida();
}

void TVLiqIVA::hideEvent(QHideEvent *event)
{
    // Closed while reading: the work stops with it.
    pasos_->Detener();
    calculo_.reset();
    Olvidar();
    BarraDeEstado1->TerminarProgreso();
    TVDialogo3::hideEvent(event);
}

int TVLiqIVA::Ano() const { return int(ValorEntero(EditNum1)); }

bool TVLiqIVA::Calculando() const { return pasos_->EnMarcha(); }

// Runs at every keystroke: typing 2024 into an empty field passes 2, 20 and 202, which Valida also
// accepts as years. The box is settled before Valida reads it, and setChecked causes no second run
// because only clicked is connected. Going back to 2008 enables the box but does not tick it
// again.
void TVLiqIVA::EditNum1Change()
{
    const int ano = Ano();
    CheckBienes->setEnabled(ano < 2009);
    if (ano > 2008)
        CheckBienes->setChecked(false);
    Valida();
}

// The hidden list keeps its index, so switching back returns to the period chosen there before.
void TVLiqIVA::RadioButtonClick()
{
    const bool mensual = RadioButton2->isChecked();
    ComboBox1->setVisible(!mensual);
    ComboBox2->setVisible(mensual);
    (mensual ? ComboBox2 : ComboBox1)->setFocus();
    Valida();
}

void TVLiqIVA::Valida()
{
    const int ano = Ano();
    const bool valido = !EditNum1->text().isEmpty() && ano >= 1 && ano <= 9999 &&
                        ComboBox1->currentIndex() >= 0 && ComboBox2->currentIndex() >= 0;
    BitBtn5->setEnabled(valido);
    BitBtn6->setEnabled(valido);
    if (!valido) {
        pasos_->Detener();
        calculo_.reset();
        BarraDeEstado1->TerminarProgreso();
        return;
    }
    TEntradasIVA e;
    e.Ano = ano;
    e.Mensual = RadioButton2->isChecked();
    e.Indice = e.Mensual ? ComboBox2->currentIndex() : ComboBox1->currentIndex();
    e.Ventas = CheckVentas->isChecked();
    e.Bienes = CheckBienes->isChecked();
    e.Moneda = BarraDeEstado1->Euros() ? moEuros : moPesetas;
    // Built before the comparison because it supplies the first and last day of the period. On a
    // repeated request the early return discards this new object and leaves any work under way
    // untouched.
    auto calculo = std::make_unique<TCalculoIVA>(e);
    const Recordado ahora{calculo->InicioPeriodo(), calculo->FinPeriodo(), e.Ventas, e.Bienes};
    if (recordado_ && *recordado_ == ahora)
        return; // the figures shown are those of these inputs, or are on their way
    recordado_ = ahora;
    // Kept apart from the edit field, so the tooltips and the stored compensations refer to the
    // year that was calculated.
    ano_ = ano;
    Reiniciar(e.Moneda);
    // Must be in place before Iniciar, since Paso does nothing without a calculation. The
    // assignment also destroys the one it replaces.
    calculo_ = std::move(calculo);
    if (!BarraDeEstado1->HayProgreso())
        BarraDeEstado1->IniciarPorcentaje();
    pasos_->Iniciar();
}

// Puts the dialog in its state without figures. moneda_ is fixed here for the whole run, and
// Mostrar formats with it, so the amounts carry the currency they were calculated in.
void TVLiqIVA::Reiniciar(TMoneda moneda)
{
    moneda_ = moneda;
    BtnAeat->setEnabled(false);
    RadioGroup1->setEnabled(false);
    for (QLabel *l : {LabelDevengado, LabelDeducible, LabelDiferencia, LabelCompensar, LabelExenta})
        l->setText(FormatoNumero(moneda, 0));
    LabelResultado->setText(FormatoImporte(moneda, 0));
    for (QWidget *w : {static_cast<QWidget *>(StringGrid1), static_cast<QWidget *>(StringGrid2),
                       static_cast<QWidget *>(StringGrid3), static_cast<QWidget *>(Image1),
                       static_cast<QWidget *>(Image2)})
        w->hide();
}

bool TVLiqIVA::Paso() { return calculo_ && calculo_->Paso(); }

void TVLiqIVA::Mostrar(const TResultadoIVA &r)
{
    const TMoneda m = moneda_;
    resultado_ = r.Resultado;
    LabelDevengado->setText(FormatoNumero(m, r.TotalDevengado));
    LabelDeducible->setText(FormatoNumero(m, r.TotalDeducible));
    LabelDiferencia->setText(FormatoNumero(m, r.Diferencia));
    LabelCompensar->setText(FormatoNumero(m, r.Compensar));
    LabelExenta->setText(FormatoNumero(m, r.Exenta));
    LabelResultado->setText(FormatoImporte(m, r.Resultado));
    // The two images lead to changes in the stored compensations, so they are offered only for
    // figures in euros.
    if (m == moEuros) {
        if (r.CompensarAnterior > 0) {
            Image1->setToolTip(
                QStringLiteral("Clic para no compensar del ejercicio %1").arg(ano_ - 1));
            Image1->show();
        }
        // Index 11 is December and 3 the fourth quarter: the arrow to the next year belongs only
        // to the last period.
        const bool ultimo = RadioButton2->isChecked() ? ComboBox2->currentIndex() == 11
                                                      : ComboBox1->currentIndex() == 3;
        // The arrow is left out when CompensarActual already equals the amount: with a result of
        // -150, a value of 150 hides it and 0 shows it.
        if (r.Resultado < 0 && ultimo && !ImportesIguales(r.CompensarActual, -r.Resultado)) {
            Image2->setToolTip(QStringLiteral("Clic para compensar en ejercicio %1").arg(ano_ + 1));
            Image2->show();
        }
    }
    auto llenar = [m](QTableWidget *t, const TTablaTipos &tipos) {
        t->setRowCount(tipos.Numero());
        for (int i = 0; i < tipos.Numero(); ++i) {
            Celda(t, i, 0, FormatoNumero(m, tipos.Huecos[i].Base));
            Celda(t, i, 1, FormatoCantidad(tipos.Huecos[i].Tipo));
            Celda(t, i, 2, FormatoNumero(m, tipos.Huecos[i].Cuota));
        }
        t->setVisible(tipos.Numero() > 0);
    };
    llenar(StringGrid1, r.Devengado);
    llenar(StringGrid2, r.Recargo);
    Celda(StringGrid3, 0, 0, FormatoNumero(m, r.BaseCorrientes));
    Celda(StringGrid3, 0, 1, FormatoNumero(m, r.CuotaCorrientes));
    Celda(StringGrid3, 1, 0, FormatoNumero(m, r.BaseBienes));
    Celda(StringGrid3, 1, 1, FormatoNumero(m, r.CuotaBienes));
    // The tax amounts decide, not the bases: a base of 500 with no tax in either row leaves the
    // grid hidden, and TablaDeRejilla passes that on in Mostrada.
    StringGrid3->setVisible(r.CuotaCorrientes != 0 || r.CuotaBienes != 0);
    if (!r.Presentable()) {
        MostrarAviso(QStringLiteral("El número máximo de tipos de ") + NombreIVA +
                     QStringLiteral(" para la presentación del modelo se ha superado.\r\r"
                                    "Presentación inhabilitada."));
        // The figures stay on screen, but the submit button remains disabled, as Reiniciar left
        // it.
        return;
    }
    BtnAeat->setEnabled(true);
    // With 1,000 due, 800 deductible and 300 to compensate, 1,100 exceeds 1,000 and the choice
    // between compensating and refund opens.
    RadioGroup1->setEnabled(r.TotalDeducible + r.Compensar > r.TotalDevengado);
}

void TVLiqIVA::BitBtn5Click()
{
    QComboBox *lista = RadioButton2->isChecked() ? ComboBox2 : ComboBox1;
    if (lista->currentIndex() > 0) {
        lista->setCurrentIndex(lista->currentIndex() - 1);
        return;
    }
    // The list is silenced because its change alone would run Valida for the last period of the
    // same year. From January 2010 the dialog so goes straight to December 2009, with a single
    // run.
    const QSignalBlocker bloqueo(lista);
    lista->setCurrentIndex(lista->count() - 1);
    EditNum1->setText(QString::number(Ano() - 1)); // its change runs Valida
}

void TVLiqIVA::BitBtn6Click()
{
    QComboBox *lista = RadioButton2->isChecked() ? ComboBox2 : ComboBox1;
    if (lista->currentIndex() < lista->count() - 1) {
        lista->setCurrentIndex(lista->currentIndex() + 1);
        return;
    }
    // As in BitBtn5Click, only the change of year runs Valida, here from the last period of one
    // year to the first of the next.
    const QSignalBlocker bloqueo(lista);
    lista->setCurrentIndex(0);
    EditNum1->setText(QString::number(Ano() + 1));
}

void TVLiqIVA::Image1Click()
{
    if (!ConfirmarFmt(QStringLiteral("¿Desea dejar de compensar del ejercicio %d?"), {ano_ - 1}))
        return;
    // A zero for the previous year cancels its compensation. The inputs are the same as before, so
    // Olvidar is needed to make Valida read the tables again.
    GuardarCompensacion(ano_ - 1, 0);
    Olvidar();
    Valida();
}

void TVLiqIVA::Image2Click()
{
    if (!ConfirmarFmt(QStringLiteral("¿Desea compensar %s en el ejercicio %d?"),
                      {FormatoImporte(moneda_, -resultado_), ano_ + 1}))
        return;
    // Stored under the year the amount comes from, as in Image1Click, and with the sign turned: a
    // result of -150 is saved as 150. Nothing is recalculated; only the image goes.
    GuardarCompensacion(ano_, -resultado_);
    Image2->hide();
}

// Copies the texts with the header first, so a grid with two rates gives three rows. Each column
// needs a header item, as Rejilla provides. A cell never filled becomes an empty text, which keeps
// the rows equally long.
TTablaModelo TVLiqIVA::TablaDeRejilla(const QTableWidget *rejilla)
{
    TTablaModelo t;
    QStringList cabecera;
    for (int c = 0; c < rejilla->columnCount(); ++c)
        cabecera.append(rejilla->horizontalHeaderItem(c)->text());
    t.Filas.append(cabecera);
    for (int f = 0; f < rejilla->rowCount(); ++f) {
        QStringList fila;
        for (int c = 0; c < rejilla->columnCount(); ++c)
            fila.append(rejilla->item(f, c) ? rejilla->item(f, c)->text() : QString());
        t.Filas.append(fila);
    }
    // isHidden tells whether the grid itself was hidden; isVisible would also be false whenever
    // the dialog around it is not on screen.
    t.Mostrada = !rejilla->isHidden();
    return t;
}

void TVLiqIVA::BtnAeatClick()
{
    if (!LibreriaZarerozInstalada(lzZareroz)) {
        AvisoModuloNoInstalado();
        return;
    }
    if (!BarraDeEstado1->Euros()) {
        MostrarError(TextoSoloEuros);
        return;
    }
    const bool mensual = RadioButton2->isChecked();
    // Quarters get the codes 1 to 4 and months follow with 5 to 16, so January is 5 and December
    // 16.
    const int periodo = mensual ? ComboBox2->currentIndex() + 5 : ComboBox1->currentIndex() + 1;
    // The amounts are parsed back from the labels, so the form receives them as rounded for
    // display, and the label format has to stay readable for TextoAReal.
    EjecutarModelo_300(Ano(), periodo, TablaDeRejilla(StringGrid1), TablaDeRejilla(StringGrid2),
                       TablaDeRejilla(StringGrid3), TextoAReal(LabelCompensar->text()),
                       TextoAReal(LabelExenta->text()));
}

void RegistrarLiquidarIVA()
{
    RegistrarDialogo(QStringLiteral("LiquidarIVA1"),
                     [](QWidget *propietario) { return new TVLiqIVA(propietario); });
}
