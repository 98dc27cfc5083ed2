// The data upgrade over data roots made in the old structures of the declared tables: every table
// ends as declared, keys still join, accounts become IBANs that an outside library accepts, a
// second run changes nothing, and a run that fails or is killed at any write ends, once run again,
// as an uninterrupted one.
#include "installer/actualizaciondatos.h"

#include "core/bancos.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "installer/raizdatos.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/field.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "treasury/estructuras.h"

#include "dbfread.h"
#include "otro_puesto.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The layout as the generation before stored it: shorter keys and fiscal codes, no operation
// date, no invoice of capital goods, the classic 23-character account without BIC.
db::TableLayout Vieja(db::TableLayout t, bool cifCorto = true)
{
    const bool conFechaOpera = [&] {
        for (const db::FieldDef &f : t.fields)
            if (f.name == QLatin1String("FECHAOPERA"))
                return true;
        return false;
    }();
    const bool maestro = t.name == QLatin1String("CLIENTE") || t.name == QLatin1String("PROVEEDO");
    QList<db::FieldDef> campos;
    for (db::FieldDef f : t.fields) {
        if (f.name == QLatin1String("FECHAOPERA") || f.name == QLatin1String("BIC") ||
            f.name == QLatin1String("FACTURA"))
            continue;
        if (f.name == QLatin1String("NUMERO"))
            f.width = 7;
        else if (f.name == QLatin1String("RFALIN"))
            f.width = 12;
        else if (f.name == QLatin1String("REFERENCIA"))
            f.width = 8;
        else if (f.name == QLatin1String("CCC"))
            f.width = 23;
        else if (f.name == QLatin1String("CIF") && cifCorto && (conFechaOpera || maestro))
            f.width = 15;
        campos << f;
    }
    t.fields = campos;
    QList<db::IndexDef> etiquetas;
    for (const db::IndexDef &ix : t.indexes)
        if (ix.name != QLatin1String("FACTURA"))
            etiquetas << ix;
    t.indexes = etiquetas;
    return t;
}

using Fila = QList<std::pair<const char *, QVariant>>;

void Crear(const QString &carpeta, const db::TableLayout &estructura, const QList<Fila> &filas)
{
    QDir().mkpath(carpeta);
    db::createTable(carpeta, estructura, {.overwrite = true});
    db::Table t;
    t.open(carpeta, estructura.name);
    for (const Fila &fila : filas) {
        t.append();
        for (const auto &[campo, valor] : fila) {
            db::Field &f = t.fieldByName(QLatin1String(campo));
            if (valor.typeId() == QMetaType::QDate)
                f.setAsDate(valor.toDate());
            else
                f.setAsString(valor.toString());
        }
        t.post();
    }
}

// A known-good classic account (its control digits are right) and its IBAN.
const QString kCuenta = QStringLiteral("2100 0418 45 0200051332");
const QString kIBAN = QStringLiteral("ES91 2100 0418 4502 0005 1332");

QByteArray LeerFichero(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder with its bytes.
QMap<QString, QByteArray> Foto(const QString &carpeta)
{
    QMap<QString, QByteArray> foto;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        foto.insert(QDir(carpeta).relativeFilePath(it.filePath()), LeerFichero(it.filePath()));
    }
    return foto;
}

// What a table holds as the engine reads it: its fields and tags and every record's texts.
QStringList Contenido(const QString &carpeta, const QString &tabla)
{
    QStringList c;
    const db::TableLayout e = db::readLayout(carpeta, tabla);
    for (const db::FieldDef &f : e.fields)
        c << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.width);
    for (const db::IndexDef &ix : e.indexes)
        c << u"tag "_qs + ix.name;
    db::Table t;
    t.open(carpeta, tabla, QString(), db::Table::Access::ReadOnly);
    for (t.first(); !t.eof(); t.next()) {
        QString r;
        for (int i = 0; i < t.fieldCount(); ++i)
            r += t.field(i).asString() + u'|';
        c << r;
    }
    if (!e.indexes.isEmpty()) {
        // The index answers for every record after the upgrade.
        db::Table porClave;
        porClave.open(carpeta, tabla, e.indexes.first().name, db::Table::Access::ReadOnly);
        int n = 0;
        for (porClave.first(); !porClave.eof(); porClave.next())
            ++n;
        c << QStringLiteral("en el índice %1").arg(n);
    }
    return c;
}

