/*
 * Charts the entries and exits of one article or family over a period, walks to its neighbours,
 * and prints, previews or publishes a listing of the chosen range. Two stepped runs share the
 * dialog: calculo_ drives PasoCalculo for the chart, and pasosListado_ drives preparacion_, which
 * fills the work table in trabajo_ before EmitirListado puts it out. Input changes pass through
 * Valida, which restarts the chart by setting its Paso and enables the buttons. Listar lets a
 * running chart finish first, and done stops both runs before the dialog closes.
 */
#include "listings/estadisticaarticulos.h"

#include "core/barraestado.h"
#include "core/bitbtnmenu.h"
#include "core/columnastyc.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/grafest.h"
#include "listings/lestart.h"
#include "listings/tablatrabajo.h"
#include "masters/varticulos.h"
#include "output/correolistados.h"
#include "output/dialogo2.h"
#include "output/paginahtml.h"
#include "platform/db/field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The key under which the dialog is registered and later opened; both uses must agree.
const QString kItem = QStringLiteral("EstArt1");

QLabel *Resultado(QWidget *padre, const QString &nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(48);
    return l;
}

// MostrarTotales comes here for every counted line while the window answers, so a label that
// already has the colour is left alone and its palette is not set again.
void Color(QLabel *l, bool rojo)
{
    const QColor color = rojo ? Qt::red : Qt::black;
    if (l->palette().color(QPalette::WindowText) == color)
        return;
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

} // namespace

