// Year deletion on a company of two activities (and a third without its lines table) with
// documents of three years: what goes, what stays, and what a failure or a killed process leaves.
#include "frame/suprimirejercicio.h"

#include "../core/raiz_prueba.h"
#include "captura_mensajes.h"
#include "ficheros_prueba.h"
#include "otro_puesto.h"
#include "tests/comun/aplicacion_widgets.h"

#include "core/animacion.h"
#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/editnum.h"
#include "core/hintdbgrid.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/table.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One document of the fixture: its table, number, date, whether it is still alive (pending or
// not invoiced), and how many lines and instalment rows it has.
struct Doc {
    int tipo; // 0 INGRESO .. 5 PEDIDOS, as the document kinds are numbered
    QChar letra;
    const char *numero;
    QDate fecha;
    bool vivo;
    int lineas;
    int plazos;
    double pendiente = 0; // for a live invoice or expense: the amount pending
};

const char *const kBases[] = {"INGRESO", "ALBARAN", "PRESUPU", "MOSTRAD", "GASTOS", "PEDIDOS"};

// The fixture's documents of every activity, and whether the deletion of 2024 keeps each.
const QList<Doc> &Documentos()
{
    static const QList<Doc> docs = {
        // Income invoices: paid ones go, one with a cent pending stays; 25 and 250 share a
        // prefix, so 25's lines must not be taken from 250 nor the other way round.
        {0, u'F', "   25", QDate(2024, 3, 1), false, 3, 2},
        {0, u'F', "   250", QDate(2024, 3, 2), true, 2, 1, 0.01},
        {0, u'F', "   26", QDate(2024, 12, 31), false, 1, 1},
        {0, u'F', "   1", QDate(2023, 12, 31), false, 2, 1},
        {0, u'F', "   900", QDate(2025, 1, 1), false, 2, 1},
        // Expenses: one pending, one settled.
        {4, u'G', "   7", QDate(2024, 5, 5), true, 1, 1, 120.5},
        {4, u'G', "   8", QDate(2024, 5, 6), false, 2, 2},
        // Delivery notes, quotes, orders: invoiced ones go, the rest stay.
        {1, u'A', "   30", QDate(2024, 6, 1), true, 2, 0},
        {1, u'A', "   31", QDate(2024, 6, 2), false, 2, 1},
        {1, u'A', "   32", QDate(2025, 2, 2), false, 1, 0},
        {2, u'P', "   40", QDate(2024, 7, 1), false, 1, 1},
        {2, u'P', "   41", QDate(2024, 7, 1), true, 1, 0},
        {5, u'D', "   50", QDate(2024, 8, 1), false, 3, 1},
        {5, u'D', "   51", QDate(2024, 8, 2), true, 1, 0},
        // Counter sales: an invoiced ticket goes with its lines; instalment rows under its
        // reference are not the ticket's and stay.
        {3, u'M', "   60", QDate(2024, 9, 1), false, 2, 1},
        {3, u'M', "   61", QDate(2024, 9, 2), true, 1, 0},
    };
    return docs;
}

// Loose lines: letter, RFALIN, date, kept by the deletion of 2024.
struct Suelta {
    const char *rfalin;
    QDate fecha;
    bool queda;
};
const QList<Suelta> &Sueltas()
{
    static const QList<Suelta> s = {
        {"E   1      0001", QDate(2024, 1, 10), false},
        {"E   2      0001", QDate(2025, 1, 10), true},
        {"S   3      0001", QDate(2024, 11, 1), false},
        {"S   4      0001", QDate(2023, 11, 1), true},
    };
    return s;
}

QString Rfalin(QChar letra, const QString &numero, int linea)
{
    return (QString(letra) + numero).leftJustified(11, u' ') +
           QStringLiteral("%1").arg(linea, 4, 10, QLatin1Char('0'));
}

void Anadir(const QString &tabla, const std::function<void(db::Table &)> &llenar)
{
    db::Table t;
    t.open(DirDatos, tabla);
    t.append();
    llenar(t);
    t.post();
}

