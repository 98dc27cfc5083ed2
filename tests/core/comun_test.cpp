// Calculations on documents: header totals in either currency and on tickets, prices put into
// lines, payment days and due dates, article totals of a lines grid, and the invoiced mark toggled
// under another workstation's lock and inside the caller's group of writes.
#include "core/comun.h"

#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/reloj.h"
#include "espera_prueba.h"
#include "raiz_prueba.h"

#include "platform/db/error.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo through the namespace of the argument's type, so both overloads stay
// global like QString and QDate. Inside the anonymous namespace below they would not be picked up,
// and a failed comparison would not print as readable text.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate &d, std::ostream *os)
{
    *os << d.toString(u"dd/MM/yyyy").toStdString();
}

namespace {

// Parses a day-first date. The due date table passes both the starting date and the expected one
// through it, so the two sides are built the same way.
QDate D(const char *texto) { return TextoAFecha(QString::fromLatin1(texto)); }

// A document header table of the test company, created from its template and opened.
void AbrirTabla(db::Table &t, const QString &nombre)
{
    // The tests call AbrirTabla again for each extra cursor on ALBARAN1, so this step has to leave
    // an existing table and its records untouched.
    CrearTablaSiFalta(nombre, true, QString());
    t.setDatabaseName(DirDatos);
    t.setTableName(nombre);
    // The index makes first(), next() and last() follow the document number, which the tests rely
    // on to pick a record.
    t.setIndexName(QStringLiteral("NUMERO"));
    t.open();
}

// Appends one header and leaves the cursor on it. Mostrador is not written to any field: a ticket
// is told from the table's name when the header is read back.
void PonerCabecera(db::Table &t, const QString &numero, const TCabeceraImportes &c)
{
    t.append();
    t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
    // The arrays count from 0 and the field names from 1, so i = 0 fills BASE1, IVA1 and RE1.
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        t.fieldByName(QStringLiteral("BASE") + n).setAsFloat(c.Base[size_t(i)]);
        t.fieldByName(QStringLiteral("IVA") + n).setAsFloat(c.IVA[size_t(i)]);
        // findField gives null for a field the table lacks, so the same helper serves invoices and
        // tickets, and the amounts without a field are dropped.
        if (db::Field *re = t.findField(QStringLiteral("RE") + n))
            re->setAsFloat(c.RE[size_t(i)]);
    }
    if (db::Field *ret = t.findField(QStringLiteral("RETENIDO")))
        ret->setAsFloat(c.Retenido);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(c.Euro);
    t.post();
}

using pruebas::EsperaInstalada;

// ---- TotalDocumento ----

