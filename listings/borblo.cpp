/*
 * Counts and deletes the documents whose padded number falls in a range, and drives that deletion
 * from a dialog. TRangoDocumentos turns a series and two ends into ten-character keys, which the
 * count and the deletion both use to seek and to stop. The dialog counts first, asks, then keeps a
 * TBorradoRango in borrado_ and lets pasos_ run its Paso group by group until it returns false. A
 * non-null borrado_ marks a run in progress: it blocks closing, the link and a second start, and
 * Terminar clears it whether the run ends, stops or fails.
 */
#include "listings/borblo.h"

#include "core/animacion.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/aplicacion.h"
#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/pasos.h"
#include "core/rapidos.h"
#include "core/reparacion.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "frame/tipofichero.h"

#include "platform/db/table.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNUMERO = QStringLiteral("NUMERO");

// Only trailing blanks go. Leading ones belong to the number, since the general series is three
// blanks: "   12     " becomes "   12".
QString SinBlancosFinales(QString texto)
{
    while (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

} // namespace

// ---- The range ----

QString TRangoDocumentos::Inicio() const
{
    // The inner padding puts the number part at the fourth character whatever the length of the
    // series; the outer one makes the key ten long. Series "A" with Desde "5" gives "A  5      ".
    return AjustarAncho(AjustarAncho(Serie, 3) + Desde, 10);
}

QString TRangoDocumentos::Fin() const { return AjustarAncho(AjustarAncho(Serie, 3) + Hasta, 10); }

bool TRangoDocumentos::Contiene(const QString &numero) const
{
    // Both sides must be padded alike for the text comparison to hold. With series "A" and the
    // ends "1" and "5", "A  12" is inside because '1' sorts before '5', and "A  50" is outside
    // because '0' sorts after a blank.
    const QString clave = AjustarAncho(numero, 10);
    return clave >= Inicio() && clave <= Fin();
}

// Counts through its own read-only table, without holding anything for the deletion. The result is
// a snapshot: TBorradoRango lists the range again, so it may end up deleting more or fewer.
int ContarRango(const TRangoDocumentos &rango)
{
    db::Table cabecera;
    cabecera.open(DirDatos, TablaCabecera(rango.Tipo), kNUMERO, db::Table::Access::ReadOnly);
    const db::Field &numero = cabecera.fieldByName(kNUMERO);
    int n = 0;
    // Seeks to the start key and walks in NUMERO order, which is what allows stopping at the first
    // key above Fin. A key that fails Contiene without passing Fin is skipped and not counted.
    for (cabecera.findNearest({rango.Inicio()}); !cabecera.eof(); cabecera.next()) {
        const QString clave = numero.asString();
        if (AjustarAncho(clave, 10) > rango.Fin())
            break;
        if (rango.Contiene(clave))
            ++n;
    }
    return n;
}

// ---- The deletion ----

struct TBorradoRango::Impl {
    TRangoDocumentos rango;
    // At least 1, as the constructor sees to. With 0 the list of candidates would stay empty and
    // the first step would report the end.
    int porGrupo;
    int borrados = 0;
    // Kept from one step to the next, so the header table is opened once. The other two are not
    // opened here, only handed to the helpers that delete from them.
    db::Table cabecera, lineas, plazos;

    // Deletes one group: lists up to porGrupo record numbers, deletes those headers, then their
    // lines and instalments, and confirms. With 250 documents in groups of 100 the steps delete
    // 100, 100 and 50, and a fourth finds none and returns false.
    bool Paso()
    {
        if (!cabecera.isOpen())
            cabecera.open(DirDatos, TablaCabecera(rango.Tipo), kNUMERO);
        const QChar letra = LetrasBorBlo.at(rango.Tipo);
        // Begun before the listing, so that the reads and the deletes fall in the same group. An
        // exception on the way skips Confirmar, and the group is then undone.
        TGrabacionDocumento grabacion(cabecera);
        const db::Field &numero = cabecera.fieldByName(kNUMERO);
        // Record numbers are gathered first and the deletes come afterwards, so the walk along the
        // index is not disturbed by records leaving it.
        QList<quint32> candidatos;
        // Starts from the beginning of the range on each call: the groups already deleted are gone
        // from it, so no position has to be remembered between steps.
        for (cabecera.findNearest({rango.Inicio()});
             !cabecera.eof() && candidatos.size() < porGrupo; cabecera.next()) {
            const QString clave = numero.asString();
            if (AjustarAncho(clave, 10) > rango.Fin())
                break;
            if (rango.Contiene(clave))
                candidatos.append(cabecera.recNo());
        }
        if (candidatos.isEmpty())
            return false;
        // The headers go first, each under its lock and read again under it: another workstation
        // may have renumbered or deleted it since it was listed. Holding the headers before the
        // lines and the stock is the order the editors take them in.
        QStringList numeros;
        for (quint32 r : candidatos) {
            if (!IrARegistro(cabecera, r))
                continue;
            EditarConEspera(cabecera);
            const QString clave = numero.asString();
            // The number has to be tested again here, on the value read under the lock. A header
            // that has left the range is released untouched, and its number stays out of numeros,
            // so its lines and instalments stay too.
            if (!rango.Contiene(clave)) {
                cabecera.cancel();
                continue;
            }
            cabecera.deleteRecord();
            numeros.append(SinBlancosFinales(clave));
        }
        // Only the numbers whose headers were really deleted reach the helpers. The last argument
        // is false for quotes alone, whose deletion leaves the stock as it is.
        BorrarLineasDocumentos(lineas, letra, numeros, rango.Tipo != tsPresupuestos);
        BorrarPlazosDocumentos(plazos, letra, numeros);
        grabacion.Confirmar();
        // Added after Confirmar, so a group that fails is not counted. The step returns true even
        // if all its candidates were skipped; the next call lists the range afresh and decides.
        borrados += int(numeros.size());
        return true;
    }
};

TBorradoRango::TBorradoRango(const TRangoDocumentos &rango, int porGrupo)
        : d_(std::make_unique<Impl>())
{
    d_->rango = rango;
    d_->porGrupo = std::max(1, porGrupo);
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
TBorradoRango::~TBorradoRango() = default;

bool TBorradoRango::Paso() { return d_->Paso(); }

int TBorradoRango::Borrados() const { return d_->borrados; }

// Runs the steps in a row without returning to the event loop. If one throws, the exception goes
// to the caller and the count is lost, though the groups confirmed before it stay deleted.
int BorrarRango(const TRangoDocumentos &rango)
{
    TBorradoRango borrado(rango);
    while (borrado.Paso()) {
    }
    return borrado.Borrados();
}

// ---- The dialog ----

namespace {

const QString kItem = QStringLiteral("BorBlo1");

// The position is the kind number. It is also the button id, the index into LetrasBorBlo and the
// offset added to arIngresos, so these orders must change together.
const char *const kTipos[] = {"&Ingresos", "&Albaranes", "&Presupuestos", "&Ventas en mostrador",
                              "&Gastos",   "P&edidos"};

// Runs the item once the dialog that asked for it has closed (its modal loop has returned).
void PulsarCuandoCierre(QPointer<QDialog> dialogo, const QString &item)
{
    // While the dialog is still visible the function posts itself again and lets the event loop
    // turn. If the dialog has been destroyed, the QPointer is null and the item is run at once.
    if (dialogo && dialogo->isVisible()) {
        QTimer::singleShot(0, [dialogo, item] { PulsarCuandoCierre(dialogo, item); });
        return;
    }
    TVQN *principal = TVQN::VQN();
    if (QAction *a = principal ? principal->Opcion(item) : nullptr; a && a->isEnabled())
        a->trigger();
}

QLineEdit *EditNumero(QWidget *padre, const char *nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    // Seven characters plus the three of the series fill the ten of the key; a longer text would
    // be cut by the padding and match other numbers.
    e->setMaxLength(7);
    e->setValidator(new TMayusculas(e));
    return e;
}

TRBase *BotonNumero(QWidget *padre, QLineEdit *edit)
{
    auto *b = new TRBase(padre);
    // Starts on the kind whose button is checked at first; RadioGroup1Click moves both buttons
    // when the kind changes.
    b->setArchivo(arIngresos);
    b->setDevuelve(kNUMERO);
    b->setIndice(kNUMERO);
    b->setCampoEdit(edit);
    return b;
}

} // namespace

TVBorBlo::TVBorBlo(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VBorBlo"));
    setWindowTitle(QStringLiteral("Borrar un rango de documentos"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);

    auto *grupo = new QGroupBox(QStringLiteral("Documentos"), Cuerpo);
    auto *lg = new QGridLayout(grupo);
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kTipos[i]), grupo);
        RadioGroup1->addButton(b, i);
        // Two columns, filled down each.
        lg->addWidget(b, i % 3, i / 3);
    }
    RadioGroup1->button(0)->setChecked(true);

    auto *rango = new QGroupBox(QStringLiteral("Rango"), Cuerpo);
    auto *lr = new QGridLayout(rango);
    EditDesde = EditNumero(rango, "EditDesde");
    EditHasta = EditNumero(rango, "EditHasta");
    RBase1 = BotonNumero(rango, EditDesde);
    RBase2 = BotonNumero(rango, EditHasta);
    ComboSerie = new QComboBox(rango);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    const struct {
        const char *rotulo;
        QWidget *control;
        QWidget *boton;
    } filas[] = {{"&Desde:", EditDesde, RBase1},
                 {"&Hasta:", EditHasta, RBase2},
                 {"&Serie:", ComboSerie, nullptr}};
    int f = 0;
    for (const auto &fila : filas) {
        auto *l = new QLabel(QString::fromUtf8(fila.rotulo), rango);
        l->setBuddy(fila.control);
        lr->addWidget(l, f, 0);
        lr->addWidget(fila.control, f, 1);
        if (fila.boton)
            lr->addWidget(fila.boton, f, 2);
        ++f;
    }
    auto *arriba = new QHBoxLayout;
    arriba->addWidget(grupo, 3);
    arriba->addWidget(rango, 2);
    principal->addLayout(arriba);

    Animate1 = new TAnimacion(AnimacionBorrarFichero, Cuerpo);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Label3 =
        new QLabel(QStringLiteral("Esta operación repone las existencias (si procede)."), Cuerpo);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto *enlace = new QHBoxLayout;
    auto *label4 =
        new QLabel(QStringLiteral("Si lo que desea es suprimir un ejercicio completo,"), Cuerpo);
    label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("<a href=\"#\">pinche aquí.</a>"), Cuerpo);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setCursor(Qt::PointingHandCursor);
    enlace->addWidget(label4);
    enlace->addWidget(Label5);
    enlace->addStretch(1);
    auto *abajo = new QHBoxLayout;
    auto *textos = new QVBoxLayout;
    textos->addWidget(Label3);
    textos->addLayout(enlace);
    abajo->addLayout(textos, 1);
    abajo->addWidget(Animate1);
    principal->addLayout(abajo);
    principal->addStretch(1);

    BtnAceptar->setText(QStringLiteral("&Borrar"));
    BtnAceptar->setEnabled(false);
    // The button runs the deletion; the dialog closes when it ends.
    BtnAceptar->disconnect();
    // Exceptions must not travel through Qt's event loop, so a failure while counting or starting
    // is shown here. One in a later step arrives at AlFallar instead.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            BtnAceptarClick();
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    // activated is emitted for a choice by the user and not when the list is refilled from code,
    // so LlenarSeriesDelTipo does not wipe the numbers already typed.
    connect(ComboSerie, &QComboBox::activated, this, [this] { ComboSerieChange(); });
    // textChanged also fires for clear(), so emptying the edits from code disables the button
    // without a separate call.
    connect(EditDesde, &QLineEdit::textChanged, this, &TVBorBlo::Valida);
    connect(EditHasta, &QLineEdit::textChanged, this, &TVBorBlo::Valida);
    connect(Label5, &QLabel::linkActivated, this, &TVBorBlo::Label5Click);
    // Another window changed the kind's series while this one waits behind it.
    connect(&Aplicacion(), &TAplicacion::serieCambiada, this, [this](int tipo, const QString &) {
        // While this window is active the signal is ignored, so the list is not refilled under the
        // user's hand.
        if (isVisible() && !isActiveWindow() && tipo == RadioGroup1->checkedId())
            LlenarSeriesDelTipo();
    });

    pasos_ = new TPasos(
        [this] {
            if (!borrado_ || !borrado_->Paso())
                return false;
            // Other workstations can add documents during the run, so more may be deleted than
            // were counted. With 120 counted and 130 deleted the bar stays at 120.
            BarraDeEstado1->PosicionProgreso(std::min(borrado_->Borrados(), total_));
            return true;
        },
        this);
    // A click on the progress bar removes it: the run stops before the next group.
    pasos_->Seguir = [this] { return BarraDeEstado1->HayProgreso(); };
    // Terminar comes before the message, so the wait cursor is gone and the controls are usable
    // again by the time the failure is shown.
    pasos_->AlFallar = [this](std::exception_ptr fallo) {
        Terminar(false);
        MostrarFallo(fallo);
    };
    connect(pasos_, &TPasos::terminado, this, [this] { Terminar(true); });
    connect(pasos_, &TPasos::detenido, this, [this] { Terminar(false); });
    FijarTamanoDiseno(QSize(430, 250));
    Valida();
}

