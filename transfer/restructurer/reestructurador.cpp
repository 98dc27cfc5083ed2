/*
 * Edits a table's structure as a list of descriptors in memory and applies it in one rebuild.
 * LeerEstructura has to come first: it loads the current fields and indexes and reserves room for
 * the announced additions. The functions that modify, delete, insert and add indexes then change
 * that list, and Reestructurar checks that it is complete and consumes it. A single pending list
 * is shared by all of them, so the work on one table has to end before another begins.
 */
#include "transfer/restructurer/reestructurador.h"

#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/restructure.h"
#include "platform/db/table.h"

#include <QList>

#include <optional>

namespace {

// One column of the future table; its place in the list is its place in the record. With lleno
// false it is a reserved slot that still has to be filled.
struct Descriptor {
    bool lleno = false;
    QString nombre;
    quint16 tipo = 0;
    int ancho = 0;
    int decimales = 0;
    QString origen; // the field's name in the table as opened; empty for a new field
};

// campos keeps the size that LeerEstructura gives it: an insertion drops the last slot and a
// deletion adds an empty one. total is the number of columns the new table must have.
struct Pendiente {
    QList<Descriptor> campos; // room for the additions
    int usados = 0;
    int total = 0;
    QList<db::IndexDef> indices;
    int indicesUsados = 0;
    int indicesTotal = 0;
};

std::optional<Pendiente> &pendiente()
{
    static std::optional<Pendiente> p;
    return p;
}

[[noreturn]] void descriptorNoValido(const QString &que)
{
    throw db::EngineError(db::ErrorCode::InvalidParameter,
                          QStringLiteral("Descriptor de campo no válido: %1.").arg(que));
}

// Gives the edit functions the shared list, or throws when LeerEstructura has not prepared one.
Pendiente &actual()
{
    if (!pendiente())
        throw db::EngineError(db::ErrorCode::InvalidParameter,
                              QStringLiteral("No hay ninguna reestructuración en curso."));
    return *pendiente();
}

quint16 codigoDeTipo(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Character:
        return fldDBCHAR;
    case db::FieldType::Numeric:
        return fldDBNUM;
    case db::FieldType::Logical:
        return fldDBBOOL;
    case db::FieldType::Date:
        return fldDBDATE;
    case db::FieldType::Float:
        return fldDBFLOAT;
    case db::FieldType::Memo:
        break;
    }
    return 0;
}

db::FieldType tipoDeCodigo(quint16 codigo, const QString &campo)
{
    switch (codigo) {
    case fldDBCHAR:
        return db::FieldType::Character;
    case fldDBNUM:
        return db::FieldType::Numeric;
    case fldDBBOOL:
        return db::FieldType::Logical;
    case fldDBDATE:
        return db::FieldType::Date;
    case fldDBFLOAT:
        return db::FieldType::Float;
    // descriptorNoValido does not return, so no value is needed after it.
    default:
        descriptorNoValido(QStringLiteral("tipo %1 del campo %2").arg(codigo).arg(campo));
    }
}

// Field numbers start at 1 and the list at 0, so field 3 is index 2. A calculated field has no
// column in the file and is refused.
int posicionDe(const Pendiente &p, const db::Field &campo)
{
    const int k = campo.fieldNo() - 1;
    if (campo.isCalculated() || k < 0 || k >= p.campos.size())
        descriptorNoValido(campo.name());
    return k;
}

} // namespace

void LeerEstructura(db::Table &tabla, quint16 extraFields, quint16 extraIndexes)
{
    // Dropped before opening, so a failure further on does not leave the list of an earlier table
    // in force.
    pendiente().reset();
    tabla.open();
    Pendiente p;
    for (const db::FieldDef &d : tabla.fieldDefs()) {
        Descriptor c;
        c.lleno = true;
        c.nombre = d.name.toUpper();
        c.tipo = codigoDeTipo(d.type);
        c.ancho = d.width;
        c.decimales = d.decimals;
        // Stays the same when ModificarCampo changes nombre, and so still tells the rebuild which
        // old column the data comes from.
        c.origen = c.nombre;
        p.campos.append(c);
    }
    p.usados = int(p.campos.size());
    // A table of 10 fields with extraFields 2 gives total 12: ten filled slots and two empty ones.
    p.total = p.usados + extraFields;
    for (int i = 0; i < extraFields; ++i)
        p.campos.append(Descriptor{});
    // The existing indexes are loaded too because the rebuild is given the whole list, not just
    // the new ones.
    p.indices = db::readLayout(tabla.databaseName(), tabla.tableName()).indexes;
    p.indicesUsados = int(p.indices.size());
    p.indicesTotal = p.indicesUsados + extraIndexes;
    pendiente() = std::move(p);
}

