#include "documents/gastos.h"

#include "documents/edgastos.h"
#include "documents/servicioslineas.h"
#include "documents/tiposdocumento.h"
#include "documents/vdocumentos.h"

#include "core/controleshint.h"
#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "frame/lanzadores.h"

#include "platform/db/table.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

QPointer<TVGastos> &VGastos()
{
    static QPointer<TVGastos> ventana;
    return ventana;
}

} // namespace

TVGastos *VentanaGastos() { return VGastos().data(); }

TVGastos::TVGastos(QWidget *propietario) : TFicheros(propietario)
{
    setWindowTitle(QStringLiteral("Gastos"));
    Tabla.setDatabaseName(DirDatos);
    Tabla.setTableName(FicheroDocumento(tdGastos));
    CampoBusqueda1 = QStringLiteral("NUMERO");
    CampoBusqueda2 = QStringLiteral("NOMBREF");
    TextoBanda(3, QStringLiteral("Proveedor"));
    Edit2->setCampoDrop(QStringLiteral("NOMBREF"));
    Global = false;
    ModoPegar = 0;
    UsarSeries(tdGastos);
    AbrirTabla();

    PopupMenu1->addSeparator();
    Listado1 = NuevaOpcion(QStringLiteral("Listado..."), 0, nullptr, [this] { BotonPrincipal(0); });
    Estadistica1 =
        NuevaOpcion(QStringLiteral("Estadística..."), 0, nullptr, [this] { BotonPrincipal(4); });

    EdGas = new TEdGas(this);
    AsignarEditor(EdGas);
    // The search dialog's look inside the lines and instalments of each expense it tries.
    auto contenido = std::make_shared<TBuscarEnContenido>(::TipoDocumento(tdGastos).Letra, true);
    BusquedaExtra = [contenido](const QString &clave, const QString &texto, const QString &patron,
                                bool comodines) {
        return (*contenido)(clave, texto, patron, comodines);
    };
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVGastos::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
    DefinirCampo(QStringLiteral("FECHA"), QStringLiteral("Fecha"), 0);
    DefinirCampo(QStringLiteral("NOMBREF"), QStringLiteral("Proveedor"), 0);
    for (int i = 1; i <= 3; ++i) {
        const QString n = QString::number(i);
        DefinirCampo(QStringLiteral("BASE") + n, QStringLiteral("Base ") + n, 2);
        DefinirCampo(QStringLiteral("IVA") + n, NombreIVA + u' ' + n, 3);
        DefinirCampo(QStringLiteral("RE") + n, NombreRE + u' ' + n, 3);
    }
    DefinirCampo(QStringLiteral("EXENTO"), QStringLiteral("Exento ") + NombreIVA, 4);
    DefinirCampo(QStringLiteral("IVAINCL"), NombreIVA + QStringLiteral(" incluido"), 4);
    DefinirCampo(QStringLiteral("DESCUENTO"), QStringLiteral("Dto."), 3);
    DefinirCampo(QStringLiteral("RETENCION"), QStringLiteral("Retención"), 3);
    DefinirCampo(QStringLiteral("RETENIDO"), QStringLiteral("Retenido"), 2);
    DefinirCampo(QStringLiteral("PENDIENTE"), QStringLiteral("Pendiente"), 2);
    DefinirCampo(QStringLiteral("FECHAOPERA"), QStringLiteral("F. Operación"), 0);
    DefinirCampo(QStringLiteral("NUMFACTURA"), QStringLiteral("Nº Factura"), 0);
    DefinirCampo(QStringLiteral("FORMAPAGO"), QStringLiteral("Forma de pago"), 0);
    DefinirCampo(QStringLiteral("DIASPAGO"), QStringLiteral("Días de pago"), 0);
    DefinirCampo(QStringLiteral("SINCONT"), QStringLiteral("Sin cont."), 4);
    DefinirCampo(QStringLiteral("EPIGRAFE"), QStringLiteral("Epígrafe"), 13);
    DefinirCampo(QStringLiteral("DEDUCIBLE"), QStringLiteral("Deducible"), 14);
    DefinirCampo(QStringLiteral("EURO"), QStringLiteral("EURO"), 0).Visible = false;
}

// ---- Menu and main toolbar ----

void TVGastos::MenuPopup()
{
    TFicheros::MenuPopup();
    const TServiciosDocumentos &s = ServiciosDocumentos();
    if (!s.Listado)
        Listado1->setEnabled(false);
    if (!s.Estadistica)
        Estadistica1->setEnabled(false);
}

quint8 TVGastos::BotonesDisponibles() const
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    quint8 botones = 0;
    if (s.Listado)
        botones |= 1u << 0;
    if (s.Estadistica)
        botones |= 1u << 4;
    return botones;
}

void TVGastos::Activada()
{
    BotonesPrincipales = BotonesDisponibles();
    TFicheros::Activada();
}

void TVGastos::BotonPrincipal(int indice)
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    if (indice == 0 && s.Listado)
        s.Listado(tdGastos, QString());
    else if (indice == 4 && s.Estadistica)
        s.Estadistica(tdGastos);
}

bool TVGastos::AceptaArrastre(const QMimeData *datos, int indice)
{
    if (indice != 0)
        return false;
    return ServiciosDocumentos().Listado && TFicheros::AceptaArrastre(datos, indice);
}

void TVGastos::SoltarEnBoton(const QMimeData *datos, int indice)
{
    if (!AceptaArrastre(datos, indice) || TablaVacia())
        return;
    ServiciosDocumentos().Listado(tdGastos,
                                  Tabla.fieldByName(QStringLiteral("NOMBREF")).asString());
}

// ---- Operations ----

void TVGastos::Copiar()
{
    if (TablaVacia())
        return;
    TFicheros::Copiar();
    CopiarContenido(::TipoDocumento(tdGastos).Letra +
                    Tabla.fieldByName(QStringLiteral("NUMERO")).asString());
    ActualizaMenuEditar();
}

void TVGastos::Pegar(bool abrirEditor)
{
    if (!PuedePegar())
        return;
    TFicheros::Pegar(false);
    // The new record is appended in the editor's table: its lines go to the editor's grid.
    PegarContenido(EdGas->GridCont);
    if (!abrirEditor)
        return;
    EdGas->Pegado = true;
    try {
        EdGas->Editar(true, true);
    } catch (...) {
        EdGas->Pegado = false;
        throw;
    }
    EdGas->Pegado = false;
    ActualizaBotones();
}

void RegistrarGastos()
{
    RegistrarAccion(QStringLiteral("Gastos1"),
                    [](QAction *) { return AbrirVentanaFichero(VGastos()) != nullptr; });
    RegistrarClaseFichero(VGastos(), arGastos);
}
