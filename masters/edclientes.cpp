/*
 * Builds the customer form on the pages and edits that TEdTercero has already created, and keeps
 * dependent data in step while the record is edited. A change of AGENTE looks the agent up in
 * AGENTE.DBF and copies its commission, while text entered in CCC or BIC passes through a bank
 * check and then refreshes the bank's name, which also follows the record changes announced by
 * Fuente. Accepting first writes pending edits into the record, then checks the required fields
 * and the account pair, and only then lets the base accept.
 */
#include "masters/edclientes.h"

#include "core/ayudateclado.h"
#include "core/bancos.h"
#include "core/editbase.h"
#include "core/editnum.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/rapidos.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/dbwidgets/datasource.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

// 400 is the panel height and 128 the height of the fiscal box, which leaves room for the row of
// check boxes added below at y = 100 (it ends at 120).
TEdCli::TEdCli(QWidget *propietario)
        : TEdTercero(propietario, QStringLiteral("CLIENTE.DBF"),
                     QStringLiteral("Edición de Clientes"), 400, 128)
{
    // ---- Datos generales ----
    QWidget *p = TabSheet1;
    EditMOVIL = Edit(p, "MOVIL", QStringLiteral("&Móvil"), {392, 104, 128, 21});
    QGroupBox *fiscales = CajaFiscales;
    EditRECARGO = Enlazar(new db::DBCheckBox(QStringLiteral("Aco&gido a RE"), fiscales), "RECARGO");
    EditRECARGO->setGeometry(8, 100, 130, 20);
    EditRETIENE = Enlazar(new db::DBCheckBox(QStringLiteral("&Retiene"), fiscales), "RETIENE");
    EditRETIENE->setGeometry(140, 100, 80, 20);
    EditEXENTO = Enlazar(new db::DBCheckBox(QStringLiteral("E&xento de IVA"), fiscales), "EXENTO");
    EditEXENTO->setGeometry(222, 100, 144, 20);

    EditFAX = Edit(p, "FAX", QStringLiteral("&Fax"), {392, 146, 128, 21});
    EditCONTACTO = Edit(p, "CONTACTO", QStringLiteral("C&ontacto"), {392, 188, 128, 21});
    EditTARIFA = Enlazar(new TDBGrupoOpciones(QStringLiteral("T&arifa"), p), "TARIFA");
    EditTARIFA->setGeometry(392, 214, 128, 46);
    // Caption and stored value are the same digit, so TARIFA holds "1", "2" or "3"; the buttons
    // fall at x = 8, 48 and 88.
    for (int i = 1; i <= 3; ++i)
        EditTARIFA->AnadirOpcion(QString::number(i), QString::number(i))
            ->setGeometry(8 + (i - 1) * 40, 20, 36, 20);
    CrearContacto(284);
    auto *descuento = Enlazar(new TDBEditNum(p), "DESCUENTO");
    descuento->setUnidades(QStringLiteral("%"));
    descuento->setNegativo(false);
    descuento->setGeometry(392, 326, 80, 21);
    Etiqueta(QStringLiteral("Desc&uento"), p, {392, 310}, descuento);
    EditDESCUENTO = descuento;

    // ---- Datos comerciales ----
    p = TabSheet2;
    EditAGENTE = Enlazar(new TDBEditBase(p), "AGENTE");
    EditAGENTE->setGeometry(8, 20, 40, 21);
    SoloPatron(EditAGENTE, QStringLiteral("[0-9]*"));
    FijarTag(EditAGENTE, 334);
    Etiqueta(QStringLiteral("A&gente"), p, {8, 4}, EditAGENTE);
    RBase1 = new TRBase(p);
    RBase1->setArchivo(arAgentes);
    RBase1->setDevuelve(QStringLiteral("CODIGO"));
    RBase1->setIndice(QStringLiteral("CODIGO"));
    RBase1->setCampoEdit(EditAGENTE);
    LabelAgente = new QLabel(p);
    LabelAgente->setGeometry(80, 22, 300, 17);
    EditRUTA = Enlazar(new TDBComboLista(p), "RUTA");
    EditRUTA->setGeometry(8, 62, 200, 21);
    Etiqueta(QStringLiteral("R&uta"), p, {8, 46}, EditRUTA);
    auto *comision = Enlazar(new TDBEditNum(p), "COMISION");
    comision->setUnidades(QStringLiteral("%"));
    comision->setNegativo(false);
    comision->setGeometry(220, 62, 80, 21);
    Etiqueta(QStringLiteral("C&omisión"), p, {220, 46}, comision);
    EditCOMISION = comision;

    auto *pago = new QGroupBox(QStringLiteral("Forma de pago"), p);
    pago->setGeometry(8, 92, 512, 150);
    EditFORMAPAGO = Enlazar(new TDBComboLista(pago), "FORMAPAGO");
    EditFORMAPAGO->setGeometry(8, 36, 160, 21);
    // A starting list: AlMostrar replaces it with ListaFormasPago.
    EditFORMAPAGO->FijarLista({QStringLiteral("Contado"), QStringLiteral("30 días"),
                               QStringLiteral("60 días"), QStringLiteral("90 días"),
                               QStringLiteral("30/60 días"), QStringLiteral("30/60/90 días")});
    Etiqueta(QStringLiteral("A&plazamiento"), pago, {8, 20}, EditFORMAPAGO);
    EditDIASPAGO = Edit(pago, "DIASPAGO", QStringLiteral("Días de &pago"), {176, 36, 80, 21});
    EditDOMICILIA = Edit(pago, "DOMICILIA", QStringLiteral("&Domiciliación"), {264, 36, 240, 21});
    EditCCC = Edit(pago, "CCC", QString(), {48, 70, 228, 21});
    // Blanks are admitted here, unlike in the BIC, so the account can be typed in groups.
    SoloPatron(EditCCC, QStringLiteral("[0-9A-Z ]*"));
    FijarTag(EditCCC, 35);
    Etiqueta(QStringLiteral("I&BAN"), pago, {8, 73}, EditCCC);
    EditBIC = Edit(pago, "BIC", QString(), {320, 70, 100, 21});
    SoloPatron(EditBIC, QStringLiteral("[0-9A-Z]*"));
    FijarTag(EditBIC, 48);
    Etiqueta(QStringLiteral("B&IC"), pago, {288, 73}, EditBIC);
    new QLabel(QStringLiteral("(SWIFT)"), pago);
    // The label just made has no pointer of its own and is found as the newest child of the box.
    // Another label created between these two lines would be moved in its place.
    pago->findChildren<QLabel *>().last()->move(428, 73);
    LabelBanco = new QLabel(pago);
    LabelBanco->setGeometry(8, 100, 496, 17);

    CrearLibres(250);

    // AGENTE needs a reaction once its value has changed, so its text hook stays empty; CCC and
    // BIC need the entered text itself. The lambdas hold this, and the base destructor removes
    // them from the table.
    Enganchar(QStringLiteral("AGENTE"), {}, [this](db::Field &f) { TablaAGENTEChange(f); });
    Enganchar(QStringLiteral("CCC"),
              [this](db::Field &f, const QString &t) { TablaCCCSetText(f, t); });
    Enganchar(QStringLiteral("BIC"),
              [this](db::Field &f, const QString &t) { TablaBICSetText(f, t); });
    // LabelBanco is not bound to a field, so it has to be worked out again whenever another record
    // comes up.
    connect(Fuente, qOverload<>(&db::DataSource::recordChanged), this,
            [this] { TablaAfterScroll(); });

    // Each call links one pair, hence the start at 1. The list mixes edits made by the base with
    // those made here: EditMOVIL, for instance, comes between EditCIUDAD and EditNOMBREF.
    QWidget *orden[] = {EditCODIGO,  EditNOMBRE,  EditCIF,      EditDIRECCION,  EditTELEFONO,
                        EditCIUDAD,  EditMOVIL,   EditNOMBREF,  EditDIRECCIONF, EditCIUDADF,
                        EditRECARGO, EditRETIENE, EditEXENTO,   EditFAX,        EditCONTACTO,
                        EditDORIZEV, EditURL,     EditDESCUENTO};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

// Called by the base Editar after the row has been appended and given its code, so the fields can
// already be written.
void TEdCli::ValoresIniciales()
{
    Tabla.fieldByName(QStringLiteral("TARIFA")).setAsInteger(1);
    for (const char *campo : {"RECARGO", "RETIENE", "EXENTO"})
        Tabla.fieldByName(QString::fromLatin1(campo)).setAsBoolean(false);
}

void TEdCli::AlMostrar()
{
    EditRECARGO->setText(QStringLiteral("Aco&gido a ") + NombreRE);
    EditEXENTO->setText(QStringLiteral("E&xento de ") + NombreIVA);
    // FijarLista keeps the text on display and does not mark the field as modified, so refreshing
    // the lists leaves the record untouched.
    EditRUTA->FijarLista(ListaRutas);
    EditFORMAPAGO->FijarLista(ListaFormasPago);
    PageControl1->setCurrentIndex(0);
    // Qt gives no focus to a disabled widget, so another control has to take it when the code is
    // locked.
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
    // Emptied first, so that a blank, unknown or unreadable agent does not leave the previous
    // customer's agent on view.
    LabelAgente->clear();
    try {
        const QString agente = Tabla.fieldByName(QStringLiteral("AGENTE")).asString();
        if (!agente.isEmpty()) {
            db::Table Table3;
            Table3.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"),
                        db::Table::Access::ReadOnly);
            // Only the name is taken. Going through AgenteEncontrado would overwrite the
            // customer's own commission merely by showing the record.
            if (Table3.findKey({agente}))
                LabelAgente->setText(Table3.fieldByName(QStringLiteral("NOMBRE")).asString());
        }
    } catch (...) {
        // A failed lookup is reported but does not stop the form: the bank's name is still worked
        // out below.
        MostrarFallo();
    }
    TablaAfterScroll();
}

