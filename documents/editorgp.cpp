/*
 * Runs the purchase editor window for expenses (TipoDoc 0) and orders (TipoDoc 1): a header record
 * in Tabla, a grid of lines and an instalment schedule in plazos_. Editar has Preparar put the
 * header in place before the window shows; showEvent then runs FormShow, which loads lines and
 * instalments. Changes that affect the amounts go through Calcula to the labels and through
 * NuevoTotal to the schedule. Almacenar checks the input and stores header, lines and instalments
 * together. Many handlers stand aside while Bloqueado() holds, so code that fills several fields
 * takes a Suspension first and recalculates at the end.
 */
#include "documents/editorgp.h"

#include "documents/controleseditor.h"
#include "documents/guardardoc.h"
#include "documents/rejillalineas.h"

#include "core/ayudateclado.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"

#include "output/vistapagina.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using controleseditor::Cifra;
using controleseditor::Enlazar;
using controleseditor::Etiqueta;

// The tax id edit: typed letters are upper-cased; only letters A..Z, digits, "-", "." and "/" and
// the editing keys (Backspace, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z) type; any other character is
// dropped without a sound. Keys that type nothing pass.
class FiltroCIF : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key, returning false hands it on to the edit.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() != QEvent::KeyPress)
            return false;
        auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        if (texto.isEmpty() || (tecla->modifiers() & Qt::ControlModifier))
            return false;
        const QChar c = texto.front().toUpper();
        // Backspace (8), Enter (13) and Delete (127) arrive with a control character as their
        // text, so a non-empty text alone does not mean a printable key.
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
        const bool admitida = (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                              c == u'.' || c == u'/';
        if (!admitida)
            return true;
        // Typing "b" gives c = "B", which differs from the typed text, so a second key event
        // carrying "B" is sent and the first one is swallowed. The second event passes through
        // this same filter; there c equals the text, the branch is skipped and the edit inserts
        // the letter. That equality is what ends the recursion.
        if (c != texto.front()) {
            if (auto *edit = qobject_cast<QLineEdit *>(objeto)) {
                // The upper-case letter goes in through the edit's own key handling.
                QKeyEvent mayuscula(QEvent::KeyPress, tecla->key(), tecla->modifiers(), QString(c));
                QCoreApplication::sendEvent(edit, &mayuscula);
                return true;
            }
        }
        return false;
    }
};

// Indexed by TipoDoc, so the order has to stay expenses, then orders.
const char *const kTitulos[] = {"Edición de Gastos", "Edición de Pedidos"};

} // namespace

// tipoDoc must be 0 or 1: the table choice would take any other value as an order, but kTitulos
// has just two entries and is indexed with it unchecked.
TVEditorGP::TVEditorGP(QWidget *propietario, int tipoDoc)
        : TVEditorFAPM(propietario, TablaCabecera(tipoDoc == 0 ? tdGastos : tdPedidos),
                       QStringLiteral("NUMERO")),
          TipoDoc(tipoDoc), plazos_(tipoDoc == 0 ? tdGastos : tdPedidos, &almacenPlazos_)
{
    Construir();
}

TVEditorGP::~TVEditorGP()
{
    // The grid helper works on GridPlazos and plazos_, so it goes while both still exist.
    rejillaPlazos_.reset();
    // Fuente is a child object and is deleted by the QObject base, after this body has ended; it
    // lets go of Tabla here so that it does not hold the table through the rest of the
    // destruction.
    Fuente->setTable(nullptr);
}

