/*
 * Builds the window that the document conversions share and moves rows between its two grids.
 * Buscar of the subclass fills the upper grid through ListarEnDisponibles, Anadir carries rows
 * down into the sorted lower grid, and Aceptar of the subclass works on what is there. A grid
 * whose only row is blank counts as empty; Filas, PonerFilas and Leyendas all keep to that
 * convention. Each change of the grids is followed by Refrescar, and the enabled state it gives
 * the buttons then serves Anadir, Eliminar and the keys as their test for having rows.
 */
#include "documents/conversordoc.h"

#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/serviciosventanas.h"
#include "core/seriesdocumentos.h"
#include "core/errores.h"
#include "core/textos.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The grids ask for the room of a few rows; the window grows them when it has more.
class TRejillaConversion : public THintStringGrid {
public:
    using THintStringGrid::THintStringGrid;
    // Only the preferred height is replaced; the stretch given in NuevaRejilla lets both grids
    // share whatever height the window has left.
    QSize sizeHint() const override { return {THintStringGrid::sizeHint().width(), 110}; }
};

// A grid of the window with its headings above it.
THintStringGrid *NuevaRejilla(QWidget *padre, QVBoxLayout *caja, const QList<int> &anchos,
                              const QStringList &titulos)
{
    // The grid has no fixed row to carry titles, so they are labels laid out above it with the
    // same widths as the columns.
    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(0);
    cabeza->setContentsMargins(2, 0, 0, 0);
    for (int i = 0; i < anchos.size(); ++i) {
        auto *l = new QLabel(titulos[i], padre);
        // The last heading takes the stretch instead of a fixed width: with 60, 61, 275 and 70 the
        // first three are fixed and the fourth fills the rest of the row.
        if (i + 1 < anchos.size())
            l->setFixedWidth(anchos[i]);
        cabeza->addWidget(l, i + 1 == anchos.size() ? 1 : 0);
    }
    caja->addLayout(cabeza);
    auto *g = new TRejillaConversion(padre);
    g->setFixedRows(0);
    g->setFixedCols(0);
    g->setColCount(int(anchos.size()));
    // One blank row is the empty state that Filas and Refrescar look for.
    g->setRowCount(1);
    for (int i = 0; i < anchos.size(); ++i)
        g->setColWidths(i, anchos[i]);
    g->setTipoColumna(0, 24);
    g->setMinimumHeight(90);
    caja->addWidget(g, 1);
    return g;
}

} // namespace

