// What a cursor tells its windows and bound controls: the field on-change and set-text handlers,
// the display and edit formats, the after-scroll handler and the listeners.
#include "dbtest.h"

#include <QStringList>

using namespace dbtest;
using db::Table;

namespace {

// Checks what a table reports as its fields and current record change, by having handlers and a
// listener append what they hear to local lists and counters. The fixture fills a small table
// through openClients, and the tests then write, move or reopen and compare the exact sequence
// gathered. Since the appends of the filling trigger handlers as well, several tests reset what
// they gathered before the part they measure. Expected record numbers depend on the filling
// leaving record 1 current.
class Field : public DbTest {
protected:
    // CLIENTE with the records 000001..00000n, NOMBRE "Nombre i".
    void openClients(Table &t, int n, bool withTag = false, const char *name = "CLIENTE")
    {
        db::TableLayout layout = clientLayout(name);
        // The tag must be in the layout before openNew creates the table. It is neither unique nor
        // descending, so with the padded codes below its order equals record order.
        if (withTag)
            layout.indexes = {
                db::IndexDef{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), false, false}};
        openNew(t, layout);
        // Codes are padded with zeros to six digits (12 gives 000012), so their order as text is
        // also their numeric order.
        for (int i = 1; i <= n; ++i)
            addClient(t, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                      QStringLiteral("Nombre %1").arg(i));
        // The appends leave the cursor on the last record; a test's first next() is expected to
        // reach record 2.
        t.first();
    }
};

// An empty subclass, only to give the listener test a suite name of its own. Here the plain names
// Field and TableListener mean these fixtures, so the engine's classes need their db:: prefix.
class TableListener : public Field {};

// Records what a listener hears, as short lines.
class Oyente : public db::TableListener {
public:
    QStringList log;
    bool destroyed = false;
    void fieldChanged(db::Field &field) override
    {
        log << QStringLiteral("field %1").arg(field.name());
    }
    // Reads the table as it stands during the call: an appended record not yet stored logs as
    // record 0, and a close is logged as closed because the table no longer counts as open by
    // then.
    void recordChanged(Table &table) override
    {
        log << (table.isOpen() ? QStringLiteral("record %1").arg(table.recNo())
                               : QStringLiteral("closed"));
    }
    void tableDestroyed(Table &) override { destroyed = true; }
};

