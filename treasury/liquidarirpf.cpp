/*
 * Builds and runs the dialog that works out a quarter's income tax prepayment. Changes to the
 * inputs lead to Valida, which packs them into a TEntradasIRPF and, if they differ from the last
 * ones, starts a TCalculoIRPF that pasos_ advances step by step while the status bar shows its
 * progress. When it ends, Mostrar writes the result into the labels and enables BtnAeat, which
 * reads those labels back to fill in the form. calculo_ holds the run under way and recordado_ the
 * inputs of the figures shown or coming; a failed or stopped run clears both, so that the same
 * inputs can be computed again.
 */
#include "treasury/liquidarirpf.h"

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

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace {

const QString TextoSoloEuros =
    QStringLiteral("Los modelos de hacienda deben presentarse obligatoriamente en euros.");

QLabel *Importe(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(QStringLiteral("0"), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the amounts to come, so the captions keep theirs.
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99 Euros")));
    return l;
}

// A section of figures: each row a caption and its amount label, in a grid of the group.
class Seccion {
public:
    // Only a builder: the group box owns the layout and the widgets, so the labels handed out stay
    // valid after the Seccion goes out of scope.
    Seccion(QGroupBox *grupo) : grupo_(grupo), rejilla_(new QGridLayout(grupo))
    {
        rejilla_->setColumnStretch(1, 1);
    }
    QLabel *Fila(const QString &titulo, const char *nombre, QWidget *extra = nullptr)
    {
        QLabel *l = Importe(grupo_, nombre);
        // The extra widget shares the caption's cell, which keeps the amounts of all rows aligned
        // in column 1.
        if (extra) {
            auto *h = new QHBoxLayout;
            h->addWidget(new QLabel(titulo, grupo_));
            h->addWidget(extra);
            h->addStretch(1);
            rejilla_->addLayout(h, fila_, 0);
        } else
            rejilla_->addWidget(new QLabel(titulo, grupo_), fila_, 0);
        rejilla_->addWidget(l, fila_, 1);
        // fila_ is the next free grid row. Fila and Nota both advance it, so rows appear in the
        // order of the calls.
        ++fila_;
        return l;
    }
    // A parenthesised line under the last row: "(" caption amount ")".
    QLabel *Nota(const QString &titulo, const char *nombre, QWidget *extra = nullptr)
    {
        QLabel *l = Importe(grupo_, nombre);
        // Amounts in a note are written without the currency's name, so a narrower minimum than
        // the one Importe sets is enough.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("99.999.999,99")));
        auto *h = new QHBoxLayout;
        h->addSpacing(16);
        h->addWidget(new QLabel(titulo, grupo_));
        h->addWidget(l);
        h->addWidget(new QLabel(QStringLiteral(")"), grupo_));
        if (extra)
            h->addWidget(extra);
        h->addStretch(1);
        // Spans both columns, so the amount stands right after its caption and not in the column
        // of amounts.
        rejilla_->addLayout(h, fila_, 0, 1, 2);
        ++fila_;
        return l;
    }

private:
    QGroupBox *grupo_;
    QGridLayout *rejilla_;
    int fila_ = 0;
};

} // namespace

// The order matters: the widgets get their first values before their signals are connected, so
// filling them starts nothing, and EditNum2Change and Reiniciar are then called by hand to bring
// the dialog into a consistent state. The calculation itself waits for showEvent.
TVLiqIRPF::TVLiqIRPF(QWidget *parent) : TVDialogo3(parent)
{
    setObjectName(QStringLiteral("VLiqIRPF"));
    setWindowTitle(QStringLiteral("Pago fraccionado del IRPF (modelo 130)"));
    setProperty("HelpContext", 475);
    // The step works on whatever calculo_ holds at that moment, so Valida can put a new
    // calculation in its place; with none it yields false.
    pasos_ = new TPasos([this] { return calculo_ && calculo_->Paso(); }, this);
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        BarraDeEstado1->TerminarProgreso();
        calculo_.reset();
        // Without this, Valida would take the same inputs as already computed and never try them
        // again after a failure.
        recordado_.reset();
        MostrarFallo(fallo);
    };
    // The progress shows in the status bar; a click on it removes it and stops the reading.
    pasos_->Seguir = [this] {
        if (calculo_)
            BarraDeEstado1->PosicionProgreso(calculo_->Avance());
        return BarraDeEstado1->HayProgreso();
    };
    // A stopped run leaves the zeros of Reiniciar on screen, so its inputs must not be remembered
    // as shown.
    connect(pasos_, &TPasos::detenido, this, [this] {
        calculo_.reset();
        recordado_.reset();
    });
    connect(pasos_, &TPasos::terminado, this, [this] {
        BarraDeEstado1->TerminarProgreso();
        if (calculo_ && calculo_->Terminado()) {
            // Taken out of calculo_ first, so no calculation counts as pending while the result is
            // shown, and it is freed at the end of the block. recordado_ stays: it tells Mostrar
            // which section to fill and Valida that these inputs are done.
            const std::unique_ptr<TCalculoIRPF> hecho = std::move(calculo_);
            Mostrar(hecho->Resultado());
        }
    });

    // ---- Inputs ----
    auto *cuerpo = new QVBoxLayout(Cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);
    RadioGroup1 = new QGroupBox(QStringLiteral("Actividad"), Cuerpo);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *ga = new QVBoxLayout(RadioGroup1);
    RadioEmpresarial = new QRadioButton(QStringLiteral("&Empresarial o profesional"), RadioGroup1);
    RadioEmpresarial->setObjectName(QStringLiteral("RadioGroup1Item0"));
    RadioAgricola =
        new QRadioButton(QStringLiteral("A&grícola, ganadera, forestal o pesquera"), RadioGroup1);
    RadioAgricola->setObjectName(QStringLiteral("RadioGroup1Item1"));
    RadioEmpresarial->setChecked(true);
    ga->addWidget(RadioEmpresarial);
    ga->addWidget(RadioAgricola);
    cuerpo->addWidget(RadioGroup1);

    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    periodo->setObjectName(QStringLiteral("GroupBox1"));
    auto *gp = new QGridLayout(periodo);
    auto *etiquetaAno = new QLabel(QStringLiteral("Ejer&cicio:"), periodo);
    EditNum1 = new QLineEdit(periodo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    // The validator lets through 0 and an empty field, as typing needs; Valida is what demands a
    // year from 1 to 9999.
    EditNum1->setValidator(new QIntValidator(0, 9999, EditNum1));
    EditNum1->setMaxLength(4);
    etiquetaAno->setBuddy(EditNum1);
    auto *etiquetaTrimestre = new QLabel(QStringLiteral("&Trimestre:"), periodo);
    ComboBox1 = new QComboBox(periodo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("1er. Trimestre"), QStringLiteral("2º Trimestre"),
                         QStringLiteral("3er. Trimestre"), QStringLiteral("4º Trimestre")});
    etiquetaTrimestre->setBuddy(ComboBox1);
    BitBtn5 = new QPushButton(QStringLiteral("&Anterior"), periodo);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn6 = new QPushButton(QStringLiteral("&Siguiente"), periodo);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    // Inside a dialog push buttons are auto-default, and Enter in a field could then move the
    // quarter.
    for (QPushButton *b : {BitBtn5, BitBtn6})
        b->setAutoDefault(false);
    gp->addWidget(etiquetaAno, 0, 0);
    gp->addWidget(EditNum1, 0, 1);
    gp->addWidget(etiquetaTrimestre, 1, 0);
    gp->addWidget(ComboBox1, 1, 1);
    gp->addWidget(BitBtn5, 2, 0);
    gp->addWidget(BitBtn6, 2, 1);
    cuerpo->addWidget(periodo);

    auto *coeficiente = new QGroupBox(QStringLiteral("C&oeficiente de gastos de"), Cuerpo);
    coeficiente->setObjectName(QStringLiteral("GroupBox2"));
    auto *gc = new QGridLayout(coeficiente);
    gc->addWidget(new QLabel(QStringLiteral("difícil justificación"), coeficiente), 0, 0);
    EditNum2 = new QLineEdit(coeficiente);
    EditNum2->setObjectName(QStringLiteral("EditNum2"));
    EditNum2->setValidator(new QIntValidator(0, 99, EditNum2));
    EditNum2->setMaxLength(2);
    EditNum2->setAlignment(Qt::AlignRight);
    EditNum2->setMaximumWidth(EditNum2->fontMetrics().horizontalAdvance(QStringLiteral("9999")));
    auto *unidades = new QHBoxLayout;
    unidades->addWidget(EditNum2);
    unidades->addWidget(new QLabel(QStringLiteral("%"), coeficiente));
    unidades->addStretch(1);
    gc->addLayout(unidades, 0, 1);
    // Radio buttons with the same parent exclude one another, so this pair is independent of the
    // activity pair, which lives in its own group box.
    RadioButton1 = new QRadioButton(QStringLiteral("&sobre los ingresos"), coeficiente);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("sobre la &diferencia"), coeficiente);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    gc->addWidget(RadioButton1, 1, 0, 1, 2);
    gc->addWidget(RadioButton2, 2, 0, 1, 2);
    Nota1 = new QLabel(QStringLiteral("(Este coeficiente ha de ser el LEGAL, y siempre el MISMO en "
                                      "todos los trimestres, o la declaración no cuadrará.)"),
                       coeficiente);
    Nota1->setObjectName(QStringLiteral("Nota1"));
    Nota1->setWordWrap(true);
    Nota1->hide();
    gc->addWidget(Nota1, 3, 0, 1, 2);
    cuerpo->addWidget(coeficiente);
    cuerpo->addStretch(1);

    // ---- Results ----
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lifts any maximum width the panel had, so that long amounts can widen it.
    Panel2->setMaximumWidth(QWIDGETSIZE_MAX);
    auto *res = new QVBoxLayout(Panel2);
    res->setContentsMargins(6, 6, 6, 6);
    auto *grupoI =
        new QGroupBox(QStringLiteral("I. Actividades empresariales y profesionales"), Panel2);
    grupoI->setObjectName(QStringLiteral("GroupBoxI"));
    Seccion s1(grupoI);
    IIngresos = s1.Fila(QStringLiteral("Ingresos computables"), "IIngresos");
    CheckMostradores = new QCheckBox(QStringLiteral("Ventas en mostrador"), grupoI);
    CheckMostradores->setObjectName(QStringLiteral("CheckMostradores"));
    CheckMostradores->setChecked(true);
    // The check box goes after the closing parenthesis, so the line reads as the amount in
    // parentheses followed by its caption, which is also the switch.
    IMostradores = s1.Nota(QStringLiteral("("), "IMostradores", CheckMostradores);
    IGastos = s1.Fila(QStringLiteral("Gastos deducibles"), "IGastos");
    IAmortizaciones = s1.Nota(QStringLiteral("(Amortizaciones"), "IAmortizaciones");
    IDiferencia = s1.Fila(QStringLiteral("Rendimiento neto"), "IDiferencia");
    I20 = s1.Fila(QStringLiteral("20% del rendimiento"), "I20");
    IAnteriores = s1.Fila(QStringLiteral("Pagos fraccionados anteriores"), "IAnteriores");
    IRetenciones = s1.Fila(QStringLiteral("Retenciones e ingresos a cuenta"), "IRetenciones");
    ICuota = s1.Fila(QStringLiteral("Cuota"), "ICuota");
    res->addWidget(grupoI);

    auto *grupoII =
        new QGroupBox(QStringLiteral("II. Actividades agrícolas, ganaderas, etc..."), Panel2);
    grupoII->setObjectName(QStringLiteral("GroupBoxII"));
    Seccion s2(grupoII);
    IIIngresos = s2.Fila(QStringLiteral("Volumen de ingresos del trimestre"), "IIIngresos");
    ComboPorc = new QComboBox(grupoII);
    ComboPorc->setObjectName(QStringLiteral("ComboPorc"));
    // The order is relied on elsewhere: Valida and BtnAeatClick take index 0 as 1% and index 1 as
    // 2%.
    ComboPorc->addItems({QStringLiteral("1%"), QStringLiteral("2%")});
    ComboPorc->setCurrentIndex(1);
    auto *porcentaje = new QWidget(grupoII);
    auto *hp = new QHBoxLayout(porcentaje);
    hp->setContentsMargins(0, 0, 0, 0);
    hp->addWidget(ComboPorc);
    hp->addWidget(new QLabel(QStringLiteral("de los ingresos"), porcentaje));
    // No caption text of its own: the combo box and the words after it form the caption, as in "2%
    // de los ingresos".
    II2 = s2.Fila(QString(), "II2", porcentaje);
    IIRetenciones = s2.Fila(QStringLiteral("Retenciones e ingresos a cuenta"), "IIRetenciones");
    IICuota = s2.Fila(QStringLiteral("Cuota"), "IICuota");
    res->addWidget(grupoII);

    auto *grupoIII = new QGroupBox(QStringLiteral("III. Total liquidación"), Panel2);
    grupoIII->setObjectName(QStringLiteral("GroupBoxIII"));
    Seccion s3(grupoIII);
    IIISuma = s3.Fila(QStringLiteral("Suma del trimestre"), "IIISuma");
    IIIMinoracion = s3.Fila(QStringLiteral("Minoración"), "IIIMinoracion");
    IIIDiferencia = s3.Fila(QStringLiteral("Diferencia"), "IIIDiferencia");
    IIIResNeg = s3.Fila(QStringLiteral("Resultados negativos trimestres anteriores"), "IIIResNeg");
    IIIResultado = s3.Fila(QStringLiteral("Resultado"), "IIIResultado");
    res->addWidget(grupoIII);
    res->addStretch(1);

    // ---- Behaviour ----
    ComboBox1->setCurrentIndex(0);
    EditNum1->setText(QString::number(Hoy().year()));
    // Must agree with the currency given to Reiniciar below, which formats the first zeros.
    BarraDeEstado1->setEuros(true);
    connect(EditNum1, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Valida(); });
    connect(ComboPorc, &QComboBox::currentIndexChanged, this, [this] { Valida(); });
    // clicked, unlike toggled, is emitted once per user action and not by setChecked, so one
    // choice does not run the handler for both buttons.
    for (QRadioButton *r : {RadioEmpresarial, RadioAgricola})
        connect(r, &QRadioButton::clicked, this, [this] { RadioGroup1Click(); });
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { Valida(); });
    connect(CheckMostradores, &QCheckBox::clicked, this, [this] { Valida(); });
    connect(EditNum2, &QLineEdit::textChanged, this, [this] { EditNum2Change(); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
    // The figures are computed anew in the other currency, not converted from the labels, because
    // each amount is rounded in the currency of the listing.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        recordado_.reset();
        Valida();
    });
    // Drops the connections the button already had, so that a click runs only the handler below.
    BtnAeat->disconnect();
    connect(BtnAeat, &QPushButton::clicked, this, [this] {
        // An exception must not escape from a slot into Qt's event loop, so it is shown here.
        try {
            BtnAeatClick();
        } catch (...) {
            MostrarFallo();
        }
        // Reached after a notice or an error as well: the dialog closes however the click ends.
        accept();
    });
    BtnAeat->setEnabled(false);
    // Sets the note and its radio buttons to match the empty coefficient. The Valida it calls
    // stops early, as the dialog is not visible yet.
    EditNum2Change();
    Reiniciar(moEuros);
    // Measured once all rows exist, so that the captions and the room reserved for amounts fit
    // without clipping; 240 is the least it may be.
    Panel2->setMinimumWidth(std::max(240, Panel2->layout()->minimumSize().width()));
    resize(820, 600);
}