// Every table of the data root and its companies, and the list of emptied accounts.
QMap<QString, QStringList> Estado(const QString &raiz)
{
    QMap<QString, QStringList> estado;
    QDirIterator it(raiz, {u"*.dbf"_qs, u"*.DBF"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.filePath().contains(u"/."_qs))
            continue;
        estado.insert(QDir(raiz).relativeFilePath(it.filePath()),
                      Contenido(it.fileInfo().path(), it.fileInfo().completeBaseName()));
    }
    estado.insert(
        FicheroCuentasVaciadas,
        QString::fromUtf8(LeerFichero(QDir(raiz).filePath(FicheroCuentasVaciadas))).split(u'\n'));
    return estado;
}

class ActualizacionDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        raiz = tmp.filePath(u"Datos"_qs);
        InstalarRaizDatos(raiz);
        empresa = QDir(raiz).filePath(u"00001"_qs);
    }

    void CrearEmpresa()
    {
        Crear(raiz, Vieja(EstructuraEMPRESA()),
              {{{"CODIGO", u"00001"_qs}, {"NOMBRE", u"Ferretería"_qs}, {"CCC", kCuenta}},
               {{"CODIGO", u"00002"_qs}, {"NOMBRE", u"Sin carpeta"_qs}}});
    }

    // A company in the old structures, with activity 1 only.
    void CrearDatosViejos()
    {
        CrearEmpresa();
        const QDate fecha(2012, 3, 14);
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraINGRESO(), u'1')),
              {{{"NUMERO", u"0000001"_qs},
                {"FECHA", fecha},
                {"CIF", u"B12345678"_qs},
                {"CCC", kCuenta}},
               {{"NUMERO", u"0000002"_qs},
                {"FECHA", fecha.addDays(1)},
                {"CCC", u"2100 04A8 45 0200051332"_qs}},
               {{"NUMERO", u"0000003"_qs}, {"CCC", u"0049 1500"_qs}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraCONTENI(), u'1')),
              {{{"RFALIN", u"I00000010001"_qs}, {"CONCEPTO", u"Tornillos"_qs}},
               {{"RFALIN", u"I00000020001"_qs}, {"CONCEPTO", u"Tuercas"_qs}},
               {{"RFALIN", u"I"_qs}, {"CONCEPTO", u"Sin documento"_qs}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraPLAZOS(), u'1')),
              {{{"REFERENCIA", u"I0000001"_qs}, {"CONCEPTO", u"Plazo 1"_qs}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraMOSTRAD(), u'1')),
              {{{"NUMERO", u"0000009"_qs}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraGASTOS(), u'1')),
              {{{"NUMERO", u"0000004"_qs}, {"FECHA", fecha}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraALBARAN(), u'1')), {});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraPRESUPU(), u'1')), {});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraPEDIDOS(), u'1')), {});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraBIENES(), u'1')),
              {{{"DESCRIPCIO", u"Furgoneta"_qs}}});
        Crear(empresa, Vieja(EstructuraCLIENTE()),
              {{{"CODIGO", u"000001"_qs}, {"CIF", u"12345678Z"_qs}, {"CCC", kCuenta}},
               {{"CODIGO", u"000002"_qs}, {"CCC", u"0049 1500 05 1234567892"_qs}},
               {{"CODIGO", u"000003"_qs}}});
        Crear(empresa, Vieja(EstructuraPROVEEDO()), {{{"CODIGO", u"000001"_qs}}});
    }

    // The company's tables that the fixture made, with their declarations.
    static QList<std::pair<QString, db::TableLayout>> Declaradas()
    {
        return {
            {u"INGRESO1"_qs, EstructuraDeActividad(EstructuraINGRESO(), u'1')},
            {u"CONTENI1"_qs, EstructuraDeActividad(EstructuraCONTENI(), u'1')},
            {u"PLAZOS1"_qs, EstructuraDeActividad(EstructuraPLAZOS(), u'1')},
            {u"MOSTRAD1"_qs, EstructuraDeActividad(EstructuraMOSTRAD(), u'1')},
            {u"GASTOS1"_qs, EstructuraDeActividad(EstructuraGASTOS(), u'1')},
            {u"ALBARAN1"_qs, EstructuraDeActividad(EstructuraALBARAN(), u'1')},
            {u"PRESUPU1"_qs, EstructuraDeActividad(EstructuraPRESUPU(), u'1')},
            {u"PEDIDOS1"_qs, EstructuraDeActividad(EstructuraPEDIDOS(), u'1')},
            {u"BIENES1"_qs, EstructuraDeActividad(EstructuraBIENES(), u'1')},
            {u"CLIENTE"_qs, EstructuraCLIENTE()},
            {u"PROVEEDO"_qs, EstructuraPROVEEDO()},
        };
    }

    QTemporaryDir tmp;
    QString raiz, empresa;
};

