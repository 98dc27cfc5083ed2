/*
 * Installs the product's files from ZIP archives, from choosing them to putting each file in
 * place. PlanificarArchivos turns the chosen modules into a plan of sources, targets and sizes;
 * ComprobarPaquetes can test that plan before any write, and InstalarArchivos carries it out
 * through ExtraerArchivo. One TRegistroInstalacion is handed down the whole way and gets each item
 * before the item appears on disk. The extraction reports failures as ErrorInstalacion, whose
 * number tells the kind, and the ZIP handles and temporary files are released as the exception
 * passes.
 */
#include "installer/archivos.h"

#include "installer/procs.h"
#include "installer/raizdatos.h"
#include "installer/registroinstalacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// zip_discard closes the archive without writing anything back. unique_ptr skips the deleter for
// null, so a failed open needs no special care.
struct CerrarZip {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, CerrarZip>;

struct CerrarFicheroZip {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using FicheroZip = std::unique_ptr<zip_file_t, CerrarFicheroZip>;

// An archive that cannot be opened gives an empty holder, not an exception: TamanoArchivo then
// answers 0, the manifest search skips the archive and ExtraerArchivo throws.
Zip AbrirZip(const QString &ruta)
{
    int error = 0;
    return Zip(zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &error));
}

// One entry as checked before extraction.
struct Entrada {
    // Extraction opens the entry by this index, not by its name, so two entries with one name stay
    // distinct and the later one ends in place.
    zip_uint64_t indice = 0;
    QString nombre; // as stored
    QString ruta; // absolute path of the file or folder it makes
    bool carpeta = false;
    QFile::Permissions permisos;
};

bool Dentro(const QString &ruta, const QString &carpeta)
{
    // The added slash keeps a sibling with the same beginning out: "/v/QN52/a" is not inside
    // "/v/QN5".
    return ruta == carpeta || ruta.startsWith(carpeta + u'/');
}

// The canonical path of the deepest part of ruta that exists (ruta lies below base).
QString ExistenteMasProfunda(QString ruta)
{
    // Climbs one folder at a time and stops at "/" at the latest. With only "/v/QN5" on disk,
    // "/v/QN5/a/b" ends at "/v/QN5", whose links are then resolved.
    while (!QFileInfo::exists(ruta) && ruta.size() > 1)
        ruta = QFileInfo(ruta).absolutePath();
    return QFileInfo(ruta).canonicalFilePath();
}

// Checks an entry; an empty optional refuses it.
std::optional<Entrada> Comprobar(zip_t *zip, zip_uint64_t indice, const QString &destino,
                                 const QString &destinoCanonico)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, indice, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        return std::nullopt;
    Entrada e;
    e.indice = indice;
    e.nombre = QString::fromUtf8(st.name);
    QString nombre = e.nombre;
    if (nombre.isEmpty() || nombre.startsWith(u'/') || nombre.contains(u'\\') ||
        nombre.contains(QChar(0)) || nombre.contains(u':'))
        return std::nullopt;
    // A ZIP archive marks a folder by the slash at the end of its name; the split below drops that
    // slash.
    e.carpeta = nombre.endsWith(u'/');
    const QStringList partes = nombre.split(u'/', Qt::SkipEmptyParts);
    if (partes.isEmpty())
        return std::nullopt;
    // Whole parts are compared, so "a/../b" is refused while "a..b" is a plain name and passes.
    for (const QString &p : partes)
        if (p == QLatin1String("..") || p == QLatin1String("."))
            return std::nullopt;

