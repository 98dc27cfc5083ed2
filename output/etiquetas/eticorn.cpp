/*
 * Gathers customers and suppliers in two dialogs, one printing address labels and the other
 * returning e-mail addresses, and registers the label dialogs for the menu. A search queues rows
 * for the upper list through AgregarDisponible, and the inherited Anadir hands the selected ones
 * to AgregarFila, which keeps the lower list sorted by name. Seleccionar reaches AgregarFila
 * directly with what was typed. The searches share the inherited Tabla, which is reopened for the
 * task at hand, so one task must not run in the middle of another. Imprimir or Destinatarios
 * finally reads the lower list.
 */
#include "output/etiquetas/eticorn.h"

#include "core/basico.h"
#include "core/cursorespera.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/mensajes.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "frame/lanzadores.h"
#include "output/etiquetas/etiart.h"
#include "output/etiquetas/lineasetiquetas.h"

#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Push buttons in a QDialog are auto-default unless told otherwise and would take Enter whenever
// focused; turning that off leaves the choice to FocoEn and the explicit setDefault calls.
QPushButton *Boton(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    b->setMinimumSize(81, 25);
    return b;
}

// A field that the table lacks reads as empty text instead of failing, and the blanks that pad DBF
// character fields are trimmed off.
QString Texto(const db::Table &t, const char *campo)
{
    const db::Field *f = t.findField(QString::fromLatin1(campo));
    return f ? f->asString().trimmed() : QString();
}

// A slot's work with its failure shown.
template <class F>
void Mostrando(F &&f)
{
    // Qt does not support exceptions leaving a slot, so whatever f throws, of any type, has to
    // stop here.
    try {
        f();
    } catch (...) {
        MostrarFallo();
    }
}

// The record of a name in the customers, then in the suppliers, for the print's line callback.
class BuscadorNombres {
public:
    BuscadorNombres()
    {
        // Both files are opened on NOMBRE because Buscar looks up by name. They are separate from
        // the dialog's Tabla, so printing does not move its record.
        clientes_.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBRE"),
                       db::Table::Access::ReadOnly);
        proveedores_.open(DirDatos, QStringLiteral("PROVEEDO.DBF"), QStringLiteral("NOMBRE"),
                          db::Table::Access::ReadOnly);
    }
    ~BuscadorNombres()
    {
        clientes_.close();
        proveedores_.close();
    }
    // Customers win when a name is in both files. Both are tried whatever "Buscar en" says,
    // because switching it keeps the rows already selected. The result points at a member placed
    // on the found record, so it is good only until the next call; a blank or unknown name gives
    // null.
    const db::Table *Buscar(const QString &nombre)
    {
        if (nombre.trimmed().isEmpty())
            return nullptr;
        if (clientes_.findKey({nombre}))
            return &clientes_;
        if (proveedores_.findKey({nombre}))
            return &proveedores_;
        return nullptr;
    }

private:
    db::Table clientes_;
    db::Table proveedores_;
};

} // namespace

// ---- TVEtiCorN ----

