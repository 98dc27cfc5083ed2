// Records through the clipboard: the lines of a record, their paste into a new record, the lines
// of a document and their paste into a lines grid; and a browse window copying a record in one
// company and pasting it in another, as a user does from the main window's Edit menu.
#include "frame/portapapeles.h"

#include "core/estado.h"
#include "core/estructuras.h"
#include "core/hintstringgrid.h"
#include "documents/estructuras.h"
#include "frame/qn.h"
#include "ficheros_prueba.h"
#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest looks this function up through the argument's own namespace. QString lives in the
// global one, so the printer must stay outside the unnamed namespace below, or failed comparisons
// would not show the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kNotas = QStringLiteral("NOTAS");

// The browse tests' table with a long text field: a line "NOTAS=..." passes 255 characters.
db::TableLayout DisenoCopia(const QString &nombre)
{
    db::TableLayout d = DisenoPrueba(nombre);
    d.fields.append({kNotas, db::FieldType::Character, 254, 0});
    return d;
}

// Gives exactly 254 characters, the full width of the notes field: 250 of counted numbers and the
// four of "FIN.". With "NOTAS=" in front the line has 260. The closing mark shows at once whether
// the end was cut, and as it is no blank, trimming a field read back leaves the text whole.
QString NotasLargas()
{
    QString s;
    // The loop may overshoot: the numbers 0 to 86, each with its blank, make 251 characters, so
    // the cut to 250 below drops the last blank and the text ends in "86FIN.".
    for (int i = 0; s.size() < 250; ++i)
        s += QStringLiteral("%1 ").arg(i);
    return s.left(250) + QStringLiteral("FIN.");
}

// ---- The text of a record ----

TEST(LineasRegistro, EuroComesFirstThenTheCopiableFieldsInFieldOrderWithoutTrailingBlanks)
{
    // Declared before the table so that it is destroyed after it: the table is closed before the
    // test root goes.
    RaizDePrueba raiz;
    db::createTable(DirDatos, DisenoCopia(QStringLiteral("COPIA")));
    db::Table t;
    t.open(DirDatos, QStringLiteral("COPIA"));
    t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("000012"));
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Ñandú S.L."));
    t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(1234.5);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    t.fieldByName(kNotas).setAsString(NotasLargas());
    t.post();

    // The function passed in is asked by field name and decides what is copied. Refusing FECHA and
    // MARCA here must make both lines disappear from the result, not leave them empty.
    const QStringList lineas = LineasRegistro(t, [](const QString &campo) {
        return campo != u"FECHA" && campo != u"MARCA"; // as if hidden and of kind 0
    });
    // A field that was never set, FACTURADO, still has its line with nothing after the equals
    // sign, and the amount is written with a decimal comma.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("EURO=True"), QStringLiteral("CODIGO=000012"),
                                   QStringLiteral("NOMBRE=Ñandú S.L."),
                                   QStringLiteral("IMPORTE=1234,5"), QStringLiteral("FACTURADO="),
                                   QStringLiteral("NOTAS=") + NotasLargas()}));
}

TEST(LineasTexto, LongLinesArriveWholeWhateverTheLineBreaks)
{
    // One line of 609 characters stands between short ones, and the text mixes the three kinds of
    // line break. The break at the very end must not add an empty line to the list.
    const QString larga = QStringLiteral("NOTAS=") + QString(600, u'x') + QStringLiteral("FIN");
    EXPECT_EQ(
        LineasTexto(QStringLiteral("A=1\r\n") + larga + QStringLiteral("\nB=2\rC=3\r\n")),
        (QStringList{QStringLiteral("A=1"), larga, QStringLiteral("B=2"), QStringLiteral("C=3")}));
    EXPECT_TRUE(LineasTexto(QString()).isEmpty());
}

// ---- Pasting into a new record ----

