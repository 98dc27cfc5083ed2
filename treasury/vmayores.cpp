/*
 * Finds the customers or suppliers whose total in a period passes an amount, and lists them.
 * Listar doesn't print at once: it freezes the conditions in peticion_, creates the scan in
 * reunir_ and lets pasos_ drive it. Every way a scan ends goes through Terminar, which releases
 * reunir_ and, only after a complete scan, stores the result in partes_ and calls the inherited
 * Listar. CrearListado then builds the listing from peticion_ and partes_. A non-null reunir_ is
 * what marks a scan as running.
 */
#include "treasury/vmayores.h"

#include "core/barraestado.h"
#include "core/editnum.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "frame/lanzadores.h"
#include "treasury/enlacezareroz.h"
#include "treasury/lmayores.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

TVMayores::TVMayores(QWidget *parent) : TVDialogo2(parent)
{
    setObjectName(QStringLiteral("VMayores"));
    setWindowTitle(QStringLiteral("Clientes/proveedores que superan cantidad"));
    auto *rejilla = new QGridLayout(Cuerpo);
    auto *examinar = new QGroupBox(QStringLiteral("Examinar"), Cuerpo);
    auto *l1 = new QVBoxLayout(examinar);
    Clientes = new QRadioButton(QStringLiteral("&Clientes"), examinar);
    Proveedores = new QRadioButton(QStringLiteral("Pr&oveedores"), examinar);
    l1->addWidget(Clientes);
    l1->addWidget(Proveedores);
    Clientes->setChecked(true);

    auto *periodo = new QGroupBox(QStringLiteral("Período"), Cuerpo);
    auto *l2 = new QGridLayout(periodo);
    auto *la = new QLabel(QStringLiteral("Fecha i&nicial"), periodo);
    auto *lb = new QLabel(QStringLiteral("Fecha &final"), periodo);
    // The current calendar year is proposed, a period that can be split into quarters.
    const int ano = QDate::currentDate().year();
    FechaInicial = new QLineEdit(FechaATexto(QDate(ano, 1, 1)), periodo);
    FechaFinal = new QLineEdit(FechaATexto(QDate(ano, 12, 31)), periodo);
    FechaInicial->setObjectName(QStringLiteral("FechaInicial"));
    FechaFinal->setObjectName(QStringLiteral("FechaFinal"));
    la->setBuddy(FechaInicial);
    lb->setBuddy(FechaFinal);
    CheckDesglosar = new QCheckBox(QStringLiteral("&Desglosar trimestres"), periodo);
    CheckDesglosar->setChecked(true);
    RFechaInicial = new TRFecha(periodo);
    RFechaInicial->setCampoEdit(FechaInicial);
    RFechaFinal = new TRFecha(periodo);
    RFechaFinal->setCampoEdit(FechaFinal);
    l2->addWidget(la, 0, 0);
    l2->addWidget(FechaInicial, 0, 1);
    l2->addWidget(RFechaInicial, 0, 2);
    l2->addWidget(lb, 1, 0);
    l2->addWidget(FechaFinal, 1, 1);
    l2->addWidget(RFechaFinal, 1, 2);
    l2->addWidget(CheckDesglosar, 2, 0, 1, 3);

    auto *lc = new QLabel(QStringLiteral("Cantidad a &superar"), Cuerpo);
    EditCantidad = new TEditNum(Cuerpo);
    EditCantidad->setObjectName(QStringLiteral("EditCantidad"));
    // "500.000 Ptas" shown in euros as 3.005,06: the amount is kept in the currency's units, so
    // the box shows, also while typing, the amount the scan compares with.
    EditCantidad->setNegativo(false);
    EditCantidad->setEntero(true);
    EditCantidad->setMoneda(moPesetas);
    // The value must go in while the currency is pesetas. The change to euros then converts it at
    // 166.386 pesetas per euro: 500000 / 166.386 = 3005.06. Set after the change, it would mean
    // 500000 euros.
    EditCantidad->setValor(500000);
    EditCantidad->setMoneda(moEuros);
    lc->setBuddy(EditCantidad);
    RCantidad = new TRNumero(Cuerpo);
    RCantidad->setCampoEdit(EditCantidad);
    auto *cantidad = new QHBoxLayout;
    cantidad->setSpacing(0);
    cantidad->addWidget(EditCantidad, 1);
    cantidad->addWidget(RCantidad);
    Label4 = new QLabel(QStringLiteral("Si lo que desea es imprimir el modelo 347, "), Cuerpo);
    // The target "#" leads nowhere; it only makes the text a link, so that linkActivated is
    // emitted.
    Label5 = new QLabel(QStringLiteral("<a href=\"#\">pinche aquí.</a>"), Cuerpo);
    Label5->setObjectName(QStringLiteral("Label5"));
    connect(Label5, &QLabel::linkActivated, this, [this] {
        Detener();
        reject();
        // Once the dialog has closed, the main menu's form 347.
        QTimer::singleShot(0, [] {
            // Without a registered action for the item, the click does no more than close the
            // dialog.
            if (const TLanzador l = Lanzador(QStringLiteral("Mod347")); l.Accion)
                l.Accion(nullptr);
        });
    });
    const bool con347 = LibreriaZarerozInstalada(lzVorm347);
    Label4->setVisible(con347);
    Label5->setVisible(con347);

    rejilla->addWidget(examinar, 0, 0);
    rejilla->addWidget(periodo, 0, 1);
    rejilla->addWidget(lc, 1, 0);
    rejilla->addLayout(cantidad, 1, 1);
    rejilla->addWidget(Label4, 2, 0);
    rejilla->addWidget(Label5, 2, 1);
    // The currency switch: the amount follows it, and the scan adds up in its currency.
    BarraDeEstado1->setConversor(true);
    BarraDeEstado1->setEuros(true);

    // Normalising waits until the edit is finished, as rewriting the text at each key would
    // disturb the typing. Valida runs on every change.
    connect(FechaInicial, &QLineEdit::editingFinished, this, [this] { FechaChange(); });
    connect(FechaFinal, &QLineEdit::editingFinished, this, [this] { FechaChange(); });
    connect(FechaInicial, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(FechaFinal, &QLineEdit::textChanged, this, [this] { Valida(); });
    connect(EditCantidad, &QLineEdit::textChanged, this, [this] { Valida(); });
    // "Cerrar" during a scan stops it and keeps the dialog open.
    BtnCerrar->disconnect();
    // During a scan the first click only stops it; a second one finds none running and closes.
    connect(BtnCerrar, &QPushButton::clicked, this, [this] {
        if (Examinando())
            Detener();
        else
            reject();
    });

    // One step of the scan. False means there is nothing more to do, which includes a scan already
    // released; progress is shown only after a step that leaves work.
    pasos_ = new TPasos(
        [this] {
            if (!reunir_ || !reunir_->Paso())
                return false;
            BarraDeEstado1->PosicionProgreso(reunir_->Progreso());
            return true;
        },
        this);
    // The progress display doubles as the stop signal: once it is gone, the scan isn't to go on.
    pasos_->Seguir = [this] { return BarraDeEstado1->HayProgreso(); };
    // The scan is released before the message appears, so the dialog is already idle while the
    // user reads it.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        Terminar(false);
        MostrarFallo(fallo);
    };
    connect(pasos_, &TPasos::terminado, this, [this] { Terminar(true); });
    connect(pasos_, &TPasos::detenido, this, [this] { Terminar(false); });
    // Sets the quarters box for the proposed dates and, through Valida, the output buttons.
    FechaChange();
}