TVLiqIRPF::~TVLiqIRPF() = default;

void TVLiqIRPF::showEvent(QShowEvent *event)
{
    TVDialogo3::showEvent(event);
    (Agricola() ? RadioAgricola : RadioEmpresarial)->setFocus();
    // Each showing reads the data again even with the same inputs, since the documents may have
    // changed in between. The widget already counts as visible here, so Valida goes on to compute.
    recordado_.reset();
    Valida();
}

void TVLiqIRPF::hideEvent(QHideEvent *event)
{
    // Closed while reading: the work stops with it.
    pasos_->Detener();
    calculo_.reset();
    recordado_.reset();
    BarraDeEstado1->TerminarProgreso();
    TVDialogo3::hideEvent(event);
}

bool TVLiqIRPF::Agricola() const { return RadioAgricola->isChecked(); }

bool TVLiqIRPF::Calculando() const { return pasos_->EnMarcha(); }

// The coefficient applies only to business and professional activities. The field must be enabled
// or disabled first, because EditNum2Change and Valida both read that state; its text is kept, so
// a 5 typed earlier counts again on switching back.
void TVLiqIRPF::RadioGroup1Click()
{
    EditNum2->setEnabled(!Agricola());
    EditNum2Change();
}

void TVLiqIRPF::EditNum2Change()
{
    // The note and the choice of what the percentage applies to matter only when a coefficient
    // above zero is in force.
    const bool nota = TextoAReal(EditNum2->text()) > 0 && EditNum2->isEnabled();
    Nota1->setVisible(nota);
    RadioButton1->setEnabled(nota);
    RadioButton2->setEnabled(nota);
    Valida();
}