class PegarLineasEnTabla : public ::testing::Test {
protected:
    // Leaves the table on an appended record that is not posted, the state in which a paste
    // receives it. Each test starts from such a record with no field set.
    PegarLineasEnTabla()
    {
        db::createTable(DirDatos, DisenoCopia(QStringLiteral("COPIA")));
        t.open(DirDatos, QStringLiteral("COPIA"));
        t.append();
    }
    // The order of these two members matters: the root exists before the constructor's body
    // creates the table, and it outlives the open table at the end.
    RaizDePrueba raiz_;
    db::Table t;
};

TEST_F(PegarLineasEnTabla, TheKeyIsTheNewOneUnlessNullAndUnknownNamesAndDocumentLinesAreIgnored)
{
    // Besides the good lines there is a value with a second equals sign, a name the table lacks, a
    // line of a document and a line without any equals sign. None of the last three may stop the
    // paste, since the notes come after them.
    const QStringList lineas = {QStringLiteral("EURO=False"),
                                QStringLiteral("CODIGO=000012"),
                                QStringLiteral("NOMBRE=Uno = dos"),
                                QStringLiteral("DESCONOCIDO=9"),
                                QStringLiteral("CONTENIDO=A\u0001B\u0001"),
                                QStringLiteral("sin igual"),
                                QStringLiteral("NOTAS=") + NotasLargas()};
    // Counts the calls of the optional last argument, which receives the table. Seven lines are
    // pasted but it must run once for the whole record, not once a line.
    int euros = 0;
    PegarLineas(t, lineas, QStringLiteral("000044"), [&](db::Table &) { ++euros; });
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), u"000044");
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed(), u"Uno = dos")
        << "the value is all after the first equals sign";
    EXPECT_EQ(t.fieldByName(kNotas).asString().trimmed(), NotasLargas());
    EXPECT_FALSE(t.fieldByName(QStringLiteral("EURO")).asBoolean());
    EXPECT_EQ(euros, 1);

    // The same record, still in insertion, is pasted over again. The null key lets the line
    // "CODIGO=000012" replace the 000044 left by the first paste, and the last argument is left
    // out.
    PegarLineas(t, lineas, QString());
    EXPECT_EQ(t.fieldByName(QStringLiteral("CODIGO")).asString(), u"000012")
        << "a null key keeps the pasted one";
}

TEST_F(PegarLineasEnTabla, ChangeHandlersAreHeldWhileAFieldIsSetAndGivenBackAfterwards)
{
    // A handler that would overwrite a twin field: the pasted twin must stand.
    int llamadas = 0;
    t.setFieldOnChange(QStringLiteral("NOMBRE"), [&](db::Field &f) {
        ++llamadas;
        f.table().fieldByName(kNotas).setAsString(QStringLiteral("del manejador"));
    });
    PegarLineas(t, {QStringLiteral("NOMBRE=Nuevo"), QStringLiteral("NOTAS=pegado")}, QString());
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(t.fieldByName(kNotas).asString().trimmed(), u"pegado");
    ASSERT_TRUE(t.fieldByName(QStringLiteral("NOMBRE")).hasOnChange());
    // Setting the field directly must run the handler again. The count going from 0 to 1 proves
    // that the handler given back is the working one, which asking whether there is one would not.
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("tecleado"));
    EXPECT_EQ(llamadas, 1);

    // A value a field cannot take stops the paste; the handler is back and the record still new.
    EXPECT_THROW(
        PegarLineas(t, {QStringLiteral("NOMBRE=Otro"), QStringLiteral("IMPORTE=doce")}, QString()),
        db::EngineError);
    EXPECT_TRUE(t.fieldByName(QStringLiteral("NOMBRE")).hasOnChange());
    EXPECT_EQ(t.state(), db::Table::State::Insert);
    // The lines are applied in order and nothing is undone: the name, pasted before the amount
    // that failed, keeps its new value. The caller has to cancel the record if it is not wanted.
    EXPECT_EQ(t.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed(), u"Otro");
}

// ---- The lines of a document ----

