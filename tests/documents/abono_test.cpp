// Credit notes without a window: the rectifying invoice of an income invoice, its lines and the
// stock they return (also by size, colour and batch), the separator, the settling of the original,
// a missing invoice or one without lines, thousands of invoices credited to the cent, and a
// process killed at every write of a credit note.
#include "comprobaciones_prueba.h"
#include "conversor_prueba.h"
#include "documentos_prueba.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "documents/abono.h"
#include "documents/comundoc.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/estado.h"

#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <memory>

using namespace convprueba;

namespace {

// The date of the credit notes. It is passed in, so no clock needs fixing, and its year gives the
// 26 at the start of their numbers.
const QDate kHoy(2026, 4, 2);

// Fixture for crediting without a window: a temporary data root, its tables and the data module.
// SetUp and TearDown can be called by hand, and several tests do so within their loops to begin
// each case with fresh data; TearDown can safely run on members already released.
class Abono : public ::testing::Test {
protected:
    void SetUp() override { Preparar(docprueba::Ninguno); }
    void TearDown() override
    {
        // The global is cleared before its object is released, and the data module goes before the
        // folder its tables live in.
        DM1 = nullptr;
        dm_.reset();
        raiz_.reset();
        // Tests change these globals, so each one must hand them on switched off. A loop that
        // calls TearDown has to set them again after SetUp.
        SinCabeceras = false;
        BorrarPlazos = false;
    }
    void Preparar(docprueba::Modo m)
    {
        // The order is needed: the root gives the folder, the tables are created in it, and the
        // data module comes up on tables that exist. The mode is a parameter so that the size and
        // batch tests can share this.
        raiz_ = std::make_unique<RaizDePrueba>();
        docprueba::CrearTablas(m);
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }

    static TResultadoAbono Abonar(const QString &numero, bool dejarPagada = false,
                                  bool separador = true)
    {
        // The defaults leave the original unpaid and write the separator. The series is given as a
        // bare "R", without padding; the numbers come back with "R  ".
        TAbono a;
        a.Numero = numero;
        a.SerieRectificativa = QStringLiteral("R");
        a.Fecha = kHoy;
        a.DejarPagada = dejarPagada;
        a.Separador = separador;
        return AbonarFactura(a);
    }

    static double Stock(const char *codigo)
    {
        db::Table a;
        a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        return a.findKey({QString::fromLatin1(codigo)})
                   ? a.fieldByName(QStringLiteral("STOCK")).asFloat()
                   : -999;
    }

    // Total payable worked out from the stored header, with tax added and withholding taken off.
    // The number is padded to the ten characters of the key, and a missing document gives 1e9, far
    // from any total in these tests.
    static double Total(const QString &numero)
    {
        db::Table c;
        c.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"),
               db::Table::Access::ReadOnly);
        if (!c.findKey({AjustarAncho(numero, 10)}))
            return 1e9;
        return TotalDocumento(c, mtAPagar, moEuros);
    }

    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
};