// The base constructor has already built the period, the series boxes, the chart and the buttons;
// this one renames and rearranges them and adds its own. The order matters near the end:
// RadioGroup1Click calls Valida, which reads nearly every input, so it comes after all of them
// exist.
TVEstArt::TVEstArt(QWidget *parent)
        : TVDialogoGraf(parent), calculo_(this, [this] { PasoCalculo(); })
{
    setWindowTitle(QStringLiteral("Estadística de artículos"));

    // Mode and range, above the period.
    RadioGroup1 = new QGroupBox(QStringLiteral("Modo"), Panel1);
    auto *modo = new QVBoxLayout(RadioGroup1);
    ModoArticulos = new QRadioButton(QStringLiteral("&Artículos sueltos"), RadioGroup1);
    ModoFamilias = new QRadioButton(QStringLiteral("Agrupados por &familias"), RadioGroup1);
    ModoArticulos->setChecked(true);
    modo->addWidget(ModoArticulos);
    modo->addWidget(ModoFamilias);

    GroupArticulos = new QGroupBox(QStringLiteral("Artículos"), Panel1);
    auto *rango = new QGridLayout(GroupArticulos);
    RadioButton1 = new QRadioButton(QStringLiteral("&Todos los artículos"), GroupArticulos);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("&Desde:"), GroupArticulos);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    Label1 = new QLabel(QStringLiteral("&Hasta:"), GroupArticulos);
    Edit1 = new QLineEdit(GroupArticulos);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(GroupArticulos);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit *e : {Edit1, Edit2}) {
        e->setMaxLength(14);
        e->setValidator(new TMayusculas(e));
    }
    RBase1 = new TRBase(GroupArticulos);
    RBase2 = new TRBase(GroupArticulos);
    // Each lookup button searches the articles by code and puts the chosen CODIGO into its own
    // edit, whose textChanged then refreshes the description and validates.
    for (auto [b, e] : {std::pair{RBase1, Edit1}, std::pair{RBase2, Edit2}}) {
        b->setArchivo(arArticulos);
        b->setDevuelve(QStringLiteral("CODIGO"));
        b->setIndice(QStringLiteral("CODIGO"));
        b->setCampoEdit(e);
    }
    Label4 = new QLabel(GroupArticulos);
    Label5 = new QLabel(GroupArticulos);
    ComboBox1 = new QComboBox(GroupArticulos);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(GroupArticulos);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (QComboBox *c : {ComboBox1, ComboBox2}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
    }
    Label1->setBuddy(Edit2);
    rango->addWidget(RadioButton1, 0, 0, 1, 3);
    rango->addWidget(RadioButton2, 1, 0);
    rango->addWidget(Edit1, 1, 1);
    rango->addWidget(RBase1, 1, 2);
    // Shares its cells with Edit1 and RBase1, as ComboBox2 does with Edit2 and RBase2.
    // RadioGroup1Click keeps one set visible according to the mode.
    rango->addWidget(ComboBox1, 1, 1, 1, 2);
    rango->addWidget(Label4, 2, 1, 1, 2);
    rango->addWidget(Label1, 3, 0);
    rango->addWidget(Edit2, 3, 1);
    rango->addWidget(RBase2, 3, 2);
    rango->addWidget(ComboBox2, 3, 1, 1, 2);
    rango->addWidget(Label5, 4, 1, 1, 2);
    ColumnaControles->insertWidget(0, RadioGroup1);
    ColumnaControles->insertWidget(1, GroupArticulos);

    LabelFechaInicial->setText(QStringLiteral("Fe&cha inicial:"));
    LabelFechaFinal->setText(QStringLiteral("Fecha fi&nal:"));
    CheckEnt->setText(QStringLiteral("&Entradas"));
    CheckSal->setText(QStringLiteral("&Salidas"));
    CheckBal->setText(QStringLiteral("&Balance"));
    // Entries, exits, balance from the top, as the mask reads them.
    auto *contabilizar = static_cast<QVBoxLayout *>(GroupContabilizar->layout());
    contabilizar->removeWidget(CheckEnt);
    contabilizar->insertWidget(0, CheckEnt);
    CheckBox1->setText(QStringLiteral("Acumulad&o"));
    auto *desglose = new QHBoxLayout;
    LabelDesglose = new QLabel(QStringLiteral("Des&glose"), Panel1);
    ComboTyC = new QComboBox(Panel1);
    ComboTyC->setObjectName(QStringLiteral("ComboTyC"));
    LabelDesglose->setBuddy(ComboTyC);
    desglose->addWidget(LabelDesglose);
    desglose->addWidget(ComboTyC, 1);
    // Goes in just before the column's last item, whose index is count() - 1.
    ColumnaControles->insertLayout(ColumnaControles->count() - 1, desglose);

    // The results under the chart.
    auto *resultados = new QGridLayout;
    // A right-aligned average beside a left-aligned date needs a visible gap.
    resultados->setHorizontalSpacing(8);
    const QStringList columnas{QStringLiteral("Importe"), QStringLiteral("Cantidad"),
                               QStringLiteral("Promedio"), QStringLiteral("Último")};
    for (int c = 0; c < 4; ++c) {
        auto *t = new QLabel(columnas[c], Panel1);
        t->setAlignment(c == 3 ? Qt::AlignLeft : Qt::AlignRight);
        resultados->addWidget(t, 0, c + 1);
    }
    const QStringList filas{QStringLiteral("Ent"), QStringLiteral("Sal"), QStringLiteral("Bal")};
    for (int f = 0; f < 3; ++f)
        resultados->addWidget(new QLabel(filas[f], Panel1), f + 1, 0);
    LabelE = Resultado(Panel1, QStringLiteral("LabelE"));
    LabelCE = Resultado(Panel1, QStringLiteral("LabelCE"));
    LabelTE = Resultado(Panel1, QStringLiteral("LabelTE"));
    LabelUE = Resultado(Panel1, QStringLiteral("LabelUE"));
    LabelS = Resultado(Panel1, QStringLiteral("LabelS"));
    LabelCS = Resultado(Panel1, QStringLiteral("LabelCS"));
    LabelTS = Resultado(Panel1, QStringLiteral("LabelTS"));
    LabelUS = Resultado(Panel1, QStringLiteral("LabelUS"));
    LabelB = Resultado(Panel1, QStringLiteral("LabelB"));
    LabelCB = Resultado(Panel1, QStringLiteral("LabelCB"));
    LabelTB = Resultado(Panel1, QStringLiteral("LabelTB"));
    // The balance row has three cells, as a balance has no last date; the loop below therefore
    // asks each row for its own size.
    const QList<QList<QLabel *>> rejilla{{LabelE, LabelCE, LabelTE, LabelUE},
                                         {LabelS, LabelCS, LabelTS, LabelUS},
                                         {LabelB, LabelCB, LabelTB}};
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < rejilla[f].size(); ++c)
            resultados->addWidget(rejilla[f][c], f + 1, c + 1);
    for (QLabel *l : {LabelUE, LabelUS})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ColumnaResultados->addLayout(resultados);

    // Chart names and legend.
    GrafEst1->setNombreSerie(0, QStringLiteral("Salidas"));
    GrafEst1->setNombreSerie(1, QStringLiteral("Entradas"));
    GrafEst1->setNombreSerie(2, QStringLiteral("Balance"));
    Label6->setText(QStringLiteral("Salidas"));
    Label7->setText(QStringLiteral("Entradas"));
    Label8->setText(QStringLiteral("Balance"));

    // Buttons: the listing's, navigation, Cancel.
    BtnOK->setText(QStringLiteral("&Imprimir"));
    BtnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), Panel1);
    BtnVisualizar->setObjectName(QStringLiteral("BtnVisualizar"));
    BtnPublicar = new TBitBtnMenu(QStringLiteral("&Publicar"), Panel1);
    BtnPublicar->setObjectName(QStringLiteral("BtnPublicar"));
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancelar"), Panel1);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BtnAnterior = new QPushButton(QStringLiteral("Ante&rior"), Panel1);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnSiguiente = new QPushButton(QStringLiteral("Sig&uiente"), Panel1);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    Botones->insertWidget(2, BtnAnterior);
    Botones->insertWidget(3, BtnSiguiente);
    // The three buttons go in front of the help button in this order. With help at index 5 they
    // take 5, 6 and 7, and help moves to 8.
    const int fin = Botones->indexOf(BtnAyuda);
    Botones->insertWidget(fin, BtnVisualizar);
    Botones->insertWidget(fin + 1, BtnPublicar);
    Botones->insertWidget(fin + 2, BitBtn3);
    // With autoDefault on, a focused button would take the Enter key for itself. Turned off
    // everywhere, Enter goes to the default button, BtnVisualizar.
    for (QPushButton *b : {BtnOK, BtnVisualizar, static_cast<QPushButton *>(BtnPublicar), BitBtn3,
                           BtnAnterior, BtnSiguiente, BtnAgilizar, BtnImpGraf, BtnAyuda})
        b->setAutoDefault(false);
    BtnVisualizar->setDefault(true);
    HabilitarBotones(false);

    PopupPublicar = new QMenu(this);
    QAction *correo = PopupPublicar->addAction(QStringLiteral("Enviar por correo electrónico..."));
    QAction *html = PopupPublicar->addAction(QStringLiteral("Guardar como fichero HTML..."));
    // Salida's flags are publicar and segundo. When publishing, segundo chooses mail over a file;
    // otherwise it is handed to the listing's Ejecutar, true for "&Visualizar" and false for
    // "&Imprimir".
    connect(correo, &QAction::triggered, this, [this] { Salida(BtnPublicar, true, true); });
    connect(html, &QAction::triggered, this, [this] { Salida(BtnPublicar, true, false); });
    conCorreo_ = CorreoListadosPresente();
    // With mail present the button opens the two-entry menu; without it a click goes straight to
    // saving the HTML file.
    if (conCorreo_)
        BtnPublicar->setPopupMenu(PopupPublicar);
    else
        connect(BtnPublicar, &QPushButton::clicked, this,
                [this] { Salida(BtnPublicar, true, false); });
    // Here BtnOK prints the listing instead of closing the dialog.
    disconnect(BtnOK, &QPushButton::clicked, this, nullptr);
    connect(BtnOK, &QPushButton::clicked, this, [this] { Salida(BtnOK, false, false); });
    connect(BtnVisualizar, &QPushButton::clicked, this,
            [this] { Salida(BtnVisualizar, false, true); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { BtnSiguienteClick(); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { BtnAnteriorClick(); });

    // Inputs.
    connect(ModoFamilias, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, [this] { Valida(); });
    for (QComboBox *c : {ComboBox1, ComboBox2})
        connect(c, &QComboBox::editTextChanged, this, [this] {
            // setChecked does not emit clicked, the signal the radio buttons are bound to, so
            // Valida has to be called here as well.
            RadioButton2->setChecked(true);
            Valida();
        });
    // Entering a bound chooses "&Desde:".
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(ComboBox1), static_cast<QWidget *>(ComboBox2)})
        w->installEventFilter(this);
    RadioButton2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, [this] { DescripcionTecleada(Edit1, Label4); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { DescripcionTecleada(Edit2, Label5); });
    for (QCheckBox *c : {CheckEnt, CheckSal, CheckBal})
        connect(c, &QCheckBox::toggled, this, [this] { Valida(); });
    // "Acumulad&o" recomputes the current chart (the base's ValidaF is replaced).
    disconnect(CheckBox1, &QCheckBox::clicked, this, nullptr);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    // One call advances the preparation by one step and moves the progress bar; false ends the
    // run. The pointer is tested because FinListado may already have released the preparation.
    pasosListado_ = new TPasos(
        [this] {
            if (!preparacion_ || !preparacion_->Paso())
                return false;
            BarraDeEstado1->PosicionProgreso(preparacion_->Porcentaje());
            return true;
        },
        this);
    // The run lives as long as the progress bar does. Cancel needs no more than TerminarProgreso
    // to stop it.
    pasosListado_->Seguir = [this] { return BarraDeEstado1->HayProgreso(); };
    // A failure inside a step arrives here, not in Salida's catch, since Salida may have returned
    // long before. The tables are released before the message is shown.
    pasosListado_->AlFallar = [this](std::exception_ptr fallo) {
        FinListado(false);
        MostrarFallo(fallo);
    };
    connect(pasosListado_, &TPasos::terminado, this, [this] { FinListado(true); });
    connect(pasosListado_, &TPasos::detenido, this, [this] { FinListado(false); });

    // The validation that follows from here starts no chart, because mostrado_ is still false; the
    // first computation waits for the dialog to show.
    Edit3->setText(PeriodoDesde());
    Edit4->setText(PeriodoHasta());
    RadioGroup1Click();
    FijarTamanoDiseno(QSize(640, 420));
}

