// The collections desk without a window: the due and per-customer searches, a remittance run in
// each format (the file is the writers' own, its instalments marked "X" and their invoices'
// PENDIENTE lowered, read back by python3-dbfread), its undo, the runs that must leave no file
// and no mark, and runs killed at every write, settled when the desk is next shown.
#include "treasury/recibos.h"

#include "core/dm1.h"
#include "core/errores.h"
#include "core/estructuras.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/textos.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "tests/comun/dbfread.h"
#include "tests/comun/espera_prueba.h"
#include "tests/comun/otro_puesto.h"
#include "tests/core/raiz_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/error.h"
#include "platform/db/faults.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

namespace {

// The invoices and the expected rows share these constants, because the customer search compares
// names exactly. Their accents also check that the text survives the tables and the searches.
const QString kAna = QStringLiteral("Ana Núñez Peña");
const QString kBruno = QStringLiteral("Bruno Castaño, S.L.");
const QString kSinCuenta = QStringLiteral("Carla Sin Banco");

// AgregarPlazo reads referencia and tipo as Latin-1 but concepto as UTF-8, so only the concept can
// carry accents.
struct Plazo {
    const char *referencia;
    const char *tipo;
    QDate fecha;
    const char *concepto;
    double importe;
};

// Each test gets three customers with an invoice each, ten instalments, a fixed clock and its own
// folders for local data and output. inicial_ keeps the marks and balances that an undone or
// failed run must give back.
class Recibos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(local_.isValid());
        // The closing slash is needed because the tests add file names straight after DirLocal.
        DirLocal = local_.path() + u'/';
        // The clock stands at 1 March 2026: the collection date of 5 March is still ahead, while
        // 28 February counts as past. It also keeps two files composed in one test from differing
        // by the time of day.
        FijarReloj(QDateTime(QDate(2026, 3, 1), QTime(10, 30, 15, 250)));
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), u'1'));
        Cliente(QStringLiteral("1"), kAna, QStringLiteral("12345678Z"),
                QStringLiteral("ES70 0049 1500 0105 1234 5678"), QStringLiteral("BSCHESMMXXX"));
        Cliente(QStringLiteral("2"), kBruno, QStringLiteral("B28000008"),
                QStringLiteral("ES30 2080 5801 1101 2345 6789"), QStringLiteral("CAGLESMMXXX"));
        // This customer and the matching invoice have neither IBAN nor BIC, for the searches and
        // runs that must leave them out or refuse them.
        Cliente(QStringLiteral("3"), kSinCuenta, QStringLiteral("11111111H"), {}, {});
        Factura(QStringLiteral("A  0000001"), kAna, QStringLiteral("12345678Z"),
                QStringLiteral("ES70 0049 1500 0105 1234 5678"), QStringLiteral("BSCHESMMXXX"),
                300);
        Factura(QStringLiteral("A  0000002"), kBruno, QStringLiteral("B28000008"),
                QStringLiteral("ES30 2080 5801 1101 2345 6789"), QStringLiteral("CAGLESMMXXX"),
                150.5);
        Factura(QStringLiteral("A  0000003"), kSinCuenta, QStringLiteral("11111111H"), {}, {}, 80);
        SembrarPlazos();
        // Taken last, once all the rows are there; the tests compare against it by position.
        inicial_ = Marcas();
    }
    void TearDown() override { LiberarReloj(); }

    // Every mark and letter: only "F" with an empty TIPO is pending.
    static void SembrarPlazos()
    {
        // The order matters: these become records 1 to 10, and Marcadas refers to them by
        // position. The reference FA  0000009 has no invoice, and those starting with A or G are
        // not invoices, so a search must pass over them.
        const Plazo plazos[] = {
            {"FA  0000001", "1", QDate(2026, 1, 10), "Factura", -300},
            {"FA  0000001", "", QDate(2026, 1, 10), "Plazo 1 de 3", 100},
            {"FA  0000001", "X", QDate(2026, 2, 10), "Plazo 2 de 3", 100},
            {"FA  0000001", "", QDate(2026, 3, 10), "Plazo 3 de 3", 100},
            {"FA  0000002", "", QDate(2026, 2, 20), "Plazo único", 150.5},
            {"FA  0000002", "A", QDate(2026, 2, 21), "Creado pagado", 10},
            {"FA  0000003", "", QDate(2026, 2, 1), "Sin cuenta", 80},
            {"FA  0000009", "", QDate(2026, 2, 2), "Factura perdida", 20},
            {"AA  0000001", "", QDate(2026, 2, 3), "Albarán", 40},
            {"GA  0000001", "", QDate(2026, 2, 4), "Gasto", 50},
        };
        for (const Plazo &p : plazos)
            AgregarPlazo(p);
    }

    static void Cliente(const QString &codigo, const QString &nombre, const QString &cif,
                        const QString &ccc, const QString &bic)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("CLIENTE"));
        t.append();
        t.fieldByName(QStringLiteral("CODIGO")).setAsString(codigo);
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
        t.fieldByName(QStringLiteral("CIF")).setAsString(cif);
        t.fieldByName(QStringLiteral("CCC")).setAsString(ccc);
        t.fieldByName(QStringLiteral("BIC")).setAsString(bic);
        t.post();
    }
    // The invoice carries its own copy of the tax number and bank details. Date, town and EURO are
    // the same for all, as no test tells invoices apart by them.
    static void Factura(const QString &numero, const QString &nombre, const QString &cif,
                        const QString &ccc, const QString &bic, double pendiente)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("INGRESO1"));
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 10));
        t.fieldByName(QStringLiteral("NOMBREF")).setAsString(nombre);
        t.fieldByName(QStringLiteral("CIF")).setAsString(cif);
        t.fieldByName(QStringLiteral("CCC")).setAsString(ccc);
        t.fieldByName(QStringLiteral("BIC")).setAsString(bic);
        t.fieldByName(QStringLiteral("CIUDADF")).setAsString(QStringLiteral("28013 Madrid"));
        t.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(pendiente);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
    static void AgregarPlazo(const Plazo &p)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("PLAZOS1"));
        t.append();
        t.fieldByName(QStringLiteral("REFERENCIA")).setAsString(QString::fromLatin1(p.referencia));
        t.fieldByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(p.tipo));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(p.fecha);
        t.fieldByName(QStringLiteral("CONCEPTO")).setAsString(QString::fromUtf8(p.concepto));
        t.fieldByName(QStringLiteral("IMPORTE")).setAsFloat(p.importe);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        t.post();
    }
    // Changes a field of the instalment of a record number directly (another workstation).
    static void CambiarPlazo(quint32 registro, const QString &campo, const QString &valor)
    {
        db::Table t;
        t.open(DirDatos, QStringLiteral("PLAZOS1"));
        // Goes to the physical record, so the change hits the row that a search result is linked
        // to, whatever the order of any tag.
        t.setRecNo(registro);
        t.edit();
        t.fieldByName(campo).setAsString(valor);
        t.post();
    }

    // TIPO of every instalment and PENDIENTE of every invoice, as the engine reads them (an open
    // first settles a group a killed process left behind).
    static QStringList Marcas()
    {
        // The list holds ten TIPO values at 0 to 9, the slash at 10 and three PENDIENTE values at
        // 11 to 13. A change in the number of seeded rows moves these positions.
        QStringList r;
        db::Table a, b;
        a.open(DirDatos, QStringLiteral("PLAZOS1"), {}, db::Table::Access::ReadOnly);
        b.open(DirDatos, QStringLiteral("INGRESO1"), {}, db::Table::Access::ReadOnly);
        for (; !a.eof(); a.next())
            r << a.fieldByName(QStringLiteral("TIPO")).asString().trimmed();
        r << QStringLiteral("/");
        for (; !b.eof(); b.next())
            r << QString::number(b.fieldByName(QStringLiteral("PENDIENTE")).asFloat());
        return r;
    }
    // The same as python3-dbfread reads them.
    static QStringList MarcasLeidas()
    {
        // Called only for its opening of the tables: python3-dbfread reads the files as they lie
        // on disk, so a group left by a killed process has to be settled first.
        Marcas();
        QStringList r;
        for (const QJsonValue &v : dbfread::LeerTabla(DirDatos, QStringLiteral("PLAZOS1")).filas)
            r << v.toObject().value(QStringLiteral("TIPO")).toString();
        r << QStringLiteral("/");
        for (const QJsonValue &v : dbfread::LeerTabla(DirDatos, QStringLiteral("INGRESO1")).filas)
            r << QString::number(v.toObject().value(QStringLiteral("PENDIENTE")).toDouble());
        return r;
    }
    // The fixture's state after Ana's instalments 1 and 3 and Bruno's were marked.
    QStringList Marcadas() const
    {
        QStringList m = inicial_;
        // Positions 1, 3 and 4 are the two pending instalments of the first invoice and the single
        // one of the second. The X at position 2 was there from the start.
        m[1] = m[3] = m[4] = QStringLiteral("X");
        // The first invoice goes from 300 to 100 after two instalments of 100, and the second from
        // 150.5 to 0. The third keeps its 80.
        m[11] = QStringLiteral("100");
        m[12] = QStringLiteral("0");
        return m;
    }

    // Gives complete data that a run accepts, so a test changes just the field it is about.
    DatosRemesa Datos(int formato) const
    {
        DatosRemesa d;
        d.formato = formato;
        d.presentador = d.ordenante = QStringLiteral("FERRETERÍA MUÑOZ, S.L.");
        d.nif = QStringLiteral("B86000001");
        d.iban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
        d.fecha = QDate(2026, 3, 5);
        // The file goes to a folder of its own, where any leftover temporary file shows up in the
        // listing.
        d.fichero = salida_.filePath(QStringLiteral("Recibos.txt"));
        d.codigoProvincia = QStringLiteral("280000000");
        d.cpPoblacion = QStringLiteral("28001 Madrid");
        return d;
    }

    // The due instalments up to 31/03/2026 with an account: Ana's two and Bruno's one.
    static QList<ReciboRemesa> Vencidos() { return BuscarVencidos(QDate(2026, 3, 31), true).filas; }

    // A file that is missing or cannot be read gives empty bytes, which differ from the contents
    // the tests expect.
    static QByteArray Contenido(const QString &ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are built before SetUp runs and destroyed after TearDown, so the folders outlast the
    // use each test makes of them.
    RaizDePrueba raiz_;
    QTemporaryDir local_;
    QTemporaryDir salida_;
    QStringList inicial_;
};

