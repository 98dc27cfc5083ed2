/*
 * Shows the units of one article that each customer took in a period, computed by a state machine
 * whose next step is held in Paso. Edits of the fields reach Valida, which sets Paso, as do the
 * two navigation buttons; Calcular then starts pasos_, which calls Turno, and Turno runs UnPaso
 * while Calculando holds. The steps open the tables, add the lines to Unidades and consumidores_
 * and hand the result to Modelo at the end. Listar stops that machine and gathers its own rows,
 * which CrearListado passes on through trabajo_.
 */
#include "listings/vestcon.h"

#include "core/barraestado.h"
#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "documents/servicioslineas.h"
#include "frame/lanzadores.h"
#include "listings/tablatrabajo.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The steps of the computation (Paso).
enum : quint8 {
    kValidar = 0,
    kCodigo = 1,
    kPeriodo = 2,
    kLimpiar = 3,
    kAbrir = 4,
    kBuscar = 5,
    kLinea = 6,
    kTerminar = 7,
    // A navigation request takes two steps: 100 checks the inputs and 101 moves forward, while 200
    // and 201 do the same backward. UnPaso gets from one to the other by adding 1, so the value
    // after each must stay free.
    kSiguiente = 100,
    kAnterior = 200,
    kNada = 250,
    kCerrar = 251,
    // An ordinary run ends only when this step executes and clears Calculando; Listar and the
    // failure path of Turno clear it themselves.
    kFin = 255,
};

} // namespace

TVEstCon::TVEstCon(QWidget *parent)
        : TVDialogoListado(parent, QStringLiteral("&Líneas resaltadas")),
          pasos_(new TPasos([this] { return Turno(); }, this))
{
    setWindowTitle(QStringLiteral("Consumidores de un artículo"));
    BarraDeEstado1->setConversor(false);
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);

    auto *arriba = new QHBoxLayout;
    auto *articulo = new QGridLayout;
    Edit1 = new TEditBase(Cuerpo);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(14);
    Edit1->setValidator(new TMayusculas(Edit1));
    RBase1 = new TRBase(Cuerpo);
    RBase1->setArchivo(arArticulos);
    RBase1->setDevuelve(QStringLiteral("CODIGO"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit1);
    auto *label1 = new QLabel(QStringLiteral("&Artículo:"), Cuerpo);
    label1->setBuddy(Edit1);
    LabelArticulo = new QLabel(Cuerpo);
    LabelArticulo->setObjectName(QStringLiteral("LabelArticulo"));
    articulo->addWidget(label1, 0, 0);
    articulo->addWidget(Edit1, 0, 1);
    articulo->addWidget(RBase1, 0, 2);
    articulo->addWidget(LabelArticulo, 1, 0, 1, 3);
    articulo->addWidget(CheckLineas, 2, 0, 1, 3);
    articulo->setColumnStretch(1, 1);
    arriba->addLayout(articulo, 1);
    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *lp = new QGridLayout(periodo);
    const auto fecha = [&](int fila, const QString &rotulo) {
        auto *edit = new QLineEdit(periodo);
        auto *etiqueta = new QLabel(rotulo, periodo);
        etiqueta->setBuddy(edit);
        auto *boton = new TRFecha(periodo);
        boton->setCampoEdit(edit);
        lp->addWidget(etiqueta, fila, 0);
        lp->addWidget(edit, fila, 1);
        lp->addWidget(boton, fila, 2);
        // Each change of a date, even half typed, goes through Valida, so a run under way is
        // redirected or ended at once.
        connect(edit, &QLineEdit::textChanged, this, &TVEstCon::Valida);
        return edit;
    };
    Edit2 = fecha(0, QStringLiteral("Fecha i&nicial:"));
    Edit3 = fecha(1, QStringLiteral("Fecha &final:"));
    arriba->addWidget(periodo);
    principal->addLayout(arriba);

    auto *resultados = new QGroupBox(Cuerpo);
    auto *lr = new QGridLayout(resultados);
    // Puts a title in the given column and its value in the next one. Called with 0, 2 and 4 it
    // fills six columns, the number that the table and the button row span below.
    const auto par = [&](int columna, const QString &rotulo) {
        lr->addWidget(new QLabel(rotulo, resultados), 0, columna);
        auto *valor = new QLabel(resultados);
        lr->addWidget(valor, 0, columna + 1);
        return valor;
    };
    LabelCodigo = par(0, QStringLiteral("Código:"));
    LabelDescripcion = par(2, QStringLiteral("Descripción:"));
    LabelUnidades = par(4, QStringLiteral("Unidades totales:"));
    LabelUnidades->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelCodigo->setObjectName(QStringLiteral("LabelCodigo"));
    LabelDescripcion->setObjectName(QStringLiteral("LabelDescripcion"));
    LabelUnidades->setObjectName(QStringLiteral("LabelUnidades"));
    lr->setColumnStretch(3, 1);
    Modelo = new TModeloConsumidores(this);
    StringGrid1 = new QTableView(resultados);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(Modelo);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 4);
    // The quantities fit their titles and figures; the name takes the rest.
    for (int i = 0; i < 4; ++i)
        StringGrid1->horizontalHeader()->setSectionResizeMode(
            i, i == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    lr->addWidget(StringGrid1, 1, 0, 1, 6);
    auto *botones = new QHBoxLayout;
    BtnAgilizar = new QPushButton(QStringLiteral("Agili&zar"), resultados);
    BtnAnterior = new QPushButton(QStringLiteral("An&terior"), resultados);
    BtnSiguiente = new QPushButton(QStringLiteral("Sig&uiente"), resultados);
    botones->addWidget(BtnAgilizar);
    botones->addStretch(1);
    botones->addWidget(BtnAnterior);
    botones->addWidget(BtnSiguiente);
    lr->addLayout(botones, 2, 0, 1, 6);
    principal->addWidget(resultados, 1);

    connect(Edit1, &QLineEdit::textChanged, this, &TVEstCon::Edit1Change);
    connect(BtnAgilizar, &QPushButton::clicked, this, &TVEstCon::BtnAgilizarClick);
    connect(BtnSiguiente, &QPushButton::clicked, this, &TVEstCon::BtnSiguienteClick);
    connect(BtnAnterior, &QPushButton::clicked, this, &TVEstCon::BtnAnteriorClick);

    // A failing step ends the computation (Turno has put the state right) with the error box.
    pasos_->AlFallar = [](std::exception_ptr fallo) { MostrarFallo(fallo); };
    {
        // Signals are blocked so that filling in the initial period does not run Valida while the
        // dialog is still being built.
        const QSignalBlocker b2(Edit2), b3(Edit3);
        Edit2->setText(PeriodoDesde());
        Edit3->setText(PeriodoHasta());
    }
    HabilitarBotones(false);
    for (QPushButton *b : {BtnAgilizar, BtnAnterior, BtnSiguiente})
        b->setEnabled(false);
    FijarTamanoDiseno(QSize(620, 420));
}