// The one gate to the calculation, safe to call after any change. It ends early when the year or
// quarter is not usable, when the dialog is hidden, or when the inputs equal the remembered ones;
// otherwise it discards the run under way and starts another, so quick typing leaves only the last
// inputs being computed.
void TVLiqIRPF::Valida()
{
    const qint64 ano = ValorEntero(EditNum1);
    const bool valido =
        !EditNum1->text().isEmpty() && ano >= 1 && ano <= 9999 && ComboBox1->currentIndex() >= 0;
    BitBtn5->setEnabled(valido);
    BitBtn6->setEnabled(valido);
    if (!valido) {
        // Half-typed input, such as an empty year, must not leave an earlier run going that would
        // show its figures later.
        pasos_->Detener();
        calculo_.reset();
        BarraDeEstado1->TerminarProgreso();
        return;
    }
    if (!isVisible())
        return; // computed when shown
    TEntradasIRPF e;
    e.Ano = int(ano);
    // Counted from zero: the third quarter is 2.
    e.Trimestre = ComboBox1->currentIndex();
    e.Agricola = Agricola();
    // A disabled coefficient (agricultural activity) does not count.
    e.Coeficiente = EditNum2->isEnabled() ? TextoAReal(EditNum2->text()) : 0;
    e.SobreDiferencia = RadioButton2->isChecked();
    e.PorcentajeAgricola = ComboPorc->currentIndex() == 0 ? 1 : 2;
    e.Mostradores = CheckMostradores->isChecked();
    // Comes from the company's settings and not from a widget, yet it is part of the comparison
    // below, so a change in it also leads to a new calculation.
    e.Recargo = EmpresaEnRE;
    e.Moneda = BarraDeEstado1->Euros() ? moEuros : moPesetas;
    if (recordado_ && *recordado_ == e)
        return; // the figures shown are those of these inputs, or are on their way
    // Set before the run starts, because Mostrar looks here to know which activity the result
    // belongs to.
    recordado_ = e;
    // Clears the old figures and disables BtnAeat, so the form cannot be filled in from a result
    // that no longer matches the inputs.
    Reiniciar(e.Moneda);
    // Replaces, and so frees, an unfinished calculation of earlier inputs.
    calculo_ = std::make_unique<TCalculoIRPF>(e);
    // The progress may still be there from the run just replaced; it is then reused.
    if (!BarraDeEstado1->HayProgreso())
        BarraDeEstado1->IniciarPorcentaje();
    pasos_->Iniciar();
}