TVMayores::~TVMayores() = default;

void TVMayores::showEvent(QShowEvent *evento)
{
    TVDialogo2::showEvent(evento);
    (Proveedores->isChecked() ? Proveedores : Clientes)->setFocus();
}

// The scan is stopped first; the dialog is only hidden and kept, so the scan would otherwise go on
// behind it.
void TVMayores::reject()
{
    Detener();
    TVDialogo2::reject();
}

bool TVMayores::Examinando() const { return reunir_ != nullptr; }

void TVMayores::FechaChange()
{
    for (QLineEdit *e : {FechaInicial, FechaFinal})
        if (!e->text().trimmed().isEmpty()) {
            // Text that gives no normal form stays as typed for the user to correct, and an
            // unchanged one isn't set again.
            const QString normal = NormalizarFecha(e->text(), false);
            if (!normal.isEmpty() && normal != e->text())
                e->setText(normal);
        }
    QDate desde, hasta;
    // Both dates must be written out: an open period has no quarters. TrimestresPosibles is
    // reached only when both were read.
    const bool fechas = !FechaInicial->text().trimmed().isEmpty() &&
                        !FechaFinal->text().trimmed().isEmpty() &&
                        LeerFechaOpcional(desde, FechaInicial->text(), QString()) &&
                        LeerFechaOpcional(hasta, FechaFinal->text(), QString());
    CheckDesglosar->setEnabled(fechas && TrimestresPosibles(desde, hasta));
    Valida();
}

