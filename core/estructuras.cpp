#include "core/estructuras.h"

#include <QFileInfo>
#include <QHash>

using db::FieldDef;
using db::FieldType;
using db::IndexDef;
using db::TableLayout;

FieldDef CampoC(const char *nombre, int ancho)
{
    return {QString::fromLatin1(nombre), FieldType::Character, ancho, 0};
}

FieldDef CampoN(const char *nombre, int ancho, int decimales)
{
    return {QString::fromLatin1(nombre), FieldType::Numeric, ancho, decimales};
}

FieldDef CampoD(const char *nombre) { return {QString::fromLatin1(nombre), FieldType::Date, 8, 0}; }

FieldDef CampoL(const char *nombre)
{
    return {QString::fromLatin1(nombre), FieldType::Logical, 1, 0};
}

IndexDef Etiqueta(const char *nombre, const char *expresion, bool unica, bool descendente)
{
    return {QString::fromLatin1(nombre), QString::fromLatin1(expresion), unica, descendente};
}

TableLayout EstructuraDeActividad(const TableLayout &base, QChar digito)
{
    Q_ASSERT(digito >= QLatin1Char('1') && digito <= QLatin1Char('3'));
    TableLayout estructura = base;
    estructura.name += digito;
    return estructura;
}

const TableLayout &EstructuraEMPRESA()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("EMPRESA");
        t.fields = {
            CampoC("CODIGO", 5),
            CampoC("NOMBRE", 40),
            CampoC("DIRECCION", 40),
            CampoC("CIUDAD", 40),
            CampoC("CIF", 15),
            // Activity names become tab captions and menu items; 30 keeps them readable there.
            CampoC("ACTIVIDAD1", 30),
            CampoC("ACTIVIDAD2", 30),
            CampoC("ACTIVIDAD3", 30),
            // A percentage, as wide as the withholding percentage of the documents it feeds.
            CampoN("RETENCION", 5, 2),
            CampoL("TIPORET"),
            CampoL("RE"),
            CampoC("CCC", 29),
            CampoC("BIC", 11), // right after CCC: the data upgrade inserts it there in older files
            // The access password as a salted slow-hash text; wider than the 10 of older files,
            // whose CRC texts still fit until they are replaced at the next correct password.
            CampoC("CLAVE", AnchoClave),
        };
        // The options dialog edits the ten expense headings as texts of 25.
        for (int i = 1; i <= 10; ++i)
            t.fields.append(CampoC(QStringLiteral("EPIGRAFE%1").arg(i).toLatin1().constData(), 25));
        t.indexes = {
            Etiqueta("CODIGO", "CODIGO"),
            Etiqueta("NOMBRE", "NOMBRE"), // the companies window's second search
        };
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraRED()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("RED");
        t.fields = {CampoC("FICHERO", 100)};
        t.indexes = {Etiqueta("FICHERO", "FICHERO")};
        return t;
    }();
    return estructura;
}

const TableLayout &EstructuraNRBE()
{
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("NRBE");
        t.fields = {
            CampoC("NRBE", 4), // the bank code, positions 5 to 8 of a Spanish IBAN
            CampoC("BIC11", 11), // always 11 characters: a head-office BIC carries "XXX"
            CampoC("NOMBRE", 100), // the registered name of the institution
        };
        t.indexes = {Etiqueta("NRBE", "NRBE")};
        return t;
    }();
    return estructura;
}

namespace {

struct TEstructuraRegistrada {
    TableLayout estructura;
    TNombreTabla nombre = TNombreTabla::Propio;
};

QHash<QString, TEstructuraRegistrada> Propias()
{
    QHash<QString, TEstructuraRegistrada> r;
    for (const TableLayout *e : {&EstructuraEMPRESA(), &EstructuraRED(), &EstructuraNRBE()})
        r.insert(e->name.toUpper(), {*e, TNombreTabla::Propio});
    return r;
}

QHash<QString, TEstructuraRegistrada> &Registradas()
{
    static QHash<QString, TEstructuraRegistrada> registradas = Propias();
    return registradas;
}

} // namespace

void RegistrarEstructura(const TableLayout &estructura, TNombreTabla nombre)
{
    Registradas().insert(estructura.name.toUpper(), {estructura, nombre});
}

void OlvidarEstructuras() { Registradas() = Propias(); }

std::optional<TableLayout> EstructuraDeclarada(const QString &fichero)
{
    QString base = QFileInfo(fichero).fileName().toUpper();
    if (base.endsWith(QStringLiteral(".DBF")))
        base.chop(4);
    if (base.isEmpty())
        return std::nullopt;
    const QHash<QString, TEstructuraRegistrada> &registradas = Registradas();
    const auto conNombre = [&base](TableLayout e) {
        e.name = base;
        return e;
    };
    if (const auto propia = registradas.constFind(base); propia != registradas.cend())
        return propia->estructura;
    if (base.startsWith(u'_')) {
        for (const TEstructuraRegistrada &r : registradas)
            if (r.nombre == TNombreTabla::DeCuenta)
                return conNombre(r.estructura);
        return std::nullopt;
    }
    const QChar digito = base.back();
    if (digito >= u'1' && digito <= u'3') {
        const auto deActividad = registradas.constFind(base.left(base.size() - 1));
        if (deActividad != registradas.cend() && deActividad->nombre == TNombreTabla::DeActividad)
            return EstructuraDeActividad(deActividad->estructura, digito);
    }
    return std::nullopt;
}
