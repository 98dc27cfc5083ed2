// The table engine beside SQLite on the same data: appending, a full scan and reads by record
// number over a 100,000-record invoice-header table; the run ends with the ratios.
//
//   bench_db                     the three comparisons (Google Benchmark flags accepted)
//   bench_db --million [folder]  peak memory while opening and scanning a 1,000,000-record table
//   bench_db --sync              the engine forcing each post to the disk (SQLite still does not)
//
// SQLite runs with synchronous=OFF, handing its writes to the system without waiting for the
// disk; the engine is run the same way (its syncs skipped, everything else as in use) unless
// --sync is given. bench_dbshare measures both with their syncs.
#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 100000;

struct Column {
    const char *name;
    db::FieldType type;
    int width;
    int decimals;
};

// An invoice header: document number, date, customer, amounts per VAT group, flags.
const std::vector<Column> kColumns = {
    {"NUMERO", db::FieldType::Character, 10, 0},  {"FECHA", db::FieldType::Date, 8, 0},
    {"CLIENTE", db::FieldType::Character, 6, 0},  {"NOMBRE", db::FieldType::Character, 40, 0},
    {"NIF", db::FieldType::Character, 12, 0},     {"BASE1", db::FieldType::Numeric, 12, 2},
    {"BASE2", db::FieldType::Numeric, 12, 2},     {"BASE3", db::FieldType::Numeric, 12, 2},
    {"IVA1", db::FieldType::Numeric, 5, 2},       {"IVA2", db::FieldType::Numeric, 5, 2},
    {"IVA3", db::FieldType::Numeric, 5, 2},       {"RE1", db::FieldType::Numeric, 5, 2},
    {"RE2", db::FieldType::Numeric, 5, 2},        {"RE3", db::FieldType::Numeric, 5, 2},
    {"RETENIDO", db::FieldType::Numeric, 12, 2},  {"TOTAL", db::FieldType::Numeric, 12, 2},
    {"PENDIENTE", db::FieldType::Numeric, 12, 2}, {"EURO", db::FieldType::Logical, 1, 0},
    {"FACTURADO", db::FieldType::Logical, 1, 0},  {"AGENTE", db::FieldType::Character, 3, 0},
    {"VENCE", db::FieldType::Date, 8, 0},         {"OBSERVA", db::FieldType::Character, 60, 0},
};

db::TableLayout layout()
{
    db::TableLayout l;
    l.name = QStringLiteral("INGRESO1");
    for (const Column &c : kColumns)
        l.fields.append({QString::fromLatin1(c.name), c.type, c.width, c.decimals});
    return l;
}

// The value of column c in row i, the same for both engines.
constexpr size_t kColumnCount = 22;
struct Row {
    QString text[kColumnCount];
    double number[kColumnCount];
    QDate date[kColumnCount];
    bool logical[kColumnCount];
};

Row makeRow(int i)
{
    Q_ASSERT(kColumns.size() == kColumnCount);
    Row r{};
    for (size_t c = 0; c < kColumns.size(); ++c) {
        switch (kColumns[c].type) {
        case db::FieldType::Character:
            r.text[c] = c == 0 ? QStringLiteral("A  %1").arg(i, 7, 10, QLatin1Char('0'))
                               : QStringLiteral("%1 Peña %2")
                                     .arg(QLatin1String(kColumns[c].name))
                                     .arg(i % 997)
                                     .left(kColumns[c].width);
            break;
        case db::FieldType::Date:
            r.date[c] = QDate(2024, 1, 1).addDays(i % 700 + int(c));
            break;
        case db::FieldType::Logical:
            r.logical[c] = (i + int(c)) % 3 == 0;
            break;
        default:
            r.number[c] = kColumns[c].width == 5 ? double((i + c) % 22)
                                                 : double((i * 37 + int(c)) % 100000) / 100.0;
            break;
        }
    }
    return r;
}

// --- Table engine ---------------------------------------------------------------------------------

