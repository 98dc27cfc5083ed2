// The bar-code patterns of sizes and colours: composing the company's own codes, reading scanned
// ones through every pattern, the segment operations the wizard uses, and the list's round trip
// through Empresa.ini.
#include "core/formatoscb.h"

#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/textos.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/stock_prueba.h"
#include "tests/qt_printers.h"

#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Sets the combined flag together with the two it derives from, so that code testing any of the
// three sees the same state.
void EnUso(bool tallas, bool colores)
{
    UsarTallas = tallas;
    UsarColores = colores;
    UsarTallasOColores = tallas || colores;
}

// A list loaded from an empty file: the standard pattern with the default mappings.
void PorOmision(TFmtsCB &f) { f.Cargar(text::IniFile::fromText(QString())); }

// Starts from an empty string, so the returned text is entirely what the composition wrote.
QString Compuesto(TFmtsCB &f, const QString &a, const QString &t, const QString &c)
{
    QString codigo;
    f.ComponerCB(a, t, c, codigo);
    return codigo;
}

} // namespace

TEST(TFmtsCB, ComposesTheCompanyCodeOrFallsBackToThePlainArticle)
{
    GuardaEstado estado;
    EnUso(true, true);
    // In the first row eight A, two T and two C take 1234 as 00001234, M as 95 and the colour as
    // 22. When one part cannot be coded the whole pattern is given up, and the article comes back
    // as typed, without padding.
    struct Caso {
        const char *patron, *articulo, *talla, *color, *codigo, *porque;
    } casos[] = {
        {"AAAAAAAATTCC", "1234", "M", "0FF0000", "000012349522", "mapped size and colour"},
        {"AAAAAAAATTCC", "1234", "38", "0FF0000", "000012343822", "an unmapped size as itself"},
        {"AAAAAAAATTCC", "1234", "123", "0FF0000", "1234", "a size too wide"},
        {"AAAAAAAATTCC", "123456789", "M", "0FF0000", "123456789", "an article too long"},
        {"AAAAAAAATTCC", "1234", "M", "0123456", "1234", "a colour without mapping"},
        {"AAAAAAAATTCC", "1234", "", "0FF0000", "1234", "a blank size"},
        {"AAAAAAAATTCC", "1234", "M", "", "1234", "a blank colour"},
        {"XAAAAXTTXCC", "1234", "M", "0FF0000", "01234095022", "X positions are zeros"},
        {"CCTTTAAAAAAA", "77", "36", "0000000", "040360000077", "another order; 36 as 036"},
        {"AAAAAAAATTCC", "12345678", "####", "#######", "123456789999", "the generic codes"},
    };
    for (const Caso &c : casos) {
        // A new list for each row, because the row overwrites the pattern's layout.
        TFmtsCB f;
        PorOmision(f);
        f.Patron(0).Patron = QString::fromLatin1(c.patron);
        EXPECT_EQ(Compuesto(f, QString::fromLatin1(c.articulo), QString::fromLatin1(c.talla),
                            QString::fromLatin1(c.color)),
                  QString::fromLatin1(c.codigo))
            << c.porque;
    }
}

TEST(TFmtsCB, ComposeMarksWhatDoesNotFitWithQuestionMarks)
{
    GuardaEstado estado;
    EnUso(true, true);
    TFmtsCB f;
    PorOmision(f);
    f.Seleccionar(0);
    // On entry t and c ask for the size and colour to be translated through the mappings. On
    // return the three flags tell whether each segment could be written, so a changes from false
    // to true here.
    bool a = false, t = true, c = true;
    QString codigo;
    f.Componer(QStringLiteral("1234"), QStringLiteral("123"), QStringLiteral("0FF0000"), a, t, c,
               codigo);
    EXPECT_EQ(codigo, QStringLiteral("00001234??22"));
    EXPECT_TRUE(a);
    EXPECT_FALSE(t);
    EXPECT_TRUE(c);
    // Sizes not coded: the size given is written as it stands.
    a = false, t = false, c = true;
    f.Componer(QStringLiteral("1234"), QStringLiteral("AB"), QStringLiteral("0FF0000"), a, t, c,
               codigo);
    EXPECT_EQ(codigo, QStringLiteral("00001234AB22"));
}

