/*
 * Prints stored documents again, either as a range chosen in a dialog or one at a time through
 * registered hooks. Both ways meet in ImprimirDocumento, which picks the printer from a kind
 * number. In the dialog, Imprimir opens the header table on the range and keeps the choices made,
 * then Siguiente prints one record and queues itself until the range ends, an exception arrives or
 * reject clears ejecutando_. Validar is the place where the print button is enabled, so code that
 * changes ejecutando_ calls it afterwards. RegistrarReimpresion has to run before the hooks and
 * the menu entry lead here.
 */
#include "documents/reimprimir.h"

#include "documents/mostradores.h"
#include "documents/tiposdocumento.h"
#include "documents/vdocumentos.h"
#include "documents/edfap.h"

#include "core/aplicacion.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/series.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "frame/tipofichero.h"
#include "output/confdorizev.h"
#include "output/impresor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by the position of the radio button. Impresor equals that position in all five rows, and
// the formatoCambiado handler relies on it by comparing a printer kind with Indice(). Serie does
// not follow it: orders are row 4 but series kind 5.
const TTipoReimpresion kTipos[5] = {
    {"INGRESO", arIngresos, 0, 0, true},     {"ALBARAN", arAlbaranes, 1, 1, true},
    {"PRESUPU", arPresupuestos, 2, 2, true}, {"MOSTRAD", arMostradores, 3, 3, true},
    {"PEDIDOS", arPedidos, 5, 4, false},
};

// Kinds 0 to 2 share one family of printers, 3 is the counter sales printer and anything above
// falls to the orders printer. A printer that is not there gives an empty name, so the tooltip
// then shows empty quotes.
QString NombreFormatoDe(int impresor)
{
    if (impresor <= 2)
        return ImpresoresFAP(impresor) ? ImpresoresFAP(impresor)->NombreFormato() : QString();
    if (impresor == 3)
        return ImpresorM() ? ImpresorM()->NombreFormato() : QString();
    return ImpresorD() ? ImpresorD()->NombreFormato() : QString();
}

// Prints one stored document of a printer kind.
void ImprimirDocumento(int impresor, const QString &numero, TMoneda moneda, int copias, int sello)
{
    // Invoices, delivery notes, quotes and orders may also go by e-mail, as the reprint policy of
    // their kind says (asked once for the whole range at most); counter sales only print.
    if (impresor <= 2) {
        // With no printer of this kind nothing is printed and nothing is reported, so a range run
        // simply moves on to its next record.
        if (TImpresorFAP *p = ImpresoresFAP(impresor))
            p->Imprimir(ModoEnvioDorizev(impresor, ecReimprimir), numero, moneda, copias, sello);
    } else if (impresor == 3) {
        if (TImpresorM *p = ImpresorM())
            p->Imprimir(numero, moneda, copias, sello, 0, 0);
    } else if (TImpresorD *p = ImpresorD()) {
        // The sending mode is asked for with 3 here, although the printer kind of orders is 4: the
        // two numberings differ. The stamp is dropped, as this printer takes none.
        p->Imprimir(ModoEnvioDorizev(3, ecReimprimir), numero, moneda, copias);
    }
}

} // namespace

// An index out of range is brought to the nearest row, so -1 gives invoices and 7 gives orders.
const TTipoReimpresion &TipoReimpresion(int indice) { return kTipos[qBound(0, indice, 4)]; }

