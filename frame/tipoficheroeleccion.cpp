// TFicheros: the modal pick of a record, dragging a grid row onto the buttons, and the wheel.
#include "frame/tipofichero.h"

#include "core/controleshint.h"
#include "core/hintdbgrid.h"
#include "core/serviciosventanas.h"
#include "frame/barrabandas.h"
#include "frame/qn.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Lends the window to a modal dialog so that a record can be picked, and handles rows dragged onto
// the tool buttons and the wheel. ElegirRegistro moves the widget into the dialog, waits until
// resultadoModal closes it, and leaves the way back to Relegar. PrepararArrastre makes the buttons
// accept drops and filters their events; FiltroArrastreYRueda turns a good drop into a click.
// eligiendo_ bars a second pick while one runs, and ruedaReenviada_ keeps a forwarded wheel event
// from being forwarded again.
bool TFicheros::ElegirRegistro(int edit, const QString &texto)
{
    if (eligiendo_)
        return false;
    OcultarSugerenciaCelda();
    // Owner to give back when there is no MDI area to return to.
    if (!SubVentana())
        dueno_ = parentWidget();
    const QSize tamano = SubVentana() ? SubVentana()->size() : size();
    CambiaFormStyle(TEstiloFichero::Normal);

    QDialog dialogo(VentanaPrincipal());
    dialogo.setObjectName(QStringLiteral("EleccionFichero"));
    dialogo.setWindowTitle(windowTitle());
    auto *marco = new QVBoxLayout(&dialogo);
    marco->setContentsMargins(0, 0, 0, 0);
    // The layout makes this window a child of the dialog, which lives on the stack. Both ways out
    // must detach it first, since Qt deletes children with their parent.
    marco->addWidget(this);
    dialogo.resize(tamano);
    show();
    connect(this, &TFicheros::resultadoModal, &dialogo, [&dialogo](int resultado) {
        dialogo.done(resultado == mrOk ? QDialog::Accepted : QDialog::Rejected);
    });

    QLineEdit *destino = edit == 1 ? Edit1 : static_cast<QLineEdit *>(Edit2);
    for (int banda = 0; banda < CoolBar1->Cuenta(); ++banda) {
        QWidget *control = CoolBar1->Control(banda);
        // A hidden band would leave the focus on an edit nobody can see. The band's control may be
        // the edit itself or a container around it.
        if ((control == destino || control->isAncestorOf(destino)) && !CoolBar1->Visible(banda))
            CoolBar1->FijarVisible(banda, true);
    }
    destino->setFocus();
    EntrarEdit(edit == 1 ? 1 : 2);
    destino->setText(texto); // the incremental search runs
    if (edit == 1)
        destino->selectAll();
    else
        destino->setCursorPosition(int(destino->text().size()));
    // ToolButton5 depends on EsHijaMdi() as well as on the table, so its state is worked out again
    // after the change of form style.
    ActualizaBotones();

    ModalResult = mrNone;
    eligiendo_ = true;
    int resultado = QDialog::Rejected;
    try {
        resultado = dialogo.exec();
    } catch (...) {
        // The normal clean-up is repeated before the exception goes on. With eligiendo_ left true,
        // each later pick would be refused.
        eligiendo_ = false;
        disconnect(this, &TFicheros::resultadoModal, &dialogo, nullptr);
        setParent(nullptr);
        Relegar();
        throw;
    }
    eligiendo_ = false;
    disconnect(this, &TFicheros::resultadoModal, &dialogo, nullptr);
    marco->removeWidget(this);
    setParent(nullptr); // out of the dialog before it goes
    Relegar();
    return resultado == QDialog::Accepted;
}

void TFicheros::Relegar()
{
    if (!EsHijaMdi()) {
        // Only a window without a parent goes back to dueno_; one that has a parent keeps it.
        if (!TVQN::VQN() && dueno_ && !parentWidget())
            setParent(dueno_);
        CambiaFormStyle(TEstiloFichero::HijaMdi);
    }
    if (QMdiSubWindow *sub = SubVentana()) {
        // setParent leaves a widget hidden, so the window is shown as well as its sub-window.
        sub->show();
        show();
        sub->lower(); // behind the other windows
    }
    if (QWidget *principal = VentanaPrincipal())
        principal->activateWindow();
}