// The first handler is registered as saldo while the column is SALDO, so handler names must match
// without regard to case.
TEST_F(Field, OnChangeRunsOnceAfterEveryWriteWhateverTheSetter)
{
    Table t;
    QStringList seen;
    // Given before the table opens: kept under the field's name.
    t.setFieldOnChange(QStringLiteral("saldo"), [&](db::Field &f) { seen << f.asString(); });
    t.setFieldOnChange(QStringLiteral("NOMBRE"), [&](db::Field &f) { seen << f.asString(); });
    t.setFieldOnChange(QStringLiteral("ALTA"), [&](db::Field &f) { seen << f.asString(); });
    t.setFieldOnChange(QStringLiteral("EURO"), [&](db::Field &f) { seen << f.asString(); });
    openClients(t, 1);
    seen.clear(); // the filling was heard too
    t.edit();
    db::Field &saldo = t.fieldByName(QStringLiteral("SALDO"));
    saldo.setAsString(QStringLiteral("12,5")); // a text for a number: written through the number
    saldo.setAsFloat(3.25);
    saldo.setAsInteger(7);
    saldo.setValue(QVariant(1.5));
    saldo.setValue(QStringLiteral("2,75"));
    // Clearing counts as a write too; the null field reads as an empty text, the QString() in the
    // expected list.
    saldo.clear();
    saldo.setText(QStringLiteral("8"));
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Pérez"));
    t.fieldByName(QStringLiteral("ALTA")).setAsDate(QDate(2024, 2, 29));
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    // Ten writes, ten entries: one per call, even where a setter passes through another one.
    // Numbers come back with a decimal comma and no trailing zeros.
    EXPECT_EQ(seen, (QStringList{u"12,5"_qs, u"3,25"_qs, u"7"_qs, u"1,5"_qs, u"2,75"_qs, QString(),
                                 u"8"_qs, u"Pérez"_qs, u"29/02/2024"_qs, u"True"_qs}));

    // A write that fails changes nothing and calls nobody.
    seen.clear();
    EXPECT_ENGINE_ERROR(saldo.setAsString(QStringLiteral("doce")), db::ErrorCode::ValueOutOfRange);
    EXPECT_ENGINE_ERROR(saldo.setAsFloat(1e15), db::ErrorCode::ValueOutOfRange);
    // cancel drops the pending changes without calling the handlers, as seen must still be empty
    // at the end. It also leaves edit mode, so the valid value 1 is refused next.
    t.cancel();
    EXPECT_ENGINE_ERROR(saldo.setAsFloat(1), db::ErrorCode::NotInEditMode);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(Field, AHandlerWritingItsOwnFieldIsNotCalledAgainButOtherFieldsHandlersAre)
{
    Table t;
    int nombre = 0, codigo = 0;
    t.setFieldOnChange(QStringLiteral("NOMBRE"), [&](db::Field &f) {
        ++nombre;
        // Writes the field whose handler is running; were that to call the handler again, it would
        // recurse without end.
        f.setAsString(f.asString().toUpper());
        f.table().fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("X"));
    });
    t.setFieldOnChange(QStringLiteral("CODIGO"), [&](db::Field &) { ++codigo; });
    openClients(t, 1);
    nombre = codigo = 0;
    t.edit();
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("gómez"));
    EXPECT_EQ(nombre, 1);
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString(), u"GÓMEZ"_qs);

    // A handler that throws: the value stays written, the writer gets the exception, and the
    // handler runs again on the next write.
    t.setFieldOnChange(QStringLiteral("CODIGO"), [&](db::Field &) {
        ++codigo;
        throw db::EngineError(db::ErrorCode::InvalidParameter, QStringLiteral("no"));
    });
    EXPECT_ENGINE_ERROR(t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("Y")),
                        db::ErrorCode::InvalidParameter);
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), u"Y"_qs);
    EXPECT_ENGINE_ERROR(t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("Z")),
                        db::ErrorCode::InvalidParameter);
    // One call from before plus the two that threw. The guard against re-entry has to be released
    // when a handler throws, or the write of Z would skip the handler and leave 2.
    EXPECT_EQ(codigo, 3);
}

TEST_F(Field, SetTextGoesThroughTheSetTextHandlerAndCodeWritesDoNot)
{
    Table t;
    QStringList handed;
    int changes = 0;
    // With this handler set, setText stores nothing by itself: the text is kept only if the
    // handler writes it. " 42" is trimmed to 42 and padded to 000042.
    t.setFieldOnSetText(QStringLiteral("CODIGO"), [&](db::Field &f, const QString &text) {
        handed << text;
        if (text != QStringLiteral("mal"))
            f.setAsString(text.trimmed().rightJustified(6, QLatin1Char('0')));
    });
    t.setFieldOnChange(QStringLiteral("CODIGO"), [&](db::Field &) { ++changes; });
    openClients(t, 1);
    changes = 0;
    t.edit();
    db::Field &codigo = t.fieldByName(QStringLiteral("CODIGO"));
    codigo.setText(QStringLiteral(" 42"));
    EXPECT_EQ(codigo.asString(), u"000042"_qs);
    codigo.setText(QStringLiteral("mal")); // the handler stores nothing
    EXPECT_EQ(codigo.asString(), u"000042"_qs);
    // Bypasses the set-text handler, so 7 stays unpadded and does not appear in handed.
    codigo.setAsString(QStringLiteral("7"));
    EXPECT_EQ(codigo.asString(), u"7"_qs);
    EXPECT_EQ(handed, (QStringList{u" 42"_qs, u"mal"_qs}));
    EXPECT_EQ(changes, 2); // the handler's write and the code's write
}

