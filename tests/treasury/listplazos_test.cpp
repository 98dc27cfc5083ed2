// Instalments paid or pending: which rows each choice takes, the totals carried from before the
// period and the complement, on a small fixture where each rule shows.
#include "core/comun.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/listplazos.h"
#include "treasury/lplazos.h"
#include "core/basico.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QDate F(int m, int d) { return QDate(2026, m, d); }

// The constructor body writes to DirDatos, so raiz_, as a member, is built before it runs. Each
// test therefore starts from the same rows, and a test that adds documents of its own must count
// these too.
class ListPlazos : public ::testing::Test {
protected:
    ListPlazos()
    {
        // The suffix '1' ends up in the table names, which is why the helpers below open INGRESO1,
        // GASTOS1, ALBARAN1 and PLAZOS1. The header tables differ in layout but share NUMERO,
        // NOMBREF and PENDIENTE.
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraALBARAN(), EstructuraPLAZOS()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
        // F1: 1.000 in two paid instalments of 400 and a pending 200 (PENDIENTE 200).
        Cabecera("INGRESO1", "   0000001", "Núñez y Cía", 200);
        // A PLAZOS row belongs to its document by REFERENCIA: one letter (F, G or A) followed by
        // the ten-character NUMERO, leading spaces included. TIPO "1" is the document itself,
        // stored with a negative amount; "X" and "A" are paid instalments and a blank is a pending
        // one. Here 400 + 400 + 200 balances the -1000.
        Plazo("F   0000001", "1", F(1, 10), "Fra. 1", -1000);
        Plazo("F   0000001", "X", F(1, 20), "Pago 1", 400);
        Plazo("F   0000001", "X", F(2, 20), "Pago 2", 400);
        Plazo("F   0000001", "", F(3, 20), "Pago 3", 200);
        // F2: fully paid (created paid), nothing pending.
        Cabecera("INGRESO1", "   0000002", "Otro", 0);
        Plazo("F   0000002", "1", F(2, 1), "Fra. 2", -300);
        Plazo("F   0000002", "A", F(2, 1), "Contado", 300);
        // F3: in pesetas, pending.
        Cabecera("INGRESO1", "   0000003", "NÚÑEZ Y CÍA", 1000);
        // 166386 pesetas at 166.386 to the euro are 1000 euros, so this document is expected as
        // I100000 in cents, like the ones stored in euros.
        Plazo("F   0000003", "1", F(2, 5), "Fra. 3", -166386, false);
        Plazo("F   0000003", "", F(4, 5), "Pago", 166386, false);
        // A supplier's and two delivery notes, one invoiced.
        Cabecera("GASTOS1", "   0000001", "Casero", 50);
        // The number is the same as that of F1; just the letter of the reference keeps their
        // instalments apart, so a search that dropped it would mix the two documents.
        Plazo("G   0000001", "1", F(1, 3), "Fra. 1", -50);
        Plazo("G   0000001", "", F(1, 30), "Alquiler", 50);
        Cabecera("ALBARAN1", "   0000001", "Núñez y Cía", 70);
        Plazo("A   0000001", "1", F(1, 4), "Alb. 1", -70);
        Plazo("A   0000001", "", F(2, 4), "Alb. 1", 70);
        // This note is marked as invoiced and still has a pending row, so if FACTURADO were
        // ignored it would show in the delivery notes case as I8000 and P8000.
        Cabecera("ALBARAN1", "   0000002", "Núñez y Cía", 80, true);
        Plazo("A   0000002", "1", F(1, 5), "Alb. 2", -80);
        Plazo("A   0000002", "", F(2, 5), "Alb. 2", 80);
    }

