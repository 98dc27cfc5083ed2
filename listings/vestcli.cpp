/*
 * Runs the customer statistics dialog as two chains of small steps taken from the event loop. A
 * change of inputs, a move to the next or previous customer and a change of currency go through
 * Arrancar, which sets paso_; Paso then finds the customer, counts its purchases and fills the
 * grid as the calculation reports them. Listing is the other chain: Listar freezes the conditions
 * and prepares the work tables, FinPreparacion runs the output, and CrearListado hands the frozen
 * copies to the report. A non-null preparacion_ means that a preparation is under way, and Listar
 * and reject test it first.
 */
#include "listings/vestcli.h"

#include "core/barraestado.h"
#include "core/colores.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "documents/servicioslineas.h"
#include "frame/lanzadores.h"
#include "listings/lestcli.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kItem = QStringLiteral("EstCli1");

QLabel *Resultado(QWidget *padre, const char *nombre)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

// Red marks the customer's name while its figures are still being counted; step 16 returns it to
// the normal colour by clearing the style sheet.
void Color(QLabel *l, bool rojo)
{
    l->setStyleSheet(rojo ? QStringLiteral("color: red;") : QString());
}

} // namespace

TVEstCli::TVEstCli(QWidget *parent) : TVDialogo2(parent)
{
    setObjectName(QStringLiteral("VEstCli"));
    setWindowTitle(QStringLiteral("Estadística de clientes"));
    setProperty("HelpContext", 539);
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setConvierte(true);
    BarraDeEstado1->setEuros(true);

    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *arriba = new QHBoxLayout;

    auto *clientes = new QGroupBox(QStringLiteral("Clientes"), Cuerpo);
    auto *lc = new QGridLayout(clientes);
    RadioButton1 = new QRadioButton(QStringLiteral("&Todos los clientes"), clientes);
    RadioButton2 = new QRadioButton(QStringLiteral("&Desde"), clientes);
    RadioButton1->setChecked(true);
    Edit1 = new TEditBase(clientes);
    Edit2 = new TEditBase(clientes);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit *e : {Edit1, Edit2})
        e->setMaxLength(AnchoNombreCliente);
    // With the upper bound preset, typing only the lower one already gives both ends of a range.
    Edit2->setText(QStringLiteral("ZZZ"));
    const auto buscador = [clientes](QLineEdit *edit) {
        auto *r = new TRBase(clientes);
        r->setArchivo(arClientes);
        r->setDevuelve(QStringLiteral("NOMBREF"));
        r->setIndice(QStringLiteral("NOMBREF"));
        r->setCampoEdit(edit);
        return r;
    };
    RBase1 = buscador(Edit1);
    RBase2 = buscador(Edit2);
    auto *hasta = new QLabel(QStringLiteral("&Hasta"), clientes);
    hasta->setBuddy(Edit2);
    lc->addWidget(RadioButton1, 0, 0, 1, 3);
    lc->addWidget(RadioButton2, 1, 0);
    lc->addWidget(Edit1, 1, 1);
    lc->addWidget(RBase1, 1, 2);
    lc->addWidget(hasta, 2, 0, Qt::AlignRight);
    lc->addWidget(Edit2, 2, 1);
    lc->addWidget(RBase2, 2, 2);
    lc->setColumnStretch(1, 1);
    arriba->addWidget(clientes, 3);

    auto *derecha = new QVBoxLayout;
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *lp = new QGridLayout(periodo);
    const auto fecha = [&](int fila, const QString &rotulo, const QString &valor) {
        auto *edit = new QLineEdit(valor, periodo);
        auto *etiqueta = new QLabel(rotulo, periodo);
        etiqueta->setBuddy(edit);
        auto *boton = new TRFecha(periodo);
        boton->setCampoEdit(edit);
        lp->addWidget(etiqueta, fila, 0);
        lp->addWidget(edit, fila, 1);
        lp->addWidget(boton, fila, 2);
        return edit;
    };
    Edit3 = fecha(0, QStringLiteral("Fecha i&nicial"), PeriodoDesde());
    Edit4 = fecha(1, QStringLiteral("Fecha &final"), PeriodoHasta());
    derecha->addWidget(periodo);
    CheckDetallar = new QCheckBox(QStringLiteral("D&etallar artículos"), Cuerpo);
    CheckDetallar->setChecked(true);
    CheckUno = new QCheckBox(QStringLiteral("Un cliente por hoja"), Cuerpo);
    derecha->addWidget(CheckDetallar);
    derecha->addWidget(CheckUno);
    arriba->addLayout(derecha, 2);
    principal->addLayout(arriba);

    auto *resultados = new QGridLayout;
    LabelCliente = Resultado(Cuerpo, "LabelCliente");
    LabelFacturado = Resultado(Cuerpo, "LabelFacturado");
    LabelPrimera = Resultado(Cuerpo, "LabelPrimera");
    LabelUltima = Resultado(Cuerpo, "LabelUltima");
    resultados->addWidget(new QLabel(QStringLiteral("Cliente:"), Cuerpo), 0, 0);
    resultados->addWidget(LabelCliente, 0, 1, 1, 3);
    resultados->addWidget(new QLabel(QStringLiteral("Acumulado en el período:"), Cuerpo), 1, 0);
    resultados->addWidget(LabelFacturado, 1, 1, 1, 3);
    resultados->addWidget(new QLabel(QStringLiteral("Primera compra:"), Cuerpo), 2, 0);
    resultados->addWidget(LabelPrimera, 2, 1);
    resultados->addWidget(new QLabel(QStringLiteral("Última compra:"), Cuerpo), 2, 2);
    resultados->addWidget(LabelUltima, 2, 3);
    resultados->setColumnStretch(1, 1);
    resultados->setColumnStretch(3, 1);
    principal->addLayout(resultados);

    // The grid has no title row: its headings stand above it, over each column.
    static const int anchos[] = {81, 310, 50, 88};
    auto *titulos = new QHBoxLayout;
    titulos->setSpacing(0);
    int c = 0;
    for (const char *t : {"Código", "Concepto", "Cant.", "Importe"}) {
        auto *l = new QLabel(QString::fromUtf8(t), Cuerpo);
        l->setFixedWidth(anchos[c]);
        // "Cant." and "Importe" are set to the right, as the draw callback below sets the cells of
        // columns 2 and 3.
        if (c >= 2)
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        titulos->addWidget(l);
        ++c;
    }
    titulos->addStretch(1);
    principal->addLayout(titulos);
    StringGrid1 = new THintStringGrid(Cuerpo);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColCount(4);
    StringGrid1->setFixedRows(0);
    StringGrid1->setFixedCols(0);
    StringGrid1->setRowCount(1);
    for (int i = 0; i < 4; ++i)
        StringGrid1->setColWidths(i, anchos[i]);
    StringGrid1->setTipoColumna(2, 1);
    StringGrid1->setTipoColumna(3, 2);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->verticalHeader()->setDefaultSectionSize(17);
    StringGrid1->setMinimumHeight(5 * 17);
    // Paints the whole cell itself, background included. The selected row is highlighted only
    // while the grid has the focus, and the amount takes the colour of the current currency except
    // on that row, where it could clash with the highlight. The currency is read at paint time, so
    // a change of currency has to repaint the viewport.
    StringGrid1->setOnDrawCell([this](QPainter &p, int col, int row, const QRect &rect, bool) {
        const bool seleccionada = StringGrid1->Row() == row && StringGrid1->hasFocus();
        const QPalette &pal = StringGrid1->palette();
        p.fillRect(rect, pal.color(seleccionada ? QPalette::Highlight : QPalette::Base));
        QColor tinta = pal.color(seleccionada ? QPalette::HighlightedText : QPalette::Text);
        if (col == 3 && !seleccionada)
            tinta = QColorDe(ColoresMoneda[BarraDeEstado1->MonedaActual()], pal);
        p.setPen(tinta);
        p.setFont(StringGrid1->font());
        const QRect texto = rect.adjusted(2, 2, -2, 0);
        p.drawText(texto, (col >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                   StringGrid1->Cells(col, row));
        return true;
    });
    principal->addWidget(StringGrid1, 1);

    auto *botones = new QHBoxLayout;
    BtnAnterior = new QPushButton(QStringLiteral("&Anterior"), Cuerpo);
    BtnSiguiente = new QPushButton(QStringLiteral("Sig&uiente"), Cuerpo);
    BtnAgilizar = new QPushButton(QStringLiteral("Agili&zar"), Cuerpo);
    for (QPushButton *b : {BtnAnterior, BtnSiguiente, BtnAgilizar}) {
        b->setEnabled(false);
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    botones->addStretch(1);
    principal->addLayout(botones);

    pasos_ = new TPasos([this] { return Paso(); }, this);
    // The tables are closed and paso_ is parked at 255 before the message appears, so a failed
    // count leaves no cursor open behind it.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        CerrarTablas();
        paso_ = 255;
        MostrarFallo(fallo);
    };
    // The runner is told to go on while a preparation exists and PasoPreparacion has not marked it
    // as finished.
    pasosListado_ = new TPasos(
        [this] {
            PasoPreparacion();
            return preparacion_ && !listadoListo_;
        },
        this);
    pasosListado_->Seguir = [this] { return BarraDeEstado1->HayProgreso(); };
    pasosListado_->AlFallar = [this](std::exception_ptr fallo) {
        // The preparation is dropped before the message, so by the time the user reads it the
        // dialog can already be closed or asked for another listing.
        BarraDeEstado1->TerminarProgreso();
        preparacion_.reset();
        MostrarFallo(fallo);
    };
    connect(pasosListado_, &TPasos::detenido, this, [this] { preparacion_.reset(); });
    connect(pasosListado_, &TPasos::terminado, this, [this] {
        // The output (a modal preview, a save dialog) opens outside the runner's turn.
        QTimer::singleShot(0, this, [this] { FinPreparacion(publicar_, segundo_); });
    });

    radios_.Unir(RadioButton1, RadioButton2, Edit1);
    radios_.Anadir(RadioButton2, Edit2);
    for (QLineEdit *e : {Edit3, Edit4})
        radios_.Vigilar(e);
    connect(CheckDetallar, &QCheckBox::toggled, CheckUno, &QCheckBox::setEnabled);
    connect(BtnSiguiente, &QPushButton::clicked, this, &TVEstCli::Siguiente);
    connect(BtnAnterior, &QPushButton::clicked, this, &TVEstCli::Anterior);
    connect(BtnAgilizar, &QPushButton::clicked, this, &TVEstCli::Agilizar);
    // Blanking ultimaInicial_ makes step 2 see a difference although the customer and the dates
    // are the same. Starting at 50 returns to the customer on screen, where 0 would go back to the
    // start of the range.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        ultimaInicial_ = QDate();
        Arrancar(50);
        StringGrid1->viewport()->update();
    });
    FijarTamanoDiseno(QSize(560, 480));
}