TVConversorDoc::TVConversorDoc(QWidget *parent, int columnas, const QString &parte)
        : TVDialogo1(parent), columnas_(columnas)
{
    BtnAceptar->setText(QStringLiteral("Ac&eptar"));
    // Ac&eptar converts and leaves the window open for more.
    disconnect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    // A conversion may throw, and an exception must not travel out of a slot through Qt's event
    // loop, so it ends here as a message. The call is virtual and made at the click, when the
    // subclass is complete.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            Aceptar();
        } catch (...) {
            MostrarFallo();
        }
    });
    // The focus handler below chooses the default button, so that Enter among the criteria
    // searches instead of converting.
    BtnAceptar->setDefault(false);

    auto *cuerpo = new QVBoxLayout(Cuerpo);
    cuerpo->setContentsMargins(0, 0, 0, 0);

    GroupBox1 = new QGroupBox(Cuerpo);
    auto *criterios = new QGridLayout(GroupBox1);
    ComboSerie = new QComboBox(GroupBox1);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    auto *lSerie = new QLabel(QStringLiteral("Se&rie:"), GroupBox1);
    lSerie->setBuddy(ComboSerie);
    EditFechaIni = new QLineEdit(GroupBox1);
    EditFechaIni->setObjectName(QStringLiteral("EditFechaIni"));
    EditFechaFin = new QLineEdit(GroupBox1);
    EditFechaFin->setObjectName(QStringLiteral("EditFechaFin"));
    auto *lIni = new QLabel(QStringLiteral("&Fecha inicial:"), GroupBox1);
    lIni->setBuddy(EditFechaIni);
    auto *lFin = new QLabel(QStringLiteral("Fec&ha final:"), GroupBox1);
    lFin->setBuddy(EditFechaFin);
    auto *rIni = new TRFecha(GroupBox1);
    rIni->setCampoEdit(EditFechaIni);
    auto *rFin = new TRFecha(GroupBox1);
    rFin->setCampoEdit(EditFechaFin);
    BitBtn4 = new QPushButton(QStringLiteral("&Buscar"), GroupBox1);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    criterios->addWidget(lSerie, 0, 0);
    criterios->addWidget(ComboSerie, 0, 1);
    criterios->addWidget(lIni, 0, 2);
    criterios->addWidget(EditFechaIni, 0, 3);
    criterios->addWidget(rIni, 0, 4);
    criterios->addWidget(lFin, 0, 5);
    criterios->addWidget(EditFechaFin, 0, 6);
    criterios->addWidget(rFin, 0, 7);
    criterios->addWidget(BitBtn4, 0, 8);
    Extras = new QVBoxLayout;
    criterios->addLayout(Extras, 1, 0, 1, 9);
    cuerpo->addWidget(GroupBox1);

    const QList<int> anchos = columnas == 4 ? QList<int>{60, 61, 275, 70} : QList<int>{60, 61, 99};
    const QStringList titulos = columnas == 4
                                    ? QStringList{QStringLiteral("Número"), QStringLiteral("Fecha"),
                                                  parte, QStringLiteral("Importe")}
                                    : QStringList{QStringLiteral("Número"), QStringLiteral("Fecha"),
                                                  QStringLiteral("Importe")};
    // Creates one group with its grid and two buttons and stores them through the references, so
    // both calls must come before the members are used below.
    auto grupo = [&](QGroupBox *&caja, THintStringGrid *&rejilla, QPushButton *&b1,
                     const QString &t1, QPushButton *&b2, const QString &t2, const char *n1,
                     const char *n2) {
        caja = new QGroupBox(Cuerpo);
        auto *v = new QVBoxLayout(caja);
        rejilla = NuevaRejilla(caja, v, anchos, titulos);
        auto *h = new QHBoxLayout;
        b1 = new QPushButton(t1, caja);
        b1->setObjectName(QString::fromLatin1(n1));
        b2 = new QPushButton(t2, caja);
        b2->setObjectName(QString::fromLatin1(n2));
        h->addWidget(b1);
        h->addWidget(b2);
        h->addStretch(1);
        v->addLayout(h);
        cuerpo->addWidget(caja, 1);
    };
    grupo(GroupDisponibles, StringGrid1, BitBtn5, QStringLiteral("&Añadir"), BitBtn6,
          QStringLiteral("&Marcar todos"), "BitBtn5", "BitBtn6");
    grupo(GroupSeleccionados, StringGrid2, BitBtn7, QStringLiteral("E&liminar"), BitBtn8,
          QStringLiteral("Mar&car todos"), "BitBtn7", "BitBtn8");
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    // The filter sees a key before the grid does, which lets TeclaLista take it first.
    StringGrid1->installEventFilter(this);
    StringGrid2->installEventFilter(this);

    // The button row is found by position, as the second item of the vertical layout of Panel1. A
    // change of that layout in TVDialogo1 has to be followed here, since subclasses put their
    // buttons into Botones.
    auto *vertical = static_cast<QVBoxLayout *>(Panel1->layout());
    Botones = qobject_cast<QHBoxLayout *>(vertical->itemAt(1)->layout());

    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        try {
            Buscar();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(BitBtn5, &QPushButton::clicked, this, &TVConversorDoc::Anadir);
    connect(BitBtn6, &QPushButton::clicked, StringGrid1, &THintStringGrid::SeleccionarTodo);
    connect(BitBtn7, &QPushButton::clicked, this, &TVConversorDoc::Eliminar);
    connect(BitBtn8, &QPushButton::clicked, StringGrid2, &THintStringGrid::SeleccionarTodo);
    // A selection belongs to one series, so another series empties both grids. Dates and party do
    // not, which lets the user gather a selection over several searches.
    connect(ComboSerie, &QComboBox::currentIndexChanged, this, &TVConversorDoc::Vaciar);
    for (QLineEdit *e : {EditFechaIni, EditFechaFin})
        connect(e, &QLineEdit::textChanged, this, [this] { CriteriosCambiados(); });
    // Entering the criteria makes "&Buscar" the default button; entering a grid, "&Añadir".
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ahora) {
        // The signal is application-wide: it also reports focus in other windows, and a null
        // widget when no widget has the focus.
        if (!ahora || ahora->window() != this)
            return;
        if (ahora == StringGrid1 || ahora == StringGrid2)
            BotonPorDefecto(BitBtn5);
        else if (GroupBox1->isAncestorOf(ahora))
            BotonPorDefecto(BitBtn4);
    });
    Vaciar();
    FijarTamanoDiseno(QSize(620, 470));
}

QString TVConversorDoc::Serie() const { return AjustarAncho(ComboSerie->currentText().left(3), 3); }

QList<QStringList> TVConversorDoc::Filas(const THintStringGrid *rejilla)
{
    QList<QStringList> filas;
    // Only the first cell is tested, because every listed document has its number there.
    if (rejilla->RowCount() == 1 && EnBlanco(rejilla->Cells(0, 0)))
        return filas;
    for (int r = 0; r < rejilla->RowCount(); ++r)
        filas.append(rejilla->Rows(r));
    return filas;
}