// Covers the figures of the header, the lines in their order and the stock. The bases are 3 x 20 +
// 2 x 20 = 100; adding 21 of tax and taking off 15 withheld leaves 106 to pay, so the credit note
// must come to -106.
TEST_F(Abono, NegatesBasesAndWithholdingAndReturnsTheGoodsAsPythonReadsThem)
{
    // 100,00 at 21 % with 15 % withheld: 15,00.
    const QString f = Crear({tdIngresos,
                             QStringLiteral("   0000001"),
                             QStringLiteral("Cliente Uno"),
                             {L("ART1", "3", "20"), Comentario("Nota"), L("ART2", "2", "20")},
                             QStringLiteral("30"),
                             true,
                             QDate(2026, 3, 10),
                             0,
                             false,
                             15});
    // ART1 starts at 14 and the invoice takes 3. Checked before crediting, so the 14 read at the
    // end shows that the goods came back and not that they never left.
    EXPECT_DOUBLE_EQ(Stock("ART1"), 11);
    const TResultadoAbono r = Abonar(f);
    ASSERT_EQ(r.Situacion, TFacturaAbonable::Valida) << r.Mensaje.toStdString();
    // 2026 % 100 is 26, and the count of the new series starts at 00001: "R  2600001".
    EXPECT_EQ(r.Numero,
              QStringLiteral("R  ") + QString::number(kHoy.year() % 100) + QStringLiteral("00001"));
    EXPECT_TRUE(r.Mensaje.isEmpty());

    // Stays empty if no header has the number, and the assertion after the loop stops the test
    // there instead of comparing missing fields.
    QJsonObject cab;
    for (const QJsonValue &v : docprueba::Tabla(QStringLiteral("INGRESO1")))
        if (v.toObject()[QStringLiteral("NUMERO")].toString() == r.Numero.trimmed())
            cab = v.toObject();
    ASSERT_FALSE(cab.isEmpty());
    EXPECT_DOUBLE_EQ(cab[QStringLiteral("BASE1")].toDouble(), -100);
    // Rates keep their sign and amounts change theirs: 21 and 15 remain positive while the base
    // and the withheld amount turn negative. Negating both would make the tax positive again.
    EXPECT_DOUBLE_EQ(cab[QStringLiteral("IVA1")].toDouble(), 21);
    EXPECT_DOUBLE_EQ(cab[QStringLiteral("RETENCION")].toDouble(), 15);
    EXPECT_DOUBLE_EQ(cab[QStringLiteral("RETENIDO")].toDouble(), -15);
    EXPECT_DOUBLE_EQ(cab[QStringLiteral("PENDIENTE")].toDouble(), 0);
    EXPECT_EQ(cab[QStringLiteral("NOMBREF")].toString(), QStringLiteral("Cliente Uno"));
    EXPECT_EQ(cab[QStringLiteral("FORMAPAGO")].toString(), QStringLiteral("30"));
    EXPECT_EQ(cab[QStringLiteral("FECHA")].toString(), QStringLiteral("02/04/2026"));
    // The credit note bears its own date, and the operation date is that of the invoice it
    // corrects.
    EXPECT_EQ(cab[QStringLiteral("FECHAOPERA")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_DOUBLE_EQ(Total(r.Numero), -Total(f));
    EXPECT_DOUBLE_EQ(Total(r.Numero), -106);

    const QList<QJsonObject> lineas = docprueba::LineasDe(
        docprueba::Tabla(QStringLiteral("CONTENI1")), PrefijoLineas(u'F', r.Numero));
    // The separator and the invoice's three lines, in the invoice's order and with its comment
    // line kept in place.
    ASSERT_EQ(lineas.size(), 4);
    EXPECT_EQ(lineas[0][QStringLiteral("CONCEPTO")].toString(),
              QStringLiteral("=== Factura rectificativa de la factura nº 0000001 ==="));
    EXPECT_TRUE(lineas[0][QStringLiteral("COMENTARIO")].toBool());
    EXPECT_FALSE(lineas[0][QStringLiteral("VALESTOCK")].toBool());
    // The quantity carries the minus sign and the price does not: -3 x 20 = -60. A negative
    // quantity is also what brings the goods back into stock.
    EXPECT_DOUBLE_EQ(lineas[1][QStringLiteral("CANTIDAD")].toDouble(), -3);
    EXPECT_DOUBLE_EQ(lineas[1][QStringLiteral("PRECIO")].toDouble(), 20);
    EXPECT_DOUBLE_EQ(lineas[1][QStringLiteral("IVA")].toDouble(), 21);
    EXPECT_TRUE(lineas[1][QStringLiteral("VALESTOCK")].toBool());
    EXPECT_EQ(lineas[2][QStringLiteral("CONCEPTO")].toString(), QStringLiteral("Nota"));
    EXPECT_TRUE(lineas[2][QStringLiteral("COMENTARIO")].toBool());
    // A comment line has no quantity at all, and it must stay null instead of becoming a zero.
    EXPECT_TRUE(lineas[2][QStringLiteral("CANTIDAD")].isNull());
    EXPECT_DOUBLE_EQ(lineas[3][QStringLiteral("CANTIDAD")].toDouble(), -2);
    // Line keys end in the position within the document. The separator takes 0001, so the
    // invoice's third line becomes 0004.
    EXPECT_EQ(lineas[3][QStringLiteral("RFALIN")].toString(),
              PrefijoLineas(u'F', r.Numero) + QStringLiteral("0004"));
    EXPECT_DOUBLE_EQ(Stock("ART1"), 14);
    EXPECT_DOUBLE_EQ(Stock("ART2"), 5);
    // A credit note has no instalments; the original is untouched.
    EXPECT_TRUE(Plazos(tdIngresos, r.Numero).isEmpty());
    // Crediting alone settles nothing: without DejarPagada the original still has its amount
    // pending.
    EXPECT_NE(Campo(tdIngresos, f, "PENDIENTE").toDouble(), 0);
    docprueba::ComprobarStock(docprueba::Ninguno);
}

TEST_F(Abono, WithoutHeadingsNoSeparatorLineGoesFirst)
{
    const QString f = Crear(
        {tdIngresos, QStringLiteral("   0000001"), QStringLiteral("Uno"), {L("ART1", "1", "10")}});
    const TResultadoAbono r = Abonar(f, false, false);
    const QList<TLineaDocumento> l = LineasDe(tdIngresos, r.Numero);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].Codigo, QStringLiteral("ART1"));
    // Without the separator the first line of goods takes position 0001; numbering leaves no gap
    // where the separator would have been.
    EXPECT_EQ(l[0].RFALIN.right(4), QStringLiteral("0001"));
}