// The tables of activities 1 and 2 with every document and loose line, activity 3 with its header
// tables (and a settled invoice of the year) but no lines table, and the articles' stock.
void CrearEmpresa()
{
    db::createTable(DirDatos, EstructuraARTICULO());
    Anadir(QStringLiteral("ARTICULO"), [](db::Table &t) {
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("ART1"));
        t.fieldByName(QStringLiteral("STOCK")).setAsFloat(17);
    });
    for (QChar d : {u'1', u'2', u'3'}) {
        for (int tipo = 0; tipo < 6; ++tipo)
            db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tipo), d));
        if (d == u'3') {
            db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), d));
            Anadir(QStringLiteral("INGRESO3"), [](db::Table &t) {
                t.fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("   5"));
                t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2024, 2, 2));
                t.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(0);
            });
            continue;
        }
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraCONTENI(), d));
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), d));
        for (const Doc &doc : Documentos()) {
            const QString numero = QString::fromLatin1(doc.numero);
            Anadir(QString::fromLatin1(kBases[doc.tipo]) + d, [&](db::Table &t) {
                t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
                t.fieldByName(QStringLiteral("FECHA")).setAsDate(doc.fecha);
                if (doc.letra == u'F' || doc.letra == u'G')
                    t.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(doc.pendiente);
                else
                    t.fieldByName(QStringLiteral("FACTURADO")).setAsBoolean(!doc.vivo);
            });
            for (int l = 1; l <= doc.lineas; ++l)
                Anadir(QStringLiteral("CONTENI") + d, [&](db::Table &t) {
                    t.fieldByName(QStringLiteral("RFALIN"))
                        .setAsString(Rfalin(doc.letra, numero, l));
                    t.fieldByName(QStringLiteral("FECHA")).setAsDate(doc.fecha);
                    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("ART1"));
                    t.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(1);
                });
            for (int p = 0; p < doc.plazos; ++p)
                Anadir(QStringLiteral("PLAZOS") + d, [&](db::Table &t) {
                    t.fieldByName(QStringLiteral("REFERENCIA"))
                        .setAsString((QString(doc.letra) + numero).left(11));
                    t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(10 + p);
                });
        }
        for (const Suelta &s : Sueltas())
            Anadir(QStringLiteral("CONTENI") + d, [&](db::Table &t) {
                t.fieldByName(QStringLiteral("RFALIN")).setAsString(QString::fromLatin1(s.rfalin));
                t.fieldByName(QStringLiteral("FECHA")).setAsDate(s.fecha);
            });
    }
}

// What a company's document tables hold, by key: header keys "F   25" per activity, line counts
// per document prefix (loose lines by their whole RFALIN) and instalment counts per reference.
struct Contenido {
    QSet<QString> cabeceras;
    QMap<QString, int> lineas, plazos;
    friend bool operator==(const Contenido &, const Contenido &) = default;
};

Contenido Leer(const QList<QChar> &digitos = {u'1', u'2'})
{
    Contenido c;
    for (QChar d : digitos) {
        for (int tipo = 0; tipo < 6; ++tipo) {
            db::Table t;
            t.open(DirDatos, QString::fromLatin1(kBases[tipo]) + d, {},
                   db::Table::Access::ReadOnly);
            EXPECT_TRUE(t.checkIndexes().isEmpty());
            const QChar letra = QStringLiteral("FAPMGD")[tipo];
            for (t.first(); !t.eof(); t.next())
                c.cabeceras.insert(QString(d) + letra +
                                   t.fieldByName(QStringLiteral("NUMERO")).asString().trimmed());
        }
        db::Table l;
        l.open(DirDatos, QStringLiteral("CONTENI") + d, {}, db::Table::Access::ReadOnly);
        EXPECT_TRUE(l.checkIndexes().isEmpty());
        for (l.first(); !l.eof(); l.next()) {
            const QString r = l.fieldByName(QStringLiteral("RFALIN")).asString();
            const bool suelta = r.startsWith(u'E') || r.startsWith(u'S');
            c.lineas[QString(d) + (suelta ? r : r.left(11).trimmed().remove(u' '))] += 1;
        }
        db::Table p;
        p.open(DirDatos, QStringLiteral("PLAZOS") + d, {}, db::Table::Access::ReadOnly);
        for (p.first(); !p.eof(); p.next())
            c.plazos
                [QString(d) +
                 p.fieldByName(QStringLiteral("REFERENCIA")).asString().trimmed().remove(u' ')] +=
                1;
    }
    return c;
}

