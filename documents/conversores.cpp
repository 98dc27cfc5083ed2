/*
 * Provides the windows that convert delivery notes, quotes, orders and counter-sale tickets, and
 * connects them to the menu and the browse windows. Each one lists candidates with
 * DocumentosDisponibles, hands its selected rows to ConvertirDocumentos or FacturarTiques, and
 * then announces the result and empties itself, also when the run throws. One window per menu item
 * is kept in Instancias and reused. FacturarDocumento leaves a number in that window with
 * Precargar, and TrasMostrar turns it into a selected row at the next show. RegistrarConversiones
 * installs the window factories, the invoicing service and the hook that positions the browses.
 */
#include "documents/conversores.h"

#include "documents/controlesimpresion.h"
#include "documents/conversor.h"
#include "documents/tiposdocumento.h"
#include "documents/gastos.h"
#include "documents/mostradores.h"
#include "documents/pedidos.h"
#include "documents/vdocumentos.h"

#include "core/aplicacion.h"
#include "core/bitbtnmenu.h"
#include "core/comun.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "output/confdorizev.h"
#include "output/impresor.h"

#include "platform/db/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Series kind and destination of each conversion window.
int TipoOrigenDeClase(int clase)
{
    return clase == 0 ? tdAlbaranes : clase == 1 ? tdPresupuestos : tdPedidos;
}

// Kinds other than delivery notes, quotes and orders fall to the ticket window, as they do in
// Crear for an unknown item.
QString ItemDeTipo(int tipo)
{
    switch (tipo) {
    case tdAlbaranes:
        return QStringLiteral("ConAlb1");
    case tdPresupuestos:
        return QStringLiteral("ConPre1");
    case tdPedidos:
        return QStringLiteral("ConPed1");
    default:
        return QStringLiteral("ConVen1");
    }
}

QHash<QString, QPointer<TVConversorDoc>> &Instancias()
{
    // A QPointer becomes null when its window is destroyed, for instance along with its parent, so
    // the next request creates a new window and does not return a dangling pointer.
    static QHash<QString, QPointer<TVConversorDoc>> instancias;
    return instancias;
}

TVConversorDoc *Crear(const QString &item, QWidget *padre)
{
    if (item == QLatin1String("ConAlb1"))
        return new TVConAlb(padre);
    if (item == QLatin1String("ConPre1"))
        return new TVConPre(padre);
    if (item == QLatin1String("ConPed1"))
        return new TVConPed(padre);
    return new TVConVen(padre);
}

// The kept window of the item shown modally through the main menu's item, so that the main window
// knows it (it empties it on a change of activity) and records the item as the last option; shown
// directly when there is no such item to trigger.
void MostrarConversor(TVConversorDoc *v, const QString &item)
{
    if (auto *qn = qobject_cast<TVQN *>(VentanaPrincipal()))
        if (QAction *a = qn->Opcion(item); a && a->isEnabled()) {
            // The menu item must lead to this same kept window through the factory registered for
            // it; otherwise a number preloaded in v would wait in a window that is not shown.
            a->trigger();
            return;
        }
    v->exec();
}

} // namespace

// ---- TVConversorAPD ----