// Defined here, where TCursorEspera is a complete type; the header only declares it.
TVBorBlo::~TVBorBlo() = default;

TRangoDocumentos TVBorBlo::Rango() const
{
    TRangoDocumentos r;
    // checkedId() is -1 when no button is checked; that falls back to kind 0. The other methods
    // that need the kind do the same.
    r.Tipo = std::max(0, RadioGroup1->checkedId());
    r.Serie = AjustarAncho(ComboSerie->currentText(), 3);
    r.Desde = EditDesde->text();
    r.Hasta = EditHasta->text();
    return r;
}

QString TVBorBlo::Pregunta(int n, const QString &serie)
{
    return QStringLiteral("Se dispone a borrar <b>") + FormatoCantidad(n) +
           QStringLiteral(" registros</b> de la <b>Serie ") + NombreSerie(AjustarAncho(serie, 3)) +
           QStringLiteral("</b>.<br><br>¿Está seguro de querer continuar?");
}

void TVBorBlo::Valida()
{
    const QString desde = EditDesde->text(), hasta = EditHasta->text();
    // Compared as typed, without padding, which orders them as the padded keys do. "10" to "9" is
    // accepted because '1' sorts before '9', and "9" to "10" is refused.
    BtnAceptar->setEnabled(!borrado_ && !desde.isEmpty() && !hasta.isEmpty() && desde <= hasta);
}