// What the fixture holds, and what it holds once 2024 is deleted (`tras`).
Contenido Esperado(bool tras)
{
    Contenido c;
    for (QChar d : {u'1', u'2'}) {
        for (const Doc &doc : Documentos()) {
            const bool queda = !tras || doc.vivo || doc.fecha.year() != 2024;
            const QString clave = QString(doc.letra) + QString::fromLatin1(doc.numero).trimmed();
            if (queda) {
                c.cabeceras.insert(QString(d) + clave);
                c.lineas[QString(d) + clave] += doc.lineas;
            }
            // Counter sales keep no instalments: rows under their reference are left alone.
            if (doc.plazos > 0 && (queda || doc.letra == u'M'))
                c.plazos[QString(d) + clave] += doc.plazos;
        }
        for (const Suelta &s : Sueltas())
            if (!tras || s.queda)
                c.lineas[QString(d) + QString::fromLatin1(s.rfalin)] += 1;
    }
    return c;
}

// Every document whole: each header has its lines (as many as the fixture gave it) and its
// instalments, and no lines or instalments stand without their header.
void ComprobarEntero(const Contenido &c)
{
    QMap<QString, const Doc *> porClave;
    for (const Doc &doc : Documentos())
        porClave[QString(doc.letra) + QString::fromLatin1(doc.numero).trimmed()] = &doc;
    for (QChar d : {u'1', u'2'}) {
        for (auto it = porClave.cbegin(); it != porClave.cend(); ++it) {
            const QString clave = QString(d) + it.key();
            const Doc &doc = *it.value();
            if (c.cabeceras.contains(clave)) {
                EXPECT_EQ(c.lineas.value(clave), doc.lineas) << qPrintable(clave);
                EXPECT_EQ(c.plazos.value(clave), doc.plazos) << qPrintable(clave);
            } else {
                EXPECT_EQ(c.lineas.value(clave), 0) << qPrintable(clave) << " lines left";
                if (doc.letra != u'M') {
                    EXPECT_EQ(c.plazos.value(clave), 0) << qPrintable(clave) << " rows left";
                }
            }
        }
    }
}

double Existencias()
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
    return t.fieldByName(QStringLiteral("STOCK")).asFloat();
}

} // namespace

TEST(AnoDeEjercicio, TwoDigitYearsTakeTheirCenturyAndLongerOnesStandAsTyped)
{
    const struct {
        int tecleado, ano;
    } casos[] = {{24, 2024}, {0, 2000},    {89, 2089}, {90, 1990},    {95, 1995},
                 {99, 1999}, {2013, 2013}, {100, 100}, {99999, 99999}};
    for (const auto &c : casos)
        EXPECT_EQ(AnoDeEjercicio(c.tecleado), c.ano) << c.tecleado;
}

// The Part's cases at once: settled documents of 2024 go with their lines and instalments, those
// pending (a cent is enough) or not invoiced stay whole, 2023 and 2025 are untouched, the loose
// lines of 2024 go, an invoiced ticket's instalment rows stay, activity 3 without its lines table
// is skipped, and stock stays as it was.
TEST(SuprimirEjercicio, DeletesTheSettledDocumentsOfTheYearWithTheirLinesAndKeepsTheRest)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    ASSERT_EQ(Leer(), Esperado(false));
    const TResultadoSupresion r = SuprimirEjercicio(2024, 3);
    EXPECT_FALSE(r.Detenida);
    EXPECT_EQ(r.Documentos, 2 * 7);
    const Contenido tras = Leer();
    EXPECT_EQ(tras.cabeceras, Esperado(true).cabeceras);
    EXPECT_EQ(tras.lineas, Esperado(true).lineas);
    EXPECT_EQ(tras.plazos, Esperado(true).plazos);
    EXPECT_EQ(Existencias(), 17);
    // Activity 3 has no lines table: its settled invoice of the year is still there.
    db::Table t;
    t.open(DirDatos, QStringLiteral("INGRESO3"));
    EXPECT_EQ(t.recordCount(), 1u);
    // Nothing is left to delete: a second run changes nothing.
    EXPECT_EQ(SuprimirEjercicio(2024, 3).Documentos, 0);
    EXPECT_EQ(Leer(), Esperado(true));
}

