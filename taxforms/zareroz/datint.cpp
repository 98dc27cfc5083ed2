/*
 * Asks where a form's electronic file goes and for the contact details that go with it. Ejecutar
 * has Preparar fill and hide boxes for the form, then runs the dialog modally. Edits and folder
 * changes pass through Valida, which alone enables Button1; Button1Click composes Ruta and asks
 * for confirmation. Datos then hands over the boxes as a TDatosInternet. Contact, telephone and
 * label letters are kept in the shared state of Comun() when the dialog is accepted. Nothing here
 * writes the file.
 */
#include "core/mensajes.h"
#include "taxforms/common/comun.h"
#include "taxforms/zareroz/vmods.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLineEdit *Caja(QWidget *padre, const QString &nombre, int largo)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(nombre);
    e->setMaxLength(largo);
    // textEdited fires only for the user's typing, so the setText below does not call this again.
    // setText also moves the caret to the end, hence the saved position.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        if (t != t.toUpper()) {
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        }
    });
    return e;
}

// The folder tree shows names only: the desktop's icon theme is not needed to pick a folder.
class SinIconos : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo &) const override { return {}; }
};

// The tree's top is "Drives", the whole file system, which is not a folder to write into.
class Unidades : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &i, int rol) const override
    {
        // Only the text shown for a parentless item changes. Paths are asked of the source model,
        // so the made-up name never reaches one.
        if (rol == Qt::DisplayRole && i.isValid() && !i.parent().isValid())
            return QStringLiteral("Drives");
        return QIdentityProxyModel::data(i, rol);
    }
};

} // namespace

