/*
 * Handles the bank account tables: choosing one, listing its entries and editing them. TVAbrirCta
 * opens, creates, deletes and renames accounts, and AbrirCuenta keeps one TVBancos window per
 * table. Each TVBancos owns a TEdBan that edits the same table through its own Tabla. The balance
 * and statement commands of the window's menu go through the main window's actions, which
 * RegistrarBancos registers and which work on the active account window. User steps that can raise
 * an error in the dialog run inside Atrapar.
 */
#include "treasury/bancos.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "treasury/cuentas.h"
#include "treasury/vsaldos.h"

#include "platform/db/error.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An exception ends the step where it is raised, so whatever the step places after a call runs
// only if that call succeeded. An EQuantoria without text ends it silently; exceptions of other
// types pass through to the caller.
template <class F>
void Atrapar(F &&paso)
{
    try {
        paso();
    } catch (const EQuantoria &e) {
        if (!e.mensaje().isEmpty())
            MostrarError(e.mensaje());
    } catch (const db::EngineError &e) {
        MostrarError(e.message());
    }
}

// Refuses what an account name cannot hold as it is typed.
class TValidadorCuenta : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Invalid rather than Intermediate, so the line edit rejects the keystroke itself. An
    // empty text is Acceptable; ActualizarBotones is what keeps it from being used.
    State validate(QString &texto, int &) const override
    {
        for (QChar c : texto)
            if (!CaracterNombreCuenta(c))
                return Invalid;
        return texto.size() <= LongitudNombreCuenta ? Acceptable : Invalid;
    }
};

// The list of account windows is of plain widgets; the cast keeps the TVBancos ones and drops the
// rest.
QList<TVBancos *> VentanasBancos()
{
    QList<TVBancos *> r;
    for (QWidget *w : VentanasCuenta())
        if (auto *b = qobject_cast<TVBancos *>(w))
            r.append(b);
    return r;
}

// The account window active in the main window; nullptr when another one is.
TVBancos *CuentaActiva()
{
    TVQN *vqn = TVQN::VQN();
    QMdiSubWindow *hija = vqn && vqn->AreaMdi() ? vqn->AreaMdi()->currentSubWindow() : nullptr;
    return hija ? qobject_cast<TVBancos *>(hija->widget()) : nullptr;
}

// Triggers the main window's own action, so a popup command and the main command share one
// handler. Nothing happens without a main window, or when the action is missing or disabled.
void PulsarPrincipal(const QString &item)
{
    if (TVQN *vqn = TVQN::VQN())
        if (QAction *a = vqn->Opcion(item); a && a->isEnabled())
            a->trigger();
}

} // namespace

// ---- TVAbrirCta ----

