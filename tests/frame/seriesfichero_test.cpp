// The series combo of a document browse over a document-like table: the window shows one series,
// lists the series the table holds, announces the user's choice to the whole program and follows
// a series announced elsewhere.
#include "core/aplicacion.h"
#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "frame/barrabandas.h"
#include "frame/qn.h"
#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "facturas_prueba.h"
#include "platform/db/catalog.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QStringList Items(const QComboBox *combo)
{
    QStringList r;
    for (int i = 0; i < combo->count(); ++i)
        r << combo->itemText(i);
    return r;
}

class TFicherosSeries : public ::testing::Test {
protected:
    TFicherosSeries()
    {
        AplicacionDeWidgets();
        EmpresaCodigo = QStringLiteral("00001");
        BorrarSeries();
        db::createTable(DirDatos, {QStringLiteral("INGRESO1"),
                                   {{QStringLiteral("NUMERO"), db::FieldType::Character, 10, 0},
                                    {QStringLiteral("NOMBRE"), db::FieldType::Character, 30, 0}},
                                   {{QStringLiteral("NUMERO"), QStringLiteral("NUMERO")},
                                    {QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE")}}});
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        for (const char *n : {"   2400001", "B  2400005", "   2400002", "A  2400001"}) {
            t.append();
            t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(n));
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cliente"));
            t.post();
        }
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~TFicherosSeries() override
    {
        ventana_.clear();
        vqn_.reset();
        LiberarTablaRed();
    }
    QStringList Numeros()
    {
        QStringList r;
        for (ventana_->Tabla.first(); !ventana_->Tabla.eof(); ventana_->Tabla.next())
            r << ventana_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        return r;
    }
    bool Coloreado() const
    {
        return ventana_->ComboSerie->palette().color(QPalette::Base) == TFicheros::ColorSerie;
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<TVFacturasPrueba> ventana_;
};

TEST_F(TFicherosSeries, AFreshWindowShowsTheGeneralSeriesInTheWindowColourWithTheBandBeforeTheEdits)
{
    TVFacturasPrueba *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->ComboSerie);
    EXPECT_EQ(v->TipoDocumento, int(tsIngresos));
    EXPECT_EQ(v->CoolBar1->Nombre(2), u"Serie");
    EXPECT_TRUE(v->CoolBar1->Inicia(2));
    EXPECT_FALSE(v->CoolBar1->Inicia(3)) << "the code edit follows on the series' row";
    EXPECT_EQ(v->ComboSerie->currentText(), u"   ");
    EXPECT_FALSE(Coloreado());
    EXPECT_EQ(v->Tabla.filter(), u"NUMERO = '   *'");
    EXPECT_EQ(Numeros(), (QStringList{QStringLiteral("   2400001"), QStringLiteral("   2400002")}));
    EXPECT_EQ(TextoCuentaRegistros(true, v->Tabla.recordCount()),
              u"Hay 2 documento(s) en la serie.");
}

TEST_F(TFicherosSeries, ChoosingASeriesAnnouncesItAndFiltersTheWindowOnIt)
{
    TVFacturasPrueba *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    QSignalSpy anuncios(&Aplicacion(), &TAplicacion::serieCambiada);

    v->ComboSerie->showPopup(); // the drop-down lists the table's series
    v->ComboSerie->hidePopup();
    EXPECT_EQ(Items(v->ComboSerie),
              (QStringList{QStringLiteral("   "), QStringLiteral("A  "), QStringLiteral("B  "),
                           TFicheros::TextoNuevaSerie}));
    auto *modelo = qobject_cast<QStandardItemModel *>(v->ComboSerie->model());
    ASSERT_TRUE(modelo);
    EXPECT_FALSE(modelo->item(3)->isEnabled()) << "no new-series dialog is installed here";
    EXPECT_TRUE(modelo->item(1)->isEnabled());

    v->ComboSerie->setCurrentIndex(2);
    emit v->ComboSerie->activated(2); // the user's choice
    ASSERT_EQ(anuncios.count(), 1);
    EXPECT_EQ(anuncios.first().at(0).toInt(), int(tsIngresos));
    EXPECT_EQ(anuncios.first().at(1).toString(), u"B  ");
    EXPECT_EQ(SerieActual[tsIngresos], u"B  ");
    EXPECT_EQ(Numeros(), QStringList{QStringLiteral("B  2400005")});
    EXPECT_TRUE(Coloreado());

    // Another kind's series leaves this window alone.
    EnviarSerie(tsAlbaranes, QStringLiteral("A"));
    EXPECT_EQ(v->ComboSerie->currentText(), u"B  ");
    EXPECT_EQ(Numeros(), QStringList{QStringLiteral("B  2400005")});
}

TEST_F(TFicherosSeries, ASeriesAnnouncedElsewhereIsShownInPlaceOfNewSeriesEvenWithoutDocuments)
{
    TVFacturasPrueba *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    v->ListarSeries();
    EnviarSerie(tsIngresos, QStringLiteral("A"));
    EXPECT_EQ(v->ComboSerie->currentText(), u"A  ");
    EXPECT_EQ(Numeros(), QStringList{QStringLiteral("A  2400001")});

    // A series with no document yet (made by the new-series dialog): in place of the last item.
    EnviarSerie(tsIngresos, QStringLiteral("C"));
    EXPECT_EQ(Items(v->ComboSerie), (QStringList{QStringLiteral("   "), QStringLiteral("A  "),
                                                 QStringLiteral("B  "), QStringLiteral("C  ")}));
    EXPECT_EQ(v->ComboSerie->currentText(), u"C  ");
    EXPECT_TRUE(Numeros().isEmpty());
    EXPECT_FALSE(v->ToolButton2->isEnabled()) << "nothing to modify in an empty series";

    // Back to the general series: the window colour again.
    BorrarSeries();
    EXPECT_EQ(v->ComboSerie->currentText(), u"   ");
    EXPECT_FALSE(Coloreado());
    EXPECT_EQ(Numeros().size(), 2);
}

TEST_F(TFicherosSeries, EscapeInTheSeriesComboKeepsTheWindowOpen)
{
    TVFacturasPrueba *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    QApplication::setActiveWindow(vqn_.get());
    v->ComboSerie->setFocus();
    v->Edit2->setText(QStringLiteral("algo"));
    QTest::keyClick(v->ComboSerie, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ventana_);
    EXPECT_EQ(VentanaFicheroAbierta(TVFacturasPrueba::staticMetaObject), 1);
}

} // namespace