TVEstArt::~TVEstArt()
{
    // The runner stops before the objects its step uses disappear, and the preparation goes before
    // the work table it was built on.
    pasosListado_->Detener();
    preparacion_.reset();
    trabajo_.reset();
}

// ---- Inputs ----

int TVEstArt::ModoElegido() const { return ModoFamilias->isChecked() ? 1 : 0; }

// Packs the ticked boxes into a mask: entries 1, exits 2, balance 4. Entries and balance together
// give 5; 0 means nothing to list and keeps the output buttons disabled.
int TVEstArt::Contabilizar() const
{
    return (CheckEnt->isChecked() ? 1 : 0) | (CheckSal->isChecked() ? 2 : 0) |
           (CheckBal->isChecked() ? 4 : 0);
}

// Sets both bounds to the same code, a range of one article. Between the two setText calls the
// range may be inverted for a moment, which Valida answers with Paso 255; the change of Edit2
// validates again and puts it right.
void TVEstArt::PrepararArticulo(const QString &codigo)
{
    ModoArticulos->setChecked(true);
    RadioButton2->setChecked(true);
    Edit1->setText(codigo);
    Edit2->setText(codigo);
}

// Opens the table anew for each change of text and lets it go on return, so nothing stays open
// between keystrokes. An empty or unknown code leaves the description blank, and Valida runs
// whatever the lookup gave.
void TVEstArt::DescripcionTecleada(QLineEdit *edit, QLabel *etiqueta)
{
    QString descripcion;
    try {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        if (!edit->text().isEmpty() && t.findKey({edit->text()}))
            descripcion = t.fieldByName(QStringLiteral("DESCRIPCIO")).asString();
    } catch (...) {
        // No articles table: no description.
    }
    etiqueta->setText(descripcion);
    Valida();
}