// Both runners call back into this object, so they are stopped before its members are destroyed.
TVEstCli::~TVEstCli()
{
    pasos_->Detener();
    pasosListado_->Detener();
}

void TVEstCli::keyPressEvent(QKeyEvent *evento)
{
    if (FormKeyDown(evento->key()))
        return;
    TVDialogo2::keyPressEvent(evento);
}

// The same trimmed name in both bounds narrows the range to that one fiscal name.
void TVEstCli::DeUno(const QString &nombre)
{
    RadioButton2->setChecked(true);
    Edit1->setText(nombre.trimmed());
    Edit2->setText(nombre.trimmed());
    Valida();
}

void TVEstCli::AlMostrar()
{
    // Forces a new count at each showing; otherwise the same customer and dates as last time would
    // keep the old figures, whatever was recorded since.
    ultimaInicial_ = QDate();
    Valida();
    (RadioButton2->isChecked() ? RadioButton2 : RadioButton1)->setFocus();
}

// Returns true only for two valid dates in order; a single day, with both dates equal, is
// accepted. If either text cannot be normalised the outputs are left untouched, but a reversed
// period still writes both dates before returning false, so a caller that needs a usable period
// must check the result.
bool TVEstCli::LeerPeriodo(QDate &desde, QDate &hasta) const
{
    const QString i = NormalizarFecha(Edit3->text(), false);
    const QString f = NormalizarFecha(Edit4->text(), false);
    if (i.isEmpty() || f.isEmpty())
        return false;
    desde = TextoAFecha(i);
    hasta = TextoAFecha(f);
    return desde.isValid() && hasta.isValid() && desde <= hasta;
}

