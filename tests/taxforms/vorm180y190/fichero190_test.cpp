// The files of forms 190 and 180 against files spelled by hand from the agency's layouts
// (golden/casos.py), and the values that refuse the whole file.
#include "taxforms/vorm180y190/fichero190.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Builds declarations in memory, one list of recipients per form, and checks both the bytes from
// ContenidoFichero190 and what EscribirFichero190 leaves on disk. Lista190 and Lista180 are paired
// with caso190.txt and caso180.txt, read by Golden from the source tree, so a change to a value
// that is written needs the same change in its golden file. The refusal tests start from these
// lists, spoil a value and expect an error. They pick recipients by position, so the order within
// the lists matters as well.
QByteArray Golden(const char *nombre)
{
    QFile f(QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/taxforms/vorm180y190/golden/") +
            QLatin1String(nombre));
    // Only records the failure and goes on: an unopened file reads as empty, so the comparison
    // that follows fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

// Record by record, naming the first position (from 1) that differs.
void IgualAlGolden(const QByteArray &escrito, const char *nombre)
{
    const QByteArray esperado = Golden(nombre);
    // Splitting at the line feed leaves the carriage return at the end of each record, where it is
    // compared as well, and a final line feed gives one more, empty piece.
    const QList<QByteArray> a = escrito.split('\n'), b = esperado.split('\n');
    // Has to stop here on a different count, because the loop indexes b with the positions of a.
    ASSERT_EQ(a.size(), b.size()) << nombre;
    for (qsizetype i = 0; i < a.size(); ++i) {
        qsizetype pos = 0;
        // For "AB1" against "AB2" it stops at pos 2, reported as position 3. If one record is the
        // beginning of the other, it stops at the end of the shorter one.
        while (pos < a[i].size() && pos < b[i].size() && a[i][pos] == b[i][pos])
            ++pos;
        EXPECT_EQ(a[i], b[i]) << nombre << ", registro " << i + 1 << ", posición " << pos + 1
                              << ": \"" << a[i].mid(pos, 20).toStdString() << "\" en lugar de \""
                              << b[i].mid(pos, 20).toStdString() << "\"";
    }
    EXPECT_EQ(escrito, esperado);
}

TRetenedor190 Retenedor(bool es190)
{
    TRetenedor190 d;
    d.Es190 = es190;
    d.Ano = 2025;
    d.NIF = QStringLiteral("B12345674");
    d.Nombre = QStringLiteral("CAL PAGES, S.L.");
    d.Telefono = QStringLiteral("958123456");
    d.Contacto = QStringLiteral("Peña Núñez");
    return d;
}

// clave is the character of the key followed at once by the name: "APEREZ LOPEZ ANA" is PEREZ
// LOPEZ ANA under key A. The refusal messages expected below give the name without that first
// character.
TPerceptor P(const QString &clave, const QString &nif, const QString &provincia)
{
    TPerceptor p;
    p.Clave = clave;
    p.Cifras = TCifras190(nif, provincia);
    return p;
}

// Values in every additional field, to be written or hidden by the key.
void Llenos(TCifras190 &c)
{
    c.NacimientoOPorcentaje = 1980;
    c.Situacion = 2;
    c.NIFConyuge = QStringLiteral("22222222J");
    c.Discapacidad = 3;
    c.Relacion = 4;
    c.Prolongacion = c.Movilidad = true;
    c.Reducciones = 20000;
    c.GastosDeducibles = 201;
    c.PensionesCompensatorias = 30000;
    c.Anualidades = 40000;
    // The counters within each group all differ, so two of them written in the wrong order would
    // not match the golden file.
    c.Descendientes = {1, 2, 3, 4};
    c.DescendientesDiscapacidad = {5, 6, 7, 8, 9, 10};
    c.Ascendientes = {1, 2, 3, 4};
    c.AscendientesDiscapacidad = {5, 6, 7, 8, 9, 0};
    c.Hijos = {1, 2, 0};
    c.Vivienda = true;
}

QList<TPerceptor> Lista190()
{
    QList<TPerceptor> l;
    TPerceptor a =
        P(QStringLiteral("APEREZ LOPEZ ANA"), QStringLiteral("11111111H"), QStringLiteral("18"));
    Llenos(a.Cifras);
    // Amounts are whole cents: 150000 is 1500.00 euros, and the 22500 withheld is 15 % of it.
    a.Cifras.Integro = 150000;
    a.Cifras.Retenido = 22500;
    a.Cifras.Especie = 10000;
    a.Cifras.IngresosEfectuados = 1900;
    a.Cifras.IngresosRepercutidos = 700;
    a.Cifras.Devengo = 2025;
    a.Cifras.CeutaMelilla = true;
    a.Cifras.Subclave = QStringLiteral("03"); // A has no subkeys: "00"
    l << a;

    TPerceptor b1 =
        P(QStringLiteral("BPENSIONISTA"), QStringLiteral("33333333P"), QStringLiteral("28"));
    // c refers to the figures inside b1, so they must be filled in before l << b1 copies it into
    // the list.
    TCifras190 &c = b1.Cifras;
    c.Subclave = QStringLiteral("01");
    c.Integro = 200050;
    c.Retenido = 30005;
    c.Especie = 2000;
    c.IngresosEfectuados = 300;
    c.Devengo = 2024;
    c.NacimientoOPorcentaje = 1950;
    c.Situacion = 1;
    c.Discapacidad = 1;
    c.Relacion = 1;
    c.Descendientes = {0, 0, 1, 0};
    c.Ascendientes = {1, 1, 0, 0};
    l << b1;

    TPerceptor b3 =
        P(QStringLiteral("BPENSION EXTRANJERA"), QStringLiteral("44444444A"), QStringLiteral("07"));
    Llenos(b3.Cifras); // hidden by the subkey: zeros
    b3.Cifras.Subclave = QStringLiteral("03");
    b3.Cifras.Integro = 30000;
    b3.Cifras.Retenido = 4500;
    b3.Cifras.Devengo = 2025;
    l << b3;

    TPerceptor e =
        P(QStringLiteral("ECONSEJERO"), QStringLiteral("55555555K"), QStringLiteral("52"));
    Llenos(e.Cifras);
    e.Cifras.Subclave = QStringLiteral("02"); // left from an earlier key
    e.Cifras.Integro = 1000;
    e.Cifras.Retenido = 150;
    e.Cifras.Devengo = 2025;
    l << e;

    TPerceptor n =
        P(QStringLiteral("GDEVOLUCION"), QStringLiteral("X1234567L"), QStringLiteral("1"));
    n.Cifras.NIFRepresentante = QStringLiteral("12345678Z");
    // A negative Integro is accepted, here -250.00 euros, whereas the refusal cases below turn
    // down a negative Retenido.
    n.Cifras.Integro = -25000;
    n.Cifras.Devengo = 2025;
    l << n;
    return l;
}

QList<TPerceptor> Lista180()
{
    TPerceptor a =
        P(QStringLiteral("1CASERO, S.L."), QStringLiteral("B22222222"), QStringLiteral("28"));
    a.Cifras.Integro = 960000;
    // In form 180 this field holds the percentage in hundredths: 1900 is 19 %, and 19 % of 960000
    // cents is the 182400 withheld.
    a.Cifras.NacimientoOPorcentaje = 1900;
    a.Cifras.Retenido = 182400;
    a.Cifras.Devengo = 2025;
    a.Cifras.Especie = 99999; // not a field of form 180: counts in no total
    a.Cifras.IngresosEfectuados = 99999;
    TPerceptor b =
        P(QStringLiteral("2LOCAL DEL PUERTO"), QStringLiteral("66666666Q"), QStringLiteral("11"));
    b.Cifras.NIFRepresentante = QStringLiteral("77777777B");
    b.Cifras.Integro = 120000;
    b.Cifras.NacimientoOPorcentaje = 700;
    b.Cifras.Retenido = 8400;
    b.Cifras.Devengo = 2024;
    return {a, b};
}

} // namespace