// Swaps the code edits for the family boxes, or back, and validates again, since the bounds are
// now read from the other controls.
void TVEstArt::RadioGroup1Click()
{
    const bool familias = ModoElegido() == 1;
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                       static_cast<QWidget *>(RBase1), static_cast<QWidget *>(RBase2),
                       static_cast<QWidget *>(Label4), static_cast<QWidget *>(Label5)})
        w->setVisible(!familias);
    ComboBox1->setVisible(familias);
    ComboBox2->setVisible(familias);
    // The shortcut of "&Hasta:" must lead to the visible control; a hidden buddy could not take
    // the focus.
    Label1->setBuddy(familias ? static_cast<QWidget *>(ComboBox2) : Edit2);
    RadioButton1->setText(familias ? QStringLiteral("&Todas las familias")
                                   : QStringLiteral("&Todos los artículos"));
    Valida();
}

// Succeeds when both texts are dates and the end is not before the start; equal dates make a
// period of one day. A false result may still have written desde and hasta, so callers must not
// use them then.
bool TVEstArt::LeerPeriodo(QDate &desde, QDate &hasta) const
{
    const QString a = NormalizarFecha(Edit3->text(), false);
    const QString b = NormalizarFecha(Edit4->text(), false);
    if (a.isEmpty() || b.isEmpty())
        return false;
    desde = TextoAFecha(a);
    hasta = TextoAFecha(b);
    return desde.isValid() && hasta.isValid() && hasta >= desde;
}

// Covers the three outputs of the listing. The chart's own buttons are handled apart in Valida,
// because a chart can be computed with no series ticked.
void TVEstArt::HabilitarBotones(bool habilitados)
{
    BtnOK->setEnabled(habilitados);
    BtnVisualizar->setEnabled(habilitados);
    BtnPublicar->setEnabled(habilitados);
}

// Checks the range and the period, then sets the chart's state. A blank bound leaves that end
// open, and "all" ignores both. A running computation is not stopped here: it finds the new Paso
// at its next step, 0 to begin again or 255 to end.
void TVEstArt::Valida()
{
    const bool familias = ModoElegido() == 1;
    // Article codes compare character by character, so "10" to "9" is accepted as a range while
    // "9" to "10" is rejected.
    const QString a = familias ? ComboBox1->currentText() : Edit1->text();
    const QString b = familias ? ComboBox2->currentText() : Edit2->text();
    // Families are compared as their tag orders them; codes as texts.
    const bool rango =
        RadioButton1->isChecked() || EnBlanco(a) || EnBlanco(b) ||
        (familias ? CompararFamilias(NormalizarBusqueda(a), NormalizarBusqueda(b)) <= 0 : a <= b);
    QDate desde, hasta;
    const bool valido = rango && LeerPeriodo(desde, hasta);
    BtnAgilizar->setEnabled(valido);
    BtnAnterior->setEnabled(valido);
    BtnSiguiente->setEnabled(valido);
    HabilitarBotones(valido && Contabilizar() != 0);
    if (valido) {
        calculo_.Paso = 0;
        // The chart is computed for a shown dialog only (the showing starts it).
        if (!calculo_.Calculando() && mostrado_)
            Calcular(true);
    } else {
        calculo_.Paso = 255;
    }
}

// ---- The chart's computation ----

bool TVEstArt::Calculando() const { return calculo_.Calculando(); }

int TVEstArt::Paso() const { return calculo_.Paso; }

// Keeps the dialog's AtenderMensajes equal to the mode handed to the loop. With false the loop
// runs to its end before this returns.
void TVEstArt::Calcular(bool atender)
{
    AtenderMensajes = atender;
    calculo_.Calcular(atender);
}

void TVEstArt::BtnAgilizarClick()
{
    TVDialogoGraf::BtnAgilizarClick();
    calculo_.Agilizar();
}

// Recomputes the article or family on display through step 50, which goes back to ClaveActual
// instead of the start of the range. Clearing the last date is essential: otherwise step 2 would
// find the same inputs and end without redrawing.
void TVEstArt::CheckBox1Click()
{
    calculo_.Paso = 50;
    UltimaFechaInicial = QDate();
    if (!calculo_.Calculando())
        Calcular(false);
}

// The amounts are read in the chosen currency through Consulta, so converting the labels would not
// do; the current key is computed again from its lines.
void TVEstArt::BarraDeEstado1CambiaMoneda()
{
    GrafEst1->Moneda = BarraDeEstado1->MonedaActual();
    CheckBox1Click();
}

// Step 100 looks for the following article or family. If a loop is running it picks the step up;
// otherwise it runs here to the end. Moving forward makes the way back possible again, hence the
// other button is enabled.
void TVEstArt::BtnSiguienteClick()
{
    calculo_.Paso = 100;
    if (!calculo_.Calculando())
        Calcular(false);
    BtnAnterior->setEnabled(true);
}

// The mirror of BtnSiguienteClick, through step 200. Step 201 disables this button when nothing
// lies before the current key.
void TVEstArt::BtnAnteriorClick()
{
    calculo_.Paso = 200;
    if (!calculo_.Calculando())
        Calcular(false);
    BtnSiguiente->setEnabled(true);
}

