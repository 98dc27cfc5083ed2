/*
 * Runs form 390 as a wizard of six pages, from the declarant's data to the exported file. Iniciar
 * fills the first page and the CNAE lists, entering the second page computes the figures for the
 * chosen year, and the last page picks the folder and writes the file. Amounts live in modelo_: a
 * typed box goes to Fijar, and the model reports changed names through Cambiado to Mostrar, which
 * refreshes the box or label of that name. Texts and combo boxes stay in their widgets until
 * Exportar copies them. Object names are the keys that tie widgets, model and handlers together.
 */
#include "taxforms/vorm390/vm390.h"

#include "core/basico.h"
#include "core/empresaini.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"
#include "platform/text/inifile.h"
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/common/registro.h"
#include "taxforms/vorm390/calculo390.h"
#include "taxforms/vorm390/fichero390.h"
#include "taxforms/vorm390/seleccionactividad.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// GuardarNombre writes the first name and the town under this section of the company's ini file
// and Iniciar reads them back, so both must use the same one.
const QString Seccion = QStringLiteral("Zareroz");
const QString Siguiente = QStringLiteral("&Siguiente >>>");
// BtnSiguienteClick compares the button's caption with this text to decide between finishing and
// turning the page. The caption is therefore state: it may be set only from these two constants.
const QString Terminar = QStringLiteral("&Terminar");

// NuevoTexto turns each value into a validator. fMayusculas has no case there and takes the
// default, which accepts any character in upper case.
enum TFiltro { fDigitos, fNIF, fFecha, fAlfanumerico, fAlfabetico, fMayusculas };

// The character sets of the first page's texts: activities, company names and representatives;
// first names and towns.
const QString Alfanumerico = QStringLiteral(" &',-./0123456789:;ABCDEFGHIJKLMNOPQRSTUVWXYZ_ÇÑ");
// Both sets hold capitals without accents, so text has to be converted before it is tested against
// them.
const QString Alfabetico = QStringLiteral(" '-ABCDEFGHIJKLMNOPQRSTUVWXYZÇÑ");

// Upper-cases and keeps the characters of its set (any, when the set is empty), then cuts to
// the length: typed keys and pasted text give the same text.
class TFiltro390 : public QValidator {
public:
    // A length of 0 means no cut.
    TFiltro390(const QString &conjunto, int longitud, QObject *padre)
            : QValidator(padre), conjunto_(conjunto), longitud_(longitud)
    {
    }
    // The text is rewritten in place and the answer is never a refusal, so a paste with some
    // foreign characters keeps the others instead of being rejected whole.
    State validate(QString &texto, int &posicion) const override
    {
        QString r;
        int pos = 0;
        for (int i = 0; i < texto.size(); ++i) {
            // Upper case comes before the test because the sets hold no small letters.
            const QChar c = texto.at(i).toUpper();
            if (!conjunto_.isEmpty() && !conjunto_.contains(c))
                continue;
            r += c;
            // The cursor moves back by one for each character dropped before it. With the set
            // Alfabetico, "ab3c" and the cursor after the "3" become "ABC" with the cursor at 2,
            // after the "B".
            if (i < posicion)
                ++pos;
        }
        if (longitud_ > 0)
            r.truncate(longitud_);
        texto = r;
        // The cut may have removed the place where the cursor stood, so it is held within the
        // text.
        posicion = std::min<int>(pos, int(r.size()));
        return Acceptable;
    }

private:
    QString conjunto_;
    int longitud_;
};

QLabel *Titulo(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    // A label does not paint its own background by default; without this the grey, and the red
    // that Calcular sets, would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

// Local to this unit, like the function of the same name in seleccionactividad.cpp: a change of
// colours here does not reach the activity chooser.
void Habilitar(QWidget *w, bool si)
{
    w->setEnabled(si);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, si ? QColor(Qt::white) : QColor(0xA0, 0xA0, 0xA0));
    w->setPalette(p);
}

// A file of a folder by its name in any letter case; the name as given when none matches.
QString SinMayusculas(const QString &carpeta, const QString &nombre)
{
    // The names come from a system where letter case does not matter, while here it may. With no
    // match the path returned does not exist, and it is left to the caller's open or exists to
    // notice.
    const QDir d(carpeta);
    for (const QString &e : d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (e.compare(nombre, Qt::CaseInsensitive) == 0)
            return d.filePath(e);
    return d.filePath(nombre);
}

} // namespace

QString TVM390::CarpetaFormulario390(const QString &dirAEAT)
{
    // An empty folder stays empty instead of becoming a relative "390", which lets Iniciar
    // recognise that none is configured.
    if (dirAEAT.isEmpty())
        return {};
    QString c = SinMayusculas(dirAEAT, QStringLiteral("390"));
    return c.endsWith(QLatin1Char('/')) ? c : c + QLatin1Char('/');
}

TVM390::TVM390(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TVM390"));
    setWindowTitle(QStringLiteral("Modelo 390"));
    resize(900, 660);
    auto *v = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget;
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->verticalScrollBar()->setSingleStep(20);
    ScrollBox1->setWidget(Notebook1);
    v->addWidget(ScrollBox1, 1);
    // The order of these calls fixes the page numbers 0 to 5 that Notebook1PageChanged,
    // CheckImpExpClick and DirTreeDirChange test for. A page inserted in between shifts them all.
    Notebook1->addWidget(CrearPagina0());
    Notebook1->addWidget(CrearPagina1());
    Notebook1->addWidget(CrearPagina2());
    Notebook1->addWidget(CrearPagina3());
    Notebook1->addWidget(CrearPagina4());
    Notebook1->addWidget(CrearPagina5());
    auto *botones = new QHBoxLayout;
    auto *ayuda = new QPushButton(QStringLiteral("A&yuda"), this);
    ayuda->setEnabled(false); // the help file is not part of this platform
    BtnAnterior = new QPushButton(QStringLiteral("<<< &Anterior"), this);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnSiguiente = new QPushButton(Siguiente, this);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    BtnSalir = new QPushButton(QStringLiteral("&Salir"), this);
    BtnSalir->setObjectName(QStringLiteral("BtnSalir"));
    botones->addWidget(ayuda);
    botones->addStretch();
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    botones->addWidget(BtnSalir);
    v->addLayout(botones);
    connect(BtnAnterior, &QPushButton::clicked, this, &TVM390::BtnAnteriorClick);
    connect(BtnSiguiente, &QPushButton::clicked, this, &TVM390::BtnSiguienteClick);
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
    // Connected only after all pages exist, so that each name the model reports can be found in
    // Casillas or Etiquetas.
    modelo_.Cambiado = [this](const QString &n) { Mostrar(n); };
    // Kept as a replaceable function so that the question can be answered without a message box;
    // Calcular takes an empty one as "no".
    PreguntarTiques = [] {
        return Confirmar(
            QStringLiteral("¿Quiere contabilizar también las ventas en mostrador (tiques)?"));
    };
    // The labels have no text of their own until the model gives it, so each is filled once here.
    for (const QString &n : Etiquetas.keys())
        Mostrar(n);
    CheckImpExpClick();
    // The filter goes on the application because the focused child widget, not the dialog,
    // receives the keys. It uses the buttons and ScrollBox1, which exist by now.
    qApp->installEventFilter(this);
    Notebook1->setCurrentIndex(0);
    Notebook1PageChanged();
}

