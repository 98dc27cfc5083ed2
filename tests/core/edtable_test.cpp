// TEdTable: an inserted key that another workstation stored meanwhile is renumbered under the
// network lock and reported; edits and tables without a character key or an index are left alone.
#include "core/bloqueored.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/numeracion.h"
#include "tests/comun/captura_mensajes.h"
#include "raiz_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class TEdTable : public ::testing::Test {
protected:
    TEdTable() { LiberarTablaRed(); }
    ~TEdTable() override { LiberarTablaRed(); }

    void Abrir(db::Table &t, const QString &nombre, const QString &etiqueta)
    {
        CrearTablaSiFalta(nombre, true, QString());
        t.setDatabaseName(DirDatos);
        t.setTableName(nombre);
        t.setIndexName(etiqueta);
        t.open();
    }
    // Another workstation's posts, seen only through the file.
    void Agregar(const QString &nombre, const QStringList &claves)
    {
        db::Table otra;
        Abrir(otra, nombre, QString());
        for (const QString &clave : claves) {
            otra.append();
            otra.field(0).setAsString(clave);
            otra.post();
        }
    }

    RaizDePrueba raiz_;
};

TEST_F(TEdTable, InsertedCodeTakenMeanwhileGetsTheNextFreeOne)
{
    ::TEdTable clientes;
    Abrir(clientes, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"));
    clientes.append();
    clientes.field(0).setAsString(QStringLiteral("000123"));
    Agregar(QStringLiteral("CLIENTE"), {QStringLiteral("000150"), QStringLiteral("000123")});

    pruebas::CapturaMensajes mensajes;
    GrabarConBloqueo(clientes);
    EXPECT_TRUE(clientes.Renumerado());
    EXPECT_EQ(clientes.field(0).asString(), QStringLiteral("000151"));
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("Por coincidencia con otro usuario de la red, el registro "
                                         "ha sido insertado finalmente con el número 000151.")});
    EXPECT_EQ(mensajes.peticiones[0].tipo, mtWarning);

    // A free code is stored as typed, without a message; an edit never changes the key.
    mensajes.textos.clear();
    clientes.append();
    clientes.field(0).setAsString(QStringLiteral("000200"));
    GrabarConBloqueo(clientes);
    EXPECT_FALSE(clientes.Renumerado());
    clientes.first(); // 000123, stored by the other workstation
    EditarConEspera(clientes);
    clientes.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Cambiado"));
    GrabarConBloqueo(clientes);
    EXPECT_FALSE(clientes.Renumerado());
    EXPECT_EQ(clientes.field(0).asString(), QStringLiteral("000123"));
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_EQ(clientes.recordCount(), 4u);
}

TEST_F(TEdTable, InvoiceKeepsItsSeriesAndTheMessageShowsTheNumberAlone)
{
    ::TEdTable ingresos;
    Abrir(ingresos, QStringLiteral("INGRESO1"), QStringLiteral("NUMERO"));
    Agregar(QStringLiteral("INGRESO1"),
            {QStringLiteral("A  2600007"), QStringLiteral("B  2600020")});
    FiltrarSerie(ingresos, QStringLiteral("A"));
    const QString propuesto = SiguienteCodigo(ingresos, true);
    ASSERT_EQ(propuesto, QStringLiteral("A  2600008"));
    ingresos.append();
    ingresos.field(0).setAsString(propuesto);
    Agregar(QStringLiteral("INGRESO1"),
            {QStringLiteral("A  2600008"), QStringLiteral("A  2600009")});

    pruebas::CapturaMensajes mensajes;
    GrabarConBloqueo(ingresos);
    EXPECT_EQ(ingresos.field(0).asString(), QStringLiteral("A  2600010"));
    EXPECT_EQ(mensajes.textos, QStringList{::TEdTable::TextoRenumerado(QStringLiteral("2600010"))});
}

TEST_F(TEdTable, NoCheckWithoutIndexOrCharacterKey)
{
    pruebas::CapturaMensajes mensajes;
    ::TEdTable clientes;
    Abrir(clientes, QStringLiteral("CLIENTE"), QString()); // record-number order
    Agregar(QStringLiteral("CLIENTE"), {QStringLiteral("000001")});
    clientes.append();
    clientes.field(0).setAsString(QStringLiteral("000001"));
    GrabarConBloqueo(clientes);
    EXPECT_FALSE(clientes.Renumerado());

    db::TableLayout numerica;
    numerica.name = QStringLiteral("NUMS");
    numerica.fields = {db::FieldDef{QStringLiteral("CLAVE"), db::FieldType::Numeric, 5, 0}};
    numerica.indexes = {db::IndexDef{QStringLiteral("CLAVE"), QStringLiteral("CLAVE")}};
    db::createTable(DirDatos, numerica);
    ::TEdTable nums;
    nums.setDatabaseName(DirDatos);
    nums.setTableName(QStringLiteral("NUMS"));
    nums.setIndexName(QStringLiteral("CLAVE"));
    nums.open();
    for (int i = 0; i < 2; ++i) {
        nums.append();
        nums.field(0).setAsInteger(7);
        GrabarConBloqueo(nums);
        EXPECT_FALSE(nums.Renumerado());
    }
    EXPECT_EQ(nums.recordCount(), 2u);
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(TEdTable, ExhaustedCodesRefuseThePostAndKeepTheRecord)
{
    ::TEdTable agentes;
    Abrir(agentes, QStringLiteral("AGENTE"), QStringLiteral("CODIGO"));
    Agregar(QStringLiteral("AGENTE"), {QStringLiteral("005"), QStringLiteral("999")});
    agentes.append();
    agentes.field(0).setAsString(QStringLiteral("005"));
    pruebas::CapturaMensajes mensajes;
    EXPECT_THROW(GrabarConBloqueo(agentes), ESerieAgotada);
    EXPECT_EQ(mensajes.peticiones.size(), 1); // the exhausted codes, and no renumbering report
    EXPECT_FALSE(mensajes.textos.value(0).contains(QStringLiteral("coincidencia")));
    EXPECT_EQ(agentes.state(), db::Table::State::Insert);
    EXPECT_FALSE(HayBloqueoRed());
    EXPECT_EQ(agentes.recordCount(), 2u);
}

} // namespace
