// A company whose tables lost their production indexes (the .MDX file missing, emptied, or missing
// with the table's header no longer naming it) gets them back from the layouts the program
// declares when it is opened and when it is optimised: every table with every declared tag and
// its records as they were, and the VAT settlement reads the invoices again.
#include "empresa_prueba.h"
#include "tests/comun/captura_mensajes.h"

#include "core/barraestado.h"
#include "core/estructuras.h"
#include "core/reparacion.h"
#include "documents/estructuras.h"
#include "frame/empresas.h"
#include "frame/optimizar.h"
#include "masters/estructuras.h"
#include "output/estructuras.h"
#include "treasury/calculoiva.h"
#include "treasury/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// How an index is lost.
struct Perdida {
    const char *como;
    std::function<void(const QString &tabla)> perder;
};

QString Indice(const QString &tabla) { return DirDatos + tabla + QStringLiteral(".MDX"); }

const Perdida kPerdidas[] = {
    {"missing", [](const QString &tabla) { QFile::remove(Indice(tabla)); }},
    {"emptied",
     [](const QString &tabla) {
         QFile f(Indice(tabla));
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
     }},
    {"missing, the header no longer naming it",
     [](const QString &tabla) {
         QFile::remove(Indice(tabla));
         db::fitHeaderToFile(db::findTableFile(DirDatos, tabla));
     }},
};

// Three records in every field of the table (keys in the reverse order of the records).
void Llenar(const QString &tabla)
{
    db::Table t;
    t.open(DirDatos, tabla);
    for (int i = 1; i <= 3; ++i) {
        t.append();
        for (int k = 0; k < t.fieldCount(); ++k) {
            db::Field &f = t.field(k);
            switch (f.type()) {
            case db::FieldType::Character:
                f.setAsString(QString::number(4 - i));
                break;
            case db::FieldType::Date:
                f.setAsDate(QDate(2026, 2, 4 - i));
                break;
            case db::FieldType::Logical:
                f.setAsBoolean(i % 2);
                break;
            default:
                f.setAsFloat(4 - i);
            }
        }
        t.post();
    }
}

// Every record's fields as text, in record order.
QStringList Registros(const QString &tabla)
{
    db::Table t;
    t.open(DirDatos, tabla, QString(), db::Table::Access::ReadOnly);
    QStringList r;
    for (t.first(); !t.eof(); t.next()) {
        QStringList campos;
        for (int i = 0; i < t.fieldCount(); ++i)
            campos << t.field(i).asString();
        r << campos.join(u'|');
    }
    return r;
}

class IndicesDeEmpresa : public ConEmpresas {
protected:
    void SetUp() override
    {
        ConEmpresas::SetUp();
        RegistrarEstructurasMaestros();
        RegistrarEstructurasDocumentos();
        RegistrarEstructurasTesoreria();
        RegistrarEstructurasSalida();
        Empresa({QStringLiteral("00001"),
                 QStringLiteral("Ferretería Sur"),
                 {QStringLiteral("Tienda"), QStringLiteral("Taller")}});
        IrA(QStringLiteral("00001"));
        Abrir();
        // The second activity's tables, both stock break-downs and a bank account.
        ActividadActual = 1;
        DigitoActividad = u'2';
        DM1->PrepararTablasActividad(true);
        ActividadActual = 0;
        DigitoActividad = u'1';
        for (const char *t : {"TALLASYC", "TRAZABIL"})
            CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
        CrearTablaSiFalta(QStringLiteral("_Caja"), true, QString(), QStringLiteral("BANCOS"));
        for (const QString &t : Tablas())
            Llenar(t);
    }
    void TearDown() override
    {
        OlvidarEstructuras();
        ConEmpresas::TearDown();
    }

    void Abrir() { ::ActivarEmpresa(fichero.tabla, true); }

