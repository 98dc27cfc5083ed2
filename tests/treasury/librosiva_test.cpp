// The documents of the VAT books as the window-free reader gives them, against a script over
// python3-dbfread with exact decimals, on a busy year numbered in two series.
#include "core/estado.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"
#include "treasury/librosiva.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Amounts are compared as whole numbers of the book's smallest unit, so 6.01 euros becomes 601
// while a peseta amount is only rounded to an integer. This keeps binary fractions out of the
// equality checks.
qint64 Unidades(double v, bool euros) { return RedondearEntero(euros ? v * 100 : v); }

// Reads one book through the lector and asks the script for the same book, then matches documents
// by position, so the order must agree as well as the figures. The script is always given "A  ",
// not a value taken from the lector, so callers must build the lector with that same code and with
// the same epigrafe.
void Comparar(const TLectorLibro &lector, const QDate &desde, const QDate &hasta,
              const QDate &acumular, int epigrafe)
{
    const bool euros = EuroDeMoneda(lector.Moneda());
    const int libro = int(lector.Libro());
    const QJsonObject x = pruebas::LibroIndependiente(libro, QStringLiteral("A  "), desde, hasta,
                                                      acumular, euros, epigrafe);
    const QJsonArray esperados = x.value(QStringLiteral("documentos")).toArray();
    const QList<TDocumentoLibro> docs = lector.Documentos(desde, hasta);
    // Fatal, because the loop below indexes both lists with the same n.
    ASSERT_EQ(docs.size(), esperados.size());
    // Two empty lists would agree and prove nothing.
    ASSERT_FALSE(docs.isEmpty());
    for (int n = 0; n < docs.size(); ++n) {
        SCOPED_TRACE(n);
        const TDocumentoLibro &d = docs[n];
        const QJsonObject e = esperados[n].toObject();
        // Fatal as well: once one number is out of step, every later pair would compare unrelated
        // documents.
        ASSERT_EQ(d.Numero, e.value(QStringLiteral("numero")).toString());
        EXPECT_EQ(d.Fecha.toString(Qt::ISODate), e.value(QStringLiteral("fecha")).toString());
        const QJsonArray grupos = e.value(QStringLiteral("grupos")).toArray();
        for (int i = 0; i < 3; ++i) {
            const QJsonArray g = grupos[i].toArray();
            EXPECT_EQ(Unidades(d.Grupos[i].Base, euros), g[0].toInteger()) << i;
            // The script sends rates as text and amounts as integers, so only the rate needs a
            // conversion to double.
            EXPECT_DOUBLE_EQ(d.Grupos[i].Tipo(), g[1].toString().toDouble()) << i;
            EXPECT_EQ(Unidades(d.Grupos[i].Cuota(), euros), g[2].toInteger()) << i;
        }
        EXPECT_EQ(Unidades(d.Total(), euros), e.value(QStringLiteral("total")).toInteger());
        if (libro == 2) {
            EXPECT_EQ(d.Epigrafe, e.value(QStringLiteral("epigrafe")).toInt());
        }
    }
    // The carry-over runs from acumular up to desde, where the listed period begins, so it
    // complements the documents checked above.
    const TSumasLibro previas = lector.Anteriores(acumular, desde, false);
    const QJsonObject p = x.value(QStringLiteral("previas")).toObject();
    EXPECT_EQ(Unidades(previas.Bases, euros), p.value(QStringLiteral("bases")).toInteger());
    EXPECT_EQ(Unidades(previas.Impuestos, euros), p.value(QStringLiteral("impuestos")).toInteger());
    const QJsonArray ep = p.value(QStringLiteral("epigrafes")).toArray();
    for (int i = 0; i < NumeroEpigrafes; ++i)
        EXPECT_EQ(Unidades(previas.Epigrafes[i], euros), ep[i].toInteger()) << i;
}

} // namespace

