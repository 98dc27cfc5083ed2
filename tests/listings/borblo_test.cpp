// Deletion of a range of documents on temporary companies (without sizes and batches, with sizes
// and colours, with batches): what each kind does to stock, what goes with a document, the range
// compared as text, and what a failure, a killed process or a locked record leaves.
#include "listings/borblo.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"
#include "tests/documents/documentos_prueba.h"

#include "core/animacion.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/rapidos.h"
#include "core/textos.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using docprueba::Modo;

namespace {

// A company of the mode with DM1 in place for the test's lifetime.
class Empresa {
public:
    explicit Empresa(Modo m) : modo(m)
    {
        anterior_ = DM1;
        DM1 = &dm_;
        docprueba::CrearTablas(m);
    }
    ~Empresa() { DM1 = anterior_; }
    Modo modo;

private:
    RaizDePrueba raiz_;
    TDM1 dm_;
    TDM1 *anterior_ = nullptr;
};

// A line of `cantidad` of the article, on its first size-and-colour or batch row in that mode.
docprueba::Linea Linea(const char *codigo, int cantidad, Modo m)
{
    docprueba::Linea l;
    l.codigo = QString::fromLatin1(codigo);
    l.concepto = QStringLiteral("Artículo ") + l.codigo;
    l.cantidad = QString::number(cantidad);
    l.precio = QStringLiteral("10,5");
    l.descuento = QStringLiteral("0");
    l.iva = QStringLiteral("21");
    for (const docprueba::Inicial &i : docprueba::Iniciales(m))
        if (QString::fromLatin1(i.codigo) == l.codigo) {
            if (m == docprueba::Tallas) {
                l.clave = QString::fromLatin1(i.clave).left(4);
                l.caducidadOColor = QString::fromLatin1(i.clave).mid(4);
            } else if (m == docprueba::Lotes) {
                l.clave = QString::fromLatin1(i.clave);
                l.caducidadOColor = QString::fromLatin1(i.caducidad);
            }
            break;
        }
    return l;
}

docprueba::Linea Comentario()
{
    docprueba::Linea l;
    l.concepto = QStringLiteral("Entrega parcial");
    return l;
}

// The document's own row, a paid instalment and a pending one.
TFilasPlazos Plazos()
{
    return {{QStringLiteral("1"), QStringLiteral("14/03/2026"), QStringLiteral("Importe"),
             QStringLiteral("-30")},
            {QStringLiteral("X"), QStringLiteral("14/04/2026"), QStringLiteral("Plazo nº 1"),
             QStringLiteral("15")},
            {QString(), QStringLiteral("14/05/2026"), QStringLiteral("Plazo nº 2"),
             QStringLiteral("15")}};
}

// Stock of the article in ARTICULO, and the sum of its size-and-colour or batch rows (its STOCK
// when it has none).
double Stock(const QString &codigo)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
           db::Table::Access::ReadOnly);
    EXPECT_TRUE(t.findKey({codigo}));
    return t.fieldByName(QStringLiteral("STOCK")).asFloat();
}

double SumaFilas(const QString &codigo)
{
    double suma = 0;
    bool filas = false;
    if (UsarTallasOColores) {
        db::Table t;
        t.open(DirDatos, QStringLiteral("TALLASYC"), {}, db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("CTC")).asString().left(14).trimmed() == codigo) {
                suma += t.fieldByName(QStringLiteral("STOCK")).asFloat();
                filas = true;
            }
    }
    if (UsarTrazabilidad) {
        db::Table t;
        t.open(DirDatos, QStringLiteral("TRAZABIL"), {}, db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed() == codigo) {
                suma += t.fieldByName(QStringLiteral("STOCK")).asFloat();
                filas = true;
            }
    }
    return filas ? suma : Stock(codigo);
}

// What the activity's tables hold of a kind: header numbers, lines and instalment rows per number.
struct Contenido {
    QSet<QString> cabeceras;
    QMap<QString, int> lineas, plazos;
    friend bool operator==(const Contenido &, const Contenido &) = default;
};