void TVLiqIRPF::Reiniciar(TMoneda moneda)
{
    // Kept so that Mostrar formats the result in the currency it was computed in.
    moneda_ = moneda;
    BtnAeat->setEnabled(false);
    for (QLabel *l : {IIngresos, IMostradores, IGastos, IAmortizaciones, IDiferencia, I20,
                      IAnteriores, IRetenciones, IIIngresos, II2, IIRetenciones, IIISuma,
                      IIIMinoracion, IIIDiferencia, IIIResNeg})
        l->setText(FormatoNumero(moneda, 0));
    // The two quotas and the final result carry the currency's name; the other figures are plain
    // numbers.
    for (QLabel *l : {ICuota, IICuota, IIIResultado})
        l->setText(FormatoImporte(moneda, 0));
}

void TVLiqIRPF::Mostrar(const TResultadoIRPF &r)
{
    const TMoneda m = moneda_;
    if (!recordado_ || !recordado_->Agricola) {
        IIngresos->setText(FormatoNumero(m, r.Ingresos));
        IMostradores->setText(FormatoNumero(m, r.Mostradores));
        IGastos->setText(FormatoNumero(m, r.Gastos));
        IAmortizaciones->setText(FormatoNumero(m, r.Amortizaciones));
        IDiferencia->setText(FormatoNumero(m, r.Diferencia));
        I20->setText(FormatoNumero(m, r.Veinte));
        IAnteriores->setText(FormatoNumero(m, r.Anteriores));
        IRetenciones->setText(FormatoNumero(m, r.Retenciones));
        ICuota->setText(FormatoImporte(m, r.Cuota));
    } else {
        IIIngresos->setText(FormatoNumero(m, r.IIIngresos));
        II2->setText(FormatoNumero(m, r.IIPorcentaje));
        IIRetenciones->setText(FormatoNumero(m, r.IIRetenciones));
        IICuota->setText(FormatoImporte(m, r.IICuota));
    }
    IIISuma->setText(FormatoNumero(m, r.Suma));
    IIIMinoracion->setText(FormatoNumero(m, r.Minoracion));
    IIIDiferencia->setText(FormatoNumero(m, r.DiferenciaIII));
    IIIResNeg->setText(FormatoNumero(m, r.Negativos));
    IIIResultado->setText(FormatoImporte(m, r.Resultado));
    // Only now do the labels hold a complete result for BtnAeatClick to read.
    BtnAeat->setEnabled(true);
}

