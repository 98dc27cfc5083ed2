#include "backup/copia.h"

#include "core/errores.h"
#include "frame/edempresas.h"
#include "platform/db/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace resguardo {

namespace {

// Not ".qn-": the table engine sweeps folders of that name in a table's folder as its own work.
const QByteArray kPrefijoResto = QByteArrayLiteral(".resguardo-");
// A backup's new folder: ".resguardo-copia-" + the destination's name + "-" + six characters.
const QByteArray kPrefijoCopia = kPrefijoResto + QByteArrayLiteral("copia-");
// A restore's new folder: ".resguardo-restaurar-" + the company code + "-" + six characters. What
// a killed restore moved into it from the company folder goes back there (LimpiarRestos).
const QByteArray kPrefijoRestauracion = kPrefijoResto + QByteArrayLiteral("restaurar-");
constexpr qsizetype kBloque = 1 << 20;

QString TextoErrno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

QByteArray Ruta(const QByteArray &carpeta, const QByteArray &nombre)
{
    return carpeta.endsWith('/') ? carpeta + nombre : carpeta + '/' + nombre;
}

QByteArray Codificada(const QString &ruta)
{
    QString r = ruta;
    while (r.size() > 1 && r.endsWith(u'/'))
        r.chop(1);
    return QFile::encodeName(r);
}

// A descriptor closed on every exit.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

bool SincronizarCarpeta(const QByteArray &carpeta)
{
    Fd d(::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return d.fd >= 0 && ::fsync(d.fd) == 0;
}

int BorrarEntrada(const char *ruta, const struct stat *, int tipo, struct FTW *)
{
    return tipo == FTW_DP ? ::rmdir(ruta) : ::unlink(ruta);
}

void BorrarArbol(const QByteArray &ruta)
{
    ::nftw(ruta.constData(), BorrarEntrada, 16, FTW_DEPTH | FTW_PHYS);
}

QByteArray SufijoAleatorio()
{
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray s(6, Qt::Uninitialized);
    for (char &c : s)
        c = kLetras[QRandomGenerator::system()->bounded(int(sizeof kLetras) - 1)];
    return s;
}

// A work folder beside its final place (prefijo + base + "-" + six characters), locked while the
// run lives so that no other run takes it for a leftover. Made as any new folder is (the umask,
// the parent's default ACL and set-group-ID bit apply), not private: it becomes the backup's or
// the company's folder. Removed on destruction unless kept.
class CarpetaNueva {
public:
    CarpetaNueva(const QByteArray &padre, const QByteArray &prefijo, const QByteArray &base)
    {
        for (int intento = 0; intento < 100 && ruta_.isEmpty(); ++intento) {
            const QByteArray ruta = Ruta(padre, prefijo + base + '-' + SufijoAleatorio());
            if (::mkdir(ruta.constData(), 0777) == 0)
                ruta_ = ruta;
            else if (errno != EEXIST)
                break;
        }
        if (ruta_.isEmpty()) {
            error_ = errno;
            return;
        }
        bloqueo_.fd = ::open(ruta_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (bloqueo_.fd >= 0)
            ::flock(bloqueo_.fd, LOCK_EX);
    }
    ~CarpetaNueva()
    {
        if (!ruta_.isEmpty() && !conservar_)
            BorrarArbol(ruta_);
    }
    bool valida() const { return !ruta_.isEmpty(); }
    int error() const { return error_; }
    const QByteArray &ruta() const { return ruta_; }
    // The folder was moved into its place: nothing to remove.
    void conservar() { conservar_ = true; }

private:
    QByteArray ruta_;
    Fd bloqueo_;
    int error_ = 0;
    bool conservar_ = false;
};

// A folder's or file's owner, group and mode.
struct Atributos {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t modo = 0;
};

std::optional<Atributos> AtributosDe(const QByteArray &ruta)
{
    struct stat st;
    if (::lstat(ruta.constData(), &st) != 0)
        return std::nullopt;
    return Atributos{st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

// Gives ruta the owner and group of a (the group alone when this process may not give the owner,
// nothing when not even that) and then its mode, or that mode with every right of the owner while
// the run still writes into it.
void DarAtributos(const QByteArray &ruta, const Atributos &a, bool escribible = false)
{
    if (::chown(ruta.constData(), a.uid, a.gid) != 0 &&
        ::chown(ruta.constData(), uid_t(-1), a.gid) != 0) {
        // Neither: the folder keeps this process's; its mode below still lets the others in.
    }
    ::chmod(ruta.constData(), escribible ? (a.modo | S_IRWXU) : a.modo);
}

bool Intercambiar(const QByteArray &a, const QByteArray &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}

// Puts the complete folder nueva in the place of destino (missing or a folder) in one step; the
// previous destino ends up at nueva's path, for the caller to remove. False with errno set.
bool Sustituir(const QByteArray &nueva, const QByteArray &destino, bool &habiaAnterior)
{
    struct stat st;
    habiaAnterior = ::lstat(destino.constData(), &st) == 0;
    if (habiaAnterior) {
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        return Intercambiar(nueva, destino);
    }
    return ::rename(nueva.constData(), destino.constData()) == 0;
}

QByteArray Padre(const QByteArray &ruta)
{
    const qsizetype barra = ruta.lastIndexOf('/');
    return barra <= 0 ? QByteArray(barra == 0 ? "/" : ".") : ruta.left(barra);
}

QByteArray Base(const QByteArray &ruta) { return ruta.mid(ruta.lastIndexOf('/') + 1); }

enum class Copiado { Hecho, ErrorLectura, ErrorEscritura, DiscoLleno, Cancelado };

// The copy's buffer, one per thread for the whole run (a fresh megabyte per file costs its page
// faults every time).
char *Bufer()
{
    thread_local std::unique_ptr<char[]> bufer(new char[2 * kBloque]);
    return bufer.get();
}

// Sums the CRC-32 of the blocks handed to it, in their order, on a thread of its own, so that the
// sum of one block runs beside the reading and writing of the next. A block must stay unchanged
// until the next one is handed (Sumar waits for the previous sum first).
class CrcAlLado {
public:
    explicit CrcAlLado(quint32 crc) : crc_(crc), hilo_([this] { Bucle(); }) {}
    ~CrcAlLado()
    {
        {
            std::lock_guard l(m_);
            fin_ = true;
        }
        cv_.notify_all();
        hilo_.join();
    }
    CrcAlLado(const CrcAlLado &) = delete;
    CrcAlLado &operator=(const CrcAlLado &) = delete;

    void Sumar(const char *datos, qsizetype n)
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return !pendiente_; });
        datos_ = datos;
        n_ = n;
        pendiente_ = true;
        cv_.notify_all();
    }
    // Every block handed summed: the CRC.
    quint32 Total()
    {
        std::unique_lock l(m_);
        cv_.wait(l, [this] { return !pendiente_; });
        return crc_;
    }

private:
    void Bucle()
    {
        std::unique_lock l(m_);
        for (;;) {
            cv_.wait(l, [this] { return pendiente_ || fin_; });
            if (!pendiente_)
                return;
            const char *datos = datos_;
            const qsizetype n = n_;
            const quint32 antes = crc_;
            l.unlock();
            const quint32 despues = Crc32(antes, datos, n);
            l.lock();
            crc_ = despues;
            pendiente_ = false;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    quint32 crc_;
    const char *datos_ = nullptr;
    qsizetype n_ = 0;
    bool pendiente_ = false;
    bool fin_ = false;
    std::thread hilo_;
};

// How a copied file reaches the disk: flushed before the copy returns (a disk that is to be
// changed), or only started on its way, for FicherosAlDisco to wait for once every file is written
// (a folder that is swapped in whole: the same durability, with one journal commit for them all
// instead of one per file).
enum class Volcado { AlTerminar, Diferido };

// Copies origen from offset to its end onto destino (appended to, or created anew), adding the
// bytes to crc. On return offset is the position of the first source byte not written.
Copiado CopiarFichero(const QByteArray &origen, const QByteArray &destino, bool anadir,
                      qint64 &offset, quint32 &crc, const Progreso &progreso, QString &error,
                      qint64 limite = -1, Volcado volcado = Volcado::AlTerminar)
{
    Fd src(::open(origen.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (src.fd < 0 || ::fstat(src.fd, &st) != 0) {
        error = TextoErrno(errno);
        return Copiado::ErrorLectura;
    }
    const qint64 tamano = st.st_size;
    Fd dst(::open(destino.constData(),
                  O_WRONLY | O_CREAT | O_CLOEXEC | (anadir ? O_APPEND : O_TRUNC), 0666));
    if (dst.fd < 0) {
        error = TextoErrno(errno);
        return errno == ENOSPC ? Copiado::DiscoLleno : Copiado::ErrorEscritura;
    }
    // Two blocks in turn: the CRC of one is summed beside the copy of the next (files of one block
    // are summed in place, not worth a thread).
    char *const bloques = Bufer();
    std::optional<CrcAlLado> alLado;
    if (tamano - offset > kBloque)
        alLado.emplace(crc);
    int turno = 0;
    Copiado resultado = Copiado::Hecho;
    qint64 escritosTotal = 0;
    for (;;) {
        char *const buffer = bloques + turno * kBloque;
        qsizetype pedir = kBloque;
        if (limite >= 0)
            pedir = std::min<qint64>(pedir, limite - escritosTotal);
        if (pedir == 0) {
            // The disk holds no more: whatever is left of the file goes to the next one.
            char byte;
            if (::pread(src.fd, &byte, 1, offset) == 1)
                resultado = Copiado::DiscoLleno;
            break;
        }
        const ssize_t leidos = ::pread(src.fd, buffer, pedir, offset);
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            error = TextoErrno(errno);
            resultado = Copiado::ErrorLectura;
            break;
        }
        if (leidos == 0)
            break;
        ssize_t escritos = 0;
        while (escritos < leidos) {
            const ssize_t n = ::write(dst.fd, buffer + escritos, leidos - escritos);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = TextoErrno(errno);
                resultado = errno == ENOSPC ? Copiado::DiscoLleno : Copiado::ErrorEscritura;
                break;
            }
            escritos += n;
        }
        if (alLado)
            alLado->Sumar(buffer, escritos);
        else
            crc = Crc32(crc, buffer, escritos);
        turno ^= 1;
        offset += escritos;
        escritosTotal += escritos;
        if (resultado != Copiado::Hecho)
            break;
        if (progreso && progreso(offset, tamano)) {
            resultado = Copiado::Cancelado;
            break;
        }
    }
    if (alLado)
        crc = alLado->Total();
    // What a disk change or success leaves behind must be on the medium; a flush that fails
    // leaves unknown bytes there, which no later step can mend.
    if (volcado == Volcado::Diferido && resultado == Copiado::Hecho) {
        ::sync_file_range(dst.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    } else if ((resultado == Copiado::Hecho || resultado == Copiado::DiscoLleno) &&
               ::fsync(dst.fd) != 0) {
        error = TextoErrno(errno);
        resultado = Copiado::ErrorEscritura;
    }
    if (progreso)
        progreso(offset, tamano);
    return resultado;
}

bool EscribirTodo(const QByteArray &ruta, const QByteArray &datos, QString &error)
{
    Fd f(::open(ruta.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    qsizetype hecho = 0;
    while (f.fd >= 0 && hecho < datos.size()) {
        const ssize_t n = ::write(f.fd, datos.constData() + hecho, datos.size() - hecho);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        hecho += n;
    }
    if (f.fd < 0 || hecho < datos.size() || ::fsync(f.fd) != 0) {
        error = TextoErrno(errno);
        return false;
    }
    return true;
}

// Waits until every named file of the folder is on the disk; false with the reason and the file.
bool FicherosAlDisco(const QByteArray &carpeta, const QList<QByteArray> &nombres, QString &error,
                     QByteArray &fichero)
{
    for (const QByteArray &n : nombres) {
        fichero = Ruta(carpeta, n);
        Fd f(::open(fichero.constData(), O_RDONLY | O_CLOEXEC));
        if (f.fd < 0 || ::fsync(f.fd) != 0) {
            error = TextoErrno(errno);
            return false;
        }
    }
    return true;
}

Resultado Fallo(const QString &mensaje) { return {Resultado::Fallido, mensaje}; }

QString TextoLectura(const QByteArray &ruta, const QString &error, const QString &final)
{
    return QStringLiteral("Error al leer el fichero \"%1\":\n\n\"%2\"\n\n%3")
        .arg(QFile::decodeName(ruta), error, final);
}
QString TextoEscritura(const QByteArray &ruta, const QString &error, const QString &final)
{
    return QStringLiteral("Error al escribir el fichero \"%1\":\n\n\"%2\"\n\n%3")
        .arg(QFile::decodeName(ruta), error, final);
}

const QString kNoHacer = QStringLiteral("No se puede hacer la copia de seguridad.");
const QString kNoRestaurar = QStringLiteral("No se puede restaurar la copia de seguridad.");

// The message of a copy that stopped short of its end (lleno: what a full disk says).
Resultado FalloDeCopia(Copiado r, const QByteArray &fuente, const QByteArray &meta,
                       const QString &error, const QString &final, const QString &lleno)
{
    switch (r) {
    case Copiado::ErrorLectura:
        return Fallo(TextoLectura(fuente, error, final));
    case Copiado::ErrorEscritura:
        return Fallo(TextoEscritura(meta, error, final));
    case Copiado::DiscoLleno:
        return Fallo(lleno);
    case Copiado::Cancelado:
    case Copiado::Hecho:
        break;
    }
    return {Resultado::Cancelado, {}};
}

// Holds the company's tables; a failure gives the reason.
std::unique_ptr<TUsoExclusivoEmpresa> Retener(const QString &carpeta, const QString &codigo,
                                              QString &error)
{
    try {
        return std::make_unique<TUsoExclusivoEmpresa>(carpeta, codigo);
    } catch (const EQuantoria &e) {
        error = e.mensaje();
    } catch (const db::EngineError &e) {
        error = e.message();
    }
    return nullptr;
}

struct LecturaVolumen {
    QList<Entrada> datos; // the files of the company
    QList<std::pair<Marcador, QByteArray>> marcadores;
};

bool LeerVolumen(const QString &carpeta, LecturaVolumen &volumen, QString &error)
{
    QList<Entrada> todas;
    if (!ListarFicheros(carpeta, todas, &error))
        return false;
    for (Entrada &e : todas) {
        if (auto m = LeerMarcador(e.nombre))
            volumen.marcadores.append({*m, e.nombre});
        else
            volumen.datos.append(std::move(e));
    }
    return true;
}

// The first bytes of a file (at most 64 MiB: a descriptor is far smaller), read by its name's
// bytes, with its status.
bool LeerPrincipio(const QByteArray &ruta, QByteArray &bytes, struct stat &st)
{
    Fd f(::open(ruta.constData(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0)
        return false;
    bytes = QByteArray(std::min<qint64>(st.st_size, qint64(64) << 20), Qt::Uninitialized);
    const ssize_t leidos = ::pread(f.fd, bytes.data(), bytes.size(), 0);
    if (leidos < 0)
        return false;
    bytes.truncate(leidos);
    return true;
}

// An entry of a backup's destination that is not of the earlier set there.
struct Ajena {
    QByteArray nombre;
    bool carpeta = false; // anything but a file: deleted whole
};

// The files of one earlier set that a run knows of: a later disk of the set of disk 1 holds some
// of the files that disk's descriptor lists.
struct ConjuntoConocido {
    QString codigo;
    QSet<QString> ficheros;
};

// A backup's destination (a folder or a disk's root) told apart: the marker and the files of one
// earlier set, and the rest. The files of the set are those its descriptor lists (volume 1), or
// those of conocido for a later volume of that set; a set without a list has none. A file
// system's lost+found is neither.
struct Ocupacion {
    QList<QByteArray> delConjunto;
    QList<Ajena> ajenas;
    std::optional<ConjuntoConocido> conjunto; // what the marker of volume 1 lists
};

// False with errno's text when the folder cannot be read (ENOENT: it is missing).
bool LeerOcupacion(const QByteArray &carpeta, const ConjuntoConocido *conocido, Ocupacion &o,
                   QString &error, int *errorSistema = nullptr)
{
    DIR *dir = ::opendir(carpeta.constData());
    if (dir == nullptr) {
        if (errorSistema)
            *errorSistema = errno;
        error = TextoErrno(errno);
        return false;
    }
    QList<Ajena> entradas;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray nombre(d->d_name);
        if (nombre == "." || nombre == "..")
            continue;
        struct stat st;
        const bool fichero = ::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                             S_ISREG(st.st_mode);
        if (nombre == "lost+found" && !fichero)
            continue;
        entradas.append({nombre, !fichero});
    }
    ::closedir(dir);
    std::sort(entradas.begin(), entradas.end(),
              [](const Ajena &a, const Ajena &b) { return a.nombre < b.nombre; });

    QList<QByteArray> marcadores;
    std::optional<Marcador> marcador;
    for (const Ajena &e : entradas)
        if (!e.carpeta)
            if (auto m = LeerMarcador(e.nombre)) {
                marcadores.append(e.nombre);
                marcador = m;
            }
    const QSet<QString> *suyos = nullptr;
    if (marcadores.size() == 1) {
        if (marcador->disco == 1) {
            QByteArray bytes;
            struct stat st;
            if (LeerPrincipio(Ruta(carpeta, marcadores.front()), bytes, st)) {
                const Descriptor d = DecodificarDescriptor(bytes);
                if (d.ficheros && !d.listaDanada) {
                    ConjuntoConocido c{marcador->codigo, {}};
                    for (const FicheroCopia &f : *d.ficheros)
                        c.ficheros.insert(f.nombre);
                    o.conjunto = std::move(c);
                    suyos = &o.conjunto->ficheros;
                }
            }
        } else if (conocido && conocido->codigo == marcador->codigo) {
            suyos = &conocido->ficheros;
        }
    }
    for (Ajena &e : entradas) {
        const bool delConjunto =
            !e.carpeta && marcadores.size() == 1 &&
            (e.nombre == marcadores.front() || (suyos && suyos->contains(NombreFichero(e.nombre))));
        if (delConjunto)
            o.delConjunto.append(e.nombre);
        else
            o.ajenas.append(std::move(e));
    }
    return true;
}

// The names a question shows: a folder's with a trailing "/".
QStringList Nombres(const QList<Ajena> &ajenas)
{
    QStringList r;
    for (const Ajena &a : ajenas)
        r.append(NombreFichero(a.nombre) + (a.carpeta ? QStringLiteral("/") : QString()));
    return r;
}

// Removes an entry of a folder: a file, or a folder with everything in it.
bool Borrar(const QByteArray &carpeta, const Ajena &entrada, QString &error)
{
    const QByteArray ruta = Ruta(carpeta, entrada.nombre);
    struct stat st;
    if (::lstat(ruta.constData(), &st) != 0)
        return true;
    if (S_ISDIR(st.st_mode)) {
        BorrarArbol(ruta);
        if (::lstat(ruta.constData(), &st) == 0) {
            error = TextoErrno(EACCES);
            return false;
        }
    } else if (::unlink(ruta.constData()) != 0) {
        error = TextoErrno(errno);
        return false;
    }
    return true;
}

// The absolute, clean path's components (symbolic links resolved where the path exists).
QStringList Componentes(const QString &ruta)
{
    QFileInfo info(ruta);
    QString limpia = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return QDir::cleanPath(limpia).split(u'/', Qt::SkipEmptyParts);
}

// a lies within b, or is b.
bool Dentro(const QStringList &a, const QStringList &b)
{
    if (a.size() < b.size())
        return false;
    for (qsizetype i = 0; i < b.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

bool CarpetaPermitida(const QString &carpeta, const QString &raizDatos,
                      const QString &carpetaFabricante, bool discoExtraible)
{
    const QStringList c = Componentes(carpeta);
    if (c.isEmpty())
        return false;
    // The root of a fixed disk (a mount point) is never a backup's folder.
    if (!discoExtraible) {
        struct stat st, arriba;
        const QByteArray ruta = Codificada(QFileInfo(carpeta).absoluteFilePath());
        if (::stat(ruta.constData(), &st) == 0 && ::stat(Padre(ruta).constData(), &arriba) == 0 &&
            st.st_dev != arriba.st_dev)
            return false;
    }
    for (const QString &vedada : {raizDatos, carpetaFabricante}) {
        if (vedada.trimmed().isEmpty())
            continue;
        const QStringList v = Componentes(vedada);
        if (Dentro(c, v) || Dentro(v, c))
            return false;
    }
    return true;
}

std::function<void()> &PasoDeRestauracion()
{
    static std::function<void()> paso;
    return paso;
}

std::function<void()> FijarPasoDeRestauracion(std::function<void()> paso)
{
    std::swap(PasoDeRestauracion(), paso);
    return paso;
}

bool EsFicheroDeTrabajo(const QByteArray &nombre)
{
    const QByteArray mayus = nombre.toUpper();
    return nombre.startsWith(".qw-") || nombre.startsWith(".qn-") ||
           nombre.startsWith(kPrefijoResto) || (mayus.startsWith("QJ") && mayus.endsWith(".JNL"));
}

bool ListarFicheros(const QString &carpeta, QList<Entrada> &lista, QString *error)
{
    lista.clear();
    const QByteArray ruta = Codificada(carpeta);
    DIR *dir = ::opendir(ruta.constData());
    if (dir == nullptr) {
        if (error)
            *error = TextoErrno(errno);
        return false;
    }
    errno = 0;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray nombre(d->d_name);
        if (nombre == "." || nombre == ".." || EsFicheroDeTrabajo(nombre))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        lista.append({nombre, st.st_size});
    }
    ::closedir(dir);
    std::sort(lista.begin(), lista.end(),
              [](const Entrada &a, const Entrada &b) { return a.nombre < b.nombre; });
    return true;
}

QStringList AjenosEnDestino(const QString &destino)
{
    Ocupacion o;
    QString error;
    if (!LeerOcupacion(Codificada(destino), nullptr, o, error))
        return {};
    return Nombres(o.ajenas);
}

void LimpiarRestos(const QString &carpeta)
{
    const QByteArray ruta = Codificada(carpeta);
    DIR *dir = ::opendir(ruta.constData());
    if (dir == nullptr)
        return;
    QList<QByteArray> restos;
    while (const dirent *d = ::readdir(dir))
        if (QByteArray(d->d_name).startsWith(kPrefijoResto))
            restos.append(d->d_name);
    ::closedir(dir);
    for (const QByteArray &nombre : restos) {
        const QByteArray resto = Ruta(ruta, nombre);
        Fd f(::open(resto.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (f.fd < 0 || ::flock(f.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        if (nombre.startsWith(kPrefijoRestauracion)) {
            // A restore killed between moving the company's subfolders into its new folder and
            // the swap (or after swapping back): they go home first.
            const QByteArray codigo = nombre.mid(
                kPrefijoRestauracion.size(), nombre.lastIndexOf('-') - kPrefijoRestauracion.size());
            const QByteArray empresa = Ruta(ruta, codigo);
            struct stat st;
            if (!codigo.isEmpty() && ::lstat(empresa.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                if (DIR *r = ::opendir(resto.constData())) {
                    QList<QByteArray> conservadas;
                    while (const dirent *d = ::readdir(r)) {
                        const QByteArray n(d->d_name);
                        struct stat e;
                        if (n != "." && n != ".." && !EsFicheroDeTrabajo(n) &&
                            ::fstatat(::dirfd(r), d->d_name, &e, AT_SYMLINK_NOFOLLOW) == 0 &&
                            !S_ISREG(e.st_mode))
                            conservadas.append(n);
                    }
                    ::closedir(r);
                    for (const QByteArray &n : conservadas)
                        ::renameat2(AT_FDCWD, Ruta(resto, n).constData(), AT_FDCWD,
                                    Ruta(empresa, n).constData(), RENAME_NOREPLACE);
                    SincronizarCarpeta(empresa);
                }
        }
        BorrarArbol(resto);
    }
}

// ---- Backup ----

namespace {

// What both backups start with: the company held, its files listed, the descriptor's head.
struct InicioCopia {
    std::unique_ptr<TUsoExclusivoEmpresa> uso;
    QList<Entrada> lista;
    Descriptor descriptor;
};
std::optional<Resultado> EmpezarCopia(const Copia &copia, InicioCopia &inicio)
{
    QString error;
    inicio.uso = Retener(copia.carpetaEmpresa, copia.codigo, error);
    if (!inicio.uso)
        return Fallo(error);
    if (!ListarFicheros(copia.carpetaEmpresa, inicio.lista, &error))
        return Fallo(QStringLiteral("No se puede leer la carpeta \"%1\":\n\n\"%2\"\n\n%3")
                         .arg(copia.carpetaEmpresa, error, kNoHacer));
    inicio.descriptor.version = VersionCopia;
    inicio.descriptor.numFicheros = inicio.lista.size() + 1;
    inicio.descriptor.campos = copia.campos;
    inicio.descriptor.ficheros.emplace();
    return std::nullopt;
}

// What a backup into the folder destino would delete besides an earlier set: nothing to ask for
// a missing or empty folder or one holding that set alone; otherwise asked (unset: refused).
// confirmadas gets what the user let go.
std::optional<Resultado> ConfirmarDestino(const Copia &copia, const QByteArray &destino,
                                          QStringList &confirmadas)
{
    Ocupacion o;
    QString error;
    int e = 0;
    if (!LeerOcupacion(destino, nullptr, o, error, &e)) {
        if (e == ENOENT)
            return std::nullopt;
        return Fallo(QStringLiteral("No se puede leer la carpeta \"%1\":\n\n\"%2\"\n\n%3")
                         .arg(QFile::decodeName(destino), error, kNoHacer));
    }
    confirmadas = Nombres(o.ajenas);
    if (confirmadas.isEmpty())
        return std::nullopt;
    if (!copia.confirmarBorrado)
        return Fallo(QStringLiteral("La carpeta \"%1\" contiene ficheros o carpetas que no son de "
                                    "una copia de seguridad anterior.\n\n%2")
                         .arg(QFile::decodeName(destino), kNoHacer));
    if (!copia.confirmarBorrado(copia.destino, confirmadas))
        return Resultado{Resultado::Cancelado, {}};
    return std::nullopt;
}

// Right before the swap: what destino gained during the copy was never asked for.
std::optional<Resultado> DestinoSinCambios(const QByteArray &destino,
                                           const QStringList &confirmadas)
{
    Ocupacion o;
    QString error;
    int e = 0;
    if (!LeerOcupacion(destino, nullptr, o, error, &e))
        return e == ENOENT ? std::nullopt
                           : std::optional<Resultado>(Fallo(
                                 QStringLiteral("No se puede leer la carpeta \"%1\":\n\n\"%2\""
                                                "\n\n%3")
                                     .arg(QFile::decodeName(destino), error, kNoHacer)));
    for (const QString &n : Nombres(o.ajenas))
        if (!confirmadas.contains(n))
            return Fallo(QStringLiteral("La carpeta \"%1\" ha cambiado durante la copia de "
                                        "seguridad: \"%2\" no es de una copia de seguridad "
                                        "anterior.\n\n%3")
                             .arg(QFile::decodeName(destino), n, kNoHacer));
    return std::nullopt;
}

} // namespace

Resultado HacerCopiaEnCarpeta(const Copia &copia)
{
    const QByteArray origen = Codificada(copia.carpetaEmpresa);
    const QByteArray destino = Codificada(QFileInfo(copia.destino).absoluteFilePath());
    const QByteArray padre = Padre(destino);
    {
        const QStringList d = Componentes(QFile::decodeName(destino));
        const QStringList e = Componentes(copia.carpetaEmpresa);
        if (d.isEmpty() || Dentro(d, e) || Dentro(e, d))
            return Fallo(QStringLiteral("La carpeta \"%1\" no puede recibir una copia de seguridad "
                                        "de la empresa.")
                             .arg(QFile::decodeName(destino)));
    }
    LimpiarRestos(QFile::decodeName(padre));

    InicioCopia inicio;
    if (auto fallo = EmpezarCopia(copia, inicio))
        return *fallo;
    const QList<Entrada> &lista = inicio.lista;
    Descriptor &descriptor = inicio.descriptor;
    const int total = descriptor.numFicheros;
    QString error;
    QStringList confirmadas;
    if (auto fin = ConfirmarDestino(copia, destino, confirmadas))
        return *fin;

    CarpetaNueva nueva(padre, kPrefijoCopia, Base(destino));
    if (!nueva.valida())
        return Fallo(QStringLiteral("No se puede crear una carpeta en \"%1\":\n\n\"%2\"\n\n%3")
                         .arg(QFile::decodeName(padre), TextoErrno(nueva.error()), kNoHacer));
    // A folder replaced keeps its owner, group and mode; a new one has a new folder's.
    std::optional<Atributos> anterior;
    if (struct stat st; ::lstat(destino.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        anterior = AtributosDe(destino);
    if (anterior)
        DarAtributos(nueva.ruta(), *anterior, true);

    qint64 usado = 0;
    for (int i = 0; i < lista.size(); ++i) {
        const Entrada &e = lista[i];
        if (copia.alFichero)
            copia.alFichero(i + 2, total, NombreFichero(e.nombre));
        qint64 offset = 0;
        quint32 crc = 0;
        const QByteArray fuente = Ruta(origen, e.nombre);
        const QByteArray meta = Ruta(nueva.ruta(), e.nombre);
        const qint64 limite =
            copia.capacidad < 0 ? -1 : std::max<qint64>(0, copia.capacidad - usado);
        const Copiado r = CopiarFichero(fuente, meta, false, offset, crc, copia.progreso, error,
                                        limite, Volcado::Diferido);
        usado += offset;
        if (r != Copiado::Hecho)
            return FalloDeCopia(
                r, fuente, meta, error, kNoHacer,
                QStringLiteral("No hay más espacio libre en %1.").arg(QFile::decodeName(padre)));
        descriptor.ficheros->append({NombreFichero(e.nombre), offset, crc});
    }

    const QByteArray marcador =
        Ruta(nueva.ruta(), QFile::encodeName(NombreMarcador({copia.codigo, 1, true})));
    if (!EscribirTodo(marcador, CodificarDescriptor(descriptor), error))
        return Fallo(TextoEscritura(marcador, error, kNoHacer));
    QList<QByteArray> nombres;
    for (const Entrada &e : lista)
        nombres.append(e.nombre);
    QByteArray fichero;
    if (!FicherosAlDisco(nueva.ruta(), nombres, error, fichero))
        return Fallo(TextoEscritura(fichero, error, kNoHacer));
    if (anterior)
        DarAtributos(nueva.ruta(), *anterior);
    if (auto fin = DestinoSinCambios(destino, confirmadas))
        return *fin;
    bool habiaAnterior = false;
    if (!SincronizarCarpeta(nueva.ruta()) || !Sustituir(nueva.ruta(), destino, habiaAnterior))
        return Fallo(
            QStringLiteral("No se puede dejar la copia de seguridad en \"%1\":\n\n\"%2\"\n\n%3")
                .arg(QFile::decodeName(destino), TextoErrno(errno), kNoHacer));
    if (!habiaAnterior)
        nueva.conservar(); // the new folder is destino now; with a previous one, that one goes
    SincronizarCarpeta(padre);
    return {Resultado::Hecho, {}};
}

namespace {

// Makes room on disk n for a volume of the set: its markers (a volume holds one) and the files of
// the earlier set on it go; the user's own files and folders stay, but those the set would write
// over (named as a file of the company) are asked for first. conocido: the earlier set of disk 1,
// which names the files of its later disks.
std::optional<Resultado> PrepararDisco(const QByteArray &volumen, const QString &carpeta,
                                       const Copia &copia, const QList<Entrada> &lista,
                                       std::optional<ConjuntoConocido> &conocido, int disco)
{
    Ocupacion o;
    QString error;
    const auto fallo = [&] {
        return Fallo(QStringLiteral("Se ha producido el error \"%1\".\n\nNo se puede continuar.")
                         .arg(error));
    };
    if (!LeerOcupacion(volumen, conocido ? &*conocido : nullptr, o, error))
        return fallo();
    if (disco == 1)
        conocido = o.conjunto;
    QSet<QByteArray> escritos;
    for (const Entrada &e : lista)
        escritos.insert(e.nombre);
    QList<Ajena> borrar, pisadas;
    for (const QByteArray &n : o.delConjunto)
        borrar.append({n, false});
    for (const Ajena &a : o.ajenas) {
        if (!a.carpeta && LeerMarcador(a.nombre))
            borrar.append(a);
        else if (escritos.contains(a.nombre))
            pisadas.append(a);
    }
    if (!pisadas.isEmpty()) {
        if (!copia.confirmarBorrado)
            return Fallo(QStringLiteral("El disco \"%1\" contiene ficheros que no son de una copia "
                                        "de seguridad anterior con los nombres de los de la "
                                        "empresa.\n\n%2")
                             .arg(carpeta, kNoHacer));
        if (!copia.confirmarBorrado(carpeta, Nombres(pisadas)))
            return Resultado{Resultado::Cancelado, {}};
        borrar += pisadas;
    }
    for (const Ajena &a : borrar)
        if (!Borrar(volumen, a, error))
            return fallo();
    return std::nullopt;
}

} // namespace

Resultado HacerCopiaEnDiscos(const CopiaEnDiscos &cd, int *discos)
{
    const Copia &copia = cd.copia;
    const QByteArray origen = Codificada(copia.carpetaEmpresa);
    InicioCopia inicio;
    if (auto fallo = EmpezarCopia(copia, inicio))
        return *fallo;
    const QList<Entrada> &lista = inicio.lista;
    Descriptor &descriptor = inicio.descriptor;
    const int total = descriptor.numFicheros;
    QString error;

    // Disk 1 carries the descriptor, which lists every file's CRC: they are read once first (the
    // company is held, so nothing changes in between).
    for (const Entrada &e : lista) {
        const QByteArray fuente = Ruta(origen, e.nombre);
        Fd f(::open(fuente.constData(), O_RDONLY | O_CLOEXEC));
        if (f.fd < 0)
            return Fallo(TextoLectura(fuente, TextoErrno(errno), kNoHacer));
        char *const buffer = Bufer();
        quint32 crc = 0;
        qint64 tamano = 0;
        for (;;) {
            const ssize_t n = ::read(f.fd, buffer, kBloque);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return Fallo(TextoLectura(fuente, TextoErrno(errno), kNoHacer));
            if (n == 0)
                break;
            crc = Crc32(crc, buffer, n);
            tamano += n;
        }
        descriptor.ficheros->append({NombreFichero(e.nombre), tamano, crc});
    }
    const QByteArray textoDescriptor = CodificarDescriptor(descriptor);

    int disco = 0;
    QByteArray volumen;
    std::optional<ConjuntoConocido> conocido; // the earlier set found on disk 1
    qint64 usado = 0;
    bool vacio = true; // nothing of the files on this disk yet
    // Asks for the next disk and prepares it: emptied, with its "+" marker flushed.
    auto siguienteDisco = [&]() -> std::optional<Resultado> {
        ++disco;
        const QString carpeta = cd.pedirDisco ? cd.pedirDisco(disco) : QString();
        if (carpeta.isEmpty())
            return Resultado{Resultado::Cancelado, {}};
        volumen = Codificada(carpeta);
        if (auto fin = PrepararDisco(volumen, carpeta, copia, lista, conocido, disco))
            return fin;
        const QByteArray marcador =
            Ruta(volumen, QFile::encodeName(NombreMarcador({copia.codigo, disco, false})));
        const QByteArray contenido = disco == 1 ? textoDescriptor : QByteArray();
        if (!EscribirTodo(marcador, contenido, error))
            return Fallo(TextoEscritura(marcador, error, kNoHacer));
        usado = contenido.size();
        vacio = true;
        return std::nullopt;
    };
    if (auto fin = siguienteDisco())
        return *fin;
    for (int i = 0; i < lista.size(); ++i) {
        const Entrada &e = lista[i];
        if (copia.alFichero)
            copia.alFichero(i + 2, total, NombreFichero(e.nombre));
        qint64 offset = 0;
        for (;;) {
            quint32 crc = 0;
            const QByteArray fuente = Ruta(origen, e.nombre);
            const QByteArray meta = Ruta(volumen, e.nombre);
            const qint64 antes = offset;
            const Copiado r = CopiarFichero(
                fuente, meta, false, offset, crc, copia.progreso, error,
                !cd.capacidad ? -1 : std::max<qint64>(0, cd.capacidad(disco) - usado));
            usado += offset - antes;
            if (offset > antes)
                vacio = false;
            if (r == Copiado::Hecho)
                break;
            if (r != Copiado::DiscoLleno)
                return FalloDeCopia(r, fuente, meta, error, kNoHacer, {});
            // Full: the rest of the file goes to the next disk under the same name.
            if (vacio)
                return Fallo(QStringLiteral("El disco nº %1 no tiene espacio libre.\n\n%2")
                                 .arg(disco)
                                 .arg(kNoHacer));
            if (!SincronizarCarpeta(volumen))
                return Fallo(TextoEscritura(volumen, TextoErrno(errno), kNoHacer));
            if (auto fin = siguienteDisco())
                return *fin;
        }
    }
    const QByteArray mas =
        Ruta(volumen, QFile::encodeName(NombreMarcador({copia.codigo, disco, false})));
    const QByteArray ultimo =
        Ruta(volumen, QFile::encodeName(NombreMarcador({copia.codigo, disco, true})));
    if (::rename(mas.constData(), ultimo.constData()) != 0 || !SincronizarCarpeta(volumen))
        return Fallo(TextoEscritura(ultimo, TextoErrno(errno), kNoHacer));
    if (discos)
        *discos = disco;
    return {Resultado::Hecho, {}};
}

// ---- Restore ----

namespace {

// The owner, group and mode of the company folder with the highest code in the data root but
// codigo's: what a new company's folder takes. Nothing when there is none.
std::optional<Atributos> AtributosDeUltimaEmpresa(const QByteArray &raiz, const QString &codigo)
{
    DIR *dir = ::opendir(raiz.constData());
    if (dir == nullptr)
        return std::nullopt;
    QByteArray ultima;
    while (const dirent *d = ::readdir(dir)) {
        const QByteArray n(d->d_name);
        struct stat st;
        if (n.size() == 5 &&
            std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            n != QFile::encodeName(codigo) && n > ultima &&
            ::fstatat(::dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode))
            ultima = n;
    }
    ::closedir(dir);
    return ultima.isEmpty() ? std::nullopt : AtributosDe(Ruta(raiz, ultima));
}

} // namespace

bool EsVolumen(const QString &carpeta, const QString &codigo, int disco)
{
    LecturaVolumen volumen;
    QString error;
    return LeerVolumen(carpeta, volumen, error) && volumen.marcadores.size() == 1 &&
           volumen.marcadores.front().first.codigo == codigo &&
           volumen.marcadores.front().first.disco == disco;
}

Localizacion LocalizarCopia(const QString &origen, CopiaEncontrada &encontrada)
{
    LecturaVolumen volumen;
    QString error;
    if (!LeerVolumen(origen, volumen, error) || volumen.marcadores.isEmpty())
        return Localizacion::Ninguna;
    if (volumen.marcadores.size() > 1)
        return Localizacion::Varias;
    const auto &[marcador, nombre] = volumen.marcadores.front();
    encontrada.marcador = marcador;
    if (marcador.disco != 1)
        return Localizacion::OtroDisco;
    // Read by its bytes: a name from a Windows disk (the byte 0xAC) has no text that opens it.
    const QByteArray ruta = Ruta(Codificada(origen), nombre);
    Fd f(::open(ruta.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (f.fd < 0 || ::fstat(f.fd, &st) != 0)
        return Localizacion::Ninguna;
    QByteArray bytes(std::min<qint64>(st.st_size, qint64(64) << 20), Qt::Uninitialized);
    const ssize_t leidos = ::pread(f.fd, bytes.data(), bytes.size(), 0);
    if (leidos < 0)
        return Localizacion::Ninguna;
    bytes.truncate(leidos);
    encontrada.descriptor = DecodificarDescriptor(bytes);
    encontrada.fecha = QDateTime::fromSecsSinceEpoch(st.st_mtime);
    if (encontrada.descriptor.version != VersionCopia || encontrada.descriptor.numFicheros < 1)
        return Localizacion::OtraVersion;
    return Localizacion::Encontrada;
}

Resultado RestaurarCopia(const Restauracion &r)
{
    const QByteArray raiz = Codificada(r.raizDatos);
    LimpiarRestos(r.raizDatos);

    CopiaEncontrada copia;
    switch (LocalizarCopia(r.origen, copia)) {
    case Localizacion::Encontrada:
        break;
    case Localizacion::OtraVersion:
        return Fallo(QStringLiteral("El directorio de origen (%1) no contiene una copia de "
                                    "seguridad de %2.")
                         .arg(r.origen, VersionCopia));
    case Localizacion::OtroDisco:
        return Fallo(QStringLiteral("El directorio de origen (%1) contiene el disco nº %2 de la "
                                    "empresa %3.")
                         .arg(r.origen)
                         .arg(copia.marcador.disco)
                         .arg(copia.marcador.codigo));
    default:
        return Fallo(QStringLiteral("El directorio de origen (%1) no contiene una copia de "
                                    "seguridad de %2.")
                         .arg(r.origen, VersionCopia));
    }
    const Descriptor &descriptor = copia.descriptor;
    const QString codigoCopia = copia.marcador.codigo;
    if (descriptor.listaDanada)
        return Fallo(QStringLiteral("La lista de ficheros de la copia de seguridad está dañada."
                                    "\n\n%1")
                         .arg(kNoRestaurar));

    // The files the set lists (each once, DecodificarDescriptor refuses a repeated name): what
    // else a volume holds is no part of it.
    QHash<QString, FicheroCopia> listados;
    if (descriptor.ficheros)
        for (const FicheroCopia &f : *descriptor.ficheros)
            listados.insert(f.nombre, f);

    const QString carpetaEmpresa = r.raizDatos + u'/' + r.codigo;
    const QByteArray empresa = Ruta(raiz, QFile::encodeName(r.codigo));
    QString error;
    const auto uso = Retener(carpetaEmpresa, r.codigo, error);
    if (!uso)
        return Fallo(error);

    // The folder keeps its owner, group and mode; a new company's takes the last company's.
    struct stat st;
    const bool habiaCarpeta = ::lstat(empresa.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    const std::optional<Atributos> atributos =
        habiaCarpeta ? AtributosDe(empresa) : AtributosDeUltimaEmpresa(raiz, r.codigo);
    CarpetaNueva nueva(raiz, kPrefijoRestauracion, QFile::encodeName(r.codigo));
    if (!nueva.valida())
        return Fallo(QStringLiteral("No se puede crear una carpeta en \"%1\":\n\n\"%2\"\n\n%3")
                         .arg(r.raizDatos, TextoErrno(nueva.error()), kNoRestaurar));
    if (atributos)
        DarAtributos(nueva.ruta(), *atributos, true);

    const int total = descriptor.numFicheros;
    QString volumenActual = r.origen;
    QByteArray anterior;
    QList<FicheroCopia> copiados;
    QList<QByteArray> escritos; // their names as bytes, as written
    bool ultimoVisto = false;
    qint64 usado = 0;
    for (int disco = 1;; ++disco) {
        if (disco > 1) {
            volumenActual = r.pedirVolumen ? r.pedirVolumen(disco, codigoCopia) : QString();
            if (volumenActual.isEmpty())
                return Fallo(QStringLiteral("Falta el disco nº %1 de la copia de seguridad: la "
                                            "copia está incompleta.\n\n%2")
                                 .arg(disco)
                                 .arg(kNoRestaurar));
        }
        LecturaVolumen volumen;
        if (!LeerVolumen(volumenActual, volumen, error))
            return Fallo(QStringLiteral("No se puede leer la carpeta \"%1\":\n\n\"%2\"\n\n%3")
                             .arg(volumenActual, error, kNoRestaurar));
        if (volumen.marcadores.size() != 1 ||
            volumen.marcadores.front().first.codigo != codigoCopia ||
            volumen.marcadores.front().first.disco != disco)
            return Fallo(QStringLiteral("La carpeta \"%1\" no es el disco nº %2 de la copia de "
                                        "seguridad de la empresa %3.\n\n%4")
                             .arg(volumenActual)
                             .arg(disco)
                             .arg(codigoCopia, kNoRestaurar));
        ultimoVisto = volumen.marcadores.front().first.ultimo;
        const QByteArray fuente = Codificada(volumenActual);
        for (const Entrada &e : volumen.datos) {
            if (descriptor.ficheros && !listados.contains(NombreFichero(e.nombre)))
                continue;
            const bool continuacion = !anterior.isEmpty() && e.nombre == anterior;
            if (!continuacion) {
                anterior = e.nombre;
                escritos.append(e.nombre);
                copiados.append({NombreFichero(e.nombre), 0, 0});
                if (r.alFichero)
                    r.alFichero(copiados.size() + 1, total, copiados.back().nombre);
            }
            FicheroCopia &f = copiados.back();
            qint64 offset = 0;
            const QByteArray de = Ruta(fuente, e.nombre);
            const QByteArray a = Ruta(nueva.ruta(), e.nombre);
            const qint64 limite = r.capacidad < 0 ? -1 : std::max<qint64>(0, r.capacidad - usado);
            const Copiado resultado = CopiarFichero(de, a, continuacion, offset, f.crc, r.progreso,
                                                    error, limite, Volcado::Diferido);
            usado += offset;
            if (resultado != Copiado::Hecho)
                return FalloDeCopia(resultado, de, a, error, kNoRestaurar,
                                    QStringLiteral("No hay más espacio libre en %1.\n\n%2")
                                        .arg(r.raizDatos, kNoRestaurar));
            f.tamano += offset;
        }
        if (ultimoVisto)
            break;
        if (!r.pedirVolumen)
            return Fallo(QStringLiteral("Falta el disco nº %1 de la copia de seguridad: la copia "
                                        "está incompleta.\n\n%2")
                             .arg(disco + 1)
                             .arg(kNoRestaurar));
    }

    // The set is whole: as many files as it says, each as it was when the backup read it.
    if (copiados.size() + 1 != total)
        return Fallo(QStringLiteral("La copia de seguridad está incompleta: contiene %1 ficheros "
                                    "de %2.\n\n%3")
                         .arg(copiados.size())
                         .arg(total - 1)
                         .arg(kNoRestaurar));
    if (descriptor.ficheros) {
        QSet<QString> vistos;
        for (const FicheroCopia &f : copiados) {
            const auto esperado = listados.constFind(f.nombre);
            if (esperado == listados.cend() || vistos.contains(f.nombre))
                return Fallo(QStringLiteral("La copia de seguridad no coincide con su lista de "
                                            "ficheros.\n\n%1")
                                 .arg(kNoRestaurar));
            vistos.insert(f.nombre);
            if (f != *esperado)
                return Fallo(QStringLiteral("El fichero \"%1\" de la copia de seguridad está "
                                            "dañado.\n\n%2")
                                 .arg(f.nombre, kNoRestaurar));
        }
        for (const FicheroCopia &esperado : *descriptor.ficheros)
            if (!vistos.contains(esperado.nombre))
                return Fallo(QStringLiteral("Falta el fichero \"%1\" en la copia de seguridad."
                                            "\n\n%2")
                                 .arg(esperado.nombre, kNoRestaurar));
    }

    // The previous folder: what is not a file is kept; the files the set lacks go with the
    // folder, asked for first; those it replaces give their owner, group and mode to the new ones.
    QList<QByteArray> conservadas, sobrantes;
    if (habiaCarpeta) {
        const QSet<QByteArray> delConjunto(escritos.begin(), escritos.end());
        DIR *dir = ::opendir(empresa.constData());
        if (dir == nullptr)
            return Fallo(QStringLiteral("No se puede leer la carpeta \"%1\":\n\n\"%2\"\n\n%3")
                             .arg(carpetaEmpresa, TextoErrno(errno), kNoRestaurar));
        while (const dirent *d = ::readdir(dir)) {
            const QByteArray n(d->d_name);
            struct stat e;
            if (n == "." || n == ".." || EsFicheroDeTrabajo(n) ||
                ::fstatat(::dirfd(dir), d->d_name, &e, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (!S_ISREG(e.st_mode))
                conservadas.append(n);
            else if (delConjunto.contains(n))
                DarAtributos(Ruta(nueva.ruta(), n),
                             Atributos{e.st_uid, e.st_gid, mode_t(e.st_mode & 07777)});
            else
                sobrantes.append(n);
        }
        ::closedir(dir);
        std::sort(sobrantes.begin(), sobrantes.end());
        for (const QByteArray &n : conservadas)
            if (delConjunto.contains(n))
                return Fallo(
                    QStringLiteral("No se puede conservar \"%1\" de la empresa: la copia "
                                   "de seguridad contiene un fichero con ese nombre.\n\n%2")
                        .arg(NombreFichero(n), kNoRestaurar));
    }
    if (!sobrantes.isEmpty() && r.confirmarSobrantes) {
        QStringList nombres;
        for (const QByteArray &n : sobrantes)
            nombres.append(NombreFichero(n));
        if (!r.confirmarSobrantes(carpetaEmpresa, nombres))
            return {Resultado::Cancelado, {}};
    }

    const auto paso = [] {
        if (PasoDeRestauracion())
            PasoDeRestauracion()();
    };
    QByteArray fichero;
    if (!FicherosAlDisco(nueva.ruta(), escritos, error, fichero))
        return Fallo(TextoEscritura(fichero, error, kNoRestaurar));
    const QByteArray nota = Ruta(nueva.ruta(), NombreNotaDeFila);
    if (!r.notaDeFila.isEmpty() && !EscribirTodo(nota, r.notaDeFila, error))
        return Fallo(TextoEscritura(nota, error, kNoRestaurar));
    paso();
    // The company's subfolders move into the new folder: a run killed from here until the swap
    // (or after swapping back) gets them back through LimpiarRestos.
    const auto mover = [&](const QByteArray &de, const QByteArray &a, qsizetype hasta) {
        for (qsizetype i = 0; i < hasta; ++i)
            if (::renameat2(AT_FDCWD, Ruta(de, conservadas[i]).constData(), AT_FDCWD,
                            Ruta(a, conservadas[i]).constData(), RENAME_NOREPLACE) != 0)
                return i;
        return hasta;
    };
    if (const qsizetype movidas = mover(empresa, nueva.ruta(), conservadas.size());
        movidas < conservadas.size()) {
        const int e = errno;
        mover(nueva.ruta(), empresa, movidas);
        return Fallo(QStringLiteral("No se puede conservar \"%1\" de la empresa:\n\n\"%2\"\n\n%3")
                         .arg(NombreFichero(conservadas[movidas]), TextoErrno(e), kNoRestaurar));
    }
    if (!conservadas.isEmpty()) {
        SincronizarCarpeta(empresa);
        paso();
    }
    if (atributos)
        DarAtributos(nueva.ruta(), *atributos);
    bool habiaAnterior = false;
    if (!SincronizarCarpeta(nueva.ruta()) || !Sustituir(nueva.ruta(), empresa, habiaAnterior)) {
        const int e = errno;
        mover(nueva.ruta(), empresa, conservadas.size());
        return Fallo(QStringLiteral("No se puede sustituir la carpeta \"%1\":\n\n\"%2\"\n\n%3")
                         .arg(carpetaEmpresa, TextoErrno(e), kNoRestaurar));
    }
    SincronizarCarpeta(raiz);
    paso();
    // The company's row goes with the folder: when it cannot be written, the previous folder (or
    // none) comes back.
    if (r.alSustituir) {
        QString motivo;
        const bool escrita = r.alSustituir(&motivo);
        paso();
        if (escrita && !r.notaDeFila.isEmpty()) {
            ::unlink(Ruta(empresa, NombreNotaDeFila).constData());
            SincronizarCarpeta(empresa);
            paso();
        }
        if (!escrita) {
            const bool vuelta = habiaAnterior
                                    ? Intercambiar(nueva.ruta(), empresa)
                                    : ::rename(empresa.constData(), nueva.ruta().constData()) == 0;
            SincronizarCarpeta(raiz);
            if (vuelta)
                mover(nueva.ruta(), empresa, conservadas.size());
            else
                nueva.conservar(); // never remove what may now be the company's only copy
            return Fallo(QStringLiteral("No se pudo actualizar la empresa %1:\n\n%2\n\n%3")
                             .arg(r.codigo, motivo, kNoRestaurar));
        }
    }
    if (!habiaAnterior)
        nueva.conservar();
    else {
        BorrarArbol(nueva.ruta());
        nueva.conservar();
        paso();
    }
    return {Resultado::Hecho, {}};
}

} // namespace resguardo
