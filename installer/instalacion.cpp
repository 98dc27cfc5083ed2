/*
 * Decides where an installation goes and writes what is not a program file: registry keys, the
 * network folder in the INI, the server's data and the menu launchers. A TDisposicion, system-wide
 * or per user, carries all the paths, so the steps work alike on both. What is put in the registry
 * and the menu is noted in the installation's record just before it takes effect, so that an
 * interrupted run can still be undone. InstalarServidorPropio chains these steps for a server
 * without copying program files.
 */
#include "installer/instalacion.h"

#include "core/iniprograma.h"
#include "core/version.h"
#include "installer/procs.h"
#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kProducto = QStringLiteral("Zidividir 5");

QString ConBarra(const QString &carpeta)
{
    // An empty folder would become "/", so callers must pass a real one.
    return carpeta.endsWith(u'/') ? carpeta : carpeta + u'/';
}

} // namespace

TDestinoRegistro::TDestinoRegistro(const TDisposicion &d)
{
    // The redirection is a static setting of the registry class and so reaches beyond this object.
    // The layout's file is named when it is system-wide or differs from the user's own; otherwise
    // the name passed is empty, as in the destructor.
    reg::Registry::setWriteFile(d.sistema || d.registro != reg::Registry::userFile() ? d.registro
                                                                                     : QString());
}

// Sets the empty name, not the one in force before, so these objects must not be nested: the inner
// one would end the outer one's redirection.
TDestinoRegistro::~TDestinoRegistro() { reg::Registry::setWriteFile({}); }

QString TDisposicion::FicheroRegistro() const
{
    // The record lies beside the registry file, so the same layout leads to it again: with the
    // prefix "/" it is "/etc/xdg/quantoria/instalacion.lst".
    return QDir(QFileInfo(registro).absolutePath()).filePath(QStringLiteral("instalacion.lst"));
}

TDisposicion DisposicionSistema(const QString &prefijo)
{
    // The paths below are relative on purpose: QDir::filePath returns an absolute one unchanged,
    // which would escape the prefix.
    const QDir p(prefijo);
    TDisposicion d;
    d.sistema = true;
    d.raiz = ConBarra(p.filePath(QStringLiteral("opt")));
    d.aplicaciones = p.filePath(QStringLiteral("usr/local/share/applications"));
    d.directoriosMenu = p.filePath(QStringLiteral("usr/local/share/desktop-directories"));
    d.menus = p.filePath(QStringLiteral("etc/xdg/menus/applications-merged"));
    d.registro = p.filePath(QStringLiteral("etc/xdg/quantoria/registro.reg"));
    d.iniPrograma = p.filePath(QStringLiteral("etc/xdg/quantoria/Quantoria.ini"));
    d.datosPropuestos = ConBarra(p.filePath(QStringLiteral("srv/Verozera/Datos")));
    return d;
}

TDisposicion DisposicionUsuario()
{
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    TDisposicion d;
    d.raiz = ConBarra(datos);
    d.aplicaciones = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    d.directoriosMenu = QDir(datos).filePath(QStringLiteral("desktop-directories"));
    d.menus = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                  .filePath(QStringLiteral("menus/applications-merged"));
    d.registro = reg::Registry::userFile();
    d.iniPrograma = FicheroIniPrograma();
    d.datosPropuestos = ConBarra(QDir(datos).filePath(QStringLiteral("Verozera/Datos")));
    return d;
}