void TVBorBlo::LlenarSeriesDelTipo()
{
    // Without a data directory there is no table to read the series from, and the list is left as
    // it stands.
    if (DirDatos.isEmpty())
        return;
    try {
        LlenarSeries(ComboSerie, std::max(0, RadioGroup1->checkedId()));
    } catch (...) {
        // A kind whose table is missing or damaged offers the general series; the deletion then
        // shows the engine's message.
        ComboSerie->clear();
        ComboSerie->addItem(QStringLiteral("   "));
    }
}

void TVBorBlo::RadioGroup1Click()
{
    const int tipo = std::max(0, RadioGroup1->checkedId());
    RBase1->setArchivo(TArchivo(arIngresos + tipo));
    RBase2->setArchivo(TArchivo(arIngresos + tipo));
    // Numbers typed for the previous kind mean nothing in the new one. Clearing them also disables
    // the button until both ends are typed again.
    EditDesde->clear();
    EditHasta->clear();
    LlenarSeriesDelTipo();
}

void TVBorBlo::ComboSerieChange()
{
    EditDesde->clear();
    EditHasta->clear();
    EnviarSerie(std::max(0, RadioGroup1->checkedId()), ComboSerie->currentText());
}

void TVBorBlo::Label5Click()
{
    if (borrado_)
        return;
    // Taken before reject(), because the dialog may be destroyed before the timer fires.
    const QPointer<QDialog> yo(this);
    reject();
    QTimer::singleShot(0, [yo] { PulsarCuandoCierre(yo, QStringLiteral("Suprimir1")); });
}

