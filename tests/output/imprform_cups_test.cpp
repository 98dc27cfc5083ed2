/*
 * Prints one invoice format through a CUPS server started for the test and compares the job ids
 * that ImprimirFormato returns with those the server lists. The first print names an existing
 * queue and takes its two copies from the format; the second names a queue that was not added. The
 * ImpresionEnCups object lives through both prints and is released before the queues are read.
 */
#include "output/imprform.h"

#include "core/iniprograma.h"
#include "formatos_prueba.h"
#include "pintura.h"
#include "cups_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(ImprimirFormatoCups, EachCopyIsAJobOfTheFormatsQueueWithItsIdReturned)
{
    AsegurarAplicacionGrafica();
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    // The queue added with true is where the job of the missing printer has to appear.
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Oficina"), true));
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("Almacen")));
    auto enCups = std::make_unique<impprueba::ImpresionEnCups>();

    QTemporaryDir carpeta;
    QString texto = FormatoFactura();
    // Two copies in the format and -1 in the call give two jobs.
    texto.replace(QStringLiteral("NumCopias=1"), QStringLiteral("NumCopias=2\nImpresora=Almacen"));
    const QString ruta = EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), texto);
    std::unique_ptr<TInformeFormato> informe;
    TEstadoFormato estado;
    bool recargar = true;
    int lineas = 0;
    const auto resultado = ImprimirFormato(
        mfImprimir, ruta, recargar, QStringLiteral("factura"), informe, estado, false, nullptr,
        [&](TQRLabel *, int peticion, int, QString &valor, const QString &, bool &sinMas) {
            lineas = peticion == 0 ? 1 : peticion == 1 ? lineas + 1 : lineas;
            valor = QString::number(lineas);
            sinMas = lineas > 40;
        },
        nullptr, moEuros, moEuros, {}, -1);

    // The format's printer missing: the default queue takes the job.
    texto.replace(QStringLiteral("Impresora=Almacen"), QStringLiteral("Impresora=Despacho"));
    EscribirFormato(carpeta, QStringLiteral("Factura.fmt"), texto);
    // The first call cleared the flag; without this the rewritten file would not be read.
    recargar = true;
    const auto porOmision =
        ImprimirFormato(mfImprimir, ruta, recargar, QStringLiteral("factura"), informe, estado,
                        false, nullptr, nullptr, nullptr, moEuros, moEuros, {}, 1);
    enCups.reset();

    ASSERT_EQ(resultado.Trabajos.size(), 2);
    const auto trabajos = servidor.Trabajos(QStringLiteral("Almacen"), 2);
    ASSERT_EQ(trabajos.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(trabajos[i].id, resultado.Trabajos[i]);
        EXPECT_EQ(trabajos[i].titulo, QStringLiteral("Zidividir 5: factura"));
        EXPECT_TRUE(trabajos[i].completado);
    }
    ASSERT_EQ(porOmision.Trabajos.size(), 1);
    const auto enOficina = servidor.Trabajos(QStringLiteral("Oficina"), 1);
    ASSERT_EQ(enOficina.size(), 1);
    EXPECT_EQ(enOficina[0].id, porOmision.Trabajos[0]);
}

} // namespace