// Writes the maker's key first, then the keys of the chosen modules, and at the end adds the
// product's letter to the shared ones. The lambdas work on one registry object with one key open
// at a time: abrir must come before escribir, and closeKey before the next key.
void EscribirClavesInstalacion(const TDisposicion &d, const TModulosElegidos &m,
                               TRegistroInstalacion &registro)
{
    // Declared before r, so it is destroyed after it and the redirection covers every write made
    // here.
    const TDestinoRegistro destino(d);
    reg::Registry r(reg::RootKey::LocalMachine);
    const QString raiz = reg::rootKeyName(reg::RootKey::LocalMachine);
    const QString fabricante = d.CarpetaFabricante();
    // Built only when called, so that it carries the error text of the operation that has just
    // failed.
    auto fallo = [&] { return ErrorInstalacion(3, d.registro, r.errorString()); };
    auto abrir = [&](const QString &clave) {
        // The keys this opening makes, parents first, recorded before they are made.
        const QStringList partes = clave.split(u'\\', Qt::SkipEmptyParts);
        QString ruta;
        for (const QString &parte : partes) {
            ruta += u'\\' + parte;
            // For "\SOFTWARE\Verozera\Extras" ruta takes the values "\SOFTWARE",
            // "\SOFTWARE\Verozera" and the whole key. A parent that already exists is not recorded
            // here, because this opening did not make it.
            if (ruta != clave && !r.keyExists(ruta))
                registro.Anotar(TElementoInstalado::Tipo::Clave, raiz + ruta);
        }
        // The key itself is recorded even when it exists already, unlike its parents.
        registro.Anotar(TElementoInstalado::Tipo::Clave, raiz + clave);
        if (!r.openKey(clave, true))
            throw fallo();
    };
    // Each value recorded before it is written, so a run cut in between still lists it.
    auto escribir = [&](const QString &nombre, const QString &valor) {
        // The path comes from the key that is open at this moment.
        registro.Anotar(TElementoInstalado::Tipo::Valor, raiz + r.currentPath(), nombre);
        if (!r.writeString(nombre, valor))
            throw fallo();
    };
    auto modulo = [&](const QString &clave, const QString &carpeta) {
        abrir(clave);
        escribir(QStringLiteral("Directorio"), carpeta);
        // Done while the module's key is still open, since no key is named in the call.
        AnadirLetraProducto(r, QString());
        r.closeKey();
    };

    abrir(QStringLiteral("\\SOFTWARE\\Verozera"));
    // DetectarInstalacion reads this value back and cuts the folder's name off to get the root.
    escribir(QStringLiteral("Path"), fabricante);
    AnadirLetraProducto(r, QString());
    r.closeKey();
    if (m.programa) {
        // The product's own key gets no letter, as it is not shared with other products.
        abrir(QStringLiteral("\\SOFTWARE\\Verozera\\Zidividir 5"));
        escribir(QStringLiteral("Directorio"), d.CarpetaPrograma());
        // A one-letter text; DetectarInstalacion takes its first character as the mode.
        escribir(QStringLiteral("Versión"), QString(m.modo));
        r.closeKey();
        modulo(QStringLiteral("\\SOFTWARE\\Verozera\\Maquetor"),
               fabricante + QStringLiteral("/Maquet"));
    }
    // Written for every selection, even without the program module.
    modulo(QStringLiteral("\\SOFTWARE\\Verozera\\Extras"), fabricante + QStringLiteral("/Extras"));
    if (m.dorizev)
        modulo(QStringLiteral("\\SOFTWARE\\Verozera\\Dorizev"),
               fabricante + QStringLiteral("/Dorizev"));
    // Rows follow the order of m.hacienda, the same that DetectarInstalacion uses for its forms,
    // and each entry there needs a row here. Three forms share a folder: 190, 180 and 347 all
    // point to "AEAT/Zareroz".
    static const char *const kFormularios[5][2] = {{"Trimestrales", "AEAT/Trimestrales"},
                                                   {"190", "AEAT/Zareroz"},
                                                   {"180", "AEAT/Zareroz"},
                                                   {"390", "AEAT/390"},
                                                   {"347", "AEAT/Zareroz"}};
    bool alguno = false;
    for (size_t i = 0; i < m.hacienda.size(); ++i) {
        if (!m.hacienda[i])
            continue;
        alguno = true;
        // The key of a form carries only its folder; the letter goes on the common AEAT key below,
        // and only if some form was chosen.
        abrir(QStringLiteral("\\SOFTWARE\\Verozera\\AEAT\\") + QLatin1String(kFormularios[i][0]));
        escribir(QStringLiteral("Directorio"),
                 fabricante + u'/' + QLatin1String(kFormularios[i][1]));
        r.closeKey();
    }
    if (alguno)
        modulo(QStringLiteral("\\SOFTWARE\\Verozera\\AEAT"), fabricante + QStringLiteral("/AEAT"));
    // Goes over the three keys whatever this run selected, and names each by its full path because
    // no key is open by now.
    for (const char *clave : {"Maquetor", "Dorizev", "AEAT"})
        AnadirLetraProducto(r, QStringLiteral("\\SOFTWARE\\Verozera\\") + QLatin1String(clave));
}

void EscribirDirectorioRed(const QString &ficheroIni, const QString &carpeta)
{
    if (!QDir().mkpath(QFileInfo(ficheroIni).absolutePath()))
        throw ErrorInstalacion(1, QFileInfo(ficheroIni).absolutePath());
    text::IniFile ini(ficheroIni);
    // Checked before the value is set, so that a file that failed to load is not rewritten.
    if (!ini.errorString().isEmpty())
        throw ErrorInstalacion(3, ficheroIni, ini.errorString());
    // The folder is stored with a final slash: "/srv/datos" is written as "/srv/datos/".
    ini.writeString(QStringLiteral("General"), QStringLiteral("Directorio de red"),
                    ConBarra(carpeta));
    if (!ini.updateFile())
        throw ErrorInstalacion(3, ficheroIni, ini.errorString());
}