TEST_F(Abono, AMissingInvoiceOrOneWithoutLinesWritesNothing)
{
    // The header exists but has no lines, which must be told apart from an invoice that does not
    // exist.
    const QString vacia =
        Crear({tdIngresos, QStringLiteral("   0000002"), QStringLiteral("Uno"), {}});
    struct Caso {
        QString serie, numero;
        TFacturaAbonable::Estado estado;
        QString mensaje;
    } casos[] = {
        {QStringLiteral("   "), QStringLiteral("0000009"), TFacturaAbonable::NoExiste,
         QStringLiteral("La factura nº 0000009 no existe.")},
        {QStringLiteral("A"), QStringLiteral("0000002"), TFacturaAbonable::NoExiste,
         QStringLiteral("La factura nº A/0000002 no existe.")},
        {QStringLiteral("   "), QuitarSerie(vacia), TFacturaAbonable::SinContenido,
         QStringLiteral("La factura nº ") + NumeroConSerie(vacia) +
             QStringLiteral(" carece de contenido.")},
    };
    for (const Caso &c : casos) {
        // Reading and crediting have to agree. The number that the reading returns is passed on to
        // the crediting, which must refuse it with the same state and the same words, and give no
        // number.
        const TFacturaAbonable f = LeerFacturaAbonable(c.serie, c.numero);
        EXPECT_EQ(f.Situacion, c.estado) << c.mensaje.toStdString();
        EXPECT_EQ(f.Mensaje, c.mensaje);
        const TResultadoAbono r = Abonar(f.Numero);
        EXPECT_EQ(r.Situacion, c.estado);
        EXPECT_TRUE(r.Numero.isEmpty());
        EXPECT_EQ(r.Mensaje, c.mensaje);
    }
    EXPECT_EQ(Numeros(tdIngresos), QStringList{vacia});
    // A refusal must also let go of the network lock, or other stations would stay waiting after
    // it.
    EXPECT_FALSE(HayBloqueoRed());
}

// An unpaid invoice with its own row, one received payment and two pending instalments.
QString FacturaConPlazos()
{
    // The figures fit together: 100 plus 21 % is 121, the received 50 leaves 71 pending, which is
    // the header's last value here, and two instalments of 35.5 make up those 71.
    const QString f = Crear({tdIngresos,
                             QStringLiteral("   0000001"),
                             QStringLiteral("Uno"),
                             {L("ART1", "1", "100")},
                             QStringLiteral("30 60"),
                             true,
                             QDate(2026, 3, 10),
                             0,
                             false,
                             0,
                             71});
    db::Table p;
    p.open(DirDatos, TablaPlazos(), QStringLiteral("REFERENCIA"));
    const QString ref = ReferenciaPlazos(u'F', f);
    // The type marks each row: "1" is the invoice's own, with its total negated, "X" the payment
    // received, and an empty type an instalment still pending.
    const struct {
        const char *tipo;
        double importe;
    } filas[] = {{"1", -121}, {"X", 50}, {"", 35.5}, {"", 35.5}};
    for (const auto &fila : filas) {
        p.append();
        p.fieldByName(QStringLiteral("REFERENCIA")).setAsString(ref);
        p.fieldByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(fila.tipo));
        p.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 3, 10));
        p.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QStringLiteral("Plazo"));
        p.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(fila.importe);
        p.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        p.post();
    }
    return f;
}