    // The kind and modes a Unix archiver stored; other archivers store none.
    mode_t modo = e.carpeta ? 0755 : 0644;
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    // The upper 16 bits of the attributes hold the Unix mode. When they are zero, or another
    // system made the entry, the defaults above stand: 0755 for a folder, 0644 for a file.
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) == 0 &&
        sistema == ZIP_OPSYS_UNIX && (atributos >> 16) != 0) {
        const mode_t guardado = atributos >> 16;
        const mode_t tipo = guardado & S_IFMT;
        // Some archivers store the permissions without a kind. Such an entry passes, and the slash
        // in its name alone decides whether it is a folder.
        if (tipo != 0 && tipo != S_IFREG && tipo != S_IFDIR)
            return std::nullopt; // links, devices, pipes
        if (tipo == S_IFDIR)
            e.carpeta = true;
        if (guardado & (S_ISUID | S_ISGID | S_ISVTX))
            return std::nullopt;
        // One execute bit for anybody is enough: 0700 becomes 0755, while 0600 and 0666 both
        // become 0644.
        modo = (guardado & 0111) ? 0755 : 0644;
    }
    e.permisos = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    if (modo & 0111)
        e.permisos |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

    e.ruta = QDir::cleanPath(destino + u'/' + partes.join(u'/'));
    if (!Dentro(e.ruta, destino) || e.ruta == destino)
        return std::nullopt;
    // A link already in the target folder must not carry the entry elsewhere.
    const QString existente = ExistenteMasProfunda(QFileInfo(e.ruta).absolutePath());
    // The parent is resolved, since the entry itself may not exist yet. If "destino/a" is a link
    // to "/etc", the entry "a/b" resolves to "/etc" and is refused.
    if (existente.isEmpty() || !Dentro(existente, destinoCanonico))
        return std::nullopt;
    const QFileInfo final(e.ruta);
    // exists() follows links and is false for a dangling one, so links are tested apart. A plain
    // file already there is accepted, and the rename in ExtraerFichero replaces it.
    if (final.isSymLink() || (final.exists() && final.isDir() != e.carpeta))
        return std::nullopt;
    return e;
}

} // namespace

// Recurses up to the first folder that exists and makes the missing ones on the way back, so each
// mkdir finds its parent and parents are recorded before their children.
void HacerCarpeta(const QString &carpeta, TRegistroInstalacion &registro)
{
    if (QFileInfo(carpeta).isDir())
        return;
    HacerCarpeta(QFileInfo(carpeta).absolutePath(), registro);
    // Recorded first: a run cut right after the folder is made would otherwise find it there the
    // next time and never record it.
    registro.Anotar(TElementoInstalado::Tipo::Carpeta, carpeta);
    // The second look accepts a folder that something else made after the first test.
    if (!QDir().mkdir(carpeta) && !QFileInfo(carpeta).isDir())
        throw ErrorInstalacion(1, carpeta);
}

