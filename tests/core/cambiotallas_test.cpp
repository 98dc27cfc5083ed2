// The switch of sizes, colours and batches on a company of two activities with articles, lines
// and stocks: the fields of the lines tables and the rows of TALLASYC and TRAZABIL read back by
// python3-dbfread; a lines table open on another workstation stopping everything; a write that
// fails and a process killed at every step of each switch, after which no stock is lost or
// counted twice and running the switch again completes it.
#include "core/cambiotallas.h"

#include "core/decimal.h"
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/estructuras.h"
#include "core/ficheros.h"
#include "core/tallasycolores.h"
#include "core/textos.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "dbfread.h"
#include "otro_puesto.h"
#include "raiz_prueba.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- The company ----

struct TArticuloPrueba {
    const char *codigo;
    double stock;
    double minimo;
};

// Five articles; the last one's stock and minimum were never typed (null).
const QList<TArticuloPrueba> kArticulos = {
    {"CAMISA", 12.5, 2},
    {"PANTALON", -3, 0},
    {"ZAPATO", 40, 5},
    {"GORRA", 0.25, 1},
};
const QString kSinStock = QStringLiteral("BUFANDA");
constexpr int kLineasPorActividad = 30;

void Articulo(db::Table &t, const QString &codigo, const std::optional<double> &stock,
              const std::optional<double> &minimo)
{
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
    if (stock)
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(*stock);
    if (minimo)
        t.fieldByName(QStringLiteral("STOCKMIN")).setAsFloat(*minimo);
    t.post();
}

// ARTICULO, and CONTENI1 and CONTENI2 with lines of those articles and comment lines.
void CrearEmpresa()
{
    CrearTablaSiFalta(QStringLiteral("ARTICULO"), true, QString());
    db::Table art;
    art.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"));
    for (const TArticuloPrueba &a : kArticulos)
        Articulo(art, QString::fromLatin1(a.codigo), a.stock, a.minimo);
    Articulo(art, kSinStock, std::nullopt, std::nullopt);
    art.close();
    for (const QChar digito : {u'1', u'2'}) {
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCONTENI(), digito),
                        {.overwrite = true});
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI") + digito);
        for (int i = 0; i < kLineasPorActividad; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("RFALIN"))
                .setAsString(QStringLiteral("F   26%1").arg(i, 9, 10, QChar(u'0')));
            if (i % 7 != 6)
                t.fieldByName(QStringLiteral("CODIGO"))
                    .setAsString(QString::fromLatin1(kArticulos[i % 4].codigo));
            t.fieldByName(QStringLiteral("CANTIDAD")).setAsInteger(i + 1);
            t.post();
        }
    }
}

// A TALLASYC row as the stock movements write it.
void FilaTyC(const QString &codigo, const QString &tallaColor, const std::optional<double> &stock,
             const std::optional<double> &minimo)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    t.append();
    t.fieldByName(QStringLiteral("CTC")).setAsString(AjustarAncho(codigo, 14) + tallaColor);
    if (stock)
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(*stock);
    if (minimo)
        t.fieldByName(QStringLiteral("STOCKMIN")).setAsFloat(*minimo);
    t.post();
}

// ---- Reading back ----

using TLeida = dbfread::Tabla;

// The table as python3-dbfread reads it; no file: no fields.
TLeida LeerConDbfread(const QString &tabla) { return dbfread::LeerTabla(DirDatos, tabla); }

bool Existe(const QString &tabla) { return !db::findTableFile(DirDatos, tabla).isEmpty(); }

// The stock rows of a table through the engine (whose open completes whatever a killed process
// left): key -> (stock, minimum), in cents of a unit to compare exactly; a repeated key fails.
struct TStock {
    bool existe = false;
    QMap<QString, qint64> stock, minimo;
    qint64 total = 0;
    bool repetidas = false;
};

