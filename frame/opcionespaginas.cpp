// The options dialog's frame and the controls of its pages; the loading, the rules and the
// storing are in opciones.cpp.
#include "frame/opciones.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/cambiotallas.h"
#include "core/comandos.h"
#include "core/cursorespera.h"
#include "core/desglosadortyc.h"
#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/iniprograma.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/vaviso.h"
#include "frame/cerrartablas.h"
#include "frame/clave.h"
#include "frame/lanzadores.h"
#include "frame/paginatyc.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// The tax grid: its open editor's keys go through TeclaImpuesto.
class TRejillaImpuestos : public THintStringGrid {
public:
    using THintStringGrid::THintStringGrid;

protected:
    // Filters one key for the open cell editor. True means the key is used up here; false lets the
    // editor handle it as usual. Enter closes the editor, single printable characters go through
    // TeclaImpuesto, and the rest is left to the editor.
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // The cell takes its text; the key does not reach the dialog's default button.
            CerrarEditor(editor, true);
            return true;
        }
        // Keys that type nothing go back to the editor: arrows give an empty text, Backspace gives
        // a character below the space, Delete may give 127, and Ctrl combinations such as Ctrl+C
        // must keep their usual effect. A missing line edit is also caught here, before edit is
        // used below.
        const QString texto = tecla->text();
        if (!edit || texto.size() != 1 || texto.at(0) < u' ' || texto.at(0) == QChar(127) ||
            (tecla->modifiers() & Qt::ControlModifier))
            return false;
        // TeclaImpuesto limits a name by the length of the cell, so it must see the text as it
        // will be once the selection is replaced. With a full name of five letters wholly
        // selected, celda becomes empty and the new letter is accepted; counting the selected
        // letters would refuse it.
        QString celda = edit->text();
        if (edit->hasSelectedText())
            celda.remove(edit->selectionStart(), edit->selectedText().size());
        const QChar c = TeclaImpuesto(Col(), celda, texto.at(0));
        // insert() replaces the selected text, which matches the cell computed above. It puts in
        // the converted character, so a typed "." arrives as ",".
        if (!c.isNull())
            edit->insert(QString(c));
        // True even when the key was dropped; with false the editor would go on to insert the raw
        // character that TeclaImpuesto has just refused.
        return true;
    }
};

// The days edit: its up-down goes from 0 to 30; a typed value beyond is put back on leaving.
class TEditDias : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // The arrows, the wheel and the cursor keys all pass through here, so a step lands between 0
    // and 30 although the box's own range is wider. From 30 a step up stays at 30; from a typed 45
    // a step down computes 44 and gives 30.
    void stepBy(int pasos) override { setValue(qBound(0, value() + pasos, 30)); }
};

// Creates a check box, adds it to a layout and returns it for the caller to keep. The parent must
// be passed because the layout may not belong to a widget yet, as with the display row of page 3,
// and then it could not give the box one.
QCheckBox *Casilla(const QString &titulo, QWidget *padre, QLayout *disposicion)
{
    auto *c = new QCheckBox(titulo, padre);
    disposicion->addWidget(c);
    return c;
}

// Builds a titled box of radio buttons and hands back its button group through grupo. The box owns
// the group and the buttons. None is checked here, so checkedId() gives -1 until a value is set.
QGroupBox *Radios(const QString &titulo, const QStringList &opciones, QButtonGroup *&grupo,
                  QWidget *padre)
{
    auto *caja = new QGroupBox(titulo, padre);
    auto *v = new QVBoxLayout(caja);
    grupo = new QButtonGroup(caja);
    for (int i = 0; i < opciones.size(); ++i) {
        auto *r = new QRadioButton(opciones[i], caja);
        // The id is the position in opciones, which is what the 0, 1, 2 noted beside the groups in
        // the header rely on. Without an explicit id Qt would assign negative ones. Reordering the
        // captions therefore changes the meaning of each id.
        grupo->addButton(r, i);
        v->addWidget(r);
    }
    return caja;
}

