#include "documents/rejillaplazos.h"

#include "core/teclas.h"
#include "core/ayudateclado.h"
#include "core/combogrid.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/reloj.h"

#include <QApplication>
#include <QChildEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

constexpr int kColumnaFecha = 1;
constexpr int kColumnaConcepto = 2;
constexpr int kColumnaImporte = 3;

// The editor's text as a typed character would leave it before adding itself: without the
// selected part, which the character replaces.
QString TextoSinSeleccion(const QLineEdit *editor)
{
    QString texto = editor->text();
    if (editor->hasSelectedText())
        texto.remove(editor->selectionStart(), editor->selectedText().size());
    return texto;
}

int LongitudMaxima(int col)
{
    switch (col) {
    case kColumnaFecha:
        return TRejillaPlazos::LongitudFecha;
    case kColumnaConcepto:
        return TRejillaPlazos::LongitudConcepto;
    default:
        return TRejillaPlazos::LongitudImporte;
    }
}

QString &CampoDe(TFilaPlazo &fila, int col)
{
    switch (col) {
    case 0:
        return fila.Marca;
    case kColumnaFecha:
        return fila.Fecha;
    case kColumnaConcepto:
        return fila.Concepto;
    default:
        return fila.Importe;
    }
}

} // namespace

TRejillaPlazos::TRejillaPlazos(THintStringGrid *rejilla, TPlazosDocumento *plazos, QObject *parent)
        : QObject(parent), rejilla_(rejilla), plazos_(plazos)
{
    rejilla_->setColCount(4);
    rejilla_->setFixedCols(1);
    rejilla_->setFixedRows(1);
    rejilla_->setCells(0, 0, QStringLiteral("X"));
    rejilla_->setCells(kColumnaFecha, 0, QStringLiteral("       Fecha"));
    rejilla_->setCells(kColumnaConcepto, 0, QStringLiteral("Concepto"));
    rejilla_->setCells(kColumnaImporte, 0, QStringLiteral("Importe"));
    rejilla_->setTipoColumna(kColumnaImporte, 2);
    rejilla_->setEditable(true);

    connect(rejilla_, &THintStringGrid::textoEditado, this, &TRejillaPlazos::CeldaEditada);
    connect(rejilla_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TRejillaPlazos::CeldaCambiada);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *ahora) {
        const auto dentro = [this](QWidget *w) {
            return w && rejilla_ && (w == rejilla_ || rejilla_->isAncestorOf(w));
        };
        if (dentro(antes) && !dentro(ahora))
            SalirDeRejilla();
    });
    rejilla_->installEventFilter(this);
    rejilla_->viewport()->installEventFilter(this);
    rejilla_->horizontalHeader()->viewport()->installEventFilter(this);
    rejilla_->verticalHeader()->viewport()->installEventFilter(this);
    Mostrar();
}

void TRejillaPlazos::Mostrar()
{
    if (!rejilla_)
        return;
    rejilla_->OcultarEditor(); // what is being typed goes into the rows first
    mostrando_ = true;
    const TFilasPlazos &filas = plazos_->Filas();
    rejilla_->setRowCount(int(qMax<qsizetype>(1, filas.size())) + 1);
    for (int row = 1; row < rejilla_->RowCount(); ++row) {
        TFilaPlazo fila = Fila(row) < filas.size() ? filas[Fila(row)] : TFilaPlazo();
        for (int col = 0; col < 4; ++col)
            rejilla_->setCells(col, row, CampoDe(fila, col));
    }
    rejilla_->setEnabled(plazos_->Habilitado());
    const qsizetype ultima = rejilla_->RowCount() - 1;
    rejilla_->setRow(int(qBound<qsizetype>(1, plazos_->FilaActual() + 1, ultima)));
    rejilla_->setCol(qBound(kColumnaFecha, plazos_->ColumnaActual(), kColumnaImporte));
    FijarTag(rejilla_, rejilla_->Col() == kColumnaConcepto ? 28 : 628);
    mostrando_ = false;
}

void TRejillaPlazos::SalirDeRejilla()
{
    if (!rejilla_ || !plazos_->Habilitado())
        return;
    if (rejilla_->Col() == kColumnaFecha)
        plazos_->SalirDeFecha(Fila(rejilla_->Row()));
    else
        plazos_->CalcAdeudado();
    Mostrar();
    if (cambiado)
        cambiado();
}

void TRejillaPlazos::CeldaEditada(int col, int row, const QString &texto)
{
    const qsizetype i = Fila(row);
    if (i < 0 || col < kColumnaFecha || col > kColumnaImporte)
        return;
    TFilasPlazos &filas = plazos_->Filas();
    // The one empty row an empty grid shows becomes a row when typed into.
    while (filas.size() <= i)
        filas.append(TFilaPlazo());
    CampoDe(filas[i], col) = texto;
}

void TRejillaPlazos::CeldaCambiada(const QModelIndex &actual, const QModelIndex &anterior)
{
    if (mostrando_ || !actual.isValid() || !plazos_->Habilitado())
        return;
    const int col = actual.column() + 1;
    const int row = actual.row() + 1;
    FijarTag(rejilla_, col == kColumnaConcepto ? 28 : 628);
    plazos_->FijarCelda(Fila(row), col);
    if (anterior.isValid() && anterior.column() + 1 == kColumnaFecha && col != kColumnaFecha)
        plazos_->SalirDeFecha(Fila(anterior.row() + 1));
    else
        plazos_->CalcAdeudado();
    Mostrar();
    if (cambiado)
        cambiado();
}

