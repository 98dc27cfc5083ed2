/*
 * Loads a workstation's settings from an INI file into the program's shared variables at start-up
 * and writes them back at the end. InicializarBasico goes through CargarIniPrograma, which finds
 * the file and hands it to LeerIniPrograma; FinalizarBasico goes through GuardarIniPrograma and
 * EscribirIniPrograma, and only after a load that succeeded. The data root is settled before any
 * other setting, and failing to settle it ends the start with EFinPrograma. The program folder,
 * the machine-wide file and the printer source can each be replaced through a function-local
 * static, which the functions here consult before asking the system.
 */
#include "core/iniprograma.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/serviciosventanas.h"
#include "platform/ports/porttable.h"
#include "platform/text/inifile.h"
#include "platform/text/numformat.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <utility>

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kInternet = QStringLiteral("Internet");

// Hands out a reference to the static, so one function serves both to read the override and to
// replace it; empty means none is fixed.
QString &DirectorioFijado()
{
    static QString carpeta;
    return carpeta;
}

std::function<TImpresorasSistema()> &FuenteImpresoras()
{
    static std::function<TImpresorasSistema()> fuente;
    return fuente;
}

TImpresorasSistema ImpresorasDelSistema()
{
    // A fixed source wins outright: its answer is returned unfiltered and Qt is not asked.
    if (FuenteImpresoras())
        return FuenteImpresoras()();
    TImpresorasSistema impresoras;
    // The printer query belongs to a GUI application, so a program with only a core application
    // gets an empty list and an empty default name.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        impresoras.Nombres = QPrinterInfo::availablePrinterNames();
        impresoras.PorOmision = QPrinterInfo::defaultPrinterName();
    }
    return impresoras;
}

QString ConBarra(const QString &carpeta)
{
    return carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

// Limits the value before narrowing it: a stored 300 gives 255, where a bare cast would wrap to
// 44, and -5 gives 0.
quint8 LeerByte(const text::IniFile &ini, const QString &clave, int omision)
{
    return quint8(qBound(0, ini.readInteger(kGeneral, clave, omision), 255));
}

// The printer choice: the stored printer when it is installed, else the system's default.
void ElegirImpresora(const text::IniFile &ini)
{
    NombreImpresora = ini.readString(kGeneral, QStringLiteral("Impresora"), QStringLiteral("#"));
    const TImpresorasSistema impresoras = ImpresorasDelSistema();
    // With no printer the name just read is left alone, so the write at the end puts the same name
    // back.
    if (impresoras.Nombres.isEmpty()) {
        MostrarErrorFmt(QStringLiteral("Su equipo no tiene configurada ninguna impresora.\r\r%s "
                                       "podría no funcionar bien."),
                        {NombreProducto});
    } else {
        // The match ignores case but takes the system's spelling: a stored "hp laser" becomes the
        // installed "HP Laser". If installed names differ only in case, the last one wins.
        QString elegida;
        for (const QString &nombre : impresoras.Nombres)
            if (nombre.compare(NombreImpresora, Qt::CaseInsensitive) == 0)
                elegida = nombre;
        // The system default counts only if it is in the list, which also covers an empty default
        // name. first() relies on the list not being empty, as the branch above ensures. The
        // replacement is what EscribirIniPrograma later stores.
        if (elegida.isEmpty())
            elegida = impresoras.Nombres.contains(impresoras.PorOmision)
                          ? impresoras.PorOmision
                          : impresoras.Nombres.first();
        NombreImpresora = elegida;
    }
    // Read also without a printer, so that the stored choice is written back as it was.
    ImpresoraColor = LeerByte(ini, QStringLiteral("Impresora Color"), 1);
    ImpresoraCalidad = LeerByte(ini, QStringLiteral("Impresora Calidad"), 2);
    ImpresoraBandeja = LeerByte(ini, QStringLiteral("Impresora Bandeja"), 1);
}

} // namespace

void NombrarPrograma()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Verozera"));
    QCoreApplication::setApplicationName(NombreProducto);
}

QString DirectorioPrograma()
{
    QString carpeta = DirectorioFijado();
    if (carpeta.isEmpty())
        carpeta = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Runs on every call, creating missing parent folders too, so callers can append a file name
    // and open it for writing at once.
    QDir().mkpath(carpeta);
    return ConBarra(QDir::fromNativeSeparators(carpeta));
}

QString FijarDirectorioPrograma(const QString &carpeta)
{
    // Returning the previous value lets the caller put it back afterwards with a second call.
    return std::exchange(DirectorioFijado(), carpeta);
}

