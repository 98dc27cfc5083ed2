// The import run on a test company's tables: new and existing records in both modes, the
// conversions as stored, the check that writes nothing when a line is bad, a cancel, a record
// held by another cursor, and what an outside reader makes of the imported text.
#include "masters/importador.h"

#include "core/bloqueored.h"
#include "core/estado.h"
#include "tests/core/raiz_prueba.h"
#include "tests/masters/importacion_prueba.h"

#include "platform/db/error.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace importacion;

namespace {

const QString Cliente = QStringLiteral("cliente.dbf");
const QString Proveedo = QStringLiteral("proveedo.dbf");
const QString Articulo = QStringLiteral("articulo.dbf");

// Customers' files: name, address, town in columns 0, 1, 2.
QStringList AsignacionesClientes(const QList<std::pair<int, QString>> &mas = {})
{
    QList<std::pair<int, QString>> c = {
        {0, QStringLiteral("=0")}, {1, QStringLiteral("=1")}, {2, QStringLiteral("=2")}};
    c.append(mas);
    return Asignaciones(tiClientes, c);
}

TResultadoImportacion Importar(int tipo, const QString &texto, const QStringList &asignaciones,
                               bool sustituir = true, QChar sep = u';')
{
    TImportador importador(tipo, texto, sep, asignaciones, sustituir);
    return importador.Importar();
}

const QStringList CamposCliente = {QStringLiteral("CODIGO"),    QStringLiteral("NOMBRE"),
                                   QStringLiteral("DIRECCION"), QStringLiteral("NOMBREF"),
                                   QStringLiteral("CIUDADF"),   QStringLiteral("TARIFA"),
                                   QStringLiteral("DESCUENTO"), QStringLiteral("RECARGO")};

class Importador : public ::testing::Test {
protected:
    Importador() { CrearTablas(); }
    RaizDePrueba raiz;
};

} // namespace

TEST_F(Importador, NewCustomersContinueTheCodesAndTakeTheirFiscalTwins)
{
    Registro(Cliente, {{"CODIGO", QStringLiteral("000041")}, {"NOMBRE", QStringLiteral("Zeta")}});
    const TResultadoImportacion r =
        Importar(tiClientes, QStringLiteral("Ana;C/ Mayor 1;Madrid\r\n\r\nLuis;Sol 2;Bilbao\r\n"),
                 AsignacionesClientes());
    EXPECT_EQ(r.Importados, 2);
    EXPECT_EQ(r.Ignorados, 0);
    EXPECT_EQ(
        Filas(Cliente, QStringLiteral("CODIGO"), CamposCliente),
        QStringList({u"000041|Zeta||||||"_qs, u"000042|Ana|C/ Mayor 1|Ana|Madrid|1|0|False"_qs,
                     u"000043|Luis|Sol 2|Luis|Bilbao|1|0|False"_qs}));
    EXPECT_FALSE(HayBloqueoRed()) << "the network lock is released at the end";
    EXPECT_EQ(ProblemasIndices(Cliente), QStringList());
}

TEST_F(Importador, TheFirstCustomerOfAnEmptyTableGetsCodeOne)
{
    Importar(tiClientes, QStringLiteral("Ana;Mayor;Madrid"), AsignacionesClientes());
    Importar(tiProveedores, QStringLiteral("Hierros SA;Mayor;Madrid"),
             Asignaciones(tiProveedores, {{0, QStringLiteral("=0")},
                                          {1, QStringLiteral("=1")},
                                          {2, QStringLiteral("=2")}}));
    EXPECT_EQ(Filas(Cliente, QStringLiteral("CODIGO"), {QStringLiteral("CODIGO")}),
              QStringList({u"000001"_qs}));
    EXPECT_EQ(Filas(Proveedo, QStringLiteral("CODIGO"),
                    {QStringLiteral("CODIGO"), QStringLiteral("NOMBREF"),
                     QStringLiteral("RETENCION"), QStringLiteral("EXENTO")}),
              QStringList({u"000001|Hierros SA|0|False"_qs}));
}

TEST_F(Importador, ACustomerRateOutsideOneToThreeIsStoredAsOne)
{
    const TResultadoImportacion r =
        Importar(tiClientes, QStringLiteral("A;C;M;0\nB;C;M;4\nC;C;M;3\nD;C;M;-2\nE;C;M;2,0\n"),
                 AsignacionesClientes({{7, QStringLiteral("=3")}}));
    EXPECT_EQ(r.ErroresTotales, 0);
    EXPECT_EQ(r.Importados, 5);
    EXPECT_EQ(Filas(Cliente, QStringLiteral("CODIGO"),
                    {QStringLiteral("NOMBRE"), QStringLiteral("TARIFA")}),
              QStringList({u"A|1"_qs, u"B|1"_qs, u"C|3"_qs, u"D|1"_qs, u"E|2"_qs}));
}

