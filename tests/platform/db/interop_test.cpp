// Outside readers: tables we write read back the same in python's dbfread and dbf, and tables the
// dbf package writes read the same in ours.
#include "dbtest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace dbtest;
using db::Table;

namespace {

// Runs one of the scripts kept beside this test and returns its JSON output.
QJsonDocument runScript(const QString &interpreter, const char *script, const QString &argument)
{
    // A failed start, a timeout or bad output is recorded without stopping the caller. The
    // document then comes back without the expected data, and the caller's comparison fails as
    // well.
    QProcess p;
    p.start(interpreter,
            {QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/platform/db/") + QLatin1String(script),
             argument});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonParseError error{};
    // The script's standard output must be pure JSON, since a stray message printed there would
    // make the parse fail. Messages belong on standard error, which is shown when the exit code is
    // not 0.
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc;
}

QJsonDocument runPython(const char *script, const QString &argument)
{
    // The fixed path uses the system's interpreter and the packages installed for it, whatever
    // environment the tests are started from.
    return runScript(QStringLiteral("/usr/bin/python3"), script, argument);
}

// The records with every number as a double (readers differ in writing 7 or 7.0).
QJsonArray normalized(const QJsonArray &records)
{
    // Strings, booleans and nulls pass through unchanged, so a reader that returns a number as
    // text, or 0 for a blank field, still fails the comparison.
    QJsonArray out;
    for (const QJsonValue &v : records) {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (it->isDouble())
                *it = QJsonValue(it->toDouble());
        out.append(o);
    }
    return out;
}

// These names are at once the columns of the table and the keys of the JSON rows. The writing loop
// and readRecord both go through them, so a new column has to be added here and in rows()
// together.
const char *const kFields[] = {"CODIGO", "NOMBRE", "SALDO", "UNIDADES", "TIPO", "ALTA", "EURO"};

// The rows written by each side: accents and symbols of Windows-1252, negatives, nulls, the
// year 1000, both logicals.
QJsonArray rows()
{
    auto row = [](QJsonValue codigo, QJsonValue nombre, QJsonValue saldo, QJsonValue unidades,
                  QJsonValue tipo, QJsonValue alta, QJsonValue euro) {
        return QJsonObject{{"CODIGO", codigo},     {"NOMBRE", nombre}, {"SALDO", saldo},
                           {"UNIDADES", unidades}, {"TIPO", tipo},     {"ALTA", alta},
                           {"EURO", euro}};
    };
    const QJsonValue null(QJsonValue::Null);
    // The fractions, such as 0.125 and -3.75, are exact in binary, so plain equality works after a
    // trip through decimal text. The third row has blanks where the fourth has zeros, which shows
    // whether a reader confuses the two. The euro sign and the long dash exist in Windows-1252 but
    // not in Latin-1.
    return {
        row("000001", QStringLiteral("Muñoz Peñalver, Íñigo"), 1234.5, 7.0, 0.125, "2024-02-29",
            true),
        row("000002", QStringLiteral("¿Qué? ¡Vaya! 100 € — Über"), -0.5, -9999.0, -3.75,
            "1000-01-01", false),
        row("000003", "", null, null, null, null, null),
        row(QStringLiteral("ÑANDÚ"), QStringLiteral("ç à è ò ª º"), 0.0, 0.0, 0.0, "1999-12-31",
            true),
    };
}

// What our cursor reads for the current record, in the same shape.
QJsonObject readRecord(const Table &t)
{
    QJsonObject o;
    for (const char *name : kFields) {
        const db::Field &f = t.fieldByName(QString::fromLatin1(name));
        // A blank text field is left out of this branch and becomes an empty string further down,
        // because rows() has "" for NOMBRE in the third row and null for the other blank fields.
        if (f.isNull() && f.type() != db::FieldType::Character) {
            o.insert(QLatin1String(name), QJsonValue::Null);
            continue;
        }
        switch (f.type()) {
        case db::FieldType::Numeric:
        case db::FieldType::Float:
            o.insert(QLatin1String(name), f.asFloat());
            break;
        case db::FieldType::Date:
            o.insert(QLatin1String(name), f.asDate().toString(Qt::ISODate));
            break;
        case db::FieldType::Logical:
            o.insert(QLatin1String(name), f.asBoolean());
            break;
        default:
            o.insert(QLatin1String(name), f.asString());
        }
    }
    return o;
}

class OutsideReaders : public DbTest {};

TEST_F(OutsideReaders, OurTablesReadTheSameInPythonReaders)
{
    {
        // The inner block ends the table's life before the scripts run, so the outside readers do
        // not meet a file that our cursor still holds open.
        Table t;
        openNew(t, clientLayout());
        for (const QJsonValue &v : rows()) {
            const QJsonObject r = v.toObject();
            t.append();
            for (const char *name : kFields) {
                db::Field &f = t.fieldByName(QString::fromLatin1(name));
                const QJsonValue value = r.value(QLatin1String(name));
                // JSON has no date type, so dates arrive as ISO text and need converting, while
                // clear() leaves a field blank instead of storing a zero or false.
                if (value.isNull())
                    f.clear();
                else if (f.type() == db::FieldType::Date)
                    f.setAsDate(QDate::fromString(value.toString(), Qt::ISODate));
                else
                    f.setValue(value.toVariant());
            }
            t.post();
        }
        // A deleted record stays in the file; the readers must not show it.
        addClient(t, QStringLiteral("BORRA"), QStringLiteral("borrado"));
        // Deletes the record just added, so the file holds five records while the expected rows
        // stay at four. A reader that ignored the deletion mark would return one too many.
        t.deleteRecord();
    }
    const QJsonDocument doc = runPython("read_with_python.py", path(QStringLiteral("CLIENTE.DBF")));
    const QJsonDocument perl = runScript(QStringLiteral("/usr/bin/perl"), "read_with_perl.pl",
                                         path(QStringLiteral("CLIENTE.DBF")));
    // The Perl script returns a bare array, while the Python one returns an object with an entry
    // for each of its two readers. Both sides are normalized here because the scripts may write
    // whole numbers in different ways.
    EXPECT_EQ(normalized(perl.array()), normalized(rows())) << "Perl XBase\n"
                                                            << perl.toJson().toStdString();
    for (const char *reader : {"dbfread", "dbf"}) {
        const QJsonObject result = doc.object().value(QLatin1String(reader)).toObject();
        // The encoding is what the reader took from the file itself, so this checks the declared
        // code page separately from the text, where a plain ASCII value would look right under
        // either.
        EXPECT_EQ(result.value("encoding").toString(), QStringLiteral("cp1252")) << reader;
        EXPECT_EQ(result.value("records").toArray(), rows())
            << reader << "\n"
            << QJsonDocument(result.value("records").toArray()).toJson().toStdString();
    }
}

TEST_F(OutsideReaders, TablesWrittenByPythonReadTheSameInOurs)
{
    const QJsonDocument written =
        runPython("write_with_python.py", path(QStringLiteral("ajeno.dbf")));
    // The script reports the rows it wrote. If its copy of the data has drifted from rows(), the
    // test stops here instead of blaming our reader below.
    ASSERT_EQ(written.array(), rows());
    Table t;
    t.setDatabaseName(folder());
    // The file was created as ajeno.dbf and is opened as AJENO, so the table must be found
    // whatever the case of its name, even on a file system that tells the two apart.
    t.setTableName(QStringLiteral("AJENO"));
    t.open();
    EXPECT_EQ(t.codePage(), text::CodePage::Windows1252);
    QJsonArray read;
    for (t.first(); !t.eof(); t.next())
        read.append(readRecord(t));
    EXPECT_EQ(read, rows()) << QJsonDocument(read).toJson().toStdString();
    EXPECT_EQ(t.recordCount(), 4u);

    // And ours can change it and hand it back.
    t.first();
    t.edit();
    // Covers both ways of changing a field: a number set back to blank, and a text replaced by a
    // shorter one whose old tail must not remain in the file.
    t.fieldByName(QStringLiteral("SALDO")).clear();
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Peña"));
    t.post();
    // The change has to be written and the file released before the script opens it.
    t.close();
    const QJsonDocument back = runPython("read_with_python.py", path(QStringLiteral("ajeno.dbf")));
    QJsonArray expected = rows();
    // toObject gives a copy, so the changed row must be put back into the array. The other fields
    // and the other three rows stay as they were, which also checks that the edit touched nothing
    // else.
    QJsonObject first = expected[0].toObject();
    first["SALDO"] = QJsonValue::Null;
    first["NOMBRE"] = QStringLiteral("Peña");
    expected[0] = first;
    for (const char *reader : {"dbfread", "dbf"})
        EXPECT_EQ(back.object().value(QLatin1String(reader)).toObject().value("records").toArray(),
                  expected)
            << reader;
}

} // namespace

