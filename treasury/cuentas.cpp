/*
 * Maps each account to a table file in the data folder and lists, creates, deletes and renames
 * those files. Tabla adds the leading underscore that marks an account, and ListarCuentas strips
 * it again. New names pass through ComprobarNombre before the disk is touched, while names of
 * existing accounts go to the engine unchecked.
 */
#include "treasury/cuentas.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/textos.h"

#include "platform/db/error.h"
#include "platform/db/maintenance.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString Tabla(const QString &nombre) { return QStringLiteral("_") + nombre; }

void ComprobarNombre(const QString &nombre)
{
    if (!NombreCuentaValido(nombre))
        throw EQuantoria(QStringLiteral(
            "El nombre de una cuenta sólo puede tener letras (sin eñes ni acentos), cifras y "
            "espacios, hasta 100 caracteres."));
}

} // namespace

QStringList ListarCuentas()
{
    QStringList cuentas;
    const QDir carpeta(DirDatos);
    for (const QFileInfo &f : carpeta.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString nombre = f.fileName();
        if (!nombre.startsWith(u'_') ||
            !nombre.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
            continue;
        // "_Caja.DBF" has its first point at 5, so mid(1, 4) yields "Caja".
        cuentas.append(nombre.mid(1, nombre.indexOf(u'.') - 1));
    }
    std::sort(cuentas.begin(), cuentas.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return cuentas;
}

bool CaracterNombreCuenta(QChar c)
{
    const QString plegado = NormalizarBusqueda(QString(c));
    if (plegado.size() != 1)
        return false;
    const QChar p = plegado.at(0);
    return p == u' ' || (p >= u'0' && p <= u'9') || (p >= u'a' && p <= u'z');
}

bool NombreCuentaValido(const QString &nombre)
{
    // Trimming serves just the blank test; the length counts outer spaces too.
    return !nombre.trimmed().isEmpty() && nombre.size() <= LongitudNombreCuenta &&
           std::all_of(nombre.cbegin(), nombre.cend(), CaracterNombreCuenta);
}

QString FicheroCuenta(const QString &nombre)
{
    return QStringLiteral("_") + nombre.toUpper() + QStringLiteral(".DBF");
}

void CrearCuenta(const QString &nombre)
{
    ComprobarNombre(nombre);
    // Looking first lets the error carry the existing file's own spelling, which may differ in
    // case from the name asked for.
    const QString existente = BuscarFichero(DirDatos, Tabla(nombre) + QStringLiteral(".DBF"));
    if (!existente.isEmpty())
        throw db::EngineError(
            db::ErrorCode::TableExists,
            QStringLiteral("La tabla \"%1\" ya existe.").arg(QFileInfo(existente).fileName()));
    CrearTablaSiFalta(Tabla(nombre), true, nombre, QStringLiteral("BANCOS"));
}

void BorrarCuenta(const QString &nombre) { db::dropTable(DirDatos, Tabla(nombre)); }

void RenombrarCuenta(const QString &anterior, const QString &nuevo)
{
    ComprobarNombre(nuevo);
    // AsGiven keeps the typed capitals in the new file name.
    db::renameTable(DirDatos, Tabla(anterior), Tabla(nuevo), db::NameCase::AsGiven);
}