TEST_F(Recibos, TheDueSearchListsOnlyPendingInvoiceInstalmentsUpToTheDate)
{
    // With no account required, three of the ten rows remain: the others have a mark in TIPO, fall
    // after 28 February, are not invoices or have lost theirs.
    ResultadoBusqueda r = BuscarVencidos(QDate(2026, 2, 28), false);
    QStringList filas;
    for (const ReciboRemesa &f : r.filas)
        filas << TextosRecibo(f).join(u'|');
    EXPECT_EQ(filas,
              QStringList({QStringLiteral("10/01/26|Ana Núñez Peña|Plazo 1 de 3|100,00 Euros"),
                           QStringLiteral("01/02/26|Carla Sin Banco|Sin cuenta|80,00 Euros"),
                           QStringLiteral("20/02/26|Bruno Castaño, S.L.|Plazo único|150,50 "
                                          "Euros")}));
    // The instalment without an invoice is reported and not listed, and the message shows its
    // number as A/0000009.
    EXPECT_EQ(r.facturasPerdidas,
              QStringList{QStringLiteral("La factura nº A/0000009 no se encuentra")});
    // Nothing was left out for lack of an account, because this search did not ask for one.
    EXPECT_FALSE(r.ignorados);
    // The link is the invoice number followed by the record number: "A  0000001" and record 2 give
    // "A  00000012".
    EXPECT_EQ(r.filas[0].enlacePlazo, QStringLiteral("A  00000012"));

    // A limit before most instalments walks the FECHA tag; one after them, the table: one order.
    QStringList temprano;
    // Only the instalment of 10 January falls within the limit. The row of -300 on that same day
    // has "1" in TIPO and is not pending.
    for (const ReciboRemesa &f : BuscarVencidos(QDate(2026, 1, 31), false).filas)
        temprano << f.concepto;
    EXPECT_EQ(temprano, QStringList{QStringLiteral("Plazo 1 de 3")});
    r = BuscarVencidos(QDate(2026, 3, 31), true);
    EXPECT_EQ(r.filas.size(), 3);
    EXPECT_EQ(r.filas[2].concepto, QStringLiteral("Plazo 3 de 3"));
    EXPECT_TRUE(r.ignorados) << "Carla's invoice has no IBAN/BIC";
    for (const ReciboRemesa &f : r.filas)
        EXPECT_NE(f.nombre, kSinCuenta);
}