TEST_F(Field, HandlersAndFormatsOutlastCloseAndOpen)
{
    Table t;
    openClients(t, 1);
    db::Field &saldo = t.fieldByName(QStringLiteral("SALDO"));
    saldo.setDisplayFormat(QStringLiteral("#,##0.00 Euros"));
    saldo.setEditFormat(QStringLiteral("0.#####"));
    int changes = 0;
    saldo.setOnChange([&](db::Field &) { ++changes; });
    t.close();
    t.open();
    t.edit();
    // Looked up again by name, so nothing here depends on the reference taken before the close.
    db::Field &again = t.fieldByName(QStringLiteral("SALDO"));
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(again.displayText(), QString()); // null shows nothing, not 0
    again.setAsFloat(1234.5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(again.displayFormat(), u"#,##0.00 Euros"_qs);
    // In the format the comma marks grouping and the point decimals, while the output uses a point
    // for thousands and a decimal comma: 1234.5 becomes 1.234,50 followed by the literal text.
    EXPECT_EQ(again.displayText(), u"1.234,50 Euros"_qs);
    EXPECT_EQ(again.editText(), u"1234,5"_qs);

    // Without an edit format the display format serves for typing too; without formats the text
    // is the value's own.
    t.setFieldEditFormat(QStringLiteral("SALDO"), QString());
    EXPECT_EQ(again.editText(), u"1.234,50 Euros"_qs);
    db::Field &unidades = t.fieldByName(QStringLiteral("UNIDADES"));
    unidades.setAsInteger(12345);
    EXPECT_EQ(unidades.displayText(), u"12345"_qs);
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).displayText(), u"Nombre 1"_qs);
    t.fieldByName(QStringLiteral("ALTA")).setAsDate(QDate(2005, 4, 3));
    EXPECT_EQ(t.fieldByName(QStringLiteral("ALTA")).editText(), u"03/04/2005"_qs);
}

TEST_F(Field, CalculatedFieldsFilledByTheCalculationCallNoHandler)
{
    Table t;
    t.addCalculatedField(QStringLiteral("DOBLE"), db::FieldType::Numeric, 12, 2);
    t.setOnCalcFields([](Table &tt) {
        tt.fieldByName(QStringLiteral("DOBLE"))
            .setAsFloat(tt.fieldByName(QStringLiteral("UNIDADES")).asFloat() * 2);
    });
    int changes = 0;
    t.setFieldOnChange(QStringLiteral("DOBLE"), [&](db::Field &) { ++changes; });
    Oyente oyente;
    openClients(t, 3);
    t.addListener(&oyente);
    t.next();
    t.last();
    EXPECT_EQ(changes, 0);
    // Moves do log record lines; only field lines must be absent, although the calculation writes
    // DOBLE through the ordinary setter.
    EXPECT_FALSE(oyente.log.join(u',').contains(u"field"_qs));
    // Code that writes the calculated field outside the calculation is heard.
    t.fieldByName(QStringLiteral("DOBLE")).setAsFloat(1);
    EXPECT_EQ(changes, 1);
    // Needed because oyente is declared after t and so is destroyed first; left registered, it
    // would be called by the table's destructor when already gone.
    t.removeListener(&oyente);
}

