// The toolbar layout in the program INI: reading saved bands, skipping entries that cannot be used,
// and the exact form written.
#include "frame/bandas.h"

#include "platform/text/inifile.h"

#include <gtest/gtest.h>

namespace {

TDisposicionBandas Inicial()
{
    TDisposicionBandas d;
    d.Bandas = {{QStringLiteral("Herramientas"), true, false, 328},
                {QStringLiteral("Ficheros"), true, false, 0}};
    return d;
}

QString Describir(const TDisposicionBandas &d)
{
    QStringList partes;
    partes << (d.Etiquetas ? QStringLiteral("E") : QStringLiteral("-"))
           << (d.DibujoDeFondo ? QStringLiteral("D") : QStringLiteral("-"));
    for (const TBanda &b : d.Bandas)
        partes << QStringLiteral("%1/%2/%3/%4")
                      .arg(b.Texto, b.Visible ? QStringLiteral("V") : QStringLiteral("O"),
                           b.Inicia ? QStringLiteral("I") : QStringLiteral("S"))
                      .arg(b.Ancho);
    return partes.join(u' ');
}

TEST(DisposicionBandas, SavedEntriesMoveBandsAndUnusableOnesAreSkippedWhole)
{
    struct Caso {
        const char *ini;
        const char *esperado;
        const char *porque;
    };
    const Caso casos[] = {
        {"", "- D Herramientas/V/S/328 Ficheros/V/S/0", "nothing saved: the design stands"},
        {"[Barra de Herramientas]\n_Banda1=Ficheros,Oculta,Sigue,200\n",
         "- D Ficheros/O/S/200 Herramientas/V/S/328",
         "the first key names the second band: it moves first, hidden, with its width"},
        {"[Barra de Herramientas]\n_Banda2=Herramientas,Visible,Inicia,150\n",
         "- D Ficheros/V/S/0 Herramientas/V/I/328",
         "only the second key: order, visibility and break apply, widths do not"},
        {"[Barra de Herramientas]\n_Banda1=Herramientas,Visible,Sigue,300\n"
         "_Banda2=Ficheros,Visible,Inicia,410\n",
         "- D Herramientas/V/S/300 Ficheros/V/I/410", "both keys: every width applies"},
        {"[Barra de Herramientas]\n_Banda1=Nadie,Oculta,Sigue,100\n",
         "- D Herramientas/V/S/328 Ficheros/V/S/0", "a text that names no band moves nothing"},
        {"[Barra de Herramientas]\n_Banda1=Ficheros,Oculta,Sigue,ancho\n",
         "- D Herramientas/V/S/328 Ficheros/V/S/0", "a width that is not a number"},
        {"[Barra de Herramientas]\n_Banda1=Ficheros,Oculta\n",
         "- D Herramientas/V/S/328 Ficheros/V/S/0", "too few items"},
        {"[Barra de Herramientas]\n_Banda1=Ficheros,Oculta,Sigue,x\n"
         "_Banda2=Ficheros,Oculta,Inicia,90\n",
         "- D Herramientas/V/S/328 Ficheros/O/I/0",
         "a damaged first entry leaves the second one working, without widths"},
        {"[Barra de Herramientas]\nEtiquetas=Sí\nDibujo de fondo=No\n",
         "E - Herramientas/V/S/328 Ficheros/V/S/0", "captions on, background off"},
        {"[Barra de Herramientas]\nEtiquetas=si\nDibujo de fondo=Si\n",
         "- - Herramientas/V/S/328 Ficheros/V/S/0", "only exactly \"Sí\" is true"},
    };
    for (const Caso &c : casos) {
        TDisposicionBandas d = Inicial();
        LeerDisposicionBandas(text::IniFile::fromText(QString::fromUtf8(c.ini)), d);
        EXPECT_EQ(Describir(d).toStdString(), c.esperado) << c.porque;
    }
}

TEST(DisposicionBandas, WritesEachBandInTheExactFormInItsOrder)
{
    TDisposicionBandas d = Inicial();
    d.Bandas = {{QStringLiteral("Ficheros"), false, false, 200},
                {QStringLiteral("Herramientas"), true, true, 328}};
    d.Etiquetas = true;
    d.DibujoDeFondo = false;
    text::IniFile ini =
        text::IniFile::fromText(QStringLiteral("[General]\nDirectorio de red=/x/\n"));
    EscribirDisposicionBandas(ini, d);
    EXPECT_EQ(ini.toText().toStdString(), "[General]\nDirectorio de red=/x/\n\n"
                                          "[Barra de Herramientas]\n"
                                          "Etiquetas=Sí\n"
                                          "Dibujo de fondo=No\n"
                                          "_Banda1=Ficheros,Oculta,Sigue,200\n"
                                          "_Banda2=Herramientas,Visible,Inicia,328\n");
    TDisposicionBandas leida = Inicial();
    LeerDisposicionBandas(ini, leida);
    EXPECT_EQ(Describir(leida), Describir(d));
}

} // namespace