// Builds the widgets and connects their handlers. Two kinds of control live side by side: those
// made with Enlazar are bound to a header field through Fuente, while EditNUMERO, EditRE,
// EditRETIENE, EditFORMAPAGO, the two lists and the two paid boxes are plain widgets that the code
// has to fill and read itself. A new plain control therefore needs a place in FormShow and
// CargarDocumento as well.
void TVEditorGP::Construir()
{
    setWindowTitle(QString::fromUtf8(kTitulos[TipoDoc]));
    Panel1->setFixedSize(900, 560);
    FijarTamanoDiseno(QSize(900, 580));
    BtnAceptar->setGeometry(812, 400, 81, 26);
    // Same place as BtnAceptar: the two are alternatives. Other methods take a visible BtnBorrar
    // as the sign that the window was opened to delete the document.
    BtnBorrar->setGeometry(812, 400, 81, 26);
    BtnAyuda->setGeometry(812, 464, 81, 26);
    BtnCancelar->setGeometry(812, 496, 81, 26);
    BtnImprimir->setGeometry(812, 336, 81, 26);
    BtnConfigurar->setGeometry(812, 368, 81, 26);
    // Expenses print nothing; the order editor gives the two buttons their work.
    BtnImprimir->setVisible(TipoDoc == 1);
    BtnConfigurar->setVisible(TipoDoc == 1);
    BtnConfigurar->setEnabled(false);

    Fuente = new db::DataSource(&Tabla, this);
    // Typing does not start an edit by itself; Preparar, Sincronizar and EditNUMEROExit put the
    // record into edit state explicitly.
    Fuente->setAutoEdit(false);
    // Puts a bound edit 18 pixels below its title and makes it the title's buddy, so that the "&"
    // letter in the title moves the focus to the edit.
    auto campo = [this](QWidget *padre, const char *titulo, const char *nombre, int x, int y, int w,
                        int anchoTitulo = 90) {
        QLabel *t = Etiqueta(QString::fromUtf8(titulo), padre, x, y, anchoTitulo);
        auto *e = Enlazar(new db::DBEdit(padre), Fuente, nombre);
        e->setGeometry(x, y + 18, w, 22);
        t->setBuddy(e);
        return e;
    };

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 4, 804, 552);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Datos Generales"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Datos Comerciales"));

    // ---- Datos Generales ----
    QWidget *p = TabSheet1;
    QLabel *tituloNumero = Etiqueta(QStringLiteral("&Número"), p, 8, 8, 60);
    EditNUMERO = new QLineEdit(p);
    EditNUMERO->setObjectName(QStringLiteral("EditNUMERO"));
    EditNUMERO->setGeometry(8, 26, 80, 22);
    EditNUMERO->setMaxLength(7);
    tituloNumero->setBuddy(EditNUMERO);
    // textEdited comes from the user's typing and not from setText, so the correction below does
    // not call this handler again.
    connect(EditNUMERO, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t == t.toUpper())
            return;
        // setText sends the cursor to the end; without restoring it, a letter typed in the middle
        // of the number would throw the user out of place.
        const int posicion = EditNUMERO->cursorPosition();
        EditNUMERO->setText(t.toUpper());
        EditNUMERO->setCursorPosition(posicion);
    });
    // An exception must not travel from a slot into Qt's event loop, so it is caught and shown
    // here; the other handlers that can throw do the same.
    connect(EditNUMERO, &QLineEdit::editingFinished, this, [this] {
        try {
            EditNUMEROExit();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditFECHA = campo(p, "&Fecha", "FECHA", 96, 8, 76, 60);
    (new TRFecha(p))->setCampoEdit(EditFECHA);
    EditNOMBREF = campo(p, "&Proveedor", "NOMBREF", 194, 8, 280, 80);
    RBase1 = new TRBase(p);
    RBase1->setObjectName(QStringLiteral("RBase1"));
    RBase1->setArchivo(arProveedores);
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setGeometry(477, 26, 22, 22);
    RBase1->setCampoEdit(EditNOMBREF);
    EditCIF = campo(p, "C&IF/NIF", "CIF", 506, 8, 130);
    // The filter has the edit as its parent and is deleted with it.
    EditCIF->installEventFilter(new FiltroCIF(EditCIF));
    EditDESCUENTO = campo(p, "Desc&uento", "DESCUENTO", 644, 8, 60);

    EditRE = new QCheckBox(QStringLiteral("Acogido al RE"), p);
    EditRE->setObjectName(QStringLiteral("EditRE"));
    EditRE->setGeometry(8, 54, 150, 18);
    EditRETIENE = new QCheckBox(QStringLiteral("&Retiene"), p);
    EditRETIENE->setObjectName(QStringLiteral("EditRETIENE"));
    EditRETIENE->setGeometry(166, 54, 80, 18);
    EditRETENCION = Enlazar(new db::DBEdit(p), Fuente, "RETENCION");
    EditRETENCION->setGeometry(248, 52, 60, 22);
    // These two marks are not header fields: RecuperaMarcas works them out from the stored
    // amounts. The clicked signal is not sent by setChecked, so loading a document does not
    // recalculate through here.
    for (QCheckBox *c : {EditRE, EditRETIENE})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!Bloqueado())
                Calcula();
        });
    CheckEXENTO =
        Enlazar(new db::DBCheckBox(QStringLiteral("E&xento de IVA"), p), Fuente, "EXENTO");
    CheckEXENTO->setGeometry(316, 54, 150, 18);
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
    CheckIVAINCL->setGeometry(474, 54, 150, 18);
    connect(CheckIVAINCL, &QCheckBox::clicked, this, [this] {
        if (Bloqueado())
            return;
        try {
            RecalcularPrecios();
        } catch (...) {
            MostrarFallo();
        }
    });
    EditPAGADO1 = new QCheckBox(QStringLiteral("P&agado"), p);
    EditPAGADO1->setObjectName(QStringLiteral("EditPAGADO1"));
    EditPAGADO1->setGeometry(632, 54, 100, 18);

    QLabel *tituloEpigrafe = Etiqueta(QStringLiteral("Epí&grafe"), p, 8, 78, 80);
    EditEPIGRAFE = new QComboBox(p);
    EditEPIGRAFE->setObjectName(QStringLiteral("EditEPIGRAFE"));
    EditEPIGRAFE->setGeometry(8, 96, 300, 22);
    tituloEpigrafe->setBuddy(EditEPIGRAFE);
    QLabel *tituloDeducible = Etiqueta(QStringLiteral("&Deducible"), p, 316, 78, 80);
    EditDEDUCIBLE = new QComboBox(p);
    EditDEDUCIBLE->setObjectName(QStringLiteral("EditDEDUCIBLE"));
    EditDEDUCIBLE->setGeometry(316, 96, 150, 22);
    tituloDeducible->setBuddy(EditDEDUCIBLE);
    const std::pair<QComboBox *, const char *> listas[] = {{EditEPIGRAFE, "EPIGRAFE"},
                                                           {EditDEDUCIBLE, "DEDUCIBLE"}};
    // The position in the list is the value stored in the field. Clearing a list sends index -1,
    // which must not reach the record, and nothing is written unless the record is being edited or
    // inserted. The name is captured through an initializer because C++17 does not let a lambda
    // capture a structured binding directly.
    for (const auto &[lista, nombre] : listas)
        connect(lista, &QComboBox::currentIndexChanged, this, [this, campo = nombre](int i) {
            if (Bloqueado() || i < 0)
                return;
            const auto estado = Tabla.state();
            if (estado == db::Table::State::Edit || estado == db::Table::State::Insert)
                Tabla.fieldByName(QString::fromLatin1(campo)).setAsFloat(i);
        });

    GrupoContenido = new QGroupBox(QStringLiteral("C&ontenido"), p);
    GrupoContenido->setObjectName(QStringLiteral("GrupoContenido"));
    GrupoContenido->setGeometry(8, 124, 786, 300);
    // The grid already exists and only changes parent. Qt hides a widget when its parent is set,
    // which is why show() is needed below.
    GridCont->setParent(GrupoContenido);
    GridCont->setGeometry(8, 20, 770, 250);
    GridCont->show();

    // The totals: three VAT groups of five figures, the withheld amount and the total.
    const int xs[] = {8, 140, 210, 330, 400};
    const char *titulos[] = {"Base Imponible", "% IVA", "IVA", "% RE", "RE"};
    const char *nombres[] = {"LabelBI", "LabelPI", "LabelIVA", "LabelPR", "LabelRE"};
    const int ws[] = {126, 64, 114, 64, 114};
    // Each entry points at one array of three labels, so the loop fills five columns by three
    // rows, at heights 450, 472 and 494. The object names are built here too: LabelBI1 to LabelBI3
    // for the figures and TituloLabelBI for the heading. FormShow looks up four of the headings by
    // those names.
    std::array<QLabel *, 3> *columnas[] = {&LabelBI, &LabelPI, &LabelIVA, &LabelPR, &LabelRE};
    for (int c = 0; c < 5; ++c) {
        auto *t = Etiqueta(QString::fromLatin1(titulos[c]), p, xs[c], 430, ws[c]);
        t->setObjectName(QStringLiteral("Titulo") + QString::fromLatin1(nombres[c]));
        for (int g = 0; g < 3; ++g)
            (*columnas[c])[g] = Cifra(p, QString::fromLatin1(nombres[c]) + QString::number(g + 1),
                                      xs[c], 450 + 22 * g, ws[c]);
    }
    LabelRetStr = Etiqueta(QStringLiteral("Retenido"), p, 530, 430, 120);
    LabelRetStr->setObjectName(QStringLiteral("LabelRetStr"));
    LabelRet = Cifra(p, QStringLiteral("LabelRet"), 530, 450, 120);
    Etiqueta(QStringLiteral("TOTAL"), p, 660, 430, 120);
    LabelTotal = Cifra(p, QStringLiteral("LabelTotal"), 660, 450, 134);

    // ---- Datos Comerciales ----
    p = TabSheet2;
    auto *forma = new QGroupBox(QStringLiteral("Forma de pago"), p);
    forma->setGeometry(8, 8, 500, 70);
    QLabel *tituloForma = Etiqueta(QStringLiteral("A&plazamiento"), forma, 8, 20);
    EditFORMAPAGO = new QComboBox(forma);
    EditFORMAPAGO->setObjectName(QStringLiteral("EditFORMAPAGO"));
    EditFORMAPAGO->setEditable(true);
    EditFORMAPAGO->setGeometry(8, 38, 200, 22);
    EditFORMAPAGO->lineEdit()->setMaxLength(20);
    tituloForma->setBuddy(EditFORMAPAGO);
    // Copies the payment terms from the plain list to the header field. Setting the field leads to
    // CalcPlazos, so the text is compared first: leaving the box without altering it must not
    // rebuild the schedule.
    auto escribirForma = [this] {
        if (Bloqueado() || !Tabla.isOpen())
            return;
        const auto estado = Tabla.state();
        if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
            return;
        db::Field &f = Tabla.fieldByName(QStringLiteral("FORMAPAGO"));
        if (f.asString() != EditFORMAPAGO->currentText())
            f.setAsString(EditFORMAPAGO->currentText());
    };
    // Both signals are needed: editingFinished covers text typed by hand, activated covers an
    // entry picked from the list.
    connect(EditFORMAPAGO->lineEdit(), &QLineEdit::editingFinished, this, escribirForma);
    connect(EditFORMAPAGO, &QComboBox::activated, this, escribirForma);
    EditDIASPAGO = campo(forma, "Día&s de pago", "DIASPAGO", 220, 20, 100);
    EditFECHAOPERA = campo(p, "&Fecha operación", "FECHAOPERA", 520, 8, 100, 120);
    (new TRFecha(p))->setCampoEdit(EditFECHAOPERA);
    auto *grupoPlazos = new QGroupBox(QStringLiteral("P&lazos"), p);
    grupoPlazos->setGeometry(8, 90, 786, 420);
    GridPlazos = new THintStringGrid(grupoPlazos);
    GridPlazos->setObjectName(QStringLiteral("GridPlazos"));
    GridPlazos->setGeometry(8, 20, 560, 390);
    TitulosPlazos(*GridPlazos);
    AnchosPlazos(*GridPlazos, 560);
    InstalarImagenesPlazos(*GridPlazos);
    Etiqueta(QStringLiteral("Total adeudado:"), grupoPlazos, 580, 20, 120);
    LabelAdeudado = Cifra(grupoPlazos, QStringLiteral("LabelAdeudado"), 580, 40, 190);
    EditPAGADO2 = new QCheckBox(QStringLiteral("Pagad&o"), grupoPlazos);
    EditPAGADO2->setObjectName(QStringLiteral("EditPAGADO2"));
    EditPAGADO2->setGeometry(580, 70, 120, 18);
    BitBtn6 = new QPushButton(QStringLiteral("&Recalcular plazos"), grupoPlazos);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setGeometry(580, 96, 190, 26);
    rejillaPlazos_ = std::make_unique<TRejillaPlazos>(GridPlazos, &plazos_);
    // Called when the schedule grid reports a change: the screen is refreshed from plazos_, and
    // the keyboard help too if the grid has the focus.
    rejillaPlazos_->cambiado = [this] {
        MostrarPlazos();
        if (DM1 && GridPlazos->hasFocus())
            DM1->MostrarAyudaTeclado();
    };
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        try {
            CalcPlazos();
        } catch (...) {
            MostrarFallo();
        }
    });
    // Each tab has its own paid box for the one paid state of the document. The box clicked is
    // handed over because it is the one that holds the new value.
    for (QCheckBox *c : {EditPAGADO1, EditPAGADO2})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            if (Bloqueado())
                return;
            try {
                PagadoClick(c);
            } catch (...) {
                MostrarFallo();
            }
        });

    // ---- Field handlers ----
    Tabla.setFieldOnSetText(QStringLiteral("FECHA"), [this](db::Field &f, const QString &t) {
        // The old date has to be read before the assignment overwrites it, since
        // FechaOperacionTrasFecha decides the operation date from the old date, the new date and
        // the current operation date.
        const QDate anterior = f.asDate();
        f.setAsDate(TextoAFecha(NormalizarFecha(t, true)));
        db::Field &opera = Tabla.fieldByName(QStringLiteral("FECHAOPERA"));
        // An invalid result empties the operation date, and an unchanged one is not written again.
        const QDate o = FechaOperacionTrasFecha(anterior, f.asDate(), opera.asDate());
        if (!o.isValid())
            opera.clear();
        else if (o != opera.asDate())
            opera.setAsDate(o);
    });
    Tabla.setFieldOnSetText(QStringLiteral("FECHAOPERA"), [](db::Field &f, const QString &t) {
        f.setAsDate(TextoAFecha(NormalizarFecha(t, true)));
    });
    // ProveedorEncontrado writes NOMBREF itself; buscandoProveedor_ keeps that write from starting
    // another search.
    Tabla.setFieldOnChange(QStringLiteral("NOMBREF"), [this](db::Field &f) {
        if (!Bloqueado() && !buscandoProveedor_)
            BuscarProveedor(f.asString().trimmed());
    });
    Tabla.setFieldOnSetText(QStringLiteral("CIF"), [this](db::Field &f, const QString &t) {
        // The number is completed only while the record is being typed; in Browse state the text
        // is taken as it comes.
        f.setAsString(Tabla.state() == db::Table::State::Browse ? t : CompletarNIF(t));
    });
    for (const char *c : {"DESCUENTO", "RETENCION"})
        Tabla.setFieldOnChange(QString::fromLatin1(c), [this](db::Field &) {
            if (!Bloqueado())
                Calcula();
        });
    // The date, the payment terms and the payment days feed the schedule, so a change to one of
    // them rebuilds it. Code that sets several under a Suspension has to call CalcPlazos itself,
    // as ProveedorEncontrado does.
    for (const char *c : {"FECHA", "FORMAPAGO", "DIASPAGO"})
        Tabla.setFieldOnChange(QString::fromLatin1(c), [this](db::Field &) {
            if (!Bloqueado())
                CalcPlazos();
        });
    // There is no Bloqueado() test here on purpose of use: the lists must follow their fields also
    // when code writes them. MostrarListas blocks the lists' signals, so the value does not come
    // back to the field.
    for (const char *c : {"EPIGRAFE", "DEDUCIBLE"})
        Tabla.setFieldOnChange(QString::fromLatin1(c), [this](db::Field &) { MostrarListas(); });
    // The header's post checks the number under the network lock; a renumbering is announced
    // only after the whole document is committed.
    Tabla.setBeforePost([this](db::Table &) {
        TablaBeforePost();
        // The comparison is against NumeroInicial, so that member has to be set again whenever the
        // editor takes up another record or stores the current one.
        ComprobarNumeroCambiado(Tabla, NumeroInicial);
    });
    // The table's own notice after its post would come while the group is open and the lock
    // held, and before a rollback could take the number back: Almacenado gives it instead.
    Tabla.setAfterPost([](db::Table &) {});

    connect(BarraDeEstado1, &TBarraDeEstado::cambiaMoneda, this, [this] {
        // The bar's currency is also set while a document is being loaded. That says which
        // currency the figures are already in, so nothing may be converted then.
        if (Bloqueado() || !isVisible())
            return;
        try {
            BarraDeEstado1CambiaMoneda();
        } catch (...) {
            MostrarFallo();
        }
    });
    PageControl1->setCurrentIndex(0);
}