namespace {

// Unpacks one entry that Comprobar accepted. A throw at any step before the rename leaves the
// final name untouched, and the destructors close the entry and delete the temporary file.
void ExtraerFichero(zip_t *zip, const Entrada &e, const QString &archivo,
                    TRegistroInstalacion &registro, const TAvisosExtraccion &avisos)
{
    const QString carpeta = QFileInfo(e.ruta).absolutePath();
    HacerCarpeta(carpeta, registro);
    if (avisos.nuevoFichero)
        avisos.nuevoFichero(e.nombre);

    FicheroZip entrada(zip_fopen_index(zip, e.indice, 0));
    if (!entrada)
        throw ErrorInstalacion(5, e.nombre, archivo, QString::fromUtf8(zip_strerror(zip)));
    // The temporary file lies in the target folder because rename works only within one file
    // system. Carpetas in the uninstaller looks for the same ".instalando-" prefix to clear what a
    // cut run left, so both must change together.
    QTemporaryFile temporal(QDir(carpeta).filePath(QStringLiteral(".instalando-XXXXXX")));
    if (!temporal.open())
        throw ErrorInstalacion(3, e.nombre, temporal.errorString());
    QByteArray bloque(1 << 16, Qt::Uninitialized);
    for (;;) {
        // libzip compares the checksum when it reaches the end of the entry, so damaged content
        // shows up here as a negative count, before the rename.
        const zip_int64_t leidos = zip_fread(entrada.get(), bloque.data(), bloque.size());
        if (leidos < 0)
            throw ErrorInstalacion(
                5, e.nombre, archivo,
                QString::fromUtf8(zip_error_strerror(zip_file_get_error(entrada.get()))));
        if (leidos == 0)
            break;
        if (temporal.write(bloque.constData(), leidos) != leidos)
            throw ErrorInstalacion(3, e.nombre, temporal.errorString());
        if (avisos.progreso)
            avisos.progreso(leidos);
    }
    // flush hands Qt's buffer to the system and fsync then sends it to the disk, in that order, so
    // the rename never exposes a file whose content is still unwritten. The modes are set now so
    // that the file appears with them.
    if (!temporal.flush() || ::fsync(temporal.handle()) != 0 ||
        !temporal.setPermissions(e.permisos))
        throw ErrorInstalacion(3, e.nombre, temporal.errorString());
    // Recorded before it is in place: a run cut right after the rename still lists it.
    registro.Anotar(TElementoInstalado::Tipo::Fichero, e.ruta);
    if (std::rename(QFile::encodeName(temporal.fileName()).constData(),
                    QFile::encodeName(e.ruta).constData()) != 0)
        throw ErrorInstalacion(3, e.nombre, QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary name is gone after the rename, so nothing is left to delete; on every earlier
    // exit the automatic removal stays on.
    temporal.setAutoRemove(false);
}

} // namespace

const QList<TDefinicionArchivo> &ArchivosInstalacion()
{
    // The numbers are also positions in TTamanosArchivos, which has 15 places, so a number above
    // 14 needs a larger array. Numbers 10 to 14 map to the five tax-form items, and
    // InstalarArchivos looks for a library from 10 on.
    static const QList<TDefinicionArchivo> archivos = {
        {1, QStringLiteral("PROG1.ZIP"), QStringLiteral("QN5")},
        {2, QStringLiteral("PROG2.ZIP"), QStringLiteral("QN5")},
        {3, QStringLiteral("PROG3.ZIP"), QStringLiteral("Maquet")},
        {4, QStringLiteral("PROG4.ZIP"), QStringLiteral("QN5")},
        {6, QStringLiteral("PROGE.ZIP"), QStringLiteral("Extras")},
        {8, QStringLiteral("DORIZEV.ZIP"), QStringLiteral("Dorizev")},
        {9, QStringLiteral("MOD0.ZIP"), QStringLiteral("AEAT")},
        {10, QStringLiteral("MOD1.ZIP"), QStringLiteral("AEAT/Trimestrales")},
        {11, QStringLiteral("MOD2.ZIP"), QStringLiteral("AEAT/Zareroz")},
        {12, QStringLiteral("MOD3.ZIP"), QStringLiteral("AEAT/Zareroz")},
        {13, QStringLiteral("MOD4.ZIP"), QStringLiteral("AEAT/390")},
        {14, QStringLiteral("MOD5.ZIP"), QStringLiteral("AEAT/Zareroz")},
    };
    return archivos;
}

TDefinicionArchivo DefinicionArchivo(int numero)
{
    for (const TDefinicionArchivo &a : ArchivosInstalacion())
        if (a.numero == numero)
            return a;
    return {};
}

bool ArchivoSeleccionado(int numero, const TModulosElegidos &m)
{
    // Every mode other than P counts as a server.
    const bool servidor = m.modo != u'P';
    switch (numero) {
    case 1:
    case 3:
        return m.programa;
    case 2:
        return m.programa && servidor;
    case 4:
        return servidor && m.vivoveroz;
    case 6:
        return m.programa && m.dorizev;
    case 8:
        return m.dorizev;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        // Archive 10 reads item 0 and archive 14 reads item 4, the last one.
        return m.hacienda[size_t(numero - 10)];
    default:
        return false; // 9 never; 5 and 7 are none
    }
}

TModulosDisponibles ModulosDisponibles(const QString &carpetaOrigen)
{
    const QDir dir(carpetaOrigen);
    auto hay = [&](const char *nombre) {
        return QFileInfo(dir.filePath(QLatin1String(nombre))).isFile();
    };
    TModulosDisponibles d;
    d.programa = hay("PROG1.ZIP");
    d.vivoveroz = hay("PROG4.ZIP");
    d.dorizev = hay("DORIZEV.ZIP");
    d.hacienda = hay("MOD1.ZIP");
    return d;
}

// Adds up the sizes stated in the archive's directory without unpacking. They are uncompressed
// sizes, the same unit that the progreso notice reports. An entry that states no size adds
// nothing.
qint64 TamanoArchivo(const QString &rutaArchivo)
{
    const Zip zip = AbrirZip(rutaArchivo);
    if (!zip)
        return 0;
    qint64 total = 0;
    const zip_int64_t n = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += qint64(st.size);
    }
    return total;
}