TEST_F(Field, AfterScrollRunsWhenAnotherRecordBecomesCurrent)
{
    Table t;
    QList<quint32> seen;
    t.setAfterScroll([&](Table &tt) { seen << tt.recNo(); });
    openClients(t, 5, true); // the appends and moves of the filling are heard too
    seen.clear();

    struct Case {
        const char *what;
        std::function<void()> move;
        QList<quint32> expected;
    };
    // The steps run in order and each starts where the previous one left the cursor, so inserting
    // or moving one changes later expectations. After last (5) and prior (4), moveBy(-3) gives a
    // single 1, not 3, 2, 1.
    const Case cases[] = {
        {"open",
         [&] {
             // Closing adds no entry; the single 1 comes from opening.
             t.close();
             t.open();
         },
         {1}},
        {"first on the first record", [&] { t.first(); }, {}},
        {"next", [&] { t.next(); }, {2}},
        {"last", [&] { t.last(); }, {5}},
        {"next past the end stays", [&] { t.next(); }, {}},
        {"prior", [&] { t.prior(); }, {4}},
        {"moveBy reports once", [&] { EXPECT_EQ(t.moveBy(-3), -3); }, {1}},
        {"setRecNo", [&] { t.setRecNo(3); }, {3}},
        {"setRecNo to the same record", [&] { t.setRecNo(3); }, {}},
        {"gotoBookmark", [&] { t.gotoBookmark(db::Bookmark{2}); }, {2}},
        {"tag", [&] { t.setIndexName(QStringLiteral("CODIGO")); }, {1}},
        {"findKey", [&] { EXPECT_TRUE(t.findKey({QStringLiteral("000004")})); }, {4}},
        {"findKey that fails does not move",
         [&] { EXPECT_FALSE(t.findKey({QStringLiteral("000009")})); },
         {}},
        {"findNearest", [&] { t.findNearest({QStringLiteral("000002")}); }, {2}},
        {"range", [&] { t.setRange({QStringLiteral("000003")}, {QStringLiteral("000004")}); }, {3}},
        {"cancelRange", [&] { t.cancelRange(); }, {1}},
        {"append: the new record", [&] { t.append(); }, {0}},
        {"cancel of the new record", [&] { t.cancel(); }, {1}},
        {"edit and post of a change",
         [&] {
             // NOMBRE is not part of the active tag CODIGO, so the post leaves the record in its
             // place and nothing scrolls.
             t.edit();
             t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Otro"));
             t.post();
         },
         {}},
        {"edit and cancel",
         [&] {
             t.edit();
             t.cancel();
         },
         {}},
        {"refresh of the same record", [&] { t.refresh(); }, {}},
        {"delete moves to the next", [&] { t.deleteRecord(); }, {2}},
    };
    for (const Case &c : cases) {
        seen.clear();
        c.move();
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST_F(TableListener, ListenersHearWritesMovesStatesAndTheEnd)
{
    // Declared outside the block so that it outlives the table and can receive tableDestroyed.
    Oyente oyente;
    {
        Table t;
        openClients(t, 3);
        t.addListener(&oyente);
        t.addListener(&oyente); // once only
        t.next();
        t.next();
        t.edit();
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Otro"));
        t.post();
        t.append();
        t.cancel();
        t.moveBy(-2);
        t.close();
        // In order: two moves, edit, the field write, post, append (record 0), cancel back to 3,
        // moveBy to 1, close. Unlike the after-scroll handler, a listener hears edit and post
        // though the record stays the same. A double registration would show every line twice.
        EXPECT_EQ(oyente.log, (QStringList{u"record 2"_qs, u"record 3"_qs, u"record 3"_qs,
                                           u"field NOMBRE"_qs, u"record 3"_qs, u"record 0"_qs,
                                           u"record 3"_qs, u"record 1"_qs, u"closed"_qs}));
        EXPECT_FALSE(oyente.destroyed);
    }
    EXPECT_TRUE(oyente.destroyed);

    // A removed listener hears nothing more.
    Oyente otro;
    Table t;
    // A different table name keeps this one apart from the CLIENTE created in the block above.
    openClients(t, 2, false, "OTRO");
    t.addListener(&otro);
    t.removeListener(&otro);
    t.next();
    EXPECT_TRUE(otro.log.isEmpty());
}

} // namespace