// The names are checked only when "&Desde" is chosen, the period in both cases. The buttons are
// set before Arrancar because the first step reads whether BtnImprimir is enabled. Invalid inputs
// send the machine to 255, which ends a count in progress.
void TVEstCli::Valida()
{
    QDate d, h;
    const bool valido =
        (RadioButton1->isChecked() || RangoNombresValido(Edit1->text(), Edit2->text())) &&
        LeerPeriodo(d, h);
    HabilitarBotones(valido);
    for (QPushButton *b : {BtnAnterior, BtnSiguiente, BtnAgilizar})
        b->setEnabled(valido);
    Arrancar(valido ? 0 : 255);
}

// While the runner is going, changing paso_ is enough to redirect it: a key typed during step 5
// sets 0, and the next turn starts over from there. An idle machine sent to 255 has no turn
// coming, so the tables are closed here.
void TVEstCli::Arrancar(int paso)
{
    paso_ = paso;
    if (paso == 255 && !pasos_->EnMarcha()) {
        CerrarTablas();
        return;
    }
    if (!pasos_->EnMarcha())
        pasos_->Iniciar();
}

// Moving forward makes a previous customer possible again, so its button is enabled at once; step
// 101 disables this one if there is no next name.
void TVEstCli::Siguiente()
{
    Arrancar(100);
    BtnAnterior->setEnabled(true);
}