TVEtiCorN::TVEtiCorN(QWidget *parent)
        : TVEtiquetador2(parent),
          Formato(QStringLiteral("Etiqueta de correspondencia"), CatalogoEtiquetaCorrespondencia())
{
    setObjectName(QStringLiteral("VEtiCorN"));
    setWindowTitle(QStringLiteral("Etiquetas de correspondencia"));
    setProperty("HelpContext", 588);
    // Replaces the three columns laid out by the base constructor. FilaRango, Seleccionar and
    // AgregarFila rely on this order: 0 code, 1 name, 2 address, 3 city, 4 copies.
    Columnas({42, 187, 92, 92, 30},
             {QString(), QStringLiteral("Nombre"), QStringLiteral("Dirección"),
              QStringLiteral("CP y población"), QStringLiteral("Etq.")});
    setColumnaCopias(4);

    // The cast holds because the TVEtiquetador2 constructor gave TabSheet1 a QGridLayout.
    auto *uno = static_cast<QGridLayout *>(TabSheet1->layout());
    EditCiudad = new QLineEdit(TabSheet1);
    EditCiudad->setObjectName(QStringLiteral("EditCiudad"));
    EditCiudad->setMaxLength(40);
    auto *ciudad = new QLabel(QStringLiteral("CP y población"), TabSheet1);
    ciudad->setBuddy(EditCiudad);
    uno->addWidget(ciudad, 2, 0);
    uno->addWidget(EditCiudad, 2, 1);
    // The base put this button in row 1; adding it again moves it beside the city, now the last
    // edit.
    uno->addWidget(BtnSeleccionar, 2, 2);

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *cp = new QGridLayout(TabSheet3);
    EditCP = new QLineEdit(TabSheet3);
    EditCP->setObjectName(QStringLiteral("EditCP"));
    EditCP->setMaxLength(5);
    EditCP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditCP));
    auto *etiquetaCP = new QLabel(QStringLiteral("Código po&stal comenzando por"), TabSheet3);
    etiquetaCP->setBuddy(EditCP);
    BtnCP = Boton("BtnCP", QStringLiteral("&Buscar"), TabSheet3);
    BtnCP->setEnabled(false);
    cp->addWidget(etiquetaCP, 0, 0);
    cp->addWidget(EditCP, 0, 1);
    cp->addWidget(new QLabel(QStringLiteral("(Mínimo 2 dígitos)"), TabSheet3), 0, 2);
    cp->addWidget(BtnCP, 0, 3);
    PageControl1->addTab(TabSheet3, QStringLiteral("Código postal"));

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto *recientes = new QGridLayout(TabSheet4);
    EditDia = new QLineEdit(TabSheet4);
    EditDia->setObjectName(QStringLiteral("EditDia"));
    EditDia->setText(FechaATexto(Hoy()));
    RFecha1 = new TRFecha(TabSheet4);
    RFecha1->setCampoEdit(EditDia);
    auto *dia = new QLabel(QStringLiteral("D&esde el día"), TabSheet4);
    dia->setBuddy(EditDia);
    RadioGroupDoc = new QGroupBox(QStringLiteral("Doc&umentos"), TabSheet4);
    RadioGroupDoc->setObjectName(QStringLiteral("RadioGroupDoc"));
    auto *docs = new QHBoxLayout(RadioGroupDoc);
    // The order must match tablas in BuscarRecientes, which picks the file by the index of the
    // checked button.
    const QString nombres[3] = {QStringLiteral("Ingresos"), QStringLiteral("Albaranes"),
                                QStringLiteral("Presupuestos")};
    for (int i = 0; i < 3; ++i) {
        RadioDoc[i] = new QRadioButton(nombres[i], RadioGroupDoc);
        docs->addWidget(RadioDoc[i]);
    }
    RadioDoc[0]->setChecked(true);
    BtnRecientes = Boton("BtnRecientes", QStringLiteral("&Buscar"), TabSheet4);
    auto *fecha = new QHBoxLayout;
    fecha->setSpacing(0);
    fecha->addWidget(EditDia, 1);
    fecha->addWidget(RFecha1);
    recientes->addWidget(dia, 0, 0);
    recientes->addLayout(fecha, 0, 1);
    recientes->addWidget(RadioGroupDoc, 1, 0, 1, 2);
    recientes->addWidget(BtnRecientes, 1, 2);
    PageControl1->addTab(TabSheet4, QStringLiteral("Recientes"));

    EditCopias = new QLineEdit(QStringLiteral("1"), Panel1);
    EditCopias->setObjectName(QStringLiteral("EditCopias"));
    EditCopias->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), EditCopias));
    EditCopias->setMaximumWidth(60);
    auto *copias = new QLabel(QStringLiteral("C&opias"), Panel1);
    copias->setBuddy(EditCopias);
    Pie->addWidget(copias, 0, 0);
    Pie->addWidget(EditCopias, 0, 1);
    Pie->setColumnStretch(2, 1);

    BtnImprimir = Boton("BtnImprimir", QStringLiteral("&Imprimir"), Panel1);
    BtnConfigurar = Boton("BtnConfigurar", QStringLiteral("Co&nfigurar"), Panel1);
    // Inserted ahead of the stretch that the base put first, so these buttons stand at the left,
    // apart from "Ayuda" and "Cancelar".
    BotonesPie->insertWidget(0, BtnImprimir);
    BotonesPie->insertWidget(1, BtnConfigurar);
    BtnImprimir->setEnabled(false);

    connect(EditNombre, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditDireccion, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditCiudad, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    // textEdited follows typing only, so a city filled in by NombreElegido does not change the
    // default button.
    connect(EditCiudad, &QLineEdit::textEdited, this, [this] {
        if (BtnSeleccionar->isEnabled())
            BtnSeleccionar->setDefault(true);
    });
    connect(EditCP, &QLineEdit::textChanged, this,
            [this] { BtnCP->setEnabled(EditCP->text().size() >= 2); });
    connect(EditDia, &QLineEdit::textChanged, this, [this] {
        BtnRecientes->setEnabled(!NormalizarFecha(EditDia->text(), false).isEmpty());
    });
    connect(EditCopias, &QLineEdit::editingFinished, this, [this] {
        if (TextoAEntero(EditCopias->text()) <= 0)
            EditCopias->setText(QStringLiteral("1"));
    });
    // "Recientes" looks up customers only, so it is hidden for suppliers. If it is the current
    // page, another is chosen first: at index 3 of 4 pages, (3 + 1) % 4 = 0 leads to "Uno".
    connect(RadioClientes, &QRadioButton::toggled, this, [this](bool clientes) {
        const int indice = PageControl1->indexOf(TabSheet4);
        if (!clientes && PageControl1->currentIndex() == indice)
            PageControl1->setCurrentIndex((indice + 1) % PageControl1->count());
        PageControl1->setTabVisible(indice, clientes);
        if (!clientes && PageControl1->currentIndex() == indice)
            PageControl1->setCurrentIndex(0);
    });
    connect(BtnSeleccionar, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Seleccionar(); }); });
    connect(BtnCP, &QPushButton::clicked, this, [this] { Mostrando([this] { BuscarCP(); }); });
    connect(BtnRecientes, &QPushButton::clicked, this,
            [this] { Mostrando([this] { BuscarRecientes(); }); });
    connect(BtnImprimir, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Imprimir(); }); });
    connect(BtnConfigurar, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Configurar(); }); });
    // Comes last because it uses BtnImprimir; during construction the call reaches this class's
    // version.
    Limpiar();
}

