/*
 * Installs a complete data root into a temporary folder and checks the result from several sides:
 * through the program's own table engine, through an outside dBASE reader, and by the exact list
 * of files left on disk. Templates are not opened where they lie; they are first copied into a
 * company folder under a table name, as the program does when a table is missing, and then
 * compared with their declared layout. Other tests cover what a second installation may replace or
 * must leave alone, and the error numbers and messages of failed ones. Nearly everything hangs on
 * the fixture's root path, which each test fills by calling InstalarRaizDatos itself.
 */
#include "core/estructuras.h"
#include "core/nrbe.h"
#include "core/version.h"
#include "installer/formatospredefinidos.h"
#include "installer/plantillas.h"
#include "installer/raizdatos.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

class RaizDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The path is only worked out here and not created, so the installer has to make both
        // levels, Verozera and QN5. One failure test relies on this to put a file in the way.
        raiz = QDir(tmp.path()).filePath(QStringLiteral("Verozera/QN5"));
    }

    QString Ruta(const QString &nombre) const { return QDir(raiz).filePath(nombre); }

    static QByteArray Leer(const QString &ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // WriteOnly alone empties an existing file in Qt. A failed ASSERT leaves this helper and not
    // the calling test.
    static void Escribir(const QString &ruta, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The tags stored in an index file, read back with the fields of its table.
    static db::IndexFileContents AbrirIndice(const QString &ruta, const QList<db::FieldDef> &campos)
    {
        return db::readIndexFile(ruta, campos);
    }

    // Copies a template pair into a company folder the way a missing table is made from it (as
    // the table of activity 1 for a per-activity one) and returns the folder.
    QString CopiarComoTabla(const Plantilla &p)
    {
        const QString empresa = QDir(tmp.path()).filePath(u"00001"_qs);
        QDir().mkpath(empresa);
        // A template CONTENI._BF of the per-activity kind becomes CONTENI1.DBF, while one shared
        // by all activities keeps its name.
        const QString nombre = p.estructura.name + (p.deActividad ? u"1"_qs : QString());
        // QFile::copy does not overwrite, so within one test a second copy of the same template
        // would leave the first one in place.
        QFile::copy(Ruta(p.estructura.name + u"._BF"_qs),
                    QDir(empresa).filePath(nombre + u".DBF"_qs));
        // Templates without indexes have no ._DX file, and their table then gets no .MDX either.
        if (QFile::exists(Ruta(p.estructura.name + u"._DX"_qs)))
            QFile::copy(Ruta(p.estructura.name + u"._DX"_qs),
                        QDir(empresa).filePath(nombre + u".MDX"_qs));
        return empresa;
    }

    QTemporaryDir tmp;
    QString raiz;
};

void CompararCampos(db::Table &t, const db::TableLayout &e)
{
    // The count must match before the loop, which uses the same position in both lists and would
    // otherwise run past the end of the shorter one. Field order is therefore checked along with
    // names, types and sizes.
    ASSERT_EQ(t.fieldCount(), e.fields.size()) << e.name.toStdString();
    for (int i = 0; i < t.fieldCount(); ++i) {
        const db::Field &f = t.field(i);
        const db::FieldDef &d = e.fields[i];
        EXPECT_EQ(f.name(), d.name) << e.name.toStdString();
        EXPECT_EQ(f.type(), d.type) << (e.name + u'.' + d.name).toStdString();
        EXPECT_EQ(f.size(), d.width) << (e.name + u'.' + d.name).toStdString();
        EXPECT_EQ(f.decimals(), d.decimals) << (e.name + u'.' + d.name).toStdString();
    }
}

void CompararEtiquetas(const QList<db::IndexDef> &leidas, const db::TableLayout &e)
{
    ASSERT_EQ(leidas.size(), e.indexes.size()) << e.name.toStdString();
    for (int i = 0; i < leidas.size(); ++i) {
        EXPECT_EQ(leidas[i].name, e.indexes[i].name) << e.name.toStdString();
        // Letter case in an index expression does not matter, so both sides are compared in upper
        // case. Tag names have to match exactly.
        EXPECT_EQ(leidas[i].expression.toUpper(), e.indexes[i].expression.toUpper())
            << e.name.toStdString();
        EXPECT_EQ(leidas[i].unique, e.indexes[i].unique) << e.name.toStdString();
        EXPECT_EQ(leidas[i].descending, e.indexes[i].descending) << e.name.toStdString();
    }
}

} // namespace

