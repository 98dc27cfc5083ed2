// The import killed midway in another process: the next opener finds the table as it was before
// the run, its indexes in step; a run left to finish has written every line.
#include "masters/importador.h"

#include "core/estado.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"
#include "tests/masters/importacion_prueba.h"

#include <gtest/gtest.h>

using namespace importacion;

namespace {

const QString kWorker = QStringLiteral(MASTERSWORKER_PATH);

} // namespace

TEST(ImportadorProcesos, ARunKilledAtAnyLineLeavesTheTableAsItWas)
{
    const QString cliente = QStringLiteral("cliente.dbf");
    const QStringList campos = {QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"),
                                QStringLiteral("DIRECCION")};
    QByteArray fichero;
    for (int i = 1; i <= 300; ++i)
        fichero += QStringLiteral("Cliente %1;Calle Año %1;Ciudad\r\n").arg(i).toUtf8();
    for (int matarEn : {1, 2, 3, 151, 300, 0}) {
        SCOPED_TRACE(matarEn);
        RaizDePrueba raiz;
        CrearTablas();
        Registro(cliente, {{"CODIGO", QStringLiteral("000001")},
                           {"NOMBRE", QStringLiteral("Cliente 2")},
                           {"DIRECCION", QStringLiteral("Vieja")}});
        const QStringList antes = Filas(cliente, QString(), campos);
        const QString ruta = raiz.raiz() + u"/clientes.csv"_qs;
        Escribir(ruta, fichero);
        Puesto puesto(kWorker, {QStringLiteral("importar"), raiz.raiz(), QStringLiteral("00001"),
                                ruta, QString::number(matarEn)});
        const QString linea = puesto.Linea();
        const QStringList despues = Filas(cliente, QStringLiteral("CODIGO"), campos);
        if (matarEn == 0) {
            EXPECT_EQ(linea, u"importados 300"_qs);
            ASSERT_EQ(despues.size(), 300);
            EXPECT_EQ(despues.first(), u"000001|Cliente 2|Calle Año 2"_qs);
            EXPECT_EQ(despues.last(), u"000300|Cliente 300|Calle Año 300"_qs);
        } else {
            EXPECT_TRUE(linea.startsWith(u"<sin respuesta"_qs)) << linea.toStdString();
            EXPECT_EQ(despues, antes);
        }
        EXPECT_EQ(ProblemasIndices(cliente), QStringList());
    }
}
