// The order editor shown offscreen, and "Conmutar facturado" on its orders, with sizes and colours
// and with batches: an order's articles are in stock exactly while it is received and not
// invoiced. After every step the stored tables are read back by python3-dbfread and all stock is
// recomputed from the orders' lines and marks, apart from the suite's own moves. Two
// workstations (the documents' worker program) switch one order at once, one of them killed; an
// order's store, switch and delete are each killed at every write in turn.
#include "documents/edpedidos.h"
#include "documents/facturado.h"

#include "documentos_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/puesto_prueba.h"
#include "tests/core/raiz_prueba.h"

#include "core/bloqueored.h"
#include "core/comun.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "platform/db/error.h"
#include "core/reloj.h"

#include "platform/dbwidgets/dbcontrols.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <random>
#include <string>

using namespace docprueba;

namespace {

// Every stock figure: "ART1" for an article, "ART1|M   0FF0000" for a size and colour (the CTC
// after the code) and "ART1|L2" for a batch.
using Existencias = QMap<QString, double>;

QString Texto(const QJsonObject &o, const char *campo)
{
    return o.value(QString::fromLatin1(campo)).toVariant().toString();
}

// The figures as "key=value; ...", in key order, for comparing and showing.
std::string Lista(const Existencias &e)
{
    QStringList l;
    for (auto it = e.begin(); it != e.end(); ++it)
        l << it.key() + u'=' + QString::number(it.value());
    return l.join(QStringLiteral("; ")).toStdString();
}

// The stock the tables hold.
Existencias Guardadas(Modo m)
{
    Existencias e;
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("ARTICULO")))
        e[Texto(v.toObject(), "CODIGO")] = v.toObject().value(QStringLiteral("STOCK")).toDouble();
    if (m == Tallas)
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("TALLASYC"))) {
            const QString ctc = Texto(v.toObject(), "CTC");
            e[ctc.left(14).trimmed() + u'|' + ctc.mid(14)] =
                v.toObject().value(QStringLiteral("STOCK")).toDouble();
        }
    if (m == Lotes)
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("TRAZABIL")))
            e[Texto(v.toObject(), "CODIGO") + u'|' + Texto(v.toObject(), "LOTE")] =
                v.toObject().value(QStringLiteral("STOCK")).toDouble();
    return e;
}

// The stock the company started with plus every line of an order received and not invoiced;
// each order line's VALESTOCK checked against the same rule.
Existencias Esperadas(Modo m)
{
    Existencias e;
    for (const Inicial &i : Iniciales(m)) {
        e[QString::fromLatin1(i.codigo)] += i.existencias;
        e[QString::fromLatin1(i.codigo) + u'|' + QString::fromLatin1(i.clave)] += i.existencias;
    }
    QMap<QString, bool> enStock;
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PEDIDOS1"))) {
        const QJsonObject o = v.toObject();
        enStock[AjustarAncho(Texto(o, "NUMERO"), 10)] =
            o.value(QStringLiteral("RECIBIDO")).toBool() &&
            !o.value(QStringLiteral("FACTURADO")).toBool();
    }
    for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("CONTENI1"))) {
        const QJsonObject o = v.toObject();
        const QString rfalin = Texto(o, "RFALIN");
        if (!rfalin.startsWith(u'D'))
            continue;
        const QString numero = rfalin.mid(1, 10);
        EXPECT_TRUE(enStock.contains(numero))
            << "a line without its order: " << rfalin.toStdString();
        const bool dentro = enStock.value(numero);
        EXPECT_EQ(o.value(QStringLiteral("VALESTOCK")).toBool(), dentro) << rfalin.toStdString();
        if (!dentro || o.value(QStringLiteral("COMENTARIO")).toBool())
            continue;
        const QString codigo = Texto(o, "CODIGO");
        const double cantidad = o.value(QStringLiteral("CANTIDAD")).toDouble();
        e[codigo] += cantidad;
        if (m == Tallas)
            e[codigo + u'|' + Texto(o, "CTC").mid(14)] += cantidad;
        if (m == Lotes)
            e[codigo + u'|' + Texto(o, "LOTE")] += cantidad;
    }
    if (m == Ninguno)
        for (auto it = e.begin(); it != e.end();)
            it = it.key().contains(u'|') ? e.erase(it) : std::next(it);
    return e;
}