// These check boxes are not created in Construir and are looked up by name. Any of them can be
// null, and SinContenido and MueveStock read a null one as unticked.
void TVEditorGP::BuscarControlesOpcionales()
{
    EditSINCON = findChild<QCheckBox *>(QStringLiteral("EditSINCON"));
    EditFRADO = findChild<QCheckBox *>(QStringLiteral("EditFRADO"));
    EditRECIB = findChild<QCheckBox *>(QStringLiteral("EditRECIB"));
}

QString TVEditorGP::Serie() const { return AjustarAncho(SerieActual[TipoDocumento()], 3); }

bool TVEditorGP::SinContenido() const { return EditSINCON && EditSINCON->isChecked(); }

// Tells whether storing the lines moves stock. An expense does. An order does when EditRECIB is
// ticked and EditFRADO is not: with both ticked, or with neither, the result is false.
bool TVEditorGP::MueveStock() const
{
    if (TipoDoc == 0)
        return true;
    return EditRECIB && EditRECIB->isChecked() && !(EditFRADO && EditFRADO->isChecked());
}

// Starts from the base policy and overrides what differs for purchases, so the Tarifa chosen by
// the base is discarded.
TPoliticaVenta TVEditorGP::Politica() const
{
    TPoliticaVenta p = TVEditorFAPM::Politica();
    p.Tarifa = 0;
    p.Compra = true;
    p.Pedido = TipoDoc == 1;
    return p;
}

