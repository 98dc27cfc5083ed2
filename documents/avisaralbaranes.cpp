/*
 * Finds the customers whose uninvoiced delivery notes fall in the warning window and shows them in
 * a modal list. AvisarAlbaranesPendientes drives it: it takes the number of activities from the
 * main window, BuscarAlbaranesPendientes turns each activity's table into rows, and TVInfAlb
 * receives them one by one through AnadirFila. The search uses no widgets and is given the day as
 * an argument. Headings and customers share the same two columns, and the mark "*" tells them
 * apart up to the drawing of the grid.
 */
#include "documents/avisaralbaranes.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

// The file of an activity's delivery notes in DirDatos, in whatever letter case it has; empty
// when it is missing.
QString FicheroAlbaranes(int actividad)
{
    const QString buscado = QStringLiteral("albaran%1.dbf").arg(actividad);
    const QDir carpeta(DirDatos);
    for (const QString &f : carpeta.entryList(QDir::Files))
        if (f.compare(buscado, Qt::CaseInsensitive) == 0)
            return f;
    return QString();
}

// The names of the due notes of one table, distinct ignoring case, first appearance first.
QStringList NombresPendientes(const QString &fichero, const QDate &inicio, const QDate &fin)
{
    db::Table t;
    t.open(DirDatos, fichero, QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    QStringList nombres;
    QSet<QString> vistos;
    // The FECHA tag orders the rows by date, so the scan starts near inicio and can stop at the
    // first date not before fin. Under another order that break would lose later due notes.
    t.findNearest({inicio});
    for (; !t.eof(); t.next()) {
        const db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
        if (fecha.isNull())
            continue;
        const QDate d = fecha.asDate();
        if (d < inicio)
            continue;
        if (d >= fin)
            break;
        // The column is looked up with findField because it may be absent: a note without it, or
        // with a null value, counts as not invoiced and is listed.
        const db::Field *facturado = t.findField(QStringLiteral("FACTURADO"));
        if (facturado && !facturado->isNull() && facturado->asBoolean())
            continue;
        const QString nombre = t.fieldByName(QStringLiteral("NOMBREF")).asString();
        // The set holds case-folded names while the list keeps the first spelling met, so "Taller"
        // followed by "TALLER" gives the single row "Taller".
        if (!vistos.contains(nombre.toCaseFolded())) {
            vistos.insert(nombre.toCaseFolded());
            nombres.append(nombre);
        }
    }
    return nombres;
}

} // namespace

// QDate falls back to the last day of a shorter month, so in a common year 28, 29, 30 and 31 March
// all give 28 February.
QDate InicioAvisoAlbaranes(const QDate &hoy) { return hoy.addMonths(-1); }

TAvisoAlbaranes BuscarAlbaranesPendientes(const QDate &hoy, int dias, int actividades)
{
    TAvisoAlbaranes r;
    if (dias <= 0)
        return r;
    const QDate inicio = InicioAvisoAlbaranes(hoy);
    // fin is the first day outside the window: 20 February plus 7 days is 27 February, so 26
    // February is the last day that counts.
    const QDate fin = inicio.addDays(dias);
    std::unique_ptr<db::Table> clientes;
    for (int a = 1; a <= actividades; ++a) {
        const QString fichero = FicheroAlbaranes(a);
        if (fichero.isEmpty())
            continue;
        QStringList nombres;
        try {
            // The assignment happens after the whole scan has succeeded, so a table that fails
            // halfway gives an entry in Ilegibles and no rows.
            nombres = NombresPendientes(fichero, inicio, fin);
        } catch (const db::EngineError &e) {
            r.Ilegibles.append(fichero + QStringLiteral(": ") + e.message());
            continue;
        }
        if (nombres.isEmpty())
            continue;
        // Opened at the first activity with due notes and then reused, so a day with nothing due
        // never touches the customers table. It stands outside the try, so a failure here ends the
        // whole search and reaches the caller.
        if (!clientes) {
            clientes = std::make_unique<db::Table>();
            clientes->open(DirDatos, QStringLiteral("cliente.dbf"), QStringLiteral("NOMBREF"),
                           db::Table::Access::ReadOnly);
        }
        if (actividades > 1)
            r.Filas.append({QStringLiteral("*"), QStringLiteral("Actividad %1").arg(a)});
        for (const QString &n : nombres) {
            QString codigo;
            if (clientes->findKey({n}))
                codigo = clientes->fieldByName(QStringLiteral("CODIGO")).asString();
            r.Filas.append({codigo, n});
        }
    }
    return r;
}