TEST_F(Recibos, TheCustomerSearchListsThePendingInstalmentsOfHerInvoices)
{
    // Two of the four rows of this invoice are listed: the one marked X and the one marked 1 are
    // not pending.
    ResultadoBusqueda r = BuscarDeCliente(kAna, true);
    ASSERT_EQ(r.filas.size(), 2);
    EXPECT_EQ(r.filas[0].concepto, QStringLiteral("Plazo 1 de 3"));
    EXPECT_EQ(r.filas[1].concepto, QStringLiteral("Plazo 3 de 3"));
    EXPECT_FALSE(r.ignorados);
    // The same customer gives no row but sets ignorados when an account is required, so an empty
    // list can be told from a customer who owes nothing. Without the requirement the row appears.
    r = BuscarDeCliente(kSinCuenta, true);
    EXPECT_TRUE(r.filas.isEmpty());
    EXPECT_TRUE(r.ignorados);
    EXPECT_EQ(BuscarDeCliente(kSinCuenta, false).filas.size(), 1);
    // Only the case of the letters differs, and that is enough to find nothing.
    EXPECT_TRUE(BuscarDeCliente(QStringLiteral("ana núñez peña"), false).filas.isEmpty())
        << "the fiscal name must be the same";
}

TEST_F(Recibos, ARunInEachFormatWritesTheWritersFileMarksItsInstalmentsAndIsUndoneOnce)
{
    // Each pass must start from the initial marks, which it gets because the one before was undone
    // and its file removed.
    for (int formato : {RemesaSEPA1914, RemesaAEB19, RemesaAEB58}) {
        SCOPED_TRACE(formato);
        ASSERT_EQ(Marcas(), inicial_);
        QList<ReciboRemesa> recibos = Vencidos();
        ASSERT_EQ(recibos.size(), 3);
        // Typed by hand, so it has no link to an instalment. It goes into the file as a fourth
        // receipt but has no row to mark, which is why the marks and the undo below concern three.
        ReciboRemesa tecleado;
        tecleado.vencimiento = QDate(2026, 3, 20);
        tecleado.nombre = kBruno;
        tecleado.concepto = QStringLiteral("Reparación");
        tecleado.importe = QStringLiteral("25,00 Euros");
        recibos.append(tecleado);

        const DatosRemesa datos = Datos(formato);
        QByteArray esperado;
        QString error;
        {
            // The expected bytes come from the writers themselves, called before the run with the
            // same receipts. The scope ends so that this origin is destroyed before CrearRemesa
            // works with another.
            OrigenRemesaTablas origen;
            ASSERT_TRUE(formato == RemesaSEPA1914
                            ? ComponerFicheroSEPA(datos, recibos, origen, esperado, error)
                            : ComponerFicheroAEB(formato == RemesaAEB58, datos, recibos, origen,
                                                 esperado, error))
                << error.toStdString();
        }
        {
            OrigenRemesaTablas origen;
            ASSERT_TRUE(CrearRemesa(datos, recibos, origen, error)) << error.toStdString();
        }
        // Compared byte by byte: the run must not add, reorder or convert anything in what the
        // writer composed.
        EXPECT_EQ(Contenido(datos.fichero), esperado);
        // Read by an outside library, so the marks are proved to be in the files and not just in
        // the engine's view of them.
        EXPECT_EQ(MarcasLeidas(), Marcadas());
        EXPECT_EQ(QDir(salida_.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("Recibos.txt")})
            << "no temporary file is left";
        // This file in DirLocal may exist only while a run is under way; a finished one must have
        // removed it.
        EXPECT_FALSE(QFile::exists(DirLocal + QStringLiteral("Remesa en curso.json")));

        // The undo answers how many instalments it gave back. The second call finds none marked
        // and answers 0, and the balances are not raised a second time.
        EXPECT_EQ(DeshacerPagados(recibos), 3);
        EXPECT_EQ(MarcasLeidas(), inicial_);
        EXPECT_EQ(DeshacerPagados(recibos), 0);
        EXPECT_EQ(Marcas(), inicial_);
        QFile::remove(datos.fichero);
    }
}

