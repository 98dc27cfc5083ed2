// A transfer of generation 3.00 killed at writes of its restructures: the old installation stays
// byte for byte as it was, the data root as before the run, and the next run ends as an
// undisturbed one.
#include "traspaso300_prueba.h"

#include "otro_puesto.h"

#include <gtest/gtest.h>

namespace {

using Bytes = QMap<QString, QByteArray>;

void Restaurar(const QString &carpeta, const Bytes &bytes)
{
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    for (auto it = bytes.begin(); it != bytes.end(); ++it) {
        const QString ruta = carpeta + u'/' + it.key();
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(ruta);
            continue;
        }
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// What a program would find in the data root: the companies and every table of the company.
QMap<QString, QStringList> Estado(const RaizTraspaso300 &raiz)
{
    QMap<QString, QStringList> r = TablasLeidas(raiz.empresa(QStringLiteral("00002")));
    r.insert(QStringLiteral("(EMPRESA)"), TablasLeidas(raiz.raiz()).value(u"EMPRESA.DBF"_qs));
    r.insert(QStringLiteral("(carpetas)"),
             QDir(raiz.raiz()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden));
    return r;
}

QStringList Traspasar(const RaizTraspaso300 &raiz)
{
    AsistentePrueba a;
    raiz.Traspasar(a, QStringLiteral("00002"));
    return a.log;
}

} // namespace

TEST(TTraspasador300, AKilledRunLeavesBothInstallationsAsTheyWereAndTheNextEndsUndisturbed)
{
    RaizTraspaso300 raiz('3');
    const Bytes instalacion = antigua::Contenido(raiz.origen());
    const Bytes antes = antigua::Contenido(raiz.raiz());
    const auto estadoAntes = Estado(raiz);
    const QStringList logEntero = Traspasar(raiz);
    const auto entero = Estado(raiz);
    ASSERT_NE(estadoAntes, entero);

    // Kills spread over the run, about a thousand writes, most of them those of the
    // restructures, until one the run no longer reaches.
    int cortes = 0;
    for (int n = 3;; n += 67) {
        Restaurar(raiz.raiz(), antes);
        const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(n, [&] { Traspasar(raiz); });
        if (!fin.Matado()) {
            EXPECT_TRUE(fin.Completo()) << "write " << n;
            break;
        }
        ++cortes;
        EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion),
                  QStringList())
            << "killed at write " << n;
        TTraspasador::RecuperarCarpetasTemporales(raiz.raiz());
        const auto tras = Estado(raiz);
        EXPECT_TRUE(tras == estadoAntes || tras == entero) << "killed at write " << n;
        if (tras == estadoAntes && cortes % 2 == 1) {
            EXPECT_EQ(Traspasar(raiz), logEntero) << "the run after a kill at " << n;
            EXPECT_EQ(Estado(raiz), entero) << "the run after a kill at " << n;
        }
    }
    EXPECT_GT(cortes, 8);
}