// Runs while the members still exist, so the format choice is stored however the dialog was
// closed.
TVEtiCorN::~TVEtiCorN() { Formato.Reiniciar(); }

// The edit may be read before editingFinished has corrected it, so anything not above zero counts
// as one: "0" gives "1", "12" gives "12".
QString TVEtiCorN::Copias() const
{
    const qint64 n = TextoAEntero(EditCopias->text());
    return QString::number(n > 0 ? n : 1);
}

// The state of the button doubles as the check in Seleccionar, so these conditions are what keeps
// incomplete addresses out of the list.
void TVEtiCorN::ActualizarSeleccionar()
{
    BtnSeleccionar->setEnabled(!EditNombre->text().trimmed().isEmpty() &&
                               !EditDireccion->text().trimmed().isEmpty() &&
                               !EditCiudad->text().trimmed().isEmpty());
}

void TVEtiCorN::Limpiar()
{
    TVEtiquetador::Limpiar();
    BtnImprimir->setEnabled(false);
}

// The format is consulted after the base has set up the dialog, and a failure there is shown
// without stopping the dialog from opening.
void TVEtiCorN::AlMostrar()
{
    TVEtiquetador2::AlMostrar();
    Mostrando([this] { Formato.Sugerencias(BtnImprimir, BtnConfigurar); });
}

// The base goes first and may choose "Añadir" or the range button; the areas tested here are
// outside those. A disabled button is passed over, leaving the default as it was.
void TVEtiCorN::FocoEn(QWidget *control)
{
    TVEtiquetador2::FocoEn(control);
    if (Dentro(control, GroupBox4) && BtnImprimir->isEnabled())
        BtnImprimir->setDefault(true);
    else if (Dentro(control, TabSheet3) && BtnCP->isEnabled())
        BtnCP->setDefault(true);
    else if (Dentro(control, TabSheet4) && BtnRecientes->isEnabled())
        BtnRecientes->setDefault(true);
}