class EdPed : public ::testing::TestWithParam<Modo> {
protected:
    void SetUp() override
    {
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        raiz_ = std::make_unique<RaizDePrueba>();
        CrearTablas(GetParam());
        CrearTablaSiFalta(QStringLiteral("PROVEEDO"), true, QString());
        db::Table p;
        AbrirEn(p, QStringLiteral("PROVEEDO"), QStringLiteral("CODIGO"));
        p.append();
        p.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000001"));
        p.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Mayorista Norte"));
        p.fieldByName(QStringLiteral("NOMBREF"))
            .setAsString(QStringLiteral("Mayorista Norte S.A."));
        p.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("A11111111"));
        p.post();
        OpcionesDM.PagoPendientePorOmision[tdPedidos] = true;
        OpcionesDM.IvaIncluidoGD = false;
        EmpresaEnRE = false;
        ModificarCompra = true;
        dm_ = std::make_unique<TDM1>();
        DM1 = dm_.get();
    }
    void TearDown() override
    {
        ed_.reset();
        DM1 = nullptr;
        dm_.reset();
        LiberarTablaRed();
        raiz_.reset();
        ModificarCompra = false;
        LiberarReloj();
    }

    void Nuevo()
    {
        ed_ = std::make_unique<TEdPed>(nullptr);
        ed_->setModal(false);
        ed_->Preparar(1);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
        Enfocar(ed_->EditNOMBREF);
        ed_->EditNOMBREF->selectAll();
        ::Teclear(ed_->EditNOMBREF, QStringLiteral("Mayorista Norte"));
        Enfocar(ed_->EditCIF);
    }
    void Abrir(const QString &numero)
    {
        ed_ = std::make_unique<TEdPed>(nullptr);
        ed_->setModal(false);
        FiltrarSerie(ed_->Tabla, QStringLiteral("   "));
        ASSERT_TRUE(ed_->Tabla.findKey({AjustarAncho(numero, 10)}));
        ed_->Preparar(0);
        ASSERT_TRUE(MostrarActiva(ed_.get()));
    }
    void Lineas(const QList<Linea> &lineas)
    {
        ed_->PonerFilas(Filas(lineas));
        ed_->Calcula();
    }
    // Accepts the editor; returns the number the order was stored under.
    QString Aceptar()
    {
        pruebas::CapturaMensajes mensajes;
        const QString numero = ed_->Tabla.fieldByName(QStringLiteral("NUMERO")).asString();
        ed_->BtnAceptar->click();
        QCoreApplication::processEvents();
        EXPECT_FALSE(ed_->isVisible()) << mensajes.textos.join(u'\n').toStdString();
        ed_.reset();
        return numero;
    }
    static void Conmutar(const QString &numero)
    {
        db::Table cab, lineas;
        AbrirEn(cab, TablaCabecera(tdPedidos), QStringLiteral("NUMERO"));
        ASSERT_TRUE(cab.findKey({AjustarAncho(numero, 10)}));
        ConmutarFacturado(cab, tdPedidos, lineas);
    }
    static QJsonObject Orden(const QString &numero)
    {
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PEDIDOS1")))
            if (AjustarAncho(Texto(v.toObject(), "NUMERO"), 10) == AjustarAncho(numero, 10))
                return v.toObject();
        return {};
    }
    static double Compra(const QString &codigo)
    {
        db::Table a;
        AbrirEn(a, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
        return a.findKey({codigo}) ? a.fieldByName(QStringLiteral("COMPRA")).asFloat() : -1;
    }

    QApplication &aplicacion_ = AplicacionDeWidgets();
    std::unique_ptr<RaizDePrueba> raiz_;
    std::unique_ptr<TDM1> dm_;
    std::unique_ptr<TEdPed> ed_;
};

