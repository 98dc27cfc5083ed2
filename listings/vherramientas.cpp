/*
 * Builds three dialogs that change many records at once: the commission of articles, the agent of
 * the customers on a route, and the stock of the articles. The first two check their inputs on
 * each change and enable BtnAceptar accordingly. AceptarTrasManejador replaces that button's
 * action in all three with a handler that asks, then calls the function that writes. Handlers let
 * failures out as exceptions, which that wrapper shows before it closes the dialog. After writing,
 * the first two refresh the matching browse window if it is open.
 */
#include "listings/vherramientas.h"

#include "listings/herramientas.h"

#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/editbase.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/labelhtml.h"
#include "core/mayusculas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "core/ventanasfichero.h"
#include "frame/lanzadores.h"
#include "masters/clientes.h"
#include "masters/varticulos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// "Aceptar" runs the handler (its failure shown) and then closes the dialog with OK.
void AceptarTrasManejador(TVDialogo1 *dialogo, const std::function<void()> &manejador)
{
    // Drops every connection of the button, including any made by the base class, so the dialog
    // cannot close before the handler has run.
    dialogo->BtnAceptar->disconnect();
    // The lambda keeps its own copy of the handler, and with the dialog as context the connection
    // ends with it. The catch also keeps exceptions from passing through Qt's signal code.
    QObject::connect(dialogo->BtnAceptar, &QPushButton::clicked, dialogo, [dialogo, manejador] {
        try {
            manejador();
        } catch (...) {
            MostrarFallo();
        }
        dialogo->accept();
    });
}

QComboBox *ComboLista(QWidget *padre, const char *nombre, int largo)
{
    auto *c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    // This must come before the length limit, because a combo box that is not editable has no line
    // edit and lineEdit() would return null.
    c->setEditable(true);
    // A typed value that is not in the list is accepted as text but not added as an item.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(largo);
    return c;
}

void LlenarLista(QComboBox *combo, const QStringList &lista)
{
    // Clearing the combo wipes its text, and adding items to an empty one selects the first.
    // Saving and restoring the text keeps what the user typed, and a blank field stays blank
    // instead of showing the first entry.
    const QString texto = combo->currentText();
    combo->clear();
    combo->addItems(lista);
    combo->setEditText(texto);
}

// VentanaArticulos gives null when there is no such window, and then there is nothing to refresh.
void RefrescarArticulos()
{
    if (TVArticulos *v = VentanaArticulos())
        v->Actualizar();
}

} // namespace

// ---- TVAsgCom ----

