/*
 * Editor window for a capital good, with a grid showing its yearly depreciation. Changes to the
 * dates, value, reason for disposal or percentages lead to Amortizar, which gathers the inputs,
 * has the schedule computed and hands the rows to the grid's model; CalcVarPatrimonio then
 * refreshes the gain or loss from the pending amount. While a record is being loaded, cargando_
 * silences the edits' handlers so that the stored schedule is shown as it was saved. Accepting
 * checks the form against the source invoice, writes the schedule and derived values into the
 * record and leaves the rest to the base editor.
 */
#include "treasury/edbienes.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/colores.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableView>

const QString TextoFacturaNoEncontrada =
    QStringLiteral("La \"Factura de procedencia\" no se encuentra.");
const QString TextoFacturaNoSoloIVA =
    QStringLiteral("La \"Factura de procedencia\" no está marcada como deducible 'sólo el IVA'.");

namespace {

enum Columna { ColAno = 0, ColPorcentaje = 1, ColCuota = 2 };

// Callers must test the result with isValid, as the edit may hold a half-typed date.
QDate FechaDeTexto(const QString &texto) { return TextoAFecha(NormalizarFecha(texto, false)); }

QLabel *Etiqueta(const QString &texto, QWidget *padre, int x, int y, QWidget *companero = nullptr)
{
    auto *l = new QLabel(texto, padre);
    l->move(x, y);
    l->adjustSize();
    if (companero)
        l->setBuddy(companero);
    return l;
}

} // namespace

// ---- The grid's model ----

TModeloAmortizacion::TModeloAmortizacion(QObject *parent) : QAbstractTableModel(parent)
{
    // Even an empty model has one row, so there is a cell in which to type a percentage before a
    // schedule exists.
    Reiniciar(QString());
}

int TModeloAmortizacion::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(filas_.size());
}

int TModeloAmortizacion::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : 3;
}

QVariant TModeloAmortizacion::data(const QModelIndex &indice, int rol) const
{
    if (!indice.isValid() || indice.row() >= filas_.size())
        return {};
    const TFilaAmortizacion &f = filas_[indice.row()];
    if (rol == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (rol != Qt::DisplayRole && rol != Qt::EditRole)
        return {};
    // Just the displayed text is masked; the edit role still gives the underlying value, and the
    // rows are kept.
    if (!activo_ && rol == Qt::DisplayRole)
        return QStringLiteral("???");
    switch (indice.column()) {
    case ColAno:
        // Year 0 marks the placeholder row: its year and amount stay blank, while its percentage
        // is shown and can be edited.
        return f.Ano ? QString::number(f.Ano) : QString();
    case ColPorcentaje:
        return porcentajes_.value(indice.row());
    default:
        return f.Ano ? FormatoNumero(moneda_, f.Cuota) : QString();
    }
}

QVariant TModeloAmortizacion::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || rol != Qt::DisplayRole)
        return {};
    // The titles are UTF-8 bytes, hence fromUtf8 below. The array is indexed by section without a
    // check, so it must have as many entries as columnCount reports.
    static const char *titulos[] = {"Año", "%", "Cuota"};
    return QString::fromUtf8(titulos[seccion]);
}

