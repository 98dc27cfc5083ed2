/*
 * Turns the choices made in a dialog into a listing of cards read record by record from a sorted
 * table. TVCliPro::CrearListado copies the edits and boxes into the public fields of a TLCliPro.
 * PrepararDatos opens the tables and stops on the first match, ListadoBeforePrint assigns the
 * right-hand slots, and SiguienteFila needs both done before it fills the labels and steps on. The
 * HTML output reads the same labels, with a row format that CabeceraHTML must build before
 * DetalleHTML uses it. Details go by an index from 0 to 5 that the constant lists, boxes and
 * arrays share.
 */
#include "listings/clipro.h"

#include "core/barraestado.h"
#include "core/editbase.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mayusculas.h"
#include "core/rapidos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "frame/lanzadores.h"
#include "platform/db/field.h"
#include "platform/db/sorttable.h"
#include "platform/db/table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Parallel to kCamposDetalle and to the ver array in ListadoBeforePrint. Positions 4 (route) and 5
// (agent) are also written as plain numbers in the filters and the dialog, so reordering means
// changing those too. The captions hold accents and are read as UTF-8, while the field names are
// plain ASCII.
const char *const kDetalles[] = {"Fax", "Móvil", "Correo-e", "Contacto", "Ruta", "Agente"};
const char *const kCamposDetalle[] = {"FAX", "MOVIL", "DORIZEV", "CONTACTO", "RUTA", "AGENTE"};
const char *const kCampos[] = {"CODIGO", "NOMBRE", "DIRECCION", "CIUDAD", "CIF", "TELEFONO"};

// A null field reads as an empty string, which lets callers use detalles_ entries that a supplier
// listing leaves null.
QString Campo(const db::Field *campo) { return campo ? campo->asString() : QString(); }

} // namespace

// ---- The report ----

TLCliPro::TLCliPro()
{
    Moneda = moNinguna;
    MonedaLabel->enabled = false;
    ColumnHeaderBand1->enabled = false;
    PageFooterBand1->enabled = false;
    const double alto = 4.5;
    // Six rows of 4.5 plus 3 make a height of 30. The last row runs from 0.5 + 5 * 4.5 = 23 to
    // 27.5, leaving 2.5 free under the card.
    DetailBand1->height = 6 * alto + 3;
    const auto izquierda = [this, alto](int fila, double x, double ancho) {
        return Etiqueta(DetailBand1, QRectF(x, 0.5 + fila * alto, ancho, alto));
    };
    Codigo = izquierda(0, 0, 30);
    Codigo->Font.setPointSize(8);
    Nombre = izquierda(1, 0, 110);
    Nombre->Font.setPointSize(12);
    Nombre->Font.setBold(true);
    Nombre->Font.setItalic(true);
    Direccion = izquierda(2, 0, 110);
    Ciudad = izquierda(3, 0, 110);
    QRLabel5 = izquierda(4, 0, 18);
    QRLabel5->Caption = QStringLiteral("CIF/NIF:");
    QRLabel5->Font.setItalic(true);
    CIF = izquierda(4, 19, 90);
    QRLabel7 = izquierda(5, 0, 18);
    QRLabel7->Caption = QStringLiteral("Teléfono:");
    QRLabel7->Font.setItalic(true);
    Telefono = izquierda(5, 19, 90);
    // The slots share the row heights of the left column: captions span 112 to 132 and values 133
    // to 190. Which detail a slot shows is settled later, by ColocarDetalle.
    for (int i = 0; i < 6; ++i) {
        L[size_t(i)] = Etiqueta(DetailBand1, QRectF(112, 0.5 + i * alto, 20, alto), {}, 1);
        L[size_t(i)]->Font.setItalic(true);
        C[size_t(i)] = Etiqueta(DetailBand1, QRectF(133, 0.5 + i * alto, 57, alto));
    }
}

