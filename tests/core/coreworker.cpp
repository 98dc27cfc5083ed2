// Another workstation for the network-lock tests: one command per run on a data root.
//
//   coreworker grabar ROOT COMPANY N TAG     store N invoices of series A in INGRESO1 through
//                                            GrabarConBloqueo, the odd ones on a fresh proposal
//                                            and the even ones on the proposal made at the start
//                                            (always taken meanwhile);
//                                            prints "doc TAG+i NUMERO renumbered" per invoice and
//                                            "aviso TEXT" per message box
//   coreworker retener ROOT COMPANY TABLE    take TABLE's network lock, say "held", wait for a
//                                            line, release it, say "released", wait for a line
//   coreworker registro FOLDER TABLE RECNO   edit record RECNO, say "held", wait for a line
//   coreworker empresaini FOLDER N TAG       N times: read the company's Empresa.ini in FOLDER and
//                                            save it on a server, the bar-code unit's hook adding
//                                            key "TAG i" to section "Puesto TAG" at save i
//   coreworker iniprograma FOLDER N TAG      load the program INI of program folder FOLDER, then N
//                                            times: save it with "Margen extra inferior" set to i,
//                                            and add key "TAG i" to section "Puesto TAG" through
//                                            an IniFile of its own
//
// Any failure prints "error CODE TEXT" and exits with 2.
#include "core/bloqueored.h"
#include "core/edtable.h"
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "platform/text/inifile.h"

#include "platform/db/error.h"
#include "platform/db/table.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

void setRoot(const char *root, const char *company)
{
    DirRed = QString::fromLocal8Bit(root) + u'/';
    DirDatos = DirRed + QString::fromLocal8Bit(company) + u'/';
}

int run(int argc, char **argv)
{
    const std::string cmd = argc > 1 ? argv[1] : "";
    ManejadorMensajesTemporal mensajes([](const PeticionMensaje &p) {
        say(QStringLiteral("aviso ") + p.texto);
        return TModalResult(mrOk);
    });
    if (cmd == "grabar" && argc == 6) {
        setRoot(argv[2], argv[3]);
        TEdTable t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("INGRESO1"));
        t.setIndexName(QStringLiteral("NUMERO"));
        t.open();
        FiltrarSerie(t, QStringLiteral("A"));
        BloquearEnRed(t);
        const QString stale = SiguienteCodigo(t, true);
        DesbloquearRed();
        const int n = std::atoi(argv[4]);
        for (int i = 1; i <= n; ++i) {
            // The proposal is read under the lock: a cursor walking an index while another process
            // wrote it once met the index half-written here (IndexCorrupt), not seen since.
            // Others may still store that number before this post takes the lock again.
            QString numero = stale;
            if (i % 2) {
                BloquearEnRed(t);
                numero = SiguienteCodigo(t, true);
                DesbloquearRed();
            }
            t.append();
            t.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
            const QString tag = QString::fromLocal8Bit(argv[5]) + QString::number(i);
            t.fieldByName(QStringLiteral("NOMBREF")).setAsString(tag);
            GrabarConBloqueo(t);
            say(QStringLiteral("doc %1 %2 %3").arg(tag, t.fieldByName(QStringLiteral("NUMERO")).asString())
                    .arg(t.Renumerado() ? 1 : 0));
        }
    } else if (cmd == "retener" && argc == 5) {
        setRoot(argv[2], argv[3]);
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLocal8Bit(argv[4]));
        BloquearEnRed(t);
        say(QStringLiteral("held"));
        waitForLine();
        DesbloquearRed();
        say(QStringLiteral("released"));
        waitForLine();
    } else if (cmd == "registro" && argc == 5) {
        db::Table t;
        t.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        t.setTableName(QString::fromLocal8Bit(argv[3]));
        t.open();
        t.setRecNo(quint32(std::atoi(argv[4])));
        t.edit();
        say(QStringLiteral("held"));
        waitForLine();
    } else if (cmd == "empresaini" && argc == 5) {
        DirDatos = QString::fromLocal8Bit(argv[2]) + u'/';
        EmpresaCodigo = QStringLiteral("00001");
        FijarEsServidor([] { return true; });
        const QString tag = QString::fromLocal8Bit(argv[4]);
        int i = 0;
        EnlacesEmpresaIni().GuardarFormatosCB = [&](text::IniFile &ini) {
            ini.writeString(QStringLiteral("Puesto ") + tag, tag + u' ' + QString::number(i), QStringLiteral("ñ"));
        };
        for (i = 1; i <= std::atoi(argv[3]); ++i) {
            LeerEmpresaIni();
            if (!GuardarEmpresaIni())
                return 2; // the message box has said why
        }
    } else if (cmd == "iniprograma" && argc == 5) {
        FijarDirectorioPrograma(QString::fromLocal8Bit(argv[2]));
        FijarFuenteImpresoras([] { return TImpresorasSistema{{QStringLiteral("Oficina")}, QStringLiteral("Oficina")}; });
        CargarIniPrograma();
        const QString tag = QString::fromLocal8Bit(argv[4]);
        for (int i = 1; i <= std::atoi(argv[3]); ++i) {
            MargenExtraInferior = i;
            if (!GuardarIniPrograma())
                return 2;
            text::IniFile ini(FicheroIni);
            ini.writeString(QStringLiteral("Puesto ") + tag, tag + u' ' + QString::number(i), QStringLiteral("ñ"));
            if (!ini.updateFile()) {
                say(QStringLiteral("error 0 ") + ini.errorString());
                return 2;
            }
        }
    } else {
        return 2;
    }
    return 0;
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
