#include "frame/paginatyc.h"

#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/listastyc.h"
#include "core/mensajes.h"
#include "core/muestrascolor.h"
#include "frame/seleccionarcolor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A grid whose open cell editor passes its keys to the page first.
class TRejillaTyC : public THintStringGrid {
public:
    using THintStringGrid::THintStringGrid;
    std::function<bool(QWidget *editor, QKeyEvent *tecla)> Filtro;

protected:
    bool TeclaEditor(QWidget *editor, QKeyEvent *tecla) override
    {
        if (Filtro && Filtro(editor, tecla))
            return true;
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            !(tecla->modifiers() & Qt::ControlModifier)) {
            // The cell takes its text; the key does not reach the dialog's default button.
            CerrarEditor(editor, true);
            return true;
        }
        return false;
    }
};

bool EsControlPermitido(const QKeyEvent *tecla)
{
    if (!(tecla->modifiers() & Qt::ControlModifier))
        return false;
    const int k = tecla->key();
    return k == Qt::Key_C || k == Qt::Key_V || k == Qt::Key_X || k == Qt::Key_Z;
}

bool EsCtrlRetroceso(const QKeyEvent *tecla)
{
    return (tecla->key() == Qt::Key_Backspace && (tecla->modifiers() & Qt::ControlModifier)) ||
           tecla->text() == QString(QChar(127));
}

bool EsCtrlIntro(const QKeyEvent *tecla)
{
    return (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
           (tecla->modifiers() & Qt::ControlModifier);
}

THintStringGrid *NuevaRejilla(QWidget *padre, int columnas)
{
    auto *r = new TRejillaTyC(padre);
    r->setFixedCols(0);
    r->setColCount(columnas);
    r->setFixedRows(1);
    r->setRowCount(2);
    r->setEditable(true);
    return r;
}

} // namespace

TPaginaTyC::TPaginaTyC(QWidget *parent) : QWidget(parent)
{
    auto *cuerpo = new QHBoxLayout(this);
    auto *moda = new QVBoxLayout;
    moda->addWidget(new QLabel(QStringLiteral("<b>Moda</b>"), this));
    auto *grupos = new QHBoxLayout;
    moda->addLayout(grupos);
    auto hacerGrupo = [&](const QString &check, QCheckBox *&casilla, QGroupBox *&grupo,
                          THintStringGrid *&rejilla, int columnas, QPushButton *&ins,
                          QPushButton *&supr) {
        auto *columna = new QVBoxLayout;
        casilla = new QCheckBox(check, this);
        columna->addWidget(casilla);
        grupo = new QGroupBox(this);
        auto *g = new QVBoxLayout(grupo);
        rejilla = NuevaRejilla(grupo, columnas);
        g->addWidget(rejilla);
        auto *botones = new QHBoxLayout;
        ins = new QPushButton(QStringLiteral("Insertar"), grupo);
        supr = new QPushButton(QStringLiteral("Eliminar"), grupo);
        botones->addWidget(ins);
        botones->addWidget(supr);
        g->addLayout(botones);
        columna->addWidget(grupo);
        grupos->addLayout(columna);
    };
    hacerGrupo(QStringLiteral("Usar &tallas"), CheckTallas, GroupTallas, GridTallas, 1, BtnInsTalla,
               BtnSuprTalla);
    hacerGrupo(QStringLiteral("Usar &colores"), CheckColores, GroupColores, GridColores, 2,
               BtnInsColor, BtnSuprColor);
    GridColores->setColWidths(0, 40);
    GridColores->setColWidths(1, 120);
    cuerpo->addLayout(moda, 3);
    auto *alimentacion = new QVBoxLayout;
    alimentacion->addWidget(new QLabel(QStringLiteral("<b>Alimentación / Medicamentos</b>"), this));
    CheckTrazabilidad = new QCheckBox(QStringLiteral("Habilitar tra&zabilidad"), this);
    alimentacion->addWidget(CheckTrazabilidad);
    alimentacion->addStretch();
    cuerpo->addLayout(alimentacion, 1);

    connect(CheckTallas, &QCheckBox::toggled, this, [this] { CheckTallasClick(); });
    connect(CheckColores, &QCheckBox::toggled, this, [this] { CheckColoresClick(); });
    connect(CheckTrazabilidad, &QCheckBox::toggled, this, [this] { CheckTrazabilidadClick(); });
    for (THintStringGrid *r : {GridTallas, GridColores}) {
        connect(
            r, &THintStringGrid::textoEditado, this,
            [this, r](int col, int row, const QString &texto) { FijarCelda(r, col, row, texto); });
        r->installEventFilter(this);
        static_cast<TRejillaTyC *>(r)->Filtro = [this, r](QWidget *, QKeyEvent *tecla) {
            return TeclaRejilla(r, tecla);
        };
    }
    GridColores->viewport()->installEventFilter(this);
    connect(BtnInsTalla, &QPushButton::clicked, this, [this] { Insertar(GridTallas); });
    connect(BtnSuprTalla, &QPushButton::clicked, this, [this] { Eliminar(GridTallas); });
    connect(BtnInsColor, &QPushButton::clicked, this, [this] { Insertar(GridColores); });
    connect(BtnSuprColor, &QPushButton::clicked, this, [this] { Eliminar(GridColores); });
    GridColores->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &r, bool) {
        if (col != 0 || row < 1)
            return false;
        p.fillRect(r, GridColores->palette().base());
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        DibujarColor(p, r.adjusted(1, 1, -1, -1), GridColores->Cells(0, row));
        return true;
    });
    ElegirColor = [this](const QString &actual, QString &elegido) {
        TVSelCol selector(this);
        selector.Iniciar(actual);
        if (!selector.Elegir())
            return false;
        elegido = selector.Codigo();
        return true;
    };
}