TEST_F(Importador, ExistingRecordsAreReplacedKeepingUnchangedLiteralsOrKeptWhole)
{
    const auto guardar = [] {
        Registro(Cliente, {{"CODIGO", QStringLiteral("000007")},
                           {"NOMBRE", QStringLiteral("Ana")},
                           {"DIRECCION", QStringLiteral("Vieja")},
                           {"NOMBREF", QStringLiteral("Ana SL")},
                           {"CIUDADF", QStringLiteral("Toledo")},
                           {"TARIFA", QStringLiteral("3")},
                           {"DESCUENTO", QStringLiteral("5")},
                           {"RECARGO", QStringLiteral("True")}});
    };
    const QString fichero = QStringLiteral("Ana;Nueva;Madrid;2\nBea;Otra;Soria;2\n");
    const struct {
        bool sustituir;
        QStringList asignaciones;
        int importados, ignorados;
        QStringList filas;
        const char *porque;
    } casos[] = {
        {true,
         AsignacionesClientes(),
         2,
         0,
         {u"000007|Ana|Nueva|Ana|Madrid|3|5|True"_qs, u"000008|Bea|Otra|Bea|Soria|1|0|False"_qs},
         "replaced: the fiscal twins follow, the literals keep the stored values"},
        {true,
         AsignacionesClientes({{7, QStringLiteral("=3")}, {9, QStringLiteral("Sí")}}),
         2,
         0,
         {u"000007|Ana|Nueva|Ana|Madrid|2|5|True"_qs, u"000008|Bea|Otra|Bea|Soria|2|0|True"_qs},
         "an assignment changed from its literal is written on existing records too"},
        {false,
         AsignacionesClientes(),
         1,
         1,
         {u"000007|Ana|Vieja|Ana SL|Toledo|3|5|True"_qs, u"000008|Bea|Otra|Bea|Soria|1|0|False"_qs},
         "kept: the stored customer is counted as ignored"},
    };
    for (const auto &c : casos) {
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        CrearTablas();
        guardar();
        const TResultadoImportacion r = Importar(tiClientes, fichero, c.asignaciones, c.sustituir);
        EXPECT_EQ(r.Importados, c.importados) << c.porque;
        EXPECT_EQ(r.Ignorados, c.ignorados) << c.porque;
        EXPECT_EQ(Filas(Cliente, QStringLiteral("CODIGO"), CamposCliente), c.filas) << c.porque;
    }
}

TEST_F(Importador, ArticlesStoreNumbersLogicalsAndVatIndexesAsConverted)
{
    // Columns: code, description, purchase price, VAT rate, always without discount, supplier ref.
    const QStringList asignaciones = Asignaciones(tiArticulos, {{0, QStringLiteral("=0")},
                                                                {1, QStringLiteral("=1")},
                                                                {4, QStringLiteral("=5")},
                                                                {5, QStringLiteral("=2")},
                                                                {13, QStringLiteral("=4")},
                                                                {16, QStringLiteral("=3")}});
    const QString fichero = QStringLiteral("ab-1;Tornillo;12.50;10;No;ref-a\n"
                                           "x2;Tuerca;1.234.567;21;0;\n"
                                           "x3;Arandela;1.234,5;0;Sí;\n"
                                           "x4;Clavo;3 €;4;f;\n"
                                           "x5;Broca;;21;;\n"
                                           ";Sin código;1;21;;\n"
                                           "   ;Sin código;1;21;;\n");
    const TResultadoImportacion r = Importar(tiArticulos, fichero, asignaciones);
    EXPECT_EQ(r.Importados, 5);
    EXPECT_EQ(r.Ignorados, 2) << "blank keys";
    EXPECT_EQ(Filas(Articulo, QStringLiteral("CODIGO"),
                    {QStringLiteral("CODIGO"), QStringLiteral("COMPRA"), QStringLiteral("IVA"),
                     QStringLiteral("SINDTO"), QStringLiteral("RFAPROV"), QStringLiteral("IVAINCL"),
                     QStringLiteral("DESCUENTO")}),
              QStringList({u"AB-1|12,5|2|False|REF-A|False|0"_qs, u"X2|1234567|3|False||False|0"_qs,
                           u"X3|1234,5|0|True||False|0"_qs, u"X4|3|1|False||False|0"_qs,
                           u"X5||3|||False|0"_qs}));
}

