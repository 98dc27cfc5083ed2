// The old installation is only read: no generation's transfer writes a byte of it, also when a
// table there needs a recovery; and what it cannot read whole (a header that counts fewer
// records than the table holds, records that are no data) is a problem of the run, named, never
// an empty table or garbage in the data root.
#include "traspaso300_prueba.h"

#include "tests/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The record count of a table's header set to n.
void ContarEnCabecera(const QString &tabla, quint32 n)
{
    // The count goes in at offset 4 as four bytes, least significant first: n = 1 gives 01 00 00
    // 00. The records themselves stay, so the header and the contents of the table disagree
    // afterwards.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((n >> (8 * i)) & 0xFF);
    Parchear(tabla, 4, b);
}

} // namespace

TEST(TTraspasador, NoGenerationWritesAByteOfTheOldInstallation)
{
    for (const char generacion : {'2', '3', '4'}) {
        QString origen;
        std::function<void()> traspasar;
        // Both roots live outside the branches because the lambdas capture them by reference and
        // the checks after the run still ask one of them for its company. One of the two is built
        // in a pass and the other stays null, so each use has to follow the same choice by
        // generation.
        std::unique_ptr<RaizTraspaso> raiz2;
        std::unique_ptr<RaizTraspaso300> raiz3;
        AsistentePrueba a;
        if (generacion == '2') {
            raiz2 = std::make_unique<RaizTraspaso>();
            origen = raiz2->origen();
            MarcarAMedias(origen + QStringLiteral("/CLIENTE.DBF"));
            traspasar = [&] { raiz2->Traspasar(a); };
        } else {
            raiz3 = std::make_unique<RaizTraspaso300>(generacion);
            origen = raiz3->origen();
            MarcarAMedias(origen + QStringLiteral("/EMPRESA.DBF"));
            MarcarAMedias(origen + QStringLiteral("/00001/CLIENTE.DBF"));
            traspasar = [&] {
                raiz3->Traspasar(a, QStringLiteral("00001"));
                raiz3->Traspasar(a, QStringLiteral("00002"));
            };
        }
        // Taken after the tables are marked as half-written, so the marks belong to the expected
        // state and don't show up as a change made by the transfer.
        const auto antes = Huellas(origen);
        // Two empty sets of fingerprints would also compare equal, so at least six entries are
        // required before the comparison means anything.
        ASSERT_GT(antes.size(), 5);
        traspasar();
        EXPECT_EQ(Huellas(origen), antes) << "generation " << generacion;
        // An untouched origin would also be the result of a run that did nothing; the three
        // customers in the new company show that the transfer took place.
        const QString empresa = generacion == '2' ? raiz2->empresa() : raiz3->empresa();
        EXPECT_EQ(dbfread::Leer(empresa, QStringLiteral("CLIENTE")).size(), 3)
            << "generation " << generacion;
    }
}

TEST(TTraspasador205, ATableHoldingMoreRecordsThanItsHeaderCountsIsAProblemNamingIt)
{
    RaizTraspaso raiz;
    const QString cliente = raiz.origen() + QStringLiteral("/CLIENTE.DBF");
    // With a count of 0 the table would pass for an empty one if the header were believed, and its
    // three customers would disappear without a word.
    ContarEnCabecera(cliente, 0);
    AsistentePrueba a;
    raiz.Traspasar(a);
    EXPECT_FALSE(a.todoBien);
    EXPECT_TRUE(a.log.contains(QStringLiteral("El fichero %1 está dañado: su cabecera dice que "
                                              "tiene 0 registros, pero contiene 3.")
                                   .arg(cliente)))
        << a.log.join(u'\n').toStdString();
    const qsizetype clientes = a.log.indexOf(QStringLiteral("Iniciando traspaso del fichero "
                                                            "CLIENTES"));
    ASSERT_GE(clientes, 0);
    EXPECT_NE(a.log.value(clientes + 1),
              QStringLiteral("Completado el 100% (no hay registros en este fichero)"));
    EXPECT_EQ(dbfread::Leer(raiz.empresa(), QStringLiteral("ARTICULO")).size(), 2)
        << "the other tables are transferred";
}

