// The dialog "Ordenar gastos" from the menu: the renumbering with the question answered, the
// series announced to the expenses browse, and a table held by another workstation.
#include "core/comun.h"
#include "core/editnum.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "frame/lanzadores.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"
#include "treasury/vordgastos.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

void Gasto(const QString &numero, const QDate &fecha)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("GASTOS1"));
    t.append();
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
    t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    t.post();
}

QString NumeroDe(const QDate &fecha)
{
    db::Table g;
    g.open(DirDatos, QStringLiteral("GASTOS1"));
    for (g.first(); !g.eof(); g.next())
        if (g.fieldByName(QStringLiteral("FECHA")).asDate() == fecha)
            return g.fieldByName(QStringLiteral("NUMERO")).asString();
    return QString();
}

TEST(VentanaOrdGas, FromTheMenuItRenumbersAndAnnouncesTheSeriesOrSaysWhichTableIsHeld)
{
    AplicacionDeWidgets();
    GuardaLanzadores guarda;
    RaizDePrueba raiz;
    for (const db::TableLayout &l :
         {EstructuraGASTOS(), EstructuraCONTENI(), EstructuraPLAZOS(), EstructuraBIENES()})
        db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    Gasto(QStringLiteral("B  2600001"), QDate(2026, 3, 15));
    Gasto(QStringLiteral("B  2600002"), QDate(2026, 1, 2));
    Gasto(QStringLiteral("B  2600003"), QDate(2026, 2, 20));

    RegistrarOrdenarGastos();
    const TLanzador l = Lanzador(QStringLiteral("OrdGas1"));
    ASSERT_TRUE(l.Dialogo);
    std::unique_ptr<QDialog> d(l.Dialogo(nullptr));
    auto *v = qobject_cast<TVOrdGas *>(d.get());
    ASSERT_NE(v, nullptr);
    v->show();
    v->EditNum1->setText(QStringLiteral("26"));
    v->ComboSerie->setCurrentText(QStringLiteral("B"));
    v->Edit1->setText(QString());
    EXPECT_FALSE(v->BtnAceptar->isEnabled());
    v->Edit1->setText(QStringLiteral("2600001"));
    EXPECT_TRUE(v->BtnAceptar->isEnabled());
    Guardar(v, QStringLiteral("VOrdGas"));

    {
        // Another workstation holds the lines: the message, nothing changed.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, QStringLiteral("CONTENI1"));
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
        pruebas::CapturaMensajes m(mrYes);
        v->BtnAceptar->click();
        ASSERT_EQ(m.textos.size(), 2);
        EXPECT_TRUE(m.textos[1].startsWith(
            QStringLiteral("Ha sido imposible abrir el archivo CONTENI1.DBF en modo exclusivo.")));
        EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600001"));
    }
    {
        // Answering no does nothing.
        pruebas::CapturaMensajes m(mrNo);
        v->BtnAceptar->click();
        EXPECT_EQ(m.textos.size(), 1);
        EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600001"));
    }
    pruebas::CapturaMensajes m(mrYes);
    v->BtnAceptar->click();
    EXPECT_EQ(m.textos.size(), 1) << m.textos.join(u'|').toStdString();
    EXPECT_EQ(NumeroDe(QDate(2026, 1, 2)), QStringLiteral("B  2600001"));
    EXPECT_EQ(NumeroDe(QDate(2026, 2, 20)), QStringLiteral("B  2600002"));
    EXPECT_EQ(NumeroDe(QDate(2026, 3, 15)), QStringLiteral("B  2600003"));
    EXPECT_EQ(SerieActual[4], QStringLiteral("B  "));
}

} // namespace
