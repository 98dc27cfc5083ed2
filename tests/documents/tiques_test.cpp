// The till without a window: a ticket's totals and refusals, the change to the cent, storing and
// deleting tickets with their stock (read back by python3-dbfread), a process killed at every
// write of a store, and two workstations selling one article at once, one of them killed mid-sale.
#include "documents/tiques.h"

#include "comprobaciones_prueba.h"
#include "documentos_prueba.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "core/errores.h"
#include "core/mensajes.h"

#include "platform/db/error.h"
#include "platform/db/faults.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace docprueba;

namespace {

// The VAT rate comes before the discount, which is last so that it can default to "0": L("A", "1",
// "10", "21") is one unit at 10 with 21 %. The two empty strings are the size or batch fields, not
// used in these tests.
Linea L(const char *codigo, const char *cantidad, const char *precio, const char *iva,
        const char *dto = "0")
{
    return {QString::fromLatin1(codigo),
            QStringLiteral("Art. ") + QString::fromLatin1(codigo),
            QString(),
            QString(),
            QString::fromLatin1(cantidad),
            QString::fromLatin1(precio),
            QString::fromLatin1(dto),
            QString::fromLatin1(iva)};
}

// ---- Totals and refusals ----

struct CasoTotales {
    const char *nombre;
    QList<Linea> lineas;
    // A percentage on the whole ticket, apart from the discount each line carries.
    double descuento;
    // incluido says that the prices already contain the VAT; ajustar, that a cent lost in taking
    // it out is put back.
    bool incluido, ajustar;
    TMoneda moneda;
    QDate fecha;
    // base1 and iva1 belong to the first VAT group only, while total covers the ticket. In "cuarto
    // tipo" the total is 10,4 + 11 + 12,1 = 33,5: the line at the fourth rate is left out of it.
    double base1, iva1, total;
    TRechazoTique rechazo;
};

// Each case goes through the calculation and then the check, because a refused ticket still has
// totals to compare.
TEST(Tiques, TotalsAndRefusalsFollowTheTicketsOptions)
{
    Configurar(Ninguno);
    QStringList mostrados;
    // Collects the messages instead of showing them and answers at once, so nothing waits for a
    // user. It holds a reference to the local mostrados, so it must be replaced before the
    // function ends.
    FijarManejadorMensajes([&mostrados](const PeticionMensaje &p) {
        mostrados << p.texto;
        return mrOk;
    });
    const QDate hoy(2026, 3, 14);
    // With VAT included, 10 / 1,21 gives 8,26 and 21 % of that is 1,73, which adds up to 9,99;
    // adjusting raises the VAT to 1,74 so that the customer pays 10. The other cases sit on the
    // limits: 3000 passes and 3000,01 does not, and pesetas pass on 31 December 2001 but not the
    // day after.
    const QList<CasoTotales> casos = {
        {"ajustado",
         {L("A", "1", "10", "21")},
         0,
         true,
         true,
         moEuros,
         hoy,
         8.26,
         1.74,
         10,
         TRechazoTique::Ninguno},
        {"sin ajustar",
         {L("A", "1", "10", "21")},
         0,
         true,
         false,
         moEuros,
         hoy,
         8.26,
         1.73,
         9.99,
         TRechazoTique::Ninguno},
        {"descuento",
         {L("A", "1", "100", "0")},
         10,
         false,
         true,
         moEuros,
         hoy,
         90,
         0,
         90,
         TRechazoTique::Ninguno},
        {"3000",
         {L("A", "1", "3000", "0")},
         0,
         false,
         true,
         moEuros,
         hoy,
         3000,
         0,
         3000,
         TRechazoTique::Ninguno},
        {"3000,01",
         {L("A", "1", "3000,01", "0")},
         0,
         false,
         true,
         moEuros,
         hoy,
         3000.01,
         0,
         3000.01,
         TRechazoTique::Mas3000},
        {"pesetas 2002",
         {L("A", "1", "100", "0")},
         0,
         false,
         true,
         moPesetas,
         QDate(2002, 1, 1),
         100,
         0,
         100,
         TRechazoTique::Pesetas},
        {"pesetas 2001",
         {L("A", "1", "100", "0")},
         0,
         false,
         true,
         moPesetas,
         QDate(2001, 12, 31),
         100,
         0,
         100,
         TRechazoTique::Ninguno},
        {"cuarto tipo",
         {L("A", "1", "10", "4"), L("B", "1", "10", "10"), L("C", "1", "10", "21"),
          L("D", "1", "10", "7")},
         0,
         false,
         true,
         moEuros,
         hoy,
         10,
         0.4,
         33.5,
         TRechazoTique::CuartoIVA},
    };
    for (const CasoTotales &c : casos) {
        SCOPED_TRACE(c.nombre);
        TCalculoTotales calculo;
        calculo.Opciones = OpcionesTique(c.moneda, c.descuento, c.incluido, c.ajustar);
        const TTotalesDocumento &t = calculo.Calcula(Filas(c.lineas));
        // Stops here if there is no group, since the next lines index the first one.
        ASSERT_FALSE(t.Grupos.isEmpty());
        EXPECT_DOUBLE_EQ(t.Grupos[0].Base, c.base1);
        EXPECT_DOUBLE_EQ(t.Grupos[0].CuotaIVA, c.iva1);
        EXPECT_DOUBLE_EQ(t.Total, c.total);
        // The last argument turns the 3000 limit on; the check after the loop passes false.
        const TRechazoTique r = ComprobarTique(t, c.moneda, c.fecha, true);
        EXPECT_EQ(r, c.rechazo);
        if (r == TRechazoTique::Mas3000)
            EXPECT_EQ(TextoRechazoTique(r, t),
                      QStringLiteral("El tique es de más de 3.000 euros."));
        if (r == TRechazoTique::CuartoIVA)
            EXPECT_EQ(TextoRechazoTique(r, t),
                      QStringLiteral("Tres IVAS son el máximo por venta."));
    }
    // The refusal for a fourth rate is also shown as a message during the loop, besides being
    // returned as text.
    EXPECT_TRUE(mostrados.contains(QStringLiteral("Tres IVAS son el máximo por venta.")));
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
    // Without "Impedir tiques 3000" any total goes.
    TCalculoTotales calculo;
    // 5000 plus 21 % is 6050, well over the limit, and still goes because the limit is not asked
    // for.
    calculo.Opciones = OpcionesTique(moEuros, 0, false, true);
    EXPECT_EQ(ComprobarTique(calculo.Calcula(Filas({L("A", "1", "5000", "21")})), moEuros,
                             QDate(2026, 1, 1), false),
              TRechazoTique::Ninguno);
}

// In binary 0.1 + 0.2 is slightly more than 0.3, so a plain subtraction would give a tiny negative
// change and say that the money does not cover the ticket. Rounding to the cent gives 0 and
// covered, while a real missing cent, 12,34 for 12,35, is still refused.
TEST(Tiques, TheChangeIsTenderedLessTotalToTheCent)
{
    struct Caso {
        TMoneda moneda;
        double total, entregado, cambio;
        bool cubre;
    };
    const Caso casos[] = {
        {moEuros, 12.35, 20, 7.65, true},      {moEuros, 12.35, 12.35, 0, true},
        {moEuros, 12.35, 12.34, -0.01, false}, {moEuros, 0.1 + 0.2, 0.3, 0, true},
        {moEuros, 99.99, 100, 0.01, true},     {moPesetas, 1664, 2000, 336, true},
    };
    for (const Caso &c : casos) {
        const TCambio r = CalcularCambio(c.moneda, c.total, c.entregado);
        EXPECT_DOUBLE_EQ(r.Cambio, c.cambio) << c.total << " " << c.entregado;
        EXPECT_EQ(r.Cubre, c.cubre) << c.total << " " << c.entregado;
    }
}

// ---- Storing and deleting ----

class TiquesGuardados : public ::testing::Test {
protected:
    // Runs after raiz_ has been built with the fixture, so the tables are made in the test's own
    // folder. The message handler answers OK by itself, so no store stops at a question.
    void SetUp() override
    {
        FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
        CrearTablas(Ninguno);
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }
    void TearDown() override
    {
        // Cleared before the object is destroyed, so the global never points at freed memory.
        // Resetting an already empty pointer does nothing, which lets a test drop dm_ earlier.
        DM1 = nullptr;
        dm_.reset();
    }
    // GuardarTique receives the header table already open and ordered by number, so name and index
    // are set before open.
    static void Abrir(TEdTable &cab)
    {
        cab.setDatabaseName(DirDatos);
        cab.setTableName(TablaCabecera(tdMostrador));
        cab.setIndexName(QStringLiteral("NUMERO"));
        cab.open();
    }
    static TTique Tique(const QString &numero, const QList<Linea> &lineas)
    {
        TTique t;
        t.Numero = numero;
        t.Fecha = QDate(2026, 3, 14);
        t.Filas = Filas(lineas);
        t.FormaPago = QStringLiteral("L%1").arg(lineas.size());
        return t;
    }
    // Inside the fixture this name hides docprueba::Guardar. The header table is opened for each
    // store and goes away on return, so one store leaves no table open for the next. anterior is
    // the number the ticket had before, empty for a new one; the result is the number it was
    // stored under.
    static QString Guardar(const TTique &t, const QString &anterior = QString())
    {
        TEdTable cab;
        Abrir(cab);
        return GuardarTique(cab, t, anterior, true, true);
    }
    // Reads the table from outside the program's own database code, so a wrong write cannot be
    // hidden by an equally wrong read. An article that is not there gives -1, which none of the
    // expected figures is. The tests start from 14 of ART1 and 5 of ART2.
    static double Stock(const QString &codigo)
    {
        for (const QJsonValue &v : Tabla(QStringLiteral("ARTICULO")))
            if (v.toObject()[QStringLiteral("CODIGO")].toString() == codigo)
                return v.toObject()[QStringLiteral("STOCK")].toDouble();
        return -1;
    }
    // Selects by the start of the line's reference: "M" takes the lines of any ticket, "M   2"
    // those of a number beginning with 2, and "S" those kept after their ticket was deleted.
    static QList<QJsonObject> Lineas(const QString &prefijo)
    {
        QList<QJsonObject> r;
        for (const QJsonValue &v : Tabla(QStringLiteral("CONTENI1")))
            if (v.toObject()[QStringLiteral("RFALIN")].toString().startsWith(prefijo))
                r.append(v.toObject());
        return r;
    }
    // Declared before dm_ so that the folder outlives the object working in it.
    RaizDePrueba raiz_;
    std::unique_ptr<TDM1> dm_;
};

TEST_F(TiquesGuardados, AStoredTicketHasItsBasesRatesValuedLinesAndLowersTheStock)
{
    TTique t =
        Tique(QStringLiteral("   1"), {L("ART1", "3", "10", "21"), L("ART2", "1", "5", "10")});
    t.IVAIncluido = true;
    t.Agente = QStringLiteral("ANA");
    EXPECT_EQ(Guardar(t).trimmed(), QStringLiteral("1"));
    const QJsonArray mostrad = Tabla(QStringLiteral("MOSTRAD1"));
    ASSERT_EQ(mostrad.size(), 1);
    const QJsonObject c = mostrad[0].toObject();
    EXPECT_DOUBLE_EQ(c[QStringLiteral("BASE1")].toDouble(), 24.79); // 30 / 1,21
    // IVA1 and IVA2 hold the rates, 21 and 10, not the amounts.
    EXPECT_DOUBLE_EQ(c[QStringLiteral("IVA1")].toDouble(), 21);
    // 5 / 1,10 is 4,545, stored as 4,55.
    EXPECT_DOUBLE_EQ(c[QStringLiteral("BASE2")].toDouble(), 4.55);
    EXPECT_DOUBLE_EQ(c[QStringLiteral("IVA2")].toDouble(), 10);
    EXPECT_TRUE(c[QStringLiteral("IVAINCL")].toBool());
    EXPECT_FALSE(c[QStringLiteral("FACTURADO")].toBool());
    EXPECT_EQ(c[QStringLiteral("AGENTE")].toString(), QStringLiteral("ANA"));
    const QList<QJsonObject> lineas = Lineas(QStringLiteral("M"));
    ASSERT_EQ(lineas.size(), 2);
    for (const QJsonObject &l : lineas)
        EXPECT_TRUE(l[QStringLiteral("VALESTOCK")].toBool());
    // 14 less the 3 sold.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 4);

    // A fourth rate is refused with nothing written.
    const TTique cuarto =
        Tique(QStringLiteral("   2"), {L("ART1", "1", "1", "4"), L("ART1", "1", "1", "10"),
                                       L("ART1", "1", "1", "21"), L("ART2", "1", "1", "7")});
    try {
        Guardar(cuarto);
        // Reached only if the store did not throw; without it an accepted ticket would pass
        // unnoticed.
        ADD_FAILURE() << "a fourth rate was stored";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(), QStringLiteral("Tres IVAS son el máximo por venta."));
    }
    // Still the first ticket alone and the stock at 11: the refusal left neither a header nor a
    // movement behind.
    EXPECT_EQ(Tabla(QStringLiteral("MOSTRAD1")).size(), 1);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);

    // Renumbered: its lines follow the new number and the stock is moved once.
    EXPECT_EQ(
        Guardar(Tique(QStringLiteral("   5"), {L("ART1", "2", "10", "21")}), QStringLiteral("   1"))
            .trimmed(),
        QStringLiteral("5"));
    EXPECT_TRUE(Lineas(QStringLiteral("M   1 ")).isEmpty());
    EXPECT_EQ(Lineas(QStringLiteral("M   5")).size(), 1);
    // The old ticket's 3 and 1 come back first, giving 14 and 5, and then the new line takes 2 of
    // ART1: 12 and 5. Without the return it would be 9 and 4.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 12);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5);
}