// ---- Events ----

void TVEditorGP::DesactivaEventos()
{
    // A counter and not a flag, so that nested suspensions work: after two calls here, one call to
    // ActivaEventos still leaves the count at 1.
    ++suspendidos_;
    TVEditorFAPM::DesactivaEventos();
}

void TVEditorGP::ActivaEventos()
{
    // An unmatched call leaves the count at zero; a negative count would cancel out the next
    // suspension.
    if (suspendidos_ > 0)
        --suspendidos_;
    TVEditorFAPM::ActivaEventos();
}

// ---- Opening ----

void TVEditorGP::CopiarFiltroSerie()
{
    // With a browser window behind the editor, both must walk the same set of records, so its
    // filter is copied. Without one, the current series is the filter.
    if (Fichero)
        CopiarFiltro(Fichero->TablaFichero(), Tabla);
    else
        FiltrarSerie(Tabla, Serie());
}

// Puts the header record in place before the window shows. Mode 0 edits an existing record, mode 1
// appends a new one, and mode 2 takes a pasted document whose record is already in Tabla, so it
// neither moves nor changes the state of the table.
void TVEditorGP::Preparar(int modo)
{
    BuscarControlesOpcionales();
    // The assignments below fire the field handlers, which would calculate totals and instalments
    // from a half-filled header.
    const Suspension suspension(this);
    double adeudado = 0;
    if (modo == 1) {
        if (Tabla.state() != db::Table::State::Browse)
            Tabla.cancel();
        CopiarFiltroSerie();
        // The number is requested after the series filter is in place and before append moves
        // Tabla to a blank record.
        const QString numero = SiguienteCodigo(Tabla, true);
        Tabla.append();
        BarraDeEstado1->setEuros(true);
        auto f = [this](const char *nombre) -> db::Field & {
            return Tabla.fieldByName(QString::fromLatin1(nombre));
        };
        f("NUMERO").setAsString(numero);
        f("FECHA").setAsDate(Hoy());
        f("FECHAOPERA").setAsDate(Hoy());
        f("IVAINCL").setAsBoolean(OpcionesDM.IvaIncluidoGD);
        f("EXENTO").setAsBoolean(false);
        EditRE->setChecked(EmpresaEnRE);
        f("EPIGRAFE").setAsFloat(0);
        f("DEDUCIBLE").setAsFloat(0);
        // Purchases start without withholding: the company's own is for its sales.
        f("RETENCION").setAsFloat(0);
        if (TipoDoc == 1) {
            f("FACTURADO").setAsBoolean(false);
            f("RECIBIDO").setAsBoolean(false);
        } else {
            f("SINCONT").setAsBoolean(false);
        }
        // No total exists yet, so 1 only marks that something is owed: it makes pagado false
        // below.
        adeudado = OpcionesDM.PagoPendientePorOmision[TipoDocumento()] ? 1 : 0;
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
    } else {
        if (modo == 0) {
            if (Fichero) {
                CopiarFiltroSerie();
                TVEditorFAPM::Sincronizar(Fichero->TablaFichero());
            }
            EditarConEspera(Tabla);
        }
        BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
        adeudado = Tabla.fieldByName(QStringLiteral("PENDIENTE")).asFloat();
        db::Field &retencion = Tabla.fieldByName(QStringLiteral("RETENCION"));
        const double retenido = Tabla.fieldByName(QStringLiteral("RETENIDO")).asFloat();
        // Documents stored without contents keep only the withheld amount.
        if (retencion.asFloat() == 0 && retenido != 0) {
            double bases = 0;
            for (const char *b : {"BASE1", "BASE2", "BASE3"})
                bases += Tabla.fieldByName(QString::fromLatin1(b)).asFloat();
            retencion.setAsFloat(RetencionDeRetenido(retenido, bases));
        }
    }
    const bool pagado = adeudado == 0;
    EditPAGADO1->setChecked(pagado);
    EditPAGADO2->setChecked(pagado);
    // The third argument enables the schedule. It is false in one case: the document is paid and
    // BorrarPlazos is set. A paid document with BorrarPlazos off keeps its schedule enabled, and
    // so does one that is still owed.
    plazos_.Iniciar(pagado, adeudado, !pagado || !BorrarPlazos);
    plazos_.Filas().clear();
    if (EditCopias)
        EditCopias->setValue(CopiasFormato());
    // Padded to 10 characters, the width EditNUMEROExit uses as well, so that numbers compare
    // equal whatever their trailing blanks.
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    Pegado = modo == 2;
    MostrarPlazos();
}

bool TVEditorGP::Editar(bool nuevo, bool modal)
{
    // A pasted document wins over nuevo. The record must be ready before the base opens the
    // window, because showEvent leads to FormShow, which reads the header.
    Preparar(Pegado ? 2 : nuevo ? 1 : 0);
    return TVEditorFAPM::Editar(nuevo, modal);
}