// The application would otherwise go on passing events to the wizard, so the filter comes off
// before its widgets are destroyed.
TVM390::~TVM390() { qApp->removeEventFilter(this); }

// Builds a text box and registers it under its name, which is also the key PasarTextosAlModelo
// gives to the model. The name must therefore be unique among the texts. Validator and box share
// one lifetime, since the box is the validator's parent.
QLineEdit *TVM390::NuevoTexto(QWidget *padre, const QString &nombre, int longitud, int filtro)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(nombre);
    switch (filtro) {
    case fDigitos:
        e->setValidator(new TFiltroTeclas(TFiltroTeclas::ftDigitos, longitud, e));
        break;
    case fNIF:
        e->setValidator(new TFiltroTeclas(TFiltroTeclas::ftNIF, longitud, e));
        break;
    case fFecha:
        e->setValidator(new TFiltroTeclas(TFiltroTeclas::ftFecha, longitud, e));
        // The date is rewritten when the box is left, not at each key, so a half-typed date is not
        // disturbed. A blank box stays blank.
        connect(e, &QLineEdit::editingFinished, e, [e] {
            if (!e->text().isEmpty())
                e->setText(NormalizarFecha(e->text(), true));
        });
        break;
    case fAlfanumerico:
        e->setValidator(new TFiltro390(Alfanumerico, longitud, e));
        break;
    case fAlfabetico:
        e->setValidator(new TFiltro390(Alfabetico, longitud, e));
        break;
    default:
        e->setValidator(new TFiltro390(QString(), longitud, e));
        break;
    }
    Textos.insert(nombre, e);
    return e;
}

// Builds a number box tied to the model in both directions: typing reaches Fijar through the
// connection below, and the model's changes come back through Mostrar, which finds the box in
// Casillas.
TDLLNum *TVM390::NuevaCasilla(QWidget *padre, const QString &nombre, bool porcentaje)
{
    auto *e = new TDLLNum(padre);
    e->setObjectName(nombre);
    e->setEntero(true);
    if (porcentaje) {
        e->setUnidades(QStringLiteral("%"));
        e->setNegativo(false);
    } else {
        e->setMoneda(moEuros);
    }
    // The two boxes EditCompensacion1 and EditCompensacion2 are recognised by their prefix and
    // take no negative amount.
    if (nombre.startsWith(QLatin1String("EditCompensacion")))
        e->setNegativo(false);
    e->setMinimumWidth(130);
    // Connected after the box is set up, so that its initial settings are not taken for typing.
    // textChanged also fires when a program sets the text; mostrando_ tells that case apart and
    // stops the value from going back into the model.
    connect(e, &QLineEdit::textChanged, this, [this, e, nombre] {
        if (mostrando_)
            return;
        // The box being typed into keeps its text; the chain updates the others.
        tecleando_ = nombre;
        modelo_.Fijar(nombre, e->Valor());
        tecleando_.clear();
    });
    Casillas.insert(nombre, e);
    return e;
}

// The name must be one that the model's TextoEtiqueta understands, as Mostrar asks for the text by
// it. Labels have no path back to the model.
QLabel *TVM390::NuevaEtiqueta(QWidget *padre, const QString &nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(nombre);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(130);
    l->setFrameShape(QFrame::StyledPanel);
    Etiquetas.insert(nombre, l);
    return l;
}

// Called with the name of a value that changed. Names are looked up among the labels first and
// then among the boxes; one that is in neither is ignored.
void TVM390::Mostrar(const QString &n)
{
    if (QLabel *l = Etiquetas.value(n)) {
        l->setText(modelo_.TextoEtiqueta(n));
        return;
    }
    if (TDLLNum *c = Casillas.value(n); c && n != tecleando_) {
        // A box that already holds the value is left alone, which avoids needless rewriting of its
        // text. The flag around setValor keeps the resulting textChanged from being handled as
        // typing.
        if (c->Valor() != modelo_.Valor(n)) {
            mostrando_ = true;
            c->setValor(modelo_.Valor(n));
            mostrando_ = false;
        }
    }
}