TVEstCon::~TVEstCon()
{
    // pasos_ is a Qt child and is deleted only after this class's own members are gone, so it has
    // to be stopped here, before the tables that its steps use are closed.
    pasos_->Detener();
    CerrarTablas();
}

void TVEstCon::AlMostrar()
{
    Edit1->setFocus();
    // Completo demands a code that is not blank, so an empty UltimoCodigo matches no request and
    // the first run after showing the dialog reads the data again.
    UltimoCodigo.clear();
    Valida();
}

// Shows the description of the typed article, or nothing when the code is blank or not found,
// since the label is cleared first. A failure to open or read the table is shown, and the inputs
// are still judged afterwards.
void TVEstCon::Edit1Change()
{
    LabelArticulo->clear();
    try {
        db::Table articulos;
        articulos.open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                       db::Table::Access::ReadOnly);
        const QString codigo = Edit1->text().trimmed();
        if (!codigo.isEmpty() && articulos.findKey({codigo}))
            LabelArticulo->setText(articulos.fieldByName(QStringLiteral("DESCRIPCIO")).asString());
    } catch (...) {
        MostrarFallo();
    }
    Valida();
}

// Reads both dates and accepts a period of one day, as the end may equal the start. Both arguments
// are written even when the result is false, so a caller must not take them as valid without
// testing it.
bool TVEstCon::Fechas(QDate &inicial, QDate &final) const
{
    inicial = TextoAFecha(NormalizarFecha(Edit2->text(), false));
    final = TextoAFecha(NormalizarFecha(Edit3->text(), false));
    return inicial.isValid() && final.isValid() && final >= inicial;
}

bool TVEstCon::Completo() const
{
    QDate inicial, final;
    return !EnBlanco(Edit1->text()) && Fechas(inicial, final);
}

// The buttons are set before Paso because kValidar reads the state of BtnImprimir to decide
// whether to go on.
void TVEstCon::Valida()
{
    const bool valido = Completo();
    HabilitarBotones(valido);
    for (QPushButton *b : {BtnAnterior, BtnSiguiente, BtnAgilizar})
        b->setEnabled(valido);
    if (valido) {
        Paso = kValidar;
        // A run in progress meets the new Paso at its next step, so a start is needed only when
        // idle. With invalid inputs kFin makes that same run close its tables and end.
        if (!Calculando)
            Calcular(true);
    } else {
        Paso = kFin;
    }
}

