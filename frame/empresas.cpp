#include "frame/empresas.h"

#include "core/aperturaempresa.h"
#include "core/barraestado.h"
#include "core/cursorespera.h"
#include "core/empresaini.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/labelhtml.h"
#include "core/mensajes.h"
#include "core/seriesdocumentos.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"
#include "core/vaviso.h"
#include "frame/clave.h"
#include "frame/edempresas.h"
#include "frame/lanzadores.h"
#include "frame/optimizar.h"
#include "frame/qn.h"

#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <utility>

namespace {

TCambioDeEmpresaVentanas &CambioVentanas()
{
    static TCambioDeEmpresaVentanas cambio;
    return cambio;
}

QString Texto(const db::Table &t, const QString &campo)
{
    return t.fieldExists(campo) ? t.fieldByName(campo).asString().trimmed() : QString();
}

// The default formats the company lacks, copied from the data root; the names of those the data
// root lacks too.
QStringList CopiarFormatos()
{
    QStringList faltan;
    for (const QString &nombre : FormatosDeEmpresa()) {
        if (!BuscarFichero(DirDatos, nombre).isEmpty())
            continue;
        QString enRaiz = nombre;
        enRaiz[enRaiz.indexOf(u'.')] = u'_';
        const QString origen = BuscarFichero(DirRed, enRaiz);
        if (origen.isEmpty()) {
            faltan << nombre;
            continue;
        }
        CopiarFichero(origen, DirDatos + nombre);
    }
    return faltan;
}

// With the e-mail module, the default e-mail bodies this station lacks, copied from the data root
// into the program folder; a body the data root lacks is left to the settings window.
void CopiarCuerposCorreo()
{
    if (RutaDorizev.isEmpty())
        return;
    for (const char16_t *nombre :
         {u"Factura.rtf", u"Albarán.rtf", u"Presupuesto.rtf", u"Pedido.rtf"}) {
        const QString fichero = QString::fromUtf16(nombre);
        if (!BuscarFichero(DirLocal, fichero).isEmpty())
            continue;
        QString enRaiz = fichero;
        enRaiz[enRaiz.indexOf(u'.')] = u'_';
        const QString origen = BuscarFichero(DirRed, enRaiz);
        if (origen.isEmpty())
            continue;
        try {
            CopiarFichero(origen, DirLocal + fichero);
        } catch (const EInOutError &) {
            // The company opens all the same: the body can be written in the settings window.
            MostrarFallo();
        }
    }
}

// The windows kept always visible at the last exit, opened at the first opening of the run.
void AbrirVentanasFijas()
{
    if (FicheroIni.isEmpty())
        return;
    const text::IniFile ini(FicheroIni);
    for (const QString &clave : ini.readSection(QStringLiteral("Ficheros"))) {
        const int numero = NumeroVentana(clave.left(3));
        if (numero > 1)
            AbrirVentanaPorNumero(numero);
    }
}

// A large index rebuilt while the company opens moves the progress bar of the companies window's
// status bar, when the window is there.
TProgresoTablas ProgresoEnBarra()
{
    TVEmpresas *v = VentanaEmpresas();
    if (!v || !v->BarraDeEstado1)
        return {};
    return [barra = QPointer<TBarraDeEstado>(v->BarraDeEstado1)](const QString &, quint64 hechos,
                                                                 quint64 total) {
        if (!barra || !ReconstruccionLarga(total))
            return;
        if (hechos == 0)
            barra->IniciarProgreso(0, 100);
        barra->PosicionProgreso(int(hechos * 100 / total));
        if (hechos >= total)
            barra->TerminarProgreso();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

} // namespace

bool EsCodigoEmpresa(const QString &codigo) { return codigo.size() == 5 && SoloDigitos(codigo); }

const QStringList &FormatosDeEmpresa()
{
    static const QStringList nombres{QStringLiteral("Factura.fmt"),
                                     QStringLiteral("Albaran.fmt"),
                                     QStringLiteral("Presupuesto.fmt"),
                                     QStringLiteral("Tique.fmt"),
                                     QStringLiteral("Pedido.fmt"),
                                     QStringLiteral("Recibo.fmt"),
                                     QStringLiteral("Etiqueta de articulo.fmt"),
                                     QStringLiteral("Etiqueta de correspondencia.fmt")};
    return nombres;
}

QString TextoBienvenida()
{
    return QStringLiteral("¡Bienvenido a <C navy><B>") + TituloAplicacion +
           QStringLiteral("</B><C black>!<BR><BR>Para comenzar a trabajar deberá crear una "
                          "empresa pulsando el botón <B>Insertar</B> en la ventana "
                          "<B>Empresas</B> que aparece tras este mensaje.");
}

QString TextoAvisoTallas()
{
    return QStringLiteral(
        "Tenga presente que en la opción <C navy><B>Otros | Configurar Quantoria...</B></C> es "
        "posible configurar el uso de <C navy><B>tallas</B></C> y <C navy><B>colores</B></C> o "
        "<C navy><B>trazabilidad de artículos</B></C> dentro de la empresa activa.");
}

QString TextoFormatosQueFaltan(const QStringList &formatos)
{
    return text::format(
        QStringLiteral("La empresa se ha abierto, pero no se han encontrado en \"%s\" estos "
                       "formatos predefinidos, que la empresa no tiene todavía:\r\r%s\r\rPodrá "
                       "crearlos o cargarlos con el editor de formatos."),
        {DirRed, formatos.join(QStringLiteral("\r"))});
}

TCambioDeEmpresaVentanas FijarCambioDeEmpresaVentanas(TCambioDeEmpresaVentanas cambio)
{
    return std::exchange(CambioVentanas(), std::move(cambio));
}

void ActivarEmpresa(const db::Table &empresa, bool completa)
{
    const QString codigo = Texto(empresa, QStringLiteral("CODIGO"));
    if (!EsCodigoEmpresa(codigo))
        throw EQuantoria(text::format(
            QStringLiteral("El código de empresa \"%s\" no es válido: debe tener cinco dígitos."),
            {codigo}));
    const TCursorEspera espera;
    TVQN *vqn = TVQN::VQN();

    if (completa)
        CerrarVentanasCuenta(QString());
    if (vqn) {
        vqn->VaciarDialogos();
        vqn->LimpiarEtiquetas();
    } else {
        BorrarSeries();
    }

    if (completa && !EmpresaCodigo.isEmpty()) {
        GuardarEmpresaIni();
        ReiniciarImpresores();
        if (vqn)
            vqn->ReiniciarFormatosEtiquetas();
    }

    const QString anterior = EmpresaCodigo;
    EmpresaCodigo = codigo;
    EmpresaNombre = Texto(empresa, QStringLiteral("NOMBRE"));
    ActividadActual = 0;
    DigitoActividad = QLatin1Char('1');
    QStringList actividades;
    for (int i = 1; i <= 3; ++i) {
        const QString nombre = Texto(empresa, QStringLiteral("ACTIVIDAD%1").arg(i));
        if (!nombre.isEmpty())
            actividades << nombre;
    }
    if (vqn) {
        vqn->ConstruirActividades(actividades);
        vqn->setWindowTitle(
            QStringLiteral("%1 - [%2: %3]").arg(NombreProducto, codigo, EmpresaNombre));
    }
    RetencionEmpresa = empresa.fieldByName(QStringLiteral("RETENCION")).asFloat();
    RetencionSobreTotal = empresa.fieldByName(QStringLiteral("TIPORET")).asBoolean();
    EmpresaEnRE = empresa.fieldByName(QStringLiteral("RE")).asBoolean();

    const QString raiz = QDir::cleanPath(DirRed);
    if (!QDir::setCurrent(raiz))
        throw EInOutError(
            text::format(QStringLiteral("No se puede acceder a la carpeta \"%s\"."), {raiz}));
    DirDatos = DirRed + codigo + u'/';
    if (!QDir().mkpath(DirDatos))
        throw EInOutError(text::format(
            QStringLiteral("No se ha podido crear la carpeta de la empresa \"%s\"."), {DirDatos}));

    QStringList formatosQueFaltan;
    if (completa) {
        PrepararTablasEmpresa(CodigoEmpresaNueva == codigo, ProgresoEnBarra());
        if (CodigoEmpresaNueva == codigo)
            CodigoEmpresaNueva.clear();
        formatosQueFaltan = CopiarFormatos();
        CopiarCuerposCorreo();
    }

    if (!anterior.isEmpty()) {
        if (anterior != codigo) {
            if (CambioVentanas())
                CambioVentanas()(anterior);
            else
                CambiarEmpresaVentanas(anterior);
        }
    } else {
        AbrirVentanasFijas();
        if (vqn)
            vqn->PrimeraEmpresaAbierta();
    }
    if (vqn)
        vqn->FijarEmpresaEnRE(EmpresaEnRE);

    if (completa) {
        CargarEpigrafes(empresa);
        NotificarImpresores();
    }
    if (completa && !UsarTallasOColores && !UsarTrazabilidad && OpcionesDM.AvisarTallasYColores) {
        TVAvi aviso(vqn);
        aviso.setWindowTitle(QStringLiteral("Aviso importante"));
        bool mostrar = true;
        aviso.Avisar(TextoAvisoTallas(), mostrar);
        OpcionesDM.AvisarTallasYColores = mostrar;
    }
    if (!formatosQueFaltan.isEmpty())
        MostrarAviso(TextoFormatosQueFaltan(formatosQueFaltan));
}

bool ComprobarClave(const db::Table &empresas)
{
    if (!empresas.isOpen() || empresas.recNo() == 0)
        return true;
    const QString codigo = Texto(empresas, QStringLiteral("CODIGO"));
    if (codigo.isEmpty())
        return true;
    TVClave clave(QApplication::activeWindow());
    return clave.PedirClave(codigo);
}

void BienvenidaSinEmpresas(db::Table &empresas)
{
    empresas.refresh();
    if (!empresas.isEmpty())
        return;
    MensajeHTML(TextoBienvenida(), mtInformation, {mbOK});
}

// ---- The companies window ----

namespace {

QPointer<TVEmpresas> &VEmpresas()
{
    static QPointer<TVEmpresas> ventana;
    return ventana;
}

} // namespace

TVEmpresas *VentanaEmpresas() { return VEmpresas().data(); }

TVEmpresas::TVEmpresas(QWidget *propietario) : TFicheros(propietario)
{
    setWindowTitle(QStringLiteral("Empresas"));
    Tabla.setDatabaseName(DirRed);
    Tabla.setTableName(QStringLiteral("empresa.dbf"));
    TextoBanda(2, QStringLiteral("Código"));
    TextoBanda(3, QStringLiteral("Nombre"));
    CampoBusqueda1 = QStringLiteral("CODIGO");
    CampoBusqueda2 = QStringLiteral("NOMBRE");
    TipoBusqueda = {tbCodigo, tbTexto};
    Global = true;
    AbrirTabla();
    PopupMenu1->addSeparator();
    Optimizar1 = NuevaOpcion(QStringLiteral("Optimizar"), 0, nullptr, [this] { Optimizar(); });
    EdEmp = new TEdEmp(this);
    AsignarEditor(EdEmp);
    CambiaFormStyle(TEstiloFichero::HijaMdi);
}

void TVEmpresas::DefinirColumnas()
{
    DefinirCampo(QStringLiteral("CODIGO"), QStringLiteral("Cód."), 0);
    DefinirCampo(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 0);
    DefinirCampo(QStringLiteral("DIRECCION"), QStringLiteral("Dirección"), 0);
    DefinirCampo(QStringLiteral("CIUDAD"), QStringLiteral("CP y Población"), 0);
    for (int i = 1; i <= 3; ++i)
        DefinirCampo(QStringLiteral("ACTIVIDAD%1").arg(i), QStringLiteral("Actividad %1").arg(i),
                     0);
    DefinirCampo(QStringLiteral("RETENCION"), QStringLiteral("Retención"), 3);
    DefinirCampo(QStringLiteral("TIPORET"), QStringLiteral("Sobre el total"), 4);
    for (int i = 1; i <= 10; ++i)
        DefinirCampo(QStringLiteral("EPIGRAFE%1").arg(i), QStringLiteral("Epígrafe %1").arg(i), 0);
    DefinirCampo(QStringLiteral("RE"), NombreRE, 4);
    DefinirCampo(QStringLiteral("CCC"), QStringLiteral("IBAN"), 0);
    DefinirCampo(QStringLiteral("CLAVE"), QStringLiteral("Clave"), 0).Visible = false;
}

bool TVEmpresas::ComprobarClave() { return ::ComprobarClave(Tabla); }

void TVEmpresas::ActivarEmpresa(bool completa) { ::ActivarEmpresa(Tabla, completa); }

void TVEmpresas::Modificar()
{
    // TEdEmp asks the password before its base's Modificar.
    TFicheros::Modificar();
}

void TVEmpresas::Borrar()
{
    // TEdEmp refuses the open company and asks the password before its base's Borrar.
    TFicheros::Borrar();
}

void TVEmpresas::Optimizar()
{
    if (TablaVacia())
        return;
    // The open company, or another one once its password is given.
    const QString codigo = Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    if (codigo != EmpresaCodigo && !ComprobarClave())
        return;
    OptimizarEmpresa(codigo, this);
}

void TVEmpresas::Seleccionar()
{
    if (TablaVacia())
        return;
    const QString codigo = Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    if (codigo != EmpresaCodigo) {
        if (!ComprobarClave())
            return;
        ActivarEmpresa(true);
        if (EnlacesPrincipal().AvisarAlbaranesPendientes)
            EnlacesPrincipal().AvisarAlbaranesPendientes();
    }
    if (QMdiSubWindow *sub = SubVentana())
        sub->close();
    else
        close();
}

void TVEmpresas::CambioDeEmpresa(const QString &) {}

void RegistrarEmpresas()
{
    RegistrarAccion(QStringLiteral("Empresas1"),
                    [](QAction *) { return AbrirVentanaFichero(VEmpresas()) != nullptr; });
    EnlacesPrincipal().BienvenidaSinEmpresas = [] {
        if (TVEmpresas *v = VentanaEmpresas())
            BienvenidaSinEmpresas(v->Tabla);
    };
    EnlacesPrincipal().EmpresaDeVentana = [] {
        TVEmpresas *v = VentanaEmpresas();
        if (!v || v->TablaVacia())
            return QString();
        return v->Tabla.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    };
}
