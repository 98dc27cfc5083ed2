#include "core/dm1.h"
#include "core/estructuras.h"
#include "core/ficheros.h"
#include "core/numeracion.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "raiz_prueba.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct AlertaCapturada {
    AlertaCapturada()
    {
        anterior = FijarConfirmarBDVacia([this](const QString &nombre) {
            nombres.append(nombre);
            return false;
        });
    }
    ~AlertaCapturada() { FijarConfirmarBDVacia(std::move(anterior)); }
    QStringList nombres;
    TConfirmarBDVacia anterior;
};

struct Linea {
    const char *rfalin;
    double cantidad, precio, descuento;
    bool euro, comentario;
    const char *ctc = "";
    const char *lote = "";
    QDate caducidad = {};
};

// A lines table CONTENI1 of the company folder with the given extra fields and lines.
void CrearLineas(const QList<db::FieldDef> &extra, const QList<Linea> &lineas)
{
    db::TableLayout t = EstructuraDeActividad(EstructuraCONTENI(), u'1');
    t.fields += extra;
    db::createTable(DirDatos, t, {.overwrite = true});
    db::Table tabla;
    tabla.setDatabaseName(DirDatos);
    tabla.setTableName(QStringLiteral("CONTENI1"));
    tabla.open();
    for (const Linea &l : lineas) {
        tabla.append();
        tabla.fieldByName(QStringLiteral("RFALIN")).setAsString(QString::fromLatin1(l.rfalin));
        tabla.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(l.cantidad);
        tabla.fieldByName(QStringLiteral("PRECIO")).setAsFloat(l.precio);
        tabla.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(l.descuento);
        tabla.fieldByName(QStringLiteral("EURO")).setAsBoolean(l.euro);
        tabla.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(l.comentario);
        if (tabla.fieldExists(QStringLiteral("CTC")))
            tabla.fieldByName(QStringLiteral("CTC")).setAsString(QString::fromLatin1(l.ctc));
        if (tabla.fieldExists(QStringLiteral("LOTE"))) {
            tabla.fieldByName(QStringLiteral("LOTE")).setAsString(QString::fromLatin1(l.lote));
            tabla.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(l.caducidad);
        }
        tabla.post();
    }
}

struct Calculo {
    QString rfalin, importe, talla, color;
    bool importeNulo;
};

// What TablaCon shows for every line, in key order.
QList<Calculo> LeerCalculos(TDM1 &dm)
{
    QList<Calculo> filas;
    dm.TablaCon.setDatabaseName(DirDatos);
    dm.TablaCon.setTableName(QStringLiteral("CONTENI1.DBF"));
    dm.TablaCon.open();
    for (dm.TablaCon.first(); !dm.TablaCon.eof(); dm.TablaCon.next()) {
        const db::Field &importe = dm.TablaCon.fieldByName(QStringLiteral("IMPORTE"));
        filas.append({dm.TablaCon.fieldByName(QStringLiteral("RFALIN")).asString().trimmed(),
                      QString::number(importe.asFloat(), 'f', 2),
                      dm.TablaCon.fieldByName(QStringLiteral("TALLA")).asString(),
                      dm.TablaCon.fieldByName(QStringLiteral("COLOR")).asString(),
                      importe.isNull()});
    }
    dm.TablaCon.close();
    return filas;
}

} // namespace