TEST_F(Abono, LeavingTheOriginalPaidSettlesItsInstalmentsAsMarkingItPaidDoes)
{
    // Rows are deleted when both options are on; with deletion off the two pending ones are marked
    // "A" while "1" and "X" keep their types; and without leaving it paid nothing changes and 71
    // stays pending.
    const struct {
        bool borrar, dejar;
        QStringList marcas;
        const char *pendiente;
    } casos[] = {
        {true, true, {}, "0"},
        {false, true, {"1", "X", "A", "A"}, "0"},
        {false, false, {"1", "X", "", ""}, "71"},
    };
    for (const auto &c : casos) {
        // Each case needs an invoice not credited yet, so the data root is built anew. The option
        // is set afterwards because TearDown switches it off.
        TearDown();
        SetUp();
        BorrarPlazos = c.borrar;
        const QString f = FacturaConPlazos();
        ASSERT_TRUE(LeerFacturaAbonable(QStringLiteral("   "), QuitarSerie(f)).Pendiente);
        const TResultadoAbono r = Abonar(f, c.dejar);
        ASSERT_FALSE(r.Numero.isEmpty());
        QStringList marcas;
        // Each row comes as text with fields parted by bars, and the first field is its type.
        for (const QString &p : Plazos(tdIngresos, f))
            marcas << p.section(u'|', 0, 0);
        EXPECT_EQ(marcas, c.marcas) << c.borrar << c.dejar;
        EXPECT_DOUBLE_EQ(Campo(tdIngresos, f, "PENDIENTE").toDouble(),
                         QString::fromLatin1(c.pendiente).toDouble());
        // The rest of the original stays as it was.
        EXPECT_EQ(LineasDe(tdIngresos, f).size(), 1);
    }
}

TEST_F(Abono, TheRectifyingSeriesNumbersOnItsOwn)
{
    const QString f1 = Crear(
        {tdIngresos, QStringLiteral("   0000001"), QStringLiteral("Uno"), {L("ART1", "1", "10")}});
    const QString f2 = Crear(
        {tdIngresos, QStringLiteral("   0000002"), QStringLiteral("Uno"), {L("ART2", "1", "10")}});
    const QString a1 = Abonar(f1).Numero;
    const QString a2 = Abonar(f2).Numero;
    EXPECT_EQ(a1.left(3), QStringLiteral("R  "));
    // The first nine characters of "R  2600001" are "R  260000", so the second credit note must be
    // "R  2600002": consecutive, whatever the invoices' own numbers are.
    EXPECT_EQ(a2, a1.left(9) + u'2');
    // The general series goes on from its own last number.
    EXPECT_EQ(Numeros(tdIngresos).size(), 4);
}