TEST(TFmtsCB, AnEmptyListComposesThePlainArticle)
{
    GuardaEstado estado;
    EnUso(true, true);
    TFmtsCB f;
    // A first name that is present but blank means a list without patterns. That differs from a
    // missing key, which brings in the standard pattern.
    f.Cargar(text::IniFile::fromText(QStringLiteral("[CB de tallas y colores]\nNombre 1=\n")));
    EXPECT_EQ(f.Cuenta(), 0);
    // With no pattern to apply, the article is the whole code.
    EXPECT_EQ(Compuesto(f, QStringLiteral("1234"), QStringLiteral("M"), QStringLiteral("0FF0000")),
              QStringLiteral("1234"));
}

TEST(TFmtsCB, NarrowingASegmentKeepsTheLastDigitsAndWideningPadsWithZeros)
{
    TFmtsCB f;
    f.Agregar(QStringLiteral("P"));
    f.Seleccionar(0);
    f.FijarPatron(QStringLiteral("AAAATTTCC"));
    f.LeerTallas({{QStringLiteral("S"), QStringLiteral("094")},
                  {QStringLiteral("M"), QStringLiteral("195")}});
    f.LeerColores({{QStringLiteral("0FF0000"), QStringLiteral("22")}});
    // The size segment goes from three digits to two, and existing codes lose digits on the left:
    // 094 becomes 94 and 195 becomes 95.
    f.FijarPatron(QStringLiteral("AAAATTCC"));
    EXPECT_EQ(f.Patron(0).TallasCB, (QStringList{"94", "95"}));
    f.FijarPatron(QStringLiteral("AAAATTTCCC"));
    // Widening cannot bring back a digit already cut: 195 became 95 and now returns as 095.
    EXPECT_EQ(f.Patron(0).TallasCB, (QStringList{"094", "095"}));
    EXPECT_EQ(f.Patron(0).ColoresCB, (QStringList{"022"}));
    // Real sizes are stored padded to four characters, whatever the width of their bar-code
    // segment.
    EXPECT_EQ(f.Patron(0).TallasReales, (QStringList{"S   ", "M   "}));
    // Positions count from 1: four A and three T put the first C at 8.
    EXPECT_EQ(f.Patron(0).InicioColor, 8);
}

TEST(TFmtsCB, TheStandardPatternStaysFirst)
{
    TFmtsCB f;
    for (const char *n : {"Estándar", "B", "C"})
        f.Agregar(QString::fromUtf8(n));
    // Captures the list by reference, so each call shows the order at that moment.
    const auto nombres = [&f] {
        return QStringList{f.NombreDe(0), f.NombreDe(1), f.NombreDe(2)}.join(u',');
    };
    // Four moves that must do nothing: the first two would displace the standard pattern, the
    // third is out of range and the fourth has no place below.
    f.Subir(1);
    f.Bajar(0);
    f.Subir(5);
    f.Bajar(2);
    EXPECT_EQ(nombres(), QStringLiteral("Estándar,B,C"));
    f.Subir(2);
    EXPECT_EQ(nombres(), QStringLiteral("Estándar,C,B"));
    f.Bajar(1);
    EXPECT_EQ(nombres(), QStringLiteral("Estándar,B,C"));
    // Indexes outside the list are ignored when deleting, and reading a name there gives an empty
    // string.
    f.Borrar(7);
    f.Borrar(-1);
    EXPECT_EQ(f.Cuenta(), 3);
    EXPECT_EQ(f.NombreDe(3), QString());
    EXPECT_TRUE(f.FueraDeRango(3));
}

TEST(TFmtsCB, QuitarSegmentosRemovesTheFeaturesNotInUse)
{
    struct Caso {
        const char *antes;
        bool tallas, colores;
        const char *despues;
        int inicioColor;
    } casos[] = {
        {"AAAAAAAATTCC", false, true, "AAAAAAAACC", 9},
        {"AAAAAAAATTCC", true, false, "AAAAAAAATT", 11},
        {"TTAAAACCXX", false, true, "AAAACCXX", 5},
        {"AAAAAAAATTCC", true, true, "AAAAAAAATTCC", 11},
    };
    for (const Caso &c : casos) {
        TFmtsCB f;
        f.Agregar(QStringLiteral("P"));
        f.Patron(0).Patron = QString::fromLatin1(c.antes);
        f.Seleccionar(0);
        f.QuitarSegmentos(c.tallas, c.colores);
        EXPECT_EQ(f.PatronActual(), QString::fromLatin1(c.despues)) << c.antes;
        EXPECT_EQ(f.Patron(0).InicioColor, c.inicioColor) << c.antes;
    }
}