TEST_F(TiquesGuardados, AnInvoicedTicketDeletedKeepsOrRestoresTheStock)
{
    Guardar(Tique(QStringLiteral("   1"), {L("ART1", "2", "12,1", "21", "0")}));
    TTique dos =
        Tique(QStringLiteral("   2"), {L("ART1", "1", "24,2", "21"), L("ART2", "1", "10", "0")});
    dos.IVAIncluido = true;
    dos.Descuento = 10;
    Guardar(dos);
    Guardar(Tique(QStringLiteral("   3"), {L("ART2", "2", "1", "21")}));
    // ART1 has sold 2 + 1 of its 14, and ART2 1 + 2 of its 5.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 2);

    db::Table cab;
    cab.open(DirDatos, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
    // Kept: both tickets' lines under "S" with net prices, the stock as it was.
    EXPECT_TRUE(BorrarTique(cab, QStringLiteral("   1"), true));
    EXPECT_TRUE(BorrarTique(cab, QStringLiteral("   2"), true));
    // A number without a ticket gives false and does not throw.
    EXPECT_FALSE(BorrarTique(cab, QStringLiteral("   9"), true));
    const QList<QJsonObject> s = Lineas(QStringLiteral("S"));
    ASSERT_EQ(s.size(), 3);
    QList<double> precios;
    for (const QJsonObject &l : s) {
        // The reference is the bare letter: the ticket's number is gone from the line, so it
        // cannot be taken for a line of a later ticket with the same number.
        EXPECT_EQ(l[QStringLiteral("RFALIN")].toString(), QStringLiteral("S"));
        precios << l[QStringLiteral("PRECIO")].toDouble();
    }
    // Sorted because the three prices are compared by position and the order of the rows is not
    // part of what is tested.
    std::sort(precios.begin(), precios.end());
    EXPECT_NEAR(precios[0], 9 / 1.0, 1e-9); // 10 less 10 %, no VAT at 0 %
    EXPECT_NEAR(precios[1], 12.1, 1e-9); // not VAT-inclusive, no discount
    EXPECT_NEAR(precios[2], 18, 1e-9); // 24,2 less 10 % over 1,21
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 2);
    // Not kept: the lines go and the stock comes back.
    EXPECT_TRUE(BorrarTique(cab, QStringLiteral("   3"), false));
    // Only ticket 3's 2 units return, 2 + 2 = 4; the one sold in ticket 2 stays out because its
    // line was kept.
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 4);
    EXPECT_TRUE(Lineas(QStringLiteral("M")).isEmpty());
    EXPECT_EQ(Tabla(QStringLiteral("MOSTRAD1")).size(), 0);
}