// Looks up the typed code filled to three digits: "7" is searched as "007". A code that is not
// found stays in the field as typed, with no name beside it and the commission unchanged.
void TEdCli::TablaAGENTEChange(db::Field &campo)
{
    const QString typed = campo.asString().trimmed();
    if (typed.isEmpty()) {
        LabelAgente->clear();
        return;
    }
    db::Table Table3;
    Table3.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"),
                db::Table::Access::ReadOnly);
    if (Table3.findKey({RellenarCeros(typed, 3)}))
        AgenteEncontrado(Table3);
    else
        LabelAgente->clear();
}

// Expects agentes to stand on the row found. Writing its CODIGO back replaces a short typed code,
// such as "7", with the stored "007".
void TEdCli::AgenteEncontrado(const db::Table &agentes)
{
    // The engine does not call the handler again for its own field.
    Tabla.fieldByName(QStringLiteral("AGENTE"))
        .setAsString(agentes.fieldByName(QStringLiteral("CODIGO")).asString());
    Tabla.fieldByName(QStringLiteral("COMISION"))
        .setAsFloat(agentes.fieldByName(QStringLiteral("COMISION")).asFloat());
    LabelAgente->setText(agentes.fieldByName(QStringLiteral("NOMBRE")).asString());
    EditRUTA->setFocus();
}