// Each run below must leave no new file (an older one unchanged) and no mark.
TEST_F(Recibos, ARefusedOrFailedRunLeavesNoFileAndNoMark)
{
    // preparar changes the receipts, the data or the table before the run, and durante wraps the
    // run itself for the cases that need something held or failing meanwhile. By default it simply
    // runs it.
    struct Caso {
        const char *porque;
        std::function<void(QList<ReciboRemesa> &, DatosRemesa &)> preparar;
        // A fragment that the error must contain, in UTF-8, so the rest of the wording may change
        // without breaking the case.
        const char *mensaje;
        // Runs the run, inside what the case needs around it.
        std::function<void(const std::function<void()> &)> durante =
            [](const std::function<void()> &correr) { correr(); };
    };
    const QList<Caso> casos = {
        {"a debtor without IBAN/BIC",
         [](QList<ReciboRemesa> &r, DatosRemesa &) {
             // Taken from the search that does not require an account, since Vencidos would have
             // left this instalment out.
             r.append(BuscarDeCliente(kSinCuenta, false).filas);
         },
         "carece de IBAN/BIC"},
        {"an instalment twice", [](QList<ReciboRemesa> &r, DatosRemesa &) { r.append(r.front()); },
         "seleccionado dos veces"},
        {"an instalment rewritten since the search",
         [](QList<ReciboRemesa> &r, DatosRemesa &) {
             // The last receipt is the one of 10 March, record 4. The link still leads to a
             // record, but its concept is no longer the one that was found.
             CambiarPlazo(RegistroDeEnlace(r.back().enlacePlazo), QStringLiteral("CONCEPTO"),
                          QStringLiteral("Otro"));
         },
         "ha cambiado o ya no existe"},
        {"an instalment deleted since the search",
         [](QList<ReciboRemesa> &r, DatosRemesa &) {
             db::Table t;
             t.open(DirDatos, QStringLiteral("PLAZOS1"));
             // Deletes through the link, so the receipt in the list points to a row that is no
             // longer valid.
             t.setRecNo(RegistroDeEnlace(r.back().enlacePlazo));
             t.deleteRecord();
         },
         "ha cambiado o ya no existe"},
        {"an instalment paid by another workstation",
         [](QList<ReciboRemesa> &r, DatosRemesa &) {
             const quint32 n = RegistroDeEnlace(r.back().enlacePlazo);
             // The other workstation is gone when this function ends, before the run starts. What
             // the run meets is its X, not a lock.
             pruebas::OtroPuesto otro([n](const std::function<void()> &esperar) {
                 CambiarPlazo(n, QStringLiteral("TIPO"), QStringLiteral("X"));
                 esperar();
             });
         },
         "ya no está pendiente"},
        {"a collection date already past",
         [](QList<ReciboRemesa> &, DatosRemesa &d) { d.fecha = QDate(2026, 2, 28); },
         "28/02/2026 es anterior"},
        {"a folder that cannot be written",
         [this](QList<ReciboRemesa> &, DatosRemesa &d) {
             // The subfolder is never created, so the new file has nowhere to go, while the old
             // one stays in the folder that the checks look at.
             d.fichero = salida_.filePath(QStringLiteral("no existe/Recibos.txt"));
         },
         "No se ha podido crear"},
        {"a cancelled wait for an instalment another workstation holds",
         [](QList<ReciboRemesa> &, DatosRemesa &) {}, "cancelado la espera",
         [](const std::function<void()> &correr) {
             // Found before the other workstation takes the record, and passed by value because
             // that function runs on its own.
             const quint32 n = RegistroDeEnlace(Vencidos().back().enlacePlazo);
             pruebas::OtroPuesto otro([n](const std::function<void()> &esperar) {
                 db::Table t;
                 t.open(DirDatos, QStringLiteral("PLAZOS1"));
                 t.setRecNo(n);
                 // The record stays in edit, and so held, for as long as esperar waits.
                 t.edit();
                 esperar();
             });
             ASSERT_TRUE(otro.Listo());
             // Stands in for the user during the wait: it lets the first pauses pass and cancels
             // from pause 2 on, so the run gives up instead of waiting for a record that will not
             // be freed.
             pruebas::EsperaInstalada espera([](int pausa) { return pausa >= 2; });
             correr();
         }},
        {"a write failing through the engine", [](QList<ReciboRemesa> &, DatosRemesa &) {},
         "No se ha creado el fichero",
         [](const std::function<void()> &correr) {
             // The fault lasts as long as this object, which ends with the lambda. The checks that
             // follow read and write the tables normally.
             db::WriteFault averia(1);
             correr();
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        // An older file of the same name is already there, so the test can see that a run that
        // fails does not overwrite it, empty it or remove it.
        QFile viejo(salida_.filePath(QStringLiteral("Recibos.txt")));
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("old file");
        viejo.close();
        // Searched again for each case, because the table is emptied and filled anew between
        // cases.
        QList<ReciboRemesa> recibos = Vencidos();
        DatosRemesa datos = Datos(RemesaSEPA1914);
        c.preparar(recibos, datos);
        // Taken after preparar, since several cases change the table themselves. The run must
        // leave what it found, which is not always inicial_.
        const QStringList preparado = Marcas();
        QString error;
        c.durante([&] {
            OrigenRemesaTablas origen;
            EXPECT_FALSE(CrearRemesa(datos, recibos, origen, error));
        });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mensaje))) << error.toStdString();
        EXPECT_EQ(Contenido(viejo.fileName()), QByteArray("old file"));
        // The listing must hold the old file alone: a temporary one left behind would appear here.
        EXPECT_EQ(QDir(salida_.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("Recibos.txt")});
        EXPECT_EQ(Marcas(), preparado);
        // Put the table back as the fixture made it for the next case.
        db::emptyTable(DirDatos, QStringLiteral("PLAZOS1"));
        // Only PLAZOS1 is rebuilt. The balances in INGRESO1 need no repair, as a run that fails
        // must not have touched them.
        SembrarPlazos();
    }
}

