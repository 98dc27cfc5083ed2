// TFicheros: the search edits, the routing of typed characters and the key commands.
#include "frame/tipofichero.h"

#include "core/controleshint.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintdbgrid.h"
#include "core/textos.h"
#include "core/barraestado.h"
#include "platform/db/error.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>

namespace {

const QColor kNavy(0, 0, 128);
const QColor kNegro(0, 0, 0);

// Stops a widget's painting for the lifetime of the object, also when a move throws.
class SinRepintar {
public:
    explicit SinRepintar(QWidget *w) : w_(w) { w_->setUpdatesEnabled(false); }
    ~SinRepintar() { w_->setUpdatesEnabled(true); }
    SinRepintar(const SinRepintar &) = delete;
    SinRepintar &operator=(const SinRepintar &) = delete;

private:
    QWidget *w_;
};

} // namespace

QLineEdit *TFicheros::EditNumero(int edit) const
{
    return edit == 1 ? Edit1 : static_cast<QLineEdit *>(Edit2);
}

bool TFicheros::EsEditBusqueda(QWidget *w) const
{
    return w && (w == Edit1 || w == static_cast<QWidget *>(Edit2));
}

int TFicheros::NumeroEdit(QWidget *w) const
{
    return w == Edit1 ? 1 : (w && w == static_cast<QWidget *>(Edit2) ? 2 : 0);
}

bool TFicheros::AceptaCaracter(int edit, QChar c) const
{
    const ushort u = c.unicode();
    switch (TipoBusqueda[size_t(edit - 1)]) {
    case tbCodigo:
        return c >= u'0' && c <= u'9';
    case tbFecha:
        return u == 10 || c == u'-' || c == u'.' || c == u'/' || (c >= u'0' && c <= u'9') ||
               c == u'H' || c == u'h';
    case tbNumero:
        return c == u'*' || (c >= u'0' && c <= u'9');
    default:
        return u >= 32;
    }
}

QVariant TFicheros::ClaveBusqueda(int edit, const QString &texto) const
{
    if (texto.isEmpty())
        return {};
    switch (TipoBusqueda[size_t(edit - 1)]) {
    case tbCodigo: {
        const int largo = EditNumero(edit)->maxLength();
        return largo < 32767 ? texto.rightJustified(largo, u'0', true) : texto;
    }
    case tbFecha: {
        const QString fecha = NormalizarFecha(texto, false).left(10);
        if (fecha.isEmpty())
            return {};
        const QDate d = TextoAFecha(fecha);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case tbNumero:
        return ExpandirAsteriscos(texto);
    default:
        if (edit == 1 && TipoDocumento >= 0 && TipoDocumento < 6)
            return SerieActual[size_t(TipoDocumento)] + texto;
        return texto;
    }
}

void TFicheros::EntrarEdit(int edit)
{
    const QString campo = edit == 1 ? CampoBusqueda1 : CampoBusqueda2;
    {
        const QSignalBlocker bloqueo(EditNumero(3 - edit));
        EditNumero(3 - edit)->clear();
    }
    if (Tabla.isOpen() && !campo.isEmpty() &&
        Tabla.indexName().compare(campo, Qt::CaseInsensitive) != 0) {
        // Another order, the same record.
        const db::Bookmark marca = Tabla.bookmark();
        Tabla.setIndexName(campo);
        if (marca.isValid()) {
            try {
                Tabla.gotoBookmark(marca);
            } catch (const db::EngineError &) {
                // The record is gone: the first of the new order stays current.
            }
        }
    }
    PonerColorTitulo(edit == 1 ? ColumnaBusqueda1 : ColumnaBusqueda2, kNavy);
    PonerColorTitulo(edit == 1 ? ColumnaBusqueda2 : ColumnaBusqueda1, kNegro);
}

void TFicheros::BuscarIncremental(int edit)
{
    const QString texto = EditNumero(edit)->text();
    const QVariant clave = ClaveBusqueda(edit, texto);
    if (!clave.isValid() || !Tabla.isOpen())
        return;
    const QString campo = edit == 1 ? CampoBusqueda1 : CampoBusqueda2;
    if (Tabla.indexName().compare(campo, Qt::CaseInsensitive) != 0) {
        // Typed without entering the edit (text set by code): its index first.
        const QSignalBlocker bloqueo(EditNumero(3 - edit));
        EntrarEdit(edit);
    }
    Tabla.findNearest({clave});
    DBGrid1->viewport()->update();
}

int TFicheros::FilasVisibles() const
{
    const int alto = DBGrid1->verticalHeader()->defaultSectionSize();
    return alto > 0 ? qMax(1, DBGrid1->viewport()->height() / alto) : 1;
}

void TFicheros::SaltoDeGrupo(bool adelante)
{
    const db::Field *campo = Tabla.findField(Tabla.indexName());
    SinRepintar pausa(DBGrid1);
    if (!campo) {
        adelante ? Tabla.next() : Tabla.prior();
        return;
    }
    const QVariant actual = campo->value();
    while (adelante ? !Tabla.eof() : !Tabla.bof()) {
        adelante ? Tabla.next() : Tabla.prior();
        if (Tabla.fieldByName(campo->name()).value() != actual)
            break;
    }
}

bool TFicheros::FormKeyDown(QKeyEvent *evento)
{
    QWidget *foco = QApplication::focusWidget();
    const Qt::KeyboardModifiers mods = evento->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const auto mover = [&](const std::function<void()> &accion) {
        Ejecutar([&] {
            if (Tabla.isOpen())
                accion();
            DejaEnBlanco();
            ActualizaBotones();
        });
        return true;
    };
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl && EsEditBusqueda(foco) && TipoBusqueda[size_t(NumeroEdit(foco) - 1)] == tbFecha)
            return false;
        Ejecutar([this] { DobleClic(); });
        return true;
    case Qt::Key_PageUp:
        return mover([this] { Tabla.moveBy(-(FilasVisibles() - 1)); });
    case Qt::Key_PageDown:
        return mover([this] { Tabla.moveBy(FilasVisibles() - 1); });
    case Qt::Key_End:
        return mover([this] { Tabla.last(); });
    case Qt::Key_Home:
        return mover([this] { Tabla.first(); });
    case Qt::Key_Up:
        return mover([&] {
            if (Tabla.bof())
                return;
            if (ctrl)
                SaltoDeGrupo(false);
            else
                Tabla.prior();
        });
    case Qt::Key_Down:
        if ((mods & Qt::AltModifier) && !ctrl)
            return false; // opens combo lists
        return mover([&] {
            if (Tabla.eof())
                return;
            if (ctrl)
                SaltoDeGrupo(true);
            else
                Tabla.next();
        });
    case Qt::Key_Insert:
        if (ToolButton1->isEnabled())
            Ejecutar([this] { Insertar(); });
        return true;
    case Qt::Key_Delete:
        if (auto *edit = qobject_cast<QLineEdit *>(foco);
            edit && EsEditBusqueda(edit) && edit->hasSelectedText())
            return false;
        Ejecutar([this] { Borrar(); });
        return true;
    case Qt::Key_A:
        if (ctrl && !(mods & (Qt::AltModifier | Qt::ShiftModifier))) {
            return mover([this] { Actualizar(); });
        }
        return false;
    default:
        return false;
    }
}

