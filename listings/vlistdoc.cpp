/*
 * Builds the documents listing dialog, adapts it to the chosen kind of document and turns its
 * controls into a TLDoc. RadioGroup1Click is the hub: it enables the controls that apply to the
 * kind, points the name lookup at customers or suppliers, refills the series and revalidates.
 * Completo and CrearListado read the enabled state of the party buttons as well as their checked
 * state, so a choice left behind in a disabled party button does not count. A document browse
 * reaches the dialog through the Listado service installed at registration, which calls Preparar
 * to preset kind and party.
 */
#include "listings/vlistdoc.h"

#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/rapidos.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "documents/vdocumentos.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"
#include "listings/ldoc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString kItem = QStringLiteral("ListDoc1");

// The position in this table is the button id, and Tipo() converted to TElementoListado is the
// listing's kind, so the order here must follow that enumeration. The constructor's loop bound of
// 6 must match the number of entries.
const char *const kTipos[] = {"I&ngresos",     "&Gastos",  "&Albaranes",
                              "P&resupuestos", "P&edidos", "Ventas en &mostrador"};

// Counter sales are the one kind without a party; expenses and orders are the two whose party is a
// supplier.
bool ConParte(int tipo) { return tipo != elMostrador; }
bool EsProveedor(int tipo) { return tipo == elGastos || tipo == elPedidos; }

} // namespace

TVListDoc::TVListDoc(QWidget *parent)
        : TVDialogoListado(parent, QStringLiteral("&Líneas resaltadas"))
{
    setWindowTitle(QStringLiteral("Listado de documentos"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);

    auto *tipos = new QGroupBox(QStringLiteral("Tipo de documento"), Cuerpo);
    auto *lt = new QGridLayout(tipos);
    RadioGroup1 = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kTipos[i]), tipos);
        RadioGroup1->addButton(b, i);
        lt->addWidget(b, i / 2, i % 2);
    }
    RadioGroup1->button(0)->setChecked(true);
    principal->addWidget(tipos);

    auto *centro = new QHBoxLayout;
    GroupBox2 = new QGroupBox(QStringLiteral("Clientes"), Cuerpo);
    auto *lc = new QGridLayout(GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("De &todos"), GroupBox2);
    RadioButton3 = new QRadioButton(QStringLiteral("De t&odos resumiendo"), GroupBox2);
    RadioButton2 = new QRadioButton(QStringLiteral("De &uno:"), GroupBox2);
    RadioButton3->setChecked(true);
    Edit3 = new TEditBase(GroupBox2);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    RBase1 = new TRBase(GroupBox2);
    RBase1->setArchivo(arClientes);
    RBase1->setDevuelve(QStringLiteral("NOMBREF"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit3);
    lc->addWidget(RadioButton1, 0, 0, 1, 3);
    lc->addWidget(RadioButton3, 1, 0, 1, 3);
    lc->addWidget(RadioButton2, 2, 0);
    lc->addWidget(Edit3, 2, 1);
    lc->addWidget(RBase1, 2, 2);
    lc->setColumnStretch(1, 1);
    centro->addWidget(GroupBox2, 3);

    auto *rango = new QGroupBox(QStringLiteral("Rango"), Cuerpo);
    auto *lr = new QGridLayout(rango);
    Edit1 = FilaFecha(lr, 0, QStringLiteral("&Desde:"));
    Edit2 = FilaFecha(lr, 1, QStringLiteral("&Hasta:"));
    ComboSerie = new QComboBox(rango);
    ComboSerie->setObjectName(QStringLiteral("ComboSerie"));
    auto *rs = new QLabel(QStringLiteral("&Serie:"), rango);
    rs->setBuddy(ComboSerie);
    lr->addWidget(rs, 2, 0);
    lr->addWidget(ComboSerie, 2, 1);
    centro->addWidget(rango, 2);
    principal->addLayout(centro);

    GrupoPendientes = new QGroupBox(QStringLiteral("&Pendientes/Pagados"), Cuerpo);
    auto *lp = new QHBoxLayout(GrupoPendientes);
    RadioGroup2 = new QButtonGroup(this);
    int id = 0;
    for (const char *t : {"Pendientes", "Pagados", "Todos"}) {
        auto *b = new QRadioButton(QString::fromUtf8(t), GrupoPendientes);
        // The ids 0, 1 and 2 follow the order of the texts and go unchanged into EstadoPago, so
        // reordering the texts changes what the listing receives.
        RadioGroup2->addButton(b, id++);
        lp->addWidget(b);
    }
    RadioGroup2->button(0)->setChecked(true);
    principal->addWidget(GrupoPendientes);
    CheckBox1 = new QCheckBox(
        QStringLiteral("&Considerar sólo los documentos que no estén facturados"), Cuerpo);
    CheckBox1->setChecked(true);
    CheckBox1->setEnabled(false);
    principal->addWidget(CheckBox1);
    principal->addWidget(CheckLineas);
    principal->addStretch(1);

    // idClicked comes from user clicks and not from setChecked, so the constructor and Preparar
    // must call RadioGroup1Click themselves after checking a kind.
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TVListDoc::RadioGroup1Click);
    // radios_ is given only the other two party buttons and the name edit, so this button needs
    // its own connection to revalidate.
    connect(RadioButton3, &QRadioButton::clicked, this, &TVListDoc::Valida);
    radios_.Unir(RadioButton1, RadioButton2, Edit3);
    FijarTamanoDiseno(QSize(520, 400));
    RadioGroup1Click();
    Valida();
}