void TVEditorGP::showEvent(QShowEvent *event)
{
    TVEditorFAPM::showEvent(event);
    // The description column takes whatever width the other columns leave.
    int otras = 0;
    for (int c = 0; c < GridCont->ColCount(); ++c)
        if (c != 2)
            otras += GridCont->ColWidths(c);
    // With a grid 770 wide and 400 taken by the other columns, the description gets 770 - 400 - 24
    // = 346. With 600 taken the result would be 146, so the minimum of 200 applies.
    GridCont->setColWidths(2, qMax(200, GridCont->width() - otras - 24));
    try {
        MostrarFormato();
        FormShow();
    } catch (...) {
        MostrarFallo();
    }
}

// Copies the two header fields to their lists. A null, negative or too large value shows the first
// entry: 12 in a list of ten selects position 0. Signals are blocked so that showing a value does
// not write it back to the record.
void TVEditorGP::MostrarListas()
{
    const bool bloqueados = EditEPIGRAFE->signalsBlocked();
    for (const auto &[lista, nombre] :
         {std::pair{EditEPIGRAFE, "EPIGRAFE"}, std::pair{EditDEDUCIBLE, "DEDUCIBLE"}}) {
        lista->blockSignals(true);
        const db::Field &f = Tabla.fieldByName(QString::fromLatin1(nombre));
        // While the lists are still empty, as they are before the first FormShow, selecting
        // position 0 has no effect.
        const int i = f.isNull() ? 0 : int(f.asFloat());
        lista->setCurrentIndex(i >= 0 && i < lista->count() ? i : 0);
        lista->blockSignals(bloqueados);
    }
}

// Brings the window in line with the record that Preparar left. The order counts: captions and
// lists first, then marks and lines, then the totals that depend on them, and the stored
// instalments last.
void TVEditorGP::FormShow()
{
    BuscarControlesOpcionales();
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    EditRE->setText(QStringLiteral("Acogido al ") + NombreRE);
    CheckEXENTO->setText(QStringLiteral("E&xento de ") + NombreIVA);
    CheckIVAINCL->setText(PonerAcelerador(NombreIVA, u'V') + QStringLiteral(" incluido"));
    // The names of the taxes are run-time settings, so the headings built in Construir get their
    // final text here. They are found by object name, and a name that matches no label is skipped.
    const std::pair<const char *, QString> titulos[] = {
        {"TituloLabelPI", QStringLiteral("% ") + NombreIVA},
        {"TituloLabelIVA", NombreIVA},
        {"TituloLabelPR", QStringLiteral("% ") + NombreRE},
        {"TituloLabelRE", NombreRE}};
    for (const auto &[nombre, texto] : titulos)
        if (auto *t = findChild<QLabel *>(QString::fromLatin1(nombre)))
            t->setText(texto);
    GridCont->setCells(ColIVA, 0, NombreIVA);
    // Filling the lists sends currentIndexChanged, whose handler writes the position to the
    // record, so events are suspended before the first clear().
    const Suspension suspension(this);
    EditFORMAPAGO->clear();
    EditFORMAPAGO->addItems(ListaFormasPago);
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    EditEPIGRAFE->clear();
    // Ten entries are added even if ListaEpigrafes is shorter, the rest being blank, so that
    // positions 0 to 9 match the values the field can hold.
    for (int i = 0; i < 10; ++i)
        EditEPIGRAFE->addItem(ListaEpigrafes.value(i));
    EditDEDUCIBLE->clear();
    EditDEDUCIBLE->addItems(
        {QStringLiteral("Sí"), QStringLiteral("No"), QStringLiteral("Sólo el ") + NombreIVA});
    MostrarListas();

    const bool borrado = BtnBorrar->isVisibleTo(this);
    // A header without a supplier name is taken as not filled in yet, so there are no stored
    // amounts to read the marks from.
    if (!Tabla.fieldByName(QStringLiteral("NOMBREF")).asString().trimmed().isEmpty())
        RecuperaMarcas();
    else
        EditRETIENE->setChecked(false);
    // Pasted lines are already in the grid, and loading by number would replace them.
    if (!Pegado)
        RecuperaContenido();
    if (ContarFilasDatos(*GridCont) <= 1 && UltimaFilaVacia(Filas())) {
        // A document without lines starts with one new line, never with rows of the last one.
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        LineaNormal(GridCont->FixedRows());
    }
    IrACelda(1, GridCont->FixedRows());
    plazos_.FormularioVisible = true;
    // The surcharges kept in the header must be in the options before the totals are calculated
    // below.
    calculo_.Opciones.RecargosDocumento = RecargosDeCabecera(Tabla);
    plazos_.Iniciar(plazos_.Pagado(), plazos_.Adeudado(), plazos_.Habilitado());
    if (SinContenido())
        CalculaSinCont();
    else
        Calcula();
    // The stored instalments are read after the totals because Calcula passes its total to
    // plazos_.NuevoTotal, which can change the schedule. Read earlier, the stored rows would be
    // exposed to that change. They are not loaded when deleting.
    if (!borrado) {
        plazos_.Numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        plazos_.RecuperaPlazos(true, Pegado);
    }
    MostrarPlazos();
    PageControl1->setCurrentIndex(0);
    if (borrado)
        BtnBorrar->setFocus();
    else if (OpcionesDM.DetenerseEnCampoLibre)
        EditNOMBREF->setFocus();
    else
        EditNUMERO->setFocus();
}

void TVEditorGP::RecuperaContenido()
{
    db::Table lineas;
    TFilasTexto filas;
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    // Lines are found by the letter of the document type plus the number. When there are none, the
    // grid gets a single line with the default values, so it has a row to type in.
    if (CargarLineasDocumento(lineas, filas, Tipo().Letra, numero)) {
        PonerFilas(filas);
        IrACelda(1, GridCont->FixedRows());
    } else {
        GridCont->setRowCount(GridCont->FixedRows() + 1);
        GridCont->VaciarFila(GridCont->FixedRows());
        LineaNormal(GridCont->FixedRows());
    }
}

// Works out the two marks from the stored amounts: a surcharge other than zero ticks EditRE, and a
// withheld amount other than zero ticks EditRETIENE. If the bases are zero the amounts say
// nothing, and the marks stay as they were.
void TVEditorGP::RecuperaMarcas()
{
    double bases = 0;
    // Absolute values keep opposite bases from cancelling out: 100 and -100 add up to 200 here,
    // where a plain sum of 0 would look like a document without amounts.
    for (const char *b : {"BASE1", "BASE2", "BASE3"})
        bases += qAbs(Tabla.fieldByName(QString::fromLatin1(b)).asFloat());
    if (bases != 0) {
        bool re = false;
        for (const char *r : {"RE1", "RE2", "RE3"})
            re = re || Tabla.fieldByName(QString::fromLatin1(r)).asFloat() != 0;
        EditRE->setChecked(re);
        EditRETIENE->setChecked(Tabla.fieldByName(QStringLiteral("RETENIDO")).asFloat() != 0);
    }
    if (!SinContenido())
        Calcula();
}