TVDatInt::TVDatInt(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("VDatInt"));
    setWindowTitle(QStringLiteral("Datos adicionales para la presentación por internet"));
    auto *caja = new QHBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *izq = new QVBoxLayout(Panel1);
    // The label and box pointers come in by reference, so each call fills two members. The buddy
    // makes the label's & shortcut move the focus to its box.
    auto par = [&](QLabel *&l, QLineEdit *&e, const QString &texto, const QString &nombre,
                   int largo) {
        e = Caja(Panel1, nombre, largo);
        l = new QLabel(texto, Panel1);
        l->setBuddy(e);
        izq->addWidget(l);
        izq->addWidget(e);
    };
    par(Label1, Edit1, QStringLiteral("&Persona de contacto"), QStringLiteral("Edit1"), 100);
    par(Label2, Edit2, QStringLiteral("&Teléfono"), QStringLiteral("Edit2"), 9);
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    par(Label3, Edit3, QStringLiteral("&Observaciones"), QStringLiteral("Edit3"), 350);
    par(Label4, Edit4, QStringLiteral("&Código electrónico declaración anterior"),
        QStringLiteral("Edit4"), 16);
    par(Label5, Edit5, QStringLiteral("&Letras de la etiqueta"), QStringLiteral("Edit5"), 4);
    izq->addStretch();
    caja->addWidget(Panel1);

    auto *der = new QVBoxLayout;
    Modelo = new QFileSystemModel(this);
    // The model does not own its icon provider; being static, this one outlives every dialog that
    // uses it.
    static SinIconos sinIconos;
    Modelo->setIconProvider(&sinIconos);
    Modelo->setOption(QFileSystemModel::DontWatchForChanges);
    Modelo->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    Modelo->setRootPath(QString());
    DirTree = new QTreeView(this);
    DirTree->setObjectName(QStringLiteral("DirTree"));
    // The tree's indexes belong to this proxy, not to Modelo: they need mapToSource before Modelo
    // sees them, and mapFromSource on the way back.
    Vista = new Unidades(this);
    Vista->setSourceModel(Modelo);
    DirTree->setModel(Vista);
    for (int c = 1; c < Modelo->columnCount(); ++c)
        DirTree->hideColumn(c);
    DirTree->setHeaderHidden(true);
    DirTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *lt = new QLabel(QStringLiteral("Carpeta &donde se creará el archivo"), this);
    lt->setBuddy(DirTree);
    der->addWidget(lt);
    der->addWidget(DirTree, 1);
    Edit6 = new QLineEdit(this);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    // No character that a file name cannot hold.
    Edit6->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\"*/:<>?\\\\|]*")), Edit6));
    auto *ln = new QLabel(QStringLiteral("&Nombre del archivo"), this);
    ln->setBuddy(Edit6);
    der->addWidget(ln);
    der->addWidget(Edit6);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    Button1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    der->addLayout(botones);
    caja->addLayout(der, 1);
    resize(600, 360);

    // These are the boxes Valida looks at; Edit3 and Edit5 are optional. textChanged fires for
    // setText too, so filling the boxes from code also updates the button.
    for (QLineEdit *e : {Edit6, Edit1, Edit2, Edit4})
        connect(e, &QLineEdit::textChanged, this, &TVDatInt::Valida);
    // The selection model exists only after setModel, and another setModel would replace it and
    // lose this connection.
    connect(DirTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TVDatInt::Valida);
    connect(Button1, &QPushButton::clicked, this, &TVDatInt::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Empty when nothing is selected or the selection is the top item, which Valida takes as no folder
// chosen.
QString TVDatInt::Carpeta() const
{
    const QModelIndex i = DirTree->currentIndex();
    if (!i.isValid() || !i.parent().isValid())
        return {};
    return Modelo->filePath(Vista->mapToSource(i));
}

// A path the model does not know gives an invalid index, so Carpeta() turns empty. Valida is
// called here because currentChanged stays silent when the folder was already the current one.
void TVDatInt::SeleccionarCarpeta(const QString &carpeta)
{
    const QModelIndex i = Vista->mapFromSource(Modelo->index(carpeta));
    DirTree->setCurrentIndex(i);
    DirTree->scrollTo(i);
    Valida();
}

void TVDatInt::Preparar(int pagina, const QString &periodo, bool personaFisica, bool complementaria,
                        const QString &ano)
{
    // Set before any box is filled: each setText below can run Valida, which reads Pagina.
    Pagina = pagina;
    const TEstadoComun &e = Comun();
    Panel1->setVisible(pagina != pm303);
    if (pagina != pm303) {
        Edit1->setText(e.ModContacto);
        Edit2->setText(e.ModTelefono);
        Edit5->setText(e.ModLetras);
        const bool sinObservaciones = pagina == pm111 || pagina == pm340;
        Label3->setVisible(!sinObservaciones);
        Edit3->setVisible(!sinObservaciones);
        Label4->setVisible(complementaria);
        Edit4->setVisible(complementaria);
        Label5->setVisible(personaFisica);
        Edit5->setVisible(personaFisica);
    }
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    SeleccionarCarpeta(QFileInfo(documentos).isDir() ? documentos : QDir::homePath());
    // With code 111, year 2013 and period 1T the proposed name is "Modelo111-2013-1T", which the
    // user may change.
    Edit6->setText(QStringLiteral("Modelo") + CodigoModelo(pagina) + QLatin1Char('-') + ano +
                   QLatin1Char('-') + periodo);
    Valida();
}

bool TVDatInt::Ejecutar(int pagina, const QString &periodo, bool personaFisica, bool complementaria,
                        const QString &ano)
{
    Preparar(pagina, periodo, personaFisica, complementaria, ano);
    if (exec() != QDialog::Accepted)
        return false;
    // For pm303 Preparar did not load these boxes, so copying them back would overwrite the
    // remembered details with unrelated text.
    if (pagina != pm303) {
        TEstadoComun &e = Comun();
        e.ModContacto = Edit1->text();
        e.ModTelefono = Edit2->text();
        e.ModLetras = Edit5->text();
    }
    return true;
}

void TVDatInt::Valida()
{
    bool ok = !Edit6->text().isEmpty() && !Carpeta().isEmpty();
    // The telephone must have exactly nine digits. isHidden() tells whether Edit4 itself was
    // hidden, even before the dialog is on screen, when isVisible() would be false for every box.
    if (Pagina != pm303)
        ok = ok && !Edit1->text().isEmpty() && Edit2->text().size() == 9 &&
             (Edit4->isHidden() || !Edit4->text().isEmpty());
    Button1->setEnabled(ok);
}

void TVDatInt::Button1Click()
{
    QString carpeta = Carpeta();
    // A drive's root path already ends in a slash; the test avoids doubling it.
    if (!carpeta.endsWith(QLatin1Char('/')))
        carpeta += QLatin1Char('/');
    Ruta = carpeta + Edit6->text();
    // Declining leaves the dialog open, and the next click composes Ruta again.
    if (Confirmar(QStringLiteral("Se creará el arhivo \"%1\".\r\r¿Desea continuar?").arg(Ruta)))
        accept();
}

TDatosInternet TVDatInt::Datos() const
{
    TDatosInternet d;
    // Hiding the panel does not mark its boxes as hidden one by one, so the test in texto() would
    // miss this case.
    if (Panel1->isHidden())
        return d;
    // A box this form does not ask for adds nothing, whatever an earlier export left in it.
    auto texto = [](const QLineEdit *e) { return e->isHidden() ? QString() : e->text(); };
    d.Contacto = texto(Edit1);
    d.Telefono = texto(Edit2);
    d.Observaciones = texto(Edit3);
    d.Anterior = texto(Edit4);
    d.Letras = texto(Edit5);
    return d;
}
