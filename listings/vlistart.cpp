/*
 * Lets the user choose articles and options on one of three tab pages and turns the active page
 * into the matching listing object. User input reaches Habilitar, which refreshes the dependent
 * controls and then calls Valida; Completo judges the active page, and CrearListado reads the same
 * controls. One dialog instance is kept between showings, so earlier choices persist, while the
 * family lists and the tax name are reloaded by AlMostrar. A caller that presets an article must
 * select the page first, then call Preparar, then run the dialog. The registration at the end
 * links all this to the menu and the articles browse.
 */
#include "listings/vlistart.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/columnastyc.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "frame/qn.h"
#include "listings/linv.h"
#include "listings/lsto.h"
#include "listings/ltar.h"
#include "listings/selarticulos.h"
#include "masters/varticulos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The position of a text is its button id and ends up in TLTar::Tarifa, so "Tarifa &2" gives 2.
// Reordering the texts changes what the listing receives.
const char *const kTarifas[] = {"P&recio de compra", "Tarifa &1", "Tarifa &2", "Tarifa &3"};
// The ids 0 to 3 go to TLTar::Orden. GroupTOrdenClick and Preparar treat 0 as code, 1 as
// description and the other two as family.
const char *const kOrdenes[] = {"&Código", "C&oncepto", "&Familia + código", "Fa&milia + concepto"};
const QString kHastaPorOmision = QStringLiteral("ZZZ");

// Makes one radio button per text, with the array index as id, stacked inside the box. `elegido`
// must lie in 0..n-1, because the button found for it is used unchecked. The group belongs to
// `padre`, the buttons to `caja`.
QButtonGroup *Grupo(QObject *padre, QGroupBox *caja, const char *const *textos, int n, int elegido)
{
    auto *grupo = new QButtonGroup(padre);
    auto *l = new QVBoxLayout(caja);
    for (int i = 0; i < n; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(textos[i]), caja);
        grupo->addButton(b, i);
        l->addWidget(b);
    }
    // A group starts with one button checked, and an exclusive group does not let the user clear
    // it, so checkedId and checkedButton have a value to return later.
    grupo->button(elegido)->setChecked(true);
    return grupo;
}

// One field serves both as the value returned and as the index; GroupTOrdenClick keeps the two
// equal when it changes them.
TRBase *Boton(QWidget *padre, TArchivo archivo, const QString &devuelve, QLineEdit *edit)
{
    auto *b = new TRBase(padre);
    b->setArchivo(archivo);
    b->setDevuelve(devuelve);
    b->setIndice(devuelve);
    b->setCampoEdit(edit);
    return b;
}

// The family can be typed freely as well as picked. NoInsert keeps typed text out of the list,
// which therefore holds just what AlMostrar loads.
QComboBox *ComboFamilia(QWidget *padre)
{
    auto *c = new QComboBox(padre);
    c->setEditable(true);
    c->lineEdit()->setMaxLength(14);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// In an editable combo this is the text in its line, so a family missing from the list is returned
// as typed.
QString ComboTexto(const QComboBox *c) { return c->currentText(); }

} // namespace