Qt::ItemFlags TModeloAmortizacion::flags(const QModelIndex &indice) const
{
    // The other cells stay enabled so that they are not drawn greyed out, but they can be neither
    // selected nor edited.
    if (!indice.isValid() || indice.column() != ColPorcentaje || !activo_)
        return Qt::NoItemFlags | Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool TModeloAmortizacion::setData(const QModelIndex &indice, const QVariant &valor, int rol)
{
    if (rol != Qt::EditRole || indice.column() != ColPorcentaje || !activo_)
        return false;
    const int fila = indice.row();
    QString texto = valor.toString().trimmed();
    const double p = TextoAReal(texto);
    // A negative or unreadable percentage is the usual 10; above 100 is everything.
    if (p < 0 || texto.isEmpty() || texto == QStringLiteral(","))
        texto = QStringLiteral("10");
    else if (p > 100)
        texto = QStringLiteral("100");
    else
        texto = FormatoCantidad(p);
    // With rows 10, 10, 10, 10, typing 25 in the second gives 10, 25, 25, 25; typing 0 there
    // changes that row alone and leaves 10 in the later ones.
    porcentajes_[fila] = texto;
    // A percentage above 0 goes on in the following years.
    if (TextoAReal(texto) > 0)
        for (qsizetype i = fila + 1; i < porcentajes_.size(); ++i)
            porcentajes_[i] = texto;
    emit dataChanged(index(fila, ColPorcentaje), index(int(filas_.size()) - 1, ColPorcentaje));
    // The editor recomputes inside this signal and may reset the model through Fijar, so the
    // percentages must already be stored and the index must not be used afterwards.
    emit porcentajeEditado();
    return true;
}

void TModeloAmortizacion::Fijar(const QList<TFilaAmortizacion> &filas,
                                const QStringList &porcentajes, TMoneda moneda)
{
    beginResetModel();
    filas_ = filas;
    porcentajes_ = porcentajes;
    // Keeps one percentage per row: missing ones become empty strings and surplus ones are
    // dropped.
    porcentajes_.resize(filas_.size());
    moneda_ = moneda;
    // An empty schedule falls back to the placeholder row, so the grid keeps an editable cell.
    if (filas_.isEmpty()) {
        filas_.append(TFilaAmortizacion{});
        porcentajes_ = {QString()};
    }
    endResetModel();
}

void TModeloAmortizacion::Reiniciar(const QString &porcentaje)
{
    beginResetModel();
    filas_ = {TFilaAmortizacion{}};
    porcentajes_ = {porcentaje};
    endResetModel();
}

// Returns the rows as they are to be saved: the placeholder row is left out, and the percentage
// comes from the text list, which holds what the user typed, not from the row itself.
QList<TFilaAmortizacion> TModeloAmortizacion::Filas() const
{
    QList<TFilaAmortizacion> filas;
    for (qsizetype i = 0; i < filas_.size(); ++i) {
        if (!filas_[i].Ano)
            continue;
        TFilaAmortizacion f = filas_[i];
        f.Porcentaje = TextoAReal(porcentajes_.value(i));
        // The amount as the grid shows it.
        f.Cuota = TextoAReal(FormatoNumero(moneda_, f.Cuota));
        filas.append(f);
    }
    return filas;
}

void TModeloAmortizacion::setActivo(bool activo)
{
    // A model reset makes the view drop its selection and close an open cell editor, so it is
    // avoided when nothing changes.
    if (activo_ == activo)
        return;
    beginResetModel();
    activo_ = activo;
    endResetModel();
}

// Changes how the amounts are formatted without converting them; the editor calls Amortizar
// afterwards to work out amounts for the new currency.
void TModeloAmortizacion::setMoneda(TMoneda moneda)
{
    beginResetModel();
    moneda_ = moneda;
    endResetModel();
}

// ---- The grid's drawing ----

void TDelegadoAmortizacion::paint(QPainter *lienzo, const QStyleOptionViewItem &opcion,
                                  const QModelIndex &indice) const
{
    QStyleOptionViewItem o = opcion;
    const auto *modelo = qobject_cast<const TModeloAmortizacion *>(indice.model());
    if (modelo && !modelo->Activo())
        o.palette.setColor(QPalette::Text, Qt::gray);
    QStyledItemDelegate::paint(lienzo, o, indice);
    if (!modelo || indice.column() != ColCuota || !modelo->Activo())
        return;
    // Marks the amount cell with a small triangle in the colour of the current currency.
    // QRect::right() is the last pixel inside the cell, so right + 1 is its true edge and the
    // legs, from right - 5 to right + 1, are 6 pixels long.
    const QRect r = opcion.rect;
    QPainterPath triangulo;
    triangulo.moveTo(r.right() + 1, r.bottom() + 1);
    triangulo.lineTo(r.right() - 5, r.bottom() + 1);
    triangulo.lineTo(r.right() + 1, r.bottom() - 5);
    triangulo.closeSubpath();
    lienzo->fillPath(triangulo, QColorDe(ColoresMoneda[modelo->Moneda()], opcion.palette));
}

QWidget *TDelegadoAmortizacion::createEditor(QWidget *padre, const QStyleOptionViewItem &opcion,
                                             const QModelIndex &indice) const
{
    QWidget *w = QStyledItemDelegate::createEditor(padre, opcion, indice);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        // Digits and one decimal comma; a point typed is taken as the comma.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*[,]?[0-9]*")), e));
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            if (!t.contains(u'.'))
                return;
            QString c = t;
            c.replace(u'.', u',');
            if (c.count(u',') > 1)
                c = t.left(t.indexOf(u'.'));
            e->setText(c);
        });
    }
    return w;
}