// checkedId() is -1 when no button is checked; the maximum turns that into kind 0, so callers can
// use the result as an index.
int TVListDoc::Tipo() const { return std::max(0, RadioGroup1->checkedId()); }

void TVListDoc::Preparar(TElementoListado tipo, const QString &nombre)
{
    RadioGroup1->button(int(tipo))->setChecked(true);
    RadioGroup1Click();
    // With a blank name, or for counter sales, the party choice stays as it was, which in a new
    // dialog is the summarising one.
    if (ConParte(int(tipo)) && !nombre.trimmed().isEmpty()) {
        RadioButton2->setChecked(true);
        Edit3->setText(nombre.trimmed());
    }
    Valida();
}

void TVListDoc::RadioGroup1Click()
{
    const int tipo = Tipo();
    GroupBox2->setEnabled(ConParte(tipo));
    // Completo and CrearListado ask these widgets for isEnabled(), so their state has to follow
    // the kind. Their checks are kept, and a choice made before switching to counter sales is
    // there again on switching back.
    for (QWidget *w : {static_cast<QWidget *>(RadioButton1), static_cast<QWidget *>(RadioButton2),
                       static_cast<QWidget *>(RadioButton3), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(RBase1)})
        w->setEnabled(ConParte(tipo));
    GroupBox2->setTitle(EsProveedor(tipo) ? QStringLiteral("Proveedores")
                                          : QStringLiteral("Clientes"));
    // The lookup must change file together with the title, or the button would offer customers for
    // an expense or an order.
    RBase1->setArchivo(EsProveedor(tipo) ? arProveedores : arClientes);
    GrupoPendientes->setEnabled(tipo == elIngresos || tipo == elGastos || tipo == elAlbaranes ||
                                tipo == elPedidos);
    // Ids 0 and 1, income invoices and expenses, disable the box; ids 2 to 5 enable it. The tick
    // survives while disabled, which is why CrearListado tests isEnabled() too.
    CheckBox1->setEnabled(tipo > 1);
    LlenarSeriesDelTipo();
    Valida();
}