TStock LeerStock(const QString &tabla, const QString &campoClave)
{
    TStock s;
    if (!Existe(tabla))
        return s;
    s.existe = true;
    db::Table t;
    t.open(DirDatos, tabla);
    EXPECT_EQ(t.checkIndexes(), QStringList()) << tabla.toStdString();
    for (t.first(); !t.eof(); t.next()) {
        QString clave = t.fieldByName(campoClave).asString();
        if (t.fieldExists(QStringLiteral("LOTE")))
            clave += u'/' + t.fieldByName(QStringLiteral("LOTE")).asString();
        if (s.stock.contains(clave))
            s.repetidas = true;
        const db::Field &st = t.fieldByName(QStringLiteral("STOCK"));
        const qint64 c = st.isNull() ? -999999 : TDecimal::DeReal(st.asFloat()).Unidades(3);
        s.stock[clave] = c;
        if (!st.isNull())
            s.total += c;
        if (t.fieldExists(QStringLiteral("STOCKMIN"))) {
            const db::Field &m = t.fieldByName(QStringLiteral("STOCKMIN"));
            s.minimo[clave] = m.isNull() ? -999999 : TDecimal::DeReal(m.asFloat()).Unidades(3);
        }
    }
    return s;
}

qint64 TotalArticulos()
{
    qint64 total = 0;
    for (const TArticuloPrueba &a : kArticulos)
        total += TDecimal::DeReal(a.stock).Unidades(3);
    return total;
}

bool LineasTienen(const QString &campo)
{
    bool todas = true;
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        db::Table l;
        l.open(DirDatos, t);
        todas = todas && l.fieldExists(campo);
    }
    return todas;
}

bool NingunaLineaTiene(const QString &campo)
{
    bool ninguna = true;
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        db::Table l;
        l.open(DirDatos, t);
        ninguna = ninguna && !l.fieldExists(campo);
        EXPECT_EQ(int(l.recordCount()), kLineasPorActividad);
    }
    return ninguna;
}

QByteArray Bytes(const QString &fichero)
{
    QFile f(db::findTableFile(DirDatos, fichero));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TCambioTallas Cambio(bool ta, bool ca, bool za, bool t, bool c, bool z)
{
    TCambioTallas cambio;
    cambio.tallasAntes = ta;
    cambio.coloresAntes = ca;
    cambio.trazabilidadAntes = za;
    cambio.tallas = t;
    cambio.colores = c;
    cambio.trazabilidad = z;
    return cambio;
}

void Ejecutar(const TCambioTallas &cambio)
{
    TTablasRetenidas tablas(DirDatos);
    EjecutarCambioTallas(tablas, cambio);
}

// The company with sizes and colours on, and a TALLASYC that breaks two articles down by size and
// colour (with rows that a colour reduction merges and a null stock among them).
void EmpresaConTallasYColores()
{
    CrearEmpresa();
    Ejecutar(Cambio(false, false, false, true, true, false));
    // CAMISA: its generic row replaced by a break-down; ZAPATO broken down by size alone.
    db::Table t;
    t.open(DirDatos, QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    ASSERT_TRUE(t.findKey({AjustarAncho(QStringLiteral("CAMISA"), 14) + "###########"}));
    t.deleteRecord();
    t.close();
    FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   0FF0000"), 5, 1);
    FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   0000000"), 4.5, std::nullopt);
    FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("L   0FF0000"), 3, 1);
    FilaTyC(QStringLiteral("CAMISA"), QStringLiteral("M   1F00F00"), std::nullopt, 2);
}

} // namespace

// ---- Each switch ----