// ---- The editor ----

TEdBie::TEdBie(QWidget *propietario)
        : TVEditor(propietario, QStringLiteral("BIENES1.DBF"), QStringLiteral("FCOMIENZO"), false)
{
    setWindowTitle(QStringLiteral("Edición de Bienes de inversión"));
    Panel1->setFixedSize(600, 440);
    FijarTamanoDiseno(QSize(600, 470));
    BtnAceptar->setGeometry(510, 300, 81, 26);
    // Shares its rectangle with the accept button, so the two must not be visible together.
    BtnBorrar->setGeometry(510, 300, 81, 26);
    BtnAyuda->setGeometry(510, 336, 81, 26);
    BtnCancelar->setGeometry(510, 372, 81, 26);
    // Goods have no key of their own: the check of an inserted key, made for the number or code
    // in a table's first field, does not apply (FACTURA may repeat and the index is a date).
    Tabla.setBeforePost([](db::Table &) {});
    Fuente = new db::DataSource(&Tabla, this);
    // Typing does not put the table into edit by itself; Editar does that before the window is
    // run, and the handlers rely on Editando to know it.
    Fuente->setAutoEdit(false);
    QWidget *p = Panel1;
    // Binds a control to its field and names it after that field, for example "EditBASE" for BASE;
    // the return value keeps the control's own type for the assignment.
    auto enlazar = [this](auto *control, const char *campo) {
        control->setDataSource(Fuente);
        control->setDataField(QString::fromLatin1(campo));
        control->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(campo));
        return control;
    };

    EditFACTURA = enlazar(new db::DBEdit(p), "FACTURA");
    EditFACTURA->setGeometry(12, 24, 110, 22);
    Etiqueta(QStringLiteral("Fra. de &procedencia"), p, 12, 6, EditFACTURA);
    RBase1 = new TRBase(p);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setArchivo(arGastos);
    RBase1->setDevuelve(QStringLiteral("NUMERO"));
    RBase1->setIndice(QStringLiteral("NUMERO"));
    RBase1->setGeometry(124, 24, 22, 22);
    RBase1->setCampoEdit(EditFACTURA);

    EditFCOMIENZO = enlazar(new db::DBEdit(p), "FCOMIENZO");
    EditFCOMIENZO->setGeometry(160, 24, 86, 22);
    Etiqueta(QStringLiteral("&Comienzo de uso"), p, 160, 6, EditFCOMIENZO);
    RFecha1 = new TRFecha(p);
    RFecha1->setGeometry(248, 24, 22, 22);
    RFecha1->setCampoEdit(EditFCOMIENZO);

    EditDESCRIPCIO = enlazar(new db::DBEdit(p), "DESCRIPCIO");
    EditDESCRIPCIO->setGeometry(12, 70, 258, 22);
    EditDESCRIPCIO->setMaxLength(30);
    Etiqueta(QStringLiteral("&Descripción del bien"), p, 12, 52, EditDESCRIPCIO);

    auto *valor = new QGroupBox(QStringLiteral("Valor de adquisición"), p);
    valor->setGeometry(12, 102, 258, 96);
    EditBASE = enlazar(new TDBEditNum(valor), "BASE");
    EditBASE->setGeometry(10, 44, 120, 22);
    EditBASE->setNegativo(false);
    Etiqueta(QStringLiteral("&Base imponible"), valor, 10, 26, EditBASE);
    EditIVA = enlazar(new TDBEditNum(valor), "IVA");
    EditIVA->setGeometry(140, 44, 50, 22);
    EditIVA->setUnidades(QStringLiteral("%"));
    EditIVA->setNegativo(false);
    // Left empty here because the name of the tax is filled in when the window is shown.
    EtiquetaIVA = Etiqueta(QString(), valor, 140, 26, EditIVA);
    LabelIVA = new QLabel(valor);
    LabelIVA->setObjectName(QStringLiteral("LabelIVA"));
    LabelIVA->setGeometry(100, 70, 150, 20);
    LabelIVA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *amortizaciones = new QGroupBox(QStringLiteral("&Amortizaciones"), p);
    amortizaciones->setGeometry(282, 6, 216, 300);
    Grid = new QTableView(amortizaciones);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(8, 22, 200, 270);
    Modelo = new TModeloAmortizacion(Grid);
    Grid->setModel(Modelo);
    Grid->setItemDelegate(new TDelegadoAmortizacion(Grid));
    Grid->verticalHeader()->hide();
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on any trigger, even a single click or moving to the cell; the model's flags
    // limit this to the percentage column.
    Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    Grid->setColumnWidth(ColAno, 46);
    Grid->setColumnWidth(ColPorcentaje, 46);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);

    EditFBAJA = enlazar(new db::DBEdit(p), "FBAJA");
    EditFBAJA->setGeometry(12, 226, 86, 22);
    Etiqueta(QStringLiteral("&Fecha de baja"), p, 12, 208, EditFBAJA);
    RFecha2 = new TRFecha(p);
    RFecha2->setGeometry(100, 226, 22, 22);
    RFecha2->setCampoEdit(EditFBAJA);

    auto *motivo = new QGroupBox(QStringLiteral("Motivo de la baja"), p);
    motivo->setGeometry(12, 258, 258, 150);
    RadioButton1 = new QRadioButton(QStringLiteral("&Total amortización"), motivo);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(10, 22, 200, 20);
    RadioButton2 = new QRadioButton(QStringLiteral("&Venta por valor de"), motivo);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(10, 48, 140, 20);
    EditVENTA = enlazar(new TDBEditNum(motivo), "VENTA");
    EditVENTA->setGeometry(150, 46, 78, 22);
    EditVENTA->setNegativo(false);
    RNumero1 = new TRNumero(motivo);
    RNumero1->setGeometry(230, 46, 22, 22);
    RNumero1->setCampoEdit(EditVENTA);
    RadioButton3 = new QRadioButton(QStringLiteral("&Otro:"), motivo);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(10, 76, 70, 20);
    EditOTRO = enlazar(new db::DBEdit(motivo), "OTRO");
    EditOTRO->setGeometry(80, 74, 172, 22);
    EditOTRO->setMaxLength(25);
    Etiqueta(QStringLiteral("Var. patrimonial:"), motivo, 10, 112);
    LabelPATRIMONIO = new QLabel(motivo);
    LabelPATRIMONIO->setObjectName(QStringLiteral("LabelPATRIMONIO"));
    LabelPATRIMONIO->setGeometry(120, 108, 130, 22);
    LabelPATRIMONIO->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // ---- Behaviour ----
    connect(EditFACTURA, &QLineEdit::textEdited, this, [this] { EditFACTURAChange(); });
    connect(RBase1, &TRBase::OnSelecciona, this, [this] { RBase1Selecciona(); });
    // textChanged also reacts to values written by the program, such as those copied from an
    // invoice, so loading has to be shut out through cargando_.
    for (QLineEdit *e :
         {static_cast<QLineEdit *>(EditFCOMIENZO), static_cast<QLineEdit *>(EditFBAJA)})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!cargando_)
                Amortizar();
        });
    for (QLineEdit *e : {static_cast<QLineEdit *>(EditBASE), static_cast<QLineEdit *>(EditIVA)})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!cargando_)
                EditBASEIVAChange();
        });
    connect(EditVENTA, &QLineEdit::textChanged, this, [this] {
        if (!cargando_)
            CalcVarPatrimonio();
    });
    // clicked is not emitted by setChecked, so showing a stored reason does not run the handler
    // that writes the field and clears others.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButtonClick(0); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButtonClick(1); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButtonClick(2); });
    // The percentages are not part of the remembered inputs; without forgetting these, Amortizar
    // would find nothing changed and return before computing.
    connect(Modelo, &TModeloAmortizacion::porcentajeEditado, this, [this] {
        ultimo_.reset();
        Amortizar();
    });
    // The edits take the new currency first because Amortizar reads their values and rounds in
    // that currency.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        const TMoneda m = BarraDeEstado1->MonedaActual();
        for (TDBEditNum *e : {EditBASE, EditVENTA})
            e->setMoneda(m);
        Modelo->setMoneda(m);
        Amortizar();
    });
}

