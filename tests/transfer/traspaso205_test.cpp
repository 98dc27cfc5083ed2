// The transfer of an MS-DOS installation, read back by an independent reader (python3-dbfread).
#include "traspaso_prueba.h"

#include "dbfread.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// An index past the end gives an empty object rather than a failure, and its fields then read as
// "" or 0. That is why the tests assert the row count before they look into rows.
QJsonObject Fila(const QJsonArray &filas, int i) { return filas.at(i).toObject(); }

// A missing, null or non-string value comes back as an empty string, so a field whose emptiness
// matters is tested with isNull() on the JSON value instead.
QString Texto(const QJsonObject &o, const char *campo)
{
    return o.value(QLatin1String(campo)).toString();
}

// Null and missing values both come back as 0, so this can't tell an empty amount from a zero one;
// the PENDIENTE checks for "no amount" go to the JSON value for that reason.
double Numero(const QJsonObject &o, const char *campo)
{
    return o.value(QLatin1String(campo)).toDouble();
}

} // namespace

// One transfer of the unmodified fixture feeds every check below. The tables are tied together:
// the lines give the bases of the delivery notes, and the pending amounts of the documents
// reappear in the instalments, so a change to the fixture usually moves several expected values.
TEST(TTraspasador205, AnInstallationArrivesWithItsTextsAmountsAndDocumentsExact)
{
    RaizTraspaso raiz;
    // Taken before the transfer runs, so that the comparison by bytes afterwards shows any file of
    // the source that was added, removed or rewritten.
    const auto antes = antigua::Contenido(raiz.origen());
    AsistentePrueba asistente;
    raiz.Traspasar(asistente);
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), antes), QStringList())
        << "the old installation was changed";
    // Joined into one string so that contains() finds part of a message; on the list itself it
    // would match whole entries only.
    const QString log = asistente.log.join(u'\n');

    const QJsonArray empresas = dbfread::Leer(raiz.raiz(), QStringLiteral("EMPRESA"));
    ASSERT_EQ(empresas.size(), 1);
    EXPECT_EQ(Texto(Fila(empresas, 0), "CODIGO"), QStringLiteral("00001"));
    EXPECT_EQ(Texto(Fila(empresas, 0), "NOMBRE"), QStringLiteral("Empresa traspasada"));
    EXPECT_EQ(Texto(Fila(empresas, 0), "ACTIVIDAD1"), QStringLiteral("Actividad 1"));
    const QString carpeta = raiz.empresa();
    // The company's row travels inside its folder as a small EMPRESA table until the company takes
    // its place; once the row is in the data root's own table, that copy must be gone.
    EXPECT_FALSE(QFileInfo::exists(carpeta + QStringLiteral("/EMPRESA.DBF")));

    const QJsonArray articulos = dbfread::Leer(carpeta, QStringLiteral("ARTICULO"));
    ASSERT_EQ(articulos.size(), 2);
    const QJsonObject cafe = Fila(articulos, 0);
    EXPECT_EQ(Texto(cafe, "DESCRIPCIO"), QStringLiteral("Café molido natural 250 g."));
    EXPECT_EQ(Texto(cafe, "PROVEEDOR"), QStringLiteral("Tostados Peña"));
    EXPECT_DOUBLE_EQ(Numero(cafe, "COMPRA"), 6.01);
    EXPECT_DOUBLE_EQ(Numero(cafe, "VENTA1"), 0.075);
    EXPECT_DOUBLE_EQ(Numero(cafe, "VENTA2"), 1000);
    // IVA in an article is the number of a kind of rate, not a percentage: the 3 expected for the
    // second article stands for the general rate.
    EXPECT_DOUBLE_EQ(Numero(cafe, "IVA"), 2);
    EXPECT_DOUBLE_EQ(Numero(cafe, "STOCK"), 40);
    EXPECT_DOUBLE_EQ(Numero(cafe, "STOCKMIN"), 5);
    const QJsonObject licor = Fila(articulos, 1);
    EXPECT_EQ(Texto(licor, "DESCRIPCIO"), QStringLiteral("Licor añejo"));
    EXPECT_EQ(Texto(licor, "PROVEEDOR"), QStringLiteral("O'donnell Y Cía"));
    EXPECT_DOUBLE_EQ(Numero(licor, "VENTA1"), 15.03);
    EXPECT_DOUBLE_EQ(Numero(licor, "IVA"), 3) << "the old increased rate becomes the general one";
    EXPECT_TRUE(log.contains(QStringLiteral(
        "En el artículo LIC02 el IVA \"incrementado\" ha sido convertido a general.")));

    const QJsonArray clientes = dbfread::Leer(carpeta, QStringLiteral("CLIENTE"));
    ASSERT_EQ(clientes.size(), 3);
    // Codes are expected as six digits with leading zeros and in this row order; the checks below
    // pick customers by position.
    const char *codigos[] = {"000001", "000002", "000003"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Texto(Fila(clientes, i), "CODIGO"), QLatin1String(codigos[i]));
    const QJsonObject jose = Fila(clientes, 0);
    EXPECT_EQ(Texto(jose, "NOMBRE"), QStringLiteral("José Muñoz García"));
    EXPECT_EQ(Texto(jose, "NOMBREF"), QStringLiteral("José Muñoz García"));
    EXPECT_EQ(Texto(jose, "CIUDAD"), QStringLiteral("28001 Madrid"));
    EXPECT_EQ(Texto(jose, "TELEFONO"), QStringLiteral("912345678"));
    EXPECT_EQ(Texto(jose, "LIBRE1"), QStringLiteral("Cliente de siempre"));
    EXPECT_DOUBLE_EQ(Numero(jose, "TARIFA"), 2);
    EXPECT_DOUBLE_EQ(Numero(jose, "DESCUENTO"), 5);
    EXPECT_TRUE(jose.value(QStringLiteral("RECARGO")).toBool());
    // RETIENE is checked false here and true on the next customer, so a constant default could not
    // satisfy both. toBool() also gives false for a value that isn't boolean.
    EXPECT_FALSE(jose.value(QStringLiteral("RETIENE")).toBool());
    EXPECT_TRUE(Fila(clientes, 1).value(QStringLiteral("RETIENE")).toBool());
    EXPECT_DOUBLE_EQ(Numero(Fila(clientes, 2), "TARIFA"), 1) << "an empty tariff byte";
    EXPECT_TRUE(log.contains(QStringLiteral("el campo TARIFA está vacío")));
    const QJsonArray proveedores = dbfread::Leer(carpeta, QStringLiteral("PROVEEDO"));
    ASSERT_EQ(proveedores.size(), 1);
    EXPECT_EQ(Texto(Fila(proveedores, 0), "CIF"), QStringLiteral("A46000000"));
    EXPECT_EQ(Texto(Fila(proveedores, 0), "TELEFONO"), QStringLiteral("963000000"));
    EXPECT_EQ(Texto(Fila(proveedores, 0), "LIBRE1"), QStringLiteral("Pago a 30 días"));

    // 1000 at 16 % and 2000 at 7 %, 150 withheld over the bases, paid.
    const QJsonArray ingresos = dbfread::Leer(carpeta, QStringLiteral("INGRESO1"));
    ASSERT_EQ(ingresos.size(), 1);
    const QJsonObject factura = Fila(ingresos, 0);
    // The number is right-aligned in four places with blanks, the same form that the line keys and
    // the instalment references use after their letter.
    EXPECT_EQ(Texto(factura, "NUMERO"), QStringLiteral("   1"));
    EXPECT_EQ(Texto(factura, "FECHA"), QStringLiteral("02/06/1995"));
    EXPECT_EQ(Texto(factura, "FECHAOPERA"), QStringLiteral("02/06/1995"));
    EXPECT_EQ(Texto(factura, "DIRECCIONF"), QStringLiteral("C/ Mayor, 3"));
    EXPECT_DOUBLE_EQ(Numero(factura, "BASE1"), 1000);
    EXPECT_DOUBLE_EQ(Numero(factura, "IVA2"), 7);
    EXPECT_DOUBLE_EQ(Numero(factura, "RETENIDO"), 150);
    // 1000 + 160 and 2000 + 140 make 3300; less the 150 withheld, 3150. The invoice is paid, yet
    // the amount stays here and is balanced by its instalment rows in PLAZOS1.
    EXPECT_DOUBLE_EQ(Numero(factura, "PENDIENTE"), 3150);
    // 150 over the bases, 3000, is 5 %. The next test changes the configuration so that the same
    // 150 is measured against the total.
    EXPECT_DOUBLE_EQ(Numero(factura, "RETENCION"), 5.0);
    EXPECT_FALSE(factura.value(QStringLiteral("EURO")).toBool());

    // The expense whose supplier and date could not be read: one question, both logged.
    const QJsonArray gastos = dbfread::Leer(carpeta, QStringLiteral("GASTOS1"));
    ASSERT_EQ(gastos.size(), 1);
    // Accepting the question keeps the row: the unreadable supplier is left empty, the unreadable
    // date becomes 01/01/1000, and readable fields such as the invoice number still arrive.
    EXPECT_EQ(Texto(Fila(gastos, 0), "NOMBREF"), QString());
    EXPECT_EQ(Texto(Fila(gastos, 0), "FECHA"), QStringLiteral("01/01/1000"));
    EXPECT_EQ(Texto(Fila(gastos, 0), "NUMFACTURA"), QStringLiteral("F-334"));
    EXPECT_DOUBLE_EQ(Numero(Fila(gastos, 0), "EPIGRAFE"), 1);
    EXPECT_DOUBLE_EQ(Numero(Fila(gastos, 0), "DEDUCIBLE"), 0);
    // isNull() is true only for a field that is present and null, so neither a zero nor a missing
    // column would pass.
    EXPECT_TRUE(Fila(gastos, 0).value(QStringLiteral("PENDIENTE")).isNull());
    EXPECT_EQ(asistente.preguntas.size(), 1);
    EXPECT_EQ(asistente.avisos.size(), 1);
    EXPECT_TRUE(
        log.contains(QStringLiteral("Dato ilegible en FACTGAS.DBF, registro 1, campo PROVEEDOR.")))
        << log.toStdString();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Dato ilegible en FACTGAS.DBF, registro 1, campo FECHA.")));

    // Lines: numbered per document in source order; a negative price turned into a negative
    // quantity.
    const QJsonArray lineas = dbfread::Leer(carpeta, QStringLiteral("CONTENI1"));
    ASSERT_EQ(lineas.size(), 9);
    // Each key is the letter, the number in four places, six blanks and a line number of four
    // digits. The lines of different documents are interleaved: those of A 1 are rows 0, 2 and 5
    // and still count 0001, 0002, 0003, so each document needs a counter that survives the change
    // to another.
    const char *claves[] = {"A   1      0001", "F   1      0001", "A   1      0002",
                            "A   2      0001", "A   2      0002", "A   1      0003",
                            "A   2      0003", "A   2      0004", "P   1      0001"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Texto(Fila(lineas, i), "RFALIN"), QLatin1String(claves[i])) << i;
    // A price of -100 with a quantity of 2 arrives as 100 and -2; the line is still worth -200,
    // which the base of delivery note 1 relies on.
    EXPECT_DOUBLE_EQ(Numero(Fila(lineas, 2), "PRECIO"), 100);
    EXPECT_DOUBLE_EQ(Numero(Fila(lineas, 2), "CANTIDAD"), -2);
    EXPECT_EQ(Texto(Fila(lineas, 2), "CONCEPTO"), QStringLiteral("Devolución envases"));
    EXPECT_TRUE(Fila(lineas, 5).value(QStringLiteral("COMENTARIO")).toBool());
    // The last line belongs to the quote P 1 and the first to delivery note A 1; checking both
    // values shows that the flag isn't the same for all lines.
    EXPECT_FALSE(Fila(lineas, 8).value(QStringLiteral("VALESTOCK")).toBool());
    EXPECT_TRUE(Fila(lineas, 0).value(QStringLiteral("VALESTOCK")).toBool());

    const QJsonArray albaranes = dbfread::Leer(carpeta, QStringLiteral("ALBARAN1"));
    ASSERT_EQ(albaranes.size(), 2);
    const QJsonObject a1 = Fila(albaranes, 0);
    EXPECT_DOUBLE_EQ(Numero(a1, "BASE1"), 800) << "1000 and -100 x 2 at 16 %";
    EXPECT_DOUBLE_EQ(Numero(a1, "IVA1"), 16);
    // 800 plus 16 % is 928. The old total disagrees with the lines, which is logged, and the
    // amount kept is the one worked out from the lines.
    EXPECT_DOUBLE_EQ(Numero(a1, "PENDIENTE"), 928);
    EXPECT_EQ(Texto(a1, "CIUDADF"), QStringLiteral("41001 Sevilla"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("En el albarán nº 1 el total no se corresponde con el contenido.")));
    const QJsonObject a2 = Fila(albaranes, 1);
    // There is room for three rates and the note has four. The line at 28 % is added to the 4 %
    // group, 100 + 100 = 200, so the three bases still add up to 400 although one line changes
    // rate.
    EXPECT_DOUBLE_EQ(Numero(a2, "BASE1"), 200) << "the 28 % line joins the first group";
    EXPECT_DOUBLE_EQ(Numero(a2, "IVA1"), 4);
    EXPECT_DOUBLE_EQ(Numero(a2, "RE1"), 0.5);
    EXPECT_DOUBLE_EQ(Numero(a2, "BASE2"), 100);
    EXPECT_DOUBLE_EQ(Numero(a2, "RE2"), 1);
    EXPECT_DOUBLE_EQ(Numero(a2, "BASE3"), 100);
    EXPECT_DOUBLE_EQ(Numero(a2, "RE3"), 4);
    EXPECT_TRUE(a2.value(QStringLiteral("PENDIENTE")).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("El albarán nº 2 tiene más de 3 tipos de IVA.")));
    // Regrouping the rates must not also raise the warning about a total that doesn't match.
    EXPECT_FALSE(log.contains(QStringLiteral("En el albarán nº 2 el total")));
    const QJsonArray presupuestos = dbfread::Leer(carpeta, QStringLiteral("PRESUPU1"));
    ASSERT_EQ(presupuestos.size(), 1);
    EXPECT_DOUBLE_EQ(Numero(Fila(presupuestos, 0), "PENDIENTE"), 116);

    const QJsonArray plazos = dbfread::Leer(carpeta, QStringLiteral("PLAZOS1"));
    // Each document with a pending amount gets two rows that cancel out: its whole amount negative
    // with TIPO 1, then the instalment positive with TIPO blank. Three documents make six rows;
    // delivery note 2 and the expense, whose PENDIENTE is null, have none.
    ASSERT_EQ(plazos.size(), 6);
    const struct {
        const char *referencia, *tipo, *concepto;
        double importe;
    } esperados[] = {
        {"F   1", "1", "Importe de la fra. 1", -3150},
        {"F   1", "", "Plazo nº 1 de la fra. 1", 3150},
        {"A   1", "1", "Importe del alb. 1", -928},
        {"A   1", "", "Plazo nº 1 del alb. 1", 928},
        {"P   1", "1", "Importe del pre. 1", -116},
        {"P   1", "", "Plazo nº 1 del pre. 1", 116},
    };
    for (int i = 0; i < 6; ++i) {
        const QJsonObject p = Fila(plazos, i);
        EXPECT_EQ(Texto(p, "REFERENCIA"), QLatin1String(esperados[i].referencia)) << i;
        EXPECT_EQ(Texto(p, "TIPO"), QLatin1String(esperados[i].tipo)) << i;
        // The expected texts contain "nº", which takes more than one byte in UTF-8; QLatin1String,
        // enough for the plain columns above, would turn it into two characters.
        EXPECT_EQ(Texto(p, "CONCEPTO"), QString::fromUtf8(esperados[i].concepto)) << i;
        EXPECT_DOUBLE_EQ(Numero(p, "IMPORTE"), esperados[i].importe) << i;
    }

    const QJsonArray caja = dbfread::Leer(carpeta, QStringLiteral("_CAJA"));
    ASSERT_EQ(caja.size(), 2);
    EXPECT_EQ(Texto(Fila(caja, 0), "CONCEPTO"), QStringLiteral("Ingreso en caja"));
    EXPECT_DOUBLE_EQ(Numero(Fila(caja, 0), "IMPORTE"), 1200);
    // A payment is stored as a negative amount; the old table keeps the amount unsigned with "+"
    // or "-" in a column of its own.
    EXPECT_DOUBLE_EQ(Numero(Fila(caja, 1), "IMPORTE"), -500);
    EXPECT_TRUE(log.contains(QStringLiteral("Iniciando traspaso del fichero BANCO CAJA")));
    // The closing rule of 80 dashes must be the very end of the log, so a message added after it
    // fails here.
    EXPECT_TRUE(log.endsWith(QString(80, u'-')));
    // Nothing of the work is left in the data root.
    EXPECT_TRUE(QDir(raiz.raiz()).entryList({QStringLiteral("~*")}, QDir::Dirs).isEmpty());
}

