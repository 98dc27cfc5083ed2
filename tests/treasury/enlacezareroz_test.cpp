// The tax-form library link: where the libraries are looked for, what each request hands over,
// and that a library is loaded for one request and unloaded after it.
#include "core/claves.h"
#include "core/epigrafes.h"
#include "core/estado.h"
#include "core/serviciosventanas.h"
#include "frame/lanzadores.h"
#include "platform/registry/registry.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/enlacezareroz.h"
#include "tests/treasury/instalacion_modelos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pruebas::Instalacion;

namespace {

const QString TextoNoInstalado = QStringLiteral(
    "La opción seleccionada no está instalada.\r\rSi desea ejecutarla deberá repetir la "
    "instalación seleccionando el módulo oportuno dentro del epígrafe 'Impresión de "
    "modelos de Hacienda'.");

} // namespace

TEST(EnlaceZareroz, LibrariesAreLookedForOnlyInTheRegisteredFolder)
{
    {
        // Without and with the final "/": one "/" before "lib" + base name + ".so".
        for (bool barra : {false, true}) {
            Instalacion i(QStringLiteral("completa"), true, barra);
            EXPECT_EQ(RutaLibreriaZareroz(lzZareroz),
                      i.Carpeta() + QStringLiteral("/libzareroz.so"));
            EXPECT_EQ(RutaLibreriaZareroz(lzVorm180y190),
                      i.Carpeta() + QStringLiteral("/libvorm180y190.so"));
            EXPECT_TRUE(LibreriaZarerozInstalada(lzVorm347));
            EXPECT_TRUE(LibreriaZarerozInstalada(lzVorm390));
        }
    }
    {
        // No key: nothing installed, no message.
        pruebas::CapturaMensajes mensajes;
        Instalacion i(QStringLiteral("completa"), false);
        for (auto l : {lzVorm180y190, lzZareroz, lzVorm347, lzVorm390})
            EXPECT_FALSE(LibreriaZarerozInstalada(l));
        EXPECT_TRUE(mensajes.textos.isEmpty());
    }
    {
        // The folder registered holds no library.
        Instalacion i{QString()};
        EXPECT_FALSE(LibreriaZarerozInstalada(lzZareroz));
    }
}

TEST(EnlaceZareroz, EachRequestLoadsCallsAndUnloadsItsLibraryWithItsArguments)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    EmpresaCodigo = QStringLiteral("00001");
    NombreImpresora = QStringLiteral("Impresora ñ");
    RaizDePrueba::FijarActividad(1);
    ListaEpigrafes = EpigrafesPorOmision;
    // The libraries' windows are owned by the active window, or the main one.
    QWidget principal;
    QWidget *antes = FijarVentanaPrincipal(&principal);
    Instalacion i;
    pruebas::CapturaMensajes mensajes;
    const QString cabeza =
        QStringLiteral("ventana=1|raiz=") + DirRed + QStringLiteral("|empresa=00001");
    const QString impresora = QStringLiteral("|impresora=Impresora ñ");

    EXPECT_TRUE(EjecutarModelo_115(2012, 15, 1, 1200, 228));
    EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));
    EXPECT_TRUE(EjecutarModelo_115(2012, 0, 2, 0.5, 0.1));
    EXPECT_EQ(i.Lineas(),
              (QStringList{
                  "carga", "Modelo_115|" + cabeza + "|2012|15|1|1200.000000|228.000000" + impresora,
                  "descarga", "carga",
                  "Modelo_115|" + cabeza + "|2012|0|2|0.500000|0.100000" + impresora, "descarga"}));

    EXPECT_TRUE(EjecutarModelo_110(2024, 4, 2, 4200.55, 405.08, 1, 800, 120));
    EXPECT_EQ(i.Lineas().value(1), "Modelo_110|" + cabeza +
                                       "|2024|4|2|4200.550000|405.080000|1|800.000000|"
                                       "120.000000" +
                                       impresora);

    EXPECT_TRUE(EjecutarModelo_130(2024, 0, 2, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(i.Lineas().value(1), "Modelo_130|" + cabeza +
                                       "|2024|0|2|1.000000|2.000000|3.000000|4.000000|"
                                       "5.000000|6.000000" +
                                       impresora);

    // The form selector goes before the window; headings are 0-based (wages 0, rents 4).
    EXPECT_TRUE(EjecutarModelo_180_190(1));
    EXPECT_EQ(i.Lineas(),
              (QStringList{"carga", "selector=1|Modelo_180_190|" + cabeza + "|2|0|4" + impresora,
                           "descarga"}));
    EXPECT_TRUE(EjecutarModelo_347());
    EXPECT_EQ(i.Lineas().value(1), "Modelo_347|" + cabeza + "|2|0|4|1" + impresora);
    EXPECT_TRUE(EjecutarModelo_390());
    EXPECT_EQ(i.Lineas().value(1), "Modelo_390|" + cabeza + "|2" + impresora);
    NombreIVA = QStringLiteral("IGIC");
    EXPECT_TRUE(EjecutarModelo_340());
    EXPECT_EQ(i.Lineas().value(1), "Modelo_340|" + cabeza + "|2|" + EpigrafesPorOmision.join(u'/') +
                                       "|0|1|1" + impresora);

    // A grid not shown goes with its header alone (the form reads no more of it).
    TTablaModelo devengado{{{"Base Imponible", "Tipo %", "Cuota"}, {"1.000,00", "21", "210,00"}},
                           true};
    TTablaModelo recargo{{{"Base Imponible", "Tipo %", "Cuota"}, {"9,99", "5,2", "0,52"}}, false};
    TTablaModelo deducible{{{"Base Imponible", "Cuota"}, {"100,00", "21,00"}, {"0", "0"}}, true};
    EXPECT_TRUE(EjecutarModelo_300(2024, 16, devengado, recargo, deducible, 70, 50.5));
    EXPECT_EQ(i.Lineas().value(1),
              "Modelo_300|" + cabeza +
                  "|2024|16|tabla=1:Base Imponible/Tipo %/Cuota;1.000,00/21/210,00"
                  "|tabla=0:Base Imponible/Tipo %/Cuota"
                  "|tabla=1:Base Imponible/Cuota;100,00/21,00;0/0|70.000000|50.500000" +
                  impresora);
    EXPECT_TRUE(mensajes.textos.isEmpty());

    // A heading that cannot be found goes as 10, after its message.
    ListaEpigrafes[4] = QStringLiteral("Locales");
    EXPECT_TRUE(EjecutarModelo_347());
    EXPECT_EQ(i.Lineas().value(1), "Modelo_347|" + cabeza + "|2|0|10|1" + impresora);
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].startsWith(
        QStringLiteral("Ha sido imposible localizar un epígrafe de gasto relacionado con ")));
    FijarVentanaPrincipal(antes);
}

