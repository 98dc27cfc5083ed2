/*
 * Runs the wizard that calculates, edits and exports the recipients of form 190 or 180.
 * IniciarModelo must be called before the window is shown: it fixes the form, loads the company's
 * data and enters the first page. From then on Entrar makes the page changes, and the two
 * navigation handlers store what the user typed before calling it. lista_ holds the recipients,
 * while the data page shows just one of them, the one at seleccionado_, so its boxes have to be
 * saved before another is shown. Row 0 of the names grid is the withholder and recipient i stands
 * in row i + 1 and at index i of the combo.
 */
#include "taxforms/vorm180y190/vm190.h"

#include "core/basico.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "taxforms/common/asistenteanual.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/common/paginasanual.h"
#include "taxforms/common/registro.h"
#include "taxforms/vorm180y190/fichero190.h"
#include "taxforms/vorm180y190/perceptores.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The section of the company's ini file from which IniciarModelo takes the contact data.
const QString Seccion = QStringLiteral("Zareroz");
// References to the base class's captions; binding them does not read the strings, so the order in
// which static objects are built does not matter here.
const QString &Siguiente = TAsistenteAnual::Siguiente;
const QString &Terminar = TAsistenteAnual::Terminar;
const QString NombreNuevo = QStringLiteral("APELLIDO1 APELLIDO2 NOMBRE");

// An amount box of a data page: euros, a minus sign allowed (the file refuses it where its field
// has no sign, naming the box).
TDLLNum *Cantidad(QWidget *padre, const char *nombre)
{
    // The sign is accepted in the box so that a negative amount can be typed and kept; whether it
    // may be written is decided field by field when the file is built.
    TDLLNum *e = ImporteAnual(padre, nombre);
    e->setNegativo(true);
    return e;
}

// A whole-number box (years, counts): no sign. A value wider than its field in the file is
// refused by the writer, naming the box.
TDLLNum *Entero(QWidget *padre, const char *nombre, int ancho)
{
    auto *e = new TDLLNum(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setEntero(true);
    e->setMoneda(moNinguna);
    e->setNegativo(false);
    // Sets the visible width alone, room for `ancho` digits and six more; it does not limit the
    // value that can be typed.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (ancho + 6));
    return e;
}

int ValorEntero(const TDLLNum *e)
{
    // The limits keep the conversion inside an int. They do not hide an excess: nine digits are
    // still too many for the fields of one to four digits where these values go, so the writer
    // refuses them.
    return int(std::clamp<qint64>(RedondearEntero(e->Valor()), -999999999, 999999999));
}

// Rounded and not cut: 0.29 * 100 is slightly under 29 in a double, and a plain conversion would
// give 28 cents.
qint64 Centimos(const TDLLNum *e) { return RedondearEntero(e->Valor() * 100); }

void PonerCentimos(TDLLNum *e, qint64 centimos) { e->AsignarValor(double(centimos) / 100.0); }

QString Nota(const QString &modelo)
{
    return QStringLiteral("El modelo %1 puede requerir más información de la que dispone "
                          "Quantoria. Deberá seleccionar a los perceptores uno a uno y completar "
                          "dicha información (o incluso corregirla si la cree equivocada).")
        .arg(modelo);
}

} // namespace

// Both data pages are built here, because the form is not known until IniciarModelo; later only
// the one that belongs to the form is entered.
TVM190::TVM190(QWidget *parent)
        : TAsistenteAnual(QStringLiteral("VM190"), QStringLiteral("Modelo 190"), parent)
{
    Montar(
        [this] {
            // The pages are reached by their position in Notebook1, so the order of these calls
            // must agree with the pg constants used as indices throughout the class.
            Notebook1->addWidget(CrearPagina1());
            Notebook1->addWidget(CrearPagina2());
            Notebook1->addWidget(CrearPagina180());
            Notebook1->addWidget(CrearPagina190());
            Notebook1->addWidget(CrearPagina4());
            Notebook1->addWidget(CrearPagina5());
        },
        pgGenerales, QSize(800, 680));
}

TVM190::~TVM190() = default;

// Builds the page of general data. The boxes are left empty here and get their values in
// IniciarModelo.
QWidget *TVM190::CrearPagina1()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pgGenerales] = TituloAnual(QStringLiteral(" 1. Especificar datos generales"), p);
    v->addWidget(Cabecera[pgGenerales]);
    auto *f = new QFormLayout;
    LabelDeclarante = new QLabel(p);
    LabelDeclarante->setObjectName(QStringLiteral("LabelDeclarante"));
    LabelCIF = new QLabel(p);
    LabelCIF->setObjectName(QStringLiteral("LabelCIF"));
    LabelMoneda = new QLabel(QStringLiteral("Euros"), p);
    LabelMoneda->setObjectName(QStringLiteral("LabelMoneda"));
    EditEjercicio = EditAnual(p, "EditEjercicio", 4, TFiltroTeclas::ftDigitos);
    EditDelegacion = EditAnual(p, "EditDelegacion", 2, TFiltroTeclas::ftDigitos);
    EditAdministracion = EditAnual(p, "EditAdministracion", 3, TFiltroTeclas::ftDigitos);
    f->addRow(QStringLiteral("Retenedor:"), LabelDeclarante);
    f->addRow(QStringLiteral("CIF:"), LabelCIF);
    f->addRow(QStringLiteral("Moneda:"), LabelMoneda);
    f->addRow(EtiquetaAnual(QStringLiteral("&Ejercicio:"), EditEjercicio, p), EditEjercicio);
    auto *delegacion = new QHBoxLayout;
    delegacion->addWidget(EditDelegacion);
    delegacion->addWidget(EditAdministracion);
    delegacion->addStretch();
    f->addRow(EtiquetaAnual(QStringLiteral("&Delegación/Admón. (*):"), EditDelegacion, p),
              delegacion);
    v->addLayout(f);
    v->addWidget(DatosAdicionales(p));
    v->addWidget(NotaAnual(QStringLiteral("Los datos que usted introduzca en esta ventana no se "
                                          "almacenan. Tampoco se conservan para la siguiente "
                                          "ocasión en que la abra."),
                           p));
    v->addStretch();
    // Connected last, when the boxes in the list exist. Any change of text runs the whole check
    // again, since the Next button depends on all of them together.
    for (QLineEdit *e : {EditEjercicio, EditTelefono, EditPersona, EditPresentacion, EditDelegacion,
                         EditAdministracion})
        connect(e, &QLineEdit::textChanged, this, &TVM190::ValidaPaso1);
    return p;
}