// One quarter back, crossing the year when needed: from the first quarter of 2024 to the fourth of
// 2023. From year 1 it reaches 0, which Valida rejects, disabling both arrows.
void TVLiqIRPF::BitBtn5Click()
{
    if (ComboBox1->currentIndex() > 0) {
        ComboBox1->setCurrentIndex(ComboBox1->currentIndex() - 1);
        return;
    }
    // With the combo box silent, Valida runs once on the final pair; otherwise it would first
    // start a calculation for the fourth quarter of the year being left.
    const QSignalBlocker bloqueo(ComboBox1);
    ComboBox1->setCurrentIndex(3);
    EditNum1->setText(QString::number(ValorEntero(EditNum1) - 1)); // its change runs Valida
}

void TVLiqIRPF::BitBtn6Click()
{
    if (ComboBox1->currentIndex() < 3) {
        ComboBox1->setCurrentIndex(ComboBox1->currentIndex() + 1);
        return;
    }
    // As in BitBtn5Click: from the fourth quarter of 2024 to the first of 2025 with a single
    // calculation, started by the change of year.
    const QSignalBlocker bloqueo(ComboBox1);
    ComboBox1->setCurrentIndex(0);
    EditNum1->setText(QString::number(ValorEntero(EditNum1) + 1));
}