void fillTable(const QString &folder, int records)
{
    db::createTable(folder, layout(), {true, text::CodePage::Windows1252});
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("ingreso1"));
    t.open();
    std::vector<db::Field *> fields;
    for (const Column &c : kColumns)
        fields.push_back(&t.fieldByName(QString::fromLatin1(c.name)));
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        t.append();
        for (size_t c = 0; c < kColumns.size(); ++c) {
            switch (kColumns[c].type) {
            case db::FieldType::Character:
                fields[c]->setAsString(r.text[c]);
                break;
            case db::FieldType::Date:
                fields[c]->setAsDate(r.date[c]);
                break;
            case db::FieldType::Logical:
                fields[c]->setAsBoolean(r.logical[c]);
                break;
            default:
                fields[c]->setAsFloat(r.number[c]);
                break;
            }
        }
        t.post();
    }
}

// Reads every field of the current record as its own type; returns something to keep.
double readAllFields(const std::vector<db::Field *> &fields)
{
    double sum = 0;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        switch (kColumns[c].type) {
        case db::FieldType::Character:
            sum += fields[c]->asString().size();
            break;
        case db::FieldType::Date:
            sum += fields[c]->asDate().day();
            break;
        case db::FieldType::Logical:
            sum += fields[c]->asBoolean();
            break;
        default:
            sum += fields[c]->asFloat();
            break;
        }
    }
    return sum;
}

// --- SQLite ---------------------------------------------------------------------------------------

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3 *openSqlite(const QString &file)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(QFile::encodeName(file).constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr), db);
    return db;
}

void fillSqlite(const QString &file, int records)
{
    QFile::remove(file);
    sqlite3 *db = openSqlite(file);
    std::string create = "CREATE TABLE ingreso1 (", insert = "INSERT INTO ingreso1 VALUES (";
    for (size_t c = 0; c < kColumns.size(); ++c) {
        const char *type = kColumns[c].type == db::FieldType::Character ? "TEXT"
                           : kColumns[c].type == db::FieldType::Numeric ? "REAL"
                                                                        : "INTEGER";
        create += std::string(c ? ", " : "") + kColumns[c].name + " " + type;
        insert += c ? ", ?" : "?";
    }
    check(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), db);
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        for (size_t c = 0; c < kColumns.size(); ++c) {
            const int p = int(c) + 1;
            switch (kColumns[c].type) {
            case db::FieldType::Character: {
                const QByteArray u = r.text[c].toUtf8();
                sqlite3_bind_text(st, p, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            case db::FieldType::Date:
                sqlite3_bind_int64(st, p, r.date[c].toJulianDay());
                break;
            case db::FieldType::Logical:
                sqlite3_bind_int(st, p, r.logical[c]);
                break;
            default:
                sqlite3_bind_double(st, p, r.number[c]);
                break;
            }
        }
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double readSqliteRow(sqlite3_stmt *st)
{
    double sum = 0;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        const int i = int(c);
        switch (kColumns[c].type) {
        case db::FieldType::Character:
            sum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i))
                       .size();
            break;
        case db::FieldType::Date:
            sum += QDate::fromJulianDay(sqlite3_column_int64(st, i)).day();
            break;
        case db::FieldType::Logical:
            sum += sqlite3_column_int(st, i) != 0;
            break;
        default:
            sum += sqlite3_column_double(st, i);
            break;
        }
    }
    return sum;
}

// --- Shared data for the read benchmarks ------------------------------------------------------------

struct Data {
    QTemporaryDir dir;
    QString sqliteFile;
    std::vector<quint32> order; // a shuffled list of record numbers
    Data()
    {
        fillTable(dir.path(), kRecords);
        sqliteFile = QDir(dir.path()).filePath(QStringLiteral("ingreso1.sqlite"));
        fillSqlite(sqliteFile, kRecords);
        order.resize(kRecords);
        for (int i = 0; i < kRecords; ++i)
            order[size_t(i)] = quint32(i + 1);
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
    }
};

Data &data()
{
    static Data d;
    return d;
}