bool TFicheros::FormKeyPress(QKeyEvent *evento)
{
    const QString texto = evento->text();
    if (evento->key() == Qt::Key_Escape) {
        ModalResult = mrCancel;
        if (!EsHijaMdi()) {
            emit resultadoModal(mrCancel);
        } else if (QMdiSubWindow *sub = SubVentana()) {
            sub->close(); // closes, or minimises a pinned window
        } else {
            close();
        }
        return true;
    }
    if (texto.isEmpty() || (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = texto.at(0);
    if (c == u'\b' || c == QChar(127))
        return false; // Backspace passes
    if (c == u'\r')
        return true; // Enter acts in FormKeyDown
    QWidget *foco = QApplication::focusWidget();
    const int enfocado = NumeroEdit(foco);
    const auto puede = [this](int edit) {
        QLineEdit *e = EditNumero(edit);
        return e->isEnabled() && e->isVisibleTo(this);
    };
    int destino = enfocado ? enfocado : 1;
    if (!(puede(destino) && AceptaCaracter(destino, c))) {
        destino = 3 - destino;
        if (!(puede(destino) && AceptaCaracter(destino, c)))
            return true; // nobody takes it
    }
    if (destino == enfocado)
        return false; // the focused edit types it itself
    QLineEdit *edit = EditNumero(destino);
    if (c.unicode() >= 32 &&
        !(TipoBusqueda[size_t(destino - 1)] == tbFecha && (c == u'H' || c == u'h'))) {
        edit->setFocus();
        EntrarEdit(destino);
        edit->insert(destino == 1 ? QString(c).toUpper() : QString(c));
    }
    return true;
}

void TFicheros::VigilarTeclas(QWidget *raiz)
{
    raiz->installEventFilter(this);
    // The record editor is a child too, but a window of its own: its keys are its own.
    for (QWidget *w : raiz->findChildren<QWidget *>())
        if ((w->focusPolicy() != Qt::NoFocus || EsEditBusqueda(w)) && w->window() == window())
            w->installEventFilter(this);
}

bool TFicheros::eventFilter(QObject *objeto, QEvent *evento)
{
    if (FiltroArrastreYRueda(objeto, evento))
        return true;
    switch (evento->type()) {
    case QEvent::FocusIn:
        if (const int edit =
                objeto->isWidgetType() ? NumeroEdit(static_cast<QWidget *>(objeto)) : 0)
            Ejecutar([this, edit] { EntrarEdit(edit); });
        if (objeto->isWidgetType())
            BarraDeEstado1->setTextoAyuda(TextoAyudaTeclado(static_cast<QWidget *>(objeto)));
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // Each key once: at the focused control, or at the window when no control of it has the
        // focus.
        QWidget *foco = QApplication::focusWidget();
        const bool aqui = objeto == foco || (objeto == this && (!foco || !isAncestorOf(foco)));
        if (!aqui)
            break;
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (evento->type() == QEvent::ShortcutOverride) {
            // The window's keys go before any shortcut of the main window.
            switch (tecla->key()) {
            case Qt::Key_Insert:
            case Qt::Key_Delete:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                evento->accept();
                return false;
            default:
                break;
            }
            break;
        }
        if (FormKeyDown(tecla) || FormKeyPress(tecla))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(objeto, evento);
}
