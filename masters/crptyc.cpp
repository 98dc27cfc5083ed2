/*
 * Runs a six-page wizard for the patterns of bar codes that carry an article code plus a size, a
 * colour or both. It edits its own Formatos, filled from FormatosCB() in the constructor and
 * assigned back when the last page is confirmed. BtnSiguienteClick and BtnAnteriorClick call
 * Salir, which stores the page being left, then Ir, which shows the next enabled page and lets
 * Entrar load it. Leaving the pattern page decides in habilitada_ whether the two mapping pages
 * are visited. On the test page the article fields and the bar code rewrite each other, with
 * Actualizando stopping the echo.
 */
#include "masters/crptyc.h"

#include "core/combogrid.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/muestrascolor.h"
#include "core/tallasycolores.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "masters/reglascrptyc.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Shown to the user in place of TallaGenerica, and turned back into it wherever a size is read
// from a combo here.
const QString kGenerica = QStringLiteral("(Genérica)");

// Column 0 of a mapping grid: a drop-down of the company's sizes or colours, colours drawn as
// swatch and name; column 1: the bar-code code, padded with '0' to the segment when written.
class DelegadoCorrespondencia : public QStyledItemDelegate {
public:
    // The width comes as a function because the delegate outlives any one pattern: a new pattern
    // may have a segment of another width, so it is asked at each edit.
    DelegadoCorrespondencia(bool colores, std::function<int()> ancho, QObject *parent)
            : QStyledItemDelegate(parent), colores_(colores), ancho_(std::move(ancho))
    {
    }

    // The combo is editable, so a size or colour outside the company's list can also be typed;
    // blank list entries are left out.
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &o,
                          const QModelIndex &i) const override
    {
        if (i.column() == 0) {
            auto *combo = new QComboBox(padre);
            combo->setEditable(true);
            QStringList lista;
            ListaTallasColores(QString(), !colores_, lista);
            for (const QString &e : lista)
                if (!e.trimmed().isEmpty())
                    combo->addItem(e);
            return combo;
        }
        auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(padre, o, i));
        // Typing must stop at the segment's width, since setModelData pads short codes but does
        // not cut long ones.
        if (edit)
            edit->setMaxLength(ancho_());
        return edit;
    }
    // A colour is shown as its name followed by its code, because setModelData takes the code back
    // from the last 7 characters. Of the sizes, just the generic one is shown differently from
    // what is stored.
    void setEditorData(QWidget *editor, const QModelIndex &i) const override
    {
        const QString texto = i.data().toString();
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            QString mostrado = texto;
            if (colores_ && !texto.isEmpty())
                mostrado = NombreColor(texto) + texto;
            else if (texto.trimmed() == TallaGenerica)
                mostrado = kGenerica;
            // On an editable combo this sets the text even when the list has no such entry, so a
            // stored value missing from the list still appears.
            combo->setCurrentText(mostrado);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, i);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *modelo,
                      const QModelIndex &i) const override
    {
        QString texto;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            texto = combo->currentText().trimmed();
            // Compared before the change to upper case below, which would make the mixed-case
            // label unrecognisable.
            if (texto == kGenerica)
                texto = TallaGenerica;
            // Keeps the code and drops the name before it; a text shorter than 7 characters stays
            // whole.
            if (colores_)
                texto = texto.right(7);
            texto = texto.toUpper();
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            texto = edit->text().trimmed().toUpper();
            // Pads on the left: with a segment of 3, "36" is stored as "036". An empty text stays
            // empty and does not become "000", so a code not yet given can still be told from a
            // code of zeros.
            if (!texto.isEmpty())
                texto = texto.rightJustified(ancho_(), u'0');
        }
        // A changed value makes the table emit cellChanged, and that handler recalculates the
        // page's problems.
        modelo->setData(i, texto);
    }
    // Column 0 is painted by hand because the cell holds the bare code while the user must see the
    // colour's name and swatch, or the generic size's label. The painter is saved and restored so
    // that its pen and brush do not reach the next cell.
    void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        if (i.column() != 0) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        const bool elegido = o.state & QStyle::State_Selected;
        p->save();
        p->fillRect(o.rect, o.palette.brush(elegido ? QPalette::Highlight : QPalette::Base));
        p->setPen(o.palette.color(elegido ? QPalette::HighlightedText : QPalette::Text));
        const QString texto = i.data().toString();
        if (colores_) {
            p->setBrush(o.palette.brush(elegido ? QPalette::Highlight : QPalette::Base));
            DibujarTextoColor(*p, o.rect, texto, NombreColor(texto));
        } else {
            p->drawText(o.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                        texto.trimmed() == TallaGenerica ? kGenerica : texto.trimmed());
        }
        p->restore();
    }

private:
    // True for the colour grid, false for the size grid.
    bool colores_;
    std::function<int()> ancho_;
};