TVAbrirCta::TVAbrirCta(QWidget *parent) : TVDialogo0(parent)
{
    setObjectName(QStringLiteral("VAbrirCta"));
    setWindowTitle(QStringLiteral("Abrir una cuenta"));
    auto *l = new QGridLayout(Panel1);
    auto *etNombre = new QLabel(QStringLiteral("Código o &nombre de la cuenta:"), Panel1);
    EditNombre = new QLineEdit(Panel1);
    EditNombre->setMaxLength(LongitudNombreCuenta);
    EditNombre->setValidator(new TValidadorCuenta(EditNombre));
    etNombre->setBuddy(EditNombre);
    auto *etLista = new QLabel(QStringLiteral("&Disponibles"), Panel1);
    Disponibles = new QListWidget(Panel1);
    etLista->setBuddy(Disponibles);
    BtnAbrir = new QPushButton(QStringLiteral("&Abrir cuenta"), Panel1);
    BtnCrear = new QPushButton(QStringLiteral("&Crear cuenta"), Panel1);
    BtnBorrar = new QPushButton(QStringLiteral("&Borrar cuenta"), Panel1);
    BtnRenombrar = new QPushButton(QStringLiteral("&Renombrar cuenta"), Panel1);
    auto *cerrar = new QPushButton(QStringLiteral("&Cerrar"), Panel1);
    BtnCrear->setDefault(true);
    l->addWidget(etNombre, 0, 0);
    l->addWidget(EditNombre, 1, 0);
    l->addWidget(etLista, 2, 0);
    l->addWidget(Disponibles, 3, 0, 6, 1);
    int fila = 1;
    for (QPushButton *b : {BtnAbrir, BtnCrear, BtnBorrar, BtnRenombrar})
        l->addWidget(b, fila++, 1);
    l->addWidget(cerrar, 7, 1);
    l->setRowStretch(6, 1);

    // Also fires for setText, so picking a name in the list updates the buttons just as typing
    // does.
    connect(EditNombre, &QLineEdit::textChanged, this, &TVAbrirCta::ActualizarBotones);
    connect(Disponibles, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *i) { EditNombre->setText(i->text()); });
    connect(Disponibles, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *i) {
        Atrapar([&] { AbrirCuenta(i->text()); });
        accept();
    });
    // Passes the name as the list spells it, not as it was typed.
    connect(BtnAbrir, &QPushButton::clicked, this,
            [this] { Atrapar([this] { AbrirCuenta(Existente()); }); });
    connect(BtnCrear, &QPushButton::clicked, this, &TVAbrirCta::Crear);
    connect(BtnBorrar, &QPushButton::clicked, this, &TVAbrirCta::BorrarCuenta);
    connect(BtnRenombrar, &QPushButton::clicked, this, &TVAbrirCta::Renombrar);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Contract of PedirNombre: nombre comes in as the text to propose and is changed only when the
    // result is true. Being a member, the question can be replaced without touching Renombrar.
    PedirNombre = [this](QString &nombre) {
        bool ok = false;
        QInputDialog d(this);
        d.setWindowTitle(QStringLiteral("Renombrar una cuenta"));
        d.setLabelText(QStringLiteral("Nuevo nombre"));
        d.setTextValue(nombre);
        ok = d.exec() == QDialog::Accepted;
        if (ok)
            nombre = d.textValue();
        return ok;
    };
    FijarTamanoDiseno(QSize(420, 300));
    ActualizarBotones();
}

// Compares without regard to case and returns the list's own spelling, so typing "CAJA" finds
// "Caja". An empty result means that no listed account matches.
QString TVAbrirCta::Existente() const
{
    const QString texto = EditNombre->text();
    for (int i = 0; i < Disponibles->count(); ++i)
        if (Disponibles->item(i)->text().compare(texto, Qt::CaseInsensitive) == 0)
            return Disponibles->item(i)->text();
    return QString();
}

// Create is offered only for a name that is not listed, the other three only for one that is, so
// Create and Open are never enabled together. The default button follows them, which makes Enter
// open a listed account and create a new one.
void TVAbrirCta::ActualizarBotones()
{
    const bool vacio = EditNombre->text().trimmed().isEmpty();
    const bool existe = !vacio && !Existente().isEmpty();
    BtnAbrir->setEnabled(existe);
    BtnBorrar->setEnabled(existe);
    BtnRenombrar->setEnabled(existe);
    BtnCrear->setEnabled(!vacio && !existe);
    BtnCrear->setDefault(BtnCrear->isEnabled());
    BtnAbrir->setDefault(existe);
}

void TVAbrirCta::ListarCuentas()
{
    Disponibles->clear();
    // The scope operator is needed: without it the call would find this member and not the free
    // function that returns the names.
    Disponibles->addItems(::ListarCuentas());
    EditNombre->clear();
    EditNombre->setFocus();
    // Called explicitly because clearing an edit that is already empty emits no textChanged, while
    // the list may have changed.
    ActualizarBotones();
}

void TVAbrirCta::AlMostrar() { ListarCuentas(); }

// Windows are matched by table name, not by title, and without regard to case, so a second request
// for an account brings up its existing window. Otherwise a new one is made as a child of the main
// window.
TVBancos *TVAbrirCta::AbrirCuenta(const QString &nombre)
{
    const QString fichero = FicheroCuenta(nombre);
    for (TVBancos *b : VentanasBancos())
        if (b->Tabla.tableName().compare(fichero, Qt::CaseInsensitive) == 0) {
            b->Mostrar();
            return b;
        }
    auto *b = new TVBancos(TVQN::VQN(), nombre);
    b->Mostrar();
    return b;
}

