/*
 * These tests check how the ten heading names are loaded, how the wage, rent and social security
 * headings are found among them, and how the path of a print format is remembered. Loading fills
 * the global ListaEpigrafes, which EpigrafesGasto then searches, reporting a heading it cannot
 * find through a message box that CapturaMensajes records. The format tests save a path with
 * GuardarFormato, which writes formatos.ini under DirLocal, and read it back with LeerFormato.
 * Company, activity and folders reach those two functions through globals, so the fixture sets
 * them before each test.
 */
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include "ayudapruebas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pruebas;

namespace {

// The warnings are compared whole, so accents and the \r\r paragraph break must match the text the
// search emits.
const QString kSinSueldos =
    "Ha sido imposible localizar un epígrafe de gasto relacionado con nóminas, sueldos o "
    "salarios.\r\rLa liquidación puede no ser exacta.";
const QString kSinAlquileres =
    "Ha sido imposible localizar un epígrafe de gasto relacionado con alquileres o "
    "arrendamientos.\r\rLa liquidación puede no ser exacta.";
const QString kSinSeguridad =
    "Ha sido imposible localizar un epígrafe de gasto relacionado con seguridad "
    "social.\r\rLa liquidación puede no ser exacta.";

} // namespace

TEST(Epigrafes, EmptyFieldsTakeTheDefaultNames)
{
    const QMap<QString, QString> empresa = {{"EPIGRAFE1", "Nóminas"}, {"EPIGRAFE5", "Local"}};
    // QMap::value returns an empty string for a missing key, so eight of the ten fields arrive
    // empty and take their default. Field numbers start at 1 and list positions at 0: EPIGRAFE5
    // lands in ListaEpigrafes[4].
    CargarEpigrafes([&](const QString &campo) { return empresa.value(campo); });
    ASSERT_EQ(ListaEpigrafes.size(), 10);
    EXPECT_EQ(ListaEpigrafes[0], "Nóminas");
    EXPECT_EQ(ListaEpigrafes[1], "Seguridad Social");
    EXPECT_EQ(ListaEpigrafes[4], "Local");
    EXPECT_EQ(ListaEpigrafes[9], "Otros");
}

TEST(Epigrafes, ReadFromTheCompaniesTable)
{
    QTemporaryDir dir;
    db::createTable(dir.path(), EstructuraEMPRESA());
    db::Table empresas;
    empresas.setDatabaseName(dir.path());
    empresas.setTableName("empresa");
    empresas.open();
    empresas.append();
    empresas.fieldByName("CODIGO").setAsString("00001");
    empresas.fieldByName("EPIGRAFE2").setAsString("Seguretat Social");
    empresas.fieldByName("EPIGRAFE10").setAsString("   ");
    // The record is posted before loading, so the names come from a stored row of the real company
    // layout and not from a pending edit.
    empresas.post();
    CargarEpigrafes(empresas);
    ASSERT_EQ(ListaEpigrafes.size(), 10);
    EXPECT_EQ(ListaEpigrafes[0], "Sueldos Salarios");
    EXPECT_EQ(ListaEpigrafes[1], "Seguretat Social");
    EXPECT_EQ(ListaEpigrafes[9], "Otros") << "a field of blanks is empty";
}

TEST(Epigrafes, HeadingsAreFoundByTheirFirstWordsInFourLanguages)
{
    struct Caso {
        const char *porque;
        QStringList nombres;
        // Expected positions in nombres. A heading that is not found gives the size of the list,
        // so with three names a 3 means "none", and its warning must appear in mensajes in the
        // order wages, rents, social security.
        int sueldos, alquileres, seguridad;
        QStringList mensajes;
    };
    const Caso casos[] = {
        {"defaults", EpigrafesPorOmision, 0, 4, 1, {}},
        {"small ó is folded as written",
         {"Nóminas y salarios", "Arrendamientos", "Seguridad social"},
         0,
         1,
         2,
         {}},
        {"capital Ó matches no keyword",
         {"NÓMINAS", "Alquiler", "SEGURIDAD"},
         3,
         1,
         2,
         {kSinSueldos}},
        {"Catalan", {"Lloguers", "Sous i salaris", "Seguretat Social"}, 1, 0, 2, {}},
        {"Basque",
         {"Alokairuak", "Errentamenduak", "Gizarte Segurantza"},
         0,
         1,
         3,
         {kSinSeguridad}},
        {"Galician", {"Salarios", "Aluguer", "Seguridade"}, 0, 3, 2, {kSinAlquileres}},
        {"the keyword must begin the name",
         {"Pago sueldos", "Otros alquileres", "Otros"},
         3,
         3,
         3,
         {kSinSueldos, kSinAlquileres, kSinSeguridad}},
    };
    for (const Caso &c : casos) {
        ListaEpigrafes = c.nombres;
        // A new capture for each case keeps the warnings of one case out of the comparison of the
        // next.
        CapturaMensajes mensajes;
        // No case expects -1, so an output the search failed to write shows up as a mismatch.
        int sueldos = -1, alquileres = -1, seguridad = -1;
        EpigrafesGasto(&sueldos, &alquileres, &seguridad);
        EXPECT_EQ(sueldos, c.sueldos) << c.porque;
        EXPECT_EQ(alquileres, c.alquileres) << c.porque;
        EXPECT_EQ(seguridad, c.seguridad) << c.porque;
        EXPECT_EQ(mensajes.textos, c.mensajes) << c.porque;
    }
}

