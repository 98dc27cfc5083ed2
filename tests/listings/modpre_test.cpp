// The automatic price change: the price rule, the simulation against what fixing writes (read
// back by python3-dbfread), fixing all or nothing under a killed process, a held record and a
// workstation storing invoices meanwhile, and the dialog.
#include "listings/modpre.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/documents/documentos_prueba.h"
#include "tests/listings/listados_prueba.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/editbase.h"
#include "core/editnum.h"
#include "core/rapidos.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

TEST(NuevoPrecio, RoundsToTheDecimalsWrittenInTheOldPriceAndLeavesUnchangedPricesAlone)
{
    // The decimals kept are those of the old price, with a minimum of two: 19,99 + 5 % = 20,9895
    // becomes 20,99, while 3,00005 keeps five. When the result is false, nuevo is still expected
    // to hold the old price.
    const struct {
        double anterior, porcentaje;
        bool cambia;
        double nuevo;
    } casos[] = {
        {12.5, 10, true, 13.75}, // two decimals at least
        {1.2345, 10, true, 1.358}, // 1,35795 to four decimals: 1,3580
        {0, 10, false, 0}, // a price of 0 never changes
        {12.5, -100, true, 0}, // every price to 0
        {12.5, 0, false, 12.5}, // no change at all
        {19.99, 5, true, 20.99}, // 20,9895
        {10, 2.5, true, 10.25}, //
        {-4, 10, true, -4.4}, // a negative price keeps its sign
        {3.00005, 50, true, 4.50008}, // 4,500075 half away from zero
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.anterior);
        // No case expects -1, so a call that left nuevo unassigned would fail the comparison
        // below.
        double nuevo = -1;
        EXPECT_EQ(NuevoPrecio(c.anterior, c.porcentaje, nuevo), c.cambia);
        EXPECT_DOUBLE_EQ(nuevo, c.nuevo);
    }
}

namespace {

// A company with DM1 in place, the articles of two documents' tests (ART1, ART2) and a catalogue
// of articles of two suppliers and families in several spellings.
class Empresa {
public:
    Empresa()
    {
        // The global DM1 is saved before it is pointed at this object's own module, and the tables
        // are created last, once both the test root and DM1 are in place.
        anterior_ = DM1;
        DM1 = &dm_;
        docprueba::CrearTablas(docprueba::Ninguno);
    }
    // The body of a destructor runs before the members are destroyed, so DM1 stops pointing at dm_
    // while dm_ still exists.
    ~Empresa() { DM1 = anterior_; }

private:
    RaizDePrueba raiz_;
    TDM1 dm_;
    TDM1 *anterior_ = nullptr;
};

struct Articulo {
    const char *codigo, *descripcion, *proveedor, *familia;
    double compra, venta1, venta2, venta3;
};
// The rows are chosen for their edge cases: a description too long for its column, one supplier
// and one family in several spellings, prices of 0 that must stay, and prices with two to five
// decimals.
const Articulo kArticulos[] = {
    {"M1", "Manzana golden de temporada en caja de doce kilos bien larga", "FRUTERÍA PÉREZ",
     "FRUTAS", 12.5, 20, 1.2345, 0},
    {"M2", "Pera", "Frutería Pérez", "Frútas", 3.1, 0, 7.77, 9},
    {"M3", "Lechuga", "frutería pérez", "VERDURAS", 1, 2, 3, 4},
    {"M4", "Naranja", "HUERTA SUR", "frutas", 0, 5, 0, 6},
    {"M5", "Acelga", "HUERTA SUR", "VERDURAS", 2.22, 3.333, 4.4444, 5.55555},
};

void Catalogo()
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"));
    for (const Articulo &a : kArticulos) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(a.codigo));
        t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QString::fromUtf8(a.descripcion));
        t.fieldByName(QStringLiteral("PROVEEDOR")).setAsString(QString::fromUtf8(a.proveedor));
        t.fieldByName(QStringLiteral("FAMILIA")).setAsString(QString::fromUtf8(a.familia));
        // The order must be that of CamposTarifa, because the same index 0 to 3 also selects the
        // tick in TCambioPrecios::Cambiar.
        const double precios[4] = {a.compra, a.venta1, a.venta2, a.venta3};
        for (int i = 0; i < 4; ++i)
            t.fieldByName(QString::fromLatin1(CamposTarifa[i])).setAsFloat(precios[i]);
        t.post();
    }
}