TEST(CambioTallas, SwitchingSizesAndColoursOnGivesEveryLineCTCAndEveryArticleOneGenericRow)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    Ejecutar(Cambio(false, false, false, true, true, false));

    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        const TLeida l = LeerConDbfread(t);
        ASSERT_EQ(l.campos.last(), QStringLiteral("CTC"));
        ASSERT_EQ(l.filas.size(), kLineasPorActividad);
        for (int i = 0; i < l.filas.size(); ++i) {
            const QJsonObject f = l.filas[i].toObject();
            EXPECT_EQ(f.value(QStringLiteral("CANTIDAD")).toInt(), i + 1);
            EXPECT_EQ(f.value(QStringLiteral("CTC")).toString(),
                      AjustarAncho(f.value(QStringLiteral("CODIGO")).toString(), 14) +
                          "###########");
        }
    }
    const TLeida tyc = LeerConDbfread(QStringLiteral("TALLASYC"));
    ASSERT_EQ(tyc.filas.size(), kArticulos.size() + 1);
    QMap<QString, QJsonObject> porCodigo;
    for (const QJsonValue &v : tyc.filas) {
        const QString ctc = v.toObject().value(QStringLiteral("CTC")).toString();
        EXPECT_TRUE(ctc.endsWith(QStringLiteral("###########"))) << ctc.toStdString();
        EXPECT_EQ(ctc.size(), 25);
        porCodigo[ctc.left(14).trimmed()] = v.toObject();
    }
    for (const TArticuloPrueba &a : kArticulos) {
        const QJsonObject f = porCodigo.value(QString::fromLatin1(a.codigo));
        EXPECT_DOUBLE_EQ(f.value(QStringLiteral("STOCK")).toDouble(), a.stock) << a.codigo;
        EXPECT_DOUBLE_EQ(f.value(QStringLiteral("STOCKMIN")).toDouble(), a.minimo) << a.codigo;
    }
    EXPECT_TRUE(porCodigo.value(kSinStock).value(QStringLiteral("STOCK")).isNull());
    EXPECT_FALSE(Existe(QStringLiteral("TRAZABIL")));
    EXPECT_TRUE(UsarTallas && UsarColores && UsarTallasOColores && !UsarTrazabilidad);
    // No work folder is left in the company folder.
    EXPECT_EQ(QDir(DirDatos).entryList({QStringLiteral(".q*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());

    // The same switch again (a run cut short is completed this way) changes no byte.
    const QByteArray lineas = Bytes(QStringLiteral("CONTENI1"));
    const QByteArray stock = Bytes(QStringLiteral("TALLASYC"));
    Ejecutar(Cambio(false, false, false, true, true, false));
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI1")), lineas);
    EXPECT_EQ(Bytes(QStringLiteral("TALLASYC")), stock);
}

TEST(CambioTallas, SwitchingColoursOffMergesTheRowsOfOneArticleAndSizeAddingTheirStocks)
{
    RaizDePrueba raiz;
    EmpresaConTallasYColores();
    const TStock antes = LeerStock(QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    Ejecutar(Cambio(true, true, false, true, false, false));

    const TStock tras = LeerStock(QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    EXPECT_FALSE(tras.repetidas);
    EXPECT_EQ(tras.total, antes.total);
    const QString m = AjustarAncho(QStringLiteral("CAMISA"), 14) + QStringLiteral("M   #######");
    const QString l = AjustarAncho(QStringLiteral("CAMISA"), 14) + QStringLiteral("L   #######");
    // 5 + 4.5 + null; minimums 1 + null + 2.
    EXPECT_EQ(tras.stock.value(m), 9500);
    EXPECT_EQ(tras.minimo.value(m), 3000);
    EXPECT_EQ(tras.stock.value(l), 3000);
    EXPECT_EQ(tras.stock.size(), 2 + 4); // CAMISA M and L, the generic rows of the other four
    // The lines keep CTC (sizes stay on) and the options follow at once.
    EXPECT_TRUE(LineasTienen(QStringLiteral("CTC")));
    EXPECT_TRUE(UsarTallas && !UsarColores && UsarTallasOColores);
    const TLeida leida = LeerConDbfread(QStringLiteral("TALLASYC"));
    EXPECT_EQ(leida.filas.size(), 6);

    // Sizes off too: every key ends in eleven '#' and each article has one row.
    Ejecutar(Cambio(true, false, false, true, false, false)); // no change: nothing happens
    EXPECT_EQ(LeerStock(QStringLiteral("TALLASYC"), QStringLiteral("CTC")).stock, tras.stock);
    {
        TTablasRetenidas tablas(DirDatos);
        ReducirTallasYColores(tablas, 15, 18);
        ReducirTallasYColores(tablas, 15, 18); // done already: left as it is
    }
    const TStock generico = LeerStock(QStringLiteral("TALLASYC"), QStringLiteral("CTC"));
    EXPECT_EQ(generico.stock.size(), 5);
    EXPECT_EQ(generico.total, antes.total);
    EXPECT_EQ(generico.stock.value(AjustarAncho(QStringLiteral("CAMISA"), 14) + "###########"),
              12500);
}

TEST(CambioTallas, SwitchingSizesAndColoursOffDropsCTCAndDeletesTallasyc)
{
    RaizDePrueba raiz;
    EmpresaConTallasYColores();
    Ejecutar(Cambio(true, true, false, false, false, false));
    EXPECT_TRUE(NingunaLineaTiene(QStringLiteral("CTC")));
    EXPECT_FALSE(Existe(QStringLiteral("TALLASYC")));
    EXPECT_TRUE(QDir(DirDatos).entryList({QStringLiteral("TALLASYC.*")}).isEmpty());
    EXPECT_FALSE(LeerConDbfread(QStringLiteral("CONTENI2")).campos.contains(QStringLiteral("CTC")));
    EXPECT_FALSE(UsarTallasOColores);
}

TEST(CambioTallas, BatchesOnGiveEveryLineTheGenericBatchAndEveryArticleOneRowAndOffTakeThemAway)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    Ejecutar(Cambio(false, false, false, false, false, true));
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        const TLeida l = LeerConDbfread(t);
        ASSERT_GE(l.campos.size(), 2);
        EXPECT_EQ(l.campos[l.campos.size() - 2], QStringLiteral("LOTE"));
        EXPECT_EQ(l.campos.last(), QStringLiteral("CADUCIDAD"));
        for (const QJsonValue &v : l.filas) {
            EXPECT_EQ(v.toObject().value(QStringLiteral("LOTE")).toString(),
                      QStringLiteral("AA-0000"));
            EXPECT_EQ(v.toObject().value(QStringLiteral("CADUCIDAD")).toString(),
                      QStringLiteral("01/01/1000"));
        }
    }
    const TLeida trz = LeerConDbfread(QStringLiteral("TRAZABIL"));
    ASSERT_EQ(trz.filas.size(), kArticulos.size() + 1);
    double suma = 0;
    for (const QJsonValue &v : trz.filas) {
        EXPECT_EQ(v.toObject().value(QStringLiteral("LOTE")).toString(), QStringLiteral("AA-0000"));
        suma += v.toObject().value(QStringLiteral("STOCK")).toDouble();
    }
    EXPECT_DOUBLE_EQ(suma, TotalArticulos() / 1000.0);
    EXPECT_TRUE(UsarTrazabilidad && !UsarTallasOColores);
    EXPECT_FALSE(Existe(QStringLiteral("TALLASYC")));

    Ejecutar(Cambio(false, false, true, false, false, false));
    EXPECT_TRUE(NingunaLineaTiene(QStringLiteral("LOTE")));
    EXPECT_TRUE(NingunaLineaTiene(QStringLiteral("CADUCIDAD")));
    EXPECT_FALSE(Existe(QStringLiteral("TRAZABIL")));
    EXPECT_FALSE(UsarTrazabilidad);
}

TEST(CambioTallas, TheNewSwitchesReachEmpresaIniAsSoonAsTheSwitchCompletes)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    const auto previo = FijarEsServidor([] { return true; });
    EmpresaCodigo = QStringLiteral("00001");
    EmpresaIniLeido = true;
    Ejecutar(Cambio(false, false, false, false, false, true));
    FijarEsServidor(previo);
    text::IniFile ini(FicheroEmpresaIni());
    EXPECT_EQ(ini.readString(QStringLiteral("Trazabilidad"), QStringLiteral("Habilitar")),
              QStringLiteral("Sí"));
    EXPECT_EQ(ini.readString(QStringLiteral("Tallas y colores"), QStringLiteral("Usar tallas")),
              QStringLiteral("No"));
    // The close that follows still writes the file.
    EXPECT_TRUE(EmpresaIniLeido);
}

// ---- Other workstations, failures and kills ----

TEST(CambioTallas, ALinesTableOpenOnAnotherWorkstationStopsTheSwitchBeforeAnyChange)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    const QByteArray uno = Bytes(QStringLiteral("CONTENI1"));
    const QByteArray dos = Bytes(QStringLiteral("CONTENI2"));
    pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
        db::Table suya;
        suya.open(DirDatos, QStringLiteral("CONTENI1"));
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    try {
        Ejecutar(Cambio(false, false, false, true, true, false));
        ADD_FAILURE() << "no error";
    } catch (const EQuantoria &e) {
        EXPECT_EQ(e.mensaje(),
                  QStringLiteral("Para llevar a cabo la reestructuración es preciso que los "
                                 "ficheros no estén abiertos en otra aplicación o en otro "
                                 "ordenador."));
    }
    otro.Soltar();
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI1")), uno);
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI2")), dos);
    EXPECT_FALSE(Existe(QStringLiteral("TALLASYC")));
    EXPECT_FALSE(UsarTallas || UsarColores);
    // Once the other workstation has let go, the switch goes through.
    Ejecutar(Cambio(false, false, false, true, true, false));
    EXPECT_TRUE(LineasTienen(QStringLiteral("CTC")));
}

// This process's own cursor on a lines table (a browse window, the data module) is let go through
// the hook before the hold; without it the switch refuses, as for another workstation.
TEST(CambioTallas, ThisProcessLetsGoOfItsOwnTablesThroughTheHookBeforeTheHold)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    Ejecutar(Cambio(false, false, false, true, true, false));
    db::Table propia;
    propia.open(DirDatos, QStringLiteral("TALLASYC"));
    EXPECT_THROW(Ejecutar(Cambio(true, true, false, true, false, false)), EQuantoria);
    QStringList soltadas;
    const TSoltarTablasTyC previo = FijarSoltarTablasTyC([&](const QStringList &nombres) {
        soltadas = nombres;
        propia.close();
    });
    Ejecutar(Cambio(true, true, false, true, false, false));
    FijarSoltarTablasTyC(previo);
    EXPECT_EQ(soltadas, QStringList({QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2"),
                                     QStringLiteral("TALLASYC")}));
    EXPECT_FALSE(UsarColores);
}