// Returns false when no record passes the range and the filters. On true the table already stands
// on the first record to print, as SiguienteFila expects.
bool TLCliPro::PrepararDatos()
{
    tabla_ = &AbrirTabla(DirDatos,
                         EsCliente ? QStringLiteral("CLIENTE.DBF") : QStringLiteral("PROVEEDO.DBF"),
                         QStringLiteral("NOMBRE"));
    for (size_t i = 0; i < 6; ++i)
        campos_[i] = &tabla_->fieldByName(QString::fromLatin1(kCampos[i]));
    // Route and agent are looked up for customers only and stay null for suppliers. The details
    // come through findField as pointers that may be null, unlike the six main fields, which are
    // taken by reference.
    for (size_t i = 0; i < 6; ++i)
        detalles_[i] = i < 4 || EsCliente
                           ? tabla_->findField(QString::fromLatin1(kCamposDetalle[i]))
                           : nullptr;
    // The agents table serves only to turn a code into a name, so it is opened only when that
    // detail is wanted. NombreDeAgente checks for the null.
    agentes_ = VerAgente
                   ? &AbrirTabla(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"))
                   : nullptr;
    tabla_->setRange({Desde}, {Hasta});
    // Normalised once here, because SiguienteValido compares it with the route of each record it
    // tests.
    RutaBuscada = NormalizarBusqueda(Ruta);
    // The range must be in place first, since the search starts at the current record and runs
    // until eof.
    SiguienteValido();
    return !tabla_->eof();
}

// Leaves the table on the first record, counting the current one, that passes the active filters,
// or at eof. It doesn't move off a record that already matches, so a caller that has used the
// current one must call next() first.
void TLCliPro::SiguienteValido()
{
    for (; !tabla_->eof(); tabla_->next()) {
        // Both sides go through NormalizarBusqueda. The agent test below compares the raw field,
        // so Agente must already have the stored three-digit form.
        if (FiltrarRuta && NormalizarBusqueda(Campo(detalles_[4])) != RutaBuscada)
            continue;
        if (FiltrarAgente && Campo(detalles_[5]) != Agente)
            continue;
        return;
    }
}

// Looks the current party's code up in AGENTE.DBF, which moves that table's position but not the
// party table's. A blank code or an unopened table gives an empty name without a search.
QString TLCliPro::NombreDeAgente() const
{
    const QString codigo = Campo(detalles_[5]);
    if (codigo.isEmpty() || !agentes_ || !agentes_->findKey({codigo}))
        return {};
    return agentes_->fieldByName(QStringLiteral("NOMBRE")).asString();
}

// Prints the record the table stands on and then moves to the next match, so the eof test at the
// top of the following call is enough to end the listing.
bool TLCliPro::SiguienteFila()
{
    if (!tabla_ || tabla_->eof())
        return false;
    TQRLabel *izquierda[] = {Codigo, Nombre, Direccion, Ciudad, CIF, Telefono};
    for (size_t i = 0; i < 6; ++i)
        izquierda[i]->Caption = campos_[i]->asString();
    // A detail that wasn't chosen has no label in valores_ and is skipped. The agent, index 5,
    // shows a name in place of the stored code.
    for (size_t i = 0; i < 6; ++i)
        if (valores_[i])
            valores_[i]->Caption = i == 5 ? NombreDeAgente() : Campo(detalles_[i]);
    // The fields follow the table's position, so the captions must be copied before this step.
    tabla_->next();
    SiguienteValido();
    return true;
}

// Fills slots from both ends. Each of the six calls takes one slot, so the two ends meet without
// overlapping. With mobile and route left out, fax, e-mail, contact and agent take slots 0, 1, 2
// and 3, while mobile empties slot 5 and route slot 4.
void TLCliPro::ColocarDetalle(int detalle, bool ver, const QString &titulo)
{
    if (ver) {
        const size_t s = size_t(arriba_++);
        L[s]->Caption = titulo + QLatin1Char(':');
        L[s]->enabled = C[s]->enabled = true;
        C[s]->Caption.clear();
        // SiguienteFila writes through this pointer for each record, so the value starts out
        // blank.
        valores_[size_t(detalle)] = C[s];
    } else {
        const size_t s = size_t(5 - abajo_++);
        // The texts are cleared as well as disabled because DetalleHTML passes all six pairs, used
        // or not.
        L[s]->Caption.clear();
        C[s]->Caption.clear();
        L[s]->enabled = C[s]->enabled = false;
        valores_[size_t(detalle)] = nullptr;
    }
}

bool TLCliPro::ListadoBeforePrint()
{
    if (!TListadoFilas::ListadoBeforePrint())
        return false;
    // The parties are the company's, not an activity's.
    if (Actividad)
        Actividad->enabled = false;
    // Set after the base call, so the label is off whatever state the base left it in.
    MonedaLabel->enabled = false;
    // Without this reset a second run would carry on from the old counts; after a run with six
    // details shown, the next slot would be 6, past the end of L and C.
    arriba_ = abajo_ = 0;
    const bool ver[] = {VerFax, VerMovil, VerDorizev, VerContacto, VerRuta, VerAgente};
    for (int i = 0; i < 6; ++i)
        ColocarDetalle(i, ver[i], QString::fromUtf8(kDetalles[i]));
    QString condiciones = QStringLiteral("Desde ") + Citado(Desde) + QStringLiteral(" hasta ") +
                          Citado(Hasta) + QLatin1Char('.');
    // Puts the filters on a second line under the name range, and adds no line break when neither
    // is active.
    if (FiltrarRuta || FiltrarAgente)
        condiciones += QLatin1Char('\n');
    if (FiltrarRuta)
        condiciones += QStringLiteral("Ruta: ") + Citado(Ruta) + QStringLiteral(". ");
    if (FiltrarAgente)
        condiciones += QStringLiteral("Agente: ") + Citado(NombreAgente) + QLatin1Char('.');
    AsignarParametros(condiciones);
    return true;
}

// Builds the format of one card and returns no heading. The first four rows take three texts each
// and the last two take four, as they also hold the CIF/NIF and telephone captions: 20
// placeholders in all.
QString TLCliPro::CabeceraHTML()
{
    static const char *const kPrimera[] = {
        "<TD ID=t8>%s</TD>",     "<TD ID=t12><B><I>%s</I></B></TD>",
        "<TD>%s</TD>",           "<TD>%s</TD>",
        "<TD><I>%s</I> %s</TD>", "<TD><I>%s</I> %s</TD>"};
    FormatoFilaHTML.clear();
    for (const char *primera : kPrimera)
        FormatoFilaHTML += QStringLiteral("\r\n<TR>") + QString::fromLatin1(primera) +
                           QStringLiteral("<TD ID=d><I>%s</I></TD><TD>%s</TD></TR>");
    FormatoFilaHTML += QStringLiteral("\r\n") + FilaRayaHTML(3);
    return {};
}

// The arguments must follow the placeholders row by row: left-hand text, slot caption, slot value.
// Adding a cell to kPrimera means adding its argument at the same place here.
QString TLCliPro::DetalleHTML()
{
    const auto t = [](const TQRLabel *l) { return Texto(l); };
    return FormatoHTML(FormatoFilaHTML, {t(Codigo), t(L[0]),      t(C[0]),     t(Nombre), t(L[1]),
                                         t(C[1]),   t(Direccion), t(L[2]),     t(C[2]),   t(Ciudad),
                                         t(L[3]),   t(C[3]),      t(QRLabel5), t(CIF),    t(L[4]),
                                         t(C[4]),   t(QRLabel7),  t(Telefono), t(L[5]),   t(C[5])});
}

// ---- The dialog ----

TVCliPro::TVCliPro(QWidget *parent) : TVDialogoListado(parent, QStringLiteral("&Líneas resaltadas"))
{
    setWindowTitle(QStringLiteral("Listado de clientes y proveedores"));
    BarraDeEstado1->setConversor(false);
    CheckLineas->setVisible(false);
    auto *principal = new QVBoxLayout(Cuerpo);
    principal->setContentsMargins(0, 0, 0, 0);
    auto *arriba = new QHBoxLayout;
    auto *listar = new QGroupBox(QStringLiteral("Listar"), Cuerpo);
    auto *ll = new QVBoxLayout(listar);
    RadioGroup1 = new QButtonGroup(this);
    const char *const tipos[] = {"&Clientes", "P&roveedores"};
    for (int i = 0; i < 2; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(tipos[i]), listar);
        RadioGroup1->addButton(b, i);
        ll->addWidget(b);
    }
    RadioGroup1->button(0)->setChecked(true);
    ll->addStretch(1);
    arriba->addWidget(listar);
    auto *detallar = new QGroupBox(QStringLiteral("Detallar"), Cuerpo);
    auto *ld = new QGridLayout(detallar);
    const char *const casillas[] = {"&Fax", "&Móvil", "Corr&eo-e", "C&ontacto", "R&uta", "Age&nte"};
    for (int i = 0; i < 6; ++i) {
        CheckBox[size_t(i)] = new QCheckBox(QString::fromUtf8(casillas[i]), detallar);
        CheckBox[size_t(i)]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        CheckBox[size_t(i)]->setChecked(true);
        // Fills downwards, three to a column: index 3 lands at row 0, column 1, and index 5 at row
        // 2, column 1.
        ld->addWidget(CheckBox[size_t(i)], i % 3, i / 3);
    }
    arriba->addWidget(detallar, 1);
    principal->addLayout(arriba);

    auto *ambito = new QGroupBox(QStringLiteral("Ámbito"), Cuerpo);
    auto *la = new QGridLayout(ambito);
    // Adds a labelled row to the grid. The buddy lets the letter after & move the focus to the
    // edit; a null button leaves the third column empty.
    const auto fila = [&](int n, const QString &rotulo, QWidget *edit, QWidget *boton) {
        auto *e = new QLabel(rotulo, ambito);
        e->setBuddy(edit);
        la->addWidget(e, n, 0);
        la->addWidget(edit, n, 1);
        if (boton)
            la->addWidget(boton, n, 2);
    };
    Edit1 = new TEditBase(ambito);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new TEditBase(ambito);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    RBase1 = new TRBase(ambito);
    RBase2 = new TRBase(ambito);
    for (auto [edit, boton] : {std::pair{Edit1, RBase1}, std::pair{Edit2, RBase2}}) {
        edit->setMaxLength(40);
        boton->setArchivo(arClientes);
        boton->setDevuelve(QStringLiteral("NOMBRE"));
        boton->setIndice(QStringLiteral("CODIGO"));
        boton->setCampoEdit(edit);
        connect(edit, &QLineEdit::textChanged, this, &TVCliPro::Valida);
    }
    // Fires textChanged and so Valida, by which time both name edits exist. With Edit1 still
    // empty, the starting range runs from the empty name to ZZZ.
    Edit2->setText(QStringLiteral("ZZZ"));
    fila(0, QStringLiteral("&Desde"), Edit1, RBase1);
    fila(1, QStringLiteral("&Hasta"), Edit2, RBase2);
    Edit3 = new QComboBox(ambito);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setEditable(true);
    // A route typed by hand stays in the edit and isn't added to the drop-down list.
    Edit3->setInsertPolicy(QComboBox::NoInsert);
    Edit3->lineEdit()->setMaxLength(20);
    fila(2, QStringLiteral("Ru&ta"), Edit3, nullptr);
    Edit4 = new QLineEdit(ambito);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setMaxLength(3);
    // Digits only: the agents' codes are three digits.
    Edit4->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit4));
    RBase3 = new TRBase(ambito);
    RBase3->setArchivo(arAgentes);
    RBase3->setDevuelve(QStringLiteral("CODIGO"));
    RBase3->setIndice(QStringLiteral("CODIGO"));
    RBase3->setCampoEdit(Edit4);
    LabelAgente = new QLabel(ambito);
    LabelAgente->setObjectName(QStringLiteral("LabelAgente"));
    auto *agente = new QHBoxLayout;
    agente->addWidget(Edit4);
    agente->addWidget(RBase3);
    agente->addWidget(LabelAgente, 1);
    auto *etiquetaAgente = new QLabel(QStringLiteral("&Agente"), ambito);
    etiquetaAgente->setBuddy(Edit4);
    la->addWidget(etiquetaAgente, 3, 0);
    la->addLayout(agente, 3, 1, 1, 2);
    la->setColumnStretch(1, 1);
    principal->addWidget(ambito);
    principal->addStretch(1);

    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TVCliPro::RadioGroup1Click);
    connect(Edit3, &QComboBox::currentTextChanged, this, &TVCliPro::Edit3Change);
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        // Each change reads the agents table, which may fail. The exception must not leave a Qt
        // slot, and the label is cleared so that no earlier agent's name stays beside the new
        // code.
        try {
            Edit4Change(true);
        } catch (...) {
            LabelAgente->clear();
            MostrarFallo();
        }
    });
    FijarTamanoDiseno(QSize(440, 330));
    // Touches the boxes, edits and lookup buttons, so it has to come after all of them are built.
    RadioGroup1Click();
    Valida();
}