// The lines of an order: ART1 twice under two keys and ART2 once.
QList<Linea> LineasPedido(Modo m, const QString &primera = QStringLiteral("2"))
{
    if (m == Tallas)
        return {{"ART1", "Camisa roja M", "M   ", "0FF0000", primera, "10", "0", "21"},
                {"ART2", "Pantalón azul XL", "XL  ", "00000FF", "1", "30", "0", "21"},
                {"ART1", "Camisa roja L", "L   ", "0FF0000", "3", "10", "0", "21"}};
    return {{"ART1", "Camisa", "L2", "01/06/2030", primera, "10", "0", "21"},
            {"ART2", "Pantalón", "B7", "01/01/2031", "1", "30", "0", "21"},
            {"ART1", "Camisa", "L1", "01/03/2030", "3", "10", "0", "21"}};
}

// Each step of an order's life against the stored tables: what stock it moved, and all stock
// recomputed from the orders' lines and marks.
TEST_P(EdPed, AnOrdersArticlesAreInStockExactlyWhileItIsReceivedAndNotInvoiced)
{
    const Modo m = GetParam();
    const Existencias inicio = Guardadas(m);
    ASSERT_EQ(Lista(inicio), Lista(Esperadas(m)));
    // The movement of each key since the company started.
    const auto movido = [&](const QString &clave) { return Guardadas(m)[clave] - inicio[clave]; };
    const QString m1 = m == Tallas ? QStringLiteral("ART1|M   0FF0000") : QStringLiteral("ART1|L2");
    struct Paso {
        const char *que;
        std::function<void()> hacer;
        double art1, art2, clave1; // ART1, ART2 and ART1's first key moved since the start
    };
    QString a, b, c;
    const QList<Paso> pasos = {
        {"a new order moves nothing",
         [&] {
             Nuevo();
             Lineas(LineasPedido(m));
             a = Aceptar();
             EXPECT_EQ(Orden(a).value(QStringLiteral("RECIBIDO")).toBool(), false);
             EXPECT_DOUBLE_EQ(Compra(QStringLiteral("ART1")), 0)
                 << "prices follow only lines that move stock";
         },
         0, 0, 0},
        {"ticked received and stored brings it in",
         [&] {
             Abrir(a);
             EXPECT_TRUE(ed_->CheckRECIB->isEnabled());
             ed_->CheckRECIB->click();
             Aceptar();
             EXPECT_DOUBLE_EQ(Compra(QStringLiteral("ART1")), 10) << "Modificar compra";
         },
         5, 1, 2},
        {"quantities changed move only the difference",
         [&] {
             Abrir(a);
             Lineas(LineasPedido(m, QStringLiteral("6")));
             Aceptar();
         },
         9, 1, 6},
        {"received unticked takes it out",
         [&] {
             Abrir(a);
             ed_->CheckRECIB->click();
             Aceptar();
         },
         0, 0, 0},
        {"received again brings it back",
         [&] {
             Abrir(a);
             ed_->CheckRECIB->click();
             Aceptar();
         },
         9, 1, 6},
        {"Conmutar facturado on a received order takes it out",
         [&] {
             Conmutar(a);
             EXPECT_TRUE(Orden(a).value(QStringLiteral("FACTURADO")).toBool());
         },
         0, 0, 0},
        {"an invoiced order freezes Recibido",
         [&] {
             Abrir(a);
             EXPECT_FALSE(ed_->CheckRECIB->isEnabled());
             ed_->CheckFRADO->click();
             EXPECT_TRUE(ed_->CheckRECIB->isEnabled());
             ed_->CheckFRADO->click();
             EXPECT_FALSE(ed_->CheckRECIB->isEnabled());
             ed_.reset();
         },
         0, 0, 0},
        {"Conmutar facturado again brings it back",
         [&] {
             Conmutar(a);
             EXPECT_FALSE(Orden(a).value(QStringLiteral("FACTURADO")).toBool());
         },
         9, 1, 6},
        {"Facturado ticked in the editor and stored takes it out",
         [&] {
             Abrir(a);
             ed_->CheckFRADO->click();
             Aceptar();
         },
         0, 0, 0},
        {"Facturado unticked in the editor and stored brings it back",
         [&] {
             Abrir(a);
             ed_->CheckFRADO->click();
             Aceptar();
         },
         9, 1, 6},
        {"Conmutar facturado on an order not received switches the mark only",
         [&] {
             Nuevo();
             Lineas(LineasPedido(m));
             b = Aceptar();
             Conmutar(b);
             EXPECT_TRUE(Orden(b).value(QStringLiteral("FACTURADO")).toBool());
             Conmutar(b);
             EXPECT_FALSE(Orden(b).value(QStringLiteral("FACTURADO")).toBool());
         },
         9, 1, 6},
        {"a received order marked invoiced and deleted moves nothing",
         [&] {
             Nuevo();
             Lineas(LineasPedido(m));
             ed_->CheckRECIB->click();
             c = Aceptar();
             Conmutar(c);
             Abrir(c);
             ed_->BorrarSinVista();
             ed_.reset();
             EXPECT_TRUE(Orden(c).isEmpty());
         },
         9, 1, 6},
        {"a received order deleted takes its articles out",
         [&] {
             Abrir(a);
             ed_->BorrarSinVista();
             ed_.reset();
             EXPECT_TRUE(Orden(a).isEmpty());
         },
         0, 0, 0},
    };
    for (const Paso &p : pasos) {
        SCOPED_TRACE(p.que);
        p.hacer();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(Lista(Guardadas(m)), Lista(Esperadas(m)));
        EXPECT_DOUBLE_EQ(movido(QStringLiteral("ART1")), p.art1);
        EXPECT_DOUBLE_EQ(movido(QStringLiteral("ART2")), p.art2);
        EXPECT_DOUBLE_EQ(movido(m1), p.clave1);
    }
}