void TVBorBlo::AlMostrar()
{
    EnfocarRadioGroup(RadioGroup1);
    LlenarSeriesDelTipo();
    Valida();
}

void TVBorBlo::reject()
{
    // QDialog sends Escape and the window's close button through here, so this test keeps the
    // window open during a run. Terminar closes with accept() and is not affected.
    if (borrado_)
        return;
    TVDialogo1::reject();
}

bool TVBorBlo::Borrando() const { return pasos_->EnMarcha(); }

void TVBorBlo::BtnAceptarClick()
{
    if (borrado_ || !BtnAceptar->isEnabled())
        return;
    const TRangoDocumentos rango = Rango();
    int n = 0;
    {
        // The inner block removes the wait cursor before a message or the question appears.
        TCursorEspera espera;
        n = ContarRango(rango);
    }
    if (n == 0) {
        MostrarInformacion(QStringLiteral("No hay registros en ese rango de valores"));
        return;
    }
    if (!ConfirmarHTML(Pregunta(n, rango.Serie)))
        return;
    // The run is prepared before it starts. espera_ is a member because the run outlasts this
    // method, and the range was copied before the question, so it is the one the user confirmed.
    total_ = n;
    borrado_ = std::make_unique<TBorradoRango>(rango);
    espera_ = std::make_unique<TCursorEspera>();
    Animate1->Iniciar();
    Cuerpo->setEnabled(false);
    BtnAceptar->setEnabled(false);
    BtnCancelar->setEnabled(false);
    BarraDeEstado1->IniciarProgreso(0, n);
    // Last, since the steps need borrado_ and Seguir needs the progress bar: without
    // IniciarProgreso the run would count as stopped. With Cancel disabled, clicking the bar is
    // the way to interrupt it.
    pasos_->Iniciar();
}

void TVBorBlo::Terminar(bool cerrar)
{
    // The runner stops first because its step uses borrado_. Valida must follow the reset, as it
    // keeps the button disabled while borrado_ exists.
    pasos_->Detener();
    borrado_.reset();
    Animate1->Detener();
    BarraDeEstado1->TerminarProgreso();
    Cuerpo->setEnabled(true);
    BtnCancelar->setEnabled(true);
    Valida();
    espera_.reset();
    // The browse of the kind shows the table without the deleted documents, from its first one;
    // what was deleted before a stop or a failure stays deleted.
    const int tipo = std::max(0, RadioGroup1->checkedId());
    for (TFicheros *f : VentanasFicheroAbiertas())
        if (f->TipoDocumento == tipo && f->Tabla.isOpen()) {
            f->Actualizar();
            f->Tabla.first();
        }
    if (cerrar)
        accept();
}

void RegistrarBorBlo()
{
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVBorBlo(propietario); });
}
