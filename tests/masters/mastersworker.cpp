// Another workstation for the break-down tests: one command per run on a data root.
//
//   mastersworker guardar ROOT COMPANY MODE KILLAT   hold the article CAMISA (mode 1) or LECHE
//                                                    (mode 4), load its break-down, change it (see
//                                                    CambiarDesglose) and store it with the
//                                                    article; the KILLAT-th post of the store (the
//                                                    article's first, then its rows') kills the
//                                                    process at once (0: never). Says "guardado".
//   mastersworker vender ROOT COMPANY MODE           sell one unit of CAMISA size M (mode 1) or of
//                                                    LECHE batch L1 (mode 4); says "espera" when
//                                                    it has to wait for the article and "vendido"
//                                                    when done.
//   mastersworker importar ROOT COMPANY FILE KILLAT  import the customers of FILE (name, address,
//                                                    town separated by ";") replacing stored
//                                                    ones; the second pass's KILLAT-th line kills
//                                                    the process at once (0: never). Says
//                                                    "importados N".
//   mastersworker clientes ROOT COMPANY N            fill the empty customers table with N
//                                                    customers: codes 000001.., names "Cliente
//                                                    NNNNN" in a shuffled order and one "Gómez
//                                                    Sanz" (N > 12345). Says "clientes N". Run
//                                                    with the engine's syncs off, it makes a large
//                                                    fixture fast.
//
// Any failure prints "error CODE TEXT" and exits with 2.
#include "masters/desglose.h"
#include "masters/importador.h"

#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"

#include "platform/db/error.h"
#include "platform/db/writegroup.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void setRoot(const char *root, const char *company)
{
    DirRed = QString::fromLocal8Bit(root) + u'/';
    DirDatos = DirRed + QString::fromLocal8Bit(company) + u'/';
}

void FijarModo(int modo)
{
    UsarTallas = modo & 1;
    UsarColores = modo & 2;
    UsarTallasOColores = UsarTallas || UsarColores;
    UsarTrazabilidad = modo & 4;
}

class EsperaAnunciada final : public TEsperaBloqueo {
public:
    void Mostrar(const QString &) override { say(QStringLiteral("espera")); }
    bool Pausa(int ms) override
    {
        usleep(useconds_t(ms) * 1000);
        return false;
    }
};

int guardar(int modo, int matarEn)
{
    TDM1 dm;
    TEdTable tabla;
    tabla.setDatabaseName(DirDatos);
    tabla.setTableName(QStringLiteral("ARTICULO"));
    tabla.setIndexName(QStringLiteral("CODIGO"));
    tabla.open();
    const QString codigo = modo == 4 ? QStringLiteral("LECHE") : QStringLiteral("CAMISA");
    if (!tabla.findKey({codigo}))
        throw std::runtime_error("no article");
    EditarConEspera(tabla);
    TDesgloseArticulo desglose(tabla, dm);
    desglose.Preparar();
    desglose.CodigoRecordado = codigo;
    desglose.CargarDesglose();
    // The new figures: sizes L, M, S with 11, 12, 13 (XL goes); batches L1 with 50, L3 gone, L4 new
    // with 7.
    if (modo == 4) {
        desglose.EscribirCelda(1, 2, QStringLiteral("50"));
        desglose.Rejilla.Columna = 3;
        desglose.EliminarLote();
        desglose.NuevoLote();
        desglose.EscribirCelda(desglose.Rejilla.Columna, 0, QStringLiteral("L4"));
        desglose.EscribirCelda(desglose.Rejilla.Columna, 2, QStringLiteral("7"));
    } else {
        desglose.AplicarTallas({QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("S")});
        for (int i = 0; i < 3; ++i)
            desglose.EscribirCelda(2 * i, 2, QString::number(11 + i));
    }
    int posts = 0;
    const auto contar = [&posts, matarEn](db::Table &) {
        if (++posts == matarEn)
            raise(SIGKILL);
    };
    dm.TablaTyC.setAfterPost(contar);
    dm.TablaTrz.setAfterPost(contar);
    desglose.GrabarConDesglose([&] {
        GrabarConBloqueo(tabla);
        if (++posts == matarEn)
            raise(SIGKILL);
    });
    say(QStringLiteral("guardado"));
    return 0;
}