class Contenido : public ::testing::Test {
protected:
    // Builds the lines table of activity 1 with the columns for sizes, colours and batches added,
    // and fills it with two lines of one document and one of another. The table object is local,
    // so it is already gone when a test reads the table by its name.
    Contenido()
    {
        // The application object has to exist before the clipboard is used, in the tests and in
        // the destructor.
        AplicacionDeWidgets();
        db::TableLayout d = EstructuraDeActividad(EstructuraCONTENI(), u'1');
        d.fields.append({QStringLiteral("CTC"), db::FieldType::Character, 25, 0});
        d.fields.append({QStringLiteral("LOTE"), db::FieldType::Character, 10, 0});
        d.fields.append({QStringLiteral("CADUCIDAD"), db::FieldType::Date, 8, 0});
        db::createTable(DirDatos, d);
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI1"));
        struct Linea {
            const char *rfalin, *codigo, *concepto, *ctc;
            double cantidad, precio;
            bool comentario;
        };
        const Linea lineas[] = {
            {"FA  00000120002", "", "Portes incluidos", "", 0, 0, true},
            {"FA  00000120001", "CAMISA", "Camisa de lino", "CAMISA        M   0FF0000", 2, 19.95,
             false},
            {"FA  00001200001", "OTRA", "De otro documento", "", 1, 1, false},
        };
        for (const Linea &l : lineas) {
            t.append();
            t.fieldByName(QStringLiteral("RFALIN")).setAsString(QString::fromLatin1(l.rfalin));
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(l.codigo));
            t.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QString::fromLatin1(l.concepto));
            t.fieldByName(QStringLiteral("CTC")).setAsString(QString::fromLatin1(l.ctc));
            t.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(l.comentario);
            // The figures of a comment line stay unset instead of being stored as zeros.
            if (!l.comentario) {
                t.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(l.cantidad);
                t.fieldByName(QStringLiteral("PRECIO")).setAsFloat(l.precio);
                t.fieldByName(QStringLiteral("DESCUENTO")).setAsFloat(10);
                t.fieldByName(QStringLiteral("IVA")).setAsFloat(21);
            }
            t.post();
        }
    }
    // The clipboard outlives the fixture, so a text left there would reach the tests that follow.
    ~Contenido() override { QGuiApplication::clipboard()->clear(); }
    RaizDePrueba raiz_;
};

TEST_F(Contenido, ADocumentsLinesTravelInLineOrderWithTheItemsOfTheOptionsInUse)
{
    // The document is asked for by the part of the key that its lines share, without the line
    // number.
    const auto lineas = [](const TOpcionesContenido &o) {
        return LineasContenido(DirDatos, QStringLiteral("CONTENI1"), QStringLiteral("FA  0000012"),
                               o);
    };
    // Each item is closed by this mark, the last one too. Counting the marks therefore counts the
    // items, even the empty ones.
    const QString fin(FinItemContenido);
    struct Caso {
        const char *porque;
        TOpcionesContenido opciones;
        QStringList esperadas;
    };
    TOpcionesContenido tallasYColores;
    tallasYColores.Tallas = tallasYColores.Colores = true;
    int ajustes = 0;
    // Fits the key to 25 characters. The shirt's key already has them, 14 for the code, 4 for the
    // size and 7 for the colour, so no filler shows in its items; the counter tells that the
    // routine was used.
    tallasYColores.AjustarCTC = [&ajustes](const QString &c) {
        ++ajustes;
        return c.leftJustified(25, u'#', true);
    };
    TOpcionesContenido lotes;
    lotes.Lotes = true;
    const QString camisa =
        QStringLiteral("CONTENIDO=CAMISA") + fin + QStringLiteral("Camisa de lino") + fin;
    const QString cifras = QStringLiteral("2.000") + fin + QStringLiteral("19.95000") + fin +
                           QStringLiteral("10.00") + fin + QStringLiteral("21.00") + fin;
    // A comment line ends after its concept: two items, whatever the options.
    const QString comentario =
        QStringLiteral("CONTENIDO=") + fin + QStringLiteral("Portes incluidos") + fin;
    // The shirt's line has 6 items without options: code, concept, quantity, price, discount and
    // tax. Sizes and colours put 2 more between the concept and the figures, and so do batches,
    // empty here because the record has none.
    const Caso casos[] = {
        {"no sizes, colours or batches", {}, {camisa + cifras, comentario}},
        {"sizes and colours",
         tallasYColores,
         {camisa + QStringLiteral("M   ") + fin + QStringLiteral("0FF0000") + fin + cifras,
          comentario}},
        {"batches", lotes, {camisa + fin + fin + cifras, comentario}},
    };
    for (const Caso &c : casos) {
        // Numbers come as the engine writes them; compare with its own text for the record.
        QStringList obtenidas = lineas(c.opciones);
        // Two lines and not three: the one of the other document must stay out.
        ASSERT_EQ(obtenidas.size(), 2) << c.porque;
        EXPECT_EQ(obtenidas[1], c.esperadas[1]) << c.porque << ": a comment line";
        EXPECT_TRUE(obtenidas[0].startsWith(camisa)) << c.porque;
        EXPECT_EQ(obtenidas[0].count(FinItemContenido), c.esperadas[0].count(FinItemContenido))
            << c.porque;
    }
    // Skips the code and the concept and takes 13 characters: 4 of size, 7 of colour and the mark
    // that closes each.
    EXPECT_EQ(lineas(tallasYColores)[0].mid(camisa.size(), 13),
              QStringLiteral("M   ") + fin + QStringLiteral("0FF0000") + fin);
    EXPECT_GT(ajustes, 0) << "the key is fitted by the size-and-colour routine";
}

