// Production-index work beside SQLite with the equivalent indexes, on 100,000 invoice-like records
// with three tags (document number, date, upper-cased customer name): appending with index upkeep,
// FindKey at random, a range walk, a full walk in index order, counting a range of 50,000 keys,
// the count and last number of one series under a document browse's filter, and opening the table
// and reading its first 30 rows in tag order in a company folder of 400 files. The run ends with
// the ratios (ours / SQLite; below 1 means faster) and the peak memory of the process.
//
//   bench_dbindex               the comparisons (Google Benchmark flags accepted)
//
// Equal durability: neither side syncs (the engine's syncs are skipped with QUANTORIA_DB_NOSYNC,
// SQLite runs with synchronous=OFF); the appends are one group of writes against one transaction.
// SQLite's reads run inside one read transaction; its open includes reading the schema of the
// company's 200 tables, as the engine's includes finding the table among the folder's 400 files.
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "platform/db/catalog.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using benchsql::Mode;

// Builds the same repeatable rows in a db::Table and in a SQLite file, then times pairs of BM_
// functions that do the same job on either side. makeRow is the common source: fillTable and
// fillSqlite store its rows, and Data derives the lookup keys and an expected count from it. Data
// is built once, on the first call to data(); the benchmarks that use it make that call before
// their timed loop, so the set-up is not measured. main sets the environment first, runs the
// registered benchmarks and prints one ratio per pair.
constexpr int kRecords = 100000;
const QDate kFirstDay(2024, 1, 1);
constexpr int kDays = 700;
constexpr int kOtherTables = 199; // with INGRESO1, 200 tables and their indexes: 400 files

struct Row {
    QString numero;
    QDate fecha;
    QString cliente;
    QString nombre;
    double total;
    QString observa;
};

// Numbers arrive in order within a series; names and dates repeat, as in a real invoice book.
Row makeRow(int i)
{
    // The literals hold accented letters as UTF-8, so makeRow has to decode them with fromUtf8;
    // reading them as Latin-1 would turn each accented letter into two characters.
    static const char *names[] = {"Peña",   "García", "Álvarez", "Núñez",
                                  "Ortega", "López",  "Muñoz",   "Zapata"};
    Row r;
    // Three prefix characters plus seven zero-padded digits fill the ten characters of NUMERO
    // exactly: 42 is divisible by 3 and gives "A  0000042", while 43 gives "   0000043". Since i
    // is part of the text, no two rows share a number.
    r.numero = QStringLiteral("%1%2")
                   .arg(QLatin1String(i % 3 == 0 ? "A  " : "   "))
                   .arg(i, 7, 10, QLatin1Char('0'));
    // Because 7 divides kDays, the offsets are multiples of 7 and repeat after 100 rows: i = 0, 1,
    // 2 give days 0, 7, 14, and i = 100 is back at day 0. With 100,000 records that makes 100
    // distinct dates of 1,000 rows each, which the date ranges below rely on.
    r.fecha = kFirstDay.addDays((i * 7) % kDays);
    r.cliente = QString::number(i % 4999).rightJustified(6, u'0');
    // The two names run through 64 combinations and the number through 997 values, so a full name
    // comes back after 64 * 997 = 63,808 rows. Row 10 is "Álvarez García 10".
    r.nombre = QStringLiteral("%1 %2 %3")
                   .arg(QString::fromUtf8(names[i % 8]))
                   .arg(QString::fromUtf8(names[(i / 8) % 8]))
                   .arg(i % 997);
    r.total = (i % 10000) / 7.0;
    r.observa = QStringLiteral("Observaciones %1").arg(i);
    return r;
}