// A run killed at every write of the engine, and at each of its own stages: once the desk is
// shown again (ResolverRemesaInterrumpida), the file is there exactly when its instalments are
// marked, and each PENDIENTE is lowered by exactly those.
TEST_F(Recibos, ARunKilledAnywhereLeavesTheFileExactlyWhenItsInstalmentsAreMarked)
{
    // Found once and used for all the runs. The links stay valid because comprobar always brings
    // the marks back without adding or removing rows.
    const QList<ReciboRemesa> recibos = Vencidos();
    const DatosRemesa datos = Datos(RemesaAEB19);
    // The origin is created inside, so each child process opens its own. A refusal becomes an
    // exception and cannot pass for a finished run.
    auto correr = [&] {
        OrigenRemesaTablas origen;
        QString error;
        if (!CrearRemesa(datos, recibos, origen, error))
            throw EQuantoria(error);
    };
    auto comprobar = [&](const std::string &donde) {
        SCOPED_TRACE(donde);
        // Must come before any check: until then the file, its temporary copy and the marks may be
        // at different points of the run.
        ResolverRemesaInterrumpida();
        const QStringList m = Marcas();
        const bool hay = QFile::exists(datos.fichero);
        // In between there is nothing valid: some instalments marked, or a mark without its
        // lowered balance, matches neither list.
        EXPECT_TRUE(m == inicial_ || m == Marcadas()) << m.join(u' ').toStdString();
        EXPECT_EQ(hay, m == Marcadas());
        EXPECT_EQ(QDir(salida_.path()).entryList(QDir::Files).size(), hay ? 1 : 0)
            << "no temporary file is left";
        EXPECT_FALSE(QFile::exists(DirLocal + QStringLiteral("Remesa en curso.json")));
        // If the run went through, undo it and remove its file, so the next run starts from the
        // same state as the first.
        if (hay) {
            EXPECT_EQ(DeshacerPagados(recibos), 3);
            QFile::remove(datos.fichero);
        }
        // Confirms that starting point. A failure leaves only this lambda, so the later runs still
        // take place.
        ASSERT_EQ(Marcas(), inicial_);
    };
    for (int etapa = 1; etapa <= 4; ++etapa) {
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(1 << 30, [&] {
            // Set inside the child process, which kills itself on reaching the chosen stage; the
            // test's own process never has the hook.
            FijarEtapaRemesa([etapa](int n) {
                if (n == etapa)
                    ::raise(SIGKILL);
            });
            correr();
        });
        EXPECT_TRUE(fin.Matado()) << etapa;
        comprobar("stage " + std::to_string(etapa));
    }
    bool completo = false;
    // One more write is allowed on each pass until a run completes, so the cut falls at every
    // write in turn. The limit of 400 stops the loop if that never happens.
    for (int bien = 0; !completo; ++bien) {
        ASSERT_LT(bien, 400) << "the run never completed";
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(bien, correr);
        ASSERT_TRUE(fin.Completo() || fin.Matado()) << bien;
        completo = fin.Completo();
        // The complete run is checked too: it must satisfy the same rule, with the file present
        // and its instalments marked.
        comprobar("write " + std::to_string(bien));
    }
}