// Fuente is a child object, deleted by the widget base's destructor, when the table may already be
// gone; detaching it here keeps it from reaching a dead table.
TEdBie::~TEdBie() { Fuente->setTable(nullptr); }

bool TEdBie::Editando() const
{
    const auto estado = Tabla.state();
    return estado == db::Table::State::Edit || estado == db::Table::State::Insert;
}

// The codes are those stored in MOTIVO: 0 full depreciation, 1 sale, 2 other. With no button
// checked the answer is 0.
int TEdBie::Motivo() const
{
    if (RadioButton2->isChecked())
        return 1;
    if (RadioButton3->isChecked())
        return 2;
    return 0;
}

bool TEdBie::Editar(bool nuevo, bool modal)
{
    // A counter rather than a flag, so that loads can nest; each way out of this block must lower
    // it again.
    ++cargando_;
    try {
        if (nuevo) {
            if (!Pegado)
                Tabla.append();
            BarraDeEstado1->setEuros(true);
            Tabla.fieldByName(QStringLiteral("IVA")).setAsFloat(TiposIVA[3].IVA);
            Tabla.fieldByName(QStringLiteral("MOTIVO")).setAsInteger(0);
            Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        } else {
            if (Fichero)
                Sincronizar(Fichero->TablaFichero());
            // The status bar must hold the record's currency before MonedaActual is read below,
            // since the edits, the grid and the labels are formatted with it.
            BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
            EditarConEspera(Tabla);
        }
        const TMoneda m = BarraDeEstado1->MonedaActual();
        for (TDBEditNum *e : {EditBASE, EditVENTA})
            e->setMoneda(m);
        EditMOTIVOChange();
        EditLINEAChange();
        // EditLINEAChange has just remembered the blank form as already computed. Forgetting that
        // makes the first valid start date produce a schedule, and the 10 put in the placeholder
        // row is the percentage it starts from.
        if (nuevo) {
            Modelo->Reiniciar(QStringLiteral("10"));
            ultimo_.reset();
        }
        // Set by hand because the edits' handlers are silenced here: a base of 1000 at 21 % shows
        // 210.
        LabelIVA->setText(
            FormatoImporte(m, RedondearImporte(m, EditIVA->Valor() * EditBASE->Valor() / 100)));
    } catch (...) {
        // If opening the record fails the counter still has to drop, or the handlers would stay
        // silent for the rest of the window's life.
        --cargando_;
        throw;
    }
    // Released before the base editor runs, so that the user's own changes do trigger the
    // calculations.
    --cargando_;
    return TVEditor::Editar(nuevo, modal);
}