TEST(TotalCabecera, AddsTaxesRoundedPerGroupInTheTargetCurrency)
{
    // The values are, in order, bases, VAT rates, surcharge rates, amount withheld, whether it is
    // in euros, and whether it is a ticket. Here 100 + 21 + 5,20 - 15 gives 111,20.
    const TCabeceraImportes factura{{100, 0, 0}, {21, 0, 0}, {5.2, 0, 0}, 15, true, false};
    // VAT is 3494,19, rounded to 3494, so the total in its own currency is 16639 + 3494 = 20133
    // pesetas.
    const TCabeceraImportes enPesetas{{16639, 0, 0}, {21, 0, 0}, {0, 0, 0}, 0, false, false};
    // VAT by group is 2,12 + 2,02 + 1,21 = 5,35 and surcharge 0,53 + 0,28 + 0,15 = 0,96. With
    // bases of 60,60 the total is 66,91.
    const TCabeceraImportes tresGrupos{
        {10.10, 20.20, 30.30}, {21, 10, 4}, {5.2, 1.4, 0.5}, 0, true, false};
    // The withholding carries the sign of the document, so deducting it adds: -100 - 21 + 15 =
    // -106.
    const TCabeceraImportes abono{{-100, 0, 0}, {21, 0, 0}, {0, 0, 0}, -15, true, false};
    // The same amounts as factura with only the ticket mark changed, so the difference between
    // 111,20 and 121 comes from that mark alone.
    const TCabeceraImportes tique{{100, 0, 0}, {21, 0, 0}, {5.2, 0, 0}, 15, true, true};
    const TCabeceraImportes baseCero{{0, 50, 0}, {21, 10, 0}, {5.2, 0, 0}, 0, true, false};
    // VAT is 0,105 and 123,415, decimal halves that a double cannot hold exactly. They must still
    // become 0,11 and 123,42, and 1234,65 + 123,53 = 1358,18.
    const TCabeceraImportes mediosCentimos{
        {0.50, 1234.15, 0}, {21, 10, 0}, {0, 0, 0}, 0, true, false};
    struct Caso {
        const char *porque;
        TCabeceraImportes cabecera;
        TModoTotal modo;
        TMoneda moneda;
        double esperado;
    } casos[] = {
        {"bases + VAT + surcharge - withholding", factura, mtAPagar, moEuros, 111.2},
        {"without deducting the withholding", factura, mtSinRetencion, moEuros, 126.2},
        {"bases only", factura, mtBases, moEuros, 100},
        // 100 € = 16638,6 → 16639 pts; VAT 3494,19 → 3494; surcharge 865,228 → 865; 15 € → 2496.
        {"each amount converted to pesetas before the sum", factura, mtAPagar, moPesetas, 18502},
        {"pesetas without withholding", factura, mtSinRetencion, moPesetas, 20998},
        {"pesetas bases", factura, mtBases, moPesetas, 16639},
        {"a pesetas header in euros", enPesetas, mtAPagar, moEuros, 121},
        {"a pesetas header in pesetas", enPesetas, mtAPagar, moPesetas, 20133},
        {"three groups, each tax rounded", tresGrupos, mtAPagar, moEuros, 66.91},
        {"a credit note", abono, mtAPagar, moEuros, -106},
        {"a ticket never adds surcharge nor deducts withholding", tique, mtAPagar, moEuros, 121},
        {"a ticket without withholding mode", tique, mtSinRetencion, moEuros, 121},
        {"a group of base 0 adds no tax", baseCero, mtAPagar, moEuros, 55},
        {"half cents of VAT go up", mediosCentimos, mtAPagar, moEuros, 1358.18},
    };
    // EXPECT_EQ compares doubles with no tolerance, so the function must return the very double
    // that the decimal literal stands for. A sum left with binary residue would fail.
    for (const Caso &c : casos)
        EXPECT_EQ(TotalCabecera(c.cabecera, c.modo, c.moneda), c.esperado) << c.porque;
}

TEST(TotalDocumento, ReadsTheCurrentHeaderOfInvoicesAndTickets)
{
    // Declared before the tables so that it is destroyed after them, once their cursors are gone.
    RaizDePrueba raiz;
    db::Table ingresos, tiques;
    AbrirTabla(ingresos, QStringLiteral("INGRESO1"));
    PonerCabecera(ingresos, QStringLiteral("   2600001"),
                  {{100, 0, 0}, {21, 0, 0}, {5.2, 0, 0}, 15, true, false});
    PonerCabecera(ingresos, QStringLiteral("   2600002"),
                  {{16639, 0, 0}, {21, 0, 0}, {0, 0, 0}, 0, false, false});
    // The cursor was left on the second header by the last append. The totals read whichever
    // record is current, so it has to go back to the first.
    ingresos.first();
    EXPECT_EQ(TotalDocumento(ingresos, mtAPagar, moEuros), 111.2);
    EXPECT_EQ(TotalDocumento(ingresos, mtAPagar, moPesetas), 18502);
    // This variant takes no currency: it follows the EURO field of the header, giving euros for
    // the first invoice and pesetas for the second.
    EXPECT_EQ(TotalEnMonedaDocumento(ingresos, mtSinRetencion), 126.2);
    ingresos.next();
    EXPECT_EQ(TotalEnMonedaDocumento(ingresos, mtAPagar), 20133);
    EXPECT_EQ(TotalDocumento(ingresos, mtAPagar, moEuros), 121);

    // The ticket table has neither RE nor RETENIDO; its name, in any case, makes it a ticket.
    CrearTablaSiFalta(QStringLiteral("MOSTRAD1"), true, QString());
    // Opened by hand because the name differs from the one used to create the table: lower case
    // and with its extension, and it must still be recognised as a ticket.
    tiques.setDatabaseName(DirDatos);
    tiques.setTableName(QStringLiteral("mostrad1.dbf"));
    tiques.open();
    // The surcharge rates and the 15 withheld find no field, and the ticket mark is passed as
    // false. The total is 100 + 10 + 21 + 0,40 = 131,40.
    PonerCabecera(tiques, QStringLiteral("   2600001"),
                  {{100, 10, 0}, {21, 4, 0}, {5.2, 0.5, 0}, 15, true, false});
    EXPECT_TRUE(LeerCabeceraImportes(tiques).Mostrador);
    EXPECT_EQ(TotalDocumento(tiques, mtAPagar, moEuros), 131.4);
}