// A credit note credits its invoice once: asking again is refused, with or without the separator
// that names the invoice, naming the credit note; nothing is written and the stock stays where the
// first note put it. Another invoice of the same customer and day stays creditable.
TEST_F(Abono, AFullyCreditedInvoiceIsRefusedASecondCreditNote)
{
    for (const bool separador : {true, false}) {
        SCOPED_TRACE(separador);
        // With and without the separator the refusal must come out the same. Without it no line of
        // the credit note names the invoice, so the refusal cannot rest on that text.
        TearDown();
        SetUp();
        const QString f = Crear({tdIngresos,
                                 QStringLiteral("   0000001"),
                                 QStringLiteral("Cliente Uno"),
                                 {L("ART1", "3", "20"), L("ART2", "1", "10", "4")}});
        // Same customer and day but other figures: 20 against the 70 of the first invoice. It must
        // not be taken for credited when the first one is.
        const QString otra = Crear({tdIngresos,
                                    QStringLiteral("   0000002"),
                                    QStringLiteral("Cliente Uno"),
                                    {L("ART1", "1", "20")}});
        const TResultadoAbono primero = Abonar(f, false, separador);
        ASSERT_EQ(primero.Situacion, TFacturaAbonable::Valida);
        // Taken after the first credit note, so they already include the returned goods; a second
        // return would raise ART1 by 3 and ART2 by 1.
        const double art1 = Stock("ART1"), art2 = Stock("ART2");
        const QStringList numeros = Numeros(tdIngresos);
        const qsizetype lineas = docprueba::Tabla(QStringLiteral("CONTENI1")).size();
        const QString mensaje = QStringLiteral("La factura nº 0000001 ya ha sido abonada con la "
                                               "factura rectificativa nº R/") +
                                QuitarSerie(primero.Numero) +
                                QStringLiteral(".\r\rNo puede abonarse dos veces.");

        // Both entrances are tried: reading, which the window uses to warn, and crediting, which
        // must refuse by itself even when nobody has read first.
        const TFacturaAbonable leida = LeerFacturaAbonable(QStringLiteral("   "), QuitarSerie(f));
        EXPECT_EQ(leida.Situacion, TFacturaAbonable::YaAbonada);
        EXPECT_EQ(leida.Abono, primero.Numero);
        EXPECT_EQ(leida.Mensaje, mensaje);
        const TResultadoAbono segundo = Abonar(f, false, separador);
        EXPECT_EQ(segundo.Situacion, TFacturaAbonable::YaAbonada);
        EXPECT_TRUE(segundo.Numero.isEmpty());
        EXPECT_EQ(segundo.Mensaje, mensaje);
        EXPECT_EQ(Numeros(tdIngresos), numeros);
        EXPECT_EQ(docprueba::Tabla(QStringLiteral("CONTENI1")).size(), lineas);
        EXPECT_DOUBLE_EQ(Stock("ART1"), art1);
        EXPECT_DOUBLE_EQ(Stock("ART2"), art2);
        EXPECT_FALSE(HayBloqueoRed());
        EXPECT_EQ(LeerFacturaAbonable(QStringLiteral("   "), QuitarSerie(otra)).Situacion,
                  TFacturaAbonable::Valida);
    }
}

// Two invoices that no header tells apart (the same customer, day and figures). With the
// separator each is refused once its own note exists; without it each credit note counts for one
// of them, whichever is asked, and a third is refused.
TEST_F(Abono, InvoicesNoHeaderTellsApartAreCreditedOnceEach)
{
    for (const bool separador : {true, false}) {
        SCOPED_TRACE(separador);
        TearDown();
        SetUp();
        QStringList f;
        // Everything but the number is equal, so the headers of the credit notes cannot show which
        // of the two invoices each belongs to.
        for (const char *numero : {"   0000001", "   0000002"})
            f << Crear({tdIngresos,
                        QString::fromLatin1(numero),
                        QStringLiteral("Cliente Uno"),
                        {L("ART1", "1", "10")}});
        const TResultadoAbono a1 = Abonar(f[0], false, separador);
        ASSERT_EQ(a1.Situacion, TFacturaAbonable::Valida);
        // Without the separator the same invoice is asked for twice and the second request is
        // accepted, because one credit note accounts for one of the two equal invoices. With it,
        // each invoice is asked for once.
        const TResultadoAbono otra = Abonar(separador ? f[1] : f[0], false, separador);
        ASSERT_EQ(otra.Situacion, TFacturaAbonable::Valida);
        for (int i = 0; i < 2; ++i) {
            const TResultadoAbono r = Abonar(f[i], false, separador);
            EXPECT_EQ(r.Situacion, TFacturaAbonable::YaAbonada) << i;
            // With the separator the refusal of the first invoice names the first credit note and
            // that of the second does not. Without it the first credit note is named for both, as
            // nothing tells them apart.
            EXPECT_EQ(r.Mensaje.contains(QuitarSerie(a1.Numero)), !separador || i == 0)
                << r.Mensaje.toStdString();
        }
        EXPECT_EQ(Numeros(tdIngresos).size(), 4);
        // Two invoices took one unit each and two credit notes returned them: 14 - 2 + 2. The
        // refused requests added nothing.
        EXPECT_DOUBLE_EQ(Stock("ART1"), 14);
    }
}

// The same fixture run once per way of keeping stock. Only the preparation differs, since the
// tables depend on the mode; the helpers and TearDown are inherited.
class AbonoModos : public Abono, public ::testing::WithParamInterface<docprueba::Modo> {
protected:
    void SetUp() override { Preparar(GetParam()); }
};

