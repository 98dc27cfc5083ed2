// Damaged production indexes met through a cursor: a tag whose entries no longer match their
// records (bytes of a leaf or an interior block changed, a key changed or a record deleted by
// another program, a damaged number or date in the table, a header length one off) ends every
// walk, search and count within a bound the files give, reports the index-damage code the suite
// offers to repair, and the repair gives back every live record.
//
// Each case runs in a child process under an alarm, so a walk that never ends fails the case
// instead of hanging the suite.
#include "dbtest.h"

#include "platform/db/maintenance.h"

#include <QRandomGenerator>

#include <csignal>
#include <functional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace dbtest;
using db::Table;

namespace {

// With 400 keys of 10 bytes, NUMERO needs at least 4000 bytes, while the cases below treat a block
// as 1024. Its root is therefore an interior block, which several cases need in order to have
// separators and child pointers to damage.
constexpr int kRecords = 400;

// The tags cover different kinds of key: text in both directions, a date joined to text, a number
// and a plain date. The test also hands this declaration to the repair when the definitions inside
// the .mdx cannot serve, so it has to describe the same tags that sound() created.
db::TableLayout damagedLayout()
{
    db::TableLayout l;
    l.name = QStringLiteral("DANADO");
    // One deletion byte comes before the fields, so NUMERO starts at byte 1 of a record, FECHA at
    // 1 + 10 + 6 = 17 and IMPORTE at 25. The first test keeps these offsets by hand, so a change
    // of width or order here must be made there too.
    l.fields = {C("NUMERO", 10), C("CUENTA", 6), D("FECHA"), N("IMPORTE", 10, 3)};
    l.indexes = {
        {QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), false, false},
        {QStringLiteral("INVERSO"), QStringLiteral("NUMERO"), false, true},
        {QStringLiteral("FECCTA"), QStringLiteral("DTOS(FECHA)+CUENTA"), false, true},
        {QStringLiteral("IMPORTE"), QStringLiteral("IMPORTE"), false, false},
        {QStringLiteral("FECHA"), QStringLiteral("FECHA"), false, false},
    };
    return l;
}

// 7919 and 1000 share no factor, so the 400 keys are distinct, yet they arrive in scattered order:
// i = 1 gives N000000919 and i = 2 gives N000000838. Zero padding makes text order equal number
// order.
QString numeroOf(int i) { return QStringLiteral("N%1").arg((i * 7919) % 1000, 9, 10, QChar(u'0')); }

// Reading and changing the bytes of a .mdx by tag name, as an outside program would.
struct MdxBytes {
    QByteArray b;

    // Reads four bytes, lowest first. The quint8 casts matter because char may be signed: a byte
    // 0x80 would otherwise widen to 0xffffff80 and spoil the higher bytes.
    quint32 u32(qint64 at) const
    {
        return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
               quint32(quint8(b[at + 3])) << 24;
    }
    // Stores the lowest byte first so that u32 reads the same value back: 407, which is 0x197,
    // becomes 97 01 00 00.
    void set32(qint64 at, quint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char(v >> (8 * i));
    }
    // The tag count is byte 28 and the tag table starts at 544 with 32 bytes a tag, so the third
    // tag's entry is at 608. Its block number counts units of 512 bytes: block 6 would mean offset
    // 3072.
    qint64 tagHeader(const char *name) const
    {
        const int tags = quint8(b[28]);
        for (int i = 0; i < tags; ++i) {
            const qint64 e = 544 + i * 32;
            // Building the array from a pointer stops at the first zero byte, which drops the
            // padding after a short name, and left(11) cuts off what follows a name that fills its
            // space.
            if (QByteArray(b.constData() + e + 4).left(11) == name)
                return qint64(u32(e)) * 512;
        }
        ADD_FAILURE() << "no tag " << name;
        return 0;
    }
    int item(const char *tag) const { return quint8(b[tagHeader(tag) + 18]); }
    int keyLength(const char *tag) const { return quint8(b[tagHeader(tag) + 12]); }
    // The first four bytes of a tag's header hold its root as a block number in the same 512-byte
    // units. Cases that redirect the root therefore divide an offset by 512 before storing it
    // there.
    qint64 root(const char *tag) const { return qint64(u32(tagHeader(tag))) * 512; }
    int count(qint64 block) const { return int(u32(block)); }
    // A block starts with 8 bytes, the first four being its entry count, and fixed-size items
    // follow. An item is a four-byte number and then the key, hence the "+ 4" wherever a case
    // edits a key. With items of 16 bytes, entry 2 starts at block + 40 and its key at block + 44.
    qint64 entry(const char *tag, qint64 block, int i) const
    {
        return block + 8 + qint64(i) * item(tag);
    }
    // An interior block has one more child pointer after its counted entries, and a leaf has 0 in
    // that place. Changing either the count or that pointer can therefore make one kind of block
    // pass for the other.
    bool leaf(const char *tag, qint64 block) const
    {
        return u32(entry(tag, block, count(block))) == 0;
    }
    // The leftmost leaf below the root.
    qint64 firstLeaf(const char *tag) const
    {
        qint64 at = root(tag);
        // This descent has no bound, so it belongs on sound bytes, as in the cases below: a
        // pointer cycle would spin here in the parent process, where no alarm is set.
        while (!leaf(tag, at))
            at = qint64(u32(entry(tag, at, 0))) * 512;
        return at;
    }
};

