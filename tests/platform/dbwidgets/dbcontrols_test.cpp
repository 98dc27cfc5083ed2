// Bound controls driven as a user drives them: what they show for the current record, what they
// store in their fields, and how they follow moves, code writes, states and failures.
#include "platform/dbwidgets/dbcontrols.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/platform/db/dbtest.h"
#include "tests/qt_printers.h"

#include "platform/db/error.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <exception>

using namespace dbtest;
using db::Table;

namespace {

// CLIENTE plus NOTAS C60 and ACTIVO C1, with three records; a window with a bound edit on
// NOMBRE, one on SALDO (display and edit formats), a check box on EURO, one on ACTIVO ("S"/"N"),
// a memo on NOTAS and a plain button to take the focus.
class Controles : public DbTest {
protected:
    // Real key presses, clicks and focus changes drive controls bound through fuente to the table
    // t. Typed text waits in an edit or memo until the focus leaves or a commit is asked for; then
    // it goes to the field, through any handler set on it, and the control shows the field again.
    // Check boxes skip the wait and write at the click. In the other direction, moves, code writes
    // and cancels on t reach the controls through fuente. Engine errors raised inside a control
    // end up as codes in fallos, where the tests read them.
    Controles()
    {
        db::TableLayout layout = clientLayout();
        layout.fields << C("NOTAS", 60) << C("ACTIVO", 1);
        openNew(t, layout);
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00000%1").arg(i));
            t.fieldByName(QStringLiteral("NOMBRE"))
                .setAsString(QStringLiteral("Cliente %1").arg(i));
            t.fieldByName(QStringLiteral("SALDO")).setAsFloat(1234.5 * i);
            // EURO is true in records 1 and 3 and ACTIVO is "S" only in record 1, so a move from
            // the first record to the second must clear both boxes.
            t.fieldByName(QStringLiteral("EURO")).setAsBoolean(i % 2 == 1);
            t.fieldByName(QStringLiteral("ACTIVO"))
                .setAsString(i == 1 ? QStringLiteral("S") : QStringLiteral("N"));
            t.post();
        }
        t.setFieldDisplayFormat(QStringLiteral("SALDO"), QStringLiteral("#,##0.00 Euros"));
        t.setFieldEditFormat(QStringLiteral("SALDO"), QStringLiteral("0.#####"));
        // The loop leaves the cursor on the last record added; the tests count on "Cliente 1"
        // being current.
        t.first();
        fuente.setTable(&t);

        auto *caja = new QHBoxLayout(&ventana);
        for (auto [edit, campo] : {std::pair{&nombre, "NOMBRE"}, std::pair{&saldo, "SALDO"}}) {
            edit->setDataSource(&fuente);
            edit->setDataField(QString::fromLatin1(campo));
            caja->addWidget(edit);
        }
        euro.setDataSource(&fuente);
        // Lower case for the field EURO: the box follows it all the same, so binding ignores the
        // case of the name.
        euro.setDataField(QStringLiteral("euro"));
        activo.setDataSource(&fuente);
        // ACTIVO is a character field, so the box has to be told which text stands for each state;
        // EURO is boolean and needs none.
        activo.setValueChecked(QStringLiteral("S"));
        activo.setValueUnchecked(QStringLiteral("N"));
        activo.setDataField(QStringLiteral("ACTIVO"));
        notas.setDataSource(&fuente);
        notas.setDataField(QStringLiteral("NOTAS"));
        for (QWidget *w : std::initializer_list<QWidget *>{&euro, &activo, &notas, &otro})
            caja->addWidget(w);
        // Collects the code of each engine error in order, and keeps the reporter that was there
        // before. An exception of another type is not caught here and leaves the lambda.
        previo = db::setControlErrorReporter([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const db::EngineError &error) {
                fallos << error.code();
            }
        });
        // Qt gives the keyboard focus only within the active window, and most tests here depend on
        // focus changes.
        EXPECT_TRUE(MostrarActiva(&ventana));
    }
    // The installed reporter captures this, so it has to be replaced before the fixture goes away.
    ~Controles() override { db::setControlErrorReporter(std::move(previo)); }

    // Reads the current record of t, not what a control shows. The parameter hides the edit called
    // nombre.
    QString campo(const char *nombre)
    {
        return t.fieldByName(QString::fromLatin1(nombre)).asString();
    }

    QApplication &app = AplicacionDeWidgets(); // before any widget
    Table t;
    db::DataSource fuente;
    // Declared before the controls and so destroyed after them: each control takes itself off its
    // parent as it dies, and the window does not try to delete a member.
    QWidget ventana;
    db::DBEdit nombre{&ventana}, saldo{&ventana};
    db::DBCheckBox euro{QStringLiteral("Euros"), &ventana},
        activo{QStringLiteral("Activo"), &ventana};
    db::DBMemo notas{&ventana};
    QPushButton otro{QStringLiteral("Otro"), &ventana};
    QList<int> fallos;
    db::ControlErrorReporter previo;
};