QPushButton *Boton(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Inside a QDialog push buttons are auto-default, so Enter in a field could press one of them;
    // this turns that off.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The order in which pages are added gives them their index, and Salir, Entrar and habilitada_ use
// those numbers directly: 2 is the pattern, 3 the sizes, 4 the colours, 5 the test. A page
// inserted or moved here has to be carried over to them.
TVCrpTYC::TVCrpTYC(QWidget *parent) : TVDialogo0(parent)
{
    setObjectName(QStringLiteral("VCrpTYC"));
    setWindowTitle(
        QStringLiteral("Personalización de códigos de barras con tallas o colores incorporados"));
    Formatos.Asignar(FormatosCB());

    auto *vertical = new QVBoxLayout(Panel1);
    Titulo = new QLabel(Panel1);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    vertical->addWidget(Titulo);
    PageControl1 = new QStackedWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    vertical->addWidget(PageControl1, 1);
    auto *botones = new QHBoxLayout;
    BtnAnterior = Boton("BtnAnterior", QStringLiteral("<<< &Anterior"), Panel1);
    BtnSiguiente = Boton("BtnSiguiente", QStringLiteral("&Siguiente >>>"), Panel1);
    BtnCancelar = Boton("BtnCancelar", QStringLiteral("Cancelar"), Panel1);
    botones->addStretch(1);
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    botones->addWidget(BtnCancelar);
    vertical->addLayout(botones);
    BtnAnterior->setEnabled(false);
    connect(BtnAnterior, &QPushButton::clicked, this, &TVCrpTYC::BtnAnteriorClick);
    connect(BtnSiguiente, &QPushButton::clicked, this, &TVCrpTYC::BtnSiguienteClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // 0: introduction.
    auto *intro = new QWidget(PageControl1);
    intro->setObjectName(QStringLiteral("TabIntroduccion"));
    auto *vi = new QVBoxLayout(intro);
    QString partes;
    if (UsarTallas && UsarColores)
        partes = QStringLiteral(", su <B>talla</B> y su <B>color</B>");
    else
        partes = QStringLiteral(" y ") + (UsarTallas ? QStringLiteral("su <B>talla</B>")
                                                     : QStringLiteral("su <B>color</B>"));
    TextoIntroduccion = new QLabel(
        QStringLiteral("<B>Introducción</B><BR><BR>Los códigos de barras pueden llevar, además "
                       "del <B>código del artículo</B>%1, de modo que al leerlos se rellenen "
                       "todos a la vez.<BR><BR>El primer patrón (el estándar) es el que se usa "
                       "para imprimir los códigos de la empresa; no se puede borrar ni mover. Al "
                       "leer un código se prueban los patrones en el orden en que aparecen.<BR>"
                       "Se aconseja usar sólo dígitos (0-9): las letras reducen la fiabilidad. "
                       "Todos los códigos de un patrón tienen la misma longitud, y también cada "
                       "una de sus partes: las partes más cortas se completan con ceros a la "
                       "izquierda (la talla 36 y la 036 son la misma). Un código no debería "
                       "empezar por cero, porque algunos lectores eliminan los ceros iniciales. "
                       "Con 12 caracteres como máximo pueden imprimirse como EAN-13.")
            .arg(partes),
        intro);
    TextoIntroduccion->setWordWrap(true);
    vi->addWidget(TextoIntroduccion);
    vi->addStretch(1);
    PageControl1->addWidget(intro);

    // 1: the list of patterns.
    auto *formatos = new QWidget(PageControl1);
    formatos->setObjectName(QStringLiteral("TabFormatos"));
    auto *hf = new QHBoxLayout(formatos);
    // Row i stands for pattern i of Formatos, so adding, moving and deleting have to be done in
    // both.
    GridNombres = new QTableWidget(0, 1, formatos);
    GridNombres->setObjectName(QStringLiteral("GridNombres"));
    GridNombres->horizontalHeader()->hide();
    GridNombres->verticalHeader()->hide();
    GridNombres->horizontalHeader()->setStretchLastSection(true);
    GridNombres->setSelectionMode(QAbstractItemView::SingleSelection);
    GridNombres->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    hf->addWidget(GridNombres, 1);
    auto *vf = new QVBoxLayout;
    BtnNuevo = Boton("BtnNuevo", QStringLiteral("N&uevo"), formatos);
    BtnSubir = Boton("BtnSubir", QStringLiteral("Sub&ir"), formatos);
    BtnBajar = Boton("BtnBajar", QStringLiteral("&Bajar"), formatos);
    BtnBorrar = Boton("BtnBorrar", QStringLiteral("B&orrar"), formatos);
    for (QPushButton *b : {BtnNuevo, BtnSubir, BtnBajar, BtnBorrar})
        vf->addWidget(b);
    vf->addStretch(1);
    hf->addLayout(vf);
    PageControl1->addWidget(formatos);
    connect(BtnNuevo, &QPushButton::clicked, this, &TVCrpTYC::BtnNuevoClick);
    connect(BtnSubir, &QPushButton::clicked, this, &TVCrpTYC::BtnSubirClick);
    connect(BtnBajar, &QPushButton::clicked, this, &TVCrpTYC::BtnBajarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TVCrpTYC::BtnBorrarClick);
    connect(GridNombres, &QTableWidget::currentCellChanged, this, [this] { SeleccionNombres(); });
    connect(GridNombres, &QTableWidget::cellChanged, this, [this](int fila, int) {
        QTableWidgetItem *item = GridNombres->item(fila, 0);
        // Row 0 holds the standard pattern, whose name is not taken from the grid.
        if (!item || fila <= 0)
            return;
        QString nombre = item->text().trimmed();
        if (nombre.isEmpty())
            nombre = QStringLiteral("Nuevo patrón");
        Formatos.FijarNombre(fila, nombre);
        // Setting the tidied name emits cellChanged again. The second pass finds the text equal to
        // the name and ends there: "  Tienda " becomes "Tienda" in two passes.
        if (item->text() != nombre)
            item->setText(nombre);
    });

    // 2: the pattern text.
    auto *patron = new QWidget(PageControl1);
    patron->setObjectName(QStringLiteral("TabPatron"));
    auto *vp = new QVBoxLayout(patron);
    auto *ayudaPatron = new QLabel(
        QStringLiteral("Escriba la plantilla del código de barras con estas letras:<BR><BR>"
                       "<B>A</B> para el código del artículo.") +
            (UsarTallas ? QStringLiteral("<BR><B>T</B> para las tallas.") : QString()) +
            (UsarColores ? QStringLiteral("<BR><B>C</B> para los colores.") : QString()) +
            QStringLiteral("<BR><B>X</B> para caracteres sin importancia (al leer se ignoran y "
                           "al escribir se completan con ceros).<BR><BR>Un código válido tiene "
                           "al menos dos segmentos, uno de ellos de <B>A</B>."),
        patron);
    ayudaPatron->setWordWrap(true);
    vp->addWidget(ayudaPatron);
    EditPatron = new QLineEdit(patron);
    EditPatron->setObjectName(QStringLiteral("EditPatron"));
    EditPatron->setMaxLength(14);
    // The filter sees each key before the field does, so a letter that does not fit the pattern
    // can be refused.
    EditPatron->installEventFilter(this);
    vp->addWidget(EditPatron);
    vp->addStretch(1);
    PageControl1->addWidget(patron);
    connect(EditPatron, &QLineEdit::textChanged, this, &TVCrpTYC::EditPatronChange);

    // 3 and 4: the mappings.
    const auto pagina = [this](const char *nombre, bool colores, QTableWidget *&grid,
                               QPushButton *&ins, QPushButton *&supr, const char *nIns,
                               const char *nSupr) {
        // Both mapping pages are built by this code; grid, ins and supr are references to the
        // members, set here before any signal uses them.
        auto *w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(nombre));
        auto *h = new QHBoxLayout(w);
        grid = new QTableWidget(0, 3, w);
        grid->setObjectName(colores ? QStringLiteral("GridColores") : QStringLiteral("GridTallas"));
        grid->setHorizontalHeaderLabels(
            {colores ? QStringLiteral("Color real") : QStringLiteral("Talla real"),
             colores ? QStringLiteral("Color en CB") : QStringLiteral("Talla en CB"),
             QStringLiteral("Incidencias")});
        grid->setColumnWidth(0, colores ? 140 : 84);
        grid->setColumnWidth(1, 84);
        grid->setColumnWidth(2, 176);
        grid->verticalHeader()->hide();
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // setItemDelegate does not take ownership, so the grid is given as parent and deletes the
        // delegate with itself.
        grid->setItemDelegate(new DelegadoCorrespondencia(
            colores,
            [this, colores] { return colores ? Formatos.AnchoColor() : Formatos.AnchoTalla(); },
            grid));
        grid->installEventFilter(this);
        h->addWidget(grid, 1);
        auto *v = new QVBoxLayout;
        ins = Boton(nIns, QStringLiteral("Insertar"), w);
        supr = Boton(nSupr, QStringLiteral("Eliminar"), w);
        v->addWidget(ins);
        v->addWidget(supr);
        v->addStretch(1);
        h->addLayout(v);
        PageControl1->addWidget(w);
        connect(ins, &QPushButton::clicked, this, &TVCrpTYC::BtnInsTyCClick);
        connect(supr, &QPushButton::clicked, this, &TVCrpTYC::BtnSuprTyCClick);
        connect(grid, &QTableWidget::cellChanged, this, [this, grid](int, int columna) {
            // Column 2 is written by Incidencias itself; a change there has nothing new to check.
            if (columna < 2)
                Incidencias(grid);
        });
    };
    // This call must come before the one for colours: the first page added gets index 3 and the
    // second index 4.
    pagina("TabTallas", false, GridTallas, BtnInsTalla, BtnSuprTalla, "BtnInsTalla",
           "BtnSuprTalla");
    pagina("TabColores", true, GridColores, BtnInsColor, BtnSuprColor, "BtnInsColor",
           "BtnSuprColor");

    // 5: the test.
    auto *prueba = new QWidget(PageControl1);
    prueba->setObjectName(QStringLiteral("TabSheet1"));
    auto *vt = new QVBoxLayout(prueba);
    auto *fila = new QHBoxLayout;
    EditCodigo = new QLineEdit(prueba);
    EditCodigo->setObjectName(QStringLiteral("EditCodigo"));
    EditCodigo->setMaxLength(14);
    EditCodigo->installEventFilter(this);
    ComboTalla = new QComboBox(prueba);
    ComboTalla->setObjectName(QStringLiteral("ComboTalla"));
    RBase1 = new TRBase(prueba);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setArchivo(arArticulos);
    RBase1->setDevuelve(QStringLiteral("CODIGO"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(EditCodigo);
    ComboColor = new TComboColor(prueba);
    ComboColor->setObjectName(QStringLiteral("ComboColor"));
    auto *etTalla = new QLabel(QStringLiteral("Talla:"), prueba);
    auto *etColor = new QLabel(QStringLiteral("Color:"), prueba);
    fila->addWidget(new QLabel(QStringLiteral("Artículo:"), prueba));
    fila->addWidget(EditCodigo);
    fila->addWidget(RBase1);
    fila->addWidget(etTalla);
    fila->addWidget(ComboTalla);
    fila->addWidget(etColor);
    fila->addWidget(ComboColor);
    vt->addLayout(fila);
    auto *filaCB = new QHBoxLayout;
    filaCB->addWidget(new QLabel(QStringLiteral("Código de barras:"), prueba));
    EditCB = new QLineEdit(prueba);
    EditCB->setObjectName(QStringLiteral("EditCB"));
    filaCB->addWidget(EditCB);
    filaCB->addStretch(1);
    vt->addLayout(filaCB);
    vt->addStretch(1);
    PageControl1->addWidget(prueba);
    etTalla->setVisible(UsarTallas);
    ComboTalla->setVisible(UsarTallas);
    etColor->setVisible(UsarColores);
    ComboColor->setVisible(UsarColores);
    // The three article fields lead to EditCodigoChange and the bar code to EditCBChange. Each
    // handler writes the other side's widgets, so both test Actualizando first and raise it while
    // writing.
    connect(EditCodigo, &QLineEdit::textChanged, this, &TVCrpTYC::EditCodigoChange);
    connect(ComboTalla, &QComboBox::currentIndexChanged, this, &TVCrpTYC::EditCodigoChange);
    connect(ComboColor, &QComboBox::currentIndexChanged, this, &TVCrpTYC::EditCodigoChange);
    connect(EditCB, &QLineEdit::textChanged, this, &TVCrpTYC::EditCBChange);
    connect(RBase1, &TRBase::OnSelecciona, this, &TVCrpTYC::RBase1Selecciona);

    for (int i = 0; i < Formatos.Cuenta(); ++i) {
        GridNombres->insertRow(i);
        GridNombres->setItem(i, 0, new QTableWidgetItem(Formatos.NombreDe(i)));
    }
    if (Formatos.Cuenta() > 0)
        GridNombres->setCurrentCell(0, 0);
    // With no patterns there is no current cell and no currentCellChanged, so the buttons get
    // their state from this call.
    SeleccionNombres();
    resize(560, 380);
    // Comes last because Entrar compares the page with the number of pages to recognise the final
    // one.
    Entrar(0);
}

// ---- Navigation ----

void TVCrpTYC::CerrarEditor(QTableWidget *grid)
{
    // For the current cell, indexWidget gives the editor that is open on it, or null when there is
    // none. commitData and closeEditor are protected slots of the view, hence the calls by name.
    if (QWidget *editor = grid->indexWidget(grid->currentIndex())) {
        // The commit goes first: it stores the typed text through the delegate, whereas closing
        // alone would discard it. The direct connection makes the value present in the grid on
        // return.
        QMetaObject::invokeMethod(grid, "commitData", Qt::DirectConnection,
                                  Q_ARG(QWidget *, editor));
        QMetaObject::invokeMethod(
            grid, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
            Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

// Also reached by Ctrl+Tab, which does not pass through the button, so the method moves the focus
// and tests the enabled state itself.
void TVCrpTYC::BtnSiguienteClick()
{
    BtnSiguiente->setFocus();
    // Committing a mapping cell can run Incidencias and disable the button, so the editors are
    // closed before the test that follows.
    for (QTableWidget *g : {GridNombres, GridTallas, GridColores})
        CerrarEditor(g);
    if (!BtnSiguiente->isEnabled())
        return;
    const int actual = PageControl1->currentIndex();
    // Choosing the pattern is done here and not in Salir, so it happens on going forward but not
    // on going back. With no current row the first pattern is taken. The text is read after
    // QuitarSegmentos, so the pattern page starts from the trimmed pattern.
    if (actual == 1) {
        const int fila = GridNombres->currentRow();
        Formatos.Seleccionar(fila < 0 ? 0 : fila);
        Formatos.QuitarSegmentos(UsarTallas, UsarColores);
        EditPatron->setText(Formatos.PatronActual());
    }
    // Confirming the last page is the point where the shared patterns are replaced; Cancelar
    // rejects the dialog without reaching it.
    if (actual == PageControl1->count() - 1) {
        FormatosCB().Asignar(Formatos);
        accept();
        return;
    }
    if (!Salir(actual))
        return;
    int siguiente = actual + 1;
    // Skips the disabled mapping pages. From page 2, a pattern with colours but no sizes goes to
    // 4, and one with neither goes to 5. The loop stops at the last page without consulting
    // habilitada_ for it.
    while (siguiente < PageControl1->count() - 1 && !habilitada_[siguiente])
        ++siguiente;
    Ir(siguiente);
}

void TVCrpTYC::BtnAnteriorClick()
{
    BtnAnterior->setFocus();
    for (QTableWidget *g : {GridNombres, GridTallas, GridColores})
        CerrarEditor(g);
    if (!BtnAnterior->isEnabled())
        return;
    const int actual = PageControl1->currentIndex();
    // Going back stores the page too, so mapping changes are not lost by returning to an earlier
    // page.
    if (!Salir(actual))
        return;
    // Enabled before the change of page because Entrar may have to disable it again for the page
    // it loads.
    BtnSiguiente->setEnabled(true);
    int anterior = actual - 1;
    // The introduction ends the search whatever habilitada_ holds for it.
    while (anterior > 0 && !habilitada_[anterior])
        --anterior;
    Ir(anterior);
}

// Does not store the page being left: the callers must have had true from Salir first.
void TVCrpTYC::Ir(int pagina)
{
    PageControl1->setCurrentIndex(pagina);
    Entrar(pagina);
}

// Moves what the user entered on the page into Formatos. False means that the user declined the
// pattern change and the wizard must stay where it is; pages with nothing to store return true.
bool TVCrpTYC::Salir(int pagina)
{
    switch (pagina) {
    case 2: {
        const QString nuevo = EditPatron->text();
        if (nuevo != Formatos.PatronActual()) {
            // An empty question means there is nothing to confirm. If the user declines, the field
            // gets the current pattern back and Formatos is not changed.
            const QString pregunta = PreguntaEstrechar(Formatos, nuevo, UsarTallas, UsarColores);
            if (!pregunta.isEmpty() && !ConfirmarHTML(pregunta)) {
                EditPatron->setText(Formatos.PatronActual());
                return false;
            }
            Formatos.FijarPatron(nuevo);
        }
        // Read after the new pattern is in place. A width of 0 means the pattern has no such
        // segment, so its mapping page is passed over.
        habilitada_[3] = Formatos.AnchoTalla() > 0;
        habilitada_[4] = Formatos.AnchoColor() > 0;
        return true;
    }
    case 3:
        Formatos.LeerTallas(FilasDe(GridTallas));
        return true;
    case 4:
        Formatos.LeerColores(FilasDe(GridColores));
        return true;
    default:
        return true;
    }
}

void TVCrpTYC::Entrar(int pagina)
{
    // Indexed by page number, so it needs one title for each page added in the constructor, in the
    // same order.
    static const char *titulos[] = {"Introducción",
                                    "Patrones disponibles",
                                    "Plantilla del código de barras a generar",
                                    "Correspondencia entre tallas",
                                    "Correspondencia entre colores",
                                    "Prueba de funcionamiento"};
    // Set before the page is loaded, because on the mapping pages Incidencias may disable the
    // button again.
    BtnAnterior->setEnabled(pagina >= 1);
    const bool ultima = pagina == PageControl1->count() - 1;
    BtnSiguiente->setText(ultima ? QStringLiteral("&Guardar") : QStringLiteral("&Siguiente >>>"));
    const QString titulo = QString::fromUtf8(titulos[pagina]);
    // From page 2 on a pattern has been chosen, and its name goes before the page title.
    Titulo->setText(
        pagina >= 2 ? Formatos.NombreDe(Formatos.Actual) + QStringLiteral(" - ") + titulo : titulo);
    switch (pagina) {
    case 1:
        BtnSiguiente->setEnabled(true);
        break;
    case 2:
        // The text may not have changed since the last visit, so no signal would come to set the
        // Next button.
        EditPatronChange();
        break;
    case 3:
        MostrarCorrespondencia(GridTallas, Formatos.MostrarTallas());
        break;
    case 4:
        MostrarCorrespondencia(GridColores, Formatos.MostrarColores());
        break;
    case 5: {
        const int largo = int(Formatos.PatronActual().size());
        // Room for the pattern's length in the wide letter M, plus a fixed margin.
        EditCB->setFixedWidth(fontMetrics().horizontalAdvance(u'M') * largo + 2 + 12);
        // Changing the mask and clearing the field alter its text; without the flag EditCBChange
        // would wipe the article, size and colour kept from an earlier visit.
        Actualizando = true;
        // In a Qt mask ">" turns what follows into upper case and "x" is an optional non-blank
        // character. A pattern of 12 gives ">" and twelve "x", so the field takes at most 12
        // characters.
        EditCB->setInputMask(QStringLiteral(">") + QString(largo, u'x'));
        EditCB->clear();
        Actualizando = false;
        // Called with the flag down, or it would return at once; it composes the code again under
        // the pattern as it now stands.
        EditCodigoChange();
        break;
    }
    default:
        break;
    }
}

void TVCrpTYC::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Tab && (evento->modifiers() & Qt::ControlModifier)) {
        BtnSiguienteClick();
        return;
    }
    // Qt reports Shift+Tab as Key_Backtab, so this is Ctrl+Shift+Tab.
    if (evento->key() == Qt::Key_Backtab && (evento->modifiers() & Qt::ControlModifier)) {
        BtnAnteriorClick();
        return;
    }
    TVDialogo0::keyPressEvent(evento);
}

// ---- Patterns page ----

void TVCrpTYC::SeleccionNombres()
{
    const int r = GridNombres->currentRow();
    const int filas = GridNombres->rowCount();
    // Row 0 is fixed, so row 1 cannot go up either, as it would take its place. With three rows,
    // row 1 can only go down and row 2 can only go up.
    BtnSubir->setEnabled(r > 1);
    BtnBajar->setEnabled(r > 0 && r < filas - 1);
    BtnBorrar->setEnabled(r > 0);
    for (int i = 0; i < filas; ++i)
        if (QTableWidgetItem *item = GridNombres->item(i, 0)) {
            Qt::ItemFlags f = item->flags();
            item->setFlags(i > 0 ? f | Qt::ItemIsEditable : f & ~Qt::ItemIsEditable);
        }
}

void TVCrpTYC::BtnNuevoClick()
{
    const QString nombre = QStringLiteral("Nuevo patrón");
    // The pattern must exist before its row does: filling the new cell emits cellChanged, which
    // sets the name of that pattern in Formatos.
    Formatos.Agregar(nombre);
    const int fila = GridNombres->rowCount();
    GridNombres->insertRow(fila);
    GridNombres->setItem(fila, 0, new QTableWidgetItem(nombre));
    GridNombres->setCurrentCell(fila, 0);
    SeleccionNombres();
    GridNombres->editItem(GridNombres->item(fila, 0));
}

void TVCrpTYC::BtnSubirClick()
{
    const int r = GridNombres->currentRow();
    if (r <= 1)
        return;
    // Formatos moves first and both rows are then read back from it. Each changed text returns
    // through cellChanged as the name the pattern already has.
    Formatos.Subir(r);
    GridNombres->item(r - 1, 0)->setText(Formatos.NombreDe(r - 1));
    GridNombres->item(r, 0)->setText(Formatos.NombreDe(r));
    // The selection follows the moved pattern, so pressing again keeps moving the same one, and
    // the buttons are updated for its new row.
    GridNombres->setCurrentCell(r - 1, 0);
}

void TVCrpTYC::BtnBajarClick()
{
    const int r = GridNombres->currentRow();
    // Neither the standard pattern nor the last row can go down; the first test also covers -1,
    // when nothing is current.
    if (r <= 0 || r >= GridNombres->rowCount() - 1)
        return;
    Formatos.Bajar(r);
    GridNombres->item(r + 1, 0)->setText(Formatos.NombreDe(r + 1));
    GridNombres->item(r, 0)->setText(Formatos.NombreDe(r));
    GridNombres->setCurrentCell(r + 1, 0);
}

void TVCrpTYC::BtnBorrarClick()
{
    const int r = GridNombres->currentRow();
    // Leaves the standard pattern alone, and does nothing when no row is current.
    if (r <= 0)
        return;
    Formatos.Borrar(r);
    GridNombres->removeRow(r);
    SeleccionNombres();
}

// ---- Pattern page ----

void TVCrpTYC::EditPatronChange() { BtnSiguiente->setEnabled(PatronCompleto(EditPatron->text())); }

bool TVCrpTYC::eventFilter(QObject *objeto, QEvent *evento)
{
    // Leaving the article field refreshes the size and colour lists; the event then goes on to its
    // normal handling.
    if (evento->type() == QEvent::FocusOut && objeto == EditCodigo)
        EditCodigoExit();
    if (evento->type() != QEvent::KeyPress)
        return TVDialogo0::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    if (objeto == EditPatron) {
        const QString texto = tecla->text();
        // Just single printable characters are checked. Backspace, Enter and Ctrl combinations
        // return false, which leaves them to the field.
        if (texto.size() != 1 || texto[0] < u' ' || texto[0] == QChar(0x7f) ||
            (tecla->modifiers() & Qt::ControlModifier))
            return false; // editing and control keys pass
        const QChar letra = texto[0].toUpper();
        QString actual = EditPatron->text();
        int cursor = EditPatron->cursorPosition();
        // insert() will replace the selection, so the letter is judged against the text without
        // it. With "TT" selected in "AAATT", a typed C is checked at position 3 of "AAA".
        if (EditPatron->hasSelectedText()) {
            cursor = EditPatron->selectionStart();
            actual.remove(cursor, EditPatron->selectedText().size());
        }
        if (!LetraPatronAdmitida(actual, cursor, letra, UsarTallas, UsarColores)) {
            QApplication::beep();
            return true;
        }
        // The capital is inserted here and the key consumed; otherwise the field would add the
        // typed letter as well.
        EditPatron->insert(QString(letra));
        return true;
    }
    if (objeto == EditCodigo) {
        const QString texto = tecla->text();
        // Lower-case letters are replaced by capitals as they are typed; everything else follows
        // the field's normal course.
        if (texto.size() == 1 && texto[0].isLower() &&
            !(tecla->modifiers() & Qt::ControlModifier)) {
            EditCodigo->insert(texto.toUpper());
            return true;
        }
        return false;
    }
    auto *grid = qobject_cast<QTableWidget *>(objeto);
    if (grid == GridTallas || grid == GridColores) {
        const bool control = tecla->modifiers() & Qt::ControlModifier;
        // The keys go through the button's click() because the slots find their grid with
        // sender(), and because a disabled button ignores it.
        if (tecla->key() == Qt::Key_Insert) {
            (grid == GridTallas ? BtnInsTalla : BtnInsColor)->click();
            return true;
        }
        if (tecla->key() == Qt::Key_Backspace && control) {
            (grid == GridTallas ? BtnSuprTalla : BtnSuprColor)->click();
            return true;
        }
        // Consumed so that the table's default edit key does not open an editor.
        if (tecla->key() == Qt::Key_F2)
            return true;
        // Down on the last row, with no cell being edited, appends a row. It also works on an
        // empty grid, where the current row and the row count minus one are both -1.
        if (tecla->key() == Qt::Key_Down && grid->currentRow() == grid->rowCount() - 1 &&
            !grid->indexWidget(grid->currentIndex())) {
            const int fila = grid->rowCount();
            grid->insertRow(fila);
            grid->setCurrentCell(fila, 0);
            // Must come before editItem: a new row has no items, and Incidencias creates them.
            Incidencias(grid);
            grid->editItem(grid->item(fila, 0));
            return true;
        }
    }
    return TVDialogo0::eventFilter(objeto, evento);
}

// ---- Mapping pages ----

void TVCrpTYC::MostrarCorrespondencia(QTableWidget *grid, const TCorrespondencia &filas)
{
    // Keeps the handler from checking half-loaded rows; the problems are worked out once, after
    // the last row. That call is made for an empty mapping too, since it sets the navigation
    // buttons.
    const QSignalBlocker bloqueo(grid);
    grid->setRowCount(0);
    for (const auto &f : filas) {
        const int r = grid->rowCount();
        grid->insertRow(r);
        grid->setItem(r, 0, new QTableWidgetItem(f.first));
        grid->setItem(r, 1, new QTableWidgetItem(f.second));
    }
    Incidencias(grid);
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 0);
}

// Returns the rows in grid order, incomplete ones included. A cell without an item, as in a row
// just inserted, counts as empty.
TCorrespondencia TVCrpTYC::FilasDe(const QTableWidget *grid) const
{
    TCorrespondencia filas;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const auto texto = [grid, r](int c) {
            const QTableWidgetItem *i = grid->item(r, c);
            return i ? i->text() : QString();
        };
        filas.append({texto(0), texto(1)});
    }
    return filas;
}

// Checks the whole mapping again after any change, writes the problem texts in column 2 and sets
// the navigation buttons. It also guarantees an item in every cell, which the callers that open an
// editor depend on.
void TVCrpTYC::Incidencias(QTableWidget *grid)
{
    const bool tallas = grid == GridTallas;
    bool bloqueo = false;
    const QStringList textos = IncidenciasCorrespondencia(
        FilasDe(grid), tallas, tallas ? Formatos.AnchoTalla() : Formatos.AnchoColor(),
        int(Formatos.PatronActual().size()), bloqueo);
    // Filling cells emits cellChanged, and for columns 0 and 1 that would call this method again
    // from within itself.
    const QSignalBlocker bloqueoSenales(grid);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < 2; ++c)
            if (!grid->item(r, c))
                grid->setItem(r, c, new QTableWidgetItem);
        // value() gives an empty text for a row without an entry in the list. The cell is enabled
        // but neither selectable nor editable.
        auto *item = new QTableWidgetItem(textos.value(r));
        item->setFlags(Qt::ItemIsEnabled);
        item->setForeground(QColor(0x80, 0, 0));
        grid->setItem(r, 2, item);
    }
    // A blocking problem holds the user on the page in both directions until it is corrected;
    // Cancelar is not affected.
    BtnSiguiente->setEnabled(!bloqueo);
    BtnAnterior->setEnabled(!bloqueo);
}