struct Fixture {
    QByteArray dbf;
    QByteArray mdx;
    int headerLength = 0;
    int recordLength = 0;
    // Record numbers start at 1, so record 1 lies right after the header and record 3 two record
    // lengths further on. Passing 0 would wrap, because the subtraction is unsigned.
    qint64 recordAt(quint32 recNo) const { return headerLength + qint64(recNo - 1) * recordLength; }
};

// What one operation gave: "ok", "E<code>", or "endless" when a walk passed more records than the
// table holds several times over.
using Outcomes = std::map<std::string, std::string>;

// Runs body in a child process; its outcomes, or {"hang"} when it did not end within the time.
Outcomes runBounded(const std::function<Outcomes()> &body, int seconds = 20)
{
    // The child's memory is a copy, so nothing body changes in variables reaches the parent. The
    // outcomes cross this pipe as text instead.
    int fds[2];
    if (pipe(fds) != 0)
        return {{"pipe", "failed"}};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // No handler is installed here for the alarm, so when the time is up the signal ends the
        // child even inside a loop that never returns. The parent sees that in the wait status.
        alarm(unsigned(seconds));
        QByteArray out;
        try {
            for (const auto &[op, what] : body())
                out += QByteArray::fromStdString(op) + '=' + QByteArray::fromStdString(what) + '\n';
        } catch (const std::exception &e) {
            // Replaces whatever was gathered so far, so an unexpected exception arrives as a
            // single "child" outcome, which the callers count as neither ok nor an index error.
            out = QByteArray("child=") + e.what() + '\n';
        }
        // A pipe may take fewer bytes than offered, so the loop goes on from where the last write
        // stopped.
        for (qint64 done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        // Leaves without running exit handlers or flushing stdio buffers inherited from the
        // parent, so the child neither tears down the test program's state nor prints its pending
        // output a second time.
        _exit(0);
    }
    // The parent has to drop its own copy of the write end, or the read loop would never see the
    // end of the data.
    close(fds[1]);
    QByteArray got;
    char buf[4096];
    // Reading comes before waitpid on purpose: a child with more output than the pipe holds would
    // block in write, and a parent already waiting for it would block too.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Any death by signal lands here, a crash as well as the alarm, and the signal number tells
    // them apart. Text is sent after body has returned, so a child killed during a walk leaves no
    // partial outcomes.
    if (WIFSIGNALED(status))
        return {{"hang", "signal " + std::to_string(WTERMSIG(status))}};
    Outcomes result;
    for (const QByteArray &line : got.split('\n')) {
        // Splits at the first '=', so a message may contain more of them. The empty piece after
        // the last newline has no '=' and is skipped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            result[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return result;
}

class DamagedIndex : public DbTest {
protected:
    // Builds the undamaged pair of files once and keeps them in memory, so each case can start
    // from the same bytes without writing 400 records again.
    Fixture sound()
    {
        Table t;
        openNew(t, damagedLayout());
        for (int i = 0; i < kRecords; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("NUMERO")).setAsString(numeroOf(i));
            t.fieldByName(QStringLiteral("CUENTA")).setAsString(QStringLiteral("C%1").arg(i % 7));
            // 400 records share 23 dates, so the FECHA tag has many repeated keys, which the case
            // with the unique flag depends on.
            t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2024, 3, 1).addDays(i % 23));
            // Gives multiples of 0.125 from -3.125 to 3.0. They are exact both in binary and in
            // the field's three decimals, so a probe read back from the table text equals the
            // stored value.
            t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat((i % 50 - 25) * 0.125);
            t.post();
        }
        // The files are read after the close, so that the bytes taken are those of a finished
        // table and index.
        t.close();
        Fixture f;
        f.dbf = readAll(path(QStringLiteral("DANADO.DBF")));
        f.mdx = readAll(path(QStringLiteral("DANADO.MDX")));
        f.headerLength = quint8(f.dbf[8]) | quint8(f.dbf[9]) << 8;
        f.recordLength = quint8(f.dbf[10]) | quint8(f.dbf[11]) << 8;
        return f;
    }

    // Both files are replaced together, even when a case damages just one, so nothing is left over
    // from the previous case or from its repair.
    void install(const QByteArray &dbf, const QByteArray &mdx)
    {
        writeAll(path(QStringLiteral("DANADO.DBF")), dbf);
        writeAll(path(QStringLiteral("DANADO.MDX")), mdx);
    }

    // Turns an engine error into text but lets other exceptions through. That is how the "endless"
    // signal thrown inside an operation gets past this function and reaches run() in exercise.
    static std::string outcome(const std::function<void()> &op)
    {
        try {
            op();
            return "ok";
        } catch (const db::EngineError &e) {
            return "E" + std::to_string(e.code());
        }
    }

    // Every walk, search and count the cursor offers, over one tag.
    Outcomes exercise(const QString &tag, const QVariantList &probe)
    {
        Outcomes out;
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("DANADO"));
        out["open"] = outcome([&] {
            t.open();
            t.setIndexName(tag);
        });
        // A table that did not open, or has not taken the tag, leaves "open" as the sole outcome,
        // so callers must check that a key exists. If the tag was taken in spite of an error, the
        // other operations still run.
        if (!t.isOpen() || t.indexName() != tag)
            return out;
        // A sound walk passes at most 400 records, so the 1601st step proves a cycle. Walks that
        // merely repeat some records still get room to reach their own error.
        const int limit = 4 * kRecords;
        auto forward = [&] {
            int n = 0;
            for (t.first(); !t.eof(); t.next())
                if (++n > limit)
                    return false;
            return true;
        };
        auto backward = [&] {
            int n = 0;
            for (t.last(); !t.bof(); t.prior())
                if (++n > limit)
                    return false;
            return true;
        };
        auto endless = [](bool ended) {
            if (!ended)
                throw std::runtime_error("endless");
        };
        // Each operation gets its own entry, so an error in one does not keep the following ones
        // from being tried on the same open table.
        const auto run = [&](const char *name, const std::function<void()> &op) {
            try {
                out[name] = outcome(op);
            } catch (const std::runtime_error &) {
                out[name] = "endless";
            }
        };
        run("forward", [&] { endless(forward()); });
        run("backward", [&] { endless(backward()); });
        run("count", [&] { (void)t.recordCount(); });
        // Whether the key is found does not matter here. The operation has to end, either normally
        // or with an acceptable code.
        run("findKey", [&] { (void)t.findKey(probe); });
        run("findNearest", [&] { t.findNearest(probe); });
        // An error inside skips cancelRange and leaves the range set, which does no harm while
        // this stays the last operation on the table.
        run("range", [&] {
            t.setRange(probe, {});
            endless(forward());
            endless(backward());
            (void)t.recordCount();
            t.cancelRange();
        });
        return out;
    }

    // The record numbers of the live records, in record order and as the tag walks them.
    std::pair<std::set<quint32>, std::vector<quint32>> liveAndWalked(const QString &tag)
    {
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("DANADO"));
        t.open();
        std::set<quint32> live;
        // No tag is selected yet, so this walk does not depend on the index and can serve as the
        // reference for the second one.
        for (t.first(); !t.eof(); t.next())
            live.insert(t.recNo());
        t.setIndexName(tag);
        std::vector<quint32> walked;
        // Stops one record after the live count, at 401 for 400 live records. An index with a
        // cycle thus still ends, and the surplus shows up as a difference in size.
        for (t.first(); !t.eof() && walked.size() <= live.size(); t.next())
            walked.push_back(t.recNo());
        return {live, walked};
    }
};

} // namespace