TEST(IBANDeCuenta, TurnsTwentyDigitsIntoTheSpacedIBANAndAnythingElseIntoNothing)
{
    struct Caso {
        const char *cuenta;
        const char *iban;
    } casos[] = {
        {"2100 0418 45 0200051332", "ES91 2100 0418 4502 0005 1332"},
        {"21000418450200051332", "ES91 2100 0418 4502 0005 1332"},
        {"0049-1500-05-1234567892", "ES60 0049 1500 0512 3456 7892"},
        {"2100 04A8 45 0200051332", ""}, // a letter leaves 19 digits
        {"2100 0418 45 02000513321", ""}, // 21 digits
        {"", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(IBANDeCuenta(QString::fromUtf8(c.cuenta)), QString::fromUtf8(c.iban)) << c.cuenta;
}

TEST_F(ActualizacionDatos, BICDeCuentaTakesTheBankOfTheFirstFourCharacters)
{
    db::Table nrbe;
    nrbe.open(raiz, u"NRBE.DBF"_qs, u"NRBE"_qs, db::Table::Access::ReadOnly);
    const QString caixa = BICDeCuenta(kCuenta, nrbe);
    EXPECT_EQ(caixa.size(), 11);
    EXPECT_TRUE(caixa.startsWith(u"CAIX"_qs)) << caixa.toStdString();
    EXPECT_EQ(BICDeCuenta(u"9999 0000 00 0000000000"_qs, nrbe), QString()) << "bank not listed";
    EXPECT_EQ(BICDeCuenta(QString(), nrbe), QString());
}

TEST_F(ActualizacionDatos, EveryTableEndsAsDeclaredWithItsKeysJoinedAndItsAccountsAsIBAN)
{
    CrearDatosViejos();
    int esperas = 0;
    const TResultadoActualizacion r = ActualizarDatos(raiz, {[&] { ++esperas; }, {}});
    EXPECT_EQ(esperas, 1) << "the wait window is shown once";
    EXPECT_GT(r.tablasCambiadas, 10);

    // Fields and tags as declared, for the engine and for an outside reader.
    auto comparar = [](const QString &carpeta, const QString &nombre, const db::TableLayout &e) {
        const db::TableLayout leida = db::readLayout(carpeta, nombre);
        ASSERT_EQ(leida.fields.size(), e.fields.size()) << nombre.toStdString();
        for (int i = 0; i < e.fields.size(); ++i) {
            EXPECT_EQ(leida.fields[i].name, e.fields[i].name) << nombre.toStdString();
            EXPECT_EQ(leida.fields[i].type, e.fields[i].type)
                << (nombre + e.fields[i].name).toStdString();
            EXPECT_EQ(leida.fields[i].width, e.fields[i].width)
                << (nombre + e.fields[i].name).toStdString();
        }
        QStringList etiquetas, declaradas;
        for (const db::IndexDef &ix : leida.indexes)
            etiquetas << ix.name;
        for (const db::IndexDef &ix : e.indexes)
            declaradas << ix.name;
        EXPECT_EQ(etiquetas, declaradas) << nombre.toStdString();
        QStringList nombres;
        for (const db::FieldDef &f : e.fields)
            nombres << f.name;
        EXPECT_EQ(dbfread::LeerTabla(carpeta, nombre).campos, nombres) << nombre.toStdString();
    };
    comparar(raiz, u"EMPRESA"_qs, EstructuraEMPRESA());
    for (const auto &[nombre, e] : Declaradas())
        comparar(empresa, nombre, e);

    // Keys: three blanks of series before every number, and the lines and instalments still
    // name their document.
    const QJsonArray ingresos = dbfread::Leer(empresa, u"INGRESO1"_qs);
    ASSERT_EQ(ingresos.size(), 3);
    EXPECT_EQ(ingresos[0].toObject()[u"NUMERO"_qs].toString(), u"   0000001"_qs);
    EXPECT_EQ(ingresos[0].toObject()[u"FECHAOPERA"_qs].toString(), u"14/03/2012"_qs);
    EXPECT_TRUE(ingresos[2].toObject()[u"FECHAOPERA"_qs].isNull()) << "no date, no operation date";
    const QJsonArray lineas = dbfread::Leer(empresa, u"CONTENI1"_qs);
    EXPECT_EQ(lineas[0].toObject()[u"RFALIN"_qs].toString().mid(1, 10),
              ingresos[0].toObject()[u"NUMERO"_qs].toString());
    EXPECT_EQ(lineas[1].toObject()[u"RFALIN"_qs].toString().mid(1, 10),
              ingresos[1].toObject()[u"NUMERO"_qs].toString());
    EXPECT_EQ(lineas[2].toObject()[u"RFALIN"_qs].toString(), u"I"_qs) << "one character stays";
    EXPECT_EQ(dbfread::Leer(empresa, u"PLAZOS1"_qs)[0].toObject()[u"REFERENCIA"_qs].toString(),
              u"I   0000001"_qs);
    EXPECT_EQ(dbfread::Leer(empresa, u"MOSTRAD1"_qs)[0].toObject()[u"NUMERO"_qs].toString(),
              u"   0000009"_qs);

    // Accounts: IBANs where there were 20 digits, nothing otherwise, and the emptied one listed.
    EXPECT_EQ(ingresos[0].toObject()[u"CCC"_qs].toString(), kIBAN);
    EXPECT_TRUE(ingresos[0].toObject()[u"BIC"_qs].toString().startsWith(u"CAIX"_qs));
    EXPECT_EQ(ingresos[1].toObject()[u"CCC"_qs].toString(), QString())
        << "a letter among the digits";
    EXPECT_EQ(ingresos[2].toObject()[u"CCC"_qs].toString(), u"0049 1500"_qs) << "not 23 long: kept";
    EXPECT_EQ(ingresos[2].toObject()[u"BIC"_qs].toString(), QString());
    EXPECT_EQ(dbfread::Leer(raiz, u"EMPRESA"_qs)[0].toObject()[u"CCC"_qs].toString(), kIBAN);
    EXPECT_EQ(r.cuentasVaciadas, 1);
    ASSERT_EQ(r.ficheroCuentas, QDir(raiz).filePath(FicheroCuentasVaciadas));
    const QString lista = QString::fromUtf8(LeerFichero(r.ficheroCuentas));
    EXPECT_TRUE(lista.contains(u"ingreso1, registro 2: 2100 04A8 45 0200051332"_qs))
        << lista.toStdString();

    // Every IBAN written is one an independent library accepts and writes the same way.
    QStringList ibanes;
    for (const QJsonValue &v : dbfread::Leer(empresa, u"CLIENTE"_qs))
        if (!v.toObject()[u"CCC"_qs].toString().isEmpty())
            ibanes << v.toObject()[u"CCC"_qs].toString();
    ibanes << ingresos[0].toObject()[u"CCC"_qs].toString();
    ASSERT_EQ(ibanes.size(), 3);
    QProcess p;
    p.start(u"/usr/bin/python3"_qs,
            QStringList{u"-c"_qs, u"import sys\nfrom stdnum import iban\n"
                                  "for n in sys.argv[1:]:\n"
                                  "    print(iban.format(iban.validate(n)))\n"_qs} +
                ibanes);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n'), ibanes);
}

TEST_F(ActualizacionDatos, ASecondRunChangesNoByteAndShowsNoWaitWindow)
{
    CrearDatosViejos();
    ActualizarDatos(raiz);
    const auto antes = Foto(raiz);
    int esperas = 0;
    const TResultadoActualizacion r = ActualizarDatos(raiz, {[&] { ++esperas; }, {}});
    EXPECT_EQ(esperas, 0);
    EXPECT_EQ(r.tablasCambiadas, 0);
    EXPECT_TRUE(r.ficheroCuentas.isEmpty()) << "nothing emptied this time";
    EXPECT_EQ(Foto(raiz), antes);
}

TEST_F(ActualizacionDatos, TablesPartlyCurrentAreJudgedByTheirOwnMarks)
{
    CrearEmpresa();
    // Instalments already 12 wide, a header that has FECHAOPERA with a CIF of 15, a header of
    // activity 2 without activity 1 or 3.
    db::TableLayout plazos = Vieja(EstructuraDeActividad(EstructuraPLAZOS(), u'1'));
    plazos.fields[0].width = 12;
    Crear(empresa, plazos, {{{"REFERENCIA", u"I0000001"_qs}}});
    db::TableLayout gastos = EstructuraDeActividad(EstructuraGASTOS(), u'2');
    for (db::FieldDef &f : gastos.fields)
        if (f.name == QLatin1String("CIF"))
            f.width = 15;
    Crear(empresa, gastos, {{{"NUMERO", u"   0000001"_qs}, {"CIF", u"B12345678"_qs}}});
    const auto antes = Foto(empresa);
    ActualizarDatos(raiz);
    EXPECT_EQ(Foto(empresa), antes);
}

TEST_F(ActualizacionDatos, AnAccountAlreadyAnIBANOrEmptyStaysAndGetsNoBIC)
{
    // CCC already as wide as an IBAN but no BIC yet.
    db::TableLayout empresaSinBIC = EstructuraEMPRESA();
    empresaSinBIC.fields.removeIf(
        [](const db::FieldDef &f) { return f.name == QLatin1String("BIC"); });
    Crear(raiz, empresaSinBIC,
          {{{"CODIGO", u"00001"_qs}, {"CCC", kIBAN}}, {{"CODIGO", u"00002"_qs}, {"CCC", u""_qs}}});
    const TResultadoActualizacion r = ActualizarDatos(raiz);
    EXPECT_EQ(r.tablasCambiadas, 1);
    const QJsonArray filas = dbfread::Leer(raiz, u"EMPRESA"_qs);
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].toObject()[u"CCC"_qs].toString(), kIBAN);
    EXPECT_EQ(filas[0].toObject()[u"BIC"_qs].toString(), QString());
    EXPECT_EQ(filas[1].toObject()[u"CCC"_qs].toString(), QString());
    EXPECT_EQ(filas[1].toObject()[u"BIC"_qs].toString(), QString());
    EXPECT_EQ(r.cuentasVaciadas, 0);
}

