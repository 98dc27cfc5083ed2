// Form 340: the records of a small company's fourth quarter against records typed by hand from
// the agency's layout, each record also read field by field, and the table of period cases.
#include "core/reloj.h"
#include "taxforms/zareroz/modelo340.h"
#include "tests/taxforms/empresa340.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pruebas340;

namespace {

// One field of a record: position (from 1), width and what it holds.
enum TClase { cTexto, cNumero, cImporte, cFecha, cBlancos };
// The name doubles as the key under which Leer stores the decoded value, so two tables read into
// the same Campos, as the common part and a continuation are, must not share a name.
struct CampoDisenio {
    int posicion, ancho;
    TClase clase;
    const char *nombre;
};

// Type-2 record, positions 1-235, common to every book.
const CampoDisenio Comun340[] = {
    {1, 1, cTexto, "tipo"},        {2, 3, cTexto, "modelo"},     {5, 4, cNumero, "ejercicio"},
    {9, 9, cTexto, "nifdecl"},     {18, 9, cTexto, "nif"},       {27, 9, cBlancos, "rep"},
    {36, 40, cTexto, "nombre"},    {76, 2, cTexto, "pais"},      {78, 1, cTexto, "claveid"},
    {79, 17, cTexto, "nifpais"},   {96, 3, cBlancos, "b96"},     {99, 1, cTexto, "libro"},
    {100, 1, cTexto, "clave"},     {101, 8, cFecha, "fecha"},    {109, 8, cFecha, "opera"},
    {117, 5, cNumero, "tipoiva"},  {122, 14, cImporte, "base"},  {136, 14, cImporte, "cuota"},
    {150, 14, cImporte, "total"},  {164, 14, cImporte, "coste"}, {178, 40, cTexto, "numero"},
    {218, 18, cTexto, "numero18"},
};
// The continuation per book.
const CampoDisenio Emitidas340[] = {
    {236, 8, cNumero, "nfacturas"}, {244, 2, cNumero, "nregistros"}, {246, 120, cBlancos, "b246"},
    {366, 5, cNumero, "tipore"},    {371, 14, cImporte, "cuotare"},  {385, 116, cBlancos, "b385"},
};
// The invoice count is 18 digits wide here against 8 for issued invoices, which pushes the record
// count from position 244 to 254. The two continuations cannot be read with each other's table
// even though both fill positions 236-500.
const CampoDisenio Recibidas340[] = {
    {236, 18, cNumero, "nfacturas"},  {254, 2, cNumero, "nregistros"}, {256, 80, cBlancos, "b256"},
    {336, 14, cImporte, "deducible"}, {350, 151, cBlancos, "b350"},
};
// "factura" repeats the invoice number already held in the common "numero"; it needs a name of its
// own because both end up in one map.
const CampoDisenio Bienes340[] = {
    {236, 3, cNumero, "prorrata"}, {239, 14, cImporte, "regularizacion"},
    {253, 40, cTexto, "factura"},  {293, 14, cImporte, "varpatri"},
    {307, 8, cFecha, "comienzo"},  {315, 17, cTexto, "descripcion"},
    {332, 169, cBlancos, "b332"},
};
// The totals are 18 wide, not 14 as in the type-2 records, since they add up all the books. They
// use the same sign-plus-digits form, so Leer decodes both without change.
const CampoDisenio Cabecera340[] = {
    {1, 1, cTexto, "tipo"},       {2, 3, cTexto, "modelo"},        {5, 4, cNumero, "ejercicio"},
    {9, 9, cTexto, "nif"},        {18, 40, cTexto, "nombre"},      {58, 1, cTexto, "soporte"},
    {59, 9, cTexto, "telefono"},  {68, 40, cTexto, "contacto"},    {108, 13, cNumero, "id"},
    {121, 1, cBlancos, "b121"},   {122, 1, cTexto, "sustitutiva"}, {123, 13, cTexto, "anterior"},
    {136, 2, cTexto, "periodo"},  {138, 9, cNumero, "registros"},  {147, 18, cImporte, "base"},
    {165, 18, cImporte, "cuota"}, {183, 18, cImporte, "total"},    {201, 300, cBlancos, "b201"},
};

using Campos = QMap<QString, QString>;

// A record read through a layout: every field checked against its kind and decoded (amounts in
// cents with their sign, numbers as digits, texts trimmed on the right).
template <size_t N>
void Leer(const QString &reg, const CampoDisenio (&disenio)[N], Campos &campos)
{
    // Starting from the table's own first position lets the same loop read a continuation that
    // begins at 236 as well as a layout that begins at 1.
    int siguiente = disenio[0].posicion;
    for (const CampoDisenio &c : disenio) {
        // A gap or an overlap in the table shows up here as a wrong position: after {5, 4} the
        // next field has to start at 9. It is a check of the table, not of the record.
        EXPECT_EQ(c.posicion, siguiente) << c.nombre; // the layout covers every position once
        siguiente = c.posicion + c.ancho;
        // Layout positions count from 1 and QString indexes from 0, hence the minus one.
        const QString t = reg.mid(c.posicion - 1, c.ancho);
        switch (c.clase) {
        case cNumero:
            // The pattern admits digits only, so a number padded with blanks instead of zeros
            // fails.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(t).hasMatch())
                << c.nombre << " \"" << t.toStdString() << "\"";
            break;
        case cImporte: {
            // The first character is the sign, a blank or "N", and at least one digit must follow
            // it. A minus sign or a decimal separator fails the match.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[ N]\\d+$")).match(t).hasMatch())
                << c.nombre << " \"" << t.toStdString() << "\"";
            // The sign is skipped before converting: "N0000000025050" gives 25050, which the next
            // line stores as "-25050", that is, -250.50 euros.
            const qint64 v = t.mid(1).toLongLong();
            campos[QString::fromLatin1(c.nombre)] = QString::number(t.at(0) == u'N' ? -v : v);
            // This goes on with the next field of the loop, so the raw text saved at the bottom
            // does not overwrite the decoded amount.
            continue;
        }
        case cFecha:
            // An impossible date fails as well as a blank one, because the parsed QDate is then
            // invalid.
            EXPECT_TRUE(QDate::fromString(t, QStringLiteral("yyyyMMdd")).isValid()) << c.nombre;
            break;
        case cBlancos:
            // Fields the layout leaves empty must hold nothing but blanks; zeros would be an error
            // here.
            EXPECT_EQ(t.trimmed(), QString()) << c.nombre;
            break;
        case cTexto:
            break;
        }
        QString v = t;
        // Only the right side is trimmed, so a text wrongly shifted to the right keeps its leading
        // blanks and fails a later comparison.
        while (v.endsWith(u' '))
            v.chop(1);
        campos[QString::fromLatin1(c.nombre)] = v;
    }
    if (disenio[N - 1].posicion + disenio[N - 1].ancho == 501) {
        EXPECT_EQ(siguiente, 501);
    }
}

// Reads a whole type-2 record: the common part first, then the continuation chosen by the book
// letter, both into one map. The record must have its 500 characters, or the fields past its end
// come out empty and fail their checks.
Campos LeerTipo2(const QString &reg)
{
    Campos c;
    Leer(reg, Comun340, c);
    // Position 99 is the book and position 100 the key. The letter "J" can appear in both with
    // different meanings: as a book it marks capital goods under IGIC, as a key it marks a ticket,
    // so only position 99 may choose the layout.
    const QChar libro = reg.at(98);
    if (libro == u'R' || libro == u'S')
        Leer(reg, Recibidas340, c);
    else if (libro == u'I' || libro == u'J')
        Leer(reg, Bienes340, c);
    else
        Leer(reg, Emitidas340, c);
    return c;
}

QString B(int n) { return QString(n, QLatin1Char(' ')); }
// The last argument makes leftJustified cut as well as pad, so the result has exactly n characters
// whatever the length of the text.
QString P(const QString &t, int n) { return t.leftJustified(n, QLatin1Char(' '), true); }
// An amount field typed by hand: sign, then the digits of the cents.
QString M(qint64 centimos, int ancho = 14)
{
    // M(-25050) gives "N0000000025050" and M(0) a blank followed by thirteen zeros. Digits are not
    // cut when they exceed the width; the record would then be too long and fail the 500-character
    // check in CompararRegistros.
    return (centimos < 0 ? QStringLiteral("N") : QStringLiteral(" ")) +
           QString::number(qAbs(centimos)).rightJustified(ancho - 1, QLatin1Char('0'));
}

// Builds a small company whose rows each exercise one rule of the export, and the request for its
// fourth quarter of 2013. GoogleTest makes a new fixture for each test, so a test may change d or
// remove a table without affecting the others.
class Modelo340 : public ::testing::Test {
protected:
    Modelo340()
    {
        using V = QVariant;
        // Wraps the date in a QVariant so that it can sit in the same braces as the texts, numbers
        // and flags of a row.
        auto D = [](int a, int m, int d) { return V(QDate(a, m, d)); };
        // Issued: two rates (with surcharge on the first), a credit note, an EU customer, a
        // counter sale, and rows just outside the quarter.
        E.Fila("INGRESO1", {{"NUMERO", "A  0000001"},
                            {"FECHA", D(2013, 10, 5)},
                            {"FECHAOPERA", D(2013, 10, 4)},
                            {"CIF", "12.345.678-Z"},
                            {"NOMBREF", "Cliente Uno"},
                            {"BASE1", 100.0},
                            {"IVA1", 21.0},
                            {"RE1", 5.2},
                            {"BASE2", 50.0},
                            {"IVA2", 10.0},
                            {"EURO", true}});
        // The negative base is what makes this a credit note: -40.00 at 21 % gives -8.40 of tax,
        // and the expected record carries the key "D" with all three amounts negative.
        E.Fila("INGRESO1", {{"NUMERO", "   0000002"},
                            {"FECHA", D(2013, 11, 10)},
                            {"FECHAOPERA", D(2013, 11, 10)},
                            {"CIF", "B99999999"},
                            {"NOMBREF", "Cliente Dos"},
                            {"BASE1", -40.0},
                            {"IVA1", 21.0},
                            {"EURO", true}});
        // Dated on the last day of the quarter, which must still be included. The expected record
        // leaves the Spanish tax number blank and puts "FR" and the full number in the country
        // fields, with identification key 4 instead of 1.
        E.Fila("INGRESO1", {{"NUMERO", "   0000003"},
                            {"FECHA", D(2013, 12, 31)},
                            {"FECHAOPERA", D(2013, 12, 1)},
                            {"CIF", "FR12345678901"},
                            {"NOMBREF", "Client France"},
                            {"BASE1", 200.0},
                            {"EURO", true}});
        // Dated on the first day of the quarter but added after later invoices, so the expected
        // order only comes out if the export sorts by date. The "-" is not a tax number and must
        // leave that field blank.
        E.Fila("INGRESO1", {{"NUMERO", "   0000004"},
                            {"FECHA", D(2013, 10, 1)},
                            {"FECHAOPERA", D(2013, 10, 1)},
                            {"CIF", "-"},
                            {"NOMBREF", "Ventas de mostrador"},
                            {"BASE1", 10.0},
                            {"IVA1", 21.0},
                            {"EURO", true}});
        // One day before the quarter starts; together with the next row, one day after it ends, it
        // pins both limits. If either got in, the record count and the totals would change.
        E.Fila("INGRESO1", {{"NUMERO", "   0000009"},
                            {"FECHA", D(2013, 9, 30)},
                            {"CIF", "B99999999"},
                            {"BASE1", 70.0},
                            {"IVA1", 21.0},
                            {"EURO", true}});
        E.Fila("INGRESO1", {{"NUMERO", "   0000010"},
                            {"FECHA", D(2014, 1, 1)},
                            {"CIF", "B99999999"},
                            {"BASE1", 70.0},
                            {"IVA1", 21.0},
                            {"EURO", true}});
        // Received: not deductible (out), only the VAT (in), without VAT under heading 4, and
        // the invoices of the two goods (earlier periods).
        E.Fila("GASTOS1", {{"NUMERO", "   0000010"},
                           {"FECHA", D(2013, 10, 10)},
                           {"CIF", "B11111111"},
                           {"NOMBREF", "Proveedor"},
                           {"BASE1", 30.0},
                           {"IVA1", 21.0},
                           {"DEDUCIBLE", 1},
                           {"EURO", true}});
        // Differs from the previous invoice in DEDUCIBLE, 2 instead of 1, and that alone decides
        // that it is declared: 60.00 at 21 % gives 12.60 of tax, which is also the deductible
        // amount.
        E.Fila("GASTOS1", {{"NUMERO", "   0000011"},
                           {"FECHA", D(2013, 10, 11)},
                           {"FECHAOPERA", D(2013, 10, 11)},
                           {"CIF", "B11111111"},
                           {"NOMBREF", "Proveedor"},
                           {"BASE1", 60.0},
                           {"IVA1", 21.0},
                           {"DEDUCIBLE", 2},
                           {"EURO", true}});
        // Left out by default. It is declared only when d.Epigrafes[4] is set, which the
        // field-by-field test does on its second pass.
        E.Fila("GASTOS1", {{"NUMERO", "   0000012"},
                           {"FECHA", D(2013, 10, 12)},
                           {"FECHAOPERA", D(2013, 10, 12)},
                           {"CIF", "B44444444"},
                           {"NOMBREF", "Seguros"},
                           {"BASE1", 15.0},
                           {"EPIGRAFE", 4},
                           {"EURO", true}});
        // Too early to be a received record of this quarter. It is here because the lathe below
        // names it as "A/0000123", and the goods record takes the supplier's tax number and name
        // from it.
        E.Fila("GASTOS1", {{"NUMERO", "A  0000123"},
                           {"FECHA", D(2013, 3, 1)},
                           {"CIF", "B22222222"},
                           {"NOMBREF", "Maquinas SA"},
                           {"BASE1", 1000.0},
                           {"IVA1", 21.0},
                           {"EURO", true}});
        // EURO false means the base is in pesetas: 1663860 / 166.386 = 10000.00 euros, and 16 % of
        // that is 1600.00.
        E.Fila("GASTOS1", {{"NUMERO", "   0000077"},
                           {"FECHA", D(1999, 5, 1)},
                           {"CIF", "B33333333"},
                           {"NOMBREF", "Antiguo SA"},
                           {"BASE1", 1663860.0},
                           {"IVA1", 16.0},
                           {"EURO", false}});
        // Tickets: one invoiced (out), one not.
        E.Fila("MOSTRAD1", {{"NUMERO", "   0000100"},
                            {"FECHA", D(2013, 10, 20)},
                            {"BASE1", 8.0},
                            {"IVA1", 21.0},
                            {"FACTURADO", true},
                            {"EURO", true}});
        // Has no customer, so its expected record leaves tax number and name blank. 12.00 at 10 %
        // gives 1.20 of tax and a total of 13.20.
        E.Fila("MOSTRAD1", {{"NUMERO", "   0000101"},
                            {"FECHA", D(2013, 10, 21)},
                            {"BASE1", 12.0},
                            {"IVA1", 10.0},
                            {"FACTURADO", false},
                            {"EURO", true}});
        // Goods: one disposed of this year, one bought in pesetas; one without an entry.
        E.Fila("BIENES1", {{"FCOMIENZO", D(2013, 3, 1)},
                           {"FACTURA", "A/0000123"},
                           {"DESCRIPCIO", "Torno"},
                           {"LINEA", "2013#3/75/100,50/"},
                           {"FBAJA", D(2013, 12, 20)},
                           {"VARPATRI", -250.5},
                           {"BASE", 1000.0},
                           {"IVA", 21.0},
                           {"EURO", true}});
        // The schedule covers 20 years from 1999, so 2013 falls inside it, with a prorata of 10
        // and a yearly amount of 16638,6 pesetas, which is 100.00 euros. The description is longer
        // than its 17 positions and is expected cut to "Furgoneta de repa".
        E.Fila("BIENES1", {{"FCOMIENZO", D(1999, 5, 1)},
                           {"FACTURA", "0000077"},
                           {"DESCRIPCIO", "Furgoneta de reparto"},
                           {"LINEA", "1999#20/10/16638,6/"},
                           {"BASE", 1663860.0},
                           {"IVA", 16.0},
                           {"EURO", false}});
        // Four years from 2005 end in 2008, so there is no entry for 2013 and no record. No
        // received invoice carries the number 9999999 either, and the export must still succeed:
        // an unknown invoice matters only for goods that have an entry in the year.
        E.Fila("BIENES1", {{"FCOMIENZO", D(2005, 5, 1)},
                           {"FACTURA", "9999999"},
                           {"DESCRIPCIO", "Ya amortizado"},
                           {"LINEA", "2005#4/25/10/"},
                           {"BASE", 40.0},
                           {"IVA", 16.0},
                           {"EURO", true}});
        d.Carpeta = DirDatos;
        d.Actividad = QStringLiteral("1");
        d.Cif = QStringLiteral("B12345678");
        // The accent and the lower case are deliberate input: the header is expected to hold
        // "COMERCIAL LOPEZ, S.L.", and the contact "MARIA PEREZ".
        d.Apellidos = QStringLiteral("Comercial López, S.L.");
        d.Ano = 2013;
        // Periods count from 0, so 3 is the fourth quarter, October to December.
        d.Periodo = 3;
        d.Tiques = d.Bienes = true;
        d.Contacto = QStringLiteral("María Pérez");
        d.Telefono = QStringLiteral("976123456");
    }

