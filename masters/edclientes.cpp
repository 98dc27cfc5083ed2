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

namespace {

QToolButton *BotonContacto(QWidget *padre, const QString &texto, QRect geometria)
{
    auto *b = new QToolButton(padre);
    b->setText(texto);
    b->setGeometry(geometria);
    return b;
}

} // namespace

TEdCli::TEdCli(QWidget *propietario) : TEdMaestro(propietario, QStringLiteral("CLIENTE.DBF"), 6)
{
    setWindowTitle(QStringLiteral("Edición de Clientes"));
    Panel1->setFixedSize(640, 400);
    BtnAceptar->move(552, 300);
    BtnBorrar->move(552, 300);
    BtnAyuda->move(552, 332);
    BtnCancelar->move(552, 364);
    FijarTamanoDiseno(QSize(640, 419));

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setGeometry(8, 8, 536, 384);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Datos generales"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Datos comerciales"));

    // ---- Datos generales ----
    QWidget *p = TabSheet1;
    CrearEditCodigo(p, QStringLiteral("&Código"), {8, 20, 64, 21});
    EditNOMBRE = Edit(p, "NOMBRE", QStringLiteral("&Nombre"), {80, 20, 300, 21});
    EditCIF = Edit(p, "CIF", QStringLiteral("C&IF/NIF"), {392, 20, 128, 21});
    EditDIRECCION = Edit(p, "DIRECCION", QStringLiteral("&Dirección"), {8, 62, 372, 21});
    EditTELEFONO = Edit(p, "TELEFONO", QStringLiteral("&Teléfono"), {392, 62, 128, 21});
    EditCIUDAD = Edit(p, "CIUDAD", QStringLiteral("CP y &Población"), {8, 104, 372, 21});
    EditMOVIL = Edit(p, "MOVIL", QStringLiteral("&Móvil"), {392, 104, 128, 21});

    auto *fiscales = new QGroupBox(QStringLiteral("Datos fiscales"), p);
    fiscales->setGeometry(8, 132, 372, 128);
    EditNOMBREF = Edit(fiscales, "NOMBREF", QString(), {96, 20, 268, 21});
    Etiqueta(QStringLiteral("Nombre"), fiscales, {8, 23}, EditNOMBREF);
    EditDIRECCIONF = Edit(fiscales, "DIRECCIONF", QString(), {96, 46, 268, 21});
    Etiqueta(QStringLiteral("Dirección"), fiscales, {8, 49}, EditDIRECCIONF);
    EditCIUDADF = Edit(fiscales, "CIUDADF", QString(), {96, 72, 268, 21});
    Etiqueta(QStringLiteral("CP y Población"), fiscales, {8, 75}, EditCIUDADF);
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
    for (int i = 1; i <= 3; ++i)
        EditTARIFA->AnadirOpcion(QString::number(i), QString::number(i))
            ->setGeometry(8 + (i - 1) * 40, 20, 36, 20);
    EditDORIZEV = Edit(p, "DORIZEV", QStringLiteral("Corr&eo electrónico"), {8, 284, 228, 21});
    RCorreo = BotonContacto(p, QStringLiteral("@"), {236, 284, 21, 21});
    EditURL = Edit(p, "URL", QStringLiteral("&Sitio en Internet"), {264, 284, 232, 21});
    RUrl = BotonContacto(p, QStringLiteral("www"), {496, 284, 24, 21});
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
    EditFORMAPAGO->FijarLista({QStringLiteral("Contado"), QStringLiteral("30 días"),
                               QStringLiteral("60 días"), QStringLiteral("90 días"),
                               QStringLiteral("30/60 días"), QStringLiteral("30/60/90 días")});
    Etiqueta(QStringLiteral("A&plazamiento"), pago, {8, 20}, EditFORMAPAGO);
    EditDIASPAGO = Edit(pago, "DIASPAGO", QStringLiteral("Días de &pago"), {176, 36, 80, 21});
    EditDOMICILIA = Edit(pago, "DOMICILIA", QStringLiteral("&Domiciliación"), {264, 36, 240, 21});
    EditCCC = Edit(pago, "CCC", QString(), {48, 70, 228, 21});
    SoloPatron(EditCCC, QStringLiteral("[0-9A-Z ]*"));
    FijarTag(EditCCC, 35);
    Etiqueta(QStringLiteral("I&BAN"), pago, {8, 73}, EditCCC);
    EditBIC = Edit(pago, "BIC", QString(), {320, 70, 100, 21});
    SoloPatron(EditBIC, QStringLiteral("[0-9A-Z]*"));
    FijarTag(EditBIC, 48);
    Etiqueta(QStringLiteral("B&IC"), pago, {288, 73}, EditBIC);
    new QLabel(QStringLiteral("(SWIFT)"), pago);
    pago->findChildren<QLabel *>().last()->move(428, 73);
    LabelBanco = new QLabel(pago);
    LabelBanco->setGeometry(8, 100, 496, 17);

    auto *libres = new QGroupBox(QStringLiteral("Campos libres"), p);
    libres->setGeometry(8, 250, 512, 100);
    EditLIBRE1 = Edit(libres, "LIBRE1", QString(), {8, 20, 496, 21});
    EditLIBRE2 = Edit(libres, "LIBRE2", QString(), {8, 46, 496, 21});
    EditLIBRE3 = Edit(libres, "LIBRE3", QString(), {8, 72, 496, 21});

    PrepararCIF(EditCIF);
    for (db::DBEdit *e : {EditNOMBRE, EditDIRECCION, EditCIUDAD})
        PrepararGemelo(e);
    PrepararContacto(EditDORIZEV, RCorreo, EditURL, RUrl);
    Enganchar(QStringLiteral("AGENTE"), {}, [this](db::Field &f) { TablaAGENTEChange(f); });
    Enganchar(QStringLiteral("CCC"),
              [this](db::Field &f, const QString &t) { TablaCCCSetText(f, t); });
    Enganchar(QStringLiteral("BIC"),
              [this](db::Field &f, const QString &t) { TablaBICSetText(f, t); });
    connect(Fuente, qOverload<>(&db::DataSource::recordChanged), this,
            [this] { TablaAfterScroll(); });

    QWidget *orden[] = {EditCODIGO,  EditNOMBRE,  EditCIF,      EditDIRECCION,  EditTELEFONO,
                        EditCIUDAD,  EditMOVIL,   EditNOMBREF,  EditDIRECCIONF, EditCIUDADF,
                        EditRECARGO, EditRETIENE, EditEXENTO,   EditFAX,        EditCONTACTO,
                        EditDORIZEV, EditURL,     EditDESCUENTO};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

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
    EditRUTA->FijarLista(ListaRutas);
    EditFORMAPAGO->FijarLista(ListaFormasPago);
    PageControl1->setCurrentIndex(0);
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
    LabelAgente->clear();
    try {
        const QString agente = Tabla.fieldByName(QStringLiteral("AGENTE")).asString();
        if (!agente.isEmpty()) {
            db::Table Table3;
            Table3.open(DirDatos, QStringLiteral("AGENTE.DBF"), QStringLiteral("CODIGO"),
                        db::Table::Access::ReadOnly);
            if (Table3.findKey({agente}))
                LabelAgente->setText(Table3.fieldByName(QStringLiteral("NOMBRE")).asString());
        }
    } catch (...) {
        MostrarFallo();
    }
    TablaAfterScroll();
}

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
    if (!Tabla.isOpen() || (Tabla.recNo() == 0 && Tabla.state() != db::Table::State::Insert)) {
        LabelBanco->clear();
        return;
    }
    MostrarNombreBanco(Tabla.fieldByName(QStringLiteral("CCC")).asString(),
                       Tabla.fieldByName(QStringLiteral("BIC")).asString(), LabelBanco);
}

void TEdCli::BtnAceptarClick()
{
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
    if (EnBlanco(EditCCC->text()) != EnBlanco(EditBIC->text())) {
        MostrarError(TextoIBANyBIC);
        ModalResult = mrNone;
        return;
    }
    TEdMaestro::BtnAceptarClick();
}