void TEdBie::Borrar()
{
    // The record is loaded for display alone: the guard keeps the stored values and the stored
    // schedule as they are while the controls are set.
    ++cargando_;
    EditMOTIVOChange();
    EditLINEAChange();
    --cargando_;
    TVEditor::Borrar();
}

void TEdBie::showEvent(QShowEvent *evento)
{
    TVEditor::showEvent(evento);
    // The ampersand makes the first letter of the tax's name the shortcut to the rate edit.
    EtiquetaIVA->setText(QStringLiteral("% &") + NombreIVA);
    EtiquetaIVA->adjustSize();
    if (EditFACTURA->isEnabled())
        EditFACTURA->setFocus();
    else
        BtnBorrar->setFocus();
}

void TEdBie::EditMOTIVOChange()
{
    // Any code other than 1 or 2 selects the first button, so an unexpected value reads as full
    // depreciation.
    const qint64 motivo = Tabla.fieldByName(QStringLiteral("MOTIVO")).asInteger();
    (motivo == 1 ? RadioButton2 : motivo == 2 ? RadioButton3 : RadioButton1)->setChecked(true);
    const int m = Motivo();
    // The stored values stay as they are while the good is only loaded.
    HabilitarEdicion(EditFBAJA, m != 0);
    RFecha2->setEnabled(m != 0);
    HabilitarEdicion(EditVENTA, m == 1);
    RNumero1->setEnabled(m == 1);
    HabilitarEdicion(EditOTRO, m == 2);
}