QString FicheroIniPrograma()
{
    // Blanks are dropped from the product name, so a name such as "A B" would give "AB.ini".
    return DirectorioPrograma() + QString(NombreProducto).remove(QLatin1Char(' ')) +
           QStringLiteral(".ini");
}

TImpresorasSistema ImpresorasInstaladas() { return ImpresorasDelSistema(); }

std::function<TImpresorasSistema()>
FijarFuenteImpresoras(std::function<TImpresorasSistema()> fuente)
{
    return std::exchange(FuenteImpresoras(), std::move(fuente));
}

namespace {

QString &IniSistemaFijado()
{
    static QString fichero;
    return fichero;
}

} // namespace

QString FicheroIniSistema()
{
    if (!IniSistemaFijado().isEmpty())
        return IniSistemaFijado();
    // The user's own configuration folder is among the standard locations, so it is skipped: with
    // ~/.config and /etc/xdg the answer lies under /etc/xdg. Comparing as QDir rather than as text
    // keeps a different spelling of the same path, such as a trailing slash, from passing as
    // another folder.
    const QString propia = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &d :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        if (QDir(d) != QDir(propia))
            return QDir(d).filePath(QStringLiteral("quantoria/Quantoria.ini"));
    return QStringLiteral("/etc/xdg/quantoria/Quantoria.ini");
}

QString FijarFicheroIniSistema(const QString &fichero)
{
    return std::exchange(IniSistemaFijado(), fichero);
}

QString LeerDirectorioRed(const text::IniFile &ini)
{
    QString carpeta = ini.readString(kGeneral, QStringLiteral("Directorio de red"), QString());
    // A system-wide installation names the data root for every user of the computer.
    if (carpeta.isEmpty() && QFileInfo::exists(FicheroIniSistema()))
        carpeta = text::IniFile(FicheroIniSistema())
                      .readString(kGeneral, QStringLiteral("Directorio de red"), QString());
    // This test must come before ConBarra, which would turn an empty text into "/", an absolute
    // folder that exists and would pass the checks below.
    if (carpeta.isEmpty())
        throw EFinPrograma(text::format(
            u"No se ha especificado el directorio de la red.\r\rImposible ejecutar %s.",
            {NombreProducto}));
    carpeta = ConBarra(carpeta);
    const QFileInfo info(carpeta);
    // For a folder, the executable permission is the right to enter it, so one that exists but is
    // closed to this user is refused as well.
    if (!QDir::isAbsolutePath(carpeta) || !info.isDir() || !info.isExecutable())
        throw EFinPrograma(text::format(
            u"La carpeta de red %s se encuentra inaccesible.\r\rVerifique que el servidor "
            u"está encendido y que la conexión a la carpeta %s está bien establecida.",
            {carpeta, carpeta}));
    return carpeta;
}

void LeerIniPrograma(const text::IniFile &ini)
{
    // Comes first because it may throw: the settings below then keep the values they had.
    DirRed = LeerDirectorioRed(ini);
    DirDatos = DirRed;
    SugerenciasLargo = ini.readBool(kGeneral, QStringLiteral("Sugerencias largo"), true);
    SugerenciasMoneda = ini.readBool(kGeneral, QStringLiteral("Sugerencias moneda"), true);
    SugerenciasFichero = ini.readBool(kGeneral, QStringLiteral("Sugerencias fichero"), true);
    ElegirImpresora(ini);
    MargenExtraInferior = ini.readInteger(kGeneral, QStringLiteral("Margen extra inferior"), 0);
    PreguntarCancelar = ini.readBool(kGeneral, QStringLiteral("Preguntar cancelar"), false);
    PublicarOpcionPorOmision =
        ini.readInteger(kInternet, QStringLiteral("Publicar opción por omisión"), 1);
    EnviarAlSalir = ini.readBool(kInternet, QStringLiteral("Enviar al salir"), true);
    UsarPropio = ini.readBool(kInternet, QStringLiteral("Usar propio"), true);
    ColorDeFondo = ini.readInteger(kGeneral, QStringLiteral("Color de fondo"), clBtnFace);
    ImagenDeFondo = ini.readString(kGeneral, QStringLiteral("Imagen de fondo"), QString());
    OpcionesDM.LeerOpciones(ini);
    ports::setPortTable(ports::PortTable::fromIni(ini));
}