// Reloads an open window after Tabla has moved to another record, doing the work that Preparar and
// FormShow share when it opens. The caller must first position the record, set the currency in
// BarraDeEstado1, since Calcula works in it, and clear Pegado.
void TVEditorGP::CargarDocumento()
{
    const Suspension suspension(this);
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    const double adeudado = Tabla.fieldByName(QStringLiteral("PENDIENTE")).asFloat();
    plazos_.Iniciar(adeudado == 0, adeudado, adeudado != 0 || !BorrarPlazos);
    RecuperaMarcas();
    RecuperaContenido();
    calculo_.Opciones.RecargosDocumento = RecargosDeCabecera(Tabla);
    if (SinContenido())
        CalculaSinCont();
    else
        Calcula();
    // The number must be set before RecuperaPlazos, and the load comes after the totals for the
    // same reason as in FormShow.
    plazos_.Numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    plazos_.RecuperaPlazos(false, false);
    MostrarPlazos();
    MostrarListas();
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    DibujaEstado();
}

void TVEditorGP::Sincronizar(db::Table &tabla)
{
    const Suspension suspension(this);
    // A move would post a typed header on its own, without its lines and instalments: what is
    // being typed is given up instead.
    const bool editando = Tabla.state() == db::Table::State::Edit;
    if (Tabla.state() != db::Table::State::Browse)
        Tabla.cancel();
    TVEditorFAPM::Sincronizar(tabla);
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    // Only an edit is resumed on the new record. An insertion that was under way is dropped, and
    // the editor stays browsing.
    if (editando)
        EditarConEspera(Tabla);
    Pegado = false;
    CargarDocumento();
}

// ---- Number ----

void TVEditorGP::EditNUMEROExit()
{
    // Outside an edit or insertion, leaving the box changes nothing.
    const auto estado = Tabla.state();
    if (estado != db::Table::State::Edit && estado != db::Table::State::Insert)
        return;
    const QString numero = NumeroDocumento(Serie(), EditNUMERO->text().trimmed());
    db::Field &campo = Tabla.fieldByName(QStringLiteral("NUMERO"));
    // Both sides are padded to the same width, so leaving the box without a real change does not
    // count as a renumbering.
    if (AjustarAncho(campo.asString(), 10) == AjustarAncho(numero, 10))
        return;
    campo.setAsString(numero);
    // An emptied box still stores what NumeroDocumento makes of it, but there is no number to
    // search for.
    if (EditNUMERO->text().trimmed().isEmpty())
        return;
    const Suspension suspension(this);
    if (!NumeroOcupado(Tabla, numero)) {
        // A number not yet used renames the document being typed; its lines stay.
        return;
    }
    // Another document of the kind with that number: the editor goes over to it.
    QApplication::beep();
    // The half-typed document is given up rather than posted; the filter is then set again before
    // searching for the other one.
    Tabla.cancel();
    Tabla.setFiltered(false);
    CopiarFiltroSerie();
    if (!Tabla.findKey({AjustarAncho(numero, 10)}))
        return;
    if (Fichero) {
        // The browser behind is refreshed and moved too, so that both show the same document.
        db::Table &t = Fichero->TablaFichero();
        t.refresh();
        t.gotoBookmark(Tabla.bookmark());
    }
    BarraDeEstado1->setEuros(Tabla.fieldByName(QStringLiteral("EURO")).asBoolean());
    // The currency is already set at this point, as CargarDocumento requires.
    EditarConEspera(Tabla);
    Pegado = false;
    CargarDocumento();
}

// ---- Supplier ----

void TVEditorGP::BuscarProveedor(const QString &texto)
{
    if (texto.isEmpty())
        return;
    db::Table p;
    p.open(DirDatos, QStringLiteral("PROVEEDO.DBF"), QStringLiteral("NOMBRE"),
           db::Table::Access::ReadOnly);
    // The text is tried as a name first and then as a code, filled with zeros to six characters so
    // that a short code can be typed. If neither is found, the header keeps what the user wrote.
    bool hallado = p.findKey({texto});
    if (!hallado) {
        p.setIndexName(QStringLiteral("CODIGO"));
        hallado = p.findKey({RellenarCeros(texto, 6)});
    }
    if (hallado)
        ProveedorEncontrado(p);
}

// Copies the supplier's data into the header. The suspension holds back the recalculation that
// individual fields would start, so totals and schedule are worked out at the end, with the data
// complete.
void TVEditorGP::ProveedorEncontrado(const db::Table &p)
{
    auto s = [&p](const char *campo) -> db::Field & {
        return p.fieldByName(QString::fromLatin1(campo));
    };
    const Suspension suspension(this);
    buscandoProveedor_ = true;
    // The supplier's NOMBREF is preferred, and NOMBRE is used when that one is blank.
    const QString nombreF = s("NOMBREF").asString().trimmed();
    Tabla.fieldByName(QStringLiteral("NOMBREF"))
        .setAsString(nombreF.isEmpty() ? s("NOMBRE").asString() : nombreF);
    buscandoProveedor_ = false;
    Tabla.fieldByName(QStringLiteral("CIF")).setAsString(s("CIF").asString());
    // A supplier without a heading files its expenses under the first one.
    Tabla.fieldByName(QStringLiteral("EPIGRAFE"))
        .setAsFloat(s("EPIGRAFE").isNull() ? 0 : qBound(0, int(s("EPIGRAFE").asFloat()), 9));
    Tabla.fieldByName(QStringLiteral("FORMAPAGO")).setAsString(s("FORMAPAGO").asString());
    Tabla.fieldByName(QStringLiteral("DIASPAGO")).setAsString(s("DIASPAGO").asString());
    const double retencion = s("RETENCION").isNull() ? 0 : s("RETENCION").asFloat();
    Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(retencion);
    EditRETIENE->setChecked(retencion != 0);
    // The payment terms box is not bound to its field, so it has to be updated by hand.
    EditFORMAPAGO->setEditText(Tabla.fieldByName(QStringLiteral("FORMAPAGO")).asString());
    MostrarListas();
    const bool exento = s("EXENTO").asBoolean();
    // CambiarExento is called just when the exemption really changes, so choosing a supplier with
    // the same setting leaves the lines alone.
    if (exento != Tabla.fieldByName(QStringLiteral("EXENTO")).asBoolean()) {
        Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(exento);
        CambiarExento(exento);
    }
    if (SinContenido())
        CalculaSinCont();
    else
        Calcula();
    // The handlers of FORMAPAGO and DIASPAGO stood aside during the suspension, so the schedule is
    // rebuilt explicitly.
    CalcPlazos();
    if (isVisible())
        (EditRE->isEnabled() ? static_cast<QWidget *>(EditRE) : EditPAGADO1)->setFocus();
}

// ---- Lines and totals ----