// Built from Modo, desde_ and hasta_, which the steps have fixed, and not from the controls. It
// therefore belongs after step 2, where Modo is set.
TConsultaEA TVEstArt::Consulta() const
{
    TConsultaEA c;
    c.carpeta = DirDatos;
    c.digito = DigitoActividad;
    c.porFamilias = Modo == 1;
    c.desde = desde_;
    c.hasta = hasta_;
    c.euros = BarraDeEstado1->Euros();
    c.conRecargo = EmpresaEnRE;
    return c;
}

// Closes first because a restarted computation may have left the table open. The index decides
// both what findNearest looks for and the order in which next and prior move: by family or by
// code.
void TVEstArt::AbrirArticulos()
{
    articulos_.close();
    articulos_.open(DirDatos, QStringLiteral("ARTICULO.DBF"),
                    ModoElegido() == 1 ? QStringLiteral("FAMILIA") : QStringLiteral("CODIGO"),
                    db::Table::Access::ReadOnly);
}

// Partial totals are red and limited to amounts and quantities; final ones are black and add
// averages, last dates and the balance. Step 4 clears those other labels, so old figures never
// stand beside a running count.
void TVEstArt::MostrarTotales(bool final)
{
    const TMoneda m = BarraDeEstado1->MonedaActual();
    LabelE->setText(FormatoNumero(m, Totales.EntImporte()));
    LabelCE->setText(FormatoCantidad(Totales.EntCantidad()));
    LabelS->setText(FormatoNumero(m, Totales.SalImporte()));
    LabelCS->setText(FormatoCantidad(Totales.SalCantidad()));
    for (QLabel *l : {LabelE, LabelCE, LabelS, LabelCS})
        Color(l, !final);
    if (!final)
        return;
    // A period without movements has quantity 0; its average shows as 0 instead of dividing by it.
    const auto media = [](double importe, double cantidad) {
        return cantidad == 0 ? 0.0 : importe / cantidad;
    };
    LabelTE->setText(FormatoNumero(m, media(Totales.EntImporte(), Totales.EntCantidad())));
    LabelTS->setText(FormatoNumero(m, media(Totales.SalImporte(), Totales.SalCantidad())));
    LabelUE->setText(FechaATexto(Totales.entUlt));
    LabelUS->setText(FechaATexto(Totales.salUlt));
    // Exits minus entries, subtracted in hundredths before the division. Exits of 15000 and
    // entries of 10050 give 4950, shown as 49.50; with 10 units sold out, the balance average
    // below is 4.95, as it is divided by the exits' quantity.
    const double balance = double(Totales.salCentimos - Totales.entCentimos) / 100;
    LabelB->setText(FormatoNumero(m, balance));
    LabelCB->setText(FormatoCantidad(double(Totales.salMilesimas - Totales.entMilesimas) / 1000));
    LabelTB->setText(FormatoNumero(m, media(balance, Totales.SalCantidad())));
}

