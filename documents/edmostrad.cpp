/*
 * Runs the counter-sale ticket editor and the small change dialog that may follow a sale. Preparar
 * puts Tabla on a new, stored or pasted ticket, FormShow fills the boxes and grid that are not
 * bound to it, and edits lead to Calcula, which refreshes the totals in calculo_ and the labels.
 * Accepting or printing goes through Almacenar, which checks and writes the ticket, and then
 * TrasAlmacenar, which brings the browse, the cash drawer and the customer display up to date.
 * With consecutive tickets on, SiguienteTique prepares the next sale in the same window instead of
 * closing it. Code that fills boxes or grid works between DesactivaEventos and ActivaEventos,
 * which must stay paired, or handlers would react to half-loaded data.
 */
#include "documents/edmostrad.h"

#include "documents/controleseditor.h"
#include "documents/guardardoc.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"
#include "documents/tiques.h"
#include "documents/visorcliente.h"

#include "output/impresor.h"

#include "core/ayudateclado.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/pitido.h"
#include "core/numeracion.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <utility>

namespace {

using controleseditor::Cifra;
using controleseditor::Enlazar;
using controleseditor::Etiqueta;

// Any currency other than pesetas reads as euros.
QString NombreCorto(TMoneda moneda)
{
    return moneda == moPesetas ? QStringLiteral("Ptas") : QStringLiteral("Euros");
}

// The display's failures are its own to report; the sale goes on.
template <typename F>
void EnVisor(F &&f)
{
    // When the display is not in use the callable is not run at all, so it must do nothing but
    // display work.
    if (!Visor().Usar())
        return;
    // This also catches failures raised while the callable builds its texts, not only those of the
    // display itself.
    try {
        f(Visor());
    } catch (...) {
        MostrarFallo();
    }
}

} // namespace

// ---- TVCambio ----

TVCambio::TVCambio(QWidget *parent) : TVDialogo1(parent)
{
    setWindowTitle(QStringLiteral("Cambio"));
    // Set on Cuerpo before its children are created, so the labels and the amount box take the
    // double-size font from it.
    QFont grande = font();
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    Cuerpo->setFont(grande);
    Cuerpo->setMinimumSize(380, 100);
    auto *t1 = new QLabel(QStringLiteral("Entrega:"), Cuerpo);
    t1->setGeometry(8, 10, 140, 36);
    EditEntrega = new TEditNum(Cuerpo);
    EditEntrega->setObjectName(QStringLiteral("EditEntrega"));
    EditEntrega->setNegativo(false);
    EditEntrega->setGeometry(150, 10, 220, 36);
    t1->setBuddy(EditEntrega);
    auto *t2 = new QLabel(QStringLiteral("Cambio:"), Cuerpo);
    t2->setGeometry(8, 56, 140, 36);
    LabelCambio = new QLabel(Cuerpo);
    LabelCambio->setObjectName(QStringLiteral("LabelCambio"));
    LabelCambio->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelCambio->setGeometry(150, 56, 220, 36);
    // textChanged, unlike textEdited, also fires when the code changes the text, so the label
    // follows the box in both cases.
    connect(EditEntrega, &QLineEdit::textChanged, this, [this] { EntregaCambiada(); });
    // Accepting shows the amount handed over and the change. Closing in another way goes through
    // reject, which shows an exact payment.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        EnVisor([this](const TVisor &v) {
            v.MostrarLineas(pago_, EditEntrega->text(), QStringLiteral("Cambio"),
                            LabelCambio->text() + u' ' + NombreCorto(Moneda()));
        });
    });
}

TMoneda TVCambio::Moneda() const
{
    // A bar without the currency switch shows the ticket's currency.
    const TMoneda m = BarraDeEstado1->MonedaActual();
    // Falls back to the ticket's currency whenever the bar gives neither euros nor pesetas.
    return m == moEuros || m == moPesetas ? m : moneda_;
}

// Both totals are worked out once in OfrecerCambio, so switching currency back and forth picks one
// of two fixed figures and adds no rounding each time.
double TVCambio::Total() const { return Moneda() == moneda_ ? total_ : totalOtra_; }

// Accept is enabled only while the amount covers the total. Until then the label shows 0, never a
// partial or negative change.
void TVCambio::EntregaCambiada()
{
    const TCambio c = CalcularCambio(Moneda(), Total(), TextoAReal(EditEntrega->text()));
    BtnAceptar->setEnabled(c.Cubre);
    LabelCambio->setText(FormatoNumero(Moneda(), c.Cubre ? c.Cambio : 0));
}

// Returns true only when the dialog is accepted with the bar still on the ticket's currency. In
// the other cases both outputs stay 0, because the caller passes them on as amounts in that
// currency.
bool TVCambio::OfrecerCambio(TMoneda moneda, const QString &pago, double total, double &cambio,
                             double &entregado)
{
    moneda_ = moneda;
    total_ = total;
    const TMoneda otra = moneda == moPesetas ? moEuros : moPesetas;
    // Rounded by the rules of the other currency, since this is the figure the customer would pay
    // in it.
    totalOtra_ = RedondearImporte(otra, CambioMoneda(moneda, total));
    // A blank payment method would leave the display line without a caption, so "Entrega" takes
    // its place.
    pago_ = pago.trimmed().isEmpty() ? QStringLiteral("Entrega") : pago.trimmed();
    BarraDeEstado1->setEuros(moneda == moEuros);
    EditEntrega->setMoneda(moneda);
    EditEntrega->clear();
    // Called directly because clearing a box that is already empty emits no textChanged, and the
    // label and button would then not match this sale's total.
    EntregaCambiada();
    EditEntrega->setFocus();
    cambio = entregado = 0;
    // Switching the currency in the dialog is allowed as an aid to the customer, but the result
    // then counts as no change given.
    if (exec() != QDialog::Accepted || Moneda() != moneda)
        return false;
    entregado = TextoAReal(EditEntrega->text());
    cambio = CalcularCambio(moneda, total, entregado).Cambio;
    return true;
}

