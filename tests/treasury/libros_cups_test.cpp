// The issued-invoices book printed to a CUPS queue of the virtual PDF printer: every invoice of
// the quarter once, and the last page's "Acumulado..." the independent sums.
#include "treasury/libros.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/series.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/listado_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(TListLibrosCups, EveryInvoiceOfTheQuarterPrintsOnceAndTheLastFooterIsTheIndependentSum)
{
    AplicacionDeWidgets();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Listados"), true));
    impprueba::ImpresionEnCups enCups;
    NombreImpresora = QStringLiteral("Listados");
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    TOpcionesLibro o;
    o.Inicial = QDate(2012, 4, 1);
    o.Final = QDate(2012, 6, 30);
    o.Acumular = QDate(2012, 1, 1);
    o.Serie = QStringLiteral("A  ");
    TListLibros libro(o);
    ASSERT_TRUE(libro.Ejecutar(false));
    const QJsonObject x =
        pruebas::LibroIndependiente(0, o.Serie, o.Inicial, o.Final, o.Acumular, true);
    const auto trabajos = servidor.Trabajos(QStringLiteral("Listados"), 1);
    ASSERT_EQ(trabajos.size(), 1);
    const QString texto = servidor.TextoDocumento(trabajos[0].id);
    qint64 bases =
        x.value(QStringLiteral("previas")).toObject().value(QStringLiteral("bases")).toInteger();
    qint64 cuotas = x.value(QStringLiteral("previas"))
                        .toObject()
                        .value(QStringLiteral("impuestos"))
                        .toInteger();
    for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray()) {
        const QJsonObject d = v.toObject();
        bases += d.value(QStringLiteral("bases")).toInteger();
        cuotas += d.value(QStringLiteral("impuestos")).toInteger();
        // The number as a word of its own (the tax ids hold the same digits).
        const QRegularExpression numero(QStringLiteral("(^|\\s)") +
                                        QuitarSerie(d.value(QStringLiteral("numero")).toString()) +
                                        QStringLiteral("(\\s|$)"));
        EXPECT_EQ(texto.count(numero), 1);
    }
    EXPECT_TRUE(texto.contains(QStringLiteral("Libro registro de facturas emitidas")));
    const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
    for (const qint64 u : {bases, cuotas, bases + cuotas})
        EXPECT_TRUE(paginas.last().contains(FormatoNumero(moEuros, u / 100.0))) << u;
}
