#include "installer/raizdatos.h"

#include "core/estructuras.h"
#include "core/nrbe.h"
#include "core/version.h"
#include "installer/formatospredefinidos.h"
#include "installer/plantillas.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

QString MensajeInstalacion(int numero, const QString &argumento, const QString &archivo = {})
{
    switch (numero) {
    case 1:
        return QStringLiteral("No se pudo crear el directorio de destino:\r\t%1").arg(argumento);
    case 2:
        return QStringLiteral("No se encuentra el fichero de instalación:\r\t%1.").arg(argumento);
    case 4:
        return QStringLiteral(
                   "El fichero %1 del archivo %2 no se puede instalar: su ruta o su tipo no son "
                   "válidos.")
            .arg(argumento, archivo);
    case 5:
        return QStringLiteral("Error de CRC en el fichero %1 del archivo %2.")
            .arg(argumento, archivo);
    case 6:
        return QStringLiteral("Faltan en este ordenador los siguientes paquetes de Debian:\r\t%1.")
            .arg(argumento);
    default:
        return QStringLiteral("Error al copiar el fichero %1.").arg(argumento);
    }
}

} // namespace

ErrorInstalacion::ErrorInstalacion(int numero, const QString &argumento, const QString &detalle)
        : EQuantoria(MensajeInstalacion(numero, argumento), numero), argumento_(argumento),
          detalle_(detalle)
{
}

ErrorInstalacion::ErrorInstalacion(int numero, const QString &entrada, const QString &archivo,
                                   const QString &detalle)
        : EQuantoria(MensajeInstalacion(numero, entrada, archivo), numero), argumento_(entrada),
          archivo_(archivo), detalle_(detalle)
{
}

QString TextoErrorFatal(const ErrorInstalacion &error)
{
    return error.mensaje() + QStringLiteral("\r\rNo se puede realizar la instalación.");
}

namespace {

// A table file written in the staging folder: the .dbf and, when the layout has tags, its .mdx.
struct TablaEscrita {
    QString dbf;
    QString mdx; // empty without tags
};

// Makes the file's bytes durable before it is renamed into place.
void Sincronizar(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw db::EngineError(
            db::ErrorCode::WriteError,
            QStringLiteral("No se puede escribir \"%1\": %2").arg(ruta, f.errorString()));
}

// Writes the table of the layout in the folder (with its production index when it has tags) and
// appends the rows that relleno gives (none for a template); the index follows every append.
TablaEscrita EscribirTabla(const QString &carpeta, const db::TableLayout &estructura,
                           const std::function<void(db::Table &)> &relleno = {})
{
    TablaEscrita escrita;
    escrita.dbf = db::createTable(carpeta, estructura);
    if (relleno) {
        db::Table tabla;
        tabla.open(carpeta, estructura.name);
        relleno(tabla);
        tabla.close();
    }
    if (!estructura.indexes.isEmpty()) {
        escrita.mdx = db::findIndexFile(escrita.dbf);
        Sincronizar(escrita.mdx);
    }
    Sincronizar(escrita.dbf);
    return escrita;
}

// Puts a complete file in place under its final name, removing first any file of that name in
// another letter case (the engine finds tables ignoring case, so two would be ambiguous).
void PonerEnSuSitio(const QString &origen, const QString &carpeta, const QString &nombre)
{
    const QString destino = QDir(carpeta).filePath(nombre);
    QDirIterator it(carpeta,
                    QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() != nombre && it.fileName().compare(nombre, Qt::CaseInsensitive) == 0 &&
            !QFile::remove(it.filePath()))
            throw ErrorInstalacion(3, nombre,
                                   QStringLiteral("No se puede sustituir %1.").arg(it.fileName()));
    }
    if (std::rename(QFile::encodeName(origen).constData(),
                    QFile::encodeName(destino).constData()) != 0)
        throw ErrorInstalacion(3, nombre, QString::fromLocal8Bit(std::strerror(errno)));
}

// Writes a small file whole and makes it durable before it is renamed into place.
void EscribirFicheroCompleto(const QString &ruta, const QByteArray &bytes)
{
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() ||
        !f.flush() || ::fsync(f.handle()) != 0)
        throw ErrorInstalacion(3, QFileInfo(ruta).fileName(), f.errorString());
}

void RellenarNRBE(db::Table &tabla)
{
    for (const EntidadBancaria &e : DirectorioBancario()) {
        tabla.append();
        tabla.fieldByName(QStringLiteral("NRBE")).setAsString(e.nrbe);
        tabla.fieldByName(QStringLiteral("BIC11")).setAsString(e.bic);
        tabla.fieldByName(QStringLiteral("NOMBRE")).setAsString(e.nombre);
        tabla.post();
    }
}

} // namespace

void InstalarRaizDatos(const QString &dirRed)
{
    if (!QDir().mkpath(dirRed) || !QFileInfo(dirRed).isDir())
        throw ErrorInstalacion(1, dirRed);

    // Files are made in a hidden folder of the data root (same file system, so putting them in
    // place is a rename) that goes away on every path out.
    QTemporaryDir preparacion(QDir(dirRed).filePath(QStringLiteral(".preparacion-XXXXXX")));
    if (!preparacion.isValid())
        throw ErrorInstalacion(3, QDir(dirRed).filePath(QStringLiteral(".preparacion")),
                               preparacion.errorString());

    QString actual; // the file being made, for the message
    try {
        for (const Plantilla &p : PlantillasRaiz()) {
            const QString base = p.estructura.name.toUpper();
            actual = base + QStringLiteral("._BF");
            // A per-activity template is made as the table of activity 1, so that its index names
            // the table with the digit in the place where the copy for another activity puts its own.
            const db::TableLayout estructura =
                p.deActividad ? EstructuraDeActividad(p.estructura, u'1') : p.estructura;
            const TablaEscrita escrita = EscribirTabla(preparacion.path(), estructura);
            PonerEnSuSitio(escrita.dbf, dirRed, base + QStringLiteral("._BF"));
            if (!escrita.mdx.isEmpty()) {
                actual = base + QStringLiteral("._DX");
                PonerEnSuSitio(escrita.mdx, dirRed, base + QStringLiteral("._DX"));
            }
        }

        actual = QStringLiteral("NRBE.DBF");
        const TablaEscrita nrbe = EscribirTabla(preparacion.path(), EstructuraNRBE(), RellenarNRBE);
        PonerEnSuSitio(nrbe.dbf, dirRed, QStringLiteral("NRBE.DBF"));
        actual = QStringLiteral("NRBE.MDX");
        PonerEnSuSitio(nrbe.mdx, dirRed, QStringLiteral("NRBE.MDX"));

        InstalarFormatosPredefinidos(dirRed);

        // Last, so that a data root whose files are not all in place never claims the version.
        actual = FicheroVersionRaiz;
        const QString version = QDir(preparacion.path()).filePath(FicheroVersionRaiz);
        // The second line names the product, which a workstation's installation checks.
        EscribirFicheroCompleto(version, TextoVersionRaiz(VersionPrograma()) +
                                             QByteArrayLiteral("Zidividir 5\n"));
        PonerEnSuSitio(version, dirRed, FicheroVersionRaiz);
    } catch (const db::EngineError &e) {
        throw ErrorInstalacion(3, actual, e.message());
    }
}
