// The submission file of form 347 against a file spelled field by field from the agency's layout
// (golden/caso_completo.py), and the values that refuse the whole file.
#include "taxforms/vorm347/fichero347.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The filer of every test here. The golden file holds these same values, so a change here needs
// the same change there. Each call returns a fresh object, which lets the refusal cases spoil one
// without touching the next.
TDeclarante347 Declarante()
{
    TDeclarante347 d;
    d.Ano = 2025;
    d.NIF = QStringLiteral("B12345674");
    d.Nombre = QStringLiteral("CAL PAGES, S.L.");
    d.Telefono = QStringLiteral("958123456");
    d.Contacto = QStringLiteral("Peña Núñez");
    d.NIFRepresentante = QStringLiteral("12345678Z");
    return d;
}

// Builds a party from its main figures. The first character of clave is the key letter and the
// rest is the name, so "ANEGATIVO SL" is NEGATIVO SL under key A. Amounts are whole cents: 300506
// is 3005.06 euros. The one province serves both the party and the property, and what isn't set
// here keeps its default.
TDeclarado Parte(const QString &clave, const QString &nif, const QString &provincia, qint64 total,
                 std::array<qint64, 4> trimestres)
{
    TDeclarado p;
    p.Clave = clave;
    p.Cifras.NIF = nif;
    p.Cifras.Provincia = provincia;
    p.Cifras.ProvinciaInmueble = provincia;
    p.Cifras.Total = total;
    p.Cifras.Trimestres = trimestres;
    return p;
}

// A party with a rented property whose address is filled in part by part. The key letter is a
// parameter because the complete case holds the same party under both B and A. Ñ, ´ and Ç in the
// name and the í in Localidad bring the encoding of non-ASCII text into the byte comparison.
TDeclarado Casero(QChar clave)
{
    // 1200000 cents is 12000.00 euros, split evenly as 3000.00 in each quarter.
    TDeclarado p =
        Parte(clave + QStringLiteral("CASERO MUÑOZ D´ORS Ç"), QStringLiteral("B33333333"),
              QStringLiteral("18"), 1200000, {300000, 300000, 300000, 300000});
    TCifras &c = p.Cifras;
    c.Arrendamiento = true;
    c.Situacion = 1;
    c.ReferenciaCatastral = QStringLiteral("1234567AB1234C0001XY");
    c.TipoVia = 68;
    c.NombreVia = QStringLiteral("Mayor");
    c.TipoNumeracion = QStringLiteral("NUM");
    c.Numero = 12;
    c.CalificadorNumero = QStringLiteral("BIS");
    c.Bloque = QStringLiteral("A");
    c.Portal = QStringLiteral("1");
    c.Escalera = QStringLiteral("2");
    c.Piso = QStringLiteral("3");
    c.Puerta = QStringLiteral("B");
    c.Complemento = QStringLiteral("JUNTO AL MERCADO");
    c.Localidad = QStringLiteral("Albaicín");
    c.Municipio = QStringLiteral("GRANADA");
    c.CodigoMunicipio = QStringLiteral("18087");
    c.CodigoPostal = QStringLiteral("18010");
    return p;
}

// The parties of the complete case, as the wizard would hand them over.
QList<TDeclarado> CasoCompleto()
{
    // The order is part of the contract: the refusal cases address parties by index. 0 is
    // NEGATIVO, 1 UMBRAL, 2 the unfinished one, 3 and 4 CASERO under B and A, 5 ZERO. The golden
    // file follows the same list, so a party put in the middle breaks both.
    QList<TDeclarado> l;
    // A negative total, with the whole amount in the first quarter.
    l << Parte(QStringLiteral("ANEGATIVO SL"), QStringLiteral("A11111111"), QStringLiteral("28"),
               -123456, {-123456, 0, 0, 0});
    TDeclarado umbral = Parte(QStringLiteral("BUMBRAL SL"), QStringLiteral("B22222222"),
                              QStringLiteral("18"), 300506, {0, 300506, 0, 0});
    umbral.Cifras.NIFRepresentante = QStringLiteral("12345678Z");
    umbral.Cifras.Seguro = true;
    l << umbral;
    // Added on page 2 and never completed.
    TDeclarado anadido;
    anadido.Clave = QStringLiteral("AAPELLIDO1 APELLIDO2 NOMBRE");
    anadido.Cifras.Provincia = anadido.Cifras.ProvinciaInmueble = QStringLiteral("18");
    l << anadido;
    l << Casero(u'B') << Casero(u'A');
    // The empty end of the range: no NIF, and zero in the total and in the quarters.
    l << Parte(QStringLiteral("CZERO"), QString(), QStringLiteral("01"), 0, {0, 0, 0, 0});
    return l;
}

// Reads from the source tree through a path fixed at build time. EXPECT is used because ASSERT
// can't return from a function with a result; if the file can't be opened the array comes back
// empty and the caller's comparison fails as well.
QByteArray Golden(const char *nombre)
{
    QFile f(QStringLiteral(QUANTORIA_SOURCE_DIR "/tests/taxforms/vorm347/golden/") +
            QString::fromLatin1(nombre));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    return f.readAll();
}

} // namespace