QWidget *TVM390::CrearPagina0()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral(" 1.ª Página"), p));
    auto *g = new QGridLayout;
    v->addLayout(g);
    int f = 0;
    // Places a label and its widget in the current row and makes the widget the label's buddy, so
    // that the "&" shortcut moves the focus there. The row counter is captured by reference and
    // advanced by the caller, which lets further widgets join the same row.
    auto fila = [&](const QString &texto, QWidget *w, int col = 0, int ancho = 1) {
        auto *l = new QLabel(texto, p);
        l->setBuddy(w);
        g->addWidget(l, f, col);
        g->addWidget(w, f, col + 1, 1, ancho);
    };
    fila(QStringLiteral("&Ejercicio"), NuevoTexto(p, QStringLiteral("EditEjercicio"), 4, fDigitos));
    ++f;
    fila(QStringLiteral("&NIF"), NuevoTexto(p, QStringLiteral("EditCIF"), 9, fNIF));
    ++f;
    fila(QStringLiteral("Apellidos o razón social"),
         NuevoTexto(p, QStringLiteral("EditApellidos"), 30, fAlfanumerico), 0, 3);
    BitBtn1 = new QPushButton(QStringLiteral("&Nombre >>"), p);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The surname box covers columns 1 to 3, so the button goes in column 4.
    g->addWidget(BitBtn1, f, 4);
    connect(BitBtn1, &QPushButton::clicked, this, &TVM390::BitBtn1Click);
    ++f;
    fila(QStringLiteral("Nombre"), NuevoTexto(p, QStringLiteral("EditNombre"), 15, fAlfabetico));
    ++f;
    CheckRegExp = new QCheckBox(QStringLiteral("&Registro de devolución mensual"), p);
    CheckRegExp->setObjectName(QStringLiteral("CheckRegExp"));
    g->addWidget(CheckRegExp, f++, 1, 1, 3);
    auto *act = new QGroupBox(QStringLiteral("Actividades"), p);
    auto *ga = new QGridLayout(act);
    ga->addWidget(new QLabel(QStringLiteral("Descripción"), act), 0, 0);
    ga->addWidget(new QLabel(QStringLiteral("Clave"), act), 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("Epígrafe I.A.E."), act), 0, 2);
    // The number at the end of the names joins the boxes of a row; ButtonsClick rebuilds the three
    // names from it. The lengths 40, 1 and 4 are what the activity chooser's result has to fit.
    for (int n = 1; n <= 6; ++n) {
        ga->addWidget(NuevoTexto(act, QStringLiteral("EditAct%1").arg(n), 40, fAlfanumerico), n, 0);
        auto *c = NuevoTexto(act, QStringLiteral("EditC%1").arg(n), 1, fDigitos);
        c->setMaximumWidth(40);
        ga->addWidget(c, n, 1);
        auto *e = NuevoTexto(act, QStringLiteral("EditIAE%1").arg(n), 4, fDigitos);
        e->setMaximumWidth(70);
        ga->addWidget(e, n, 2);
        auto *b = new QPushButton(QStringLiteral("?"), act);
        b->setObjectName(QStringLiteral("Button%1").arg(n));
        b->setMaximumWidth(30);
        // The row number is captured by value, since the loop variable is gone when the button is
        // pressed.
        connect(b, &QPushButton::clicked, this, [this, n] { ButtonsClick(n); });
        ga->addWidget(b, n, 3);
    }
    v->addWidget(act);
    CheckOpMay = new QCheckBox(
        QStringLiteral("Operaciones con terceras personas (declaración de operaciones)"), p);
    CheckOpMay->setObjectName(QStringLiteral("CheckOpMay"));
    v->addWidget(CheckOpMay);
    auto *dc = new QGroupBox(QStringLiteral("Declaración conjunta"), p);
    auto *gd = new QGridLayout(dc);
    gd->addWidget(new QLabel(QStringLiteral("NIF"), dc), 0, 0);
    gd->addWidget(NuevoTexto(dc, QStringLiteral("EditNIFDC"), 9, fNIF), 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Razón social"), dc), 0, 2);
    gd->addWidget(NuevoTexto(dc, QStringLiteral("EditRazonDC"), 37, fAlfanumerico), 0, 3);
    v->addWidget(dc);
    auto *rf = new QGroupBox(QStringLiteral("Representante (persona física)"), p);
    auto *gf = new QGridLayout(rf);
    gf->addWidget(new QLabel(QStringLiteral("NIF"), rf), 0, 0);
    gf->addWidget(NuevoTexto(rf, QStringLiteral("EditNIF0"), 9, fNIF), 0, 1);
    gf->addWidget(new QLabel(QStringLiteral("Apellidos y nombre"), rf), 0, 2);
    gf->addWidget(NuevoTexto(rf, QStringLiteral("EditNomRep0"), 37, fAlfanumerico), 0, 3);
    v->addWidget(rf);
    auto *rj = new QGroupBox(QStringLiteral("Representantes legales"), p);
    auto *gj = new QGridLayout(rj);
    const char *cab[5] = {"Nombre", "Apellidos", "NIF", "Fecha poder", "Notaría"};
    for (int c = 0; c < 5; ++c)
        gj->addWidget(new QLabel(QString::fromUtf8(cab[c]), rj), 0, c);
    for (int n = 1; n <= 3; ++n) {
        gj->addWidget(NuevoTexto(rj, QStringLiteral("EditNomRep%1").arg(n), 18, fAlfanumerico), n,
                      0);
        gj->addWidget(NuevoTexto(rj, QStringLiteral("EditApeRep%1").arg(n), 18, fAlfanumerico), n,
                      1);
        gj->addWidget(NuevoTexto(rj, QStringLiteral("EditNIF%1").arg(n), 9, fNIF), n, 2);
        gj->addWidget(NuevoTexto(rj, QStringLiteral("EditPoder%1").arg(n), 10, fFecha), n, 3);
        gj->addWidget(NuevoTexto(rj, QStringLiteral("EditNotaria%1").arg(n), 12, fAlfanumerico), n,
                      4);
    }
    v->addWidget(rj);
    auto *fir = new QGridLayout;
    fir->addWidget(new QLabel(QStringLiteral("Lugar de la firma"), p), 0, 0);
    fir->addWidget(NuevoTexto(p, QStringLiteral("EditMunicipio"), 26, fAlfabetico), 0, 1);
    fir->addWidget(new QLabel(QStringLiteral("Fecha"), p), 0, 2);
    fir->addWidget(NuevoTexto(p, QStringLiteral("EditFecha"), 10, fFecha), 0, 3);
    v->addLayout(fir);
    v->addStretch();
    // EditRegExp belongs to the third page, which is built later. It is looked up when the box is
    // toggled, not now, and by then it exists.
    connect(CheckRegExp, &QCheckBox::toggled, this, [this](bool si) {
        modelo_.FijarRegExp(si);
        Habilitar(Casilla(QStringLiteral("EditRegExp")), si);
    });
    // Check boxes are not among the texts copied at export, so this one has to reach the model as
    // soon as it changes.
    connect(CheckOpMay, &QCheckBox::toggled, this, [this](bool si) { modelo_.OpMay = si; });
    return p;
}