bool TVCliPro::EsCliente() const { return RadioGroup1->checkedId() == 0; }

// Refreshes the list of routes at each showing while keeping what was typed. Adding items to an
// empty combo selects the first one, hence the text saved before and put back after. Signals are
// blocked so that the passing texts don't reach Edit3Change.
void TVCliPro::AlMostrar()
{
    const QString ruta = Edit3->currentText();
    {
        const QSignalBlocker bloqueo(Edit3);
        Edit3->clear();
        Edit3->addItems(ListaRutas);
        Edit3->setEditText(ruta);
    }
    EnfocarRadioGroup(RadioGroup1);
    Valida();
}

// A kind other than 1 selects customers. An empty name leaves the start of the range as it was.
void TVCliPro::Preparar(int tipo, const QString &nombre)
{
    RadioGroup1->button(tipo == 1 ? 1 : 0)->setChecked(true);
    // Checking a button from code doesn't emit idClicked, so the handler is called by hand.
    RadioGroup1Click();
    if (!nombre.isEmpty())
        Edit1->setText(nombre.trimmed());
}

// Points both name lookups at the chosen file and closes the route and agent edits for suppliers.
// The agent box is updated without a table search, so this can run from the constructor without
// opening a file.
void TVCliPro::RadioGroup1Click()
{
    const bool cliente = EsCliente();
    for (TRBase *b : {RBase1, RBase2})
        b->setArchivo(cliente ? arClientes : arProveedores);
    Edit3->setEnabled(cliente);
    Edit4->setEnabled(cliente);
    RBase3->setEnabled(cliente);
    Edit3Change();
    Edit4Change(false);
}

