// The table engine beside SQLite on the same data and disk: appending 100,000 invoice headers as
// one group of writes, a full scan reading every field (converted, and as its stored bytes), and
// reads by record number; the run ends
// with the ratios and the figures the engine is held to (GB/s of the scan, peak memory).
//
//   bench_db                     the comparisons (Google Benchmark flags accepted)
//   bench_db --million [folder]  a million appends as one group, syncs skipped, then opening and
//                                scanning them: the peak memory of each step
//
// Equal durability: the appends are one group of writes with the engine's syncs on, against
// SQLite inserting the same rows in one transaction with WAL and synchronous=FULL (durable at
// commit, as the group is). SQLite's reads run inside one read transaction, as a program reading
// a listing would. The scan is also compared with reading the table file itself in 1 MB reads.
#include "bench/comun/bench_report.h"
#include "bench/comun/sqlite_bench.h"
#include "platform/db/catalog.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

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

// --- Table engine --------------------------------------------------------------------------------

// Appends the rows as one group of writes (all or none), as an import does.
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
    db::WriteGroup group(folder);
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
    group.commit();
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

// Every field as its stored bytes, converting nothing: what a scan costs when the caller converts
// only the fields it asks for (a filter looking at a code, a copy, a checksum). Sizes and bytes
// are summed as integers: a floating-point sum would chain each field's addition to the one
// before and time the additions rather than the reading.
quint64 readAllViews(const std::vector<db::Field *> &fields)
{
    quint64 sum = 0;
    for (db::Field *f : fields) {
        const QByteArrayView v = f->raw();
        sum += quint64(v.size()) + uchar(v.front());
    }
    return sum;
}

// --- SQLite --------------------------------------------------------------------------------------

void fillSqlite(const QString &file, int records)
{
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    benchsql::Database db(file, benchsql::Mode::WalFull);
    QByteArray create = "CREATE TABLE ingreso1 (", insert = "INSERT INTO ingreso1 VALUES (";
    for (size_t c = 0; c < kColumns.size(); ++c) {
        const char *type = kColumns[c].type == db::FieldType::Character ? "TEXT"
                           : kColumns[c].type == db::FieldType::Numeric ? "REAL"
                                                                        : "INTEGER";
        create += QByteArray(c ? ", " : "") + kColumns[c].name + " " + type;
        insert += c ? ", ?" : "?";
    }
    db.exec(create + ")");
    benchsql::Statement st(db, insert + ")");
    db.exec("BEGIN");
    for (int i = 0; i < records; ++i) {
        const Row r = makeRow(i);
        for (size_t c = 0; c < kColumns.size(); ++c) {
            const int p = int(c) + 1;
            switch (kColumns[c].type) {
            case db::FieldType::Character:
                st.bind(p, r.text[c]);
                break;
            case db::FieldType::Date:
                st.bind(p, qint64(r.date[c].toJulianDay()));
                break;
            case db::FieldType::Logical:
                st.bind(p, int(r.logical[c]));
                break;
            default:
                st.bind(p, r.number[c]);
                break;
            }
        }
        st.run();
    }
    db.exec("COMMIT");
}

double readSqliteRow(const benchsql::Statement &st)
{
    double sum = 0;
    for (size_t c = 0; c < kColumns.size(); ++c) {
        const int i = int(c);
        switch (kColumns[c].type) {
        case db::FieldType::Character: {
            const QByteArrayView u = st.columnText(i);
            sum += QString::fromUtf8(u.data(), u.size()).size();
            break;
        }
        case db::FieldType::Date:
            sum += QDate::fromJulianDay(st.columnInt64(i)).day();
            break;
        case db::FieldType::Logical:
            sum += st.columnInt(i) != 0;
            break;
        default:
            sum += st.columnDouble(i);
            break;
        }
    }
    return sum;
}

// --- Shared data for the read benchmarks ---------------------------------------------------------