// The field names here are the ones fillTable and the benchmarks look up, and the index names are
// the tags passed to openTable, so a rename has to be made in all those places. The field order
// matches the columns of kSqliteSchema.
db::TableLayout layout()
{
    db::TableLayout l;
    l.name = QStringLiteral("INGRESO1");
    l.fields = {{QStringLiteral("NUMERO"), db::FieldType::Character, 10, 0},
                {QStringLiteral("FECHA"), db::FieldType::Date, 8, 0},
                {QStringLiteral("CLIENTE"), db::FieldType::Character, 6, 0},
                {QStringLiteral("NOMBRE"), db::FieldType::Character, 40, 0},
                {QStringLiteral("TOTAL"), db::FieldType::Numeric, 12, 2},
                {QStringLiteral("OBSERVA"), db::FieldType::Character, 40, 0}};
    // Three indexes, matching i_numero, i_fecha and i_nombre on the SQLite side; adding one here
    // without its counterpart there would make the append comparison uneven.
    l.indexes = {{QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false},
                 {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
                 {QStringLiteral("NOMBRE"), QStringLiteral("UPPER(NOMBRE)"), false, false}};
    return l;
}

// Appends the rows as one group of writes, as an import does.
void fillTable(const QString &folder, int records)
{
    db::createTable(folder, layout(), db::CreateOptions{true});
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    // The fields are looked up by name once and the references reused for all rows, which keeps
    // the name search out of the loop that BM_Append_Table times.
    db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
    db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
    db::Field &cliente = t.fieldByName(QStringLiteral("CLIENTE"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &observa = t.fieldByName(QStringLiteral("OBSERVA"));
    // Opened before the first append and committed after the last post, so that the whole load is
    // one group, the counterpart of the single BEGIN and COMMIT in fillSqlite.
    db::WriteGroup group(folder);
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        t.append();
        numero.setAsString(r.numero);
        fecha.setAsDate(r.fecha);
        cliente.setAsString(r.cliente);
        nombre.setAsString(r.nombre);
        total.setAsFloat(r.total);
        observa.setAsString(r.observa);
        t.post();
    }
    group.commit();
}

// The column order matters: the inserts have no column list, and the readers of SELECT * address
// columns by position (3 is nombre, 4 is total). The dates are stored as Julian day numbers, so
// that comparing integers compares dates. NOCASE folds ASCII letters only, so an accented capital
// and its small letter remain different keys.
const char *kSqliteSchema = "CREATE TABLE ingreso1 (numero TEXT, fecha INTEGER, cliente TEXT, "
                            "nombre TEXT, total REAL, observa TEXT);"
                            "CREATE INDEX i_numero ON ingreso1(numero);"
                            "CREATE INDEX i_fecha ON ingreso1(fecha);"
                            "CREATE INDEX i_nombre ON ingreso1(nombre COLLATE NOCASE);";

void fillSqlite(const QString &file, int records)
{
    // Starts from an empty database; with a file left from an earlier call, CREATE TABLE would
    // fail because the table exists.
    QFile::remove(file);
    benchsql::Database db(file, Mode::Off);
    db.exec(kSqliteSchema);
    // Prepared once and run again for each row, so parsing the SQL is not part of the cost per
    // row. It is declared after db and therefore destroyed before it, as a statement must not
    // outlive its connection.
    benchsql::Statement insert(db, "INSERT INTO ingreso1 VALUES (?, ?, ?, ?, ?, ?)");
    // Without an explicit transaction SQLite would commit after each insert, which is far slower
    // than one commit for the whole load.
    db.exec("BEGIN");
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        insert.bind(1, r.numero)
            .bind(2, qint64(r.fecha.toJulianDay()))
            .bind(3, r.cliente)
            .bind(4, r.nombre);
        insert.bind(5, r.total).bind(6, r.observa).run();
    }
    db.exec("COMMIT");
}

// A range of dates holding 50,000 of the records.
const QDate kCountFrom = kFirstDay.addDays(100);
// Days 100 to 449 take in the multiples of 7 from 105 to 448, which are 50 dates of 1,000 rows.
// Neither bound is itself a multiple of 7, so no row lies on an edge and the count is the same
// whether the ends are included or not. Both constants depend on kFirstDay, which must stay
// defined above them because initialisation follows the order of definition.
const QDate kCountTo = kFirstDay.addDays(449);

// The shared fixture. The files live under dir, whose destructor removes them, so the paths are
// good for as long as this object lives.
struct Data {
    QTemporaryDir dir;
    QString sqliteFile;
    QString company; // the folder of 400 files
    QString companySqlite; // the company's 200 tables in one database
    std::vector<QString> lookups; // document numbers in random order
    quint32 inCountRange = 0;
    Data()
    {
        // fillTable and fillSqlite close their table and database on return, so the files are
        // complete when they are copied into the company further down.
        fillTable(dir.path(), kRecords);
        sqliteFile = QDir(dir.path()).filePath(QStringLiteral("ingreso1.sqlite"));
        fillSqlite(sqliteFile, kRecords);
        // A fixed seed gives the same sequence of keys in each run, so results can be compared
        // between runs. The draws may repeat a number, but they all lie in 0 to kRecords - 1, so a
        // key that is not found is an error and not an expected miss.
        std::mt19937 rng(7);
        for (int i = 0; i < kRecords; ++i)
            lookups.push_back(makeRow(int(rng() % kRecords)).numero);
        // Counts by going through the rows themselves, independently of both databases, so that
        // the two range counts can be checked against it. The comparison adds 1 or 0, and the
        // total is 50,000 with the present constants.
        for (int i = 0; i < kRecords; ++i) {
            const QDate d = makeRow(i).fecha;
            inCountRange += d >= kCountFrom && d <= kCountTo;
        }

        // The company: the invoice book beside 199 other tables, each with its index.
        company = QDir(dir.path()).filePath(QStringLiteral("empresa"));
        QDir().mkpath(company);
        // The table is copied as a pair, the DBF with its MDX, rather than filled a second time.
        for (const char *file : {"INGRESO1.DBF", "INGRESO1.MDX"})
            QFile::copy(QDir(dir.path()).filePath(QLatin1String(file)),
                        QDir(company).filePath(QLatin1String(file)));
        companySqlite = QDir(dir.path()).filePath(QStringLiteral("empresa.sqlite"));
        QFile::copy(sqliteFile, companySqlite);
        benchsql::Database db(companySqlite, Mode::Off);
        db.exec("BEGIN");
        for (int i = 1; i <= kOtherTables; ++i) {
            db::TableLayout other;
            // The number is padded to three digits, giving TABLA001 to TABLA199. These tables stay
            // empty on both sides: they are there to lengthen the folder listing and the SQLite
            // schema, not to be read.
            other.name = QStringLiteral("TABLA%1").arg(i, 3, 10, QLatin1Char('0'));
            other.fields = {{QStringLiteral("CODIGO"), db::FieldType::Character, 10, 0},
                            {QStringLiteral("NOMBRE"), db::FieldType::Character, 40, 0},
                            {QStringLiteral("IMPORTE"), db::FieldType::Numeric, 12, 2}};
            other.indexes = {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
            db::createTable(company, other);
            const QByteArray name = other.name.toLatin1();
            // The name is joined into the SQL because a table name cannot be a bound parameter.
            // One exec call carries both statements, the table and its index.
            db.exec("CREATE TABLE " + name +
                    " (codigo TEXT, nombre TEXT, importe REAL); CREATE INDEX i_" + name + " ON " +
                    name + "(codigo);");
        }
        db.exec("COMMIT");
        // Two files per table make 2 * (199 + 1) = 400. Another number is reported on stderr and
        // the run goes on, as a warning that the open benchmark is not measuring the folder its
        // title describes.
        const qsizetype files = QDir(company).entryList(QDir::Files).size();
        if (files != 2 * (kOtherTables + 1))
            std::fprintf(stderr, "the company folder holds %lld files\n",
                         static_cast<long long>(files));
    }
};

// The local static is built on the first call and destroyed at program exit. Building it is slow,
// so a new benchmark should call this before its timed loop. As the first call comes from a
// running benchmark, the environment set in main is already in place.
Data &data()
{
    static Data d;
    return d;
}

// Selects the tag before opening, so the table opens in that order. The argument is one of the
// index names from layout().
void openTable(db::Table &t, const char *tag)
{
    t.setDatabaseName(data().dir.path());
    t.setTableName(QStringLiteral("INGRESO1"));
    t.setIndexName(QString::fromLatin1(tag));
    t.open();
}

// Reads the total and the name, as the table walks do. The name is decoded into a QString so that
// SQLite also pays for the conversion and the length counts characters rather than UTF-8 bytes. It
// needs a statement standing on a row of SELECT *.
double readSqliteRow(const benchsql::Statement &st)
{
    return st.columnDouble(4) + QString::fromUtf8(st.columnText(3)).size();
}

// --- Appending with index upkeep ---------------------------------------------------------------

void BM_Append_Table(benchmark::State &state)
{
    QTemporaryDir dir;
    // The timed part is the whole of fillTable: creating the table, opening it, adding the rows
    // and committing the group. fillSqlite likewise includes its schema and commit.
    for (auto _ : state)
        fillTable(dir.path(), kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append_SQLite(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state)
        fillSqlite(QDir(dir.path()).filePath(QStringLiteral("a.sqlite")), kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- FindKey at random ---------------------------------------------------------------------------

void BM_FindKey_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NUMERO");
    // This one reference serves all lookups: after each findKey it gives the value of the record
    // just found.
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    for (auto _ : state) {
        double sum = 0;
        for (const QString &n : data().lookups) {
            if (!t.findKey({n}))
                state.SkipWithError("missing key");
            sum += total.asFloat();
        }
        // The sum is handed to the benchmark library so that the compiler cannot drop the reads as
        // unused work. It is not compared with the SQLite side.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FindKey_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, Mode::Off);
    // Numbers are unique, so LIMIT 1 does not hide other matches; it lets SQLite stop at the first
    // row.
    benchsql::Statement st(db, "SELECT * FROM ingreso1 WHERE numero = ? ORDER BY rowid LIMIT 1");
    for (auto _ : state) {
        double sum = 0;
        db.exec("BEGIN");
        for (const QString &n : data().lookups) {
            st.bind(1, n);
            if (!st.step())
                state.SkipWithError("missing key");
            sum += st.columnDouble(4);
            // SQLite refuses new bindings on a statement that is still in the middle of its rows,
            // so it is reset before the next key is bound. The last reset also ends the read
            // before COMMIT.
            st.reset();
        }
        db.exec("COMMIT");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- A range walk: three months of dates, about an eighth of the table ---------------------------

const QDate kRangeFrom = kFirstDay.addDays(200);
// Days 200 to 290 hold the multiples of 7 from 203 to 287, which are 13 dates and so 13,000 rows.
// As with the counted range, no row falls on a bound.
const QDate kRangeTo = kFirstDay.addDays(290);

void BM_RangeWalk_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "FECHA");
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    // Adds up over all iterations, so it goes to SetItemsProcessed as it is, without multiplying
    // by the iterations.
    qint64 rows = 0;
    for (auto _ : state) {
        double sum = 0;
        // Set inside the timed loop because the SQLite side also binds its bounds in each
        // iteration.
        t.setRange({kRangeFrom}, {kRangeTo});
        for (t.first(); !t.eof(); t.next(), ++rows)
            sum += total.asFloat() + nombre.asString().size();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
}

void BM_RangeWalk_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, Mode::Off);
    // Entries of a SQLite index with equal keys are kept in rowid order, so i_fecha can supply
    // this ordering without a separate sort.
    benchsql::Statement st(
        db, "SELECT * FROM ingreso1 WHERE fecha BETWEEN ? AND ? ORDER BY fecha, rowid");
    qint64 rows = 0;
    for (auto _ : state) {
        double sum = 0;
        db.exec("BEGIN");
        st.bind(1, qint64(kRangeFrom.toJulianDay())).bind(2, qint64(kRangeTo.toJulianDay()));
        for (; st.step(); ++rows)
            sum += readSqliteRow(st);
        st.reset();
        db.exec("COMMIT");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(rows);
}

// --- A full walk in index order (customer name) --------------------------------------------------

void BM_FullWalk_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NOMBRE");
    db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
    db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            sum += total.asFloat() + nombre.asString().size();
        // Checks that the walk visited each record once in number; a walk that stopped early would
        // otherwise look fast.
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_FullWalk_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, Mode::Off);
    // The collation has to be the one i_nombre was created with, or SQLite could not take the
    // order from that index and would have to sort the rows.
    benchsql::Statement st(db, "SELECT * FROM ingreso1 ORDER BY nombre COLLATE NOCASE");
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        db.exec("BEGIN");
        for (; st.step(); ++n)
            sum += readSqliteRow(st);
        st.reset();
        db.exec("COMMIT");
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// --- Counting a range of 50,000 keys -------------------------------------------------------------

void BM_RangeCount_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "FECHA");
    for (auto _ : state) {
        t.setRange({kCountFrom}, {kCountTo});
        // Asks for the number of records under the range without walking them here. The comparison
        // with inCountRange keeps a wrong count from passing as a fast one.
        if (t.recordCount() != data().inCountRange)
            state.SkipWithError("wrong count");
    }
    state.SetItemsProcessed(state.iterations() * data().inCountRange);
}

void BM_RangeCount_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, Mode::Off);
    benchsql::Statement st(db, "SELECT count(*) FROM ingreso1 WHERE fecha BETWEEN ? AND ?");
    for (auto _ : state) {
        db.exec("BEGIN");
        st.bind(1, qint64(kCountFrom.toJulianDay())).bind(2, qint64(kCountTo.toJulianDay()));
        if (!st.step() || quint32(st.columnInt(0)) != data().inCountRange)
            state.SkipWithError("wrong count");
        st.reset();
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * data().inCountRange);
}