// Every article's four prices by code.
QMap<QString, std::array<double, 4>> Precios()
{
    QMap<QString, std::array<double, 4>> r;
    db::Table t;
    // Read-only, so taking a snapshot of the prices does not itself change the table.
    t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
    for (t.first(); !t.eof(); t.next()) {
        std::array<double, 4> p{};
        for (int i = 0; i < 4; ++i)
            p[i] = t.fieldByName(QString::fromLatin1(CamposTarifa[i])).asFloat();
        // Trimmed so that the keys match the plain codes used in the expected lists.
        r[t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed()] = p;
    }
    return r;
}

// The prices once the change is made on `antes`: the selected articles' ticked prices by
// NuevoPrecio.
QMap<QString, std::array<double, 4>> Cambiados(const QMap<QString, std::array<double, 4>> &antes,
                                               const TCambioPrecios &c,
                                               const QStringList &seleccionados)
{
    // Starts from a full copy, so articles outside the selection and tariffs not ticked are
    // expected unchanged.
    auto r = antes;
    for (const QString &codigo : seleccionados)
        for (int i = 0; i < 4; ++i) {
            // The new price is worked out from antes and not from r, so a code given twice would
            // still be raised once. When NuevoPrecio returns false the copied old price stays.
            double nuevo = 0;
            if (c.Cambiar[i] && NuevoPrecio(antes.value(codigo)[i], c.Porcentaje, nuevo))
                r[codigo][i] = nuevo;
        }
    return r;
}

// The same prices, each to a millionth of a cent (the fields hold five decimals).
bool Iguales(const QMap<QString, std::array<double, 4>> &a,
             const QMap<QString, std::array<double, 4>> &b)
{
    // Compared first because value() on a missing code would return zeros and could hide a lost
    // article whose prices are 0.
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        for (int i = 0; i < 4; ++i)
            if (std::abs(it.value()[i] - b.value(it.key())[i]) > 1e-9) {
                // A difference in price fails the test by itself, besides returning false, so this
                // helper cannot be used to check that two sets of prices differ.
                ADD_FAILURE() << qPrintable(it.key()) << " " << CamposTarifa[i] << ": "
                              << it.value()[i] << " / " << b.value(it.key())[i];
                return false;
            }
    return true;
}

TCambioPrecios Cambio(double porcentaje, const char *proveedor, const char *familia)
{
    TCambioPrecios c;
    c.Porcentaje = porcentaje;
    // An empty supplier or family means all of them; otherwise the name is passed on as typed,
    // whatever the spelling on file.
    c.TodosProveedores = !*proveedor;
    c.NombreProveedor = QString::fromUtf8(proveedor);
    c.TodasFamilias = !*familia;
    c.NombreFamilia = QString::fromUtf8(familia);
    // Compra and Tarifa 2 are ticked. Tarifas 1 and 3 are left out on purpose, so that a change
    // which ignored the ticks would be caught.
    c.Cambiar = {true, false, true, false};
    return c;
}

} // namespace