// --- Benchmarks -----------------------------------------------------------------------------------

void BM_Append_Table(benchmark::State &state)
{
    QTemporaryDir dir;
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

void BM_Scan_Table(benchmark::State &state)
{
    db::Table t;
    t.setDatabaseName(data().dir.path());
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    std::vector<db::Field *> fields;
    for (const Column &c : kColumns)
        fields.push_back(&t.fieldByName(QString::fromLatin1(c.name)));
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            sum += readAllFields(fields);
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Scan_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM ingreso1", -1, &st, nullptr), db);
    for (auto _ : state) {
        double sum = 0;
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += readSqliteRow(st);
            ++n;
        }
        sqlite3_reset(st);
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadByRecNo_Table(benchmark::State &state)
{
    db::Table t;
    t.setDatabaseName(data().dir.path());
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    std::vector<db::Field *> fields;
    for (const Column &c : kColumns)
        fields.push_back(&t.fieldByName(QString::fromLatin1(c.name)));
    for (auto _ : state) {
        double sum = 0;
        for (quint32 r : data().order) {
            t.setRecNo(r);
            sum += readAllFields(fields);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadByRecNo_SQLite(benchmark::State &state)
{
    sqlite3 *db = openSqlite(data().sqliteFile);
    sqlite3_stmt *st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM ingreso1 WHERE rowid = ?", -1, &st, nullptr), db);
    for (auto _ : state) {
        double sum = 0;
        for (quint32 r : data().order) {
            sqlite3_bind_int64(st, 1, r);
            if (sqlite3_step(st) != SQLITE_ROW)
                state.SkipWithError("missing row");
            sum += readSqliteRow(st);
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Append_Table)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scan_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByRecNo_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByRecNo_SQLite)->Unit(benchmark::kMillisecond);

// Keeps each run's time so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// --- Memory of a million-record scan --------------------------------------------------------------

long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

int million(const QString &folder)
{
    constexpr int kMillion = 1000000;
    if (!db::tableExists(folder, QStringLiteral("INGRESO1"))) {
        resetPeak();
        std::printf("Creating %d records...\n", kMillion);
        fillTable(folder, kMillion);
        std::printf("Peak memory while appending: %.1f MB\n", peakKb() / 1024.0);
    }
    const qint64 bytes = QFileInfo(db::findTableFile(folder, QStringLiteral("INGRESO1"))).size();
    resetPeak();
    const long before = peakKb();
    db::Table t;
    t.setDatabaseName(folder);
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    std::vector<db::Field *> fields;
    for (const Column &c : kColumns)
        fields.push_back(&t.fieldByName(QString::fromLatin1(c.name)));
    double sum = 0;
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n)
        sum += readAllFields(fields);
    const quint32 count = t.recordCount();
    std::printf("Scanned %d records (%u counted, file %.1f MB, checksum %.0f)\n", n, count,
                bytes / 1048576.0, sum);
    std::printf("Peak memory: %.1f MB before opening, %.1f MB at the end of the scan\n",
                before / 1024.0, peakKb() / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--million") {
        if (argc >= 3)
            return million(QString::fromLocal8Bit(argv[2]));
        QTemporaryDir dir;
        return million(dir.path());
    }
    bool sync = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--sync") {
            sync = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    if (!sync)
        qputenv("QUANTORIA_DB_NOSYNC", "1"); // like-for-like with synchronous=OFF
    std::printf("Engine syncs: %s; SQLite: synchronous=OFF\n", sync ? "on" : "off");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTable engine time / SQLite time (below 1 is faster than SQLite):\n");
    for (const char *what : {"Append", "Scan", "ReadByRecNo"}) {
        const std::string a = std::string("BM_") + what + "_Table",
                          b = std::string("BM_") + what + "_SQLite";
        if (reporter.seconds.count(a) && reporter.seconds.count(b))
            std::printf("  %-12s %.2f\n", what, reporter.seconds[a] / reporter.seconds[b]);
    }
    benchmark::Shutdown();
    return 0;
}