// Runs one step and names the next through the reference paso. There are four entries: 0 starts
// from the range, 50 repeats the current key, 100 and 200 move to the next or previous one. All
// place the table's cursor and meet at step 2; steps 3 to 7 then prepare, read and finish the
// chart, and 251 closes the tables.
void TVEstArt::PasoCalculo()
{
    int &paso = calculo_.Paso;
    const bool familias = ModoElegido() == 1;
    switch (paso) {
    case 0:
    case 50:
    case 100:
    case 200:
        // Reads the period afresh and goes on to 1, 51, 101 or 201. BtnAgilizar carries Valida's
        // last verdict, so a disabled button means invalid inputs and the chart is cleared.
        paso = BtnAgilizar->isEnabled() && LeerPeriodo(desde_, hasta_) ? paso + 1 : 250;
        break;
    case 1: {
        AbrirArticulos();
        paso = 2;
        if (RadioButton2->isChecked()) {
            if (familias) {
                const QString f = ComboBox1->currentText();
                // "!" is the character right after the space, so a blank lower bound lands past
                // the articles that have no family.
                articulos_.findNearest(
                    {EnBlanco(f) ? QStringLiteral("!") : InicioFamilia(NormalizarBusqueda(f))});
            } else {
                articulos_.findNearest({Edit1->text()});
            }
        } else if (familias) {
            // With all families chosen there is no key to search, so the articles without a
            // family, which come first in the index, are skipped one by one.
            const db::Field &familia = articulos_.fieldByName(QStringLiteral("FAMILIA"));
            while (!articulos_.eof() && familia.asString().trimmed().isEmpty())
                articulos_.next();
        }
        if (articulos_.eof())
            paso = 250;
        break;
    }
    case 51:
        AbrirArticulos();
        if (ClaveActual.isEmpty()) {
            paso = 250;
            break;
        }
        // findNearest may stop on a later key when the current one has gone, so the record found
        // is compared with ClaveActual before it is used; a mismatch clears the chart.
        articulos_.findNearest({familias ? InicioFamilia(ClaveActual) : ClaveActual});
        paso = !articulos_.eof() &&
                       (familias ? MismaFamilia(
                                       articulos_.fieldByName(QStringLiteral("FAMILIA")).asString(),
                                       ClaveActual)
                                 : articulos_.fieldByName(QStringLiteral("CODIGO")).asString() ==
                                       ClaveActual)
                   ? 2
                   : 250;
        break;
    case 2: {
        // The record under the cursor becomes the current key, and the mode is fixed with it for
        // the steps that follow.
        Modo = ModoElegido();
        if (Modo == 1) {
            ClaveActual = NormalizarBusqueda(
                articulos_.fieldByName(QStringLiteral("FAMILIA")).asString().trimmed());
        } else {
            ClaveActual = articulos_.fieldByName(QStringLiteral("CODIGO")).asString();
            descripcion_ = articulos_.fieldByName(QStringLiteral("DESCRIPCIO")).asString().left(25);
        }
        // All four inputs must match the last completed chart for the run to end here. An invalid
        // date or an UltimoModo of -1 matches nothing, which is how other methods force a new
        // computation.
        const bool mismo = UltimaFechaInicial.isValid() && desde_ == UltimaFechaInicial &&
                           hasta_ == UltimaFechaFinal && ClaveActual == UltimaClave &&
                           Modo == UltimoModo;
        paso = mismo ? 251 : 3;
        break;
    }
    case 3: {
        // Until step 7 sets it again, no mode equals -1, so a computation interrupted halfway
        // cannot pass for a completed one.
        UltimoModo = -1;
        BtnImpGraf->setEnabled(false);
        if (Modo == 1) {
            Panel4->setText(QStringLiteral("Familia \"") + ClaveActual + u'"');
        } else {
            // The stored description has at most 25 characters. One of 23 to 25 is cut to 22 plus
            // three dots, so the text never exceeds 25.
            QString d = descripcion_;
            if (d.size() > 22)
                d = d.left(22) + QStringLiteral("...");
            Panel4->setText(ClaveActual + QStringLiteral(" - ") + d);
        }
        GrafEst1->Inicia();
        // The range must be known before step 5, which places its points by date.
        GrafEst1->Rango(desde_, hasta_);
        paso = 4;
        break;
    }
    case 4:
        // The key is already in ClaveActual, so the articles table is no longer needed; the lines
        // are read through recorrido_ from here on.
        articulos_.close();
        recorrido_ = std::make_unique<TRecorridoEA>(Consulta(), ClaveActual);
        Totales = TTotalesEA();
        for (QLabel *l : {LabelTE, LabelUE, LabelTS, LabelUS, LabelB, LabelCB, LabelTB})
            l->clear();
        MostrarTotales(false);
        paso = 5;
        break;
    // Reads one line per call and leaves paso at 5 while lines remain. Such short steps let the
    // window answer and an input change take over between two lines.
    case 5: {
        bool cuenta = false;
        TLineaEA l;
        if (!recorrido_->Siguiente(cuenta, l)) {
            paso = 6;
            break;
        }
        if (cuenta) {
            Totales.Sumar(l.salida, l.importe, l.cantidad, l.fecha);
            // Shown at once while the window answers; without yielding only the end is seen.
            if (calculo_.AtenderMensajes)
                MostrarTotales(false);
            // Series count from 1 here but from 0 in setNombreSerie: exits are series 1 with name
            // 0, entries series 2 with name 1.
            GrafEst1->AsignaPunto(l.salida ? 1 : 2, l.importe, l.fecha);
        }
        break;
    }
    case 6:
        MostrarTotales(true);
        BtnImpGraf->setEnabled(true);
        paso = 7;
        break;
    case 7:
        GrafEst1->Terminado(CheckBox1->isChecked());
        // The inputs are recorded after Terminado, once the chart is whole; step 2 compares
        // against them.
        UltimaFechaInicial = desde_;
        UltimaFechaFinal = hasta_;
        UltimaClave = ClaveActual;
        UltimoModo = Modo;
        paso = 251;
        break;
    case 101:
    case 201: {
        // Moves from the current key to its neighbour in index order. The bounds of the range are
        // not consulted, so the walk can leave it. With no current key it falls back to step 1.
        AbrirArticulos();
        if (ClaveActual.isEmpty()) {
            paso = 1;
            break;
        }
        const bool adelante = paso == 101;
        const db::Field &familia = articulos_.fieldByName(QStringLiteral("FAMILIA"));
        // The article itself, or its family's first article in the tag's order.
        articulos_.findNearest({Modo == 1 ? InicioFamilia(ClaveActual) : ClaveActual});
        if (adelante) {
            // If the article no longer exists, findNearest already stands on the one after it, and
            // a further next would skip that one. In family mode the loop below passes over the
            // rest of the family.
            if (Modo == 1 ||
                (!articulos_.eof() &&
                 articulos_.fieldByName(QStringLiteral("CODIGO")).asString() == ClaveActual))
                articulos_.next();
            while (Modo == 1 && !articulos_.eof() && MismaFamilia(familia.asString(), ClaveActual))
                articulos_.next();
            // At the end the button is disabled and 251 closes the tables; the chart on display
            // stays, unlike with step 250.
            if (articulos_.eof()) {
                BtnSiguiente->setEnabled(false);
                paso = 251;
                break;
            }
        } else {
            // Past the last record the neighbour is the last one itself, so the cursor goes there
            // and eof then tells an empty table. Otherwise it steps back, and bof tells that
            // nothing came before.
            bool antes = articulos_.eof() ? (articulos_.last(), articulos_.eof())
                                          : (articulos_.prior(), articulos_.bof());
            while (!antes && Modo == 1 && MismaFamilia(familia.asString(), ClaveActual)) {
                articulos_.prior();
                antes = articulos_.bof();
            }
            // Articles without a family sort first, so in family mode reaching a blank one means
            // there is no earlier family.
            if (antes || (Modo == 1 && familia.asString().trimmed().isEmpty())) {
                BtnAnterior->setEnabled(false);
                paso = 251;
                break;
            }
        }
        paso = 2;
        break;
    }
    // Empties the title and the chart when there is nothing to compute, then closes through 251.
    case 250:
        Panel4->clear();
        GrafEst1->Inicia();
        paso = 251;
        break;
    case 255:
        break;
    default: // 251 and any step not handled
        // Releases the reader and the table in whatever state the run left them, so an interrupted
        // computation ends as cleanly as a finished one.
        recorrido_.reset();
        articulos_.close();
        paso = 255;
        break;
    }
}

