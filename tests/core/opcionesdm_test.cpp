#include "core/basico.h"
#include "core/estado.h"
#include "core/opcionesdm.h"
#include "platform/text/inifile.h"

#include "ayudapruebas.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pruebas;

namespace {

class OpcionesPuesto : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    void TearDown() override
    {
        RestablecerTiposIVA();
        AlCambiarTituloLiquidarIVA = nullptr;
    }

    // Options read from an INI holding the given text.
    TOpcionesDM Leer(const QString &texto)
    {
        EscribirFichero(Ruta(), texto.toUtf8());
        text::IniFile ini(Ruta());
        TOpcionesDM o;
        o.LeerOpciones(ini);
        return o;
    }
    // The lines of an INI after the options were written into it.
    QStringList Escribir(const TOpcionesDM &o)
    {
        text::IniFile ini(Ruta());
        o.GuardarOpciones(ini);
        EXPECT_TRUE(ini.updateFile());
        return LineasFichero(Ruta());
    }
    QString Ruta() const { return tmp.filePath("Quantoria.ini"); }

    QTemporaryDir tmp;
    CapturaMensajes mensajes;
};

} // namespace

TEST_F(OpcionesPuesto, AFreshIniGivesTheDefaults)
{
    NombreIVA = "X";
    TOpcionesDM o = Leer("");
    EXPECT_EQ(NombreIVA, "IVA");
    EXPECT_EQ(NombreRE, "RE");
    const double tipos[4][2] = {{0, 0}, {4, 0.5}, {10, 1.4}, {21, 5.2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(TiposIVA[i].IVA, tipos[i][0]);
        EXPECT_DOUBLE_EQ(TiposIVA[i].RE, tipos[i][1]);
    }
    EXPECT_FALSE(o.PagoPendientePorOmision[tdIngresos]);
    EXPECT_FALSE(o.PagoPendientePorOmision[tdAlbaranes]);
    EXPECT_TRUE(o.PagoPendientePorOmision[tdPresupuestos]);
    EXPECT_FALSE(o.PagoPendientePorOmision[tdGastos]);
    EXPECT_FALSE(o.PagoPendientePorOmision[tdPedidos]);
    EXPECT_EQ(o.VelocidadLector, 0);
    EXPECT_TRUE(o.ResaltarLineas && o.DetenerseEnCampoLibre && o.AvisarFormatos &&
                o.AvisarConfiguracion);
    EXPECT_TRUE(o.TiquesSeguidos && o.AvisarTallasYColores && o.DesglosarTallas &&
                o.DesglosarColores);
    EXPECT_FALSE(o.IvaIncluidoArticulos || o.IvaIncluidoFAP || o.IvaIncluidoMostrador ||
                 o.IvaIncluidoGD);
    EXPECT_EQ(o.IdiomaLetras, 0);
    EXPECT_FALSE(o.Visor.Usar);
    for (bool usar : o.UsarCajon)
        EXPECT_FALSE(usar);
    EXPECT_EQ(o.ComandoCajon, QByteArray("\x1Bp\x00<\xF0", 5));
    EXPECT_TRUE(mensajes.textos.isEmpty());

    const QStringList lineas = Escribir(o);
    for (const QString &esperada :
         {QString("IVA y RE=(IVA,RE,\"0\",\"0\",\"4\",\"0,5\",\"10\",\"1,4\",\"21\",\"5,2\")"),
          QString("Ingresos pagados por omisión=Sí"),
          QString("Albaranes pagados por omisión=Sí"),
          QString("Presupuestos pagados por omisión=No"),
          QString("Gastos pagados por omisión=Sí"),
          QString("Pedidos pagados por omisión=Sí"),
          QString("Resaltar líneas=Sí"),
          QString("Detenerse en campo libre=Sí"),
          QString("Velocidad del lector de CB=Normal"),
          QString("Avisar formatos=Sí"),
          QString("Avisar configuración=Sí"),
          QString("Idioma en letras=0"),
          QString("Facilitar tiques seguidos=Sí"),
          QString("Último vendedor="),
          QString("Iva incluido en A=No"),
          QString("Iva incluido en FAP=No"),
          QString("Iva incluido en M=No"),
          QString("Iva incluido en GD=No"),
          QString("[Tallas y colores]"),
          QString("Avisar=Sí"),
          QString("Desglosar tallas=Sí"),
          QString("Desglosar colores=Sí"),
          QString("[Visor de cliente]"),
          QString("Usar visor=No"),
          QString("Puerto="),
          QString("Formato="),
          QString("[Cajón portamonedas]"),
          QString("Usar en ingresos=No"),
          QString("Usar en albaranes=No"),
          QString("Usar en presupuestos=No"),
          QString("Usar en ventas en mostrador=No"),
          QString("Comando=\"27+'p'+0+'<'+240\"")})
        EXPECT_TRUE(lineas.contains(esperada)) << esperada.toStdString();
}

TEST_F(OpcionesPuesto, ValuesRoundTrip)
{
    const QString texto =
        "[General]\n"
        "IVA y RE=(IGIC,AIEM,\"0\",\"0\",\"3\",\"0\",\"7\",\"0\",\"9,5\",\"0,125\")\n"
        "Ingresos pagados por omisión=No\n"
        "Presupuestos pagados por omisión=Sí\n"
        "Velocidad del lector de CB=Lento\n"
        "Idioma en letras=2\n"
        "Último vendedor=007\n"
        "Iva incluido en M=Sí\n"
        "[Visor de cliente]\n"
        "Usar visor=Sí\nPuerto=COM23\nFormato=2 x 40 columnas\n"
        "[Cajón portamonedas]\n"
        "Usar en ventas en mostrador=Sí\nPuerto=Ticketera Épsilon\nComando=\"27+'p'+0+25+250\"\n";
    TOpcionesDM o = Leer(texto);
    EXPECT_EQ(NombreIVA, "IGIC");
    EXPECT_EQ(NombreRE, "AIEM");
    EXPECT_DOUBLE_EQ(TiposIVA[3].IVA, 9.5);
    EXPECT_DOUBLE_EQ(TiposIVA[3].RE, 0.125);
    EXPECT_TRUE(o.PagoPendientePorOmision[tdIngresos]);
    EXPECT_FALSE(o.PagoPendientePorOmision[tdPresupuestos]);
    EXPECT_EQ(o.VelocidadLector, -1);
    EXPECT_EQ(o.IdiomaLetras, 2);
    EXPECT_EQ(o.UltimoVendedor, "007");
    EXPECT_TRUE(o.IvaIncluidoMostrador);
    EXPECT_TRUE(o.Visor.Usar);
    EXPECT_EQ(o.Visor.Puerto, "COM2") << "cut to 4 characters";
    EXPECT_EQ(o.Visor.Formato, "2 x 40") << "cut to 6 characters";
    EXPECT_TRUE(o.UsarCajon[tdMostrador]);
    EXPECT_EQ(o.PuertoCajon, "Ticketera Épsilon");
    EXPECT_TRUE(mensajes.textos.isEmpty());

    QFile::remove(Ruta());
    const QStringList lineas = Escribir(o);
    EXPECT_TRUE(lineas.contains(
        "IVA y RE=(IGIC,AIEM,\"0\",\"0\",\"3\",\"0\",\"7\",\"0\",\"9,5\",\"0,125\")"));
    EXPECT_TRUE(lineas.contains("Velocidad del lector de CB=Lento"));
    EXPECT_TRUE(lineas.contains("Comando=\"27+'p'+0+25+250\""));
    text::IniFile ini(Ruta());
    TOpcionesDM otra;
    otra.LeerOpciones(ini);
    EXPECT_EQ(otra.ComandoCajon, o.ComandoCajon);
    EXPECT_EQ(otra.PuertoCajon, o.PuertoCajon);
    EXPECT_EQ(otra.UltimoVendedor, o.UltimoVendedor);
}

TEST_F(OpcionesPuesto, LooseValues)
{
    struct Caso {
        const char *linea;
        bool pendienteIngresos;
        int velocidad;
        const char *velocidadEscrita;
    };
    const Caso casos[] = {
        {"Ingresos pagados por omisión=Si\nVelocidad del lector de CB=Rápido", true, 1, "Rápido"},
        {"Ingresos pagados por omisión=SÍ\nVelocidad del lector de CB=lento", true, 1, "Rápido"},
        {"Ingresos pagados por omisión=Sí\nVelocidad del lector de CB=", false, 1, "Rápido"},
        {"Ingresos pagados por omisión=\nVelocidad del lector de CB=Normal", true, 0, "Normal"},
    };
    for (const Caso &c : casos) {
        QFile::remove(Ruta());
        TOpcionesDM o = Leer("[General]\n" + QString::fromUtf8(c.linea) + "\n");
        EXPECT_EQ(o.PagoPendientePorOmision[tdIngresos], c.pendienteIngresos) << c.linea;
        EXPECT_EQ(o.VelocidadLector, c.velocidad) << c.linea;
        EXPECT_TRUE(Escribir(o).contains("Velocidad del lector de CB=" +
                                         QString::fromUtf8(c.velocidadEscrita)))
            << c.linea;
    }
}

TEST_F(OpcionesPuesto, ShortTaxValuesAndLongNames)
{
    Leer("[General]\nIVA y RE=(IMPUESTO,RECARGO,\"16\")\n");
    EXPECT_EQ(NombreIVA, "IMPUE");
    EXPECT_EQ(NombreRE, "RECAR");
    EXPECT_DOUBLE_EQ(TiposIVA[0].IVA, 16);
    EXPECT_DOUBLE_EQ(TiposIVA[0].RE, 0);
    EXPECT_DOUBLE_EQ(TiposIVA[3].IVA, 0);
}

TEST_F(OpcionesPuesto, MalformedDrawerCommandIsReportedAndKeptAsTyped)
{
    TOpcionesDM o = Leer("[Cajón portamonedas]\nComando=27+\n");
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].startsWith("Comando sin terminar."))
        << mensajes.textos[0].toStdString();
    EXPECT_TRUE(o.ComandoCajon.isEmpty());
    EXPECT_TRUE(Escribir(o).contains("Comando=\"27+\""))
        << "the typo reaches the file again, not an empty command";

    o.ComandoCajon = QByteArray("\x07", 1);
    o.ComandoCajonIlegible.clear();
    EXPECT_TRUE(Escribir(o).contains("Comando=\"7\""));
}

TEST_F(OpcionesPuesto, ApplyingSetsTheMenuCaptionAndTheReaderTime)
{
    QString titulo;
    AlCambiarTituloLiquidarIVA = [&](const QString &t) { titulo = t; };
    TOpcionesDM o = Leer("[General]\nIVA y RE=(IGIC,RE)\nVelocidad del lector de CB=Lento\n");
    o.AplicarOpciones();
    EXPECT_EQ(titulo, "Liquidar &IGIC (Mod. 303)...");
    EXPECT_DOUBLE_EQ(o.TiempoPorCaracterLector, 2e-6);
    o.VelocidadLector = 0;
    o.AplicarOpciones();
    EXPECT_DOUBLE_EQ(o.TiempoPorCaracterLector, 1e-6);
    o.VelocidadLector = 1;
    o.AplicarOpciones();
    EXPECT_DOUBLE_EQ(o.TiempoPorCaracterLector, 5e-7);
    NombreIVA = "IVA";
    EXPECT_EQ(TituloLiquidarIVA(), "Liquidar &IVA (Mod. 303)...");
}