// Builds the three pages first and connects signals last, because the slots touch controls of
// several pages and would otherwise run on pointers not yet set.
TVListArt::TVListArt(QWidget *parent)
        : TVDialogoListado(parent, QStringLiteral("Lín&eas resaltadas"))
{
    setWindowTitle(QStringLiteral("Listado de artículos"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Cuerpo);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    principal->addWidget(PageControl1);

    // ---- Page 0 "Tarifas" ----
    auto *tarifas = new QWidget(PageControl1);
    auto *l0 = new QGridLayout(tarifas);
    auto *rango0 = new QGroupBox(QStringLiteral("Artículos"), tarifas);
    auto *lr0 = new QGridLayout(rango0);
    RadioTTodos = new QRadioButton(QStringLiteral("&Todos los artículos"), rango0);
    RadioTDesde = new QRadioButton(QStringLiteral("&Desde"), rango0);
    RadioTTodos->setChecked(true);
    EditTDesde = new TEditBase(rango0);
    EditTHasta = new TEditBase(rango0);
    EditTDesde->setObjectName(QStringLiteral("EditTDesde"));
    EditTHasta->setObjectName(QStringLiteral("EditTHasta"));
    // Set before the signals are connected, so this change does not reach Habilitar while the
    // other pages are still unbuilt.
    EditTHasta->setText(kHastaPorOmision);
    RBase1 = Boton(rango0, arArticulos, QStringLiteral("CODIGO"), EditTDesde);
    RBase2 = Boton(rango0, arArticulos, QStringLiteral("CODIGO"), EditTHasta);
    auto *hasta0 = new QLabel(QStringLiteral("hasta"), rango0);
    lr0->addWidget(RadioTTodos, 0, 0, 1, 3);
    lr0->addWidget(RadioTDesde, 1, 0);
    lr0->addWidget(EditTDesde, 1, 1);
    lr0->addWidget(RBase1, 1, 2);
    lr0->addWidget(hasta0, 2, 0, Qt::AlignRight);
    lr0->addWidget(EditTHasta, 2, 1);
    lr0->addWidget(RBase2, 2, 2);
    lr0->setColumnStretch(1, 1);
    auto *botonesT = new QButtonGroup(this);
    botonesT->addButton(RadioTTodos);
    botonesT->addButton(RadioTDesde);
    l0->addWidget(rango0, 0, 0, 1, 2);
    CajaTTarifa = new QGroupBox(QStringLiteral("Tarifa"), tarifas);
    GroupTTarifa = Grupo(this, CajaTTarifa, kTarifas, 4, 1);
    CajaTOrden = new QGroupBox(QStringLiteral("Orden"), tarifas);
    GroupTOrden = Grupo(this, CajaTOrden, kOrdenes, 4, 0);
    l0->addWidget(CajaTTarifa, 1, 0);
    l0->addWidget(CajaTOrden, 1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("Tarifa d&ual (Ptas/Euros)"), tarifas);
    CheckBox1->setChecked(true);
    l0->addWidget(CheckBox1, 2, 0, 1, 2);
    PageControl1->addTab(tarifas, QStringLiteral("Tarifas"));

    // ---- Page 1 "Existencias" ----
    auto *existencias = new QWidget(PageControl1);
    auto *l1 = new QGridLayout(existencias);
    auto *rango1 = new QGroupBox(QStringLiteral("Artículos"), existencias);
    auto *lr1 = new QGridLayout(rango1);
    RadioSTodos = new QRadioButton(QStringLiteral("&Todos los artículos"), rango1);
    RadioSDesde = new QRadioButton(QStringLiteral("&Desde"), rango1);
    RadioSFamilia = new QRadioButton(QStringLiteral("&Familia"), rango1);
    RadioSProveedor = new QRadioButton(QStringLiteral("P&roveedor"), rango1);
    RadioSTodos->setChecked(true);
    // Three independent choices share this box as parent. Without separate groups Qt would make
    // its eight radio buttons exclude one another, and picking "+ código" would clear "&Familia".
    auto *botonesS = new QButtonGroup(this);
    for (QRadioButton *b : {RadioSTodos, RadioSDesde, RadioSFamilia, RadioSProveedor})
        botonesS->addButton(b);
    EditSDesde = new TEditBase(rango1);
    EditSHasta = new TEditBase(rango1);
    EditSDesde->setObjectName(QStringLiteral("EditSDesde"));
    EditSHasta->setObjectName(QStringLiteral("EditSHasta"));
    EditSHasta->setText(kHastaPorOmision);
    // This range is by code whatever else is chosen, so the capitals validator stays for good. On
    // the first page it comes and goes with the order. The edit is the validator's parent and
    // destroys it.
    for (QLineEdit *e : {EditSDesde, EditSHasta})
        e->setValidator(new TMayusculas(e));
    RBase3 = Boton(rango1, arArticulos, QStringLiteral("CODIGO"), EditSDesde);
    RBase4 = Boton(rango1, arArticulos, QStringLiteral("CODIGO"), EditSHasta);
    EditSFamilia = ComboFamilia(rango1);
    EditSFamilia->setObjectName(QStringLiteral("EditSFamilia"));
    RadioSCodigo1 = new QRadioButton(QStringLiteral("+ &código"), rango1);
    RadioSConcepto1 = new QRadioButton(QStringLiteral("+ c&oncepto"), rango1);
    RadioSCodigo1->setChecked(true);
    auto *orden1 = new QButtonGroup(this);
    orden1->addButton(RadioSCodigo1);
    orden1->addButton(RadioSConcepto1);
    EditSProveedor = new TEditBase(rango1);
    EditSProveedor->setObjectName(QStringLiteral("EditSProveedor"));
    EditSProveedor->setMaxLength(40);
    RBase5 = Boton(rango1, arProveedores, QStringLiteral("NOMBRE"), EditSProveedor);
    RadioSCodigo2 = new QRadioButton(QStringLiteral("+ códi&go"), rango1);
    RadioSConcepto2 = new QRadioButton(QStringLiteral("+ conc&epto"), rango1);
    RadioSCodigo2->setChecked(true);
    auto *orden2 = new QButtonGroup(this);
    orden2->addButton(RadioSCodigo2);
    orden2->addButton(RadioSConcepto2);
    auto *hasta1 = new QLabel(QStringLiteral("hasta"), rango1);
    lr1->addWidget(RadioSTodos, 0, 0, 1, 5);
    lr1->addWidget(RadioSDesde, 1, 0);
    lr1->addWidget(EditSDesde, 1, 1);
    lr1->addWidget(RBase3, 1, 2);
    lr1->addWidget(hasta1, 1, 3);
    auto *hastaFila = new QHBoxLayout;
    hastaFila->addWidget(EditSHasta);
    hastaFila->addWidget(RBase4);
    lr1->addLayout(hastaFila, 1, 4);
    lr1->addWidget(RadioSFamilia, 2, 0);
    lr1->addWidget(EditSFamilia, 2, 1, 1, 2);
    auto *o1 = new QHBoxLayout;
    o1->addWidget(RadioSCodigo1);
    o1->addWidget(RadioSConcepto1);
    lr1->addLayout(o1, 2, 3, 1, 2);
    lr1->addWidget(RadioSProveedor, 3, 0);
    lr1->addWidget(EditSProveedor, 3, 1);
    lr1->addWidget(RBase5, 3, 2);
    auto *o2 = new QHBoxLayout;
    o2->addWidget(RadioSCodigo2);
    o2->addWidget(RadioSConcepto2);
    lr1->addLayout(o2, 3, 3, 1, 2);
    lr1->setColumnStretch(1, 1);
    lr1->setColumnStretch(4, 1);
    l1->addWidget(rango1, 0, 0, 1, 2);
    auto *listar = new QGroupBox(QStringLiteral("Listar"), existencias);
    // Id 0 leaves "Ig&norar sin existencias" available; id 1 becomes BajoMinimos and switches that
    // option off.
    static const char *const kListar[] = {"Toda&s", "&Bajo mínimos"};
    GroupSListar = Grupo(this, listar, kListar, 2, 0);
    l1->addWidget(listar, 1, 0);
    CheckSIgnorar = new QCheckBox(QStringLiteral("Ig&norar sin existencias"), existencias);
    CheckSIgnorar->setChecked(true);
    l1->addWidget(CheckSIgnorar, 1, 1, Qt::AlignTop);
    PageControl1->addTab(existencias, QStringLiteral("Existencias"));

    // ---- Page 2 "Inventario" ----
    auto *inventario = new QWidget(PageControl1);
    auto *l2 = new QGridLayout(inventario);
    auto *proveedores = new QGroupBox(QStringLiteral("Proveedores"), inventario);
    auto *lp = new QGridLayout(proveedores);
    RadioITodosPro = new QRadioButton(QStringLiteral("&Todos los proveedores"), proveedores);
    RadioIProveedor = new QRadioButton(QStringLiteral("&Sólo uno:"), proveedores);
    RadioITodosPro->setChecked(true);
    EditIProveedor = new TEditBase(proveedores);
    EditIProveedor->setObjectName(QStringLiteral("EditIProveedor"));
    EditIProveedor->setMaxLength(40);
    RBase6 = Boton(proveedores, arProveedores, QStringLiteral("NOMBRE"), EditIProveedor);
    lp->addWidget(RadioITodosPro, 0, 0, 1, 3);
    lp->addWidget(RadioIProveedor, 1, 0);
    lp->addWidget(EditIProveedor, 1, 1);
    lp->addWidget(RBase6, 1, 2);
    lp->setColumnStretch(1, 1);
    auto *bp = new QButtonGroup(this);
    bp->addButton(RadioITodosPro);
    bp->addButton(RadioIProveedor);
    l2->addWidget(proveedores, 0, 0);
    auto *familias = new QGroupBox(QStringLiteral("Familias"), inventario);
    auto *lf = new QGridLayout(familias);
    RadioITodasFam = new QRadioButton(QStringLiteral("Todas las &familias"), familias);
    RadioIFamilia = new QRadioButton(QStringLiteral("Sólo &una:"), familias);
    RadioITodasFam->setChecked(true);
    EditIFamilia = ComboFamilia(familias);
    EditIFamilia->setObjectName(QStringLiteral("EditIFamilia"));
    lf->addWidget(RadioITodasFam, 0, 0, 1, 2);
    lf->addWidget(RadioIFamilia, 1, 0);
    lf->addWidget(EditIFamilia, 1, 1);
    lf->setColumnStretch(1, 1);
    auto *bf = new QButtonGroup(this);
    bf->addButton(RadioITodasFam);
    bf->addButton(RadioIFamilia);
    l2->addWidget(familias, 1, 0);
    CheckIIncluir = new QCheckBox(QStringLiteral("I&ncluir el IVA"), inventario);
    l2->addWidget(CheckIIncluir, 2, 0);
    PageControl1->addTab(inventario, QStringLiteral("Inventario"));

    // The bottom row of each page: the break-down (pages 1 and 2) and "Líneas resaltadas".
    LabelDesglose = new QLabel(QStringLiteral("Des&glose"), Cuerpo);
    ComboTyC = new QComboBox(Cuerpo);
    ComboTyC->setObjectName(QStringLiteral("ComboTyC"));
    LabelDesglose->setBuddy(ComboTyC);
    LabelDesglose->hide();
    ComboTyC->hide();
    // Row 3 is free in the three grids, so the footer goes there, and the empty row 4 takes the
    // spare height. The stretch added first separates what is later inserted before it, on the
    // left, from what is appended after it, on the right.
    QGridLayout *rejillas[3] = {l0, l1, l2};
    for (int i = 0; i < 3; ++i) {
        pies_[i] = new QHBoxLayout;
        pies_[i]->addStretch(1);
        rejillas[i]->addLayout(pies_[i], 3, 0, 1, 2);
        rejillas[i]->setRowStretch(4, 1);
    }

    // ---- Events ----
    connect(PageControl1, &QTabWidget::currentChanged, this, &TVListArt::PageControl1Change);
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this,
            &TVListArt::BarraDeEstado1CambiaMoneda);
    connect(GroupTOrden, &QButtonGroup::idClicked, this, &TVListArt::GroupTOrdenClick);
    connect(GroupSListar, &QButtonGroup::idClicked, this, &TVListArt::Habilitar);
    // The order of these calls matters: a click on a radio focuses the first control registered
    // for it, so the lower limit must come before the upper one.
    Vigilar(EditTDesde, RadioTDesde);
    Vigilar(EditTHasta, RadioTDesde);
    Vigilar(EditSDesde, RadioSDesde);
    Vigilar(EditSHasta, RadioSDesde);
    Vigilar(EditSFamilia, RadioSFamilia);
    Vigilar(EditSProveedor, RadioSProveedor);
    Vigilar(EditIProveedor, RadioIProveedor);
    Vigilar(EditIFamilia, RadioIFamilia);
    // These choices have no edit of their own, so they go straight to Habilitar instead of through
    // Vigilar.
    for (QRadioButton *b : {RadioTTodos, RadioSTodos, RadioITodosPro, RadioITodasFam})
        connect(b, &QRadioButton::clicked, this, &TVListArt::Habilitar);
    // Whether a page is complete depends on the texts too, so each change in them has to be judged
    // again.
    for (QLineEdit *e :
         {EditTDesde, EditTHasta, EditSDesde, EditSHasta, EditSProveedor, EditIProveedor})
        connect(e, &QLineEdit::textChanged, this, &TVListArt::Habilitar);
    for (QComboBox *c : {EditSFamilia, EditIFamilia})
        connect(c, &QComboBox::currentTextChanged, this, &TVListArt::Habilitar);

    FijarTamanoDiseno(QSize(520, 420));
    // Choosing the initial buttons in code emits no idClicked, so the handlers run once here to
    // give the first page its validators, the dual caption its currencies and the footer its
    // widgets.
    GroupTOrdenClick();
    BarraDeEstado1CambiaMoneda();
    PageControl1Change();
}