void TVCliPro::Edit3Change()
{
    // With a route typed, each card would show that same route, so the detail is offered only
    // while the edit is blank. Disabling keeps the tick, which counts again once the edit is
    // emptied.
    CheckBox[4]->setEnabled(EsCliente() && EnBlanco(Edit3->currentText()));
}

// Updates the agent box and, when buscar is true, shows the name for the code typed so far. Typing
// 12 looks up 001 and then 012, and a code not on file leaves the label empty.
void TVCliPro::Edit4Change(bool buscar)
{
    CheckBox[5]->setEnabled(EsCliente() && EnBlanco(Edit4->text()));
    if (!buscar)
        return;
    LabelAgente->clear();
    db::Table agentes;
    agentes.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"),
                 db::Table::Access::ReadOnly);
    if (agentes.findKey({RellenarCeros(Edit4->text(), 3)}))
        LabelAgente->setText(agentes.fieldByName(QStringLiteral("NOMBRE")).asString());
}

// The same name at both ends passes, giving a range of that single name.
bool TVCliPro::Completo() const
{
    // The names compare as the NOMBRE tag walks them, so the range is never empty by mistake.
    return db::compareTextPrimary(Edit1->text(), Edit2->text()) <= 0;
}

std::unique_ptr<TListado> TVCliPro::CrearListado()
{
    auto l = std::make_unique<TLCliPro>();
    l->EsCliente = EsCliente();
    l->title = l->EsCliente ? QStringLiteral("Listado de clientes")
                            : QStringLiteral("Listado de proveedores");
    l->Desde = Edit1->text();
    l->Hasta = Edit2->text();
    l->Ruta = Edit3->currentText();
    l->NombreAgente = LabelAgente->text();
    l->VerFax = CheckBox[0]->isChecked();
    l->VerMovil = CheckBox[1]->isChecked();
    l->VerDorizev = CheckBox[2]->isChecked();
    l->VerContacto = CheckBox[3]->isChecked();
    // A disabled box may still be ticked, so both states are tested; otherwise a supplier listing
    // would show an empty route.
    l->VerRuta = CheckBox[4]->isEnabled() && CheckBox[4]->isChecked();
    l->VerAgente = CheckBox[5]->isEnabled() && CheckBox[5]->isChecked();
    // Padded like the stored codes, 7 becoming 007, since the report compares agents exactly.
    l->Agente = EnBlanco(Edit4->text()) ? QString() : RellenarCeros(Edit4->text().trimmed(), 3);
    // Relies on EsCliente, Ruta and Agente being set above. Text left in the disabled edits is
    // copied too, but doesn't filter a supplier listing.
    l->FiltrarRuta = l->EsCliente && !EnBlanco(l->Ruta);
    l->FiltrarAgente = l->EsCliente && !l->Agente.isEmpty();
    return l;
}

void RegistrarListadoClientesProveedores()
{
    // The lambda builds a new dialog each time it is called, with the widget it receives as Qt
    // parent.
    RegistrarDialogo(QStringLiteral("CliPro1"),
                     [](QWidget *propietario) { return new TVCliPro(propietario); });
}
