// The conversions without a window: delivery notes, quotes and orders turned into invoices,
// delivery notes and expenses, and tickets gathered into one invoice, on a small company. The
// lines, totals, instalments, marks and stock each case leaves; a fourth VAT rate, an invoiced or
// missing source; processes killed at every write of a run, and two workstations converting the
// same quotes at once.
#include "conversor_prueba.h"

#include "comprobaciones_prueba.h"
#include "documentos_prueba.h"
#include "tests/comun/espera_prueba.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "documents/conversor.h"
#include "documents/lineasdoc.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace convprueba;
using docprueba::Linea;

namespace {

// Passed as the date of each conversion here, so it also anchors the expected instalments. From 31
// March, two months later is 31 May while 60 days later is 30 May, so the expected 31/05/2026
// tells counting by months from counting by days.
const QDate kHoy(2026, 3, 31);

// Gives each test a data folder, the tables with neither sizes nor batches, and a data module of
// its own. Tests store their sources with Crear, convert them through Convertir and then read the
// tables back, so what they check is what was written and not what the converter holds in memory.
class Conversor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root comes first, then the tables, then the data module; TearDown undoes the root
        // and the module in the opposite order.
        raiz_ = std::make_unique<RaizDePrueba>();
        docprueba::CrearTablas(docprueba::Ninguno);
        dm_ = std::make_unique<TDM1>();
        // DM1 is a plain pointer into what dm_ owns, so the two have to be set and cleared
        // together.
        DM1 = dm_.get();
    }
    void TearDown() override
    {
        // Cleared before the module is destroyed, so that the global never points at a dead
        // object. Tests that have already released dm_ can still end here, since resetting an
        // empty unique_ptr does nothing.
        DM1 = nullptr;
        dm_.reset();
        raiz_.reset();
    }

    // Converts the rows (number, party as listed) with the date kHoy; the messages are kept.
    TResultadoConversion Convertir(int origen, int destino, const QList<TFilaConversion> &filas)
    {
        // The series of three blanks is the same one the test numbers begin with, as in "   11".
        TConversion cv;
        cv.TipoOrigen = origen;
        cv.TipoDestino = destino;
        cv.Serie = QStringLiteral("   ");
        cv.Fecha = kHoy;
        // Messages pile up over all the calls a test makes, so a test that converts twice would
        // see both sets in mensajes_.
        cv.Aviso = [this](const QString &t) { mensajes_ << t; };
        return ConvertirDocumentos(cv, filas);
    }

    // One "CODIGO=STOCK" per article in code order, such as "ART1=14". Comparing whole lists also
    // catches an article that moved when it should have stayed as it was.
    static QStringList Stock()
    {
        db::Table a;
        a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        QStringList r;
        for (a.first(); !a.eof(); a.next())
            r << a.fieldByName(QStringLiteral("CODIGO")).asString() + u'=' +
                     a.fieldByName(QStringLiteral("STOCK")).asString();
        return r;
    }

    // Declared before dm_ so that it is destroyed after it, even if TearDown did not run.
    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
    QStringList mensajes_;
};

// The expected text of the comment line that heads each source's lines in a destination. It is
// compared character by character, so spacing and the date form (10/03/2026) must follow the
// converter's.
QString Separador(const char *palabra, const QString &numero, const QDate &fecha)
{
    return QStringLiteral("===== %1 nº %2 de %3 =====")
        .arg(QString::fromUtf8(palabra), NumeroConSerie(numero), FechaATexto(fecha));
}

// The instalments with amounts read as numbers: "TIPO|date|concept|amount".
QStringList PlazosNumericos(int tipo, const QString &numero)
{
    QStringList r;
    for (const QString &p : Plazos(tipo, numero)) {
        // Plazos joins exactly four fields, so index 3 exists. A concept holding a "|" would shift
        // the amount out of that place.
        QStringList c = p.split(u'|');
        // QString::number writes a decimal point whatever the locale, and two decimals are forced,
        // so amounts read 30.25 here while the header fields read by Campo show a comma, as in
        // 60,5.
        c[3] = QString::number(TextoAReal(c[3]), 'f', 2);
        r << c.join(u'|');
    }
    return r;
}