TEST(TFmtsCB, HayTallasIsFalseOnlyForNoMappingOrTheGenericToNines)
{
    // The generic size alone, coded as nines or left blank, counts as having no sizes. Another
    // code for it, or one real size beside it, is enough to count.
    struct Caso {
        TCorrespondencia filas;
        bool hay;
    } casos[] = {
        {{}, false},
        {{{"####", "99"}}, false},
        {{{"####", ""}}, false},
        {{{"####", "98"}}, true},
        {{{"M", "99"}}, true},
        {{{"####", "99"}, {"M", "95"}}, true},
    };
    for (const Caso &c : casos) {
        TFmtsCB f;
        f.Agregar(QStringLiteral("P"));
        f.Seleccionar(0);
        f.LeerTallas(c.filas);
        EXPECT_EQ(f.HayTallas(), c.hay) << c.filas.size();
    }
    // A pattern that was never given colours shows a single row, the generic colour coded as
    // nines.
    TFmtsCB f;
    f.Agregar(QStringLiteral("P"));
    f.Seleccionar(0);
    EXPECT_EQ(f.MostrarColores(), (TCorrespondencia{{"#######", "9999"}}));
}

TEST(TFmtsCB, MissingKeysReadAsTheDefaults)
{
    TFmtsCB f;
    // Only the second name is present. The first pattern must still be there, under its default
    // name, or the supplier's would move into the standard place.
    f.Cargar(text::IniFile::fromText(QStringLiteral("[CB de tallas y colores]\nNombre 2=Prov\n")));
    ASSERT_EQ(f.Cuenta(), 2);
    for (int i = 0; i < 2; ++i) {
        const TFmtCB &p = f.Patron(i);
        EXPECT_EQ(p.Patron, QStringLiteral("AAAAAAAATTCC"));
        EXPECT_EQ(p.TallasReales, (QStringList{"S   ", "M   ", "L   ", "XL  ", "XXL ", "####"}));
        EXPECT_EQ(p.TallasCB, (QStringList{"94", "95", "96", "97", "98", "99"}));
        EXPECT_EQ(p.ColoresReales.size(), 35);
        EXPECT_EQ(p.ColoresCB.size(), 35);
        // The code is found through the position of its real colour, as the two lists run in
        // parallel. If the colour were absent, the index -1 would make value() return an empty
        // string and the check would fail without a crash.
        EXPECT_EQ(p.ColoresCB.value(p.ColoresReales.indexOf("0FF0000")), QStringLiteral("22"));
        // Eight A come first, so the size starts at 9, counting from 1.
        EXPECT_EQ(p.InicioTalla, 9);
        EXPECT_EQ(p.AnchoColor, 2);
    }
    EXPECT_EQ(f.NombreDe(0), QStringLiteral("Estándar"));
    EXPECT_EQ(f.NombreDe(1), QStringLiteral("Prov"));
}