void TVEstCli::Anterior()
{
    Arrancar(200);
    BtnSiguiente->setEnabled(true);
}

// Completar runs the remaining steps inside this call, so an exception surfaces here and is passed
// by hand to the handler the runner uses. Does nothing when no count is going.
void TVEstCli::Agilizar()
{
    if (pasos_->EnMarcha()) {
        try {
            pasos_->Completar();
        } catch (...) {
            pasos_->Detener();
            pasos_->AlFallar(std::current_exception());
        }
    }
}

bool TVEstCli::Calculando() const { return pasos_->EnMarcha(); }

// The calculation goes first because its callback reads articulos_. Calling this with the tables
// already closed has no effect.
void TVEstCli::CerrarTablas()
{
    calculo_.reset();
    clientes_.reset();
    articulos_.reset();
}

// Does one small piece of work, leaves the next step in paso_ and returns true to be called again.
// A full count from the inputs goes 0, 1, 2, 3, 4, then 5 until the calculation has no more to
// read, 16, 251 and 255, where it returns false. Since another start number may be set between two
// turns, a step must leave the members in a state that a restart can take over.
bool TVEstCli::Paso()
{
    // The index on NOMBREF puts the customers in fiscal name order, which the steps to the next
    // and previous name depend on. Assigning the new table releases the cursor of an interrupted
    // run.
    const auto abrirClientes = [this] {
        clientes_ = std::make_unique<db::Table>();
        clientes_->setReadOnly(true);
        clientes_->open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBREF"));
    };
    switch (paso_) {
    // The start numbers lead to their working step by adding one: 0 to the first customer of the
    // range, 50 to the one shown, 100 to the next, 200 to the previous. If the inputs have left
    // BtnImprimir disabled the run ends instead.
    case 0:
    case 50:
    case 100:
    case 200:
        paso_ = BtnImprimir->isEnabled() ? paso_ + 1 : 251;
        return true;
    case 1:
        abrirClientes();
        if (!SituarCliente(*clientes_, RadioButton2->isChecked() ? Edit1->text() : QString())) {
            BtnSiguiente->setEnabled(false);
            paso_ = 251;
        } else {
            paso_ = 2;
        }
        return true;
    case 2: {
        ClienteActual = clientes_->fieldByName(QStringLiteral("NOMBREF")).asString();
        LeerPeriodo(desde_, hasta_);
        // Skips the count when the customer and both dates are those of the last finished one.
        // Editing only the upper bound, for example, goes 0, 1, 2, 251 and leaves the figures on
        // screen as they are.
        if (ClienteActual != ultimoCliente_ || desde_ != ultimaInicial_ || hasta_ != ultimaFinal_) {
            // Forgets the last result before the grid is emptied. If this count is interrupted,
            // the null date cannot match a valid one, so half-filled rows are not taken for a
            // finished result.
            ultimaInicial_ = QDate();
            paso_ = 3;
        } else {
            paso_ = 251;
        }
        return true;
    }
    case 3:
        // The currency is taken once, so the calculation, the rows and the total agree; a change
        // midway starts the count again.
        moneda_ = BarraDeEstado1->MonedaActual();
        LabelCliente->setText(ClienteActual);
        Color(LabelCliente, true);
        LabelFacturado->clear();
        LabelPrimera->clear();
        LabelUltima->clear();
        // The grid and rejilla_ are emptied together because a row number in one is used as the
        // same row in the other.
        StringGrid1->Vaciar();
        rejilla_.Vaciar();
        paso_ = 4;
        return true;
    case 4:
        articulos_ = std::make_unique<db::Table>();
        articulos_->setReadOnly(true);
        articulos_->open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"));
        calculo_ = std::make_unique<TCalculoCliente>(ClienteActual, desde_, hasta_, moneda_,
                                                     EmpresaEnRE, true);
        // Called for each article movement the calculation reports. The place is asked before
        // Anotar, since afterwards the code would be there and existe could no longer tell a new
        // row from an old one. With rows A and C, a first B gets row 1 and pushes C to row 2; a
        // second B only rewrites row 1.
        calculo_->AlAnotar = [this](const QString &codigo, double cantidad, double importe) {
            bool existe = false;
            const int fila = rejilla_.Lugar(codigo, existe);
            rejilla_.Anotar(codigo, cantidad, importe, moneda_, [this](const QString &c) {
                return DescripcionArticulo(*articulos_, c, 100);
            });
            const TRejillaArticulos::Fila &f = rejilla_.Filas()[size_t(fila)];
            // The empty grid keeps one row, which the first article fills; only from the second
            // article on is a row inserted.
            if (!existe && rejilla_.Filas().size() > 1)
                StringGrid1->InsertarFila(fila);
            StringGrid1->setCells(0, fila, f.Codigo);
            StringGrid1->setCells(1, fila, f.Concepto);
            StringGrid1->setCells(2, fila, f.Cantidad);
            StringGrid1->setCells(3, fila, f.Importe);
        };
        paso_ = 5;
        return true;
    case 5:
        if (!calculo_->Paso())
            paso_ = 16;
        return true;
    case 16: {
        const TFigurasCliente &f = calculo_->Figuras();
        Color(LabelCliente, false);
        LabelFacturado->setText(FormatoImporte(moneda_, f.Total));
        LabelPrimera->setText(f.Primera.isValid() ? FechaATexto(f.Primera) : QString());
        LabelUltima->setText(f.Ultima.isValid() ? FechaATexto(f.Ultima) : QString());
        // Remembered only here, at the end of a complete count, for the comparison in step 2.
        ultimoCliente_ = ClienteActual;
        ultimaInicial_ = desde_;
        ultimaFinal_ = hasta_;
        paso_ = 251;
        return true;
    }
    // If the customer shown can no longer be found, the run ends and the screen stays as it was.
    case 51:
        abrirClientes();
        paso_ = SituarCliente(*clientes_, ClienteActual) ? 2 : 251;
        return true;
    case 101:
    case 201: {
        abrirClientes();
        // Read before paso_ is overwritten below, as both directions share this code.
        const bool adelante = paso_ == 101;
        // With no customer shown yet, the walk starts at the first or last name of the table; eof
        // then means that the table is empty. The names typed as bounds are not consulted, so
        // stepping can leave the range.
        if (ClienteActual.isEmpty()) {
            adelante ? clientes_->first() : clientes_->last();
            paso_ = clientes_->eof() ? 251 : 2;
        } else if (adelante ? ClienteSiguiente(*clientes_, ClienteActual)
                            : ClienteAnterior(*clientes_, ClienteActual)) {
            paso_ = 2;
        } else {
            (adelante ? BtnSiguiente : BtnAnterior)->setEnabled(false);
            paso_ = 251;
        }
        return true;
    }
    case 250:
        LabelCliente->clear();
        StringGrid1->Vaciar();
        paso_ = 251;
        return true;
    case 255:
        CerrarTablas();
        return false;
    // The end of a run, normally reached as 251: the tables are closed at once, so an idle dialog
    // holds no cursors, and the next turn stops at 255.
    default:
        CerrarTablas();
        paso_ = 255;
        return true;
    }
}

