// A company is built apart and takes its place whole: a cancel, a failed write or a killed run
// leaves the data root as it was (or, past the commit, the company whole once the next run
// starts), and never touches the old installation.
#include "traspaso_prueba.h"

#include "otro_puesto.h"
#include "platform/db/faults.h"

#include <gtest/gtest.h>

namespace {

// What a user of the data root sees: the companies table and every table of the company folder.
struct Estado {
    QMap<QString, QStringList> empresa;
    QStringList empresas;
    friend bool operator==(const Estado &, const Estado &) = default;
};

Estado Leer(const RaizTraspaso &raiz)
{
    Estado e;
    e.empresa = TablasLeidas(raiz.empresa());
    e.empresas = TablasLeidas(raiz.raiz()).value(QStringLiteral("EMPRESA.DBF"));
    return e;
}

void Restaurar(const QString &carpeta, const QMap<QString, QByteArray> &contenido)
{
    QDir(carpeta).removeRecursively();
    QDir().mkpath(carpeta);
    for (auto it = contenido.begin(); it != contenido.end(); ++it) {
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(carpeta + u'/' + it.key());
            continue;
        }
        QFile f(carpeta + u'/' + it.key());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(it.value());
    }
}

// The installation changed after the first transfer, so that the company before and after a
// second one differ.
void CambiarInstalacion(const RaizTraspaso &raiz)
{
    using namespace antigua;
    EscribirTabla(raiz.origen() + QStringLiteral("/CLIENTE.DBF"), kCliente,
                  {{T("1"), T("NUEVO CLIENTE"), T(""), T(""), T(""), Byte(3), N(0, 2), Byte(1),
                    T(""), T(""), T(""), T(""), T(""), T(""), Byte(1)}});
}

QStringList TraspasoSinCortes(const RaizTraspaso &raiz)
{
    AsistentePrueba a;
    a.sobreescribir = true;
    raiz.Traspasar(a);
    return a.log;
}

} // namespace

TEST(TTraspasador, ACancelOrAFailedWriteLeavesTheDataRootAsItWas)
{
    RaizTraspaso raiz;
    TraspasoSinCortes(raiz);
    CambiarInstalacion(raiz);
    const auto antes = antigua::Contenido(raiz.raiz());
    const auto instalacion = antigua::Contenido(raiz.origen());
    const QStringList filasAntes = TablasLeidas(raiz.raiz()).value(QStringLiteral("EMPRESA.DBF"));

    {
        AsistentePrueba a;
        a.sobreescribir = true;
        a.alCambiar = [&](const QString &) {
            if (a.log.contains(QStringLiteral("Iniciando traspaso del fichero CONTENIDO")))
                a.cancelar = true;
        };
        EXPECT_THROW(raiz.Traspasar(a), ECancelado);
        EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList())
            << "after a cancel";
    }

    // A write refused after `bien` good ones; true when the transfer failed (and then checked).
    const auto falla = [&](int bien) {
        AsistentePrueba a;
        a.sobreescribir = true;
        try {
            db::WriteFault fallo(bien);
            raiz.Traspasar(a);
            return false;
        } catch (const std::exception &) {
        }
        // Every file as it was; only a write refused while the row itself was being stored may
        // leave the companies table's bytes (and its journal) changed, its rows not.
        QStringList otros = antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes);
        otros.removeIf([](const QString &f) {
            return f.startsWith(QStringLiteral("EMPRESA.")) || f.endsWith(QStringLiteral(".JNL"));
        });
        EXPECT_EQ(otros, QStringList()) << "a write failing after " << bien;
        EXPECT_EQ(TablasLeidas(raiz.raiz()).value(QStringLiteral("EMPRESA.DBF")), filasAntes)
            << "a write failing after " << bien;
        return true;
    };
    // Every few writes through the transfer, then each of the last ones, where the company
    // takes its place.
    const int paso = 31;
    int hasta = 0;
    while (falla(hasta)) {
        hasta += paso;
        ASSERT_LT(hasta, 20000);
    }
    Restaurar(raiz.raiz(), antes);
    int desde = qMax(0, hasta - paso);
    while (hasta - desde > 1) {
        const int medio = (desde + hasta) / 2;
        const bool fallo = falla(medio);
        if (!fallo)
            Restaurar(raiz.raiz(), antes);
        (fallo ? desde : hasta) = medio;
    }
    for (int bien = qMax(0, desde - 12); bien <= desde; ++bien)
        EXPECT_TRUE(falla(bien));
    EXPECT_FALSE(falla(hasta));
    EXPECT_NE(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList());
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion), QStringList());
}