// The simulation's published rows are what fixing writes, read back by python3-dbfread: the
// ticked tariffs' new prices, a blank where a price does not change; for all articles, one
// supplier, one family and both (the family found from lower case, in capitals and with accents).
TEST(TLModPre, ThePublishedSimulationIsWhatFixingWrites)
{
    const struct {
        const char *proveedor, *familia;
        QStringList codigos;
    } casos[] = {
        {"", "", {"ART1", "ART2", "M1", "M2", "M3", "M4", "M5"}},
        {"fruteria perez", "", {"M1", "M2", "M3"}},
        {"", "frutas", {"M1", "M2", "M4"}},
        {"Frutería Pérez", "frutas", {"M1", "M2"}},
    };
    AplicacionDeWidgets();
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.proveedor) + "/" + c.familia);
        // A new company for each case, because fixing rewrites the prices the next case starts
        // from.
        Empresa empresa;
        Catalogo();
        const auto antes = Precios();
        const TCambioPrecios cambio = Cambio(10, c.proveedor, c.familia);
        TLModPre l;
        l.Cambio = cambio;
        // The simulation is published before anything is fixed; run afterwards, it would raise
        // prices already raised.
        const QList<QStringList> filas = lpruebas::Publicado(l);
        // One row per selected article plus the header; this listing has no footer.
        ASSERT_EQ(filas.size(), c.codigos.size() + 1);
        // Compra and Tarifa 2 alone, closed up after the concept.
        EXPECT_EQ(filas[0],
                  (QStringList{QString(), QStringLiteral("Código"), QStringLiteral("Concepto"),
                               QStringLiteral("Compra"), QStringLiteral("Tarifa 2")}));
        // The count is of articles selected, not of prices changed: M4 is included although both
        // its ticked prices are 0 and stay so.
        EXPECT_EQ(FijarPrecios(cambio), c.codigos.size());
        const auto despues = Precios();
        EXPECT_TRUE(Iguales(despues, Cambiados(antes, cambio, c.codigos)));
        // Indexed by code, so each published row is compared with its own record whatever order
        // the reader returns them in.
        QMap<QString, QJsonObject> leidos;
        for (const QJsonValue &v : dbfread::LeerTabla(DirDatos, QStringLiteral("ARTICULO")).filas)
            leidos[v.toObject().value(QStringLiteral("CODIGO")).toString()] = v.toObject();
        QStringList listados;
        for (qsizetype f = 1; f < filas.size(); ++f) {
            const QStringList &fila = filas[f];
            ASSERT_EQ(fila.size(), 5);
            listados << fila[1];
            const QJsonObject a = leidos.value(fila[1]);
            // Pairs the column of the published row with its field and its index in the price
            // arrays: cell 3 is COMPRA, index 0, and cell 4 is VENTA2, index 2.
            for (const auto &[celda, campo, i] :
                 {std::tuple{3, "COMPRA", 0}, std::tuple{4, "VENTA2", 2}}) {
                const double escrito = a.value(QString::fromLatin1(campo)).toDouble();
                // A blank cell promises that the price is left alone, so the stored value must
                // equal the old one exactly.
                if (fila[celda].isEmpty())
                    EXPECT_EQ(escrito, antes.value(fila[1])[i]) << qPrintable(fila[1]);
                else
                    EXPECT_EQ(fila[celda], FormatoNumero(moEuros, escrito)) << qPrintable(fila[1]);
            }
        }
        // Compares the order as well: the rows must come out by code.
        EXPECT_EQ(listados, c.codigos);
    }
}

TEST(TLModPre, TheConditionsNameTheChoicesAndLongConceptsAreShortened)
{
    AplicacionDeWidgets();
    Empresa empresa;
    Catalogo();
    TLModPre l;
    l.Cambio = Cambio(-7.5, "Huerta Sur", "frutas");
    ASSERT_TRUE(l.Preparar());
    // The names appear as they were typed in the choice, not as the articles spell them ("HUERTA
    // SUR"), and the percentage with a decimal comma.
    EXPECT_EQ(l.TextoParametros(), QStringLiteral("En el proveedor \\\"Huerta Sur\"\\ y la familia "
                                                  "\\\"frutas\"\\.\nVariación de precio: "
                                                  "\\-7,5%\\."));
    TLModPre todos;
    todos.Cambio = Cambio(10, "", "");
    const QList<QStringList> filas = lpruebas::Publicado(todos);
    ASSERT_GE(filas.size(), 4);
    // Row 0 is the header and ART1 and ART2 come next, so M1 is row 3 and M4 row 6.
    EXPECT_EQ(filas[3][1], QStringLiteral("M1"));
    EXPECT_TRUE(filas[3][2].endsWith(QStringLiteral("..."))) << qPrintable(filas[3][2]);
    // Without its three dots, the shortened concept must be the untouched beginning of the
    // description.
    EXPECT_TRUE(QString::fromUtf8(kArticulos[0].descripcion).startsWith(filas[3][2].chopped(3)));
    // 12,5 + 10 % and 1,2345 + 10 %; a price of 0 stays blank.
    EXPECT_EQ(filas[3][3], QStringLiteral("13,75"));
    // The new price is 1,3580, rounded to the four decimals of 1,2345, and the listing drops the
    // final zero.
    EXPECT_EQ(filas[3][4], QStringLiteral("1,358"));
    EXPECT_EQ(filas[6][1], QStringLiteral("M4"));
    EXPECT_EQ(filas[6][3], QString());
}

namespace {

// The codes of the whole catalogue, ART1 and ART2 from the common tables and the rest from
// kArticulos, for the changes made on all articles.
const char *const kCodigos[] = {"ART1", "ART2", "M1", "M2", "M3", "M4", "M5"};

} // namespace