// Links a control and its radio in both directions: eventFilter checks the radio when the control
// gets the focus, and a click on the radio focuses the control. A radio registered with two edits
// is connected twice; the second run repeats the same result.
void TVListArt::Vigilar(QWidget *control, QRadioButton *radio)
{
    entradas_.append({control, radio});
    control->installEventFilter(this);
    // For event filters the combo and its inner line edit are separate objects, and either may
    // receive the FocusIn, so both are watched.
    if (auto *c = qobject_cast<QComboBox *>(control); c && c->lineEdit())
        c->lineEdit()->installEventFilter(this);
    // Clicking a radio button focuses its edit when the dialog is shown.
    connect(radio, &QRadioButton::clicked, this, [this, radio] {
        if (isVisible())
            for (const auto &e : std::as_const(entradas_))
                if (e.second == radio) {
                    // The focus comes back through eventFilter, which checks this same radio
                    // again. That does not loop, because setChecked emits no clicked signal. The
                    // break stops at the first entry, the lower limit of a range.
                    e.first->setFocus();
                    break;
                }
        Habilitar();
    });
}

// Only observes: the event goes on to the base class in every case, so the control still takes the
// focus normally.
bool TVListArt::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusIn) {
        // Entering a range edit, a family combo or a supplier edit checks its radio button.
        for (const auto &e : std::as_const(entradas_)) {
            auto *c = qobject_cast<QComboBox *>(e.first);
            if (objeto == e.first || (c && objeto == c->lineEdit())) {
                // setChecked does not emit clicked, so the dependent controls must be refreshed
                // explicitly.
                e.second->setChecked(true);
                Habilitar();
                break;
            }
        }
    }
    return TVDialogoListado::eventFilter(objeto, evento);
}

