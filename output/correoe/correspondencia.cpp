/*
 * Keeps pairs of printed and e-mail format names in a grid and stores them in Correspo.dbf.
 * Mostrar loads the table into the grid, which from then on is the working copy: Insertar,
 * Modificar and Suprimir change only the grid, and nothing is written until Guardar passes Filas()
 * to GuardarCorrespondencia. New or changed pairs come from TVCrpFich by way of PedirFormatos.
 * After a save the printers are told to forget the e-mail formats they hold.
 */
#include "output/correoe/correspondencia.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/mensajes.h"
#include "output/formato.h"
#include "output/impresor.h"

#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTabla = QStringLiteral("Correspo.dbf");

void AbrirExclusiva(db::Table &t)
{
    // The flag goes before the open, so that the open itself asks for sole use and fails when it
    // cannot have it.
    t.setExclusive(true);
    t.open(DirDatos, kTabla);
}

// Trims the field's text, so that blank padding takes no part in comparisons or file searches.
QString Campo(const db::Table &t, const char *nombre)
{
    return t.fieldByName(QString::fromLatin1(nombre)).asString().trimmed();
}

bool Existe(const QString &nombre)
{
    // Checked before the path is built: a name such as "../otro.fmt" would otherwise be looked for
    // outside DirDatos. An empty name also ends here, so a save reports it as missing.
    if (!NombreFormatoValido(nombre))
        return false;
    const QString f = LocalizarFichero(IncluirBarra(DirDatos) + nombre);
    // A folder that bears the name does not count as a format.
    return !f.isEmpty() && QFileInfo(f).isFile();
}

} // namespace

bool NombreFormatoValido(const QString &nombre)
{
    // Judged without outer blanks, so a name of blanks alone is as invalid as an empty one.
    const QString n = nombre.trimmed();
    return !n.isEmpty() && !n.contains(u'/') && !n.contains(u'\\') && n != QLatin1String(".") &&
           n != QLatin1String("..");
}

QString TextoCorrespoExclusivo()
{
    return QStringLiteral("El fichero \"") + IncluirBarra(DirDatos) + kTabla +
           QStringLiteral("\" no puede ser abierto en exclusiva.\r\rO no existe u otra aplicación "
                          "o usuario lo mantiene abierto.");
}

TFilasCorrespo LeerCorrespondencia()
{
    db::Table t;
    AbrirExclusiva(t);
    TFilasCorrespo filas;
    for (t.first(); !t.eof(); t.next())
        filas.append({Campo(t, "NORMAL"), Campo(t, "DORIZEV")});
    return filas;
}

TFalloCorrespo GuardarCorrespondencia(const TFilasCorrespo &filas)
{
    db::Table t;
    AbrirExclusiva(t);
    // Every name is checked before the first write, row by row and the printed name first. If row
    // 0 is complete and the e-mail file of row 1 is missing, the answer is {1, 1, name}, and
    // Guardar selects that cell.
    for (int i = 0; i < filas.size(); ++i) {
        for (int c = 0; c < 2; ++c) {
            const QString &nombre = c == 0 ? filas[i].first : filas[i].second;
            if (!Existe(nombre))
                return {i, c, nombre};
        }
    }
    // The records there are rewritten in place and the surplus deleted, so the file does not
    // grow by a copy at every save; all of it lands together or not at all.
    db::WriteGroup grupo(DirDatos);
    t.first();
    // Rows go over the existing records from the first one on, and appending starts when the
    // records run out. With 2 records and 3 rows, two are edited and one is appended; with 3
    // records and 2 rows, two are edited and the third is left for the deletion below.
    for (const TFilaCorrespo &f : filas) {
        if (t.eof())
            t.append();
        else
            t.edit();
        t.fieldByName(QStringLiteral("NORMAL")).setAsString(f.first.trimmed());
        t.fieldByName(QStringLiteral("DORIZEV")).setAsString(f.second.trimmed());
        t.post();
        t.next();
    }
    // There is no next() here: the loop relies on each deletion bringing the following record
    // under the cursor until the end is reached. With no rows to store, it starts at the first
    // record and empties the table.
    while (!t.eof())
        t.deleteRecord();
    grupo.commit();
    // A default TFalloCorrespo has fila -1, which Guardar reads as success.
    return {};
}