TEST_F(ActualizacionDatos, ATableOpenElsewhereStopsTheRunWithItsMessageAndStaysAsItWas)
{
    CrearDatosViejos();
    const QString clientes = db::findTableFile(empresa, u"CLIENTE"_qs);
    const QByteArray antes = LeerFichero(clientes);
    pruebas::OtroPuesto otro([&](const std::function<void()> &esperar) {
        db::Table t;
        t.open(empresa, u"CLIENTE"_qs);
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    try {
        ActualizarDatos(raiz);
        FAIL() << "the upgrade went on beside an open table";
    } catch (const ErrorTablaEnUso &e) {
        EXPECT_EQ(e.mensaje(), u"La instalación no puede reestructurar sus bases de datos.\r"
                               "Cierre cualquier Zidividir 5 que se esté ejecutando y repita la "
                               "instalación."_qs);
        EXPECT_EQ(e.codigo(), 10243);
    }
    EXPECT_EQ(LeerFichero(clientes), antes);
    otro.Soltar();
    ActualizarDatos(raiz);
    EXPECT_EQ(db::readLayout(empresa, u"CLIENTE"_qs).fields.size(),
              EstructuraCLIENTE().fields.size());
}

// Puts folder `a` back as `de` holds it: only the files that differ are copied again, and what
// `de` lacks (work folders, the list of emptied accounts) is removed.
void Restaurar(const QString &de, const QString &a)
{
    QDir().mkpath(a);
    for (const QFileInfo &f :
         QDir(a).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QFileInfo original(QDir(de).filePath(f.fileName()));
        if (original.exists() && original.isDir() == f.isDir())
            continue;
        if (f.isDir())
            QDir(f.filePath()).removeRecursively();
        else
            QFile::remove(f.filePath());
    }
    for (const QFileInfo &f :
         QDir(de).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString destino = QDir(a).filePath(f.fileName());
        if (f.isDir()) {
            Restaurar(f.filePath(), destino);
        } else if (!QFileInfo::exists(destino) ||
                   LeerFichero(destino) != LeerFichero(f.filePath())) {
            QFile::remove(destino);
            QFile::copy(f.filePath(), destino);
        }
    }
}

// A data root in the old structures, kept aside and put back before every cut, and the state that
// one uninterrupted run leaves it in.
class ActualizacionCortada : public ActualizacionDatos {
protected:
    void SetUp() override
    {
        ActualizacionDatos::SetUp();
        CrearDatos();
        // Only the files the upgrade reads or changes: the bank directory and the tables.
        for (const QString &f : QDir(raiz).entryList(QDir::Files))
            if (!f.startsWith(u"NRBE"_qs) && !f.startsWith(u"EMPRESA."_qs))
                QFile::remove(QDir(raiz).filePath(f));
        QDir(QFileInfo(raiz).path() + u"/Formatos predefinidos"_qs).removeRecursively();
        limpia = tmp.filePath(u"Limpia"_qs);
        Restaurar(raiz, limpia);
        ActualizarDatos(raiz);
        referencia = Estado(raiz);
    }

    // The fewest tables, fields and records that still take every kind of step: one invoice header
    // with only the fields the steps read and one tag, whose key is widened, whose operation date
    // is added and whose accounts become an IBAN or are emptied (and listed). Its company's other
    // tables are missing; EMPRESA is already current.
    virtual void CrearDatos()
    {
        Crear(raiz, EstructuraEMPRESA(), {{{"CODIGO", u"00001"_qs}}});
        db::TableLayout ingresos = EstructuraDeActividad(EstructuraINGRESO(), u'1');
        ingresos.fields.removeIf([](const db::FieldDef &f) {
            return !QStringList{u"NUMERO"_qs,     u"FECHA"_qs, u"CIF"_qs, u"PENDIENTE"_qs,
                                u"FECHAOPERA"_qs, u"CCC"_qs,   u"BIC"_qs}
                        .contains(f.name);
        });
        ingresos.indexes.resize(1);
        Crear(empresa, Vieja(ingresos),
              {{{"NUMERO", u"0000001"_qs}, {"FECHA", QDate(2012, 3, 14)}, {"CCC", kCuenta}},
               {{"NUMERO", u"0000002"_qs}, {"CCC", u"2100 04A8 45 0200051332"_qs}}});
    }

    void Rehacer() { Restaurar(limpia, raiz); }

    // Fails the run at write `bien`, then runs again: the data root must end as the uninterrupted
    // run left it. Whether the write was reached.
    bool FallarYRepetir(int bien)
    {
        Rehacer();
        bool fallo = false;
        {
            db::WriteFault corte(bien);
            try {
                ActualizarDatos(raiz);
            } catch (const db::EngineError &) {
                fallo = true;
            }
        }
        ActualizarDatos(raiz);
        EXPECT_EQ(Estado(raiz), referencia) << "after a failure at write " << bien;
        return fallo;
    }

    // As FallarYRepetir, with the run killed at write `bien` in a child process.
    bool MatarYRepetir(int bien)
    {
        Rehacer();
        const pruebas::FinDelHijo fin =
            pruebas::EjecutarConCorte(bien, [&] { ActualizarDatos(raiz); });
        EXPECT_TRUE(fin.Completo() || fin.Matado()) << "write " << bien;
        ActualizarDatos(raiz);
        EXPECT_EQ(Estado(raiz), referencia) << "after a kill at write " << bien;
        return fin.Matado();
    }

    // Tries `cortar` at every write, from the first until one that the run does not reach, shared
    // among three child processes (write k, k+3, ...), each on a copy of its own; the children's
    // failures are printed by them. Returns how many writes were cut.
    int CadaEscritura(const std::function<bool(int bien)> &cortar)
    {
        constexpr int kHijos = 3;
        pid_t hijos[kHijos];
        for (int k = 0; k < kHijos; ++k) {
            hijos[k] = fork();
            if (hijos[k] == 0) {
                raiz = tmp.filePath(QStringLiteral("Datos-%1").arg(k));
                int cortes = 0;
                for (int bien = k; cortar(bien) && !HasFailure(); bien += kHijos)
                    ++cortes;
                _exit(HasFailure() ? 255 : std::min(cortes, 254));
            }
        }
        int cortes = 0;
        for (const pid_t hijo : hijos) {
            int estado = 0;
            EXPECT_EQ(waitpid(hijo, &estado, 0), hijo);
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) != 255) << "see above";
            cortes += WIFEXITED(estado) ? WEXITSTATUS(estado) : 0;
        }
        return cortes;
    }

    QString limpia;
    QMap<QString, QStringList> referencia;
};