// A PLAZOS of an earlier generation lacks the FECHA tag: making the activity ready adds it, unless
// another workstation holds the table; then the due search says so.
TEST(PlazosSinFecha, MakingTheActivityReadyAddsTheTagUnlessTheTableIsHeldElsewhere)
{
    // A plain test without the fixture, so it makes its own root before creating the tables.
    RaizDePrueba raiz;
    db::TableLayout antigua = EstructuraDeActividad(EstructuraPLAZOS(), u'1');
    // Leaves REFERENCIA as the only tag, so the table is created without the one on FECHA.
    antigua.indexes = {{QStringLiteral("REFERENCIA"), QStringLiteral("REFERENCIA")}};
    db::createTable(DirDatos, antigua);
    db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
    TDM1 dm;
    {
        // While the other workstation has the table open the tag cannot be added. The preparation
        // must go on without it, and the search reports that through sinIndiceFecha instead of
        // failing.
        pruebas::OtroPuesto otro([](const std::function<void()> &esperar) {
            db::Table t;
            t.open(DirDatos, QStringLiteral("PLAZOS1"));
            esperar();
        });
        ASSERT_TRUE(otro.Listo());
        dm.PrepararTablasActividad(true);
        EXPECT_TRUE(BuscarVencidos(QDate(2026, 3, 1), true).sinIndiceFecha);
    }
    // The block has ended and the table is free, so the same call now adds the tag.
    dm.PrepararTablasActividad(true);
    QStringList tags;
    // Read from the table's own layout on disk. The new tag comes after the one that was already
    // there.
    for (const db::IndexDef &t : db::readLayout(DirDatos, QStringLiteral("PLAZOS1")).indexes)
        tags << t.name;
    EXPECT_EQ(tags, QStringList({"REFERENCIA", "FECHA"}));
    EXPECT_FALSE(BuscarVencidos(QDate(2026, 3, 1), true).sinIndiceFecha);
}

} // namespace
