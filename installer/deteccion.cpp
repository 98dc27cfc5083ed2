/*
 * Builds the picture of an existing installation from the registry, and holds the checks made on
 * what it finds. A single registry object goes through all the reads; Leer opens and closes its
 * key each time and gives empty text for a key that cannot be opened, so emptiness is what the
 * later tests look at. The root is taken first from the maker's key, then from the program folder,
 * and gets its final slash last.
 */
#include "installer/deteccion.h"

#include "core/version.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kVerozera = QStringLiteral("\\SOFTWARE\\Verozera");

QString Leer(reg::Registry &r, const QString &clave, const QString &valor)
{
    if (!r.openKeyReadOnly(clave))
        return QString();
    const QString texto = r.readString(valor);
    r.closeKey();
    return texto;
}

} // namespace

TInstalacionDetectada DetectarInstalacion()
{
    TInstalacionDetectada d;
    reg::Registry r(reg::RootKey::LocalMachine);

    d.otrosProductos = ContarOtrosProductos(r, kVerozera);
    const QString ruta = NormalizarCarpeta(Leer(r, kVerozera, QStringLiteral("Path")), false);
    // The suffix is the 8 letters of the maker's folder: "/opt/Verozera" leaves "/opt/". With any
    // other ending raiz stays empty and the program folder is tried below.
    if (ruta.endsWith(QLatin1String("Verozera")))
        d.raiz = ruta.chopped(8);

    const QString producto = kVerozera + QStringLiteral("\\Zidividir 5");
    if (r.keyExists(producto)) {
        d.carpetaPrograma =
            NormalizarCarpeta(Leer(r, producto, QStringLiteral("Directorio")), false);
        const QString programa = QDir(d.carpetaPrograma).filePath(QStringLiteral("quantoria"));
        // The test for an empty folder matters: QDir of an empty path is the current directory,
        // where a "quantoria" could happen to exist.
        d.instalado = !d.carpetaPrograma.isEmpty() && FicheroAccesible(programa);
        if (d.instalado) {
            const QString modo = Leer(r, producto, QStringLiteral("Versión"));
            // at(0) needs a non-empty text, so a missing "Versión" gives the null character.
            d.modo = modo.isEmpty() ? QChar() : modo.at(0);
            d.version = VersionFichero(programa);
            // 12 is the length of "Verozera/QN5": "/opt/Verozera/QN5" leaves "/opt/".
            if (d.raiz.isEmpty() && d.carpetaPrograma.endsWith(QLatin1String("Verozera/QN5")))
                d.raiz = d.carpetaPrograma.chopped(12);
        } else {
            d.modo = u'?';
        }
    }

    d.carpetaDorizev =
        Leer(r, kVerozera + QStringLiteral("\\Dorizev"), QStringLiteral("Directorio"));
    d.dorizev = !d.carpetaDorizev.isEmpty() && QFileInfo(d.carpetaDorizev).isDir();
    d.carpetaMaquetor =
        Leer(r, kVerozera + QStringLiteral("\\Maquetor"), QStringLiteral("Directorio"));
    d.maquetor = !d.carpetaMaquetor.isEmpty() && QFileInfo(d.carpetaMaquetor).isDir();
    static const char *const kFormularios[5] = {"Trimestrales", "190", "180", "390", "347"};
    for (size_t i = 0; i < 5; ++i) {
        d.carpetasHacienda[i] =
            Leer(r, kVerozera + QStringLiteral("\\AEAT\\") + QLatin1String(kFormularios[i]),
                 QStringLiteral("Directorio"));
        // Unlike the two modules above, a form counts by its text alone; its folder is not looked
        // for on the disk.
        d.hacienda[i] = !d.carpetasHacienda[i].isEmpty();
    }
    // An empty root stays empty, so that "not found" is not mistaken for "/".
    if (!d.raiz.isEmpty() && !d.raiz.endsWith(u'/'))
        d.raiz += u'/';
    return d;
}

QString DescripcionModo(QChar modo)
{
    if (modo == u'M')
        return QStringLiteral("MONOPUESTO");
    if (modo == u'S')
        return QStringLiteral("RED (SERVIDOR)");
    return QStringLiteral("RED (PUESTO)");
}

bool InstaladaMasNueva(const TVersionFichero &instalador, const TVersionFichero &instalada)
{
    // With installer 5.2, an installed 5.3 or 6.0 gives true, while 5.2.9 over 5.2.1 gives false.
    return instalada[0] > instalador[0] ||
           (instalada[0] == instalador[0] && instalada[1] > instalador[1]);
}

bool CarpetaServidorValida(const QString &carpeta)
{
    if (carpeta.trimmed().isEmpty() || !QFileInfo(carpeta).isDir())
        return false;
    QString ruta;
    // Listing the folder finds the name in whatever case it was written, which opening it directly
    // would miss on a case-sensitive file system.
    for (const QString &f : QDir(carpeta).entryList(QDir::Files))
        if (f.compare(FicheroVersionRaiz, Qt::CaseInsensitive) == 0)
            ruta = QDir(carpeta).filePath(f);
    QFile fichero(ruta);
    if (ruta.isEmpty() || !fichero.open(QIODevice::ReadOnly))
        return false;
    // Two lines are needed before lineas[1] may be read; trimmed() also drops the "\r" of a file
    // with CRLF line ends.
    const QList<QByteArray> lineas = fichero.read(4096).split('\n');
    return lineas.size() >= 2 &&
           QString::fromUtf8(lineas[1]).trimmed() == QLatin1String("Zidividir 5") &&
           LeerVersionRaiz(carpeta).Mayor == VersionPrograma().Mayor;
}
