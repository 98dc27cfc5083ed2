// A second workstation for the sharing tests: one command per run, on a table in a folder.
//
//   dbworker append FOLDER TABLE N TAG       append N records, CODIGO = TAG + number
//   dbworker appendlater FOLDER TABLE TAG    open, say "open", wait for a line, append CODIGO = TAG1
//   dbworker increment FOLDER TABLE N        N times: edit record 1 (waiting out its lock), SALDO + 1
//   dbworker hold FOLDER TABLE RECNO         edit record RECNO, say "held", wait for a line, cancel
//   dbworker exclusive FOLDER TABLE          open exclusively, say "open", wait for a line
//   dbworker edit FOLDER TABLE RECNO         try to edit RECNO once: prints "ok" or the engine code
//   dbworker open FOLDER TABLE               try to open: prints "ok" or the engine code
//   dbworker groups FOLDER TAG N KILLAT      N groups of writes (see runGroups); with KILLAT > 0 the
//                                            process kills itself at that file operation
//   dbworker powercut FOLDER TAG N OPS SEED  N groups; the power fails at file operation OPS
//   dbworker holdgroup FOLDER TAG            one group, say "written", wait for a line, then commit
//   dbworker groupwrite FOLDER TABLE TAG N   one group: N appends (CODIGO = TAG + number) and a new
//                                            NOMBRE for record 1; say "written", wait, then commit
//   dbworker regenerate FOLDER TABLE [KILLAT]  open, build every tag again (Table::regenerateIndexes),
//                                            killing itself at file operation KILLAT when given
//   dbworker check FOLDER TABLE              open, walk every tag: prints "ok" or the problems found
//   dbworker droptag FOLDER TABLE TAG        open and drop the tag TAG (Table::deleteIndex)
//   dbworker recover FOLDER TABLE KILLAT     open (rolling back what dead writers left), killing
//                                            itself at file operation KILLAT; prints "ok"
//   dbworker stress FOLDER TAG SEED KILLAT LOG  documents with a number series for ever (see
//                                            runStress); KILLAT > 0 kills itself at that operation
//   dbworker slowcommit FOLDER TABLE N MS    one group of N appends (CODIGO = LENTO + number); say
//                                            "committing", commit with every write and sync MS ms
//                                            slower (a slow share), say "committed"
//   dbworker holdwrite FOLDER TABLE          append a record, take the table's write lock, say
//                                            "held", wait for a line (a stuck holder), let it go
//
// Lines go to stdout; any other failure prints "error CODE TEXT" and exits with 2.
#include "platform/db/error.h"
#include "platform/db/file.h"
#include "platform/db/journal.h"
#include "platform/db/locking.h"
#include "platform/db/table.h"

#include <QRandomGenerator>
#include <QString>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

namespace {

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

void openTable(db::Table &t, const char *folder, const char *table, bool exclusive = false)
{
    t.setDatabaseName(QString::fromLocal8Bit(folder));
    t.setTableName(QString::fromLocal8Bit(table));
    t.setExclusive(exclusive);
    t.open();
}

// Edit with the wait the program uses: retry at once while another holder has the record.
void editWaiting(db::Table &t)
{
    for (;;) {
        try {
            t.edit();
            return;
        } catch (const db::EngineError &e) {
            if (e.code() != db::ErrorCode::RecordLocked)
                throw;
        }
    }
}

// One document of a group: a header in CABECERA, five lines in LINEAS and two instalments in
// PLAZOS (all with CODIGO = code), and one unit added to SALDO of STOCK's record 1.
void writeDocument(const char *folder, const QString &code)
{
    db::Table cab, lin, pla, stock;
    openTable(cab, folder, "CABECERA");
    openTable(lin, folder, "LINEAS");
    openTable(pla, folder, "PLAZOS");
    openTable(stock, folder, "STOCK");
    const auto add = [&](db::Table &t, const QString &name) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(code);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(name);
        t.post();
    };
    add(cab, QStringLiteral("cabecera"));
    for (int i = 1; i <= 5; ++i)
        add(lin, QStringLiteral("linea %1").arg(i));
    stock.setRecNo(1);
    editWaiting(stock);
    db::Field &saldo = stock.fieldByName(QStringLiteral("SALDO"));
    saldo.setAsFloat(saldo.asFloat() + 1);
    stock.post();
    for (int i = 1; i <= 2; ++i)
        add(pla, QStringLiteral("plazo %1").arg(i));
}