TVReimprimir::TVReimprimir(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VReimprimir"));
    setWindowTitle(QStringLiteral("Reimprimir documentos"));
    setProperty("HelpContext", 506);
    auto *vertical = new QVBoxLayout(Cuerpo);
    vertical->setContentsMargins(0, 0, 0, 0);

    RadioGroup1 = new QGroupBox(QStringLiteral("Tipo de documento"), Cuerpo);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *g1 = new QGridLayout(RadioGroup1);
    const char *textos[5] = {"Ing&resos", "&Albaranes", "&Presupuestos", "&Ventas en mostrador",
                             "P&edidos"};
    for (int i = 0; i < 5; ++i) {
        Tipos[i] = new QRadioButton(QString::fromUtf8(textos[i]), RadioGroup1);
        Tipos[i]->setObjectName(QStringLiteral("Tipo%1").arg(i));
        g1->addWidget(Tipos[i], i % 3, i / 3);
    }
    Tipos[0]->setChecked(true);
    vertical->addWidget(RadioGroup1);

    auto *rango = new QGroupBox(QStringLiteral("Rango"), Cuerpo);
    auto *g2 = new QGridLayout(rango);
    ComboSerie = new QComboBox(rango);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    auto *lSerie = new QLabel(QStringLiteral("&Serie:"), rango);
    lSerie->setBuddy(ComboSerie);
    g2->addWidget(lSerie, 0, 0);
    g2->addWidget(ComboSerie, 0, 1);
    // Builds one end of the range: edit, browse button and label. The edit and button come in as
    // references to the member pointers, which are filled here, so both members are unset until
    // the two calls below.
    auto numero = [this, rango, g2](QLineEdit *&edit, TRBase *&boton, const char *texto,
                                    const char *nombre, int columna) {
        edit = new QLineEdit(rango);
        edit->setObjectName(QString::fromLatin1(nombre));
        edit->setMaxLength(7);
        edit->setValidator(new TMayusculas(edit));
        boton = new TRBase(rango);
        boton->setObjectName(QStringLiteral("RBase") + QString::fromLatin1(nombre).right(1));
        // Matches the first kind, checked above before its signal is connected. CambiarTipo points
        // both buttons at another file when the kind changes.
        boton->setArchivo(arIngresos);
        boton->setDevuelve(QStringLiteral("NUMERO"));
        boton->setIndice(QStringLiteral("NUMERO"));
        boton->setCampoEdit(edit);
        auto *etiqueta = new QLabel(QString::fromUtf8(texto), rango);
        etiqueta->setBuddy(edit);
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(edit, 1);
        h->addWidget(boton);
        g2->addWidget(etiqueta, 1, columna);
        g2->addLayout(h, 1, columna + 1);
        QLineEdit *e = edit;
        connect(boton, &TRBase::OnSelecciona, this, [e] {
            // The browse gives NUMERO whole; the edit holds the number without its series.
            if (e->text().size() > 7)
                e->setText(QuitarSerie(e->text()).trimmed());
        });
        connect(edit, &QLineEdit::textChanged, this, [this] { Validar(); });
    };
    numero(Edit1, RBase1, "&Desde el nº", "Edit1", 0);
    numero(Edit2, RBase2, "&hasta el", "Edit2", 2);
    vertical->addWidget(rango);

    auto *copias = new QHBoxLayout;
    EditNum1 = new QSpinBox(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    // Zero can be entered, but Validar keeps the print button disabled until there is at least one
    // copy.
    EditNum1->setRange(0, 999);
    EditNum1->setValue(1);
    auto *lCopias = new QLabel(QStringLiteral("&Nº de copias:"), Cuerpo);
    lCopias->setBuddy(EditNum1);
    copias->addWidget(lCopias);
    copias->addWidget(EditNum1);
    copias->addStretch(1);
    vertical->addLayout(copias);

    RadioGroup2 = new QGroupBox(Cuerpo);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    // PonerSellos adds its buttons through RadioGroup2->layout(), so this layout must exist before
    // the first call below.
    new QHBoxLayout(RadioGroup2);
    vertical->addWidget(RadioGroup2);
    vertical->addStretch(1);
    PonerSellos(true);

    BtnAceptar->setText(QStringLiteral("&Imprimir"));
    BtnAceptar->setEnabled(false);
    // Without this the click would also accept the dialog, closing it while the run is only
    // queued. From here on a run closes the dialog through Terminar(true).
    disconnect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnAceptar, &QPushButton::clicked, this, [this] {
        try {
            Imprimir();
        } catch (...) {
            // Clears the run and releases the table first, so the dialog is ready for another try
            // when the failure is shown.
            Terminar(false);
            MostrarFallo();
        }
    });
    // The stamps are rebuilt only when the count crosses between one and several. Going from 1 to
    // 2 replaces them and resets the choice; going from 2 to 3 leaves the user's choice alone.
    connect(EditNum1, &QSpinBox::valueChanged, this, [this](int valor) {
        Validar();
        if ((valor <= 1) != unaCopia_)
            PonerSellos(valor <= 1);
    });
    // The numbers typed belong to the former series, so they are cleared. Clearing them also runs
    // Validar, which disables printing until a new range is typed.
    connect(ComboSerie, &QComboBox::currentIndexChanged, this, [this] {
        Edit1->clear();
        Edit2->clear();
        try {
            EnviarSerie(TipoReimpresion(Indice()).Serie,
                        AjustarAncho(ComboSerie->currentText(), 3));
        } catch (...) {
            MostrarFallo();
        }
    });
    // Follows a series change made elsewhere for the same kind. The active window is left out so
    // that its list is not refilled while the user works in it, and a hidden one is refilled by
    // showEvent.
    connect(&Aplicacion(), &TAplicacion::serieCambiada, this, [this](int tipo, const QString &) {
        if (tipo != TipoReimpresion(Indice()).Serie || !isVisible() || isActiveWindow())
            return;
        try {
            LlenarSeries(ComboSerie, tipo);
        } catch (...) {
            MostrarFallo();
        }
    });
    connect(&Aplicacion(), &TAplicacion::formatoCambiado, this, [this](int impresor) {
        if (impresor == Indice())
            MostrarFormato();
    });
    // A change of kind fires toggled twice, once for the button going off and once for the one
    // going on; the test lets CambiarTipo run once. Connecting after the initial setChecked keeps
    // the series from being read during construction.
    for (QRadioButton *r : Tipos)
        connect(r, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado)
                CambiarTipo();
        });
    MostrarFormato();
    FijarTamanoDiseno(QSize(400, 330));
}