// Brings the dependent options of the stock page into line with its choices and has the dialog
// judged again. Disabled buttons keep their checked state, so a secondary order survives a change
// of criterion and back.
void TVListArt::Habilitar()
{
    RadioSCodigo1->setEnabled(RadioSFamilia->isChecked());
    RadioSConcepto1->setEnabled(RadioSFamilia->isChecked());
    RadioSCodigo2->setEnabled(RadioSProveedor->isChecked());
    RadioSConcepto2->setEnabled(RadioSProveedor->isChecked());
    // The option applies just to the full list; CrearListado repeats the condition, because the
    // disabled box can still be checked.
    CheckSIgnorar->setEnabled(GroupSListar->checkedId() == 0);
    Valida();
}

// Adapts the first page's range to the chosen order, so that the lookup buttons return the field
// being limited. Orders 2 and 3 both start with the family: id 3 gives "FAMILIA". Text already
// entered under the former order stays.
void TVListArt::GroupTOrdenClick()
{
    const int orden = std::max(0, GroupTOrden->checkedId());
    const QString devuelve = orden == 0   ? QStringLiteral("CODIGO")
                             : orden == 1 ? QStringLiteral("DESCRIPCIO")
                                          : QStringLiteral("FAMILIA");
    for (TRBase *b : {RBase1, RBase2}) {
        b->setDevuelve(devuelve);
        b->setIndice(devuelve);
    }
    // Codes are typed in capitals; descriptions and families as they are.
    for (QLineEdit *e : {EditTDesde, EditTHasta}) {
        // setValidator does not take ownership, so the former validator is deleted here; otherwise
        // each click would leave another child on the edit. It goes after being replaced, and a
        // null one on the first run is harmless.
        const QValidator *anterior = e->validator();
        e->setValidator(orden == 0 ? new TMayusculas(e) : nullptr);
        delete anterior;
        // The validator works on typing, so text already present is converted here: "tornillo"
        // entered as a description becomes "TORNILLO".
        if (orden == 0)
            e->setText(e->text().toUpper());
    }
    Valida();
}