// ---- TVCrpFich ----

TVCrpFich::TVCrpFich(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Selección de los formatos"));
    setProperty("HelpContext", 581);
    auto *g = new QGridLayout(Cuerpo);
    g->setContentsMargins(0, 0, 0, 0);
    // Builds one line of the dialog and hands its field and button back through the reference
    // parameters, so Edit1 to Examinar2 are set by the two calls below.
    const auto fila = [this, g](int y, const QString &titulo, const QString &boton,
                                QLineEdit *&edit, QPushButton *&examinar, const char *nombre) {
        auto *l = new QLabel(titulo, Cuerpo);
        edit = new QLineEdit(Cuerpo);
        edit->setObjectName(QString::fromLatin1(nombre));
        edit->setMaxLength(100);
        l->setBuddy(edit);
        examinar = new QPushButton(boton, Cuerpo);
        // Buttons in a dialog are auto-default unless told otherwise, and Enter could then open
        // the file selection instead of accepting.
        examinar->setAutoDefault(false);
        g->addWidget(l, y, 0);
        g->addWidget(edit, y, 1);
        g->addWidget(examinar, y, 2);
        connect(edit, &QLineEdit::textChanged, this, [this] { Habilitar(); });
        // The capture copies the pointer, not the reference parameter, so it stays good after this
        // lambda has returned.
        connect(examinar, &QPushButton::clicked, this, [this, edit] { Examinar(edit); });
    };
    fila(0, QStringLiteral("Formato de &impresión:"), QStringLiteral("E&xaminar..."), Edit1,
         Examinar1, "Edit1");
    fila(1, QStringLiteral("Formato &electrónico:"), QStringLiteral("Ex&aminar..."), Edit2,
         Examinar2, "Edit2");
    g->setColumnStretch(1, 1);
    // Row 2 holds nothing: it takes the spare height and keeps the two fields together at the top.
    g->setRowStretch(2, 1);
    // Called only now because it reads both fields. It also covers a new pair: setting empty texts
    // on empty fields sends no textChanged, so Aceptar has to be disabled from the start.
    Habilitar();
    FijarTamanoDiseno(QSize(440, 150));
}

void TVCrpFich::Habilitar()
{
    // Aceptar needs two valid names that differ in more than letter case: "factura.fmt" with
    // "FACTURA.FMT" leaves it disabled.
    const QString a = Edit1->text().trimmed(), b = Edit2->text().trimmed();
    BtnAceptar->setEnabled(NombreFormatoValido(a) && NombreFormatoValido(b) &&
                           a.compare(b, Qt::CaseInsensitive) != 0);
}

void TVCrpFich::Examinar(QLineEdit *edit)
{
    const auto &elegir = ServiciosImpresores().OpenFmtDialog;
    // With no selection dialog installed the button does nothing, and the name has to be typed.
    if (!elegir)
        return;
    const QString actual = edit->text().trimmed();
    const QString ruta =
        elegir(DirDatos, actual.isEmpty() ? QString() : IncluirBarra(DirDatos) + actual);
    // Only the file name is kept, in lower case, because names are looked up in DirDatos: a choice
    // of "Factura.FMT" there becomes "factura.fmt". A cancelled selection returns an empty path
    // and leaves the field as it was.
    if (!ruta.isEmpty())
        edit->setText(QFileInfo(ruta).fileName().toLower());
}

bool TVCrpFich::Seleccionar(QString &impreso, QString &electronico)
{
    Edit1->setText(impreso);
    Edit2->setText(electronico);
    if (exec() != QDialog::Accepted)
        return false;
    // The caller's strings are written only after acceptance; a cancelled dialog leaves them as
    // they were passed.
    impreso = Edit1->text().trimmed();
    electronico = Edit2->text().trimmed();
    return true;
}

// ---- TVCorrespondencia ----