TEST_F(ActualizacionCortada, ARunThatFailsAtAnyWriteEndsAsAnUninterruptedOneWhenRunAgain)
{
    // Every write of the run, about three hundred: three steps, each copied, rewritten and
    // installed, and the list of emptied accounts.
    EXPECT_GT(CadaEscritura([&](int bien) { return FallarYRepetir(bien); }), 100);
}

TEST_F(ActualizacionCortada, ARunKilledAtAnyWriteEndsAsAnUninterruptedOneWhenRunAgain)
{
    EXPECT_GT(CadaEscritura([&](int bien) { return MatarYRepetir(bien); }), 100);
}

// The company of the other tests, with every kind of key, the customers and EMPRESA's own account:
// a run of about a thousand writes, cut at a sample of them so that cuts fall between tables and in
// every kind of step.
class ActualizacionCortadaAmplia : public ActualizacionCortada {
protected:
    void CrearDatos() override
    {
        CrearEmpresa();
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraINGRESO(), u'1')),
              {{{"NUMERO", u"0000001"_qs}, {"FECHA", QDate(2012, 3, 14)}, {"CCC", kCuenta}},
               {{"NUMERO", u"0000002"_qs}, {"CCC", u"2100 04A8 45 0200051332"_qs}}});
        Crear(empresa, Vieja(EstructuraDeActividad(EstructuraCONTENI(), u'1')),
              {{{"RFALIN", u"I00000010001"_qs}}});
        Crear(empresa, Vieja(EstructuraCLIENTE()), {{{"CODIGO", u"000001"_qs}, {"CCC", kCuenta}}});
    }
};