// ---- ConvertirPrecio ----

TEST(ConvertirPrecio, PutsTheArticlePriceIntoTheTermsOfTheLine)
{
    struct Caso {
        // The first two flags say whether VAT is inside the article's price and whether the
        // document wants it inside. An exempt document overrides the second. With euros false the
        // result is in pesetas.
        bool articuloConIVA, documentoConIVA, exento, euros;
        // The price is given in euros even when the result is in pesetas. At 21 %, removing VAT
        // divides by 1,21 (12,10 to 10,00) and adding it multiplies by 1,21 (10 to 12,10).
        double tipo, precio;
        // Compared as text because the number of decimals is part of the result: two at least, and
        // more when the price was written with more. So 1,005 with VAT is 1,21605 and becomes
        // 1,216.
        const char *esperado;
    } casos[] = {
        {true, false, false, true, 21, 12.10, "10,00"},
        {false, false, false, true, 21, 1.2345, "1,2345"}, // nothing to change: the text as written
        {false, false, false, false, 21, 10, "1664,00"}, // 1663,86 to whole pesetas
        {false, true, false, true, 21, 10, "12,10"},
        {false, true, true, true, 21, 10, "10,00"}, // an exempt document has no VAT
        {true, true, true, true, 21, 12.10, "10,00"},
        {true, false, false, true, 0, 12.10, "12,10"}, // rate 0 changes nothing
        {false, true, false, true, 21, 0.50, "0,61"}, // 0,605 exactly: half away from zero
        {false, true, false, true, 21, 1.005, "1,216"}, // keeps the three decimals written
        {true, false, false, false, 21, 12.10, "1664,00"}, // 10 € without VAT, to pesetas
        {false, false, false, true, 10, 1234567.5, "1234567,50"},
        {false, true, false, false, 10, 2.505,
         "458,50"}, // 2,7555 € → 458,4766 pts, one decimal kept
        {true, false, false, true, 10, -11, "-10,00"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ConvertirPrecio(c.articuloConIVA, c.documentoConIVA, c.exento, c.euros, c.tipo,
                                  c.precio),
                  QString::fromUtf8(c.esperado))
            << c.precio << " " << c.tipo;
}

// ---- Payment days and due dates ----

TEST(ExtraerNumero, MovesTheFirstRunOfDigits)
{
    // Whatever precedes the digits is dropped and not returned, as "abc" in the first case. With
    // no digits at all, the whole text is consumed.
    struct Caso {
        const char *texto, *numero, *resto;
    } casos[] = {
        {"abc12de34", "12", "de34"},
        {"30/60/90 días", "30", "/60/90 días"},
        {"007", "007", ""},
        {"sin cifras", "", ""},
        {"", "", ""},
        {"5", "5", ""},
    };
    for (const Caso &c : casos) {
        // The number starts as "x" so that the cases without digits prove it is emptied, not just
        // left alone.
        QString texto = QString::fromUtf8(c.texto), numero = QStringLiteral("x");
        ExtraerNumero(texto, numero);
        EXPECT_EQ(numero, QString::fromUtf8(c.numero)) << c.texto;
        EXPECT_EQ(texto, QString::fromUtf8(c.resto)) << c.texto;
    }
}

TEST(CalcularVencimiento, MovesByTheTermThenToThePaymentDay)
{
    struct Caso {
        const char *fecha;
        // A multiple of 30 moves whole months and is cut to the month's end, so 31/01/2025 plus 30
        // is 28/02/2025. Other terms add days: 01/03/2025 plus 45 is 15/04/2025.
        int plazo;
        // The payment days are applied after the term. From 15/12/2025, 30 gives 15/01/2026; day 5
        // is already past, so the date goes to 05/02/2026.
        const char *dias, *esperado, *porque;
    } casos[] = {
        {"10/03/2025", 30, "5,20", "20/04/2025", "the first day not below the day"},
        {"25/03/2025", 0, "5,20", "05/04/2025", "no day left this month: the first, next month"},
        {"15/02/2024", 0, "30", "29/02/2024", "29 or more is the month's last day, leap year"},
        {"15/02/2025", 0, "30", "28/02/2025", "and in a common year"},
        {"31/01/2024", 30, "", "29/02/2024", "a month from the 31st of January, leap year"},
        {"31/01/2025", 30, "", "28/02/2025", "the same in a common year"},
        {"31/01/2025", 60, "", "31/03/2025", "two months keep the day"},
        {"30/11/2025", 30, "", "30/12/2025", "whole months"},
        {"20/12/2025", 0, "10", "10/01/2026", "December goes to January of the next year"},
        {"15/12/2025", 30, "5", "05/02/2026", "a month on, then the next month's day"},
        {"01/03/2025", 45, "", "15/04/2025", "a term not a multiple of 30 moves days"},
        {"01/03/2025", 0, "", "01/03/2025", "cash, no payment day"},
        {"10/03/2025", 0, "40, 0", "10/03/2025", "no day from 1 to 31: none kept"},
        {"10/03/2025", 0, "20,5", "20/03/2025", "the order written counts"},
        {"25/03/2025", 0, "20,5", "20/04/2025", "and gives the first of the list when none fits"},
        {"10/03/2025", 0, "10", "10/03/2025", "the same day"},
        {"31/03/2025", 0, "29", "31/03/2025", "day 29 asks for the month's end"},
        {"28/02/2025", 0, "31 15", "28/02/2025", "31 in February"},
        {"16/01/2025", 0, "5-15-25", "25/01/2025", "any separators"},
        {"01/01/2025", 0, "1,2,3,4,5,6", "01/01/2025", "five days at most"},
        {"10/01/2025", 0, "1,2,3,4,5,20", "01/02/2025", "a sixth day is never read"},
        {"10/01/2025", 0, "99999999999,15", "15/01/2025", "a huge number is skipped"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CalcularVencimiento(D(c.fecha), c.plazo, QString::fromUtf8(c.dias)),
                  D(c.esperado))
            << c.porque;
}

// ---- TotalizarArticulos ----

class TotalizarArticulos : public ::testing::Test {
protected:
    // These globals outlive each test, so they are put back here even when an assertion fails.
    // SumsTheSameArticleOnceAndSkipsRowsWithoutCode sets none of them and counts on the quantity
    // being in column 3.
    ~TotalizarArticulos() override
    {
        UsarTallas = UsarColores = UsarTallasOColores = UsarTrazabilidad = false;
        ColCantidad = 3;
        ColTallaLote = ColColorCaducidad = -1;
        TotalesArticulo.clear();
    }
    // Copies the global totals into pairs, which compare and print directly, keeping their order.
    static QList<std::pair<QString, double>> Totales()
    {
        QList<std::pair<QString, double>> t;
        for (const TTotalArticulo &a : TotalesArticulo)
            t.append({a.ClaveArticulo, a.CantidadTotal});
        return t;
    }
};

// Within the test body the plain name means the fixture class, so the function has to be called
// with the leading ::.
TEST_F(TotalizarArticulos, SumsTheSameArticleOnceAndSkipsRowsWithoutCode)
{
    // A total left from an earlier call, which must be gone from the result.
    TotalesArticulo.append({QStringLiteral("VIEJO"), 9});
    // Column 1 is the article code and column 3 the quantity. Rows may be short: the comment row
    // ends before the quantity column. The row with a blank code has a quantity of 5 that must not
    // be counted.
    const TFilasTexto filas = {
        {"", "TORNILLO", "Tornillo", "2", "0,10", "0", "21"},
        {"", "", "Comentario"},
        {"", "TUERCA", "Tuerca", "1,5", "0,20", "0", "21"},
        {"", "TORNILLO", "Tornillo", "0,1", "0,10", "0", "21"},
        {"", "   ", "", "5"},
        {"", "TORNILLO", "Tornillo", "0,2"},
    };
    ::TotalizarArticulos(filas);
    // 2 + 0,1 + 0,2 is 2,3 exactly, not 2.3000000000000003.
    EXPECT_EQ(Totales(), (QList<std::pair<QString, double>>{{QStringLiteral("TORNILLO"), 2.3},
                                                            {QStringLiteral("TUERCA"), 1.5}}));
}

TEST_F(TotalizarArticulos, KeysBySizeAndColour)
{
    UsarTallas = UsarColores = UsarTallasOColores = true;
    // Size and colour take columns 3 and 4, which pushes the quantity to column 5.
    ColTallaLote = 3;
    ColColorCaducidad = 4;
    ColCantidad = 5;
    const TFilasTexto filas = {
        {"", "CAMISA", "Camisa", "M", "0ff0000", "1"},
        {"", "CAMISA", "Camisa", "M ", "0FF0000Azul", "2"},
        {"", "CAMISA", "Camisa", "L", "0FF0000", "4"},
        {"", "CAMISA", "Camisa", "", "0FF0000", "8"},
    };
    ::TotalizarArticulos(filas);
    // The key is the code padded to 14 places, the size padded to 4 and seven characters of colour
    // in capitals. Thus "0ff0000" and "0FF0000Azul" meet and add 1 + 2 = 3. Without a size the
    // colour is left blank too. M stays ahead of L, in order of appearance.
    EXPECT_EQ(Totales(), (QList<std::pair<QString, double>>{
                             {QStringLiteral("CAMISA        M   0FF0000"), 3},
                             {QStringLiteral("CAMISA        L   0FF0000"), 4},
                             {QStringLiteral("CAMISA                   "), 8}}));
}

TEST_F(TotalizarArticulos, KeysByBatchAndExpiry)
{
    // Batch and expiry use the same two columns that size and colour use in the other mode.
    UsarTrazabilidad = true;
    ColTallaLote = 3;
    ColColorCaducidad = 4;
    ColCantidad = 5;
    const TFilasTexto filas = {
        {"", "LECHE", "Leche", "L0452", "31/12/2026", "6"},
        {"", "LECHE", "Leche", "L0452", "31/12/2026", "6"},
        {"", "LECHE", "Leche", "L0453", "31/01/2027", "1"},
    };
    ::TotalizarArticulos(filas);
    // Here the batch is padded to 10 places and the expiry date follows whole. The two equal rows
    // add 6 + 6 = 12, while another batch keeps its own total.
    EXPECT_EQ(Totales(), (QList<std::pair<QString, double>>{
                             {QStringLiteral("LECHE         L0452     31/12/2026"), 12},
                             {QStringLiteral("LECHE         L0453     31/01/2027"), 1}}));
}

// ---- InvertirFacturado ----

class InvertirFacturado : public ::testing::Test {
protected:
    // Each test starts with two unmarked delivery notes and the cursor on the first one.
    InvertirFacturado()
    {
        AbrirTabla(albaranes_, QStringLiteral("ALBARAN1"));
        for (const char *numero : {"   2600001", "   2600002"}) {
            albaranes_.append();
            albaranes_.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(QString::fromLatin1(numero));
            albaranes_.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
            albaranes_.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            albaranes_.post();
        }
        albaranes_.first();
    }
    // A destructor body runs before the members are destroyed, so this call happens while the
    // table and the test root still exist.
    ~InvertirFacturado() override { LiberarTablaRed(); }

    // FACTURADO of each delivery note, read by another cursor.
    QList<bool> Facturados()
    {
        // A separate cursor sees what was written to the table, not the edit buffer of albaranes_,
        // and does not move its current record.
        db::Table leer;
        AbrirTabla(leer, QStringLiteral("ALBARAN1"));
        QList<bool> f;
        for (leer.first(); !leer.eof(); leer.next())
            f << leer.fieldByName(QStringLiteral("FACTURADO")).asBoolean();
        return f;
    }

    // The root must come before the table: members are built in this order and destroyed in
    // reverse.
    RaizDePrueba raiz_;
    db::Table albaranes_;
};

TEST_F(InvertirFacturado, TogglesTheCurrentRecordAndLeavesAnEmptyViewAlone)
{
    ::InvertirFacturado(albaranes_);
    EXPECT_EQ(Facturados(), (QList<bool>{true, false}));
    // The call must finish its own edit. A table left in edit state would keep the record held.
    EXPECT_EQ(albaranes_.state(), db::Table::State::Browse);
    ::InvertirFacturado(albaranes_);
    EXPECT_EQ(Facturados(), (QList<bool>{false, false}));

    // The filter matches neither note, so there is no current record to toggle. Facturados opens
    // its own unfiltered cursor and still sees both.
    albaranes_.setFilter(QStringLiteral("NUMERO = 'X*'"));
    albaranes_.setFiltered(true);
    ASSERT_TRUE(albaranes_.isEmpty());
    EXPECT_NO_THROW(::InvertirFacturado(albaranes_));
    EXPECT_EQ(Facturados(), (QList<bool>{false, false}));
}

TEST_F(InvertirFacturado, WaitsForARecordAnotherWorkstationIsChanging)
{
    db::Table otro;
    AbrirTabla(otro, QStringLiteral("ALBARAN1"));
    otro.first();
    otro.edit(); // another user holds the first delivery note
    int pausas = 0;
    // The handler runs inside the wait of InvertirFacturado and receives the number of the pause.
    // Returning false keeps waiting. The test has a single thread, so the lock can only be
    // released from here.
    EsperaInstalada espera([&](int pausa) {
        pausas = pausa;
        if (pausa == 3)
            otro.cancel(); // and lets it go
        return false;
    });
    ::InvertirFacturado(albaranes_);
    // The attempt after the third pause gets the record, so there is no fourth one.
    EXPECT_EQ(pausas, 3);
    EXPECT_EQ(Facturados(), (QList<bool>{true, false}));
}

TEST_F(InvertirFacturado, JoinsTheCallersGroupOfWrites)
{
    {
        // Leaving the block without commit() undoes what was written in the group, including the
        // writes made by the functions called within it.
        db::WriteGroup grupo(DirDatos);
        albaranes_.last();
        ::InvertirFacturado(albaranes_);
        albaranes_.first();
        ::InvertirFacturado(albaranes_);
        // Read before the block ends: the marks are already visible to another cursor, which shows
        // that they were made and later undone.
        EXPECT_EQ(Facturados(), (QList<bool>{true, true}));
        // Not committed: both marks go back together.
    }
    EXPECT_EQ(Facturados(), (QList<bool>{false, false}));
    {
        db::WriteGroup grupo(DirDatos);
        // The cursor is placed again, so the committed mark falls on the first note whatever the
        // rollback did to the position.
        albaranes_.first();
        ::InvertirFacturado(albaranes_);
        grupo.commit();
    }
    EXPECT_EQ(Facturados(), (QList<bool>{true, false}));
}

TEST_F(InvertirFacturado, ACancelledWaitChangesNothingAndRollsTheCallersGroupBack)
{
    db::Table otro;
    AbrirTabla(otro, QStringLiteral("ALBARAN1"));
    otro.last();
    otro.edit();
    // Returning true at the second pause ends the wait, which surfaces as a RecordLocked error.
    EsperaInstalada espera([](int pausa) { return pausa == 2; }); // the user cancels
    // The group lives inside the lambda so that the exception destroys it uncommitted before the
    // catch block runs. The first note is marked, the second is held by otro, and commit() is not
    // reached.
    auto facturarAmbos = [&] {
        db::WriteGroup grupo(DirDatos);
        albaranes_.first();
        ::InvertirFacturado(albaranes_);
        albaranes_.last();
        ::InvertirFacturado(albaranes_);
        grupo.commit();
    };
    try {
        facturarAmbos();
        // FAIL records the failure and returns from the test without throwing, so the catch below
        // does not take it for the expected error.
        FAIL() << "the cancelled wait did not fail";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
    }
    otro.cancel();
    // The first note had been marked without trouble, so finding it false proves the whole group
    // went back.
    EXPECT_EQ(Facturados(), (QList<bool>{false, false}));
    EXPECT_EQ(albaranes_.state(), db::Table::State::Browse);
}

} // namespace