TEST_F(Contenido, PastedLinesFillTheGridFromColumnOneAndDropItemsWithoutAColumn)
{
    THintStringGrid rejilla;
    rejilla.setColCount(5); // marker, code, concept, quantity, price
    rejilla.setRowCount(4);
    rejilla.setFixedRows(1);
    // The old texts and the four rows must be gone after the paste, which replaces what the grid
    // held instead of adding to it.
    rejilla.setCells(0, 3, QStringLiteral("viejo"));
    rejilla.setCells(2, 2, QStringLiteral("viejo"));
    const QString fin(FinItemContenido);
    // The first line brings six items for the four columns after the marker, so the 10 and the 21
    // have nowhere to go. The record's own fields and the name "CONTENIDOS", one letter longer,
    // must give no row.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("EURO=True\r\nCODIGO=000001\r\nCONTENIDO=A") + fin + QStringLiteral("Uno") +
        fin + QStringLiteral("2") + fin + QStringLiteral("3.5") + fin + QStringLiteral("10") + fin +
        QStringLiteral("21") + fin + QStringLiteral("\r\nCONTENIDO=") + fin +
        QStringLiteral("Comentario") + fin + QStringLiteral("\r\nCONTENIDOS=no") + fin);
    ::TFicheros::PegarContenido(&rejilla);
    // The fixed row and one for each of the two pasted lines.
    ASSERT_EQ(rejilla.RowCount(), 3);
    EXPECT_EQ(rejilla.Rows(1), (QStringList{QString(), QStringLiteral("A"), QStringLiteral("Uno"),
                                            QStringLiteral("2"), QStringLiteral("3.5")}));
    EXPECT_EQ(rejilla.Rows(2), (QStringList{QString(), QString(), QStringLiteral("Comentario"),
                                            QString(), QString()}));
    // The cursor ends on the first cell that can be filled in, after the fixed row and the marker
    // column.
    EXPECT_EQ(rejilla.Row(), 1);
    EXPECT_EQ(rejilla.Col(), 1);

    // Nothing to paste: one empty row.
    QGuiApplication::clipboard()->setText(QStringLiteral("CODIGO=1"));
    ::TFicheros::PegarContenido(&rejilla);
    ASSERT_EQ(rejilla.RowCount(), 2);
    EXPECT_EQ(rejilla.Rows(1), QStringList(5, QString()));
}

