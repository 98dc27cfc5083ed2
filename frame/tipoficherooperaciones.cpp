// TFicheros: the buttons, the operations, activation and closing.
#include "frame/tipofichero.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/cursorespera.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/hintdbgrid.h"
#include "core/iniprograma.h"
#include "core/reparacion.h"
#include "core/serviciosventanas.h"
#include "frame/barrabandas.h"
#include "frame/cerrartablas.h"
#include "frame/lanzadores.h"
#include "frame/mapamenu.h"
#include "frame/qn.h"
#include "frame/rejillafichero.h"
#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/text/numformat.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The static inside the function is built on first use, so the hook is ready whatever the order in
// which other files set it at start-up.
TBuscarEnFichero &BuscarEnFichero()
{
    static TBuscarEnFichero buscar;
    return buscar;
}

} // namespace

// Swaps the new hook in and returns the old one, so that the caller can restore it. An empty hook
// makes ActualizaBotones disable ToolButton4.
TBuscarEnFichero FijarBuscarEnFichero(TBuscarEnFichero buscar)
{
    std::swap(buscar, BuscarEnFichero());
    return buscar;
}

// ---- Buttons ----

bool TFicheros::TablaVacia() const { return !Tabla.isOpen() || (Tabla.bof() && Tabla.eof()); }

// These three answers are read from the buttons themselves, so they are only as fresh as the last
// call to ActualizaBotones.
bool TFicheros::ModificarHabilitado() const { return ToolButton2->isEnabled(); }
bool TFicheros::BorrarHabilitado() const { return ToolButton3->isEnabled(); }
bool TFicheros::SeleccionHabilitada() const { return ToolButton5->isEnabled(); }

void TFicheros::ActualizaBotones()
{
    const bool hay = !TablaVacia();
    ToolButton2->setEnabled(hay);
    ToolButton3->setEnabled(hay);
    ToolButton4->setEnabled(hay && bool(BuscarEnFichero()));
    // An MDI child offers selection only when Global is set; a window that is not one offers it
    // whenever there is a record. With three records, an MDI child and Global false, buttons 2 and
    // 3 are on and 5 is off.
    ToolButton5->setEnabled(hay && (!EsHijaMdi() || Global));
    // The key help of the status bar follows the buttons.
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco))
        BarraDeEstado1->setTextoAyuda(TextoAyudaTeclado(foco));
}

void TFicheros::Activar() { Mostrar(); }

void TFicheros::MenuPopup()
{
    const std::array<QAction *, 5> items = {Insertar1, Modificar1, Borrar1, Buscar1, Seleccionar1};
    const std::array<QToolButton *, 5> botones = {ToolButton1, ToolButton2, ToolButton3,
                                                  ToolButton4, ToolButton5};
    // The two arrays run in parallel: items[i] takes its state from botones[i], so their order
    // must match.
    for (size_t i = 0; i < 5; ++i)
        items[i]->setEnabled(botones[i]->isEnabled());
    // Return may belong to one action only. Both shortcuts are cleared first, and then selecting
    // goes before modifying, as in DobleClic.
    Modificar1->setShortcut({});
    Seleccionar1->setShortcut({});
    if (ToolButton5->isEnabled())
        Seleccionar1->setShortcut(QKeySequence(Qt::Key_Return));
    else if (ToolButton2->isEnabled())
        Modificar1->setShortcut(QKeySequence(Qt::Key_Return));
    Siemprevisible1->setChecked(SiempreVisible);
    const QList<QAction *> todos = PopupMenu1->actions();
    const bool hay = !TablaVacia();
    // Actions before index 9 are left alone here. After that the tag in data() decides: 0, also
    // the value when there is no data, needs a record; 10 needs a record whose FACTURADO field
    // exists and is false; another tag keeps its state.
    for (int i = 9; i < todos.size(); ++i) {
        QAction *a = todos[i];
        if (a->isSeparator())
            continue;
        const int tag = a->data().toInt();
        if (tag == 0) {
            a->setEnabled(hay);
        } else if (tag == 10) {
            const db::Field *f = hay ? Tabla.findField(QStringLiteral("FACTURADO")) : nullptr;
            a->setEnabled(hay && f && !f->asBoolean());
        }
    }
}

// ---- Operations ----

