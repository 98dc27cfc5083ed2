/*
 * Builds the pages' widgets and the frame that the wizards derive from. A wizard calls Montar,
 * whose callback fills Notebook1 before the buttons exist; DatosAdicionales and GrupoNombres make
 * two ready groups for those pages. The names live both in a combo and in the grid, where row 0 is
 * the declarant, so combo entry k stands at grid row k + 1. NombreAnadido and NombreQuitado keep
 * the two in step, and FilaNombreAQuitar supplies the row that NombreQuitado expects. Shortcut
 * keys work by clicking the matching buttons, so a key and a mouse click run the same handler.
 */
#include "taxforms/common/paginasanual.h"

#include "taxforms/common/dlleditnum.h"

#include "core/fechas.h"
#include "core/mensajes.h"
#include "platform/text/inifile.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace {

// The names grid's editor: the declarant's row takes company names, the others persons' names.
class DelegadoNombresAnual : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base delegate makes the editor, and this adds a validator chosen by row. The validator
    // is a child of the editor, so it is destroyed with it each time a cell closes.
    QWidget *createEditor(QWidget *padre, const QStyleOptionViewItem &opcion,
                          const QModelIndex &indice) const override
    {
        auto *e =
            qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(padre, opcion, indice));
        if (e)
            e->setValidator(new TFiltroTeclas(
                indice.row() == 0 ? TFiltroTeclas::ftEntidad : TFiltroTeclas::ftPersona, 0, e));
        return e;
    }
};

} // namespace

QLabel *TituloAnual(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    // A label normally lets its parent's background show through; without this neither the grey
    // here nor the red of RojoAnual would be painted.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    // Measured after the larger bold font is set, so the 6 extra pixels are added to the final
    // text height.
    l->setMinimumHeight(l->sizeHint().height() + 6);
    return l;
}

// Changes the background role alone, so the white text stays. It needs a label that fills its own
// background, as those of TituloAnual do.
void RojoAnual(QLabel *l, bool rojo)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, rojo ? QColor(0xC0, 0, 0) : QColor(0x80, 0x80, 0x80));
    l->setPalette(p);
}

// The length is handed to the filter, not set on the box here; the box owns the filter.
QLineEdit *EditAnual(QWidget *padre, const char *nombre, int longitud, TFiltroTeclas::TTipo tipo)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setValidator(new TFiltroTeclas(tipo, longitud, e));
    return e;
}

TDLLNum *ImporteAnual(QWidget *padre, const char *nombre)
{
    auto *e = new TDLLNum(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMoneda(moEuros);
    e->setNegativo(false);
    return e;
}

QComboBox *ComboAnual(QWidget *padre, const char *nombre, const QStringList &elementos)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->addItems(elementos);
    c->setMaxVisibleItems(20);
    return c;
}

// QLabel reads "&" as an accelerator only when it has a buddy, so a null companion gives a label
// without a shortcut.
QLabel *EtiquetaAnual(const QString &texto, QWidget *companero, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    if (companero)
        l->setBuddy(companero);
    return l;
}

QLabel *NotaAnual(const QString &texto, QWidget *padre)
{
    auto *l = new QLabel(texto, padre);
    l->setWordWrap(true);
    return l;
}

// Starts with one column and no rows; the rows come with the names. The delegate is given the grid
// as parent because setItemDelegate does not take ownership.
TRejillaNombres::TRejillaNombres(QWidget *padre) : QTableWidget(0, 1, padre)
{
    setObjectName(QStringLiteral("StringGrid1"));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new DelegadoNombresAnual(this));
}