TEST_P(AbonoModos, EachLineGoesBackToItsSizeColourOrBatch)
{
    const bool tallas = GetParam() == docprueba::Tallas;
    Linea l1 = L("ART1", "3", "10");
    Linea l2 = L("ART2", "1", "10");
    // The same two fields of a line serve both modes: a size with its colour, or a batch with its
    // expiry date.
    if (tallas) {
        l1.clave = QStringLiteral("L");
        l1.caducidadOColor = QStringLiteral("0FF0000");
        l2.clave = QStringLiteral("XL");
        l2.caducidadOColor = QStringLiteral("00000FF");
    } else {
        l1.clave = QStringLiteral("L2");
        l1.caducidadOColor = QStringLiteral("01/06/2030");
        l2.clave = QStringLiteral("B7");
        l2.caducidadOColor = QStringLiteral("01/01/2031");
    }
    const QString f =
        Crear({tdIngresos, QStringLiteral("   0000001"), QStringLiteral("Uno"), {l1, l2}});
    // The stock is checked after the invoice too, so a fault in taking the goods out is not blamed
    // on the credit note.
    docprueba::ComprobarStock(GetParam());
    const TResultadoAbono r = Abonar(f);
    ASSERT_FALSE(r.Numero.isEmpty());
    QStringList claves;
    // The separator is a comment line without size or batch, so it is left out. In the size mode
    // CTC is a single fixed-width key of article, size and colour, which is why the expected texts
    // have runs of blanks.
    for (const TLineaDocumento &l : LineasDe(tdIngresos, r.Numero))
        if (!l.Comentario)
            claves << (tallas ? l.CTC.trimmed() : l.Lote + u' ' + FechaATexto(l.Caducidad)) + u' ' +
                          l.Cantidad;
    const QStringList esperadas =
        tallas
            ? QStringList{QStringLiteral("ART1          L   0FF0000 -3"),
                          QStringLiteral("ART2          XL  00000FF -1")}
            : QStringList{QStringLiteral("L2 01/06/2030 -3"), QStringLiteral("B7 01/01/2031 -1")};
    EXPECT_EQ(claves, esperadas);
    // The rows hold what they held before the invoice.
    docprueba::ComprobarStock(GetParam());
    db::Table t;
    if (tallas) {
        t.open(DirDatos, QStringLiteral("TALLASYC"), QStringLiteral("CTC"),
               db::Table::Access::ReadOnly);
        ASSERT_TRUE(t.findKey({QStringLiteral("ART1          L   0FF0000")}));
    } else {
        // Opened without an index, so the rows are walked one by one until the batch appears.
        // Reaching the end means there is no such row, which the assertion below reports.
        t.open(DirDatos, QStringLiteral("TRAZABIL"), QString(), db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("LOTE")).asString() == QStringLiteral("L2"))
                break;
        ASSERT_FALSE(t.eof());
    }
    // The row of ART1's size or batch held 4: the invoice took 3 and the credit note gave them
    // back. This pins the figure itself, apart from the general check above.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("STOCK")).asFloat(), 4);
}

INSTANTIATE_TEST_SUITE_P(Modos, AbonoModos, ::testing::Values(docprueba::Tallas, docprueba::Lotes),
                         [](const auto &info) {
                             // Names each run after its mode, so a failure report shows the mode
                             // and not an index.
                             return std::string(docprueba::NombreModo(info.param));
                         });