void TVAbrirCta::Crear()
{
    const QString nombre = EditNombre->text();
    if (!Confirmar(QStringLiteral("¿Está seguro de querer crear la cuenta \"%1\"?").arg(nombre)))
        return;
    // The order matters: the table must exist before a window opens it, and the dialog closes only
    // if both steps succeeded. After an error it stays open with the typed name.
    Atrapar([&] {
        CrearCuenta(nombre);
        AbrirCuenta(nombre);
        accept();
    });
}

void TVAbrirCta::BorrarCuenta()
{
    const QString nombre = Existente();
    if (nombre.isEmpty() ||
        !Confirmar(QStringLiteral("¿Está seguro de querer borrar la cuenta \"%1\"?").arg(nombre)))
        return;
    // The windows go first because each keeps the account's table open. This comes after the
    // confirmation, so a refusal leaves them as they were.
    CerrarVentanasCuenta(nombre);
    Atrapar([&] {
        ::BorrarCuenta(nombre);
        ListarCuentas();
    });
}

void TVAbrirCta::Renombrar()
{
    const QString anterior = Existente();
    if (anterior.isEmpty())
        return;
    QString nuevo = anterior;
    if (!PedirNombre(nuevo))
        return;
    // The input dialog sets neither a length limit nor a validator, so the name is cut here and
    // its characters are checked below.
    nuevo.truncate(LongitudNombreCuenta);
    // This comparison respects case, so a change of case alone, "caja" to "Caja", still goes on to
    // the rename.
    if (nuevo == anterior)
        return;
    if (!NombreCuentaValido(nuevo)) {
        MostrarError(QStringLiteral(
            "El nombre de una cuenta sólo puede tener letras (sin eñes ni acentos), cifras y "
            "espacios, hasta 100 caracteres."));
        return;
    }
    // Done only once the new name has passed the checks, so a cancelled or invalid rename closes
    // no window.
    CerrarVentanasCuenta(anterior);
    Atrapar([&] {
        RenombrarCuenta(anterior, nuevo);
        ListarCuentas();
        // Must follow ListarCuentas, which empties the edit. The new name is by then in the list,
        // so the buttons for an existing account become enabled.
        EditNombre->setText(nuevo);
    });
}

// ---- TVBancos ----

TVBancos::TVBancos(QWidget *propietario, const QString &nombre) : TFicheros(propietario)
{
    setWindowTitle(nombre);
    Tabla.setDatabaseName(DirDatos);
    // The table name has to be set before AbrirTabla, and before the editor is built below,
    // because the editor receives its table from Tabla.tableName().
    Tabla.setTableName(FicheroCuenta(nombre));
    TextoBanda(2, QStringLiteral("Fecha"));
    TextoBanda(3, QStringLiteral("Concepto"));
    // The two search fields, their types and the two header texts go in the same order: date
    // first, concept second.
    CampoBusqueda1 = QStringLiteral("FECHA");
    CampoBusqueda2 = QStringLiteral("CONCEPTO");
    TipoBusqueda = {tbFecha, tbTexto};
    Edit2->setCampoDrop(QStringLiteral("CONCEPTO"));
    AgregarBotonFecha(2);
    Global = false;
    // One main button, which is why BotonPrincipal and SoltarEnBoton respond to index 0 alone.
    BotonesPrincipales = 1;
    AbrirTabla();
    // Account windows are not reopened at start-up.
    Siemprevisible1->setVisible(false);
    Siemprevisible2->setVisible(false);
    PopupMenu1->addSeparator();
    Saldo1 = NuevaOpcion(QStringLiteral("Saldo..."), 0, nullptr,
                         [] { PulsarPrincipal(QStringLiteral("Saldo1")); });
    Extracto1 = NuevaOpcion(QStringLiteral("Extracto..."), 0, nullptr,
                            [] { PulsarPrincipal(QStringLiteral("Extracto1")); });
    EdBan = new TEdBan(this, Tabla.tableName());
    AsignarEditor(EdBan);
    // The function given reads the table name when it is called, not now, and captures this, so it
    // is valid only while the window lives.
    RegistrarVentanaCuenta(this, [this] { return Tabla.tableName(); });
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

TVBancos::~TVBancos() = default;

void TVBancos::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("CONCEPTO"), QStringLiteral("Concepto"), 0);
    DefinirCampo(QStringLiteral("IMPORTE"), QStringLiteral("Importe"), 2);
    // Tells whether the entry's amount is in euros. The column is hidden, but the editor reads and
    // writes the field of the same name.
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