void TRejillaNombres::CerrarEditor()
{
    if (!Editando())
        return;
    // For a cell being edited, indexWidget returns its editor. The commit must come before the
    // close, or the typed text would be lost.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QString TRejillaNombres::Texto(int fila) const
{
    const QTableWidgetItem *i = item(fila, 0);
    return i ? i->text() : QString();
}

void TRejillaNombres::keyPressEvent(QKeyEvent *e)
{
    // Enter is consumed even when no cell is current. Passed on, it would reach the dialog and
    // press its default button, which Montar makes "&Siguiente >>>".
    if (!Editando() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid())
            edit(currentIndex());
        return;
    }
    // Arrows with a modifier, with no callback set or with the editor open go on to the table's
    // normal handling.
    if (!Editando() && e->modifiers() == Qt::NoModifier) {
        if (e->key() == Qt::Key_Left && izquierda) {
            izquierda();
            return;
        }
        if (e->key() == Qt::Key_Right && derecha) {
            derecha();
            return;
        }
    }
    QTableWidget::keyPressEvent(e);
}

void DesplazarCeldaNombres(TRejillaNombres *rejilla, bool izquierda)
{
    // Closing the editor first puts the text being typed into the item, so the shift works on what
    // the user sees.
    rejilla->CerrarEditor();
    if (QTableWidgetItem *i = rejilla->currentItem())
        i->setText(izquierda ? DesplazarIzquierda(i->text()) : DesplazarDerecha(i->text()));
    rejilla->setFocus();
}

// "2023" gives 2023; an empty text, "20x3" or a number too large for an int gives 0, so callers
// cannot tell these apart from a typed 0.
int AnoDeTexto(const QString &texto)
{
    bool ok = false;
    const int a = texto.toInt(&ok);
    return ok ? a : 0;
}

void GuardarContactoAnual(const QString &ficheroIni, const QList<QPair<QString, QString>> &claves)
{
    if (ficheroIni.isEmpty())
        return;
    text::IniFile ini(ficheroIni);
    for (const auto &[clave, valor] : claves)
        ini.writeString(QStringLiteral("Zareroz"), clave, valor);
    // The whole list of keys is saved by this one call, so a failure gives one message, not one
    // for each key.
    if (!ini.updateFile())
        MostrarError(ini.errorString());
}

const QString TAsistenteAnual::Siguiente = QStringLiteral("&Siguiente >>>");
const QString TAsistenteAnual::Terminar = QStringLiteral("&Terminar");