// Puts the listing's currency first in the caption and the other one second. Whatever is not
// pesetas counts as euros, the same rule as in CrearListado.
void TVListArt::BarraDeEstado1CambiaMoneda()
{
    const TMoneda moneda = MonedaListado() == moPesetas ? moPesetas : moEuros;
    CheckBox1->setText(QStringLiteral("Tarifa d&ual (") + NombresMoneda[nmCorto][moneda] + u'/' +
                       NombresMoneda[nmCorto][OtraMoneda(moneda)] + u')');
}

// Moves the shared footer widgets to the active page. It may run repeatedly on the same page, as
// AlMostrar does: Qt takes a widget out of its layout before adding it again, so nothing is
// duplicated. An index of -1 is treated as page 0.
void TVListArt::PageControl1Change()
{
    const int pagina = std::max(0, PageControl1->currentIndex());
    QHBoxLayout *pie = pies_[pagina];
    QWidget *hoja = PageControl1->widget(pagina);
    // The first page has no break-down, even while sizes or colours are in use.
    const bool desglose = UsarTallasOColores && pagina > 0;
    // The page's row: break-down label and combo, a stretch, "Líneas resaltadas".
    int posicion = 0;
    for (QWidget *w : {static_cast<QWidget *>(LabelDesglose), static_cast<QWidget *>(ComboTyC)}) {
        // Giving a widget a new parent hides it, so the visibility must be set after the move.
        // Positions 0 and 1 keep the pair to the left of the stretch.
        w->setParent(hoja);
        pie->insertWidget(posicion++, w);
        w->setVisible(desglose);
    }
    CheckLineas->setParent(hoja);
    pie->addWidget(CheckLineas);
    CheckLineas->show();
    Valida();
}