// Builds the page of names. GrupoNombres has to run before the connections, which use the buttons
// of that group.
QWidget *TVM190::CrearPagina2()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pgNombres] = TituloAnual(QStringLiteral(" 2. Edición de los nombres"), p);
    Cabecera[pgNombres]->setObjectName(QStringLiteral("Cabecera2"));
    v->addWidget(Cabecera[pgNombres]);
    v->addWidget(GrupoNombres(QStringLiteral("Retenedor y perceptores"), p), 1);
    connect(BtnIzq, &QPushButton::clicked, this, &TVM190::BtnIzqClick);
    connect(BtnDer, &QPushButton::clicked, this, &TVM190::BtnDerClick);
    connect(BtnMas, &QPushButton::clicked, this, &TVM190::BtnMasClick);
    connect(BtnMenos, &QPushButton::clicked, this, &TVM190::BtnMenosClick);
    return p;
}

// Builds the data page of form 180. It has its own set of boxes, separate from those of form 190,
// and its recipient combo stays empty until CalcularPerceptores fills it.
QWidget *TVM190::CrearPagina180()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pg180] = TituloAnual(QStringLiteral(" 3. Rellenar los datos"), p);
    v->addWidget(Cabecera[pg180]);
    auto *g = new QGridLayout;
    ComboPerceptor180 = ComboAnual(p, "ComboPerceptor180", {});
    EditNIFPer180 = EditAnual(p, "EditNIFPer180", 9, TFiltroTeclas::ftNIFExtranjero);
    EditNIFRep180 = EditAnual(p, "EditNIFRep180", 9, TFiltroTeclas::ftNIFExtranjero);
    ComboProvincia180 = ComboAnual(p, "ComboProvincia180", ListaProvinciasAnual());
    // MostrarPerceptor selects by position, 0 for "1" and 1 for "2", so the order of the items
    // must be kept.
    ComboModalidad = ComboAnual(p, "ComboModalidad", {QStringLiteral("1"), QStringLiteral("2")});
    EditDevengo180 = Entero(p, "EditDevengo180", 4);
    EditBase = Cantidad(p, "EditBase");
    // Holds the percentage itself, such as 19; GuardarPerceptor multiplies it by 100 and
    // MostrarPerceptor divides it again.
    EditPorcentaje = new TDLLNum(p);
    EditPorcentaje->setObjectName(QStringLiteral("EditPorcentaje"));
    EditPorcentaje->setUnidades(QStringLiteral("%"));
    EditPorcentaje->setNegativo(true);
    EditRetencion = Cantidad(p, "EditRetencion");
    g->addWidget(EtiquetaAnual(QStringLiteral("&Perceptor"), ComboPerceptor180, p), 0, 0);
    g->addWidget(ComboPerceptor180, 0, 1, 1, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("&NIF Perceptor"), EditNIFPer180, p), 1, 0);
    g->addWidget(EditNIFPer180, 1, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("N&IF Represent."), EditNIFRep180, p), 1, 2);
    g->addWidget(EditNIFRep180, 1, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("Provin&cia"), ComboProvincia180, p), 2, 0);
    g->addWidget(ComboProvincia180, 2, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("&Modalidad"), ComboModalidad, p), 2, 2);
    g->addWidget(ComboModalidad, 2, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("&Devengo"), EditDevengo180, p), 3, 0);
    g->addWidget(EditDevengo180, 3, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("&Base"), EditBase, p), 4, 0);
    g->addWidget(EditBase, 4, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("% r&et."), EditPorcentaje, p), 4, 2);
    g->addWidget(EditPorcentaje, 4, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("&Retención"), EditRetencion, p), 5, 0);
    g->addWidget(EditRetencion, 5, 1);
    v->addLayout(g);
    v->addWidget(NotaAnual(Nota(QStringLiteral("180")), p));
    v->addStretch();
    // activated is sent when the user picks an item and not on setCurrentIndex, so code that
    // changes the selection has to call ComboPerceptorClick itself.
    connect(ComboPerceptor180, &QComboBox::activated, this, &TVM190::ComboPerceptorClick);
    // Typing one NIF empties the other.
    connect(EditNIFPer180, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from typing and not from setText or clear, so emptying the other box
        // does not come back to empty this one. mostrando_ covers the time when MostrarPerceptor
        // fills both.
        if (!mostrando_)
            EditNIFRep180->clear();
    });
    connect(EditNIFRep180, &QLineEdit::textEdited, this, [this] {
        if (!mostrando_)
            EditNIFPer180->clear();
    });
    return p;
}