// Retries a whole group while another writer holds what it needs (as a caller that waits would).
void runGroups(const char *folder, const QString &tag, int n)
{
    for (int i = 1; i <= n; ++i) {
        const QString code = tag + QString::number(i);
        for (;;) {
            try {
                db::WriteGroup group(QString::fromLocal8Bit(folder));
                writeDocument(folder, code);
                group.commit();
                break;
            } catch (const db::EngineError &e) {
                if (e.code() != db::ErrorCode::RecordLocked)
                    throw;
            }
        }
        std::printf("committed %s\n", code.toLatin1().constData());
        std::fflush(stdout);
    }
}

// One document of the stress test: a number from SERIE's record 1, a header in CABECERA, five
// lines in LINEAS and two instalments in PLAZOS, all with CODIGO = code and NUMERO = the number.
// The number is taken first or last (then the header is edited to carry it), so the appends of
// several writers interleave; some groups are rolled back on purpose. Returns the number, 0 when
// the group was rolled back.
qint64 stressDocument(const char *folder, db::Table &serie, db::Table &cab, db::Table &lin,
                      db::Table &pla, const QString &code, QRandomGenerator &random)
{
    db::WriteGroup group(QString::fromLocal8Bit(folder));
    const auto take = [&] {
        serie.setRecNo(1);
        serie.edit(); // RecordLocked while another group holds the series: the whole group waits
        db::Field &n = serie.fieldByName(QStringLiteral("NUMERO"));
        n.setAsInteger(n.asInteger() + 1);
        serie.post();
        return serie.fieldByName(QStringLiteral("NUMERO")).asInteger();
    };
    const auto add = [&](db::Table &t, const QString &name, qint64 number) {
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(code);
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(name);
        if (number > 0)
            t.fieldByName(QStringLiteral("NUMERO")).setAsInteger(number);
        t.post();
    };
    const bool numberFirst = random.bounded(2) == 0;
    qint64 number = numberFirst ? take() : 0;
    add(cab, QStringLiteral("cabecera"), number);
    const quint32 header = cab.recNo();
    for (int i = 1; i <= 5; ++i)
        add(lin, QStringLiteral("linea %1").arg(i), number);
    if (random.bounded(8) == 0) {
        group.rollback();
        return 0;
    }
    if (!numberFirst) {
        number = take();
        cab.setRecNo(header);
        cab.edit();
        cab.fieldByName(QStringLiteral("NUMERO")).setAsInteger(number);
        cab.post();
        lin.setRange({code}, {code}); // this document's lines
        for (lin.first(); !lin.eof();) {
            lin.edit();
            lin.fieldByName(QStringLiteral("NUMERO")).setAsInteger(number);
            lin.post();
            lin.next();
        }
        lin.cancelRange();
    }
    for (int i = 1; i <= 2; ++i)
        add(pla, QStringLiteral("plazo %1").arg(i), number);
    group.commit();
    return number;
}

// Stores documents for ever, each whole or not at all, logging each committed one ("CODE NUMBER")
// to log before the next begins; now and then regenerates an index. A group that meets a lock
// (another writer's group, a rollback under way) is retried whole after a short pause.
int runStress(const char *folder, const QString &tag, quint64 seed, const char *logPath)
{
    QRandomGenerator random(quint32(seed ^ (seed >> 32)));
    std::FILE *log = std::fopen(logPath, "a");
    if (!log)
        return 2;
    db::Table serie, cab, lin, pla;
    // A writer that starts while others finish dead writers' groups may find a table locked for
    // longer than the wait (on an emulated machine, with writers killed every second or so): it
    // tries again, as a user would.
    for (;;) {
        try {
            openTable(serie, folder, "SERIE");
            openTable(cab, folder, "CABECERA");
            openTable(lin, folder, "LINEAS");
            openTable(pla, folder, "PLAZOS");
            break;
        } catch (const db::EngineError &e) {
            if (e.code() != db::ErrorCode::RecordLocked)
                throw;
            for (db::Table *t : {&serie, &cab, &lin, &pla})
                t->close();
            QThread::msleep(100 + random.bounded(400));
        }
    }
    lin.setIndexName(QStringLiteral("CODIGO"));
    for (int i = 1;; ++i) {
        const QString code = tag + QLatin1Char('-') + QString::number(i);
        for (;;) {
            try {
                // Now and then an index built anew under the others' feet (as the index repair does).
                if (random.bounded(150) == 0) {
                    db::Table *const tables[] = {&cab, &lin, &pla};
                    tables[random.bounded(3)]->regenerateIndexes();
                }
                const qint64 number = stressDocument(folder, serie, cab, lin, pla, code, random);
                if (number > 0) {
                    std::fprintf(log, "%s %lld\n", code.toLatin1().constData(),
                                 static_cast<long long>(number));
                    std::fflush(log);
                }
                break;
            } catch (const db::EngineError &e) {
                if (e.code() != db::ErrorCode::RecordLocked)
                    throw;
                QThread::usleep(200 + random.bounded(2000));
            }
        }
    }
}

