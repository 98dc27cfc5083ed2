// The books for the accountant: every line of a busy year's books against the independent
// computation, each line adding up to its total, the columns built from the data.
#include "treasury/librocontable.h"

#include "core/basico.h"
#include "core/estado.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/output/listado_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The cells of the published rows: the detail rows and the foot.
struct Publicado {
    QList<QStringList> filas;
    QStringList pie;
};

Publicado Publicar(TLCont &libro)
{
    QStringList lineas;
    EXPECT_TRUE(libro.Publicar(lineas));
    Publicado r;
    static const QRegularExpression celda(QStringLiteral("<TD[^>]*>(.*?)</TD>"));
    for (const QString &l : lineas) {
        const QString s = l.trimmed();
        QStringList celdas;
        for (auto it = celda.globalMatch(s); it.hasNext();)
            celdas << it.next().captured(1).replace(QStringLiteral("&nbsp;"), QString());
        if (s.contains(QStringLiteral("Acumulado ..........."))) {
            while (!celdas.isEmpty() && !celdas.first().startsWith(QStringLiteral("Acumulado")))
                celdas.removeFirst(); // the spacer row before it
            r.pie = celdas;
        } else if (s.startsWith(QStringLiteral("<TR")) && celdas.size() >= 4 &&
                   !s.contains(QStringLiteral("COLSPAN")))
            r.filas << celdas;
    }
    return r;
}

double Numero(const QString &t)
{
    QString s = t;
    s.remove(u'.').replace(u',', u'.');
    return s.isEmpty() ? 0 : s.toDouble();
}

} // namespace

TEST(TLCont, EveryLineOfABusyYearAgreesAndAddsUpToItsTotal)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2013, 2013u); // one set of rates: the columns fit
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    const QDate abril(2013, 4, 1), finAbril(2013, 4, 30);
    pruebas::CapturaMensajes mensajes;
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas})
        for (const TMoneda moneda : {moEuros, moPesetas}) {
            SCOPED_TRACE(int(l) * 10 + int(moneda));
            const bool euros = moneda == moEuros;
            // April in each currency (a quarter of the expenses needs more columns than a
            // page holds: the test of the eight columns covers that).
            const QDate desde = abril, hasta = finAbril;
            TLCont libro(l, desde, hasta, moneda, true, QStringLiteral("A  "));
            const QJsonObject x = pruebas::LibroIndependiente(int(l), QStringLiteral("A  "), desde,
                                                              hasta, QDate(), euros);
            QList<QJsonObject> docs;
            for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray())
                if (!v.toObject().value(QStringLiteral("facturado")).toBool())
                    docs << v.toObject();
            const Publicado p = Publicar(libro);
            ASSERT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u' ').toStdString();
            const QStringList columnas = libro.Columnas();
            ASSERT_GE(columnas.size(), 3);
            EXPECT_EQ(columnas.first(), QStringLiteral("Bases"));
            EXPECT_EQ(columnas.last(), QStringLiteral("Total"));
            ASSERT_EQ(p.filas.size(), docs.size());
            const int fijas = l == TLibroIVA::Sustitutivos ? 2 : 3;
            const bool conRet = columnas.contains(QStringLiteral("Ret."));
            std::vector<double> sumas(size_t(columnas.size()), 0.0);
            auto u = [&](double v) { return RedondearEntero(euros ? v * 100 : v); };
            for (int i = 0; i < docs.size(); ++i) {
                SCOPED_TRACE(i);
                const QStringList &f = p.filas[i];
                ASSERT_EQ(f.size(), fijas + columnas.size());
                EXPECT_EQ(u(Numero(f[fijas])), docs[i].value(QStringLiteral("bases")).toInteger());
                const qint64 retenido = docs[i].value(QStringLiteral("retenido")).toInteger();
                EXPECT_EQ(u(Numero(f.last())),
                          docs[i].value(QStringLiteral("total")).toInteger() - retenido);
                // Bases and taxes less the withholding make the total.
                double suma = 0;
                for (int c = 0; c < columnas.size() - 1; ++c) {
                    const double v = Numero(f[fijas + c]);
                    suma += conRet && c == columnas.size() - 2 ? -v : v;
                    sumas[size_t(c)] += v;
                }
                sumas.back() += Numero(f.last());
                EXPECT_EQ(u(suma), u(Numero(f.last())));
                EXPECT_EQ(u(suma - Numero(f[fijas])),
                          docs[i].value(QStringLiteral("impuestos")).toInteger() - retenido);
            }
            ASSERT_EQ(p.pie.size(), 1 + columnas.size());
            for (int c = 0; c < columnas.size(); ++c)
                EXPECT_EQ(u(Numero(p.pie[c + 1])), u(sumas[size_t(c)])) << c;
        }
}