// Builds the data page of form 190. What is visible on it depends on the recipient:
// ComboClaveClick shows or hides the subkey, and ComboSubclaveClick the group of additional data.
QWidget *TVM190::CrearPagina190()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pg190] = TituloAnual(QStringLiteral(" 3. Rellenar los datos"), p);
    v->addWidget(Cabecera[pg190]);
    auto *g = new QGridLayout;
    ComboPerceptor = ComboAnual(p, "ComboPerceptor", {});
    EditNIFPer = EditAnual(p, "EditNIFPer", 9, TFiltroTeclas::ftNIFExtranjero);
    EditNIFRep = EditAnual(p, "EditNIFRep", 9, TFiltroTeclas::ftNIFExtranjero);
    ComboProvincia = ComboAnual(p, "ComboProvincia", ListaProvinciasAnual());
    // The items are in the order "A" to "L", on which MostrarPerceptor relies to turn a letter
    // into an index.
    ComboClave = ComboAnual(p, "ComboClave", ListaClaves190());
    // Left empty: the subkeys depend on the key, and ComboClaveClick fills them in.
    ComboSubclave = ComboAnual(p, "ComboSubclave", {});
    LabelSubclave = EtiquetaAnual(QStringLiteral("Su&bclave"), ComboSubclave, p);
    LabelSubclave->setObjectName(QStringLiteral("LabelSubclave"));
    EditDevengo = Entero(p, "EditDevengo", 4);
    CheckCeuta = new QCheckBox(QStringLiteral("Ceu&ta o Melilla"), p);
    CheckCeuta->setObjectName(QStringLiteral("CheckCeuta"));
    g->addWidget(EtiquetaAnual(QStringLiteral("&Perceptor"), ComboPerceptor, p), 0, 0);
    g->addWidget(ComboPerceptor, 0, 1, 1, 5);
    g->addWidget(EtiquetaAnual(QStringLiteral("&NIF Perceptor"), EditNIFPer, p), 1, 0);
    g->addWidget(EditNIFPer, 1, 1);
    g->addWidget(EtiquetaAnual(QStringLiteral("N&IF Represent."), EditNIFRep, p), 1, 2);
    g->addWidget(EditNIFRep, 1, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("Provin&cia"), ComboProvincia, p), 1, 4);
    g->addWidget(ComboProvincia, 1, 5);
    g->addWidget(EtiquetaAnual(QStringLiteral("Cla&ve"), ComboClave, p), 2, 0);
    g->addWidget(ComboClave, 2, 1);
    g->addWidget(LabelSubclave, 2, 2);
    g->addWidget(ComboSubclave, 2, 3);
    g->addWidget(EtiquetaAnual(QStringLiteral("E&jercicio devengo"), EditDevengo, p), 2, 4);
    g->addWidget(EditDevengo, 2, 5);
    g->addWidget(CheckCeuta, 3, 0, 1, 2);
    v->addLayout(g);

    auto *importes = new QGroupBox(p);
    auto *gi = new QGridLayout(importes);
    EditDinerarias = Cantidad(importes, "EditDinerarias");
    EditRetDinerarias = Cantidad(importes, "EditRetDinerarias");
    EditEspecie = Cantidad(importes, "EditEspecie");
    EditEfectuados = Cantidad(importes, "EditEfectuados");
    EditRepercutidos = Cantidad(importes, "EditRepercutidos");
    gi->addWidget(new QLabel(QStringLiteral("Percepciones íntegr."), importes), 0, 1);
    gi->addWidget(new QLabel(QStringLiteral("Retenciones"), importes), 0, 2);
    gi->addWidget(EtiquetaAnual(QStringLiteral("&Dinerarias"), EditDinerarias, importes), 1, 0);
    gi->addWidget(EditDinerarias, 1, 1);
    gi->addWidget(EditRetDinerarias, 1, 2);
    gi->addWidget(new QLabel(QStringLiteral("Valoración"), importes), 2, 1);
    gi->addWidget(new QLabel(QStringLiteral("Ing. a cta. efectuados"), importes), 2, 2);
    gi->addWidget(new QLabel(QStringLiteral("Ing. a cta. repercutidos"), importes), 2, 3);
    gi->addWidget(EtiquetaAnual(QStringLiteral("&En especie"), EditEspecie, importes), 3, 0);
    gi->addWidget(EditEspecie, 3, 1);
    gi->addWidget(EditEfectuados, 3, 2);
    gi->addWidget(EditRepercutidos, 3, 3);
    v->addWidget(importes);

    // All the boxes of the additional data are children of this group, so hiding it hides them
    // together. Their values are still saved while hidden; the file writer decides by key and
    // subkey whether they count.
    GroupAdicionales = new QGroupBox(QStringLiteral("Datos adicionales (sólo para perceptores de "
                                                    "las claves A, B.01, B.02, C y D)"),
                                     p);
    GroupAdicionales->setObjectName(QStringLiteral("GroupAdicionales"));
    QWidget *a = GroupAdicionales;
    auto *ga = new QGridLayout(a);
    EditNacimiento = Entero(a, "EditNacimiento", 4);
    // Stored as the position plus one, so the items must start at "1" and have no gaps; the same
    // holds for ComboRelacion.
    ComboSituacion = ComboAnual(a, "ComboSituacion",
                                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    EditConyuge = EditAnual(a, "EditConyuge", 9, TFiltroTeclas::ftNIFExtranjero);
    // This combo starts at "0", so the position is the stored value itself.
    ComboDiscapacidad = ComboAnual(
        a, "ComboDiscapacidad",
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    ComboRelacion = ComboAnual(
        a, "ComboRelacion",
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    CheckProlongacion = new QCheckBox(QStringLiteral("Prolongación act. laboral"), a);
    CheckProlongacion->setObjectName(QStringLiteral("CheckProlongacion"));
    CheckMovilidad = new QCheckBox(QStringLiteral("Movilidad geográfica"), a);
    CheckMovilidad->setObjectName(QStringLiteral("CheckMovilidad"));
    EditReducciones = Cantidad(a, "EditReducciones");
    EditGastos = Cantidad(a, "EditGastos");
    EditPensiones = Cantidad(a, "EditPensiones");
    EditAnualidades = Cantidad(a, "EditAnualidades");
    ga->addWidget(EtiquetaAnual(QStringLiteral("A&ño nac."), EditNacimiento, a), 0, 0);
    ga->addWidget(EditNacimiento, 0, 1);
    ga->addWidget(EtiquetaAnual(QStringLiteral("Situaci&ón fam."), ComboSituacion, a), 0, 2);
    ga->addWidget(ComboSituacion, 0, 3);
    ga->addWidget(EtiquetaAnual(QStringLiteral("NIF cón&yuge"), EditConyuge, a), 0, 4);
    ga->addWidget(EditConyuge, 0, 5);
    ga->addWidget(EtiquetaAnual(QStringLiteral("Discap."), ComboDiscapacidad, a), 1, 0);
    ga->addWidget(ComboDiscapacidad, 1, 1);
    ga->addWidget(EtiquetaAnual(QStringLiteral("&Relac."), ComboRelacion, a), 1, 2);
    ga->addWidget(ComboRelacion, 1, 3);
    ga->addWidget(CheckProlongacion, 1, 4);
    ga->addWidget(CheckMovilidad, 1, 5);
    ga->addWidget(EtiquetaAnual(QStringLiteral("Red&ucciones"), EditReducciones, a), 2, 0);
    ga->addWidget(EditReducciones, 2, 1);
    ga->addWidget(EtiquetaAnual(QStringLiteral("&Gastos deduc."), EditGastos, a), 2, 2);
    ga->addWidget(EditGastos, 2, 3);
    ga->addWidget(EtiquetaAnual(QStringLiteral("Pens. co&mpens."), EditPensiones, a), 3, 0);
    ga->addWidget(EditPensiones, 3, 1);
    ga->addWidget(EtiquetaAnual(QStringLiteral("Anua&lidades alim."), EditAnualidades, a), 3, 2);
    ga->addWidget(EditAnualidades, 3, 3);
    // The rows of counts: total and "por entero" pairs.
    auto fila = [&](int r, const QString &rotulo, TDLLNum **cajas, int numero, const char *base) {
        // `numero` must be at least 1, because the label takes the first box as its partner.
        auto *h = new QHBoxLayout;
        for (int i = 0; i < numero; ++i) {
            // The boxes are named from 1, so index 0 of the first row is "EditDescendientes1". The
            // temporary bytes of the name live until the call ends, and Entero copies them into a
            // QString.
            cajas[i] = Entero(
                a,
                QStringLiteral("%1%2").arg(QLatin1String(base)).arg(i + 1).toLatin1().constData(),
                2);
            h->addWidget(cajas[i]);
        }
        h->addStretch();
        ga->addWidget(EtiquetaAnual(rotulo, cajas[0], a), r, 0);
        ga->addLayout(h, r, 1, 1, 5);
    };
    // The positions in these arrays match those of the arrays in TCifras190, which are copied
    // index by index. The disability rows have six boxes, three pairs, and the others four.
    fila(4, QStringLiteral("&1. Descend."), EditDescendientes, 4, "EditDescendientes");
    fila(5, QStringLiteral("&2. Discap."), EditDescDiscapacidad, 6, "EditDescDiscapacidad");
    fila(6, QStringLiteral("&3. Ascend."), EditAscendientes, 4, "EditAscendientes");
    fila(7, QStringLiteral("&4. Discap."), EditAscDiscapacidad, 6, "EditAscDiscapacidad");
    auto *hijos = new QGroupBox(QStringLiteral("Cómputo de &hijos"), a);
    auto *gh = new QHBoxLayout(hijos);
    const QString rotulos[3] = {QStringLiteral("1.er hijo"), QStringLiteral("2.º hijo"),
                                QStringLiteral("3.er hijo")};
    for (int i = 0; i < 3; ++i) {
        // The position is the stored code: 0 for the blank item, 1 for "por entero" and 2 for "por
        // mitad".
        ComboHijo[i] =
            ComboAnual(hijos, QStringLiteral("ComboHijo%1").arg(i + 1).toLatin1().constData(),
                       {QString(), QStringLiteral("por entero"), QStringLiteral("por mitad")});
        gh->addWidget(new QLabel(rotulos[i], hijos));
        gh->addWidget(ComboHijo[i]);
    }
    ga->addWidget(hijos, 8, 0, 1, 6);
    CheckVivienda = new QCheckBox(
        QStringLiteral("Ha destinado cant. para adquisición o rehabilitación de vivienda habitual "
                       "utilizando financiación ajena"),
        a);
    CheckVivienda->setObjectName(QStringLiteral("CheckVivienda"));
    ga->addWidget(CheckVivienda, 9, 0, 1, 6);
    v->addWidget(GroupAdicionales);
    v->addWidget(NotaAnual(Nota(QStringLiteral("190")), p));
    v->addStretch();

    connect(ComboPerceptor, &QComboBox::activated, this, &TVM190::ComboPerceptorClick);
    connect(ComboClave, &QComboBox::activated, this, &TVM190::ComboClaveClick);
    connect(ComboSubclave, &QComboBox::activated, this, &TVM190::ComboSubclaveClick);
    // The same pairing as on the page of form 180: typing in one NIF box empties the other, and
    // not while a recipient is being shown.
    connect(EditNIFPer, &QLineEdit::textEdited, this, [this] {
        if (!mostrando_)
            EditNIFRep->clear();
    });
    connect(EditNIFRep, &QLineEdit::textEdited, this, [this] {
        if (!mostrando_)
            EditNIFPer->clear();
    });
    return p;
}

QWidget *TVM190::CrearPagina4()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pgOperaciones] = TituloAnual(QStringLiteral(" 4. Operaciones a realizar"), p);
    v->addWidget(Cabecera[pgOperaciones]);
    v->addWidget(new QLabel(
        QStringLiteral("Seleccione la operación u operaciones que desea realizar con los "
                       "resultados:"),
        p));
    CheckImp = new QCheckBox(QStringLiteral("&Imprimir"), p);
    CheckImp->setObjectName(QStringLiteral("CheckImp"));
    // The box starts unchecked and the user cannot check it, so CheckExp alone decides how the
    // page goes on.
    CheckImp->setEnabled(false);
    CheckExp = new QCheckBox(
        QStringLiteral("&Exportar datos para el programa de la AEAT o de su Hacienda Foral"), p);
    CheckExp->setObjectName(QStringLiteral("CheckExp"));
    // Checked before the connections below, so the handler does not run while the pages are still
    // being built.
    CheckExp->setChecked(true);
    v->addWidget(CheckImp);
    v->addWidget(CheckExp);
    v->addStretch();
    connect(CheckImp, &QCheckBox::toggled, this, &TVM190::CheckImpExpClick);
    connect(CheckExp, &QCheckBox::toggled, this, &TVM190::CheckImpExpClick);
    return p;
}