TEST_F(Controles, DBEditShowsTheRecordAndFollowsMovesAndCodeWrites)
{
    EXPECT_EQ(nombre.text(), u"Cliente 1"_qs);
    EXPECT_EQ(saldo.text(), u"1.234,50 Euros"_qs); // display text while not focused
    Enfocar(&saldo);
    EXPECT_EQ(saldo.text(), u"1234,5"_qs); // edit text for typing
    Enfocar(&otro);
    EXPECT_EQ(saldo.text(), u"1.234,50 Euros"_qs);
    // The limit comes from the width of NOMBRE, not from a call in the fixture.
    EXPECT_EQ(nombre.maxLength(), 40);

    t.next();
    EXPECT_EQ(nombre.text(), u"Cliente 2"_qs);
    EXPECT_EQ(saldo.text(), u"2.469,00 Euros"_qs);
    EXPECT_FALSE(euro.isChecked());
    EXPECT_FALSE(activo.isChecked());

    t.edit();
    // Shown at once, before any post; the cancel below then brings back the stored values in both
    // controls.
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Puesto por el programa"));
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    EXPECT_EQ(nombre.text(), u"Puesto por el programa"_qs);
    EXPECT_TRUE(euro.isChecked());
    t.cancel();
    EXPECT_EQ(nombre.text(), u"Cliente 2"_qs);
    EXPECT_FALSE(euro.isChecked());
}

TEST_F(Controles, HeldControlsKeepWhatTheyShowedAndShowTheRecordOnceWhenReleased)
{
    QSignalSpy registros(&fuente, qOverload<>(&db::DataSource::recordChanged));
    QSignalSpy campos(&fuente, qOverload<const QString &>(&db::DataSource::fieldChanged));
    // Keeps every text the edit passes through, so a blank shown for an instant between the append
    // and the name would appear as an extra entry.
    QStringList vistos;
    QObject::connect(&nombre, &QLineEdit::textChanged, [&](const QString &t) { vistos << t; });
    {
        // An append and its fields set one by one: no blank control on the way.
        const db::ControlsDisabled retenidos(&fuente);
        {
            // Holds nest: when this inner one ends the outer one still counts, and the controls
            // stay held.
            const db::ControlsDisabled anidado(&fuente);
            t.append();
        }
        EXPECT_TRUE(fuente.controlsDisabled());
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Nuevo"));
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(false);
        EXPECT_EQ(nombre.text(), u"Cliente 1"_qs);
        EXPECT_TRUE(euro.isChecked());
        EXPECT_EQ(registros.count(), 0);
        EXPECT_EQ(campos.count(), 0);
    }
    EXPECT_FALSE(fuente.controlsDisabled());
    EXPECT_EQ(vistos, QStringList{u"Nuevo"_qs});
    EXPECT_FALSE(euro.isChecked());
    // The append changed the whole record, so one recordChanged covers it, and the two fields
    // written during the hold are not told apart from it.
    EXPECT_EQ(registros.count(), 1);
    EXPECT_EQ(campos.count(), 0);

    // Only fields written while held: those fields are shown, each told once.
    {
        const db::ControlsDisabled retenidos(&fuente);
        // The appended record is still being changed, so no edit() is needed. The two spellings
        // name one field, which is why a single fieldChanged is expected with the last value.
        t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Otro"));
        t.fieldByName(QStringLiteral("nombre")).setAsString(QStringLiteral("Otro más"));
        EXPECT_EQ(nombre.text(), u"Nuevo"_qs);
    }
    EXPECT_EQ(nombre.text(), u"Otro más"_qs);
    EXPECT_EQ(registros.count(), 1);
    ASSERT_EQ(campos.count(), 1);
    // The signal may carry either spelling, hence the upper case.
    EXPECT_EQ(campos.at(0).at(0).toString().toUpper(), u"NOMBRE"_qs);
    // Drops the appended record, which was never posted, and the cursor is back on the first one.
    t.cancel();
    EXPECT_EQ(nombre.text(), u"Cliente 1"_qs);
}

