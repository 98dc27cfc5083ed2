/*
 * Builds the article form in code, binds it to one record of articulo.dbf and keeps three things
 * in step while it is edited: purchase price, margins and tariffs; the tax figures beside the
 * prices; and the stock with its break-down. Editar puts the record in insert or edit state, the
 * showing then fills the lists, notes the reference prices and loads the break-down, and Aceptar
 * stores article and rows together. The recalculation hangs on the edits' change signals, which
 * also fire when a record is merely shown; suspendido_ and the remembered values keep those from
 * rewriting tariffs. PrepararDesglose sets the mode and its two objects at each showing, and mode
 * 0 has neither object, so the break-down methods test for them.
 */
#include "masters/edart.h"

#include "core/mayusculas.h"
#include "core/ayudateclado.h"
#include "core/basico.h"
#include "core/bitbtnmenu.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/rapidos.h"
#include "core/hintstringgrid.h"
#include "masters/conftyc.h"
#include "masters/desglose.h"
#include "masters/pattyc.h"
#include "masters/precios.h"
#include "masters/rejillatyc.h"

#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Both the field's name and the index the tables are opened by, which is what findKey searches.
const QString kCodigo = QStringLiteral("CODIGO");
constexpr int kLargoDescripcion = 100;
const QString kEtiquetaStock = QStringLiteral("E&xistencias");
const QString kEtiquetaStockMin = QStringLiteral("Exi&stencias mínimas");

// The panel's heights: without break-down; with its check box alone (not ticked); with the grid.
constexpr int kAltoSinDesglose = 321;
constexpr int kAltoCasilla = 343;
constexpr int kAltoConDesglose = 481;
// In mode 3 AlturaPanel adds the same extra to this height and to the grid's, so the 42 pixels
// left under the grid (135 - 12 - 81), where the buttons stand, do not change.
constexpr int kAltoGrupo = 135;
constexpr int kAltoRejilla = 81;

// The description memo: one line of at most 100 characters. Enter accepts the editor and Escape
// closes it; a pasted line break becomes a blank, so the record's clipboard text (one field per
// line) never breaks on it.
class TMemoDescripcion : public db::DBMemo {
public:
    TMemoDescripcion(QWidget *padre, std::function<void()> aceptar, std::function<void()> cerrar)
            : db::DBMemo(padre), aceptar_(std::move(aceptar)), cerrar_(std::move(cerrar))
    {
        // Tab leaves the memo instead of entering a tab character, so the form's tab order runs
        // through it.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }

protected:
    void keyPressEvent(QKeyEvent *tecla) override
    {
        const int k = tecla->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            tecla->accept(); // never a line break
            aceptar_();
            return;
        }
        if (k == Qt::Key_Escape) {
            tecla->accept();
            cerrar_();
            return;
        }
        const QString texto = tecla->text();
        // Only printable characters count against the limit; deletions, arrows and Control
        // combinations go on to the base. At 100 characters with nothing selected Sitio() is 0, so
        // a letter is refused with a beep; with 3 selected it is 3 and the letter replaces them.
        if (!texto.isEmpty() && texto.at(0).isPrint() &&
            !(tecla->modifiers() & Qt::ControlModifier) && Sitio() < texto.size()) {
            tecla->accept();
            QApplication::beep();
            return;
        }
        db::DBMemo::keyPressEvent(tecla);
    }
    void insertFromMimeData(const QMimeData *origen) override
    {
        QString texto = origen->text();
        // The pair goes first: replaced one by one, its two characters would leave two blanks for
        // one line break.
        texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        texto.replace(u'\r', u' ')
            .replace(u'\n', u' ')
            .replace(QChar::LineSeparator, u' ')
            .replace(QChar::ParagraphSeparator, u' ');
        QMimeData limpio;
        // Cuts the paste to what fits: with 95 characters of which 2 are selected, 7 go in. A
        // stored text longer than the limit can make Sitio() negative, and QString::left returns
        // the whole string for a negative length, hence the max.
        limpio.setText(texto.left(std::max(0, Sitio())));
        db::DBMemo::insertFromMimeData(&limpio);
    }
    bool canInsertFromMimeData(const QMimeData *origen) const override { return origen->hasText(); }

private:
    // The characters that still fit, the selection being replaced.
    int Sitio() const
    {
        return kLargoDescripcion - int(toPlainText().size()) +
               int(textCursor().selectedText().size());
    }

    std::function<void()> aceptar_, cerrar_;
};

QLabel *Etiqueta(const QString &texto, QWidget *padre, QRect geometria, QWidget *companero)
{
    auto *l = new QLabel(texto, padre);
    l->setGeometry(geometria);
    if (companero)
        l->setBuddy(companero);
    return l;
}

// A template so that each caller gets the control back with its own type and can keep it in a
// typed member. The parent is set by the caller and the geometry is relative to it.
template <typename T>
T *Enlazar(T *control, db::DataSource *fuente, const char *campo, QRect geometria)
{
    control->setDataSource(fuente);
    control->setDataField(QString::fromLatin1(campo));
    control->setGeometry(geometria);
    return control;
}

// The caller places the button, here at the edit's right edge: the stock edit starts at 212 and is
// 70 wide, so its button stands at 282.
TRNumero *Calculadora(QWidget *padre, QLineEdit *edit)
{
    auto *b = new TRNumero(padre);
    b->setCampoEdit(edit);
    return b;
}

// The width a caption of one line needs with its font.
int AnchoEtiqueta(const QLabel *l)
{
    // The accelerator's ampersand is not drawn, so it is not measured. The difference between the
    // label and its contents rectangle adds back whatever frame and margins the label has.
    return l->fontMetrics().horizontalAdvance(QString(l->text()).remove(u'&')) + 2 + l->width() -
           l->contentsRect().width();
}

// Moves dx to the right the children of padre that start at x or further and lie between the rows
// arriba and abajo.
void Desplazar(QWidget *padre, int x, int arriba, int abajo, int dx)
{
    // Moves direct children only; what is inside a group box travels with the box. A child counts
    // as soon as it overlaps the band of rows, even partly. Child windows are left out because
    // their geometry is in screen coordinates, not the parent's.
    for (QObject *o : padre->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isWindow())
            continue;
        const QRect r = w->geometry();
        if (r.left() >= x && r.top() <= abajo && r.bottom() >= arriba)
            w->move(r.left() + dx, r.top());
    }
}

} // namespace