// A stop asked between documents leaves every document whole, and a later run finishes.
TEST(SuprimirEjercicio, AStopBetweenDocumentsLeavesThemWholeAndTheNextRunFinishes)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    int preguntas = 0;
    TSeguimientoSupresion s;
    s.Seguir = [&preguntas] { return ++preguntas <= 5; };
    const TResultadoSupresion r = SuprimirEjercicio(2024, 2, s);
    EXPECT_TRUE(r.Detenida);
    EXPECT_EQ(r.Documentos, 5);
    ComprobarEntero(Leer());
    SuprimirEjercicio(2024, 2);
    EXPECT_EQ(Leer(), Esperado(true));
}

// A write that fails at any point (a full disk) stops the run with the engine's error, or is
// absorbed by the engine; every document is whole or gone, and running again completes the
// deletion. The point moves through the whole run: the loop ends once a run meets no failure.
TEST(SuprimirEjercicio, AFailedWriteAtAnyPointLeavesDocumentsWholeAndARerunCompletes)
{
    RaizDePrueba raiz;
    bool sinFallo = false;
    for (int bien = 0; !sinFallo; bien += bien < 20 ? 1 : 11) {
        SCOPED_TRACE(bien);
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        CrearEmpresa();
        try {
            db::WriteFault fallo(bien, db::WriteFault::Kind::Fail, true);
            SuprimirEjercicio(2024, 2);
            sinFallo = fallo.failures() == 0;
        } catch (const db::EngineError &) {
        }
        ComprobarEntero(Leer());
        SuprimirEjercicio(2024, 2);
        ASSERT_EQ(Leer(), Esperado(true));
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
}

// A workstation killed at any write of the run (here a child process) leaves documents whole
// once the next opener has rolled its group back; the next run completes the deletion.
TEST(SuprimirEjercicio, AProcessKilledMidRunLeavesDocumentsWholeAndARerunCompletes)
{
    RaizDePrueba raiz;
    bool completo = false;
    bool vistoAMedias = false;
    for (int bien = 0; !completo; bien = bien < 6 ? bien + 1 : bien * 3 / 2) {
        SCOPED_TRACE(bien);
        QDir(DirDatos).removeRecursively();
        QDir().mkpath(DirDatos);
        CrearEmpresa();
        const pruebas::FinDelHijo fin =
            pruebas::EjecutarConCorte(bien, [] { SuprimirEjercicio(2024, 2); });
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << "the child ended otherwise: " << fin.estado;
        completo = fin.Completo();
        const Contenido tras = Leer();
        ComprobarEntero(tras);
        if (tras != Esperado(false) && tras != Esperado(true))
            vistoAMedias = true;
        SuprimirEjercicio(2024, 2);
        ASSERT_EQ(Leer(), Esperado(true));
        ASSERT_LT(bien, 100000) << "the run never completed";
    }
    EXPECT_TRUE(vistoAMedias);
}

// A header locked on another workstation is waited for; cancelling the wait stops the run there
// with the engine's "record locked" error, the document left whole.
TEST(SuprimirEjercicio, ACancelledWaitForALockedRecordStopsTheRunWithTheDocumentWhole)
{
    RaizDePrueba raiz;
    CrearEmpresa();
    struct Cancela : TEsperaBloqueo {
        void Mostrar(const QString &) override {}
        bool Pausa(int) override { return true; }
    };
    const TFabricaEspera antes =
        FijarFabricaEspera([] { return std::unique_ptr<TEsperaBloqueo>(new Cancela); });
    db::Table otro;
    otro.open(DirDatos, QStringLiteral("ALBARAN1"), QStringLiteral("NUMERO"));
    ASSERT_TRUE(otro.findKey({QStringLiteral("   31")}));
    otro.edit();
    try {
        SuprimirEjercicio(2024, 2);
        ADD_FAILURE() << "the run went on past a cancelled wait";
    } catch (const db::EngineError &e) {
        EXPECT_EQ(e.code(), db::ErrorCode::RecordLocked);
    }
    otro.cancel();
    FijarFabricaEspera(antes);
    const Contenido medio = Leer();
    ComprobarEntero(medio);
    EXPECT_TRUE(medio.cabeceras.contains(QStringLiteral("1A31")));
    EXPECT_FALSE(medio.cabeceras.contains(QStringLiteral("1F25")));
    SuprimirEjercicio(2024, 2);
    EXPECT_EQ(Leer(), Esperado(true));
}

namespace {

// Until the run started by Aceptar is over.
void Esperar(const TVSuprimir &v)
{
    EXPECT_TRUE(EsperarHasta([&v] { return !v.Suprimiendo(); }, 60000));
}

} // namespace

TEST(TVSuprimir, AcceptIsEnabledExactlyWhenTheYearIsNotZero)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    TVSuprimir v;
    EXPECT_EQ(v.Edit1->text().trimmed(), QStringLiteral("0"));
    EXPECT_FALSE(v.BtnAceptar->isEnabled());
    EXPECT_TRUE(v.Label5->isVisibleTo(&v));
    EXPECT_TRUE(v.Label5->isEnabled());
    const struct {
        const char *texto;
        bool habilitado;
    } casos[] = {{"24", true}, {"0", false}, {"2013", true}, {"", false}, {"00", false}};
    for (const auto &c : casos) {
        v.Edit1->setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(v.BtnAceptar->isEnabled(), c.habilitado) << c.texto;
    }
}