TEST_F(Controles, TypedTextIsStoredWhenTheEditLosesTheFocusAndRunsTheOnChangeHandler)
{
    QStringList cambios;
    t.setFieldOnChange(QStringLiteral("NOMBRE"), [&](db::Field &f) { cambios << f.asString(); });
    t.edit();
    Enfocar(&nombre);
    nombre.selectAll();
    Teclear(&nombre, QStringLiteral("Gómez"));
    EXPECT_EQ(campo("NOMBRE"), u"Cliente 1"_qs); // not yet: the edit still has the focus
    EXPECT_TRUE(cambios.isEmpty());
    // Tab moves the focus as a user would, and that loss of focus is what stores the text and runs
    // the handler, once.
    QTest::keyClick(&nombre, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_FALSE(nombre.hasFocus());
    EXPECT_EQ(campo("NOMBRE"), u"Gómez"_qs);
    EXPECT_EQ(cambios, QStringList{u"Gómez"_qs});

    // A number typed into the amount: stored as a number, shown again in the display format.
    Enfocar(&saldo);
    saldo.selectAll();
    Teclear(&saldo, QStringLiteral("99,125"));
    Enfocar(&otro);
    // 99.125 lies exactly halfway between two cents and is rounded up to 99.13; the comma was read
    // as the decimal sign.
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 99.13); // N12,2
    EXPECT_EQ(saldo.text(), u"99,13 Euros"_qs);
    t.post();
    t.refresh();
    EXPECT_EQ(campo("NOMBRE"), u"Gómez"_qs);
}

TEST_F(Controles, AutoEditStartsTheChangeAtTheFirstKeyAndALockedRecordRefusesIt)
{
    ASSERT_EQ(t.state(), Table::State::Browse);
    EXPECT_FALSE(nombre.isReadOnly());
    Enfocar(&nombre);
    // The cursor goes to the end so that the X lands after "Cliente 1".
    nombre.setCursorPosition(nombre.text().size());
    Teclear(&nombre, QStringLiteral("X"));
    EXPECT_EQ(t.state(), Table::State::Edit);
    EXPECT_EQ(nombre.text(), u"Cliente 1X"_qs);
    Enfocar(&otro);
    EXPECT_EQ(campo("NOMBRE"), u"Cliente 1X"_qs);
    t.post();

    // Another cursor (another window or workstation) is changing the second record.
    t.next();
    Table otra;
    otra.setDatabaseName(folder());
    otra.setTableName(QStringLiteral("CLIENTE"));
    otra.open();
    // Both cursors must stand on the same record, the second, for the lock taken by otra.edit() to
    // get in the way of t.
    otra.next();
    otra.edit();
    Enfocar(&nombre);
    Teclear(&nombre, QStringLiteral("Y"));
    EXPECT_EQ(fallos, QList<int>{db::ErrorCode::RecordLocked});
    // The key is refused before it changes the text: the edit could not start the change, so there
    // is nothing to undo.
    EXPECT_EQ(nombre.text(), u"Cliente 2"_qs);
    EXPECT_EQ(t.state(), Table::State::Browse);
    // Releases the record, which t.edit() needs further down.
    otra.cancel();

    // Without autoEdit a record on view cannot be typed into.
    fuente.setAutoEdit(false);
    EXPECT_TRUE(nombre.isReadOnly());
    Teclear(&nombre, QStringLiteral("Z"));
    EXPECT_EQ(nombre.text(), u"Cliente 2"_qs);
    EXPECT_EQ(t.state(), Table::State::Browse);
    // autoEdit only governs whether typing may start a change; once the program starts one, the
    // edit accepts keys again.
    t.edit();
    EXPECT_FALSE(nombre.isReadOnly());
}

