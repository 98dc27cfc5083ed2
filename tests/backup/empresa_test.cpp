// The company's row through the descriptor: every field type comes back as it was, a Windows
// set's texts are read, and the row is written only where it may be.
#include "backup/empresa.h"

#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace resguardo;

namespace {

class EmpresaPrueba : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        db::createTable(tmp_.path(), EstructuraEMPRESA());
        db::Table t;
        t.open(tmp_.path(), "EMPRESA", "CODIGO");
        for (const char *codigo : {"00003", "00005", "00007"}) {
            t.append();
            t.fieldByName("CODIGO").setAsString(codigo);
            t.fieldByName("NOMBRE").setAsString(QStringLiteral("Empresa %1").arg(codigo));
            t.post();
        }
    }
    QTemporaryDir tmp_;
};

} // namespace

TEST(CamposDeFila, EveryFieldTypeComesBackThroughTheDescriptor)
{
    QTemporaryDir tmp;
    db::TableLayout l;
    l.name = "TIPOS";
    l.fields = {
        {"CODIGO", db::FieldType::Character, 5, 0}, {"TEXTO", db::FieldType::Character, 30, 0},
        {"IMPORTE", db::FieldType::Numeric, 12, 2}, {"FACTOR", db::FieldType::Float, 15, 4},
        {"ALTA", db::FieldType::Date, 8, 0},        {"ACTIVA", db::FieldType::Logical, 1, 0},
        {"VACIO", db::FieldType::Numeric, 8, 0}};
    db::createTable(tmp.path(), l);
    db::Table t;
    t.open(tmp.path(), "TIPOS");
    t.append();
    t.fieldByName("CODIGO").setAsString("00001");
    t.fieldByName("TEXTO").setAsString("Peñalver 'El Cruce', S.L.");
    t.fieldByName("IMPORTE").setAsFloat(-1234.5);
    t.fieldByName("FACTOR").setAsFloat(0.0625);
    t.fieldByName("ALTA").setAsDate(QDate(2003, 2, 1));
    t.fieldByName("ACTIVA").setAsBoolean(true);
    t.post();

    Descriptor d;
    d.version = VersionCopia;
    d.numFicheros = 1;
    d.campos = CamposDeFila(t);
    const Descriptor leido = DecodificarDescriptor(CodificarDescriptor(d));
    t.append();
    t.fieldByName("CODIGO").setAsString("00002");
    EscribirCamposEnFila(t, leido);
    t.post();
    t.first();
    const QList<QPair<QString, QString>> primera = CamposDeFila(t);
    t.last();
    EXPECT_EQ(CamposDeFila(t), primera);
    EXPECT_TRUE(t.fieldByName("VACIO").isNull()) << "a blank number stays blank, not 0";
    EXPECT_EQ(t.fieldByName("ALTA").asDate(), QDate(2003, 2, 1));
}

TEST(CamposDeFila, TheTextsOfASetWrittenOnWindowsAreRead)
{
    QTemporaryDir tmp;
    db::createTable(tmp.path(), EstructuraEMPRESA());
    db::Table t;
    t.open(tmp.path(), "EMPRESA");
    const Descriptor d =
        DecodificarDescriptor("[EMPRESA]\r\nVERSION=Zidividir 5\r\nNUM_FICHEROS=2\r\n"
                              "NOMBRE='Pe\xF1"
                              "alver'\r\nRETENCION='15,5'\r\n"
                              "TIPORET='TRUE'\r\nRE='false'\r\n");
    t.append();
    t.fieldByName("CODIGO").setAsString("00001");
    EscribirCamposEnFila(t, d);
    t.post();
    EXPECT_EQ(t.fieldByName("NOMBRE").asString(), QStringLiteral("Peñalver"));
    EXPECT_DOUBLE_EQ(t.fieldByName("RETENCION").asFloat(), 15.5);
    EXPECT_TRUE(t.fieldByName("TIPORET").asBoolean());
    EXPECT_FALSE(t.fieldByName("RE").asBoolean());
    EXPECT_FALSE(t.fieldByName("RE").isNull());
}

TEST_F(EmpresaPrueba, ActualizarEmpresaRewritesAnotherCompanyOrAppendsTheNextCode)
{
    Descriptor d;
    d.campos = CamposEmpresa(tmp_.path(), "00003");
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00008");
    QString error;
    ASSERT_TRUE(ActualizarEmpresa(tmp_.path(), d, "00005", false, &error)) << qPrintable(error);
    ASSERT_TRUE(ActualizarEmpresa(tmp_.path(), d, "00008", true, &error)) << qPrintable(error);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005"), d.campos);
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00008"), d.campos);
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00009");
}

TEST_F(EmpresaPrueba, ActualizarEmpresaRefusesAMissingRowOrATakenCodeAndChangesNothing)
{
    Descriptor d;
    d.campos = {{"NOMBRE", "Otra"}};
    QString error;
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00004", false, &error));
    EXPECT_TRUE(error.contains("00004"));
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00007", true, &error));
    EXPECT_TRUE(error.contains("00007"));
    d.campos = {{"NOMBRE", "Otra"}, {"RETENCION", "no es un número"}};
    EXPECT_FALSE(ActualizarEmpresa(tmp_.path(), d, "00005", false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(CamposEmpresa(tmp_.path(), "00005").front().second, "Empresa 00005");
    EXPECT_EQ(SiguienteCodigo(tmp_.path()), "00008");
}