// Looks at the active page alone; unfinished choices on another page do not count.
bool TVListArt::Completo() const
{
    switch (PageControl1->currentIndex()) {
    case 0:
        return !RadioTDesde->isChecked() || LimitesEnOrden(EditTDesde->text(), EditTHasta->text());
    case 1:
        if (RadioSTodos->isChecked())
            return true;
        if (RadioSDesde->isChecked())
            return LimitesEnOrden(EditSDesde->text(), EditSHasta->text());
        if (RadioSFamilia->isChecked())
            return !EnBlanco(ComboTexto(EditSFamilia));
        return RadioSProveedor->isChecked() && !EnBlanco(EditSProveedor->text());
    case 2:
        // Supplier and family are independent here and both must be settled. "&Sólo uno:" with a
        // blank supplier fails even with "Todas las &familias" checked, and a valid supplier still
        // fails if one family is asked for and its combo is blank.
        if (RadioIProveedor->isChecked() && EnBlanco(EditIProveedor->text()))
            return false;
        return RadioITodasFam->isChecked() || !EnBlanco(ComboTexto(EditIFamilia));
    default:
        return false;
    }
}

// Reloads what may have changed since the last showing, as the dialog outlives it.
void TVListArt::AlMostrar()
{
    CheckIIncluir->setText(QStringLiteral("I&ncluir el ") + NombreIVA);
    for (QComboBox *c : {EditSFamilia, EditIFamilia}) {
        // clear and addItems alter the text of an editable combo, so it is saved and put back.
        // This also preserves a family set by Preparar, and one that is no longer in the list.
        const QString texto = c->currentText();
        c->clear();
        c->addItems(ListaFamilias);
        c->setCurrentText(texto);
    }
    LlenarDesglose(*ComboTyC, *LabelDesglose);
    PageControl1Change();
    Habilitar();
    // The tabs take the focus because an edit receiving it would check its own radio and so change
    // the stored choice.
    PageControl1->setFocus();
}