// A workstation killed at any write of the fixing: once the next opener has rolled the group
// back (or completed it, when the kill came past its commit point), every price is old or every
// one new, never some raised; a second run after a cut that left them old raises them once.
TEST(FijarPrecios, AProcessKilledAtAnyWriteLeavesAllPricesOldOrAllNew)
{
    Empresa empresa;
    Catalogo();
    const auto antes = Precios();
    const TCambioPrecios cambio = Cambio(10, "", "");
    const auto nuevos =
        Cambiados(antes, cambio, QStringList(std::begin(kCodigos), std::end(kCodigos)));
    // Holds the data folder with the old prices, to be put back before each round so that the
    // rounds do not build on one another.
    QTemporaryDir copia;
    docprueba::CopiarCarpeta(DirDatos, copia.path());
    bool completo = false;
    int cortes = 0;
    // Each round cuts the run at a later point than the one before, until the child finishes
    // without being killed; that last round checks the complete change.
    for (int bien = 0; !completo; ++bien) {
        SCOPED_TRACE(bien);
        docprueba::CopiarCarpeta(copia.path(), DirDatos);
        const pruebas::FinDelHijo fin =
            pruebas::EjecutarConCorte(bien, [&cambio] { FijarPrecios(cambio); });
        // Any other ending, such as an error inside the child, would say nothing about the cut, so
        // the test stops.
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        // This reading is the first opening of the table after the kill, and so the one that rolls
        // the interrupted group back or completes it. The comparisons below depend on it.
        const auto tras = Precios();
        if (completo) {
            EXPECT_TRUE(Iguales(tras, nuevos));
            break;
        }
        ++cortes;
        // Killed past the group's commit point, the next opener completes it: all new.
        const bool viejos = tras == antes;
        if (!viejos) {
            // Not all old means that all must be new: a mixture of raised and unraised prices
            // fails here.
            ASSERT_TRUE(Iguales(tras, nuevos));
            continue;
        }
        FijarPrecios(cambio);
        // Raised once means that 12,5 becomes 13,75; a second raise on top of the first would give
        // 15,13.
        ASSERT_TRUE(Iguales(Precios(), nuevos));
        // Keeps the loop finite if the child were killed in every round.
        ASSERT_LT(bien, 10000) << "the run never completed";
    }
    // Makes sure that the run was really cut several times, and did not pass because the first
    // child simply finished.
    EXPECT_GT(cortes, 3);
}

namespace {

// A wait without a window. Pausa decides what happens next: true gives the wait up, false goes on
// trying.
struct Espera : TEsperaBloqueo {
    std::function<bool()> pausa;
    void Mostrar(const QString &) override {}
    bool Pausa(int) override { return pausa(); }
};

TFabricaEspera Esperar(std::function<bool()> pausa)
{
    // Returns the factory that was in place, which the caller must put back, above all when pausa
    // refers to its local variables. Each wait gets an Espera of its own with a copy of pausa.
    return FijarFabricaEspera([pausa] {
        auto e = std::make_unique<Espera>();
        e->pausa = pausa;
        return std::unique_ptr<TEsperaBloqueo>(std::move(e));
    });
}

} // namespace

// An article held on another workstation is waited for; cancelling the wait rolls every price
// back, and once it is let go the change goes through whole.
TEST(FijarPrecios, AnArticleHeldElsewhereIsWaitedForAndCancellingRollsEverythingBack)
{
    Empresa empresa;
    Catalogo();
    const auto antes = Precios();
    const TCambioPrecios cambio = Cambio(10, "", "");
    // Another workstation that opens M3 for editing, which holds its record, and keeps it until it
    // is released.
    auto retener = [] {
        return std::make_unique<pruebas::OtroPuesto>([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
            if (!t.findKey({QStringLiteral("M3")}))
                return;
            t.edit();
            esperar();
        });
    };
    {
        // The block ends the life of this first holder before a second one takes the same record.
        auto otro = retener();
        ASSERT_TRUE(otro->Listo());
        const TFabricaEspera antesEspera = Esperar([] { return true; });
        try {
            FijarPrecios(cambio);
            ADD_FAILURE() << "the run went on past a cancelled wait";
        } catch (const db::EngineError &e) {
            // A cancelled wait reaches the caller as a RecordLocked error and not as a count of 0,
            // so whoever calls FijarPrecios has to catch it.
            EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
        }
        // Put back before the prices are read, so that the cancelling wait cannot affect the
        // check.
        FijarFabricaEspera(antesEspera);
        EXPECT_TRUE(Iguales(Precios(), antes));
    }
    auto otro = retener();
    ASSERT_TRUE(otro->Listo());
    int pausas = 0;
    // The first two pauses find M3 still held and the third lets it go. Returning false each time
    // keeps the run waiting, so it can finish with all seven articles.
    const TFabricaEspera antesEspera = Esperar([&] {
        if (++pausas == 3)
            otro->Soltar();
        return false;
    });
    EXPECT_EQ(FijarPrecios(cambio), 7);
    FijarFabricaEspera(antesEspera);
    EXPECT_GE(pausas, 3);
    EXPECT_TRUE(
        Iguales(Precios(),
                Cambiados(antes, cambio, QStringList(std::begin(kCodigos), std::end(kCodigos)))));
}