int run(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (argc < 4)
        return 2;
    db::Table t;
    if (cmd == "stress" && argc == 7) {
        const int killAt = std::atoi(argv[5]);
        std::unique_ptr<db::WriteFault> fault;
        if (killAt > 0)
            fault = std::make_unique<db::WriteFault>(killAt, db::WriteFault::Kind::Crash);
        return runStress(argv[2], QString::fromLocal8Bit(argv[3]), quint64(std::atoll(argv[4])),
                         argv[6]);
    }
    if (cmd == "groupwrite" && argc == 6) {
        db::WriteGroup group(QString::fromLocal8Bit(argv[2]));
        openTable(t, argv[2], argv[3]);
        for (int i = 1; i <= std::atoi(argv[5]); ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QString::fromLocal8Bit(argv[4]) + QString::number(i));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("escrito %1").arg(i));
            t.post();
        }
        t.setRecNo(1);
        t.edit();
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("cambiado"));
        t.post();
        say("written");
        waitForLine();
        group.commit();
        return 0;
    }
    if (cmd == "regenerate") {
        std::unique_ptr<db::WriteFault> fault;
        if (argc == 5)
            fault =
                std::make_unique<db::WriteFault>(std::atoi(argv[4]), db::WriteFault::Kind::Crash);
        openTable(t, argv[2], argv[3]);
        t.regenerateIndexes();
        say("ok");
        return 0;
    }
    if (cmd == "droptag" && argc == 5) {
        openTable(t, argv[2], argv[3]);
        t.deleteIndex(QString::fromLocal8Bit(argv[4]));
        return 0;
    }
    if (cmd == "check") {
        try {
            openTable(t, argv[2], argv[3]);
            const QStringList problems = t.checkIndexes();
            say(problems.isEmpty() ? "ok"
                                   : problems.join(QLatin1Char(';')).toLocal8Bit().constData());
        } catch (const db::EngineError &e) {
            std::printf("%d\n", e.code());
        }
        return 0;
    }
    if (cmd == "recover" && argc == 5) {
        db::WriteFault fault(std::atoi(argv[4]), db::WriteFault::Kind::Crash);
        openTable(t, argv[2], argv[3]);
        say("ok");
        return 0;
    }
    if (cmd == "groups" && argc == 6) {
        const int killAt = std::atoi(argv[5]);
        std::unique_ptr<db::WriteFault> fault;
        if (killAt > 0)
            fault = std::make_unique<db::WriteFault>(killAt, db::WriteFault::Kind::Crash);
        runGroups(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if (cmd == "powercut" && argc == 7) {
        db::PowerCut cut(std::atoi(argv[5]), quint64(std::atoll(argv[6])));
        runGroups(argv[2], QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
        return 0;
    }
    if (cmd == "batch" && (argc == 7 || argc == 8)) {
        // n appends with CODIGO code as one group, ended by a crash (or, with a seed, a power
        // cut) at file operation killAt.
        std::unique_ptr<db::WriteFault> fault;
        std::unique_ptr<db::PowerCut> cut;
        if (argc == 8)
            cut = std::make_unique<db::PowerCut>(std::atoi(argv[6]), quint64(std::atoll(argv[7])));
        else if (std::atoi(argv[6]) > 0)
            fault =
                std::make_unique<db::WriteFault>(std::atoi(argv[6]), db::WriteFault::Kind::Crash);
        openTable(t, argv[2], argv[3]);
        db::WriteGroup group(QString::fromLocal8Bit(argv[2]));
        for (int i = 1; i <= std::atoi(argv[5]); ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLocal8Bit(argv[4]));
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("linea %1").arg(i));
            t.post();
        }
        group.commit();
        std::printf("committed %s\n", argv[4]);
        std::fflush(stdout);
        return 0;
    }
    if (cmd == "slowcommit" && argc == 6) {
        openTable(t, argv[2], argv[3]);
        db::WriteGroup group(QString::fromLocal8Bit(argv[2]));
        for (int i = 1; i <= std::atoi(argv[4]); ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("LENTO%1").arg(i));
            t.post();
        }
        say("committing");
        {
            db::SlowWrites slow(std::atoi(argv[5]));
            group.commit();
        }
        say("committed");
        return 0;
    }
    if (cmd == "holdwrite") {
        openTable(t, argv[2], argv[3]);
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("RETIENE"));
        t.post();
        db::Table::WriteLock lock(t);
        say("held");
        waitForLine();
        return 0;
    }
    if (cmd == "holdgroup") {
        db::WriteGroup group(QString::fromLocal8Bit(argv[2]));
        writeDocument(argv[2], QString::fromLocal8Bit(argv[3]));
        say("written");
        waitForLine();
        group.commit();
        return 0;
    }
    if (cmd == "appendlater" && argc == 5) {
        openTable(t, argv[2], argv[3]);
        say("open");
        waitForLine();
        t.append();
        t.fieldByName(QStringLiteral("CODIGO"))
            .setAsString(QString::fromLocal8Bit(argv[4]) + QStringLiteral("1"));
        t.post();
        return 0;
    }
    if (cmd == "append" && argc == 6) {
        openTable(t, argv[2], argv[3]);
        const int n = std::atoi(argv[4]);
        for (int i = 1; i <= n; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO"))
                .setAsString(QString::fromLocal8Bit(argv[5]) + QString::number(i));
            t.post();
        }
    } else if (cmd == "increment" && argc == 5) {
        openTable(t, argv[2], argv[3]);
        const int n = std::atoi(argv[4]);
        for (int i = 0; i < n; ++i) {
            t.setRecNo(1);
            editWaiting(t);
            db::Field &saldo = t.fieldByName(QStringLiteral("SALDO"));
            saldo.setAsFloat(saldo.asFloat() + 1);
            t.post();
        }
    } else if (cmd == "hold" && argc == 5) {
        openTable(t, argv[2], argv[3]);
        t.setRecNo(quint32(std::atoi(argv[4])));
        t.edit();
        say("held");
        waitForLine();
        t.cancel();
    } else if (cmd == "delete" && argc == 5) {
        openTable(t, argv[2], argv[3]);
        t.setRecNo(quint32(std::atoi(argv[4])));
        t.deleteRecord();
    } else if (cmd == "exclusive") {
        openTable(t, argv[2], argv[3], true);
        say("open");
        waitForLine();
    } else if (cmd == "edit" && argc == 5) {
        try {
            openTable(t, argv[2], argv[3]);
            t.setRecNo(quint32(std::atoi(argv[4])));
            t.edit();
            say("ok");
        } catch (const db::EngineError &e) {
            std::printf("%d\n", e.code());
        }
    } else if (cmd == "open") {
        try {
            openTable(t, argv[2], argv[3]);
            say("ok");
        } catch (const db::EngineError &e) {
            std::printf("%d\n", e.code());
        }
    } else {
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A test that wants a refused write quickly shortens the wait for another process's lock.
    if (const char *wait = std::getenv("DBWORKER_WRITE_WAIT_MS"))
        db::locking::setWriteWaitMs(std::atoi(wait));
    // A test that wants a small group to spill its records to the journal lowers the bound.
    if (const char *spill = std::getenv("DBWORKER_SPILL_BYTES"))
        db::journal::setSpillBytes(std::atoll(spill));
    // A test that wants a small group's commit written to the journal in several pieces.
    if (const char *piece = std::getenv("DBWORKER_JOURNAL_PIECE_BYTES"))
        db::journal::setCommitPieceBytes(std::atoll(piece));
    try {
        return run(argc, argv);
    } catch (const db::EngineError &e) {
        std::printf("error %d %s\n", e.code(), e.message().toLocal8Bit().constData());
        return 2;
    }
}
