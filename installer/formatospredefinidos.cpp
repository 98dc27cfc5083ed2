#include "installer/formatospredefinidos.h"

#include "installer/raizdatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

static void RegistrarRecursoFormatos() { Q_INIT_RESOURCE(formatos); }

namespace {

void Escribir(const QString &carpeta, const QString &nombre, const QByteArray &bytes)
{
    QSaveFile fichero(QDir(carpeta).filePath(nombre));
    if (!fichero.open(QIODevice::WriteOnly) || fichero.write(bytes) != bytes.size() ||
        !fichero.commit())
        throw ErrorInstalacion(3, nombre, fichero.errorString());
}

} // namespace

const QStringList &NombresFormatosPredefinidos()
{
    static const QStringList nombres = {
        QStringLiteral("Factura.fmt"),
        QStringLiteral("Albaran.fmt"),
        QStringLiteral("Presupuesto.fmt"),
        QStringLiteral("Tique.fmt"),
        QStringLiteral("Pedido.fmt"),
        QStringLiteral("Recibo.fmt"),
        QStringLiteral("Etiqueta de articulo.fmt"),
        QStringLiteral("Etiqueta de correspondencia.fmt"),
    };
    return nombres;
}

QByteArray FormatoPredefinido(const QString &nombre)
{
    RegistrarRecursoFormatos();
    if (!NombresFormatosPredefinidos().contains(nombre))
        return {};
    QFile fichero(QStringLiteral(":/formatos/") + nombre);
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    return fichero.readAll();
}

QString NombreEnRaizDatos(const QString &nombre)
{
    QString r = nombre;
    const int punto = r.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        r[punto] = QLatin1Char('_');
    return r;
}

void InstalarFormatosPredefinidos(const QString &dirRed)
{
    const QString raiz = QDir::cleanPath(dirRed);
    const QString predefinidos =
        QFileInfo(raiz).dir().filePath(QStringLiteral("Formatos predefinidos"));
    if (!QDir().mkpath(predefinidos))
        throw ErrorInstalacion(1, predefinidos);
    for (const QString &nombre : NombresFormatosPredefinidos()) {
        const QByteArray bytes = FormatoPredefinido(nombre);
        if (bytes.isEmpty())
            throw ErrorInstalacion(3, nombre);
        Escribir(raiz, NombreEnRaizDatos(nombre), bytes);
        Escribir(predefinidos, nombre, bytes);
    }
}