TEST(TLectorLibro, EveryDocumentAndCarryOverOfABusyYearAgreesWithAnIndependentComputation)
{
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    // Numbering works on documents already written, so it has to follow the filling of the year.
    pruebas::NumerarLibros();
    const QDate enero(2012, 1, 1), abril(2012, 4, 1), junio(2012, 6, 30), diciembre(2012, 12, 31);
    for (const TLibroIVA libro :
         {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas})
        for (const TMoneda moneda : {moEuros, moPesetas}) {
            // Packs both loop variables into one number: book 2 with currency 1 would show as 21.
            SCOPED_TRACE(int(libro) * 10 + int(moneda));
            // The second quarter carrying the first; the year from its first day.
            Comparar(TLectorLibro(libro, moneda, QStringLiteral("A  ")), abril, junio, enero, -1);
            // Here the carry-over start equals the initial date, so nothing precedes the period
            // and the previous sums should be zero.
            Comparar(TLectorLibro(libro, moneda, QStringLiteral("A  ")), enero, diciembre, enero,
                     -1);
        }
    // One heading of the received invoices, the carry-over from the earliest document.
    Comparar(TLectorLibro(TLibroIVA::Recibidas, moEuros, QStringLiteral("A  "), 3), abril,
             diciembre, QDate(), 3);
}

TEST(TLectorLibro, CarryOverStartsAndGroupsOfOneDocument)
{
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    // The empty first group must keep its place: the checks below expect the other two at
    // positions 1 and 2, not moved up.
    pruebas::Documento d = pruebas::Doc(QDate(2024, 2, 1), 0, 21); // a zero first base
    d.base[1] = 100.10, d.iva[1] = 10, d.re[1] = 1.4;
    d.base[2] = 1000, d.iva[2] = 21;
    d.euro = false; // pesetas
    d.epigrafe = 4;
    empresa.Gasto(d);
    empresa.Gasto(pruebas::Doc(QDate(2024, 4, 2), 10, 21));
    const TLectorLibro lector(TLibroIVA::Recibidas, moEuros, QString());
    const QList<TDocumentoLibro> docs = lector.Documentos(QDate(), QDate());
    ASSERT_EQ(docs.size(), 2);
    // 100.10 pesetas is 0.60 euros; 1000 pesetas 6.01 euros.
    EXPECT_DOUBLE_EQ(docs[0].Grupos[0].Base, 0);
    EXPECT_DOUBLE_EQ(docs[0].Grupos[1].Base, 0.60);
    // Tax and surcharge are rounded apart: 10% of 0.60 is 0.06, and 1.4% is 0.0084, which becomes
    // 0.01.
    EXPECT_DOUBLE_EQ(docs[0].Grupos[1].Cuota(), 0.06 + 0.01);
    EXPECT_DOUBLE_EQ(docs[0].Grupos[2].Base, 6.01);
    EXPECT_DOUBLE_EQ(docs[0].Grupos[2].Cuota(), 1.26);
    EXPECT_DOUBLE_EQ(docs[0].Total(), 0.60 + 0.07 + 6.01 + 1.26);
    // The expected 6.61 is the first document's 0.60 + 6.01, and 16.61 adds the 10 euros of the
    // April one.
    const struct {
        QDate desde, hasta;
        double bases;
    } casos[] = {
        {QDate(2024, 4, 1), QDate(2024, 4, 1), 0}, // carry-over start equal to the initial date
        {QDate(), QDate(2024, 4, 1), 6.61}, // blank start: everything before
        {QDate(), QDate(), 0}, // both blank
        {QDate(2024, 1, 1), QDate(2024, 4, 1), 6.61}, // the first quarter into the second
        {QDate(2024, 1, 1), QDate(2024, 4, 3), 16.61},
    };
    for (const auto &c : casos) {
        const TSumasLibro s = lector.Anteriores(c.desde, c.hasta, false);
        EXPECT_DOUBLE_EQ(s.Bases, c.bases)
            << c.desde.toString().toStdString() << c.hasta.toString().toStdString();
        // The April document sets no heading and is expected under 0, while the February one
        // carries 4. Comparing doubles with == works here because c.bases holds the very literal
        // written in the table.
        EXPECT_DOUBLE_EQ(s.Epigrafes[0], c.bases == 16.61 ? 10 : 0);
        EXPECT_DOUBLE_EQ(s.Epigrafes[4], c.bases == 0 ? 0 : 6.61);
    }
}