// Shows the schedule saved in LINEA rather than a new calculation, and rebuilds the state that
// later changes start from.
void TEdBie::EditLINEAChange()
{
    const TMoneda m = BarraDeEstado1->MonedaActual();
    const QList<TFilaAmortizacion> filas =
        LeerLinea(Tabla.fieldByName(QStringLiteral("LINEA")).asString());
    QStringList porcentajes;
    for (const TFilaAmortizacion &f : filas)
        porcentajes.append(FormatoCantidad(f.Porcentaje));
    Modelo->Fijar(filas, porcentajes, m);
    Modelo->setActivo(true);
    const double varpatri = Tabla.fieldByName(QStringLiteral("VARPATRI")).asFloat();
    LabelPATRIMONIO->setText(FormatoImporte(m, varpatri));
    // The pending amount is not read from a field of its own but recovered as sale less gain: a
    // sale of 500 with a stored gain of 120 gives 380. CalcVarPatrimonio needs it if the sale
    // value is then changed.
    Pendiente =
        RedondearImporte(m, Tabla.fieldByName(QStringLiteral("VENTA")).asFloat() - varpatri);
    // The grid is the stored schedule of these inputs: nothing to recompute until one changes.
    ultimo_ = Calculo{
        FechaDeTexto(EditFCOMIENZO->text()), Motivo() ? FechaDeTexto(EditFBAJA->text()) : QDate(),
        ValorAmortizable(EditBASE->Valor(), EditIVA->Valor(), EmpresaEnRE, m), Motivo()};
}

// Besides enabling or greying the control, this empties the field of one being disabled, so a
// value belonging to a reason no longer chosen is not saved.
void TEdBie::HabilitarEdicion(QWidget *control, bool habilitado)
{
    control->setEnabled(habilitado);
    QPalette paleta = control->palette();
    paleta.setColor(QPalette::Base,
                    habilitado ? palette().color(QPalette::Base) : QColor(0xC0, 0xC0, 0xC0));
    control->setPalette(paleta);
    // While loading, or with the record not in edit, the field must be left alone: just the look
    // of the control changes.
    if (habilitado || cargando_ || !Editando())
        return;
    if (auto *f = qobject_cast<db::DBEdit *>(control)) {
        Tabla.fieldByName(f->dataField()).clear();
    }
}

void TEdBie::RadioButtonClick(int motivo)
{
    if (!Editando())
        return;
    db::Field &campo = Tabla.fieldByName(QStringLiteral("MOTIVO"));
    // An equal value is not written again, but a null field is, even for reason 0, so that the
    // choice ends up stored explicitly.
    if (campo.asInteger() != motivo || campo.isNull())
        campo.setAsInteger(motivo);
    (motivo == 1 ? RadioButton2 : motivo == 2 ? RadioButton3 : RadioButton1)->setChecked(true);
    HabilitarEdicion(EditFBAJA, motivo != 0);
    RFecha2->setEnabled(motivo != 0);
    HabilitarEdicion(EditVENTA, motivo == 1);
    RNumero1->setEnabled(motivo == 1);
    HabilitarEdicion(EditOTRO, motivo == 2);
    if (motivo == 1)
        EditVENTA->setFocus();
    else if (motivo == 2)
        EditOTRO->setFocus();
    // Comes last because the calculation reads the checked button and the disposal date, both
    // settled above.
    Amortizar();
}

void TEdBie::EditBASEIVAChange()
{
    const TMoneda m = BarraDeEstado1->MonedaActual();
    LabelIVA->setText(
        FormatoImporte(m, RedondearImporte(m, EditIVA->Valor() * EditBASE->Valor() / 100)));
    Amortizar();
}