QWidget *TVM390::CrearPagina1()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    // Kept as a member because Calcular uses this title to show that it is working.
    Label9 = Titulo(QStringLiteral(" 2.ª Página"), p);
    Label9->setObjectName(QStringLiteral("Label9"));
    v->addWidget(Label9);
    v->addWidget(new QLabel(QStringLiteral("<b>Operaciones realizadas en régimen general</b>"), p));
    // One box per regime with a row for each rate. The prefix and number make the names: "RO" and
    // 4 give the base box "ROB4" and the rate label "ROT4", while the model names the quota's
    // label and gives the rate. The list sets the order on screen only, so row 4 can stand before
    // row 3 and keep its name.
    auto tipos = [&](const QString &titulo, const QString &g, const QList<int> &orden) {
        auto *box = new QGroupBox(titulo, p);
        auto *gl = new QGridLayout(box);
        int f = 0;
        for (int n : orden) {
            const QString b = g + QStringLiteral("B%1").arg(n);
            gl->addWidget(NuevaCasilla(box, b), f, 0);
            auto *t = new QLabel(
                FormatoNumero(moNinguna, TModelo390::TipoDe(b)) + QStringLiteral(" %"), box);
            t->setObjectName(g + QStringLiteral("T%1").arg(n));
            gl->addWidget(t, f, 1);
            gl->addWidget(NuevaEtiqueta(box, TModelo390::CuotaDe(b)), f, 2);
            ++f;
        }
        v->addWidget(box);
    };
    // For operations without a fixed rate: base and quota are both typed, as neither can be worked
    // out from the other.
    auto unica = [&](const QString &titulo, const QString &base, const QString &cuota) {
        auto *box = new QGroupBox(titulo, p);
        auto *gl = new QHBoxLayout(box);
        if (!base.isEmpty())
            gl->addWidget(NuevaCasilla(box, base));
        gl->addStretch();
        gl->addWidget(NuevaCasilla(box, cuota));
        v->addWidget(box);
    };
    // Same layout as the previous helper but with labels, since these figures are computed by the
    // model. An empty base name leaves only the quota, as in "LabelCuota2".
    auto total = [&](const QString &titulo, const QString &base, const QString &cuota) {
        auto *box = new QGroupBox(titulo, p);
        auto *gl = new QHBoxLayout(box);
        if (!base.isEmpty())
            gl->addWidget(NuevaEtiqueta(box, base));
        gl->addStretch();
        gl->addWidget(NuevaEtiqueta(box, cuota));
        v->addWidget(box);
    };
    tipos(QStringLiteral("&Régimen ordinario"), QStringLiteral("RO"), {1, 2, 4, 3, 5});
    tipos(QStringLiteral("Régimen &especial de bienes usados, objetos de arte, antigüedades y "
                         "objetos de colección"),
          QStringLiteral("RE"), {1, 2, 4, 3, 5});
    tipos(QStringLiteral("Régimen especial de age&ncias de viaje"), QStringLiteral("AV"), {1, 2});
    tipos(QStringLiteral("Adquisiciones &intracomunitarias de bienes"), QStringLiteral("AI"),
          {1, 2, 4, 3, 5});
    unica(QStringLiteral("I&VA devengado por inversión del sujeto pasivo"), QStringLiteral("ISB1"),
          QStringLiteral("ISC1"));
    unica(QStringLiteral("&Modificación de bases y cuotas"), QStringLiteral("MBB1"),
          QStringLiteral("MBC1"));
    unica(QStringLiteral("Modif. bases y cuotas por auto de declaración de concurso de acreedores"),
          QStringLiteral("MQB1"), QStringLiteral("MQC1"));
    total(QStringLiteral("Total bases y cuotas IVA"), QStringLiteral("LabelBase1"),
          QStringLiteral("LabelCuota1"));
    tipos(QStringLiteral("Re&cargo de equivalencia"), QStringLiteral("RQ"), {1, 2, 3, 4, 5, 6});
    unica(QStringLiteral("M&odificación recargo de equivalencia"), QStringLiteral("MRB1"),
          QStringLiteral("MRC1"));
    unica(QStringLiteral("Modif. recargo de equivalencia por auto declaración de concurso de "
                         "acreedores"),
          QStringLiteral("RXB1"), QStringLiteral("RXC1"));
    total(QStringLiteral("Total cuotas IVA y RE"), {}, QStringLiteral("LabelCuota2"));
    auto *ded = new QGroupBox(QStringLiteral("Deducciones"), p);
    auto *gd = new QGridLayout(ded);
    const char *deducciones[9] = {
        "IVA deducible en operaciones interiores: Bienes &y servicios corrientes",
        "IVA deducible en operaciones interiores: Bienes de inversión",
        "IVA deducible en importaciones: &Bienes corrientes",
        "IVA deducible en importaciones: Bienes de inversión",
        "IVA deducible en adq. intracomunitarias: bienes corrientes",
        "IVA deducible en adq. intracomunitarias: bienes de inversión",
        "Com&pensaciones en régimen especial de la agricultura, ganadería y pesca",
        "Rectificación de ded&ucciones",
        "Regulari&zación de inversiones"};
    for (int n = 1; n <= 9; ++n) {
        auto *l = new QLabel(QString::fromUtf8(deducciones[n - 1]), ded);
        l->setWordWrap(true);
        gd->addWidget(l, n, 0);
        // Rows 8 and 9, corrections and regularisation, have only a quota; there is no BDB8 or
        // BDB9.
        if (n <= 7)
            gd->addWidget(NuevaCasilla(ded, QStringLiteral("BDB%1").arg(n)), n, 1);
        gd->addWidget(NuevaCasilla(ded, QStringLiteral("BDC%1").arg(n)), n, 2);
    }
    gd->addWidget(new QLabel(QStringLiteral("Suma de deducciones"), ded), 10, 0);
    gd->addWidget(NuevaEtiqueta(ded, QStringLiteral("LabelCuota3")), 10, 2);
    gd->addWidget(new QLabel(QStringLiteral("Resultado régimen general"), ded), 11, 0);
    gd->addWidget(NuevaEtiqueta(ded, QStringLiteral("LabelRG")), 11, 2);
    v->addWidget(ded);
    v->addStretch();
    return p;
}