TEST(TTraspasador, AKilledRunLeavesTheCompanyAsBeforeOrWholeAndTheNextRunEndsUndisturbed)
{
    // The company whole: an undisturbed transfer of the changed installation over the first one.
    RaizTraspaso raiz;
    TraspasoSinCortes(raiz);
    CambiarInstalacion(raiz);
    const auto bytesAntes = antigua::Contenido(raiz.raiz());
    const Estado antes = Leer(raiz);
    const QStringList logEntero = TraspasoSinCortes(raiz);
    const Estado entero = Leer(raiz);
    ASSERT_NE(antes, entero);
    const auto instalacion = antigua::Contenido(raiz.origen());

    // Writes of one transfer (the first kill that lets it end), then a kill at a few of them and
    // at each of the last ones, where the company takes its place.
    const auto muere = [&](int n) {
        Restaurar(raiz.raiz(), bytesAntes);
        return pruebas::EjecutarConCorte(n, [&] { TraspasoSinCortes(raiz); }).Matado();
    };
    int desde = 0, hasta = 64;
    while (muere(hasta)) {
        desde = hasta;
        hasta *= 2;
        ASSERT_LT(hasta, 1 << 20);
    }
    while (hasta - desde > 1) {
        const int medio = (desde + hasta) / 2;
        (muere(medio) ? desde : hasta) = medio;
    }
    const int total = desde;
    ASSERT_GT(total, 20);
    const int cola = 12;
    QList<int> cortes;
    for (int i = 0; i < 4; ++i)
        cortes << (total - cola) * i / 4;
    for (int n = total - cola; n <= total; ++n)
        cortes << n;
    for (int n : cortes) {
        Restaurar(raiz.raiz(), bytesAntes);
        const pruebas::FinDelHijo fin =
            pruebas::EjecutarConCorte(n, [&] { TraspasoSinCortes(raiz); });
        ASSERT_TRUE(fin.Matado()) << "write " << n;
        // What the next run finds first.
        TTraspasador::RecuperarCarpetasTemporales(raiz.raiz());
        const Estado tras = Leer(raiz);
        EXPECT_TRUE(tras == antes || tras == entero) << "killed at write " << n;
        EXPECT_TRUE(QDir(raiz.raiz()).entryList({QStringLiteral("~*")}, QDir::Dirs).isEmpty());
        if (cortes.indexOf(n) % 4 == 0) {
            EXPECT_EQ(TraspasoSinCortes(raiz), logEntero) << "the run after a kill at " << n;
            EXPECT_EQ(Leer(raiz), entero) << "the run after a kill at " << n;
        }
    }
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.origen()), instalacion), QStringList());
}

TEST(TTraspasador, TheNextRunRemovesAnUnfinishedFolderAndFinishesACompleteOne)
{
    RaizTraspaso raiz;
    TraspasoSinCortes(raiz);
    const QString raizDatos = raiz.raiz() + u'/';
    const auto empresa = antigua::Contenido(raiz.empresa());

    // Left by a run killed while it built company 00007: never seen by the data root.
    Restaurar(raizDatos + CarpetaTemporalTraspaso(QStringLiteral("00007")), empresa);
    // Left by a run killed past its commit, before company 00002 took its place: complete, with
    // its row inside.
    const QString lista = raizDatos + CarpetaListaTraspaso(QStringLiteral("00002"));
    Restaurar(lista, empresa);
    ASSERT_TRUE(QFile::copy(raizDatos + QStringLiteral("EMPRESA._BF"),
                            lista + QStringLiteral("/EMPRESA.DBF")));
    ASSERT_TRUE(QFile::copy(raizDatos + QStringLiteral("EMPRESA._DX"),
                            lista + QStringLiteral("/EMPRESA.MDX")));
    {
        db::Table fila;
        fila.open(lista, QStringLiteral("EMPRESA"));
        fila.append();
        fila.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00002"));
        fila.fieldByName(QStringLiteral("NOMBRE"))
            .setAsString(QStringLiteral("Empresa traspasada"));
        fila.post();
    }

    AsistentePrueba asistente;
    TTraspasador205 siguiente(asistente);
    EXPECT_TRUE(QDir(raiz.raiz()).entryList({QStringLiteral("~*")}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(raiz.empresa(QStringLiteral("00007"))));
    EXPECT_EQ(TablasLeidas(raiz.empresa(QStringLiteral("00002"))), TablasLeidas(raiz.empresa()));
    EXPECT_FALSE(
        QFileInfo::exists(raiz.empresa(QStringLiteral("00002")) + QStringLiteral("/EMPRESA.DBF")));
    const QStringList filas = TablasLeidas(raiz.raiz()).value(QStringLiteral("EMPRESA.DBF"));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_TRUE(filas[1].startsWith(QStringLiteral("00002|Empresa traspasada|")));
}