TVReimprimir::~TVReimprimir() = default;

int TVReimprimir::Indice() const
{
    for (int i = 0; i < 5; ++i)
        if (Tipos[i]->isChecked())
            return i;
    return 0;
}

// Goes by position, because the number of buttons varies. With three, first, middle and last give
// 0, 1 and 2; with two, they give 0 and 2, so a run of several copies never yields 1.
int TVReimprimir::Sello() const
{
    if (Sellos.isEmpty() || Sellos.first()->isChecked())
        return 0;
    return Sellos.last()->isChecked() ? 2 : 1;
}

void TVReimprimir::PonerSellos(bool unaCopia)
{
    unaCopia_ = unaCopia;
    // Deleting the buttons also takes them out of the group and its layout. The list is emptied at
    // once because Sello() reads through its pointers.
    qDeleteAll(Sellos);
    Sellos.clear();
    const QStringList textos =
        unaCopia ? QStringList{QStringLiteral("&Original"), QStringLiteral("&Copia"),
                               QStringLiteral("D&uplicado")}
                 : QStringList{QStringLiteral("&Original y copias"), QStringLiteral("D&uplicado")};
    for (const QString &t : textos) {
        auto *r = new QRadioButton(t, RadioGroup2);
        r->setObjectName(QuitarAcelerador(t).remove(u' '));
        RadioGroup2->layout()->addWidget(r);
        // Made while the dialog may be up: shown now, not at the next turn of the loop.
        r->setVisible(true);
        Sellos.append(r);
    }
    // The default is "Copia" for a single print, giving stamp 1, and "Original y copias" for
    // several, giving stamp 0.
    Sellos[unaCopia ? 1 : 0]->setChecked(true);
}

void TVReimprimir::MostrarFormato()
{
    BtnAceptar->setToolTip(QStringLiteral("Imprimir con \"") +
                           NombreFormatoDe(TipoReimpresion(Indice()).Impresor) + u'"');
}

void TVReimprimir::CambiarTipo()
{
    const TTipoReimpresion &t = TipoReimpresion(Indice());
    RBase1->setArchivo(TArchivo(t.Archivo));
    RBase2->setArchivo(TArchivo(t.Archivo));
    MostrarFormato();
    // For orders the group is only greyed. Sello() still returns a value during the run, which
    // ImprimirDocumento ignores for that printer.
    RadioGroup2->setEnabled(t.Sello);
    try {
        LlenarSeries(ComboSerie, t.Serie);
    } catch (...) {
        MostrarFallo();
    }
}

