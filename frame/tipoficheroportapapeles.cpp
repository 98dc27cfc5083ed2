// TFicheros: copying records to the clipboard as text and pasting them back as new records.
#include "frame/tipofichero.h"

#include "core/barraestado.h"
#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/numeracion.h"
#include "frame/portapapeles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

namespace {

// The document tables number within series.
bool EsTablaDocumento(const QString &tabla)
{
    // Compared as prefixes and without regard to case, so ALB01 and alb01 both count.
    static const char *const prefijos[] = {"ING", "GAS", "ALB", "PRE", "PED", "MOS"};
    for (const char *p : prefijos)
        if (tabla.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

QString TextoPortapapeles() { return QGuiApplication::clipboard()->text(); }

void PonerEnPortapapeles(const QStringList &lineas)
{
    QGuiApplication::clipboard()->setText(lineas.join(QStringLiteral("\r\n")));
}

// Clears the editor's paste flag however the paste ends.
class GuardaPegado {
public:
    // The editor must not be null; Pegar makes sure of it through PuedePegar. Copying is barred
    // because the first copy destroyed would lower the flag too early.
    explicit GuardaPegado(TVEditor *editor) : editor_(editor) { editor_->Pegado = true; }
    ~GuardaPegado() { editor_->Pegado = false; }
    GuardaPegado(const GuardaPegado &) = delete;
    GuardaPegado &operator=(const GuardaPegado &) = delete;

private:
    TVEditor *editor_;
};

} // namespace

bool TFicheros::PuedeCopiar() const { return Tabla.isOpen(); }

bool TFicheros::PuedePegar() const { return Editor && !Global; }

void TFicheros::AgregarLineasCopia(QStringList &) {}

QStringList TFicheros::LineasCopia()
{
    // A field is copied if the grid shows it or its Tipo is not 0. One that campos_ does not know
    // is left out.
    QStringList lineas = LineasRegistro(Tabla, [this](const QString &campo) {
        for (const TCampoRejilla &c : campos_)
            if (c.Campo.compare(campo, Qt::CaseInsensitive) == 0)
                return c.Visible || c.Tipo != 0;
        return false;
    });
    AgregarLineasCopia(lineas);
    return lineas;
}

void TFicheros::Copiar()
{
    if (TablaVacia())
        return;
    PonerEnPortapapeles(LineasCopia());
    ActualizaMenuEditar();
}

void TFicheros::CopiarContenido(const QString &clave)
{
    // Adds to the text already on the clipboard, so the record's own lines must be put there
    // first. They are read back because setting the text replaces the whole contents.
    QStringList lineas = LineasTexto(TextoPortapapeles());
    lineas += LineasContenido(DirDatos, QStringLiteral("CONTENI") + DigitoActividad, clave,
                              OpcionesContenido());
    PonerEnPortapapeles(lineas);
}

void TFicheros::Pegar(bool abrirEditor)
{
    if (!PuedePegar())
        return;
    TEdTable &destino = Editor->Tabla;
    if (TipoDocumento >= 0)
        CopiarFiltro(Tabla, destino);
    QString clave; // null: the pasted key stays
    // Only mode 0 asks for a new code; in other modes clave stays null.
    if (ModoPegar == 0) {
        if (!CampoBusqueda1.isEmpty() && destino.indexName().isEmpty())
            destino.setIndexName(CampoBusqueda1);
        clave = SiguienteCodigo(destino, EsTablaDocumento(destino.tableName()));
    }
    const QStringList lineas = LineasTexto(TextoPortapapeles());
    // Once the new record is open, a failure while filling it has to reach the cancel below.
    destino.append();
    try {
        PegarLineas(destino, lineas, clave, [this](db::Table &t) {
            // The editor's converter follows the pasted record's currency.
            if (Editor->BarraDeEstado1 && Editor->BarraDeEstado1->Conversor())
                Editor->BarraDeEstado1->setEuros(t.fieldByName(QStringLiteral("EURO")).asBoolean());
        });
    } catch (...) {
        // A half-pasted record must not stay new: the table's next move would store it.
        destino.cancel();
        throw;
    }
    if (!abrirEditor)
        return;
    {
        // Pegado is up only while Editar runs; the block lowers it before the buttons are updated,
        // and also if Editar throws.
        GuardaPegado pegado(Editor);
        Editor->Editar(true, true);
    }
    ActualizaBotones();
}

void TFicheros::PegarContenido(THintStringGrid *rejilla)
{
    if (!rejilla)
        return;
    const QList<QStringList> filas = ItemsContenido(TextoPortapapeles());
    // Grid and selection model emit signals separately, so both are silenced while the cells are
    // filled. The blockers restore them on leaving the method.
    const QSignalBlocker bloqueo(rejilla);
    const QSignalBlocker bloqueoSeleccion(rejilla->selectionModel());
    const int titulos = 1;
    // Cut down to the title row: the rows added after it start empty.
    rejilla->setRowCount(titulos + 1);
    for (int c = 0; c < rejilla->ColCount(); ++c)
        rejilla->setCells(c, titulos, QString());
    // At least one row stays under the title: three pasted rows give a count of 4, and none gives
    // 2, with the second row blank.
    rejilla->setRowCount(titulos + qMax<int>(1, int(filas.size())));
    for (int f = 0; f < qMax<int>(1, int(filas.size())); ++f) {
        const int fila = titulos + f;
        const QStringList items = f < filas.size() ? filas[f] : QStringList();
        // Column 0 is not written, so items[0] goes to column 1. A row with fewer items than
        // columns is filled up with empty cells, and extra items are dropped.
        for (int c = 1; c < rejilla->ColCount(); ++c)
            rejilla->setCells(c, fila, c - 1 < items.size() ? items[c - 1] : QString());
    }
    rejilla->setFixedRows(titulos);
    rejilla->setRow(1);
    rejilla->setCol(1);
}