TEST(TLCont, ColumnsComeFromTheRatesUsedAndAtMostEightFit)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    lprueba::Principal principal;
    db::createTable(DirDatos, EstructuraCLIENTE());
    {
        db::Table c;
        c.setDatabaseName(DirDatos);
        c.setTableName(QStringLiteral("CLIENTE"));
        c.open();
        c.append();
        c.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("C01"));
        c.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Conocido"));
        c.post();
    }
    auto ingreso = [&](int dia, double base, double iva, const QString &nombre, double base2 = 0,
                       double iva2 = 0) {
        pruebas::Documento d = pruebas::Doc(QDate(2024, 3, dia), base, iva);
        d.base[1] = base2;
        d.iva[1] = iva2;
        d.iva[2] = 4; // a rate on a zero base: no column
        d.nombre = nombre;
        empresa.Ingreso(d);
    };
    ingreso(1, 100, 21, QStringLiteral("Conocido"));
    ingreso(2, 50, 10, QStringLiteral("Desconocido"), 10, 21);
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("INGRESO1"));
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(n ? QStringLiteral("Desconocido") : QStringLiteral("Conocido"));
            t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B%1").arg(n));
            t.post();
            ++n;
        }
    }
    TLCont libro(TLibroIVA::Emitidas, QDate(), QDate(), moEuros, false, QStringLiteral("   "));
    const Publicado p = Publicar(libro);
    EXPECT_EQ(libro.Columnas(),
              (QStringList{QStringLiteral("Bases"), NombreIVA + QStringLiteral(" 10"),
                           NombreIVA + QStringLiteral(" 21"), QStringLiteral("Total")}));
    ASSERT_EQ(p.filas.size(), 2);
    EXPECT_EQ(p.filas[0][2], QStringLiteral("C01 · Conocido · B0"));
    EXPECT_EQ(p.filas[1][2], QStringLiteral("Desconocido · B1"));
    // A zero amount leaves its cell empty, except in the bases and the total.
    EXPECT_EQ(p.filas[0][4], QString());
    EXPECT_EQ(p.filas[0][5], QStringLiteral("21,00"));

    // Nine columns: bases, four VAT rates, three surcharges, total... and a withholding.
    for (const double iva : {4.0, 7.0, 16.0}) {
        pruebas::Documento d = pruebas::Doc(QDate(2024, 4, 1), 10, iva, iva / 4);
        d.retenido = 1;
        empresa.Ingreso(d);
    }
    pruebas::CapturaMensajes mensajes;
    TLCont nueve(TLibroIVA::Emitidas, QDate(), QDate(), moEuros, false, QStringLiteral("   "));
    QStringList lineas;
    EXPECT_FALSE(nueve.Publicar(lineas));
    ASSERT_GE(mensajes.textos.size(), 2);
    EXPECT_EQ(mensajes.textos[0], TextoDemasiadasColumnas);
    EXPECT_TRUE(mensajes.textos[1].startsWith(QStringLiteral("No hay registros")));
}