// Another process stores invoices on the same articles while the prices are fixed: both finish,
// every price raised once and every stock moved by exactly the invoices' lines.
TEST(FijarPrecios, InvoicesStoredByAnotherProcessMeanwhileBothFinishExact)
{
    Empresa empresa;
    Catalogo();
    {
        // A catalogue big enough for the fixing to take a while.
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"));
        for (int i = 0; i < 1500; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QStringLiteral("Z%1").arg(i, 5, 10, QChar(u'0')));
            // From 1 to 97, never 0, so each of these articles has a price that must change.
            t.fieldByName(QStringLiteral("COMPRA")).setAsFloat(1 + i % 97);
            t.post();
        }
    }
    const auto antes = Precios();
    // Taken before the fork, while no invoice can yet have moved the stock.
    const double stock1 = [] {
        db::Table t;
        t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        t.findKey({QStringLiteral("ART1")});
        return t.fieldByName(QStringLiteral("STOCK")).asFloat();
    }();
    constexpr int kFacturas = 15;
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        int codigo = 0;
        try {
            // Captures the child's messages, so that none is left waiting for an answer nobody can
            // give.
            pruebas::CapturaMensajes silencio;
            // The child never gives up on a held record but tries again after 2 ms. The parent
            // waits in the same way, so neither can fail just because the other got there first.
            Esperar([] {
                usleep(2000);
                return false;
            });
            for (int f = 1; f <= kFacturas; ++f) {
                // Two units of ART1 per invoice, so the 15 invoices must lower its stock by 30.
                docprueba::Linea l{QStringLiteral("ART1"),
                                   QStringLiteral("Artículo"),
                                   {},
                                   {},
                                   QStringLiteral("2"),
                                   QStringLiteral("10,5"),
                                   QStringLiteral("0"),
                                   QStringLiteral("21")};
                docprueba::Guardar(tdIngresos, QStringLiteral("   %1").arg(f, 7, 10, QChar(u'0')),
                                   QString(), docprueba::Filas({l}), {});
            }
        } catch (...) {
            // An exception must not travel into the parent's test code copied by fork, so it
            // becomes an exit code that the parent checks.
            codigo = 3;
        }
        // _exit skips the destructors and exit handlers, so the child does not tear down the test
        // company that the parent is still using.
        _exit(codigo);
    }
    const TCambioPrecios cambio = Cambio(10, "", "");
    const TFabricaEspera antesEspera = Esperar([] {
        usleep(2000);
        return false;
    });
    const int n = FijarPrecios(cambio);
    FijarFabricaEspera(antesEspera);
    int estado = -1;
    // The stock and the invoices can be checked only once the child has stored its last one.
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_EQ(n, int(antes.size()));
    // The change covers all articles, so each code in antes is expected raised, ART1 included
    // although the invoices were rewriting its record.
    EXPECT_TRUE(Iguales(Precios(), Cambiados(antes, cambio, antes.keys())));
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    ASSERT_TRUE(t.findKey({QStringLiteral("ART1")}));
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("STOCK")).asFloat(), stock1 - 2 * kFacturas);
    db::Table f;
    f.open(DirDatos, TablaCabecera(tdIngresos));
    EXPECT_EQ(f.recordCount(), quint32(kFacturas));
}

// ---- The dialog ----

