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

const std::array<TPaginaOpciones, 10> PaginasOpciones = {{
    {u"Funcionamiento", u"Funcionamiento básico del programa", 595},
    {u"Estética", u"Estética y Apariencia", 597},
    {u"TPV", u"Terminal Punto de Venta", 599},
    {u"Correo-e", u"Correo Electrónico e Internet", 602},
    {u"Funcionamiento", u"Funcionamiento básico de la Empresa", 606},
    {u"Listas", u"Listas", 608},
    {u"Epígrafes", u"Epígrafes de Gastos", 610},
    {u"Plazos", u"Formatos de los Plazos", 612},
    {u"Cabeceras", u"Formatos de las Cabeceras", 614},
    {u"Tallas y Col / Trazabilidad", u"Tallas y Col / Trazabilidad", 616},
}};

// ---- Rules ----

QChar TeclaImpuesto(int columna, const QString &celda, QChar tecla)
{
    if (columna == 0) {
        const QChar c = tecla.toUpper();
        return c >= u'A' && c <= u'Z' && celda.size() <= 4 ? c : QChar();
    }
    if (tecla == u'.')
        return u',';
    return (tecla >= u'0' && tecla <= u'9') || tecla == u',' ? tecla : QChar();
}

QString EjemploPlazo(const QString &plantilla)
{
    return ExpandirPlantilla(plantilla, QStringLiteral("1"), QStringLiteral("ABC/1234567")).left(30);
}

QString EjemploCabecera(const QString &plantilla)
{
    return ExpandirPlantilla(plantilla, QStringLiteral("1234"), QStringLiteral("01/01/2002"));
}

QString AvisoListaLarga(const QString &titulo, int ancho, const QStringList &lineas)
{
    QString largas;
    for (const QString &l : lineas)
        if (l.size() > ancho)
            largas += u'"' + l.left(ancho) + QStringLiteral("\"\r");
    if (largas.isEmpty())
        return {};
    return QStringLiteral("La lista \"%1\" contiene elementos que, por exceder los %2 caracteres, no "
                          "podrán almacenarse enteros en los ficheros que los usen. Aunque dicha "
                          "lista aparecerá tal y como usted la ha escrito, la aparencia de los "
                          "elementos demasiado largos, ")
               .arg(QuitarAcelerador(titulo))
               .arg(ancho) +
           QStringLiteral("una vez almacenados, será la siguiente:\r\r%1\rEn cualquier caso, lo que "
                          "es imprescindible es que los %2 primeros caracteres de cada elemento "
                          "sean distintos entre sí.")
               .arg(largas)
               .arg(ancho);
}

QStringList CopiarListaSinBlancos(const QStringList &lineas)
{
    QStringList l;
    for (const QString &linea : lineas)
        if (!linea.trimmed().isEmpty())
            l << linea;
    return l;
}

QString NormalizarSufijo(const QString &texto) { return RellenarCeros(texto, 3); }

int DestinoNodo(const QList<bool> &esRaiz, int desde, int hacia)
{
    if (hacia < 0 || hacia >= esRaiz.size())
        return desde;
    if (!esRaiz[hacia])
        return hacia;
    const int paso = hacia > desde ? 1 : -1;
    for (int i = hacia + paso; i >= 0 && i < esRaiz.size(); i += paso)
        if (!esRaiz[i])
            return i;
    return desde;
}

namespace {

const QStringList &Puertos()
{
    static const QStringList puertos = {
        QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
        QStringLiteral("COM4"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
        QStringLiteral("LPT3"), QStringLiteral("LPT4")};
    return puertos;
}

// The tax grid: its open editor's keys go through TeclaImpuesto.
class TRejillaImpuestos : public THintStringGrid {
public:
    using THintStringGrid::THintStringGrid;

protected:
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // The cell takes its text; the key does not reach the dialog's default button.
            CerrarEditor(editor, true);
            return true;
        }
        const QString texto = tecla->text();
        if (!edit || texto.size() != 1 || texto.at(0) < u' ' || texto.at(0) == QChar(127) ||
            (tecla->modifiers() & Qt::ControlModifier))
            return false;
        QString celda = edit->text();
        if (edit->hasSelectedText())
            celda.remove(edit->selectionStart(), edit->selectedText().size());
        const QChar c = TeclaImpuesto(Col(), celda, texto.at(0));
        if (!c.isNull())
            edit->insert(QString(c));
        return true;
    }
};

// The days edit: its up-down goes from 0 to 30; a typed value beyond is put back on leaving.
class TEditDias : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    void stepBy(int pasos) override { setValue(qBound(0, value() + pasos, 30)); }
};

QCheckBox *Casilla(const QString &titulo, QWidget *padre, QLayout *disposicion)
{
    auto *c = new QCheckBox(titulo, padre);
    disposicion->addWidget(c);
    return c;
}

QGroupBox *Radios(const QString &titulo, const QStringList &opciones, QButtonGroup *&grupo,
                  QWidget *padre)
{
    auto *caja = new QGroupBox(titulo, padre);
    auto *v = new QVBoxLayout(caja);
    grupo = new QButtonGroup(caja);
    for (int i = 0; i < opciones.size(); ++i) {
        auto *r = new QRadioButton(opciones[i], caja);
        grupo->addButton(r, i);
        v->addWidget(r);
    }
    return caja;
}