// Two workstations switching one received order at once, each many times: every switch waits
// for the other's to end, so an even number of them leaves the order as it was; and with one of
// them killed at a random moment, whatever it left has marks and stock in step.
TEST_P(EdPed, TwoWorkstationsSwitchingOneOrderAtOnceKeepItsMarksAndStockInStep)
{
    const Modo m = GetParam();
    const Existencias inicio = Guardadas(m);
    const QString numero =
        Guardar(tdPedidos, QStringLiteral("   77"), QString(), Filas(LineasPedido(m)), {});
    {
        db::Table cab;
        AbrirEn(cab, TablaCabecera(tdPedidos), QStringLiteral("NUMERO"));
        ASSERT_TRUE(cab.findKey({AjustarAncho(numero, 10)}));
        cab.edit();
        cab.fieldByName(QStringLiteral("RECIBIDO")).setAsBoolean(true);
        cab.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        cab.post();
    }
    const Existencias recibido = Guardadas(m);
    ASSERT_EQ(Lista(recibido), Lista(Esperadas(m)));
    ASSERT_NE(Lista(recibido), Lista(inicio));
    // The workers make their own data module: nothing of this process's stays open beside them.
    DM1 = nullptr;
    dm_.reset();
    const auto abrirTodas = [] {
        for (const QString &t :
             {TablaCabecera(tdPedidos), TablaLineas(), QStringLiteral("ARTICULO"),
              QStringLiteral("TALLASYC"), QStringLiteral("TRAZABIL")}) {
            db::Table x;
            x.setDatabaseName(DirDatos);
            x.setTableName(t);
            x.open();
        }
    };
    constexpr int kVeces = 24;
    const auto puesto = [&] {
        return std::make_unique<Puesto>(
            QStringLiteral(DOCWORKER_PATH),
            QStringList{QStringLiteral("conmutar"), raiz_->raiz(), QStringLiteral("00001"),
                        QString::fromLatin1(NombreModo(m)), QString::number(kVeces), numero});
    };
    {
        SCOPED_TRACE("both finish");
        auto a = puesto(), b = puesto();
        for (Puesto *p : {a.get(), b.get()}) {
            const QStringList salida = p->Terminar(120000);
            EXPECT_EQ(salida.filter(QStringLiteral("op ")).size(), kVeces)
                << salida.join(u'\n').toStdString();
        }
        abrirTodas();
        EXPECT_FALSE(Orden(numero).value(QStringLiteral("FACTURADO")).toBool());
        EXPECT_EQ(Lista(Guardadas(m)), Lista(recibido));
        EXPECT_EQ(Lista(Guardadas(m)), Lista(Esperadas(m)));
    }
    std::mt19937 rng(7);
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        SCOPED_TRACE("one killed, round " + std::to_string(vuelta));
        auto a = puesto(), b = puesto();
        for (int hechas = 0, objetivo = int(rng() % (kVeces - 2)); hechas < objetivo; ++hechas) {
            const QString linea = a->Linea();
            ASSERT_TRUE(linea.startsWith(QStringLiteral("op "))) << linea.toStdString();
        }
        QThread::usleep(rng() % 20000);
        a->Matar();
        const QStringList salida = b->Terminar(120000);
        EXPECT_EQ(salida.filter(QStringLiteral("op ")).size(), kVeces)
            << salida.join(u'\n').toStdString();
        abrirTodas();
        const Existencias guardadas = Guardadas(m);
        EXPECT_EQ(Lista(guardadas), Lista(Esperadas(m)));
        EXPECT_EQ(
            Lista(guardadas),
            Lista(Orden(numero).value(QStringLiteral("FACTURADO")).toBool() ? inicio : recibido));
    }
}