TEST_F(Importador, ABadLineWritesNothingAndIsNamedWithItsFieldAndReason)
{
    Registro(Cliente, {{"CODIGO", QStringLiteral("000001")}, {"NOMBRE", QStringLiteral("Doble")}});
    Registro(Cliente, {{"CODIGO", QStringLiteral("000002")}, {"NOMBRE", QStringLiteral("Doble")}});
    const QStringList articulos = Asignaciones(tiArticulos, {{0, QStringLiteral("=0")},
                                                             {1, QStringLiteral("=1")},
                                                             {5, QStringLiteral("=2")},
                                                             {16, QStringLiteral("=3")}});
    const QStringList clientes =
        AsignacionesClientes({{7, QStringLiteral("=3")}, {8, QStringLiteral("=4")}});
    const QStringList proveedores = Asignaciones(tiProveedores, {{0, QStringLiteral("=0")},
                                                                 {1, QStringLiteral("=1")},
                                                                 {2, QStringLiteral("=2")},
                                                                 {13, QStringLiteral("=3")}});
    const struct {
        int tipo;
        const QStringList &asignaciones;
        const char *linea;
        const char *campo;
        const char *motivo;
    } casos[] = {
        {tiArticulos, articulos, "A2;Malo;abc;21", "Precio de compra", "«abc» no es un número"},
        {tiArticulos, articulos, "A2;Malo;1;7", "IVA", "«7» no es ninguno de los tipos de IVA"},
        {tiArticulos, articulos, "A23456789012345;Largo;1;21", "Código",
         "«A23456789012345» tiene 15 caracteres y el campo solo admite 14"},
        {tiArticulos, articulos, "A2;Malo;123456789012345;21", "Precio de compra", "no cabe"},
        {tiClientes, clientes, "Łukasz;Mayor;Madrid;1;0", "Nombre", "el carácter «Ł»"},
        {tiClientes, clientes, "Ana;Mayor;Madrid;1;1000", "Descuento", "«1000» no cabe"},
        {tiClientes, clientes, "Ana;Mayor;Madrid;1,5;0", "Tarifa", "«1,5» no es un número entero"},
        {tiClientes, clientes, "Doble;Mayor;Madrid;1;0", "Nombre",
         "hay varios clientes con el nombre «Doble»"},
        {tiProveedores, proveedores, "Ana;Mayor;Madrid;100", "Retención", "no cabe"},
    };
    for (const auto &c : casos) {
        const QString bueno = c.tipo == tiArticulos ? QStringLiteral("A1;Bueno;1;21")
                                                    : QStringLiteral("Bueno;Mayor;Madrid;1;0");
        const QString tabla = TablaDestino(c.tipo);
        const QStringList antes = Filas(tabla, QString(), {QStringLiteral("CODIGO")});
        const TResultadoImportacion r = Importar(
            c.tipo, bueno + u'\n' + QString::fromUtf8(c.linea) + u'\n' + bueno, c.asignaciones);
        EXPECT_EQ(r.ErroresTotales, 1) << c.linea;
        if (r.Errores.size() != 1)
            continue;
        EXPECT_EQ(r.Errores[0].Linea, 2);
        EXPECT_EQ(r.Errores[0].Campo, QString::fromUtf8(c.campo)) << c.linea;
        EXPECT_TRUE(r.Errores[0].Motivo.contains(QString::fromUtf8(c.motivo)))
            << r.Errores[0].Motivo.toStdString();
        EXPECT_EQ(r.Importados, 0);
        EXPECT_EQ(Filas(tabla, QString(), {QStringLiteral("CODIGO")}), antes) << c.linea;
        EXPECT_FALSE(HayBloqueoRed());
    }
}

TEST_F(Importador, OneBadLineNearTheEndOfALongFileIsNamedAndNothingIsWritten)
{
    QString fichero;
    for (int i = 1; i <= 3000; ++i)
        fichero += QStringLiteral("Cliente %1;Calle %1;Ciudad\n").arg(i);
    fichero += QStringLiteral("Cliente ✓;Calle;Ciudad\nÚltimo;Calle;Ciudad\n");
    const TResultadoImportacion r = Importar(tiClientes, fichero, AsignacionesClientes());
    ASSERT_EQ(r.ErroresTotales, 1);
    EXPECT_EQ(TextoLineaErronea(r.Errores[0]),
              u"Línea 3001, Nombre: el carácter «✓» no se puede guardar"_qs);
    EXPECT_EQ(Filas(Cliente, QString(), {QStringLiteral("CODIGO")}), QStringList());
}

