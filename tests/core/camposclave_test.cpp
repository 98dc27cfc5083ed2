// Adding the size, colour and batch key fields to a document lines table and filling them: the
// generic keys, nothing rewritten on a table already done, the next run finishing a run killed at
// any write, and a table in use elsewhere left alone.
#include "core/camposclave.h"

#include "core/estructuras.h"
#include "core/textos.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "otro_puesto.h"
#include "raiz_prueba.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kTabla = QStringLiteral("CONTENI1");

// The article code of line i: every tenth line is a comment without an article.
QString CodigoDeLinea(int i) { return i % 10 == 9 ? QString() : QStringLiteral("A%1").arg(i % 7); }

// A lines table CONTENI1 of the company folder, as the template makes it, with n lines.
void CrearLineas(int n)
{
    db::createTable(DirDatos, EstructuraDeActividad(EstructuraCONTENI(), u'1'),
                    {.overwrite = true});
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    t.open();
    for (int i = 0; i < n; ++i) {
        t.append();
        t.fieldByName(QStringLiteral("RFALIN"))
            .setAsString(QStringLiteral("F   26%1").arg(i, 9, 10, QChar(u'0')));
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(CodigoDeLinea(i));
        t.fieldByName(QStringLiteral("CANTIDAD")).setAsInteger(i);
        t.post();
    }
}

QString CTCEsperado(int i) { return QString(CodigoDeLinea(i)).leftJustified(14) + "###########"; }

struct Estado {
    bool tieneCampo = false;
    int rellenas = 0, enBlanco = 0, filas = 0;
};

// Opens the lines table (which finishes what a dead process left) and counts its rows.
Estado Contar(const QString &campo)
{
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    t.open();
    Estado e;
    e.tieneCampo = t.fieldExists(campo);
    for (t.first(); !t.eof(); t.next()) {
        ++e.filas;
        if (e.tieneCampo)
            (t.fieldByName(campo).asString().trimmed().isEmpty() ? e.enBlanco : e.rellenas) += 1;
    }
    return e;
}

// Every line whole: its own fields as written, CTC the generic key of its article, the indexes in
// step with the rows.
void ComprobarLineasCTC(int n)
{
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    t.setIndexName(QStringLiteral("RFALIN"));
    t.open();
    EXPECT_EQ(t.checkIndexes(), QStringList());
    int i = 0;
    for (t.first(); !t.eof(); t.next(), ++i) {
        ASSERT_EQ(t.fieldByName(QStringLiteral("RFALIN")).asString().trimmed(),
                  QStringLiteral("F   26%1").arg(i, 9, 10, QChar(u'0')));
        ASSERT_EQ(t.fieldByName(QStringLiteral("CANTIDAD")).asInteger(), i);
        ASSERT_EQ(AjustarAncho(t.fieldByName(QStringLiteral("CTC")).asString(), 25), CTCEsperado(i))
            << i;
    }
    EXPECT_EQ(i, n);
}

QByteArray Bytes(const QString &fichero)
{
    QFile f(QDir(DirDatos).filePath(fichero));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AgregarCampoCTC, AddsCTCAndGivesEveryLineTheGenericSizeAndColourOfItsArticle)
{
    RaizDePrueba raiz;
    CrearLineas(20);
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    AgregarCampoCTC(t);
    EXPECT_TRUE(t.isOpen());
    const QList<db::FieldDef> campos = t.fieldDefs();
    ASSERT_EQ(campos.size(), EstructuraCONTENI().fields.size() + 1);
    EXPECT_EQ(campos.last().name, QStringLiteral("CTC"));
    EXPECT_EQ(campos.last().width, 25);
    t.close();
    ComprobarLineasCTC(20);
    // Line 1 of article 'A1': 'A1', 12 blanks and eleven '#'.
    EXPECT_EQ(CTCEsperado(1), QStringLiteral("A1            ###########"));
}

TEST(AgregarCampoCTC, ATableAlreadyDoneIsNeitherRestructuredNorRewritten)
{
    RaizDePrueba raiz;
    CrearLineas(12);
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    AgregarCampoCTC(t);
    // A line stored later with its own size and colour keeps them.
    t.last();
    t.edit();
    t.fieldByName(QStringLiteral("CTC")).setAsString(QStringLiteral("A4            M   0FF0000"));
    t.post();
    t.close();
    const QByteArray tabla = Bytes(QStringLiteral("CONTENI1.DBF"));
    const QByteArray indice = Bytes(QStringLiteral("CONTENI1.MDX"));
    AgregarCampoCTC(t);
    t.close();
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI1.DBF")), tabla);
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI1.MDX")), indice);
}