TEST_F(DamagedIndex, EveryWalkEndsWithTheIndexDamageCodeAndTheRepairGivesBackEveryRecord)
{
    const Fixture good = sound();
    // The cases take their positions from this untouched copy while they change another one, so an
    // earlier edit cannot mislead a later lookup.
    MdxBytes m{good.mdx};
    const int numeroAt = 1, fechaAt = 1 + 10 + 6, importeAt = fechaAt + 8;
    // The record behind the third entry of the first leaf of a tag.
    auto recordOf = [&](const char *tag, int i) {
        // i counts from 0, and the number at the start of a leaf entry is its record number. For
        // NUMERO the lowest keys end in 0, 2, 3, 5, 6 and 9, so i = 3 gives the record with
        // N000000005.
        return m.u32(m.entry(tag, m.firstLeaf(tag), i));
    };

    // The table with one record deleted through the engine: its entries left every tag.
    const quint32 undeleted = recordOf("NUMERO", 3);
    Fixture withDeleted;
    {
        install(good.dbf, good.mdx);
        Table t;
        t.setDatabaseName(folder());
        t.setTableName(QStringLiteral("DANADO"));
        t.open();
        t.setRecNo(undeleted);
        t.deleteRecord();
        t.close();
        // Keeps the table and index in which both agree that the record is gone. A later case
        // clears the deletion mark in the table alone, leaving a live record that no tag knows.
        withDeleted.dbf = readAll(path(QStringLiteral("DANADO.DBF")));
        withDeleted.mdx = readAll(path(QStringLiteral("DANADO.MDX")));
    }

    // The four flags are given by position after the damage, so "false, false, true" means that
    // the walks succeed and the full check must find the fault.
    struct Case {
        const char *why;
        const char *tag;
        std::function<void(QByteArray &dbf, QByteArray &mdx)> damage;
        bool damaged = true; // false: the walks go on without an error
        bool everyOpReports = false; // searches and counts report it too
        bool checkFinds = false; // the full check (checkIndexes) finds what the walks do not
        bool repairWithDeclaredTags = false; // the damage is in the tag's own definition
    };
    const std::vector<Case> cases = {
        {"one key byte of a leaf changed: the entry keeps its place, its record has another key",
         "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             // The third key is N000000003 and becomes N000000004. No record has that key, and it
             // still sorts between 3 and 5, so the order of the entries reveals nothing and only a
             // comparison with the record can.
             x[m.entry("NUMERO", m.firstLeaf("NUMERO"), 2) + 4 + 9] = '4';
         }},
        {"one key byte of a leaf lowered, out of order", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             // A space sorts before '0', so the sixth key, N000000009, drops below the entries in
             // front of it and the leaf is no longer in order.
             x[m.entry("NUMERO", m.firstLeaf("NUMERO"), 5) + 4 + 1] = ' ';
         }},
        {"one key byte of a leaf of a descending tag", "INVERSO",
         [&](QByteArray &, QByteArray &x) {
             x[m.entry("INVERSO", m.firstLeaf("INVERSO"), 3) + 4 + 9] = '1';
         }},
        {"one byte of a numeric key", "IMPORTE",
         [&](QByteArray &, QByteArray &x) {
             // Flipping a bit with XOR changes the byte whatever it held, while assigning a fixed
             // value might leave it as it was.
             x[m.entry("IMPORTE", m.firstLeaf("IMPORTE"), 2) + 4 + 2] ^= 0x01;
         }},
        {"an interior block's last pointer zeroed", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             const qint64 root = d.root("NUMERO");
             // With 0 in the place after its last entry, the root passes for a leaf, and its child
             // block numbers can be taken for record numbers.
             d.set32(d.entry("NUMERO", root, d.count(root)), 0);
             x = d.b;
         }},
        {"a key changed by another program", "NUMERO",
         [&](QByteArray &dbf, QByteArray &) {
             // The replacement is exactly as long as the field, here and in the other table edits.
             // A shorter or longer text would shift the records behind it and damage more than the
             // case intends.
             dbf.replace(good.recordAt(recordOf("NUMERO", 3)) + numeroAt, 10, "N999999999");
         }},
        {"a key lowered by another program", "INVERSO",
         [&](QByteArray &dbf, QByteArray &) {
             dbf.replace(good.recordAt(recordOf("INVERSO", 3)) + numeroAt, 10, "A000000000");
         }},
        {"a record deleted by another program, its entry left in the tag as dBASE leaves it",
         "NUMERO",
         [&](QByteArray &dbf, QByteArray &) { dbf[good.recordAt(recordOf("NUMERO", 3))] = '*'; },
         false},
        {"a record deleted and its key changed by another program", "NUMERO",
         [&](QByteArray &dbf, QByteArray &) {
             const qint64 at = good.recordAt(recordOf("NUMERO", 3));
             dbf[at] = '*';
             dbf.replace(at + numeroAt, 10, "A000000000");
         }},
        {"records deleted and keys changed by another program at the end of the tag", "NUMERO",
         [&](QByteArray &dbf, QByteArray &) {
             // The last records of the tag: a walk backwards passes only deleted records.
             for (quint32 r = 1; r <= quint32(kRecords); ++r) {
                 const qint64 at = good.recordAt(r);
                 // Both sides are ten characters with zero padding, so comparing bytes compares
                 // the numbers, and this picks the records numbered 900 and above.
                 if (dbf.mid(at + numeroAt, 10) >= "N000000900") {
                     dbf[at] = '*';
                     dbf.replace(at + numeroAt, 10, "N000000000");
                 }
             }
         }},
        {"a damaged number in the table", "IMPORTE",
         [&](QByteArray &dbf, QByteArray &) {
             // 99.000 lies outside the table's range of -3.125 to 3.0, so it cannot match the key
             // stored for this record.
             dbf.replace(good.recordAt(recordOf("IMPORTE", 2)) + importeAt, 10, "    99.000");
         }},
        {"a damaged date in the table", "FECCTA",
         [&](QByteArray &dbf, QByteArray &) {
             dbf.replace(good.recordAt(recordOf("FECCTA", 2)) + fechaAt, 8, "19990101");
         }},
        {"a damaged date under a date tag", "FECHA",
         [&](QByteArray &dbf, QByteArray &) {
             dbf.replace(good.recordAt(recordOf("FECHA", 2)) + fechaAt, 8, "2099x101");
         }},
        {"the table's header length one byte longer", "NUMERO",
         [&](QByteArray &dbf, QByteArray &) {
             // The engine now starts each record one byte late and takes the first letter of
             // NUMERO for the deletion mark. The index is untouched, but keys computed from the
             // shifted records no longer match it.
             dbf[8] = char(good.headerLength + 1);
             dbf[9] = char((good.headerLength + 1) >> 8);
         }},
        {"a leaf pointing past the table", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             d.set32(d.entry("NUMERO", d.firstLeaf("NUMERO"), 4), kRecords + 7);
             x = d.b;
         }},
        {"a leaf pointing to record 0", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             d.set32(d.entry("NUMERO", d.firstLeaf("NUMERO"), 4), 0);
             x = d.b;
         }},
        {"a zeroed root block: the tag looks empty", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             // Zeros read as a count of 0 followed by a 0 pointer, which is a well-formed empty
             // leaf. Only the table, with its 400 records, contradicts it.
             x.replace(m.root("NUMERO"), 1024, QByteArray(1024, '\0'));
         },
         true, true},
        {"a zeroed leaf", "FECHA",
         [&](QByteArray &, QByteArray &x) {
             x.replace(m.firstLeaf("FECHA"), 1024, QByteArray(1024, '\0'));
         }},
        {"a root pointing to the tag's own header", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             // The header then gets read as an index block, with its own block number in the place
             // of the entry count.
             d.set32(d.tagHeader("NUMERO"), quint32(d.tagHeader("NUMERO") / 512));
             x = d.b;
         }},
        {"a leaf's entry count one lower", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             // The old last entry now stands where a leaf should have 0. Its record number is not
             // 0, so the leaf passes for an interior block with record numbers as children.
             x[m.firstLeaf("NUMERO")] = char(x[m.firstLeaf("NUMERO")] - 1);
         }},
        {"a root pointing at one of its own leaves: a small tag beside many live records", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             // The leaf is sound in itself and its walk would end normally, so the one sign of
             // damage is that it covers few of the 400 live records.
             d.set32(d.tagHeader("NUMERO"), quint32(d.firstLeaf("NUMERO") / 512));
             x = d.b;
         }},
        {"an interior root's entry count 0: only its first child is seen", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             MdxBytes d{x};
             // With a count of 0, the first child pointer takes the place of the extra one after
             // the entries. It is not 0, so the root still counts as interior.
             d.set32(d.root("NUMERO"), 0);
             x = d.b;
         }},
        {"a record undeleted by another program, which does no index upkeep", "NUMERO",
         [&](QByteArray &dbf, QByteArray &x) {
             dbf = withDeleted.dbf;
             x = withDeleted.mdx;
             dbf[good.recordAt(undeleted)] = ' ';
         },
         false, false, true},
        {"the unique flag set on a tag with repeated keys", "FECHA",
         [&](QByteArray &, QByteArray &x) {
             // The repair for this case uses the declared tags, in which FECHA is not unique,
             // because the definition in the file is now the damaged part.
             x[m.tagHeader("FECHA") + 8] = char(x[m.tagHeader("FECHA") + 8] | 0x40);
             x[m.tagHeader("FECHA") + 23] = 1;
         },
         false, false, true, true},
        {"a separator key of an interior block changed", "NUMERO",
         [&](QByteArray &, QByteArray &x) {
             // This raises the first separator to N9..., above the real keys. The walks follow
             // pointers, and the probe N000000005 lies under that first child anyway, so these
             // operations are expected to succeed.
             x[m.entry("NUMERO", m.root("NUMERO"), 0) + 4 + 1] = '9';
         },
         false, false, true},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray dbf = good.dbf;
        QByteArray mdx = good.mdx;
        c.damage(dbf, mdx);
        install(dbf, mdx);
        // A search for the key of a record the damage touched.
        const quint32 target = recordOf(c.tag, 3);
        QVariantList probe;
        {
            const QByteArray rec = good.dbf.mid(good.recordAt(target), good.recordLength);
            const QString tag = QString::fromLatin1(c.tag);
            const QDate date = QDate::fromString(QString::fromLatin1(rec.mid(fechaAt, 8)),
                                                 QStringLiteral("yyyyMMdd"));
            if (tag == u"NUMERO" || tag == u"INVERSO")
                probe = {QString::fromLatin1(rec.mid(numeroAt, 10))};
            else if (tag == u"FECCTA")
                probe = {date};
            else if (tag == u"FECHA")
                probe = {date};
            else
                probe = {QString::fromLatin1(rec.mid(importeAt, 10)).trimmed().toDouble()};
        }
        const Outcomes got =
            runBounded([&] { return exercise(QString::fromLatin1(c.tag), probe); });
        // This comes first, since a killed child returns no operations and the checks below would
        // then compare against nothing.
        ASSERT_FALSE(got.count("hang")) << "the child was killed: it never ended";
        std::string all;
        for (const auto &[op, what] : got) {
            all += op + "=" + what + " ";
            // The capital E matters: "endless" starts with a small one and fails here, as does the
            // text of an unexpected exception.
            EXPECT_TRUE(what == "ok" ||
                        (what[0] == 'E' && db::isIndexError(std::stoi(what.substr(1)))))
                << op << ": " << what;
        }
        // The damage is found by the walks that pass it.
        const auto reported = [&](const char *op) { return got.count(op) && got.at(op)[0] == 'E'; };
        if (!c.damaged) {
            // The outcomes sit in a sorted map, so the joined text has a fixed alphabetical order
            // and one comparison covers all seven operations.
            EXPECT_EQ(
                all, "backward=ok count=ok findKey=ok findNearest=ok forward=ok open=ok range=ok ");
            if (c.checkFinds) {
                const Outcomes check = runBounded([&] {
                    Table t;
                    t.setDatabaseName(folder());
                    t.setTableName(QStringLiteral("DANADO"));
                    t.open();
                    return Outcomes{{"check", t.checkIndexes().isEmpty() ? "clean" : "found"}};
                });
                EXPECT_EQ(check, (Outcomes{{"check", "found"}}));
            }
        } else if (c.everyOpReports) {
            // The count of a whole tag is the table's own count, which stays right.
            EXPECT_EQ(all, "backward=E8965 count=ok findKey=E8965 findNearest=E8965 forward=E8965 "
                           "open=E8965 range=E8965 ");
        } else {
            // If the table opens quietly, both directions must report the damage, because each of
            // them has to pass it. Searches may miss it, so they are not required to.
            EXPECT_TRUE(reported("open") || (reported("forward") && reported("backward"))) << all;
        }

        // The repair builds the index again from the table (with the declared tags when its header
        // cannot be read): every live record comes back.
        try {
            if (c.repairWithDeclaredTags)
                db::rebuildIndex(folder(), QStringLiteral("DANADO"), damagedLayout().indexes);
            else
                db::regenerateIndexes(folder(), QStringLiteral("DANADO"));
        } catch (const db::EngineError &e) {
            // The one accepted failure is a header too damaged to tell which tags to build. The
            // declared layout then supplies them.
            ASSERT_EQ(e.code(), db::ErrorCode::IndexHeaderCorrupt) << e.message().toStdString();
            db::rebuildIndex(folder(), QStringLiteral("DANADO"), damagedLayout().indexes);
        }
        const auto [live, walked] = liveAndWalked(QString::fromLatin1(c.tag));
        EXPECT_EQ(std::set<quint32>(walked.begin(), walked.end()), live);
        // The sets alone would hide a record walked twice, so the sizes are compared as well.
        EXPECT_EQ(walked.size(), live.size());
    }
}