TEST(TVModPre, TheButtonsNeedAPercentageATariffAndTheChosenSupplierOrFamily)
{
    AplicacionDeWidgets();
    Empresa empresa;
    TVModPre v;
    ASSERT_TRUE(MostrarActiva(&v));
    EXPECT_EQ(v.BtnVisualizar->text(), QStringLiteral("&Visualizar simulacro"));
    EXPECT_EQ(v.BtnFijar->text(), QStringLiteral("&Fijar los cambios"));
    // Each refusal sits beside an accepted case that differs in one choice: percentage 0 against
    // 10, no tariff against one, a supplier or family chosen but blank against one filled in. A
    // negative percentage is accepted.
    const struct {
        const char *porcentaje;
        bool tarifa, uno, una;
        const char *proveedor, *familia;
        bool habilitado;
    } casos[] = {
        {"10", true, false, false, "", "", true}, {"0", true, false, false, "", "", false},
        {"-5", true, false, false, "", "", true}, {"10", false, false, false, "", "", false},
        {"10", true, true, false, "", "", false}, {"10", true, true, false, "Huerta", "", true},
        {"10", true, false, true, "", "", false}, {"10", true, false, true, "", "frutas", true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.porcentaje) + (c.tarifa ? " t" : "") + (c.uno ? " uno" : "") +
                     (c.una ? " una" : ""));
        (c.uno ? v.RadioUnProveedor : v.RadioTodosP)->setChecked(true);
        (c.una ? v.RadioUnaFamilia : v.RadioTodasF)->setChecked(true);
        v.EditProveedor->setText(QString::fromLatin1(c.proveedor));
        v.EditFamilia->setEditText(QString::fromLatin1(c.familia));
        v.CheckBox[2]->setChecked(c.tarifa);
        v.EditNum1->setText(QString::fromLatin1(c.porcentaje));
        // The three buttons follow the same conditions. The cast gives the braced list a single
        // element type, which it needs because BtnFijar is declared with another class.
        for (QPushButton *b :
             {v.BtnVisualizar, v.BtnImprimir, static_cast<QPushButton *>(v.BtnFijar)})
            EXPECT_EQ(b->isEnabled(), c.habilitado) << qPrintable(b->text());
    }
}

// "No" writes nothing and closes the dialog; "Sí" writes; a selection of nothing says so.
TEST(TVModPre, FixingAsksAndWritesOnlyOnYesClosingTheDialogEitherWay)
{
    AplicacionDeWidgets();
    Empresa empresa;
    Catalogo();
    const auto antes = Precios();
    TVModPre v;
    ASSERT_TRUE(MostrarActiva(&v));
    v.CheckBox[0]->setChecked(true);
    v.EditNum1->setText(QStringLiteral("10"));
    v.RadioUnaFamilia->setChecked(true);
    v.EditFamilia->setEditText(QStringLiteral("verduras"));
    ::Guardar(&v, QStringLiteral("modpre"));
    {
        pruebas::CapturaMensajes no(mrNo);
        v.BtnFijar->click();
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_EQ(no.textos[0], TVModPre::Pregunta());
    }
    // Answering No also closes the dialog as accepted, so the result does not tell whether prices
    // were written; only the table does.
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_TRUE(Iguales(Precios(), antes));
    // The same dialog is shown again and keeps its percentage, tariff and family, so the test does
    // not set them a second time.
    ASSERT_TRUE(MostrarActiva(&v));
    {
        pruebas::CapturaMensajes si(mrYes);
        v.BtnFijar->click();
        EXPECT_EQ(si.textos.size(), 1);
    }
    const auto despues = Precios();
    EXPECT_DOUBLE_EQ(despues.value(QStringLiteral("M3"))[0], 1.1);
    // 2,22 + 10 % = 2,442, rounded to two decimals. M1 below belongs to another family and must
    // not move.
    EXPECT_DOUBLE_EQ(despues.value(QStringLiteral("M5"))[0], 2.44);
    EXPECT_EQ(despues.value(QStringLiteral("M1")), antes.value(QStringLiteral("M1")));
    ASSERT_TRUE(MostrarActiva(&v));
    v.EditFamilia->setEditText(QStringLiteral("carnes"));
    pruebas::CapturaMensajes si(mrYes);
    v.BtnFijar->click();
    // The question comes first and the notice second: that the selection is empty is reported
    // after the Yes.
    ASSERT_EQ(si.textos.size(), 2);
    EXPECT_EQ(si.textos[1], QStringLiteral("No hay artículos con esas características."));
}