void TFicheros::Insertar()
{
    if (Editor)
        Editor->Insertar();
    DejaEnBlanco();
    ActualizaMenuEditar();
}

void TFicheros::Modificar()
{
    if (Editor)
        Editor->Modificar(true);
    DejaEnBlanco();
}

void TFicheros::Borrar()
{
    if (Editor)
        Editor->Borrar();
    DejaEnBlanco();
    ActualizaMenuEditar();
}

void TFicheros::Borrar(bool preguntar)
{
    if (preguntar) {
        Borrar();
        return;
    }
    if (TablaVacia() || !BorrarHabilitado() || !Editor)
        return;
    // The editor has a table of its own, so it is brought into line with this window's table
    // before it deletes. Tabla is refreshed afterwards to drop the deleted record.
    Editor->Sincronizar(Tabla);
    Editor->BorrarSinVista();
    Tabla.refresh();
    ActualizaBotones();
    ActualizaMenuEditar();
}

void TFicheros::Buscar()
{
    if (BuscarEnFichero())
        BuscarEnFichero()(*this);
    DejaEnBlanco();
}

void TFicheros::Seleccionar()
{
    ModalResult = mrOk;
    DejaEnBlanco();
    // During a pick, ElegirRegistro has this signal connected to its dialog, and mrOk ends the
    // dialog as accepted.
    emit resultadoModal(mrOk);
}

// Takes the first operation allowed: select, modify, then insert. Over an empty table the first
// two are disabled, which leaves inserting.
void TFicheros::DobleClic()
{
    if (ToolButton5->isEnabled())
        Seleccionar();
    else if (ToolButton2->isEnabled())
        Modificar();
    else if (ToolButton1->isEnabled())
        Insertar();
}

void TFicheros::CuentaRegistros()
{
    quint32 cuenta = 0;
    {
        // The block ends the wait cursor's life before the message appears.
        TCursorEspera espera;
        cuenta = Tabla.isOpen() ? Tabla.recordCount() : 0;
    }
    MostrarInformacion(TextoCuentaRegistros(TipoDocumento >= 0, cuenta));
}

void TFicheros::Actualizar()
{
    if (!Tabla.isOpen())
        return;
    Tabla.revalidate();
    Tabla.refresh();
    DBGrid1->Modelo()->revalidate();
    ActualizaBotones();
}

void TFicheros::Activada()
{
    EnfocarBusqueda();
    HabilitarBarraPrincipal();
    Actualizar();
    if (EsHijaMdi())
        ActualizaMenuEditar();
    if (AlActivar)
        AlActivar();
}

void TFicheros::Desactivada()
{
    // The main window's tool buttons are switched off only by an MDI child, so a window used in a
    // pick does not touch them. A position without a button is skipped.
    if (EsHijaMdi())
        if (TVQN *principal = TVQN::VQN())
            for (int i = 0; i < 6; ++i)
                if (QToolButton *b = principal->BotonHerramientas(i))
                    b->setEnabled(false);
    ActualizaMenuEditar();
    if (AlDesactivar)
        AlDesactivar();
}

void TFicheros::BotonPrincipal(int) {}

void TFicheros::DibujaCeldaEspecial(QPainter &, const QRect &, const QString &) {}

// ---- Closing ----

void TFicheros::closeEvent(QCloseEvent *evento)
{
    // As an MDI child, a window marked SiempreVisible is minimised instead of closed. In a pick it
    // has to close normally, hence the other two conditions.
    if (SiempreVisible && EsHijaMdi() && SubVentana()) {
        evento->ignore();
        SubVentana()->showMinimized();
        return;
    }
    QWidget::closeEvent(evento);
}

// The delayed resize can only enlarge. With the widget at 400x300 in a sub-window of 410x330, the
// frame takes 10x30; a minimum hint of 450x280 then asks for 460x310, and the result is 460x330.
// Shows that come from the window system do not resize.
void TFicheros::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    VigilarTeclas(this);
    // The design size may be less than the bands and the grid need with the machine's fonts.
    // The bands lay themselves out when shown, after this window: it grows once they have.
    if (!evento->spontaneous())
        QTimer::singleShot(0, this, [this] {
            // (The sub-window's own minimum leaves out what its contents need.)
            if (QMdiSubWindow *sub = SubVentana())
                sub->resize(sub->size().expandedTo(minimumSizeHint() + sub->size() - size()));
        });
}