TEST(AgregarCamposLote, AddsLoteAndCaducidadWithTheGenericBatch)
{
    RaizDePrueba raiz;
    CrearLineas(15);
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    AgregarCamposLote(t);
    const QList<db::FieldDef> campos = t.fieldDefs();
    ASSERT_GE(campos.size(), 2);
    EXPECT_EQ(campos[campos.size() - 2].name, QStringLiteral("LOTE"));
    EXPECT_EQ(campos[campos.size() - 2].width, 10);
    EXPECT_EQ(campos.last().name, QStringLiteral("CADUCIDAD"));
    EXPECT_EQ(campos.last().type, db::FieldType::Date);
    int filas = 0;
    for (t.first(); !t.eof(); t.next(), ++filas) {
        EXPECT_EQ(t.fieldByName(QStringLiteral("LOTE")).asString().trimmed(),
                  QStringLiteral("AA-0000"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("CADUCIDAD")).asDate(), QDate(1000, 1, 1));
    }
    EXPECT_EQ(filas, 15);
    // Once done, a line of an article without batches (blank batch, no expiry) is filled on a
    // next run as a line from before the switch would be; one with its batch keeps it.
    t.first();
    t.edit();
    t.fieldByName(QStringLiteral("LOTE")).setAsString(QStringLiteral("L7"));
    t.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(QDate(2027, 3, 1));
    t.post();
    t.close();
    AgregarCamposLote(t);
    t.first();
    EXPECT_EQ(t.fieldByName(QStringLiteral("LOTE")).asString().trimmed(), QStringLiteral("L7"));
    EXPECT_EQ(t.fieldByName(QStringLiteral("CADUCIDAD")).asDate(), QDate(2027, 3, 1));
}

// A run killed at any write (kill -9 of the workstation, here a child process) leaves a table
// that the next run completes: restructured or not, with its rows filled or still blank, never a
// line lost or left without its key.
TEST(AgregarCampoCTC, TheNextRunCompletesARunKilledAtAnyWrite)
{
    RaizDePrueba raiz;
    constexpr int kLineas = 600; // more than two groups of writes
    bool vistoAMedias = false; // the field there, some lines filled and some still blank
    bool completo = false;
    CrearLineas(kLineas);
    const QByteArray tabla = Bytes(QStringLiteral("CONTENI1.DBF"));
    const QByteArray indice = Bytes(QStringLiteral("CONTENI1.MDX"));
    for (int bien = 0; !completo; bien = bien < 4 ? bien + 1 : bien * 3 / 2) {
        SCOPED_TRACE(bien);
        // The table as the template made it, its lines typed (copied back: quicker than typing).
        for (const auto &[nombre, bytes] : {std::pair{QStringLiteral("CONTENI1.DBF"), tabla},
                                            std::pair{QStringLiteral("CONTENI1.MDX"), indice}}) {
            QFile f(QDir(DirDatos).filePath(nombre));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, [] {
            db::Table t;
            t.setDatabaseName(DirDatos);
            t.setTableName(kTabla);
            AgregarCampoCTC(t);
        });
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        const Estado tras = Contar(QStringLiteral("CTC"));
        EXPECT_EQ(tras.filas, kLineas);
        if (tras.tieneCampo && tras.rellenas > 0 && tras.enBlanco > 0)
            vistoAMedias = true;
        if (completo) {
            EXPECT_EQ(tras.enBlanco, 0);
        }

        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(kTabla);
        AgregarCampoCTC(t);
        t.close();
        ComprobarLineasCTC(kLineas);
        ASSERT_LT(bien, 1000000) << "the run never completed";
    }
    EXPECT_TRUE(vistoAMedias);
}

// Another workstation (a child process) has the table open: the restructure is refused with
// "in use" and the table stays as it was.
TEST(AgregarCampoCTC, ATableOpenOnAnotherWorkstationIsRefusedAndLeftAsItWas)
{
    RaizDePrueba raiz;
    CrearLineas(5);
    const QByteArray antes = Bytes(QStringLiteral("CONTENI1.DBF"));
    pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
        db::Table suya;
        suya.setDatabaseName(DirDatos);
        suya.setTableName(kTabla);
        suya.open();
        esperar();
    });
    ASSERT_TRUE(otro.Listo());
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(kTabla);
    try {
        AgregarCampoCTC(t);
        ADD_FAILURE() << "no error";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::FileInUse);
    }
    t.close();
    otro.Soltar();
    EXPECT_EQ(Bytes(QStringLiteral("CONTENI1.DBF")), antes);
    EXPECT_FALSE(Contar(QStringLiteral("CTC")).tieneCampo);
}