TVInfAlb::TVInfAlb(QWidget *parent, int dias) : TVDialogo0(parent)
{
    setObjectName(QStringLiteral("VInfAlb"));
    setWindowTitle(QStringLiteral("Clientes con albaranes que requieren ser facturados"));
    auto *vertical = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("Los siguientes clientes tienen albaranes cuyo plazo de "
                                       "facturación legal vencerá en los próximos %1 días.")
                            .arg(dias),
                        Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    vertical->addWidget(Label1);
    Grid1 = new THintStringGrid(Panel1);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setColCount(2);
    Grid1->setFixedRows(0);
    Grid1->setFixedCols(0);
    Grid1->setRowCount(1);
    Grid1->setColWidths(0, 50);
    Grid1->setColWidths(1, 318);
    Grid1->verticalHeader()->setDefaultSectionSize(17);
    Grid1->setMinimumWidth(50 + 318 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * Grid1->frameWidth());
    // Display only: no cell is chosen or edited, the list still scrolls.
    Grid1->setFocusPolicy(Qt::NoFocus);
    Grid1->setSelectionMode(QAbstractItemView::NoSelection);
    Grid1->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &rect, bool) {
        // Column 0 decides for the whole row, so both cells of a heading get the dark background.
        // The "*" is left undrawn and the heading's text comes from column 1.
        const bool cabecera = Grid1->Cells(0, row) == QStringLiteral("*");
        QFont fuente = Grid1->font();
        if (cabecera) {
            p.fillRect(rect, QColor(0x80, 0x00, 0x00));
            fuente.setBold(true);
            p.setPen(Qt::white);
        } else {
            p.fillRect(rect, Grid1->palette().color(QPalette::Base));
            p.setPen(Grid1->palette().color(QPalette::Text));
        }
        p.setFont(fuente);
        if (cabecera && col == 0)
            return true;
        p.drawText(rect.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, Grid1->Cells(col, row));
        return true;
    });
    vertical->addWidget(Grid1, 1);
    auto *botones = new QHBoxLayout;
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton),
                              QStringLiteral("Salir"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumSize(81, 25);
    botones->addStretch(1);
    botones->addWidget(BitBtn1);
    botones->addStretch(1);
    vertical->addLayout(botones);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    FijarTamanoDiseno(QSize(420, 300));
}

void TVInfAlb::AnadirFila(const TFilaAvisoAlbaranes &fila)
{
    const int ultima = Grid1->RowCount() - 1;
    int fila_ = ultima;
    // The blank row the grid starts with is recognised by its name cell; the code would not do, as
    // it is also empty for a name missing from the customers table.
    if (!Grid1->Cells(1, ultima).isEmpty()) {
        Grid1->setRowCount(Grid1->RowCount() + 1);
        fila_ = ultima + 1;
    }
    Grid1->setCells(0, fila_, fila.Codigo);
    Grid1->setCells(1, fila_, fila.Nombre);
}

void AvisarAlbaranesPendientes()
{
    if (DiasAvisoAlbaranes == 0)
        return;
    try {
        int actividades = 1;
        // Without a main window or its list one activity is assumed, and qMax keeps an empty list
        // from skipping the search.
        if (TVQN *qn = TVQN::VQN(); qn && qn->Actividades())
            actividades = qMax(1, qn->Actividades()->count());
        const TAvisoAlbaranes aviso =
            BuscarAlbaranesPendientes(Hoy(), DiasAvisoAlbaranes, actividades);
        // Comes before the test for rows, so unreadable tables are reported even when the others
        // have nothing due.
        if (!aviso.Ilegibles.isEmpty())
            MostrarError(QStringLiteral("No se han podido revisar los albaranes pendientes de "
                                        "facturar de:\r") +
                         aviso.Ilegibles.join(u'\r'));
        if (aviso.Filas.isEmpty())
            return;
        TVInfAlb dialogo(VentanaPrincipal(), DiasAvisoAlbaranes);
        for (const TFilaAvisoAlbaranes &f : aviso.Filas)
            dialogo.AnadirFila(f);
        dialogo.exec();
    } catch (...) {
        MostrarFallo();
    }
}

void RegistrarAvisoAlbaranes()
{
    EnlacesPrincipal().AvisarAlbaranesPendientes = [] { AvisarAlbaranesPendientes(); };
}