// Looks up an expense invoice by the number as typed. It uses a table object of its own, opened
// read-only and local to the call, so the record being edited and its position are not disturbed.
// No match gives nullopt, whereas a failure to open is thrown.
std::optional<TFacturaBien> TEdBie::BuscarFactura(const QString &texto)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("GASTOS") + DigitoActividad + QStringLiteral(".DBF"),
           QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    const QString escrito = texto.trimmed();
    // The key is a three-character series followed by the number, and a number without series has
    // three blanks: "125" is sought as "   125".
    bool hallada = t.findKey({QStringLiteral("   ") + escrito});
    const qsizetype barra = escrito.indexOf(u'/');
    // A slash after one to three characters ends the series, which is padded to three: "A/125"
    // becomes "A  125". A slash at the start or further along is not taken as a separator.
    if (!hallada && barra >= 1 && barra <= 3)
        hallada = t.findKey({escrito.left(barra).leftJustified(3, u' ') + escrito.mid(barra + 1)});
    if (!hallada)
        return std::nullopt;
    TFacturaBien f;
    f.Fecha = t.fieldByName(QStringLiteral("FECHA")).asDate();
    // The good takes the first base and rate of the invoice; further rates on it are not
    // considered.
    f.Base = t.fieldByName(QStringLiteral("BASE1")).asFloat();
    f.IVA = t.fieldByName(QStringLiteral("IVA1")).asFloat();
    f.Deducible = int(t.fieldByName(QStringLiteral("DEDUCIBLE")).asInteger());
    f.Euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
    return f;
}

void TEdBie::EditFACTURAChange()
{
    if (!Editando() || cargando_)
        return;
    // Runs as a signal handler, and exceptions must not travel through Qt's signal delivery, so a
    // failure is shown here.
    try {
        const std::optional<TFacturaBien> f = BuscarFactura(EditFACTURA->text());
        if (!f)
            return; // date, base and rate stay as they are
        // Saves what has been typed into the record first, since the field writes below can
        // refresh the bound edits from it.
        Fuente->updateRecord();
        Tabla.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(f->Fecha);
        Tabla.fieldByName(QStringLiteral("BASE")).setAsFloat(f->Base);
        Tabla.fieldByName(QStringLiteral("IVA")).setAsFloat(f->IVA);
        EditBASEIVAChange();
    } catch (...) {
        MostrarFallo();
    }
}

void TEdBie::RBase1Selecciona()
{
    if (!Editando())
        return;
    // Setting the text does not emit textEdited, so the record update and the invoice search have
    // to be called explicitly below.
    EditFACTURA->setText(NumeroConSerie(EditFACTURA->text()));
    Fuente->updateRecord();
    EditFACTURAChange();
}

// Used when the dates allow no schedule or the calculation rejects its inputs: the grid shows its
// masked text, and the gain or loss is worked out with nothing pending.
void TEdBie::AnularCalendario()
{
    Modelo->setActivo(false);
    Pendiente = 0;
    CalcVarPatrimonio();
}

void TEdBie::Amortizar()
{
    if (!Editando())
        return;
    const TMoneda m = BarraDeEstado1->MonedaActual();
    const QDate comienzo = FechaDeTexto(EditFCOMIENZO->text());
    if (!comienzo.isValid()) {
        AnularCalendario();
        return;
    }
    const int motivo = Motivo();
    // Stays invalid for full depreciation, which has no disposal date. For the other reasons it
    // must be readable and not before the start; the same day is accepted.
    QDate baja;
    if (motivo != 0) {
        baja = FechaDeTexto(EditFBAJA->text());
        if (!baja.isValid() || baja < comienzo) {
            AnularCalendario();
            return;
        }
    }
    Modelo->setActivo(true);
    const Calculo ahora{comienzo, baja,
                        ValorAmortizable(EditBASE->Valor(), EditIVA->Valor(), EmpresaEnRE, m),
                        motivo};
    if (ultimo_ && *ultimo_ == ahora)
        return;
    ultimo_ = ahora;
    TDatosAmortizacion d;
    d.Comienzo = comienzo;
    d.Motivo = motivo;
    d.Baja = baja;
    d.Valor = ahora.Valor;
    d.Moneda = m;
    // The percentages in the grid are an input as well as an output: the calculation returns its
    // own list to go with the rows it produces, and Fijar puts both back together.
    d.Porcentajes = Modelo->Porcentajes();
    const TCalendarioAmortizacion c = CalcularAmortizacion(d);
    Pendiente = c.Pendiente;
    if (!c.Valido) {
        AnularCalendario();
        return;
    }
    Modelo->Fijar(c.Filas, c.Porcentajes, m);
    CalcVarPatrimonio();
}

// Updates the label alone; the field is filled from that label on accepting. Pendiente must be up
// to date before the call.
void TEdBie::CalcVarPatrimonio()
{
    if (!Editando())
        return;
    const TMoneda m = BarraDeEstado1->MonedaActual();
    LabelPATRIMONIO->setText(
        FormatoImporte(m, VariacionPatrimonial(Motivo(), EditVENTA->Valor(), Pendiente, m)));
}

