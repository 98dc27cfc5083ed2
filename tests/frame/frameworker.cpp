// Another workstation for the browse-window tests: one command per run on a data root.
//
//   frameworker grabar ROOT FOLDER TABLE CODE NAME   store a record with key CODE and NOMBRE NAME
//                                                    in TABLE of FOLDER through GrabarConBloqueo;
//                                                    prints "grabado KEY" with the key it got
//   frameworker editar ROOT CODE NAME                 set NOMBRE of company CODE in EMPRESA of
//                                                    ROOT through EditarConEspera; prints
//                                                    "esperando" when the wait begins (a line on
//                                                    its input is the user's Cancelar) and
//                                                    "grabado" once stored
//
// Any failure prints "error TEXT" and exits with 2.
#include "core/bloqueored.h"
#include "core/edtable.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>
#include <poll.h>

namespace {

// The wait's notice of this workstation: says that it waits, and takes a line on the standard
// input as the user's Cancelar.
class EsperaPorEntrada : public TEsperaBloqueo {
public:
    void Mostrar(const QString &) override
    {
        std::printf("esperando\n");
        std::fflush(stdout);
    }
    bool Pausa(int ms) override
    {
        pollfd entrada{0, POLLIN, 0};
        return ::poll(&entrada, 1, ms) > 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ManejadorMensajesTemporal mensajes([](const PeticionMensaje &p) {
        std::printf("aviso %s\n", qPrintable(p.texto));
        std::fflush(stdout);
        return mrOk;
    });
    try {
        if (args.size() == 7 && args[1] == QLatin1String("grabar")) {
            DirRed = args[2];
            TEdTable t;
            t.open(args[3], args[4], QStringLiteral("CODIGO"));
            t.append();
            t.fieldByName(QStringLiteral("CODIGO")).setAsString(args[5]);
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(args[6]);
            GrabarConBloqueo(t);
            std::printf("grabado %s\n",
                        qPrintable(t.fieldByName(QStringLiteral("CODIGO")).asString()));
            LiberarTablaRed();
            return 0;
        }
        if (args.size() == 5 && args[1] == QLatin1String("editar")) {
            DirRed = args[2];
            FijarFabricaEspera([] { return std::make_unique<EsperaPorEntrada>(); });
            db::Table t;
            t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
            if (!t.findKey({args[3]})) {
                std::printf("error no está\n");
                return 2;
            }
            EditarConEspera(t);
            t.fieldByName(QStringLiteral("NOMBRE")).setAsString(args[4]);
            t.post();
            std::printf("grabado\n");
            return 0;
        }
        std::printf("error uso\n");
    } catch (...) {
        std::printf("error %s\n", qPrintable(TextoFallo(std::current_exception())));
    }
    return 2;
}
