// The dialog bases: tables re-pointed to the company and activity at every showing, the F5 key,
// and the standard buttons.
#include "core/barraestado.h"
#include "core/dialogo1.h"
#include "core/dialogo3.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/ficheros.h"

#include "tests/comun/captura_mensajes.h"
#include "raiz_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

db::TableLayout Pequena(const char *nombre)
{
    db::TableLayout l;
    l.name = QString::fromLatin1(nombre);
    l.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 6, 0}};
    return l;
}

class Ventanas : public ::testing::Test {
protected:
    Ventanas()
    {
        for (const QString &carpeta : {DirDatos, otra.path() + u'/'}) {
            db::createTable(carpeta, Pequena("CONTENI1"));
            db::createTable(carpeta, Pequena("CONTENI2"));
            db::createTable(carpeta, Pequena("_CAJA1"));
            db::createTable(carpeta, Pequena("ARTICULO"));
        }
    }

    RaizDePrueba raiz;
    QTemporaryDir otra;
};

TEST_F(Ventanas, TablesFollowTheCompanyFolderAndTheCurrentActivityAndKeepTheirOpenState)
{
    db::Table lineas, caja, articulos, cerrada;
    const QString lejos = otra.path() + u'/';
    lineas.setDatabaseName(lejos);
    lineas.setTableName(u"CONTENI1.DBF"_qs);
    lineas.open();
    caja.setDatabaseName(DirDatos);
    caja.setTableName(u"_CAJA1"_qs);
    caja.open();
    articulos.setDatabaseName(otra.path()); // the same folder without its "/" is another text
    articulos.setTableName(u"ARTICULO"_qs);
    articulos.open();
    cerrada.setDatabaseName(lejos);
    cerrada.setTableName(u"CONTENI1"_qs);

    RaizDePrueba::FijarActividad(1);
    RepuntarTablas({&lineas, &caja, &articulos, &cerrada});
    EXPECT_EQ(lineas.tableName(), u"CONTENI2.DBF"_qs);
    EXPECT_TRUE(lineas.isOpen());
    EXPECT_EQ(QDir(lineas.filePath()).absolutePath(),
              QDir(DirDatos + u"CONTENI2.DBF"_qs).absolutePath());
    EXPECT_EQ(caja.tableName(), u"_CAJA1"_qs); // a bank-account table is never per-activity
    EXPECT_TRUE(caja.isOpen());
    EXPECT_TRUE(articulos.isOpen());
    EXPECT_EQ(cerrada.tableName(), u"CONTENI2"_qs);
    EXPECT_FALSE(cerrada.isOpen());
    for (db::Table *t : {&lineas, &caja, &articulos, &cerrada})
        EXPECT_EQ(t->databaseName(), DirDatos);

    // A table that cannot be opened where it now points fails, and the ones before it are done.
    RaizDePrueba::FijarActividad(2);
    EXPECT_THROW(RepuntarTablas({&caja, &lineas}), db::EngineError); // there is no CONTENI3
    EXPECT_EQ(lineas.tableName(), u"CONTENI3.DBF"_qs);
    EXPECT_TRUE(caja.isOpen());
}

// A dialog that notes, when it is shown, where its table points.
class DialogoDePrueba : public TVDialogo1 {
public:
    DialogoDePrueba()
    {
        RegistrarTabla(&lineas);
        lineas.setDatabaseName(DirDatos);
        lineas.setTableName(u"CONTENI1"_qs);
        auto *caja = new QVBoxLayout(Cuerpo);
        caja->addWidget(edit = new QLineEdit(Cuerpo));
    }
    db::Table lineas;
    QLineEdit *edit;
    QStringList vistos;

protected:
    void AlMostrar() override { vistos << lineas.tableName(); }
};

TEST_F(Ventanas, ADialogShownAfterAnActivityChangeWorksOnTheNewActivity)
{
    AplicacionDeWidgets();
    DialogoDePrueba dialogo;
    dialogo.lineas.open();
    ASSERT_TRUE(MostrarActiva(&dialogo));
    dialogo.hide();
    RaizDePrueba::FijarActividad(1);
    dialogo.show();
    EXPECT_EQ(dialogo.vistos, (QStringList{u"CONTENI1"_qs, u"CONTENI2"_qs})); // before AlMostrar
    EXPECT_TRUE(dialogo.lineas.isOpen());
    dialogo.hide();

    // A failure is shown, and the dialog still opens.
    pruebas::CapturaMensajes mensajes;
    RaizDePrueba::FijarActividad(2);
    dialogo.show();
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(dialogo.isVisible());
}