QWidget *TVM390::CrearPagina2()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral(" 3.ª Página"), p));
    auto *adm = new QGroupBox(QStringLiteral("Liquidación según administraciones"), p);
    auto *va = new QVBoxLayout(adm);
    RadioAdmon[0] =
        new QRadioButton(QStringLiteral("tributa exclusivamente en territorio &común"), adm);
    RadioAdmon[1] = new QRadioButton(QStringLiteral("tributa a &varias administraciones"), adm);
    RadioAdmon[0]->setObjectName(QStringLiteral("RadioAdmon0"));
    RadioAdmon[1]->setObjectName(QStringLiteral("RadioAdmon1"));
    // Checked before the connections further down, so building the page does not call FijarAdmon.
    // The stack shows its first page by default, which matches.
    RadioAdmon[0]->setChecked(true);
    va->addWidget(RadioAdmon[0]);
    va->addWidget(RadioAdmon[1]);
    // Its pages must be added in the order of the radio buttons, because one index chooses the
    // button, the page and the value passed to FijarAdmon. Each page has its own compensation box,
    // with its own name in the model.
    Notebook2 = new QStackedWidget(adm);
    Notebook2->setObjectName(QStringLiteral("Notebook2"));
    auto *comun = new QWidget;
    auto *gc = new QGridLayout(comun);
    gc->addWidget(
        new QLabel(QStringLiteral("C&ompensación de cuotas del ejercicio anterior"), comun), 0, 0);
    gc->addWidget(NuevaCasilla(comun, QStringLiteral("EditCompensacion1")), 0, 1);
    auto *varias = new QWidget;
    auto *gv = new QGridLayout(varias);
    const char *ter[4][2] = {{"EditAlava", "Álava"},
                             {"EditGuipuzcoa", "Guipúzcoa"},
                             {"EditVizcaya", "Vizcaya"},
                             {"EditNavarra", "Navarra"}};
    for (int i = 0; i < 4; ++i) {
        gv->addWidget(new QLabel(QString::fromUtf8(ter[i][1]), varias), i, 0);
        // The last argument makes these percentages instead of amounts in euros. The common
        // territory's share is a label, computed by the model.
        gv->addWidget(NuevaCasilla(varias, QString::fromLatin1(ter[i][0]), true), i, 1);
    }
    gv->addWidget(new QLabel(QStringLiteral("Territorio común"), varias), 4, 0);
    gv->addWidget(NuevaEtiqueta(varias, QStringLiteral("LabelTerCom")), 4, 1);
    gv->addWidget(new QLabel(QStringLiteral("Resultado atribuible al territorio común"), varias), 5,
                  0);
    gv->addWidget(NuevaEtiqueta(varias, QStringLiteral("LabelResCom")), 5, 1);
    gv->addWidget(
        new QLabel(QStringLiteral("Compensación de cuotas del ejercicio anterior"), varias), 6, 0);
    gv->addWidget(NuevaCasilla(varias, QStringLiteral("EditCompensacion2")), 6, 1);
    Notebook2->addWidget(comun);
    Notebook2->addWidget(varias);
    va->addWidget(Notebook2);
    auto *liq = new QHBoxLayout;
    liq->addWidget(new QLabel(QStringLiteral("Resultado de la liquidación"), adm));
    liq->addWidget(NuevaEtiqueta(adm, QStringLiteral("LabelLiquidacion")));
    va->addLayout(liq);
    v->addWidget(adm);
    for (int i = 0; i < 2; ++i)
        connect(RadioAdmon[i], &QRadioButton::toggled, this, [this, i](bool si) {
            // A change of choice emits toggled from both buttons. Ignoring the one switched off
            // leaves a single call, with the new choice.
            if (!si)
                return;
            Notebook2->setCurrentIndex(i);
            modelo_.FijarAdmon(i);
        });

    auto *res = new QGroupBox(QStringLiteral("Resultados de las liquidaciones"), p);
    auto *gr = new QGridLayout(res);
    const char *resultados[4][2] = {
        {"EditTotIng", "Total de ingresos realizados en las declaraciones del ejercicio"},
        {"EditRegExp", "Total devoluciones mensuales de IVA (registro de devolución mensual)"},
        {"EditAComp", "Importe a compensar en el último período"},
        {"EditADev", "Importe a devolver en el último período"}};
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(QString::fromUtf8(resultados[i][1]), res);
        l->setWordWrap(true);
        gr->addWidget(l, i, 0);
        gr->addWidget(NuevaCasilla(res, QString::fromLatin1(resultados[i][0])), i, 1);
    }
    // CheckRegExp starts unticked, so its amount starts disabled. This must follow the loop above,
    // which creates the box.
    Habilitar(Casilla(QStringLiteral("EditRegExp")), false);
    v->addWidget(res);

    auto *vol = new QGroupBox(QStringLiteral("Volumen de operaciones"), p);
    auto *gvo = new QGridLayout(vol);
    const char *volumen[13] = {
        "Op&eraciones en régimen general",
        "Entregas intracom&unitarias exentas",
        "E&xportaciones y otras operaciones exentas con derecho a deducción",
        "Operaciones exentas sin derec&ho a deducción",
        "Operaciones no su&jetas o con inversión del sujeto pasivo que originan el derecho a la "
        "deducción",
        "Entregas de bienes objeto de instalación o montaje en otros estados miembros",
        "Operaciones en régimen simpli&ficado",
        "Operaciones en régimen especial de la ag&ricultura, ganadería y pesca",
        "Operaciones en régimen especial del recargo de e&quivalencia",
        "Operaciones en régimen especial de bienes usados, objetos de arte, antigüedades y "
        "objetos de colección",
        "Operaciones en régimen especial de agencias de viaje",
        "Entregas de &bienes inmuebles y operaciones financieras no habituales",
        "Entregas de bienes de inversión"};
    // The texts count from 0 and the names from 1, so VO1 goes with the first text. A new row
    // needs its text, the size of the array and a name known to the model.
    for (int n = 1; n <= 13; ++n) {
        auto *l = new QLabel(QString::fromUtf8(volumen[n - 1]), vol);
        l->setWordWrap(true);
        auto *c = NuevaCasilla(vol, QStringLiteral("VO%1").arg(n));
        l->setBuddy(c);
        gvo->addWidget(l, n, 0);
        gvo->addWidget(c, n, 1);
    }
    gvo->addWidget(new QLabel(QStringLiteral("Total volumen de operaciones"), vol), 14, 0);
    gvo->addWidget(NuevaEtiqueta(vol, QStringLiteral("LabelTotVol")), 14, 1);
    v->addWidget(vol);

    auto *oe = new QGroupBox(QStringLiteral("Operaciones específicas"), p);
    auto *go = new QGridLayout(oe);
    const char *especificas[3] = {
        "Adquisiciones intracomunitarias exentas",
        "Operaciones sujetas y no exentas que originan el derecho a la devolución mensual",
        "Entregas interiores de bienes subsiguientes a adquisiciones intracomunitarias de "
        "bienes exentas en el marco de operaciones triangulares"};
    for (int n = 1; n <= 3; ++n) {
        auto *l = new QLabel(QString::fromUtf8(especificas[n - 1]), oe);
        l->setWordWrap(true);
        go->addWidget(l, n, 0);
        go->addWidget(NuevaCasilla(oe, QStringLiteral("OE%1").arg(n)), n, 1);
    }
    v->addWidget(oe);
    v->addStretch();
    return p;
}

