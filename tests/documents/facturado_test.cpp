// "Conmutar facturado" without a window: a delivery note's mark and the stock of its lines switch
// together, read back by python3-dbfread, with sizes and colours and with batches; a quote switches
// its mark only; a failed write at any point, a process killed at any point and a wait the user
// cancelled leave mark, VALESTOCK and stock as they were.
#include "documents/facturado.h"

#include "documentos_prueba.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/espera_prueba.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/writegroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace docprueba;

namespace {

const QString kNota = QStringLiteral("   1");

// The note's lines: two articles, of each mode's starting keys.
QList<Linea> LineasNota(Modo m)
{
    if (m == Tallas)
        return {{"ART1", "Camisa", "M   ", "0FF0000", "2", "10", "0", "21"},
                {"ART2", "Pantalón", "XL  ", "00000FF", "1", "30", "0", "21"},
                {"ART1", "Camisa", "L   ", "0FF0000", "3", "10", "0", "21"}};
    return {{"ART1", "Camisa", "L2", "01/06/2030", "3", "10", "0", "21"},
            {"ART2", "Pantalón", "B7", "01/01/2031", "1", "30", "0", "21"}};
}

// What a switch touches, read by an independent reader: the header's mark, each line's VALESTOCK
// and every stock figure (articles, sizes and colours, batches).
struct Estado {
    QStringList marcas, valeStock, stock;
    friend bool operator==(const Estado &, const Estado &) = default;
    friend void PrintTo(const Estado &e, std::ostream *os)
    {
        *os << (e.marcas.join(u' ') + QStringLiteral(" / ") + e.valeStock.join(u' ') +
                QStringLiteral(" / ") + e.stock.join(u' '))
                   .toStdString();
    }
};

QStringList Columna(const QString &tabla, const QStringList &campos)
{
    QStringList filas;
    const QString base = QString(tabla).remove(QStringLiteral(".DBF"), Qt::CaseInsensitive);
    for (const QJsonValue &v : dbfread::Leer(DirDatos, base)) {
        QStringList celdas;
        for (const QString &c : campos)
            celdas << v.toObject().value(c).toVariant().toString();
        filas << celdas.join(u'|');
    }
    return filas;
}

Estado Leer(int tipo)
{
    // An engine open first finishes or drops a group a killed process left behind.
    for (const QString &t : {TablaCabecera(tipo), TablaLineas(), QStringLiteral("ARTICULO"),
                             QStringLiteral("TALLASYC"), QStringLiteral("TRAZABIL")}) {
        db::Table x;
        x.open(DirDatos, t);
    }
    Estado e;
    e.marcas =
        Columna(TablaCabecera(tipo), {QStringLiteral("NUMERO"), QStringLiteral("FACTURADO")});
    e.valeStock = Columna(TablaLineas(), {QStringLiteral("RFALIN"), QStringLiteral("VALESTOCK")});
    e.stock =
        Columna(QStringLiteral("ARTICULO"), {QStringLiteral("CODIGO"), QStringLiteral("STOCK")}) +
        Columna(QStringLiteral("TALLASYC"), {QStringLiteral("CTC"), QStringLiteral("STOCK")}) +
        Columna(QStringLiteral("TRAZABIL"),
                {QStringLiteral("CODIGO"), QStringLiteral("LOTE"), QStringLiteral("STOCK")});
    return e;
}

// Switches the stored document's mark through a header cursor of its own.
void Conmutar(int tipo, const QString &numero)
{
    db::Table cab, lineas;
    cab.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"));
    if (!cab.findKey({AjustarAncho(numero, 10)}))
        throw EQuantoria(QStringLiteral("No existe ") + numero);
    ConmutarFacturado(cab, tipo, lineas);
}

class Facturado : public ::testing::TestWithParam<Modo> {
protected:
    // A company of the mode with the delivery note stored: the states before it was stored
    // (stock only), after it (mark off, stock moved) and after one switch.
    void Preparar(int tipo = tdAlbaranes)
    {
        raiz_ = std::make_unique<RaizDePrueba>();
        CrearTablas(GetParam());
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
        sinNota_ = Leer(tipo);
        Guardar(tipo, kNota, QString(), Filas(LineasNota(GetParam())), {});
        {
            // Stored by its editor, a document's mark is false, not blank.
            db::Table cab;
            cab.open(DirDatos, TablaCabecera(tipo), QStringLiteral("NUMERO"));
            ASSERT_TRUE(cab.findKey({AjustarAncho(kNota, 10)}));
            cab.edit();
            cab.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
            cab.post();
        }
        guardada_ = Leer(tipo);
    }
    void TearDown() override
    {
        DM1 = nullptr;
        dm_.reset();
        raiz_.reset();
    }
    // The state after one switch of the stored note: marked, no line moving stock, stock as
    // before the note.
    Estado Conmutada() const
    {
        Estado e = guardada_;
        e.marcas = QStringList{kNota + QStringLiteral("|true")};
        for (QString &l : e.valeStock)
            l.replace(QStringLiteral("|true"), QStringLiteral("|false"));
        e.stock = sinNota_.stock;
        return e;
    }

    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
    Estado sinNota_, guardada_;
};

TEST_P(Facturado, ADeliveryNoteSwitchedTwiceGivesItsStockBackAndTakesItAgain)
{
    Preparar();
    ASSERT_NE(sinNota_.stock, guardada_.stock) << "the stored note moved stock";
    ASSERT_FALSE(guardada_.valeStock.isEmpty());
    for (const QString &l : guardada_.valeStock)
        EXPECT_TRUE(l.endsWith(QStringLiteral("|true"))) << l.toStdString();

    Conmutar(tdAlbaranes, kNota);
    EXPECT_EQ(Leer(tdAlbaranes), Conmutada());
    Conmutar(tdAlbaranes, kNota);
    EXPECT_EQ(Leer(tdAlbaranes), guardada_);
}

TEST_P(Facturado, AQuoteSwitchesItsMarkOnly)
{
    Preparar(tdPresupuestos);
    EXPECT_EQ(guardada_.stock, sinNota_.stock);
    Conmutar(tdPresupuestos, kNota);
    Estado e = guardada_;
    e.marcas = QStringList{kNota + QStringLiteral("|true")};
    EXPECT_EQ(Leer(tdPresupuestos), e);
    Conmutar(tdPresupuestos, kNota);
    EXPECT_EQ(Leer(tdPresupuestos), guardada_);
}

// A write failing (a full disk) at each write of a switch, both ways: the failure reaches the
// caller and mark, VALESTOCK and stock stay as they were; the next try completes it.
TEST_P(Facturado, AWriteFailureAtEachWriteLeavesMarkValeStockAndStockAsTheyWere)
{
    Preparar();
    for (const bool ida : {true, false}) {
        const Estado antes = ida ? guardada_ : Conmutada();
        int bien = 0;
        for (;; ++bien) {
            ASSERT_LT(bien, 2000) << "the switch never completed";
            bool fallo = false;
            try {
                db::WriteFault averia(bien);
                Conmutar(tdAlbaranes, kNota);
            } catch (const db::EngineError &) {
                fallo = true;
            } catch (const EQuantoria &) {
                fallo = true;
            }
            if (!fallo)
                break;
            // A failure past the commit point is a switch stored all the same (the journal
            // completes it); anything else leaves the note as it was.
            const Estado e = Leer(tdAlbaranes);
            if (e == (ida ? Conmutada() : guardada_))
                break;
            ASSERT_EQ(e, antes) << "failed at write " << bien;
        }
        EXPECT_EQ(Leer(tdAlbaranes), ida ? Conmutada() : guardada_);
    }
}

// Another process switching the note is killed at each of its writes: what it leaves is the note
// as it was or wholly switched, never a mark without its stock.
TEST_P(Facturado, AProcessKilledAtAnyWriteLeavesTheNoteWholeOnOneSideOrTheOther)
{
    Preparar();
    // The children make their own data module: nothing of this process's stays open beside them.
    DM1 = nullptr;
    dm_.reset();
    const Estado conmutada = Conmutada();
    int completos = 0;
    for (int bien = 0; completos < 2; ++bien) {
        ASSERT_LT(bien, 4000) << "the switch never completed";
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] {
            TDM1 dm;
            DM1 = &dm;
            Conmutar(tdAlbaranes, kNota);
        });
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
        const Estado e = Leer(tdAlbaranes);
        ASSERT_TRUE(e == guardada_ || e == conmutada) << "killed at write " << bien;
        if (fin.Completo()) {
            ++completos;
            bien = -1; // the other way from its first write
        }
    }
    EXPECT_EQ(Leer(tdAlbaranes), guardada_);
}