Contenido Leer(int tipo)
{
    const QChar letra = LetrasBorBlo.at(tipo);
    Contenido c;
    db::Table t;
    t.open(DirDatos, TablaCabecera(tipo), {}, db::Table::Access::ReadOnly);
    EXPECT_TRUE(t.checkIndexes().isEmpty());
    for (t.first(); !t.eof(); t.next())
        c.cabeceras.insert(t.fieldByName(QStringLiteral("NUMERO")).asString().trimmed());
    db::Table l;
    l.open(DirDatos, TablaLineas(), {}, db::Table::Access::ReadOnly);
    EXPECT_TRUE(l.checkIndexes().isEmpty());
    for (l.first(); !l.eof(); l.next()) {
        const QString r = l.fieldByName(QStringLiteral("RFALIN")).asString();
        if (r.startsWith(letra))
            c.lineas[r.mid(1, 10).trimmed()] += 1;
    }
    db::Table p;
    p.open(DirDatos, TablaPlazos(), {}, db::Table::Access::ReadOnly);
    EXPECT_TRUE(p.checkIndexes().isEmpty());
    for (p.first(); !p.eof(); p.next()) {
        const QString r = p.fieldByName(QStringLiteral("REFERENCIA")).asString();
        if (r.startsWith(letra))
            c.plazos[r.mid(1).trimmed()] += 1;
    }
    return c;
}

TRangoDocumentos Rango(int tipo, const char *serie, const char *desde, const char *hasta)
{
    TRangoDocumentos r;
    r.Tipo = tipo;
    r.Serie = QString::fromLatin1(serie);
    r.Desde = QString::fromLatin1(desde);
    r.Hasta = QString::fromLatin1(hasta);
    return r;
}

} // namespace

TEST(TRangoDocumentos, BoundsCompareAsTextsSoAnEndOfFiveStopsBeforeNumbersBeginningWithFive)
{
    const struct {
        const char *serie, *desde, *hasta, *numero;
        bool dentro;
    } casos[] = {
        {"", "1", "5", "   1000001", true},
        {"", "1", "5", "   4999999", true},
        {"", "1", "5", "   5000000", false}, // "5" ends before every number beginning with 5
        {"", "1", "5", "   0999999", false},
        {"", "0000001", "0000010", "   0000010", true},
        {"", "0000001", "0000010", "   0000011", false},
        {"B", "1", "9", "B  1000000", true},
        {"", "1", "9", "B  1000000", false}, // the blank series is the general one alone
        {"B", "1", "9", "   1000000", false},
        {"ABCD", "1", "9", "ABC1000000", true}, // the series is cut to three
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(Rango(0, c.serie, c.desde, c.hasta).Contiene(QString::fromLatin1(c.numero)),
                  c.dentro);
    }
}

class BorradoPorModo : public ::testing::TestWithParam<Modo> {};