// --- A document browse: the count and the last number of one series under its filter ------------

void BM_SeriesCount_Table(benchmark::State &state)
{
    db::Table t;
    openTable(t, "NUMERO");
    // Matches the numbers that makeRow starts with "A  ", those of the rows where i is divisible
    // by 3. The filter is set once, outside the timed loop, so the loop measures the count and the
    // jump to the end but not setting the filter.
    t.setFilter(QStringLiteral("NUMERO = 'A  *'"));
    t.setFiltered(true);
    for (auto _ : state) {
        const quint32 n = t.recordCount();
        t.last();
        // Rounds up the number of multiples of 3 from 0 to kRecords - 1: (100,000 + 2) / 3 =
        // 33,334, because row 0 belongs to the series as well as row 99,999.
        if (n != quint32((kRecords + 2) / 3))
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(t.fieldByName(QStringLiteral("NUMERO")).asString());
    }
    state.SetItemsProcessed(state.iterations() * ((kRecords + 2) / 3));
}

void BM_SeriesCount_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, Mode::Off);
    // GLOB is case sensitive, so SQLite can turn the fixed prefix into a range on i_numero, which
    // uses the default binary collation. LIKE ignores ASCII case by default and could not use that
    // index in this way.
    benchsql::Statement count(db, "SELECT count(*) FROM ingreso1 WHERE numero GLOB 'A  *'");
    // Reading the same range backwards and stopping after one row gives the highest number of the
    // series, "A  0099999".
    benchsql::Statement last(
        db, "SELECT numero FROM ingreso1 WHERE numero GLOB 'A  *' ORDER BY numero DESC LIMIT 1");
    for (auto _ : state) {
        db.exec("BEGIN");
        if (!count.step() || count.columnInt(0) != (kRecords + 2) / 3)
            state.SkipWithError("wrong count");
        count.reset();
        if (!last.step())
            state.SkipWithError("no last");
        benchmark::DoNotOptimize(QString::fromUtf8(last.columnText(0)));
        last.reset();
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * ((kRecords + 2) / 3));
}

