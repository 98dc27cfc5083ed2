#include "masters/edproveedores.h"

#include "core/basico.h"
#include "core/editnum.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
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

// The company's ten headings; the default names while no company gave its own.
QStringList Epigrafes()
{
    return ListaEpigrafes.size() == EpigrafesPorOmision.size() ? ListaEpigrafes
                                                               : EpigrafesPorOmision;
}

} // namespace

TEdPro::TEdPro(QWidget *propietario) : TEdMaestro(propietario, QStringLiteral("PROVEEDO.DBF"), 6)
{
    setWindowTitle(QStringLiteral("Edición de Proveedores"));
    Panel1->setFixedSize(640, 360);
    BtnAceptar->move(552, 260);
    BtnBorrar->move(552, 260);
    BtnAyuda->move(552, 292);
    BtnCancelar->move(552, 324);
    FijarTamanoDiseno(QSize(640, 379));

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setGeometry(8, 8, 536, 344);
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
    EditFAX = Edit(p, "FAX", QStringLiteral("&Fax"), {392, 104, 128, 21});

    auto *fiscales = new QGroupBox(QStringLiteral("Datos fiscales"), p);
    fiscales->setGeometry(8, 132, 372, 104);
    EditNOMBREF = Edit(fiscales, "NOMBREF", QString(), {96, 20, 268, 21});
    Etiqueta(QStringLiteral("Nombre"), fiscales, {8, 23}, EditNOMBREF);
    EditDIRECCIONF = Edit(fiscales, "DIRECCIONF", QString(), {96, 46, 268, 21});
    Etiqueta(QStringLiteral("Dirección"), fiscales, {8, 49}, EditDIRECCIONF);
    EditCIUDADF = Edit(fiscales, "CIUDADF", QString(), {96, 72, 268, 21});
    Etiqueta(QStringLiteral("CP y Población"), fiscales, {8, 75}, EditCIUDADF);

    EditMOVIL = Edit(p, "MOVIL", QStringLiteral("&Móvil"), {392, 146, 128, 21});
    EditCONTACTO = Edit(p, "CONTACTO", QStringLiteral("C&ontacto"), {392, 188, 128, 21});
    EditDORIZEV = Edit(p, "DORIZEV", QStringLiteral("Corr&eo electrónico"), {8, 262, 228, 21});
    RCorreo = BotonContacto(p, QStringLiteral("@"), {236, 262, 21, 21});
    EditURL = Edit(p, "URL", QStringLiteral("&Sitio en Internet"), {264, 262, 232, 21});
    RUrl = BotonContacto(p, QStringLiteral("www"), {496, 262, 24, 21});

    // ---- Datos comerciales ----
    p = TabSheet2;
    EditEPIGRAFE = new QComboBox(p);
    EditEPIGRAFE->setGeometry(8, 20, 300, 21);
    EditEPIGRAFE->setMaxVisibleItems(10);
    Etiqueta(QStringLiteral("Epí&grafe de gasto más frecuente"), p, {8, 4}, EditEPIGRAFE);
    EditEPIReal = Enlazar(new db::DBEdit(p), "EPIGRAFE");
    EditEPIReal->hide();
    auto *retencion = Enlazar(new TDBEditNum(p), "RETENCION");
    retencion->setUnidades(QStringLiteral("%"));
    retencion->setNegativo(false);
    retencion->setGeometry(8, 62, 80, 21);
    Etiqueta(QStringLiteral("&Retención que repercute"), p, {8, 46}, retencion);
    EditRETENCION = retencion;
    EditEXENTO = Enlazar(new db::DBCheckBox(QStringLiteral("&Factura sin IVA"), p), "EXENTO");
    EditEXENTO->setGeometry(200, 62, 300, 20);

    auto *pago = new QGroupBox(QStringLiteral("Forma de pago"), p);
    pago->setGeometry(8, 92, 512, 64);
    EditFORMAPAGO = Enlazar(new TDBComboLista(pago), "FORMAPAGO");
    EditFORMAPAGO->setGeometry(8, 36, 160, 21);
    Etiqueta(QStringLiteral("A&plazamiento"), pago, {8, 20}, EditFORMAPAGO);
    EditDIASPAGO = Edit(pago, "DIASPAGO", QStringLiteral("Día&s de pago"), {176, 36, 80, 21});

    auto *libres = new QGroupBox(QStringLiteral("Campos libres"), p);
    libres->setGeometry(8, 164, 512, 100);
    EditLIBRE1 = Edit(libres, "LIBRE1", QString(), {8, 20, 496, 21});
    EditLIBRE2 = Edit(libres, "LIBRE2", QString(), {8, 46, 496, 21});
    EditLIBRE3 = Edit(libres, "LIBRE3", QString(), {8, 72, 496, 21});

    PrepararCIF(EditCIF);
    for (db::DBEdit *e : {EditNOMBRE, EditDIRECCION, EditCIUDAD})
        PrepararGemelo(e);
    PrepararContacto(EditDORIZEV, RCorreo, EditURL, RUrl);
    connect(EditEPIReal, &QLineEdit::textChanged, this, [this] { EditEPIRealChange(); });
    connect(EditEPIGRAFE, &QComboBox::activated, this, [this](int i) { EditEPIGRAFEChange(i); });

    QWidget *orden[] = {EditCODIGO, EditNOMBRE,   EditCIF,     EditDIRECCION,  EditTELEFONO,
                        EditCIUDAD, EditFAX,      EditNOMBREF, EditDIRECCIONF, EditCIUDADF,
                        EditMOVIL,  EditCONTACTO, EditDORIZEV, EditURL};
    for (size_t i = 1; i < std::size(orden); ++i)
        setTabOrder(orden[i - 1], orden[i]);
}

void TEdPro::ValoresIniciales() { Tabla.fieldByName(QStringLiteral("EXENTO")).setAsBoolean(false); }

void TEdPro::AlMostrar()
{
    EditFORMAPAGO->FijarLista(ListaFormasPago);
    {
        const QSignalBlocker bloqueo(EditEPIGRAFE);
        EditEPIGRAFE->clear();
        EditEPIGRAFE->addItems(Epigrafes());
        EditEPIGRAFE->setCurrentIndex(
            qBound(0, TextoAEntero(EditEPIReal->text()), EditEPIGRAFE->count() - 1));
    }
    EditEXENTO->setText(QStringLiteral("&Factura sin ") + NombreIVA);
    PageControl1->setCurrentIndex(0);
    if (EditCODIGO->isEnabled())
        EditCODIGO->setFocus();
    else
        BtnBorrar->setFocus();
}

void TEdPro::EditEPIRealChange()
{
    const QString texto = EditEPIReal->text().trimmed();
    const int indice = texto.isEmpty() ? 0 : texto.toInt();
    if (indice != EditEPIGRAFE->currentIndex() && indice >= 0 && indice < EditEPIGRAFE->count())
        EditEPIGRAFE->setCurrentIndex(indice);
}

void TEdPro::EditEPIGRAFEChange(int indice)
{
    const auto estado = Tabla.state();
    if (indice < 0 || (estado != db::Table::State::Edit && estado != db::Table::State::Insert))
        return;
    try {
        Tabla.fieldByName(QStringLiteral("EPIGRAFE")).setAsInteger(indice);
    } catch (...) {
        MostrarFallo();
    }
}

void TEdPro::BtnAceptarClick()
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
    TEdMaestro::BtnAceptarClick();
}