void TVEditorGP::LineaNormal(int row)
{
    // Gives a row the values of a new line: quantity 1, discount 0, and the rate of TiposIVA[3],
    // or 0 if the document is exempt.
    const bool exento = Tabla.isOpen() && Tabla.fieldByName(QStringLiteral("EXENTO")).asBoolean();
    GridCont->setCells(1, row, QString());
    GridCont->setCells(2, row, QString());
    GridCont->setCells(ColCantidad, row, QStringLiteral("1"));
    GridCont->setCells(ColPrecio, row, QString());
    GridCont->setCells(ColDescuento, row, QStringLiteral("0"));
    GridCont->setCells(ColIVA, row,
                       exento ? QStringLiteral("0") : FormatoCantidad(TiposIVA[3].IVA));
    // The same two columns serve sizes and colours or, failing those, batch tracking; if both
    // settings are on, sizes and colours win. With neither, the columns are not touched.
    if (UsarTallasOColores) {
        GridCont->setCells(ColTallaLote, row, UsarTallas ? QStringLiteral("####") : QString());
        GridCont->setCells(ColColorCaducidad, row,
                           UsarColores ? QStringLiteral("#######") : QString());
    } else if (UsarTrazabilidad) {
        GridCont->setCells(ColTallaLote, row, QString());
        GridCont->setCells(ColColorCaducidad, row, QString());
    }
}

// Gathers the options from header and widgets, lets calculo_ work on the lines, and shows the
// result. It does nothing for a document without contents, whose totals come from CalculaSinCont,
// so callers choose between the two.
void TVEditorGP::Calcula()
{
    if (SinContenido())
        return;
    const bool borrado = BtnBorrar->isVisibleTo(this);
    // A disabled grid means there is nothing to recalculate, except when deleting, where the
    // totals still have to be shown.
    if (!GridCont->isEnabled() && !borrado)
        return;
    const Suspension suspension(this);
    TOpcionesTotales &o = calculo_.Opciones;
    o.Moneda = BarraDeEstado1->MonedaActual();
    o.Descuento = Tabla.isOpen() ? Tabla.fieldByName(QStringLiteral("DESCUENTO")).asFloat() : 0;
    o.IVAIncluido = CheckIVAINCL->isChecked();
    o.Recargo = EditRE->isChecked();
    o.Retiene = EditRETIENE->isChecked();
    o.Retencion = Tabla.isOpen() ? Tabla.fieldByName(QStringLiteral("RETENCION")).asFloat() : 0;
    o.RetencionSobreTotal = RetencionSobreTotal;
    o.NombreTipo = Tipo().NombreTipo;
    const TTotalesDocumento &t = calculo_.Calcula(Filas());
    const TEtiquetasTotales e = calculo_.Etiquetas();
    for (int g = 0; g < 3; ++g) {
        LabelBI[g]->setText(e.BI[g]);
        LabelPI[g]->setText(e.PI[g]);
        LabelIVA[g]->setText(e.IVA[g]);
        LabelPR[g]->setText(e.PR[g]);
        LabelRE[g]->setText(e.RE[g]);
    }
    LabelRet->setText(e.Ret);
    // The withheld figure, its heading and the rate edit appear and disappear together.
    LabelRet->setVisible(e.RetVisible);
    LabelRetStr->setVisible(e.RetVisible);
    EditRETENCION->setVisible(e.RetVisible);
    LabelTotal->setText(e.Total);
    // Last step: the schedule has to be adjusted to the total just calculated.
    NuevoTotal(t.Total);
}

void TVEditorGP::NuevoTotal(double total)
{
    // Kept before the early return below, because the currency switch reads it afterwards.
    totalMostrado_ = total;
    // A currency switch rebuilds the schedule once, around the paid instalments converted.
    if (cambiandoMoneda_)
        return;
    // The schedule's inputs are refreshed before it receives the total; the grid is redrawn only
    // if plazos_ reports a change.
    EntradasPlazos();
    if (plazos_.NuevoTotal(total))
        MostrarPlazos();
}

void TVEditorGP::GuardarDatosContables()
{
    if (SinContenido())
        GuardarDatosContablesSinContenido(Tabla, plazos_.Adeudado(),
                                          BarraDeEstado1->MonedaActual());
    else
        calculo_.GuardarDatosContables(Tabla, plazos_.Adeudado());
}

// ---- Instalments ----

void TVEditorGP::EntradasPlazos() { EntradasPlazosDe(plazos_); }

void TVEditorGP::CalcPlazos()
{
    if (!Tabla.isOpen())
        return;
    const Suspension suspension(this);
    EntradasPlazos();
    plazos_.CalcPlazos();
    MostrarPlazos();
}

void TVEditorGP::MostrarPlazos() { MostrarPlazosDe(plazos_, *rejillaPlazos_, LabelAdeudado); }

// Converts the line prices, recalculates, and then hands the schedule the new currency together
// with the new total. In between, NuevoTotal only records the total, because cambiandoMoneda_ is
// set.
void TVEditorGP::BarraDeEstado1CambiaMoneda()
{
    const TMoneda nueva = BarraDeEstado1->MonedaActual();
    DesactivaEventos();
    // Undoes the suspension and the flag on leaving the function, also when an exception is thrown
    // half way; otherwise the handlers would stay off and the schedule would no longer follow the
    // total.
    struct Reanudar {
        TVEditorGP *e;
        ~Reanudar()
        {
            e->cambiandoMoneda_ = false;
            e->ActivaEventos();
        }
    } reanudar{this};
    TFilasTexto filas = Filas();
    // Only the price column is converted; the calculation below gets the amounts from it.
    ConvertirColumnaMoneda(filas, ColPrecio, nueva);
    PonerFilas(filas);
    // The schedule is rebuilt once, around the paid instalments converted to the new currency.
    cambiandoMoneda_ = true;
    if (SinContenido())
        CalculaSinCont();
    else
        Calcula();
    // This total is already in the new currency, so it can be passed along with nueva.
    const double total = totalMostrado_;
    EntradasPlazos();
    plazos_.CambiarMoneda(nueva, total);
    MostrarPlazos();
    GridCont->viewport()->update();
    GridPlazos->viewport()->update();
}

void TVEditorGP::OrdenaPlazos()
{
    plazos_.OrdenaPlazos();
    MostrarPlazos();
}

void TVEditorGP::VaciaPlazo(int row)
{
    // Grid rows count the headings and the schedule's rows do not: with one fixed row, grid row 3
    // is instalment 2.
    plazos_.VaciaPlazo(row - GridPlazos->FixedRows());
    MostrarPlazos();
}

void TVEditorGP::PagadoClick(QCheckBox *marcado)
{
    const bool pagado = marcado->isChecked();
    const Suspension suspension(this);
    plazos_.FormularioVisible = isVisible();
    // The current inputs must be in plazos_ before the paid state changes.
    EntradasPlazos();
    plazos_.CambiarPagado(pagado);
    MostrarPlazos();
}

// ---- Storing ----