namespace {

TEST_F(OutsideReaders, Cp850TablesDeclareTheirCodePageToOutsideReaders)
{
    // The table has a single field and no indexes, and its code page is chosen at creation. The
    // cursor below is not told about it, so it has to take it from the table.
    db::createTable(folder(), {QStringLiteral("ANTIGUO"), {C("NOMBRE", 20)}, {}},
                    {false, text::CodePage::Cp850});
    {
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("antiguo"));
        t.open();
        t.append();
        // These letters have different bytes in the two code pages: ñ is 0xA4 in CP850 and 0xF1 in
        // Windows-1252. A table written in one and declared as the other would read back as other
        // characters.
        t.field(0).setAsString(QStringLiteral("Ñandú, cigüeña"));
        t.post();
    }
    const QJsonDocument doc = runPython("read_with_python.py", path(QStringLiteral("ANTIGUO.DBF")));
    for (const char *reader : {"dbfread", "dbf"}) {
        const QJsonObject result = doc.object().value(QLatin1String(reader)).toObject();
        EXPECT_EQ(result.value("encoding").toString(), QStringLiteral("cp850")) << reader;
        EXPECT_EQ(result.value("records").toArray(),
                  QJsonArray({QJsonObject{{"NOMBRE", QStringLiteral("Ñandú, cigüeña")}}}))
            << reader;
    }
}

} // namespace