void TVEstCli::reject()
{
    // "Cerrar" during a preparation stops it; the dialog stays.
    if (preparacion_) {
        BarraDeEstado1->TerminarProgreso();
        pasosListado_->Detener();
        preparacion_.reset();
        return;
    }
    // The runner stops before the tables close, as a further step would use cursors that are gone.
    pasos_->Detener();
    CerrarTablas();
    TVDialogo2::reject();
}

TPreparacionEstCli::Condiciones TVEstCli::Condiciones() const
{
    TPreparacionEstCli::Condiciones c;
    c.Todos = RadioButton1->isChecked();
    c.Desde = Edit1->text();
    c.Hasta = Edit2->text();
    LeerPeriodo(c.FechaInicial, c.FechaFinal);
    c.Detallar = CheckDetallar->isChecked();
    c.Moneda = BarraDeEstado1->MonedaActual();
    c.Recargo = EmpresaEnRE;
    return c;
}

// Everything the report needs is copied now, because the user can change the inputs while the work
// tables are being prepared.
void TVEstCli::Listar(bool publicar, bool segundo)
{
    if (preparacion_)
        return;
    // The customer being computed is finished first: the listing has cursors of its own.
    if (pasos_->EnMarcha())
        Agilizar();
    condicionesListado_ = Condiciones();
    // A tick left in the box while "D&etallar artículos" is off does not count, as the box is then
    // disabled.
    unoPorHoja_ = CheckUno->isEnabled() && CheckUno->isChecked();
    publicar_ = publicar;
    segundo_ = segundo;
    listadoListo_ = false;
    preparacion_ = std::make_unique<TPreparacionEstCli>(condicionesListado_, DirLocal);
    // An empty source still gets a range of 0 to 1, so the progress bar has a length.
    BarraDeEstado1->IniciarProgreso(0, int(std::max<qint64>(1, preparacion_->Total())));
    pasosListado_->Iniciar();
}

