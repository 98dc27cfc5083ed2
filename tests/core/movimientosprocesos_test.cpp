// Several workstations sell and buy the same articles, combinations and batches at once, each
// document one group of writes with its CONTENI lines, in opposite orders, one of them killed at
// random: the stock is exact to the unit against the lines that were stored, every article's rows
// add up to its STOCK, nobody waits for ever and every index is sound.
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/fechas.h"
#include "documents/estructuras.h"
#include "puesto_prueba.h"
#include "raiz_prueba.h"
#include "tests/qt_printers.h"
#include "stock_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QElapsedTimer>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

struct Inicial {
    const char *codigo;
    const char *clave; // size and colour, or "batch dd/mm/yyyy"
    double existencias;
};

// Each article's rows, and the stock they start with; the workers' menus add keys that have no
// row yet (S and XL, batches L2 and Q0), which the first line of each creates.
const QList<Inicial> kTallas = {
    {"CAMISA", "M   0FF0000", 20}, {"CAMISA", "L   0FF0000", 10}, {"PANTALON", "M   0FF0000", 5}};
const QList<Inicial> kLotes = {{"LECHE", "AA-0000 01/01/1000", 4},
                               {"LECHE", "L1 01/03/2025", 20},
                               {"LECHE", "L3 01/09/2025", 6},
                               {"QUESO", "AA-0000 01/01/1000", 0},
                               {"QUESO", "Q1 01/02/2025", 8}};

void Preparar(bool lotes)
{
    UsarTallas = UsarColores = UsarTallasOColores = !lotes;
    UsarTrazabilidad = lotes;
    stock::CrearTablas();
    QMap<QString, double> existencias;
    for (const Inicial &i : lotes ? kLotes : kTallas)
        existencias[QString::fromLatin1(i.codigo)] += i.existencias;
    for (auto it = existencias.cbegin(); it != existencias.cend(); ++it)
        stock::Articulo(it.key(), it.value());
    for (const Inicial &i : lotes ? kLotes : kTallas) {
        const QString clave = QString::fromLatin1(i.clave);
        if (lotes)
            stock::FilaTrz(QString::fromLatin1(i.codigo), clave.section(u' ', 0, 0),
                           TextoAFecha(clave.section(u' ', 1, 1)), i.existencias);
        else
            stock::FilaTyC(QString::fromLatin1(i.codigo), clave, i.existencias);
    }
    db::TableLayout contenido = EstructuraDeActividad(EstructuraCONTENI(), u'1');
    if (lotes)
        contenido.fields += {{QStringLiteral("LOTE"), db::FieldType::Character, 10, 0},
                             {QStringLiteral("CADUCIDAD"), db::FieldType::Date, 8, 0}};
    else
        contenido.fields += {{QStringLiteral("CTC"), db::FieldType::Character, 25, 0}};
    db::createTable(DirDatos, contenido);
}

// What the stored lines say every article and every key must hold now.
struct Esperado {
    QMap<QString, TDecimal> articulos;
    QMap<QString, TDecimal> claves; // "CODE|key" (key: size and colour, or batch)
};

Esperado SegunLineas(bool lotes)
{
    Esperado e;
    for (const Inicial &i : lotes ? kLotes : kTallas) {
        const QString codigo = QString::fromLatin1(i.codigo);
        e.articulos[codigo] += TDecimal::DeReal(i.existencias);
        const QString clave = QString::fromLatin1(i.clave);
        e.claves[codigo + u'|' + (lotes ? clave.section(u' ', 0, 0) : clave)] +=
            TDecimal::DeReal(i.existencias);
    }
    db::Table lineas;
    stock::Abrir(lineas, QStringLiteral("CONTENI1"), QStringLiteral("RFALIN"));
    for (lineas.first(); !lineas.eof(); lineas.next()) {
        const QString codigo = lineas.fieldByName(QStringLiteral("CODIGO")).asString();
        TDecimal cantidad =
            TDecimal::DeTexto(lineas.fieldByName(QStringLiteral("CANTIDAD")).asString());
        if (lineas.fieldByName(QStringLiteral("RFALIN")).asString().startsWith(u'F'))
            cantidad = -cantidad;
        const QString clave =
            lotes ? lineas.fieldByName(QStringLiteral("LOTE")).asString()
                  : AjustarCTC(lineas.fieldByName(QStringLiteral("CTC")).asString()).mid(14);
        e.articulos[codigo] += cantidad;
        e.claves[codigo + u'|' + clave] += cantidad;
    }
    return e;
}