TEST(TVDialogo0, F5SwitchesTheCurrencyOnlyWhenTheBarConvertsAndTheUserMaySwitch)
{
    AplicacionDeWidgets();
    DialogoDePrueba uno;
    ASSERT_TRUE(MostrarActiva(&uno));
    Enfocar(uno.edit);
    QTest::keyClick(uno.edit, Qt::Key_F5);
    EXPECT_FALSE(uno.BarraDeEstado1->Euros()); // TVDialogo1 leaves the bar without converter
    EXPECT_FALSE(uno.FormKeyDown(Qt::Key_F5));
    uno.hide();

    TVDialogo3 liquidacion;
    auto *importe = new TEditNum(liquidacion.Cuerpo);
    importe->setMoneda(moPesetas);
    importe->setValor(1000);
    (new QVBoxLayout(liquidacion.Cuerpo))->addWidget(importe);
    ASSERT_TRUE(MostrarActiva(&liquidacion));
    Enfocar(importe);
    QSignalSpy cambios(liquidacion.BarraDeEstado1, &TBarraDeEstado::cambiaMoneda);
    QTest::keyClick(importe, Qt::Key_F5);
    EXPECT_TRUE(liquidacion.BarraDeEstado1->Euros());
    EXPECT_EQ(importe->Moneda(), moEuros);
    EXPECT_EQ(cambios.size(), 1);
    QTest::keyClick(&liquidacion, Qt::Key_F5);
    EXPECT_FALSE(liquidacion.BarraDeEstado1->Euros());
    EXPECT_EQ(importe->Valor(), 1000);
    EXPECT_FALSE(liquidacion.FormKeyDown(Qt::Key_F4));

    liquidacion.BarraDeEstado1->setConvierte(false); // the currency is only shown
    QTest::keyClick(importe, Qt::Key_F5);
    EXPECT_FALSE(liquidacion.BarraDeEstado1->Euros());
}

TEST(TVDialogo1, TheButtonsAcceptCancelAndLeaveHelpVisibleButDisabled)
{
    AplicacionDeWidgets();
    DialogoDePrueba dialogo;
    EXPECT_EQ(dialogo.BtnAceptar->text(), u"Aceptar"_qs);
    EXPECT_EQ(dialogo.BtnAyuda->text(), u"A&yuda"_qs);
    EXPECT_EQ(dialogo.BtnCancelar->text(), u"Cancelar"_qs);
    ASSERT_TRUE(MostrarActiva(&dialogo));
    EXPECT_TRUE(dialogo.BtnAyuda->isVisible());
    EXPECT_FALSE(dialogo.BtnAyuda->isEnabled());
    EXPECT_GE(dialogo.width(), 530); // the design size at least, fixed
    EXPECT_EQ(dialogo.minimumSize(), dialogo.maximumSize());
    EXPECT_EQ(dialogo.BarraDeEstado1->y() + dialogo.BarraDeEstado1->height(),
              dialogo.height()); // at the bottom
    // The buttons in a row at the bottom left, Aceptar first.
    EXPECT_LT(dialogo.BtnAceptar->x(), dialogo.BtnAyuda->x());
    EXPECT_LT(dialogo.BtnAyuda->x(), dialogo.BtnCancelar->x());
    EXPECT_EQ(dialogo.BtnAceptar->y(), dialogo.BtnCancelar->y());

    Enfocar(dialogo.edit);
    QTest::keyClick(dialogo.edit, Qt::Key_Return); // the default button
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo.isVisible());
    ASSERT_TRUE(MostrarActiva(&dialogo));
    QTest::keyClick(&dialogo, Qt::Key_Escape);
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    ASSERT_TRUE(MostrarActiva(&dialogo));
    QTest::mouseClick(dialogo.BtnCancelar, Qt::LeftButton);
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);

    TVDialogo3 tres;
    EXPECT_EQ(tres.BtnAeat->text(), u"&Presentar"_qs);
    EXPECT_TRUE(tres.BtnAeat->isDefault());
    EXPECT_EQ(tres.Panel2->width(), 240);
    ASSERT_TRUE(MostrarActiva(&tres));
    EXPECT_LT(tres.BtnAeat->y(), tres.BtnAyuda->y()); // one above the other
    EXPECT_LT(tres.BtnAyuda->y(), tres.BtnCancelar->y());
    EXPECT_GT(tres.Panel2->x(), tres.Panel1->x());
}

} // namespace