TTamanosArchivos CalcularTamanos(const QString &carpetaOrigen, bool puesto)
{
    // Starts at zero throughout, so the places without an archive (0, 5 and 7) can be read like
    // the others.
    TTamanosArchivos tamanos{};
    for (const TDefinicionArchivo &a : ArchivosInstalacion())
        if (!(puesto && a.numero == 2))
            tamanos[size_t(a.numero)] = TamanoArchivo(QDir(carpetaOrigen).filePath(a.nombre));
    return tamanos;
}

qint64 TamanoPrograma(const TTamanosArchivos &t) { return t[1] + t[2] + t[3] + t[6]; }

qint64 TamanoHacienda(const TTamanosArchivos &t, const std::array<bool, 5> &items)
{
    qint64 total = 0;
    // Item i belongs to archive 10 + i: with the first and third items checked the result is t[10]
    // + t[12].
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i])
            total += t[10 + i];
    return total;
}

qint64 TPlanArchivos::TotalSeleccionado() const
{
    qint64 total = 0;
    for (const TArchivoElegido &a : archivos)
        total += a.tamano;
    return total;
}

TPlanArchivos PlanificarArchivos(const QString &carpetaOrigen, const QString &raiz,
                                 const TModulosElegidos &modulos)
{
    TPlanArchivos plan;
    // No separator is added here, so the normalized root has to end with one.
    plan.carpetaFabricante = NormalizarCarpeta(raiz, true) + QStringLiteral("Verozera");
    plan.carpetaPrograma = plan.carpetaFabricante + QStringLiteral("/QN5");
    plan.carpetaHacienda = plan.carpetaFabricante + QStringLiteral("/AEAT");
    for (const TDefinicionArchivo &a : ArchivosInstalacion()) {
        if (!ArchivoSeleccionado(a.numero, modulos))
            continue;
        TArchivoElegido e;
        e.numero = a.numero;
        e.origen = QDir(carpetaOrigen).filePath(a.nombre);
        e.destino = plan.carpetaFabricante + u'/' + a.destino;
        // A missing archive gets size 0 but stays in the plan; ExtraerArchivo then stops the run
        // with error 2 when its turn comes.
        e.tamano = TamanoArchivo(e.origen);
        plan.archivos.append(e);
    }
    return plan;
}

QStringList ExtraerArchivo(const QString &rutaArchivo, const QString &carpetaDestino,
                           TRegistroInstalacion &registro, const TAvisosExtraccion &avisos)
{
    const QString archivo = QFileInfo(rutaArchivo).fileName();
    const Zip zip = AbrirZip(rutaArchivo);
    const zip_int64_t n = zip ? zip_get_num_entries(zip.get(), 0) : 0;
    if (n <= 0)
        throw ErrorInstalacion(2, archivo);

    // Dentro compares plain text, so the target must be absolute and free of "." and ".." parts.
    const QString destino = QDir::cleanPath(QFileInfo(carpetaDestino).absoluteFilePath());
    // The folder must exist before it is resolved: canonicalFilePath gives an empty string for a
    // missing path, and with an empty base Dentro would accept every absolute path.
    HacerCarpeta(destino, registro);
    const QString destinoCanonico = QFileInfo(destino).canonicalFilePath();

    // Every entry is checked before the first is written.
    QList<Entrada> entradas;
    for (zip_int64_t i = 0; i < n; ++i) {
        const std::optional<Entrada> e =
            Comprobar(zip.get(), zip_uint64_t(i), destino, destinoCanonico);
        if (!e) {
            // An entry without a readable name is reported by its index.
            const char *nombre = zip_get_name(zip.get(), zip_uint64_t(i), 0);
            throw ErrorInstalacion(4, nombre ? QString::fromUtf8(nombre) : QString::number(i),
                                   archivo, QString());
        }
        entradas.append(*e);
    }

    QStringList puestos;
    for (const Entrada &e : entradas) {
        if (e.carpeta) {
            // Folder entries are made even when no file goes into them. Their stored modes are not
            // applied, and they stay out of the returned list.
            HacerCarpeta(e.ruta, registro);
            continue;
        }
        ExtraerFichero(zip.get(), e, archivo, registro, avisos);
        puestos << e.ruta;
    }
    return puestos;
}