// BitBtn7 is enabled exactly when the selected list has rows, provided ActualizarBotonesListas has
// run just before.
void TVEtiCorN::SeleccionCambiada() { BtnImprimir->setEnabled(BitBtn7->isEnabled()); }

// Runs when the lookup beside EditNombre picks a record. A name not found leaves the address as
// typed. Setting the texts updates BtnSeleccionar through textChanged, which must precede the
// setFocus, as a disabled button takes no focus.
void TVEtiCorN::NombreElegido()
{
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    if (Tabla.findKey({EditNombre->text()})) {
        EditDireccion->setText(Texto(Tabla, "DIRECCION"));
        EditCiudad->setText(Texto(Tabla, "CIUDAD"));
    }
    BtnSeleccionar->setFocus();
}

void TVEtiCorN::Seleccionar()
{
    if (!BtnSeleccionar->isEnabled())
        return;
    // The code is left empty for AgregarFila to look up by name.
    AgregarFila({QString(), EditNombre->text().trimmed(), EditDireccion->text().trimmed(),
                 EditCiudad->text().trimmed(), Copias()});
    // Clearing the edits also disables BtnSeleccionar, so pressing it twice cannot add a blank
    // row.
    EditNombre->clear();
    EditDireccion->clear();
    EditCiudad->clear();
    StringGrid2->SeleccionarPrimeraFila();
    RotularSeleccionados();
    ActualizarBotonesListas();
    SeleccionCambiada();
    BtnImprimir->setDefault(true);
}

// One value per column, in column order. The copies are those in EditCopias at the time of the
// search, not when the row is added.
QStringList TVEtiCorN::FilaRango(const db::Table &t) const
{
    return {Texto(t, "CODIGO"), Texto(t, "NOMBRE"), Texto(t, "DIRECCION"), Texto(t, "CIUDAD"),
            Copias()};
}

void TVEtiCorN::BuscarCP()
{
    const QString prefijo = EditCP->text();
    if (prefijo.size() < 2)
        return;
    const TCursorEspera espera;
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    EmpezarBusqueda();
    // CIUDAD holds the postal code followed by the town, so the prefix is tested on its start:
    // "28" finds "28013 Madrid". The whole file is read, in name order, from customers or
    // suppliers as chosen.
    for (Tabla.first(); !Tabla.eof(); Tabla.next())
        if (Texto(Tabla, "CIUDAD").startsWith(prefijo))
            AgregarDisponible(FilaRango(Tabla));
    MostrarDisponibles();
}

void TVEtiCorN::BuscarRecientes()
{
    const QDate dia = TextoAFecha(NormalizarFecha(EditDia->text(), true));
    if (!dia.isValid())
        return;
    const TCursorEspera espera;
    const char *tablas[3] = {"INGRESO", "ALBARAN", "PRESUPU"};
    int tipo = 0;
    for (int i = 0; i < 3; ++i)
        if (RadioDoc[i]->isChecked())
            tipo = i;
    db::Table documentos;
    const CierreTabla cierreDocumentos{documentos};
    const CierreTabla cierreClientes{Tabla};
    // The file name joins the document type and the activity digit: with digit 1, "Albaranes"
    // reads ALBARAN1.DBF.
    documentos.open(DirDatos,
                    QString::fromLatin1(tablas[tipo]) + DigitoActividad + QStringLiteral(".DBF"),
                    QStringLiteral("FECHA"), db::Table::Access::ReadOnly);
    // Opened here instead of through AbrirTabla because documents carry NOMBREF, so the customers
    // must be searched on that index and not on NOMBRE.
    Tabla.close();
    Tabla.open(DirDatos, QStringLiteral("CLIENTE.DBF"), QStringLiteral("NOMBREF"),
               db::Table::Access::ReadOnly);
    EmpezarBusqueda();
    // The range starts at the chosen day and has no upper end.
    documentos.setRange({dia}, {});
    const QString copias = Copias();
    // A customer's documents come back many times over a year: its row is found once.
    QHash<QString, QStringList> filas;
    for (; !documentos.eof(); documentos.next()) {
        const QString nombre = Texto(documentos, "NOMBREF");
        auto fila = filas.constFind(nombre);
        // Names without a customer are kept too, as an empty list, so a failed lookup is not
        // repeated either.
        if (fila == filas.constEnd()) {
            QStringList nueva;
            if (!nombre.isEmpty() && Tabla.findKey({nombre}))
                nueva = FilaRango(Tabla);
            fila = filas.insert(nombre, nueva);
        }
        // One row is queued per document: three delivery notes of one customer give three rows.
        // Without a customer record the address comes from the document, with a blank as code
        // because an empty first cell would make the grid look empty.
        if (!fila->isEmpty())
            AgregarDisponible(*fila);
        else
            AgregarDisponible({QStringLiteral(" "), nombre, Texto(documentos, "DIRECCIONF"),
                               Texto(documentos, "CIUDADF"), copias});
    }
    MostrarDisponibles();
}