// Sets only the window's name, title and flags. The public widget pointers stay null until Montar
// and the group builders run.
TAsistenteAnual::TAsistenteAnual(const QString &nombre, const QString &titulo, QWidget *parent)
        : QDialog(parent)
{
    setObjectName(nombre);
    setWindowTitle(titulo);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

void TAsistenteAnual::Montar(const std::function<void()> &paginas, int inicial, QSize tamano)
{
    auto *caja = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // The callback can use Notebook1 but not the four frame buttons, which are still null here.
    // Code that enables or connects them must run after Montar.
    paginas();
    caja->addWidget(Notebook1, 1);

    auto *botones = new QHBoxLayout;
    Button4 = new QPushButton(QStringLiteral("Salir"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("Ayuda"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // the help of the forms comes with the help system
    BtnAnterior = new QPushButton(QStringLiteral("<<< &Anterior"), this);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnSiguiente = new QPushButton(Siguiente, this);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    BtnSiguiente->setDefault(true);
    // Both navigation buttons start disabled, and Ctrl+Tab does nothing special until they are
    // enabled. NombreAnadido enables the forward one; the backward one is left to the wizard.
    BtnAnterior->setEnabled(false);
    BtnSiguiente->setEnabled(false);
    botones->addWidget(Button4);
    botones->addWidget(Button3);
    botones->addStretch();
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    caja->addLayout(botones);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] { BtnSiguienteClick(); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { BtnAnteriorClick(); });
    // The pages must exist by now: an index without a page is ignored, and the loop below reaches
    // only widgets already created. One made later needs its own installEventFilter.
    Notebook1->setCurrentIndex(inicial);
    // The form previews the keys of its controls (Ctrl+Tab and Ctrl+Shift+Tab).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(tamano);
}

// Qt reports Shift+Tab as Key_Backtab, so the second test need not look at Shift. Returning true
// stops the key before it moves the focus; when the button is disabled the key takes its normal
// course.
bool TAsistenteAnual::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        const bool control = k->modifiers() & Qt::ControlModifier;
        if (control && k->key() == Qt::Key_Tab && BtnSiguiente->isEnabled()) {
            BtnSiguiente->click();
            return true;
        }
        if (control && k->key() == Qt::Key_Backtab && BtnAnterior->isEnabled()) {
            BtnAnterior->click();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

QGroupBox *TAsistenteAnual::DatosAdicionales(QWidget *padre)
{
    auto *grupo = new QGroupBox(QStringLiteral("Datos adicionales (*=obligatorio)"), padre);
    auto *f = new QFormLayout(grupo);
    EditPresentacion = EditAnual(grupo, "EditPresentacion", 10, TFiltroTeclas::ftFecha);
    EditFirmante = EditAnual(grupo, "EditFirmante", 30, TFiltroTeclas::ftPersona);
    EditCargo = EditAnual(grupo, "EditCargo", 25, TFiltroTeclas::ftPersona);
    EditTelefono = EditAnual(grupo, "EditTelefono", 9, TFiltroTeclas::ftDigitos);
    EditPersona = EditAnual(grupo, "EditPersona", 40, TFiltroTeclas::ftPersona);
    // The boxes are made before this table because each label needs its box as buddy. The captions
    // hold accented letters, hence fromUtf8 in the loop.
    const struct {
        const char *rotulo;
        QLineEdit *edit;
    } filas[] = {{"&Fecha presentación (*):", EditPresentacion},
                 {"Fi&rmante:", EditFirmante},
                 {"&Cargo o empleo:", EditCargo},
                 {"&Teléfono contacto (*):", EditTelefono},
                 {"&Persona contacto (*):", EditPersona}};
    for (const auto &fila : filas)
        f->addRow(EtiquetaAnual(QString::fromUtf8(fila.rotulo), fila.edit, grupo), fila.edit);
    QLineEdit *fecha = EditPresentacion;
    // Checks only text the user changed: setText resets Qt's modified flag, so a date filled in by
    // code passes untouched. An empty box gives no message here, although the caption marks the
    // date as required.
    QObject::connect(fecha, &QLineEdit::editingFinished, fecha, [fecha] {
        const QString t = fecha->text();
        if (t.isEmpty() || !fecha->isModified())
            return;
        // Reset before the check so that a second editingFinished for the same text, such as Enter
        // and then leaving the box, does not repeat it.
        fecha->setModified(false);
        const QString normal = NormalizarFecha(t, false);
        if (normal.isEmpty()) {
            fecha->clear();
            MostrarError(QStringLiteral("Fecha errónea."));
        } else {
            fecha->setText(normal);
        }
    });
    return grupo;
}

QGroupBox *TAsistenteAnual::GrupoNombres(const QString &titulo, QWidget *padre)
{
    GroupDeclarados = new QGroupBox(titulo, padre);
    GroupDeclarados->setObjectName(QStringLiteral("GroupDeclarados"));
    auto *g = new QGridLayout(GroupDeclarados);
    auto *rejilla = new TRejillaNombres(GroupDeclarados);
    // The member is declared as a plain QTableWidget, but FilaNombreAQuitar casts it back to
    // TRejillaNombres; anything else stored here would break that cast.
    StringGrid1 = rejilla;
    g->addWidget(rejilla, 0, 0, 6, 1);
    const auto boton = [this](const char *texto, const char *nombre) {
        auto *b = new QPushButton(QString::fromUtf8(texto), GroupDeclarados);
        b->setObjectName(QString::fromLatin1(nombre));
        // Push buttons in a QDialog are auto-default, so a focused one would take Enter away from
        // the dialog's default button.
        b->setAutoDefault(false);
        return b;
    };
    BtnIzq = boton("Desplazamiento &izquierda", "BtnIzq");
    BtnDer = boton("Desplazamiento &derecha", "BtnDer");
    BtnMas = boton("A&ñadir", "BtnMas");
    BtnMenos = boton("&Quitar", "BtnMenos");
    // The arrows click the buttons instead of shifting the text directly, so the wizard's handler
    // runs once for either route and a disabled button also disables its arrow.
    rejilla->izquierda = [b = BtnIzq] { b->click(); };
    rejilla->derecha = [b = BtnDer] { b->click(); };
    g->addWidget(NotaAnual(QStringLiteral("Consigne para las personas físicas el primer "
                                          "apellido, luego el segundo y por último el nombre. "
                                          "Para entidades, consigne la denominación completa sin "
                                          "anagramas."),
                           GroupDeclarados),
                 0, 1, 1, 2);
    g->addWidget(NotaAnual(QStringLiteral("Para ello, edite la casilla deseada o selecciónela y "
                                          "pulse izquierda o derecha según el sentido en el que "
                                          "quiera desplazar las palabras."),
                           GroupDeclarados),
                 1, 1, 1, 2);
    g->addWidget(BtnIzq, 2, 1);
    g->addWidget(BtnDer, 2, 2);
    g->addWidget(NotaAnual(QStringLiteral("Además existe la posibilidad de añadir o quitar "
                                          "personas con los botones de abajo. Los datos de las "
                                          "personas que añada pueden editarse, junto al resto, en "
                                          "el siguiente paso."),
                           GroupDeclarados),
                 3, 1, 1, 2);
    g->addWidget(BtnMas, 4, 1);
    g->addWidget(BtnMenos, 4, 2);
    // The grid spans rows 0 to 5, while the notes and buttons end at row 4. Row 5 takes the spare
    // height and keeps them together at the top.
    g->setRowStretch(5, 1);
    g->setColumnStretch(0, 3);
    return GroupDeclarados;
}

void TAsistenteAnual::NombreAnadido(QComboBox *combo, const QString &nombre, const QString &primero,
                                    const std::function<void()> &elegir)
{
    combo->addItem(nombre);
    if (combo->currentIndex() < 0)
        combo->setCurrentIndex(0);
    // Runs when the combo already has the new entry but the grid does not yet have its row, so the
    // callback must not look for it there.
    elegir();
    BtnSiguiente->setEnabled(true);
    if (StringGrid1->rowCount() == 0) {
        StringGrid1->setRowCount(1);
        StringGrid1->setItem(0, 0, new QTableWidgetItem(primero));
    }
    // On an empty grid row 0 has just been made, so the first name goes to row 1 and matches combo
    // index 0; the second goes to row 2 and matches index 1. The row count grows before setItem,
    // which needs an existing row.
    const int fila = StringGrid1->rowCount();
    StringGrid1->setRowCount(fila + 1);
    StringGrid1->setItem(fila, 0, new QTableWidgetItem(nombre));
    StringGrid1->setCurrentCell(fila, 0);
    // Shown before the focus is set, because a hidden grid could not take it.
    GroupDeclarados->setVisible(true);
    StringGrid1->setFocus();
}

int TAsistenteAnual::FilaNombreAQuitar(const QString &aviso)
{
    static_cast<TRejillaNombres *>(StringGrid1)->CerrarEditor();
    const int fila = StringGrid1->currentRow();
    if (fila == 0)
        MostrarAviso(aviso);
    // A positive result r stands for combo entry r - 1. With no current row the answer is -1
    // without a message.
    return fila > 0 ? fila : -1;
}

// Expects a row of 1 or more, as FilaNombreAQuitar returns: row 3 removes combo index 2. Row 0
// stays even after the last name goes, so the next NombreAnadido does not insert `primero` again.
void TAsistenteAnual::NombreQuitado(QComboBox *combo, int fila, const std::function<void()> &elegir)
{
    combo->removeItem(fila - 1);
    if (combo->count() == 0) {
        BtnSiguiente->setEnabled(false);
    } else {
        // The combo sends no change signal when index 0 is already current, so `elegir` is called
        // explicitly. The grid still holds the removed name's row at that moment.
        combo->setCurrentIndex(0);
        elegir();
    }
    StringGrid1->removeRow(fila);
    StringGrid1->setFocus();
}