// Another workstation (a program of its own, so nothing of this process is shared with it)
// trying to open each table after the switch replaced it: refused, as the table is held again.
TEST(CambioTallas, NoOtherWorkstationOpensAHeldTableBetweenTwoSteps)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    TTablasRetenidas tablas(DirDatos);
    CrearTallasYColores(tablas); // CONTENI1 and 2 and TALLASYC replaced, then held again
    for (const QString &t :
         {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2"), QStringLiteral("TALLASYC")}) {
        QProcess otro;
        otro.start(QStringLiteral(COREWORKER_PATH),
                   {QStringLiteral("registro"), DirDatos, t, QStringLiteral("1")});
        ASSERT_TRUE(otro.waitForStarted());
        otro.write("\n");
        otro.closeWriteChannel();
        ASSERT_TRUE(otro.waitForFinished(30000));
        const QString salida = QString::fromUtf8(otro.readAllStandardOutput());
        EXPECT_TRUE(salida.startsWith(QStringLiteral("error %1").arg(db::ErrorCode::FileInUse)))
            << t.toStdString() << ": " << salida.toStdString();
    }
}

namespace {

// What must hold after any failure or kill during a switch from `cambio`'s old state: every
// lines table whole with its lines, and the stock of the company's stock table whole and not
// doubled (when the table exists), and every article's stock there at most once.
void ComprobarIntegridad(qint64 totalEsperado, const QString &tabla, const QString &clave)
{
    for (const QString &t : {QStringLiteral("CONTENI1"), QStringLiteral("CONTENI2")}) {
        db::Table l;
        l.open(DirDatos, t, QStringLiteral("RFALIN"));
        EXPECT_EQ(int(l.recordCount()), kLineasPorActividad) << t.toStdString();
        EXPECT_EQ(l.checkIndexes(), QStringList());
    }
    const TStock s = LeerStock(tabla, clave);
    EXPECT_FALSE(s.repetidas);
    if (s.existe && !s.stock.isEmpty()) {
        EXPECT_EQ(s.total, totalEsperado);
    }
}

struct TCasoCorte {
    const char *nombre;
    TCambioTallas cambio;
    bool conTallas; // the company starts with sizes and colours (EmpresaConTallasYColores)
    bool conLotes; // the company starts with batches
    const char *tabla;
    const char *clave;
};

const QList<TCasoCorte> &CasosDeCorte()
{
    static const QList<TCasoCorte> casos = {
        {"sizes and colours on", Cambio(false, false, false, true, true, false), false, false,
         "TALLASYC", "CTC"},
        {"colours off", Cambio(true, true, false, true, false, false), true, false, "TALLASYC",
         "CTC"},
        {"sizes and colours off", Cambio(true, true, false, false, false, false), true, false,
         "TALLASYC", "CTC"},
        {"batches on", Cambio(false, false, false, false, false, true), false, false, "TRAZABIL",
         "CODIGO"},
        {"batches off", Cambio(false, false, true, false, false, false), false, true, "TRAZABIL",
         "CODIGO"},
    };
    return casos;
}

void FijarOpciones(const TCasoCorte &caso)
{
    UsarTallas = caso.cambio.tallasAntes;
    UsarColores = caso.cambio.coloresAntes;
    UsarTallasOColores = UsarTallas || UsarColores;
    UsarTrazabilidad = caso.cambio.trazabilidadAntes;
}

void PrepararCaso(const TCasoCorte &caso)
{
    if (caso.conTallas)
        EmpresaConTallasYColores();
    else
        CrearEmpresa();
    if (caso.conLotes)
        Ejecutar(Cambio(false, false, false, false, false, true));
    FijarOpciones(caso);
}

// The company folder's files, to be put back between two runs of a case.
QMap<QString, QByteArray> Foto()
{
    QMap<QString, QByteArray> foto;
    for (const QString &f : QDir(DirDatos).entryList(QDir::Files)) {
        QFile fichero(QDir(DirDatos).filePath(f));
        if (fichero.open(QIODevice::ReadOnly))
            foto[f] = fichero.readAll();
    }
    return foto;
}

void Restaurar(const QMap<QString, QByteArray> &foto)
{
    QDir dir(DirDatos);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(f);
    for (const QString &d : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(dir.filePath(d)).removeRecursively();
    for (auto it = foto.begin(); it != foto.end(); ++it) {
        QFile f(dir.filePath(it.key()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(it.value()), it.value().size());
    }
}

// The end state of the switch, read from the tables.
struct TFinal {
    bool ctc, lote;
    TStock tyc, trz;
    bool operator==(const TFinal &o) const
    {
        return ctc == o.ctc && lote == o.lote && tyc.stock == o.tyc.stock &&
               tyc.minimo == o.tyc.minimo && trz.stock == o.trz.stock &&
               tyc.existe == o.tyc.existe && trz.existe == o.trz.existe;
    }
};

TFinal Final()
{
    return {LineasTienen(QStringLiteral("CTC")), LineasTienen(QStringLiteral("LOTE")),
            LeerStock(QStringLiteral("TALLASYC"), QStringLiteral("CTC")),
            LeerStock(QStringLiteral("TRAZABIL"), QStringLiteral("CODIGO"))};
}

// Each switch is run once undisturbed; then, from its starting tables each time, disturbed by
// `perturbar` at write `bien` (true when the switch completed anyway), for `bien` from 0 in steps
// that grow past 8 by a factor `crecimiento`, until a run completes. After each run no stock is
// lost or doubled, and the same switch run again gives the undisturbed result.
void CadaCorte(double crecimiento, const std::function<bool(const TCasoCorte &, int)> &perturbar)
{
    for (const TCasoCorte &caso : CasosDeCorte()) {
        SCOPED_TRACE(caso.nombre);
        RaizDePrueba raiz;
        PrepararCaso(caso);
        const bool habia = Existe(QString::fromLatin1(caso.tabla));
        const qint64 total =
            habia
                ? LeerStock(QString::fromLatin1(caso.tabla), QString::fromLatin1(caso.clave)).total
                : TotalArticulos();
        const QMap<QString, QByteArray> foto = Foto();
        Ejecutar(caso.cambio);
        const TFinal esperado = Final();
        bool completo = false;
        for (int bien = 0; !completo; bien = bien < 8 ? bien + 1 : int(bien * crecimiento)) {
            SCOPED_TRACE(bien);
            Restaurar(foto);
            FijarOpciones(caso);
            completo = perturbar(caso, bien);
            ComprobarIntegridad(total, QString::fromLatin1(caso.tabla),
                                QString::fromLatin1(caso.clave));
            Ejecutar(caso.cambio);
            EXPECT_TRUE(Final() == esperado);
            ASSERT_LT(bien, 100000) << "the switch never completed";
        }
    }
}

} // namespace

// A write that fails (a full disk) at each write of each switch: the switch reports the failure,
// the options stay as they were, no stock is lost or doubled, and the same switch run again
// completes it with the very result of an undisturbed run.
TEST(CambioTallas, AWriteFailingAtAnyStepLosesNoStockAndTheNextRunCompletesTheSwitch)
{
    CadaCorte(1.25, [](const TCasoCorte &caso, int bien) {
        try {
            db::WriteFault fallo(bien);
            Ejecutar(caso.cambio);
            return true;
        } catch (const db::EngineError &) {
        } catch (const EQuantoria &) {
        }
        EXPECT_EQ(UsarTallas, caso.cambio.tallasAntes);
        EXPECT_EQ(UsarTrazabilidad, caso.cambio.trazabilidadAntes);
        return false;
    });
}

// The same with the process killed (SIGKILL) at each write of each switch.
TEST(CambioTallas, AProcessKilledAtAnyStepLosesNoStockAndTheNextRunCompletesTheSwitch)
{
    CadaCorte(1.5, [](const TCasoCorte &caso, int bien) {
        const pruebas::FinDelHijo fin =
            pruebas::EjecutarConCorte(bien, [&] { Ejecutar(caso.cambio); });
        EXPECT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise";
        return fin.Completo() || !fin.Matado();
    });
}