void TEdBie::BtnAceptarClick()
{
    // Taking the focus makes an open grid cell commit its text, so the percentages are final
    // before they are read; updateRecord then saves the bound edits.
    BtnAceptar->setFocus();
    Fuente->updateRecord();
    // Clearing ModalResult keeps the window open, and the focus goes to the control at fault.
    auto rehusar = [this](QWidget *control) {
        ModalResult = mrNone;
        if (control)
            control->setFocus();
    };
    // The checks stop at the first field that fails. Disposal date and other reason are required
    // just while enabled, that is, when the chosen reason uses them.
    if (CampoObligatorio(EditFACTURA, QStringLiteral("Factura de procedencia")) ||
        CampoObligatorio(EditFCOMIENZO, QStringLiteral("Comienzo de uso")) ||
        CampoObligatorio(EditDESCRIPCIO, QStringLiteral("Descripción")) ||
        (EditFBAJA->isEnabled() && CampoObligatorio(EditFBAJA, QStringLiteral("Fecha de baja"))) ||
        (EditOTRO->isEnabled() && CampoObligatorio(EditOTRO, QStringLiteral("Otro motivo")))) {
        ModalResult = mrNone;
        return;
    }
    const std::optional<TFacturaBien> factura = BuscarFactura(EditFACTURA->text());
    if (!factura) {
        MostrarError(TextoFacturaNoEncontrada);
        return rehusar(EditFACTURA);
    }
    // Code 2 is the mark for invoices where the tax alone is deductible; any other invoice is
    // refused as the source of a capital good.
    if (factura->Deducible != 2) {
        MostrarError(TextoFacturaNoSoloIVA);
        return rehusar(EditFACTURA);
    }
    if (EditBASE->Valor() == 0) {
        MostrarError(QStringLiteral("El campo \"Base imponible\" no puede ser cero."));
        return rehusar(EditBASE);
    }
    const QDate comienzo = FechaDeTexto(EditFCOMIENZO->text());
    // An invalid QDate sorts before any valid one, so an unreadable disposal date is refused here
    // too when the start is valid.
    if (EditFBAJA->isEnabled() && FechaDeTexto(EditFBAJA->text()) < comienzo) {
        MostrarError(QStringLiteral(
            "El campo \"Fecha de baja\" no puede ser anterior a \"Comienzo de uso\"."));
        return rehusar(EditFBAJA);
    }
    if (EditVENTA->isEnabled() && EditVENTA->Valor() == 0) {
        MostrarError(QStringLiteral("El campo \"Valor de venta\" no puede ser cero."));
        return rehusar(EditVENTA);
    }
    // The limit includes the day itself: a start on 31/12/2001 may still be saved in the other
    // currency, one on 01/01/2002 may not.
    if (!BarraDeEstado1->Euros() && comienzo >= QDate(2002, 1, 1)) {
        MostrarError(QStringLiteral("Los bienes de inversión con fecha de comienzo de uso "
                                    "01/01/2002 o posterior sólo pueden ser almacenados en "
                                    "euros."));
        return rehusar(BarraDeEstado1);
    }
    Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(BarraDeEstado1->Euros());
    // Two empty results differ here: an inactive grid gives an empty string, which is stored as no
    // schedule, while nullopt means the rows could not be written and stops the save.
    const std::optional<QString> linea =
        Modelo->Activo() ? EscribirLinea(Modelo->Filas()) : std::optional<QString>(QString());
    if (!linea) {
        MostrarError(TextoDemasiadasLineas);
        return rehusar(Grid);
    }
    Tabla.fieldByName(QStringLiteral("LINEA")).setAsString(*linea);
    Tabla.fieldByName(QStringLiteral("MOTIVO")).setAsInteger(Motivo());
    // Read back from the label, so the stored figure is the rounded one the user saw; the pending
    // amount is rebuilt from it when the good is next opened.
    Tabla.fieldByName(QStringLiteral("VARPATRI")).setAsFloat(TextoAReal(LabelPATRIMONIO->text()));
    // Has to come last, once the derived fields are in the record, because the base editor
    // completes the acceptance.
    TVEditor::BtnAceptarClick();
}