QWidget *TVM390::CrearPagina3()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral(" 4.ª Página"), p));
    v->addWidget(new QLabel(QStringLiteral("<b>Prorratas</b>"), p));
    // The nine blocks repeat the same six names with their number at the end: ProAct, ComboCNAE,
    // ProO, ProD, ProTipo and ProPorc. The "&" before the number in the label makes Alt and the
    // digit a shortcut to that activity.
    for (int n = 1; n <= 9; ++n) {
        auto *box = new QGroupBox(p);
        auto *g = new QGridLayout(box);
        auto *act = NuevoTexto(box, QStringLiteral("ProAct%1").arg(n), 40, fAlfanumerico);
        auto *l = new QLabel(QStringLiteral("&%1. Actividad desarrollada").arg(n), box);
        l->setBuddy(act);
        g->addWidget(l, 0, 0);
        g->addWidget(act, 0, 1, 1, 3);
        auto *cnae = new QComboBox(box);
        cnae->setObjectName(QStringLiteral("ComboCNAE%1").arg(n));
        // Combos holds two kinds of list; Iniciar tells them apart by the prefix "ComboCNAE" and
        // fills only those, so the prefix must stay.
        Combos.insert(cnae->objectName(), cnae);
        g->addWidget(new QLabel(QStringLiteral("CNAE"), box), 1, 0);
        g->addWidget(cnae, 1, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Importe total de las operaciones"), box), 2, 0);
        g->addWidget(NuevaCasilla(box, QStringLiteral("ProO%1").arg(n)), 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Importe de las operaciones con derecho a "
                                               "deducción"),
                                box),
                     3, 0);
        g->addWidget(NuevaCasilla(box, QStringLiteral("ProD%1").arg(n)), 3, 1);
        auto *tipo = new QComboBox(box);
        tipo->setObjectName(QStringLiteral("ProTipo%1").arg(n));
        // The first entry is blank and is the one shown at the start, so an unused block exports
        // no type.
        tipo->addItems({QString(), QStringLiteral("Especial"), QStringLiteral("General")});
        Combos.insert(tipo->objectName(), tipo);
        g->addWidget(tipo, 2, 2);
        g->addWidget(NuevaEtiqueta(box, QStringLiteral("ProPorc%1").arg(n)), 3, 2);
        v->addWidget(box);
    }
    v->addStretch();
    return p;
}

QWidget *TVM390::CrearPagina4()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral(" 5. Operaciones a realizar"), p));
    CheckImp = new QCheckBox(QStringLiteral("&Imprimir"), p);
    CheckImp->setObjectName(QStringLiteral("CheckImp"));
    CheckImp->setEnabled(false);
    CheckExp = new QCheckBox(
        QStringLiteral("&Exportar datos para el programa de la AEAT o de su Hacienda Foral"), p);
    CheckExp->setObjectName(QStringLiteral("CheckExp"));
    // Ticked before the connection is made: CheckImpExpClick uses BtnSiguiente, which the
    // constructor creates only after the pages. CheckImp needs no connection, as it is disabled
    // and cannot be changed by the user.
    CheckExp->setChecked(true);
    v->addWidget(CheckImp);
    v->addWidget(CheckExp);
    v->addStretch();
    connect(CheckExp, &QCheckBox::toggled, this, &TVM390::CheckImpExpClick);
    return p;
}

QWidget *TVM390::CrearPagina5()
{
    auto *p = new QWidget;
    auto *v = new QVBoxLayout(p);
    v->addWidget(Titulo(QStringLiteral(" 6. Crear el archivo"), p));
    DirTree = CrearArbolCarpetas(p);
    DirTree->setMinimumHeight(360);
    v->addWidget(DirTree, 1);
    // Besides informing the user, this label is state: an empty text means that no folder is
    // chosen, and both DirTreeDirChange and CheckImpExpClick read it to enable the button. It has
    // to exist before the tree's signal is connected below.
    Label18 = new QLabel(p);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->setWordWrap(true);
    v->addWidget(Label18);
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVM390::DirTreeDirChange);
    return p;
}