// The store killed at every write in a child process: the ticket is whole (header, its line, the
// stock lowered) or absent (nothing, the stock as it was).
TEST_F(TiquesGuardados, AStoreKilledAtAnyWriteLeavesTheTicketWholeOrAbsent)
{
    // A ticket that is there before the cuts: afterwards one header means that the second ticket
    // is absent and two that it is stored. It also leaves ART1 at 13.
    Guardar(Tique(QStringLiteral("   1"), {L("ART1", "1", "1", "21")}));
    // The parent gives up its own data module before starting children; each child makes its own.
    DM1 = nullptr;
    dm_.reset();
    int completos = 0;
    // bien is how many writes the child may do before it is killed. It grows by one each turn, so
    // the cut passes through the store's writes in order until a ticket comes out whole. An absent
    // ticket leaves the data as it was, so each turn starts from the same state.
    for (int bien = 0; completos < 1; ++bien) {
        // Ends the test if the store never gets through, instead of looping for ever.
        ASSERT_LT(bien, 2000) << "the store never completed";
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] {
            TDM1 dm;
            DM1 = &dm;
            Guardar(Tique(QStringLiteral("   2"),
                          {L("ART1", "2", "1", "21"), L("ART2", "1", "1", "21")}));
        });
        // A child that ended in any other way, such as by an error of its own, would make the
        // checks below meaningless.
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
        {
            // The next opener rolls back what the killed one left.
            db::Table t;
            // The three tables a sale touches are opened, and closed at the end of the block,
            // before the files are read from outside.
            t.open(DirDatos, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
            db::Table c;
            c.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
            db::Table a;
            a.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        }
        const qsizetype cabeceras = Tabla(QStringLiteral("MOSTRAD1")).size();
        const qsizetype lineas = Lineas(QStringLiteral("M   2")).size();
        if (cabeceras == 1) {
            // With no second header the child must have been killed: one that finished has to have
            // stored its ticket.
            ASSERT_FALSE(fin.Completo()) << "write " << bien;
            ASSERT_EQ(lineas, 0) << "killed at write " << bien;
            ASSERT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 13) << "killed at write " << bien;
            ASSERT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 5) << "killed at write " << bien;
            continue;
        }
        // Whole: stored by a completed child, or by one killed past its commit point.
        ASSERT_EQ(cabeceras, 2) << "killed at write " << bien;
        // Its two lines, with 13 - 2 = 11 of ART1 and 5 - 1 = 4 of ART2. A header without these
        // would be a half-stored sale.
        ASSERT_EQ(lineas, 2) << "killed at write " << bien;
        ASSERT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), 11) << "killed at write " << bien;
        ASSERT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), 4) << "killed at write " << bien;
        ++completos;
    }
}