TEST_F(Controles, TheSetTextHandlerDecidesWhatTypedTextStores)
{
    // With this handler set, the typed text reaches the field only if the handler writes it. "
    // pérez " is stored as "PÉREZ", while "mal" is ignored and the field keeps its value.
    t.setFieldOnSetText(QStringLiteral("NOMBRE"), [](db::Field &f, const QString &texto) {
        if (texto.trimmed() != QStringLiteral("mal"))
            f.setAsString(texto.trimmed().toUpper());
    });
    t.edit();
    Enfocar(&nombre);
    nombre.selectAll();
    Teclear(&nombre, QStringLiteral("  pérez "));
    Enfocar(&otro);
    EXPECT_EQ(campo("NOMBRE"), u"PÉREZ"_qs);
    EXPECT_EQ(nombre.text(), u"PÉREZ"_qs);

    // A text the handler refuses: nothing stored, the edit shows the field again.
    Enfocar(&nombre);
    nombre.selectAll();
    Teclear(&nombre, QStringLiteral("mal"));
    Enfocar(&otro);
    EXPECT_EQ(campo("NOMBRE"), u"PÉREZ"_qs);
    EXPECT_EQ(nombre.text(), u"PÉREZ"_qs);
}

TEST_F(Controles, AValueThatDoesNotFitIsReportedAndTheFocusGoesBack)
{
    t.edit();
    Enfocar(&saldo);
    saldo.selectAll();
    Teclear(&saldo, QStringLiteral("doce"));
    Enfocar(&otro);
    EXPECT_EQ(fallos, QList<int>{db::ErrorCode::ValueOutOfRange});
    // The focus comes back once pending events have run, so checking it before this call could be
    // too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(saldo.hasFocus());
    EXPECT_EQ(saldo.text(), u"doce"_qs); // kept for the user to correct
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("SALDO")).asFloat(), 1234.5);

    // Escape puts the field's value back.
    QTest::keyClick(&saldo, Qt::Key_Escape);
    // The edit format is used, not "1.234,50 Euros", because the edit still has the focus.
    EXPECT_EQ(saldo.text(), u"1234,5"_qs);
    EXPECT_FALSE(saldo.hasPendingChange());
}

TEST_F(Controles, CheckBoxesWriteTheirFieldAtTheClick)
{
    int cambios = 0;
    t.setFieldOnChange(QStringLiteral("EURO"), [&](db::Field &) { ++cambios; });
    EXPECT_TRUE(euro.isChecked());
    EXPECT_TRUE(activo.isChecked());
    QTest::mouseClick(&euro, Qt::LeftButton); // autoEdit: the click starts the change
    EXPECT_EQ(t.state(), Table::State::Edit);
    EXPECT_FALSE(t.fieldByName(QStringLiteral("EURO")).asBoolean());
    EXPECT_EQ(cambios, 1);
    Enfocar(&activo);
    // The space bar counts as a click, and "N", the unchecked text, is in the field while the box
    // still has the focus.
    QTest::keyClick(&activo, Qt::Key_Space);
    EXPECT_EQ(campo("ACTIVO"), u"N"_qs);
    t.post();
    t.refresh();
    EXPECT_FALSE(euro.isChecked());
    EXPECT_FALSE(activo.isChecked());

    // Read-only table: the click changes nothing.
    fuente.setAutoEdit(false);
    // The box is already clear, so a click that got through would show as checked.
    QTest::mouseClick(&euro, Qt::LeftButton);
    EXPECT_FALSE(euro.isChecked());
    EXPECT_EQ(t.state(), Table::State::Browse);
}