// "24" asks about 2024 with the Part's marked-up question; No deletes nothing, Yes deletes.
TEST(TVSuprimir, AcceptAsksAboutTheFullYearAndDeletesOnlyOnYes)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    CrearEmpresa();
    TVSuprimir v;
    v.Edit1->setText(QStringLiteral("24"));
    {
        pruebas::CapturaMensajes no(mrNo);
        v.BtnAceptar->click();
        ASSERT_EQ(no.peticiones.size(), 1);
        EXPECT_TRUE(no.peticiones[0].marcado);
        EXPECT_EQ(no.textos[0], TVSuprimir::Pregunta(2024));
        EXPECT_TRUE(no.textos[0].startsWith(
            QStringLiteral("Eliminará <B>toda</B> la información del año <B>2024</B>")));
    }
    EXPECT_EQ(Leer(), Esperado(false));
    pruebas::CapturaMensajes si(mrYes);
    v.BtnAceptar->click();
    EXPECT_TRUE(v.Suprimiendo()); // the run goes on from the event loop
    Esperar(v);
    EXPECT_EQ(si.textos.size(), 1);
    const Contenido tras = Leer({u'1'});
    EXPECT_FALSE(tras.cabeceras.contains(QStringLiteral("1F25")));
    EXPECT_TRUE(tras.cabeceras.contains(QStringLiteral("1F250")));
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
}