bool TRejillaPlazos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (!rejilla_)
        return false;
    switch (evento->type()) {
    case QEvent::ChildPolished:
        // The cell's editor, made and polished by the view before it takes its first key.
        if (objeto == rejilla_->viewport())
            if (auto *editor =
                    qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(evento)->child()))
                editor->installEventFilter(this);
        return false;
    case QEvent::KeyPress:
        if (objeto == rejilla_)
            return Tecla(static_cast<QKeyEvent *>(evento), nullptr);
        if (auto *editor = qobject_cast<QLineEdit *>(objeto))
            return Tecla(static_cast<QKeyEvent *>(evento), editor);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // Titles and marks are never selected: a press on them acts, the rest is swallowed.
        QHeaderView *cabecera = nullptr;
        if (objeto == rejilla_->horizontalHeader()->viewport())
            cabecera = rejilla_->horizontalHeader();
        else if (objeto == rejilla_->verticalHeader()->viewport())
            cabecera = rejilla_->verticalHeader();
        if (!cabecera)
            return false;
        auto *raton = static_cast<QMouseEvent *>(evento);
        if (evento->type() == QEvent::MouseMove)
            return raton->buttons() != Qt::NoButton;
        if (evento->type() != QEvent::MouseButtonPress || raton->button() != Qt::LeftButton)
            return true;
        const int seccion = cabecera->logicalIndexAt(raton->position().toPoint());
        if (seccion < 0)
            return true;
        rejilla_->OcultarEditor();
        if (cabecera->orientation() == Qt::Vertical) {
            plazos_->ConmutaPago(seccion);
            Mostrar();
            if (cambiado)
                cambiado();
        } else {
            plazos_->FijarCelda(Fila(rejilla_->Row()), rejilla_->Col());
            plazos_->PulsarTitulo(seccion + 1);
        }
        return true;
    }
    default:
        return false;
    }
}

bool TRejillaPlazos::TeclaFilaDocumento(const QKeyEvent *tecla) const
{
    if (!CaracterTecleado(tecla).isNull())
        return true;
    switch (tecla->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        return true;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
        return tecla->modifiers() & Qt::ControlModifier;
    default:
        return false;
    }
}

bool TRejillaPlazos::EsFilaDocumento(int row) const
{
    const qsizetype i = Fila(row);
    return i >= 0 && i < plazos_->Filas().size() && MarcaDe(plazos_->Filas()[i]) == MarcaDocumento;
}

void TRejillaPlazos::Escribir(int col, int row, const QString &texto, QLineEdit *editor)
{
    if (editor) {
        editor->setText(texto);
        return;
    }
    rejilla_->setCells(col, row, texto);
    CeldaEditada(col, row, texto);
}

void TRejillaPlazos::BorrarFilaActual()
{
    rejilla_->OcultarEditor();
    TFilasPlazos &filas = plazos_->Filas();
    const qsizetype i = Fila(rejilla_->Row());
    if (filas.size() <= 1) {
        plazos_->VaciaPlazo(0);
        plazos_->FijarCelda(0, kColumnaFecha);
    } else if (i < filas.size()) {
        filas.removeAt(i);
        plazos_->FijarCelda(qMin(i, filas.size() - 1), rejilla_->Col());
    }
    plazos_->CalcAdeudado();
    Mostrar();
    if (cambiado)
        cambiado();
}

bool TRejillaPlazos::Tecla(QKeyEvent *tecla, QLineEdit *editor)
{
    const int col = rejilla_->Col();
    const int row = rejilla_->Row();
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    if (ctrl && tecla->key() == Qt::Key_P) {
        rejilla_->OcultarEditor();
        plazos_->ConmutaPago(Fila(row));
        Mostrar();
        if (cambiado)
            cambiado();
        return true;
    }
    if (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab)
        return false;
    if (EsFilaDocumento(row) && TeclaFilaDocumento(tecla)) {
        AvisoLineaImporte();
        return true;
    }
    if (ctrl && EsIntro(tecla)) {
        rejilla_->OcultarEditor();
        const TSelectorEnCelda &selector = col == kColumnaFecha
                                               ? plazos_->Selectores.CalendarioEnCelda
                                               : plazos_->Selectores.CalculadoraEnCelda;
        if ((col == kColumnaFecha || col == kColumnaImporte) && selector)
            selector(Fila(row), col);
        return true;
    }
    if (EsTeclaSuprimirPalabra(tecla)) {
        BorrarFilaActual();
        return true;
    }
    if (tecla->key() == Qt::Key_Insert && !tecla->modifiers()) {
        rejilla_->OcultarEditor();
        plazos_->InsertarPlazo(Fila(row) + 1);
        Mostrar();
        if (cambiado)
            cambiado();
        return true;
    }
    QChar c = CaracterTecleado(tecla);
    if (c.isNull())
        return false; // movement and the editing keys pass
    const QString texto = editor ? editor->text() : rejilla_->Cells(col, row);
    if (col == kColumnaFecha) {
        if (c == u'H' || c == u'h') {
            Escribir(col, row, FechaATexto(Hoy()), editor);
            return true;
        }
        if (!(EsDigito(c) || c == u'-' || c == u'.' || c == u'/'))
            return true;
    } else if (col == kColumnaImporte) {
        if (c == u'-' && !texto.isEmpty()) {
            Escribir(col, row, texto.startsWith(u'-') ? texto.mid(1) : QString(u'-') + texto,
                     editor);
            return true;
        }
        if (c == u'.') {
            // The thousands separator of the keypad types the decimal comma.
            QKeyEvent coma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
            QCoreApplication::sendEvent(editor ? static_cast<QObject *>(editor) : rejilla_.data(),
                                        &coma);
            return true;
        }
        if (c == u',' && editor && TextoSinSeleccion(editor).contains(u','))
            return true;
        if (!(EsDigito(c) || c == u'-' || c == u','))
            return true;
    }
    return editor && !editor->hasSelectedText() && editor->text().size() >= LongitudMaxima(col);
}
