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

// What a program would find in a data root: the companies and every table of the company.
QMap<QString, QStringList> Estado(const QString &datos)
{
    QMap<QString, QStringList> r = TablasLeidas(datos + QStringLiteral("/00002"));
    r.insert(QStringLiteral("(EMPRESA)"), TablasLeidas(datos).value(u"EMPRESA.DBF"_qs));
    r.insert(QStringLiteral("(carpetas)"),
             QDir(datos).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden));
    return r;
}
QMap<QString, QStringList> Estado(const RaizTraspaso300 &raiz) { return Estado(raiz.raiz()); }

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

// A company of one activity with only expenses (PAGADO dropped in a second restructure, their
// instalments appended) and its instalments: killed at each write of the run (about two hundred),
// shared among three child processes that each take every third write on a data root of their
// own; the next run follows one kill in four.
TEST(TTraspasador300, AKilledRunAtEachWriteOfTheExpensesEndsAsAnUndisturbedOneWhenRunAgain)
{
    RaizTraspaso300 raiz('3');
    const QString empresa = raiz.origen() + QStringLiteral("/00002");
    for (const QString &f : QDir(empresa).entryList(QDir::Files))
        if (!f.startsWith(QStringLiteral("GASTOS1.")) && !f.startsWith(QStringLiteral("PLAZOS1.")))
            QFile::remove(empresa + u'/' + f);
    const Bytes instalacion = antigua::Contenido(raiz.origen());
    const Bytes antes = antigua::Contenido(raiz.raiz());
    const auto estadoAntes = Estado(raiz);
    const QStringList logEntero = Traspasar(raiz);
    const auto entero = Estado(raiz);
    ASSERT_NE(estadoAntes, entero);

    constexpr int kHijos = 3;
    pid_t hijos[kHijos];
    for (int k = 0; k < kHijos; ++k) {
        hijos[k] = fork();
        if (hijos[k] != 0)
            continue;
        // A data root of this child's own.
        const QString datos = raiz.raiz() + QStringLiteral("-%1").arg(k);
        DirRed = datos + u'/';
        int cortes = 0;
        for (int n = k;; n += kHijos) {
            Restaurar(datos, antes);
            const pruebas::FinDelHijo fin = pruebas::EjecutarConCorte(n, [&] { Traspasar(raiz); });
            if (!fin.Matado())
                break;
            ++cortes;
            TTraspasador::RecuperarCarpetasTemporales(datos);
            const auto tras = Estado(datos);
            EXPECT_TRUE(tras == estadoAntes || tras == entero) << "killed at write " << n;
            // The next run, after one kill in four.
            if (tras == estadoAntes && cortes % 4 == 1) {
                EXPECT_EQ(Traspasar(raiz).replaceInStrings(datos, raiz.raiz()), logEntero)
                    << "the run after a kill at " << n;
                EXPECT_EQ(Estado(datos), entero) << "the run after a kill at " << n;
            }
            if (HasFailure())
                break;
        }
        _exit(HasFailure() ? 255 : std::min(cortes, 254));
    }
    int cortes = 0;
    for (const pid_t hijo : hijos) {
        int estado = 0;
        EXPECT_EQ(waitpid(hijo, &estado, 0), hijo);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) != 255) << "see above";
        cortes += WIFEXITED(estado) ? WEXITSTATUS(estado) : 0;
    }
    EXPECT_GT(cortes, 50);
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion), QStringList());
}