// The delete-file animation plays while the run goes on and is back at rest after it, also after
// a run stopped by a failed write.
TEST(TVSuprimir, TheAnimationPlaysDuringTheRunAndRestsAfterItAlsoAfterAFailure)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    CrearEmpresa();
    TVSuprimir v;
    EXPECT_EQ(v.Animate1->Nombre(), AnimacionBorrarFichero);
    EXPECT_FALSE(v.Animate1->Activa());
    v.Edit1->setText(QStringLiteral("24"));
    for (const bool falla : {true, false}) {
        SCOPED_TRACE(falla);
        // Seen at the first pause of the run, when it processes pending events.
        bool durante = false;
        QTimer::singleShot(0, &v, [&v, &durante] { durante = v.Animate1->Activa(); });
        pruebas::CapturaMensajes si(mrYes);
        {
            std::optional<db::WriteFault> fallo;
            if (falla)
                fallo.emplace(3, db::WriteFault::Kind::Fail, true);
            v.BtnAceptar->click();
            Esperar(v);
        }
        EXPECT_TRUE(durante);
        EXPECT_FALSE(v.Animate1->Activa());
        EXPECT_EQ(v.Animate1->Fotograma(), 0);
        EXPECT_EQ(si.textos.size(), falla ? 2 : 1) << qPrintable(si.textos.join(u'\n'));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ComprobarEntero(Leer());
    }
}

// After a run, also one stopped by a failure, every open document browse stands on its first
// record; a master-file browse stays where it was.
TEST(TVSuprimir, OpenDocumentBrowsesGoToTheirFirstRecordAfterTheRun)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    CrearEmpresa();
    TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
    db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
    QList<TFilaPrueba> filas;
    for (int i = 1; i <= 5; ++i)
        filas.append({QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("N")});
    LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"), filas);
    // Two classes of their own for the registry of open windows.
    static QMetaObject documentos = TVPruebas::staticMetaObject;
    static QMetaObject maestro = TVPruebas::staticMetaObject;
    QPointer<TFicheros> documento, otro;
    pruebas::CapturaMensajes si(mrYes);
    ASSERT_TRUE(
        AbrirVentanaFicheroDe(documentos, documento, [](QWidget *p) { return new TVPruebas(p); }));
    ASSERT_TRUE(AbrirVentanaFicheroDe(maestro, otro, [](QWidget *p) { return new TVPruebas(p); }));
    documento->TipoDocumento = 0;
    TVSuprimir v;
    v.Edit1->setText(QStringLiteral("24"));
    for (const bool falla : {true, false}) {
        SCOPED_TRACE(falla);
        documento->Tabla.setRecNo(4);
        otro->Tabla.setRecNo(4);
        {
            std::optional<db::WriteFault> fallo;
            if (falla)
                fallo.emplace(3, db::WriteFault::Kind::Fail, true);
            v.BtnAceptar->click();
            Esperar(v);
        }
        EXPECT_EQ(documento->Tabla.recNo(), 1u);
        EXPECT_EQ(documento->DBGrid1->Modelo()->currentRow(), 0);
        EXPECT_EQ(otro->Tabla.recNo(), 4u);
    }
    delete documento.data();
    delete otro.data();
}

// A click on the progress bar (which removes it) stops the run before its next document: the
// dialog stays open with its controls back, nothing is half done, and Aceptar runs it again.
TEST(TVSuprimir, AClickOnTheProgressStopsTheRunAndLeavesTheDialogOpen)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    CrearEmpresa();
    TVSuprimir v;
    v.Edit1->setText(QStringLiteral("24"));
    pruebas::CapturaMensajes si(mrYes);
    v.BtnAceptar->click();
    ASSERT_TRUE(v.Suprimiendo());
    EXPECT_FALSE(v.BtnCancelar->isEnabled());
    v.reject(); // Escape does not close the dialog meanwhile
    v.BarraDeEstado1->TerminarProgreso();
    Esperar(v);
    EXPECT_NE(v.result(), int(QDialog::Accepted));
    EXPECT_TRUE(v.BtnAceptar->isEnabled());
    EXPECT_TRUE(v.BtnCancelar->isEnabled());
    EXPECT_FALSE(v.Animate1->Activa());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Leer(), Esperado(false));
    v.BtnAceptar->click();
    Esperar(v);
    EXPECT_EQ(v.result(), int(QDialog::Accepted));
    EXPECT_FALSE(Leer({u'1'}).cabeceras.contains(QStringLiteral("1F25")));
}