void Marcar(QButtonGroup *grupo, int id)
{
    if (QAbstractButton *b = grupo->button(id))
        b->setChecked(true);
}

QVBoxLayout *Pagina(QWidget *pagina, int indice)
{
    auto *v = new QVBoxLayout(pagina);
    auto *titulo =
        new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromUtf16(PaginasOpciones[indice].titulo)),
                   pagina);
    if (indice == 9)
        titulo->hide(); // the page has its own two headings
    v->addWidget(titulo);
    return v;
}

// A name of a tax: a blank one is refused with a message and the previous one is kept.
void AsignarNombreImpuesto(QString &nombre, int ancho, const QString &texto)
{
    const QString t = texto.trimmed().left(ancho);
    if (t.isEmpty()) {
        MostrarError(TVOpciones::TextoNombreImpuestoNoValido);
        return;
    }
    nombre = t;
}

const char16_t *const kTitulosVisibles[12] = {
    u"E&mpresas", u"A&rtículos", u"C&lientes", u"&Proveedores", u"A&gentes y vendedores",
    u"&Ingresos", u"Al&baranes", u"Pre&supuestos", u"&Ventas en mostrador", u"&Gastos",
    u"Pe&didos", u"Bie&nes de inversión"};

} // namespace

TVOpciones::TVOpciones(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Opciones"));
    setObjectName(QStringLiteral("VOpciones"));
    BtnAceptar->setText(QStringLiteral("Ac&eptar"));
    auto *h = new QHBoxLayout(Cuerpo);
    Tree1 = new QTreeWidget(Cuerpo);
    Tree1->setHeaderHidden(true);
    Tree1->setRootIsDecorated(false);
    Tree1->setItemsExpandable(false);
    Tree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tree1->setFixedWidth(190);
    h->addWidget(Tree1);
    PageControl1 = new QStackedWidget(Cuerpo);
    h->addWidget(PageControl1, 1);
    for (int i = 0; i < 10; ++i) {
        TabSheet[i] = new QWidget(PageControl1);
        TabSheet[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        PageControl1->addWidget(TabSheet[i]);
    }
    // The tree: two roots with their pages; the e-mail page waits for the e-mail module.
    auto *raiz = new QTreeWidgetItem(Tree1, {QStringLiteral("Quantoria")});
    auto *empresa = new QTreeWidgetItem(Tree1, {QStringLiteral("Empresa activa")});
    for (QTreeWidgetItem *r : {raiz, empresa})
        r->setFlags(Qt::ItemIsEnabled);
    for (int i = 0; i < 10; ++i) {
        if (i == 3)
            continue;
        auto *nodo = new QTreeWidgetItem(i < 4 ? raiz : empresa,
                                         {QString::fromUtf16(PaginasOpciones[i].nodo)});
        nodo->setData(0, Qt::UserRole, i);
    }
    Tree1->expandAll();
    connect(Tree1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { Tree1Change(a, b); });
    CrearPaginasPuesto();
    CrearPaginasEmpresa();
    for (const QKeySequence &s :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}) {
        auto *atajo = new QShortcut(s, this);
        atajo->setContext(Qt::WindowShortcut);
        const bool adelante = s == QKeySequence(Qt::CTRL | Qt::Key_Tab);
        connect(atajo, &QShortcut::activated, this, [this, adelante] {
            QKeyEvent e(QEvent::KeyPress, adelante ? Qt::Key_Tab : Qt::Key_Backtab,
                        adelante ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            FormKeyDown(&e);
        });
    }
    disconnect(BtnAceptar, nullptr, this, nullptr);
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            BtnAceptarClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    PageControl1->setCurrentIndex(0);
    resize(720, 480);
}

TVOpciones::~TVOpciones() { SoltarEmpresa(); }

// ---- Building the pages ----

void TVOpciones::CrearPaginasPuesto()
{
    // Page 1
    QVBoxLayout *v = Pagina(TabSheet[0], 0);
    auto *cajaIVA = new QGroupBox(QStringLiteral("&Tipos y nombres de los impuestos"), TabSheet[0]);
    auto *lIVA = new QVBoxLayout(cajaIVA);
    IVAGrid = new TRejillaImpuestos(cajaIVA);
    IVAGrid->setFixedRows(0);
    IVAGrid->setFixedCols(0);
    IVAGrid->setColCount(5);
    IVAGrid->setRowCount(2);
    IVAGrid->setEditable(true);
    IVAGrid->horizontalHeader()->hide();
    IVAGrid->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &r, bool actual) {
        const QPalette pal = IVAGrid->palette();
        p.fillRect(r, actual ? pal.highlight() : pal.base());
        p.setPen(actual ? pal.highlightedText().color() : pal.buttonText().color());
        const QString celda = IVAGrid->Cells(col, row);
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
    RadioGroup2 = Radios(QStringLiteral("Al editar documentos detenerse en..."),
                         {QStringLiteral("el pri&mer campo"), QStringLiteral("el primer &campo libre")},
                         GrupoDetenerse, TabSheet[0]);
    v->addWidget(RadioGroup2);
    CheckPreguntar = Casilla(QStringLiteral("Preg&unta de confirmación al cancelar la edición"),
                             TabSheet[0], v);
    v->addStretch();

    // Page 2
    v = Pagina(TabSheet[1], 1);
    auto *sugerencias = new QGroupBox(QStringLiteral("Mostrar sugerencias"), TabSheet[1]);
    auto *ls = new QVBoxLayout(sugerencias);
    CheckBox1 = Casilla(QStringLiteral("&Cambio de moneda"), sugerencias, ls);
    CheckBox2 = Casilla(QStringLiteral("C&ompletar campos cortados"), sugerencias, ls);
    CheckBox3 = Casilla(QStringLiteral("&Aviso de campo existente (Alt Intro = ...)"), sugerencias, ls);
    v->addWidget(sugerencias);
    GroupVisibles = new QGroupBox(QStringLiteral("Ventanas siempre visibles"), TabSheet[1]);
    auto *lv = new QGridLayout(GroupVisibles);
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
    EditMargen->setRange(0, 999);
    EditMargen->setSuffix(QStringLiteral(" mm."));
    ll->addWidget(EditMargen);
    v->addWidget(listados);
    v->addStretch();

    // Page 3
    v = Pagina(TabSheet[2], 2);
    RadioGroup1 = Radios(QStringLiteral("Reconocimiento del lector de códigos de barras"),
                         {QStringLiteral("&Lento"), QStringLiteral("&Normal"), QStringLiteral("&Rápido")},
                         GrupoLector, TabSheet[2]);
    v->addWidget(RadioGroup1);
    auto *visor = new QHBoxLayout;
    CheckBox20 = Casilla(QStringLiteral("Emplear &visor de cliente en ventas en mostrador"),
                         TabSheet[2], visor);
    visor->addWidget(new QLabel(QStringLiteral("&Puerto"), TabSheet[2]));
    ComboBox1 = new QComboBox(TabSheet[2]);
    ComboBox1->addItems(Puertos());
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
    for (QCheckBox *b : {CheckBox22, CheckBox23, CheckBox24, CheckBox25}) {
        lc->addWidget(b, 0, c++);
        connect(b, &QCheckBox::toggled, this, [this] { CheckBox22Click(); });
    }
    lc->addWidget(new QLabel(QStringLiteral("P&uerto"), cajon), 1, 0);
    ComboBox2 = new QComboBox(cajon);
    lc->addWidget(ComboBox2, 1, 1, 1, 3);
    lc->addWidget(new QLabel(QStringLiteral("&Comando"), cajon), 2, 0);
    EditComando = new QLineEdit(cajon);
    EditComando->installEventFilter(this);
    lc->addWidget(EditComando, 2, 1, 1, 3);
    v->addWidget(cajon);
    CheckBox26 = Casilla(QStringLiteral("Facilitar la inserción seguida de ventas en &mostrador"),
                         TabSheet[2], v);
    v->addStretch();
    connect(CheckBox20, &QCheckBox::toggled, this, [this] { CheckBox20Click(); });

    // Page 4: built, never offered nor stored until the e-mail module exists.
    v = Pagina(TabSheet[3], 3);
    RadioPublicar = Radios(QStringLiteral("Al publicar, por omisión..."),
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
    EditSufijo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditSufijo));
    EditSufijo->installEventFilter(this);
    fila->addWidget(EditSufijo);
    fila->addWidget(
        new QLabel(QStringLiteral("(No modificar a no ser que se lo exija su banco)"), TabSheet[4]));
    v->addLayout(fila);
    CheckBorrarPla = Casilla(
        QStringLiteral("&Borrar todos los plazos de un documento cuando esté pagado"), TabSheet[4], v);
    CheckModificarCompra = Casilla(QStringLiteral("&Modificar el precio de compra de los "
                                                  "artículos al editar gastos o pedidos"),
                                   TabSheet[4], v);
    CheckRotura = Casilla(QStringLiteral("A&visar en tiempo real de la rotura de las existencias"),
                          TabSheet[4], v);
    RadioDto = Radios(QStringLiteral("Usar descuentos de clientes..."),
                      {QStringLiteral("como descuento &general"),
                       QStringLiteral("en &líneas de artículos")},
                      GrupoDto, TabSheet[4]);
    v->addWidget(RadioDto);
    BtnClave = new QPushButton(QStringLiteral("Modificar la &clave de acceso a la empresa"), TabSheet[4]);
    connect(BtnClave, &QPushButton::clicked, this, [this] {
        try {
            BtnClaveClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    v->addWidget(BtnClave);
    CheckFormatos = Casilla(
        QStringLiteral("Emplear &formatos de documentos distintos para cada actividad"), TabSheet[4], v);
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
    const QString titulos[4] = {QStringLiteral("&Familias"), QStringLiteral("Formas de &pago"),
                                QStringLiteral("&Rutas"), QStringLiteral("&Conceptos bancarios")};
    for (int i = 0; i < 4; ++i) {
        GroupListas[i] = new QGroupBox(titulos[i], TabSheet[5]);
        auto *l = new QVBoxLayout(GroupListas[i]);
        Memo[i] = new QPlainTextEdit(GroupListas[i]);
        Memo[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
        Memo[i]->installEventFilter(this);
        l->addWidget(Memo[i]);
        listas->addWidget(GroupListas[i], 0, i);
    }
    v->addLayout(listas);

    // Page 7
    v = Pagina(TabSheet[6], 6);
    auto *epigrafes = new QGroupBox(QStringLiteral("Epígrafes de gastos en la empresa activa"),
                                    TabSheet[6]);
    auto *le = new QFormLayout(epigrafes);
    for (int i = 0; i < 10; ++i) {
        DBEdit[i] = new QLineEdit(epigrafes);
        DBEdit[i]->setMaxLength(25);
        le->addRow(i < 9 ? QStringLiteral("Epígrafe &%1").arg(i + 1) : QStringLiteral("Epígrafe 1&0"),
                   DBEdit[i]);
    }
    v->addWidget(epigrafes);
    v->addStretch();

    // Pages 8 and 9
    auto plantillas = [this](int pagina, const QString &grupo, const QStringList &etiquetas,
                             QLineEdit **edits, QLabel **ejemplos, int ancho,
                             const QStringList &notas, QString (*ejemplo)(const QString &)) {
        QVBoxLayout *v = Pagina(TabSheet[pagina], pagina);
        auto *caja = new QGroupBox(grupo, TabSheet[pagina]);
        auto *l = new QGridLayout(caja);
        for (int i = 0; i < etiquetas.size(); ++i) {
            l->addWidget(new QLabel(etiquetas[i], caja), 2 * i, 0);
            edits[i] = new QLineEdit(caja);
            edits[i]->setMaxLength(ancho);
            l->addWidget(edits[i], 2 * i, 1);
            ejemplos[i] = new QLabel(caja);
            ejemplos[i]->setStyleSheet(QStringLiteral("color: maroon"));
            l->addWidget(ejemplos[i], 2 * i + 1, 1);
            QLabel *e = ejemplos[i];
            connect(edits[i], &QLineEdit::textChanged, e,
                    [e, ejemplo](const QString &t) { e->setText(ejemplo(t)); });
        }
        v->addWidget(caja);
        for (const QString &n : notas)
            v->addWidget(new QLabel(n, TabSheet[pagina]));
        v->addStretch();
    };
    plantillas(7, QStringLiteral("Formato del concepto de los plazos"),
               {QStringLiteral("&Ingresos"), QStringLiteral("Al&baranes"),
                QStringLiteral("&Presupuestos"), QStringLiteral("&Gastos"), QStringLiteral("Pe&didos")},
               EditTextoPla.data(), EjemploPla.data(), 26,
               {QStringLiteral("Especifique el texto tal y como lo desea, con las siguientes "
                               "salvedades:"),
                QStringLiteral("- utilice %1 para el número del plazo"),
                QStringLiteral("- utilice %2 para el número del documento"),
                QStringLiteral("Ej. con plazo 1 del doc. ABC/1234567")},
               &EjemploPlazo);
    plantillas(8,
               QStringLiteral("Formato de las cabeceras separadoras entre documentos al facturar"),
               {QStringLiteral("Al&baranes"), QStringLiteral("&Presupuestos"),
                QStringLiteral("Pe&didos")},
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
    PaginaTyC->AlEscape = [this] { reject(); };
    l10->addWidget(PaginaTyC);
}

// ---- Showing ----

void TVOpciones::showEvent(QShowEvent *evento)
{
    TVDialogo1::showEvent(evento);
    if (mostrado_)
        return;
    mostrado_ = true;
    try {
        FormShow();
    } catch (...) {
        MostrarFallo();
        SoltarEmpresa();
        QTimer::singleShot(0, this, [this] { QDialog::done(QDialog::Rejected); });
    }
}

void TVOpciones::FormShow()
{
    ConfigurarEmpresa = !EmpresaCodigo.isEmpty();
    if (ConfigurarEmpresa && !EsServidor()) {
        ConfigurarEmpresa = false;
        if (OpcionesDM.AvisarConfiguracion) {
            TVAvi aviso(this);
            bool mostrar = true;
            aviso.Avisar(TextoAvisoConfiguracion, mostrar);
            OpcionesDM.AvisarConfiguracion = mostrar;
        }
    }
    if (!ConfigurarEmpresa)
        delete Tree1->topLevelItem(1);
    Tree1->expandAll();
    IrAPagina(0);
    CargarPuesto();
    if (!EmpresaCodigo.isEmpty()) {
        MarcarVentanasVisibles();
    } else {
        GroupVisibles->setEnabled(false);
    }
    if (!ConfigurarEmpresa)
        return;
    CargarEmpresa();
    Table1.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    if (!Table1.findKey({EmpresaCodigo}))
        throw EQuantoria(QStringLiteral("La empresa %1 no está en la lista de empresas.")
                             .arg(EmpresaCodigo));
    // The row stays locked while the dialog is open: another workstation editing it waits.
    EditarConEspera(Table1);
    ClaveEmpresa = Table1.fieldByName(QStringLiteral("CLAVE")).asString().trimmed();
    for (int i = 0; i < 10; ++i)
        DBEdit[i]->setText(
            Table1.fieldByName(QStringLiteral("EPIGRAFE%1").arg(i + 1)).asString().trimmed());
    MostrarEstadoClave();
    ClaveCambiada = false;
    PaginaTyC->Cargar();
}

void TVOpciones::CargarPuesto()
{
    IVAGrid->setCells(0, 0, NombreIVA);
    IVAGrid->setCells(0, 1, NombreRE);
    for (int i = 0; i < 4; ++i) {
        IVAGrid->setCells(i + 1, 0, FormatoNumero(moNinguna, TiposIVA[i].IVA));
        IVAGrid->setCells(i + 1, 1, FormatoNumero(moNinguna, TiposIVA[i].RE));
    }
    ComboIdioma->setCurrentIndex(OpcionesDM.IdiomaLetras);
    const auto &pendiente = OpcionesDM.PagoPendientePorOmision;
    CheckBox4->setChecked(!pendiente[tdIngresos]);
    CheckBox5->setChecked(!pendiente[tdAlbaranes]);
    CheckBox21->setChecked(!pendiente[tdPresupuestos]);
    CheckBox6->setChecked(!pendiente[tdGastos]);
    CheckBox16->setChecked(!pendiente[tdPedidos]);
    Marcar(GrupoDetenerse, OpcionesDM.DetenerseEnCampoLibre ? 1 : 0);
    CheckPreguntar->setChecked(PreguntarCancelar);
    CheckBox1->setChecked(SugerenciasMoneda);
    CheckBox2->setChecked(SugerenciasLargo);
    CheckBox3->setChecked(SugerenciasFichero);
    CheckLineas->setChecked(OpcionesDM.ResaltarLineas);
    EditMargen->setValue(MargenExtraInferior);
    Marcar(GrupoLector, qBound(-1, OpcionesDM.VelocidadLector, 1) + 1);
    // The check boxes first: their handlers enable the lists before the stored items are chosen.
    CheckBox20->setChecked(OpcionesDM.Visor.Usar);
    CheckBox20Click();
    if (OpcionesDM.Visor.Usar) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(OpcionesDM.Visor.Puerto));
        int formato = -1;
        for (int i = 0; i < ComboBox3->count(); ++i)
            if (ComboBox3->itemText(i).left(6) == OpcionesDM.Visor.Formato)
                formato = i;
        ComboBox3->setCurrentIndex(formato);
    }
    ComboBox2->clear();
    ComboBox2->addItems(Puertos());
    ComboBox2->addItems(ImpresorasInstaladas().Nombres);
    const auto &cajon = OpcionesDM.UsarCajon;
    CheckBox22->setChecked(cajon[tdIngresos]);
    CheckBox23->setChecked(cajon[tdAlbaranes]);
    CheckBox24->setChecked(cajon[tdPresupuestos]);
    CheckBox25->setChecked(cajon[tdMostrador]);
    CheckBox22Click();
    ComboBox2->setCurrentIndex(ComboBox2->findText(OpcionesDM.PuertoCajon));
    EditComando->setText(OpcionesDM.ComandoCajonIlegible.isEmpty()
                             ? CodificarComando(OpcionesDM.ComandoCajon)
                             : OpcionesDM.ComandoCajonIlegible);
    CheckBox26->setChecked(OpcionesDM.TiquesSeguidos);
}

void TVOpciones::CargarEmpresa()
{
    EditSufijo->setText(SufijoRecibos);
    CheckBorrarPla->setChecked(BorrarPlazos);
    CheckModificarCompra->setChecked(ModificarCompra);
    CheckRotura->setChecked(AvisoExistencias);
    Marcar(GrupoDto, DescuentoEnLineas ? 1 : 0);
    CheckFormatos->setChecked(FormatosPorActividad);
    CheckAjustaTique->setChecked(AjustarTiques);
    EditCopia->setText(TextoCopia);
    EditDuplicado->setText(TextoDuplicado);
    Check3000->setChecked(ImpedirTiques3000);
    CheckInformar->setChecked(DiasAvisoAlbaranes != 0);
    CheckInformarClick();
    EditDias->setValue(DiasAvisoAlbaranes);
    CheckWW->setChecked(PermitirConcatenar);
    const QStringList *listas[4] = {&ListaFamilias, &ListaFormasPago, &ListaRutas, &ListaConceptos};
    for (int i = 0; i < 4; ++i) {
        Memo[i]->setPlainText(listas[i]->join(u'\n'));
        Memo[i]->moveCursor(QTextCursor::Start);
    }
    for (int i = 0; i < 5; ++i)
        EditTextoPla[i]->setText(FormatosPlazos[i]);
    for (int i = 0; i < 3; ++i)
        EditTextoCab[i]->setText(FormatosCabeceras[i]);
}

void TVOpciones::MostrarEstadoClave()
{
    BtnClave->setIcon(style()->standardIcon(ClaveEmpresa.isEmpty() ? QStyle::SP_DialogNoButton
                                                                   : QStyle::SP_DialogYesButton));
    BtnClave->setToolTip(ClaveEmpresa.isEmpty() ? QStringLiteral("La empresa no tiene clave")
                                                : QStringLiteral("La empresa tiene clave"));
}

// ---- The tree ----

int TVOpciones::PaginaActual() const { return PageControl1->currentIndex(); }

QList<int> TVOpciones::PaginasVisibles() const
{
    QList<int> l;
    for (QTreeWidgetItemIterator it(Tree1); *it; ++it)
        if ((*it)->parent())
            l << (*it)->data(0, Qt::UserRole).toInt();
    return l;
}

void TVOpciones::IrAPagina(int pagina)
{
    for (QTreeWidgetItemIterator it(Tree1); *it; ++it)
        if ((*it)->parent() && (*it)->data(0, Qt::UserRole).toInt() == pagina)
            Tree1->setCurrentItem(*it);
}

void TVOpciones::Tree1Change(QTreeWidgetItem *actual, QTreeWidgetItem *anterior)
{
    if (!actual || cambiandoNodo_)
        return;
    if (!actual->parent()) {
        // A root: the selection goes past it, or back where it was.
        QList<QTreeWidgetItem *> nodos;
        QList<bool> raices;
        for (QTreeWidgetItemIterator it(Tree1); *it; ++it) {
            nodos << *it;
            raices << !(*it)->parent();
        }
        const int hacia = int(nodos.indexOf(actual));
        const int desde = anterior ? int(nodos.indexOf(anterior)) : hacia + 1;
        const int destino = DestinoNodo(raices, desde, hacia);
        QTreeWidgetItem *nodo = nodos.value(destino == hacia ? desde : destino);
        cambiandoNodo_ = true;
        Tree1->setCurrentItem(nodo);
        cambiandoNodo_ = false;
        actual = nodo;
        if (!actual || !actual->parent())
            return;
    }
    const int pagina = actual->data(0, Qt::UserRole).toInt();
    PageControl1->setCurrentIndex(pagina);
    contextoAyuda_ = PaginasOpciones[pagina].ayuda;
    if (pagina == 4) {
        // The adjustment of tickets names the tax as the grid does now.
        const QString nombre = IVAGrid->Cells(0, 0).trimmed();
        CheckAjustaTique->setText(
            QStringLiteral("Aj&ustar el %1 incluido de los tiques para conseguir el total exacto")
                .arg(nombre.isEmpty() ? QStringLiteral("IVA") : nombre));
    }
}

bool TVOpciones::FormKeyDown(QKeyEvent *tecla)
{
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    if (ctrl && (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab)) {
        const bool atras = tecla->key() == Qt::Key_Backtab || (tecla->modifiers() & Qt::ShiftModifier);
        QTreeWidgetItem *actual = Tree1->currentItem();
        QTreeWidgetItem *otro = actual ? (atras ? Tree1->itemAbove(actual) : Tree1->itemBelow(actual))
                                       : nullptr;
        if (otro)
            Tree1->setCurrentItem(otro);
        return true;
    }
    return false;
}

// ---- Handlers ----

void TVOpciones::CheckBox20Click()
{
    const bool on = CheckBox20->isChecked();
    ComboBox1->setEnabled(on);
    ComboBox3->setEnabled(on);
    ComboBox1->setCurrentIndex(on ? 0 : -1);
    ComboBox3->setCurrentIndex(on ? 0 : -1);
}

void TVOpciones::CheckBox22Click()
{
    const bool on = CheckBox22->isChecked() || CheckBox23->isChecked() || CheckBox24->isChecked() ||
                    CheckBox25->isChecked();
    ComboBox2->setEnabled(on);
    EditComando->setEnabled(on);
}

void TVOpciones::EditComandoExit()
{
    QByteArray bytes;
    if (DecodificarComando(EditComando->text(), bytes, 255))
        EditComando->setText(CodificarComando(bytes));
}

void TVOpciones::EditSufijoExit() { EditSufijo->setText(NormalizarSufijo(EditSufijo->text())); }

void TVOpciones::CheckInformarClick()
{
    EditDias->setEnabled(CheckInformar->isChecked());
    if (CheckInformar->isChecked() && EditDias->isVisible())
        EditDias->setFocus();
}

void TVOpciones::EditDiasExit()
{
    EditDias->interpretText();
    EditDias->setValue(qBound(0, EditDias->value(), 30));
}

void TVOpciones::MemoExit(int lista)
{
    const QString aviso = AvisoListaLarga(GroupListas[lista]->title(), AnchosListas[lista],
                                          Memo[lista]->toPlainText().split(u'\n'));
    if (!aviso.isEmpty())
        MostrarAviso(aviso);
}

void TVOpciones::BtnClaveClick()
{
    TVClave clave(this);
    QString texto = ClaveEmpresa;
    const int ancho = Table1.isOpen() ? Table1.fieldByName(QStringLiteral("CLAVE")).size() : 10;
    if (!clave.ModificarClave(texto, ancho))
        return;
    ClaveEmpresa = texto;
    ClaveCambiada = true;
    MostrarEstadoClave();
}

bool TVOpciones::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusOut) {
        if (objeto == EditComando)
            EditComandoExit();
        else if (objeto == EditSufijo)
            EditSufijoExit();
        else if (objeto == EditDias)
            EditDiasExit();
        for (int i = 0; i < 4; ++i)
            if (objeto == Memo[i])
                MemoExit(i);
    }
    return TVDialogo1::eventFilter(objeto, evento);
}

// ---- Storing ----

void TVOpciones::GuardarPuesto()
{
    SugerenciasMoneda = CheckBox1->isChecked();
    SugerenciasLargo = CheckBox2->isChecked();
    SugerenciasFichero = CheckBox3->isChecked();
    IVAGrid->OcultarEditor();
    AsignarNombreImpuesto(NombreIVA, 5, IVAGrid->Cells(0, 0));
    AsignarNombreImpuesto(NombreRE, 5, IVAGrid->Cells(0, 1));
    for (int i = 0; i < 4; ++i) {
        TiposIVA[i].IVA = TextoAReal(IVAGrid->Cells(i + 1, 0));
        TiposIVA[i].RE = TextoAReal(IVAGrid->Cells(i + 1, 1));
    }
    OpcionesDM.IdiomaLetras = qMax(0, ComboIdioma->currentIndex());
    auto &pendiente = OpcionesDM.PagoPendientePorOmision;
    pendiente[tdIngresos] = !CheckBox4->isChecked();
    pendiente[tdAlbaranes] = !CheckBox5->isChecked();
    pendiente[tdPresupuestos] = !CheckBox21->isChecked();
    pendiente[tdGastos] = !CheckBox6->isChecked();
    pendiente[tdPedidos] = !CheckBox16->isChecked();
    OpcionesDM.ResaltarLineas = CheckLineas->isChecked();
    EditMargen->interpretText();
    MargenExtraInferior = EditMargen->value();
    OpcionesDM.VelocidadLector = GrupoLector->checkedId() - 1;
    OpcionesDM.DetenerseEnCampoLibre = GrupoDetenerse->checkedId() == 1;
    // The display reads its port and format from these at its next use.
    OpcionesDM.Visor.Usar = CheckBox20->isChecked();
    OpcionesDM.Visor.Puerto = ComboBox1->currentText().left(4);
    OpcionesDM.Visor.Formato = ComboBox3->currentText().left(6);
    OpcionesDM.PuertoCajon = ComboBox2->currentText().left(255);
    auto &cajon = OpcionesDM.UsarCajon;
    cajon[tdIngresos] = CheckBox22->isChecked();
    cajon[tdAlbaranes] = CheckBox23->isChecked();
    cajon[tdPresupuestos] = CheckBox24->isChecked();
    cajon[tdMostrador] = CheckBox25->isChecked();
    OpcionesDM.TiquesSeguidos = CheckBox26->isChecked();
    PreguntarCancelar = CheckPreguntar->isChecked();
}

void TVOpciones::GuardarEmpresa()
{
    if (ClaveCambiada)
        Table1.fieldByName(QStringLiteral("CLAVE")).setAsString(ClaveEmpresa);
    for (int i = 0; i < 10; ++i)
        Table1.fieldByName(QStringLiteral("EPIGRAFE%1").arg(i + 1)).setAsString(DBEdit[i]->text());
    CargarEpigrafes(Table1);
    Table1.post();
    Table1.close();
    QStringList *listas[4] = {&ListaFamilias, &ListaFormasPago, &ListaRutas, &ListaConceptos};
    for (int i = 0; i < 4; ++i)
        *listas[i] = CopiarListaSinBlancos(Memo[i]->toPlainText().split(u'\n'));
    for (int i = 0; i < 5; ++i)
        FormatosPlazos[i] = EditTextoPla[i]->text().left(26);
    for (int i = 0; i < 3; ++i)
        FormatosCabeceras[i] = EditTextoCab[i]->text().left(40);
    BorrarPlazos = CheckBorrarPla->isChecked();
    ModificarCompra = CheckModificarCompra->isChecked();
    AvisoExistencias = CheckRotura->isChecked();
    FormatosPorActividad = CheckFormatos->isChecked();
    AjustarTiques = CheckAjustaTique->isChecked();
    PermitirConcatenar = CheckWW->isChecked();
    DescuentoEnLineas = GrupoDto->checkedId() == 1;
    SufijoRecibos = NormalizarSufijo(EditSufijo->text()).left(3);
    TextoCopia = EditCopia->text().left(255);
    TextoDuplicado = EditDuplicado->text().left(255);
    ImpedirTiques3000 = Check3000->isChecked();
    EditDiasExit();
    DiasAvisoAlbaranes = CheckInformar->isChecked() ? quint8(EditDias->value()) : 0;
}

void TVOpciones::BtnAceptarClick()
{
    // 1. A switch of sizes, colours or batches is asked for and its tables held first.
    std::unique_ptr<TTablasRetenidas> tablas;
    TCambioTallas cambio;
    if (ConfigurarEmpresa) {
        cambio = PaginaTyC->Cambio();
        for (const QString &pregunta :
             {PreguntaTallasYColores(cambio), PreguntaTrazabilidad(cambio)})
            if (!pregunta.isEmpty() &&
                MensajeHTML(pregunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
                return;
        if (cambio.Cambia()) {
            try {
                tablas = std::make_unique<TTablasRetenidas>(DirDatos);
            } catch (...) {
                // In use elsewhere: its message, nothing stored, the dialog open.
                MostrarFallo();
                if (TablasCerradas() > 0)
                    ReabrirTablas();
                return;
            }
        }
    }
    // 2. The drawer's command must read.
    QByteArray comando;
    if (!DecodificarComando(EditComando->text(), comando, 255)) {
        tablas.reset();
        if (TablasCerradas() > 0)
            ReabrirTablas();
        EditComando->setFocus();
        return;
    }
    // 3. The control being edited finishes its own exit handling.
    aceptando_ = true;
    BtnAceptar->setFocus();
    // 4. This workstation.
    GuardarPuesto();
    OpcionesDM.ComandoCajon = comando;
    OpcionesDM.ComandoCajonIlegible.clear();
    // 5. The company, and the switch with its lists.
    bool cerrar = false;
    if (ConfigurarEmpresa) {
        GuardarEmpresa();
        ListaTallas = PaginaTyC->Tallas();
        ListaColores = PaginaTyC->Colores();
        if (tablas) {
            try {
                TCursorEspera espera;
                EjecutarCambioTallas(*tablas, cambio);
            } catch (...) {
                tablas.reset();
                MostrarFallo();
            }
            tablas.reset();
            if (TablasCerradas() > 0)
                ReabrirTablas();
            cerrar = true;
        }
    }
    // 6. What the options change elsewhere.
    OpcionesDM.AplicarOpciones();
    if (!EmpresaCodigo.isEmpty())
        AplicarVentanasVisibles();
    if (TVQN *principal = TVQN::VQN())
        principal->AjustarMenus();
    if (cerrar && cambio.tallas == UsarTallas && cambio.colores == UsarColores &&
        cambio.trazabilidad == UsarTrazabilidad) {
        MensajeHTML(QStringLiteral("<B><C navy>Quantoria se cerrará</C></B> ahora para que los "
                                   "cambios surtan efecto.<BR><BR>Reinicie manualmente la "
                                   "aplicación."),
                    mtInformation, {mbOK});
        if (TVQN *principal = TVQN::VQN())
            QMetaObject::invokeMethod(principal, &QWidget::close, Qt::QueuedConnection);
    }
    QDialog::done(QDialog::Accepted);
}

void TVOpciones::done(int resultado)
{
    if (resultado != QDialog::Accepted && ClaveCambiada && !aceptando_ &&
        !ConfirmarHTML(TextoSalirSinClave))
        return;
    SoltarEmpresa();
    TVDialogo1::done(resultado);
}

void TVOpciones::SoltarEmpresa()
{
    if (!Table1.isOpen())
        return;
    try {
        Table1.cancel();
    } catch (...) {
    }
    Table1.close();
}

// ---- Always-visible browse windows ----

namespace {

TFicheros *VentanaDeNumero(int numero)
{
    for (TFicheros *v : VentanasFicheroAbiertas())
        if (NumeroVentana(QuitarAcelerador(v->windowTitle()).left(3)) == numero)
            return v;
    return nullptr;
}

} // namespace

void TVOpciones::MarcarVentanasVisibles()
{
    for (QCheckBox *b : CheckVisibles) {
        TFicheros *v = VentanaDeNumero(NumeroVentana(QuitarAcelerador(b->text()).left(3)));
        b->setChecked(v && v->SiempreVisible);
    }
}

void TVOpciones::AplicarVentanasVisibles()
{
    for (QCheckBox *b : CheckVisibles) {
        const QString titulo = QuitarAcelerador(b->text());
        const int numero = NumeroVentana(titulo.left(3));
        TFicheros *v = VentanaDeNumero(numero);
        if (!b->isChecked()) {
            if (v)
                v->SiempreVisible = false;
            continue;
        }
        if (!v) {
            AbrirVentanaPorNumero(numero);
            v = VentanaDeNumero(numero);
        }
        if (v)
            v->SiempreVisible = true;
        else
            MostrarError(TextoSiempreVisible + titulo);
    }
}

// ---- Registration ----

void RegistrarOpciones()
{
    RegistrarDialogo(QStringLiteral("Opciones1"),
                     [](QWidget *propietario) -> QDialog * { return new TVOpciones(propietario); });
    // The switch holds the lines and stock tables: this process's own cursors let go first.
    FijarSoltarTablasTyC([](const QStringList &nombres) {
        DesglosadorTyC().Cerrar();
        QStringList ficheros = nombres;
        for (const QString &n : nombres)
            ficheros << n + QStringLiteral(".DBF");
        CerrarTablas(ficheros);
    });
}