void TVCrpTYC::BtnInsTyCClick()
{
    // One slot serves both pages, so the button that sent the signal decides the grid. Called
    // directly, without a sender, it would take the sizes.
    QTableWidget *grid = sender() == BtnInsColor ? GridColores : GridTallas;
    // The open editor belongs to the current row, so its text is stored before the insertion
    // shifts the rows.
    CerrarEditor(grid);
    // The new row goes above the current one. An empty grid has current row -1, which becomes 0.
    const int fila = std::max(0, grid->currentRow());
    grid->insertRow(fila);
    grid->setCurrentCell(fila, 0);
    Incidencias(grid);
    grid->editItem(grid->item(fila, 0));
}

void TVCrpTYC::BtnSuprTyCClick()
{
    QTableWidget *grid = sender() == BtnSuprColor ? GridColores : GridTallas;
    CerrarEditor(grid);
    // Deleting the sole row leaves one empty row in its place, so the grid keeps a line to type
    // in. Signals are held back until Incidencias has filled it.
    if (grid->rowCount() <= 1) {
        const QSignalBlocker b(grid);
        grid->setRowCount(0);
        grid->insertRow(0);
    } else if (grid->currentRow() >= 0) {
        grid->removeRow(grid->currentRow());
    }
    // The remaining rows are judged again, since the problems and the button state may depend on
    // the row removed.
    Incidencias(grid);
}