// Invoices of random lines, rates, discounts, withholdings and VAT inclusion, written as the
// editor's totals store them; each credited: the credit note's total is the original's negated to
// the cent, and the stock is back where it started.
TEST_F(Abono, ThousandsOfInvoicesAreCreditedToTheCentAndTheirStockComesBack)
{
    // The fixed seed draws the same invoices on each run, so an invoice that fails can be looked
    // at again under the same number.
    QRandomGenerator azar(64);
    const int n = 2000;
    const char *tipos[] = {"21", "10", "4", "0"};
    QStringList facturas;
    {
        // Written directly: header, lines and their stock in one group per invoice is the
        // editor's business, tested elsewhere; here only figures and stock matter.
        db::Table c, l, a;
        // These tables live in their own block, so they are gone before the first credit note
        // works on the same files.
        c.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"));
        l.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
        // Units taken from each article over all the invoices. They are subtracted in one go after
        // the loop, so the stock ends as if each invoice had taken its own.
        double sacado[2] = {0, 0};
        for (int i = 1; i <= n; ++i) {
            const QString numero = QStringLiteral("   %1").arg(i, 7, 10, QLatin1Char('0'));
            QList<TLineaTotales> lineas;
            const int nl = 1 + int(azar.bounded(4));
            for (int k = 1; k <= nl; ++k) {
                const int art = int(azar.bounded(2));
                const QString cantidad = QString::number(1 + azar.bounded(9));
                // Price as the user would type it, with a decimal comma and two digits of cents:
                // 37 and 5 give "37,05". Without the padding it would read as 37,5.
                const QString precio = QStringLiteral("%1,%2")
                                           .arg(azar.bounded(500))
                                           .arg(azar.bounded(100), 2, 10, QLatin1Char('0'));
                const QString iva = QString::fromLatin1(tipos[azar.bounded(3)]);
                l.append();
                l.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(u'F', numero, k));
                l.fieldByName(QStringLiteral("CODIGO"))
                    .setAsString(art ? QStringLiteral("ART2") : QStringLiteral("ART1"));
                l.fieldByName(QStringLiteral("CANTIDAD")).setAsString(cantidad);
                l.fieldByName(QStringLiteral("PRECIO")).setAsString(precio);
                l.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(0);
                l.fieldByName(QStringLiteral("IVA")).setAsString(iva);
                l.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
                l.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(false);
                l.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                l.post();
                sacado[art] += cantidad.toDouble();
                // The calculation gets the same texts that the line was stored with, so the
                // header's figures and the lines cannot part from the start.
                lineas.append({cantidad, precio, QStringLiteral("0"), iva});
            }
            TCalculoTotales calculo;
            calculo.Opciones.Moneda = moEuros;
            // Discounts of 0, 5 or 10. The options below are drawn independently, so their
            // combinations also turn up: tax included in one of four invoices on average,
            // withholding in one of three.
            calculo.Opciones.Descuento = double(azar.bounded(3)) * 5;
            calculo.Opciones.IVAIncluido = azar.bounded(4) == 0;
            calculo.Opciones.Retiene = azar.bounded(3) == 0;
            calculo.Opciones.Retencion = calculo.Opciones.Retiene ? 15 : 0;
            calculo.Opciones.Recargo = azar.bounded(5) == 0;
            const double total = calculo.Calcula(lineas).Total;
            c.append();
            c.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
            // Dates run over 90 days, from 1 January to 31 March, so each invoice is earlier than
            // the date of its credit note.
            c.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 1).addDays(i % 90));
            c.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            c.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(calculo.Opciones.Descuento);
            c.fieldByName(QStringLiteral("IVAINCL")).setAsBoolean(calculo.Opciones.IVAIncluido);
            c.fieldByName(QStringLiteral("RETENCION")).setAsFloat(calculo.Opciones.Retencion);
            // Bases, tax and amounts are put into the open record before the post, so the header
            // is stored complete in a single write.
            calculo.GuardarDatosContables(c, total);
            c.post();
            facturas << numero;
        }
        a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        for (int art = 0; art < 2; ++art) {
            ASSERT_TRUE(a.findKey({art ? QStringLiteral("ART2") : QStringLiteral("ART1")}));
            a.edit();
            // The stock may go far below zero here, which does not matter: the test asks that the
            // credit notes bring back exactly what was subtracted.
            a.fieldByName(QStringLiteral("STOCK"))
                .setAsFloat(a.fieldByName(QStringLiteral("STOCK")).asFloat() - sacado[art]);
            a.post();
        }
    }
    int distintos = 0;
    for (const QString &f : facturas) {
        const TResultadoAbono r = Abonar(f);
        ASSERT_FALSE(r.Numero.isEmpty()) << f.toStdString();
        const double original = Total(f), abono = Total(r.Numero);
        // Counts totals that differ in any bit, stricter than the comparison in cents that
        // follows. That one rounds both to whole cents and names the invoice, which the count
        // cannot do.
        if (abono != -original)
            ++distintos;
        EXPECT_EQ(qRound64(abono * 100), -qRound64(original * 100)) << f.toStdString();
    }
    EXPECT_EQ(distintos, 0);
    // Back to the starting 14 and 5 after thousands of lines: one line returned twice or left out
    // would show here.
    EXPECT_DOUBLE_EQ(Stock("ART1"), 14);
    EXPECT_DOUBLE_EQ(Stock("ART2"), 5);
}