    static void Cabecera(const char *tabla, const char *numero, const char *nombre,
                         double pendiente, bool facturado = false)
    {
        db::Table t;
        t.open(DirDatos, QString::fromLatin1(tabla));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(numero));
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QString::fromUtf8(nombre));
        t.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(pendiente);
        // One helper serves the three header tables, and not all of them need have FACTURADO;
        // asking first keeps the write off a field that the layout lacks.
        if (t.fieldExists(QStringLiteral("FACTURADO")))
            t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(facturado);
        t.post();
    }
    // The caller gives the sign: negative for the document row, positive for an instalment. The
    // text arguments are read as Latin-1, so a concept with accents, typed in this UTF-8 source,
    // would be stored garbled.
    static void Plazo(const char *referencia, const char *tipo, const QDate &fecha,
                      const char *concepto, double importe, bool euro = true)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("PLAZOS1"));
        t.append();
        t.fieldByName(QStringLiteral("REFERENCIA")).setAsString(QString::fromLatin1(referencia));
        t.fieldByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(tipo));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
        t.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QString::fromLatin1(concepto));
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(importe);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
        t.post();
    }
    RaizDePrueba raiz_;
};

QString Filas(const TPlazosListado &l)
{
    QStringList s;
    for (const TFilaListPlazos &f : l.filas)
        s << QStringLiteral("%1 %2 %3%4")
                 .arg(f.fecha.toString(QStringLiteral("dd/MM")), f.factura,
                      f.documento ? QStringLiteral("I") : QStringLiteral("P"))
                 .arg(f.importe);
    return s.join(u',');
}

TEST_F(ListPlazos, EachChoiceTakesItsRowsAndCarriesTheEarlierOnes)
{
    // The amounts carried are in cents. "Paid from February" traces the rule: F1's document of
    // 10/01 gives the 100000 and its Pago 1 of 20/01 the 40000, while the pending choice for the
    // same period carries 0 in instalments because Pago 1 is paid. F2 appears just in "paid, all":
    // its PENDIENTE is 0, so the pending choice leaves it out even with omitir false. F3's
    // document is listed among the paid ones although none of its instalments is.
    const struct {
        const char *caso;
        bool pagados;
        int tipo;
        const char *numero, *parte;
        QDate desde;
        bool omitir;
        const char *filas;
        qint64 antesImporte, antesPlazos;
    } casos[] = {
        {"paid, omitting fully paid", true, 0, "", "", QDate(), true,
         "10/01 0000001 I100000,20/01 0000001 P40000,05/02 0000003 I100000,20/02 0000001 P40000", 0,
         0},
        {"paid, all", true, 0, "", "", QDate(), false,
         "10/01 0000001 I100000,20/01 0000001 P40000,01/02 0000002 I30000,01/02 0000002 P30000,"
         "05/02 0000003 I100000,20/02 0000001 P40000",
         0, 0},
        {"pending", false, 0, "", "", QDate(), false,
         "10/01 0000001 I100000,05/02 0000003 I100000,20/03 0000001 P20000,05/04 0000003 P100000",
         0, 0},
        {"pending from February", false, 0, "", "", F(2, 1), false,
         "05/02 0000003 I100000,20/03 0000001 P20000,05/04 0000003 P100000", 100000, 0},
        {"paid from February", true, 0, "", "", F(2, 1), true,
         "05/02 0000003 I100000,20/02 0000001 P40000", 100000, 40000},
        {"one document", true, 0, "   0000001", "", QDate(), true,
         "10/01 0000001 I100000,20/01 0000001 P40000,20/02 0000001 P40000", 0, 0},
        {"one party in other accents and case", false, 0, "", "nuñez Y cía", QDate(), true,
         "10/01 0000001 I100000,05/02 0000003 I100000,20/03 0000001 P20000,05/04 0000003 P100000",
         0, 0},
        {"expenses", false, 1, "", "", QDate(), true, "03/01 0000001 I5000,30/01 0000001 P5000", 0,
         0},
        {"delivery notes not invoiced", false, 2, "", "", QDate(), true,
         "04/01 0000001 I7000,04/02 0000001 P7000", 0, 0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A new request for each case, so that a filter set by one row of the table cannot carry
        // over into the next.
        TPeticionPlazos p;
        p.pagados = c.pagados;
        p.tipo = c.tipo;
        p.numero = QString::fromLatin1(c.numero);
        p.parte = QString::fromUtf8(c.parte);
        p.desde = c.desde;
        p.omitirPagados = c.omitir;
        const TPlazosListado l = LeerPlazos(p);
        EXPECT_EQ(Filas(l).toStdString(), c.filas);
        EXPECT_EQ(l.anteriorImporte, c.antesImporte);
        EXPECT_EQ(l.anteriorPlazos, c.antesPlazos);
    }
}

} // namespace