    // INGRESO1 with 7000 more invoices, large enough for its rebuild to show its progress, and its
    // index emptied.
    static void FacturasSinIndice()
    {
        {
            db::Table t;
            t.open(DirDatos, QStringLiteral("INGRESO1"));
            db::WriteGroup grupo(DirDatos);
            for (int i = 1; i <= 7000; ++i) {
                t.append();
                t.fieldByName(QStringLiteral("NUMERO"))
                    .setAsString(QStringLiteral("A  %1").arg(i, 7, 10, QLatin1Char('0')));
                t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 1).addDays(i % 90));
                t.post();
            }
            grupo.commit();
        }
        QFile f(Indice(QStringLiteral("INGRESO1")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }

    // The company's tables that a layout declares with tags, by base name.
    static QStringList Tablas()
    {
        QStringList r;
        for (const QFileInfo &f :
             QDir(DirDatos).entryInfoList({QStringLiteral("*.DBF")}, QDir::Files, QDir::Name)) {
            const auto e = EstructuraDeclarada(f.fileName());
            if (e && !e->indexes.isEmpty())
                r << f.completeBaseName();
        }
        return r;
    }

    // Every table with every tag its layout declares, each consistent with its records, and the
    // records those of `registros`.
    static void Comprobar(const QMap<QString, QStringList> &registros)
    {
        for (const QString &tabla : Tablas()) {
            SCOPED_TRACE(tabla.toStdString());
            db::Table t;
            try {
                t.open(DirDatos, tabla, QString(), db::Table::Access::ReadOnly);
            } catch (const db::EngineError &e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            const std::optional<db::TableLayout> estructura = EstructuraDeclarada(tabla);
            for (const db::IndexDef &d : estructura->indexes)
                EXPECT_TRUE(t.indexNames().contains(d.name)) << d.name.toStdString();
            EXPECT_EQ(t.checkIndexes(), QStringList());
            t.close();
            EXPECT_EQ(Registros(tabla), registros.value(tabla));
        }
    }

    // Each table's index lost in each way, in turn or all of them at once; `reparar` must bring
    // everything back without a word.
    void CadaIndicePerdido(const std::function<void()> &reparar, bool todasALaVez)
    {
        const QStringList tablas = Tablas();
        ASSERT_EQ(tablas.size(), 25) << tablas.join(u' ').toStdString();
        QMap<QString, QStringList> registros;
        for (const QString &t : tablas)
            registros.insert(t, Registros(t));
        const QList<QStringList> vueltas = [&] {
            QList<QStringList> r;
            if (todasALaVez)
                r.append(tablas);
            else
                for (const QString &t : tablas)
                    r.append({t});
            return r;
        }();
        for (const Perdida &p : kPerdidas) {
            for (const QStringList &perdidas : vueltas) {
                SCOPED_TRACE(perdidas.join(u' ').toStdString() + ": " + p.como);
                for (const QString &tabla : perdidas)
                    p.perder(tabla);
                pruebas::CapturaMensajes mensajes(mrYes);
                reparar();
                EXPECT_TRUE(mensajes.textos.filter(QStringLiteral("MDX")).isEmpty())
                    << mensajes.textos.join(u'\n').toStdString();
                Comprobar(registros);
                if (HasFailure())
                    return;
            }
        }
    }
};

TEST_F(IndicesDeEmpresa, OpeningTheCompanyRebuildsEachLostIndexFromItsLayout)
{
    CadaIndicePerdido([this] { Abrir(); }, false);
    CadaIndicePerdido([this] { Abrir(); }, true);
}

// Every table at once: each is packed with its index rebuilt first.
TEST_F(IndicesDeEmpresa, OptimizarRebuildsEachLostIndexInsteadOfDroppingIt)
{
    CadaIndicePerdido([] { OptimizarFicheros(QStringLiteral("00001")); }, true);
}

// The settlement reads the invoices and expenses of the period on their date tags: after their
// indexes are lost it cannot, and once the company is opened again it gives the same figures.
TEST_F(IndicesDeEmpresa, TheVATSettlementReadsTheDocumentsAgainAfterTheRepair)
{
    for (const char *t : {"INGRESO1", "GASTOS1"}) {
        db::Table d;
        d.open(DirDatos, QString::fromLatin1(t));
        for (int i = 1; i <= 4; ++i) {
            d.append();
            d.fieldByName(QStringLiteral("NUMERO"))
                .setAsString(QStringLiteral("   %1").arg(i, 7, 10, QLatin1Char('0')));
            d.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 1).addDays(10 * i));
            d.fieldByName(QStringLiteral("BASE1")).setAsFloat(100 * i);
            d.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
            for (const char *cero : {"BASE2", "IVA2", "BASE3", "IVA3", "RE1", "RE2", "RE3"})
                d.fieldByName(QString::fromLatin1(cero)).setAsFloat(0);
            d.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
            if (d.fieldExists(QStringLiteral("DEDUCIBLE")))
                d.fieldByName(QStringLiteral("DEDUCIBLE")).setAsInteger(0);
            d.post();
        }
    }
    TEntradasIVA entradas;
    entradas.Ano = 2026;
    entradas.Indice = 0;
    entradas.Ventas = false;
    entradas.Bienes = false;
    const TResultadoIVA antes = TCalculoIVA(entradas).Calcular();
    EXPECT_GE(antes.TotalDevengado, 210);
    for (const Perdida &p : kPerdidas) {
        SCOPED_TRACE(p.como);
        for (const char *t : {"INGRESO1", "GASTOS1"})
            p.perder(QString::fromLatin1(t));
        EXPECT_THROW(TCalculoIVA(entradas).Calcular(), db::EngineError);
        pruebas::CapturaMensajes mensajes(mrYes);
        Abrir();
        const TResultadoIVA despues = TCalculoIVA(entradas).Calcular();
        EXPECT_DOUBLE_EQ(despues.TotalDevengado, antes.TotalDevengado);
        EXPECT_DOUBLE_EQ(despues.TotalDeducible, antes.TotalDeducible);
        EXPECT_DOUBLE_EQ(despues.Resultado, antes.Resultado);
    }
}