// The ends are compared as text, like the character key they become: "0000005" to "0000009"
// passes, the reverse does not, and equal ends print a single number. Testing ejecutando_ keeps
// the button off even if a field is edited during a run.
void TVReimprimir::Validar()
{
    BtnAceptar->setEnabled(!ejecutando_ && !EnBlanco(Edit1->text()) && !EnBlanco(Edit2->text()) &&
                           Edit1->text() <= Edit2->text() && EditNum1->value() >= 1);
}

void TVReimprimir::showEvent(QShowEvent *event)
{
    TVDialogo1::showEvent(event);
    Tipos[Indice()]->setFocus();
    try {
        // Read at each showing, so that series changes missed while the dialog was hidden are
        // picked up.
        LlenarSeries(ComboSerie, TipoReimpresion(Indice()).Serie);
    } catch (...) {
        MostrarFallo();
    }
    MostrarFormato();
    Validar();
}

void TVReimprimir::Imprimir()
{
    if (ejecutando_)
        return;
    BtnAceptar->setEnabled(false);
    // The kind, and further down the copies and stamp, are kept in members because the controls
    // stay usable during the run. Siguiente uses these values, so a later click cannot switch
    // printer halfway.
    indice_ = Indice();
    const TTipoReimpresion &t = TipoReimpresion(indice_);
    const QString serie = AjustarAncho(ComboSerie->currentText(), 3);
    tabla_ = std::make_unique<db::Table>();
    tabla_->open(DirDatos, QString::fromLatin1(t.Tabla) + DigitoActividad + QStringLiteral(".DBF"),
                 QStringLiteral("NUMERO"), db::Table::Access::ReadOnly);
    // The series is padded to three characters to line up with the key. Series "A" from "0000001"
    // to "0000005" gives the range "A  0000001" to "A  0000005".
    tabla_->setRange({serie + Edit1->text()}, {serie + Edit2->text()});
    if (tabla_->eof()) {
        // The table is released before the message, so the file is not held open while the user
        // reads it.
        tabla_.reset();
        MostrarError(QStringLiteral("No hay documentos entre esos números."));
        Terminar(true);
        return;
    }
    copias_ = EditNum1->value();
    sello_ = Sello();
    ejecutando_ = true;
    // Forgets the answer given in an earlier run, so the question about sending can be asked anew
    // for this range.
    ReiniciarRespuestaLote();
    QTimer::singleShot(0, this, [this] { Siguiente(); });
}

void TVReimprimir::Siguiente()
{
    // A cancel between two turns leaves one queued call behind; it ends here, since reject has
    // cleared both.
    if (!ejecutando_ || !tabla_)
        return;
    if (tabla_->eof()) {
        Terminar(true);
        return;
    }
    try {
        const QString numero = tabla_->fieldByName(QStringLiteral("NUMERO")).asString();
        const db::Field *euro = tabla_->findField(QStringLiteral("EURO"));
        // Only an EURO field that exists, has a value and is false means pesetas. A table without
        // the field, or a null in it, counts as euros.
        const TMoneda moneda = euro && !euro->isNull() && !euro->asBoolean() ? moPesetas : moEuros;
        ImprimirDocumento(TipoReimpresion(indice_).Impresor, numero, moneda, copias_, sello_);
        tabla_->next();
    } catch (...) {
        // One document that fails stops the run; the dialog stays for another try.
        Terminar(false);
        MostrarFallo();
        return;
    }
    // Queued after next(), so the following turn starts on a new record. After the last one it
    // finds eof and closes the dialog.
    QTimer::singleShot(0, this, [this] { Siguiente(); });
}

void TVReimprimir::Terminar(bool cerrar)
{
    // Cleared before Validar, which would otherwise leave the button disabled.
    ejecutando_ = false;
    tabla_.reset();
    Validar();
    if (cerrar)
        accept();
}