// ---- Killed while crediting ----

TEST_F(Abono, AProcessKilledAtEveryWriteLeavesTheCreditNoteWholeOrAbsent)
{
    // Instalments are kept and marked instead of deleted, so their marks show whether the settling
    // of the original went along with the credit note.
    BorrarPlazos = false;
    const QString f = FacturaConPlazos();
    // The data module and the lock table are let go before copying, so that the copy is taken with
    // nothing of this process at work on the files and the child can open its own.
    DM1 = nullptr;
    dm_.reset();
    LiberarTablaRed();
    const QString copia = raiz_->raiz() + QStringLiteral("/../copia-abono");
    docprueba::CopiarCarpeta(DirDatos, copia);
    int completos = 0;
    // `bien` is how many writes the child may do before it is killed. It grows by one each round
    // until a child finishes, so each write of the operation has been the point of the cut once.
    for (int bien = 0; completos == 0; ++bien) {
        // A ceiling for the loop, which would otherwise go on for good if no child ever finished.
        ASSERT_LT(bien, 3000) << "the credit note never completed";
        // Each round begins with the same uncredited invoice, because the previous child may have
        // left the data changed.
        docprueba::CopiarCarpeta(copia, DirDatos);
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [&] {
            // The child sets up its own data module and points DM1 at it, as this process released
            // its own before the loop.
            TDM1 dm;
            DM1 = &dm;
            Abonar(f, true);
        });
        // A child may finish or be killed by the cut. Any other end, such as a crash of its own,
        // is a failure and says nothing about the cut.
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
        // Opening each table rolls a killed group back; then what stands must be whole.
        for (const char *t : {"ARTICULO", "INGRESO1", "CONTENI1", "PLAZOS1"}) {
            db::Table tabla;
            tabla.open(DirDatos, QString::fromLatin1(t));
            EXPECT_EQ(tabla.checkIndexes(), QStringList()) << t;
        }
        const QStringList numeros = Numeros(tdIngresos);
        QStringList marcas;
        for (const QString &p : Plazos(tdIngresos, f))
            marcas << p.section(u'|', 0, 0);
        // Two numbers mean that the credit note stands, and then all its parts must too: the
        // separator and the line of goods, the unit back in stock (13 + 1 = 14), both instalments
        // marked "A" and nothing pending.
        if (numeros.size() == 2) {
            const QString abono = numeros.last();
            EXPECT_EQ(LineasDe(tdIngresos, abono).size(), 2) << "write " << bien;
            EXPECT_DOUBLE_EQ(Stock("ART1"), 14) << "write " << bien;
            EXPECT_EQ(marcas, (QStringList{"1", "X", "A", "A"})) << "write " << bien;
            EXPECT_DOUBLE_EQ(Campo(tdIngresos, f, "PENDIENTE").toDouble(), 0);
        } else {
            // Otherwise the invoice stands alone and nothing of the credit note may show: the
            // stock stays at 14 - 1 = 13, the instalments are unmarked and 71 is pending.
            ASSERT_EQ(numeros.size(), 1) << "write " << bien;
            EXPECT_DOUBLE_EQ(Stock("ART1"), 13) << "write " << bien;
            EXPECT_EQ(marcas, (QStringList{"1", "X", "", ""})) << "write " << bien;
            EXPECT_DOUBLE_EQ(Campo(tdIngresos, f, "PENDIENTE").toDouble(), 71);
        }
        // Counts the lines of the whole table, 1 of the invoice and 2 of the credit note, so lines
        // left behind without a header are found as well.
        EXPECT_EQ(docprueba::Tabla(QStringLiteral("CONTENI1")).size(), numeros.size() == 2 ? 3 : 1);
        // The expectations above do not stop the test, so this ends it at the first write that
        // went wrong and gives its number; later rounds would bury it.
        if (HasFailure())
            FAIL() << "killed at write " << bien;
        if (fin.Completo())
            ++completos;
    }
}

} // namespace