namespace {

// What an order's store, switch or delete touches, read through the engine (whose open finishes
// or drops a group a killed process left): each order's marks, each line's VALESTOCK and every
// stock figure.
QString EstadoPedidos()
{
    QStringList r;
    const auto leer = [&r](const QString &tabla, const QStringList &campos) {
        db::Table t;
        t.open(DirDatos, tabla);
        for (t.first(); !t.eof(); t.next()) {
            QStringList celdas;
            for (const QString &c : campos)
                celdas << t.fieldByName(c).asString();
            r << celdas.join(u'|');
        }
    };
    leer(TablaCabecera(tdPedidos),
         {QStringLiteral("NUMERO"), QStringLiteral("RECIBIDO"), QStringLiteral("FACTURADO")});
    leer(TablaLineas(), {QStringLiteral("RFALIN"), QStringLiteral("VALESTOCK")});
    leer(QStringLiteral("ARTICULO"), {QStringLiteral("CODIGO"), QStringLiteral("STOCK")});
    leer(QStringLiteral("TALLASYC"), {QStringLiteral("CTC"), QStringLiteral("STOCK")});
    leer(QStringLiteral("TRAZABIL"),
         {QStringLiteral("CODIGO"), QStringLiteral("LOTE"), QStringLiteral("STOCK")});
    return r.join(u'\n');
}

// The company folder's files copied to `destino` (its files replaced).
void CopiarCarpeta(const QString &origen, const QString &destino)
{
    QDir d(destino);
    for (const QString &f : d.entryList(QDir::Files))
        d.remove(f);
    for (const QString &f : QDir(origen).entryList(QDir::Files))
        QFile::copy(origen + u'/' + f, destino + u'/' + f);
}

} // namespace