// The base class prepares its own options first; then balance and statement are disabled for an
// account without entries.
void TVBancos::MenuPopup()
{
    TFicheros::MenuPopup();
    const bool hay = !TablaVacia();
    Saldo1->setEnabled(hay);
    Extracto1->setEnabled(hay);
}

void TVBancos::BotonPrincipal(int indice)
{
    if (indice == 0)
        PulsarPrincipal(QStringLiteral("Extracto1"));
}

// The dropped data is ignored: the statement starts at the date of the table's current record. An
// empty table has no such date, hence the early return.
void TVBancos::SoltarEnBoton(const QMimeData *, int indice)
{
    if (indice != 0 || TablaVacia())
        return;
    AbrirExtracto(FechaATexto(Tabla.fieldByName(QStringLiteral("FECHA")).asDate()));
}

// The statement window is a shared instance, so a second call shows this account in the same
// window. The main menu's action passes an empty start date instead.
void TVBancos::AbrirExtracto(const QString &fechaInicial)
{
    TVExtracto::Instancia()->Mostrar(Tabla.tableName(), fechaInicial);
}

// ---- TEdBan ----

TEdBan::TEdBan(QWidget *propietario, const QString &tabla)
        : TVEditor(propietario, tabla, QStringLiteral("FECHA"), false)
{
    setWindowTitle(QStringLiteral("Edición de asientos en bancos"));
    Fuente = new db::DataSource(&Tabla, this);
    // Typing does not put the record into edit by itself; Editar does that explicitly before the
    // form is shown.
    Fuente->setAutoEdit(false);
    BarraDeEstado1->setConversor(true);
    auto *fecha = new QLabel(QStringLiteral("&Fecha"), Panel1);
    EditFecha = new db::DBEdit(Panel1);
    EditFecha->setDataSource(Fuente);
    EditFecha->setDataField(QStringLiteral("FECHA"));
    fecha->setBuddy(EditFecha);
    auto *rFecha = new TRFecha(Panel1);
    rFecha->setCampoEdit(EditFecha);
    auto *concepto = new QLabel(QStringLiteral("&Concepto"), Panel1);
    ComboConcepto = new QComboBox(Panel1);
    ComboConcepto->setEditable(true);
    // The same limit of 36 is applied again when BtnAceptarClick stores the text. The combo has no
    // data binding: Editar fills it and BtnAceptarClick writes it back.
    ComboConcepto->lineEdit()->setMaxLength(36);
    concepto->setBuddy(ComboConcepto);
    auto *importe = new QLabel(QStringLiteral("&Importe"), Panel1);
    EditImporte = new TDBEditNum(Panel1);
    EditImporte->setDataSource(Fuente);
    EditImporte->setDataField(QStringLiteral("IMPORTE"));
    importe->setBuddy(EditImporte);
    fecha->setGeometry(16, 16, 120, 16);
    EditFecha->setGeometry(16, 32, 96, 21);
    rFecha->setGeometry(112, 32, 21, 21);
    concepto->setGeometry(16, 64, 200, 16);
    ComboConcepto->setGeometry(16, 80, 280, 21);
    importe->setGeometry(16, 112, 120, 16);
    EditImporte->setGeometry(16, 128, 120, 21);
    connect(EditFecha, &QLineEdit::editingFinished, this, [this] {
        // In browse state there is no record being edited to receive the date.
        if (Tabla.state() == db::Table::State::Browse)
            return;
        const QString n = NormalizarFecha(EditFecha->text(), true);
        if (!n.isEmpty() && n != EditFecha->text())
            Tabla.fieldByName(QStringLiteral("FECHA")).setAsDate(TextoAFecha(n));
    });
    // Keeps the amount field in the currency chosen in the status bar; the record's EURO field is
    // updated on accepting.
    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this,
            [this] { EditImporte->setMoneda(BarraDeEstado1->MonedaActual()); });
}