void TVConversorDoc::PonerFilas(THintStringGrid *rejilla, const QList<QStringList> &filas)
{
    rejilla->Vaciar();
    // At least one row is kept even for an empty list, which leaves the blank row that stands for
    // no data.
    rejilla->setRowCount(std::max<int>(1, int(filas.size())));
    for (int r = 0; r < filas.size(); ++r)
        for (int c = 0; c < filas[r].size() && c < rejilla->ColCount(); ++c)
            rejilla->setCells(c, r, filas[r][c]);
}

void TVConversorDoc::Leyendas()
{
    auto leyenda = [](const QString &plantilla, const THintStringGrid *g) {
        // A blank first cell means that the single row is not a document. One filled row gives 1 +
        // 1 = 2, hence the singular "Seleccionado 1 documento"; the blank row gives 1 + 0 = 1,
        // hence "Seleccionados 0 documentos".
        const bool lleno = !EnBlanco(g->Cells(0, 0));
        const int cuenta = g->RowCount() - (lleno ? 0 : 1);
        const QString sufijo =
            g->RowCount() + (lleno ? 1 : 0) == 2 ? QString() : QStringLiteral("s");
        return plantilla.arg(sufijo).arg(cuenta).arg(sufijo);
    };
    GroupDisponibles->setTitle(
        leyenda(QStringLiteral("&Disponible%1 %2 documento%3"), StringGrid1));
    GroupSeleccionados->setTitle(
        leyenda(QStringLiteral("&Seleccionado%1 %2 documento%3"), StringGrid2));
}

void TVConversorDoc::Refrescar()
{
    Leyendas();
    const bool disponibles = !EnBlanco(StringGrid1->Cells(0, 0));
    const bool seleccion = !EnBlanco(StringGrid2->Cells(0, 0));
    BitBtn5->setEnabled(disponibles);
    BitBtn6->setEnabled(disponibles);
    BitBtn7->setEnabled(seleccion);
    BitBtn8->setEnabled(seleccion);
    BtnAceptar->setEnabled(seleccion);
    // BtnImprimir is null until the first show and in windows that do not print. Where there is a
    // copies box, zero copies disable printing as well.
    if (BtnImprimir)
        BtnImprimir->setEnabled(seleccion && (!EditNum1 || EditNum1->value() > 0));
}

void TVConversorDoc::Vaciar()
{
    StringGrid1->Vaciar();
    StringGrid2->Vaciar();
    StringGrid1->SeleccionarPrimeraFila();
    StringGrid2->SeleccionarPrimeraFila();
    Refrescar();
}

void TVConversorDoc::ListarEnDisponibles(const QList<QStringList> &filas)
{
    PonerFilas(StringGrid1, filas);
    Refrescar();
    // Focus moves only when something was found. Entering the grid makes "&Añadir" the default
    // button, and with all rows selected below, one press takes the whole list.
    if (BitBtn5->isEnabled()) {
        StringGrid1->setRow(0);
        StringGrid1->setFocus();
    }
    StringGrid1->SeleccionarTodo();
}

void TVConversorDoc::Anadir()
{
    // The keys and the preloading of a document come here too, so the button's state is tested
    // again and not left to the click.
    if (!BitBtn5->isEnabled())
        return;
    const TGridRect sel = StringGrid1->Selection();
    QList<QStringList> seleccion = Filas(StringGrid2);
    // Rows of one party must be neighbours, because ConvertirDocumentos starts another destination
    // whenever the party name changes. Without a party column the number is the key.
    const int columna = StringGrid2->ColCount() == 3 ? 0 : 2;
    for (int r = sel.Top; r <= sel.Bottom && r < StringGrid1->RowCount(); ++r) {
        const QStringList fila = StringGrid1->Rows(r);
        if (EnBlanco(fila.value(0)))
            continue;
        bool esta = false;
        for (const QStringList &s : seleccion)
            esta = esta || s.value(0) == fila.value(0);
        // A number already selected is reported and passed over while the loop goes on; its row
        // still leaves the available grid with the rest of the range.
        if (esta) {
            MostrarError(QStringLiteral("El documento nº ") + NumeroConSerie(fila.value(0)) +
                         QStringLiteral(" ya está seleccionado."));
            continue;
        }
        // The row goes after all entries that are not greater, so equal ones keep their arrival
        // order. With ALFA and BETA selected, another "alfa" compares equal to the first and less
        // than the second, and is inserted at index 1.
        qsizetype i = 0;
        while (i < seleccion.size() &&
               seleccion[i].value(columna).compare(fila.value(columna), Qt::CaseInsensitive) <= 0)
            ++i;
        seleccion.insert(i, fila);
    }
    PonerFilas(StringGrid2, seleccion);
    // The range read at the start is set again before deleting, so that exactly the rows examined
    // above go, whatever the messages did to the grid meanwhile.
    StringGrid1->setSelection(sel);
    StringGrid1->BorrarSeleccion();
    StringGrid1->SeleccionarPrimeraFila();
    StringGrid2->SeleccionarPrimeraFila();
    Refrescar();
}