TEST(TFmtsCB, TheListGoesThroughEmpresaIniAndBackWithLongLists)
{
    RaizDePrueba raiz;
    TFmtsCB f;
    PorOmision(f);
    // Quotation marks in the name test that the settings file returns them unchanged.
    f.Agregar(QStringLiteral("Proveedor \"A\""));
    f.Seleccionar(1);
    f.FijarPatron(QStringLiteral("XAAAAAATTTCCCC"));
    TCorrespondencia colores;
    // Builds 300 distinct pairs, enough to need more than one key. Each colour is a zero and six
    // hexadecimal digits, with a four-digit decimal code: 255 gives 00000FF and 0255.
    for (int i = 0; i < 300; ++i)
        colores.append({QStringLiteral("0%1").arg(i, 6, 16, QChar(u'0')).toUpper(),
                        QStringLiteral("%1").arg(i, 4, 10, QChar(u'0'))});
    f.LeerColores(colores);
    f.LeerTallas({{QStringLiteral("XL"), QStringLiteral("040")}});
    {
        text::IniFile ini(FicheroEmpresaIni());
        // A key in another section, used below to show that saving the patterns leaves the rest of
        // the file alone.
        ini.writeString(QStringLiteral("Otra"), QStringLiteral("Clave"), QStringLiteral("sigue"));
        f.Guardar(ini);
        // Writes the file to disk before the block ends, since the next object reads it from
        // there.
        ASSERT_TRUE(ini.updateFile());
    }
    text::IniFile ini(FicheroEmpresaIni());
    // The presence of this key proves that the colour list was split, so the comparison below also
    // covers joining it again.
    EXPECT_TRUE(ini.valueExists(TFmtsCB::Seccion, QStringLiteral("Colores QN 2 (2)")));
    // Loaded into a separate list, so nothing can match merely because it was still in memory.
    TFmtsCB leido;
    leido.Cargar(ini);
    ASSERT_EQ(leido.Cuenta(), 2);
    for (int i = 0; i < 2; ++i) {
        const TFmtCB &a = f.Patron(i), &b = leido.Patron(i);
        EXPECT_EQ(b.Nombre, a.Nombre);
        EXPECT_EQ(b.Patron, a.Patron);
        EXPECT_EQ(b.TallasReales, a.TallasReales);
        EXPECT_EQ(b.TallasCB, a.TallasCB);
        EXPECT_EQ(b.ColoresReales, a.ColoresReales);
        EXPECT_EQ(b.ColoresCB, a.ColoresCB);
    }
    // One X, six A and three T come before the colour, hence 11.
    EXPECT_EQ(leido.Patron(1).InicioColor, 11);
    EXPECT_EQ(ini.readString(QStringLiteral("Otra"), QStringLiteral("Clave")),
              QStringLiteral("sigue"));
    // A shorter list written later leaves no continuation keys behind, nor a third pattern.
    f.Borrar(1);
    // Saved into the same settings object that still holds the longer list, so the old keys must
    // be removed and not just left unwritten.
    f.Guardar(ini);
    EXPECT_FALSE(ini.valueExists(TFmtsCB::Seccion, QStringLiteral("Colores QN 2 (2)")));
    EXPECT_FALSE(ini.valueExists(TFmtsCB::Seccion, QStringLiteral("Nombre 2")));
}