TVAsgCom::TVAsgCom(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VAsgCom"));
    setWindowTitle(QStringLiteral("Asignar comisiones a artículos"));
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *fila = new QHBoxLayout;
    auto *rotulo = new QLabel(QStringLiteral("&Comisión:"), Cuerpo);
    EditNum1 = new TEditNum(Cuerpo);
    EditNum1->setObjectName(QStringLiteral("EditNum1"));
    EditNum1->setUnidades(QStringLiteral("%"));
    EditNum1->setNegativo(false);
    EditNum1->setValor(0);
    rotulo->setBuddy(EditNum1);
    fila->addWidget(rotulo);
    fila->addWidget(EditNum1);
    fila->addStretch(1);
    principal->addLayout(fila);

    auto *proveedor = new QGroupBox(QStringLiteral("Proveedor"), Cuerpo);
    auto *lp = new QGridLayout(proveedor);
    // Radio buttons exclude each other within the same parent, so the supplier pair in this box
    // and the family pair in the next one are chosen independently.
    RadioButton1 = new QRadioButton(QStringLiteral("&A todos"), proveedor);
    RadioButton2 = new QRadioButton(QStringLiteral("A &uno:"), proveedor);
    RadioButton1->setChecked(true);
    Edit1 = new TEditBase(proveedor);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(40);
    RBase1 = new TRBase(proveedor);
    RBase1->setArchivo(arProveedores);
    RBase1->setDevuelve(QStringLiteral("NOMBRE"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit1);
    lp->addWidget(RadioButton1, 0, 0, 1, 3);
    lp->addWidget(RadioButton2, 1, 0);
    lp->addWidget(Edit1, 1, 1);
    lp->addWidget(RBase1, 1, 2);
    lp->setColumnStretch(1, 1);
    principal->addWidget(proveedor);

    auto *familia = new QGroupBox(QStringLiteral("Familia"), Cuerpo);
    auto *lf = new QGridLayout(familia);
    RadioButton3 = new QRadioButton(QStringLiteral("A &todas"), familia);
    RadioButton4 = new QRadioButton(QStringLiteral("A u&na:"), familia);
    RadioButton3->setChecked(true);
    Edit2 = ComboLista(familia, "Edit2", 14);
    lf->addWidget(RadioButton3, 0, 0, 1, 2);
    lf->addWidget(RadioButton4, 1, 0);
    lf->addWidget(Edit2, 1, 1);
    lf->setColumnStretch(1, 1);
    principal->addWidget(familia);
    principal->addStretch(1);

    // Each pair is joined with the field of its second option, and EditNum1 is watched as well.
    // Valida reads all these widgets, so this comes after they have been created.
    radios_.Unir(RadioButton1, RadioButton2, Edit1);
    radios_.Unir(RadioButton3, RadioButton4, Edit2);
    radios_.Vigilar(EditNum1);
    AceptarTrasManejador(this, [this] { BitBtn1Click(); });
    FijarTamanoDiseno(QSize(330, 240));
    Valida();
}

void TVAsgCom::AlMostrar()
{
    // The families are loaded on each showing, so changes to ListaFamilias since the dialog was
    // built appear.
    LlenarLista(Edit2, ListaFamilias);
    EditNum1->setFocus();
    Valida();
}

void TVAsgCom::Valida()
{
    // A blank field is tested apart from its value, so that it is not taken for a commission. Both
    // limits are allowed: 0 and 100 pass, 100.5 does not.
    const double valor = TextoAReal(EditNum1->text());
    const bool comision = !EnBlanco(EditNum1->text()) && valor >= 0 && valor <= 100;
    // A blank supplier or family matters only while its "one" option is chosen; with "all" chosen
    // the field is ignored.
    BtnAceptar->setEnabled(comision && !(RadioButton2->isChecked() && EnBlanco(Edit1->text())) &&
                           !(RadioButton4->isChecked() && EnBlanco(Edit2->currentText())));
}

void TVAsgCom::BitBtn1Click()
{
    // The texts are copied even when "all" is chosen, so the two flags decide whether they apply.
    // The same selection serves for the question and for the change, which keeps the confirmed
    // text in agreement with what is done.
    TSeleccionComision s;
    s.UnProveedor = RadioButton2->isChecked();
    s.Proveedor = Edit1->text().trimmed();
    s.UnaFamilia = RadioButton4->isChecked();
    s.Familia = Edit2->currentText().trimmed();
    const double porcentaje = TextoAReal(EditNum1->text());
    if (!Confirmar(PreguntaComision(porcentaje, s)))
        return;
    int n = 0;
    {
        TCursorEspera espera;
        n = AsignarComisiones(porcentaje, s);
        RefrescarArticulos();
    }
    if (n == 0)
        MostrarError(QStringLiteral("No hay artículos que cumplan esas condiciones."));
}

// ---- TVAgeRut ----

TVAgeRut::TVAgeRut(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VAgeRut"));
    setWindowTitle(QStringLiteral("Asignar agentes a clientes por ruta"));
    auto *rejilla = new QGridLayout(Cuerpo);
    rejilla->setContentsMargins(0, 0, 0, 0);
    Edit1 = ComboLista(Cuerpo, "Edit1", 20);
    auto *rotuloRuta = new QLabel(QStringLiteral("&Ruta:"), Cuerpo);
    rotuloRuta->setBuddy(Edit1);
    Edit2 = new QLineEdit(Cuerpo);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaxLength(3);
    Edit2->setValidator(new TMayusculas(Edit2));
    auto *rotuloAgente = new QLabel(QStringLiteral("&Agente:"), Cuerpo);
    rotuloAgente->setBuddy(Edit2);
    RBase1 = new TRBase(Cuerpo);
    RBase1->setArchivo(arAgentes);
    RBase1->setDevuelve(QStringLiteral("CODIGO"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(Edit2);
    LabelAgente = new QLabel(Cuerpo);
    LabelAgente->setObjectName(QStringLiteral("LabelAgente"));
    CheckBox1 =
        new QCheckBox(QStringLiteral("A&signar la comisión del agente en cada cliente"), Cuerpo);
    CheckBox1->setChecked(true);
    rejilla->addWidget(rotuloRuta, 0, 0);
    rejilla->addWidget(Edit1, 0, 1, 1, 3);
    rejilla->addWidget(rotuloAgente, 1, 0);
    rejilla->addWidget(Edit2, 1, 1);
    rejilla->addWidget(RBase1, 1, 2);
    rejilla->addWidget(LabelAgente, 1, 3);
    rejilla->addWidget(CheckBox1, 2, 0, 1, 4);
    rejilla->setColumnStretch(3, 1);
    rejilla->setRowStretch(3, 1);
    connect(Edit1, &QComboBox::currentTextChanged, this, &TVAgeRut::Valida);
    // The lookup can throw, and an exception must not leave a slot into Qt's event loop, so it is
    // caught and shown here.
    connect(Edit2, &QLineEdit::textChanged, this, [this] {
        try {
            Edit2Change();
        } catch (...) {
            MostrarFallo();
        }
    });
    // The label includes the commission only while the box is ticked, so toggling it repeats the
    // lookup. The initial tick is set before this connection and triggers nothing.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        try {
            Edit2Change();
        } catch (...) {
            MostrarFallo();
        }
    });
    AceptarTrasManejador(this, [this] { BitBtn1Click(); });
    FijarTamanoDiseno(QSize(380, 140));
    Valida();
}