// Hands the figures to form 130 after checking that its module is installed and that the amounts
// are in euros. They are read back from the labels, so TextoAReal must understand what
// FormatoNumero writes, and the figures passed on are exactly those the user sees.
void TVLiqIRPF::BtnAeatClick()
{
    if (!LibreriaZarerozInstalada(lzZareroz)) {
        AvisoModuloNoInstalado();
        return;
    }
    if (!BarraDeEstado1->Euros()) {
        MostrarError(TextoSoloEuros);
        return;
    }
    const bool agricola = Agricola();
    // 0 for business and professional activities, 1 for agricultural ones at 2% and 2 for those at
    // 1%, so the numbering runs opposite to the percentages.
    const int regimen = !agricola ? 0 : ComboPorc->currentIndex() == 1 ? 1 : 2;
    // The quarter goes from 0 to 3. Section II has no rows for expenses or earlier payments, so an
    // agricultural activity passes 0 for both.
    EjecutarModelo_130(int(ValorEntero(EditNum1)), ComboBox1->currentIndex(), regimen,
                       TextoAReal((agricola ? IIIngresos : IIngresos)->text()),
                       agricola ? 0 : TextoAReal(IGastos->text()),
                       agricola ? 0 : TextoAReal(IAnteriores->text()),
                       TextoAReal((agricola ? IIRetenciones : IRetenciones)->text()),
                       TextoAReal(IIIResNeg->text()), TextoAReal(IIIMinoracion->text()));
}

void RegistrarLiquidarIRPF()
{
    // No dialog is built here: the function given makes one when called, with propietario as the
    // parent that owns it.
    RegistrarDialogo(QStringLiteral("LiqIRPF1"),
                     [](QWidget *propietario) { return new TVLiqIRPF(propietario); });
}