TEST(TFmtsCB, TheCompanySettingsHooksLoadAndSaveThePatterns)
{
    RaizDePrueba raiz;
    EmpresaCodigo = QStringLiteral("00001");
    // The replaced function is kept so that it can be put back at the end.
    const auto anterior = FijarEsServidor([] { return true; });
    // This must be a copy, taken before registering: the accessor's result is assigned to at the
    // end of the test, so a reference here would follow the change and restore nothing.
    const TEnlacesEmpresaIni enlaces = EnlacesEmpresaIni();
    RegistrarFormatosCB();
    {
        QFile f(FicheroEmpresaIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The escapes are the two UTF-8 bytes of the accented letter in the key. The n after them
        // is no hexadecimal digit, so it ends the escape.
        f.write("[CB de tallas y colores]\nNombre 1=Tienda\nPatr\xc3\xb3n 1=AAAAAAACCTT\n");
    }
    // Loads the settings through the registered hooks, which fill the shared list as a side
    // effect; the checks below read that list.
    LeerEmpresaIni();
    EXPECT_EQ(FormatosCB().Cuenta(), 1);
    EXPECT_EQ(FormatosCB().NombreDe(0), QStringLiteral("Tienda"));
    FormatosCB().Agregar(QStringLiteral("Segundo"));
    // The second pattern was added in memory alone, so finding it in the file proves that the
    // saving hook ran.
    EXPECT_TRUE(GuardarEmpresaIni());
    text::IniFile ini(FicheroEmpresaIni());
    EXPECT_EQ(ini.readString(TFmtsCB::Seccion, QStringLiteral("Patrón 1")),
              QStringLiteral("AAAAAAACCTT"));
    EXPECT_EQ(ini.readString(TFmtsCB::Seccion, QStringLiteral("Nombre 2")),
              QStringLiteral("Segundo"));
    EnlacesEmpresaIni() = enlaces;
    FijarEsServidor(anterior);
    // The list is shared by the whole program, so it is emptied for the tests that follow.
    FormatosCB().Vaciar();
}

// ---- Reading scanned codes ----

class DescomponerCB : public ::testing::Test {
protected:
    // Prepares two articles with their size and colour rows, the company's lists and two patterns.
    // The standard pattern is number 0 and the supplier's number 1, an order the tests rely on
    // because patterns are tried in turn.
    DescomponerCB()
    {
        DM1 = &dm_;
        EnUso(true, true);
        // An entry is the seven-character colour code followed directly by its name.
        ListaColores = {QStringLiteral("0FF0000Azul"), QStringLiteral("00000FFRojo")};
        ListaTallas = {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L")};
        stock::CrearTablas();
        stock::Articulo(QStringLiteral("1234"), 0);
        // The key joins a size padded to four characters and a seven-character colour, with no
        // separator, so the blanks after M are part of it.
        for (const char *tc : {"M   0FF0000", "38  0FF0000", "####00000FF"})
            stock::FilaTyC(QStringLiteral("1234"), QString::fromLatin1(tc), 1);
        stock::Articulo(QStringLiteral("0099"), 0);
        stock::FilaTyC(QStringLiteral("0099"), QStringLiteral("S   00000FF"), 1);
        PorOmision(f_);
        // A supplier that puts the colour first and codes the sizes its own way.
        f_.Agregar(QStringLiteral("Proveedor"));
        f_.Seleccionar(1);
        // With this layout 100200001234 reads as colour 10, size 02 and article 00001234, while
        // the standard pattern would take 10020000 as the article.
        f_.FijarPatron(QStringLiteral("CCTTAAAAAAAA"));
        f_.LeerTallas({{QStringLiteral("M"), QStringLiteral("02")}});
        f_.LeerColores({{QStringLiteral("0FF0000"), QStringLiteral("10")},
                        {QStringLiteral("00000FF"), QStringLiteral("11")}});
    }
    // Runs before the members are destroyed, so the global does not point at a data module that is
    // already gone.
    ~DescomponerCB() override { DM1 = nullptr; }

    // The order of these members matters: the folder is built first and destroyed last, so it is
    // there for as long as the data module declared after it.
    RaizDePrueba raiz_;
    TDM1 dm_;
    TFmtsCB f_;
};

TEST_F(DescomponerCB, EachPatternIsTriedInTurn)
{
    // A reading counts when the article exists and holds that size and colour. In 000012349622, 96
    // is a known size, L, but article 1234 has no such row, so the code is refused. For refused
    // codes the three texts are expected to be empty.
    struct Caso {
        const char *codigo;
        bool leido;
        const char *articulo, *talla, *color;
        int patron;
        const char *porque;
    } casos[] = {
        {"000012349522", true, "1234", "M   ", "0FF0000", 0, "the standard pattern"},
        {"0000123495225", true, "1234", "M   ", "0FF0000", 0, "with an EAN-13 check digit"},
        {"000012343822", true, "1234", "38  ", "0FF0000", 0, "an unmapped size as its number"},
        {"000012340038", false, "", "", "", 0, "size 00 is none of the article's"},
        {"000012349942", true, "1234", "####", "00000FF", 0, "the generic size"},
        {"100200001234", true, "1234", "M   ", "0FF0000", 1, "the supplier's layout"},
        {"110099000099", false, "", "", "", 0, "a size the article lacks"},
        {"000012349622", false, "", "", "", 0, "size L not held by the article"},
        {"000099999422", false, "", "", "", 0, "no such article"},
        {"00001234952", false, "", "", "", 0, "too short for any pattern"},
        {"00001234952211", false, "", "", "", 0, "too long for any pattern"},
    };
    for (const Caso &c : casos) {
        QString articulo, talla, color;
        EXPECT_EQ(f_.DescomponerCB(QString::fromLatin1(c.codigo), articulo, talla, color), c.leido)
            << c.porque;
        EXPECT_EQ(articulo, QString::fromLatin1(c.articulo)) << c.porque;
        EXPECT_EQ(talla, QString::fromLatin1(c.talla)) << c.porque;
        EXPECT_EQ(color, QString::fromLatin1(c.color)) << c.porque;
        // The pattern in use is compared for readings that succeed; a refused code has no matching
        // pattern to name.
        if (c.leido) {
            EXPECT_EQ(f_.Actual, c.patron) << c.porque;
        }
    }
}

TEST_F(DescomponerCB, ASizeTheArticleLacksFallsToTheNextPattern)
{
    // Read by the standard pattern the code names article 0099 in size 11, which it lacks; the
    // supplier's layout reads it as article 991142 in S and Rojo.
    stock::Articulo(QStringLiteral("991142"), 0);
    stock::FilaTyC(QStringLiteral("991142"), QStringLiteral("S   00000FF"), 1);
    // Gives the supplier 00 as a valid size and colour, so a code that begins with zeros can match
    // its layout.
    f_.Seleccionar(1);
    f_.LeerTallas({{QStringLiteral("S"), QStringLiteral("00")}});
    f_.LeerColores({{QStringLiteral("00000FF"), QStringLiteral("00")}});
    QString articulo, talla, color;
    // The standard pattern splits this as 00000099, 11 and 42; the supplier's as 00, 00 and
    // 00991142, whose leading zeros are dropped to find the article.
    EXPECT_TRUE(f_.DescomponerCB(QStringLiteral("000000991142"), articulo, talla, color));
    EXPECT_EQ(articulo, QStringLiteral("991142"));
    EXPECT_EQ(talla, QStringLiteral("S   "));
    EXPECT_EQ(color, QStringLiteral("00000FF"));
    // The matching pattern stays selected, so the caller can tell which layout explained the code.
    EXPECT_EQ(f_.Actual, 1);
}

TEST_F(DescomponerCB, TwelveDigitsOfAnEan13StartingWithZeroDecodeAgainstALongerPattern)
{
    TFmtsCB f;
    f.Agregar(QStringLiteral("Trece"));
    // Nine A, two T and two C make 13 positions, one more than the code has.
    f.Patron(0).Patron = QStringLiteral("AAAAAAAAATTCC");
    f.Seleccionar(0);
    f.LeerTallas({{QStringLiteral("M"), QStringLiteral("95")}});
    f.LeerColores({{QStringLiteral("0FF0000"), QStringLiteral("22")}});
    QString articulo, talla, color;
    // The missing first zero is supplied: 000012349522 is read as 0000012349522, which splits into
    // 000001234, 95 and 22.
    EXPECT_TRUE(f.DescomponerCB(QStringLiteral("000012349522"), articulo, talla, color));
    EXPECT_EQ(articulo, QStringLiteral("1234"));
    EXPECT_EQ(talla, QStringLiteral("M   "));
}

TEST_F(DescomponerCB, WithNeitherFeatureOnlyAnExistingArticleIsExplained)
{
    // Undoes what the fixture switched on, while its patterns and tables stay in place.
    EnUso(false, false);
    QString articulo, talla, color;
    // The article must still exist: 00009999 does not, so the code is refused even with no size or
    // colour to verify.
    EXPECT_FALSE(f_.DescomponerCB(QStringLiteral("000099999422"), articulo, talla, color));
    EXPECT_TRUE(f_.DescomponerCB(QStringLiteral("000012349522"), articulo, talla, color));
    // The digits 95 and 22 are there in the code, but features not in use yield no size or colour.
    EXPECT_EQ(talla, QString());
    EXPECT_EQ(color, QString());
}

TEST_F(DescomponerCB, DescomponerSplitsByTheCurrentPatternForTheWizardTest)
{
    // This call splits by the selected pattern and tries no other, so the selection has to be made
    // first.
    f_.Seleccionar(0);
    QString articulo, talla, color;
    f_.Descomponer(QStringLiteral("000012349522"), articulo, talla, color);
    EXPECT_EQ(articulo, QStringLiteral("1234"));
    EXPECT_EQ(talla, QStringLiteral("M   "));
    EXPECT_EQ(color, QStringLiteral("0FF0000"));
    // DescomponerCB would refuse this code for its unknown article; here the parts are returned
    // anyway, so a layout can be tried before its articles exist.
    f_.Descomponer(QStringLiteral("000077779622"), articulo, talla, color);
    EXPECT_EQ(articulo, QStringLiteral("00007777")); // no such article: the segment as it stands
    EXPECT_EQ(talla, QStringLiteral("L   ")); // the company's sizes, for an article without rows
    EXPECT_EQ(color, QStringLiteral("0FF0000"));
}