// Puts the table into insert or edit state and loads what the data source does not bind, then
// leaves the showing to the base class. New entries start in euros; existing ones take the
// currency from their EURO field.
bool TEdBan::Editar(bool nuevo, bool modal)
{
    if (nuevo) {
        Tabla.append();
        BarraDeEstado1->setEuros(true);
        Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    } else {
        // The editor has its own Tabla, so it must first move to the record selected in the list
        // window, if there is one.
        if (Fichero)
            Sincronizar(Fichero->TablaFichero());
        EditarConEspera(Tabla);
        BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    }
    // Must follow setEuros, since MonedaActual is read from the status bar.
    EditImporte->setMoneda(BarraDeEstado1->MonedaActual());
    ComboConcepto->clear();
    ComboConcepto->addItems(ListaConceptos);
    // Comes last because filling an empty editable combo puts its first item into the edit line,
    // which would otherwise replace the record's concept.
    ComboConcepto->setEditText(Tabla.fieldByName(QStringLiteral("CONCEPTO")).asString().trimmed());
    return TVEditor::Editar(nuevo, modal);
}

void TEdBan::AlMostrar()
{
    // A disabled widget cannot take the focus, so it goes to the delete button instead.
    if (EditFecha->isEnabled())
        EditFecha->setFocus();
    else
        BtnBorrar->setFocus();
}

// Euro entries pass with any date, others only before FechaEuro; that day itself is already
// refused. A missing date passes here because BtnAceptarClick checks it beforehand.
bool TEdBan::ComprobarEuro()
{
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    if (!BarraDeEstado1->Euros() && fecha.isValid() && fecha >= FechaEuro) {
        MostrarError(QStringLiteral("Los asientos con fecha 01/01/2002 o posterior sólo pueden "
                                    "ser almacenados en euros."));
        EditFecha->setFocus();
        return false;
    }
    return true;
}

void TEdBan::BtnAceptarClick()
{
    // Taking the focus away from the field being edited fires its editingFinished before the
    // values are collected.
    BtnAceptar->setFocus();
    Fuente->updateRecord();
    if (Tabla.state() != db::Table::State::Browse) {
        // The typed date as the date edit completes it ("5/1" is this year's 5 January).
        const QString fecha = NormalizarFecha(EditFecha->text(), false);
        if (!fecha.isEmpty())
            Tabla.fieldByName(QStringLiteral("FECHA")).setAsDate(TextoAFecha(fecha));
        Tabla.fieldByName(QStringLiteral("CONCEPTO"))
            .setAsString(ComboConcepto->currentText().left(36));
    }
    // The checks stop at the first failure, so a single message is shown, and the currency rule
    // runs only once the required fields are filled.
    if (CampoObligatorio(EditFecha, QStringLiteral("Fecha")) ||
        CampoObligatorio(ComboConcepto, QStringLiteral("Concepto")) ||
        CampoObligatorio(EditImporte, QStringLiteral("Importe")) || !ComprobarEuro()) {
        // Clearing the result keeps the form open for correction; the base class's accept step is
        // not reached.
        ModalResult = mrNone;
        return;
    }
    Tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(BarraDeEstado1->Euros());
    TVEditor::BtnAceptarClick();
}

// ---- Menu ----

void RegistrarBancos()
{
    RegistrarDialogo(QStringLiteral("AbrirCta1"),
                     [](QWidget *propietario) { return new TVAbrirCta(propietario); });
    RegistrarAccion(QStringLiteral("Saldo1"), [](QAction *) {
        TVBancos *b = CuentaActiva();
        // Without an active account window the action reports false and shows nothing.
        if (!b)
            return false;
        TVSaldo::Instancia()->Mostrar(b->Tabla.tableName());
        return true;
    });
    RegistrarAccion(QStringLiteral("Extracto1"), [](QAction *) {
        TVBancos *b = CuentaActiva();
        if (!b)
            return false;
        // An empty start date, unlike a drop on the window's button, which passes the record's
        // date.
        TVExtracto::Instancia()->Mostrar(b->Tabla.tableName(), QString());
        return true;
    });
}