TEST_F(Controles, MemoLinesAreStoredWithCarriageReturnAndLineFeed)
{
    t.edit();
    Enfocar(&notas);
    Teclear(&notas, QStringLiteral("primera"));
    QTest::keyClick(&notas, Qt::Key_Return);
    Teclear(&notas, QStringLiteral("segunda"));
    Enfocar(&otro);
    // Return is a single line feed inside the memo but a CR LF pair in the field; reading the
    // record back turns it into a line feed again.
    EXPECT_EQ(campo("NOTAS"), u"primera\r\nsegunda"_qs);
    t.post();
    // Leaving the record and returning makes the memo load its text from the table instead of
    // keeping what was typed. NOTAS was never set in the second record, so it shows empty there.
    t.next();
    EXPECT_EQ(notas.toPlainText(), QString());
    t.prior();
    EXPECT_EQ(notas.toPlainText(), u"primera\nsegunda"_qs);
}

TEST_F(Controles, TheFocusedControlIsCommittedBeforeAPost)
{
    t.edit();
    Enfocar(&nombre);
    nombre.selectAll();
    Teclear(&nombre, QStringLiteral("Sin salir"));
    // Returns true only when there was typing to write. The focus does not move, so the user can
    // go on typing in the same edit.
    EXPECT_TRUE(db::commitFocusedControl(&ventana));
    EXPECT_EQ(campo("NOMBRE"), u"Sin salir"_qs);
    EXPECT_FALSE(db::commitFocusedControl(&ventana)); // nothing more to write

    // The data source's post writes every control holding typing, then posts.
    Teclear(&nombre, QStringLiteral(" y más"));
    fuente.post();
    EXPECT_EQ(t.state(), Table::State::Browse);
    // A second cursor reads the stored record, so the check does not rest on what t holds in
    // memory.
    Table lector;
    lector.setDatabaseName(folder());
    lector.setTableName(QStringLiteral("CLIENTE"));
    lector.open();
    EXPECT_EQ(lector.fieldByName(QStringLiteral("NOMBRE")).asString(), u"Sin salir y más"_qs);
}

TEST_F(Controles, ControlsAreEmptyAndReadOnlyWithoutAnOpenTable)
{
    t.close();
    EXPECT_EQ(nombre.text(), QString());
    EXPECT_TRUE(nombre.isReadOnly());
    EXPECT_TRUE(notas.isReadOnly());
    EXPECT_FALSE(euro.isChecked());
    t.open();
    EXPECT_EQ(nombre.text(), u"Cliente 1"_qs);

    // A table destroyed before its controls leaves them empty, and nothing dangles.
    {
        Table breve;
        breve.setDatabaseName(folder());
        breve.setTableName(QStringLiteral("CLIENTE"));
        breve.open();
        // fuente now points to a table that dies at the end of this block, before the source and
        // the controls do.
        fuente.setTable(&breve);
        EXPECT_EQ(nombre.text(), u"Cliente 1"_qs);
    }
    // The source has let go of the table by itself; with no table behind it, the edit also ignores
    // the keys typed below.
    EXPECT_EQ(fuente.table(), nullptr);
    EXPECT_EQ(nombre.text(), QString());
    Teclear(&nombre, QStringLiteral("nada"));
    EXPECT_EQ(nombre.text(), QString());
}

} // namespace