// Keys missing when the file was read are written with the defaults taken then, so the file gains
// them after the first complete run. The port table is read from the same file but not written
// here.
void EscribirIniPrograma(text::IniFile &ini)
{
    ini.writeBool(kGeneral, QStringLiteral("Sugerencias largo"), SugerenciasLargo);
    ini.writeBool(kGeneral, QStringLiteral("Sugerencias moneda"), SugerenciasMoneda);
    ini.writeBool(kGeneral, QStringLiteral("Sugerencias fichero"), SugerenciasFichero);
    ini.writeString(kGeneral, QStringLiteral("Impresora"), NombreImpresora);
    ini.writeInteger(kGeneral, QStringLiteral("Impresora Color"), ImpresoraColor);
    ini.writeInteger(kGeneral, QStringLiteral("Impresora Calidad"), ImpresoraCalidad);
    ini.writeInteger(kGeneral, QStringLiteral("Impresora Bandeja"), ImpresoraBandeja);
    ini.writeInteger(kGeneral, QStringLiteral("Margen extra inferior"), MargenExtraInferior);
    ini.writeBool(kGeneral, QStringLiteral("Preguntar cancelar"), PreguntarCancelar);
    ini.writeInteger(kInternet, QStringLiteral("Publicar opción por omisión"),
                     PublicarOpcionPorOmision);
    ini.writeBool(kInternet, QStringLiteral("Enviar al salir"), EnviarAlSalir);
    ini.writeBool(kInternet, QStringLiteral("Usar propio"), UsarPropio);
    ini.writeInteger(kGeneral, QStringLiteral("Color de fondo"), ColorDeFondo);
    ini.writeString(kGeneral, QStringLiteral("Imagen de fondo"), ImagenDeFondo);
    OpcionesDM.GuardarOpciones(ini);
}

void CargarIniPrograma()
{
    DirLocal = DirectorioPrograma();
    FicheroIni = FicheroIniPrograma();
    // DirLocal and FicheroIni are already set here, so they hold their new values even when the
    // load throws.
    text::IniFile ini(FicheroIni);
    // Running on defaults would lose the data root and, at the end, every key of the file.
    if (!ini.errorString().isEmpty())
        throw EFinPrograma(ini.errorString());
    LeerIniPrograma(ini);
}

bool GuardarIniPrograma()
{
    // The file is read afresh instead of kept open since start-up, so keys changed in it meanwhile
    // by others survive; only those EscribirIniPrograma sets are overwritten.
    text::IniFile ini(FicheroIni);
    // A file that could not be read is not replaced: the keys of the other units would be lost.
    if (!ini.errorString().isEmpty()) {
        MostrarError(ini.errorString());
        return false;
    }
    EscribirIniPrograma(ini);
    if (ini.updateFile())
        return true;
    MostrarErrorFmt(
        QStringLiteral("No se ha podido guardar la configuración del programa en el fichero %s."),
        {FicheroIni});
    return false;
}

void InicializarComun()
{
    // The list holds pointers so that the shared lists themselves are cleared, not copies.
    // FinalizarComun names the same seven, so a list added here belongs there too.
    for (QStringList *lista : {&ListaFormasPago, &ListaRutas, &ListaFamilias, &ListaEpigrafes,
                               &ListaConceptos, &ListaTallas, &ListaColores})
        lista->clear();
    LineasResaltadas = true;
    UsarTallas = UsarColores = UsarTallasOColores = UsarTrazabilidad = false;
    EmpresaIniLeido = false;
    ColCantidad = 3;
    ColPrecio = 4;
    ColDescuento = 5;
    ColIVA = 6;
    // A negative number cannot equal a column counted from 0, unlike the four positions above.
    ColTallaLote = -1;
    ColColorCaducidad = -1;
}

void FinalizarComun()
{
    for (QStringList *lista : {&ListaFormasPago, &ListaRutas, &ListaFamilias, &ListaEpigrafes,
                               &ListaConceptos, &ListaTallas, &ListaColores})
        lista->clear();
}

void InicializarBasico()
{
    FijarFormatosDelPrograma();
    // Lowered before the load and raised only after it returns: if CargarIniPrograma throws,
    // FinalizarBasico writes nothing, and the file is not overwritten with settings that were
    // never read.
    IniProgramaCargado = false;
    CargarIniPrograma();
    IniProgramaCargado = true;
    EmpresaCodigo.clear();
    EmpresaNombre.clear();
    // Font queries need a GUI application; without one FuenteInterfaz keeps its earlier value.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        FuenteInterfaz = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                             ? QStringLiteral("Tahoma")
                             : QGuiApplication::font().family();
    ProgramaNavegador = ProgramaAsociado(QStringLiteral(".html"));
    if (ProgramaNavegador.isEmpty())
        ProgramaNavegador = ProgramaAsociado(QStringLiteral(".htm"));
}

void FinalizarBasico()
{
    if (IniProgramaCargado)
        GuardarIniPrograma();
}