void TVConversorDoc::Eliminar()
{
    if (!BitBtn7->isEnabled())
        return;
    StringGrid2->BorrarSeleccion();
    StringGrid2->SeleccionarPrimeraFila();
    Refrescar();
}

bool TVConversorDoc::LeerFechas(QDate &desde, QDate &hasta) const
{
    // The first date that fails ends the reading, so hasta is not touched after a bad desde;
    // callers must not use either date when the result is false.
    return LeerFechaOpcional(desde, EditFechaIni->text(), QStringLiteral("01/01/1000")) &&
           LeerFechaOpcional(hasta, EditFechaFin->text(), QStringLiteral("31/12/9999"));
}

void TVConversorDoc::CriteriosCambiados()
{
    bool bien = true;
    // The order of the dates is checked only when both are typed, and equal dates pass. A single
    // date is not judged here but when Buscar calls LeerFechas.
    if (!EnBlanco(EditFechaIni->text()) && !EnBlanco(EditFechaFin->text())) {
        const QDate d = TextoAFecha(NormalizarFecha(EditFechaIni->text(), false));
        const QDate h = TextoAFecha(NormalizarFecha(EditFechaFin->text(), false));
        bien = d.isValid() && h.isValid() && h >= d;
    }
    // Windows without a party have neither control, so both pointers are tested before use.
    if (bien && Edit1 && RadioButton2 && RadioButton2->isChecked())
        bien = !EnBlanco(Edit1->text());
    BitBtn4->setEnabled(bien);
}

void TVConversorDoc::showEvent(QShowEvent *event)
{
    TVDialogo1::showEvent(event);
    // The subclass creates its controls after the base constructor has run, so they are looked up
    // by object name now. Doing it once also keeps the connection to EditNum1 from being made
    // again at every show.
    if (!mostrado_) {
        mostrado_ = true;
        RadioButton2 = findChild<QRadioButton *>(QStringLiteral("RadioButton2"));
        Edit1 = findChild<QLineEdit *>(QStringLiteral("Edit1"));
        BtnImprimir = findChild<QPushButton *>(QStringLiteral("BtnImprimir"));
        EditNum1 = findChild<QSpinBox *>(QStringLiteral("EditNum1"));
        if (EditNum1)
            connect(EditNum1, &QSpinBox::valueChanged, this, [this] { Refrescar(); });
        Refrescar();
    }
    try {
        // The series are read again at each show. A failure is reported and the window still
        // opens.
        LlenarSeries(ComboSerie, TipoSerie());
    } catch (...) {
        MostrarFallo();
    }
    CriteriosCambiados();
    ComboSerie->setFocus();
    // Comes last because a preloaded row needs the series combo filled and moves the focus on to
    // the grid.
    TrasMostrar();
}

bool TVConversorDoc::TeclaLista(int k)
{
    // A key whose button is disabled is not taken and goes on to its normal handling.
    if ((k == Qt::Key_Insert || k == Qt::Key_Plus) && BitBtn5->isEnabled()) {
        Anadir();
        return true;
    }
    if ((k == Qt::Key_Delete || k == Qt::Key_Minus) && BitBtn7->isEnabled()) {
        Eliminar();
        return true;
    }
    return false;
}

void TVConversorDoc::keyPressEvent(QKeyEvent *event)
{
    // In an edit, combo or spin box these keys belong to the typing, for instance the minus sign
    // or Delete, and must not change the grids.
    QWidget *foco = focusWidget();
    if (!qobject_cast<QLineEdit *>(foco) && !qobject_cast<QComboBox *>(foco) &&
        !qobject_cast<QSpinBox *>(foco) && TeclaLista(event->key()))
        return;
    TVDialogo1::keyPressEvent(event);
}

bool TVConversorDoc::eventFilter(QObject *objeto, QEvent *evento)
{
    // The grids would take "+" and "-" for their keyboard search.
    if ((objeto == StringGrid1 || objeto == StringGrid2) && evento->type() == QEvent::KeyPress &&
        TeclaLista(static_cast<QKeyEvent *>(evento)->key()))
        return true;
    return TVDialogo1::eventFilter(objeto, evento);
}