// Reached by Escape and by closing the window as well as by the cancel button. During a run it
// stops the chain instead of closing, so a second call is needed to leave.
void TVReimprimir::reject()
{
    if (ejecutando_) {
        // The document in course is done; the run stops there and the dialog stays.
        ejecutando_ = false;
        tabla_.reset();
        Validar();
        return;
    }
    TVDialogo1::reject();
}

// ---- Registration ----

namespace {

// The document kind of a browse window number (6..9) and its printer.
TFicheros *Fichero(QWidget *ventana) { return qobject_cast<TFicheros *>(ventana); }

// Prints the current record of a browse, one copy with the given stamp. Windows 6 to 9 map to
// printers 0 to 3, so 9 is counter sales; other numbers, other window types and empty tables are
// ignored.
void ImprimirActual(QWidget *ventana, int numero, int sello)
{
    TFicheros *f = Fichero(ventana);
    if (!f || f->TablaVacia() || numero < 6 || numero > 9)
        return;
    const QString documento = f->Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    const db::Field *euro = f->Tabla.findField(QStringLiteral("EURO"));
    const TMoneda moneda = euro && !euro->isNull() && !euro->asBoolean() ? moPesetas : moEuros;
    ImprimirDocumento(numero - 6, documento, moneda, 1, sello);
}

// Covers just the three kinds with a TImpresorFAP. Callers must expect null.
TVDocumentos *VentanaDeTipo(int tipo)
{
    switch (tipo) {
    case 0:
        return VentanaIngresos();
    case 1:
        return VentanaAlbaranes();
    case 2:
        return VentanaPresupuestos();
    default:
        return nullptr;
    }
}

} // namespace

void RegistrarReimpresion()
{
    RegistrarDialogo(QStringLiteral("Reimprimir1"), [](QWidget *propietario) -> QDialog * {
        return new TVReimprimir(propietario);
    });
    EnlacesPrincipal().ImprimirConSello = [](QWidget *ventana, int numero, int sello) {
        try {
            ImprimirActual(ventana, numero, sello);
        } catch (...) {
            MostrarFallo();
        }
    };
    // Works on a copy of the current services and replaces only the members below, so those set
    // elsewhere survive. Nothing takes effect until FijarServiciosDocumentos at the end.
    TServiciosDocumentos s = ServiciosDocumentos();
    s.ImprimirDuplicado = [](int tipo, const QString &numero, bool euros) {
        if (tipo < 0 || tipo > 2)
            return;
        try {
            // Stamp 2 is the duplicate, the same value Sello() gives for the last button.
            ImprimirDocumento(tipo, numero, euros ? moEuros : moPesetas, 1, 2);
        } catch (...) {
            MostrarFallo();
        }
    };
    s.GuardarPDF = [](int tipo, const QString &numero) {
        if (TImpresorFAP *p = tipo >= 0 && tipo <= 2 ? ImpresoresFAP(tipo) : nullptr)
            try {
                p->ExportarPDF(numero);
            } catch (...) {
                MostrarFallo();
            }
    };
    // A failure here counts as not paginated and shows no message, unlike the neighbouring
    // services.
    s.FormatoPaginado = [](int tipo) {
        TImpresorFAP *p = tipo >= 0 && tipo <= 2 ? ImpresoresFAP(tipo) : nullptr;
        try {
            return p && p->FormatoPaginado(1);
        } catch (...) {
            return false;
        }
    };
    s.Configurar = [](int tipo) {
        if (TImpresorFAP *p = tipo >= 0 && tipo <= 2 ? ImpresoresFAP(tipo) : nullptr)
            try {
                p->ConfigurarFormato();
            } catch (...) {
                MostrarFallo();
            }
    };
    // The menu is the one held by the window's EdFAP, not a new one, so the caller must not delete
    // it. It is null when there is no such window or it has no EdFAP.
    s.MenuImpresora = [](int tipo) -> QMenu * {
        TVDocumentos *v = VentanaDeTipo(tipo);
        return v && v->EdFAP ? v->EdFAP->PopupMenu1 : nullptr;
    };
    s.NombreFormato = [](int tipo) {
        return tipo >= 0 && tipo <= 2 ? NombreFormatoDe(tipo) : QString();
    };
    FijarServiciosDocumentos(s);
}