TEST(TTraspasador400, ATableHoldingMoreRecordsThanItsHeaderCountsStopsTheCompanyNamingIt)
{
    RaizTraspaso300 raiz('4');
    ContarEnCabecera(raiz.origen() + QStringLiteral("/00001/CLIENTE.DBF"), 1);
    // The snapshot covers the data root, not the old installation, and is taken before the run so
    // that a company begun and abandoned would show as a difference.
    const auto datos = antigua::Contenido(raiz.raiz());
    AsistentePrueba a;
    try {
        // Here the damage ends the company with an exception, while the 2.xx run above records the
        // problem and goes on to its other tables.
        raiz.Traspasar(a);
        ADD_FAILURE() << "two customers of three were about to be lost";
    } catch (const ETraspaso &e) {
        EXPECT_TRUE(e.mensaje().startsWith(QStringLiteral("No se pudo traspasar el fichero "
                                                          "CLIENTE")))
            << e.mensaje().toStdString();
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("su cabecera dice que tiene 1 registros, "
                                                        "pero contiene 3.")))
            << e.mensaje().toStdString();
    }
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), datos), QStringList());
}

TEST(TTraspasador400, RecordsOfRandomBytesAreAskedForLoggedAndNeverReachTheDataRoot)
{
    for (const bool aceptar : {false, true}) {
        RaizTraspaso300 raiz('4');
        const QString cliente = raiz.origen() + QStringLiteral("/00001/CLIENTE.DBF");
        {
            QFile f(cliente);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray cabecera = f.read(12);
            // The header holds the offset of the first record in bytes 8 and 9 and the record
            // length in bytes 10 and 11, low byte first: E1 01 is 225 + 256 = 481. Without the
            // quint8 casts a byte above 7F could turn negative where char is signed and spoil the
            // sum.
            const int inicio = quint8(cabecera[8]) | quint8(cabecera[9]) << 8;
            const int longitud = quint8(cabecera[10]) | quint8(cabecera[11]) << 8;
            QByteArray basura(3 * longitud, Qt::Uninitialized);
            // The fixed seed gives the same garbage in both passes and in later runs, so a failure
            // can be repeated.
            QRandomGenerator g(7);
            for (char &c : basura)
                c = char(g.bounded(256));
            f.close();
            // Writing starts at the first record and covers three whole records, so the header
            // stays intact and it is the data that is unreadable, not the count.
            Parchear(cliente, inicio, basura);
        }
        const auto datos = antigua::Contenido(raiz.raiz());
        AsistentePrueba a;
        a.aceptarCorruptos = aceptar;
        // Refusing the corrupt data ends in an exception and leaves the data root as it was;
        // accepting it completes the transfer but still marks the run as one with problems.
        if (!aceptar) {
            EXPECT_THROW(raiz.Traspasar(a), ETraspaso);
            EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), datos), QStringList());
        } else {
            raiz.Traspasar(a);
            EXPECT_FALSE(a.todoBien);
        }
        ASSERT_EQ(a.preguntas.size(), 1) << "asked once for the table";
        EXPECT_TRUE(a.preguntas[0].contains(QStringLiteral("CLIENTE.DBF")))
            << a.preguntas[0].toStdString();
        EXPECT_TRUE(a.log.join(u'\n').contains(QStringLiteral("Dato ilegible en CLIENTE, registro "
                                                              "1, campo ")));
        if (!aceptar)
            continue;
        // What arrives reads as the current layout says, with no byte of garbage.
        const QJsonArray clientes =
            LeerCarpetaConDbfread(raiz.empresa()).value(QStringLiteral("CLIENTE"));
        EXPECT_EQ(clientes.size(), 3);
        for (const QJsonValue &v : clientes)
            for (const QJsonValue &campo : v.toObject()) {
                // toString gives an empty string for a JSON value that is not a string, so the
                // check for control characters applies to the text fields.
                const QString texto = campo.toString();
                EXPECT_FALSE(std::any_of(texto.begin(), texto.end(),
                                         [](QChar c) { return c.unicode() < 0x20; }))
                    << "a control character in CLIENTE: " << texto.toStdString();
            }
    }
}
