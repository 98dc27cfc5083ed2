// Several workstations store, change, renumber and delete documents on one company while one of
// them is killed (kill -9) at a random moment: after the next opener every document is whole or
// absent and every article's stock is its starting stock moved by exactly the stored lines. Two
// workstations storing invoices and delivery notes over the same articles in opposite line orders
// both finish, with unique numbers and exact stock.
#include "comprobaciones_prueba.h"
#include "documentos_prueba.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/table.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace docprueba;

namespace {

// Opens every table of the company once, so that what a killed workstation left half done is
// rolled back before the files are read by an outside reader.
void AbrirTodas()
{
    QStringList tablas{QStringLiteral("ARTICULO"), QStringLiteral("TALLASYC"),
                       QStringLiteral("TRAZABIL"), QStringLiteral("CONTENI1"),
                       QStringLiteral("PLAZOS1")};
    for (int tipo = 0; tipo < NumeroTiposDocumento; ++tipo)
        tablas.append(TipoDocumento(tipo).Base + u'1');
    for (const QString &t : tablas) {
        db::Table tabla;
        tabla.setDatabaseName(DirDatos);
        tabla.setTableName(t);
        tabla.open();
        EXPECT_EQ(tabla.checkIndexes(), QStringList()) << t.toStdString();
        tabla.close();
    }
}

void Jornada(Modo m, unsigned semilla)
{
    RaizDePrueba raiz;
    CrearTablas(m);
    constexpr int kOperaciones = 14;
    const QStringList etiquetas{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3")};
    std::vector<std::unique_ptr<Puesto>> puestos;
    for (int p = 0; p < etiquetas.size(); ++p)
        puestos.push_back(std::make_unique<Puesto>(
            QStringLiteral(DOCWORKER_PATH),
            QStringList{QStringLiteral("jornada"), raiz.raiz(), QStringLiteral("00001"),
                        QString::fromLatin1(NombreModo(m)),
                        QString::number(semilla * 10 + unsigned(p)), QString::number(kOperaciones),
                        etiquetas[p]}));
    std::mt19937 rng(semilla);
    const size_t victima = rng() % puestos.size();
    for (int hechas = 0, objetivo = int(rng() % (kOperaciones - 2)); hechas < objetivo; ++hechas) {
        const QString linea = puestos[victima]->Linea();
        ASSERT_TRUE(linea.startsWith(QStringLiteral("op "))) << linea.toStdString();
    }
    QThread::usleep(rng() % 60000);
    puestos[victima]->Matar();
    for (size_t p = 0; p < puestos.size(); ++p) {
        if (p == victima)
            continue;
        const QStringList salida = puestos[p]->Terminar(180000);
        EXPECT_EQ(salida.filter(QStringLiteral("op ")).size(), kOperaciones)
            << salida.join(u'\n').toStdString();
    }
    AbrirTodas();
    ComprobarEnteros({tdIngresos, tdAlbaranes, tdGastos});
    ComprobarStock(m);
}

} // namespace

TEST(AlmacenEntrePuestos, AKilledWorkstationLeavesEveryDocumentWholeOrAbsentAndTheStockExact)
{
    unsigned semilla = 1;
    for (Modo m : {Ninguno, Tallas, Lotes})
        for (int vuelta = 0; vuelta < 2; ++vuelta, ++semilla) {
            SCOPED_TRACE(std::string(NombreModo(m)) + " " + std::to_string(semilla));
            Jornada(m, semilla);
        }
}

TEST(AlmacenEntrePuestos, OppositeLineOrdersNeverWaitForEverAndNumbersStayUnique)
{
    for (Modo m : {Tallas, Lotes}) {
        SCOPED_TRACE(NombreModo(m));
        RaizDePrueba raiz;
        CrearTablas(m);
        constexpr int kDocumentos = 60;
        Puesto a(QStringLiteral(DOCWORKER_PATH),
                 {QStringLiteral("cruzado"), raiz.raiz(), QStringLiteral("00001"),
                  QString::fromLatin1(NombreModo(m)), QString::number(kDocumentos),
                  QStringLiteral("A")});
        Puesto b(QStringLiteral(DOCWORKER_PATH),
                 {QStringLiteral("cruzado"), raiz.raiz(), QStringLiteral("00001"),
                  QString::fromLatin1(NombreModo(m)), QString::number(kDocumentos),
                  QStringLiteral("R")});
        for (Puesto *p : {&a, &b}) {
            const QStringList salida = p->Terminar(240000);
            EXPECT_EQ(salida.filter(QStringLiteral("doc ")).size(), kDocumentos)
                << salida.join(u'\n').toStdString();
        }
        AbrirTodas();
        ComprobarEnteros({tdIngresos, tdAlbaranes});
        ComprobarStock(m);
        int cabeceras = 0;
        for (int tipo : {tdIngresos, tdAlbaranes})
            cabeceras += int(Tabla(TipoDocumento(tipo).Base + u'1').size());
        EXPECT_EQ(cabeceras, 2 * kDocumentos);
    }
}