    // Runs the export for the current d and returns the whole output as one string, passing the
    // summary on if asked for. The checks are EXPECT because GoogleTest's ASSERT macros cannot be
    // used in a function that returns a value.
    QString Escribir(TResumen340 *res = nullptr)
    {
        QByteArray b;
        QString error;
        TResumen340 r;
        EXPECT_TRUE(Escribir340(d, &b, &r, &error)) << error.toStdString();
        // Records follow one another with no separator, so the size must be a multiple of 500 and
        // a line break anywhere would shift the records after it.
        EXPECT_EQ(b.size() % 500, 0);
        EXPECT_FALSE(b.contains('\n') || b.contains('\r'));
        if (res)
            *res = r;
        // Latin-1 turns each byte into one character, so byte positions in the output and
        // character positions in the string agree.
        return QString::fromLatin1(b);
    }

    // Members are built in the order declared: the test root first, then the company, and both
    // before the constructor body adds rows and reads DirDatos. Keep raiz_ ahead of E.
    RaizDePrueba raiz_;
    Empresa340 E;
    TDatos340 d;
};

QString Tipo1(const QString &letras, const QString &sust, const QString &numero, qint64 n,
              qint64 base, qint64 cuota)
{
    // The 13 digits after the contact are the form, the year, the period code and a sequence
    // number: 340, 2013, 12, 0001. The blank after them is position 121, so sust lands on 122 and
    // numero on 123-135.
    return QStringLiteral("13402013B12345678") + P(QStringLiteral("COMERCIAL LOPEZ, S.L."), 40) +
           QStringLiteral("T976123456") + P(QStringLiteral("MARIA PEREZ"), 40) +
           QStringLiteral("3402013120001 ") + sust + numero + letras +
           QString::number(n).rightJustified(9, u'0') + M(base, 18) + M(cuota, 18) +
           M(base + cuota, 18) + B(300);
}

// The head of a type-2 record typed by hand (positions 1-98).
QString Parte(const QString &nif9, const QString &nombre, const QString &pais,
              const QString &nifPais)
{
    // An empty country stands for a Spanish party and gives identification key 1; any other gives
    // key 4. The pieces add up to 98 characters, so the book letter that the caller appends falls
    // on position 99.
    return QStringLiteral("23402013B12345678") + P(nif9, 9) + B(9) + P(nombre, 40) + P(pais, 2) +
           (pais.isEmpty() ? QStringLiteral("1") : QStringLiteral("4")) + P(nifPais, 17) + B(3);
}

QString Emitida(const QString &cab, const QString &letras, const QString &fechas,
                const QString &tipo, qint64 base, qint64 cuota, qint64 total, const QString &num,
                const QString &re, qint64 cuotaRe)
{
    // The total comes as an argument and is not base plus tax, because an invoice with two rates
    // repeats its full total in both records: 100 + 21 + 5.20 + 50 + 5 = 181.20. The fixed digits
    // are one invoice (8 wide) and one record (2 wide).
    return cab + letras + fechas + tipo + M(base) + M(cuota) + M(total) + M(0) + P(num, 40) +
           P(num, 18) + QStringLiteral("0000000101") + B(120) + re + M(cuotaRe) + B(116);
}

// The small company's fourth quarter typed by hand, under VAT: the declarant's record with the
// given substitutive mark and number, then the records in the order the books are written.
QStringList Esperado4T(const QString &sust, const QString &numero)
{
    const QString c1 = Parte(QStringLiteral("12345678Z"), QStringLiteral("CLIENTE UNO"), {}, {});
    const QString c2 = Parte(QStringLiteral("B99999999"), QStringLiteral("CLIENTE DOS"), {}, {});
    const QString c3 = Parte({}, QStringLiteral("CLIENT FRANCE"), QStringLiteral("FR"),
                             QStringLiteral("FR12345678901"));
    const QString c4 = Parte({}, QStringLiteral("VENTAS DE MOSTRADOR"), {}, {});
    // The header's figures are the sums over the nine records that follow, in cents: bases 32000 +
    // 6000 + 1200 + 1100000 = 1139200 and tax 2490 + 1260 + 120 + 181000 = 184870. The 2490
    // includes the surcharge of 520. Adding or changing a record means changing the header too.
    const QStringList esperado = {
        Tipo1(QStringLiteral("4T"), sust, numero, 9, 1139200, 184870),
        // Issued invoices in date order: the counter sale of 1 October first.
        Emitida(c4, QStringLiteral("E "), QStringLiteral("2013100120131001"),
                QStringLiteral("02100"), 1000, 210, 1210, QStringLiteral("0000004"),
                QStringLiteral("00000"), 0),
        Emitida(c1, QStringLiteral("E "), QStringLiteral("2013100520131004"),
                QStringLiteral("02100"), 10000, 2100, 18120, QStringLiteral("A/0000001"),
                QStringLiteral("00520"), 520),
        Emitida(c1, QStringLiteral("E "), QStringLiteral("2013100520131004"),
                QStringLiteral("01000"), 5000, 500, 18120, QStringLiteral("A/0000001"),
                QStringLiteral("00000"), 0),
        Emitida(c2, QStringLiteral("ED"), QStringLiteral("2013111020131110"),
                QStringLiteral("02100"), -4000, -840, -4840, QStringLiteral("0000002"),
                QStringLiteral("00000"), 0),
        Emitida(c3, QStringLiteral("E "), QStringLiteral("2013123120131201"),
                QStringLiteral("00000"), 20000, 0, 20000, QStringLiteral("0000003"),
                QStringLiteral("00000"), 0),
        // Received: only the invoice deductible in its VAT.
        Parte(QStringLiteral("B11111111"), QStringLiteral("PROVEEDOR"), {}, {}) +
            QStringLiteral("R 201310112013101102100") + M(6000) + M(1260) + M(7260) + M(0) +
            P(QStringLiteral("0000011"), 40) + P(QStringLiteral("0000011"), 18) +
            QStringLiteral("00000000000000000101") + B(80) + M(1260) + B(151),
        // Tickets: the one not invoiced.
        Parte({}, {}, {}, {}) + QStringLiteral("EJ201310212013102101000") + M(1200) + M(120) +
            M(1320) + M(0) + P(QStringLiteral("0000101"), 40) + P(QStringLiteral("0000101"), 18) +
            QStringLiteral("0000000101") + B(120) + QStringLiteral("00000") + M(0) + B(116),
        // Goods: the pesetas one (started 1999) first, by start of use.
        Parte(QStringLiteral("B33333333"), QStringLiteral("ANTIGUO SA"), {}, {}) +
            QStringLiteral("I 201905011999050101600")
                .replace(QStringLiteral("20190501"), QStringLiteral("19990501")) +
            M(1000000) + M(160000) + M(1160000) + M(0) + P(QStringLiteral("0000077"), 40) +
            P(QStringLiteral("0000077"), 18) + QStringLiteral("010") + M(10000) +
            P(QStringLiteral("0000077"), 40) + M(0) + QStringLiteral("19990501") +
            QStringLiteral("Furgoneta de repa") + B(169),
        Parte(QStringLiteral("B22222222"), QStringLiteral("MAQUINAS SA"), {}, {}) +
            QStringLiteral("I 201303012013030102100") + M(100000) + M(21000) + M(121000) + M(0) +
            P(QStringLiteral("A/0000123"), 40) + P(QStringLiteral("A/0000123"), 18) +
            QStringLiteral("075") + M(10050) + P(QStringLiteral("A/0000123"), 40) + M(-25050) +
            QStringLiteral("20130301") + P(QStringLiteral("Torno"), 17) + B(169),
    };
    return esperado;
}

// Compares record by record instead of as one string, so a failure names the record; number 0 is
// the declarant's.
void CompararRegistros(const QString &f, const QStringList &esperado)
{
    // Stops here on a different number of records, since the comparisons below would then pair the
    // wrong ones.
    ASSERT_EQ(f.size(), 500 * esperado.size());
    for (qsizetype i = 0; i < esperado.size(); ++i) {
        // Guards the typed side: a slip in a width is reported as such and not as a fault of the
        // export.
        ASSERT_EQ(esperado[i].size(), 500) << i;
        EXPECT_EQ(f.mid(500 * i, 500), esperado[i]) << "record " << i;
    }
}

TEST_F(Modelo340, FourthQuarterMatchesHandTypedRecordsByteForByte)
{
    TResumen340 res;
    const QString f = Escribir(&res);
    // A return that replaces no other has a blank mark and thirteen zeros as the previous number.
    CompararRegistros(f, Esperado4T(B(1), QString(13, u'0')));
    // The four places are issued, received, tickets and goods, in the order the books are written.
    EXPECT_EQ(res.Registros, (std::array<qint64, 4>{5, 1, 1, 2}));
    EXPECT_EQ(res.Bases, (std::array<qint64, 4>{32000, 6000, 1200, 1100000}));
    EXPECT_EQ(res.Cuotas, (std::array<qint64, 4>{2490, 1260, 120, 181000}));
    // The yearly amounts of the two goods: 100.00 from the van and 100.50 from the lathe.
    EXPECT_EQ(res.Regularizacion, 20050);
}

TEST_F(Modelo340, EveryRecordReadFieldByFieldAddsUpToTheHeader)
{
    for (bool tiques : {false, true}) {
        d.Tiques = tiques;
        // Both switches move together, so the first pass has neither tickets nor the heading 4
        // invoice and the second has both. The header must follow the records in each case.
        d.Epigrafes[4] = tiques; // heading 4 with and without its box
        const QString f = Escribir();
        Campos cab;
        Leer(f.left(500), Cabecera340, cab);
        qint64 n = 0, base = 0, cuota = 0;
        bool sinIva = false;
        for (qsizetype p = 500; p < f.size(); p += 500) {
            const Campos c = LeerTipo2(f.mid(p, 500));
            ++n;
            base += c["base"].toLongLong();
            cuota += c["cuota"].toLongLong();
            // The surcharge has its own field but counts in the header's tax. Tickets also use
            // book "E", so their zero surcharge is added here without effect.
            if (c["libro"] == QStringLiteral("E"))
                cuota += c["cuotare"].toLongLong();
            if (c["libro"] == QStringLiteral("R")) {
                EXPECT_EQ(c["deducible"], c["cuota"]);
                // Remembers whether the heading 4 invoice turned up in any received record; the
                // check after the loop wants it exactly when its box is set.
                sinIva = sinIva || c["numero"] == QStringLiteral("0000012");
            }
            if (c["clave"] == QStringLiteral("J")) {
                EXPECT_TRUE(tiques);
            }
        }
        EXPECT_EQ(sinIva, tiques);
        EXPECT_EQ(cab["registros"].toLongLong(), n);
        EXPECT_EQ(cab["base"].toLongLong(), base);
        EXPECT_EQ(cab["cuota"].toLongLong(), cuota);
        EXPECT_EQ(cab["total"].toLongLong(), base + cuota);
        EXPECT_EQ(cab["id"], QStringLiteral("3402013120001"));
    }
}

// The same company under IGIC, a substitutive return: the records typed by hand for VAT with the
// Canary register letters (issued and tickets "F", received "S", capital goods "J") in position
// 99 and the substitutive mark and number in the declarant's record, byte for byte.
TEST_F(Modelo340, IgicSubstitutiveReturnMatchesHandTypedRecordsByteForByte)
{
    d.Igic = true;
    d.Sustitutiva = true;
    d.NumeroSustituida = QStringLiteral("3401234567890");
    TResumen340 res;
    const QString f = Escribir(&res);
    QStringList esperado = Esperado4T(QStringLiteral("S"), QStringLiteral("3401234567890"));
    // One letter per type-2 record in the order of Esperado4T: five issued, one received, one
    // ticket, two goods. A record added there needs a letter in both strings.
    const QString letrasIva = QStringLiteral("EEEEEREII"), letrasIgic = QStringLiteral("FFFFFSFJJ");
    ASSERT_EQ(esperado.size(), letrasIva.size() + 1);
    for (qsizetype i = 1; i < esperado.size(); ++i) {
        // Makes sure the typed record is the one the letter was meant for before it is
        // overwritten.
        ASSERT_EQ(esperado[i].at(98), letrasIva.at(i - 1)) << i;
        esperado[i][98] = letrasIgic.at(i - 1);
    }
    CompararRegistros(f, esperado);
    // Positions 121-137 read in one piece: the blank, the mark, the 13 digits of the replaced
    // return and the period.
    EXPECT_EQ(f.mid(120, 17), QStringLiteral(" S34012345678904T"));
    EXPECT_EQ(res.Registros, (std::array<qint64, 4>{5, 1, 1, 2}));
    EXPECT_EQ(res.Regularizacion, 20050);
}

// Values 0-3 are quarters and from 4 on they are months, so 5 is February and 15 December. The end
// date is the first day after the period, and a quarter's code is that of its last month.
TEST(Periodo340, BoundsCodesAndDefault)
{
    struct Caso {
        int periodo;
        QDate inicio, fin;
        const char *texto, *codigo;
    } casos[] = {
        {0, {2013, 1, 1}, {2013, 4, 1}, "1T", "03"},
        {3, {2013, 10, 1}, {2014, 1, 1}, "4T", "12"},
        {5, {2013, 2, 1}, {2013, 3, 1}, "02", "02"},
        {15, {2013, 12, 1}, {2014, 1, 1}, "12", "12"},
    };
    for (const Caso &c : casos) {
        QDate i, f;
        FechasPeriodo340(2013, c.periodo, &i, &f);
        EXPECT_EQ(i, c.inicio) << c.periodo;
        EXPECT_EQ(f, c.fin) << c.periodo;
        EXPECT_EQ(TextoPeriodo340(c.periodo), QLatin1String(c.texto));
        EXPECT_EQ(CodigoPeriodo340(c.periodo), QLatin1String(c.codigo));
    }
    int ano = 0, periodo = 0;
    // The default is the last quarter already finished: in January 2014 that is the fourth of
    // 2013, so the year steps back too; in August 2014 it is the second, number 1.
    PeriodoPorDefecto340(QDate(2014, 1, 15), &ano, &periodo);
    EXPECT_EQ(ano, 2013);
    EXPECT_EQ(periodo, 3);
    PeriodoPorDefecto340(QDate(2014, 8, 2), &ano, &periodo);
    EXPECT_EQ(ano, 2014);
    EXPECT_EQ(periodo, 1);
}

TEST_F(Modelo340, GoodsScheduleFormsAndFailuresLeaveNoRecords)
{
    // The earlier form of the schedule gives the same entry.
    d.Bienes = true;
    // In the form with "#", each entry has a number of years, a prorata and an amount, counted
    // from the first year: 3 years from 2010 cover 2010-2012 with 75 and 100.50, the next 2 cover
    // 2013-2014 with 80 and 20.00, and 2015 has nothing. In the other form each entry starts with
    // its own year.
    struct Caso {
        const char *linea;
        int ano;
        bool hay;
        const char *prorrata;
        qint64 regul;
    } casos[] = {
        {"2010#3/75/100,50/2/80/20/", 2012, true, "075", 10050},
        {"2010#3/75/100,50/2/80/20/", 2014, true, "080", 2000},
        {"2010#3/75/100,50/2/80/20/", 2015, false, "", 0},
        {"2011/75/100,5/2012/80/20/", 2012, true, "080", 2000},
    };
    // Each case gets a new root and a new company holding just one good and its invoice, so
    // neither the fixture's rows nor an earlier case's can add records.
    for (const Caso &c : casos) {
        RaizDePrueba raiz;
        Empresa340 e;
        e.Fila("GASTOS1", {{"NUMERO", "B  0000005"},
                           {"FECHA", QDate(2010, 1, 4)},
                           {"BASE1", 10.0},
                           {"IVA1", 21.0},
                           {"EURO", true}});
        e.Fila("BIENES1", {{"FCOMIENZO", QDate(2010, 1, 4)},
                           {"FACTURA", "B/0000005"},
                           {"DESCRIPCIO", "Bien"},
                           {"LINEA", c.linea},
                           {"BASE", 10.0},
                           {"IVA", 21.0},
                           {"EURO", true}});
        // Has to be set again after the new root is made, since d still holds the folder taken in
        // the fixture's constructor.
        d.Carpeta = DirDatos;
        d.Ano = c.ano;
        const QString f = Escribir();
        // The header alone is 500 characters and one good makes it 1000. ASSERT keeps the lines
        // below from reading a record that is not there.
        ASSERT_EQ(f.size(), c.hay ? 1000 : 500) << c.linea << " " << c.ano;
        if (c.hay) {
            const Campos r = LeerTipo2(f.mid(500));
            EXPECT_EQ(r["prorrata"], QLatin1String(c.prorrata));
            EXPECT_EQ(r["regularizacion"].toLongLong(), c.regul);
        }
    }
    // The cases are an invoice number with no received invoice, a number of years that is not a
    // number, an entry without its amount, and a description with the euro sign, which ISO 8859-1
    // cannot represent.
    struct Fallo {
        const char *factura, *linea, *descripcion, *mensaje;
    } fallos[] = {
        {"0000999", "2010#5/75/1/", "Prensa", "tiene una factura de procedencia desconocida"},
        {"B/0000005", "2010#x/75/1/", "Prensa", "no se puede leer"},
        {"B/0000005", "2010#5/75/", "Prensa", "no se puede leer"},
        {"B/0000005", "2010#5/75/1/", "Prensa €", "€"},
    };
    for (const Fallo &c : fallos) {
        RaizDePrueba raiz;
        Empresa340 e;
        e.Fila("GASTOS1", {{"NUMERO", "B  0000005"},
                           {"FECHA", QDate(2010, 1, 4)},
                           {"BASE1", 10.0},
                           {"IVA1", 21.0},
                           {"EURO", true}});
        // The description goes through fromUtf8 because one case holds a character outside ASCII;
        // the expected message is converted the same way below.
        e.Fila("BIENES1", {{"FCOMIENZO", QDate(2010, 1, 4)},
                           {"FACTURA", c.factura},
                           {"DESCRIPCIO", QString::fromUtf8(c.descripcion)},
                           {"LINEA", c.linea},
                           {"BASE", 10.0},
                           {"IVA", 21.0},
                           {"EURO", true}});
        d.Carpeta = DirDatos;
        // Inside the five years from 2010 of the well-formed schedules, so the good does need a
        // record and its unknown invoice cannot be passed over.
        d.Ano = 2012;
        QByteArray b;
        QString error;
        EXPECT_FALSE(Escribir340(d, &b, nullptr, &error)) << c.linea;
        // A failure must leave no partial output, not even the declarant's record.
        EXPECT_TRUE(b.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mensaje))) << error.toStdString();
        // The message has to name the good by its description, so that the user can find the entry
        // to correct.
        EXPECT_TRUE(error.contains(QStringLiteral("Prensa"))) << error.toStdString();
    }
}

TEST_F(Modelo340, MissingTableFailsWithoutRecords)
{
    // The constructor has already written the tables and switched tickets on, so the export needs
    // this one and must report its absence instead of declaring a quarter without tickets.
    QFile::remove(DirDatos + QStringLiteral("MOSTRAD1.DBF"));
    QByteArray b;
    QString error;
    EXPECT_FALSE(Escribir340(d, &b, nullptr, &error));
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