// ---- Test page ----

void TVCrpTYC::LlenarCombos(const QString &articulo, bool reiniciar)
{
    // The combos change silently, so the bar code is not recomposed halfway through; callers that
    // need it up to date do that themselves.
    const QSignalBlocker bt(ComboTalla), bc(ComboColor);
    const auto llenar = [reiniciar](QComboBox *combo, const QStringList &items) {
        QStringList antes;
        for (int i = 0; i < combo->count(); ++i)
            antes << combo->itemText(i);
        // With the same entries and no reset asked for, the combo is left alone and keeps the
        // user's choice.
        if (antes == items && !reiniciar)
            return;
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(items.isEmpty() ? -1 : 0);
    };
    // A failure is shown to the user and goes no further; a combo not yet reached keeps its
    // previous entries.
    try {
        QStringList lista;
        if (UsarTallas) {
            ListaTallasColores(articulo, true, lista);
            llenar(ComboTalla, lista);
        }
        if (UsarColores) {
            ListaTallasColores(articulo, false, lista);
            llenar(ComboColor, lista);
        }
    } catch (...) {
        MostrarFallo();
    }
}

// No reset is asked for, so passing through the field without changing the article keeps the
// chosen size and colour.
void TVCrpTYC::EditCodigoExit() { LlenarCombos(EditCodigo->text().trimmed(), false); }

