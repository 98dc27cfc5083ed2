#include "bench/comun/catalogo_bench.h"

#include "bench/comun/sqlite_bench.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/textos.h"

#include "platform/db/field.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

namespace catalogo {

namespace {

const char *const Nombres[] = {"Tornillo", "Tuerca", "Arandela", "Bisagra",  "Cerrojo",
                               "Manilla",  "Taco",   "Clavo",    "Escuadra", "Pletina",
                               "Cadena",   "Muelle", "Grapa",    "Remache",  "Abrazadera"};
const char *const Materiales[] = {"acero", "latón", "inox", "zinc", "nylon", "cobre"};
const char *const Colores[] = {"0FF0000", "00000FF", "0000000", "0FFFFFF", "000FF00"};

} // namespace

QString Codigo(const TCatalogo &c, int i)
{
    const qint64 n = (qint64(i) * 7919) % c.Articulos;
    if (c.TipoCodigo == Codigos::Numero)
        return QString::number(n + 1);
    return QStringLiteral("A%1").arg(n, 7, 10, QChar(u'0'));
}

QString Descripcion(int i)
{
    return QStringLiteral("%1 %2 %3x%4 ref %5")
        .arg(QString::fromUtf8(Nombres[i % 15]), QString::fromUtf8(Materiales[(i / 15) % 6]))
        .arg(3 + i % 12)
        .arg(10 + (i / 7) % 90)
        .arg(i);
}

QString Nombre(int k) { return QString::fromUtf8(Nombres[k % 15]); }

QString Familia(int i) { return QStringLiteral("F%1").arg(i % 40); }
QString Proveedor(int i) { return QStringLiteral("Proveedor %1").arg(i % 25); }
double Compra(int i) { return double(qRound64((1 + double(i % 500) / 7.0) * 10000)) / 10000; }
double Venta1(int i) { return double(qRound64(Compra(i) * 1.25 * 100)) / 100; }
int IndiceIVA(int i) { return 1 + i % 3; }
bool IvaIncluido(int i) { return i % 4 == 0; }
double StockMinimo(int i) { return i % 11; }
QString Color(int i) { return QString::fromLatin1(Colores[i % 5]); }
double StockCombinacion(int i, int k) { return (i + k) % 6; }
double MinimoCombinacion(int, int k) { return k == 1 ? 3 : 1; }

double Stock(const TCatalogo &c, int i)
{
    if (!c.Combinaciones)
        return i % 37 - 2;
    double s = 0;
    for (int k = 0; k < 4; ++k)
        s += StockCombinacion(i, k);
    return s;
}

void Escribir(const TCatalogo &c)
{
    CrearTablaSiFalta(QStringLiteral("ARTICULO"), true, QString());
    if (c.Combinaciones)
        CrearTablaSiFalta(QStringLiteral("TALLASYC"), true, QString());
    db::Table a, t;
    a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    if (c.Combinaciones)
        t.open(DirDatos, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    db::WriteGroup grupo = db::joinOrBeginGroup(a);
    const auto campo = [](db::Table &tabla, const char *nombre) -> db::Field & {
        return tabla.fieldByName(QLatin1String(nombre));
    };
    for (int i = 0; i < c.Articulos; ++i) {
        a.append();
        campo(a, "CODIGO").setAsString(Codigo(c, i));
        campo(a, "DESCRIPCIO").setAsString(Descripcion(i));
        campo(a, "FAMILIA").setAsString(Familia(i));
        campo(a, "PROVEEDOR").setAsString(Proveedor(i));
        campo(a, "COMPRA").setAsFloat(Compra(i));
        campo(a, "MARGEN1").setAsFloat(25);
        campo(a, "VENTA1").setAsFloat(Venta1(i));
        campo(a, "IVA").setAsInteger(IndiceIVA(i));
        campo(a, "IVAINCL").setAsBoolean(IvaIncluido(i));
        campo(a, "STOCK").setAsFloat(Stock(c, i));
        campo(a, "STOCKMIN").setAsFloat(StockMinimo(i));
        a.post();
        if (!c.Combinaciones)
            continue;
        for (int k = 0; k < 4; ++k) {
            t.append();
            campo(t, "CTC").setAsString(AjustarAncho(Codigo(c, i), 14) +
                                        QString::fromLatin1(Tallas[k]) + Color(i));
            campo(t, "STOCK").setAsFloat(StockCombinacion(i, k));
            campo(t, "STOCKMIN").setAsFloat(MinimoCombinacion(i, k));
            t.post();
        }
    }
    if (grupo.isActive())
        grupo.commit();
}

void EscribirSQLite(const TCatalogo &c, const QString &ruta)
{
    benchsql::Database db(ruta, benchsql::Mode::Off);
    db.exec("CREATE TABLE articulo (codigo TEXT PRIMARY KEY, descripcio TEXT, familia TEXT,"
            " proveedor TEXT, rfaprov TEXT, compra REAL, margen1 REAL, margen2 REAL,"
            " margen3 REAL, venta1 REAL, venta2 REAL, venta3 REAL, iva INTEGER,"
            " ivaincl INTEGER, descuento REAL, sindto INTEGER, comision REAL, stock REAL,"
            " stockmin REAL);"
            "CREATE INDEX articulo_descripcio ON articulo (descripcio);"
            "CREATE INDEX articulo_familia ON articulo (familia, codigo);"
            "CREATE INDEX articulo_proveedor ON articulo (proveedor, codigo);"
            "CREATE TABLE tallasyc (ctc TEXT PRIMARY KEY, stock REAL, stockmin REAL);");
    db.exec("BEGIN");
    benchsql::Statement articulo(db, "INSERT INTO articulo (codigo, descripcio, familia, proveedor,"
                                     " compra, margen1, venta1, iva, ivaincl, stock, stockmin)"
                                     " VALUES (?,?,?,?,?,?,?,?,?,?,?)");
    benchsql::Statement tyc(db, "INSERT INTO tallasyc VALUES (?,?,?)");
    for (int i = 0; i < c.Articulos; ++i) {
        articulo.bind(1, Codigo(c, i))
            .bind(2, Descripcion(i))
            .bind(3, Familia(i))
            .bind(4, Proveedor(i))
            .bind(5, Compra(i))
            .bind(6, 25.0)
            .bind(7, Venta1(i))
            .bind(8, IndiceIVA(i))
            .bind(9, IvaIncluido(i) ? 1 : 0)
            .bind(10, Stock(c, i))
            .bind(11, StockMinimo(i))
            .run();
        if (!c.Combinaciones)
            continue;
        for (int k = 0; k < 4; ++k)
            tyc.bind(1, AjustarAncho(Codigo(c, i), 14) + QString::fromLatin1(Tallas[k]) + Color(i))
                .bind(2, StockCombinacion(i, k))
                .bind(3, MinimoCombinacion(i, k))
                .run();
    }
    db.exec("COMMIT");
}

} // namespace catalogo