// Builds the page where the destination folder is chosen.
QWidget *TVM190::CrearPagina5()
{
    auto *p = new QWidget(this);
    auto *v = new QVBoxLayout(p);
    Cabecera[pgArchivo] = TituloAnual(QStringLiteral(" 5. Crear el archivo"), p);
    v->addWidget(Cabecera[pgArchivo]);
    DirTree = CrearArbolCarpetas(p);
    v->addWidget(EtiquetaAnual(QStringLiteral("Seleccione la &carpeta de destino:"), DirTree, p));
    v->addWidget(DirTree, 1);
    LabelFichero = new QLabel(p);
    LabelFichero->setObjectName(QStringLiteral("LabelFichero"));
    LabelFichero->setWordWrap(true);
    v->addWidget(LabelFichero);
    // The connection belongs to the selection model the tree has at this moment. Giving the tree
    // another model later would bring a new selection model, and this connection would have to be
    // made again.
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVM190::DirTreeDirChange);
    return p;
}

// Prepares the wizard for one company and one form. Values found in the company table act as
// defaults and the saved contact data then replace them; entering the first page comes last, so
// that its check sees the boxes filled.
void TVM190::IniciarModelo(bool es190, const QString &raiz, const QString &empresa, int actividad,
                           int sueldos, int alquileres)
{
    es190_ = es190;
    setWindowTitle(QStringLiteral("Modelo ") +
                   (es190 ? QStringLiteral("190") : QStringLiteral("180")));
    // The later paths are made by plain joining, so the root must end in a slash.
    raiz_ = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    empresa_ = empresa;
    // A digit from "1" to "3", the ending of the activity's table name: 0 gives "1" and 7 gives
    // "3".
    actividad_ = QChar(u'0' + char16_t(std::clamp(actividad, 1, 3)));
    sueldos_ = sueldos;
    alquileres_ = alquileres;
    QString delegacion;
    {
        // The inner block limits the life of the table to this lookup.
        db::Table t;
        t.open(raiz_, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        // When the company code is not found, the withholder's name and NIF are not set here and
        // the province falls back to "01".
        if (t.findKey({empresa})) {
            nifRetenedor_ = LimpiarNIF(t.fieldByName(QStringLiteral("CIF")).asString());
            nombreRetenedor_ = FiltroNombrePorNIF(
                nifRetenedor_, t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed());
            delegacion =
                ProvinciaDeCodigoPostal(t.fieldByName(QStringLiteral("CIUDAD")).asString());
        } else {
            delegacion = QStringLiteral("01");
        }
    }
    EditDelegacion->setText(delegacion);
    EditPresentacion->setText(FechaATexto(Hoy()));
    DirDatos = raiz_ + empresa_ + QLatin1Char('/');
    ficheroIni_ = FicheroEmpresaIni();
    if (QFileInfo::exists(ficheroIni_)) {
        text::IniFile ini(ficheroIni_);
        if (ini.sectionExists(Seccion)) {
            // One value holds both boxes, two characters of province and three of administration:
            // "28600" is split into "28" and "600". With the two-character default the
            // administration box stays empty.
            const QString clave = ini.readString(Seccion, QStringLiteral("Delegación"), delegacion);
            EditDelegacion->setText(clave.left(2));
            EditAdministracion->setText(clave.mid(2, 3));
            EditTelefono->setText(ini.readString(Seccion, QStringLiteral("Teléfono")));
            EditPersona->setText(ini.readString(Seccion, QStringLiteral("Contacto")));
        }
    }
    LabelDeclarante->setText(nombreRetenedor_);
    LabelCIF->setText(nifRetenedor_);
    LabelMoneda->setText(QStringLiteral("Euros"));
    // The proposed year is the one before the current, and the user can change it.
    EditEjercicio->setText(QString::number(Hoy().year() - 1));
    Entrar(pgGenerales);
}

int TVM190::Ano() const { return AnoDeTexto(EditEjercicio->text()); }

QString TVM190::Carpeta() const { return CarpetaSeleccionada(DirTree); }

void TVM190::ValidaPaso1()
{
    // The Next button is shared by all the pages, so a change of text arriving while another page
    // is shown must not touch it.
    if (Notebook1->currentIndex() != pgGenerales)
        return;
    // Mostly a check of lengths: four characters of year, two of province, three of
    // administration, ten of date. The telephone must have exactly nine characters here, stricter
    // than the one to nine digits that the file writer takes.
    BtnSiguiente->setEnabled(
        EditEjercicio->text().size() == 4 && Ano() >= 1 && EditTelefono->text().size() == 9 &&
        !EditPersona->text().isEmpty() && EditDelegacion->text().size() == 2 &&
        EditAdministracion->text().size() == 3 && EditPresentacion->text().size() == 10);
}

void TVM190::CheckImpExpClick()
{
    // As in ValidaPaso1, the shared button is left alone unless this page is the current one.
    if (Notebook1->currentIndex() != pgOperaciones)
        return;
    BtnSiguiente->setEnabled(CheckImp->isChecked() || CheckExp->isChecked());
    // With the export checked there is one more page to visit; without it this is the last step
    // and the button says so.
    BtnSiguiente->setText(CheckExp->isChecked() ? Siguiente : Terminar);
}

// Runs when another folder is picked and when the page is entered. Picking a folder also enables
// the button again after an export has disabled it.
void TVM190::DirTreeDirChange()
{
    const QString carpeta = Carpeta();
    LabelFichero->setText(carpeta.isEmpty() ? QString()
                                            : QStringLiteral("Se creará el archivo \"%1\" en la "
                                                             "carpeta \"%2\"")
                                                  .arg(NombreFichero190(es190_, Ano()), carpeta));
    if (Notebook1->currentIndex() == pgArchivo)
        BtnSiguiente->setEnabled(!carpeta.isEmpty());
}

// Shows a page and leaves the buttons and the focus as that page needs them. It saves nothing: the
// caller must store the page being left beforehand.
void TVM190::Entrar(int pagina)
{
    // The page is changed first, because ValidaPaso1, CheckImpExpClick and DirTreeDirChange look
    // at the current page before they set the button.
    Notebook1->setCurrentIndex(pagina);
    BtnAnterior->setEnabled(pagina != pgGenerales);
    BtnSiguiente->setText(Siguiente);
    switch (pagina) {
    case pgGenerales:
        ValidaPaso1();
        EditEjercicio->setFocus();
        break;
    case pgNombres:
        // The recipients are calculated again only when the year differs from the one calculated,
        // so going back and forth keeps what the user edited. A new year replaces the list and its
        // edits.
        if (Ano() != anoCalculado_)
            CalcularPerceptores();
        else
            BtnSiguiente->setEnabled(!lista_.isEmpty());
        break;
    case pg180:
    case pg190:
        BtnSiguiente->setEnabled(true);
        // Reloads the boxes from the list, since names may have been added, removed or changed
        // since the page was last shown.
        MostrarPerceptor(seleccionado_);
        ComboActual()->setFocus();
        break;
    case pgOperaciones:
        CheckImpExpClick();
        break;
    case pgArchivo:
        BtnSiguiente->setText(Terminar);
        DirTreeDirChange();
        DirTree->setFocus();
        break;
    default:
        break;
    }
}

// Fills the list, the names grid and the recipient combo for the year typed. Everything is emptied
// first, so after an error or a year without withholdings the page remains without names and with
// the Next button disabled.
void TVM190::CalcularPerceptores()
{
    lista_.clear();
    // Must be reset along with the list: a remaining index would make the next ComboPerceptorClick
    // save the old boxes into a recipient of the new list.
    seleccionado_ = -1;
    // Stays at -1 if the calculation fails, so entering the page again makes a new attempt.
    anoCalculado_ = -1;
    StringGrid1->setRowCount(0);
    ComboActual()->clear();
    BtnSiguiente->setEnabled(false);
    GroupDeclarados->setVisible(false);
    QLabel *cabecera = Cabecera[pgNombres];
    cabecera->setText(QStringLiteral(" 2. Calculando... espere"));
    RojoAnual(cabecera, true);
    // Painted at once, because the calculation that follows keeps the event loop from running and
    // the notice would not be seen.
    cabecera->repaint();
    const int ano = Ano();
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor when the block ends, also on the early return after an error.
        struct Cursor {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        TParametros190 p;
        p.Es190 = es190_;
        p.CarpetaEmpresa = raiz_ + empresa_ + QLatin1Char('/');
        p.Actividad = actividad_;
        p.Ano = ano;
        p.EpigrafeSueldos = sueldos_;
        p.EpigrafeAlquileres = alquileres_;
        try {
            // The :: selects the free function that reads the tables; without it the name would
            // mean this method.
            lista_ = ::CalcularPerceptores(p);
        } catch (const db::EngineError &e) {
            cabecera->setText(QStringLiteral(" 2. No se han podido calcular los perceptores"));
            MostrarError(e.message());
            return;
        }
    }
    // Set even if the list is empty, so a year without withholdings is not read again each time
    // the page is entered.
    anoCalculado_ = ano;
    if (lista_.isEmpty()) {
        cabecera->setText(QStringLiteral(" No hay retenciones en el ejercicio %1").arg(ano));
        return;
    }
    cabecera->setText(QStringLiteral(" 2. Edición de los nombres"));
    RojoAnual(cabecera, false);
    GroupDeclarados->setVisible(true);
    // One row more than recipients, for the withholder in row 0. AplicarNombres and BtnMenosClick
    // count on this shift of one.
    StringGrid1->setRowCount(int(lista_.size()) + 1);
    StringGrid1->setItem(0, 0, new QTableWidgetItem(nombreRetenedor_));
    for (int i = 0; i < lista_.size(); ++i) {
        StringGrid1->setItem(i + 1, 0, new QTableWidgetItem(lista_[i].Nombre()));
        ComboActual()->addItem(lista_[i].Nombre());
    }
    StringGrid1->setCurrentCell(0, 0);
    ComboActual()->setCurrentIndex(0);
    // Called by hand, as setCurrentIndex does not send activated. With seleccionado_ at -1 nothing
    // is saved, and the first recipient is shown.
    ComboPerceptorClick();
    BtnSiguiente->setEnabled(true);
    StringGrid1->setFocus();
}

// Takes the names from the grid into the withholder, the list and the combo. The key character of
// each recipient is kept and just the name after it changes.
void TVM190::AplicarNombres()
{
    auto *rejilla = static_cast<TRejillaNombres *>(StringGrid1);
    // Closed before the texts are read, so that a name still being typed is not missed.
    rejilla->CerrarEditor();
    nombreRetenedor_ = rejilla->Texto(0);
    QComboBox *combo = ComboActual();
    // Remembered and put back after the items are renamed, so the combo stays on the recipient
    // that seleccionado_ refers to.
    const int seleccion = combo->currentIndex();
    for (int i = 0; i < lista_.size(); ++i) {
        lista_[i].Clave = lista_[i].Letra() + rejilla->Texto(i + 1);
        if (i < combo->count())
            combo->setItemText(i, rejilla->Texto(i + 1));
    }
    combo->setCurrentIndex(seleccion);
}

// Refills the subkeys for the chosen key and selects the first. Key "K" offers "01" and "02"; key
// "J" has none, and then the combo and its label are hidden. Anyone who wants another subkey
// selected must do it after this call.
void TVM190::ComboClaveClick()
{
    const QChar clave =
        ComboClave->currentText().isEmpty() ? QChar() : ComboClave->currentText().at(0);
    ComboSubclave->clear();
    const QStringList subclaves = ListaSubclaves190(clave);
    ComboSubclave->addItems(subclaves);
    const bool ver = !subclaves.isEmpty();
    if (ver)
        ComboSubclave->setCurrentIndex(0);
    ComboSubclave->setVisible(ver);
    LabelSubclave->setVisible(ver);
    // The additional data depend on key and subkey together, so their visibility is settled once
    // both are in place.
    ComboSubclaveClick();
}

// Shows or hides the additional data by the same rule the file writer applies. With key "B", going
// from "02" to "03" hides the group; keys "A", "C" and "D" show it with no subkey at all.
void TVM190::ComboSubclaveClick()
{
    const QString clave = ComboClave->currentText();
    GroupAdicionales->setVisible(!clave.isEmpty() &&
                                 DatosAdicionales190(clave.at(0), ComboSubclave->currentText()));
}

// Copies the boxes of the data page into one recipient of the list, the reverse of
// MostrarPerceptor. A new box must be added to both methods, or its value would be lost or carried
// over to the next recipient shown.
void TVM190::GuardarPerceptor(int indice)
{
    // An index of -1 means that no recipient is shown, and there is nothing to save.
    if (indice < 0 || indice >= lista_.size())
        return;
    TPerceptor &d = lista_[indice];
    TCifras190 &c = d.Cifras;
    if (!es190_) {
        c.NIF = EditNIFPer180->text().left(9);
        c.NIFRepresentante = EditNIFRep180->text().left(9);
        // With no province selected the recipient keeps the one it had.
        if (ComboProvincia180->currentIndex() >= 0)
            c.Provincia = CodigoDeProvinciaAnual(ComboProvincia180->currentIndex());
        // Replaces the key character at the front and keeps the name after it: "1" + name becomes
        // "2" + name.
        if (ComboModalidad->currentIndex() >= 0)
            d.Clave = ComboModalidad->currentText().at(0) + d.Nombre();
        c.Devengo = ValorEntero(EditDevengo180);
        c.Integro = Centimos(EditBase);
        // 19 % is kept as 1900. The limits allow five digits, one more than the field of the file,
        // so an excessive percentage is refused there and not cut to one that fits.
        c.NacimientoOPorcentaje =
            int(std::clamp<qint64>(RedondearEntero(EditPorcentaje->Valor() * 100), -99999, 99999));
        c.Retenido = Centimos(EditRetencion);
        return;
    }
    c.NIF = EditNIFPer->text().left(9);
    c.NIFRepresentante = EditNIFRep->text().left(9);
    if (ComboProvincia->currentIndex() >= 0)
        c.Provincia = CodigoDeProvinciaAnual(ComboProvincia->currentIndex());
    // The first character of Clave is the key and the rest the name, so a new key leaves the name
    // as it was.
    if (ComboClave->currentIndex() >= 0)
        d.Clave = ComboClave->currentText().at(0) + d.Nombre();
    // Asks whether the combo would be visible if its page were shown. isVisible would answer no
    // whenever another page is current, as when ExportarModelo saves from the last page, and the
    // subkey would not be taken.
    if (ComboSubclave->isVisibleTo(Notebook1->widget(pg190)) && ComboSubclave->currentIndex() >= 0)
        c.Subclave = ComboSubclave->currentText();
    c.Devengo = ValorEntero(EditDevengo);
    c.CeutaMelilla = CheckCeuta->isChecked();
    c.Integro = Centimos(EditDinerarias);
    c.Retenido = Centimos(EditRetDinerarias);
    c.Especie = Centimos(EditEspecie);
    c.IngresosEfectuados = Centimos(EditEfectuados);
    c.IngresosRepercutidos = Centimos(EditRepercutidos);
    // For form 190 the shared field is the year of birth, taken as it is and not multiplied by
    // 100.
    c.NacimientoOPorcentaje = ValorEntero(EditNacimiento);
    c.Situacion = ComboSituacion->currentIndex() + 1;
    c.NIFConyuge = EditConyuge->text().left(9);
    // Without a selection the index is -1, which is stored as 0.
    c.Discapacidad = std::max(0, ComboDiscapacidad->currentIndex());
    c.Relacion = ComboRelacion->currentIndex() + 1;
    c.Prolongacion = CheckProlongacion->isChecked();
    c.Movilidad = CheckMovilidad->isChecked();
    c.Reducciones = Centimos(EditReducciones);
    c.GastosDeducibles = Centimos(EditGastos);
    c.PensionesCompensatorias = Centimos(EditPensiones);
    c.Anualidades = Centimos(EditAnualidades);
    // The arrays of boxes and of counts run in parallel, pairs of total and "por entero".
    for (int i = 0; i < 4; ++i) {
        c.Descendientes[size_t(i)] = ValorEntero(EditDescendientes[i]);
        c.Ascendientes[size_t(i)] = ValorEntero(EditAscendientes[i]);
    }
    for (int i = 0; i < 6; ++i) {
        c.DescendientesDiscapacidad[size_t(i)] = ValorEntero(EditDescDiscapacidad[i]);
        c.AscendientesDiscapacidad[size_t(i)] = ValorEntero(EditAscDiscapacidad[i]);
    }
    for (int i = 0; i < 3; ++i)
        c.Hijos[size_t(i)] = std::max(0, ComboHijo[i]->currentIndex());
    c.Vivienda = CheckVivienda->isChecked();
}

// Loads one recipient of the list into the boxes of the data page. It saves nothing, so what the
// boxes held must already have been stored.
void TVM190::MostrarPerceptor(int indice)
{
    if (indice < 0 || indice >= lista_.size())
        return;
    // Stays on while the boxes are filled, so that showing both NIF values does not set off the
    // rule that typing one empties the other. Each way out below has to turn it off again.
    mostrando_ = true;
    const TPerceptor &d = lista_[indice];
    const TCifras190 &c = d.Cifras;
    if (!es190_) {
        EditNIFPer180->setText(c.NIF);
        EditNIFRep180->setText(c.NIFRepresentante);
        ComboProvincia180->setCurrentIndex(IndiceDeProvinciaAnual(c.Provincia));
        // Any character other than "2" is shown as modality "1".
        ComboModalidad->setCurrentIndex(d.Letra() == u'2' ? 1 : 0);
        EditDevengo180->AsignarValor(c.Devengo);
        PonerCentimos(EditBase, c.Integro);
        EditPorcentaje->AsignarValor(c.NacimientoOPorcentaje / 100.0);
        PonerCentimos(EditRetencion, c.Retenido);
        mostrando_ = false;
        return;
    }
    EditNIFPer->setText(c.NIF);
    EditNIFRep->setText(c.NIFRepresentante);
    ComboProvincia->setCurrentIndex(IndiceDeProvinciaAnual(c.Provincia));
    // The letter becomes a position, "A" 0 and "L" 11; the limits keep any other character inside
    // the list.
    ComboClave->setCurrentIndex(std::clamp(int(d.Letra().unicode() - u'A'), 0, 11));
    // Must come before the stored subkey is selected, because it refills the combo and goes back
    // to the first item.
    ComboClaveClick();
    if (ComboSubclave->count() > 0) {
        bool ok = false;
        const int n = c.Subclave.toInt(&ok);
        // "03" selects position 2. A text that is not a number, or one beyond the key's subkeys,
        // leaves the first item selected.
        if (ok && n >= 1 && n <= ComboSubclave->count())
            ComboSubclave->setCurrentIndex(n - 1);
    }
    // Needed a second time: the selection made just above does not send activated, and going from
    // "01" to "03" of key "B" has to hide the additional data.
    ComboSubclaveClick();
    EditDevengo->AsignarValor(c.Devengo);
    CheckCeuta->setChecked(c.CeutaMelilla);
    PonerCentimos(EditDinerarias, c.Integro);
    PonerCentimos(EditRetDinerarias, c.Retenido);
    PonerCentimos(EditEspecie, c.Especie);
    PonerCentimos(EditEfectuados, c.IngresosEfectuados);
    PonerCentimos(EditRepercutidos, c.IngresosRepercutidos);
    EditNacimiento->AsignarValor(c.NacimientoOPorcentaje);
    // The stored value counts from 1 and the combo from 0; a value out of range is shown as the
    // nearest item.
    ComboSituacion->setCurrentIndex(std::clamp(c.Situacion - 1, 0, 2));
    EditConyuge->setText(c.NIFConyuge);
    ComboDiscapacidad->setCurrentIndex(std::clamp(c.Discapacidad, 0, 3));
    ComboRelacion->setCurrentIndex(std::clamp(c.Relacion - 1, 0, 3));
    CheckProlongacion->setChecked(c.Prolongacion);
    CheckMovilidad->setChecked(c.Movilidad);
    PonerCentimos(EditReducciones, c.Reducciones);
    PonerCentimos(EditGastos, c.GastosDeducibles);
    PonerCentimos(EditPensiones, c.PensionesCompensatorias);
    PonerCentimos(EditAnualidades, c.Anualidades);
    for (int i = 0; i < 4; ++i) {
        EditDescendientes[i]->AsignarValor(c.Descendientes[size_t(i)]);
        EditAscendientes[i]->AsignarValor(c.Ascendientes[size_t(i)]);
    }
    for (int i = 0; i < 6; ++i) {
        EditDescDiscapacidad[i]->AsignarValor(c.DescendientesDiscapacidad[size_t(i)]);
        EditAscDiscapacidad[i]->AsignarValor(c.AscendientesDiscapacidad[size_t(i)]);
    }
    for (int i = 0; i < 3; ++i)
        ComboHijo[i]->setCurrentIndex(std::clamp(c.Hijos[size_t(i)], 0, 2));
    CheckVivienda->setChecked(c.Vivienda);
    mostrando_ = false;
}

// Moves from one recipient to another. The order is essential: the boxes are saved under the old
// index before seleccionado_ takes the new one, or they would overwrite the recipient just chosen.
void TVM190::ComboPerceptorClick()
{
    GuardarPerceptor(seleccionado_);
    seleccionado_ = ComboActual()->currentIndex();
    MostrarPerceptor(seleccionado_);
}

void TVM190::BtnIzqClick()
{
    // The cast is not checked at run time, so the grid must really be a TRejillaNombres; the other
    // handlers of the names page depend on the same.
    DesplazarCeldaNombres(static_cast<TRejillaNombres *>(StringGrid1), true);
}

void TVM190::BtnDerClick()
{
    DesplazarCeldaNombres(static_cast<TRejillaNombres *>(StringGrid1), false);
}

// Adds a recipient with a provisional name, under key "A" or modality "1". Its province is the one
// typed on the first page if it has two characters, or else "01".
void TVM190::BtnMasClick()
{
    static_cast<TRejillaNombres *>(StringGrid1)->CerrarEditor();
    const QString delegacion = EditDelegacion->text();
    TPerceptor d;
    d.Clave = (es190_ ? QLatin1Char('A') : QLatin1Char('1')) + NombreNuevo;
    d.Cifras = TCifras190(QString(), delegacion.size() == 2 ? delegacion : QStringLiteral("01"));
    // In the list before NombreAnadido is called, since the callback handed to it ends in
    // MostrarPerceptor, which needs the recipient to exist.
    lista_ << d;
    NombreAnadido(ComboActual(), NombreNuevo, nombreRetenedor_, [this] { ComboPerceptorClick(); });
}

// Removes the recipient of the chosen row. A negative row means that there is nothing to remove.
void TVM190::BtnMenosClick()
{
    const int fila = FilaNombreAQuitar(QStringLiteral("El retenedor no puede ser suprimido."));
    if (fila < 0)
        return;
    // Stores pending edits while the indices still match the list.
    ComboPerceptorClick();
    // The withholder occupies row 0, so row 3 is the recipient at index 2.
    lista_.removeAt(fila - 1);
    // Without this the callback below would save the boxes still on screen into whichever
    // recipient now has the old index.
    seleccionado_ = -1;
    NombreQuitado(ComboActual(), fila, [this] { ComboPerceptorClick(); });
}

// Joins province and administration into one value, "28" and "600" into "28600", the form that
// IniciarModelo splits when it reads it.
void TVM190::GuardarContacto()
{
    GuardarContactoAnual(ficheroIni_, {{QStringLiteral("Delegación"),
                                        EditDelegacion->text() + EditAdministracion->text()},
                                       {QStringLiteral("Teléfono"), EditTelefono->text()},
                                       {QStringLiteral("Contacto"), EditPersona->text()}});
}

// Carries out the step of the current page: first it stores what was typed there, then it enters
// the next page.
void TVM190::BtnSiguienteClick()
{
    // A call that does not come from a click must also respect the checks that disable the button.
    if (!BtnSiguiente->isEnabled())
        return;
    switch (Notebook1->currentIndex()) {
    case pgGenerales:
        GuardarContacto();
        Entrar(pgNombres);
        return;
    case pgNombres:
        // The names go into the list and the combo before the data page shows them.
        AplicarNombres();
        Entrar(PaginaDatos());
        return;
    case pg180:
    case pg190:
        GuardarPerceptor(seleccionado_);
        Entrar(pgOperaciones);
        return;
    case pgOperaciones:
        // Without an export nothing remains to be done, and the window closes as accepted.
        if (!CheckExp->isChecked()) {
            accept();
            return;
        }
        Entrar(pgArchivo);
        return;
    case pgArchivo:
        // After a success the button stays disabled until another folder is chosen or the page is
        // entered again; after a failure it stays enabled for another try.
        if (ExportarModelo())
            BtnSiguiente->setEnabled(false);
        return;
    default:
        return;
    }
}

// Goes back one page. Leaving a data page saves its boxes, as going forward does, whereas leaving
// the names page does not apply the grid to the list: that happens on Next.
void TVM190::BtnAnteriorClick()
{
    switch (Notebook1->currentIndex()) {
    case pgNombres:
        Entrar(pgGenerales);
        return;
    case pg180:
    case pg190:
        GuardarPerceptor(seleccionado_);
        Entrar(pgNombres);
        return;
    case pgOperaciones:
        Entrar(PaginaDatos());
        return;
    case pgArchivo:
        Entrar(pgOperaciones);
        return;
    default:
        return;
    }
}

// Writes the file in the chosen folder and tells the user how it went; true means that the file
// was created.
bool TVM190::ExportarModelo()
{
    GuardarPerceptor(seleccionado_);
    const QString carpeta = Carpeta();
    const QString nombre = NombreFichero190(es190_, Ano());
    TRetenedor190 d;
    d.Es190 = es190_;
    d.Ano = Ano();
    d.NIF = nifRetenedor_;
    // The name as edited in row 0 of the grid, which AplicarNombres stored on leaving that page.
    d.Nombre = nombreRetenedor_;
    d.Telefono = EditTelefono->text();
    d.Contacto = EditPersona->text();
    QString error;
    // Without a folder the second half is not evaluated, so nothing is written and error stays
    // empty, which is why the message is chosen again below. The `true` puts the "T" in the
    // withholder's record.
    if (carpeta.isEmpty() ||
        !EscribirFichero190(carpeta + QLatin1Char('/') + nombre, d, lista_, true, &error)) {
        MostrarErrorExportacion(carpeta.isEmpty() ? QStringLiteral("No se ha elegido la carpeta.")
                                                  : error);
        return false;
    }
    MostrarInformacion(MensajeExportacionAnual(carpeta, nombre));
    return true;
}