// An article chosen through the lookup: its sizes and colours, both combos on their first entry,
// and the focus to the first combo in use.
void TVCrpTYC::RBase1Selecciona()
{
    LlenarCombos(EditCodigo->text().trimmed(), true);
    EditCodigoChange(); // the combos were reset quietly: the code follows them
    if (UsarTallas)
        ComboTalla->setFocus();
    else if (UsarColores)
        ComboColor->setFocus();
}

void TVCrpTYC::EditCodigoChange()
{
    if (Actualizando)
        return;
    const QString articulo = EditCodigo->text().trimmed();
    QString talla = ComboTalla->currentText();
    if (talla == kGenerica)
        talla = TallaGenerica;
    // As in the grids, the last 7 characters of the entry are the colour code.
    const QString color = ComboColor->currentText().right(7);
    QString codigo;
    // A code is composed once there is an article and a value for each feature in use; until then
    // the bar code field is emptied. With sizes not in use, an empty size does not hold it back.
    if (!articulo.isEmpty() && !(UsarTallas && talla.trimmed().isEmpty()) &&
        !(UsarColores && color.trimmed().isEmpty())) {
        bool a = false, t = UsarTallas, c = UsarColores;
        Formatos.Componer(articulo, talla, color, a, t, c, codigo);
    }
    Actualizando = true;
    EditCB->setText(codigo);
    Actualizando = false;
}