// The note open for change at another workstation: the switch waits; a cancelled wait changes
// nothing, and once the other lets go the switch goes through.
TEST_P(Facturado, ANoteHeldByAnotherWorkstationIsWaitedForAndACancelledWaitChangesNothing)
{
    Preparar();
    auto retener = [](const std::function<void()> &esperar) {
        db::Table cab;
        cab.open(DirDatos, TablaCabecera(tdAlbaranes), QStringLiteral("NUMERO"));
        if (!cab.findKey({AjustarAncho(kNota, 10)}))
            return;
        cab.edit();
        esperar();
        cab.cancel();
    };
    {
        pruebas::OtroPuesto otro(retener);
        ASSERT_TRUE(otro.Listo());
        int pausas = 0;
        pruebas::EsperaInstalada espera([&](int n) {
            pausas = n;
            return n >= 3;
        });
        try {
            Conmutar(tdAlbaranes, kNota);
            ADD_FAILURE() << "the switch did not wait";
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
        }
        EXPECT_EQ(pausas, 3);
        EXPECT_EQ(Leer(tdAlbaranes), guardada_);
    }
    {
        auto otro = std::make_unique<pruebas::OtroPuesto>(retener);
        ASSERT_TRUE(otro->Listo());
        pruebas::EsperaInstalada espera([&](int n) {
            if (n == 2)
                otro->Soltar();
            return false;
        });
        Conmutar(tdAlbaranes, kNota);
        EXPECT_EQ(Leer(tdAlbaranes), Conmutada());
    }
}

INSTANTIATE_TEST_SUITE_P(Modos, Facturado, ::testing::Values(Tallas, Lotes),
                         [](const auto &info) { return std::string(NombreModo(info.param)); });

} // namespace