// Kills at every write of an order's store, switch and delete, with batches (articles and batch
// stock both move).
class EdPedCortes : public EdPed {
protected:
    // The order stored received (its lines in stock) or not (out of stock), as its editor leaves
    // it; this process's data module closed, so that nothing of it stays open beside the
    // children's.
    QString Preparar(bool recibido)
    {
        const QString numero = Guardar(tdPedidos, QStringLiteral("   77"), QString(),
                                       Filas(LineasPedido(GetParam())), {});
        db::Table cab, lineas;
        AbrirEn(cab, TablaCabecera(tdPedidos), QStringLiteral("NUMERO"));
        EXPECT_TRUE(cab.findKey({AjustarAncho(numero, 10)}));
        cab.edit();
        cab.fieldByName(QStringLiteral("RECIBIDO")).setAsBoolean(recibido);
        cab.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(false);
        cab.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("A11111111"));
        cab.fieldByName(QStringLiteral("FECHAOPERA")).setAsDate(QDate(2026, 3, 14));
        cab.post();
        cab.close();
        if (!recibido)
            CambiarValeStock(lineas, u'D', numero, false);
        EXPECT_EQ(Lista(Guardadas(GetParam())), Lista(Esperadas(GetParam())));
        DM1 = nullptr;
        dm_.reset();
        return numero;
    }
    // `hacer` run in a child process uncut, then killed at each of its writes in turn from the
    // first until one run completes: each leaves the tables either as they were or as the uncut
    // run left them, which an outside reader finds in step.
    void CortarEnCadaEscritura(const std::function<void()> &hacer)
    {
        QTemporaryDir copia;
        const QString antes = EstadoPedidos();
        CopiarCarpeta(DirDatos, copia.path());
        const auto enHijo = [&](int bien) {
            CopiarCarpeta(copia.path(), DirDatos);
            return pruebas::EjecutarConCorte(bien, [&] {
                // A message would wait for a user: the child shows it on its error output.
                FijarManejadorMensajes([](const PeticionMensaje &p) {
                    fprintf(stderr, "%s\n", qPrintable(p.texto));
                    return mrOk;
                });
                TDM1 dm;
                DM1 = &dm;
                try {
                    hacer();
                } catch (const EQuantoria &e) {
                    fprintf(stderr, "%s\n", qPrintable(e.mensaje()));
                    throw;
                } catch (const db::EngineError &e) {
                    fprintf(stderr, "%s\n", qPrintable(e.message()));
                    throw;
                }
            });
        };
        ASSERT_TRUE(enHijo(1 << 30).Completo());
        const QString despues = EstadoPedidos();
        ASSERT_NE(despues, antes);
        ASSERT_EQ(Lista(Guardadas(GetParam())), Lista(Esperadas(GetParam())));
        for (int bien = 0;; ++bien) {
            ASSERT_LT(bien, 2000) << "it never completed";
            const pruebas::FinDelHijo fin = enHijo(bien);
            ASSERT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
            const QString e = EstadoPedidos();
            ASSERT_TRUE(e == antes || e == despues) << "killed at write " << bien;
            if (fin.Completo())
                break;
        }
    }
    // The order's editor open on it, shown.
    static void AbrirEditor(TEdPed &ed, const QString &numero)
    {
        FiltrarSerie(ed.Tabla, QStringLiteral("   "));
        if (!ed.Tabla.findKey({AjustarAncho(numero, 10)}))
            throw EQuantoria(QStringLiteral("No existe ") + numero);
        ed.setModal(false);
        ed.Preparar(0);
        // Shown without running the event loop: nothing is painted, since the child has none of
        // the parent's painting threads to wait for.
        ed.show();
    }
};

TEST_P(EdPedCortes, AnOrderStoredReceivedByItsEditorAndKilledAtAnyWriteIsWholeOnOneSide)
{
    const QString numero = Preparar(false);
    CortarEnCadaEscritura([&] {
        TEdPed ed(nullptr);
        AbrirEditor(ed, numero);
        ed.CheckRECIB->click();
        if (!ed.Almacenar())
            throw EQuantoria(QStringLiteral("No almacenado"));
    });
    EXPECT_TRUE(Orden(numero).value(QStringLiteral("RECIBIDO")).toBool());
}

TEST_P(EdPedCortes, AReceivedOrderSwitchedAndKilledAtAnyWriteIsWholeOnOneSide)
{
    const QString numero = Preparar(true);
    CortarEnCadaEscritura([&] { Conmutar(numero); });
    EXPECT_TRUE(Orden(numero).value(QStringLiteral("FACTURADO")).toBool());
}

TEST_P(EdPedCortes, AReceivedOrderDeletedByItsEditorAndKilledAtAnyWriteIsWholeOnOneSide)
{
    const QString numero = Preparar(true);
    CortarEnCadaEscritura([&] {
        TEdPed ed(nullptr);
        AbrirEditor(ed, numero);
        ed.BorrarSinVista();
    });
    EXPECT_TRUE(Orden(numero).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Lotes, EdPedCortes, ::testing::Values(Lotes),
                         [](const auto &info) { return std::string(NombreModo(info.param)); });

INSTANTIATE_TEST_SUITE_P(Modos, EdPed, ::testing::Values(Tallas, Lotes),
                         [](const auto &info) { return std::string(NombreModo(info.param)); });

} // namespace