TEST_F(Importador, ACancelLeavesTheTableAsItWas)
{
    Registro(Cliente, {{"CODIGO", QStringLiteral("000001")},
                       {"NOMBRE", QStringLiteral("Cliente 5")},
                       {"DIRECCION", QStringLiteral("Vieja")}});
    QString fichero;
    for (int i = 1; i <= 200; ++i)
        fichero += QStringLiteral("Cliente %1;Calle %1;Ciudad\n").arg(i);
    for (int cancelarEn : {1, 5, 6, 150, 200}) {
        TImportador importador(tiClientes, fichero, u';', AsignacionesClientes(), true);
        importador.Avance = [&](int pasada, int linea, int, int) {
            return !(pasada == 2 && linea == cancelarEn);
        };
        const TResultadoImportacion r = importador.Importar();
        EXPECT_TRUE(r.Cancelada);
        EXPECT_EQ(r.Importados, 0);
        EXPECT_EQ(
            Filas(Cliente, QString(), {QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION")}),
            QStringList({u"Cliente 5|Vieja"_qs}))
            << cancelarEn;
        EXPECT_EQ(ProblemasIndices(Cliente), QStringList());
        EXPECT_FALSE(HayBloqueoRed());
    }
}

namespace {

// A wait for a held record that lets the holder go at the first pause, or cancels.
class EsperaDePrueba final : public TEsperaBloqueo {
public:
    EsperaDePrueba(db::Table &holder, bool cancelar, int &mostradas)
            : holder_(holder), cancelar_(cancelar), mostradas_(mostradas)
    {
    }
    void Mostrar(const QString &) override { ++mostradas_; }
    bool Pausa(int) override
    {
        if (cancelar_)
            return true;
        holder_.cancel();
        return false;
    }

private:
    db::Table &holder_;
    bool cancelar_;
    int &mostradas_;
};

} // namespace

TEST_F(Importador, ARecordHeldElsewhereIsWaitedForAndCancellingTheWaitCancelsAll)
{
    Registro(Cliente, {{"CODIGO", QStringLiteral("000001")},
                       {"NOMBRE", QStringLiteral("Ana")},
                       {"DIRECCION", QStringLiteral("Vieja")}});
    const QString fichero = QStringLiteral("Bea;Nueva;Soria\nAna;Nueva;Madrid\n");
    for (bool cancelar : {true, false}) {
        db::Table otro;
        otro.open(DirDatos, Cliente, QStringLiteral("NOMBRE"));
        ASSERT_TRUE(otro.findKey({QStringLiteral("Ana")}));
        otro.edit();
        int mostradas = 0;
        const TFabricaEspera antes = FijarFabricaEspera(
            [&] { return std::make_unique<EsperaDePrueba>(otro, cancelar, mostradas); });
        if (cancelar) {
            try {
                Importar(tiClientes, fichero, AsignacionesClientes());
                ADD_FAILURE() << "a cancelled wait must stop the import";
            } catch (const db::EngineError &e) {
                EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
            }
            EXPECT_EQ(
                Filas(Cliente, QString(), {QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION")}),
                QStringList({u"Ana|Vieja"_qs}))
                << "Bea, written before the wait, is gone with the rest";
            otro.cancel();
        } else {
            EXPECT_EQ(Importar(tiClientes, fichero, AsignacionesClientes()).Importados, 2);
            EXPECT_EQ(Filas(Cliente, QStringLiteral("NOMBRE"),
                            {QStringLiteral("NOMBRE"), QStringLiteral("DIRECCION")}),
                      QStringList({u"Ana|Nueva"_qs, u"Bea|Nueva"_qs}));
        }
        EXPECT_EQ(mostradas, 1);
        EXPECT_FALSE(HayBloqueoRed());
        FijarFabricaEspera(antes);
    }
}

TEST_F(Importador, AnOutsideReaderReadsTheImportedAccents)
{
    // The same names from a UTF-8 file and from a Windows-1252 one.
    const QString nombres = QStringLiteral("Peña Ávila;Cigüeña 3;Cádiz\n");
    Importar(tiClientes, DecodificarFichero(nombres.toUtf8()), AsignacionesClientes());
    Importar(tiProveedores,
             DecodificarFichero(QByteArray("Mu\xF1oz \x80uros;Ca\xF1"
                                           "o 1;Le\xF3n\n")),
             Asignaciones(tiProveedores, {{0, QStringLiteral("=0")},
                                          {1, QStringLiteral("=1")},
                                          {2, QStringLiteral("=2")}}));
    const QString programa =
        QStringLiteral("import sys\n"
                       "from dbfread import DBF\n"
                       "for f in sys.argv[1:]:\n"
                       "    for r in DBF(f):\n"
                       "        print(r['NOMBRE'] + '|' + r['DIRECCIONF'] + '|' + r['CIUDAD'])\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), programa, DirDatos + u"CLIENTE.DBF"_qs,
                  DirDatos + u"PROVEEDO.DBF"_qs});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()),
              u"Peña Ávila|Cigüeña 3|Cádiz\nMuñoz €uros|Caño 1|León\n"_qs);
}