// Entering a bound by keyboard, mouse or shortcut selects "&Desde:", and Valida is called because
// setChecked emits no clicked. The event is not consumed: it goes on to the base, so the control
// still gets its focus.
bool TVEstArt::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == RadioButton2) {
            // Entering "&Desde:" goes on to its first bound.
            if (isVisible())
                (ModoElegido() == 1 ? static_cast<QWidget *>(ComboBox1) : Edit1)->setFocus();
        } else if (!RadioButton2->isChecked()) {
            RadioButton2->setChecked(true);
            Valida();
        }
    }
    return TVDialogoGraf::eventFilter(objeto, evento);
}

// ---- Showing and closing ----

void TVEstArt::AlMostrar()
{
    // The stored option is forced into the menu's two positions, 0 for mail and 1 for the file; a
    // value of 7 would give 1.
    if (conCorreo_)
        PopupPublicar->setDefaultAction(
            PopupPublicar->actions().value(std::clamp(PublicarOpcionPorOmision, 0, 1)));
    for (QComboBox *c : {ComboBox1, ComboBox2}) {
        const QString texto = c->currentText();
        // Refilling changes the edit text, which would otherwise choose "&Desde:" and validate.
        // With the signals blocked, the text typed earlier is put back unnoticed.
        const QSignalBlocker bloqueo(c);
        c->clear();
        c->addItems(ListaFamilias);
        c->setEditText(texto);
    }
    LlenarDesglose(*ComboTyC, *LabelDesglose);
    // Forces a new chart at each showing, even for the same inputs.
    UltimoModo = -1;
    // Comes before the base's AlMostrar, so that a Valida from there on may start the computation.
    mostrado_ = true;
    (ModoElegido() == 1 ? ModoFamilias : ModoArticulos)->setFocus();
    TVDialogoGraf::AlMostrar();
}

// Ends the listing first, without output, and then the chart. Both must be over before the base
// closes the dialog, since their steps use its controls and tables.
void TVEstArt::done(int resultado)
{
    if (Preparando())
        BarraDeEstado1->TerminarProgreso();
    pasosListado_->Detener();
    FinListado(false);
    // A running chart ends here, closing its tables.
    calculo_.Paso = 251;
    // A loop still running carries out step 251 here and ends. If none runs, the lines below
    // release the reader and the table themselves.
    calculo_.Agilizar();
    calculo_.Paso = 255;
    recorrido_.reset();
    articulos_.close();
    // From now on an input changed on the hidden dialog no longer starts a chart.
    mostrado_ = false;
    LeerDesglose(*ComboTyC);
    TVDialogoGraf::done(resultado);
}

// ---- The listing ----

bool TVEstArt::Preparando() const { return preparacion_ != nullptr; }

// During a preparation the button cancels that alone and the dialog stays open; pressed again it
// closes the dialog.
void TVEstArt::BitBtn3Click()
{
    if (Preparando()) {
        BarraDeEstado1->TerminarProgreso();
        return;
    }
    reject();
}

// Common way in for the output buttons and the menu entries. The catch covers what fails while the
// listing is being set up: the preparation is dropped and the error shown.
void TVEstArt::Salida(QPushButton *boton, bool publicar, bool segundo)
{
    if (boton->isEnabled() && boton->isVisible())
        boton->setFocus();
    try {
        Listar(publicar, segundo);
    } catch (...) {
        FinListado(false);
        MostrarFallo();
    }
}