// Expects at least one value, as fila[0] may be written. Rows go in at the place found by
// LugarPorNombre, which depends on the list staying sorted.
void TVEtiCorN::AgregarFila(const QStringList &valores)
{
    bool igual = false;
    const int lugar = LugarPorNombre(valores.value(1), igual);
    if (igual) {
        // Refusing leaves the row as it was; accepting adds up the labels, so 2 selected and 3 new
        // make 5.
        if (Confirmar(u'"' + valores.value(1) +
                      QStringLiteral("\" ya está seleccionado.\r\r¿Desea aumentar su número de "
                                     "etiquetas?"))) {
            const qint64 suma =
                TextoAEntero(StringGrid2->Cells(4, lugar)) + TextoAEntero(valores.value(4));
            StringGrid2->setCells(4, lugar, QString::number(suma));
        }
        return;
    }
    QStringList fila = valores;
    // CodigoDeNombre reopens Tabla, so AgregarFila must not be called while a search is walking
    // through it.
    if (fila.value(0).trimmed().isEmpty())
        fila[0] = CodigoDeNombre(fila.value(1));
    // An empty grid still has one blank row, which is filled in place; inserting would leave it
    // behind in the list.
    if (!StringGrid2->Vacia())
        StringGrid2->InsertarFila(lugar);
    for (int c = 0; c < StringGrid2->ColCount(); ++c)
        StringGrid2->setCells(c, lugar, fila.value(c));
}

void TVEtiCorN::Imprimir()
{
    if (StringGrid2->Vacia())
        return;
    bool impreso = false;
    {
        // The block ends before accept, so the name tables are closed by then. The order matters:
        // lineas calls into buscador and is destroyed first.
        BuscadorNombres buscador;
        TLineasEtiCorN lineas(StringGrid2->Filas(), [&buscador](const QStringList &fila) {
            return buscador.Buscar(fila.value(1));
        });
        impreso = Formato.Imprimir(lineas.Callback());
    }
    // A print that did not take place keeps the dialog open with its list intact.
    if (impreso)
        accept();
}

void TVEtiCorN::Configurar()
{
    Formato.Configurar(this);
    // The configuration may have changed what the two buttons should suggest.
    Formato.Sugerencias(BtnImprimir, BtnConfigurar);
}

// ---- TVDirCorE ----