void TVEstCon::Calcular(bool atender)
{
    AtenderMensajes = atender;
    // Set before the first step, so that Valida or a button arriving during the run only changes
    // Paso and does not start a second run.
    Calculando = true;
    if (atender) {
        pasos_->Iniciar();
        return;
    }
    // Turno has already reset the state when a failure gets here; only the message is left to
    // show. Runs begun with Iniciar report through AlFallar instead.
    try {
        pasos_->Completar();
    } catch (...) {
        MostrarFallo();
    }
}

// Takes effect at the next Turno, which then loops to the end of the run. The flag stays down
// until Calcular sets it again.
void TVEstCon::BtnAgilizarClick() { AtenderMensajes = false; }

void TVEstCon::BtnSiguienteClick()
{
    // During a run this abandons the current article at the next step; when idle the whole move
    // and its computation finish inside the click.
    Paso = kSiguiente;
    if (!Calculando)
        Calcular(false);
    // After a move forward there may be an article behind again. The button just pressed is left
    // alone, because the move may have disabled it on reaching the end.
    BtnAnterior->setEnabled(true);
}

void TVEstCon::BtnAnteriorClick()
{
    Paso = kAnterior;
    if (!Calculando)
        Calcular(false);
    BtnSiguiente->setEnabled(true);
}

// The result tells pasos_ whether more steps remain. On a failure the state returns to idle before
// the exception goes on, so the next change of the inputs can start a new run.
bool TVEstCon::Turno()
{
    try {
        // With AtenderMensajes the runner gives each event-loop turn a few milliseconds of
        // steps; without it ("Agili&zar") the rest runs here in a row.
        do
            UnPaso();
        while (Calculando && !AtenderMensajes);
    } catch (...) {
        Calculando = false;
        Paso = kFin;
        CerrarTablas();
        throw;
    }
    return Calculando;
}

void TVEstCon::CerrarTablas()
{
    lineas_.reset();
    articulos_.reset();
}