// Prepares the wizard for one company; to be called after the constructor and before it is shown.
// It gives false, after telling the user, when the CNAE list cannot be read or the company is not
// in the table, and the wizard should then not be used.
bool TVM390::Iniciar(const QString &raiz, const QString &empresa, int actividad,
                     const QString &carpeta390)
{
    raiz_ = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    empresa_ = empresa;
    // An activity outside 1 to 3 is taken as the nearest of them: 0 gives "1", 2 gives "2" and 7
    // gives "3".
    digito_ = QChar(u'0' + char16_t(std::clamp(actividad, 1, 3)));
    dirDatos_ = raiz_ + empresa_ + QLatin1Char('/');
    carpeta390_ = carpeta390;
    ficheroIni_ = SinMayusculas(dirDatos_, QStringLiteral("Empresa.ini"));

    const QString cnae = SinMayusculas(carpeta390_, QStringLiteral("cnae.txt"));
    QFile f(cnae);
    // The empty folder is tested apart because QDir takes an empty name as the current directory,
    // where a file of that name might be found by chance.
    if (carpeta390_.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        MostrarError(QStringLiteral("No se encuentra el archivo \"cnae.txt\" en la carpeta "
                                    "\"%1\".\r\rNo se puede rellenar el modelo 390.")
                         .arg(QDir::toNativeSeparators(carpeta390_)));
        return false;
    }
    QStringList lineas;
    // Splitting at "\n" leaves the "\r" of Windows line ends, which is removed, and an empty piece
    // after the last line, which is skipped.
    for (QByteArray b : f.readAll().split('\n')) {
        if (b.endsWith('\r'))
            b.chop(1);
        if (!b.isEmpty())
            lineas << text::toUnicode(b);
    }
    for (QComboBox *c : Combos)
        if (c->objectName().startsWith(QLatin1String("ComboCNAE")))
            c->addItems(lineas);

    QString nif, nombre;
    {
        db::Table t;
        t.open(raiz_, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        if (!t.findKey({empresa})) {
            MostrarError(QStringLiteral("La empresa \"%1\" no figura en la lista de empresas."
                                        "\r\rNo se puede rellenar el modelo 390.")
                             .arg(empresa));
            return false;
        }
        nif = LimpiarNIF(t.fieldByName(QStringLiteral("CIF")).asString());
        const QString n = t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed();
        // The first character decides: a NIF beginning with a digit is taken for a natural person,
        // while one with a letter from A to Z, or an empty one, counts as a company.
        const bool fisica =
            !nif.isEmpty() && !(nif.at(0) >= QLatin1Char('A') && nif.at(0) <= QLatin1Char('Z'));
        // A natural person's name keeps the first-name set, a company's the company-name set.
        const QString &conjunto = fisica ? Alfabetico : Alfanumerico;
        // The conversion has to come before the test, because characters outside the set are
        // dropped: "José" unconverted would be left as "J".
        for (const QChar c : MayusculasSinAcentos(n))
            if (conjunto.contains(c))
                nombre += c;
    }
    Texto(QStringLiteral("EditFecha"))->setText(FechaATexto(Hoy()));
    Texto(QStringLiteral("EditApellidos"))->setText(nombre);
    Texto(QStringLiteral("EditCIF"))->setText(nif);
    // The form is filled in for the year that has ended, so last year is proposed; the user can
    // change it on the first page.
    Texto(QStringLiteral("EditEjercicio"))->setText(QString::number(Hoy().year() - 1));
    if (QFileInfo::exists(ficheroIni_)) {
        text::IniFile ini(ficheroIni_);
        if (ini.sectionExists(Seccion)) {
            const QString pila = ini.readString(Seccion, QStringLiteral("Nombre"));
            // The table holds the name in one field. When it begins with the first name saved by
            // an earlier session, the split is repeated: with "JUAN" saved, "JUAN PEREZ GIL"
            // becomes "JUAN" and "PEREZ GIL". EditApellidos must have been filled before this.
            if (!pila.isEmpty() && Texto(QStringLiteral("EditApellidos"))->text().startsWith(pila))
                BitBtn1Click();
            Texto(QStringLiteral("EditMunicipio"))
                ->setText(ini.readString(Seccion, QStringLiteral("Localidad")));
        }
    }
    return true;
}

// Moves the first word of the surname box to the end of the first name, one word for each click:
// "JUAN CARLOS PEREZ" needs two, and leaves "JUAN CARLOS" and "PEREZ".
void TVM390::BitBtn1Click()
{
    QLineEdit *ape = Texto(QStringLiteral("EditApellidos"));
    QLineEdit *nom = Texto(QStringLiteral("EditNombre"));
    const QString t = ape->text();
    const qsizetype b = t.indexOf(QLatin1Char(' '));
    // With no blank, or with the first blank at the very end, there is no second word to remain as
    // the surname, so nothing moves.
    if (b < 0 || b >= t.size() - 1)
        return;
    // Several blanks between the words are skipped together, so that the surname does not begin
    // with one.
    qsizetype resto = b;
    while (resto < t.size() && t.at(resto) == QLatin1Char(' '))
        ++resto;
    const QString palabra = t.left(b);
    nom->setText(nom->text().isEmpty() ? palabra : nom->text() + QLatin1Char(' ') + palabra);
    ape->setText(t.mid(resto));
}

void TVM390::ButtonsClick(int fila)
{
    // The chooser is made at the first use and kept only if its file could be read; after a
    // failure the next click tries again. It has the wizard as parent and selector_ as owner,
    // which does not delete it twice, because members are destroyed before QWidget deletes its
    // remaining children.
    if (!selector_) {
        auto s = std::make_unique<TVSelAct>(
            SinMayusculas(carpeta390_, QStringLiteral("epigrafe.tab")), this);
        if (!s->Cargado()) {
            MostrarError(s->ErrorCarga());
            return;
        }
        selector_ = std::move(s);
    }
    selector_->Elegir(Texto(QStringLiteral("EditAct%1").arg(fila)),
                      Texto(QStringLiteral("EditC%1").arg(fila)),
                      Texto(QStringLiteral("EditIAE%1").arg(fila)));
}

// Saves what Iniciar needs to propose the same first name and town next time. It runs when the
// first page is left forwards, and needs ficheroIni_ from Iniciar.
void TVM390::GuardarNombre()
{
    text::IniFile ini(ficheroIni_);
    ini.writeString(Seccion, QStringLiteral("Nombre"), Texto(QStringLiteral("EditNombre"))->text());
    ini.writeString(Seccion, QStringLiteral("Localidad"),
                    Texto(QStringLiteral("EditMunicipio"))->text());
    ini.updateFile();
}

// Fills the model from the company's data for anoCalculado_, which the caller must have set.
// Results reach the pages through the model's Cambiado, not from here.
void TVM390::Calcular()
{
    Label9->setText(QStringLiteral(" Calculando... espere"));
    QPalette p = Label9->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0, 0));
    Label9->setPalette(p);
    // The calculation runs in this thread and holds up the event loop, so the title is painted at
    // once; a normal update would appear only when the work is over.
    Label9->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TEntradas390 e;
    e.DirDatos = dirDatos_;
    e.Digito = digito_;
    e.Ano = anoCalculado_;
    e.FicheroIni = ficheroIni_;
    // Called from within the calculation. The wait cursor is lifted while the user answers and put
    // back afterwards; override cursors are stacked, so each set needs its restore.
    e.PreguntarTiques = [this] {
        QApplication::restoreOverrideCursor();
        const bool si = PreguntarTiques ? PreguntarTiques() : false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return si;
    };
    QString error;
    // Errors are caught here so that the steps after the block run in either case; an exception
    // passing through would leave the wait cursor and the red title behind.
    try {
        Calcular390(e, modelo_);
    } catch (const db::EngineError &ex) {
        error = ex.message();
    } catch (const std::exception &ex) {
        error = QString::fromUtf8(ex.what());
    }
    // The cursor and the title are restored before the message, which waits for the user.
    QApplication::restoreOverrideCursor();
    Label9->setText(QStringLiteral(" 2.ª Página"));
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    Label9->setPalette(p);
    if (!error.isEmpty())
        MostrarError(error);
}

// Not connected to the stack's own signal: whoever changes the page must call it afterwards, as
// the two button handlers and the constructor do.
void TVM390::Notebook1PageChanged()
{
    const int i = Notebook1->currentIndex();
    // All pages share one scroll area, so a new page would otherwise open at the height where the
    // last one was left.
    ScrollBox1->verticalScrollBar()->setValue(0);
    BtnAnterior->setEnabled(i > 0);
    if (i == 1) {
        const int ano = int(TextoAEntero(Texto(QStringLiteral("EditEjercicio"))->text()));
        // Calculating only for a new year lets the user go back and forth without losing the
        // amounts corrected by hand. The year is stored first because Calcular reads it from
        // there.
        if (ano != anoCalculado_) {
            anoCalculado_ = ano;
            Calcular();
        }
    }
    // The file's name contains the year, which may have changed since the folder was chosen.
    if (i == 5)
        DirTreeDirChange();
    CheckImpExpClick();
}