// Random bytes of the index changed: whatever the damage, every walk ends, and every error is one
// the suite's repair handles.
TEST_F(DamagedIndex, RandomDamageNeverHangsAndIsReportedAsIndexDamage)
{
    const Fixture good = sound();
    // A fixed seed gives the same damage on each run, so a round number in a failure can be
    // reproduced.
    QRandomGenerator rng(20261216);
    const std::pair<const char *, QVariantList> tags[] = {
        {"NUMERO", {QStringLiteral("N000000500")}},
        {"INVERSO", {QStringLiteral("N000000500")}},
        {"FECCTA", {QDate(2024, 3, 10)}},
        {"IMPORTE", {0.5}},
        {"FECHA", {QDate(2024, 3, 10)}},
    };
    std::vector<std::pair<QByteArray, QByteArray>> damaged;
    for (int round = 0; round < 150; ++round) {
        QByteArray dbf = good.dbf;
        QByteArray mdx = good.mdx;
        const int edits = 1 + rng.bounded(4);
        for (int e = 0; e < edits; ++e) {
            if (rng.bounded(5) == 0)
                dbf[good.headerLength + rng.bounded(int(dbf.size()) - good.headerLength - 1)] =
                    char(rng.bounded(256));
            else
                mdx[2048 + rng.bounded(int(mdx.size()) - 2048)] = char(rng.bounded(256));
        }
        damaged.emplace_back(dbf, mdx);
    }
    const Outcomes got = runBounded(
        [&] {
            Outcomes all;
            int walkedOk = 0, walkReported = 0;
            for (size_t i = 0; i < damaged.size(); ++i) {
                install(damaged[i].first, damaged[i].second);
                for (const auto &[tag, probe] : tags) {
                    const Outcomes outcomes = exercise(QString::fromLatin1(tag), probe);
                    if (outcomes.count("forward")) {
                        walkedOk += outcomes.at("forward") == "ok";
                        walkReported += outcomes.at("forward") != "ok";
                    }
                    for (const auto &[op, what] : outcomes) {
                        // A damaged table (its own bytes changed) may also say so.
                        const bool fine =
                            what == "ok" ||
                            (what[0] == 'E' &&
                             (db::isIndexError(std::stoi(what.substr(1))) ||
                              std::stoi(what.substr(1)) == db::ErrorCode::TableCorrupt));
                        // The key names round, tag and operation, such as "17 FECHA count". It
                        // must not contain '=', at which runBounded splits the line.
                        if (!fine)
                            all[std::to_string(i) + " " + tag + " " + op] = what;
                    }
                }
            }
            // The counters live in the child's copy of memory, so they have to travel back as
            // outcomes too.
            all["walked"] = std::to_string(walkedOk);
            all["reported"] = std::to_string(walkReported);
            return all;
        },
        240);
    for (const auto &[what, how] : got)
        if (what != "walked" && what != "reported")
            ADD_FAILURE() << what << ": " << how;
    // Some damage lay where no walk passes (another tag, unused bytes), some was met and reported.
    ASSERT_TRUE(got.count("walked") && got.count("reported"));
    EXPECT_GT(std::stoi(got.at("walked")), 0);
    EXPECT_GT(std::stoi(got.at("reported")), 0);
}