// A fresh data root, a company's tables created from the templates and the first documents of a
// series numbered, as opening a company and typing an invoice do.
TEST(DM1, FreshDataRootCompanyTablesAndFirstDocumentOfASeries)
{
    RaizDePrueba raiz;
    RelojFijo reloj(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
    AlertaCapturada alerta;
    ASSERT_TRUE(CrearTablaSiFalta(QString(), true, QString())); // the companies table at start-up
    for (const char *maestro : {"ARTICULO", "CLIENTE", "PROVEEDO", "AGENTE"})
        ASSERT_TRUE(CrearTablaSiFalta(QString::fromLatin1(maestro), true, QString()));

    TDM1 dm;
    EXPECT_TRUE(dm.PrepararTablasActividad(false));
    EXPECT_EQ(alerta.nombres,
              (QStringList{"FACTURAS DE INGRESOS", "ALBARANES", "PRESUPUESTOS",
                           "VENTAS EN MOSTRADOR", "FACTURAS DE GASTOS", "PEDIDOS",
                           "LAS LÍNEAS DE CONTENIDO DE TODOS LOS DOCUMENTOS",
                           "LOS PLAZOS DE TODOS LOS DOCUMENTOS", "BIENES DE INVERSIÓN"}));
    for (const char *t : {"INGRESO1", "ALBARAN1", "PRESUPU1", "MOSTRAD1", "GASTOS1", "PEDIDOS1",
                          "CONTENI1", "PLAZOS1", "BIENES1"}) {
        EXPECT_TRUE(
            QFile::exists(raiz.empresa() + u'/' + QString::fromLatin1(t) + QStringLiteral(".DBF")))
            << t;
        EXPECT_TRUE(
            QFile::exists(raiz.empresa() + u'/' + QString::fromLatin1(t) + QStringLiteral(".MDX")))
            << t;
    }
    // Opening again: everything is there, nobody is asked.
    EXPECT_FALSE(dm.PrepararTablasActividad(false));
    EXPECT_EQ(alerta.nombres.size(), 9);

    // Two invoices of series B, numbered as the editor does: next number, append, post.
    db::Table &ingresos = dm.TablaDoc;
    ingresos.setDatabaseName(DirDatos);
    ingresos.setTableName(QStringLiteral("INGRESO1.DBF"));
    ingresos.open();
    FiltrarSerie(ingresos, QStringLiteral("B"));
    QStringList numeros;
    for (int i = 0; i < 2; ++i) {
        const QString numero = SiguienteCodigo(ingresos, true);
        ingresos.append();
        ingresos.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        ingresos.fieldByName(QStringLiteral("FECHA")).setAsDate(Hoy());
        ingresos.post();
        numeros.append(numero);
    }
    EXPECT_EQ(numeros, (QStringList{"B  2600001", "B  2600002"}));
    ingresos.close();

    // The companies table lives in the data root; switching to activity 2 makes that activity's
    // tables.
    EXPECT_TRUE(QFile::exists(raiz.raiz() + QStringLiteral("/EMPRESA.DBF")));
    RaizDePrueba::FijarActividad(1);
    EXPECT_TRUE(dm.PrepararTablasActividad(true));
    EXPECT_TRUE(QFile::exists(raiz.empresa() + QStringLiteral("/CONTENI2.DBF")));
    EXPECT_EQ(alerta.nombres.size(), 9);
}

TEST(DM1, LineAmountsInTheLinesCurrency)
{
    RaizDePrueba raiz;
    CrearLineas({}, {
                        {"F   2600001001", 3, 10.005, 10, true, false}, // 27,0135 euros
                        {"F   2600001002", 3, 10.005, 10, false, false}, // the same in pesetas
                        {"F   2600001003", 2, 1.005, 0, true, false}, // 2,01: half away from zero
                        {"F   2600001004", 5, 7, 0, true, true}, // a comment line has no amount
                        {"F   2600001005", -1, 1.005, 0, true, false},
                    });
    TDM1 dm;
    const QList<Calculo> filas = LeerCalculos(dm);
    ASSERT_EQ(filas.size(), 5);
    EXPECT_EQ(filas[0].importe, QStringLiteral("27.01"));
    EXPECT_EQ(filas[1].importe, QStringLiteral("27.00"));
    EXPECT_EQ(filas[2].importe, QStringLiteral("2.01"));
    EXPECT_TRUE(filas[3].importeNulo);
    EXPECT_EQ(filas[4].importe, QStringLiteral("-1.01"));
    for (const Calculo &c : filas)
        EXPECT_TRUE(c.talla.isEmpty() && c.color.isEmpty()) << c.rfalin.toStdString();
}

TEST(DM1, SizeAndColourOfTheLine)
{
    RaizDePrueba raiz;
    CrearLineas({CampoC("CTC", 25)},
                {
                    {"F   2600001001", 1, 1, 0, true, false, "A1            ####0FF0000"},
                    {"F   2600001002", 1, 1, 0, true, false, "A1            XL  #######"},
                    {"F   2600001003", 1, 1, 0, true, true, "A1            XL  0FF0000"},
                    {"F   2600001004", 1, 1, 0, true, false, "A1"}, // a short key is fitted first
                });
    TDM1 dm;
    dm.Enlace.AjustarCTC = [](const QString &clave) { return AjustarAncho(clave, 25); };
    dm.Enlace.NombreColor = [](const QString &codigo) {
        return codigo == u"0FF0000" ? QStringLiteral("Rojo") : QString();
    };
    const struct {
        bool tallas, colores;
        const char *esperado;
    } casos[] = {
        {true, false, "|;XL|;|;|"},
        {false, true, "|Rojo;|;|;|"},
        {true, true, "|Rojo;XL|;|;|"},
    };
    for (const auto &c : casos) {
        UsarTallas = c.tallas;
        UsarColores = c.colores;
        UsarTallasOColores = c.tallas || c.colores;
        QStringList vistos;
        for (const Calculo &f : LeerCalculos(dm))
            vistos.append(f.talla + u'|' + f.color);
        EXPECT_EQ(vistos.join(u';'), QString::fromLatin1(c.esperado)) << c.tallas << c.colores;
    }
}

TEST(DM1, BatchAndExpiryOfTheLineAndLinesTablesWithoutThem)
{
    RaizDePrueba raiz;
    CrearLineas({CampoC("LOTE", 10), CampoD("CADUCIDAD")},
                {
                    {"F   2600001001", 1, 1, 0, true, false, "", "L-0042", QDate(2027, 6, 30)},
                    {"F   2600001002", 1, 1, 0, true, false, "", "", QDate()},
                });
    TDM1 dm;
    UsarTrazabilidad = true;
    QList<Calculo> filas = LeerCalculos(dm);
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].talla, QStringLiteral("L-0042"));
    EXPECT_EQ(filas[0].color, QStringLiteral("30/06/2027"));
    EXPECT_EQ(filas[1].talla + filas[1].color, QString());
    UsarTrazabilidad = false;
    filas = LeerCalculos(dm);
    EXPECT_EQ(filas[0].talla + filas[0].color, QString());

    // Batches switched off and the lines table without LOTE and CADUCIDAD: it opens and shows
    // its amounts; so does one without them while batches are still on.
    CrearLineas({}, {{"F   2600001001", 2, 3, 0, true, false}});
    filas = LeerCalculos(dm);
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0].importe, QStringLiteral("6.00"));
    UsarTrazabilidad = true;
    EXPECT_EQ(LeerCalculos(dm).value(0).talla, QString());
}