struct Data {
    QTemporaryDir dir;
    QString sqliteFile;
    QString tableFile;
    std::vector<quint32> order; // a shuffled list of record numbers
    Data()
    {
        fillTable(dir.path(), kRecords);
        tableFile = db::findTableFile(dir.path(), QStringLiteral("INGRESO1"));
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

// --- Benchmarks ----------------------------------------------------------------------------------

// The process's peak memory during a benchmark and how much of it the benchmark added, in MB, by
// benchmark name, for the closing lines (and as counters).
std::map<std::string, std::pair<double, double>> g_peakMb;

class PeakMemory {
public:
    PeakMemory() : before_(benchreport::currentKb()) { benchreport::resetPeak(); }
    void report(benchmark::State &state, const std::string &name)
    {
        const long peak = benchreport::peakKb();
        state.counters["peak_MB"] = double(peak) / 1024.0;
        state.counters["added_MB"] = double(peak - before_) / 1024.0;
        g_peakMb[name] = {double(peak) / 1024.0, double(peak - before_) / 1024.0};
    }

private:
    long before_;
};

void BM_Append_Table(benchmark::State &state)
{
    QTemporaryDir dir;
    PeakMemory memory;
    for (auto _ : state)
        fillTable(dir.path(), kRecords);
    memory.report(state, "engine");
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append_SQLite(benchmark::State &state)
{
    QTemporaryDir dir;
    PeakMemory memory;
    for (auto _ : state)
        fillSqlite(QDir(dir.path()).filePath(QStringLiteral("a.sqlite")), kRecords);
    memory.report(state, "SQLite");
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
    state.SetBytesProcessed(state.iterations() * QFileInfo(data().tableFile).size());
}

void BM_Scan_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, benchsql::Mode::WalFull);
    benchsql::Statement st(db, "SELECT * FROM ingreso1");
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

void BM_ScanViews_Table(benchmark::State &state)
{
    db::Table t;
    t.setDatabaseName(data().dir.path());
    t.setTableName(QStringLiteral("INGRESO1"));
    t.open();
    std::vector<db::Field *> fields;
    for (const Column &c : kColumns)
        fields.push_back(&t.fieldByName(QString::fromLatin1(c.name)));
    for (auto _ : state) {
        quint64 sum = 0;
        int n = 0;
        for (t.first(); !t.eof(); t.next(), ++n)
            sum += readAllViews(fields);
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetBytesProcessed(state.iterations() * QFileInfo(data().tableFile).size());
}

// SQLite's columns as it keeps them: text as its bytes (no QString), numbers as they are stored.
void BM_ScanViews_SQLite(benchmark::State &state)
{
    benchsql::Database db(data().sqliteFile, benchsql::Mode::WalFull);
    benchsql::Statement st(db, "SELECT * FROM ingreso1");
    for (auto _ : state) {
        quint64 sum = 0; // text and integers, as in the engine's loop
        double numbers = 0; // the columns SQLite keeps as floating point
        int n = 0;
        db.exec("BEGIN");
        for (; st.step(); ++n) {
            for (size_t c = 0; c < kColumns.size(); ++c) {
                const int i = int(c);
                switch (kColumns[c].type) {
                case db::FieldType::Character: {
                    const QByteArrayView u = st.columnText(i);
                    sum += quint64(u.size()) + (u.isEmpty() ? 0 : uchar(u.front()));
                    break;
                }
                case db::FieldType::Date:
                case db::FieldType::Logical:
                    sum += quint64(st.columnInt64(i));
                    break;
                default:
                    numbers += st.columnDouble(i);
                    break;
                }
            }
        }
        st.reset();
        db.exec("COMMIT");
        if (n != kRecords)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(numbers);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Reading the table file itself, warm, in 1 MB reads: how fast a scan could possibly go.
void BM_Scan_File(benchmark::State &state)
{
    const int fd = ::open(QFile::encodeName(data().tableFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open the table file");
        return;
    }
    std::vector<char> buffer(1 << 20);
    qint64 total = 0;
    for (auto _ : state) {
        qint64 at = 0;
        for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0;)
            at += n;
        benchmark::DoNotOptimize(buffer.data());
        total += at;
    }
    ::close(fd);
    state.SetBytesProcessed(total);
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
    benchsql::Database db(data().sqliteFile, benchsql::Mode::WalFull);
    benchsql::Statement st(db, "SELECT * FROM ingreso1 WHERE rowid = ?");
    for (auto _ : state) {
        double sum = 0;
        db.exec("BEGIN");
        for (quint32 r : data().order) {
            st.bind(1, qint64(r));
            if (!st.step())
                state.SkipWithError("missing row");
            sum += readSqliteRow(st);
            st.reset();
        }
        db.exec("COMMIT");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Append_Table)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append_SQLite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Scan_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanViews_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanViews_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_File)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByRecNo_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadByRecNo_SQLite)->Unit(benchmark::kMillisecond);

// --- A million appends: memory -------------------------------------------------------------------

int million(const QString &folder)
{
    constexpr int kMillion = 1000000;
    qputenv("QUANTORIA_DB_NOSYNC", "1"); // this run measures memory, not the disk
    if (!db::tableExists(folder, QStringLiteral("INGRESO1"))) {
        benchreport::resetPeak();
        const long before = benchreport::currentKb();
        std::printf("Appending %d records as one group of writes (syncs skipped)...\n", kMillion);
        QElapsedTimer timer;
        timer.start();
        fillTable(folder, kMillion);
        std::printf("Appended in %.1f s; peak memory %.1f MB (%.1f MB above the start)\n",
                    timer.elapsed() / 1000.0, benchreport::peakKb() / 1024.0,
                    (benchreport::peakKb() - before) / 1024.0);
    }
    const qint64 bytes = QFileInfo(db::findTableFile(folder, QStringLiteral("INGRESO1"))).size();
    benchreport::resetPeak();
    const long before = benchreport::peakKb();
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
                before / 1024.0, benchreport::peakKb() / 1024.0);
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
    std::printf(
        "Engine: syncs on, appends in one group of writes. SQLite: %s, inserts in one transaction, "
        "reads in one read transaction.\n",
        benchsql::describe(benchsql::Mode::WalFull));
    benchmark::Initialize(&argc, argv);
    benchreport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTable engine time / SQLite time (below 1 is faster than SQLite):\n");
    reporter.printRatio("100,000 appends as one group", "BM_Append_Table", "BM_Append_SQLite",
                        "(durable at commit on both sides)");
    reporter.printRatio("Full scan, every field", "BM_Scan_Table", "BM_Scan_SQLite");
    reporter.printRatio("Full scan, every field as stored", "BM_ScanViews_Table",
                        "BM_ScanViews_SQLite");
    reporter.printRatio("Reads by record number", "BM_ReadByRecNo_Table", "BM_ReadByRecNo_SQLite");
    for (const auto &[who, mb] : g_peakMb)
        std::printf("  Peak memory while appending, %-6s %6.1f MB (%.1f MB above the start)\n",
                    who.c_str(), mb.first, mb.second);
    const double scan = reporter.seconds("BM_Scan_Table");
    const double file = reporter.seconds("BM_Scan_File");
    if (scan > 0 && file > 0) {
        const double bytes = double(QFileInfo(data().tableFile).size());
        std::printf("\nFull scan: %.2f GB/s (reading the file itself: %.2f GB/s)\n",
                    bytes / scan / 1e9, bytes / file / 1e9);
        const double views = reporter.seconds("BM_ScanViews_Table");
        if (views > 0)
            std::printf("Full scan, every field as its stored bytes: %.2f GB/s\n",
                        bytes / views / 1e9);
    }
    benchmark::Shutdown();
    return 0;
}