namespace {

// The texts on the row of `rotulo` of a page, left to right, the label left out.
QStringList FilaDe(const report::Page &pagina, const QString &rotulo)
{
    // Stays at -1 when the label is not on the page; the list then comes back empty and the size
    // checks of the caller fail. The label must match in full, so "..... Acumulado" does not pick
    // up the row of "..... Acumulado anterior".
    double alto = -1;
    for (const auto &item : pagina.items)
        if (const auto *t = std::get_if<report::TextItem>(&item))
            if (t->lines.join(u' ') == rotulo)
                alto = t->rect.top();
    // The left edge goes first in the pair because the sort compares it first; the items of a page
    // need not come in reading order. Tops less than 0.5 apart count as the same row.
    QList<QPair<double, QString>> textos;
    for (const auto &item : pagina.items)
        if (const auto *t = std::get_if<report::TextItem>(&item))
            if (alto >= 0 && qAbs(t->rect.top() - alto) < 0.5 && t->lines.join(u' ') != rotulo)
                textos.append({t->rect.left(), t->lines.join(u' ')});
    std::sort(textos.begin(), textos.end());
    QStringList r;
    for (const auto &t : textos)
        r << t.second;
    return r;
}

TEST_F(ListPlazos, EveryPageCarriesThePreviousPagesTotalsAndTheLastAddsUpToTheCent)
{
    qint64 documentos = 0;
    for (int i = 0; i < 150; ++i) {
        // Numbers run from 0000100 to 0000249, clear of the fixture's 1 to 3, with three spaces in
        // front to keep the ten characters of the others.
        const QString numero = QStringLiteral("   %1").arg(100 + i, 7, 10, QChar(u'0'));
        const double total = 10 + i * 1.01;
        Cabecera("INGRESO1", numero.toLatin1().constData(), "Cliente", 1);
        Plazo(("F" + numero).toLatin1().constData(), "1", F(1, 1).addDays(i), "Fra.", -total);
        Plazo(("F" + numero).toLatin1().constData(), "X", F(1, 2).addDays(i), "Pago", total / 2);
        // Rounded to cents document by document, so the expected sum is exact and gathers no
        // binary error: the 150 totals, from 10.00 to 160.49, make 1278675 cents.
        documentos += qRound64(total * 100);
    }
    TPeticionPlazos p;
    // The documents of the loop dated in January (i from 0 to 30) fall before this date, so the
    // first page already opens with amounts carried from them.
    p.desde = F(2, 1);
    TLPla l(p, true);
    ASSERT_TRUE(l.Preparar());
    l.prepare();
    // Three pages at least, so that there is a middle one, which both receives a carried total and
    // hands one on.
    ASSERT_GE(l.pages().size(), 3u);
    QStringList antes;
    for (size_t n = 0; n < l.pages().size(); ++n) {
        SCOPED_TRACE(n + 1);
        const QStringList anterior =
            FilaDe(l.pages()[n], QStringLiteral("..... Acumulado anterior"));
        const QStringList acumulado = FilaDe(l.pages()[n], QStringLiteral("..... Acumulado"));
        ASSERT_EQ(anterior.size(), 2);
        ASSERT_EQ(acumulado.size(), 3);
        // The first page has no page before it to compare with; there the check is that its row
        // holds two texts.
        if (n > 0)
            EXPECT_EQ(anterior, antes);
        // Keeps the two totals that the next page must open with; the third text of this row has
        // no counterpart in the "anterior" row.
        antes = acumulado.mid(0, 2);
        if (n + 1 == l.pages().size()) {
            // The two 100000 are the fixture's F1 and F3; F2, with its 300 euros, is not in the
            // sum. The last page must show 1278675 + 200000 cents, that is 14786.75 euros,
            // including what was carried from before the period.
            EXPECT_EQ(acumulado[0], FormatoNumero(moEuros, (documentos + 100000 + 100000) / 100.0));
        }
    }
}

} // namespace