// ---- A browse window copying and pasting ----

class TFicherosCopia : public ::testing::Test {
protected:
    // Prepares a company with two records. The second has its long notes, its logical field and
    // its mark filled in as well, so that a field lost on the way shows up when whole records are
    // compared. The table name is set before any browse window is made.
    TFicherosCopia()
    {
        AplicacionDeWidgets();
        EmpresaCodigo = QStringLiteral("00001");
        TVPruebas::NombreTabla = QStringLiteral("COPIA");
        db::createTable(DirDatos, DisenoCopia(QStringLiteral("COPIA")));
        Llenar(DirDatos, {{QStringLiteral("000001"), QStringLiteral("Uno")},
                          {QStringLiteral("000007"), QStringLiteral("Siete Ñu"), QDate(2024, 2, 29),
                           1234.56}});
        db::Table t;
        t.open(DirDatos, QStringLiteral("COPIA"), QStringLiteral("CODIGO"));
        // GoogleTest's ASSERT macros return from the function, which a constructor does not allow,
        // so the check is an EXPECT.
        EXPECT_TRUE(t.findKey({QStringLiteral("000007")}));
        t.edit();
        t.fieldByName(kNotas).setAsString(NotasLargas());
        t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(true);
        t.fieldByName(QStringLiteral("MARCA")).setAsString(QStringLiteral("X"));
        t.post();
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
    }
    ~TFicherosCopia() override
    {
        QGuiApplication::clipboard()->clear(); // other tests expect an empty clipboard
        // Clearing this guard only forgets the window and deletes nothing; the main window is
        // destroyed on the next line. The shared table name is put back at the end for the other
        // tests.
        ventana_.clear();
        vqn_.reset();
        LiberarTablaRed();
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
    }
    static void Llenar(const QString &carpeta, const QList<TFilaPrueba> &filas)
    {
        LlenarPrueba(carpeta, QStringLiteral("COPIA"), filas);
    }
    // Every field of every record, in key order, as "NAME=value" lines.
    static QList<QStringList> Registros(const QString &carpeta)
    {
        QList<QStringList> r;
        db::Table t;
        t.open(carpeta, QStringLiteral("COPIA"), QStringLiteral("CODIGO"),
               db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next())
            r.append(LineasRegistro(t, [](const QString &) { return true; }));
        return r;
    }
    // Must be called before the paste is triggered, because control does not return to the test
    // until the editor has closed. The zero timer waits in the event queue and fires once the
    // editor's own loop runs. With the browse window as its context, the call is dropped if that
    // window has gone.
    void AlMostrarEditor(std::function<void(TVEdPrueba &)> accion)
    {
        QTimer::singleShot(0, ventana_.data(), [this, accion] {
            auto *e = static_cast<TVEdPrueba *>(ventana_->Editor);
            ASSERT_TRUE(e->isVisible());
            accion(*e);
        });
    }

    RaizDePrueba raiz_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<TVPruebas> ventana_;
};

