#include "core/ficheros.h"

#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/series.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/text/codepage.h"
#include "platform/text/numformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

TConfirmarBDVacia &HookConfirmarBDVacia()
{
    static TConfirmarBDVacia hook;
    return hook;
}

// Position of the activity digit: the character before the first "." or the last one.
qsizetype PosicionDigito(const QString &nombre)
{
    const qsizetype punto = nombre.indexOf(u'.');
    return (punto < 0 ? nombre.size() : punto) - 1;
}

// The base name of a table without its folder and extension, upper case.
QString NombreBase(const QString &nombre)
{
    const qsizetype punto = nombre.indexOf(u'.');
    return (punto < 0 ? nombre : nombre.left(punto)).toUpper();
}

} // namespace

bool ExisteFichero(const QString &ruta)
{
    QFile f(ruta);
    return QFileInfo(ruta).isFile() && f.open(QIODevice::ReadOnly);
}

void CopiarFichero(const QString &origen, const QString &destino)
{
    QFile entrada(origen);
    if (!entrada.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer el fichero %1: %2")
                              .arg(origen, entrada.errorString()));
    QSaveFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("No se puede escribir el fichero %1: %2")
                              .arg(destino, salida.errorString()));
    char bloque[1024];
    for (;;) {
        const qint64 leidos = entrada.read(bloque, sizeof bloque);
        if (leidos < 0)
            throw EInOutError(QStringLiteral("No se puede leer el fichero %1: %2")
                                  .arg(origen, entrada.errorString()));
        if (leidos == 0)
            break;
        if (salida.write(bloque, leidos) != leidos)
            throw EInOutError(QStringLiteral("No se puede escribir el fichero %1: %2")
                                  .arg(destino, salida.errorString()));
    }
    if (!salida.commit())
        throw EInOutError(QStringLiteral("No se puede escribir el fichero %1: %2")
                              .arg(destino, salida.errorString()));
}

QString IncluirBarra(const QString &ruta) { return ruta.endsWith(u'/') ? ruta : ruta + u'/'; }

QString FicheroTemporalLibre(const QString &carpeta, const QString &extension)
{
    const QString base = IncluirBarra(carpeta);
    for (QString nombre = QStringLiteral("00000000"); !nombre.isEmpty();
         nombre = IncrementarCodigo(nombre)) {
        if (!ExisteFichero(base + nombre + u'.' + extension))
            return nombre;
    }
    return QString();
}

QString BuscarFichero(const QString &carpeta, const QString &nombre)
{
    const QDir dir(carpeta);
    if (QFileInfo(dir.filePath(nombre)).isFile())
        return dir.filePath(nombre);
    const QStringList entradas = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entrada : entradas) {
        if (entrada.compare(nombre, Qt::CaseInsensitive) == 0)
            return dir.filePath(entrada);
    }
    return QString();
}

bool EsTablaDeActividad(const QString &nombre)
{
    const qsizetype i = PosicionDigito(nombre);
    if (i < 0 || nombre.startsWith(u'_'))
        return false;
    const QChar c = nombre[i];
    return c == u'1' || c == u'2' || c == u'3';
}

QString TablaDeActividad(const QString &nombre, int actividad)
{
    const qsizetype i = PosicionDigito(nombre);
    if (i < 0)
        return nombre;
    QString resultado = nombre;
    resultado[i] = QChar(u'1' + actividad);
    return resultado;
}

int ActividadDeTabla(const QString &nombre)
{
    return nombre[PosicionDigito(nombre)].unicode() - u'1';
}

void AsignarTablasFormulario(const QList<db::Table *> &tablas, const QString &carpeta)
{
    for (db::Table *tabla : tablas) {
        tabla->setDatabaseName(carpeta);
        if (EsTablaDeActividad(tabla->tableName()))
            tabla->setTableName(TablaDeActividad(tabla->tableName(), ActividadActual));
    }
}

TConfirmarBDVacia FijarConfirmarBDVacia(TConfirmarBDVacia confirmar)
{
    TConfirmarBDVacia anterior = std::move(HookConfirmarBDVacia());
    HookConfirmarBDVacia() = std::move(confirmar);
    return anterior;
}

void CorregirNombreMDX(const QString &carpeta, const QString &nombre)
{
    const QString base = NombreBase(nombre);
    QString ruta = BuscarFichero(carpeta, base + QStringLiteral(".MDX"));
    if (ruta.isEmpty())
        ruta = QDir(carpeta).filePath(base + QStringLiteral(".MDX"));
    QByteArray bytes = text::fromUnicode(base, text::CodePage::Windows1252).left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    QFile indice(ruta);
    if (!indice.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || indice.size() < 20 ||
        !indice.seek(4) || indice.write(bytes) != bytes.size() || !indice.flush())
        throw EInOutError(QStringLiteral("No se puede escribir el fichero %1: %2")
                              .arg(ruta, indice.errorString()));
}

bool CrearTablaSiFalta(const QString &nombre, bool sinAviso, const QString &nombreAMostrar,
                       const QString &plantilla)
{
    QString tabla = NombreBase(nombre);
    // A table made from another's template (a bank account) keeps its name as the user typed it.
    if (!plantilla.isEmpty() && !nombre.isEmpty())
        tabla = nombre.left(nombre.indexOf(u'.') < 0 ? nombre.size() : nombre.indexOf(u'.'));
    QString carpeta = DirDatos;
    if (tabla.isEmpty()) {
        tabla = QStringLiteral("EMPRESA");
        carpeta = DirRed;
    }
    QString base = plantilla;
    if (EsTablaDeActividad(tabla))
        base = tabla.left(tabla.size() - 1);
    else if (base.isEmpty())
        base = tabla;

    const QString datos = BuscarFichero(DirRed, base + QStringLiteral("._bf"));
    if (datos.isEmpty())
        throw EFinPrograma(text::format(
            u"Ha sido imposible localizar una instalación válida en el servidor (%s).\r\r"
            u"Verifique que las conexiones de la red son correctas y que la instalación "
            u"en el servidor está bien.",
            {DirRed.toUpper()}));

    bool creada = false;
    QString rutaTabla = BuscarFichero(carpeta, tabla + QStringLiteral(".DBF"));
    if (rutaTabla.isEmpty()) {
        db::checkDataFolder(carpeta); // no copy lands on a share the engine will not open
        if (!sinAviso && HookConfirmarBDVacia() && HookConfirmarBDVacia()(nombreAMostrar))
            throw EFinPrograma(QString());
        rutaTabla = QDir(carpeta).filePath(tabla + QStringLiteral(".DBF"));
        CopiarFichero(datos, rutaTabla);
        creada = true;
    }

    const QString indice = BuscarFichero(DirRed, base + QStringLiteral("._dx"));
    if (!indice.isEmpty() && BuscarFichero(carpeta, tabla + QStringLiteral(".MDX")).isEmpty()) {
        const QString rutaIndice = QDir(carpeta).filePath(tabla + QStringLiteral(".MDX"));
        db::checkDataFolder(carpeta);
        CopiarFichero(indice, rutaIndice);
        try {
            CorregirNombreMDX(carpeta, tabla);
            if (!creada) {
                // The table kept its rows: an empty index would hide them from every key search.
                db::Table t;
                t.open(carpeta, QFileInfo(rutaTabla).fileName());
                if (!t.isEmpty())
                    t.regenerateIndexes();
            }
        } catch (...) {
            QFile::remove(rutaIndice);
            if (creada) // a table just made is no use without its index
                QFile::remove(rutaTabla);
            throw;
        }
    }
    return creada;
}