TEdArt::TEdArt(QWidget *propietario)
        : TVEditor(propietario, QStringLiteral("articulo.dbf"), kCodigo, false)
{
    setWindowTitle(QStringLiteral("Edición de Artículos"));
    Fuente = new db::DataSource(&Tabla, this);
    // The edit state comes from Editar and TablaCODIGOChange, which take it through append or
    // EditarConEspera, and not from the first key typed in an edit.
    Fuente->setAutoEdit(false);
    QWidget *p = Panel1;

    EditCODIGO = Enlazar(new db::DBEdit(p), Fuente, "CODIGO", {8, 22, 120, 21});
    EditCODIGO->setValidator(new TMayusculas(EditCODIGO));
    Etiqueta(QStringLiteral("&Código"), p, {8, 6, 120, 16}, EditCODIGO);
    EditFAMILIA = new QComboBox(p);
    EditFAMILIA->setEditable(true);
    EditFAMILIA->setInsertPolicy(QComboBox::NoInsert);
    EditFAMILIA->setGeometry(136, 22, 150, 21);
    // The combo's own line edit is replaced by a bound one, so a typed family reaches the field
    // like any other text, also one that is not in the list. A pick from the list is written by
    // the activated handler below.
    EditFAMILIA->setLineEdit(Enlazar(new db::DBEdit(EditFAMILIA), Fuente, "FAMILIA", {}));
    Etiqueta(QStringLiteral("&Familia"), p, {136, 6, 150, 16}, EditFAMILIA);
    EditRFAPROV = Enlazar(new db::DBEdit(p), Fuente, "RFAPROV", {294, 22, 146, 21});
    EditRFAPROV->setValidator(new TMayusculas(EditRFAPROV));
    Etiqueta(QStringLiteral("Referencia de&l proveedor"), p, {294, 6, 146, 16}, EditRFAPROV);

    EditDESCRIPCIO = Enlazar(new TMemoDescripcion(
                                 p, [this] { BtnAceptar->click(); }, [this] { reject(); }),
                             Fuente, "DESCRIPCIO", {8, 62, 432, 38});
    Etiqueta(QStringLiteral("&Descripción"), p, {8, 46, 200, 16}, EditDESCRIPCIO);

    EditPROVEEDOR = Enlazar(new db::DBEdit(p), Fuente, "PROVEEDOR", {8, 120, 176, 21});
    Etiqueta(QStringLiteral("&Proveedor"), p, {8, 104, 176, 16}, EditPROVEEDOR);
    RBase1 = new TRBase(p);
    RBase1->setGeometry(184, 120, 21, 21);
    RBase1->setArchivo(arProveedores);
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(EditPROVEEDOR);
    auto *stock = new TDBEditNum(p);
    EditSTOCK = Enlazar(stock, Fuente, "STOCK", {212, 120, 70, 21});
    LabelSTOCK = Etiqueta(kEtiquetaStock, p, {212, 104, 74, 16}, EditSTOCK);
    RNumeroSTOCK = Calculadora(p, EditSTOCK);
    RNumeroSTOCK->setGeometry(282, 120, 21, 21);
    EditSTOCKMIN = Enlazar(new TDBEditNum(p), Fuente, "STOCKMIN", {308, 120, 60, 21});
    LabelSTOCKMIN = Etiqueta(kEtiquetaStockMin, p, {308, 104, 64, 16}, EditSTOCKMIN);
    EditCOMISION = Enlazar(new TDBEditNum(p), Fuente, "COMISION", {374, 120, 46, 21});
    EditCOMISION->setNegativo(false);
    QLabel *labelComision =
        Etiqueta(QStringLiteral("Comisió&n"), p, {374, 104, 66, 16}, EditCOMISION);
    Calculadora(p, EditCOMISION)->setGeometry(420, 120, 21, 21);

    GroupBoxPrecios = new QGroupBox(QStringLiteral("Precios"), p);
    GroupBoxPrecios->setGeometry(8, 146, 432, 168);
    QWidget *g = GroupBoxPrecios;
    EditIVA = new QComboBox(g);
    EditIVA->setGeometry(8, 34, 64, 21);
    LabelIVA = Etiqueta(QStringLiteral("&IVA"), g, {8, 18, 64, 16}, EditIVA);
    // The IVA field holds a position in TiposIVA, not a percentage, and the combo is not bound to
    // it. This hidden edit is the link: its textChanged moves the combo when the field changes,
    // and EditIVAChange writes the combo's position back.
    EditIVAReal = Enlazar(new db::DBEdit(g), Fuente, "IVA", {0, 0, 10, 10});
    EditIVAReal->hide();
    EditIVAINC = Enlazar(new db::DBCheckBox(QStringLiteral("I&VA incluido"), g), Fuente, "IVAINCL",
                         {80, 36, 100, 18});
    EditDESCUENTO = Enlazar(new TDBEditNum(g), Fuente, "DESCUENTO", {186, 34, 64, 21});
    EditDESCUENTO->setNegativo(false);
    Etiqueta(QStringLiteral("Desc&uento en ventas"), g, {186, 18, 130, 16}, EditDESCUENTO);
    EditSINDTO = Enlazar(new db::DBCheckBox(QStringLiteral("Siempre sin d&to."), g), Fuente,
                         "SINDTO", {256, 36, 120, 18});

    EditCOMPRA = Enlazar(new TDBEditNum(g), Fuente, "COMPRA", {210, 74, 80, 21});
    QList<QLabel *> columnaPrecios = {
        Etiqueta(QStringLiteral("Co&mpra"), g, {136, 77, 72, 16}, EditCOMPRA)};
    Calculadora(g, EditCOMPRA)->setGeometry(290, 74, 21, 21);
    LabelPreciosCompra = Etiqueta(QString(), g, {316, 60, 112, 14}, nullptr);
    LabelCOMPRA = Etiqueta(QString(), g, {316, 77, 112, 16}, nullptr);
    LabelPreciosVenta = Etiqueta(QString(), g, {316, 100, 112, 14}, nullptr);
    LabelConDescuento = Etiqueta(TextoConDescuento, g, {316, 112, 112, 14}, nullptr);
    const char *margenes[] = {"M&argen 1", "Marg&en 2", "Mar&gen 3"};
    const char *ventas[] = {"Tarifa venta &1", "Tarifa venta &2", "Tarifa venta &3"};
    TDBEditNum **editMargen[] = {&EditMARGEN1, &EditMARGEN2, &EditMARGEN3};
    TDBEditNum **editVenta[] = {&EditVENTA, &EditVENTA2, &EditVENTA3};
    QLabel **labelVenta[] = {&LabelVENTA1, &LabelVENTA2, &LabelVENTA3};
    for (int i = 0; i < 3; ++i) {
        const int y = 98 + 22 * i;
        // The field names are numbered from 1 in all three rows, though the first tariff's edit
        // and variable carry no number: i = 0 binds EditMARGEN1 to MARGEN1 and EditVENTA to
        // VENTA1.
        const QByteArray margen = QByteArray("MARGEN") + char('1' + i);
        const QByteArray venta = QByteArray("VENTA") + char('1' + i);
        *editMargen[i] =
            Enlazar(new TDBEditNum(g), Fuente, margen.constData(), {70, y + 30, 60, 21});
        Etiqueta(QString::fromUtf8(margenes[i]), g, {8, y + 33, 60, 16}, *editMargen[i]);
        *editVenta[i] =
            Enlazar(new TDBEditNum(g), Fuente, venta.constData(), {210, y + 30, 80, 21});
        columnaPrecios << Etiqueta(QString::fromUtf8(ventas[i]), g, {136, y + 33, 72, 16},
                                   *editVenta[i]);
        Calculadora(g, *editVenta[i])->setGeometry(290, y + 30, 21, 21);
        *labelVenta[i] = Etiqueta(QString(), g, {316, y + 33, 112, 16}, nullptr);
    }
    for (QLabel *l : {LabelCOMPRA, LabelVENTA1, LabelVENTA2, LabelVENTA3})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const QList<QWidget *> orden = {EditCODIGO,    EditFAMILIA, EditRFAPROV,   EditDESCRIPCIO,
                                    EditPROVEEDOR, EditSTOCK,   EditSTOCKMIN,  EditCOMISION,
                                    EditIVA,       EditIVAINC,  EditDESCUENTO, EditSINDTO,
                                    EditCOMPRA,    EditMARGEN1, EditVENTA,     EditMARGEN2,
                                    EditVENTA2,    EditMARGEN3, EditVENTA3};
    for (int i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
    for (QWidget *w : {static_cast<QWidget *>(EditCODIGO), static_cast<QWidget *>(EditRFAPROV)})
        FijarTag(w, 29);
    FijarTag(EditPROVEEDOR, 333);
    for (QWidget *w : {EditSTOCK, EditSTOCKMIN, EditCOMISION, EditDESCUENTO})
        FijarTag(w, 600);
    for (TDBEditNum *e : {EditCOMPRA, EditVENTA, EditVENTA2, EditVENTA3}) {
        FijarTag(e, 642);
        e->installEventFilter(this);
    }

    // The stock break-down, below the prices; hidden until a mode needs it.
    CheckTyC = new QCheckBox(p);
    CheckTyC->setGeometry(8, 318, 200, 20);
    GroupTyC = new QGroupBox(p);
    GroupTyC->setGeometry(8, 340, 432, kAltoGrupo);
    GridTyC = new THintStringGrid(GroupTyC);
    GridTyC->setGeometry(8, 12, 416, kAltoRejilla);
    BtnConfigurar = new QPushButton(QStringLiteral("C&onfigurar"), GroupTyC);
    BtnCombinaciones = new TBitBtnMenu(QStringLiteral("Com&binaciones"), GroupTyC);
    auto *menuCombinaciones = new QMenu(BtnCombinaciones);
    QAction *usar = menuCombinaciones->addAction(QStringLiteral("Usar combinación..."));
    QAction *guardar = menuCombinaciones->addAction(QStringLiteral("Guardar combinación..."));
    BtnCombinaciones->setPopupMenu(menuCombinaciones);
    BtnInsLote = new QPushButton(QStringLiteral("Nuev&o"), GroupTyC);
    BtnSupLote = new QPushButton(QStringLiteral("Eliminar"), GroupTyC);
    GridTyC->installEventFilter(this);
    // Connected to clicked, which setChecked does not emit: AlturaPanel can set the box to match
    // the break-down without marking it again, and TeclaF8, which also uses setChecked, calls
    // CheckTyCClick itself.
    connect(CheckTyC, &QCheckBox::clicked, this, [this] {
        try {
            CheckTyCClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    // Wraps a method as a slot that shows whatever it throws, since an exception must not travel
    // from a slot through Qt's event handling.
    const auto protegido = [this](void (TEdArt::*accion)()) {
        return [this, accion] {
            try {
                (this->*accion)();
            } catch (...) {
                MostrarFallo();
            }
        };
    };
    connect(BtnConfigurar, &QPushButton::clicked, this, protegido(&TEdArt::BtnConfigurarClick));
    // Pressing the button itself does the same as the first entry of its menu.
    connect(BtnCombinaciones, &QPushButton::clicked, this,
            protegido(&TEdArt::Usarcombinacin1Click));
    connect(usar, &QAction::triggered, this, protegido(&TEdArt::Usarcombinacin1Click));
    connect(guardar, &QAction::triggered, this, protegido(&TEdArt::Guardarcombinacin1Click));
    connect(BtnInsLote, &QPushButton::clicked, this, [this] {
        if (rejillaTyC_)
            rejillaTyC_->NuevoLote();
    });
    connect(BtnSupLote, &QPushButton::clicked, this, [this] {
        if (rejillaTyC_)
            rejillaTyC_->EliminarLote();
    });
    setTabOrder(EditVENTA3, CheckTyC);
    setTabOrder(CheckTyC, GridTyC);

    // FormCreate: no break-down shown.
    CheckTyC->hide();
    GroupTyC->hide();
    Panel1->setFixedSize(532, kAltoSinDesglose);
    // Needs all the controls in place, since it measures the captions in the current font and
    // moves the neighbours it finds.
    SitioParaEtiquetas(labelComision, columnaPrecios);

    // textChanged is emitted for text set by the program as well as for typing. The purchase and
    // margin handlers tell a real change by the suspension count and by comparing numbers with the
    // remembered ones.
    connect(EditCOMPRA, &QLineEdit::textChanged, this, [this] { EditCOMPRAChange(); });
    connect(EditMARGEN1, &QLineEdit::textChanged, this, [this] { EditMARGENChange(0); });
    connect(EditMARGEN2, &QLineEdit::textChanged, this, [this] { EditMARGENChange(1); });
    connect(EditMARGEN3, &QLineEdit::textChanged, this, [this] { EditMARGENChange(2); });
    connect(EditVENTA, &QLineEdit::textChanged, this, [this] { EditVENTAChange(EditVENTA); });
    connect(EditVENTA2, &QLineEdit::textChanged, this, [this] { EditVENTAChange(EditVENTA2); });
    connect(EditVENTA3, &QLineEdit::textChanged, this, [this] { EditVENTAChange(EditVENTA3); });
    connect(EditDESCUENTO, &QLineEdit::textChanged, this, [this] { EditDESCUENTOChange(); });
    connect(EditIVA, &QComboBox::currentIndexChanged, this, [this] { EditIVAChange(); });
    connect(EditIVAReal, &QLineEdit::textChanged, this, [this] { EditIVARealChange(); });
    connect(EditIVAINC, &QCheckBox::toggled, this, [this] { EditIVAINCClick(); });
    connect(EditSINDTO, &QCheckBox::toggled, this, [this] { EditSINDTOClick(); });
    // A family picked from the list goes into the field as if typed.
    connect(EditFAMILIA, &QComboBox::activated, this, [this](int indice) {
        if (!Editando() || indice < 0)
            return;
        Tabla.fieldByName(QStringLiteral("FAMILIA")).setAsString(EditFAMILIA->itemText(indice));
    });

    Tabla.fieldByName(kCodigo).setOnChange([this](db::Field &f) { TablaCODIGOChange(f); });
}

TEdArt::~TEdArt()
{
    // The handler is kept by the table under the field's name: it must not outlive the editor.
    if (Tabla.isOpen())
        Tabla.fieldByName(kCodigo).setOnChange({});
}

QString TEdArt::TextoPrecios(bool ivaIncluido)
{
    // The heading belongs to the figures beside the edits, which are the counterpart of the prices
    // typed: when those include the tax, the column is headed as without it. With NombreIVA "IVA",
    // true gives "Precios sin IVA".
    return (ivaIncluido ? QStringLiteral("Precios sin ") : QStringLiteral("Precios con ")) +
           NombreIVA;
}

// The guard to pass before writing a field from a handler, because the handlers also run while the
// table is only being browsed.
bool TEdArt::Editando() const
{
    const auto estado = Tabla.state();
    return Tabla.isOpen() &&
           (estado == db::Table::State::Edit || estado == db::Table::State::Insert);
}

// The percentage itself, read back from the text FormShow put in the list; the IVA field and the
// combo's index only give its position.
double TEdArt::TipoCombo() const { return TextoAReal(EditIVA->currentText()); }

// ---- Preparing the record ----

bool TEdArt::Editar(bool nuevo, bool modal)
{
    // Moving to another record changes the text of the edits, and without the suspension that
    // could be taken for a typed price and rewrite the tariffs. Both ways out resume it; a throw
    // that skipped this would leave the recalculation off for good.
    SuspenderCalculoPrecios();
    try {
        if (nuevo && Pegado) {
            // The browse appended it and filled it from the clipboard.
        } else if (nuevo) {
            Tabla.append();
            // A position counted from 0, so a new article starts with the fourth rate of TiposIVA.
            Tabla.fieldByName(QStringLiteral("IVA")).setAsInteger(3);
            Tabla.fieldByName(QStringLiteral("IVAINCL"))
                .setAsBoolean(OpcionesDM.IvaIncluidoArticulos);
            Tabla.fieldByName(QStringLiteral("SINDTO")).setAsBoolean(false);
        } else {
            // EditarConEspera acts on the current record, so the editor's own table is first
            // brought to the one the browse stands on.
            if (Fichero)
                Sincronizar(Fichero->TablaFichero());
            EditarConEspera(Tabla);
        }
    } catch (...) {
        ReanudarCalculoPrecios();
        throw;
    }
    ReanudarCalculoPrecios();
    return TVEditor::Editar(nuevo, modal);
}

// A count and not a flag, so that suspensions can be nested: after two of them one resumption
// leaves the calculation still off.
void TEdArt::SuspenderCalculoPrecios() { ++suspendido_; }

void TEdArt::ReanudarCalculoPrecios()
{
    // An unpaired resumption stays at 0. At -1 the next suspension would only reach 0 and suspend
    // nothing.
    if (suspendido_ > 0)
        --suspendido_;
}

// ---- Showing ----

void TEdArt::showEvent(QShowEvent *evento)
{
    TVEditor::showEvent(evento);
    FormShow();
}

void TEdArt::FormShow()
{
    // Nothing shown here is a change of the purchase price.
    SuspenderCalculoPrecios();
    // The numeric fields take their formats again: the table may have been reopened.
    for (TDBEditNum *e : {EditCOMPRA, EditVENTA, EditVENTA2, EditVENTA3}) {
        e->setMoneda(moEuros);
        e->AjustarFormatos();
    }
    for (TDBEditNum *e : {EditMARGEN1, EditMARGEN2, EditMARGEN3, EditDESCUENTO, EditCOMISION}) {
        e->setUnidades(QStringLiteral("%"));
        e->AjustarFormatos();
    }
    for (TDBEditNum *e : {EditSTOCK, EditSTOCKMIN})
        e->AjustarFormatos();
    for (db::FieldLink *l : Fuente->links())
        l->reset();

    {
        const QSignalBlocker callado(EditFAMILIA);
        EditFAMILIA->clear();
        EditFAMILIA->addItems(ListaFamilias);
        EditFAMILIA->setCurrentIndex(-1);
        // Refilling an editable combo also changes the text of its line edit, so the link is reset
        // to show the record's family again.
        db::FieldLink::of(EditFAMILIA->lineEdit())->reset();
    }
    {
        // The first item added to an empty combo becomes its current one. Unblocked, that would
        // run EditIVAChange and write position 0 into the record before the stored rate is
        // selected below.
        const QSignalBlocker callado(EditIVA);
        EditIVA->clear();
        for (const TTipoIVA &t : TiposIVA)
            EditIVA->addItem(FormatoImporte(moNinguna, t.IVA));
        const qint64 indice = TextoAEntero(EditIVAReal->text());
        // A stored position outside the list, such as 7 with four rates, selects nothing; the tax
        // figures are then left empty.
        EditIVA->setCurrentIndex(indice >= 0 && indice < EditIVA->count() ? int(indice) : -1);
    }
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
    const QString nombre = NombreIVA;
    LabelIVA->setText(QStringLiteral("&") + nombre);
    // The two controls need different accelerators: with "IVA" the label above the combo becomes
    // "&IVA" and the check box "I&VA incluido".
    EditIVAINC->setText(nombre.isEmpty()
                            ? QStringLiteral(" incluido")
                            : nombre.left(1) + u'&' + nombre.mid(1) + QStringLiteral(" incluido"));
    // The headings and labels as a click on the check box would leave them, the record kept.
    LabelPreciosCompra->setText(TextoPrecios(EditIVAINC->isChecked()));
    LabelPreciosVenta->setText(TextoPrecios(EditIVAINC->isChecked()));
    EditSINDTOClick();
    MostrarPrecios();
    // Only a change of the purchase price recomputes the sale prices: showing the record or
    // entering the purchase edit leaves the stored tariffs alone.
    RecordarPrecios();
    ReanudarCalculoPrecios();
    // The code the record had when loaded. TablaCODIGOChange uses it to recognise the article's
    // own code, and the break-down to find the rows to replace when the code is changed, so it
    // must be set before CargarDesglose.
    codigoRecordado_ = Tabla.isOpen() ? Tabla.fieldByName(kCodigo).asString().trimmed() : QString();
    PrepararDesglose();
    if (modoDesglose_ != 0) {
        try {
            CargarDesglose();
        } catch (...) {
            // Never an editor whose Aceptar would store a break-down it could not read.
            MostrarFallo();
            // Queued because this runs inside showEvent: the window finishes showing before it is
            // closed.
            QMetaObject::invokeMethod(
                this, [this] { done(mrCancel); }, Qt::QueuedConnection);
        }
    }
    // Centred only now, once the break-down has settled the window's height.
    if (QScreen *pantalla = screen()) {
        const QRect area = pantalla->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TEdArt::FormClose()
{
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
    TVEditor::FormClose();
}

// ---- Prices ----

void TEdArt::CalcularVenta(TDBEditNum *margen, const QString &campoVenta)
{
    if (!Editando())
        return;
    // When no price comes back the tariff stays as it is, instead of being overwritten with a
    // zero.
    const std::optional<double> venta = VentaDesdeMargen(
        TextoAReal(EditCOMPRA->text()), EditCOMPRA->text(), TextoAReal(margen->text()));
    if (venta)
        Tabla.fieldByName(campoVenta).setAsFloat(*venta);
}

void TEdArt::RecordarPrecios()
{
    // The references are read from the fields, not from the formatted text of the edits. Outside
    // edit or insert state they are 0, so this must be called after the record has been put in
    // edit state.
    const bool registro = Editando();
    ultimaCompra_ = registro ? Tabla.fieldByName(QStringLiteral("COMPRA")).asFloat() : 0;
    for (int i = 0; i < 3; ++i)
        ultimoMargen_[i] =
            registro ? Tabla.fieldByName(QStringLiteral("MARGEN%1").arg(i + 1)).asFloat() : 0;
}

void TEdArt::EditMARGENChange(int tarifa)
{
    if (suspendido_ > 0)
        return;
    TDBEditNum *margen = tarifa == 0 ? EditMARGEN1 : tarifa == 1 ? EditMARGEN2 : EditMARGEN3;
    const double m = TextoAReal(margen->text());
    // Text that changes while its number stays the same, as when it is only formatted again, is
    // not a new margin. Without this test it would overwrite a tariff typed by hand.
    if (m == ultimoMargen_[tarifa])
        return;
    ultimoMargen_[tarifa] = m;
    CalcularVenta(margen, QStringLiteral("VENTA%1").arg(tarifa + 1));
}

void TEdArt::EditCOMPRAChange()
{
    if (suspendido_ > 0)
        return;
    const double v = TextoAReal(EditCOMPRA->text());
    if (v == ultimaCompra_)
        return;
    ultimaCompra_ = v;
    MostrarPrecioImpuesto(EditCOMPRA, LabelCOMPRA, true);
    // Only the fields are written here. Each one changes the text of its bound edit, and
    // EditVENTAChange then renews the figure beside it.
    CalcularVenta(EditMARGEN1, QStringLiteral("VENTA1"));
    CalcularVenta(EditMARGEN2, QStringLiteral("VENTA2"));
    CalcularVenta(EditMARGEN3, QStringLiteral("VENTA3"));
}

void TEdArt::MostrarPrecioImpuesto(TDBEditNum *precio, QLabel *etiqueta, bool sinDescuento)
{
    if (EditIVA->currentIndex() < 0) {
        etiqueta->clear(); // no rate to read
        return;
    }
    // The discount is one on sales, so the purchase price is shown without it.
    const double descuento = sinDescuento ? 0 : TextoAReal(EditDESCUENTO->text());
    etiqueta->setText(TextoPrecioConImpuesto(TextoAReal(precio->text()), TipoCombo(), descuento,
                                             EditIVAINC->isChecked()));
}

void TEdArt::MostrarPrecios()
{
    MostrarPrecioImpuesto(EditCOMPRA, LabelCOMPRA, true);
    MostrarPrecioImpuesto(EditVENTA, LabelVENTA1, false);
    MostrarPrecioImpuesto(EditVENTA2, LabelVENTA2, false);
    MostrarPrecioImpuesto(EditVENTA3, LabelVENTA3, false);
    LabelConDescuento->setVisible(TextoAReal(EditDESCUENTO->text()) != 0);
}

void TEdArt::EditVENTAChange(TDBEditNum *venta)
{
    QLabel *etiqueta = venta == EditVENTA    ? LabelVENTA1
                       : venta == EditVENTA2 ? LabelVENTA2
                                             : LabelVENTA3;
    // A tariff typed by hand changes only the figure beside it; its margin stays as stored and is
    // not worked back from the price. It is therefore kept until the purchase price or that margin
    // changes.
    MostrarPrecioImpuesto(venta, etiqueta, false);
}

void TEdArt::EditDESCUENTOChange()
{
    // The purchase figure is missing here because the discount does not enter into it.
    MostrarPrecioImpuesto(EditVENTA, LabelVENTA1, false);
    MostrarPrecioImpuesto(EditVENTA2, LabelVENTA2, false);
    MostrarPrecioImpuesto(EditVENTA3, LabelVENTA3, false);
    LabelConDescuento->setVisible(TextoAReal(EditDESCUENTO->text()) != 0);
}

void TEdArt::EditIVAChange()
{
    if (Editando() && EditIVA->currentIndex() >= 0) {
        db::Field &iva = Tabla.fieldByName(QStringLiteral("IVA"));
        // Writes only a real change, so choosing the rate already stored does not touch the
        // record. The null test comes first so that the first rate, position 0, is stored in an
        // empty field too.
        if (iva.isNull() || iva.asFloat() != EditIVA->currentIndex())
            iva.setAsInteger(EditIVA->currentIndex());
    }
    MostrarPrecios();
}

void TEdArt::EditIVARealChange()
{
    const QString texto = EditIVAReal->text().trimmed();
    // An empty field shows the first rate and a number outside the list shows none: with four
    // rates, "" gives 0, "2" gives 2 and "9" gives -1.
    const qint64 indice = texto.isEmpty() ? 0 : TextoAEntero(texto);
    const int nuevo = indice >= 0 && indice < EditIVA->count() ? int(indice) : -1;
    if (nuevo != EditIVA->currentIndex()) {
        // The field is the source here. With its signals on, the combo would call EditIVAChange,
        // which writes to that same field.
        const QSignalBlocker callado(EditIVA);
        EditIVA->setCurrentIndex(nuevo);
    }
    MostrarPrecios();
}

void TEdArt::EditIVAINCClick()
{
    LabelPreciosCompra->setText(TextoPrecios(EditIVAINC->isChecked()));
    LabelPreciosVenta->setText(TextoPrecios(EditIVAINC->isChecked()));
    // Called for the MostrarPrecios at its end, since all four figures depend on the check box.
    EditIVAChange();
}

void TEdArt::EditSINDTOClick()
{
    const bool sinDescuento = EditSINDTO->isChecked();
    // FormShow calls this too, just to set the look of the discount edit, so the field is cleared
    // only when it holds something. A discount already empty is not written again.
    if (sinDescuento && Editando()) {
        db::Field &descuento = Tabla.fieldByName(QStringLiteral("DESCUENTO"));
        if (!descuento.isNull())
            descuento.clear();
    }
    EditDESCUENTO->setEnabled(!sinDescuento);
    QPalette paleta = EditDESCUENTO->palette();
    paleta.setColor(QPalette::Base, sinDescuento ? palette().color(QPalette::Button)
                                                 : palette().color(QPalette::Base));
    EditDESCUENTO->setPalette(paleta);
}

bool TEdArt::EditCOMPRAKeyDown(TDBEditNum *edit, QKeyEvent *tecla)
{
    if (!(tecla->modifiers() & Qt::ControlModifier) ||
        (tecla->key() != Qt::Key_I && tecla->key() != Qt::Key_D))
        return false;
    if (edit->isReadOnly() || !Editando())
        return false;
    const std::optional<QString> texto =
        SumarORestarImpuesto(edit->text(), TipoCombo(), tecla->key() == Qt::Key_I);
    if (!texto)
        return false;
    edit->setText(*texto);
    emit edit->textEdited(*texto); // typed as far as the field is concerned
    edit->selectAll();
    return true;
}

bool TEdArt::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto == GridTyC &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F8 &&
        static_cast<QKeyEvent *>(evento)->modifiers() == Qt::NoModifier) {
        // F8 pressed in the grid is taken here, before the grid handles it. As in the price edits
        // below, a failure is shown and the key is consumed, so no exception leaves the filter.
        try {
            if (TeclaF8(true))
                return true;
        } catch (...) {
            MostrarFallo();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyPress) {
        for (TDBEditNum *e : {EditCOMPRA, EditVENTA, EditVENTA2, EditVENTA3}) {
            if (objeto != e)
                continue;
            try {
                if (EditCOMPRAKeyDown(e, static_cast<QKeyEvent *>(evento)))
                    return true;
            } catch (...) {
                MostrarFallo();
                return true;
            }
        }
    }
    return TVEditor::eventFilter(objeto, evento);
}

// ---- The code of another article ----

void TEdArt::TablaCODIGOChange(db::Field &campo)
{
    // The cancel and the search below may set CODIGO in their turn; such a change comes from this
    // method and not from the user.
    if (cambiandoCodigo_)
        return;
    const QString codigo = campo.asString().trimmed();
    // Coming back to the code the record was loaded with is no change of article.
    if (codigo.isEmpty() || codigo == codigoRecordado_)
        return;
    bool existe = false;
    {
        // The search uses a second, read-only table because moving Tabla would lose the record
        // being edited when the code turns out to be free. The block closes it before Tabla is
        // touched.
        db::Table Table2;
        Table2.open(DirDatos, QStringLiteral("articulo.dbf"), kCodigo, db::Table::Access::ReadOnly);
        existe = Table2.findKey({codigo});
    }
    if (!existe)
        return;
    // The editor now edits that article.
    const QScopedValueRollback enCambio(cambiandoCodigo_, true);
    // Discards what was typed under the former code. The beep tells the user that another article
    // is now in the editor.
    Tabla.cancel();
    QApplication::beep();
    SuspenderCalculoPrecios();
    try {
        Tabla.findKey({codigo});
        // The browse's table moves to the same article, so that both stand on one record.
        if (Fichero)
            Fichero->TablaFichero().findKey({codigo});
        EditarConEspera(Tabla);
    } catch (...) {
        ReanudarCalculoPrecios();
        throw;
    }
    ReanudarCalculoPrecios();
    // From here this is the loaded code: CargarDesglose hands it on as the one whose rows are to
    // be replaced. The prices are remembered after EditarConEspera, since outside edit state the
    // references would be 0.
    codigoRecordado_ = codigo;
    RecordarPrecios();
    if (ModoDesglose() != 0)
        CargarDesglose();
    MostrarPrecioImpuesto(EditCOMPRA, LabelCOMPRA, true);
    DibujaEstado();
}

// ---- Aceptar and Borrar ----

void TEdArt::BtnAceptarClick()
{
    BtnAceptar->setFocus();
    // The fields must hold what is typed before they are checked, and before isModified decides
    // below whether the article needs posting.
    Fuente->updateRecord();
    if (CampoObligatorio(EditCODIGO, QStringLiteral("Código")) ||
        CampoObligatorio(EditDESCRIPCIO, QStringLiteral("Descripción"))) {
        ModalResult = mrNone;
        return;
    }
    // Both are read now because the post ends the insert state, and they are still needed once the
    // article is stored.
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    const bool ivaIncluido = Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
    if (modoDesglose_ != 0 && rejillaTyC_) {
        // The article and its rows in one group of writes: the rows replace the loaded code's
        // under the code the article is finally stored with (a new code may be renumbered).
        desglose_->CodigoRecordado = insertando ? QString() : codigoRecordado_;
        // Tells the catch below whether there was a typed record to lose. Only then does a table
        // back in Browse state mean that the rollback dropped it; with an unchanged article that
        // state says nothing.
        const bool articuloPendiente =
            Tabla.isModified() && (Tabla.state() == db::Table::State::Edit || insertando);
        bool grabado = false;
        bool guardado = false;
        try {
            // The article's post is handed over so that it runs inside the group. An article that
            // was not modified is not posted: grabado stays false and the break-down rows are
            // stored on their own.
            guardado = rejillaTyC_->Grabar([this, &grabado] {
                const auto estado = Tabla.state();
                if (Tabla.isModified() &&
                    (estado == db::Table::State::Edit || estado == db::Table::State::Insert)) {
                    GrabarConBloqueo(Tabla);
                    grabado = true;
                }
            });
        } catch (...) {
            // The group rolled back: when the article had been posted in it, or its post failed
            // and the rollback dropped the typed record, the editor no longer holds what it shows
            // (a second Aceptar would store the rows alone), so it closes after the failure is
            // shown, with nothing stored.
            if (grabado || (articuloPendiente && Tabla.state() == db::Table::State::Browse))
                QMetaObject::invokeMethod(
                    this, [this] { done(mrCancel); }, Qt::QueuedConnection);
            throw;
        }
        if (!guardado) { // a blank or repeated batch, shown
            ModalResult = mrNone;
            return;
        }
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.cancel(); // the article unchanged: the rows alone were stored
        // The base now only moves the browse to the article.
        TVEditor::BtnAceptarClick();
        // Only for an article added by this Aceptar, the case in which the table has gained a
        // record.
        if (grabado && insertando)
            ReabrirVistasTabla(Tabla);
    } else {
        TVEditor::BtnAceptarClick();
    }
    // The next new article starts with this one's choice.
    if (insertando)
        OpcionesDM.IvaIncluidoArticulos = ivaIncluido;
}

void TEdArt::BtnBorrarClick()
{
    // The base's delete is passed in as the first step of the group, so article and rows go
    // together or stay together.
    if (modoDesglose_ != 0 && desglose_)
        desglose_->BorrarConDesglose([this] { TVEditor::BtnBorrarClick(); });
    else
        TVEditor::BtnBorrarClick();
}

// ---- The stock break-down ----

void TEdArt::PrepararDesglose()
{
    int modo = DM1 ? TDesgloseArticulo::ModoSegunOpciones() : 0;
    // The options add up as 1, 2 and 4, so batches combined with sizes give 5 and with colours 6;
    // such a sum is treated as no break-down.
    if (modo < 0 || modo > 4)
        modo = 0; // both switched on is refused when the company opens
    if (modo == 0) {
        // The grid object holds a plain pointer to the break-down, so it is destroyed first, here
        // and below.
        rejillaTyC_.reset();
        desglose_.reset();
    } else if (!desglose_ || &desglose_->DM() != DM1) {
        // A break-down refers to the data module it was made with, so another DM1 needs a new one.
        // The grid object is then made again further down.
        rejillaTyC_.reset();
        desglose_ = std::make_unique<TDesgloseArticulo>(Tabla, *DM1);
    }
    if (desglose_) {
        desglose_->Preparar();
        if (!rejillaTyC_) {
            rejillaTyC_ = std::make_unique<TRejillaTyC>(GridTyC, desglose_.get());
            rejillaTyC_->cambiado = [this] { ExistenciasSegunDesglose(); };
        }
    }
    if (modo != modoDesglose_)
        DisponerDesglose(modo);
    // AlturaPanel reads the mode from the field, so it must be set before that call.
    // DisponerDesglose takes it as an argument because the field still holds the former one.
    modoDesglose_ = modo;
    AlturaPanel();
}

void TEdArt::DisponerDesglose(int modo)
{
    CheckTyC->setVisible(modo != 0);
    GroupTyC->setVisible(modo != 0);
    if (modo == 0) {
        ExistenciasSegunDesglose();
        return;
    }
    const bool lotes = modo == 4;
    CheckTyC->setText(lotes       ? QStringLiteral("Trazabilidad (F8)")
                      : modo == 1 ? QStringLiteral("Tallas (F8)")
                      : modo == 2 ? QStringLiteral("Colores (F8)")
                                  : QStringLiteral("Tallas y colores (F8)"));
    // Sizes and colours are chosen as lists and batches are added one by one, so each kind has its
    // own pair of buttons. AlturaPanel puts both pairs in the same place, and only one is shown.
    BtnConfigurar->setVisible(!lotes);
    BtnCombinaciones->setVisible(!lotes);
    BtnInsLote->setVisible(lotes);
    BtnSupLote->setVisible(lotes);
}

void TEdArt::AlturaPanel()
{
    const int modo = modoDesglose_;
    const int extra = modo == 3 ? AlturaExtra() : 0;
    // The prices box holds its rows whole with the machine's fonts (grown when first shown): what
    // lies below it moves down by as much.
    const int crece = qMax(0, GroupBoxPrecios->geometry().bottom() + 4 - 318);
    // With the prices box at its built height its bottom() is 313 (146 + 168 - 1) and crece is 0.
    // If it has grown by 10 pixels, bottom() is 323 and what lies below moves down by 9.
    CheckTyC->move(8, 318 + crece);
    GroupTyC->move(8, 340 + crece);
    int alto = kAltoSinDesglose + crece;
    if (modo != 0) {
        const bool marcado = desglose_ && desglose_->Marcado();
        // Loading can tick or untick the break-down, so the box is made to follow it here.
        CheckTyC->setChecked(marcado);
        GroupTyC->setVisible(marcado);
        // The grid takes room only while ticked: 343 for the check box alone, 481 with the grid,
        // and 541 in mode 3 with 60 extra pixels, plus crece in each case.
        alto = (marcado ? kAltoConDesglose + extra : kAltoCasilla) + crece;
        GroupTyC->setFixedHeight(kAltoGrupo + extra);
        GridTyC->setFixedHeight(kAltoRejilla + extra);
        // Read after the grid has its new height. At the base height bottom() is 92 (12 + 81 - 1),
        // which puts the buttons at 98.
        const int y = GridTyC->geometry().bottom() + 6;
        BtnConfigurar->setGeometry(8, y, 90, 23);
        BtnCombinaciones->setGeometry(104, y, 100, 23);
        BtnInsLote->setGeometry(8, y, 90, 23);
        BtnSupLote->setGeometry(104, y, 90, 23);
    }
    if (Panel1->height() != alto) {
        Panel1->setFixedSize(Panel1->width(), alto);
        // The layout has to take in the new panel height before sizeHint is read; otherwise the
        // window would be sized for the old one.
        if (layout())
            layout()->activate();
        // The window follows its panel, also once its size is fixed.
        if (minimumSize() == maximumSize())
            setFixedSize(width(), sizeHint().height());
        adjustSize();
    }
    ExistenciasSegunDesglose();
}

void TEdArt::SitioParaEtiquetas(QLabel *labelComision, const QList<QLabel *> &columnaPrecios)
{
    const QList<QWidget *> botones = {BtnAceptar, BtnBorrar, BtnAyuda, BtnCancelar};
    // The right edge of all that is in the panel except the buttons. Measured before and after the
    // captions get their room, it gives the distance the buttons have to move.
    const auto derecha = [&] {
        int d = 0;
        for (QObject *o : Panel1->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && !botones.contains(w))
                d = qMax(d, w->geometry().right());
        return d;
    };
    const int antes = derecha();

    // The stock row: each caption takes the room up to the next one, and what follows moves over.
    const int arriba = LabelSTOCK->y(), abajo = EditSTOCK->geometry().bottom();
    const std::pair<QLabel *, QWidget *> fila[] = {{LabelSTOCK, LabelSTOCKMIN},
                                                   {LabelSTOCKMIN, labelComision}};
    for (const auto &[etiqueta, siguiente] : fila) {
        // The room runs to 2 pixels before the next caption: from 212 to 308 that is 94, so a
        // caption needing 110 moves everything from the next one on by 16. The pairs go from left
        // to right because the first move also shifts where the second one starts.
        const int falta = AnchoEtiqueta(etiqueta) - (siguiente->x() - 2 - etiqueta->x());
        if (falta > 0)
            Desplazar(Panel1, siguiente->x(), arriba, abajo, falta);
        etiqueta->resize(siguiente->x() - 2 - etiqueta->x(), etiqueta->height());
    }

    // The prices' captions make one column: the edits and what follows them move over together.
    const int x0 = columnaPrecios.first()->x(), x1 = EditCOMPRA->x();
    int falta = 0;
    for (QLabel *l : columnaPrecios)
        falta = qMax(falta, AnchoEtiqueta(l) - (x1 - 2 - x0));
    if (falta > 0) {
        // The band starts at the purchase heading and has no lower limit, so the price rows move
        // together while the tax and discount row above them stays. Edits left of x1, such as the
        // margins, stay too.
        Desplazar(GroupBoxPrecios, x1, LabelPreciosCompra->y(), INT_MAX, falta);
        // x1 was taken before the move, hence the falta added to it. If the widest caption needs
        // 80 pixels where there are 72, the edits move by 8 and each caption becomes 80 wide.
        for (QLabel *l : columnaPrecios)
            l->resize(x1 + falta - 2 - x0, l->height());
        GroupBoxPrecios->resize(GroupBoxPrecios->width() + falta, GroupBoxPrecios->height());
    }

    // One right edge for all, the buttons beside it.
    const int despues = derecha();
    if (despues <= antes)
        return;
    for (QWidget *w : {static_cast<QWidget *>(EditRFAPROV), static_cast<QWidget *>(EditDESCRIPCIO),
                       static_cast<QWidget *>(GroupBoxPrecios), static_cast<QWidget *>(GroupTyC)}) {
        const int crece = despues - w->geometry().right();
        if (crece > 0) {
            w->resize(w->width() + crece, w->height());
            // The grid has a fixed place inside its group box and does not follow the box's width
            // by itself, so it grows by the same amount.
            if (w == GroupTyC)
                GridTyC->resize(GridTyC->width() + crece, GridTyC->height());
        }
    }
    for (QWidget *b : botones)
        b->move(b->x() + despues - antes, b->y());
    Panel1->setFixedSize(Panel1->width() + despues - antes, Panel1->height());
}

int TEdArt::AlturaExtra()
{
    // Worked out once and kept; a negative value marks it as still pending. The extra is a whole
    // number of rows, four at most, taken from the screen height the window leaves free: with rows
    // of 24 pixels, 50 free give 48 and 200 give 96. A window taller than the screen gives 0.
    if (alturaExtra_ < 0) {
        const int fila = GridTyC->verticalHeader()->defaultSectionSize() + 1;
        const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
        const int libre = pantalla ? pantalla->availableGeometry().height() - height() : 0;
        alturaExtra_ = fila * std::clamp(libre / fila, 0, 4);
    }
    return alturaExtra_;
}

void TEdArt::ExistenciasSegunDesglose()
{
    // The two are asked for separately because they can differ: in batch mode the grid drives the
    // stock alone and the minimum is still typed.
    const bool stock = !desglose_ || modoDesglose_ == 0 || desglose_->StockEditable();
    const bool minimo = !desglose_ || modoDesglose_ == 0 || desglose_->StockMinEditable();
    const auto aplicar = [this](TDBEditNum *edit, QLabel *etiqueta, const QString &texto,
                                bool editable) {
        edit->setReadOnly(!editable);
        // Tab and mouse clicks pass by an edit that the grid drives.
        edit->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
        QPalette paleta = edit->palette();
        paleta.setColor(QPalette::Base, editable ? palette().color(QPalette::Base)
                                                 : palette().color(QPalette::Button));
        edit->setPalette(paleta);
        // Without its accelerator while the grid drives it.
        etiqueta->setText(editable ? texto : QString(texto).remove(u'&'));
    };
    aplicar(EditSTOCK, LabelSTOCK, kEtiquetaStock, stock);
    aplicar(EditSTOCKMIN, LabelSTOCKMIN, kEtiquetaStockMin, minimo);
    // Read-only stops typing but not a text set by code, so the calculator button is switched off
    // along with the edit.
    RNumeroSTOCK->setEnabled(stock);
}

void TEdArt::CargarDesglose()
{
    if (!desglose_ || !rejillaTyC_)
        return;
    desglose_->CodigoRecordado =
        Tabla.state() == db::Table::State::Insert ? QString() : codigoRecordado_;
    // The clipboard is read only for a pasted article. In other cases the text is emptied, so that
    // the lines of an earlier paste do not stay behind in the object.
    desglose_->Pegando = Pegado;
    desglose_->TextoPegado = Pegado ? QGuiApplication::clipboard()->text() : QString();
    rejillaTyC_->Cargar();
    // Comes after the load because the load decides whether the break-down is ticked, and with it
    // the height.
    AlturaPanel();
}

void TEdArt::GuardarDesglose()
{
    if (!desglose_)
        return;
    // Set again just before storing because it decides which rows are replaced: none of an earlier
    // code for a new article, those of the loaded code for a stored one. The group of writes is
    // the caller's.
    desglose_->CodigoRecordado =
        Tabla.state() == db::Table::State::Insert ? QString() : codigoRecordado_;
    desglose_->GuardarDesglose();
}

void TEdArt::BorrarDesglose(const QString &codigo)
{
    if (desglose_)
        desglose_->BorrarDesglose(codigo);
}

bool TEdArt::HayLoteIncorrecto()
{
    if (!desglose_ || !rejillaTyC_)
        return false;
    GridTyC->OcultarEditor();
    if (!desglose_->HayLoteIncorrecto())
        return false;
    // The check has already made the column at fault current in the cells; this brings it to the
    // widget, and the focus goes there for the correction.
    rejillaTyC_->Mostrar();
    GridTyC->setFocus();
    return true;
}

void TEdArt::CheckTyCClick()
{
    if (!desglose_)
        return;
    // Marcar comes first because the grid's contents, the panel's height and the state of the
    // stock edits are all taken from the mark it sets.
    desglose_->Marcar(CheckTyC->isChecked());
    if (rejillaTyC_)
        rejillaTyC_->Mostrar();
    AlturaPanel();
    if (CheckTyC->isChecked()) {
        // Ticking makes the window taller, so it is centred again on its screen.
        if (const QScreen *pantalla = screen()) {
            const QRect area = pantalla->availableGeometry();
            move(area.center() - rect().center());
        }
    }
}

void TEdArt::EnviarTallasYColores(QStringList &tallas, QStringList &colores) const
{
    tallas.clear();
    colores.clear();
    if (!desglose_)
        return;
    // A dimension that is not in use comes back as an empty list.
    if (UsarTallas)
        tallas = desglose_->EnviarTallas();
    if (UsarColores)
        colores = desglose_->EnviarColores();
}

void TEdArt::AplicarTallasYColores(const QStringList &tallas, const QStringList &colores)
{
    if (!desglose_ || !rejillaTyC_ || modoDesglose_ < 1 || modoDesglose_ > 3)
        return;
    // An unused dimension must be skipped and not passed on empty, since an empty list means the
    // generic size or colour to the break-down.
    if (UsarTallas)
        desglose_->AplicarTallas(tallas);
    if (UsarColores)
        desglose_->AplicarColores(colores);
    desglose_->TotalizarDesglose();
    rejillaTyC_->Mostrar();
    // The model takes row and then column, while the break-down's cells are addressed as column
    // and then row.
    GridTyC->scrollTo(GridTyC->model()->index(desglose_->Rejilla.Fila, desglose_->Rejilla.Columna));
    ExistenciasSegunDesglose();
}

void TEdArt::BtnConfigurarClick()
{
    QStringList tallas, colores;
    EnviarTallasYColores(tallas, colores);
    // The dialog gets the grid's present lists and changes these copies; the grid itself is
    // touched only when it answers true.
    if (ConfigurarTyC(this, tallas, colores))
        AplicarTallasYColores(tallas, colores);
}

void TEdArt::Usarcombinacin1Click()
{
    QStringList tallas, colores;
    EnviarTallasYColores(tallas, colores);
    if (UsarCombinacionTyC(this, tallas, colores))
        AplicarTallasYColores(tallas, colores);
}

void TEdArt::Guardarcombinacin1Click()
{
    QStringList tallas, colores;
    EnviarTallasYColores(tallas, colores);
    // Hands over the grid's lists and applies nothing afterwards, so the article stays as it was.
    GuardarCombinacionTyC(this, tallas, colores);
}

bool TEdArt::TeclaF8(bool enRejilla)
{
    if (modoDesglose_ < 1 || modoDesglose_ > 4 || !desglose_ || !CheckTyC->isEnabled() ||
        !CheckTyC->isVisible())
        return false;
    // F8 goes round three states. Unticked, it ticks the box and leaves the focus on it; ticked
    // with the focus outside the grid, it enters the grid; inside the grid, it unticks and returns
    // to the box. The caller says where the focus is, because the key arrives by two routes.
    if (CheckTyC->isChecked()) {
        if (enRejilla) {
            GridTyC->OcultarEditor();
            CheckTyC->setChecked(false);
            CheckTyCClick();
            CheckTyC->setFocus();
        } else {
            GridTyC->setFocus();
        }
    } else {
        CheckTyC->setChecked(true);
        CheckTyCClick();
        CheckTyC->setFocus();
    }
    return true;
}

void TEdArt::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F8 && evento->modifiers() == Qt::NoModifier) {
        try {
            // The focus may be on a child of the grid, such as the editor of a cell, and that
            // counts as being in the grid. When TeclaF8 does not use the key, it goes on to the
            // base like the others.
            QWidget *foco = QApplication::focusWidget();
            if (TeclaF8(foco && (foco == GridTyC || GridTyC->isAncestorOf(foco)))) {
                evento->accept();
                return;
            }
        } catch (...) {
            MostrarFallo();
            return;
        }
    }
    TVEditor::keyPressEvent(evento);
}