void TVListDoc::LlenarSeriesDelTipo()
{
    const TTipoDocumento *t = TipoDeListado(Tipo());
    // Without a kind descriptor or a data folder the combo keeps its present contents; AlMostrar
    // tries again.
    if (!t || DirDatos.isEmpty())
        return;
    try {
        // LlenarSeries takes the number in the kind's descriptor, not the dialog's own button id.
        LlenarSeries(ComboSerie, int(t->Tipo));
    } catch (...) {
        // A kind whose table is missing or damaged lists only the general series; opening the
        // listing then shows the engine's message.
        ComboSerie->clear();
        // Three blanks, the same width to which CrearListado fits the series.
        ComboSerie->addItem(QStringLiteral("   "));
    }
}

void TVListDoc::AlMostrar()
{
    EnfocarRadioGroup(RadioGroup1);
    LlenarSeriesDelTipo();
    Valida();
}

bool TVListDoc::Completo() const
{
    QDate desde, hasta;
    // CrearListado passes the same two limit texts, so the range tested here is the one the
    // listing gets. Equal dates are accepted, giving a range of one day.
    if (!LeerFecha(Edit1, QStringLiteral("01/01/1000"), desde) ||
        !LeerFecha(Edit2, QStringLiteral("31/12/9999"), hasta) || desde > hasta)
        return false;
    // A name is required only while the one-party button is both enabled and checked. If it stays
    // checked under counter sales, it is disabled and an empty name does not block the listing.
    return !(RadioButton2->isEnabled() && RadioButton2->isChecked() && EnBlanco(Edit3->text()));
}

std::unique_ptr<TListado> TVListDoc::CrearListado()
{
    auto l = std::make_unique<TLDoc>();
    l->Tipo = TElementoListado(Tipo());
    l->Todos = !RadioButton1->isEnabled() || RadioButton1->isChecked() || RadioButton3->isChecked();
    l->Resumir = RadioButton3->isEnabled() && RadioButton3->isChecked();
    l->Nombre = Edit3->text();
    // The results of LeerFecha are not tested here, so the dates are meaningful only when
    // Completo() holds.
    LeerFecha(Edit1, QStringLiteral("01/01/1000"), l->Desde);
    LeerFecha(Edit2, QStringLiteral("31/12/9999"), l->Hasta);
    // The choice is copied even when its group is disabled; ConPendiente tells the listing whether
    // the kind has that group.
    l->EstadoPago = std::max(0, RadioGroup2->checkedId());
    l->SoloSinFacturar = CheckBox1->isEnabled() && CheckBox1->isChecked();
    l->ConPendiente = GrupoPendientes->isEnabled();
    l->Serie = AjustarAncho(ComboSerie->currentText(), 3);
    l->Moneda = MonedaListado();
    l->LineasResaltadas = CheckLineas->isChecked();
    l->title = TLDoc::TituloDe(l->Tipo);
    return l;
}

void RegistrarListadoDocumentos()
{
    RegistrarDialogo(kItem, [](QWidget *propietario) { return new TVListDoc(propietario); });
    // The current set of services is taken, only Listado is replaced and the set is stored again,
    // so the other services keep their values.
    TServiciosDocumentos s = ServiciosDocumentos();
    s.Listado = [](int tipo, const QString &cliente) {
        TVQN *vqn = TVQN::VQN();
        // The range is checked before TipoDocumento(tipo) is asked for the kind's descriptor.
        if (!vqn || tipo < 0 || tipo >= NumeroTiposDocumento)
            return;
        // The browses number kinds as their series; the dialog as its own list.
        const TElementoListado elemento = TipoDocumento(tipo).Listado;
        // The lambda holds elemento and cliente by reference, so it must run before this function
        // returns.
        vqn->AbrirDialogoPreparado(kItem, [&](QDialog *d) {
            if (auto *dialogo = qobject_cast<TVListDoc *>(d))
                dialogo->Preparar(elemento, cliente);
        });
    };
    FijarServiciosDocumentos(std::move(s));
}