// --- Opening the table and reading its first 30 rows in tag order, in a folder of 400 files ------

void BM_Open30_Table(benchmark::State &state)
{
    // Fetched before the loop so that building the fixture, if this is the first benchmark to need
    // it, is not timed as part of an open.
    const QString company = data().company;
    for (auto _ : state) {
        // The table is a local of the loop body, so each iteration opens it anew and closes it
        // again, and the field lookups are timed too.
        db::Table t;
        t.setDatabaseName(company);
        t.setTableName(QStringLiteral("INGRESO1"));
        t.setIndexName(QStringLiteral("NUMERO"));
        t.open();
        db::Field &numero = t.fieldByName(QStringLiteral("NUMERO"));
        db::Field &fecha = t.fieldByName(QStringLiteral("FECHA"));
        db::Field &cliente = t.fieldByName(QStringLiteral("CLIENTE"));
        db::Field &nombre = t.fieldByName(QStringLiteral("NOMBRE"));
        db::Field &total = t.fieldByName(QStringLiteral("TOTAL"));
        db::Field &observa = t.fieldByName(QStringLiteral("OBSERVA"));
        double sum = 0;
        int n = 0;
        // All six fields are read, as the SQLite side reads all six columns. The limit of 30 is
        // kept by the counter here, where SQLite uses LIMIT.
        for (t.first(); !t.eof() && n < 30; t.next(), ++n)
            sum += numero.asString().size() + fecha.asDate().day() + cliente.asString().size() +
                   nombre.asString().size() + total.asFloat() + observa.asString().size();
        if (n != 30)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Open30_SQLite(benchmark::State &state)
{
    const QString file = data().companySqlite;
    for (auto _ : state) {
        // A new connection per iteration, so the schema is read again each time. There is no BEGIN
        // because the single SELECT runs in a read transaction of its own.
        benchsql::Database db(file);
        // A space sorts before "A", so the rows come from the series without a letter: "
        // 0000001", "   0000002", "   0000004" and so on up to "   0000044".
        benchsql::Statement st(db, "SELECT * FROM ingreso1 ORDER BY numero, rowid LIMIT 30");
        double sum = 0;
        int n = 0;
        // The name is the one text decoded here, as it can hold accents; the other three are plain
        // ASCII, where bytes and characters are equal in number.
        for (; st.step(); ++n)
            sum += st.columnText(0).size() + QDate::fromJulianDay(st.columnInt64(1)).day() +
                   st.columnText(2).size() + QString::fromUtf8(st.columnText(3)).size() +
                   st.columnDouble(4) + st.columnText(5).size();
        if (n != 30)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
}

// Loading 100,000 rows is long enough to time in one pass, so the library is kept from choosing a
// number of iterations itself.
BENCHMARK(BM_Append_Table)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindKey_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKey_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeWalk_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeWalk_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWalk_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWalk_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeCount_Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RangeCount_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeriesCount_Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeriesCount_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open30_Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open30_SQLite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the benchmarks run, since they and the fixture they build are the first
    // to use the engine.
    qputenv("QUANTORIA_DB_NOSYNC", "1"); // like-for-like with synchronous=OFF
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (ours / SQLite, below 1 is faster):\n");
    // The two names must be those of the registered functions, ours first and SQLite second, as
    // the ratio is ours divided by SQLite's. The titles are fixed text: changing kRecords, the
    // date ranges or kOtherTables does not update them.
    reporter.printRatio("Append 100,000 with 3 indexes", "BM_Append_Table", "BM_Append_SQLite",
                        "(one group / one transaction, no syncs)");
    reporter.printRatio("FindKey", "BM_FindKey_Table", "BM_FindKey_SQLite");
    reporter.printRatio("Range walk", "BM_RangeWalk_Table", "BM_RangeWalk_SQLite");
    reporter.printRatio("Full walk in index order", "BM_FullWalk_Table", "BM_FullWalk_SQLite");
    reporter.printRatio("Count of a range of 50,000 keys", "BM_RangeCount_Table",
                        "BM_RangeCount_SQLite");
    reporter.printRatio("Series count and last number", "BM_SeriesCount_Table",
                        "BM_SeriesCount_SQLite");
    reporter.printRatio("Open, first 30 rows, 400 files", "BM_Open30_Table", "BM_Open30_SQLite",
                        "(open included)");
    // Covers the whole process, including the fixture and both engines, so it cannot be assigned
    // to one side.
    std::printf("Peak memory of the process: %.1f MB\n", benchreport::peakKb() / 1024.0);
    benchmark::Shutdown();
    return 0;
}