void TEdCli::TablaCCCSetText(db::Field &campo, const QString &texto)
{
    QString iban;
    ValidarIBAN(&campo, texto, iban);
    // The BIC comes from the checked IBAN, not from the raw text, and replaces one typed earlier;
    // a different BIC has to be entered after the IBAN. If ValidarIBAN throws, the BIC keeps its
    // value.
    Tabla.fieldByName(QStringLiteral("BIC")).setAsString(BICDeIBAN(iban));
    TablaAfterScroll();
}

void TEdCli::TablaBICSetText(db::Field &campo, const QString &texto)
{
    QString bic;
    ValidarBIC(&campo, texto, bic);
    TablaAfterScroll();
}

void TEdCli::TablaAfterScroll()
{
    // Record number 0 means there is no row to read, except during an insert, where the new row is
    // not numbered yet but its fields can be read.
    if (!Tabla.isOpen() || (Tabla.recNo() == 0 && Tabla.state() != db::Table::State::Insert)) {
        LabelBanco->clear();
        return;
    }
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
}

void TEdCli::BtnAceptarClick()
{
    // Taking the focus makes the edit being left run its exit handling, such as zero-filling the
    // code, before the checks. A shortcut or the Enter key may not move the focus by itself.
    BtnAceptar->setFocus();
    Fuente->updateRecord();
    if (!Obligatorios({{EditCODIGO, QStringLiteral("Código")},
                       {EditNOMBRE, QStringLiteral("Nombre")},
                       {EditDIRECCION, QStringLiteral("Dirección")},
                       {EditCIUDAD, QStringLiteral("Ciudad")},
                       {EditCIF, QStringLiteral("CIF")},
                       {EditNOMBREF, QStringLiteral("Nombre fiscal")},
                       {EditDIRECCIONF, QStringLiteral("Dirección fiscal")},
                       {EditCIUDADF, QStringLiteral("Ciudad fiscal")}})) {
        ModalResult = mrNone;
        return;
    }
    // Compares two yes/no answers: both blank or both filled pass, while a filled IBAN with a
    // blank BIC gives false against true and is refused.
    if (EnBlanco(EditCCC->text()) != EnBlanco(EditBIC->text())) {
        MostrarError(TextoIBANyBIC);
        ModalResult = mrNone;
        return;
    }
    TEdMaestro::BtnAceptarClick();
}