// Sets the caption and state of BtnSiguiente for the current page. On page 4 something must be
// ticked, and the export leads on to the folder page, so without it the wizard would end there. On
// page 5 a folder is needed. On other pages the button is enabled again, whatever state the later
// ones left it in.
void TVM390::CheckImpExpClick()
{
    const int i = Notebook1->currentIndex();
    if (i == 4) {
        BtnSiguiente->setEnabled(CheckImp->isChecked() || CheckExp->isChecked());
        BtnSiguiente->setText(CheckExp->isChecked() ? Siguiente : Terminar);
    } else if (i == 5) {
        BtnSiguiente->setEnabled(!Label18->text().isEmpty());
        BtnSiguiente->setText(Terminar);
    } else {
        BtnSiguiente->setEnabled(true);
        BtnSiguiente->setText(Siguiente);
    }
}

QString TVM390::Carpeta() const { return CarpetaSeleccionada(DirTree); }

void TVM390::DirTreeDirChange()
{
    const QString c = Carpeta();
    if (c.isEmpty())
        Label18->clear();
    else
        Label18->setText(QStringLiteral("Se creará el archivo \"%1\" en la carpeta \"%2\"")
                             .arg(NombreFichero390(anoCalculado_), QDir::toNativeSeparators(c)));
    // The tree can change while another page is shown, and the button then follows that page's
    // rules. On this page, choosing another folder enables it again after an export.
    if (Notebook1->currentIndex() == 5)
        BtnSiguiente->setEnabled(!Label18->text().isEmpty());
}

void TVM390::BtnSiguienteClick()
{
    // The caption set by CheckImpExpClick tells the last step from the others. After a successful
    // export the button is disabled, so a second click does not write the file again; after a
    // failure it stays enabled and the user can try another folder.
    if (BtnSiguiente->text() == Terminar) {
        if (!CheckExp->isChecked() || Exportar())
            BtnSiguiente->setEnabled(false);
        return;
    }
    const int i = Notebook1->currentIndex();
    // Saved before the page turns, and only here, since the name and the town are both on the
    // first page.
    if (i == 0)
        GuardarNombre();
    if (i < Notebook1->count() - 1) {
        Notebook1->setCurrentIndex(i + 1);
        Notebook1PageChanged();
    }
}

void TVM390::BtnAnteriorClick()
{
    const int i = Notebook1->currentIndex();
    if (i > 0) {
        Notebook1->setCurrentIndex(i - 1);
        Notebook1PageChanged();
    }
}

// Copies what the model does not yet have: amounts arrive as they are typed, through NuevaCasilla,
// but texts and combo boxes are not followed. Each goes under its object name.
void TVM390::PasarTextosAlModelo()
{
    for (auto it = Textos.cbegin(); it != Textos.cend(); ++it)
        modelo_.FijarTexto(it.key(), it.value()->text());
    for (auto it = Combos.cbegin(); it != Combos.cend(); ++it)
        modelo_.FijarTexto(it.key(), it.value()->currentText());
}

bool TVM390::Exportar()
{
    // Must come before the file is written, which takes its values from the model and not from the
    // widgets.
    PasarTextosAlModelo();
    const QString carpeta = Carpeta();
    // The year used is the one the figures were computed for, and the same one DirTreeDirChange
    // announces in the label.
    const QString nombre = NombreFichero390(anoCalculado_);
    QString error;
    if (!GrabarXML390(carpeta + QLatin1Char('/') + nombre, modelo_, anoCalculado_, &error)) {
        MostrarErrorExportacion(error);
        return false;
    }
    MostrarInformacion(QStringLiteral("En la carpeta \"%1\" se ha creado el fichero \"%2\" con "
                                      "los datos listos para su presentación telemática.")
                           .arg(QDir::toNativeSeparators(carpeta), nombre));
    return true;
}

void TVM390::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Set once the dialog is being shown, so that the user starts on the year each time.
    Texto(QStringLiteral("EditEjercicio"))->setFocus();
}

// Sees the events of the whole application before their receivers do. Returning true consumes a
// key; anything not handled goes on as usual.
bool TVM390::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && isActiveWindow()) {
        auto *k = static_cast<QKeyEvent *>(evento);
        // Keys also pass through objects that are not widgets, such as the native window; the cast
        // gives null for those and they are left alone.
        QWidget *w = qobject_cast<QWidget *>(objeto);
        // Dialogs opened from the wizard are windows of their own, even with it as parent, so
        // their keys do not turn pages here.
        if (w && w->window() == this) {
            if (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ControlModifier)) {
                if (BtnSiguiente->isEnabled())
                    BtnSiguienteClick();
                // Consumed even when the button is disabled, so that the combination never falls
                // through to the normal change of focus.
                return true;
            }
            // Qt reports Tab with Shift as Backtab, so this is Ctrl+Shift+Tab.
            if (k->key() == Qt::Key_Backtab && (k->modifiers() & Qt::ControlModifier)) {
                if (BtnAnterior->isEnabled())
                    BtnAnteriorClick();
                return true;
            }
            // Page and arrow keys scroll the page, but in the folder tree and the combo boxes.
            if (!qobject_cast<QTreeView *>(w) && !qobject_cast<QComboBox *>(w) &&
                !qobject_cast<QComboBox *>(w->parentWidget())) {
                // No range check is needed below, since setValue keeps the bar within its limits.
                QScrollBar *barra = ScrollBox1->verticalScrollBar();
                const int alto = ScrollBox1->viewport()->height();
                switch (k->key()) {
                case Qt::Key_PageUp:
                    barra->setValue(barra->value() - alto);
                    return true;
                case Qt::Key_PageDown:
                    barra->setValue(barra->value() + alto);
                    return true;
                case Qt::Key_Up:
                    // The same 20 pixels as the single step set in the constructor; the two should
                    // change together.
                    barra->setValue(barra->value() - 20);
                    return true;
                case Qt::Key_Down:
                    barra->setValue(barra->value() + 20);
                    return true;
                default:
                    break;
                }
            }
        }
    }
    return QDialog::eventFilter(objeto, evento);
}