void TPaginaTyC::Cargar()
{
    fijando_ = true;
    GridTallas->setCells(0, 0, QStringLiteral("Talla"));
    GridColores->setCells(1, 0, QStringLiteral("Nombre"));
    tallasAntes_ = UsarTallas;
    coloresAntes_ = UsarColores;
    trazabilidadAntes_ = UsarTrazabilidad;
    GridTallas->setRowCount(1 + qMax(1, int(ListaTallas.size())));
    for (int i = 0; i < ListaTallas.size(); ++i)
        GridTallas->setCells(0, i + 1, ListaTallas[i]);
    GridColores->setRowCount(1 + qMax(1, int(ListaColores.size())));
    for (int i = 0; i < ListaColores.size(); ++i) {
        GridColores->setCells(0, i + 1, ListaColores[i].left(7));
        GridColores->setCells(1, i + 1, ListaColores[i].mid(7));
    }
    fijando_ = false;
    if (ListaTallas.isEmpty())
        Defectos(GridTallas, 1);
    if (ListaColores.isEmpty())
        Defectos(GridColores, 1);
    CheckTallas->setChecked(UsarTallas);
    CheckColores->setChecked(UsarColores);
    CheckTrazabilidad->setChecked(UsarTrazabilidad);
    CheckTallasClick();
    CheckColoresClick();
}

TCambioTallas TPaginaTyC::Cambio() const
{
    TCambioTallas c;
    c.tallasAntes = tallasAntes_;
    c.coloresAntes = coloresAntes_;
    c.trazabilidadAntes = trazabilidadAntes_;
    c.tallas = CheckTallas->isChecked();
    c.colores = CheckColores->isChecked();
    c.trazabilidad = CheckTrazabilidad->isChecked();
    return c;
}

QStringList TPaginaTyC::Tallas() const
{
    QStringList l;
    for (int row = 1; row < GridTallas->RowCount(); ++row)
        l << GridTallas->Cells(0, row);
    return l;
}

QStringList TPaginaTyC::Colores() const
{
    QStringList l;
    for (int row = 1; row < GridColores->RowCount(); ++row)
        l << GridColores->Cells(0, row) + GridColores->Cells(1, row);
    return l;
}

void TPaginaTyC::Habilitar(QCheckBox *check, QGroupBox *grupo, THintStringGrid *rejilla)
{
    const bool on = check->isChecked();
    grupo->setEnabled(on);
    QPalette p = rejilla->palette();
    p.setColor(QPalette::Base, on ? QApplication::palette().color(QPalette::Base)
                                  : QApplication::palette().color(QPalette::Button));
    rejilla->setPalette(p);
    if (on)
        CheckTrazabilidad->setChecked(false);
}

void TPaginaTyC::CheckTallasClick() { Habilitar(CheckTallas, GroupTallas, GridTallas); }
void TPaginaTyC::CheckColoresClick() { Habilitar(CheckColores, GroupColores, GridColores); }

void TPaginaTyC::CheckTrazabilidadClick()
{
    if (!CheckTrazabilidad->isChecked())
        return;
    CheckTallas->setChecked(false);
    CheckColores->setChecked(false);
}

QStringList TPaginaTyC::Otros(THintStringGrid *rejilla, int col, int row) const
{
    QStringList l;
    for (int r = 1; r < rejilla->RowCount(); ++r)
        if (r != row)
            l << rejilla->Cells(col, r);
    return l;
}

void TPaginaTyC::FijarCelda(THintStringGrid *rejilla, int col, int row, const QString &texto)
{
    if (fijando_ || rejilla->EditorMode())
        return;
    fijando_ = true;
    QString valor;
    if (rejilla == GridTallas) {
        valor = ValidarTalla(texto, Otros(rejilla, 0, row));
    } else if (col == 1) {
        valor = ValidarNombreColor(texto, Otros(rejilla, 1, row));
    } else {
        const TCodigoColorValidado v =
            ValidarCodigoColor(texto, rejilla->Cells(0, row), Otros(rejilla, 0, row));
        valor = v.codigo;
        if (v.agotado)
            MostrarError(MensajeColorAgotado());
    }
    rejilla->setCells(col, row, valor);
    fijando_ = false;
}