TResultadoActualizacion InstalarDatosServidor(const TDisposicion &d, const QString &dirRed,
                                              const TAvisosActualizacion &avisos)
{
    // A relative folder is resolved against the current directory here, since the INI is read
    // later by programs started elsewhere.
    const QString carpeta = ConBarra(QDir::fromNativeSeparators(QDir(dirRed).absolutePath()));
    InstalarRaizDatos(carpeta);
    // For InstalarServidorPropio this is the only write of the value. It precedes the upgrade, so
    // the INI already names the data root if ActualizarDatos throws.
    EscribirDirectorioRed(d.iniPrograma, carpeta);
    const TResultadoActualizacion resultado = ActualizarDatos(carpeta, avisos);
    // The window layouts live in each user's own INI, even after a system-wide installation.
    const QString iniUsuario = d.sistema ? FicheroIniPrograma() : d.iniPrograma;
    for (const QString &seccion : SeccionesPerfilVentana())
        if (!LimpiarPerfilVentana(iniUsuario, seccion))
            throw ErrorInstalacion(3, iniUsuario);
    return resultado;
}

// Makes the three launchers first and the sub-menu after them, all pointing into the program
// folder of the layout.
void CrearLanzadores(const TDisposicion &d, TRegistroInstalacion &registro)
{
    const QDir programa(d.CarpetaPrograma());
    CrearLanzador({QStringLiteral("quantoria"), kProducto,
                   programa.filePath(QStringLiteral("quantoria")),
                   QStringLiteral("Facturación, almacén, cobros e impuestos"),
                   QStringLiteral("applications-office")},
                  d.aplicaciones, &registro);
    CrearLanzador({QStringLiteral("resguardo"), QStringLiteral("Copias de seguridad"),
                   programa.filePath(QStringLiteral("resguardo")),
                   QStringLiteral("Copias de seguridad de las empresas de %1").arg(kProducto),
                   QStringLiteral("document-save")},
                  d.aplicaciones, &registro);
    CrearLanzador({QStringLiteral("vivoveroz"), QStringLiteral("Vivoveroz"),
                   programa.filePath(QStringLiteral("vivoveroz")),
                   QStringLiteral("Traspaso de datos de versiones anteriores"),
                   QStringLiteral("document-import")},
                  d.aplicaciones, &registro);
    // The sub-menu depends on the main launcher being on the disk; without that file no menu files
    // are written.
    if (!QFileInfo::exists(
            QDir(d.aplicaciones).filePath(QStringLiteral("quantoria-quantoria.desktop"))))
        return;
    // The sub-menu "Zidividir 5": its directory entry and the menu file merged into the
    // desktop's applications menu.
    auto escribir = [&](const QString &carpeta, const QString &nombre, const QString &texto) {
        HacerCarpeta(carpeta, registro);
        const QString ruta = QDir(carpeta).filePath(nombre);
        QSaveFile f(ruta);
        const QByteArray bytes = texto.toUtf8();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw ErrorInstalacion(3, nombre, f.errorString());
        // Placed between the write and commit(), which gives the file its final name. A cut here
        // leaves an entry for a file that is not there yet, rather than a file that the
        // uninstaller knows nothing about.
        registro.Anotar(TElementoInstalado::Tipo::Lanzador, ruta);
        if (!f.commit())
            throw ErrorInstalacion(3, nombre, f.errorString());
    };
    escribir(d.directoriosMenu, QStringLiteral("quantoria-zidividir5.directory"),
             TextoDirectorioMenu());
    escribir(d.menus, QStringLiteral("quantoria-zidividir5.menu"), TextoMenu());
}

void InstalarServidorPropio(const TDisposicion &d, const QString &dirRed)
{
    // A data root that cannot be made stops the installation before anything is recorded.
    if (!QDir().mkpath(dirRed))
        throw ErrorInstalacion(1, dirRed);
    // The steps below share this record, as in EjecutarInstalacion, and keep the same order: keys,
    // data, launchers.
    TRegistroInstalacion registro(d.FicheroRegistro());
    TModulosElegidos modulos;
    modulos.programa = true;
    modulos.modo = u'S';
    EscribirClavesInstalacion(d, modulos, registro);
    InstalarDatosServidor(d, dirRed, {});
    if (!d.aplicaciones.isEmpty())
        CrearLanzadores(d, registro);
}