// Zero is an accepted amount, and so is a period of one day. A missing date is replaced by the far
// limit on its side.
void TVMayores::Valida()
{
    QDate desde, hasta;
    bool bien = EditCantidad->Valor() >= 0;
    if (!LeerFechaOpcional(desde, FechaInicial->text(), QStringLiteral("01/01/1000")) ||
        !LeerFechaOpcional(hasta, FechaFinal->text(), QStringLiteral("31/12/9999")) ||
        hasta < desde)
        bien = false;
    HabilitarBotones(bien);
}

TPeticionMayores TVMayores::Peticion() const
{
    TPeticionMayores p;
    p.tipo = Proveedores->isChecked() ? 1 : 0;
    QDate d;
    if (LeerFechaOpcional(d, FechaInicial->text(), QStringLiteral("01/01/1000")))
        p.desde = d;
    if (LeerFechaOpcional(d, FechaFinal->text(), QStringLiteral("31/12/9999")))
        p.hasta = d;
    // The amount is in the units of the currency on display, so it means nothing without the
    // moneda set next.
    p.cantidad = EditCantidad->Valor();
    p.moneda = BarraDeEstado1->MonedaActual() == moPesetas ? moPesetas : moEuros;
    // A box disabled by FechaChange keeps its tick, so the tick alone doesn't prove that the
    // period can be split.
    p.trimestres = CheckDesglosar->isEnabled() && CheckDesglosar->isChecked();
    return p;
}

void TVMayores::Listar(bool publicar, bool segundo)
{
    // A second start would replace reunir_ in the middle of its own scan.
    if (Examinando())
        return;
    // A copy is needed because the scan runs from the event loop and the controls can change
    // meanwhile; scan and listing must share the same conditions.
    peticion_ = Peticion();
    // Only for suppliers are the expense headings for wages and social security fetched into the
    // request.
    if (peticion_.tipo == 1)
        EpigrafesGasto(&peticion_.sueldos, nullptr, &peticion_.seguridadSocial);
    // The output comes later, from Terminar, so its two arguments have to be kept until then.
    publicar_ = publicar;
    segundo_ = segundo;
    partes_.clear();
    reunir_ = std::make_unique<TReunirMayores>(peticion_);
    // Must precede Iniciar: the steps go on only while the status bar has a progress display.
    BarraDeEstado1->IniciarPorcentaje();
    pasos_->Iniciar();
}

// Does nothing when idle. Stopping pasos_ can already run Terminar(false) through its detenido
// signal; the second test covers the case where the scan is still held afterwards.
void TVMayores::Detener()
{
    if (Examinando())
        pasos_->Detener();
    if (Examinando())
        Terminar(false);
}

void TVMayores::Terminar(bool listar)
{
    pasos_->Detener();
    // The result has to be taken out before the reset destroys the scan that holds it.
    if (reunir_ && listar)
        partes_ = reunir_->Mayores();
    reunir_.reset();
    BarraDeEstado1->TerminarProgreso();
    if (!listar)
        return;
    if (partes_.isEmpty()) {
        MostrarError(QStringLiteral("No hay nadie que cumpla esos requisitos."));
        return;
    }
    // This runs from a signal of pasos_, and Qt doesn't support exceptions escaping a slot, so a
    // failure in the output is shown here.
    try {
        // The qualified name calls the inherited output; a plain Listar would start another scan.
        TVDialogo2::Listar(publicar_, segundo_);
    } catch (...) {
        MostrarFallo();
    }
}

// Uses the stored conditions and not Peticion(), so the listing states what was scanned even if
// the controls have changed since.
std::unique_ptr<TListado> TVMayores::CrearListado()
{
    return std::make_unique<TLMay>(peticion_, partes_);
}

void RegistrarMayores()
{
    RegistrarDialogo(QStringLiteral("Mayores1"),
                     [](QWidget *propietario) -> QDialog * { return new TVMayores(propietario); });
}