TEST(ContenidoFichero190, BothFormsMatchTheFilesSpelledFromTheLayoutByteForByte)
{
    QString error;
    IgualAlGolden(ContenidoFichero190(Retenedor(true), Lista190(), true, &error), "caso190.txt");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    IgualAlGolden(ContenidoFichero190(Retenedor(false), Lista180(), true, &error), "caso180.txt");
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST(ContenidoFichero190, RecordsOfEachFormHaveItsLengthWithoutRecipientsToo)
{
    for (bool es190 : {true, false}) {
        QString error;
        const QByteArray b = ContenidoFichero190(Retenedor(es190), {}, true, &error);
        // Without recipients the file is the declarant's record alone, and the 2 is its carriage
        // return and line feed.
        EXPECT_EQ(b.size(), LongitudRegistro190(es190) + 2);
        EXPECT_TRUE(b.endsWith("\r\n"));
    }
}

TEST(EscribirFichero190, ValuesOutsideTheirFieldsLeaveNoFileAndNameTheirBox)
{
    // cambio spoils one value of a valid declaration. casilla is only the beginning of the
    // expected message: the name of the box and, for a recipient's value, "de" and the name.
    struct Caso {
        bool es190;
        std::function<void(QList<TPerceptor> &, TRetenedor190 &)> cambio;
        const char *casilla;
    } casos[] = {
        {true, [](QList<TPerceptor> &l, TRetenedor190 &) { l[0].Cifras.Descendientes[0] = 10; },
         "Descendientes de PEREZ LOPEZ ANA"},
        {true, [](QList<TPerceptor> &l, TRetenedor190 &) { l[1].Cifras.Situacion = -1; },
         "Situación familiar de PENSIONISTA"},
        {true, [](QList<TPerceptor> &l, TRetenedor190 &) { l[2].Cifras.Retenido = -1; },
         "Retenciones dinerarias de PENSION EXTRANJERA"},
        {true, [](QList<TPerceptor> &l, TRetenedor190 &) { l[0].Cifras.Reducciones = -100; },
         "Reducciones de PEREZ LOPEZ ANA"},
        {true,
         [](QList<TPerceptor> &l, TRetenedor190 &) {
             // The limit depends on the field: 100 is refused here, while the 10 that Llenos puts
             // in this same position passes, and a 10 in Descendientes is refused in the first
             // case.
             l[0].Cifras.DescendientesDiscapacidad[5] = 100;
         },
         "Descendientes con discapacidad de PEREZ LOPEZ ANA"},
        {true, [](QList<TPerceptor> &l, TRetenedor190 &) { l[0].Cifras.IngresosEfectuados = -1; },
         "Ingresos a cuenta efectuados de PEREZ LOPEZ ANA"},
        {true,
         [](QList<TPerceptor> &l, TRetenedor190 &) {
             l[3].Cifras.Integro = 10000000000000; // 14 digits of cents
         },
         "Percepciones dinerarias de CONSEJERO"},
        {true, [](QList<TPerceptor> &, TRetenedor190 &d) { d.Telefono = QStringLiteral("95x"); },
         "Teléfono contacto"},
        {false, [](QList<TPerceptor> &l, TRetenedor190 &) { l[1].Cifras.Retenido = -8400; },
         "Retención de LOCAL DEL PUERTO"},
        {false,
         [](QList<TPerceptor> &l, TRetenedor190 &) { l[0].Cifras.NacimientoOPorcentaje = 10000; },
         "Porcentaje de retención de CASERO, S.L."},
    };
    QTemporaryDir dir;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.casilla);
        // A fresh list and declarant for each case, so that a spoiled value does not reach the
        // next one and hide its message.
        QList<TPerceptor> l = c.es190 ? Lista190() : Lista180();
        TRetenedor190 d = Retenedor(c.es190);
        c.cambio(l, d);
        const QString ruta = dir.filePath(NombreFichero190(c.es190, 2025));
        QString error;
        EXPECT_FALSE(EscribirFichero190(ruta, d, l, true, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.casilla))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(ruta));
        // The directory is shared by all the cases and has to stay empty, so a partial file left
        // under another name fails here too.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST(EscribirFichero190, WritesTheFileUnderTheFormsNameAndKeepsAnEarlierOneOnARefusal)
{
    EXPECT_EQ(NombreFichero190(true, 2010), QStringLiteral("Modelo 190 2010"));
    EXPECT_EQ(NombreFichero190(false, 2010), QStringLiteral("Modelo 180 2010"));
    QTemporaryDir dir;
    const QString ruta = dir.filePath(NombreFichero190(false, 2025));
    QString error;
    ASSERT_TRUE(EscribirFichero190(ruta, Retenedor(false), Lista180(), true, &error));
    QList<TPerceptor> mala = Lista180();
    mala[0].Cifras.Retenido = -1;
    // Same path as the good file above: the earlier contents must survive byte for byte, so the
    // refusal may not come after the destination has been cut or overwritten.
    EXPECT_FALSE(EscribirFichero190(ruta, Retenedor(false), mala, true, &error));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Golden("caso180.txt"));
    // The values are good this time; the write fails because the directory "no" does not exist.
    EXPECT_FALSE(EscribirFichero190(dir.filePath(QStringLiteral("no/existe")), Retenedor(false),
                                    Lista180(), true, &error));
    EXPECT_FALSE(error.isEmpty());
}