TVConversorAPD::TVConversorAPD(QWidget *parent, int clase)
        : TVConversorDoc(parent, 4,
                         clase == 2 ? QStringLiteral("Proveedor") : QStringLiteral("Cliente")),
          Clase(clase)
{
    setWindowTitle(clase == 0   ? QStringLiteral("Facturación de albaranes")
                   : clase == 1 ? QStringLiteral("Facturación de presupuestos")
                                : QStringLiteral("Facturación de pedidos"));
    GroupBox1->setTitle(clase == 0   ? QStringLiteral("Ver albaranes")
                        : clase == 1 ? QStringLiteral("Ver presupuestos")
                                     : QStringLiteral("Ver pedidos"));
    auto *parte = new QHBoxLayout;
    RadioButton1 = new QRadioButton(clase == 2 ? QStringLiteral("De &todos los proveedores")
                                               : QStringLiteral("De &todos los clientes"),
                                    GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(
        clase == 2 ? QStringLiteral("&Proveedor") : QStringLiteral("&Cliente"), GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *buscarParte = new TRBase(GroupBox1);
    buscarParte->setArchivo(clase == 2 ? arProveedores : arClientes);
    buscarParte->setDevuelve(QStringLiteral("NOMBREF"));
    buscarParte->setIndice(QStringLiteral("CODIGO"));
    buscarParte->setCampoEdit(Edit1);
    parte->addWidget(RadioButton1);
    parte->addWidget(RadioButton2);
    parte->addWidget(Edit1, 1);
    parte->addWidget(buscarParte);
    Extras->addLayout(parte);
    CheckBox1 = new QCheckBox(QStringLiteral("&Usar cabeceras como separadores"), GroupBox1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(
        QStringLiteral("Resumir artículos coi&ncidentes (suprimiendo comentarios)"), GroupBox1);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto *opciones = new QHBoxLayout;
    opciones->addWidget(CheckBox1);
    opciones->addWidget(CheckBox2);
    // Quotes get no paid filter, so Buscar tests the pointer before reading the box.
    if (clase != 1) {
        CheckSoloPagados = new QCheckBox(QStringLiteral("Só&lo pagados"), GroupBox1);
        CheckSoloPagados->setObjectName(QStringLiteral("CheckSoloPagados"));
        opciones->addWidget(CheckSoloPagados);
    }
    opciones->addStretch(1);
    Extras->addLayout(opciones);

    // The clicked signal comes from the user and not from setChecked, so restoring the boxes in
    // TrasMostrar does not write back to the shared options.
    connect(CheckBox1, &QCheckBox::clicked, this, [](bool marcado) { SinCabeceras = !marcado; });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool marcado) {
        ResumirArticulos = marcado;
        // Merging drops every comment line, separators included.
        if (marcado)
            CheckBox1->setChecked(false);
        CheckBox1->setEnabled(!marcado);
    });
    connect(buscarParte, &TRBase::OnSelecciona, this, [this] { EditFechaIni->setFocus(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] {
        // Typing a name chooses the single party. Text set while the focus is elsewhere leaves the
        // radio buttons alone, which is why TrasMostrar checks RadioButton2 itself.
        if (Edit1->hasFocus())
            RadioButton2->setChecked(true);
        CriteriosCambiados();
    });
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::toggled, this, [this] { CriteriosCambiados(); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        // The edit can take the focus only once the window is on screen.
        if (isVisible())
            Edit1->setFocus();
    });
}

int TVConversorAPD::TipoSerie() const { return TipoOrigenDeClase(Clase); }

// Orders to suppliers become expenses and the other kinds income invoices; TVConPre overrides this
// for its second destination.
int TVConversorAPD::TipoDestino() const { return Clase == 2 ? tdGastos : tdIngresos; }

void TVConversorAPD::TrasMostrar()
{
    // The options are shared by the windows of this class, so the boxes are set again at every
    // show. Merging wins: with ResumirArticulos true the separators box is empty and disabled
    // whatever SinCabeceras says.
    CheckBox2->setChecked(ResumirArticulos);
    CheckBox1->setChecked(!SinCabeceras && !ResumirArticulos);
    CheckBox1->setEnabled(!ResumirArticulos);
    if (precarga_.isEmpty())
        return;
    const QString numero = precarga_;
    // Cleared before anything can return or fail, so the number serves one show and does not come
    // back at the next.
    precarga_.clear();
    db::Table t;
    t.open(DirDatos, TablaCabecera(TipoSerie()), QStringLiteral("NUMERO"),
           db::Table::Access::ReadOnly);
    // A number that is no longer in the table leaves the window open with nothing preloaded.
    if (!t.findKey({AjustarAncho(numero, 10)}))
        return;
    const QString nombre = t.fieldByName(QStringLiteral("NOMBREF")).asString();
    const bool euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
    // The series has to be set before the row is listed, because a change in the combo calls
    // Vaciar and would wipe the row.
    MostrarSerieEnCombo(ComboSerie, numero.left(3));
    // The amount is given in the document's own currency, as in a search. Whether the document is
    // already invoiced is not looked at here; ConvertirDocumentos tests that once it holds the
    // record.
    ListarEnDisponibles({{t.fieldByName(QStringLiteral("NUMERO")).asString(),
                          FechaATexto(t.fieldByName(QStringLiteral("FECHA")).asDate()), nombre,
                          FormatoNumero(euro ? moEuros : moPesetas,
                                        TotalDocumento(t, mtAPagar, euro ? moEuros : moPesetas))}});
    // ListarEnDisponibles has left the row selected and the button enabled, which is what Anadir
    // needs to move it down.
    Anadir();
    // With the party filled in, a further search offers the other pending documents of the same
    // name.
    RadioButton2->setChecked(true);
    Edit1->setText(nombre);
}

void TVConversorAPD::Precargar(const QString &numero) { precarga_ = numero; }

void TVConversorAPD::Buscar()
{
    TCriteriosConversion c;
    c.Serie = Serie();
    // With a date that cannot be read the grids keep what they had.
    if (!LeerFechas(c.Desde, c.Hasta))
        return;
    // The party text is passed along in both cases; UnaParte decides whether it counts.
    c.UnaParte = RadioButton2->isChecked();
    c.Parte = Edit1->text();
    c.SoloPagados = CheckSoloPagados && CheckSoloPagados->isChecked();
    const TCursorEspera espera;
    QList<QStringList> filas;
    for (const TDocumentoDisponible &d : DocumentosDisponibles(TipoSerie(), c))
        filas.append({d.Numero, d.Fecha, d.Nombre, d.Importe});
    ListarEnDisponibles(filas);
}

void TVConversorAPD::Convertir(bool imprimir)
{
    QList<TFilaConversion> filas;
    // Columns 0 and 2 are the number and the party. The order of the grid is kept, since
    // consecutive rows of equal name are what ConvertirDocumentos joins into one destination.
    for (const QStringList &f : Filas(StringGrid2))
        filas.append({f.value(0), f.value(2)});
    if (filas.isEmpty())
        return;
    // Fecha stays invalid, which stands for today.
    TConversion cv;
    cv.TipoOrigen = TipoSerie();
    cv.TipoDestino = TipoDestino();
    cv.Serie = Serie();
    cv.Aviso = [](const QString &texto) { MostrarError(texto); };
    // With no printer object the documents are still converted, only without the callback.
    if (imprimir && Impresor()) {
        const int tipoDestino = cv.TipoDestino;
        cv.Imprimir = [this, tipoDestino](const QString &numero) {
            // The document is already stored when this runs, so a printing failure is shown here
            // and does not stop the remaining conversions.
            try {
                if (TImpresorFAP *p = Impresor())
                    p->Imprimir(ModoEnvioDorizev(tipoDestino, ecFacturar), numero,
                                MonedaDocumento(tipoDestino, numero), Copias(), 0);
            } catch (...) {
                MostrarFallo();
            }
        };
    }
    // Declared outside the try so that the handler can use it. If the run throws, nothing has been
    // assigned and r is still empty.
    TResultadoConversion r;
    try {
        const TCursorEspera espera;
        r = ConvertirDocumentos(cv, filas);
    } catch (...) {
        // Destinations finished before the failure stay stored, so the open views have to be
        // refreshed in this case too. The selection is emptied because some of its rows may
        // already be converted, and the exception goes on to the caller, who reports it.
        AnunciarConversion(cv.TipoOrigen, cv.TipoDestino, cv.Serie, r);
        Vaciar();
        throw;
    }
    AnunciarConversion(cv.TipoOrigen, cv.TipoDestino, cv.Serie, r);
    Vaciar();
}

// ---- Printing windows ----

TVConversorImpreso::TVConversorImpreso(QWidget *parent, int clase) : TVConversorAPD(parent, clase)
{
    // The printer and its type are passed as functions and not as values, so they are worked out
    // when needed and follow a destination chosen later.
    const TControlesImpresion c = PonerImpresion(
        this, Botones, [this] { return Impresor(); }, [this] { return TipoImpresor(); },
        [this] {
            Convertir(true);
            return true;
        });
    Copias1 = c.Copias;
    BotonImprimir = c.Imprimir;
    BtnConfig = c.Config;
    MenuConfig = c.Menu;
    MenuImpresora = c.Impresora;
}

void TVConversorImpreso::MostrarFormato()
{
    FormatoImpresion(Impresor(), BotonImprimir, BtnConfig);
}

int TVConversorImpreso::Copias() const { return Copias1->value(); }

// Looked up at each call, since the type can change while the window is open. The result can be
// null, and Convertir tests it.
TImpresorFAP *TVConversorImpreso::Impresor() const { return ImpresoresFAP(TipoImpresor()); }

TVConAlb::TVConAlb(QWidget *parent) : TVConversorImpreso(parent, 0) {}

TVConPre::TVConPre(QWidget *parent) : TVConversorImpreso(parent, 1)
{
    RadioGroup1 = new QGroupBox(QStringLiteral("Convertir a"), GroupBox1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *h = new QHBoxLayout(RadioGroup1);
    Facturas1 = new QRadioButton(QStringLiteral("&1. Facturas"), RadioGroup1);
    Albaranes1 = new QRadioButton(QStringLiteral("&2. Albaranes"), RadioGroup1);
    Facturas1->setChecked(true);
    h->addWidget(Facturas1);
    h->addWidget(Albaranes1);
    h->addStretch(1);
    Extras->addWidget(RadioGroup1);
    // The two buttons exclude each other, so watching one catches every switch. The call below
    // sets the initial format, as the first button was checked before this connection existed.
    connect(Albaranes1, &QRadioButton::toggled, this, [this] { MostrarFormato(); });
    MostrarFormato();
}

// Must agree with TipoImpresor below: delivery notes go with printer type 1 and invoices with 0,
// or a document would be printed in the other one's format.
int TVConPre::TipoDestino() const { return Albaranes1->isChecked() ? tdAlbaranes : tdIngresos; }

// The null test covers a call made before the constructor has created the buttons.
int TVConPre::TipoImpresor() const { return Albaranes1 && Albaranes1->isChecked() ? 1 : 0; }

// Derives from TVConversorAPD directly, so this window has no printing controls.
TVConPed::TVConPed(QWidget *parent) : TVConversorAPD(parent, 2) {}

// ---- TVConVen ----

TVConVen::TVConVen(QWidget *parent) : TVConversorDoc(parent, 3)
{
    // The three-column grid has no party, so the selection is ordered by ticket number.
    setWindowTitle(QStringLiteral("Facturación de ventas en mostrador"));
    GroupBox1->setTitle(QStringLiteral("Ver ventas en mostrador"));
    auto *aviso = new QLabel(
        QStringLiteral("Esta ventana se mantiene por compatibilidad con versiones anteriores. Los "
                       "tiques tienen validez fiscal; no es necesario facturarlos."),
        GroupBox1);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: red"));
    Extras->addWidget(aviso);
    const TControlesImpresion c = PonerImpresion(
        this, Botones, [] { return ImpresoresFAP(0); }, [] { return 0; },
        [this] {
            Facturar(true);
            return true;
        });
    Copias1 = c.Copias;
    BotonImprimir = c.Imprimir;
    BtnConfig = c.Config;
}

void TVConVen::Buscar()
{
    TCriteriosConversion c;
    c.Serie = Serie();
    if (!LeerFechas(c.Desde, c.Hasta))
        return;
    const TCursorEspera espera;
    QList<QStringList> filas;
    // The name is left out on purpose: with three columns a fourth value would be dropped by
    // PonerFilas and the amount lost.
    for (const TDocumentoDisponible &d : DocumentosDisponibles(tdMostrador, c))
        filas.append({d.Numero, d.Fecha, d.Importe});
    ListarEnDisponibles(filas);
}

void TVConVen::Facturar(bool imprimir)
{
    QStringList numeros;
    for (const QStringList &f : Filas(StringGrid2))
        numeros.append(f.value(0));
    if (numeros.isEmpty())
        return;
    const QString serie = Serie();
    // Stays empty when no printing is asked for. Calling an empty std::function throws, so the
    // receiver has to test it first.
    std::function<void(const QString &)> imprime;
    if (imprimir)
        imprime = [this](const QString &numero) {
            try {
                // The currency is fixed because the invoice gathered from tickets is in euros,
                // even when some tickets were in pesetas.
                if (TImpresorFAP *p = ImpresoresFAP(0))
                    p->Imprimir(ModoEnvioDorizev(tdIngresos, ecFacturar), numero, moEuros,
                                Copias1->value(), 0);
            } catch (...) {
                MostrarFallo();
            }
        };
    // Follows Convertir: on a failure r is still empty, the kinds are announced all the same, the
    // grids are emptied and the exception goes on.
    TResultadoConversion r;
    try {
        const TCursorEspera espera;
        r = FacturarTiques(
            serie, numeros, QDate(), [](const QString &texto) { MostrarError(texto); }, imprime);
    } catch (...) {
        AnunciarConversion(tdMostrador, tdIngresos, serie, r);
        Vaciar();
        throw;
    }
    AnunciarConversion(tdMostrador, tdIngresos, serie, r);
    Vaciar();
}

void TVConVen::Precargar(const QString &numero) { precarga_ = numero; }

void TVConVen::TrasMostrar()
{
    if (precarga_.isEmpty())
        return;
    const QString numero = precarga_;
    precarga_.clear();
    db::Table t;
    t.open(DirDatos, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"),
           db::Table::Access::ReadOnly);
    if (!t.findKey({AjustarAncho(numero, 10)}))
        return;
    const bool euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
    // The series comes first here too, as its change empties the grids.
    MostrarSerieEnCombo(ComboSerie, numero.left(3));
    // Tickets show the total without withholding, the same amount DocumentosDisponibles gives for
    // them, so a preloaded row matches a searched one.
    ListarEnDisponibles(
        {{t.fieldByName(QStringLiteral("NUMERO")).asString(),
          FechaATexto(t.fieldByName(QStringLiteral("FECHA")).asDate()),
          FormatoNumero(euro ? moEuros : moPesetas, TotalEnMonedaDocumento(t, mtSinRetencion))}});
    Anadir();
}

// ---- Registration ----

TVConversorDoc *InstanciaConversor(const QString &item)
{
    // The reference points into the hash, so the assignment stores the new window. No other item
    // may be added to Instancias while it is in use, since a growing QHash can move its entries.
    QPointer<TVConversorDoc> &v = Instancias()[item];
    if (!v)
        v = Crear(item, VentanaPrincipal());
    return v;
}

void FacturarDocumento(int tipo, const QString &numero)
{
    const QString item = ItemDeTipo(tipo);
    TVConversorDoc *v = InstanciaConversor(item);
    // The number must be in place before the window is shown, because TrasMostrar reads it during
    // the show.
    if (auto *apd = qobject_cast<TVConversorAPD *>(v))
        apd->Precargar(numero);
    else if (auto *ven = qobject_cast<TVConVen *>(v))
        ven->Precargar(numero);
    MostrarConversor(v, item);
}

void RegistrarConversiones()
{
    for (const char *nombre : {"ConAlb1", "ConPre1", "ConPed1", "ConVen1"}) {
        const QString item = QString::fromLatin1(nombre);
        // The item is captured by value, as the factory runs long after the loop variable is gone.
        RegistrarDialogo(item, [item](QWidget *propietario) -> QDialog * {
            // Shares its entry with InstanciaConversor, so the menu and FacturarDocumento reach
            // one and the same window; whichever comes first decides the parent.
            QPointer<TVConversorDoc> &v = Instancias()[item];
            if (!v)
                v = Crear(item, propietario);
            return v;
        });
    }
    // The current set is read, changed in one member and put back, which keeps the services that
    // other units installed.
    TServiciosDocumentos s = ServiciosDocumentos();
    s.Facturar = [](int tipo, const QString &numero) { FacturarDocumento(tipo, numero); };
    FijarServiciosDocumentos(s);
    FijarPosicionarVentana([](int tipo, const QString &numero) {
        TFicheros *v = nullptr;
        switch (tipo) {
        case tdIngresos:
            v = VentanaIngresos();
            break;
        case tdAlbaranes:
            v = VentanaAlbaranes();
            break;
        case tdPresupuestos:
            v = VentanaPresupuestos();
            break;
        case tdGastos:
            v = VentanaGastos();
            break;
        case tdPedidos:
            v = VentanaPedidos();
            break;
        case tdMostrador:
            v = VentanaMostradores();
            break;
        default:
            break;
        }
        // A browse that does not exist or has its table closed has nothing to position.
        if (!v || !v->Tabla.isOpen())
            return;
        // A document of a series the browse does not show leaves it where it is.
        db::Table t;
        // The number is looked up in a separate table opened on the NUMERO index, and only the
        // bookmark is handed over, so the browse need not change its own index to find it.
        t.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        if (t.findKey({AjustarAncho(numero, 10)})) {
            // Failing to reach the record costs only the cursor position; the conversion is
            // already stored, so the error is dropped and the buttons are updated anyway.
            try {
                v->Tabla.gotoBookmark(t.bookmark());
            } catch (...) {
            }
            v->ActualizaBotones();
        }
    });
}