void TPaginaTyC::Defectos(THintStringGrid *rejilla, int row)
{
    rejilla->setCells(0, row, QString());
    if (rejilla == GridTallas) {
        FijarCelda(rejilla, 0, row, TallaPorOmision);
        return;
    }
    rejilla->setCells(1, row, QString());
    FijarCelda(rejilla, 0, row, ColorPorOmision);
    FijarCelda(rejilla, 1, row, NombreColorPorOmision);
}

void TPaginaTyC::Insertar(THintStringGrid *rejilla)
{
    rejilla->OcultarEditor();
    const int row = qMax(1, rejilla->Row());
    rejilla->InsertarFila(row);
    Defectos(rejilla, row);
    rejilla->setRow(row);
    if (rejilla == GridColores)
        rejilla->setCol(1);
    rejilla->setFocus();
    rejilla->MostrarEditor();
}

void TPaginaTyC::Eliminar(THintStringGrid *rejilla)
{
    rejilla->OcultarEditor();
    if (rejilla->RowCount() > 2)
        rejilla->BorrarFila(qMax(1, rejilla->Row()));
    else
        Defectos(rejilla, 1);
}

void TPaginaTyC::ElegirColorFila(int row)
{
    if (row < 1 || row >= GridColores->RowCount() || !ElegirColor)
        return;
    QString elegido;
    if (ElegirColor(GridColores->Cells(0, row), elegido))
        FijarCelda(GridColores, 0, row, elegido);
}

// The keys of both grids, with the editor open (called by its filter) or closed (the grid's own
// filter). True: consumed.
bool TPaginaTyC::TeclaRejilla(THintStringGrid *rejilla, QKeyEvent *tecla)
{
    const bool editando = rejilla->EditorMode();
    if (EsCtrlRetroceso(tecla)) {
        Eliminar(rejilla);
        return true;
    }
    if (rejilla == GridColores &&
        (EsCtrlIntro(tecla) || (rejilla->Col() == 0 && !tecla->text().isEmpty() &&
                                tecla->key() != Qt::Key_Escape && tecla->key() != Qt::Key_Tab))) {
        rejilla->OcultarEditor();
        ElegirColorFila(rejilla->Row());
        return true;
    }
    if (!editando) {
        switch (tecla->key()) {
        case Qt::Key_Insert:
            Insertar(rejilla);
            return true;
        case Qt::Key_F2:
            return true;
        case Qt::Key_Escape:
            if (AlEscape)
                AlEscape();
            return true;
        case Qt::Key_Down:
            if (rejilla->Row() == rejilla->RowCount() - 1) {
                const int row = rejilla->RowCount();
                rejilla->setRowCount(row + 1);
                Defectos(rejilla, row);
                rejilla->setRow(row);
                rejilla->setCol(rejilla->ColCount() - 1);
                rejilla->MostrarEditor();
                return true;
            }
            return false;
        default:
            break;
        }
    }
    if (rejilla != GridTallas)
        return false;
    // Sizes: upper-case letters and digits, at most four.
    const QString texto = tecla->text();
    if (texto.isEmpty() || EsControlPermitido(tecla) || tecla->key() == Qt::Key_Backspace ||
        tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter ||
        tecla->key() == Qt::Key_Escape || tecla->key() == Qt::Key_Tab)
        return false;
    const QChar c = texto.at(0).toUpper();
    const bool valido = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    const bool lleno = editando && edit && edit->text().size() >= 4 && !edit->hasSelectedText();
    if (!valido || lleno) {
        QApplication::beep();
        return true;
    }
    if (editando && edit && c != texto.at(0)) {
        edit->insert(QString(c));
        return true;
    }
    if (!editando && c != texto.at(0)) {
        // The key opens the editor: hand it the upper-case letter instead.
        QKeyEvent mayuscula(QEvent::KeyPress, tecla->key(), tecla->modifiers(), QString(c));
        QApplication::sendEvent(rejilla, &mayuscula);
        return true;
    }
    return false;
}

bool TPaginaTyC::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && (objeto == GridTallas || objeto == GridColores)) {
        auto *r = static_cast<THintStringGrid *>(objeto);
        auto *tecla = static_cast<QKeyEvent *>(evento);
        // The re-sent upper-case key goes through.
        if (!r->EditorMode() && tecla->text().size() == 1 &&
            tecla->text() == tecla->text().toUpper() && r == GridTallas &&
            tecla->text().at(0).isLetter())
            return false;
        return TeclaRejilla(r, tecla);
    }
    if (objeto == GridColores->viewport() && evento->type() == QEvent::MouseButtonPress) {
        const QModelIndex i = GridColores->indexAt(static_cast<QMouseEvent *>(evento)->pos());
        if (i.isValid() && i.column() == 0) {
            GridColores->OcultarEditor();
            const int row = i.row() + GridColores->FixedRows();
            GridColores->setRow(row);
            ElegirColorFila(row);
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}
