#include "taxforms/common/paginasanual.h"

#include "taxforms/common/dlleditnum.h"

#include "core/mensajes.h"
#include "platform/text/inifile.h"

#include <QBoxLayout>
#include <QComboBox>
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
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    l->setMinimumHeight(l->sizeHint().height() + 6);
    return l;
}

void RojoAnual(QLabel *l, bool rojo)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, rojo ? QColor(0xC0, 0, 0) : QColor(0x80, 0x80, 0x80));
    l->setPalette(p);
}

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
    if (!Editando() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        if (currentIndex().isValid())
            edit(currentIndex());
        return;
    }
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
    rejilla->CerrarEditor();
    if (QTableWidgetItem *i = rejilla->currentItem())
        i->setText(izquierda ? DesplazarIzquierda(i->text()) : DesplazarDerecha(i->text()));
    rejilla->setFocus();
}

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
    if (!ini.updateFile())
        MostrarError(ini.errorString());
}

const QString TAsistenteAnual::Siguiente = QStringLiteral("&Siguiente >>>");
const QString TAsistenteAnual::Terminar = QStringLiteral("&Terminar");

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
    Notebook1->setCurrentIndex(inicial);
    // The form previews the keys of its controls (Ctrl+Tab and Ctrl+Shift+Tab).
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(tamano);
}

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