void Comprobar(bool lotes)
{
    const Esperado e = SegunLineas(lotes);
    for (auto it = e.articulos.cbegin(); it != e.articulos.cend(); ++it)
        EXPECT_EQ(TDecimal::DeTexto(stock::Existencias(it.key())).Texto(), it.value().Texto())
            << it.key().toStdString();
    QMap<QString, TDecimal> filas;
    for (const QString &codigo : e.articulos.keys()) {
        QDate anterior;
        for (const QString &f : lotes ? stock::FilasTrz(codigo) : stock::FilasTyC(codigo)) {
            const QString clave = lotes ? f.section(u' ', 0, 0) : f.section(u'=', 0, 0);
            EXPECT_FALSE(filas.contains(codigo + u'|' + clave))
                << "two rows of " << f.toStdString();
            filas[codigo + u'|' + clave] = TDecimal::DeTexto(f.section(u'=', 1));
            if (lotes) { // batches stay in expiry order
                const QDate caducidad = TextoAFecha(f.section(u' ', 1).section(u'=', 0, 0));
                EXPECT_TRUE(!anterior.isValid() || anterior <= caducidad) << f.toStdString();
                anterior = caducidad;
            }
        }
    }
    for (auto it = e.claves.cbegin(); it != e.claves.cend(); ++it)
        EXPECT_EQ(filas.value(it.key()).Texto(), it.value().Texto()) << it.key().toStdString();
    EXPECT_EQ(filas.size(), e.claves.size());
    EXPECT_EQ(stock::FilasQueNoSuman(), QStringList());
    for (const char *t : {"ARTICULO", lotes ? "TRAZABIL" : "TALLASYC", "CONTENI1"}) {
        db::Table tabla;
        stock::Abrir(tabla, QString::fromLatin1(t), QString());
        EXPECT_EQ(tabla.checkIndexes(), QStringList()) << t;
    }
}

void Jornada(bool lotes, unsigned semilla)
{
    RaizDePrueba raiz;
    Preparar(lotes);
    const QString modo = lotes ? QStringLiteral("lotes") : QStringLiteral("tallas");
    constexpr int kDocumentos = 12;
    // Forward and reverse orders of the lines, moved in code order or as they stand.
    const QStringList etiquetas{QStringLiteral("A1"), QStringLiteral("R1"), QStringLiteral("A2"),
                                QStringLiteral("R2")};
    std::vector<std::unique_ptr<Puesto>> puestos;
    for (int p = 0; p < etiquetas.size(); ++p)
        puestos.push_back(std::make_unique<Puesto>(
            QStringList{QStringLiteral("documentos"), raiz.raiz(), QStringLiteral("00001"), modo,
                        p < 2 ? QStringLiteral("codigo") : QStringLiteral("documento"),
                        QString::number(semilla * 10 + unsigned(p)), QString::number(kDocumentos),
                        etiquetas[p]}));
    // The victim is killed (kill -9) at a random moment after a random number of its documents,
    // most likely in the middle of the next one.
    std::mt19937 rng(semilla);
    const size_t victima = rng() % puestos.size();
    for (int hechos = 0, objetivo = 1 + int(rng() % (kDocumentos - 2)); hechos < objetivo;) {
        const QString linea = puestos[victima]->Linea();
        ASSERT_TRUE(linea.startsWith(QStringLiteral("doc ")) ||
                    linea.startsWith(QStringLiteral("reintento ")))
            << linea.toStdString();
        hechos += linea.startsWith(QStringLiteral("doc ")) ? 1 : 0;
    }
    QThread::usleep(rng() % 20000);
    puestos[victima]->Matar();
    for (size_t p = 0; p < puestos.size(); ++p) {
        if (p == victima)
            continue;
        const QStringList salida = puestos[p]->Terminar(120000);
        EXPECT_EQ(salida.filter(QStringLiteral("doc ")).size(), kDocumentos)
            << salida.join(u'\n').toStdString();
        for (const QString &l : salida)
            EXPECT_TRUE(l.startsWith(QStringLiteral("doc ")) ||
                        l.startsWith(QStringLiteral("reintento ")))
                << l.toStdString();
    }
    Comprobar(lotes);
}

} // namespace

TEST(MovimientosEntrePuestos, SizesAndColoursStayExactWithAWorkstationKilled)
{
    for (unsigned semilla : {1u, 2u, 3u}) {
        SCOPED_TRACE(semilla);
        Jornada(false, semilla);
    }
}

TEST(MovimientosEntrePuestos, BatchesStayExactAndInExpiryOrderWithAWorkstationKilled)
{
    for (unsigned semilla : {4u, 5u, 6u}) {
        SCOPED_TRACE(semilla);
        Jornada(true, semilla);
    }
}
