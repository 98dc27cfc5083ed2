// The article statistics without a window: families in the tag's order, the lines a chart counts,
// and the listing's work table and report (mask, families, codes cut with ",...", break-down rows,
// the published page against its golden file, the work table gone afterwards).
#include "listings/calculoestart.h"
#include "listings/lestart.h"
#include "listings/tablatrabajo.h"

#include "core/desglosadortyc.h"
#include "output/paginahtml.h"
#include "platform/db/catalog.h"
#include "platform/db/field.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/listings/estart_prueba.h"
#include "tests/output/listado_prueba.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using estart::D;

// The rows of the published page's data table as lpruebas::Filas gives them, for rows that open
// with "<TR VALIGN=TOP" as this listing's do.
QList<QStringList> FilasEA(const QStringList &lineas)
{
    // A copy is changed, as the caller's lines are constant. Only the alignment is taken out; what
    // follows it stays, so a row opening with "<TR VALIGN=TOP ID=g>" still gives "g" as its first
    // element.
    QStringList otras = lineas;
    for (QString &l : otras)
        l.replace(QStringLiteral("<TR VALIGN=TOP"), QStringLiteral("<TR"));
    return lpruebas::Filas(otras);
}

// Family bounds and grouping in the listing rest on this order. If the comparison and the tag
// disagreed, a range could leave out families that the tag places inside it.
TEST(Familias, AreComparedAsTheFamilyTagOrdersThem)
{
    // signo is the sign expected when a is compared with b: 0 for the same family, 1 when a comes
    // later, -1 when it comes earlier.
    struct Caso {
        const char *a, *b;
        int signo;
        const char *por_que;
    } casos[] = {
        {"bebidas", "Bebidas", 0, "letter case is ignored"},
        {"bebidas", "BEBIDAS", 0, "also all capitals"},
        {"òleos", "Oleos", 0, "and accents"},
        {"Òleos", "A", 1, "Òleos lies after A"},
        {"Òleos", "Z", -1, "and before Z"},
        {"bolleria", "bebidas", 1, "then the letters"},
        {"", "!", -1, "no family lies below every bound"},
        {"zumos", "\xc3\xbf", -1, "the character 255 is above every family"},
    };
    for (const Caso &c : casos) {
        const int r = CompararFamilias(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Reduces the result to -1, 0 or 1, so the test depends on its sign and not on its size.
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.por_que;
    }
    // The start of a family is in capitals and loses the accent of ò, but Ñ is kept as a letter of
    // its own: "año 2" becomes "AÑO 2" and not "ANO 2".
    EXPECT_EQ(InicioFamilia(QStringLiteral("bebidas")), QStringLiteral("BEBIDAS"));
    EXPECT_EQ(InicioFamilia(QStringLiteral("òleos")), QStringLiteral("OLEOS"));
    EXPECT_EQ(InicioFamilia(QStringLiteral("año 2")), QStringLiteral("AÑO 2"));
}

// Runs the queries straight over the shop's data, without a work table or a report. The root, the
// company and the shop are built in the order declared, each needing the one before it.
class EstArtDatos : public ::testing::Test {
protected:
    // Asks for the whole of 2025, as D takes day and month. conRecargo is left at its default, so
    // amounts come without VAT unless a test sets it.
    TConsultaEA Consulta(bool familias) const
    {
        TConsultaEA c;
        c.carpeta = DirDatos;
        c.porFamilias = familias;
        c.desde = D(1, 1);
        c.hasta = D(31, 12);
        return c;
    }
    // Adds up one article or one family. Siguiente returns true for every line it reads and says
    // in cuenta whether that line belongs in the totals, so lineas can be higher than the number
    // of lines added. Amounts are kept in cents and quantities in thousandths.
    static TTotalesEA Recorrer(const TConsultaEA &c, const QString &clave, int *lineas = nullptr)
    {
        TRecorridoEA r(c, clave);
        TTotalesEA t;
        bool cuenta = false;
        TLineaEA l;
        int n = 0;
        while (r.Siguiente(cuenta, l)) {
            ++n;
            if (cuenta)
                t.Sumar(l.salida, l.importe, l.cantidad, l.fecha);
        }
        if (lineas)
            *lineas = n;
        return t;
    }
    RaizDePrueba raiz_;
    lpruebas::Empresa empresa_;
    estart::Tienda tienda_;
};

TEST_F(EstArtDatos, AnArticleCountsItsLinesOfThePeriodThatMovedStock)
{
    int lineas = 0;
    // Four lines are read but not all are added. 20000 thousandths are 20 units in, and the 18,00
    // going out are 20,00 less 10 %.
    const TTotalesEA t = Recorrer(Consulta(false), QStringLiteral("A1"), &lineas);
    EXPECT_EQ(lineas, 4) << "the chart reads all the article's lines";
    EXPECT_EQ(t.entCentimos, 2000);
    EXPECT_EQ(t.entMilesimas, 20000);
    EXPECT_EQ(t.salCentimos, 1800) << "the header's 10 % discount; no VAT without surcharge";
    EXPECT_EQ(t.salMilesimas, 10000) << "neither the line not moving stock nor 2024's";
    EXPECT_EQ(t.entUlt, D(1, 3));
    EXPECT_EQ(t.salUlt, D(10, 3));
    EXPECT_EQ(Recorrer(Consulta(false), QStringLiteral("A")).salCentimos, 0)
        << "a code is matched whole, not as the start of A1 and A10";
}

TEST_F(EstArtDatos, UnderTheSurchargeAmountsCarryVatAndSurcharge)
{
    TConsultaEA c = Consulta(false);
    // VAT and surcharge are worked out on the discounted amount: 21 % of 18,00 is 3,78 and 5,2 %
    // is 0,94, in all 22,72. A10's net of 5,00 takes only its VAT of 1,05 and gives 6,05.
    c.conRecargo = true;
    const TTotalesEA t = Recorrer(c, QStringLiteral("A1"));
    EXPECT_EQ(t.salCentimos, 2272) << "18,00 + 3,78 + 0,94";
    EXPECT_EQ(t.entCentimos, 2420) << "20,00 + 4,20; the expense has no surcharge";
    EXPECT_EQ(Recorrer(c, QStringLiteral("A10")).salCentimos, 605)
        << "a ticket with VAT included: its net, never a surcharge";
}

TEST_F(EstArtDatos, AFamilyIsEverySpellingOfIt)
{
    // Whatever the spelling of the key, the same lines are found. The exits are 18,00 of A1, 5,00
    // of A10 and 3,00 of C1, 26,00 in all, and the last date is C1's.
    for (const char *clave : {"bebidas", "Bebidas", "BEBIDAS"}) {
        const TTotalesEA t = Recorrer(Consulta(true), QString::fromLatin1(clave));
        EXPECT_EQ(t.salCentimos, 2600) << clave << ": A1, A10 and C1 went out";
        EXPECT_EQ(t.salMilesimas, 16000) << clave;
        EXPECT_EQ(t.entCentimos, 2000) << clave;
        EXPECT_EQ(t.salUlt, D(16, 3)) << clave;
    }
    const TTotalesEA oleos = Recorrer(Consulta(true), QStringLiteral("òleos"));
    EXPECT_EQ(oleos.entCentimos, 700);
    // One key has the accent and the other does not, yet both reach article B1. Its exit in
    // pesetas is converted before it is added: 1000 / 166.386 = 6.01.
    for (const char *clave : {"bollería", "bolleria"}) {
        const TTotalesEA t = Recorrer(Consulta(true), QString::fromUtf8(clave));
        EXPECT_EQ(t.entCentimos, 1000) << clave << ": accents are ignored as the tag does";
        EXPECT_EQ(t.salCentimos, 601) << "1.000 pesetas are 6,01 euros";
    }
}

// ---- The listing ----

struct ConAplicacion {
    // As a member of the fixture, this creates the widgets application while the fixture is being
    // built, before principal_, which is declared after it.
    ConAplicacion() { AplicacionDeWidgets(); }
};

// Goes the whole way of the listing: the options fill a work table, and the report reads that
// table and publishes the page. The data come from the shop of the base fixture.
class EstArtListado : public EstArtDatos {
protected:
    // Prepares the work table and publishes the listing: its rows.
    QList<QStringList> Listar(TPreparacionEA::Opciones o, QStringList *pagina = nullptr)
    {
        // The folder and the period are always set here, so a test only gives the options it is
        // about. The options come by value and the caller can use them again.
        o.consulta.carpeta = DirDatos;
        o.consulta.desde = D(1, 1);
        o.consulta.hasta = D(31, 12);
        // The columns of the work table depend on whether it goes by families and on the
        // break-down, so the report below must be given the same two choices. The table lasts
        // until this method returns; its path is kept so that a test can look for it later.
        TTablaTrabajo trabajo(DirLocal, EstructuraTrabajoEA(o.consulta.porFamilias, o.desglose));
        ruta_ = trabajo.Ruta();
        TPreparacionEA p(o, trabajo.Tabla());
        // Each step does part of the work and returns false when nothing is left. The report must
        // not start earlier, or it would print an unfinished table.
        while (p.Paso()) {
        }
        TLEstArt l;
        l.PorFamilias = o.consulta.porFamilias;
        // Without bounds the report keeps its own defaults, and its conditions then speak of all
        // the families.
        if (!o.todos) {
            l.Desde = o.desdeClave;
            l.Hasta = o.hastaClave;
        }
        l.FechaInicial = o.consulta.desde;
        l.FechaFinal = o.consulta.hasta;
        l.Contabilizar = o.mascara;
        l.Desglose = o.desglose;
        // The report only points to the table, which it needs while publishing. Being declared
        // after trabajo, it is destroyed before it.
        l.Trabajo = &trabajo.Tabla();
        // A fixed date and time, so that the page does not change from one run to the next and can
        // be compared with the golden file.
        l.now = QDateTime(QDate(2026, 2, 14), QTime(9, 0));
        QStringList lineas;
        l.Publicar(lineas);
        if (pagina)
            *pagina = lineas;
        condiciones_ = l.Condiciones();
        return FilasEA(lineas);
    }
    ConAplicacion aplicacion_;
    lprueba::Principal principal_;
    QString ruta_, condiciones_;
};

TEST_F(EstArtListado, TheMaskChoosesTheLinesOfEachBlock)
{
    // The mask adds 1 for entries, 2 for exits and 4 for the balance. The first row printed for an
    // article has eight cells, with code and description; the rows below it have seven. A1's
    // balance is 18,00 - 20,00 = -2,00, which over the 10 units sold gives -0,20.
    struct Caso {
        int mascara;
        QList<QStringList> a1;
        const char *por_que;
    } casos[] = {
        {7,
         {{"", "A1", "Agua mineral de manantial 1,5 l", "E", "20,00", "20", "1,00", "01/03/2025"},
          {"", "", "S", "18,00", "10", "1,80", "10/03/2025"},
          {"", "", "B", "-2,00", "-10", "-0,20", ""}},
         "three lines"},
        {4,
         {{"", "A1", "Agua mineral de manantial 1,5 l", "B", "-2,00", "-10", "-0,20", ""}},
         "the balance alone, at the top, counting both sides"},
        {2,
         {{"", "A1", "Agua mineral de manantial 1,5 l", "S", "18,00", "10", "1,80", "10/03/2025"}},
         "exits only"},
    };
    for (const Caso &c : casos) {
        TPreparacionEA::Opciones o;
        o.mascara = c.mascara;
        const QList<QStringList> filas = Listar(o);
        // Stops here if there are too few rows. Row 0 holds the column titles, so A1's block
        // starts at row 1.
        ASSERT_GE(filas.size(), c.a1.size() + 1) << c.por_que;
        EXPECT_EQ(filas.mid(1, c.a1.size()), c.a1) << c.por_que;
    }
    // Only entries: the articles that only went out get no row.
    TPreparacionEA::Opciones o;
    // Eight cells and a code mark the first row of a block; the row of titles also has them and is
    // left out by its text.
    o.mascara = 1;
    QStringList codigos;
    for (const QStringList &f : Listar(o))
        if (f.size() == 8 && !f[1].isEmpty() && f[1] != QStringLiteral("Código"))
            codigos << f[1];
    EXPECT_EQ(codigos, (QStringList{"A1", "B1", "O1"}));
    // An entry never sold averages 0 on the balance and has no exit date.
    o.mascara = 7;
    // With mask 7 each block has its E, S and B rows together, so the two rows after O1's first
    // are its exits and its balance.
    const QList<QStringList> filas = Listar(o);
    const auto o1 = std::find_if(filas.begin(), filas.end(),
                                 [](const QStringList &f) { return f.value(1) == "O1"; });
    ASSERT_NE(o1, filas.end());
    EXPECT_EQ(*(o1 + 1), (QStringList{"", "", "S", "0,00", "0", "0,00", ""}));
    EXPECT_EQ(*(o1 + 2), (QStringList{"", "", "B", "-7,00", "-1", "0,00", ""}));
}

TEST_F(EstArtListado, ArticleBoundsAndFamilyBoundsInTheTagsOrder)
{
    TPreparacionEA::Opciones o;
    // With the balance alone each article or family takes one row of eight cells, so counting the
    // "B" rows gives the blocks.
    o.mascara = 4;
    o.todos = false;
    // Both bounds are included, as A10 and C1 are printed. A1 sorts before A10 and O1 after C1, so
    // neither appears.
    o.desdeClave = QStringLiteral("A10");
    o.hastaClave = QStringLiteral("C1");
    QStringList codigos;
    for (const QStringList &f : Listar(o))
        if (f.size() == 8 && f[3] == QLatin1String("B"))
            codigos << f[1];
    EXPECT_EQ(codigos, (QStringList{"A10", "B1", "C1"}));
    EXPECT_EQ(condiciones_, QStringLiteral("Desde el artículo \\\"A10\"\\ hasta el \\\"C1\"\\.\n"
                                           "Desde el día \\\"01/01/2025\"\\ hasta el "
                                           "\\\"31/12/2025\"\\."));

    // The same options go on, still with bounds. Each row is joined as family=codes=balance; for
    // bebidas the balance is 26,00 - 20,00 = 6,00.
    o.consulta.porFamilias = true;
    o.desdeClave = QStringLiteral("a");
    o.hastaClave = QStringLiteral("z");
    QStringList familias;
    for (const QStringList &f : Listar(o))
        if (f.size() == 8 && f[3] == QLatin1String("B"))
            familias << f[1] + u'=' + f[2] + u'=' + f[4];
    EXPECT_EQ(familias,
              (QStringList{"bebidas=A1, A10, C1=6,00", "bolleria=B1=-3,99", "òleos=O1=-7,00"}))
        << "Òleos between A and Z (folded: ò stays, í goes); Z1 without family left out";
    // Even without bounds, the article that has no family gets no row.
    o.todos = true;
    EXPECT_EQ(Listar(o).size(), 4) << "the header and the three families";
    EXPECT_EQ(condiciones_, QStringLiteral("De \\todas las familias\\.\n"
                                           "Desde el día \\\"01/01/2025\"\\ hasta el "
                                           "\\\"31/12/2025\"\\."));
}

TEST_F(EstArtListado, AFamilyOfManyArticlesShowsItsFirstCodesAndThenAnEllipsis)
{
    // Thirty articles of one family, each selling one unit at 1,00. Listed whole, their codes
    // would take 30 x 8 characters and 29 separators of 2, that is 298, far over the limit of 100
    // checked below. The number is padded to three digits so that the codes sort as they are
    // written.
    for (int i = 0; i < 30; ++i) {
        const QString codigo = QStringLiteral("LARGO%1").arg(i, 3, 10, QLatin1Char('0'));
        estart::Articulo(codigo, QStringLiteral("Tornillo"), QStringLiteral("Tornillería"));
        estart::Linea(QStringLiteral("S   0000009000%1").arg(i % 10), D(5, 5), codigo, 1, 1, 21);
    }
    TPreparacionEA::Opciones o;
    o.consulta.porFamilias = true;
    o.mascara = 2;
    const QList<QStringList> filas = Listar(o);
    // The family is written "Tornillería" and printed folded, in small letters and without the
    // accent.
    const auto t = std::find_if(filas.begin(), filas.end(), [](const QStringList &f) {
        return f.value(1) == QStringLiteral("tornilleria");
    });
    ASSERT_NE(t, filas.end());
    const QString d = t->at(2);
    EXPECT_TRUE(d.startsWith(QStringLiteral("LARGO000, LARGO001, ")));
    EXPECT_TRUE(d.endsWith(QStringLiteral(",..."))) << d.toStdString();
    EXPECT_LE(d.size(), 100);
    // The codes are cut once and the later articles add no further mark, although their amounts
    // still go into the total.
    EXPECT_EQ(d.count(QStringLiteral(",...")), 1);
    EXPECT_EQ(t->at(4), QStringLiteral("30,00")) << "every article counted";
}

TEST_F(EstArtListado, CombinationRowsPrintGreyWithoutCodeInTheirArticlesBlock)
{
    // A company with sizes: the lines carry their combination.
    RaizDePrueba raiz;
    // A second company with its own shop is set up beside the fixture's. Listar takes DirDatos
    // when it is called, so these must be built before it.
    lpruebas::Empresa empresa;
    estart::Tienda tienda(true);
    // Sizes are in use and broken down, colours are not, so a combination row shows only its size.
    UsarTallas = UsarTallasOColores = true;
    DesglosePorTallas = true;
    DesglosePorColores = false;
    HayDesglose = true;
    // The combination is the article's code filled with blanks to a fixed width and then the size.
    // These blanks are part of the value.
    estart::Linea(QStringLiteral("S   00000010002"), D(20, 3), QStringLiteral("C1"), 2, 3, 21, true,
                  true, QStringLiteral("C1            M   "));
    estart::Linea(QStringLiteral("S   00000010003"), D(21, 3), QStringLiteral("C1"), 3, 3, 21, true,
                  true, QStringLiteral("C1            L   "));
    TPreparacionEA::Opciones o;
    o.mascara = 2;
    o.desglose = true;
    o.todos = false;
    o.desdeClave = o.hastaClave = QStringLiteral("C1");
    QStringList pagina;
    const QList<QStringList> filas = Listar(o, &pagina);
    // The titles, the article and three combinations: no size, L and M.
    ASSERT_EQ(filas.size(), 5);
    // The article's row adds up its combinations: 3,00 + 9,00 + 6,00 = 18,00 and 1 + 3 + 2 = 6
    // units, with the latest of their dates.
    EXPECT_EQ(filas[1],
              (QStringList{"", "C1", "Café molido", "S", "18,00", "6", "3,00", "21/03/2025"}));
    EXPECT_EQ(filas[2], (QStringList{"g", "", "*", "S", "3,00", "1", "3,00", "16/03/2025"}))
        << "the line without combination";
    // L comes before M although M's line was written first: the rows follow the combination and
    // not the date.
    EXPECT_EQ(filas[3], (QStringList{"g", "", "* L", "S", "9,00", "3", "3,00", "21/03/2025"}));
    EXPECT_EQ(filas[4], (QStringList{"g", "", "* M", "S", "6,00", "2", "3,00", "20/03/2025"}));
    const QString html = pagina.join(u'\n');
    EXPECT_EQ(html.count(QStringLiteral("<TR VALIGN=TOP ID=g>")), 3);
    EXPECT_EQ(html.count(QStringLiteral("<HR COLOR=BLACK SIZE=1>")), 1)
        << "one framed block: the rule only after the last combination";
}

// The published page, byte for byte against tests/listings/golden (QUANTORIA_REGENERAR=1 writes
// it anew, to be read before keeping).
TEST_F(EstArtListado, ThePublishedPageEqualsItsGoldenFile)
{
    TPreparacionEA::Opciones o;
    o.mascara = 7;
    QStringList lineas;
    Listar(o, &lineas);
    // The comparison is made on the bytes to be written, so a change of encoding or of line ends
    // also counts as a difference.
    const QByteArray bytes = BytesPaginaHTML(lineas);
    const QString golden =
        QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/listings/golden/estadistica_articulos.htm");
    // After writing, the test goes on and compares with what it has just written, so a run with
    // the variable set only shows that the file could be saved. The inner block closes the file
    // before it is opened again for reading.
    if (qEnvironmentVariableIsSet("QUANTORIA_REGENERAR")) {
        QDir().mkpath(QFileInfo(golden).path());
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QFile f(golden);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes, f.readAll());
}

TEST_F(EstArtListado, TheWorkTableIsGoneAfterTheRun)
{
    TPreparacionEA::Opciones o;
    // The work table belongs to Listar and goes when it returns, which is why everything is
    // checked after the call.
    Listar(o);
    // Without this check an empty path would pass the next one, as no such file exists.
    EXPECT_FALSE(ruta_.isEmpty());
    EXPECT_FALSE(QFile::exists(ruta_));
    // Looks at the whole folder, so a companion file of the table left behind would also fail.
    EXPECT_TRUE(QDir(DirLocal).entryList(QDir::Files).isEmpty());
}

} // namespace
