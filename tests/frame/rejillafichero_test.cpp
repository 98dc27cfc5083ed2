// The browse grid's drawing by kind: the "S/F" dot, the circled digits, the deductibility texts,
// and no drawing while the table's display is stopped.
#include "frame/rejillafichero.h"

#include "core/estado.h"
#include "core/hintdbgrid.h"
#include "ficheros_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TDibujoRejilla : public ::testing::Test {
protected:
    TDibujoRejilla()
    {
        AplicacionDeWidgets();
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
        LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"),
                     {{QStringLiteral("000001"), QStringLiteral("A")},
                      {QStringLiteral("000002"), QStringLiteral("B")},
                      {QStringLiteral("000003"), QStringLiteral("C")}});
        db::Table t;
        t.open(DirDatos, QStringLiteral("PRUEBA"), QStringLiteral("CODIGO"));
        // FACTURADO false, true, null; MARCA "4", "9", none.
        const std::pair<int, const char *> filas[] = {{0, "4"}, {1, "9"}, {-1, ""}};
        for (const auto &[facturado, marca] : filas) {
            t.edit();
            if (facturado >= 0)
                t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado == 1);
            t.fieldByName(QStringLiteral("MARCA")).setAsString(QString::fromLatin1(marca));
            t.post();
            t.next();
        }
        ventana_ = std::make_unique<TVPruebas>(nullptr);
        ventana_->resize(700, 300);
        ventana_->show();
        ventana_->Tabla.last(); // no selected row over the cells looked at
        ventana_->DBGrid1->clearSelection();
    }

    // The pixels of a cell as drawn.
    QImage Celda(int fila, const char *campo)
    {
        THintDBGrid *g = ventana_->DBGrid1;
        QCoreApplication::processEvents();
        const QImage imagen = g->viewport()->grab().toImage();
        const QRect r = g->visualRect(
            g->Modelo()->index(fila, ventana_->ColumnaDeCampo(QString::fromLatin1(campo))));
        return imagen.copy(
            QRect(r.topLeft() * imagen.devicePixelRatio(), r.size() * imagen.devicePixelRatio()));
    }
    static int Pixeles(const QImage &celda, const QColor &color)
    {
        int n = 0;
        for (int y = 0; y < celda.height(); ++y)
            for (int x = 0; x < celda.width(); ++x)
                n += celda.pixelColor(x, y) == color;
        return n;
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TVPruebas> ventana_;
};

TEST_F(TDibujoRejilla, TheNotInvoicedDotShowsForFalseAndNullButNotForTrue)
{
    const QColor verde(0, 128, 0);
    EXPECT_GT(Pixeles(Celda(0, "FACTURADO"), verde), 30);
    EXPECT_EQ(Pixeles(Celda(1, "FACTURADO"), verde), 0);
    EXPECT_GT(Pixeles(Celda(2, "FACTURADO"), verde), 30);
}

TEST_F(TDibujoRejilla, CircledDigitsTakeTheColourOfTheirDigit)
{
    EXPECT_GT(Pixeles(Celda(0, "MARCA"), ColorDigito(4)), 0);
    EXPECT_EQ(Pixeles(Celda(0, "MARCA"), ColorDigito(9)), 0);
    EXPECT_GT(Pixeles(Celda(1, "MARCA"), ColorDigito(9)), 0);
}

TEST_F(TDibujoRejilla, NothingIsDrawnWhileTheDisplayIsStopped)
{
    ventana_->DibujoSuspendido = true;
    ventana_->DBGrid1->viewport()->update();
    EXPECT_EQ(Pixeles(Celda(0, "FACTURADO"), QColor(0, 128, 0)), 0);
    ventana_->DibujoSuspendido = false;
    ventana_->DBGrid1->viewport()->update();
    EXPECT_GT(Pixeles(Celda(0, "FACTURADO"), QColor(0, 128, 0)), 30);
}

TEST_F(TDibujoRejilla, DeductibilityAndCircledDigitsFollowTheValue)
{
    GuardaEstado estado;
    NombreIVA = QStringLiteral("IGIC");
    const std::pair<int, const char *> deducibles[] = {
        {0, "Sí"}, {1, "No"}, {2, "Sólo el IGIC"}, {7, "Sólo el IGIC"}, {-1, ""}};
    for (const auto &[valor, texto] : deducibles)
        EXPECT_EQ(TextoDeducible(valor), QString::fromUtf8(texto)) << valor;

    EXPECT_EQ(DigitoCircular(QStringLiteral("0")), QString(QChar(0x24FF)));
    EXPECT_EQ(DigitoCircular(QStringLiteral("1")), QString(QChar(0x2776)));
    EXPECT_EQ(DigitoCircular(QStringLiteral("9x")), QString(QChar(0x277E)));
    EXPECT_TRUE(DigitoCircular(QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(DigitoCircular(QString()).isEmpty());
    EXPECT_EQ(ColorDigito(0), QColor(0, 0, 255)); // $FF0000: blue
    EXPECT_EQ(ColorDigito(4), QColor(128, 0, 0)); // $000080: maroon
    EXPECT_EQ(ColorDigito(6), QColor(0, 216, 216)); // $D8D800
    EXPECT_EQ(ColorDigito(9), QColor(255, 0, 0)); // $0000FF: red
}

} // namespace