// Every ticket header has its two lines and every ticket line its header, no number twice, and
// the stock is the starting stock less exactly the stored lines. Opens the tables first, as the
// next workstation would, so that what a killed one left half done is rolled back.
void ComprobarTiquesEnteros()
{
    for (const QString &nombre :
         {TablaCabecera(tdMostrador), TablaLineas(), QStringLiteral("ARTICULO")}) {
        db::Table t;
        t.open(DirDatos, nombre);
        // Index damage is checked apart from the data, because the outside reading of the rows
        // below would not reveal it.
        EXPECT_EQ(t.checkIndexes(), QStringList()) << nombre.toStdString();
    }
    // Read after the opens above, so the lines are those left once any rollback is done.
    const QJsonArray conteni = Tabla(QStringLiteral("CONTENI1"));
    QSet<QString> prefijos;
    for (const QJsonValue &v : Tabla(QStringLiteral("MOSTRAD1"))) {
        const QString numero = v.toObject()[QStringLiteral("NUMERO")].toString();
        const QString prefijo = PrefijoLineas(u'M', numero);
        // Checked before inserting, because the set would silently absorb a repeated number.
        EXPECT_FALSE(prefijos.contains(prefijo)) << "two tickets " << numero.toStdString();
        prefijos.insert(prefijo);
        // Two is what the worker process sells in each ticket; another number of lines there needs
        // changing here too.
        EXPECT_EQ(LineasDe(conteni, prefijo).size(), 2) << "ticket " << numero.toStdString();
    }
    // The opposite direction: the loop above finds headers lacking lines, this one finds lines
    // lacking a header. The set compares whole strings, so the reference is first brought to 11
    // characters, the form of the stored prefixes.
    for (const QJsonValue &v : conteni)
        EXPECT_TRUE(
            prefijos.contains(AjustarAncho(v.toObject()[QStringLiteral("RFALIN")].toString(), 11)))
            << "line without its ticket "
            << v.toObject()[QStringLiteral("RFALIN")].toString().toStdString();
    ComprobarStock(Ninguno);
}