QStringList PaquetesQueFaltanEnArchivos(const TPlanArchivos &plan)
{
    // The manifests are gathered into one folder of their own and checked there.
    QTemporaryDir manifiestos;
    QByteArray todo;
    for (const TArchivoElegido &a : plan.archivos) {
        const Zip zip = AbrirZip(a.origen);
        if (!zip)
            continue;
        const zip_int64_t n = zip_get_num_entries(zip.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            const char *nombre = zip_get_name(zip.get(), zip_uint64_t(i), 0);
            // Only the last part of the name counts, so a manifest is found at any depth of the
            // archive.
            if (!nombre ||
                QFileInfo(QString::fromUtf8(nombre)).fileName() != QLatin1String("MANIFIESTO.INI"))
                continue;
            FicheroZip f(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
            if (!f)
                continue;
            QByteArray bloque(1 << 16, Qt::Uninitialized);
            zip_int64_t leidos;
            while ((leidos = zip_fread(f.get(), bloque.data(), bloque.size())) > 0)
                todo += bloque.left(leidos);
            // Keeps the last line of one manifest from running into the first line of the next.
            todo += '\n';
        }
    }
    if (todo.isEmpty() || !manifiestos.isValid())
        return {};
    QFile f(FicheroManifiesto(manifiestos.path()));
    if (!f.open(QIODevice::WriteOnly) || f.write(todo) != todo.size())
        return {};
    // Closing writes out the buffered text, which PaquetesQueFaltan needs because it gets only the
    // folder's path.
    f.close();
    return PaquetesQueFaltan(manifiestos.path());
}

// InstalarArchivos does not call this, so the caller has to run it first.
void ComprobarPaquetes(const TPlanArchivos &plan)
{
    const QStringList faltan = PaquetesQueFaltanEnArchivos(plan);
    if (!faltan.isEmpty())
        throw ErrorInstalacion(6, faltan.join(QStringLiteral(", ")));
}

void CopiarDesinstalador(const QString &programa, const QString &carpetaPrograma,
                         TRegistroInstalacion &registro)
{
    const QString nombre = QFileInfo(programa).fileName();
    QFile de(programa);
    // QSaveFile writes to a temporary file and replaces "desinstalar" only on commit, so a failed
    // copy leaves the earlier one as it was.
    QSaveFile a(QDir(carpetaPrograma).filePath(QStringLiteral("desinstalar")));
    bool bien = de.open(QIODevice::ReadOnly) && a.open(QIODevice::WriteOnly);
    while (bien && !de.atEnd()) {
        const QByteArray trozo = de.read(1 << 20);
        // An empty piece before the end means a read error; taking it as a failure also ends the
        // loop.
        bien = !trozo.isEmpty() && a.write(trozo) == trozo.size();
    }
    if (bien) {
        registro.Anotar(TElementoInstalado::Tipo::Fichero, a.fileName());
        bien = a.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                QFileDevice::ExeOther) &&
               a.commit();
    }
    if (!bien)
        throw ErrorInstalacion(3, nombre, a.errorString());
}

void InstalarArchivos(const TPlanArchivos &plan, TRegistroInstalacion &registro,
                      const TAvisosExtraccion &avisos)
{
    // Needed even when no chosen archive unpacks into this folder, as with tax forms alone.
    HacerCarpeta(plan.carpetaPrograma, registro);
    for (const TArchivoElegido &a : plan.archivos) {
        const QStringList puestos = ExtraerArchivo(a.origen, a.destino, registro, avisos);
        if (a.numero < 10)
            continue;
        // The tax-form library of the archive goes up into the tax-form folder, where the program
        // looks for it; an older one never replaces a newer one there.
        QString biblioteca;
        // With several libraries in one archive the last one extracted is taken.
        for (const QString &p : puestos)
            if (p.endsWith(QLatin1String(".so")))
                biblioteca = p;
        if (biblioteca.isEmpty())
            continue;
        const QFileInfo info(biblioteca);
        if (!CopiarSiMasReciente(info.absolutePath(), plan.carpetaHacienda, info.fileName(), true,
                                 &registro))
            throw ErrorInstalacion(3, info.fileName());
    }
}