// Every kind in one company: two documents of the general series in the range and one of series
// "B" outside it. Invoices, delivery notes and tickets put their stock back, expenses and orders
// take it out again, quotes (even a quote line marked as moving stock) leave it; a document whose
// lines moved no stock leaves it too; paid instalments go with the rest.
TEST_P(BorradoPorModo, EachKindMovesStockByItsRuleAndTakesItsLinesAndInstalmentsWithIt)
{
    const Modo m = GetParam();
    Empresa empresa(m);
    pruebas::CapturaMensajes mensajes;
    const QString art1 = QStringLiteral("ART1"), art2 = QStringLiteral("ART2");
    for (int tipo = 0; tipo < NumeroTiposDocumento; ++tipo) {
        SCOPED_TRACE(tipo);
        const TTipoDocumento &t = TipoDocumento(tipo);
        const double s1 = Stock(art1), s2 = Stock(art2);
        docprueba::Guardar(
            tipo, QStringLiteral("   0000001"), QString(),
            docprueba::Filas({Linea("ART1", 2, m), Comentario(), Linea("ART2", 1, m)}), Plazos());
        docprueba::Guardar(tipo, QStringLiteral("   0000002"), QString(),
                           docprueba::Filas({Linea("ART1", 4, m)}), Plazos());
        docprueba::Guardar(tipo, QStringLiteral("B  0000001"), QString(),
                           docprueba::Filas({Linea("ART1", 3, m)}), Plazos());
        db::Table lineas;
        if (tipo == tdIngresos) {
            // Its lines no longer count for stock: deleting it leaves stock alone.
            CambiarValeStock(lineas, t.Letra, QStringLiteral("   0000002"), false);
        }
        if (tipo == tdPresupuestos) {
            lineas.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"));
            ASSERT_TRUE(lineas.findKey({ClaveLinea(t.Letra, QStringLiteral("   0000001"), 1)}));
            lineas.edit();
            lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
            lineas.post();
            lineas.close();
        }
        const Contenido antes = Leer(tipo);
        EXPECT_EQ(antes.lineas.value(QStringLiteral("0000001")), 3);
        EXPECT_EQ(BorrarRango(Rango(tipo, "", "0000001", "0000002")), 2);
        const Contenido despues = Leer(tipo);
        EXPECT_EQ(despues.cabeceras, QSet<QString>{QStringLiteral("B  0000001")});
        EXPECT_EQ(despues.lineas.keys(), QStringList{QStringLiteral("B  0000001")});
        if (tipo == tdMostrador) {
            EXPECT_TRUE(despues.plazos.isEmpty());
        } else {
            EXPECT_EQ(despues.plazos, (QMap<QString, int>{{QStringLiteral("B  0000001"), 3}}));
        }
        // What is left of the kind's stock is the "B" document's alone.
        const double b = t.Stock == ssSalida ? -3 : t.Stock == ssEntrada ? 3 : 0;
        EXPECT_DOUBLE_EQ(Stock(art1), s1 + b);
        EXPECT_DOUBLE_EQ(Stock(art2), s2);
        EXPECT_DOUBLE_EQ(SumaFilas(art1), Stock(art1));
        EXPECT_DOUBLE_EQ(SumaFilas(art2), Stock(art2));
        // Nothing is left in the range: a second run deletes nothing.
        EXPECT_EQ(BorrarRango(Rango(tipo, "", "0000001", "0000002")), 0);
        EXPECT_EQ(ContarRango(Rango(tipo, "B", "0", "9")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Modos, BorradoPorModo,
                         ::testing::Values(docprueba::Ninguno, docprueba::Tallas, docprueba::Lotes),
                         [](const auto &info) { return docprueba::NombreModo(info.param); });

namespace {

// Six invoices of the general series and their quantities of ART1 and ART2.
struct Factura {
    const char *numero;
    int art1, art2;
};
const Factura kFacturas[] = {{"   0000001", 1, 2}, {"   0000002", 3, 0}, {"   0000003", 2, 2},
                             {"   0000004", 1, 1}, {"   0000005", 5, 0}, {"   0000006", 0, 3}};

void GuardarFacturas(Modo m)
{
    for (const Factura &f : kFacturas) {
        QList<docprueba::Linea> ls;
        if (f.art1)
            ls.append(Linea("ART1", f.art1, m));
        if (f.art2)
            ls.append(Linea("ART2", f.art2, m));
        docprueba::Guardar(tdIngresos, QString::fromLatin1(f.numero), QString(),
                           docprueba::Filas(ls), Plazos());
    }
}

// Each invoice whole or absent, and the stock its start (`s1`, `s2`, before the invoices) less the
// invoices still there, each article's rows adding up to it.
void ComprobarEnteras(double s1, double s2, int *quedan = nullptr)
{
    const Contenido c = Leer(tdIngresos);
    double e1 = s1, e2 = s2;
    int n = 0;
    for (const Factura &f : kFacturas) {
        const QString numero = QString::fromLatin1(f.numero).trimmed();
        SCOPED_TRACE(numero.toStdString());
        if (c.cabeceras.contains(numero)) {
            ++n;
            EXPECT_EQ(c.lineas.value(numero), int(f.art1 > 0) + int(f.art2 > 0));
            EXPECT_EQ(c.plazos.value(numero), 3);
            e1 -= f.art1;
            e2 -= f.art2;
        } else {
            EXPECT_EQ(c.lineas.value(numero), 0);
            EXPECT_EQ(c.plazos.value(numero), 0);
        }
    }
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART1")), e1);
    EXPECT_DOUBLE_EQ(Stock(QStringLiteral("ART2")), e2);
    EXPECT_DOUBLE_EQ(SumaFilas(QStringLiteral("ART1")), e1);
    EXPECT_DOUBLE_EQ(SumaFilas(QStringLiteral("ART2")), e2);
    if (quedan)
        *quedan = n;
}

void BorrarEnGrupos(int porGrupo)
{
    TBorradoRango b(Rango(tdIngresos, "", "0000001", "9999999"), porGrupo);
    while (b.Paso()) {
    }
}

} // namespace

// A workstation killed at any write of the run, two invoices to a group: once the next opener has
// rolled its group back every invoice is whole or gone with its stock; a second run finishes.
TEST(TBorradoRango, AProcessKilledAtAnyWriteLeavesEachDocumentWholeWithItsStockAndARerunFinishes)
{
    Empresa empresa(docprueba::Tallas);
    pruebas::CapturaMensajes mensajes;
    const double s1 = Stock(QStringLiteral("ART1")), s2 = Stock(QStringLiteral("ART2"));
    GuardarFacturas(docprueba::Tallas);
    QTemporaryDir copia;
    docprueba::CopiarCarpeta(DirDatos, copia.path());
    bool completo = false, vistoAMedias = false;
    for (int bien = 0; !completo; bien = bien < 12 ? bien + 1 : bien * 3 / 2) {
        SCOPED_TRACE(bien);
        docprueba::CopiarCarpeta(copia.path(), DirDatos);
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] { BorrarEnGrupos(2); });
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        int quedan = 0;
        ComprobarEnteras(s1, s2, &quedan);
        if (quedan > 0 && quedan < 6)
            vistoAMedias = true;
        BorrarEnGrupos(2);
        ComprobarEnteras(s1, s2, &quedan);
        ASSERT_EQ(quedan, 0);
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
    EXPECT_TRUE(vistoAMedias);
}

// A write that fails at any point (a full disk) stops the run with the engine's error; every
// invoice is whole or gone with its stock, and a second run finishes.
TEST(TBorradoRango, AFailedWriteAtAnyPointLeavesEachDocumentWholeAndARerunFinishes)
{
    Empresa empresa(docprueba::Lotes);
    pruebas::CapturaMensajes mensajes;
    const double s1 = Stock(QStringLiteral("ART1")), s2 = Stock(QStringLiteral("ART2"));
    GuardarFacturas(docprueba::Lotes);
    QTemporaryDir copia;
    docprueba::CopiarCarpeta(DirDatos, copia.path());
    bool sinFallo = false;
    for (int bien = 0; !sinFallo; bien += bien < 30 ? 1 : 7) {
        SCOPED_TRACE(bien);
        docprueba::CopiarCarpeta(copia.path(), DirDatos);
        try {
            db::WriteFault fallo(bien, db::WriteFault::Kind::Fail, true);
            BorrarEnGrupos(2);
            sinFallo = fallo.failures() == 0;
        } catch (const db::EngineError &) {
        }
        ComprobarEnteras(s1, s2);
        BorrarEnGrupos(2);
        int quedan = -1;
        ComprobarEnteras(s1, s2, &quedan);
        ASSERT_EQ(quedan, 0);
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
}

namespace {

// The wait of a locked record: `pausa` decides at each pause whether the user cancels.
struct Espera : TEsperaBloqueo {
    std::function<bool()> pausa;
    void Mostrar(const QString &) override {}
    bool Pausa(int) override { return pausa(); }
};

} // namespace

// An invoice held on another workstation is waited for: cancelling the wait stops the run with
// the engine's "record locked", the groups before it done and the rest whole; once it is let go
// the run goes through.
TEST(TBorradoRango, ARecordHeldElsewhereIsWaitedForAndCancellingRollsItsGroupBack)
{
    Empresa empresa(docprueba::Ninguno);
    pruebas::CapturaMensajes mensajes;
    const double s1 = Stock(QStringLiteral("ART1")), s2 = Stock(QStringLiteral("ART2"));
    GuardarFacturas(docprueba::Ninguno);
    auto retener = [] {
        return std::make_unique<pruebas::OtroPuesto>([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NUMERO"));
            if (!t.findKey({QStringLiteral("   0000004")}))
                return;
            t.edit();
            esperar();
        });
    };
    {
        auto otro = retener();
        ASSERT_TRUE(otro->Listo());
        const TFabricaEspera antes = FijarFabricaEspera([] {
            auto e = std::make_unique<Espera>();
            e->pausa = [] { return true; };
            return std::unique_ptr<TEsperaBloqueo>(std::move(e));
        });
        try {
            BorrarEnGrupos(2);
            ADD_FAILURE() << "the run went on past a cancelled wait";
        } catch (const db::EngineError &e) {
            EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
        }
        FijarFabricaEspera(antes);
        int quedan = 0;
        ComprobarEnteras(s1, s2, &quedan);
        EXPECT_EQ(quedan, 4); // the first group went; the one holding 0000004 rolled back
    }
    auto otro = retener();
    ASSERT_TRUE(otro->Listo());
    int pausas = 0;
    const TFabricaEspera antes = FijarFabricaEspera([&] {
        auto e = std::make_unique<Espera>();
        e->pausa = [&] {
            if (++pausas == 3)
                otro->Soltar();
            return false;
        };
        return std::unique_ptr<TEsperaBloqueo>(std::move(e));
    });
    BorrarEnGrupos(2);
    FijarFabricaEspera(antes);
    EXPECT_GE(pausas, 3);
    int quedan = -1;
    ComprobarEnteras(s1, s2, &quedan);
    EXPECT_EQ(quedan, 0);
}

// ---- The dialog ----

TEST(TVBorBlo, DeleteIsEnabledWhenBothBoundsAreTypedAndTheStartIsNotAboveTheEndAsText)
{
    AplicacionDeWidgets();
    Empresa empresa(docprueba::Ninguno);
    TVBorBlo v;
    EXPECT_FALSE(v.BtnAceptar->isEnabled());
    EXPECT_EQ(v.BtnAceptar->text(), QStringLiteral("&Borrar"));
    EXPECT_EQ(v.Animate1->Nombre(), AnimacionBorrarFichero);
    EXPECT_TRUE(v.Label5->isEnabled());
    const struct {
        const char *desde, *hasta;
        bool habilitado;
    } casos[] = {{"", "", false},        {"1", "", false},       {"", "5", false},
                 {"1", "5", true},       {"5", "5", true},       {"6", "5", false},
                 {"0000001", "5", true}, {"5", "0000009", false}};
    for (const auto &c : casos) {
        v.EditDesde->setText(QString::fromLatin1(c.desde));
        v.EditHasta->setText(QString::fromLatin1(c.hasta));
        EXPECT_EQ(v.BtnAceptar->isEnabled(), c.habilitado) << c.desde << " " << c.hasta;
    }
    // Typed in capitals, at most seven characters.
    v.EditDesde->clear();
    QTest::keyClicks(v.EditDesde, QStringLiteral("ab123456789"));
    EXPECT_EQ(v.EditDesde->text(), QStringLiteral("AB12345"));
    // Another kind empties both bounds and points both lookups at its documents.
    v.RadioGroup1->button(4)->click();
    EXPECT_TRUE(v.EditDesde->text().isEmpty());
    EXPECT_TRUE(v.EditHasta->text().isEmpty());
    EXPECT_EQ(v.RBase1->Archivo(), arGastos);
    EXPECT_EQ(v.RBase2->Archivo(), arGastos);
}

// An empty range says so and keeps the dialog open; "No" deletes nothing; "Sí" deletes the range,
// plays the animation meanwhile and closes the dialog.
TEST(TVBorBlo, AsksWithTheCountAndTheSeriesAndDeletesOnlyOnYes)
{
    AplicacionDeWidgets();
    Empresa empresa(docprueba::Ninguno);
    pruebas::CapturaMensajes guardar;
    GuardarFacturas(docprueba::Ninguno);
    const Contenido inicial = Leer(tdIngresos);
    TVBorBlo v;
    v.show();
    v.EditDesde->setText(QStringLiteral("0000007"));
    v.EditHasta->setText(QStringLiteral("0000009"));
    {
        pruebas::CapturaMensajes vacio;
        v.BtnAceptar->click();
        ASSERT_EQ(vacio.textos.size(), 1);
        EXPECT_EQ(vacio.textos[0], QStringLiteral("No hay registros en ese rango de valores"));
    }
    EXPECT_TRUE(v.isVisible());
    v.EditDesde->setText(QStringLiteral("0000002"));
    v.EditHasta->setText(QStringLiteral("0000004"));
    EXPECT_EQ(TVBorBlo::Pregunta(3, QStringLiteral("   ")),
              QStringLiteral("Se dispone a borrar <b>3 registros</b> de la <b>Serie General</b>."
                             "<br><br>¿Está seguro de querer continuar?"));
    {
        pruebas::CapturaMensajes no(mrNo);
        v.BtnAceptar->click();
        ASSERT_EQ(no.textos.size(), 1);
        EXPECT_EQ(no.textos[0], TVBorBlo::Pregunta(3, QStringLiteral("   ")));
        EXPECT_TRUE(no.peticiones[0].marcado);
    }
    EXPECT_EQ(Leer(tdIngresos), inicial);
    EXPECT_TRUE(v.isVisible());
    ::Guardar(&v, QStringLiteral("borblo"));
    pruebas::CapturaMensajes si(mrYes);
    bool durante = false;
    QTimer::singleShot(0, &v, [&v, &durante] { durante = v.Animate1->Activa(); });
    v.BtnAceptar->click();
    EXPECT_TRUE(EsperarHasta([&v] { return !v.Borrando(); }, 60000));
    EXPECT_TRUE(durante);
    EXPECT_FALSE(v.Animate1->Activa());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_EQ(Leer(tdIngresos).cabeceras,
              (QSet<QString>{QStringLiteral("0000001"), QStringLiteral("0000005"),
                             QStringLiteral("0000006")}));
}
