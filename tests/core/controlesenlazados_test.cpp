// A bound edit whose field checks what is typed: the bank checks of the suite as set-text
// handlers, driven through the keyboard.
#include "core/bancos.h"

#include "tests/comun/captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(ValidarIBAN, AsTheSetTextHandlerOfABoundEditItStoresTheSpacedIbanOrNothing)
{
    // Qt needs its application object before the first widget is built.
    AplicacionDeWidgets();
    QTemporaryDir dir;
    db::TableLayout l;
    l.name = QStringLiteral("CLIENTE");
    // The width of 29 is exactly the spaced form: 24 characters and 5 spaces.
    l.fields = {{QStringLiteral("CCC"), db::FieldType::Character, 29, 0}};
    db::createTable(dir.path(), l);
    db::Table t;
    t.setDatabaseName(dir.path());
    t.setTableName(l.name);
    // The text handed back in resultado is ignored, so what ends up in the field is what
    // ValidarIBAN stores through the pointer.
    t.setFieldOnSetText(QStringLiteral("CCC"), [](db::Field &campo, const QString &texto) {
        QString resultado;
        ValidarIBAN(&campo, texto, resultado);
    });
    // Counts changes of the field, to show that storing from inside the handler is notified once,
    // not twice.
    int cambios = 0;
    t.setFieldOnChange(QStringLiteral("CCC"), [&](db::Field &) { ++cambios; });
    t.open();
    // The edit needs a record being written before it can take typing.
    t.append();

    QWidget ventana;
    db::DataSource fuente(&t);
    auto *caja = new QVBoxLayout(&ventana);
    auto *ccc = new db::DBEdit(&ventana);
    ccc->setDataSource(&fuente);
    ccc->setDataField(QStringLiteral("CCC"));
    // A second control to take the focus, since leaving the edit is what sends its text to the
    // field.
    auto *otro = new QPushButton(QStringLiteral("Otro"), &ventana);
    caja->addWidget(ccc);
    caja->addWidget(otro);
    ASSERT_TRUE(MostrarActiva(&ventana));

    pruebas::CapturaMensajes mensajes;
    Enfocar(ccc);
    Teclear(ccc, u"ES9121000418450200051332"_qs);
    Enfocar(otro);
    EXPECT_EQ(t.fieldByName(QStringLiteral("CCC")).asString(), u"ES91 2100 0418 4502 0005 1332"_qs);
    EXPECT_EQ(ccc->text(), u"ES91 2100 0418 4502 0005 1332"_qs);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_EQ(cambios, 1);

    Enfocar(ccc);
    // With everything selected, typing replaces the IBAN already shown.
    ccc->selectAll();
    Teclear(ccc, u"ES9121000418450200051333"_qs); // a wrong account digit
    Enfocar(otro);
    EXPECT_EQ(mensajes.textos, QStringList{u"IBAN incorrecto"_qs});
    // The rejected text also clears the valid IBAN stored before; it is not kept.
    EXPECT_EQ(t.fieldByName(QStringLiteral("CCC")).asString(), QString());
    EXPECT_EQ(ccc->text(), QString());
}

} // namespace