// Advances the preparation by one step. When nothing is left it sets listadoListo_, which ends the
// runner and so leads to FinPreparacion.
void TVEstCli::PasoPreparacion()
{
    if (!preparacion_)
        return;
    if (!preparacion_->Paso()) {
        listadoListo_ = true;
        return;
    }
    // The bar moves once every 64 records, at 64, 128 and so on; at 130 the mask gives 2 and the
    // repaint is saved.
    if ((preparacion_->Leidos() & 63) == 0)
        BarraDeEstado1->PosicionProgreso(int(preparacion_->Leidos()));
}

void TVEstCli::FinPreparacion(bool publicar, bool segundo)
{
    BarraDeEstado1->TerminarProgreso();
    // This call is deferred, so "Cerrar" may have dropped the preparation in the meantime.
    if (!preparacion_)
        return;
    // The work tables go whatever the output does.
    const std::unique_ptr<TPreparacionEstCli> preparacion = std::move(preparacion_);
    // The local variable owns the preparation from here on, so it is released on every way out.
    // preparada_ only borrows it, for CrearListado to find the paths of the work tables.
    preparada_ = preparacion.get();
    try {
        // The base class's Listar is named explicitly, since the override would start a new
        // preparation instead of printing this one.
        if (!preparacion->HayClientes())
            MostrarError(QStringLiteral("No hay clientes que cumplan esos requisitos."));
        else
            TVDialogo2::Listar(publicar, segundo);
    } catch (...) {
        MostrarFallo();
    }
    preparada_ = nullptr;
}

// Gives a report only while FinPreparacion is running one, and nullptr at other times. The
// conditions come from the copies made in Listar, not from the widgets, so the headings match the
// data prepared.
std::unique_ptr<TListado> TVEstCli::CrearListado()
{
    if (!preparada_)
        return nullptr;
    auto l = std::make_unique<TLEstCli>();
    const TPreparacionEstCli::Condiciones &c = condicionesListado_;
    l->Todos = c.Todos;
    l->Desde = c.Desde;
    l->Hasta = c.Hasta;
    l->FechaInicial = c.FechaInicial;
    l->FechaFinal = c.FechaFinal;
    l->Detallar = c.Detallar;
    l->UnoPorHoja = unoPorHoja_;
    l->Moneda = c.Moneda;
    l->RutaClientes = preparada_->RutaClientes();
    l->RutaDetalle = preparada_->RutaDetalle();
    return l;
}

void RegistrarEstadisticaClientes()
{
    // The dialog is built only when the registered function is called, with the owner given at
    // that moment.
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVEstCli(propietario); });
}