TVDirCorE::TVDirCorE(QWidget *parent) : TVEtiquetador2(parent)
{
    setObjectName(QStringLiteral("VDirCorE"));
    setWindowTitle(QStringLiteral("Destinatarios del correo-e"));
    setProperty("HelpContext", 577);
    LabelDireccion->setText(QStringLiteral("Co&rreo-e"));
    // Columns are 0 code, 1 name and 2 e-mail address; there are no copies, as an address is used
    // once.
    Columnas({42, 200, 205}, {QString(), QStringLiteral("Nombre"), QStringLiteral("Correo-e")});
    BtnEnviar = Boton("BtnEnviar", QStringLiteral("Env&iar"), Panel1);
    BotonesPie->insertWidget(0, BtnEnviar);
    connect(EditNombre, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(EditDireccion, &QLineEdit::textChanged, this, [this] { ActualizarSeleccionar(); });
    connect(BtnSeleccionar, &QPushButton::clicked, this,
            [this] { Mostrando([this] { Seleccionar(); }); });
    // The dialog can only be accepted with at least one recipient, on which PedirDestinatarios
    // relies.
    connect(BtnEnviar, &QPushButton::clicked, this, [this] {
        if (!StringGrid2->Vacia())
            accept();
    });
    Limpiar();
}

void TVDirCorE::ActualizarSeleccionar()
{
    BtnSeleccionar->setEnabled(!EditNombre->text().trimmed().isEmpty() &&
                               !EditDireccion->text().trimmed().isEmpty());
}

void TVDirCorE::Limpiar()
{
    TVEtiquetador::Limpiar();
    BtnEnviar->setEnabled(false);
}

void TVDirCorE::FocoEn(QWidget *control)
{
    TVEtiquetador2::FocoEn(control);
    if (Dentro(control, GroupBox4) && BtnEnviar->isEnabled())
        BtnEnviar->setDefault(true);
}

void TVDirCorE::SeleccionCambiada() { BtnEnviar->setEnabled(BitBtn7->isEnabled()); }

void TVDirCorE::NombreElegido()
{
    const CierreTabla cierre{Tabla};
    AbrirTabla();
    // The e-mail address is kept in the field DORIZEV; it replaces what was typed even when the
    // record has none.
    if (Tabla.findKey({EditNombre->text()}))
        EditDireccion->setText(Texto(Tabla, "DORIZEV"));
    BtnSeleccionar->setFocus();
}

void TVDirCorE::Seleccionar()
{
    if (!BtnSeleccionar->isEnabled())
        return;
    AgregarFila({QString(), EditNombre->text().trimmed(), EditDireccion->text().trimmed()});
    EditNombre->clear();
    EditDireccion->clear();
    StringGrid2->SeleccionarPrimeraFila();
    RotularSeleccionados();
    ActualizarBotonesListas();
    SeleccionCambiada();
    BtnEnviar->setDefault(true);
}

// An empty list tells BuscarRango to skip the record, so those without an e-mail address are not
// offered.
QStringList TVDirCorE::FilaRango(const db::Table &t) const
{
    const QString direccion = Texto(t, "DORIZEV");
    if (direccion.isEmpty())
        return {};
    return {Texto(t, "CODIGO"), Texto(t, "NOMBRE"), direccion};
}

void TVDirCorE::AgregarFila(const QStringList &valores)
{
    bool igual = false;
    const int lugar = LugarPorNombre(valores.value(1), igual);
    // Rows are compared by name, not address: a second address under the same name is refused as
    // well.
    if (igual) {
        MostrarInformacion(u'"' + valores.value(1) +
                           QStringLiteral("\" ya está seleccionado.\r\rNo será repetido."));
        return;
    }
    QStringList fila = valores;
    if (fila.value(0).trimmed().isEmpty())
        fila[0] = CodigoDeNombre(fila.value(1));
    if (!StringGrid2->Vacia())
        StringGrid2->InsertarFila(lugar);
    for (int c = 0; c < StringGrid2->ColCount(); ++c)
        StringGrid2->setCells(c, lugar, fila.value(c));
}

// Filas gives no rows for a blank grid, so the text is then empty; rows "a" and "b" give "a; b".
QString TVDirCorE::Destinatarios() const
{
    QStringList direcciones;
    for (const QStringList &fila : StringGrid2->Filas())
        direcciones << fila.value(2);
    return direcciones.join(QStringLiteral("; "));
}

QString PedirDestinatarios(QWidget *parent)
{
    TVDirCorE dialogo(parent);
    // The addresses are read while the dialog still exists. Rows without an address are not let
    // in, so an empty result means that the user cancelled.
    return dialogo.exec() == QDialog::Accepted ? dialogo.Destinatarios() : QString();
}

void RegistrarEtiquetas()
{
    // Only a factory is registered: a new dialog is made on request, with propietario as its
    // parent.
    RegistrarDialogo(QStringLiteral("EtiCorN1"),
                     [](QWidget *propietario) { return new TVEtiCorN(propietario); });
    RegistrarDialogo(QStringLiteral("EtiArt1"),
                     [](QWidget *propietario) { return new TVEtiArt(propietario); });
}