void TVCambio::reject()
{
    // Leaving without accepting is shown as exact payment: the full total handed over and 0
    // change.
    EnVisor([this](const TVisor &v) {
        v.MostrarLineas(pago_, FormatoImporte(Moneda(), Total()), QStringLiteral("Cambio"),
                        QStringLiteral("0 ") + NombreCorto(Moneda()));
    });
    TVDialogo1::reject();
}

// ---- TEdMos ----

TEdMos::TEdMos(QWidget *propietario)
        : TVEditorFAPM(propietario, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"))
{
    Construir();
}

// Fuente is a child of this object, so Qt deletes it late, in the QObject destructor. It is
// detached from Tabla here, while both still exist.
TEdMos::~TEdMos()
{
    CerrarTablasGuardado();
    Fuente->setTable(nullptr);
    if (TImpresorM *i = ImpresorM())
        i->ReiniciarFormato(true);
}

// Called once, from the constructor. It creates the controls and connects them; the contents of a
// ticket come later, from Preparar and FormShow.
void TEdMos::Construir()
{
    setWindowTitle(QStringLiteral("Edición de Ventas en Mostrador"));
    Panel1->setFixedSize(900, 560);
    FijarTamanoDiseno(QSize(900, 580));
    BtnImprimir->setText(QStringLiteral("I&mprimir (F8)"));
    BtnImprimir->setGeometry(800, 304, 93, 26);
    BtnConfigurar->setGeometry(800, 336, 93, 26);
    BtnAceptar->setGeometry(800, 400, 93, 26);
    // Shares its place with BtnAceptar. Whether this button is visible is what FormShow and
    // Calcula use to tell that the window is open for deleting.
    BtnBorrar->setGeometry(800, 400, 93, 26);
    BtnAyuda->setGeometry(800, 464, 93, 26);
    BtnCancelar->setGeometry(800, 496, 93, 26);
    BtnImprimir->setToolTip(QStringLiteral("Imprimir con"));
    BtnConfigurar->setToolTip(QStringLiteral("Configurar"));

    Fuente = new db::DataSource(&Tabla, this);
    // Editing is started explicitly, by append or EditarConEspera, and not by typing in a bound
    // box.
    Fuente->setAutoEdit(false);
    QWidget *p = Panel1;
    // Builds a caption with a bound box 18 pixels below it. FECHA, for example, is given y 8, so
    // its box sits at y 26, in line with EditNUMERO and the other boxes placed by hand.
    auto campo = [this, p](const char *titulo, const char *nombre, int x, int y, int w) {
        QLabel *t = Etiqueta(QString::fromUtf8(titulo), p, x, y, w + 30);
        auto *e = Enlazar(new db::DBEdit(p), Fuente, nombre);
        e->setGeometry(x, y + 18, w, 22);
        t->setBuddy(e);
        return e;
    };
    Etiqueta(QStringLiteral("&Número"), p, 8, 8, 70);
    // Not bound to Tabla: it shows the number without its series, so EditNUMEROExit has to build
    // the full number and write it to the field.
    EditNUMERO = new QLineEdit(p);
    EditNUMERO->setObjectName(QStringLiteral("EditNUMERO"));
    EditNUMERO->setGeometry(8, 26, 80, 22);
    EditNUMERO->setMaxLength(7);
    // textEdited comes only from the user's typing, so the setText inside does not call this
    // handler again.
    connect(EditNUMERO, &QLineEdit::textEdited, this,
            [this](const QString &t) { EditNUMERO->setText(t.toUpper()); });
    // Exceptions are caught in each slot because they must not pass through Qt's signal delivery.
    connect(EditNUMERO, &QLineEdit::editingFinished, this, [this] {
        try {
            EditNUMEROExit();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditFECHA = campo("&Fecha", "FECHA", 96, 8, 90);
    EditAGENTE = campo("Ven&dedor", "AGENTE", 196, 8, 200);
    RBase1 = new TRBase(p);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setArchivo(arAgentes);
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setGeometry(399, 26, 22, 22);
    RBase1->setCampoEdit(EditAGENTE);
    Etiqueta(QStringLiteral("Fo&rma de pago"), p, 430, 8, 120);
    EditFORMAPAGO = new QComboBox(p);
    EditFORMAPAGO->setObjectName(QStringLiteral("EditFORMAPAGO"));
    EditFORMAPAGO->setEditable(true);
    EditFORMAPAGO->setGeometry(430, 26, 150, 22);
    EditFORMAPAGO->lineEdit()->setMaxLength(20);
    EditDESCUENTO = campo("Desc&uento", "DESCUENTO", 588, 8, 60);
    auto *grupoTarifa = new QGroupBox(QStringLiteral("&Tarifa"), p);
    grupoTarifa->setGeometry(658, 2, 134, 48);
    EditTARIFA = new QButtonGroup(this);
    // The id is the index, 0 to 2, while the caption reads 1 to 3. CambiarTarifa and Tarifa work
    // with the index.
    for (int i = 0; i < 3; ++i) {
        Tarifas[i] = new QRadioButton(QString::number(i + 1), grupoTarifa);
        Tarifas[i]->setGeometry(8 + 42 * i, 22, 38, 18);
        EditTARIFA->addButton(Tarifas[i], i);
    }
    Tarifas[0]->setChecked(true);
    // idClicked is emitted for user clicks only, so the setChecked in Preparar resets the tariff
    // without repricing lines.
    connect(EditTARIFA, &QButtonGroup::idClicked, this, [this](int id) {
        if (Bloqueado())
            return;
        try {
            CambiarTarifa(id);
        } catch (...) {
            MostrarFallo();
        }
    });
    CheckEXENTO =
        Enlazar(new db::DBCheckBox(QStringLiteral("E&xento de IVA"), p), Fuente, "EXENTO");
    CheckEXENTO->setGeometry(8, 56, 170, 18);
    // clicked, unlike toggled, does not fire when the box is set from the code, so loading a
    // record does not touch the lines.
    connect(CheckEXENTO, &QCheckBox::clicked, this, [this](bool exento) {
        if (Bloqueado())
            return;
        try {
            CambiarExento(exento);
        } catch (...) {
            MostrarFallo();
        }
    });
    CheckIVAINCL =
        Enlazar(new db::DBCheckBox(QStringLiteral("I&VA incluido"), p), Fuente, "IVAINCL");
    CheckIVAINCL->setGeometry(186, 56, 170, 18);
    connect(CheckIVAINCL, &QCheckBox::clicked, this, [this] {
        if (Bloqueado())
            return;
        try {
            RecalcularPrecios();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditFRADO = Enlazar(new db::DBCheckBox(QStringLiteral("Facturado"), p), Fuente, "FACTURADO");
    EditFRADO->setObjectName(QStringLiteral("EditFRADO"));
    EditFRADO->setGeometry(364, 56, 120, 18);

    auto *contenido = new QGroupBox(QStringLiteral("C&ontenido"), p);
    contenido->setGeometry(4, 78, 788, 360);
    GridCont->setParent(contenido);
    GridCont->setGeometry(8, 20, 772, 332);
    GridCont->show();

    const int xs[] = {8, 140, 210};
    const char *titulos[] = {"Base Imponible", "% IVA", "IVA"};
    const char *nombres[] = {"LabelBI", "LabelPI", "LabelIVA"};
    const int ws[] = {126, 64, 114};
    // Pointers to the three label arrays let one loop fill them column by column: LabelBI1 to
    // LabelBI3, then LabelPI and LabelIVA, at heights 464, 484 and 504.
    std::array<QLabel *, 3> *columnas[] = {&LabelBI, &LabelPI, &LabelIVA};
    for (int c = 0; c < 3; ++c) {
        auto *t = Etiqueta(QString::fromLatin1(titulos[c]), p, xs[c], 444, ws[c]);
        // FormShow finds TituloLabelPI and TituloLabelIVA by these names to put the configured tax
        // name in them, so the names must stay in step with it.
        t->setObjectName(QStringLiteral("Titulo") + QString::fromLatin1(nombres[c]));
        for (int g = 0; g < 3; ++g)
            (*columnas[c])[g] = Cifra(p, QString::fromLatin1(nombres[c]) + QString::number(g + 1),
                                      xs[c], 464 + 20 * g, ws[c]);
    }
    Etiqueta(QStringLiteral("TOTAL"), p, 340, 444, 120);
    LabelTotal = Cifra(p, QStringLiteral("LabelTotal"), 340, 464, 160);
    QFont grande = LabelTotal->font();
    grande.setBold(true);
    LabelTotal->setFont(grande);
    auto *tCopias = Etiqueta(QStringLiteral("Copia&s"), p, 520, 444, 60);
    EditCopias = new QSpinBox(p);
    EditCopias->setObjectName(QStringLiteral("EditCopias"));
    EditCopias->setGeometry(520, 464, 70, 22);
    tCopias->setBuddy(EditCopias);
    connect(EditCopias, &QSpinBox::valueChanged, this, [this] { EditCopiasChange(); });
    CheckCambio = new QCheckBox(QStringLiteral("Ofrecer cam&bio"), p);
    CheckCambio->setObjectName(QStringLiteral("CheckCambio"));
    CheckCambio->setGeometry(600, 466, 170, 18);
    CheckCambio->setChecked(true);
    BtnEspecial = new QPushButton(QStringLiteral("Es&pecial TPV"), p);
    BtnEspecial->setObjectName(QStringLiteral("BtnEspecial"));
    BtnEspecial->setGeometry(600, 494, 130, 26);
    // Its page belongs to the help, which the suite does not carry yet.
    BtnEspecial->setEnabled(false);

    Tabla.setFieldOnSetText(QStringLiteral("FECHA"), [](db::Field &f, const QString &t) {
        f.setAsDate(TextoAFecha(NormalizarFecha(t, true)));
    });
    // The total depends on the discount, so a change recalculates at once, except while blocked,
    // when the code that fills the record calls Calcula itself.
    Tabla.setFieldOnChange(QStringLiteral("DESCUENTO"), [this](db::Field &) {
        if (!Bloqueado())
            Calcula();
    });
    // The number check compares with NumeroInicial, so that member must hold the number the ticket
    // was loaded with. Preparar, CargarTique and TrasAlmacenar keep it up to date.
    Tabla.setBeforePost([this](db::Table &) {
        TablaBeforePost();
        ::ComprobarNumeroCambiado(Tabla, NumeroInicial);
    });
    Tabla.setAfterPost([](db::Table &) {});
    Tabla.fieldByName(QStringLiteral("NUMERO"));

    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        // The status bar does not belong to this window, so its signal can arrive while the editor
        // is hidden. Prices are converted only when the editor is on screen and not blocked.
        if (Bloqueado() || !isVisible())
            return;
        try {
            BarraDeEstado1CambiaMoneda();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] {
        try {
            BtnImprimirClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    const bool impresor = ImpresorM() != nullptr;
    BtnConfigurar->setEnabled(impresor);
    // The two handlers use ImpresorM() without testing it, which is why they are connected only
    // when there is one.
    if (impresor) {
        connect(BtnConfigurar, &QPushButton::clicked, this, [] {
            try {
                ImpresorM()->ConfigurarFormato();
            } catch (...) {
                MostrarFallo();
            }
        });
        connect(Formato1, &QAction::triggered, this, [] {
            try {
                ImpresorM()->ElegirFormato();
            } catch (...) {
                MostrarFallo();
            }
        });
    }
    // A starting value only: each Calcula that runs through replaces these options with those of
    // the ticket.
    calculo_.Opciones = OpcionesTique(moEuros, 0, false, AjustarTiques);
    // Delays the move of the browse to a stored ticket. TrasAlmacenar starts it with
    // registroNavegador_ set, so the next ticket can come up before the browse does its reading.
    seguirNavegador_ = new QTimer(this);
    seguirNavegador_->setSingleShot(true);
    seguirNavegador_->setInterval(100);
    connect(seguirNavegador_, &QTimer::timeout, this, [this] { SeguirNavegador(); });
}

QString TEdMos::Serie() const { return AjustarAncho(SerieActual[tdMostrador], 3); }

void TEdMos::DesactivaEventos()
{
    // Counts nested suspensions, as in Sincronizar or Preparar, which call other methods that
    // suspend too. Each call needs its own ActivaEventos.
    ++suspendidos_;
    TVEditorFAPM::DesactivaEventos();
}

void TEdMos::ActivaEventos()
{
    // An ActivaEventos too many leaves the count at 0 and does not wrap or go negative.
    if (suspendidos_ > 0)
        --suspendidos_;
    TVEditorFAPM::ActivaEventos();
}

QString TEdMos::LeerImpresora()
{
    TImpresorM *i = ImpresorM();
    return i ? i->LeerImpresora() : QString();
}

void TEdMos::AsignarImpresora(const QString &impresora)
{
    if (TImpresorM *i = ImpresorM())
        i->AsignarImpresora(impresora);
}

// Adds the format's name in quotes to both tooltips; without a printer or a name they keep the
// plain text.
void TEdMos::MostrarFormato()
{
    TImpresorM *i = ImpresorM();
    const QString nombre = i ? i->NombreFormato() : QString();
    const QString sufijo = nombre.isEmpty() ? QString() : QStringLiteral(" \"") + nombre + u'"';
    BtnImprimir->setToolTip(QStringLiteral("Imprimir con") + sufijo);
    BtnConfigurar->setToolTip(QStringLiteral("Configurar") + sufijo);
}

// ---- Opening ----

void TEdMos::CopiarFiltroSerie()
{
    // With a browse open, the editor takes over its filter, so both see the same tickets. On its
    // own it limits itself to the current series.
    if (Fichero)
        CopiarFiltro(Fichero->TablaFichero(), Tabla);
    else
        FiltrarSerie(Tabla, Serie());
}

// Mode 1 appends a new ticket, 0 edits the stored one and 2 takes a pasted ticket with Tabla as it
// stands. FormShow must run afterwards to fill the grid and the unbound boxes.
void TEdMos::Preparar(int modo)
{
    modo_ = modo;
    // Kept apart from modo_, which EditNUMEROExit sets to 0 when it moves to a stored ticket. This
    // one still tells that the till was opened for new sales.
    abiertoNuevo_ = modo == 1;
    DesactivaEventos();
    // Resumes the events on every way out, exceptions included. It is declared before controles
    // and so destroyed after it: the boxes are shown again while the handlers are still off.
    struct Reanudar {
        TEdMos *e;
        ~Reanudar() { e->ActivaEventos(); }
    } reanudar{this};
    // The header's boxes show the ticket once it is set (with the handlers still off), not blank
    // after the append and then each field as it is written; they show it before anything reads
    // them (the exempt and VAT-included boxes).
    const db::ControlsDisabled controles(Fuente);
    retenidos_.reset(); // the hold from the ticket stored before, if any, ends with this one
    if (modo == 1) {
        // A record half edited from before is dropped, so the filter and the search for the next
        // number start from a browsing table.
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.cancel();
        CopiarFiltroSerie();
        // Asked before the append, while the table still browses the stored tickets from which the
        // next number follows.
        const QString numero = SiguienteCodigo(Tabla, true);
        Tabla.append();
        BarraDeEstado1->setEuros(true);
        Tabla.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        Tabla.fieldByName(QStringLiteral("FECHA")).setAsDate(Hoy());
        Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false);
        // This and the seller repeat what the last new ticket was stored with; TrasAlmacenar saves
        // both.
        Tabla.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(OpcionesDM.IvaIncluidoMostrador);
        Tabla.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        Tabla.fieldByName(QStringLiteral("AGENTE")).setAsString(OpcionesDM.UltimoVendedor);
        // Leaves exactly one empty row. FormShow counts on it: in mode 1 it loads no lines and
        // fills this row with the defaults.
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        // Skipped with consecutive tickets, where it would at once replace the total of the sale
        // just stored on the customer's display.
        if (!OpcionesDM.TiquesSeguidos)
            EnVisor([](const TVisor &v) { v.Mostrar(QStringLiteral("Nueva venta")); });
    } else {
        // Without a browse, Tabla is taken to be on the right ticket already and is only put in
        // edit.
        if (modo == 0) {
            if (Fichero) {
                CopiarFiltroSerie();
                TVEditorFAPM::Sincronizar(Fichero->TablaFichero());
            }
            EditarConEspera(Tabla);
        }
        // A stored or pasted ticket dictates the currency. The handlers are off, so its prices are
        // not converted.
        BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    }
    Tarifas[0]->setChecked(true);
    // The text is compared as well as the value, because a spin box can hold an unfinished or
    // emptied text while value() still gives the old number.
    if (const int copias = ImpresorM() ? ImpresorM()->NumCopias() : 0;
        EditCopias->value() != copias ||
        EditCopias->cleanText() != EditCopias->locale().toString(copias)) {
        // (A value set again would draw the box again.)
        const QSignalBlocker b(EditCopias);
        EditCopias->setValue(copias);
    }
    // Padded to 10 characters, the same width used wherever two numbers are compared.
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    Pegado = modo == 2;
}

bool TEdMos::Editar(bool nuevo, bool modal)
{
    // A pasted ticket takes precedence over nuevo: it is already in Tabla, and appending another
    // would lose it.
    Preparar(Pegado ? 2 : nuevo ? 1 : 0);
    bool exito = TVEditorFAPM::Editar(nuevo, modal);
    // Consecutive tickets: the next new ticket at once after one accepted.
    while (exito && nuevo && modal && !Pegado && OpcionesDM.TiquesSeguidos) {
        Preparar(1);
        exito = TVEditorFAPM::Editar(true, true);
    }
    return exito;
}

void TEdMos::showEvent(QShowEvent *event)
{
    TVEditorFAPM::showEvent(event);
    // The description column takes the width the others leave, less 24 pixels, but at least 200.
    // In a grid 772 wide with 400 in the other columns it gets 348; with 600 it would get 148, so
    // 200 applies.
    int otras = 0;
    for (int c = 0; c < GridCont->ColCount(); ++c)
        if (c != 2)
            otras += GridCont->ColWidths(c);
    GridCont->setColWidths(2, qMax(200, GridCont->width() - otras - 24));
    try {
        MostrarFormato();
        FormShow();
    } catch (...) {
        MostrarFallo();
    }
}

// Fills what is not bound to Tabla: number, payment method, grid, totals and default button. It
// runs both on showing the window and from SiguienteTique, so it must not depend on the window
// being opened.
void TEdMos::FormShow()
{
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    CheckEXENTO->setText(QStringLiteral("E&xento de ") + NombreIVA);
    CheckIVAINCL->setText(PonerAcelerador(NombreIVA, u'V') + QStringLiteral(" incluido"));
    if (auto *t = findChild<QLabel *>(QStringLiteral("TituloLabelPI")))
        t->setText(QStringLiteral("% ") + NombreIVA);
    if (auto *t = findChild<QLabel *>(QStringLiteral("TituloLabelIVA")))
        t->setText(NombreIVA);
    GridCont->setCells(ColIVA, 0, NombreIVA);
    EditFORMAPAGO->clear();
    // Only payment methods that SinDigitos accepts are offered in the list.
    for (const QString &forma : ListaFormasPago)
        if (SinDigitos(forma))
            EditFORMAPAGO->addItem(forma);
    // Must come after the items are added, since filling an empty combo box selects its first
    // entry. A stored text that is not in the list is shown all the same.
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    // isVisibleTo tells whether the button would show along with the window, whatever the state of
    // the window itself.
    const bool borrado = BtnBorrar->isVisibleTo(this);
    DesactivaEventos();
    // A new ticket has no stored lines yet: Preparar left its one empty row.
    if (!Pegado && modo_ != 1)
        RecuperaContenido();
    // A ticket with nothing in it, new or stored, starts on one row with the usual defaults and
    // the cursor in it.
    if (ContarFilasDatos(*GridCont) <= 1 && UltimaFilaVacia(Filas())) {
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        LineaNormal(GridCont->FixedRows());
        IrACelda(1, GridCont->FixedRows());
    }
    ActivaEventos();
    Calcula();
    // Preparar set the number of copies with the signals blocked, so the print and accept buttons
    // are adjusted here.
    EditCopiasChange();
    // When deleting, the focus goes to the delete button. Otherwise the option decides between
    // going straight to the lines and starting at the number.
    if (borrado)
        BtnBorrar->setFocus();
    else if (OpcionesDM.DetenerseEnCampoLibre)
        GridCont->setFocus();
    else
        EditNUMERO->setFocus();
}

void TEdMos::RecuperaContenido()
{
    db::Table lineas;
    TFilasTexto filas;
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    if (CargarLineasDocumento(lineas, filas, u'M', numero)) {
        PonerFilas(filas);
        IrACelda(1, GridCont->FixedRows());
        // Totals per article are taken only from a stored ticket being edited, with the stock
        // warning on; a new ticket has no earlier quantities.
        if (AvisoExistencias && Tabla.state() == db::Table::State::Edit)
            TotalizarArticulos(filas);
    } else {
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        LineaNormal(GridCont->FixedRows());
    }
}

// Reloads everything that is not bound after Tabla has moved to another stored ticket with the
// window open. The caller must have placed Tabla and set the currency first.
void TEdMos::CargarTique()
{
    DesactivaEventos();
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    RecuperaContenido();
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    ActivaEventos();
    Calcula();
    DibujaEstado();
}

void TEdMos::Sincronizar(db::Table &tabla)
{
    DesactivaEventos();
    // Remembered before the cancel, which ends the edit. The editor then returns to the same state
    // on the new record.
    const bool editando = Tabla.state() == db::Table::State::Edit;
    if (Tabla.state() != db::Table::State::Browse)
        Tabla.cancel();
    TVEditorFAPM::Sincronizar(tabla);
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    if (editando)
        EditarConEspera(Tabla);
    Pegado = false;
    ActivaEventos();
    CargarTique();
}

// ---- Lines and totals ----

int TEdMos::Tarifa() const { return qMax(0, EditTARIFA->checkedId()); }

// Gives the row its starting values: quantity 1, discount 0 and the tax rate, which is 0 when the
// ticket is exempt. It writes cells only and does not recalculate.
void TEdMos::LineaNormal(int row)
{
    const bool exento = CheckEXENTO->isChecked();
    GridCont->setCells(1, row, QString());
    GridCont->setCells(2, row, QString());
    GridCont->setCells(ColCantidad, row, QStringLiteral("1"));
    GridCont->setCells(ColPrecio, row, QString());
    GridCont->setCells(ColDescuento, row, QStringLiteral("0"));
    GridCont->setCells(ColIVA, row,
                       exento ? QStringLiteral("0") : FormatoCantidad(TiposIVA[3].IVA));
    if (UsarTallasOColores) {
        // With only one of sizes and colours in use, the cell of the other stays empty and carries
        // no mark.
        GridCont->setCells(ColTallaLote, row, UsarTallas ? QStringLiteral("####") : QString());
        GridCont->setCells(ColColorCaducidad, row,
                           UsarColores ? QStringLiteral("#######") : QString());
    } else if (UsarTrazabilidad) {
        GridCont->setCells(ColTallaLote, row, QString());
        GridCont->setCells(ColColorCaducidad, row, QString());
    }
}

void TEdMos::Calcula()
{
    const bool borrado = BtnBorrar->isVisibleTo(this);
    // With the grid disabled the labels are left as they are, except when deleting, where the
    // totals of the ticket must still be shown.
    if (!GridCont->isEnabled() && !borrado)
        return;
    DesactivaEventos();
    struct Reanudar {
        TEdMos *e;
        ~Reanudar() { e->ActivaEventos(); }
    } reanudar{this};
    // The options are rebuilt each time because the currency, the discount and the VAT-included
    // box may have changed since. With Tabla closed the discount counts as 0.
    calculo_.Opciones =
        OpcionesTique(BarraDeEstado1->MonedaActual(),
                      Tabla.isOpen() ? Tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat() : 0,
                      CheckIVAINCL->isChecked(), AjustarTiques);
    calculo_.Calcula(Filas());
    const TEtiquetasTotales e = calculo_.Etiquetas();
    for (int g = 0; g < 3; ++g) {
        LabelBI[g]->setText(e.BI[g]);
        LabelPI[g]->setText(e.PI[g]);
        LabelIVA[g]->setText(e.IVA[g]);
    }
    // This text is more than display: PedirCambio reads it back as the amount to pay, and
    // TrasAlmacenar sends it to the customer display.
    LabelTotal->setText(e.Total);
}

void TEdMos::SeleccionarCelda(int col, int row, int anterior)
{
    const int tag = col == 1 || col == 2                        ? 343
                    : col >= ColCantidad && col <= ColDescuento ? 643
                                                                : 43;
    // The tag depends on the column, so moving within the same group changes nothing and the
    // keyboard help is not redrawn at each step.
    if (TagDe(GridCont) != tag) {
        FijarTag(GridCont, tag);
        if (DM1)
            DM1->MostrarAyudaTeclado();
    }
    TVEditorFAPM::SeleccionarCelda(col, row, anterior);
}

// Converts only the price column. The rows go back with the events off, so cell handlers do not
// see a mixture of currencies, and a single Calcula follows.
void TEdMos::BarraDeEstado1CambiaMoneda()
{
    DesactivaEventos();
    TFilasTexto filas = Filas();
    ConvertirColumnaMoneda(filas, ColPrecio, BarraDeEstado1->MonedaActual());
    PonerFilas(filas);
    ActivaEventos();
    Calcula();
    GridCont->viewport()->update();
}

// Decides what Enter does: with 1 copy or more and a printer it prints, with 0 copies or no
// printer it accepts. BtnImprimirClick relies on the enabled state set here.
void TEdMos::EditCopiasChange()
{
    const bool imprimir = EditCopias->value() > 0 && ImpresorM() != nullptr;
    BtnImprimir->setEnabled(imprimir);
    BtnImprimir->setDefault(imprimir);
    BtnAceptar->setDefault(!imprimir);
}

// ---- Number ----

void TEdMos::EditNUMEROExit()
{
    // Outside edit and insert the field cannot be written, for instance when the window is open
    // for deleting.
    const auto estado = Tabla.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return;
    const QString numero = NumeroDocumento(Serie(), EditNUMERO->text().trimmed().toUpper());
    db::Field &campo = Tabla.fieldByName(QStringLiteral("NUMERO"));
    // Both sides are padded, so a difference in trailing spaces is not taken for a new number, and
    // the field stays unmodified.
    if (AjustarAncho(campo.asString(), 10) == AjustarAncho(numero, 10))
        return;
    campo.setAsString(numero);
    // An empty or free number simply stays in the field. Only an occupied one takes the editor to
    // that ticket.
    if (EditNUMERO->text().trimmed().isEmpty() || !NumeroOcupado(Tabla, numero))
        return;
    // A stored ticket: the editor goes over to it.
    DesactivaEventos();
    struct Reanudar {
        TEdMos *e;
        ~Reanudar() { e->ActivaEventos(); }
    } reanudar{this};
    Pitido();
    // What was entered in the ticket left behind is dropped here, including the number just
    // written to the field.
    Tabla.cancel();
    Tabla.setFiltered(false);
    CopiarFiltroSerie();
    if (!Tabla.findKey({AjustarAncho(numero, 10)}))
        return;
    if (Fichero) {
        // A move still waiting for the timer is dropped, or it would take the browse back to the
        // ticket stored before.
        registroNavegador_ = 0;
        seguirNavegador_->stop();
        db::Table &t = Fichero->TablaFichero();
        t.refresh();
        t.gotoBookmark(Tabla.bookmark());
    }
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    EditarConEspera(Tabla);
    // Marks the ticket as a stored one, so a later FormShow reads its lines instead of treating it
    // as new.
    modo_ = 0;
    Pegado = false;
    CargarTique();
}

// ---- Storing ----

bool TEdMos::Almacenar()
{
    // Every refusal ends here: with ModalResult at mrNone the window stays open on the ticket.
    auto rechazar = [this] {
        ModalResult = mrNone;
        return false;
    };
    // Printing with F8 does not move the focus, so a number just typed may not have reached the
    // field yet. The next line does the same for the bound boxes.
    EditNUMEROExit();
    Fuente->updateRecord();
    {
        // This combo is not bound, so its text is copied by hand, and only when different, to
        // leave an unchanged field unmodified.
        const QString forma = EditFORMAPAGO->currentText();
        if (Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString() != forma)
            Tabla.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(forma);
    }
    if (CampoObligatorio(EditNUMERO, QStringLiteral("Número")) ||
        CampoObligatorio(EditFECHA, QStringLiteral("Fecha")))
        return rechazar();
    auto irACelda = [this](const TCeldaRejilla &celda) {
        GridCont->setFocus();
        if (celda.Fila >= 0)
            IrACelda(qMax(1, celda.Columna), int(celda.Fila) + GridCont->FixedRows());
    };
    TFilasTexto filas = Filas();
    TCeldaRejilla celda;
    // The rows are passed for checking and possible adjustment, so they go back to the grid even
    // when refused; what is on screen is then what was checked.
    const bool validas = ValidarLineas(filas, &celda);
    DesactivaEventos();
    PonerFilas(filas);
    ActivaEventos();
    if (!validas) {
        irACelda(celda);
        return rechazar();
    }
    // Taken before the ticket is written, as the table leaves the insert state once it is posted
    // and TrasAlmacenar still needs to know.
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    if (UsarTrazabilidad && !ComprobarLotes(filas, false, insertando, &celda)) {
        PonerFilas(filas);
        irACelda(celda);
        return rechazar();
    }
    if (DM1 && DM1->ComprobarExistencias(*GridCont, Tabla.state() == db::Table::State::Edit))
        return rechazar();
    // The limits and the accounting data below read calculo_, so the totals must come from the
    // rows as they stand after validation.
    Calcula();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    const TTotalesDocumento &t = calculo_.Totales();
    const TRechazoTique rechazo = ComprobarTique(
        t, moneda, Tabla.fieldByName(QStringLiteral("FECHA")).asDate(), ImpedirTiques3000);
    if (rechazo != TRechazoTique::Ninguno) {
        // Here the cursor goes to the tax cell of the first line left out of the totals; the other
        // refusals show a text.
        if (rechazo == TRechazoTique::CuartoIVA)
            irACelda({t.LineasFueraDeTotales.first(), ColIVA});
        else
            MostrarError(TextoRechazoTique(rechazo, t));
        if (rechazo == TRechazoTique::Pesetas)
            EditFECHA->setFocus();
        return rechazar();
    }
    // Writes the totals into the header record, so it must come before GrabarDocumento stores it.
    calculo_.GuardarDatosContables(Tabla, 0);
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    // Opened on the first ticket and kept for the following ones. CerrarTablasGuardado lets go of
    // them when the window is hidden or destroyed.
    if (!articulosGuardado_ && DM1)
        articulosGuardado_ = std::make_unique<TArticulosAbiertos>(*DM1, true);
    AbrirLineasDocumento(lineasGuardado_);
    // The first callback writes the lines under the number it is given, which need not be the one
    // on screen; the second shows the number in the record again.
    GrabarDocumento(
        [&](const QString &numero, const QString &anterior) {
            GuardarLineasDocumento(lineasGuardado_, filas, moneda != moPesetas, fecha, numero,
                                   anterior, u'M', true, true, false);
        },
        [this] {
            EditNUMERO->setText(
                QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
        });
    TrasAlmacenar(insertando);
    return true;
}

// Runs once the ticket is written. insertando tells whether it was new, which Tabla's state no
// longer says.
void TEdMos::TrasAlmacenar(bool insertando)
{
    // The number stored becomes the reference for the next post, so storing the same ticket again
    // is not taken for a change of number.
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    if (Tabla.Renumerado())
        MostrarAviso(TEdTable::TextoRenumerado(
            QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()).trimmed()));
    // The ticket is stored: what follows only shows it elsewhere, and a failure of it never
    // undoes or holds the sale.
    try {
        // Only new tickets set the defaults for the next one; correcting an old ticket leaves them
        // alone.
        if (insertando) {
            OpcionesDM.UltimoVendedor = Tabla.fieldByName(QStringLiteral("AGENTE")).asString();
            OpcionesDM.IvaIncluidoMostrador =
                Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
        }
        registroNavegador_ = 0;
        seguirNavegador_->stop();
        // With another ticket to follow, only the record number is kept and the timer moves the
        // browse later. The table must be on a record, hence the bof and eof tests.
        if (Fichero && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof() && diferirNavegador_) {
            registroNavegador_ = Tabla.recNo();
            seguirNavegador_->start();
        } else if (Fichero && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof()) {
            db::Table &t = Fichero->TablaFichero();
            // The browse goes to the ticket, which reads it; a ticket changed may be its current
            // record, read again first in case the move is refused.
            if (!insertando)
                t.refresh();
            t.gotoBookmark(Tabla.bookmark());
        }
        // The other views of the ticket and lines tables in this process read the same files and
        // hear every write of it (the browse's grid gets the new ticket's row): nothing to close
        // and reopen, which at a till would read a big browse again after every ticket.
    } catch (...) {
        MostrarFallo();
    }
    // In its own try, so that a failure in the browse does not keep the drawer shut.
    try {
        if (TImpresorM *i = ImpresorM())
            i->AbrirCajon();
    } catch (...) {
        MostrarFallo();
    }
    const QString total = LabelTotal->text();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    EnVisor([&](const TVisor &v) {
        v.MostrarLineas(QStringLiteral("Total"), QString(), QString(),
                        total + u' ' + NombreCorto(moneda));
    });
}

bool TEdMos::PedirCambio(double &entregado, double &cambio)
{
    entregado = cambio = 0;
    // Uses the total as shown, already rounded and formatted. A total of 0 or a refund of -5 asks
    // for no change, returning false with both amounts at 0.
    const double total = TextoAReal(LabelTotal->text());
    if (total <= 0)
        return false;
    const TMoneda moneda =
        Tabla.fieldByName(QStringLiteral("EURO")).asBoolean() ? moEuros : moPesetas;
    const QString pago = Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString();
    // When set, this function takes the place of the dialog and answers with the same arguments.
    if (DialogoCambio)
        return DialogoCambio(moneda, pago, total, cambio, entregado);
    TVCambio dialogo(this);
    return dialogo.OfrecerCambio(moneda, pago, total, cambio, entregado);
}

// Holds only for a visible modal window opened on a new ticket. A pasted ticket or one opened for
// editing closes after it is stored.
bool TEdMos::TiquesSeguidos() const
{
    return OpcionesDM.TiquesSeguidos && abiertoNuevo_ && !Pegado && isModal() && isVisible();
}

// Call only after a successful Almacenar. It ends with ModalResult at mrNone and the next ticket
// ready, or at mrOk if that failed, and BtnImprimirClick reads it to know whether to close.
void TEdMos::SiguienteTique()
{
    // What closing the till and opening it again on a new ticket would do, the window staying up.
    ModalResult = mrNone;
    try {
        // The cell editor is hidden with the events off, so that what it holds does not act on a
        // ticket already stored.
        DesactivaEventos();
        GridCont->OcultarEditor();
        ActivaEventos();
        TotalesArticulo.clear();
        if (Fichero)
            Fichero->ActualizaBotones();
        // The order matters: Preparar sets the record, the mode and the single empty row that
        // FormShow then works on.
        Preparar(1);
        DibujaEstado();
        Columnas();
        MostrarFormato();
        FormShow();
    } catch (...) {
        // The sale is stored; the till closes as after any ticket, the failure shown.
        MostrarFallo();
        ModalResult = mrOk;
    }
}

void TEdMos::SeguirNavegador()
{
    seguirNavegador_->stop();
    // The request is cleared before the move, so it is carried out once at most, even if the move
    // fails. 0 means nothing is pending.
    const quint32 registro = std::exchange(registroNavegador_, 0);
    if (registro == 0 || !Fichero)
        return;
    try {
        db::Table &t = Fichero->TablaFichero();
        // If the browse is editing or inserting it is left where it is, since moving would disturb
        // that record.
        if (t.isOpen() && t.state() == db::Table::State::Browse)
            t.setRecNo(registro);
    } catch (...) {
        MostrarFallo();
    }
}

void TEdMos::CerrarTablasGuardado()
{
    articulosGuardado_.reset();
    // Nothing may escape from here: the destructor calls this, and an exception leaving it would
    // end the program.
    try {
        lineasGuardado_.close();
    } catch (...) {
    }
}

void TEdMos::hideEvent(QHideEvent *event)
{
    // A move still waiting is made now, without the timer, so the browse is on the last ticket
    // when the editor goes.
    SeguirNavegador();
    CerrarTablasGuardado();
    TVEditorFAPM::hideEvent(event);
}

void TEdMos::BtnAceptarClick()
{
    // Taking the focus from the box being edited makes it finish, so its value is in place before
    // Almacenar reads it.
    BtnAceptar->setFocus();
    const bool seguidos = TiquesSeguidos();
    // With the next ticket to follow, the header's boxes go from this ticket to the next one:
    // not through the stored ticket read again (and read-only) in between.
    if (seguidos)
        retenidos_ = std::make_unique<db::ControlsDisabled>(Fuente);
    // Tells TrasAlmacenar to leave the move of the browse to the timer.
    diferirNavegador_ = seguidos;
    // Undoes the hold on the boxes and the deferral on every way out: ticket refused, exception or
    // normal end.
    struct Soltar {
        TEdMos *e;
        ~Soltar()
        {
            e->retenidos_.reset();
            e->diferirNavegador_ = false;
        }
    } soltar{this};
    if (!Almacenar())
        return;
    ModalResult = mrOk;
    if (CheckCambio->isChecked()) {
        retenidos_.reset(); // the stored ticket shown behind the change dialog
        double entregado = 0, cambio = 0;
        // The amounts are not used afterwards here; only printing passes them on. The dialog is
        // opened for what it shows.
        PedirCambio(entregado, cambio);
    }
    if (seguidos)
        SiguienteTique();
}

void TEdMos::BtnImprimirClick()
{
    // F8 reaches this method without going through the button, so its state has to be tested here.
    if (!BtnImprimir->isEnabled())
        return;
    const bool seguidos = TiquesSeguidos();
    // Set in advance; a refusal in Almacenar puts it back to mrNone and an exception does so in
    // the catch, so the window closes only for a stored ticket.
    ModalResult = mrOk;
    try {
        if (!Almacenar())
            return;
    } catch (...) {
        ModalResult = mrNone;
        throw;
    }
    double entregado = 0, cambio = 0;
    if (CheckCambio->isChecked())
        PedirCambio(entregado, cambio);
    // Read after storing, because the ticket may have been given another number while it was
    // written.
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    const int copias = EditCopias->value();
    // The ticket is already stored, so a printing failure is shown and the sale goes on to its
    // end.
    try {
        if (TImpresorM *i = ImpresorM())
            i->Imprimir(numero, moneda, copias, 0, entregado, cambio);
    } catch (...) {
        MostrarFallo();
    }
    if (seguidos) {
        SiguienteTique();
        // The next ticket is on screen, so the window must stay. If preparing it failed, the code
        // falls through and closes.
        if (ModalResult == mrNone)
            return;
    }
    done(mrOk);
}

void TEdMos::BtnBorrarClick()
{
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    // The question is asked only for an invoiced ticket; the others lose their lines along with
    // the header.
    const bool conservar = Tabla.fieldByName(QStringLiteral("FACTURADO")).asBoolean() &&
                           ConfirmarHTML(TextoConservarVenta);
    // Spans the lines and the header. Confirmar comes last, so an exception on the way leaves
    // without confirming.
    TGrabacionDocumento grabacion(Tabla);
    db::Table lineas;
    // The lines go first because both branches need data from the header record, which
    // BorrarConEspera then deletes.
    if (conservar)
        ConservarVenta(lineas, numero, Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean(),
                       Tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat());
    else
        BorrarLineasDocumento(lineas, u'M', numero);
    BorrarConEspera(Tabla);
    grabacion.Confirmar();
}

void TEdMos::BtnCancelarClick()
{
    GridCont->OcultarEditor();
    EnVisor([](const TVisor &v) { v.Mostrar(QStringLiteral("Operación cancelada")); });
    GridCont->setFocus();
    TVEditorFAPM::BtnCancelarClick();
}

void TEdMos::FormClose()
{
    {
        // Events are off while the cell editor is hidden, so closing it does not set off the
        // grid's handlers in a window that is going away.
        DesactivaEventos();
        GridCont->OcultarEditor();
        ActivaEventos();
    }
    TotalesArticulo.clear();
    TVEditorFAPM::FormClose();
}

void TEdMos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8) {
        // Accepted before printing, so the key is not passed on to the parent widget.
        event->accept();
        try {
            BtnImprimirClick();
        } catch (...) {
            MostrarFallo();
        }
        return;
    }
    TVEditorFAPM::keyPressEvent(event);
}