TEST_F(RaizDatos, EveryTemplateIsAnEmptyTableWithTheDeclaredFieldsAndTags)
{
    InstalarRaizDatos(raiz);

    // Collects every file name the installer should leave. It grows through the loop and is
    // compared with the folder at the end, so both a missing file and an extra one fail the test.
    QSet<QString> esperados{u"NRBE.DBF"_qs, u"NRBE.MDX"_qs};
    for (const Plantilla &p : PlantillasRaiz()) {
        const QString base = p.estructura.name;
        SCOPED_TRACE(base.toStdString());
        esperados << base + u"._BF"_qs;

        // The copy opens as a table with the declared fields and tags, empty.
        const QString nombre = base + (p.deActividad ? u"1"_qs : QString());
        db::Table t;
        t.setDatabaseName(CopiarComoTabla(p));
        t.setTableName(nombre);
        ASSERT_NO_THROW(t.open());
        CompararCampos(t, p.estructura);
        EXPECT_EQ(t.recordCount(), 0u);
        QStringList etiquetas;
        for (const db::IndexDef &ix : p.estructura.indexes)
            etiquetas << ix.name;
        // The tags must come back in the declared order, not merely be the same set.
        EXPECT_EQ(t.indexNames(), etiquetas);
        EXPECT_TRUE(t.checkIndexes().isEmpty());
        t.close();

        // A table without tags must ship no index file at all, and the remaining index checks do
        // not apply to it.
        if (p.estructura.indexes.isEmpty()) {
            EXPECT_FALSE(QFile::exists(Ruta(base + u"._DX"_qs)));
            continue;
        }
        esperados << base + u"._DX"_qs;
        const auto indice = AbrirIndice(Ruta(base + u"._DX"_qs), p.estructura.fields);
        CompararEtiquetas(indice.tags, p.estructura);
        // A per-activity template's index names the table with a digit in its last place, which
        // the copy for each activity overwrites with its own.
        EXPECT_EQ(indice.tableName, nombre);
    }

    // The installation's version, for the workstations' update check.
    esperados << FicheroVersionRaiz;
    EXPECT_EQ(LeerVersionRaiz(raiz), VersionPrograma());
    // Besides them, only the default formats and e-mail bodies: no working files left behind.
    for (const QString &formato : NombresFormatosPredefinidos())
        esperados << NombreEnRaizDatos(formato);
    for (const QString &cuerpo : NombresCuerposPredefinidos())
        esperados << NombreEnRaizDatos(cuerpo);
    // Hidden entries are listed too, because the installer's working folders begin with a dot and
    // would go unnoticed otherwise.
    const QStringList hay =
        QDir(raiz).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(QSet<QString>(hay.begin(), hay.end()), esperados);
}

TEST_F(RaizDatos, BankDirectoryShipsFullAndIndexedByCode)
{
    InstalarRaizDatos(raiz);
    const QList<EntidadBancaria> &directorio = DirectorioBancario();

    db::Table t;
    t.setDatabaseName(raiz);
    // The file on disk is NRBE.DBF, so opening it as "nrbe" shows that table names are found
    // without regard to case.
    t.setTableName(u"nrbe"_qs); // any letter case, no extension
    t.open();
    ASSERT_EQ(t.recordCount(), quint32(directorio.size()));
    int i = 0;
    // No index is chosen yet, so records come in the order they were stored, which must be that of
    // the directory list. The counter moves on with the table.
    for (t.first(); !t.eof(); t.next(), ++i) {
        EXPECT_EQ(t.fieldByName(u"NRBE"_qs).asString(), directorio[i].nrbe);
        EXPECT_EQ(t.fieldByName(u"BIC11"_qs).asString(), directorio[i].bic);
        EXPECT_EQ(t.fieldByName(u"NOMBRE"_qs).asString(), directorio[i].nombre);
    }

    EXPECT_TRUE(t.checkIndexes().isEmpty());
    // Found by code through its tag, as the bank of an IBAN is.
    t.setIndexName(u"NRBE"_qs);
    // The search goes through the tag chosen just before. A code with no bank, such as 9999, must
    // give false and not the nearest record.
    ASSERT_TRUE(t.findKey({u"2100"_qs}));
    EXPECT_EQ(t.fieldByName(u"BIC11"_qs).asString(), u"CAIXESBBXXX"_qs);
    EXPECT_FALSE(t.findKey({u"9999"_qs}));
}

// Reads the files with the Python library dbfread, so a mistake that the program's own writer and
// reader share would still show. The test needs /usr/bin/python3 with that library installed.
TEST_F(RaizDatos, OutsideReaderReadsTheDirectoryAndATemplate)
{
    InstalarRaizDatos(raiz);
    // The script prints three lines: the number of banks, the name of bank 0049, and the
    // template's field names followed by its record count. If 0049 were missing, the [0] would
    // raise an error and the exit code would not be 0.
    const QString programa =
        QStringLiteral("import sys\n"
                       "from dbfread import DBF\n"
                       "t = DBF(sys.argv[1], encoding='cp1252')\n"
                       "filas = list(t)\n"
                       "print(len(filas))\n"
                       "print([f['NOMBRE'] for f in filas if f['NRBE'] == '0049'][0])\n"
                       "p = DBF(sys.argv[2], encoding='cp1252')\n"
                       "print(','.join(p.field_names), len(list(p)))\n");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), programa, Ruta(u"NRBE.DBF"_qs), Ruta(u"AGENTE._BF"_qs)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lineas = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    ASSERT_GE(lineas.size(), 3);
    EXPECT_EQ(lineas[0].toInt(), DirectorioBancario().size());
    EXPECT_EQ(lineas[1], u"Banco Santander, S.A."_qs);
    // The 0 after the last field name is the record count of the template, which has to be empty.
    EXPECT_EQ(
        lineas[2],
        u"CODIGO,NOMBRE,COMISION,CLAVE,MOSTRADOR,INGRESO,ALBARAN,PRESUPUEST,ARTICULO,CLIENTE,PROVEEDOR 0"_qs);
}