// A blank name or a zero leaves that property as it was, so a caller passes only what changes.
void ModificarCampo(const db::Field &campo, const QString &nombre, quint16 tipo, quint16 ancho,
                    quint8 decimales)
{
    Pendiente &p = actual();
    Descriptor &d = p.campos[posicionDe(p, campo)];
    if (!nombre.trimmed().isEmpty())
        d.nombre = nombre.trimmed().toUpper();
    if (tipo != 0)
        d.tipo = tipo;
    if (ancho != 0)
        d.ancho = ancho;
    if (decimales != 0)
        d.decimales = decimales;
}

void BorrarCampo(const db::Field &campo)
{
    Pendiente &p = actual();
    const int k = posicionDe(p, campo);
    if (k >= p.total)
        descriptorNoValido(campo.name());
    // Removing index 3 of 12 moves the later ones down by one; the empty slot added at the end
    // keeps the size at 12.
    p.campos.removeAt(k);
    p.campos.append(Descriptor{});
    p.total -= 1;
}

void InsertarCampo(quint16 posicion, const QString &nombre, quint16 tipo, quint16 ancho,
                   quint8 decimales)
{
    Pendiente &p = actual();
    const int i = int(posicion) - 1;
    // posicion counts from 1, so 0 is refused, as is any insertion once the reserved room is used
    // up.
    if (i < 0 || i >= p.campos.size() || p.usados >= p.campos.size())
        descriptorNoValido(QStringLiteral("sin sitio para el campo %1").arg(nombre.trimmed()));
    Descriptor nuevo;
    nuevo.lleno = true;
    nuevo.nombre = nombre.trimmed().toUpper();
    nuevo.tipo = tipo;
    nuevo.ancho = ancho;
    nuevo.decimales = decimales;
    // With 10 used of 12, position 4 pushes the fields from there on by one and drops the spare
    // last slot, while position 11 writes straight into the empty slot at index 10. origen stays
    // empty in both cases, which marks the field as new.
    if (posicion <= p.usados) {
        p.campos.insert(i, nuevo);
        p.campos.removeLast();
    } else {
        p.campos[i] = nuevo;
    }
    p.usados += 1;
}

void AgregarIndice(const QString &indexFile, const QString &tagName, quint16 fieldNumber,
                   quint16 keyType)
{
    Q_UNUSED(indexFile);
    Q_UNUSED(fieldNumber);
    Q_UNUSED(keyType);
    Pendiente &p = actual();
    if (p.indicesUsados >= p.indicesTotal)
        throw db::EngineError(
            db::ErrorCode::InvalidParameter,
            QStringLiteral("Descriptor de índice no válido: sin sitio para %1.").arg(tagName));
    db::IndexDef def;
    def.name = tagName.trimmed().toUpper();
    // The tag's name is also its key expression, so the caller names the tag after the field it
    // orders by.
    def.expression = def.name;
    p.indices.append(def);
    p.indicesUsados += 1;
}

void Reestructurar(db::Table &tabla)
{
    // The pending restructure ends here whatever happens.
    std::optional<Pendiente> p = std::move(pendiente());
    // An optional that has been moved from still holds a value, so it has to be emptied
    // explicitly.
    pendiente().reset();
    if (!p)
        throw db::EngineError(db::ErrorCode::InvalidParameter,
                              QStringLiteral("No hay ninguna reestructuración en curso."));
    QList<db::FieldChange> campos;
    for (int i = 0; i < p->total; ++i) {
        const Descriptor &d = p->campos.value(i);
        // Room that was reserved has to be used. After asking for 2 extra fields on 10 and
        // inserting one, slot 12 is empty and this throws before the table is touched.
        if (!d.lleno)
            descriptorNoValido(QStringLiteral("el campo %1 no está definido").arg(i + 1));
        campos.append(
            db::FieldChange{d.origen, db::FieldDef{d.nombre, tipoDeCodigo(d.tipo, d.nombre),
                                                   d.ancho, d.decimales}});
    }
    // The same rule for indexes: every one announced in extraIndexes has to have been added.
    if (p->indicesUsados != p->indicesTotal)
        throw db::EngineError(db::ErrorCode::InvalidParameter,
                              QStringLiteral("Descriptor de índice no válido: faltan %1 índices.")
                                  .arg(p->indicesTotal - p->indicesUsados));
    const QString carpeta = tabla.databaseName();
    const QString nombre = tabla.tableName();
    // The rebuild finds the table by folder and name, so this object lets go of it first. The
    // table is left closed for the caller.
    tabla.close();
    db::restructureTable(carpeta, nombre, campos, p->indices);
}