TEST_F(ActualizacionCortadaAmplia, ARunThatFailsAtSampledWritesEndsAsAnUninterruptedOneWhenRunAgain)
{
    for (int bien = 0; FallarYRepetir(bien) && !HasFailure(); bien += 31) {
    }
}

TEST_F(ActualizacionCortadaAmplia, ARunKilledAtSampledWritesEndsAsAnUninterruptedOneWhenRunAgain)
{
    int cortes = 0;
    for (int bien = 0; MatarYRepetir(bien) && !HasFailure(); bien += 29)
        ++cortes;
    EXPECT_GT(cortes, 10);
}

TEST(LimpiarPerfilVentana, ErasesOnlyASavedLayoutWithoutItsFifthBand)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath(u"Quantoria.ini"_qs);
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nDirectorio de red=/srv/Datos/\n"
                "[Ingresos]\nAncho=300\n"
                "[Gastos]\n_Banda5=1,2\nAncho=200\n"
                "[Pedidos]\n_Banda5=\n");
    }
    for (const QString &s : SeccionesPerfilVentana())
        ASSERT_TRUE(LimpiarPerfilVentana(ini, s));
    const text::IniFile leido(ini);
    EXPECT_FALSE(leido.sectionExists(u"Ingresos"_qs));
    EXPECT_FALSE(leido.sectionExists(u"Pedidos"_qs)) << "an empty fifth band counts as none";
    EXPECT_EQ(leido.readString(u"Gastos"_qs, u"Ancho"_qs), u"200"_qs);
    EXPECT_EQ(leido.readString(u"General"_qs, u"Directorio de red"_qs), u"/srv/Datos/"_qs);
    EXPECT_TRUE(LimpiarPerfilVentana(tmp.filePath(u"nohay.ini"_qs), u"Ingresos"_qs));
    EXPECT_FALSE(QFile::exists(tmp.filePath(u"nohay.ini"_qs)));
}

} // namespace