// Red marks figures still being computed. Only the text colour of a copy of the label's palette is
// changed, and the normal colour is taken from the dialog.
void TVEstCon::Rojo(QLabel *etiqueta, bool rojo)
{
    QPalette p = etiqueta->palette();
    p.setColor(QPalette::WindowText,
               rojo ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    etiqueta->setPalette(p);
}

// Executes one step and stores the next in Paso before returning, so between two calls Paso can be
// overwritten to redirect the run.
void TVEstCon::UnPaso()
{
    switch (Paso) {
    case kValidar:
    case kSiguiente:
    case kAnterior:
        // Moves on to the second step of the request: 0 becomes 1 (kCodigo), 100 becomes 101 and
        // 200 becomes 201. With printing disabled the run goes to kNada and ends.
        Paso = BtnImprimir->isEnabled() ? quint8(Paso + 1) : quint8(kNada);
        break;
    case kCodigo:
        // Only a run started by the inputs takes the code from the field; navigation skips this
        // step and brings its own CodigoActual to kPeriodo.
        CodigoActual = Edit1->text().left(20).trimmed();
        Paso = kPeriodo;
        break;
    case kPeriodo:
        FechaInicial = TextoAFecha(NormalizarFecha(Edit2->text(), false));
        FechaFinal = TextoAFecha(NormalizarFecha(Edit3->text(), false));
        if (CodigoActual != UltimoCodigo || FechaInicial != UltimaFechaInicial ||
            FechaFinal != UltimaFechaFinal) {
            UltimaFechaInicial = QDate(); // an interrupted run is never taken as complete
            Paso = kLimpiar;
        } else {
            Paso = kNada;
        }
        break;
    case kLimpiar:
        Unidades = 0;
        LabelCodigo->setText(CodigoActual);
        Rojo(LabelCodigo, true);
        LabelUnidades->setText(QStringLiteral("0"));
        Rojo(LabelUnidades, true);
        LabelDescripcion->clear();
        consumidores_.Vaciar();
        Modelo->Poner(consumidores_);
        // The table stays hidden until kTerminar fills it, so partial rows are not displayed while
        // the total grows.
        StringGrid1->setVisible(false);
        Paso = kAbrir;
        break;
    case kAbrir:
        CerrarTablas();
        lineas_ = std::make_unique<TLineasConsumo>(DirDatos, DigitoActividad);
        articulos_ = std::make_unique<db::Table>();
        articulos_->open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                         db::Table::Access::ReadOnly);
        Paso = kBuscar;
        break;
    case kBuscar:
        Paso = lineas_->Empezar(CodigoActual, FechaInicial, FechaFinal) ? quint8(kLinea)
                                                                        : quint8(kTerminar);
        break;
    case kLinea: {
        // Without an open line reader the run closes without passing through kTerminar, and so is
        // not recorded as complete.
        if (!lineas_) {
            Paso = kCerrar;
            break;
        }
        TLineaConsumo l;
        if (!lineas_->Siguiente(l)) {
            Paso = kTerminar;
            break;
        }
        // A line that counts but has no header adds to the total and not to any customer. With
        // headed lines of 3 and 2 and one of 1 without a header, Unidades reaches 6 while
        // consumidores_ receives 5.
        if (l.Cuenta) {
            Unidades += l.Cantidad;
            if (l.ConCabecera)
                consumidores_.AnadirConsumo(l.Nombre, l.Letra, l.Cantidad);
            LabelUnidades->setText(FormatoCantidad(Unidades));
        }
        break;
    }
    case kTerminar:
        Rojo(LabelCodigo, false);
        LabelDescripcion->setText(DescripcionArticulo(*articulos_, CodigoActual, 100));
        Rojo(LabelUnidades, false);
        Modelo->Poner(consumidores_);
        StringGrid1->setVisible(true);
        UltimoCodigo = CodigoActual;
        UltimaFechaInicial = FechaInicial;
        UltimaFechaFinal = FechaFinal;
        Paso = kCerrar;
        break;
    case kSiguiente + 1:
    // With codes A1, A2 and A3 and A2 current, moving forward reads A3 and goes on to kPeriodo.
    // Moving forward again meets the end: BtnSiguiente is disabled and CodigoActual stays at A3.
    case kAnterior + 1: {
        const bool siguiente = Paso == kSiguiente + 1;
        articulos_ = std::make_unique<db::Table>();
        articulos_->open(DirDatos, QStringLiteral("ARTICULO.DBF"), QStringLiteral("CODIGO"),
                         db::Table::Access::ReadOnly);
        db::Table &a = *articulos_;
        bool fuera = false;
        if (!CodigoActual.isEmpty()) {
            // An article no longer on file leaves the cursor on the first one.
            a.findKey({CodigoActual});
            if (siguiente) {
                a.next();
                fuera = a.eof();
            } else {
                a.prior();
                fuera = a.bof();
            }
        } else if (siguiente) {
            a.first();
            fuera = a.eof();
        } else {
            a.last();
            fuera = a.bof() && a.eof();
        }
        if (fuera) {
            (siguiente ? BtnSiguiente : BtnAnterior)->setEnabled(false);
            Paso = kCerrar;
        } else {
            CodigoActual = a.fieldByName(QStringLiteral("CODIGO")).asString();
            Paso = kPeriodo;
        }
        break;
    }
    case kNada:
        Paso = kCerrar;
        break;
    case kCerrar:
        CerrarTablas();
        Paso = kFin;
        break;
    case kFin:
        CerrarTablas();
        Calculando = false;
        break;
    default:
        // A value outside the known steps ends the run through the normal closing path.
        Paso = kCerrar;
    }
}

void TVEstCon::Listar(bool publicar, bool segundo)
{
    // A running computation ends here; its loop stops at once and touches nothing more.
    Calculando = false;
    Paso = kFin;
    pasos_->Detener();
    CerrarTablas();
    const TCursorEspera espera;
    // This replaces an article reached by navigation, so a later "An&terior" or "Sig&uiente"
    // starts from the typed one.
    CodigoActual = Edit1->text().left(20).trimmed();
    Fechas(FechaInicial, FechaFinal);
    TTablaTrabajo trabajo(DirLocal, EstructuraConsumidores(), QStringLiteral("CLIENTE"));
    if (!LlenarConsumidores(trabajo.Tabla(), DirDatos, DigitoActividad, CodigoActual, FechaInicial,
                            FechaFinal)) {
        MostrarError(QStringLiteral("No hay consumidores que cumplan esos requisitos."));
        return;
    }
    trabajo_ = &trabajo.Tabla();
    // Declared after trabajo, so it is destroyed first: trabajo_ is back to null before the table
    // it points to goes away, also when the listing throws.
    struct Soltar {
        db::Table *&t;
        ~Soltar() { t = nullptr; }
    } soltar{trabajo_};
    TVDialogo2::Listar(publicar, segundo);
}

std::unique_ptr<TListado> TVEstCon::CrearListado()
{
    auto l = std::make_unique<TLCon>();
    l->Articulo = CodigoActual;
    l->Desde = FechaInicial;
    l->Hasta = FechaFinal;
    l->LineasResaltadas = CheckLineas->isChecked();
    // Borrowed, not owned: the listing must not use this table after Listar returns.
    l->Trabajo = trabajo_;
    return l;
}

void RegistrarConsumidores()
{
    RegistrarDialogo(QStringLiteral("EstCon1"),
                     [](QWidget *propietario) { return new TVEstCon(propietario); });
}