// QDialog ends here both on accepting and on cancelling, so the break-down is read from the combo
// even when nothing was listed.
void TVListArt::done(int resultado)
{
    if (UsarTallasOColores)
        LeerDesglose(*ComboTyC);
    TVDialogoListado::done(resultado);
}

// Requires the wanted page to be active already, since the others are left untouched. With the
// order by code and an article "A1", the first page gets "A1" to "ZZZ"; by either family order it
// gets the article's family as the lower limit.
void TVListArt::Preparar(const TArticuloDeListado &a)
{
    switch (PageControl1->currentIndex()) {
    case 0: {
        const int orden = std::max(0, GroupTOrden->checkedId());
        RadioTDesde->setChecked(true);
        EditTDesde->setText(orden == 0 ? a.Codigo : orden == 1 ? a.Descripcion : a.Familia);
        EditTHasta->setText(kHastaPorOmision);
        break;
    }
    case 1:
        EditSDesde->setText(a.Codigo);
        EditSHasta->setText(kHastaPorOmision);
        EditSFamilia->setCurrentText(a.Familia);
        EditSProveedor->setText(a.Proveedor);
        if (RadioSTodos->isChecked())
            RadioSDesde->setChecked(true);
        break;
    case 2:
        RadioIProveedor->setChecked(true);
        EditIProveedor->setText(a.Proveedor);
        RadioIFamilia->setChecked(true);
        EditIFamilia->setCurrentText(a.Familia);
        break;
    default:
        break;
    }
    // The radios were set in code, which emits no clicked signal, so the dependent controls are
    // refreshed here.
    Habilitar();
}

// Copies the active page's controls into a new listing that the caller owns. It does not consult
// Completo, and it copies limits and names even when the "all" choice is set, so the flags tell
// whether they apply.
std::unique_ptr<TListado> TVListArt::CrearListado()
{
    const TMoneda moneda = MonedaListado() == moPesetas ? moPesetas : moEuros;
    switch (PageControl1->currentIndex()) {
    case 0: {
        auto l = std::make_unique<TLTar>();
        // The guard matters because checkedId gives -1 with nothing checked, and that would turn
        // into 255 as a quint8.
        l->Orden = quint8(std::max(0, GroupTOrden->checkedId()));
        l->Tarifa = quint8(std::max(0, GroupTTarifa->checkedId()));
        l->Todos = RadioTTodos->isChecked();
        l->Desde = EditTDesde->text();
        l->Hasta = EditTHasta->text();
        l->Dual = CheckBox1->isChecked();
        // The captions carry the & of their shortcut, which has no place in the names handed to
        // the listing.
        l->NombreTarifa = QuitarAcelerador(GroupTTarifa->checkedButton()->text());
        l->NombreOrden = QuitarAcelerador(GroupTOrden->checkedButton()->text());
        l->Moneda = moneda;
        l->LineasResaltadas = CheckLineas->isChecked();
        return l;
    }
    case 1: {
        // done reads the combo on closing; reading it here as well gives the listing the
        // break-down shown at this moment.
        if (UsarTallasOColores)
            LeerDesglose(*ComboTyC);
        auto l = std::make_unique<TLSto>();
        l->Todos = RadioSTodos->isChecked();
        l->PorCodigos = RadioSDesde->isChecked();
        l->PorFamilia = RadioSFamilia->isChecked();
        l->FamiliaPorConcepto = RadioSConcepto1->isChecked();
        l->PorProveedor = RadioSProveedor->isChecked();
        l->ProveedorPorConcepto = RadioSConcepto2->isChecked();
        // A single family or supplier travels as a range with equal limits: "TOR" gives Desde and
        // Hasta "TOR". The flags tell which field the limits refer to, and without either of them
        // the code limits are sent.
        if (l->PorFamilia) {
            l->Desde = l->Hasta = ComboTexto(EditSFamilia);
        } else if (l->PorProveedor) {
            l->Desde = l->Hasta = EditSProveedor->text();
        } else {
            l->Desde = EditSDesde->text();
            l->Hasta = EditSHasta->text();
        }
        l->BajoMinimos = GroupSListar->checkedId() == 1;
        // With "&Bajo mínimos" this is false even if the disabled box is still checked.
        l->IgnorarSinExistencias = !l->BajoMinimos && CheckSIgnorar->isChecked();
        // Unlike the other two listings, this one gets no currency from the dialog.
        l->Moneda = moNinguna;
        l->LineasResaltadas = CheckLineas->isChecked();
        return l;
    }
    default: {
        if (UsarTallasOColores)
            LeerDesglose(*ComboTyC);
        auto l = std::make_unique<TLInv>();
        l->SoloProveedor = RadioIProveedor->isChecked();
        l->NombreProveedor = EditIProveedor->text();
        l->SoloFamilia = RadioIFamilia->isChecked();
        l->NombreFamilia = ComboTexto(EditIFamilia);
        l->IncluirIVA = CheckIIncluir->isChecked();
        l->Moneda = moneda;
        l->LineasResaltadas = CheckLineas->isChecked();
        return l;
    }
    }
}

