/*
 * Keeps the list of installed items in memory and in a text file together: Anotar writes a new
 * item to the file before it joins the list, and the constructor reads the file back, so a later
 * run goes on from there. Linea and Leer are the two directions of one line format and must change
 * together.
 */
#include "installer/registroinstalacion.h"

#include "installer/corte.h"
#include "installer/raizdatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

// Leer's switch maps these letters back, so a new type needs a case in both places.
QChar Letra(TElementoInstalado::Tipo tipo)
{
    switch (tipo) {
    case TElementoInstalado::Tipo::Fichero:
        return u'F';
    case TElementoInstalado::Tipo::Carpeta:
        return u'D';
    case TElementoInstalado::Tipo::Lanzador:
        return u'L';
    case TElementoInstalado::Tipo::Clave:
        return u'K';
    case TElementoInstalado::Tipo::Valor:
        return u'V';
    }
    return u'F';
}

// A Valor takes a third field, as in "V", tab, key, tab, name; the other types end after the path.
QByteArray Linea(const TElementoInstalado &e)
{
    QString linea = QString(Letra(e.tipo)) + u'\t' + e.ruta;
    if (e.tipo == TElementoInstalado::Tipo::Valor)
        linea += u'\t' + e.nombre;
    return (linea + u'\n').toUtf8();
}

} // namespace

TRegistroInstalacion::TRegistroInstalacion(const QString &fichero) : fichero_(fichero)
{
    if (!fichero_.isEmpty())
        elementos_ = Leer(fichero_);
}

void TRegistroInstalacion::Anotar(TElementoInstalado::Tipo tipo, const QString &ruta,
                                  const QString &nombre)
{
    const TElementoInstalado elemento{tipo, ruta, nombre};
    // A repeated item leaves both the file and the list untouched.
    if (elementos_.contains(elemento))
        return;
    PuntoEscrituraInstalacion();
    if (!fichero_.isEmpty()) {
        const QByteArray bytes = Linea(elemento);
        QDir().mkpath(QFileInfo(fichero_).absolutePath());
        QFile f(fichero_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size() ||
            !f.flush() || ::fsync(f.handle()) != 0)
            throw ErrorInstalacion(3, QFileInfo(fichero_).fileName(), f.errorString());
    }
    // Reached only once the line is flushed to disk, so a failed write throws and leaves the item
    // out of the list.
    elementos_.append(elemento);
}

QList<TElementoInstalado> TRegistroInstalacion::Leer(const QString &fichero)
{
    QList<TElementoInstalado> elementos;
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return elementos;
    for (const QByteArray &bruta : f.readAll().split('\n')) {
        const QStringList partes = QString::fromUtf8(bruta).split(u'\t');
        // Also drops the empty piece that split leaves after the last line end.
        if (partes.size() < 2 || partes[0].size() != 1 || partes[1].isEmpty())
            continue;
        TElementoInstalado e;
        switch (partes[0][0].unicode()) {
        case u'F':
            e.tipo = TElementoInstalado::Tipo::Fichero;
            break;
        case u'D':
            e.tipo = TElementoInstalado::Tipo::Carpeta;
            break;
        case u'L':
            e.tipo = TElementoInstalado::Tipo::Lanzador;
            break;
        case u'K':
            e.tipo = TElementoInstalado::Tipo::Clave;
            break;
        case u'V':
            if (partes.size() < 3)
                continue;
            e.tipo = TElementoInstalado::Tipo::Valor;
            e.nombre = partes[2];
            break;
        default:
            // Goes on with the next line of the file, not with the code after the switch.
            continue;
        }
        e.ruta = partes[1];
        if (!elementos.contains(e))
            elementos.append(e);
    }
    return elementos;
}

bool TRegistroInstalacion::Reescribir(const QString &fichero,
                                      const QList<TElementoInstalado> &elementos)
{
    // With nothing to keep, a file that is already missing counts as success.
    if (elementos.isEmpty())
        return !QFileInfo::exists(fichero) || QFile::remove(fichero);
    QByteArray bytes;
    for (const TElementoInstalado &e : elementos)
        bytes += Linea(e);
    // The old record stays in place until commit replaces it.
    QSaveFile f(fichero);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}