TVAgeRut::~TVAgeRut()
{
    // The child widgets are deleted in the base destructor, when comision_ and the rest of this
    // class no longer exist. Disconnecting them first prevents a late signal from calling Valida
    // or Edit2Change on a partly destroyed dialog.
    for (QObject *o : std::initializer_list<QObject *>{Edit1, Edit2, CheckBox1})
        o->disconnect(this);
}

void TVAgeRut::AlMostrar()
{
    LlenarLista(Edit1, ListaRutas);
    Edit1->setFocus();
    Valida();
}

void TVAgeRut::Edit2Change()
{
    // Cleared before the lookup, so an unknown code leaves neither the previous agent's name nor
    // the previous commission behind.
    comision_.reset();
    LabelAgente->clear();
    if (const std::optional<TAgente> a = BuscarAgente(Edit2->text())) {
        QString texto = a->Nombre;
        if (CheckBox1->isChecked())
            texto += QStringLiteral(" (") + FormatoCantidad(a->Comision) + QStringLiteral("%)");
        LabelAgente->setText(texto);
        // Kept even when the box is not ticked; BitBtn1Click decides whether it is passed on.
        comision_ = a->Comision;
    }
    Valida();
}

void TVAgeRut::Valida()
{
    // The label doubles as the sign that the agent was found: Edit2Change empties it for an
    // unknown code, which disables the button.
    BtnAceptar->setEnabled(!EnBlanco(Edit1->currentText()) && !EnBlanco(LabelAgente->text()));
}

void TVAgeRut::BitBtn1Click()
{
    const QString ruta = Edit1->currentText().trimmed();
    if (!Confirmar(QStringLiteral("¿Está seguro de querer asignar el agente \"") +
                   LabelAgente->text() + QStringLiteral("\" a los clientes de la ruta \"") + ruta +
                   QStringLiteral("\"?")))
        return;
    int n = 0;
    {
        TCursorEspera espera;
        // The dialog takes no input while the customers are being changed. Habilitar enables it
        // again on leaving the block, also when the assignment throws.
        setEnabled(false);
        struct Habilitar {
            QWidget *w;
            ~Habilitar() { w->setEnabled(true); }
        } habilitar{this};
        // With the box not ticked an empty optional is passed in place of the agent's commission.
        n = AsignarAgenteRuta(ruta, Edit2->text(),
                              CheckBox1->isChecked() ? comision_ : std::nullopt);
    }
    // Nothing was changed, so the customers window is not refreshed.
    if (n == 0) {
        MostrarError(QStringLiteral("No hay clientes en esa ruta."));
        return;
    }
    if (TVClientes *v = VentanaClientes())
        v->Actualizar();
}

// ---- TVStockACero ----

TVStockACero::TVStockACero(QWidget *parent) : TVDialogo1(parent)
{
    setObjectName(QStringLiteral("VStockACero"));
    setWindowTitle(QStringLiteral("Poner todas las existencias a cero"));
    auto *l = new QVBoxLayout(Cuerpo);
    l->setContentsMargins(0, 0, 0, 0);
    Texto = new TLabelHTML(
        QStringLiteral("Si pulsa <B>Aceptar</B>, las existencias de <B>todos</B> los artículos se "
                       "pondrán a <B>cero</B>.<BR><BR>Tras esta operación, el histórico de "
                       "entradas y salidas utilizado en las estadísticas relacionadas con "
                       "artículos no tendrá porqué coincidir con las existencias ni con el "
                       "inventario (ambos a cero).<BR><BR>Este proceso <B>no es reversible</B>."),
        Cuerpo);
    Texto->setWordWrap(true);
    l->addWidget(Texto);
    l->addStretch(1);
    AceptarTrasManejador(this, [this] { BtnAceptarClick(); });
    // "Cancelar" is the default and has the focus: Enter does not zero the stock.
    BtnAceptar->setDefault(false);
    // An auto-default button becomes the default when it gets the focus, so clearing only the
    // default flag would let Enter accept after tabbing to it.
    BtnAceptar->setAutoDefault(false);
    BtnCancelar->setDefault(true);
    BtnCancelar->setFocus();
    FijarTamanoDiseno(QSize(360, 200));
}

void TVStockACero::BtnAceptarClick()
{
    // This second question comes after "Aceptar"; a refusal returns before anything is written.
    if (!ConfirmarHTML(QStringLiteral("¿Está <B>completamente seguro</B> de querer proceder?")))
        return;
    TCursorEspera espera;
    PonerStockACero();
}

// Each entry stores a factory that creates a new dialog with the given widget as its Qt parent.
void RegistrarHerramientas()
{
    RegistrarDialogo(QStringLiteral("AsgCom1"),
                     [](QWidget *propietario) { return new TVAsgCom(propietario); });
    RegistrarDialogo(QStringLiteral("AgeRut1"),
                     [](QWidget *propietario) { return new TVAgeRut(propietario); });
    RegistrarDialogo(QStringLiteral("StockACero1"),
                     [](QWidget *propietario) { return new TVStockACero(propietario); });
}