TEST(Fichero347, TheCompleteCaseMatchesTheFileSpelledFromTheLayoutByteForByte)
{
    QString error;
    const QByteArray bytes = ContenidoFichero347(Declarante(), CasoCompleto(), true, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const QByteArray esperado = Golden("caso_completo.txt");
    // Fatal on purpose: with equal sizes, the loop below, bounded by the expected size alone,
    // covers every byte of both.
    ASSERT_EQ(bytes.size(), esperado.size());
    // Record by record, so a shifted field names its record.
    for (qsizetype r = 0; r * 502 < esperado.size(); ++r)
        EXPECT_EQ(bytes.mid(r * 502, 502).toStdString(), esperado.mid(r * 502, 502).toStdString())
            << "record " << r + 1;
    EXPECT_EQ(bytes, esperado);
}

TEST(Fichero347, WritesTheFileWholeUnderItsNameAndLeavesNoFileOnARefusal)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath(NombreFichero347(2025));
    EXPECT_EQ(NombreFichero347(2025), QStringLiteral("Modelo 347 2025"));
    QString error;
    ASSERT_TRUE(EscribirFichero347(ruta, Declarante(), CasoCompleto(), true, &error));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), Golden("caso_completo.txt"));
    // Closed so that the same QFile can be opened again in the loop below.
    f.close();

    // cambio spoils one value of an otherwise valid case, and casilla is how the refusal must
    // begin, so the message has to name the right box. Where a party is named, its key letter is
    // left out.
    struct Caso {
        std::function<void(TDeclarante347 &, QList<TDeclarado> &)> cambio;
        const char *casilla;
    } casos[] = {
        {[](TDeclarante347 &, QList<TDeclarado> &l) { l[3].Cifras.Numero = 100000; },
         "Número de casa de CASERO"},
        {[](TDeclarante347 &, QList<TDeclarado> &l) { l[3].Cifras.Total = -100; },
         "Importe total de las operaciones de arrendamiento"},
        {[](TDeclarante347 &, QList<TDeclarado> &l) {
             l[3].Cifras.Total = -100;
             // A second rented property keeps the sum positive: the party's own field refuses.
             l[4].Clave[0] = u'B';
             // The rental sum is now -100 + 200 = 100 cents. The key has to become B for this: in
             // the case before, this party stood under A with 1200000 and the sum was still
             // refused, so A entries don't count in it.
             l[4].Cifras.Total = 200;
         },
         "Importe del arrendamiento de CASERO"},
        {[](TDeclarante347 &, QList<TDeclarado> &l) {
             l[0].Cifras.Total = qint64(1000000000000000LL); // 16 digits of cents
         },
         "Importe total de las operaciones"},
        {[](TDeclarante347 &, QList<TDeclarado> &l) {
             // Index 2 is the third quarter, which the message counts from 1. The total stays
             // valid, so the quarter itself has to be what refuses.
             l[0].Cifras.Trimestres[2] = qint64(1000000000000000LL);
         },
         "Importe del 3.º trimestre de NEGATIVO SL"},
        {[](TDeclarante347 &d, QList<TDeclarado> &) { d.Telefono = QStringLiteral("95812A"); },
         "Teléfono contacto"},
        {[](TDeclarante347 &, QList<TDeclarado> &l) { l[1].Clave = QStringLiteral("BNOMBRE €"); },
         "Nombre del declarado NOMBRE"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.casilla);
        // A name nothing has written yet, so the existence check below can only be answered by
        // this attempt.
        const QString otra = dir.filePath(QStringLiteral("Modelo 347 2026"));
        // Fresh copies for each case, so one spoiled value can't cause the refusal of the next.
        TDeclarante347 d = Declarante();
        QList<TDeclarado> l = CasoCompleto();
        c.cambio(d, l);
        QString motivo;
        EXPECT_FALSE(EscribirFichero347(otra, d, l, true, &motivo));
        EXPECT_TRUE(motivo.startsWith(QString::fromUtf8(c.casilla))) << motivo.toStdString();
        EXPECT_FALSE(QFileInfo::exists(otra));
        // An earlier file of the same name stays as it was.
        EXPECT_FALSE(EscribirFichero347(ruta, d, l, true, &motivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), Golden("caso_completo.txt"));
        f.close();
    }
    // Hidden files are listed too, so a temporary file left behind by any refused write would show
    // up beside the one good file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({NombreFichero347(2025)}));
}

TEST(Fichero347, AFolderThatCannotBeWrittenLeavesNoFileAndSaysWhy)
{
    QTemporaryDir dir;
    // A file where the folder should be: no one, not even root, can create a file inside it.
    QFile estorbo(dir.filePath(QStringLiteral("no es carpeta")));
    // Opening for writing is what puts the empty file on disk.
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    // Two ways to fail: the parent is a file, and the parent doesn't exist.
    for (const QString &ruta : {dir.filePath(QStringLiteral("no es carpeta/Modelo 347 2025")),
                                dir.filePath(QStringLiteral("no/existe/Modelo 347 2025"))}) {
        QString error;
        EXPECT_FALSE(EscribirFichero347(ruta, Declarante(), CasoCompleto(), true, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Folders are listed as well, so creating "no/existe" on the way to the second path would also
    // fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("no es carpeta")}));
}