TEST(Epigrafes, OnlyTheIndexesAskedForAreSearched)
{
    // No name matches, so the rent index becomes 10, the list size. The two null pointers must
    // suppress their warnings as well as their results, which is why a single message is expected.
    ListaEpigrafes = QStringList(10, "Otros");
    CapturaMensajes mensajes;
    int alquileres = -1;
    EpigrafesGasto(nullptr, &alquileres, nullptr);
    EXPECT_EQ(alquileres, 10);
    EXPECT_EQ(mensajes.textos, QStringList({kSinAlquileres}));
}

TEST(Epigrafes, MissingModuleMessage)
{
    CapturaMensajes mensajes;
    AvisoModuloNoInstalado();
    EXPECT_EQ(
        mensajes.textos,
        QStringList({"La opción seleccionada no está instalada.\r\rSi desea ejecutarla deberá "
                     "repetir la instalación seleccionando el módulo oportuno dentro del "
                     "epígrafe 'Impresión de modelos de Hacienda'."}));
}

namespace {

// Gives each test its own temporary folder, and so an empty formatos.ini, with company 00007 and
// activity 1 selected and per-activity formats switched off.
class Formatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash is needed because file names are appended directly, as in DirLocal +
        // "formatos.ini".
        DirLocal = tmp.path() + "/";
        DirDatos = tmp.path() + "/00007/";
        EmpresaCodigo = "00007";
        DigitoActividad = '1';
        FormatosPorActividad = false;
    }
    void TearDown() override
    {
        // These globals outlive the fixture, so a company or activity chosen by one test would
        // otherwise reach whatever runs after it.
        EmpresaCodigo.clear();
        DigitoActividad = '1';
        FormatosPorActividad = false;
    }
    QString Leer(const QString &documento, bool porActividad, int maximo = 255)
    {
        // LeerFormato replaces the path it is given. Starting from a non-empty text shows that the
        // old value neither survives nor counts as the answer.
        QString ruta = "previa";
        LeerFormato(documento, ruta, maximo, porActividad);
        return ruta;
    }
    QTemporaryDir tmp;
};

} // namespace

TEST_F(Formatos, ChoiceIsRememberedPerCompany)
{
    EXPECT_EQ(Leer("factura", false), DirDatos + "factura.fmt")
        << "the company's own copy by default";
    QString ruta = "/formatos/mía.fmt";
    GuardarFormato("factura", ruta, false);
    EXPECT_EQ(ruta, "") << "emptied so that the next use reads it again";
    EXPECT_EQ(Leer("factura", false), "/formatos/mía.fmt");
    // The length limit cuts the stored path from the right: the first five characters of
    // "/formatos/mía.fmt" are "/form".
    EXPECT_EQ(Leer("factura", false, 5), "/form");
    EXPECT_TRUE(LineasFichero(DirLocal + "formatos.ini").contains("[00007]"));

    // Only the code changes, so the choice saved in section [00007] is no longer found. The
    // default is built from DirDatos, which still points to the folder of 00007.
    EmpresaCodigo = "00008";
    EXPECT_EQ(Leer("factura", false), DirDatos + "factura.fmt");

    // Saving an empty path must leave no entry for the document in the file.
    QString vacia;
    GuardarFormato("albaran", vacia, false);
    EXPECT_EQ(vacia, "");
    EXPECT_FALSE(LineasFichero(DirLocal + "formatos.ini").join('\n').contains("albaran"));
}

TEST_F(Formatos, PerActivityChoiceFallsBackToActivityOne)
{
    // The section carries the activity digit only when this global and the porActividad argument
    // are both true. Either one being false selects the plain company section.
    FormatosPorActividad = true;
    QString ruta = "/f/plano.fmt";
    GuardarFormato("factura", ruta, true); // activity 1
    EXPECT_TRUE(LineasFichero(DirLocal + "formatos.ini").contains("[00007 - 1]"));

    DigitoActividad = '3';
    EXPECT_EQ(Leer("factura", true), "/f/plano.fmt")
        << "activity 3 without its own choice takes activity 1's";
    EXPECT_EQ(Leer("albaran", true), DirDatos + "albaran.fmt")
        << "and without either the company's copy";
    // Once activity 3 has its own choice it wins over that of activity 1. The plain section still
    // holds nothing for "factura", so reading without the activity gives the default path.
    ruta = "/f/tres.fmt";
    GuardarFormato("factura", ruta, true);
    EXPECT_EQ(Leer("factura", true), "/f/tres.fmt");
    EXPECT_EQ(Leer("factura", false), DirDatos + "factura.fmt")
        << "the plain section is another choice";

    ruta = "/f/sin-actividad.fmt";
    GuardarFormato("ticket", ruta, false); // the caller does not allow per-activity
    EXPECT_TRUE(LineasFichero(DirLocal + "formatos.ini").contains("[00007]"));
    FormatosPorActividad = false;
    // With the global off, the argument alone does not select an activity section. "factura" was
    // saved only under activities 1 and 3, so the default comes back.
    EXPECT_EQ(Leer("factura", true), DirDatos + "factura.fmt");
}