// Gives a page its vertical layout, headed by its title in bold, and returns the layout for the
// caller to fill. The index counts from 0 and must be that of the page's TabSheet, since the title
// is looked up with it.
QVBoxLayout *Pagina(QWidget *pagina, int indice)
{
    auto *v = new QVBoxLayout(pagina);
    auto *titulo = new QLabel(
        QStringLiteral("<b>%1</b>").arg(QString::fromUtf16(PaginasOpciones[indice].titulo)),
        pagina);
    if (indice == 9)
        titulo->hide(); // the page has its own two headings
    v->addWidget(titulo);
    return v;
}

// Captions of the boxes for the windows kept on top. Entry i labels CheckVisibles[i], so a change
// of order here must be matched wherever that array is used by index. The "&" marks the Alt key of
// each box, and no letter may be repeated within the page without making its key ambiguous.
const char16_t *const kTitulosVisibles[12] = {u"E&mpresas",
                                              u"A&rtículos",
                                              u"C&lientes",
                                              u"&Proveedores",
                                              u"A&gentes y vendedores",
                                              u"&Ingresos",
                                              u"Al&baranes",
                                              u"Pre&supuestos",
                                              u"&Ventas en mostrador",
                                              u"&Gastos",
                                              u"Pe&didos",
                                              u"Bie&nes de inversión"};

} // namespace
// Builds the whole dialog without loading any option. The order matters: the ten sheets must exist
// before CrearPaginasPuesto and CrearPaginasEmpresa fill them, and both must have run before a
// handler can use their controls. Cuerpo and BtnAceptar come from the base dialog.
TVOpciones::TVOpciones(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Opciones"));
    setObjectName(QStringLiteral("VOpciones"));
    BtnAceptar->setText(QStringLiteral("Ac&eptar"));
    auto *h = new QHBoxLayout(Cuerpo);
    Tree1 = new QTreeWidget(Cuerpo);
    Tree1->setHeaderHidden(true);
    // The branches have no handles and the user cannot fold them, so the nodes opened by
    // expandAll() below stay open. Expanding from code still works with this setting.
    Tree1->setRootIsDecorated(false);
    Tree1->setItemsExpandable(false);
    Tree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree1->setFixedWidth(190);
    h->addWidget(Tree1);
    PageControl1 = new QStackedWidget(Cuerpo);
    h->addWidget(PageControl1, 1);
    // All ten sheets are created, even one that gets no tree node, so that a page number is at
    // once its index in TabSheet, in the stack and in PaginasOpciones.
    for (int i = 0; i < 10; ++i) {
        TabSheet[i] = new QWidget(PageControl1);
        TabSheet[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addWidget(TabSheet[i]);
    }
    // The tree: two roots with their pages; the e-mail page only with the e-mail module.
    auto *raiz = new QTreeWidgetItem(Tree1, {QStringLiteral("Quantoria")});
    auto *empresa = new QTreeWidgetItem(Tree1, {QStringLiteral("Empresa activa")});
    // The two roots are headings: without the selectable flag they are not highlighted. Being
    // enabled they can still become the current item, and Tree1Change is told of that move too.
    for (QTreeWidgetItem *r : {raiz, empresa})
        r->setFlags(Qt::ItemIsEnabled);
    for (int i = 0; i < 10; ++i) {
        // Skips only the node. The e-mail sheet stays in the stack, so the company pages keep
        // their indexes 4 to 9 whether or not the node exists.
        if (i == 3 && RutaDorizev.isEmpty())
            continue;
        auto *nodo = new QTreeWidgetItem(i < 4 ? raiz : empresa,
                                         {QString::fromUtf16(PaginasOpciones[i].nodo)});
        // The node carries its page number because its place in the tree does not give it.
        // Counting both roots from 0, page 4 is the sixth row with the e-mail node missing and the
        // seventh with it present.
        nodo->setData(0, Qt::UserRole, i);
    }
    Tree1->expandAll();
    connect(Tree1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { Tree1Change(a, b); });
    CrearPaginasPuesto();
    CrearPaginasEmpresa();
    // Shift+Tab can reach Qt as Tab with Shift or as Backtab, so going back is registered in both
    // forms. Going forward needs only Ctrl+Tab.
    for (const QKeySequence &s :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
        auto *atajo = new QShortcut(s, this);
        atajo->setContext(Qt::WindowShortcut);
        const bool adelante = s == QKeySequence(Qt::CTRL | Qt::Key_Tab);
        connect(atajo, &QShortcut::activated, this, [this, adelante] {
            // The shortcut takes the key before the focused control sees it, so an equivalent key
            // press is built and given to FormKeyDown, which keeps page changing in one place. The
            // call is direct, so the event may live on the stack.
            QKeyEvent e(QEvent::KeyPress, adelante ? Qt::Key_Tab : Qt::Key_Backtab,
                        adelante ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            FormKeyDown(&e);
        });
    }
    // Drops whatever the base dialog connected from this button to the dialog, so a click runs
    // only BtnAceptarClick, which may refuse and keep the dialog open. It must come before the
    // connect below, or it would remove that one as well.
    disconnect(BtnAceptar, nullptr, this, nullptr);
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        // Exceptions must not pass through Qt's event loop, so a failure while storing is caught
        // here and shown by MostrarFallo.
        try {
            BtnAceptarClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    PageControl1->setCurrentIndex(0);
    resize(720, 480);
}

// Runs however the dialog came to its end, and while Table1 still exists, since members are
// destroyed only after this body.
TVOpciones::~TVOpciones() { SoltarEmpresa(); }

// ---- Building the pages ----

void TVOpciones::CrearPaginasPuesto()
{
    // Page 1
    QVBoxLayout *v = Pagina(TabSheet[0], 0);
    auto *cajaIVA = new QGroupBox(QStringLiteral("&Tipos y nombres de los impuestos"), TabSheet[0]);
    auto *lIVA = new QVBoxLayout(cajaIVA);
    IVAGrid = new TRejillaImpuestos(cajaIVA);
    // With no fixed row or column all ten cells hold data, and the column number passed to
    // TeclaImpuesto counts from the names at 0.
    IVAGrid->setFixedRows(0);
    IVAGrid->setFixedCols(0);
    IVAGrid->setColCount(5);
    IVAGrid->setRowCount(2);
    IVAGrid->setEditable(true);
    IVAGrid->horizontalHeader()->hide();
    // Paints the cell whole, background included, so the current cell must be coloured here too.
    IVAGrid->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &r, bool actual) {
        const QPalette pal = IVAGrid->palette();
        p.fillRect(r, actual ? pal.highlight() : pal.base());
        p.setPen(actual ? pal.highlightedText().color() : pal.buttonText().color());
        const QString celda = IVAGrid->Cells(col, row);
        // Names go to the left and rates to the right. The rate is read from the cell's text and
        // formatted again just for painting: the " %" is never part of the cell, so the editor
        // opens on the bare number.
        if (col == 0)
            p.drawText(r.adjusted(1, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, celda);
        else
            p.drawText(r.adjusted(0, 2, -2, 0), Qt::AlignRight | Qt::AlignTop,
                       FormatoNumero(moNinguna, TextoAReal(celda)) + QStringLiteral(" %"));
        return true;
    });
    lIVA->addWidget(IVAGrid);
    v->addWidget(cajaIVA);
    auto *fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Idi&oma de los importes en letra:"), TabSheet[0]));
    ComboIdioma = new QComboBox(TabSheet[0]);
    ComboIdioma->addItems({QStringLiteral("Castellano"), QStringLiteral("Catalán"),
                           QStringLiteral("Vasco"), QStringLiteral("Gallego")});
    fila->addWidget(ComboIdioma);
    v->addLayout(fila);
    auto *pagados = new QGroupBox(QStringLiteral("Pagados por omisión"), TabSheet[0]);
    auto *lp = new QHBoxLayout(pagados);
    CheckBox4 = Casilla(QStringLiteral("&Ingresos"), pagados, lp);
    CheckBox5 = Casilla(QStringLiteral("Al&baranes"), pagados, lp);
    CheckBox21 = Casilla(QStringLiteral("&Presupuestos"), pagados, lp);
    CheckBox6 = Casilla(QStringLiteral("&Gastos"), pagados, lp);
    CheckBox16 = Casilla(QStringLiteral("Pe&didos"), pagados, lp);
    v->addWidget(pagados);
    RadioGroup2 =
        Radios(QStringLiteral("Al editar documentos detenerse en..."),
               {QStringLiteral("el pri&mer campo"), QStringLiteral("el primer &campo libre")},
               GrupoDetenerse, TabSheet[0]);
    v->addWidget(RadioGroup2);
    CheckPreguntar =
        Casilla(QStringLiteral("Preg&unta de confirmación al cancelar la edición"), TabSheet[0], v);
    v->addStretch();

    // Page 2
    v = Pagina(TabSheet[1], 1);
    auto *sugerencias = new QGroupBox(QStringLiteral("Mostrar sugerencias"), TabSheet[1]);
    auto *ls = new QVBoxLayout(sugerencias);
    CheckBox1 = Casilla(QStringLiteral("&Cambio de moneda"), sugerencias, ls);
    CheckBox2 = Casilla(QStringLiteral("C&ompletar campos cortados"), sugerencias, ls);
    CheckBox3 =
        Casilla(QStringLiteral("&Aviso de campo existente (Alt Intro = ...)"), sugerencias, ls);
    v->addWidget(sugerencias);
    GroupVisibles = new QGroupBox(QStringLiteral("Ventanas siempre visibles"), TabSheet[1]);
    auto *lv = new QGridLayout(GroupVisibles);
    // Fills two columns of six from top to bottom. Box 8, for instance, goes to row 8 % 6 = 2 and
    // column 8 / 6 = 1.
    for (int i = 0; i < 12; ++i) {
        CheckVisibles[i] = new QCheckBox(QString::fromUtf16(kTitulosVisibles[i]), GroupVisibles);
        lv->addWidget(CheckVisibles[i], i % 6, i / 6);
    }
    v->addWidget(GroupVisibles);
    auto *listados = new QGroupBox(QStringLiteral("Listados"), TabSheet[1]);
    auto *ll = new QHBoxLayout(listados);
    CheckLineas = Casilla(QStringLiteral("R&esaltar líneas en listados"), listados, ll);
    ll->addWidget(new QLabel(QStringLiteral("Margen e&xtra inferior"), listados));
    EditMargen = new QSpinBox(listados);
    // The spin box forces values set from code into this range as well, so a stored margin of 1200
    // would show as 999.
    EditMargen->setRange(0, 999);
    EditMargen->setSuffix(QStringLiteral(" mm."));
    ll->addWidget(EditMargen);
    v->addWidget(listados);
    v->addStretch();

    // Page 3
    v = Pagina(TabSheet[2], 2);
    RadioGroup1 =
        Radios(QStringLiteral("Reconocimiento del lector de códigos de barras"),
               {QStringLiteral("&Lento"), QStringLiteral("&Normal"), QStringLiteral("&Rápido")},
               GrupoLector, TabSheet[2]);
    v->addWidget(RadioGroup1);
    auto *visor = new QHBoxLayout;
    CheckBox20 = Casilla(QStringLiteral("Emplear &visor de cliente en ventas en mostrador"),
                         TabSheet[2], visor);
    visor->addWidget(new QLabel(QStringLiteral("&Puerto"), TabSheet[2]));
    ComboBox1 = new QComboBox(TabSheet[2]);
    ComboBox1->addItems(PuertosDispositivos());
    visor->addWidget(ComboBox1);
    visor->addWidget(new QLabel(QStringLiteral("&Formato"), TabSheet[2]));
    ComboBox3 = new QComboBox(TabSheet[2]);
    ComboBox3->addItems({QStringLiteral("2 x 20 caracteres"), QStringLiteral("2 x 40 caracteres")});
    visor->addWidget(ComboBox3);
    v->addLayout(visor);
    auto *cajon = new QGroupBox(QStringLiteral("Abrir cajón portamonedas"), TabSheet[2]);
    auto *lc = new QGridLayout(cajon);
    CheckBox22 = new QCheckBox(QStringLiteral("&Ingresos"), cajon);
    CheckBox23 = new QCheckBox(QStringLiteral("Al&baranes"), cajon);
    CheckBox24 = new QCheckBox(QStringLiteral("Pre&supuestos"), cajon);
    CheckBox25 = new QCheckBox(QStringLiteral("Ven&tas en mostrador"), cajon);
    int c = 0;
    // The four boxes share one handler, which must look at all of them rather than at a sender.
    // toggled also fires when code changes a box, so loading the options can run it; setting a box
    // to the state it already has does not.
    for (QCheckBox *b : {CheckBox22, CheckBox23, CheckBox24, CheckBox25}) {
        lc->addWidget(b, 0, c++);
        connect(b, &QCheckBox::toggled, this, [this] { CheckBox22Click(); });
    }
    lc->addWidget(new QLabel(QStringLiteral("P&uerto"), cajon), 1, 0);
    // Left empty here, unlike the display's port list, because it also offers the printers and is
    // not a fixed list.
    ComboBox2 = new QComboBox(cajon);
    lc->addWidget(ComboBox2, 1, 1, 1, 3);
    lc->addWidget(new QLabel(QStringLiteral("&Comando"), cajon), 2, 0);
    EditComando = new QLineEdit(cajon);
    // Lets eventFilter see the field's events, loss of focus included, before the field does.
    EditComando->installEventFilter(this);
    lc->addWidget(EditComando, 2, 1, 1, 3);
    v->addWidget(cajon);
    CheckBox26 = Casilla(QStringLiteral("Facilitar la inserción seguida de ventas en &mostrador"),
                         TabSheet[2], v);
    v->addStretch();
    connect(CheckBox20, &QCheckBox::toggled, this, [this] { CheckBox20Click(); });

    // Page 4: offered and stored only with the e-mail module.
    v = Pagina(TabSheet[3], 3);
    // These controls are built even when no node leads to the page, so their pointers are valid
    // for any code that touches them.
    RadioPublicar =
        Radios(QStringLiteral("Al publicar, por omisión..."),
               {QStringLiteral("enviar por &correo-e"), QStringLiteral("guardar en &disco")},
               GrupoPublicar, TabSheet[3]);
    v->addWidget(RadioPublicar);
    CheckEnviarSalir = Casilla(QStringLiteral("Al &salir del programa, si hay correos-e "
                                              "pendientes, preguntar si se envían"),
                               TabSheet[3], v);
    CheckUsarPropio = Casilla(
        QStringLiteral("&Utilizar el correo-e de Quantoria para escribir a clientes y proveedores"),
        TabSheet[3], v);
    v->addStretch();
}

void TVOpciones::CrearPaginasEmpresa()
{
    // Page 5
    QVBoxLayout *v = Pagina(TabSheet[4], 4);
    auto *fila = new QHBoxLayout;
    fila->addWidget(
        new QLabel(QStringLiteral("&Sufijo de la empresa en los recibos en disco:"), TabSheet[4]));
    EditSufijo = new QLineEdit(TabSheet[4]);
    EditSufijo->setMaxLength(3);
    // The pattern accepts an empty or short suffix, so the user can type digit by digit. With the
    // limit of three, "7" is a valid entry, which NormalizarSufijo describes as stored in the form
    // "007".
    EditSufijo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditSufijo));
    EditSufijo->installEventFilter(this);
    fila->addWidget(EditSufijo);
    fila->addWidget(new QLabel(QStringLiteral("(No modificar a no ser que se lo exija su banco)"),
                               TabSheet[4]));
    v->addLayout(fila);
    CheckBorrarPla =
        Casilla(QStringLiteral("&Borrar todos los plazos de un documento cuando esté pagado"),
                TabSheet[4], v);
    CheckModificarCompra = Casilla(QStringLiteral("&Modificar el precio de compra de los "
                                                  "artículos al editar gastos o pedidos"),
                                   TabSheet[4], v);
    CheckRotura = Casilla(QStringLiteral("A&visar en tiempo real de la rotura de las existencias"),
                          TabSheet[4], v);
    RadioDto = Radios(
        QStringLiteral("Usar descuentos de clientes..."),
        {QStringLiteral("como descuento &general"), QStringLiteral("en &líneas de artículos")},
        GrupoDto, TabSheet[4]);
    v->addWidget(RadioDto);
    BtnClave =
        new QPushButton(QStringLiteral("Modificar la &clave de acceso a la empresa"), TabSheet[4]);
    // Caught here for the same reason as in Aceptar: the exception must end before it reaches Qt.
    connect(BtnClave, &QPushButton::clicked, this, [this] {
        try {
            BtnClaveClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    v->addWidget(BtnClave);
    CheckFormatos =
        Casilla(QStringLiteral("Emplear &formatos de documentos distintos para cada actividad"),
                TabSheet[4], v);
    CheckAjustaTique = Casilla(QString(), TabSheet[4], v);
    auto *rd = new QGroupBox(QStringLiteral("Nuevo Reglamento de Facturación (RD 1496/2003)"),
                             TabSheet[4]);
    auto *lr = new QGridLayout(rd);
    lr->addWidget(new QLabel(QStringLiteral("&Texto para copias"), rd), 0, 0);
    EditCopia = new QLineEdit(rd);
    EditCopia->setMaxLength(255);
    lr->addWidget(EditCopia, 0, 1);
    lr->addWidget(new QLabel(QStringLiteral("Texto para &duplicados"), rd), 0, 2);
    EditDuplicado = new QLineEdit(rd);
    EditDuplicado->setMaxLength(255);
    lr->addWidget(EditDuplicado, 0, 3);
    Check3000 = new QCheckBox(QStringLiteral("&No permitir tiques de más de 3.000 euros"), rd);
    lr->addWidget(Check3000, 1, 0, 1, 4);
    auto *dias = new QHBoxLayout;
    CheckInformar = new QCheckBox(QStringLiteral("&Informar con"), rd);
    dias->addWidget(CheckInformar);
    EditDias = new TEditDias(rd);
    // Wider than the 0 to 30 of the arrows on purpose: with a maximum of 30 the box would refuse
    // the second digit of 45 as it is typed. The filter is set on the spin box itself because it,
    // not its inner line edit, receives the focus events.
    EditDias->setRange(0, 999);
    EditDias->installEventFilter(this);
    dias->addWidget(EditDias);
    dias->addWidget(new QLabel(QStringLiteral("días de antelación de los clientes cuyos albaranes "
                                              "requieran ser facturados"),
                               rd));
    lr->addLayout(dias, 2, 0, 1, 4);
    v->addWidget(rd);
    CheckWW = Casilla(QStringLiteral("&Permitir concatenar líneas de comentarios para conseguir "
                                     "párrafos largos"),
                      TabSheet[4], v);
    v->addStretch();
    connect(CheckInformar, &QCheckBox::toggled, this, [this] { CheckInformarClick(); });

    // Page 6
    v = Pagina(TabSheet[5], 5);
    auto *listas = new QGridLayout;
    // The order is shared by GroupListas, Memo, AnchosListas and the list number given to
    // MemoExit: families, payment methods, routes, concepts. Moving one entry means moving it in
    // all of them.
    const QString titulos[4] = {QStringLiteral("&Familias"), QStringLiteral("Formas de &pago"),
                                QStringLiteral("&Rutas"), QStringLiteral("&Conceptos bancarios")};
    for (int i = 0; i < 4; ++i) {
        GroupListas[i] = new QGroupBox(titulos[i], TabSheet[5]);
        auto *l = new QVBoxLayout(GroupListas[i]);
        Memo[i] = new QPlainTextEdit(GroupListas[i]);
        // Each line is one item of the list, so wrapping is off; a long item folded in two would
        // look like two items.
        Memo[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo[i]->installEventFilter(this);
        l->addWidget(Memo[i]);
        listas->addWidget(GroupListas[i], 0, i);
    }
    v->addLayout(listas);

    // Page 7
    v = Pagina(TabSheet[6], 6);
    auto *epigrafes =
        new QGroupBox(QStringLiteral("Epígrafes de gastos en la empresa activa"), TabSheet[6]);
    auto *le = new QFormLayout(epigrafes);
    for (int i = 0; i < 10; ++i) {
        DBEdit[i] = new QLineEdit(epigrafes);
        DBEdit[i]->setMaxLength(25);
        // Rows 1 to 9 use their own digit as the Alt key. The tenth marks its 0, because marking
        // its 1 would clash with the first row. addRow ties the label to the field, which is what
        // makes the key move the focus there.
        le->addRow(i < 9 ? QStringLiteral("Epígrafe &%1").arg(i + 1)
                         : QStringLiteral("Epígrafe 1&0"),
                   DBEdit[i]);
    }
    v->addWidget(epigrafes);
    v->addStretch();

    // Pages 8 and 9
    auto plantillas = [this](int pagina, const QString &grupo, const QStringList &etiquetas,
                             QLineEdit **edits, QLabel **ejemplos, int ancho,
                             const QStringList &notas, QString (*ejemplo)(const QString &)) {
        // Fills one page of templates, each with a live example. The number of labels decides how
        // many entries of edits and ejemplos are written, so both arrays must be at least that
        // long: five for page index 7, three for page index 8.
        QVBoxLayout *v = Pagina(TabSheet[pagina], pagina);
        auto *caja = new QGroupBox(grupo, TabSheet[pagina]);
        auto *l = new QGridLayout(caja);
        for (int i = 0; i < etiquetas.size(); ++i) {
            // Each template takes two grid rows, the label with its field and the example beneath
            // the field. The third one (i = 2) uses rows 4 and 5.
            l->addWidget(new QLabel(etiquetas[i], caja), 2 * i, 0);
            edits[i] = new QLineEdit(caja);
            edits[i]->setMaxLength(ancho);
            l->addWidget(edits[i], 2 * i, 1);
            ejemplos[i] = new QLabel(caja);
            ejemplos[i]->setStyleSheet(QStringLiteral("color: maroon"));
            l->addWidget(ejemplos[i], 2 * i + 1, 1);
            // Copied to a local so that the slot below can hold the label by value; edits,
            // ejemplos and i are gone once the page is built, and a reference to them would
            // dangle.
            QLabel *e = ejemplos[i];
            // The example follows typing and also text set from code, so loading a template
            // refreshes it. Loading an empty text into an empty field emits nothing, and its
            // example stays blank. With the label as context the connection ends when the label is
            // destroyed.
            connect(edits[i], &QLineEdit::textChanged, e,
                    [e, ejemplo](const QString &t) { e->setText(ejemplo(t)); });
        }
        v->addWidget(caja);
        // The notes are shown as they are, without arg(), so the "%1" and "%2" in them reach the
        // user literally.
        for (const QString &n : notas)
            v->addWidget(new QLabel(n, TabSheet[pagina]));
        v->addStretch();
    };
    // Templates are limited to 26 characters, but the expanded text can be longer. A full one with
    // one "%1" and one "%2" loses 4 characters and gains 1 + 11, giving 34, which is why the
    // example has a cut at 30.
    plantillas(7, QStringLiteral("Formato del concepto de los plazos"),
               {QStringLiteral("&Ingresos"), QStringLiteral("Al&baranes"),
                QStringLiteral("&Presupuestos"), QStringLiteral("&Gastos"),
                QStringLiteral("Pe&didos")},
               EditTextoPla.data(), EjemploPla.data(), 26,
               {QStringLiteral("Especifique el texto tal y como lo desea, con las siguientes "
                               "salvedades:"),
                QStringLiteral("- utilice %1 para el número del plazo"),
                QStringLiteral("- utilice %2 para el número del documento"),
                QStringLiteral("Ej. con plazo 1 del doc. ABC/1234567")},
               &EjemploPlazo);
    // Here the limit is 40 and the marks mean something else: "%1" is the document's number and
    // "%2" its date. A full template using each once gives 40 - 4 + 4 + 10 = 50 characters in the
    // example.
    plantillas(
        8, QStringLiteral("Formato de las cabeceras separadoras entre documentos al facturar"),
        {QStringLiteral("Al&baranes"), QStringLiteral("&Presupuestos"), QStringLiteral("Pe&didos")},
        EditTextoCab.data(), EjemploCab.data(), 40,
        {QStringLiteral("Especifique el texto tal y como lo desea, con las siguientes "
                        "salvedades:"),
         QStringLiteral("- utilice %1 para el número del documento"),
         QStringLiteral("- utilice %2 para la fecha del documento"),
         QStringLiteral("(Ejemplos con el doc. 1234 de 01/01/2002)")},
        &EjemploCabecera);

    // Page 10
    auto *l10 = Pagina(TabSheet[9], 9);
    PaginaTyC = new TPaginaTyC(TabSheet[9]);
    // Escape pressed inside the embedded page is turned into the dialog's own reject(), which goes
    // through done() like any other way of cancelling.
    PaginaTyC->AlEscape = [this] { reject(); };
    l10->addWidget(PaginaTyC);
}