void TVCrpTYC::EditCBChange()
{
    if (Actualizando)
        return;
    const QString codigo = EditCB->text();
    QString articulo, talla, color;
    try {
        // A code is split when it has the full length of the pattern and no blanks. Otherwise the
        // three parts stay empty and the fields below are cleared, so with a pattern of 12 they
        // fill on the twelfth character.
        if (codigo.size() == Formatos.PatronActual().size() && !codigo.contains(u' '))
            Formatos.Descomponer(codigo, articulo, talla, color);
    } catch (...) {
        MostrarFallo();
    }
    // Without the flag, setting the article would run EditCodigoChange and overwrite the code
    // while the user is typing it.
    Actualizando = true;
    EditCodigo->setText(articulo);
    // The lists of the decoded article have to be loaded before its size and colour can be looked
    // up in them.
    LlenarCombos(articulo, true);
    // Without a size, or with one the article does not have, the result is -1 and the combo shows
    // no selection.
    ComboTalla->setCurrentIndex(
        talla.isEmpty() ? -1 : ComboTalla->findText(talla == TallaGenerica ? kGenerica : talla));
    // Colours are matched by the code at the end of each entry, not by the whole text; -1 stays
    // when none matches.
    int indiceColor = -1;
    for (int i = 0; !color.isEmpty() && i < ComboColor->count(); ++i)
        if (ComboColor->itemText(i).right(7) == color) {
            indiceColor = i;
            break;
        }
    ComboColor->setCurrentIndex(indiceColor);
    Actualizando = false;
}

// Registers under this name a function that builds a new dialog on each call, with the given
// widget as its parent.
void RegistrarPersonalizarCB()
{
    RegistrarDialogo(QStringLiteral("CrpTYC1"),
                     [](QWidget *propietario) { return new TVCrpTYC(propietario); });
}