TEST(DM1, ALinesTableCreatedForAnyActivityGetsTheKeyFieldsOfTheFeatureInUse)
{
    RaizDePrueba raiz;
    TDM1 dm;
    QStringList llamadas;
    dm.Enlace.AgregarCamposLote = [&](db::Table &t) {
        llamadas.append(QStringLiteral("lote ") + QDir::cleanPath(t.databaseName()) + u' ' +
                        t.tableName());
    };
    dm.Enlace.AgregarCampoCTC = [&](db::Table &t) {
        llamadas.append(QStringLiteral("ctc ") + t.tableName());
    };

    UsarTrazabilidad = true;
    dm.PrepararTablasActividad(true); // activity 1, its lines table lost and made again
    EXPECT_EQ(llamadas, QStringList{QStringLiteral("lote ") + raiz.empresa() +
                                    QStringLiteral(" CONTENI1.DBF")});
    RaizDePrueba::FijarActividad(1);
    dm.PrepararTablasActividad(true);
    EXPECT_EQ(llamadas.value(1),
              QStringLiteral("lote ") + raiz.empresa() + QStringLiteral(" CONTENI2.DBF"));
    dm.PrepararTablasActividad(true); // already there: nothing added again
    EXPECT_EQ(llamadas.size(), 2);

    UsarTrazabilidad = false;
    UsarTallas = UsarTallasOColores = true;
    RaizDePrueba::FijarActividad(2);
    dm.PrepararTablasActividad(true);
    EXPECT_EQ(llamadas.value(2), QStringLiteral("ctc CONTENI3.DBF"));

    // Without the routine installed, the fault is reported, not skipped.
    QFile::remove(raiz.empresa() + QStringLiteral("/CONTENI3.DBF"));
    QFile::remove(raiz.empresa() + QStringLiteral("/CONTENI3.MDX"));
    dm.Enlace.AgregarCampoCTC = nullptr;
    EXPECT_THROW(dm.PrepararTablasActividad(true), std::logic_error);
}

namespace {

TEST(TPrestamoTabla, GivesTheWorkTableBackClosedAndAsItWasWhateverTheBorrowerDid)
{
    RaizDePrueba raiz;
    TDM1 dm;
    CrearLineas(
        {}, {{"FA000000010001", 1, 10, 0, true, false}, {"FA000000020001", 2, 20, 0, true, false}});
    try {
        TPrestamoTabla tabla(dm.Tabla3);
        tabla->setDatabaseName(DirDatos);
        tabla->setTableName(QStringLiteral("CONTENI1"));
        tabla->setIndexName(QStringLiteral("RFALIN"));
        tabla->setFilter(QStringLiteral("RFALIN = 'FA00000002*'"));
        tabla->setFiltered(true);
        tabla->open();
        tabla->setAfterPost([](db::Table &) {});
        EXPECT_EQ(tabla->recordCount(), 1u);
        EXPECT_THROW(TPrestamoTabla otra(dm.Tabla3), std::logic_error) << "borrowed twice";
        throw std::runtime_error("the borrower fails half-way");
    } catch (const std::runtime_error &) {
    }
    EXPECT_FALSE(dm.Tabla3.isOpen());
    EXPECT_TRUE(dm.Tabla3.databaseName().isEmpty());
    EXPECT_TRUE(dm.Tabla3.tableName().isEmpty());
    EXPECT_TRUE(dm.Tabla3.indexName().isEmpty());
    EXPECT_TRUE(dm.Tabla3.filter().isEmpty());
    EXPECT_FALSE(dm.Tabla3.filtered());

    // The next borrower finds it as a fresh one and sees every record.
    TPrestamoTabla siguiente(dm.Tabla3);
    siguiente->setDatabaseName(DirDatos);
    siguiente->setTableName(QStringLiteral("CONTENI1"));
    siguiente->open();
    EXPECT_EQ(siguiente->recordCount(), 2u);
}

} // namespace