TEST_F(TFicherosCopia, ARecordCopiedInOneCompanyIsPastedInAnotherWithTheNextCodeAndEveryField)
{
    const QString primera = DirDatos;
    TVPruebas *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->Tabla.findKey({QStringLiteral("000007")}));
    EXPECT_TRUE(v->PuedeCopiar());
    EXPECT_TRUE(v->PuedePegar());
    v->Copiar();
    const QStringList copiadas = LineasTexto(QGuiApplication::clipboard()->text());
    ASSERT_FALSE(copiadas.isEmpty());
    EXPECT_EQ(copiadas.first(), u"EURO=True");
    EXPECT_TRUE(copiadas.contains(QStringLiteral("NOTAS=") + NotasLargas()))
        << "a line of more than 255 characters goes whole";

    // The second company, with a customer of its own: the pasted one takes the next code.
    const QString anterior = EmpresaCodigo;
    // The folder and the table of the second company must exist before the open windows are moved
    // to it, and the move is told the code of the company being left.
    DirDatos = DirRed + QStringLiteral("00002/");
    QDir().mkpath(DirDatos);
    db::createTable(DirDatos, DisenoCopia(QStringLiteral("COPIA")));
    Llenar(DirDatos, {{QStringLiteral("000003"), QStringLiteral("Tres")}});
    EmpresaCodigo = QStringLiteral("00002");
    CambiarEmpresaVentanas(anterior);

    QString enEditor;
    // Keeps the name shown by the editor, which can be read only while it is open, and accepts it
    // so that the trigger below returns.
    AlMostrarEditor([&](TVEdPrueba &e) {
        enEditor = e.Nombre->text();
        e.BtnAceptar->click();
    });
    pruebas::CapturaMensajes mensajes;
    // Brings the enabling of the Edit items up to date, since a disabled action ignores its
    // trigger.
    vqn_->RevisaPortapapeles();
    vqn_->Opcion(QStringLiteral("Pegar1"))->trigger(); // Edit > Paste of the main window
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'|').toStdString();
    EXPECT_EQ(enEditor, u"Siete Ñu");

    const QList<QStringList> origen = Registros(primera);
    const QList<QStringList> destino = Registros(DirDatos);
    ASSERT_EQ(destino.size(), 2);
    // The records come in key order, so index 1 is 000007 in the first company and 000004, after
    // the existing 000003, in the second. Only the key is changed in the expected lines; each of
    // the others must be identical.
    QStringList esperado = origen[1];
    esperado.replaceInStrings(QStringLiteral("CODIGO=000007"), QStringLiteral("CODIGO=000004"));
    EXPECT_EQ(destino[1], esperado);
    EXPECT_EQ(v->Tabla.fieldByName(QStringLiteral("CODIGO")).asString(), u"000004")
        << "the browse goes to the pasted record";
}

TEST_F(TFicherosCopia, WithModoPegarTwoThePastedKeyStaysAndWithoutTheEditorTheRecordIsLeftNew)
{
    TVPruebas *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->Tabla.findKey({QStringLiteral("000007")}));
    v->Copiar();
    v->ModoPegar = 2;
    // Without the editor the paste stops at the filled-in new record, left for the caller to post
    // or cancel.
    v->Pegar(false);
    TEdTable &nueva = v->Editor->Tabla;
    EXPECT_EQ(nueva.state(), db::Table::State::Insert);
    EXPECT_EQ(nueva.fieldByName(QStringLiteral("CODIGO")).asString(), u"000007");
    EXPECT_EQ(nueva.fieldByName(kNotas).asString().trimmed(), NotasLargas());
    nueva.cancel();

    v->ModoPegar = 0;
    v->Pegar(false);
    // The mode is back to 0, so the key comes from the table again: the last one is 000007 and the
    // next 000008. The pasted key is not used.
    EXPECT_EQ(nueva.fieldByName(QStringLiteral("CODIGO")).asString(), u"000008");
    nueva.cancel();
    EXPECT_EQ(Registros(DirDatos).size(), 2);
}

TEST_F(TFicherosCopia, ThePasteOfADamagedTextStopsWithTheConversionErrorAndNothingIsStoredLater)
{
    TVPruebas *v = AbrirVentanaFichero(ventana_);
    ASSERT_TRUE(v);
    // The amount is last on purpose: the code and the name have already gone into the new record
    // when its conversion fails.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("EURO=True\r\nCODIGO=000001\r\nNOMBRE=Roto\r\nIMPORTE=doce"));
    pruebas::CapturaMensajes mensajes;
    vqn_->RevisaPortapapeles();
    vqn_->Opcion(QStringLiteral("Pegar1"))->trigger();
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_FALSE(v->Editor->isVisible());
    // The editor's table moves at its next use: the half-pasted record must not be stored then.
    v->Editor->Tabla.first();
    EXPECT_EQ(v->Editor->Tabla.state(), db::Table::State::Browse);
    EXPECT_EQ(Registros(DirDatos).size(), 2);
}

} // namespace
