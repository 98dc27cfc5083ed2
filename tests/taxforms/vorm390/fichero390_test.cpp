// The XML file of form 390 compared byte for byte with files spelled by hand from the element
// table, then read by xmllint against the schema written from the same table; and the writer's
// failure leaving no file.
#include "tests/taxforms/vorm390/xmllint390.h"
#include "taxforms/vorm390/fichero390.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Textos(TModelo390 &m, std::initializer_list<std::pair<const char *, const char *>> l)
{
    for (const auto &[n, t] : l)
        m.FijarTexto(QString::fromLatin1(n), QString::fromUtf8(t));
}

// A legal person whose name has its "&" at the cut, no activity, a natural-person representative
// beside a legal one, a monthly refund typed while its check box is off, and a result of
// -1.234,50 euros; every other box 0.
void Juridica(TModelo390 &m)
{
    Textos(m, {{"EditEjercicio", "2012"},
               {"EditCIF", "B12345674"},
               {"EditNombre", "  "},
               {"EditApellidos", "CONSTRUCCIONES Y REFORMAS MUÑOZ GIL & HIJOS S.L."},
               {"EditNIF0", "12345678Z"},
               {"EditNomRep0", "PEREZ RUIZ ANA"},
               {"EditNomRep1", "LUIS"},
               {"EditApeRep1", "GIL"},
               {"EditNIF1", "22222222J"}});
    m.FijarRegExp(false);
    m.Fijar(QStringLiteral("EditRegExp"), 500);
    m.Fijar(QStringLiteral("BDC1"), 1234.50);
}

// A natural person with long names, two activities (one with "<" and ">" from the chooser's
// free text), the monthly refund, joint declaration, two legal representatives, several
// administrations and a pro-rata row.
void Fisica(TModelo390 &m)
{
    Textos(m, {{"EditEjercicio", "2013"},
               {"EditCIF", "12345678Z"},
               {"EditNombre", "JUAN ANTONIO MARIA"},
               {"EditApellidos", "GARCIA LOPEZ DE LA FUENTE"},
               {"EditAct1", "COMERCIO <MENOR> DE ALIMENTOS"},
               {"EditC1", "1"},
               {"EditIAE1", "6471"},
               {"EditAct3", "ALQUILER DE LOCALES"},
               {"EditC3", "3"},
               {"EditIAE3", "8612"},
               {"EditNIFDC", "B87654321"},
               {"EditRazonDC", "ENTIDAD CONJUNTA SL"},
               {"EditNomRep1", "ANA"},
               {"EditApeRep1", "PEREZ RUIZ"},
               {"EditNIF1", "11111111H"},
               {"EditPoder1", "01/02/2009"},
               {"EditNotaria1", "NOTARIA DE GRANADA"},
               {"EditNomRep3", "LUIS"},
               {"EditNIF3", "22222222J"},
               {"ProAct2", "VENTA AL POR MENOR"},
               {"ComboCNAE2", "4711 Comercio al por menor en establecimientos no especializados"},
               {"ProTipo2", "General"}});
    m.OpMay = true;
    m.FijarRegExp(true);
    m.FijarAdmon(1);
    for (const auto &[n, v] :
         std::initializer_list<std::pair<const char *, double>>{{"EditRegExp", 300.25},
                                                                {"ROB5", 1000},
                                                                {"AVB1", 100},
                                                                {"RQB5", 1000},
                                                                {"BDB2", 400},
                                                                {"BDC2", 80},
                                                                {"EditAlava", 30},
                                                                {"EditNavarra", 20},
                                                                {"EditCompensacion2", 10},
                                                                {"EditTotIng", 150},
                                                                {"EditADev", 20},
                                                                {"VO1", 1000},
                                                                {"VO12", 100},
                                                                {"OE2", 5},
                                                                {"ProO2", 1000},
                                                                {"ProD2", 856}})
        m.Fijar(QString::fromLatin1(n), v);
}

} // namespace

TEST(ContenidoXML390, MatchesTheFilesSpelledFromTheElementTable)
{
    struct Caso {
        const char *golden;
        void (*llenar)(TModelo390 &);
        int ano;
    };
    for (const Caso &c : {Caso{"juridica.xml", Juridica, 2012}, Caso{"fisica.xml", Fisica, 2013}}) {
        SCOPED_TRACE(c.golden);
        TModelo390 m;
        c.llenar(m);
        const QByteArray escrito = ContenidoXML390(m, c.ano);
        const QByteArray esperado =
            Leer(QStringLiteral(VORM390_PRUEBAS "/golden/") + QString::fromLatin1(c.golden));
        ASSERT_FALSE(esperado.isEmpty());
        EXPECT_EQ(escrito.toStdString(), esperado.toStdString());
        pruebas390::ValidarConXmllint(escrito);
    }
}

TEST(GrabarXML390, WritesTheWholeFileOrLeavesNone)
{
    TModelo390 m;
    Fisica(m);
    QTemporaryDir dir;
    const QString ruta = dir.filePath(NombreFichero390(2013));
    EXPECT_EQ(NombreFichero390(2013), QStringLiteral("Modelo 390 2013.xml"));
    QString error;
    ASSERT_TRUE(GrabarXML390(ruta, m, 2013, &error)) << error.toStdString();
    EXPECT_EQ(Leer(ruta), ContenidoXML390(m, 2013));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{NombreFichero390(2013)});

    // A folder that is gone (a removed drive, a typo): false, a reason, and no file anywhere.
    const QString otra = dir.filePath(QStringLiteral("ya no existe/") + NombreFichero390(2013));
    error.clear();
    EXPECT_FALSE(GrabarXML390(otra, m, 2013, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(otra));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{NombreFichero390(2013)});
}