// Two notes of one party end up in one invoice. The first has terms "30 60" and the second none,
// and they still join: a difference in payment terms does not split the group, and the instalments
// expected below follow the first note's terms.
TEST_F(Conversor, TwoNotesOfOneCustomerMakeOneInvoiceWithSeparatorsAndHandOverTheirStock)
{
    const QString n1 = Crear({tdAlbaranes,
                              QStringLiteral("   11"),
                              QStringLiteral("Cliente Uno"),
                              {L("ART1", "2", "10"), Comentario("Entregado en mano")},
                              QStringLiteral("30 60")});
    Fuente f2{tdAlbaranes,
              QStringLiteral("   12"),
              QStringLiteral("Cliente Uno"),
              {L("ART2", "1", "30")}};
    f2.fecha = QDate(2026, 3, 20);
    const QString n2 = Crear(f2);
    // Taken after both notes are stored, because storing a note already takes its goods out. What
    // is compared later is then the effect of the conversion alone.
    const QStringList stock = Stock();

    const TResultadoConversion r =
        Convertir(tdAlbaranes, tdIngresos, {{n1, f2.nombre}, {n2, f2.nombre}});
    // An assertion that stops the test, since first() on an empty list is not allowed.
    ASSERT_EQ(r.Destinos.size(), 1);
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(u'\n').toStdString();
    const QString fra = r.Destinos.first();
    // Each note contributes its separator and then its lines in their own order, comments
    // included. Separators and comments carry N because they hold no goods.
    EXPECT_EQ(Resumen(LineasDe(tdIngresos, fra)),
              (QStringList{QStringLiteral("|") + Separador("albarán", n1, QDate(2026, 3, 10)) +
                               QStringLiteral("||||N"),
                           QStringLiteral("ART1|Artículo ART1|2|10|21|S"),
                           QStringLiteral("|Entregado en mano||||N"),
                           QStringLiteral("|") + Separador("albarán", n2, QDate(2026, 3, 20)) +
                               QStringLiteral("||||N"),
                           QStringLiteral("ART2|Artículo ART2|1|30|21|S")}));
    // The notes are marked and their lines no longer count for stock: the invoice's do.
    for (const QString &n : {n1, n2}) {
        // The goods have to count on one side only. If the notes kept their mark beside the
        // invoice's lines, the two ART1 and the one ART2 would be taken out twice; as the mark
        // passes from one to the other, the stock stays equal to the list taken before.
        EXPECT_TRUE(Facturado(tdAlbaranes, n));
        for (const TLineaDocumento &l : LineasDe(tdAlbaranes, n))
            EXPECT_FALSE(l.ValeStock) << l.RFALIN.toStdString();
    }
    EXPECT_EQ(Stock(), stock);
    EXPECT_EQ(Campo(tdIngresos, fra, "NOMBREF"), QStringLiteral("Cliente Uno"));
    // 2 x 10 + 1 x 30 = 50; with 21 % that makes 60.50, all of it pending because neither note had
    // anything paid.
    EXPECT_EQ(Campo(tdIngresos, fra, "BASE1"), QStringLiteral("50"));
    EXPECT_EQ(Campo(tdIngresos, fra, "IVA1"), QStringLiteral("21"));
    EXPECT_EQ(Campo(tdIngresos, fra, "PENDIENTE"), QStringLiteral("60,5"));
    // The latest operation date of the notes.
    EXPECT_EQ(Campo(tdIngresos, fra, "FECHAOPERA"), QStringLiteral("20/03/2026"));
    const QString conSerie = NumeroConSerie(fra);
    // The invoice's own row, of type 1, carries the total with a minus sign and the instalments
    // balance it: -60.50 + 30.25 + 30.25 = 0.
    EXPECT_EQ(
        PlazosNumericos(tdIngresos, fra),
        (QStringList{
            QStringLiteral("1|31/03/2026|Importe fra. ") + conSerie + QStringLiteral("|-60.50"),
            QStringLiteral("|30/04/2026|Plazo nº 1 fra. ") + conSerie + QStringLiteral("|30.25"),
            QStringLiteral("|31/05/2026|Plazo nº 2 fra. ") + conSerie + QStringLiteral("|30.25")}));
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// The instalments of a one-note invoice of 100,00 (rate 0) by the terms and what was paid.
struct CasoPlazos {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char *nombre;
    const char *formaPago;
    double pendiente; // of the note; -1: all of it
    // Copied into the global BorrarPlazos before the conversion. The cases show it empties the
    // list when the note is fully paid, and leaves the rows in place when something is still owed.
    bool borrarPlazos;
    // A first element "-" says that not even the own row is expected.
    QStringList esperados; // after the own row; "N" stands for the number with series
    // Compared as the text Campo gives, not as a number.
    const char *pendienteFactura;
    // Whether the conversion must give exactly one message; otherwise it must give none.
    bool mensaje;
};

// Conversor already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlazosDeConversion : public Conversor, public ::testing::WithParamInterface<CasoPlazos> {};

// Runs one note through a conversion for each case. The own row is the same whenever it is
// present, so it is built here and the cases list only what comes after it.
TEST_P(PlazosDeConversion, FollowTheTermsAndWhatWasPaid)
{
    const CasoPlazos &c = GetParam();
    // Set in every case, true or false, so that no case depends on the one that ran before it.
    BorrarPlazos = c.borrarPlazos;
    Fuente f{tdAlbaranes,
             QStringLiteral("   5"),
             QStringLiteral("Cliente"),
             {L("ART1", "1", "100", "0")},
             QString::fromUtf8(c.formaPago)};
    // Crear stores the whole total for a negative value; 40 leaves 60 of the 100 as already paid.
    f.pendiente = c.pendiente;
    const QString n = Crear(f);
    const TResultadoConversion r = Convertir(tdAlbaranes, tdIngresos, {{n, f.nombre}});
    ASSERT_EQ(r.Destinos.size(), 1);
    const QString fra = r.Destinos.first();
    const QString conSerie = NumeroConSerie(fra);
    QStringList esperados;
    // The own row is expected unless the case starts with "-" or lists nothing at all.
    if (!c.esperados.isEmpty() && c.esperados.first() != QLatin1String("-"))
        esperados << QStringLiteral("1|31/03/2026|Importe fra. ") + conSerie +
                         QStringLiteral("|-100.00");
    // The replacement hits every capital N in the text, so a case's concepts must not hold another
    // one. "|30/04/2026|Plazo nº 1 fra. N|33.33" is fine because "nº" is in lower case.
    for (const QString &e : c.esperados)
        if (e != QLatin1String("-"))
            esperados << QString(e).replace(QStringLiteral("N"), conSerie);
    EXPECT_EQ(PlazosNumericos(tdIngresos, fra), esperados);
    EXPECT_EQ(Campo(tdIngresos, fra, "PENDIENTE"), QString::fromLatin1(c.pendienteFactura));
    EXPECT_EQ(mensajes_.size(), c.mensaje ? 1 : 0) << mensajes_.join(u'\n').toStdString();
}

// In three months 100 splits into 33.33, 33.34 and 33.33, the steps between the running totals
// 33.33, 66.67 and 100, so no cent is lost. "2 o 3 meses" names two figures: one instalment on the
// invoice date and a message. What was paid appears as a row marked X; with 40 pending and no
// terms, an X row of 60 and one instalment of 40 on the invoice date.
INSTANTIATE_TEST_SUITE_P(
    Casos, PlazosDeConversion,
    ::testing::Values(
        CasoPlazos{"TresMesesPartenCienEnCentimosExactos",
                   "3 meses",
                   -1,
                   false,
                   {QStringLiteral("|30/04/2026|Plazo nº 1 fra. N|33.33"),
                    QStringLiteral("|31/05/2026|Plazo nº 2 fra. N|33.34"),
                    QStringLiteral("|30/06/2026|Plazo nº 3 fra. N|33.33")},
                   "100",
                   false},
        CasoPlazos{"DiasSinMes",
                   "30/60 días",
                   -1,
                   false,
                   {QStringLiteral("|30/04/2026|Plazo nº 1 fra. N|50.00"),
                    QStringLiteral("|31/05/2026|Plazo nº 2 fra. N|50.00")},
                   "100",
                   false},
        CasoPlazos{"MesConDosCifras",
                   "2 o 3 meses",
                   -1,
                   false,
                   {QStringLiteral("|31/03/2026|Plazo nº 1 fra. N|100.00")},
                   "100",
                   true},
        CasoPlazos{"TodoPagado",
                   "30",
                   0,
                   false,
                   {QStringLiteral("X|31/03/2026|Pagado en albarán|100.00")},
                   "0",
                   false},
        CasoPlazos{"TodoPagadoConBorrarPlazos", "30", 0, true, {QStringLiteral("-")}, "0", false},
        CasoPlazos{"PagadoEnParte",
                   "",
                   40,
                   true,
                   {QStringLiteral("X|31/03/2026|Pagado en albarán|60.00"),
                    QStringLiteral("|31/03/2026|Plazo nº 1 fra. N|40.00")},
                   "40",
                   false}),
    [](const auto &info) { return std::string(info.param.nombre); });

// With merging on, lines are summed when code, concept and price agree, the concept without regard
// to case: 2 "Camisa" and 3 "CAMISA" at 10 give 5 under the first spelling. The one at 12 stays a
// line of its own. The separators go as well as the comment, and ART2 moves behind ART1 although
// it was stored first.
TEST_F(Conversor, MergingSumsEqualLinesDropsCommentsAndSortsByCode)
{
    // A global option that the conversion reads, so it must be set before Convertir is called.
    ResumirArticulos = true;
    const QString n1 =
        Crear({tdAlbaranes,
               QStringLiteral("   1"),
               QStringLiteral("Uno"),
               {L("ART2", "1", "30"), Comentario("Nota"), L("ART1", "2", "10", "21", "Camisa")}});
    const QString n2 =
        Crear({tdAlbaranes,
               QStringLiteral("   2"),
               QStringLiteral("Uno"),
               {L("ART1", "3", "10", "21", "CAMISA"), L("ART1", "1", "12", "21", "Camisa")}});
    const TResultadoConversion r = Convertir(
        tdAlbaranes, tdIngresos, {{n1, QStringLiteral("Uno")}, {n2, QStringLiteral("Uno")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    EXPECT_EQ(Resumen(LineasDe(tdIngresos, r.Destinos.first())),
              (QStringList{QStringLiteral("ART1|Camisa|5|10|21|S"),
                           QStringLiteral("ART1|Camisa|1|12|21|S"),
                           QStringLiteral("ART2|Artículo ART2|1|30|21|S")}));
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// A row joins the destination being built only if its party, compared with case, and its discount
// agree with it. Rows are not gathered from further away: the fourth note matches the second but
// comes after one with a discount, and so gets an invoice of its own. Callers wanting fewer
// documents must order the rows first.
TEST_F(Conversor, PartiesAndTermsThatDifferMakeDocumentsOfTheirOwn)
{
    const QString a = Crear(
        {tdAlbaranes, QStringLiteral("   1"), QStringLiteral("alfa"), {L("ART1", "1", "10")}});
    const QString b = Crear(
        {tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Alfa"), {L("ART1", "1", "10")}});
    Fuente fc{tdAlbaranes, QStringLiteral("   3"), QStringLiteral("Alfa"), {L("ART2", "1", "10")}};
    fc.descuento = 10;
    const QString c = Crear(fc);
    const QString d = Crear(
        {tdAlbaranes, QStringLiteral("   4"), QStringLiteral("Alfa"), {L("ART2", "1", "10")}});
    const TResultadoConversion r = Convertir(tdAlbaranes, tdIngresos,
                                             {{a, QStringLiteral("alfa")},
                                              {b, QStringLiteral("Alfa")},
                                              {c, QStringLiteral("Alfa")},
                                              {d, QStringLiteral("Alfa")}});
    // alfa; Alfa without discount; Alfa with 10 %; Alfa without discount again.
    ASSERT_EQ(r.Destinos.size(), 4);
    // Index 2 is the discounted note's invoice, as destinations come in the order of the rows: 10
    // less 10 % leaves a base of 9.
    EXPECT_EQ(Campo(tdIngresos, r.Destinos[2], "DESCUENTO"), QStringLiteral("10"));
    EXPECT_EQ(Campo(tdIngresos, r.Destinos[2], "BASE1"), QStringLiteral("9"));
    EXPECT_EQ(r.Convertidos, (QStringList{a, b, c, d}));
}

// 1000 pesetas at 166.386 to the euro are 6.01012. The line keeps the five decimals, the base is
// 10 + 6.01012 rounded to 16.01, and the paid part is rounded by itself to 6.01, which leaves
// exactly the 10 of the euro note pending.
TEST_F(Conversor, APesetaNoteJoinsAEuroGroupConvertedUnroundedAndItsPaidPartRounded)
{
    const QString e = Crear(
        {tdAlbaranes, QStringLiteral("   1"), QStringLiteral("Uno"), {L("ART1", "1", "10", "0")}});
    // Rate 0 on both notes keeps tax out of the sums, so the figures below show the currency
    // conversion alone.
    Fuente p{
        tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Uno"), {L("ART2", "1", "1000", "0")}};
    p.euro = false;
    p.fecha = QDate(2001, 12, 1);
    // Zero pending means the peseta note was paid in full, which is what brings the X row into the
    // invoice.
    p.pendiente = 0;
    const QString n = Crear(p);
    const TResultadoConversion r = Convertir(
        tdAlbaranes, tdIngresos, {{e, QStringLiteral("Uno")}, {n, QStringLiteral("Uno")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    const QString fra = r.Destinos.first();
    const QList<TLineaDocumento> lineas = LineasDe(tdIngresos, fra);
    // Two separators and two article lines, so index 3 is the peseta note's article.
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(lineas[3].Precio, QStringLiteral("6,01012"));
    EXPECT_TRUE(lineas[3].Euro);
    EXPECT_EQ(Campo(tdIngresos, fra, "EURO"), QStringLiteral("True"));
    EXPECT_EQ(Campo(tdIngresos, fra, "BASE1"), QStringLiteral("16,01"));
    EXPECT_EQ(Campo(tdIngresos, fra, "PENDIENTE"), QStringLiteral("10"));
    EXPECT_TRUE(PlazosNumericos(tdIngresos, fra)
                    .contains(QStringLiteral("X|31/03/2026|Pagado en albarán|6.01")));
}

// A quote holds no stock, so here the conversion really moves it, unlike from a note to an invoice
// where the mark merely changes hands.
TEST_F(Conversor, AQuoteIntoADeliveryNoteTakesItsStockOutAndStaysToBeInvoiced)
{
    const QString q = Crear({tdPresupuestos,
                             QStringLiteral("   7"),
                             QStringLiteral("Uno"),
                             {L("ART1", "3", "10")},
                             QStringLiteral("30")});
    const QStringList antes = Stock();
    // Still the starting stock: storing a quote for three ART1 took nothing out.
    EXPECT_EQ(antes, (QStringList{QStringLiteral("ART1=14"), QStringLiteral("ART2=5")}));
    const TResultadoConversion r =
        Convertir(tdPresupuestos, tdAlbaranes, {{q, QStringLiteral("Uno")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    const QString alb = r.Destinos.first();
    // The quote is marked as converted, but the new note is not, so it can itself be converted
    // into an invoice later.
    EXPECT_EQ(Campo(tdAlbaranes, alb, "FACTURADO"), QStringLiteral("False"));
    EXPECT_TRUE(Facturado(tdPresupuestos, q));
    EXPECT_EQ(Stock(), (QStringList{QStringLiteral("ART1=11"), QStringLiteral("ART2=5")}));
    // The conversion date and not the quote's own 10/03/2026.
    EXPECT_EQ(Campo(tdAlbaranes, alb, "FECHAOPERA"), QStringLiteral("31/03/2026"));
    // 3 x 10 plus 21 % is 36.30, negative as in an invoice's own row; the concept says "alb."
    // instead of "fra.".
    EXPECT_EQ(PlazosNumericos(tdAlbaranes, alb).first(),
              QStringLiteral("1|31/03/2026|Importe alb. ") + NumeroConSerie(alb) +
                  QStringLiteral("|-36.30"));
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// Orders bring goods in. One has its goods already counted and the other has not, and the same
// expense must end up holding both without entering the first twice.
TEST_F(Conversor, OrdersIntoAnExpenseEnterOnlyTheStockNotYetReceived)
{
    const QString recibido =
        Crear({tdPedidos, QStringLiteral("   1"), QStringLiteral("Prov"), {L("ART1", "4", "5")}});
    const QString pendiente =
        Crear({tdPedidos, QStringLiteral("   2"), QStringLiteral("Prov"), {L("ART2", "2", "7")}});
    {
        db::Table l;
        // Takes the stock mark off the second order's lines, which stands for goods not yet
        // received. The block closes the table before the conversion starts.
        CambiarValeStock(l, u'D', pendiente, false);
    }
    // 14 + 4 = 18 for the received order; ART2 is back at its starting 5.
    EXPECT_EQ(Stock(), (QStringList{QStringLiteral("ART1=18"), QStringLiteral("ART2=5")}));
    const TResultadoConversion r =
        Convertir(tdPedidos, tdGastos,
                  {{recibido, QStringLiteral("Prov")}, {pendiente, QStringLiteral("Prov")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    const QString gasto = r.Destinos.first();
    // ART1 stays at 18 because its line only handed its mark over; ART2 goes from 5 to 7 as its
    // two units enter now.
    EXPECT_EQ(Stock(), (QStringList{QStringLiteral("ART1=18"), QStringLiteral("ART2=7")}));
    const QStringList lineas = Resumen(LineasDe(tdGastos, gasto));
    // On the list, contains looks for a whole line; on the first line further down it looks for a
    // piece of text, enough to recognise the separator.
    EXPECT_TRUE(lineas.contains(QStringLiteral("ART1|Artículo ART1|4|5|21|S")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("ART2|Artículo ART2|2|7|21|S")));
    EXPECT_TRUE(lineas.first().contains(QStringLiteral("pedido nº")));
    EXPECT_EQ(Campo(tdGastos, gasto, "SINCONT"), QStringLiteral("False"));
    EXPECT_TRUE(Facturado(tdPedidos, recibido));
    EXPECT_TRUE(Facturado(tdPedidos, pendiente));
    docprueba::ComprobarStock(docprueba::Ninguno);
}

TEST_F(Conversor, ALineAfterAGapInTheNumbersIsNotCopied)
{
    // Leaves the separators out, so the summary compared below holds article lines alone.
    SinCabeceras = true;
    const QString n = Crear({tdAlbaranes,
                             QStringLiteral("   1"),
                             QStringLiteral("Uno"),
                             {L("ART1", "1", "1"), L("ART1", "2", "2"), L("ART2", "3", "3")}});
    {
        db::Table l;
        l.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
        // Lines are numbered from 1, so this is the second one. The block closes the writable
        // table before the conversion opens it.
        ASSERT_TRUE(l.findKey({ClaveLinea(u'A', n, 2)}));
        l.deleteRecord();
    }
    const TResultadoConversion r = Convertir(tdAlbaranes, tdIngresos, {{n, QStringLiteral("Uno")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    EXPECT_EQ(Resumen(LineasDe(tdIngresos, r.Destinos.first())),
              QStringList{QStringLiteral("ART1|Artículo ART1|1|1|21|S")});
}

// The rates 4, 10, 21 and 0 are four, since 0 counts as a rate too, and a header has room for
// three. The failure belongs to that destination: its source stays as it was and the next party is
// still converted.
TEST_F(Conversor, AFourthRateLeavesItsDestinationUnwrittenAndTheRunGoesOn)
{
    const QString malo = Crear({tdAlbaranes,
                                QStringLiteral("   1"),
                                QStringLiteral("Uno"),
                                {L("ART1", "1", "1", "4"), L("ART1", "1", "1", "10"),
                                 L("ART2", "1", "1", "21"), L("ART2", "1", "1", "0")}});
    const QString bueno =
        Crear({tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Dos"), {L("ART1", "1", "1")}});
    const QStringList stock = Stock();
    const TResultadoConversion r = Convertir(
        tdAlbaranes, tdIngresos, {{malo, QStringLiteral("Uno")}, {bueno, QStringLiteral("Dos")}});
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Tres IVAS son el máximo por documento.")});
    ASSERT_EQ(r.Destinos.size(), 1);
    EXPECT_EQ(Campo(tdIngresos, r.Destinos.first(), "NOMBREF"), QStringLiteral("Dos"));
    // The header table is counted as well as r.Destinos, because a half-written invoice would show
    // only in the table.
    EXPECT_EQ(Numeros(tdIngresos).size(), 1);
    EXPECT_FALSE(Facturado(tdAlbaranes, malo));
    for (const TLineaDocumento &l : LineasDe(tdAlbaranes, malo))
        EXPECT_TRUE(l.ValeStock);
    EXPECT_EQ(Stock(), stock);
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// An invoiced source costs a message and the run goes on; a missing one ends the run. What matters
// then is which destinations were already finished: the change of party from Uno to Dos had closed
// the first one.
TEST_F(Conversor, AnInvoicedSourceIsSkippedAndAMissingOneStopsTheRun)
{
    Fuente ya{tdAlbaranes, QStringLiteral("   1"), QStringLiteral("Uno"), {L("ART1", "1", "1")}};
    ya.facturado = true;
    const QString facturado = Crear(ya);
    const QString uno =
        Crear({tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Uno"), {L("ART1", "1", "1")}});
    const QString dos =
        Crear({tdAlbaranes, QStringLiteral("   3"), QStringLiteral("Dos"), {L("ART1", "1", "1")}});
    const QString tres =
        Crear({tdAlbaranes, QStringLiteral("   5"), QStringLiteral("Tres"), {L("ART1", "1", "1")}});
    const TResultadoConversion r = Convertir(tdAlbaranes, tdIngresos,
                                             {{facturado, QStringLiteral("Uno")},
                                              {uno, QStringLiteral("Uno")},
                                              {dos, QStringLiteral("Dos")},
                                              {QStringLiteral("   4"), QStringLiteral("Dos")},
                                              {tres, QStringLiteral("Tres")}});
    EXPECT_EQ(mensajes_, (QStringList{TextoYaFacturado(facturado, false),
                                      TextoNoEncontrado(QStringLiteral("   4"))}));
    // Number 3 had been accepted before the missing 4 was met, but both belong to the same party,
    // so its invoice was still being built and is dropped. Number 5 is never reached. That leaves
    // one destination and one converted source.
    EXPECT_TRUE(r.Interrumpida);
    ASSERT_EQ(r.Destinos.size(), 1);
    EXPECT_EQ(r.Convertidos, QStringList{uno});
    EXPECT_FALSE(Facturado(tdAlbaranes, dos));
    EXPECT_FALSE(Facturado(tdAlbaranes, tres));
    EXPECT_EQ(mensajes_[1],
              QStringLiteral("El documento nº 4 no ha sido encontrado.\r\rImposible facturar."));
}

// A note held at another workstation: the run waits; a cancelled wait ends it with the engine's
// error, the destination being built absent and its notes unmarked, the one finished before kept.
TEST_F(Conversor, ACancelledWaitLeavesTheDestinationAbsentAndItsSourcesUnmarked)
{
    const QString uno =
        Crear({tdAlbaranes, QStringLiteral("   1"), QStringLiteral("Uno"), {L("ART1", "1", "1")}});
    const QString dos =
        Crear({tdAlbaranes, QStringLiteral("   2"), QStringLiteral("Dos"), {L("ART1", "2", "1")}});
    const QString retenida =
        Crear({tdAlbaranes, QStringLiteral("   3"), QStringLiteral("Dos"), {L("ART2", "1", "1")}});
    const QStringList stock = Stock();
    // The other workstation takes the record lock with edit() and keeps it while esperar() blocks,
    // until Soltar is called; cancel() then lets go without changing the note.
    pruebas::OtroPuesto otro([&](const std::function<void()> &esperar) {
        db::Table c;
        c.open(DirDatos, TablaCabecera(tdAlbaranes), QStringLiteral("NUMERO"));
        if (!c.findKey({AjustarAncho(retenida, 10)}))
            return;
        c.edit();
        esperar();
        c.cancel();
    });
    ASSERT_TRUE(otro.Listo());
    int pausas = 0;
    // Called at each pause of a blocked run with the count so far; returning true gives up. The
    // first pause is let through and the second cancels, hence the two pauses expected below.
    pruebas::EsperaInstalada espera([&](int n) {
        pausas = n;
        return n >= 2;
    });
    try {
        // The second and third notes share a party, so the held one is met when the second has
        // already been taken into the same invoice. That is the state that has to be undone.
        Convertir(tdAlbaranes, tdIngresos,
                  {{uno, QStringLiteral("Uno")},
                   {dos, QStringLiteral("Dos")},
                   {retenida, QStringLiteral("Dos")}});
        // Reached only if the conversion returned normally, which would mean the lock did not hold
        // it up.
        ADD_FAILURE() << "the run did not wait";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
    }
    EXPECT_EQ(pausas, 2);
    // The held note is released before the checks read the tables.
    otro.Soltar();
    const QStringList facturas = Numeros(tdIngresos);
    // The invoice for Uno was complete before the wait began, so giving up later does not take it
    // back.
    ASSERT_EQ(facturas.size(), 1);
    EXPECT_EQ(Campo(tdIngresos, facturas.first(), "NOMBREF"), QStringLiteral("Uno"));
    EXPECT_TRUE(Facturado(tdAlbaranes, uno));
    EXPECT_FALSE(Facturado(tdAlbaranes, dos));
    EXPECT_FALSE(Facturado(tdAlbaranes, retenida));
    for (const TLineaDocumento &l : LineasDe(tdAlbaranes, dos))
        EXPECT_TRUE(l.ValeStock);
    EXPECT_EQ(Stock(), stock);
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// With sizes and colours, and with batches: the destination's lines keep each source line's
// size and colour or batch and expiry, and the stock of each of them follows (a quote's moved now,
// a note's handed over).
class ConversorModos : public ::testing::TestWithParam<docprueba::Modo> {
protected:
    void SetUp() override
    {
        raiz_ = std::make_unique<RaizDePrueba>();
        // The mode decides how the tables are made, which is why this fixture cannot share
        // Conversor's SetUp, fixed to Ninguno.
        docprueba::CrearTablas(GetParam());
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }
    void TearDown() override
    {
        DM1 = nullptr;
        dm_.reset();
        raiz_.reset();
    }
    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
};

// Converts a note and then a quote, so that both ways of treating stock are run with each mode.
// The note's invoice is checked through the stock alone; the quote's also line by line.
TEST_P(ConversorModos, LinesKeepTheirSizeColourOrBatchAndTheirStockFollows)
{
    const bool tallas = GetParam() == docprueba::Tallas;
    // Builds a line for either mode from one argument list. With sizes, the key is cut after four
    // characters: "M   0FF0000" gives the size "M   " and the colour "0FF0000". With batches, the
    // key is the batch whole and caducidad its expiry.
    auto linea = [tallas](const char *codigo, const char *clave, const char *caducidad,
                          const char *cantidad) {
        Linea l = L(codigo, cantidad, "10");
        l.clave = tallas ? QString::fromLatin1(clave).left(4) : QString::fromLatin1(clave);
        l.caducidadOColor =
            tallas ? QString::fromLatin1(clave).mid(4) : QString::fromLatin1(caducidad);
        return l;
    };
    // Both sources are numbered 1 without clashing, because each kind of document has its own
    // header table.
    const QString nota = Crear({tdAlbaranes,
                                QStringLiteral("   1"),
                                QStringLiteral("Uno"),
                                {tallas ? linea("ART1", "M   0FF0000", "", "2")
                                        : linea("ART1", "L1", "01/03/2030", "2")}});
    const QString presupuesto = Crear(
        {tdPresupuestos,
         QStringLiteral("   1"),
         QStringLiteral("Uno"),
         {tallas ? linea("ART2", "XL  00000FF", "", "1") : linea("ART2", "B7", "01/01/2031", "1"),
          tallas ? linea("ART1", "L   0FF0000", "", "3")
                 : linea("ART1", "L2", "01/06/2030", "3")}});
    // One conversion serves both runs; only the kind of source changes between them, so the rest
    // must hold for both.
    TConversion cv;
    cv.TipoDestino = tdIngresos;
    cv.Serie = QStringLiteral("   ");
    cv.Fecha = kHoy;
    cv.TipoOrigen = tdAlbaranes;
    ASSERT_EQ(ConvertirDocumentos(cv, {{nota, QStringLiteral("Uno")}}).Destinos.size(), 1);
    cv.TipoOrigen = tdPresupuestos;
    const TResultadoConversion r = ConvertirDocumentos(cv, {{presupuesto, QStringLiteral("Uno")}});
    ASSERT_EQ(r.Destinos.size(), 1);
    QStringList claves;
    // Skipping comments leaves out the separator. trimmed() cuts only the ends of the size and
    // colour key, so the blanks between code, size and colour are still compared.
    for (const TLineaDocumento &l : LineasDe(tdIngresos, r.Destinos.first()))
        if (!l.Comentario)
            claves << (tallas ? l.CTC.trimmed() : l.Lote + u' ' + FechaATexto(l.Caducidad));
    const QStringList esperadas =
        tallas ? QStringList{QStringLiteral("ART2          XL  00000FF"),
                             QStringLiteral("ART1          L   0FF0000")}
               : QStringList{QStringLiteral("B7 01/01/2031"), QStringLiteral("L2 01/06/2030")};
    EXPECT_EQ(claves, esperadas);
    docprueba::ComprobarStock(GetParam());
}

// The mode with neither sizes nor batches is the one the Conversor tests run in.
INSTANTIATE_TEST_SUITE_P(Modos, ConversorModos,
                         ::testing::Values(docprueba::Tallas, docprueba::Lotes),
                         [](const auto &info) {
                             return std::string(docprueba::NombreModo(info.param));
                         });

// ---- Tickets ----

QString Tique(const char *numero, const QDate &fecha, bool euro,
              const QList<std::pair<double, double>> &grupos, bool facturado = false)
{
    // Writes a ticket's header straight into its table. Each pair in grupos is the rate first and
    // the base second, so {{21, 10}} stores IVA1 = 21 and BASE1 = 10. Returns NUMERO as read back
    // from the table, the form the later lookups and comparisons use.
    db::Table t;
    t.open(DirDatos, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
    t.append();
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(numero));
    t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
    t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
    // All three pairs of fields are written, with zeros where the ticket has no group. A fourth
    // group would be left out.
    for (int i = 0; i < 3; ++i) {
        t.fieldByName(QStringLiteral("BASE%1").arg(i + 1))
            .setAsFloat(i < grupos.size() ? grupos[i].second : 0);
        t.fieldByName(QStringLiteral("IVA%1").arg(i + 1))
            .setAsFloat(i < grupos.size() ? grupos[i].first : 0);
    }
    t.post();
    return t.fieldByName(QStringLiteral("NUMERO")).asString();
}

// At 21 %: 10 + 20 + 5.5 = 35.5. At 10 %: 4 plus 1000 pesetas, 6.01 euros, make 10.01. The 21 %
// line comes first because ticket 1 brought it in, though ticket 2 lists 10 % first. Ticket 5 is
// already invoiced; ticket 6 would add rates 4 and 0 to the two in use, so it is left out whole.
TEST_F(Conversor, TicketsMakeOneInvoiceWithALinePerRateInTheOrderMet)
{
    QStringList numeros{Tique("   1", QDate(2026, 3, 1), true, {{21, 10}}),
                        Tique("   2", QDate(2026, 3, 5), true, {{10, 4}, {21, 20}}),
                        Tique("   3", QDate(2001, 6, 1), false, {{10, 1000}}),
                        Tique("   4", QDate(2026, 3, 3), true, {{21, 5.5}}),
                        Tique("   5", QDate(2026, 3, 9), true, {{21, 1}}, true),
                        Tique("   6", QDate(2026, 3, 9), true, {{4, 1}, {0, 2}})};
    QStringList avisos;
    // Unlike the conversions above, all the tickets go to a single invoice, with no grouping by
    // party.
    const TResultadoConversion r = FacturarTiques(QStringLiteral("   "), numeros, kHoy,
                                                  [&](const QString &t) { avisos << t; }, {});
    ASSERT_EQ(r.Destinos.size(), 1);
    const QString fra = r.Destinos.first();
    EXPECT_EQ(avisos, (QStringList{TextoYaFacturado(numeros[4], true),
                                   QStringLiteral("Tres IVAS son el máximo por factura.")}));
    EXPECT_EQ(Resumen(LineasDe(tdIngresos, fra)),
              (QStringList{QStringLiteral("|Ventas del día|1|35,5|21|S"),
                           QStringLiteral("|Ventas del día|1|10,01|10|S")}));
    EXPECT_EQ(Campo(tdIngresos, fra, "NOMBREF"), QStringLiteral("Ventas en Mostrador"));
    // The latest date among the tickets taken, from ticket 2. The two dated 9 March were left out
    // and so do not count.
    EXPECT_EQ(Campo(tdIngresos, fra, "FECHAOPERA"), QStringLiteral("05/03/2026"));
    EXPECT_EQ(Campo(tdIngresos, fra, "FECHA"), QStringLiteral("31/03/2026"));
    // Nothing is left to collect on an invoice of tickets, hence no instalments either.
    EXPECT_EQ(Campo(tdIngresos, fra, "PENDIENTE"), QStringLiteral("0"));
    EXPECT_TRUE(Plazos(tdIngresos, fra).isEmpty());
    EXPECT_EQ(r.Convertidos, (QStringList{numeros[0], numeros[1], numeros[2], numeros[3]}));
    EXPECT_FALSE(Facturado(tdMostrador, numeros[5]));
    // A missing ticket writes no invoice and leaves the others unmarked.
    const QString otro = Tique("   7", QDate(2026, 3, 9), true, {{21, 1}});
    // As there is only one invoice, one missing ticket stops all of it: no earlier group is kept,
    // as happens when documents are converted. The count of 1 further down is the invoice of the
    // first call.
    const TResultadoConversion r2 =
        FacturarTiques(QStringLiteral("   "), {otro, QStringLiteral("   9")}, kHoy,
                       [&](const QString &t) { avisos << t; }, {});
    EXPECT_TRUE(r2.Destinos.isEmpty());
    EXPECT_FALSE(Facturado(tdMostrador, otro));
    EXPECT_EQ(Numeros(tdIngresos).size(), 1);
}

// ---- Between processes ----

// Every table of the company opened once (a killed run is rolled back) and its indexes checked.
void AbrirYComprobarIndices()
{
    QStringList tablas{QStringLiteral("ARTICULO"), QStringLiteral("CONTENI1"),
                       QStringLiteral("PLAZOS1")};
    // Goes through every kind of document and not just those converted, so damage to a header
    // table that should not have been touched shows too.
    for (int tipo = 0; tipo < NumeroTiposDocumento; ++tipo)
        tablas.append(TipoDocumento(tipo).Base + u'1');
    for (const QString &t : tablas) {
        db::Table tabla;
        // Opened with the default access, not read-only as the readers of the other helpers are.
        tabla.open(DirDatos, t);
        EXPECT_EQ(tabla.checkIndexes(), QStringList()) << t.toStdString();
    }
}

// Each source is marked and named by the separator of exactly one destination (of the kinds
// given) holding its lines, or unmarked and on none, its lines still counting for stock; the
// articles' stock equals what the valued lines say.
void ComprobarConversion(int origen, const QList<int> &destinos, const QStringList &fuentes,
                         const char *palabra)
{
    // How many separators name each source, counted over all the destinations together, so a
    // source copied into an invoice and also into a delivery note counts as two.
    QHash<QString, int> apariciones;
    for (int destino : destinos)
        for (const QString &d : Numeros(destino)) {
            // copiadas counts the destination's article lines and esperadas the lines of the
            // sources its separators name. As every source line goes into esperadas, the sources
            // must hold no comments, and separators must be switched on.
            int esperadas = 0, copiadas = 0;
            for (const TLineaDocumento &l : LineasDe(destino, d)) {
                if (!l.Comentario) {
                    ++copiadas;
                    continue;
                }
                // The blank after the number matters: without it, the separator of number 11 would
                // also match number 1.
                for (const QString &f : fuentes)
                    if (l.Concepto.startsWith(
                            QStringLiteral("===== %1 nº %2 ")
                                .arg(QString::fromUtf8(palabra), NumeroConSerie(f)))) {
                        ++apariciones[f];
                        esperadas += int(LineasDe(origen, f).size());
                    }
            }
            EXPECT_EQ(copiadas, esperadas) << d.toStdString();
            // No destination may be left with its lines written and its instalments missing.
            EXPECT_FALSE(Plazos(destino, d).isEmpty()) << d.toStdString();
        }
    for (const QString &f : fuentes) {
        const bool marcado = Facturado(origen, f);
        // value() gives 0 for a source no separator named. The comparison fails both for a marked
        // source whose copy is absent and for a copy whose source is unmarked.
        EXPECT_EQ(apariciones.value(f), marcado ? 1 : 0) << f.toStdString();
        // Only notes are checked, because their lines hold stock until the invoice's take over;
        // quotes hold none at any time.
        if (origen == tdAlbaranes) {
            for (const TLineaDocumento &l : LineasDe(origen, f))
                EXPECT_EQ(l.ValeStock, !marcado) << l.RFALIN.toStdString();
        }
    }
    // Stock: the starting stock moved by the valued lines (all letters here take it out).
    QHash<QString, double> esperado{{QStringLiteral("ART1"), 14}, {QStringLiteral("ART2"), 5}};
    // For notes of ART1, ART2 and ART1, one unit each, this expects 12 and 4 whether a note was
    // converted or not, since each unit is valued on exactly one side. Orders add stock instead of
    // taking it out, so this sum does not serve for them.
    db::Table l;
    l.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    for (l.first(); !l.eof(); l.next())
        if (l.fieldByName(QStringLiteral("VALESTOCK")).asBoolean() &&
            !l.fieldByName(QStringLiteral("COMENTARIO")).asBoolean())
            esperado[l.fieldByName(QStringLiteral("CODIGO")).asString()] -=
                l.fieldByName(QStringLiteral("CANTIDAD")).asFloat();
    db::Table a;
    a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
           db::Table::Access::ReadOnly);
    for (a.first(); !a.eof(); a.next())
        EXPECT_DOUBLE_EQ(a.fieldByName(QStringLiteral("STOCK")).asFloat(),
                         esperado.value(a.fieldByName(QStringLiteral("CODIGO")).asString()));
}

// Repeats one conversion from the same starting data, cutting it one write later each time, until
// a run gets to its end. After each cut the tables must show every note either fully converted or
// untouched.
TEST_F(Conversor, ARunKilledAtEveryWriteLeavesEachNoteOnOneInvoiceOrOnNone)
{
    QList<TFilaConversion> filas;
    QStringList notas;
    // Two notes for one party and one for another, so the cuts fall within an invoice, between two
    // invoices and between two notes of the same invoice.
    const char *clientes[] = {"Uno", "Uno", "Dos"};
    for (int i = 0; i < 3; ++i) {
        const QString n = Crear({tdAlbaranes,
                                 QStringLiteral("   %1").arg(i + 1),
                                 QString::fromLatin1(clientes[i]),
                                 {L(i % 2 ? "ART2" : "ART1", "1", "10")},
                                 QStringLiteral("30 60")});
        notas << n;
        filas.append({n, QString::fromLatin1(clientes[i])});
    }
    // The children make their own data module and network lock.
    DM1 = nullptr;
    // Let go before the copy is made and the children are started, so that they inherit neither
    // the module nor the network lock.
    dm_.reset();
    LiberarTablaRed();
    // Kept beside the test's root and not inside it.
    const QString copia = raiz_->raiz() + QStringLiteral("/../copia");
    docprueba::CopiarCarpeta(DirDatos, copia);
    int completos = 0;
    // bien is the write at which the run is cut. The first round that ends by itself stops the
    // loop; the limit of 3000 keeps a run that never ends from looping for good.
    for (int bien = 0; completos == 0; ++bien) {
        ASSERT_LT(bien, 3000) << "the run never completed";
        // Puts back the unconverted notes, so that no round builds on what a killed one left.
        docprueba::CopiarCarpeta(copia, DirDatos);
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [&] {
            TDM1 dm;
            DM1 = &dm;
            TConversion cv;
            cv.TipoOrigen = tdAlbaranes;
            cv.TipoDestino = tdIngresos;
            cv.Serie = QStringLiteral("   ");
            cv.Fecha = kHoy;
            ConvertirDocumentos(cv, filas);
        });
        // Any other ending, such as an error thrown in the child, is a failure and not a cut.
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
        // Must come before the conversion is checked: opening the tables rolls back what the
        // killed run left half done, and the readers used afterwards open them read-only.
        AbrirYComprobarIndices();
        ComprobarConversion(tdAlbaranes, {tdIngresos}, notas, "albarán");
        // Stops at the first bad cut and names it, so that the round can be repeated with that one
        // value.
        if (HasFailure())
            FAIL() << "killed at write " << bien;
        if (fin.Completo()) {
            ++completos;
            // Only a finished run has a fixed number of invoices, one for Uno's two notes and one
            // for Dos.
            EXPECT_EQ(Numeros(tdIngresos).size(), 2);
        }
    }
    docprueba::ComprobarStock(docprueba::Ninguno);
}

// Two processes convert the same six quotes, one into invoices and the other into delivery notes.
// Whichever comes to a quote second has to find it marked and leave it alone.
TEST_F(Conversor, TwoWorkstationsTurningTheSameQuotesIntoInvoicesAndNotesConvertEachOnce)
{
    auto puesto = [](int destino, const QList<TFilaConversion> &seleccion) {
        // The child never returns from this function: it leaves through _exit, so it does not go
        // on running the parent's tests or its exit handlers.
        const pid_t hijo = fork();
        if (hijo == 0) {
            int codigo = 0;
            try {
                // Never gives up a wait, so a child held by the other's lock stays until it is
                // free instead of ending with an error.
                pruebas::EsperaInstalada espera([](int) { return false; });
                TDM1 dm;
                DM1 = &dm;
                TConversion cv;
                cv.TipoOrigen = tdPresupuestos;
                cv.TipoDestino = destino;
                cv.Serie = QStringLiteral("   ");
                cv.Fecha = kHoy;
                ConvertirDocumentos(cv, seleccion);
            } catch (...) {
                // An exception cannot cross to the parent, so it travels as an exit code, which
                // the parent requires to be 0.
                codigo = 3;
            }
            _exit(codigo);
        }
        return hijo;
    };
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        // The quotes of the previous round are already converted, so the fixture is built anew.
        // The old root is released first; a plain assignment would create the new one while the
        // old still existed.
        if (vuelta > 0) {
            DM1 = nullptr;
            dm_.reset();
            raiz_.reset();
            raiz_ = std::make_unique<RaizDePrueba>();
            docprueba::CrearTablas(docprueba::Ninguno);
            dm_ = std::make_unique<TDM1>();
            DM1 = dm_.get();
        }
        QList<TFilaConversion> filas;
        QStringList presupuestos;
        // Parties repeat every three, so quotes 1 and 4, 2 and 5, and 3 and 6 go together.
        for (int i = 0; i < 6; ++i) {
            const QString n = Crear({tdPresupuestos,
                                     QStringLiteral("   %1").arg(i + 1),
                                     QStringLiteral("Cliente %1").arg(i % 3),
                                     {L("ART1", "1", "10"), L("ART2", "1", "2")}});
            presupuestos << n;
            filas.append({n, QStringLiteral("Cliente %1").arg(i % 3)});
        }
        // Only neighbouring rows are grouped, so equal parties are brought side by side: 1, 4, 2,
        // 5, 3, 6. The stable sort keeps the order of the numbers within each party.
        std::stable_sort(
            filas.begin(), filas.end(),
            [](const TFilaConversion &a, const TFilaConversion &b) { return a.Nombre < b.Nombre; });
        const QList<TFilaConversion> alReves(filas.rbegin(), filas.rend());
        // The children make their own data module and network lock.
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        // Both are started before either is waited for; otherwise they would run one after the
        // other and never compete.
        const pid_t a = puesto(tdIngresos, filas);
        // In the middle round the second process goes 6, 3, 5, 2, 4, 1, so the two take their
        // locks in opposite orders, the case in which each could end up waiting for the other.
        const pid_t b = puesto(tdAlbaranes, vuelta == 1 ? alReves : filas);
        int ea = -1, eb = -1;
        waitpid(a, &ea, 0);
        waitpid(b, &eb, 0);
        ASSERT_TRUE(WIFEXITED(ea) && WEXITSTATUS(ea) == 0);
        ASSERT_TRUE(WIFEXITED(eb) && WEXITSTATUS(eb) == 0);
        AbrirYComprobarIndices();
        // Both kinds of destination are given together, so a quote that reached an invoice and a
        // delivery note would count twice and fail.
        ComprobarConversion(tdPresupuestos, {tdIngresos, tdAlbaranes}, presupuestos, "presupuesto");
        // The check above also accepts a quote left unconverted. Here nobody was killed or
        // cancelled, so every one must have been converted by one of the two.
        for (const QString &p : presupuestos)
            EXPECT_TRUE(Facturado(tdPresupuestos, p)) << p.toStdString();
        if (HasFailure())
            return;
    }
}

} // namespace