// Takes the choices from the controls, creates the work table and starts the stepped preparation.
// It may return before the listing is ready; output follows in FinListado. A second request during
// a preparation is ignored.
void TVEstArt::Listar(bool publicar, bool segundo)
{
    if (Preparando())
        return;
    // The chart's computation finishes first: the listing never runs inside it.
    if (calculo_.Calculando())
        calculo_.Agilizar();
    TPreparacionEA::Opciones o;
    QDate desde, hasta;
    if (!LeerPeriodo(desde, hasta))
        return;
    o.consulta.carpeta = DirDatos;
    o.consulta.digito = DigitoActividad;
    o.consulta.porFamilias = ModoElegido() == 1;
    o.consulta.desde = desde;
    o.consulta.hasta = hasta;
    o.consulta.euros = BarraDeEstado1->Euros();
    o.consulta.conRecargo = EmpresaEnRE;
    o.todos = RadioButton1->isChecked();
    o.mascara = Contabilizar();
    if (o.consulta.porFamilias) {
        o.desdeClave = NormalizarBusqueda(ComboBox1->currentText());
        o.hastaClave = NormalizarBusqueda(ComboBox2->currentText());
        // A blank lower bound becomes "!", which leaves out the articles without a family, as in
        // step 1 of the chart.
        if (EnBlanco(o.desdeClave))
            o.desdeClave = QStringLiteral("!");
        // The last Latin-1 character stands in for a blank upper bound.
        if (EnBlanco(o.hastaClave))
            o.hastaClave = QString(QChar(0xFF));
    } else {
        o.desdeClave = Edit1->text();
        o.hastaClave = Edit2->text();
    }
    o.desglose = LeerDesglose(*ComboTyC);
    // Kept for CrearListado, so the printed heading describes the inputs that were prepared even
    // if the controls change meanwhile.
    opcionesListado_ = o;
    publicar_ = publicar;
    segundo_ = segundo;
    // The work table comes first because the preparation is built on it. Its structure depends on
    // the grouping and the breakdown.
    trabajo_ = std::make_unique<TTablaTrabajo>(
        DirLocal, EstructuraTrabajoEA(o.consulta.porFamilias, o.desglose));
    preparacion_ = std::make_unique<TPreparacionEA>(o, trabajo_->Tabla());
    // The progress bar must be active before the runner starts, as Seguir asks for it.
    BarraDeEstado1->IniciarPorcentaje();
    pasosListado_->Iniciar();
}

// Every end of a preparation passes here: finished, stopped, failed or closed with the dialog. The
// first call does the work and later ones find no preparation and return.
void TVEstArt::FinListado(bool completo)
{
    if (!preparacion_)
        return;
    BarraDeEstado1->TerminarProgreso();
    // Frees both objects on every way out, including an exception. When EmitirListado closes the
    // dialog, done calls FinListado again and frees them earlier; the second reset then finds
    // empty pointers and does nothing.
    struct Limpiar {
        TVEstArt *v;
        ~Limpiar()
        {
            v->preparacion_.reset();
            v->trabajo_.reset();
        }
    } limpiar{this};
    // The preparation itself must also report that it went through, so a partly filled table is
    // never put out.
    if (!completo || !preparacion_->Terminado())
        return;
    try {
        EmitirListado();
    } catch (...) {
        MostrarFallo();
    }
}

// Fills the listing from the saved options. It keeps a plain pointer to the work table, which must
// therefore outlive its use by the listing.
std::unique_ptr<TLEstArt> TVEstArt::CrearListado(db::Table &trabajo) const
{
    auto l = std::make_unique<TLEstArt>();
    const TPreparacionEA::Opciones &o = opcionesListado_;
    l->PorFamilias = o.consulta.porFamilias;
    // With everything chosen the bounds keep their defaults, whatever the disabled choice still
    // holds in its edits.
    if (!o.todos) {
        l->Desde = o.desdeClave;
        l->Hasta = o.hastaClave;
    }
    l->FechaInicial = o.consulta.desde;
    l->FechaFinal = o.consulta.hasta;
    l->Contabilizar = o.mascara;
    l->Moneda = MonedaDeEuro(o.consulta.euros);
    l->Desglose = o.desglose;
    l->Trabajo = &trabajo;
    return l;
}

// Puts out the prepared table and closes the dialog on success. An empty table, a cancelled dialog
// or a refused output leaves it open with its inputs, ready for another try.
void TVEstArt::EmitirListado()
{
    db::Table &t = trabajo_->Tabla();
    t.first();
    if (t.eof()) {
        MostrarError(QStringLiteral("No hay artículos que cumplan esos requisitos."));
        return;
    }
    std::unique_ptr<TLEstArt> listado = CrearListado(t);
    if (!publicar_) {
        // accept leads to done, which frees the work table, so t must not be used afterwards; the
        // method returns at once.
        if (listado->Ejecutar(segundo_))
            accept();
        return;
    }
    QStringList lineas;
    if (!listado->Publicar(lineas))
        return;
    const QString base = TituloANombreFichero(listado->title);
    if (segundo_) {
        const TCorreoListados &correo = CorreoListados();
        // The mail function is optional, so its presence is tested before the call.
        if (correo.EnviarHTMLPorDorizev && correo.EnviarHTMLPorDorizev(base, lineas))
            accept();
        return;
    }
    TSaveHtmlDialog guardar(this);
    guardar.selectFile(base);
    if (guardar.exec() != QDialog::Accepted || guardar.selectedFiles().isEmpty())
        return;
    GuardarPaginaHTML(guardar.selectedFiles().first(), lineas);
    accept();
}

// ---- Registration ----

void RegistrarEstadisticaArticulos()
{
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVEstArt(propietario); });
    FijarEstadisticaArticulos([](const QString &codigo) {
        // Does nothing without a main window. The inner lambda holds codigo by reference, so it
        // has to run before AbrirDialogoPreparado returns.
        if (TVQN *vqn = TVQN::VQN())
            vqn->AbrirDialogoPreparado(kItem, [&](QDialog *d) {
                if (auto *dialogo = qobject_cast<TVEstArt *>(d))
                    dialogo->PrepararArticulo(codigo);
            });
    });
}