TEST_F(RaizDatos, ReinstallingRenewsTemplatesAndLeavesDataAlone)
{
    // These contents are not valid tables, and they are compared byte for byte afterwards, so the
    // installer must not open, convert or rewrite such files.
    Escribir(Ruta(u"EMPRESA.DBF"_qs), "datos de las empresas");
    Escribir(Ruta(u"RED.DBF"_qs), "bloqueos");
    Escribir(Ruta(u"00001/CLIENTE.DBF"_qs), "clientes");
    // Old files in lower case. On a file system that tells case apart, NRBE.DBF does not replace
    // nrbe.dbf, so the installer has to remove the old spelling or two versions would lie side by
    // side.
    Escribir(Ruta(u"conteni._bf"_qs), "plantilla antigua");
    Escribir(Ruta(u"nrbe.dbf"_qs), "directorio antiguo");

    InstalarRaizDatos(raiz);
    InstalarRaizDatos(raiz); // a second run finds its own files and renews them as well

    EXPECT_EQ(Leer(Ruta(u"EMPRESA.DBF"_qs)), QByteArray("datos de las empresas"));
    EXPECT_EQ(Leer(Ruta(u"RED.DBF"_qs)), QByteArray("bloqueos"));
    EXPECT_EQ(Leer(Ruta(u"00001/CLIENTE.DBF"_qs)), QByteArray("clientes"));
    EXPECT_FALSE(QFile::exists(Ruta(u"conteni._bf"_qs)));
    EXPECT_FALSE(QFile::exists(Ruta(u"nrbe.dbf"_qs)));

    // The iterators come from separate calls, so this holds only as long as PlantillasRaiz returns
    // a reference to one and the same list.
    const auto conteni =
        std::find_if(PlantillasRaiz().begin(), PlantillasRaiz().end(),
                     [](const Plantilla &p) { return p.estructura.name == u"CONTENI"_qs; });
    ASSERT_NE(conteni, PlantillasRaiz().end());
    db::Table t;
    t.setDatabaseName(CopiarComoTabla(*conteni));
    t.setTableName(u"CONTENI1"_qs);
    // The old template was plain text and could not be opened as a table, so a successful open
    // shows that it was renewed.
    ASSERT_NO_THROW(t.open());
    EXPECT_EQ(t.recordCount(), 0u);
    t.close();
    t.setDatabaseName(raiz);
    t.setTableName(u"NRBE"_qs);
    t.open();
    EXPECT_EQ(t.recordCount(), quint32(DirectorioBancario().size()));
}

TEST_F(RaizDatos, FailuresCarryTheInstallerMessageAndLeaveNoWorkingFiles)
{
    // The data root cannot be made: a file stands where a folder is needed.
    Escribir(QDir(tmp.path()).filePath(u"Verozera"_qs), "no es una carpeta");
    try {
        InstalarRaizDatos(raiz);
        FAIL() << "no error";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 1);
        // The message names the full path asked for, not the part of it that is blocked.
        EXPECT_EQ(e.mensaje(), u"No se pudo crear el directorio de destino:\r\t"_qs + raiz);
    }

    // A file cannot be put in place: a folder holds its name.
    const QString otra = QDir(tmp.path()).filePath(u"Otra"_qs);
    // This also creates the root itself, so the installer gets past making the folder and fails
    // later, with number 3 instead of 1.
    QDir().mkpath(QDir(otra).filePath(u"NRBE.MDX"_qs));
    try {
        InstalarRaizDatos(otra);
        FAIL() << "no error";
    } catch (const ErrorInstalacion &e) {
        EXPECT_EQ(e.numero(), 3);
        EXPECT_EQ(e.mensaje(), u"Error al copiar el fichero NRBE.MDX."_qs);
    }
    // The working folder must be cleared on the error path as well. Its name starts with a dot, so
    // the listing has to include hidden entries or it would be empty in any case.
    const QStringList restos =
        QDir(otra).entryList({u".preparacion*"_qs}, QDir::AllEntries | QDir::Hidden);
    EXPECT_TRUE(restos.isEmpty()) << restos.join(u' ').toStdString();
}