TVCorrespondencia::TVCorrespondencia(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Correspondencias entre formatos impresos y electrónicos"));
    setProperty("HelpContext", 581);
    BtnAceptar->hide();
    auto *h = new QHBoxLayout(Cuerpo);
    h->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new QTableWidget(0, 2, Cuerpo);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Si se usa este formato para imprimir..."),
         QStringLiteral("...se usará este otro para enviar correo-e")});
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->installEventFilter(this);
    h->addWidget(StringGrid1, 1);
    auto *v = new QVBoxLayout;
    BtnInsertar = new QPushButton(QStringLiteral("&Insertar..."), Cuerpo);
    BtnModificar = new QPushButton(QStringLiteral("&Modificar..."), Cuerpo);
    BtnSuprimir = new QPushButton(QStringLiteral("&Suprimir..."), Cuerpo);
    BtnGuardar = new QPushButton(QStringLiteral("&Guardar"), Cuerpo);
    for (QPushButton *b : {BtnInsertar, BtnModificar, BtnSuprimir, BtnGuardar}) {
        b->setMinimumSize(81, 25);
        v->addWidget(b);
    }
    v->addStretch(1);
    h->addLayout(v);
    BtnAceptar->setDefault(false);
    // Takes the default from the hidden BtnAceptar, so Enter edits the current row.
    BtnModificar->setDefault(true);
    connect(BtnInsertar, &QPushButton::clicked, this, [this] { Insertar(); });
    connect(BtnModificar, &QPushButton::clicked, this, [this] { Modificar(); });
    connect(BtnSuprimir, &QPushButton::clicked, this, [this] { Suprimir(); });
    // The window closes only after a successful save; otherwise it stays open with the grid's
    // changes intact.
    connect(BtnGuardar, &QPushButton::clicked, this, [this] {
        if (Guardar())
            accept();
    });
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { Modificar(); });
    // Each request makes a new dialog, so nothing typed in an earlier one remains.
    PedirFormatos = [this](QString &a, QString &b) {
        TVCrpFich d(this);
        return d.Seleccionar(a, b);
    };
    HabilitarBotones();
    // Wide enough for both column titles whole.
    FijarTamanoDiseno(QSize(760, 300));
}

bool TVCorrespondencia::eventFilter(QObject *objeto, QEvent *evento)
{
    // The filter sees the grid's keys before the grid does, and returning true keeps them from it.
    // The typed text is compared as well as the key code, so "+" and "-" work from the main
    // keyboard and the keypad alike.
    if (objeto == StringGrid1 && evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        if (k->key() == Qt::Key_Insert || k->text() == QLatin1String("+")) {
            Insertar();
            return true;
        }
        if (k->key() == Qt::Key_Delete || k->text() == QLatin1String("-")) {
            Suprimir();
            return true;
        }
    }
    return TVDialogo1::eventFilter(objeto, evento);
}

bool TVCorrespondencia::Cargar()
{
    // Every engine error while reading shows the same message, and the false answer makes Mostrar
    // skip exec().
    try {
        PonerFilas(LeerCorrespondencia());
        return true;
    } catch (const db::EngineError &) {
        MostrarError(TextoCorrespoExclusivo());
        return false;
    }
}

void TVCorrespondencia::Mostrar(QWidget *parent)
{
    TVCorrespondencia d(parent);
    if (d.Cargar())
        d.exec();
}

void TVCorrespondencia::PonerFilas(const TFilasCorrespo &filas)
{
    StringGrid1->setRowCount(0);
    for (const TFilaCorrespo &f : filas) {
        const int r = StringGrid1->rowCount();
        // The row has to exist before setItem can place its cells.
        StringGrid1->insertRow(r);
        StringGrid1->setItem(r, 0, new QTableWidgetItem(f.first));
        StringGrid1->setItem(r, 1, new QTableWidgetItem(f.second));
    }
    // Gives Modificar and Suprimir a row to work on as soon as the window opens; without a current
    // cell currentRow() is -1 and both return at once.
    if (StringGrid1->rowCount() > 0)
        StringGrid1->setCurrentCell(0, 0);
    HabilitarBotones();
}

