/*
 * Carries a company's EMPRESA row between the table and a set's descriptor, and ties the writing
 * of that row to the restore of the company's folder. A restore first finishes what killed runs
 * left, then settles the target code, and hands the folder copy both a callback that writes the
 * row and a note with the same data. If the run dies between the swap and the row, the note lets
 * the next run repeat the write. Updating the row turns table errors into a message; the functions
 * that only read it let them through as exceptions.
 */
#include "backup/empresa.h"

#include "core/errores.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace resguardo {

namespace {

const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kCodigo = QStringLiteral("CODIGO");

} // namespace

QList<QPair<QString, QString>> CamposDeFila(const db::Table &tabla)
{
    QList<QPair<QString, QString>> campos;
    // Starts at 1 because field 0 is CODIGO, which is settled by the target company and not by the
    // set.
    for (int i = 1; i < tabla.fieldCount(); ++i) {
        const db::Field &f = tabla.field(i);
        if (!f.isCalculated())
            campos.append({f.name(), f.asString()});
    }
    return campos;
}

void EscribirCamposEnFila(db::Table &tabla, const Descriptor &descriptor)
{
    for (int i = 1; i < tabla.fieldCount(); ++i) {
        db::Field &f = tabla.field(i);
        if (f.isCalculated())
            continue;
        // A field the descriptor lacks keeps its value, while one present but blank is emptied, so
        // a text of blanks never reaches setAsString.
        if (const auto texto = descriptor.Campo(f.name())) {
            if (texto->trimmed().isEmpty())
                f.clear();
            else
                f.setAsString(*texto);
        }
    }
}

QList<QPair<QString, QString>> CamposEmpresa(const QString &raizDatos, const QString &codigo)
{
    db::Table t;
    t.open(raizDatos, kEmpresa, kCodigo, db::Table::Access::ReadOnly);
    if (!t.findKey({codigo}))
        throw EQuantoria(QStringLiteral("La empresa %1 no existe.").arg(codigo));
    return CamposDeFila(t);
}

QString SiguienteCodigo(const QString &raizDatos)
{
    db::Table t;
    t.open(raizDatos, kEmpresa, kCodigo, db::Table::Access::ReadOnly);
    t.last();
    // An empty table has no row to read, so it counts as 0 and gives "00001"; a last code of
    // "00041" gives "00042".
    const int ultimo = t.recordCount() == 0 ? 0 : t.fieldByName(kCodigo).asString().toInt();
    return QStringLiteral("%1").arg(ultimo + 1, 5, 10, QChar(u'0'));
}

bool ActualizarEmpresa(const QString &raizDatos, const Descriptor &descriptor,
                       const QString &codigo, bool nueva, QString *error)
{
    try {
        db::Table t;
        t.open(raizDatos, kEmpresa, kCodigo);
        const bool existe = t.findKey({codigo});
        // One test covers both refusals: the row is there for a new company, or absent for an
        // existing one.
        if (existe == nueva) {
            if (error)
                *error = nueva ? QStringLiteral("La empresa %1 ya existe.").arg(codigo)
                               : QStringLiteral("La empresa %1 no existe.").arg(codigo);
            return false;
        }
        if (nueva) {
            t.append();
            t.fieldByName(kCodigo).setAsString(codigo);
        } else {
            t.edit();
        }
        try {
            EscribirCamposEnFila(t, descriptor);
            t.post();
        } catch (...) {
            // Drops the half-filled row before the error goes on to the outer handlers.
            t.cancel();
            throw;
        }
        return true;
    } catch (const db::EngineError &e) {
        if (error)
            *error = e.message();
    } catch (const EQuantoria &e) {
        if (error)
            *error = e.mensaje();
    }
    return false;
}

void CompletarRestauraciones(const QString &raizDatos)
{
    const QDir raiz(raizDatos);
    for (const QString &codigo : raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString nota = raiz.filePath(codigo + u'/' + QFile::decodeName(NombreNotaDeFila));
        QFile f(nota);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        f.close();
        const qsizetype salto = bytes.indexOf('\n');
        // A note is "N" or "E", a line break and the descriptor, so the first break must be at
        // index 1 and the descriptor starts at 2. Any other content is skipped and stays on the
        // disk.
        if (salto != 1 || (bytes[0] != 'N' && bytes[0] != 'E'))
            continue;
        const bool nueva = bytes[0] == 'N';
        const Descriptor descriptor = DecodificarDescriptor(bytes.mid(2));
        bool escrita = ActualizarEmpresa(raizDatos, descriptor, codigo, nueva, nullptr);
        if (!escrita && nueva) {
            // Killed after the new row was posted: it is there already.
            try {
                CamposEmpresa(raizDatos, codigo);
                escrita = true;
            } catch (...) {
            }
        }
        // A row that could not be written keeps its note, so the next run tries again.
        if (escrita)
            QFile::remove(nota);
    }
}

Resultado RestaurarEmpresa(Restauracion r, QString *codigoFinal)
{
    // Must come before the code is chosen: a new company whose row is still pending would have its
    // code given out again, and its folder would then stop this run.
    CompletarRestauraciones(r.raizDatos);
    CopiaEncontrada copia;
    if (LocalizarCopia(r.origen, copia) != Localizacion::Encontrada)
        return RestaurarCopia(r); // which says what the source holds
    const bool nueva = r.codigo.isEmpty();
    try {
        if (nueva)
            r.codigo = SiguienteCodigo(r.raizDatos);
    } catch (const db::EngineError &e) {
        return {Resultado::Fallido, e.message()};
    }
    if (nueva && QFileInfo::exists(r.raizDatos + u'/' + r.codigo))
        return {Resultado::Fallido,
                QStringLiteral("Ya existe la carpeta %1 sin su empresa; no se puede crear la "
                               "empresa %1.")
                    .arg(r.codigo)};
    // A set going back onto its own company replaces files only. Set 00003 restored onto 00007
    // also rewrites the row of 00007, which keeps its own code.
    if (nueva || copia.marcador.codigo != r.codigo) {
        const Descriptor descriptor = copia.descriptor;
        const QString raiz = r.raizDatos, codigo = r.codigo;
        r.alSustituir = [=](QString *error) {
            return ActualizarEmpresa(raiz, descriptor, codigo, nueva, error);
        };
        r.notaDeFila = (nueva ? QByteArrayLiteral("N") : QByteArrayLiteral("E")) + '\n' +
                       CodificarDescriptor(descriptor);
    }
    const Resultado resultado = RestaurarCopia(r);
    if (resultado.ok() && codigoFinal)
        *codigoFinal = r.codigo;
    return resultado;
}

} // namespace resguardo