// Two workstations sell one article at once, each proposing the series' next number: every
// ticket stored under its own number and the stock down by exactly what was sold.
TEST(TiquesEntrePuestos, TwoTillsSellingOneArticleKeepNumbersUniqueAndTheStockExact)
{
    RaizDePrueba raiz;
    CrearTablas(Ninguno);
    constexpr int kTiques = 200;
    // Both workers get the same folder and the same first number, so they compete for each number;
    // the last argument only tells their output apart.
    Puesto a(QStringLiteral(DOCWORKER_PATH),
             {QStringLiteral("tiques"), raiz.raiz(), QStringLiteral("00001"),
              QString::number(kTiques), QStringLiteral("A")});
    Puesto b(QStringLiteral(DOCWORKER_PATH),
             {QStringLiteral("tiques"), raiz.raiz(), QStringLiteral("00001"),
              QString::number(kTiques), QStringLiteral("B")});
    // Both exist before either is waited for, so their sales overlap. Each prints a line per
    // ticket stored, and the count shows that no sale was given up because of the other.
    for (Puesto *p : {&a, &b}) {
        const QStringList salida = p->Terminar(300000);
        EXPECT_EQ(salida.filter(QStringLiteral("tique ")).size(), kTiques)
            << salida.join(u'\n').toStdString();
    }
    // 400 headers; a number used by both tills would show as a missing or a repeated one.
    EXPECT_EQ(Tabla(QStringLiteral("MOSTRAD1")).size(), 2 * kTiques);
    ComprobarTiquesEnteros();
}