// ---- Registration ----

namespace {

// The QPointer becomes null by itself when the main window destroys the dialog, and the next
// showing then makes a new one. It is returned by reference so that the caller can store that new
// dialog.
QPointer<TVListArt> &Dialogo()
{
    static QPointer<TVListArt> dialogo;
    return dialogo;
}

// Shows the dialog (made once, owned by the main window) on the page, or on the page it has when
// pagina is negative, filled from the article when given; then the page last active is recorded
// as the option to repeat.
void MostrarListadoArticulos(int pagina, const TArticuloDeListado *articulo)
{
    TVQN *vqn = TVQN::VQN();
    QPointer<TVListArt> &d = Dialogo();
    if (!d)
        d = new TVListArt(vqn);
    // The page goes first because Preparar fills whichever page is active.
    if (pagina >= 0)
        d->PageControl1->setCurrentIndex(pagina);
    if (articulo)
        d->Preparar(*articulo);
    // Runs until the dialog closes, processing events meanwhile, so the dialog may be gone
    // afterwards and is tested again before its page is read. The user may also have changed tabs,
    // hence the page is asked for now instead of using `pagina`.
    d->exec();
    if (vqn && d)
        vqn->RepetirEnArticulos(d->PageControl1->currentIndex());
}

} // namespace

// The position of an item in OpcionesListadosArticulos is the page it opens, so that list must
// follow the order of the tabs: its first item opens page 0.
void RegistrarListadoArticulos()
{
    const QStringList &items = OpcionesListadosArticulos();
    for (int pagina = 0; pagina < items.size(); ++pagina)
        RegistrarAccion(items[pagina], [pagina](QAction *) {
            MostrarListadoArticulos(pagina, nullptr);
            return false; // the page last active is recorded, not the item
        });
    ListadoArticulos() = [](TVArticulos &ventana, bool desdeArticulo) {
        // Reading the fields or showing the dialog may throw; the failure is shown here and does
        // not reach the browse that made the call.
        try {
            // With an empty table there is no current article to read, so the dialog opens on its
            // last page with its choices as they were.
            if (!desdeArticulo || ventana.TablaVacia()) {
                MostrarListadoArticulos(-1, nullptr);
                return;
            }
            const db::Table &t = ventana.Tabla;
            const auto texto = [&](const char *campo) {
                return t.fieldByName(QLatin1String(campo)).asString().trimmed();
            };
            // The values fill the struct by position, so they must follow the order of its
            // members. They are trimmed so that padding does not end up in the limits.
            const TArticuloDeListado a{texto("CODIGO"), texto("DESCRIPCIO"), texto("FAMILIA"),
                                       texto("PROVEEDOR")};
            MostrarListadoArticulos(-1, &a);
        } catch (...) {
            MostrarFallo();
        }
    };
}