// A large table's rebuild moves the optimisation window's bar through the table in hand, and the
// bar ends over the tables as before.
TEST_F(IndicesDeEmpresa, TheOptimisationBarFollowsTheRebuildOfALargeTable)
{
    FacturasSinIndice();
    pruebas::CapturaMensajes si(mrYes);
    TVOptimizar v;
    int tablas = 0, masFina = 0;
    QObject::connect(v.ProgressBar1, &QProgressBar::valueChanged, [&](int valor) {
        if (v.ProgressBar1->maximum() > 100 && valor % 100 != 0)
            ++masFina;
        tablas = v.ProgressBar1->maximum();
    });
    ASSERT_TRUE(v.Optimizar(QStringLiteral("00001")));
    EXPECT_GT(masFina, 0) << "the bar moved within the table";
    const int maximo = int(QDir(DirDatos).entryList({QStringLiteral("*.DBF")}).size()) + 1;
    EXPECT_EQ(tablas, maximo);
    EXPECT_EQ(v.ProgressBar1->maximum(), maximo);
    EXPECT_EQ(v.ProgressBar1->value(), maximo);
    db::Table t;
    t.open(DirDatos, QStringLiteral("INGRESO1"), QStringLiteral("FECHA"),
           db::Table::Access::ReadOnly);
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

// Opened from the companies window, a large table's rebuild shows on the window's status bar,
// which has no progress bar left afterwards.
TEST_F(IndicesDeEmpresa, OpeningShowsALargeRebuildOnTheCompaniesWindowsStatusBar)
{
    FacturasSinIndice();
    RegistrarEmpresas();
    vqn->ActualizarMenus();
    vqn->Opcion(QStringLiteral("Empresas1"))->trigger();
    ::TVEmpresas *v = VentanaEmpresas();
    ASSERT_NE(v, nullptr);
    // The rebuild lets timers run between its steps: the bar is looked at then.
    QList<int> vistos;
    QTimer mirar;
    QObject::connect(&mirar, &QTimer::timeout, [&] {
        if (QProgressBar *b = v->BarraDeEstado1->BarraProgreso())
            vistos.append(b->value());
    });
    mirar.start(0);
    pruebas::CapturaMensajes si(mrYes);
    Abrir();
    mirar.stop();
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_TRUE(std::any_of(vistos.begin(), vistos.end(), [](int p) { return p > 0 && p < 100; }))
        << "the bar moved";
    EXPECT_EQ(v->BarraDeEstado1->BarraProgreso(), nullptr);
    delete v;
    db::Table t;
    t.open(DirDatos, QStringLiteral("INGRESO1"), QStringLiteral("FECHA"),
           db::Table::Access::ReadOnly);
    EXPECT_EQ(t.checkIndexes(), QStringList());
}

} // namespace