// The same two tills, one of them switched off (kill -9) at a random moment of its work: the
// other sells all its tickets, every ticket is whole or absent, each one the killed till said
// it had stored is there, and the stock matches the tickets that are.
TEST(TiquesEntrePuestos, ATillKilledWhileSellingLeavesEveryTicketWholeOrAbsentAndTheStockExact)
{
    constexpr int kTiques = 40;
    // Each seed gives another count of tickets and another pause before the kill, on new tables.
    // The seed repeats those two figures but not how the processes interleave.
    for (unsigned semilla = 1; semilla <= 3; ++semilla) {
        SCOPED_TRACE(semilla);
        RaizDePrueba raiz;
        CrearTablas(Ninguno);
        std::mt19937 rng(semilla);
        Puesto a(QStringLiteral(DOCWORKER_PATH),
                 {QStringLiteral("tiques"), raiz.raiz(), QStringLiteral("00001"),
                  QString::number(kTiques), QStringLiteral("A")});
        Puesto b(QStringLiteral(DOCWORKER_PATH),
                 {QStringLiteral("tiques"), raiz.raiz(), QStringLiteral("00001"),
                  QString::number(kTiques), QStringLiteral("B")});
        QStringList guardados;
        // Between 1 and 20 tickets, so the till is killed with at least half of its 40 still to be
        // announced.
        for (int hechos = 0, objetivo = 1 + int(rng() % (kTiques / 2)); hechos < objetivo;
             ++hechos) {
            const QString linea = b.Linea();
            ASSERT_TRUE(linea.startsWith(QStringLiteral("tique B "))) << linea.toStdString();
            // The number is the last word of the line; empty parts are skipped because numbers may
            // be padded with blanks. These are the tickets the till said it had stored, so they
            // may not be lost.
            guardados << linea.split(u' ', Qt::SkipEmptyParts).last();
        }
        // Up to almost 40 ms more, so that the kill does not always come just after a ticket was
        // announced but can fall inside the next sale.
        QThread::usleep(rng() % 40000);
        b.Matar();
        // The surviving till must sell its 40 whatever the dead one left locked or half written.
        const QStringList salida = a.Terminar(300000);
        EXPECT_EQ(salida.filter(QStringLiteral("tique A ")).size(), kTiques)
            << salida.join(u'\n').toStdString();
        // Before the numbers are read, since it opens the tables and so gets unfinished work
        // rolled back.
        ComprobarTiquesEnteros();
        QSet<QString> numeros;
        for (const QJsonValue &v : Tabla(QStringLiteral("MOSTRAD1")))
            numeros.insert(v.toObject()[QStringLiteral("NUMERO")].toString().trimmed());
        for (const QString &n : guardados)
            EXPECT_TRUE(numeros.contains(n)) << "ticket " << n.toStdString() << " lost";
        // At least, not exactly: the killed till may have stored tickets whose line was never read
        // here. With 7 announced there must be 47 or more.
        EXPECT_GE(numeros.size(), kTiques + guardados.size());
        // Fewer than 80 shows that the kill came before the till had finished; otherwise the run
        // would have tested nothing.
        EXPECT_LT(numeros.size(), 2 * kTiques);
    }
}

} // namespace