// Two variations of the fixture share one transfer: another withholding setting, and a source
// table that exists but has no rows.
TEST(TTraspasador205, WithholdingOverTheTotalAndAnEmptySourceTable)
{
    RaizTraspaso raiz;
    QFile cfg(raiz.origen() + QStringLiteral("/QN.CFG"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // This setting has the withholding percentage worked out over the invoice total instead of the
    // bases.
    cfg.write(antigua::Configuracion(2));
    // Closed before the transfer so that the buffered bytes are in the file when it is read.
    cfg.close();
    antigua::EscribirTabla(raiz.origen() + QStringLiteral("/PRESUPUE.DBF"), antigua::kAlbaran, {});
    AsistentePrueba asistente;
    raiz.Traspasar(asistente);
    const QJsonArray ingresos = dbfread::Leer(raiz.empresa(), QStringLiteral("INGRESO1"));
    ASSERT_EQ(ingresos.size(), 1);
    // 150 / 3300 is 4.545 %, kept to one decimal; over the bases it would have been 5.
    EXPECT_DOUBLE_EQ(Numero(Fila(ingresos, 0), "RETENCION"), 4.5) << "150 of 3300";
    EXPECT_TRUE(dbfread::Leer(raiz.empresa(), QStringLiteral("PRESUPU1")).isEmpty());
    EXPECT_TRUE(asistente.log.contains(
        QStringLiteral("Completado el 100% (no hay registros en este fichero)")));
}

// The fixture's expenses already hold unreadable data, so refusing the question is all the setup
// needed. The refusal ends the run with ETraspaso, and the data root must match its earlier bytes,
// with no partly built company left behind.
TEST(TTraspasador205, CancelAtTheUnreadableDataQuestionStopsTheCompany)
{
    RaizTraspaso raiz;
    AsistentePrueba asistente;
    asistente.aceptarCorruptos = false;
    const auto antes = antigua::Contenido(raiz.raiz());
    EXPECT_THROW(raiz.Traspasar(asistente), ETraspaso);
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList());
}

TEST(TTraspasador205, AMissingSourceTableIsLoggedAndTheRestTransferred)
{
    RaizTraspaso raiz;
    QFile::remove(raiz.origen() + QStringLiteral("/PROVEEDO.DBF"));
    AsistentePrueba asistente;
    raiz.Traspasar(asistente);
    EXPECT_FALSE(asistente.todoBien);
    EXPECT_TRUE(asistente.log.join(u'\n').contains(
        QStringLiteral("Fichero de origen no encontrado o no se pudo abrir: ")));
    EXPECT_EQ(dbfread::Leer(raiz.empresa(), QStringLiteral("CLIENTE")).size(), 3);
    EXPECT_TRUE(dbfread::Leer(raiz.empresa(), QStringLiteral("PROVEEDO")).isEmpty());
}

// Three transfers go to the same data root: the first creates 00001, the second, without
// overwriting, moves to 00002, and the third overwrites 00001. The order matters, since each one
// depends on the companies left by those before it.
TEST(TTraspasador205, ACodeInUseTakesTheFirstFreeOneUnlessOverwritingKeepsTheRowsOtherFields)
{
    RaizTraspaso raiz;
    {
        AsistentePrueba primera;
        raiz.Traspasar(primera);
    }
    {
        db::Table empresas;
        empresas.open(raiz.raiz(), QStringLiteral("EMPRESA"));
        empresas.edit();
        // A value put in by hand between transfers serves as a marker: it survives the overwrite
        // only if the existing row is edited rather than replaced by a new one.
        empresas.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B12345678"));
        empresas.post();
    }
    AsistentePrueba nueva;
    raiz.Traspasar(nueva);
    EXPECT_TRUE(nueva.log.contains(QStringLiteral(
        "La empresa 00001 ya existe en Zidividir 5. Para el traspaso de dicha empresa se utilizará "
        "el primer código libre: 00002.")));
    EXPECT_EQ(
        dbfread::Leer(raiz.empresa(QStringLiteral("00002")), QStringLiteral("CLIENTE")).size(), 3);

    AsistentePrueba sobre;
    sobre.sobreescribir = true;
    raiz.Traspasar(sobre);
    const QJsonArray empresas = dbfread::Leer(raiz.raiz(), QStringLiteral("EMPRESA"));
    // Still two rows after three transfers: overwriting reuses the row of 00001 and adds no third.
    ASSERT_EQ(empresas.size(), 2);
    EXPECT_EQ(Texto(Fila(empresas, 0), "CODIGO"), QStringLiteral("00001"));
    EXPECT_EQ(Texto(Fila(empresas, 0), "CIF"), QStringLiteral("B12345678")) << "the row is edited";
    EXPECT_EQ(dbfread::Leer(raiz.empresa(), QStringLiteral("_CAJA")).size(), 2)
        << "the bank table of before is replaced, not added to";
    // Six as after a single transfer; adding to the old instalments would give twelve.
    EXPECT_EQ(dbfread::Leer(raiz.empresa(), QStringLiteral("PLAZOS1")).size(), 6);
}

TEST(TTraspasador205, UnreadableDataAsksOncePerTable)
{
    RaizTraspaso raiz;
    using namespace antigua;
    // Both rows have letters where the month should be, so a question per row would bring the
    // count to three instead of two.
    EscribirTabla(
        raiz.origen() + QStringLiteral("/BCAJA.DBF"), kBanco,
        {{"1995XX10", T("INGRESO"), N(1200), T("+")}, {"1995YY11", T("PAGO"), N(500), T("-")}});
    AsistentePrueba asistente;
    raiz.Traspasar(asistente);
    EXPECT_EQ(asistente.preguntas.size(), 2) << "one for FACTGAS, one for the bank";
    const QJsonArray caja = dbfread::Leer(raiz.empresa(), QStringLiteral("_CAJA"));
    ASSERT_EQ(caja.size(), 2);
    EXPECT_EQ(Texto(Fila(caja, 1), "FECHA"), QStringLiteral("01/01/1000"));
    // Only the date is replaced; the amount and its sign in the same row are still read.
    EXPECT_DOUBLE_EQ(Numero(Fila(caja, 1), "IMPORTE"), -500);
}

TEST(TTraspasador, ACompanyRowThatCannotBeMadeIsErrorOneAndWritesNothing)
{
    RaizTraspaso raiz;
    {
        AsistentePrueba primera;
        raiz.Traspasar(primera);
    }
    // The company's row is made in a table copied from this empty model, so without it the row
    // can't be created.
    QFile::remove(raiz.raiz() + QStringLiteral("/EMPRESA._BF"));
    // Taken after the model is removed; otherwise that removal would itself show up as a
    // difference at the end.
    const auto antes = antigua::Contenido(raiz.raiz());
    AsistentePrueba asistente;
    asistente.sobreescribir = true;
    // Caught by hand because the message is examined too. The folder's path comes between the
    // heading and the cause and changes with the data root, so the two parts are matched
    // separately.
    try {
        raiz.Traspasar(asistente);
        ADD_FAILURE() << "no error";
    } catch (const ETraspaso &e) {
        EXPECT_TRUE(e.mensaje().startsWith(
            QStringLiteral("Error (01):\r\rNo se pudo crear el registro de empresa en:\r\t")))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("\r\rCausa del error:\r")));
    }
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList());
}