TFilasCorrespo TVCorrespondencia::Filas() const
{
    TFilasCorrespo filas;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const auto celda = [this, r](int c) {
            const QTableWidgetItem *i = StringGrid1->item(r, c);
            // A cell without an item reads as an empty name, which a save refuses as missing.
            return i ? i->text() : QString();
        };
        filas.append({celda(0), celda(1)});
    }
    return filas;
}

void TVCorrespondencia::HabilitarBotones()
{
    const bool filas = StringGrid1->rowCount() > 0;
    BtnModificar->setEnabled(filas);
    BtnSuprimir->setEnabled(filas);
}

namespace {
// The printed format in another row than `salvo`: exact comparison, as the names are stored.
bool Repetido(const TFilasCorrespo &filas, const QString &impreso, int salvo)
{
    for (int i = 0; i < filas.size(); ++i)
        if (i != salvo && filas[i].first == impreso)
            return true;
    return false;
}
const QString kDuplicado = QStringLiteral(
    "El formato seleccionado para imprimir ya existe en esta ventana.\rNo es posible duplicarlo.");
} // namespace

void TVCorrespondencia::Insertar()
{
    QString a, b;
    if (!PedirFormatos || !PedirFormatos(a, b))
        return;
    // Row indices start at 0, so -1 leaves no row out of the comparison.
    if (Repetido(Filas(), a, -1)) {
        MostrarError(kDuplicado);
        return;
    }
    const int r = StringGrid1->rowCount();
    StringGrid1->insertRow(r);
    StringGrid1->setItem(r, 0, new QTableWidgetItem(a));
    StringGrid1->setItem(r, 1, new QTableWidgetItem(b));
    StringGrid1->setCurrentCell(r, 0);
    HabilitarBotones();
}

void TVCorrespondencia::Modificar()
{
    const int r = StringGrid1->currentRow();
    if (r < 0 || r >= StringGrid1->rowCount())
        return;
    const TFilasCorrespo filas = Filas();
    QString a = filas[r].first, b = filas[r].second;
    if (!PedirFormatos || !PedirFormatos(a, b))
        return;
    // The same rule as an insertion: a printed format stands once.
    if (Repetido(filas, a, r)) {
        MostrarError(kDuplicado);
        return;
    }
    StringGrid1->item(r, 0)->setText(a);
    StringGrid1->item(r, 1)->setText(b);
}

void TVCorrespondencia::Suprimir()
{
    const int r = StringGrid1->currentRow();
    if (r < 0 || r >= StringGrid1->rowCount())
        return;
    StringGrid1->removeRow(r);
    // Selects the row that moved up into the gap, or the new last one. With 3 rows, removing row 0
    // selects row 0, and removing row 2 gives qMin(2, 1) = 1.
    if (StringGrid1->rowCount() > 0)
        StringGrid1->setCurrentCell(qMin(r, StringGrid1->rowCount() - 1), 0);
    HabilitarBotones();
}

bool TVCorrespondencia::Guardar()
{
    TFalloCorrespo fallo;
    try {
        fallo = GuardarCorrespondencia(Filas());
    } catch (const db::EngineError &e) {
        // A table in use or absent is what the exclusive-open message describes; other engine
        // errors go to MostrarFallo.
        if (e.code() == db::ErrorCode::FileInUse || e.code() == db::ErrorCode::TableNotFound)
            MostrarError(TextoCorrespoExclusivo());
        else
            MostrarFallo();
        return false;
    }
    // Nothing has been written in this case. The offending cell becomes the current one, ready for
    // Modificar.
    if (fallo.fila >= 0) {
        MostrarError(QStringLiteral("El formato \"%1\" no existe.").arg(fallo.nombre));
        StringGrid1->setCurrentCell(fallo.fila, fallo.columna);
        return false;
    }
    // The printers read their e-mail formats through the table again.
    for (int i = 0; i < 3; ++i)
        if (TImpresorFAP *p = ImpresoresFAP(i))
            p->OlvidarCorreo();
    if (TImpresorD *p = ImpresorD())
        p->OlvidarCorreo();
    return true;
}
