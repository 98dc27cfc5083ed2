// Another workstation for the saved combinations' tests: one command per run on a data root.
//
//   tycworker combinaciones ROOT COMPANY PREFIX N   saves the combinations PREFIX1..PREFIXN one
//                                                   by one, as TVPatTyC does; says "guardadas N".
//   tycworker empresa ROOT COMPANY N                reads and writes the company settings N
//                                                   times as the server (bar-code patterns
//                                                   included); says "escrita N".
//
// Any failure prints "error TEXT" and exits with 2.
#include "masters/combinacionestyc.h"

#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/formatoscb.h"
#include "core/mensajes.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        say(QStringLiteral("error uso"));
        return 2;
    }
    DirRed = args[2] + u'/';
    DirDatos = DirRed + args[3] + u'/';
    EmpresaCodigo = args[3];
    FijarManejadorMensajes([](const PeticionMensaje &p) {
        say(QStringLiteral("error ") + p.texto);
        std::exit(2);
        return mrOk;
    });
    try {
        if (args[1] == QStringLiteral("combinaciones") && args.size() >= 6) {
            const int n = args[5].toInt();
            for (int i = 1; i <= n; ++i)
                combinaciones::Guardar(args[4] + QString::number(i), {QStringLiteral("M   ")},
                                       {QStringLiteral("0FF0000")});
            say(QStringLiteral("guardadas %1").arg(n));
            return 0;
        }
        if (args[1] == QStringLiteral("empresa")) {
            FijarEsServidor([] { return true; });
            RegistrarFormatosCB();
            const int n = args[4].toInt();
            for (int i = 1; i <= n; ++i) {
                LeerEmpresaIni();
                if (!GuardarEmpresaIni())
                    return 2;
            }
            say(QStringLiteral("escrita %1").arg(n));
            return 0;
        }
    } catch (const EQuantoria &e) {
        say(QStringLiteral("error ") + e.mensaje());
        return 2;
    }
    say(QStringLiteral("error orden"));
    return 2;
}