bool TVEditorGP::Almacenar()
{
    // A rejection clears ModalResult so that the window stays open with what was typed. The checks
    // all come before anything is written to the files.
    auto rechazar = [this] {
        ModalResult = mrNone;
        return false;
    };
    if (!ComenzarAlmacenar({{EditNUMERO, "Número"},
                            {EditFECHA, "Fecha"},
                            {EditFECHAOPERA, "Fecha operación"},
                            {EditNOMBREF, "Proveedor"},
                            {EditCIF, "CIF"}}))
        return rechazar();
    const bool sinContenido = SinContenido();
    // Read now because posting takes the record out of Insert state, and Almacenado still needs to
    // know whether the document was new.
    const bool insertando = Tabla.state() == db::Table::State::Insert;
    TFilasTexto filas = Filas();
    if (!sinContenido && !ComprobarLineasAlmacenar(filas, true, insertando))
        return rechazar();
    if (!ComprobarFechas())
        return rechazar();
    // With the mark off, the rate must not remain in the header. It is cleared before
    // GuardarDatosContables so that the stored amounts agree with it.
    if (!sinContenido && !EditRETIENE->isChecked())
        Tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(0);
    // The heading and deductibility are stored as their lists show them, never blank.
    for (const char *c : {"EPIGRAFE", "DEDUCIBLE"})
        if (Tabla.fieldByName(QString::fromLatin1(c)).isNull())
            Tabla.fieldByName(QString::fromLatin1(c)).setAsFloat(0);
    GuardarDatosContables();

    // These values are read before the writing starts, and the callback below works from them.
    const bool valeStock = MueveStock();
    const QDate fecha = Tabla.fieldByName(QStringLiteral("FECHA")).asDate();
    const TMoneda moneda = BarraDeEstado1->MonedaActual();
    const bool ivaIncluido = CheckIVAINCL->isChecked();
    // A commit failed past its commit point has stored the document too: both close as stored.
    GrabarDocumento(
        [&](const QString &numero, const QString &anterior) {
            // The callback receives the number being stored and the previous one, so a renamed
            // document takes its lines and instalments along. plazos_.Numero and Moneda must be
            // set before GuardarPlazos.
            db::Table lineas;
            GuardarLineasDocumento(lineas, filas, moneda != moPesetas, fecha, numero, anterior,
                                   Tipo().Letra, valeStock, !sinContenido, ivaIncluido);
            plazos_.Numero = numero;
            plazos_.Moneda = moneda;
            plazos_.GuardarPlazos(anterior);
        },
        [this] {
            EditNUMERO->setText(
                QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
        });
    return Almacenado(insertando);
}

// Follow-up once the document is stored. It returns true even if refreshing the other windows
// fails.
bool TVEditorGP::Almacenado(bool insertando)
{
    // The stored number becomes the reference for the renumbering check at the next post.
    NumeroInicial = AjustarAncho(Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), 10);
    EditNUMERO->setText(QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()));
    if (Tabla.Renumerado())
        MostrarAviso(TEdTable::TextoRenumerado(
            QuitarSerie(Tabla.fieldByName(QStringLiteral("NUMERO")).asString()).trimmed()));
    // The choice made in a new document becomes the starting value of the next one, which Preparar
    // reads.
    if (insertando)
        OpcionesDM.IvaIncluidoGD = Tabla.fieldByName(QStringLiteral("IVAINCL")).asBoolean();
    // The document is stored: a failure of what only shows it elsewhere is shown and the editor
    // closes all the same, so that it is never stored a second time.
    try {
        // A bookmark is taken only when Tabla stands on a record.
        if (Fichero && Tabla.isOpen() && !Tabla.bof() && !Tabla.eof()) {
            db::Table &t = Fichero->TablaFichero();
            t.refresh();
            t.gotoBookmark(Tabla.bookmark());
        }
        // A new document adds records to the header, lines and instalments tables, so the views of
        // all three are reopened.
        if (insertando)
            ReabrirVistas();
    } catch (...) {
        MostrarFallo();
    }
    return true;
}

void TVEditorGP::ReabrirVistas()
{
    ReabrirVistasTabla(Tabla);
    for (const QString &nombre : {TablaLineas(), TablaPlazos()}) {
        db::Table t;
        t.open(DirDatos, nombre, {}, db::Table::Access::ReadOnly);
        ReabrirVistasTabla(t);
    }
}

void TVEditorGP::BtnAceptarClick()
{
    // Taking the focus away makes the edit being typed in emit editingFinished, so that a number
    // or payment terms not yet confirmed reach the record before it is stored.
    BtnAceptar->setFocus();
    if (Almacenar())
        ModalResult = mrOk;
}

void TVEditorGP::BtnBorrarClick()
{
    // The number is read first, while Tabla still stands on the record: it is the key to the lines
    // and instalments.
    const QString numero = Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
    TGrabacionDocumento grabacion(Tabla);
    db::Table lineas, plazos;
    BorrarLineasDocumento(lineas, Tipo().Letra, numero);
    BorrarPlazosDocumento(plazos, Tipo().Letra, numero);
    // The header goes last, after what depends on it. Confirmar is reached only if the three
    // deletions succeed; an exception leaves the group unconfirmed.
    BorrarConEspera(Tabla);
    grabacion.Confirmar();
}

void TVEditorGP::BtnCancelarClick()
{
    // The cell editor is closed before the base cancels, so that no cell is left half edited.
    GridCont->OcultarEditor();
    GridCont->setFocus();
    TVEditorFAPM::BtnCancelarClick();
}

void TVEditorGP::FormClose()
{
    {
        // Closing the cell editors can report changes, and recalculating a window that is closing
        // is pointless. The inner block ends the suspension before the base FormClose runs.
        const Suspension suspension(this);
        GridCont->OcultarEditor();
        GridPlazos->OcultarEditor();
    }
    // The preview's pages live until the next rendering or the closing.
    if (VistaPagina)
        VistaPagina->VaciaWmfs();
    TVEditorFAPM::FormClose();
}

void TVEditorGP::keyPressEvent(QKeyEvent *event)
{
    if (TeclaVista(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier) &&
        PageControl1->isEnabled()) {
        // Ctrl+Tab goes round the tabs: with two of them, 0 leads to 1 and 1 back to 0. If the
        // next tab is disabled or hidden, the first one is chosen.
        int siguiente = (PageControl1->currentIndex() + 1) % PageControl1->count();
        if (!PageControl1->isTabEnabled(siguiente) || !PageControl1->isTabVisible(siguiente))
            siguiente = 0;
        PageControl1->setCurrentIndex(siguiente);
        // The focus moves to the first control of the new tab, unless EditNUMERO is disabled.
        if (EditNUMERO->isEnabled())
            (siguiente == 0 ? static_cast<QWidget *>(EditNUMERO) : EditFORMAPAGO)->setFocus();
        event->accept();
        return;
    }
    TVEditorFAPM::keyPressEvent(event);
}