int vender(int modo)
{
    FijarFabricaEspera([] { return std::make_unique<EsperaAnunciada>(); });
    TDM1 dm;
    TArticulosAbiertos abiertos(dm, true);
    TLineaStock l;
    l.ValeStock = true;
    l.Cantidad = TDecimal(1);
    if (modo == 4) {
        l.Codigo = QStringLiteral("LECHE");
        l.Lote = QStringLiteral("L1");
    } else {
        l.Codigo = QStringLiteral("CAMISA");
        l.CTC = QStringLiteral("CAMISA        M   #######");
    }
    dm.SalidaStock(l, false);
    say(QStringLiteral("vendido"));
    return 0;
}

int importar(const char *fichero, int matarEn)
{
    QFile f(QString::fromLocal8Bit(fichero));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("no file");
    const QString texto = DecodificarFichero(f.readAll());
    QStringList asignaciones;
    for (const TCampoDestino &c : CamposDestino(tiClientes))
        asignaciones.append(c.Inicial);
    asignaciones[0] = QStringLiteral("=0");
    asignaciones[1] = QStringLiteral("=1");
    asignaciones[2] = QStringLiteral("=2");
    TImportador importador(tiClientes, texto, u';', asignaciones, true);
    importador.Avance = [matarEn](int pasada, int linea, int, int) {
        if (pasada == 2 && linea == matarEn)
            raise(SIGKILL);
        return true;
    };
    const TResultadoImportacion r = importador.Importar();
    say(QStringLiteral("importados %1").arg(r.Importados));
    return 0;
}

int clientes(int n)
{
    db::Table t;
    t.open(DirDatos, QStringLiteral("CLIENTE"));
    db::WriteGroup grupo = db::joinOrBeginGroup(t);
    for (int i = 0; i < n; ++i) {
        const int k = int((qint64(i) * 7919) % n);
        t.append();
        t.fieldByName(QStringLiteral("CODIGO"))
            .setAsString(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')));
        t.fieldByName(QStringLiteral("NOMBRE"))
            .setAsString(k == 12345 ? QStringLiteral("Gómez Sanz")
                                    : QStringLiteral("Cliente %1").arg(k, 5, 10, QLatin1Char('0')));
        t.post();
    }
    grupo.commit();
    say(QStringLiteral("clientes %1").arg(n));
    return 0;
}

int run(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    ManejadorMensajesTemporal mensajes([](const PeticionMensaje &p) {
        say(QStringLiteral("aviso ") + p.texto);
        return TModalResult(mrYes);
    });
    if (cmd == "guardar" && argc == 6) {
        setRoot(argv[2], argv[3]);
        FijarModo(std::atoi(argv[4]));
        return guardar(std::atoi(argv[4]), std::atoi(argv[5]));
    }
    if (cmd == "vender" && argc == 5) {
        setRoot(argv[2], argv[3]);
        FijarModo(std::atoi(argv[4]));
        return vender(std::atoi(argv[4]));
    }
    if (cmd == "clientes" && argc == 5) {
        setRoot(argv[2], argv[3]);
        return clientes(std::atoi(argv[4]));
    }
    if (cmd == "importar" && argc == 6) {
        setRoot(argv[2], argv[3]);
        return importar(argv[4], std::atoi(argv[5]));
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const db::EngineError &e) {
        say(QStringLiteral("error %1 %2").arg(e.code()).arg(e.message()));
        return 2;
    } catch (const EQuantoria &e) {
        say(QStringLiteral("error %1 %2").arg(e.codigo()).arg(e.mensaje()));
        return 2;
    } catch (const std::exception &e) {
        say(QStringLiteral("error 0 %1").arg(QString::fromLocal8Bit(e.what())));
        return 2;
    }
}