bool TFicheros::ArrastreDeRejilla(const QMimeData *datos) const
{
    // Only a drag begun in this window's own grid counts; rows from another window's grid are
    // refused.
    return THintDBGrid::OrigenArrastre(datos) == DBGrid1;
}

bool TFicheros::AceptaArrastre(const QMimeData *datos, int) { return ArrastreDeRejilla(datos); }

void TFicheros::SoltarEnBoton(const QMimeData *datos, int indice)
{
    if (ArrastreDeRejilla(datos))
        Ejecutar([this, indice] { BotonPrincipal(indice); });
}

void TFicheros::PrepararArrastre()
{
    // These three act on an existing record: modify, delete and select. The filter below tests for
    // the same three, so both lists must change together.
    for (QToolButton *b : {ToolButton2, ToolButton3, ToolButton5}) {
        b->setAcceptDrops(true);
        b->installEventFilter(this);
    }
}

bool TFicheros::FiltroArrastreYRueda(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        // Escape in the series combo is no key: the window stays.
        if (ComboSerie && objeto == ComboSerie &&
            static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Escape) {
            // Accepting the ShortcutOverride makes Qt deliver Escape as a key press instead of a
            // shortcut; the KeyPress that follows is then swallowed by returning true.
            evento->accept();
            return evento->type() == QEvent::KeyPress;
        }
        return false;
    case QEvent::FocusIn:
        if (ComboSerie && objeto == ComboSerie)
            DejaEnBlanco();
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *b = qobject_cast<QToolButton *>(objeto);
        if (!b || (b != ToolButton2 && b != ToolButton3 && b != ToolButton5))
            return false;
        auto *arrastre = static_cast<QDragMoveEvent *>(evento);
        if (ArrastreDeRejilla(arrastre->mimeData()) && b->isEnabled())
            arrastre->acceptProposedAction();
        else
            arrastre->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *b = qobject_cast<QToolButton *>(objeto);
        if (!b || (b != ToolButton2 && b != ToolButton3 && b != ToolButton5))
            return false;
        auto *suelta = static_cast<QDropEvent *>(evento);
        // Origin and button state are tested again at the drop. A refused drop still returns true,
        // so the button does not handle it either.
        if (!ArrastreDeRejilla(suelta->mimeData()) || !b->isEnabled()) {
            suelta->ignore();
            return true;
        }
        suelta->acceptProposedAction();
        b->click(); // as a click on the button
        return true;
    }
    case QEvent::Wheel: {
        // The wheel scrolls the grid wherever the pointer is in the window.
        if (ruedaReenviada_ || !objeto->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(objeto);
        auto *rueda = static_cast<QWheelEvent *>(evento);
        if (w == DBGrid1 || DBGrid1->isAncestorOf(w))
            return false;
        // An event that reaches the window itself may still lie over the grid, so the child under
        // the pointer decides.
        if (w == this) {
            QWidget *debajo = childAt(rueda->position().toPoint());
            if (debajo && (debajo == DBGrid1 || DBGrid1->isAncestorOf(debajo)))
                return false;
        }
        QWidget *vista = DBGrid1->viewport();
        // The copy is needed because the local position must be in the viewport's coordinates; the
        // other values pass unchanged.
        QWheelEvent copia(vista->mapFromGlobal(rueda->globalPosition()), rueda->globalPosition(),
                          rueda->pixelDelta(), rueda->angleDelta(), rueda->buttons(),
                          rueda->modifiers(), rueda->phase(), rueda->inverted());
        // sendEvent returns only after delivery. If the event climbs back to a filtered widget
        // meanwhile, the flag lets it pass instead of starting an endless loop.
        ruedaReenviada_ = true;
        QCoreApplication::sendEvent(vista, &copia);
        ruedaReenviada_ = false;
        evento->accept();
        return true;
    }
    default:
        return false;
    }
}