TEST(EnlaceZareroz, ALibraryLackingAnExportOrOfAnotherVersionIsNotInstalled)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    for (const char *variante : {"sin115", "otraversion"}) {
        SCOPED_TRACE(variante);
        Instalacion i(QString::fromLatin1(variante));
        ASSERT_TRUE(LibreriaZarerozInstalada(lzZareroz));
        pruebas::CapturaMensajes mensajes;
        // Every export of the library is checked before any is called.
        EXPECT_FALSE(EjecutarModelo_110(2024, 1, 0, 0, 0, 0, 0, 0));
        EXPECT_FALSE(EjecutarModelo_115(2024, 1, 0, 0, 0));
        EXPECT_EQ(mensajes.textos, (QStringList{TextoNoInstalado, TextoNoInstalado}));
        EXPECT_EQ(i.Lineas(), (QStringList{"carga", "descarga", "carga", "descarga"}));
        EXPECT_FALSE(LibreriaZarerozCargada(lzZareroz));
    }
}

TEST(EnlaceZareroz, ACopyOutsideTheRegisteredFolderIsNeverLoaded)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    QTemporaryDir trabajo;
    Instalacion i{QString()};
    // Copies in the data root, the company folder and the working folder.
    Instalacion::Copiar(QStringLiteral(MODELOS_PRUEBA_DIR "/completa"), QDir::cleanPath(DirRed));
    Instalacion::Copiar(QStringLiteral(MODELOS_PRUEBA_DIR "/completa"), QDir::cleanPath(DirDatos));
    Instalacion::Copiar(QStringLiteral(MODELOS_PRUEBA_DIR "/completa"), trabajo.path());
    const QString antes = QDir::currentPath();
    QDir::setCurrent(trabajo.path());
    BuscarTodasLibreriasZareroz();
    pruebas::CapturaMensajes mensajes;
    EXPECT_FALSE(EjecutarModelo_390());
    QDir::setCurrent(antes);
    EXPECT_EQ(mensajes.textos, QStringList{TextoNoInstalado});
    EXPECT_TRUE(i.Lineas().isEmpty());
}

TEST(EnlaceZareroz, AnnualFormItemsRunTheirLibraryAndReportWhetherTheyRan)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    GuardaLanzadores guarda;
    ListaEpigrafes = EpigrafesPorOmision;
    {
        Instalacion i{QString()};
        RegistrarModelosHacienda();
        pruebas::CapturaMensajes mensajes;
        for (const char *item : {"Mod180", "Mod190", "Mod340", "Mod347", "Mod390"}) {
            const TLanzador l = Lanzador(QString::fromLatin1(item));
            ASSERT_TRUE(l.Accion) << item;
            EXPECT_FALSE(l.Accion(nullptr)) << item; // the repetition keeps its item
        }
        EXPECT_EQ(mensajes.textos.size(), 5);
        EXPECT_TRUE(mensajes.textos.size() == 5 && mensajes.textos[0] == TextoNoInstalado);
    }
    {
        Instalacion i;
        RegistrarModelosHacienda();
        pruebas::CapturaMensajes mensajes;
        EXPECT_TRUE(Lanzador(QStringLiteral("Mod180")).Accion(nullptr));
        EXPECT_TRUE(Lanzador(QStringLiteral("Mod390")).Accion(nullptr));
        const QStringList lineas = i.Lineas();
        ASSERT_EQ(lineas.size(), 6);
        EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("selector=0|Modelo_180_190|")));
        EXPECT_TRUE(lineas[4].startsWith(QStringLiteral("Modelo_390|")));
        EXPECT_TRUE(mensajes.textos.isEmpty());
    }
}
