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
//   coreworker documentos ROOT COMPANY MODE ORDER SEED N TAG
//                                            store N documents of random sales (F) and purchases
//                                            (G) in CONTENI1, each one group of writes with its
//                                            lines and their stock movements. MODE "tallas" or
//                                            "lotes" chooses the lines' articles and keys (the
//                                            company's options follow it); lines are stored in
//                                            the order of the menu, or the reverse when TAG
//                                            begins with "R". ORDER "codigo" moves the stock in
//                                            article-code order and waits for ever; ORDER
//                                            "documento" moves it in the lines' order and gives
//                                            up a wait after a moment, rolling the document back
//                                            and storing it again after a pause. Prints "doc TAG i" after each
//                                            commit and "reintento TAG i" after each give-up.
//
// Any failure prints "error CODE TEXT" and exits with 2.
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/empresaini.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/textos.h"

#include "platform/db/error.h"
#include "platform/db/writegroup.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"

#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include <unistd.h>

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

// A wait that the user gives up after `ms` milliseconds.
class EsperaImpaciente final : public TEsperaBloqueo {
public:
    explicit EsperaImpaciente(int ms) : ms_(ms) { reloj_.start(); }
    void Mostrar(const QString &) override {}
    bool Pausa(int ms) override
    {
        usleep(useconds_t(ms) * 1000);
        return reloj_.elapsed() > ms_;
    }

private:
    int ms_;
    QElapsedTimer reloj_;
};

struct LineaMenu {
    const char *codigo;
    const char *clave; // size and colour, or batch
    QDate caducidad;
};

int documentos(const QString &modo, const QString &orden, unsigned semilla, int n,
               const QString &etiqueta)
{
    const bool lotes = modo == QStringLiteral("lotes");
    UsarTallas = UsarColores = UsarTallasOColores = !lotes;
    UsarTrazabilidad = lotes;
    const QList<LineaMenu> menu = lotes ? QList<LineaMenu>{{"LECHE", "L1", QDate(2025, 3, 1)},
                                                           {"LECHE", "L2", QDate(2025, 6, 1)},
                                                           {"LECHE", "L3", QDate(2025, 9, 1)},
                                                           {"QUESO", "Q1", QDate(2025, 2, 1)},
                                                           {"QUESO", "Q0", QDate(2024, 1, 1)}}
                                        : QList<LineaMenu>{{"CAMISA", "M   0FF0000", {}},
                                                           {"CAMISA", "L   0FF0000", {}},
                                                           {"CAMISA", "S   0FF0000", {}},
                                                           {"PANTALON", "M   0FF0000", {}},
                                                           {"PANTALON", "XL  00000FF", {}}};
    const bool alReves = etiqueta.startsWith(u'R');
    const bool porCodigo = orden == QStringLiteral("codigo");
    std::mt19937 rng(semilla);
    FijarFabricaEspera([porCodigo, &rng]() -> std::unique_ptr<TEsperaBloqueo> {
        return std::make_unique<EsperaImpaciente>(porCodigo ? 1 << 30 : int(20 + rng() % 150));
    });

    TDM1 dm;
    TArticulosAbiertos abiertos(dm, true);
    db::Table lineas;
    lineas.setDatabaseName(DirDatos);
    lineas.setTableName(QStringLiteral("CONTENI1"));
    lineas.setIndexName(QStringLiteral("RFALIN"));
    lineas.open();
    for (int i = 1; i <= n; ++i) {
        const bool compra = rng() % 2;
        QList<int> elegidas;
        for (int k = 0, cuantas = 2 + int(rng() % 3); k < cuantas; ++k)
            elegidas.append(int(rng() % menu.size())); // the same line twice now and then
        std::sort(elegidas.begin(), elegidas.end());
        if (alReves)
            std::reverse(elegidas.begin(), elegidas.end());
        QList<int> cantidades;
        for (int k = 0; k < elegidas.size(); ++k)
            cantidades.append(1 + int(rng() % 5));
        const QString numero =
            AjustarAncho(etiqueta, 3) + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
        for (;;) {
            try {
                db::WriteGroup grupo(DirDatos);
                QList<std::pair<QString, db::Bookmark>> guardadas;
                for (int k = 0; k < elegidas.size(); ++k) {
                    const LineaMenu &m = menu[elegidas[k]];
                    lineas.append();
                    lineas.fieldByName(QStringLiteral("RFALIN"))
                        .setAsString(QString(compra ? u'G' : u'F') + numero +
                                     QStringLiteral("%1").arg(k + 1, 4, 10, QLatin1Char('0')));
                    lineas.fieldByName(QStringLiteral("CODIGO"))
                        .setAsString(QString::fromLatin1(m.codigo));
                    lineas.fieldByName(QStringLiteral("CANTIDAD")).setAsFloat(cantidades[k]);
                    lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(true);
                    lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
                    if (lotes) {
                        lineas.fieldByName(QStringLiteral("LOTE"))
                            .setAsString(QString::fromLatin1(m.clave));
                        lineas.fieldByName(QStringLiteral("CADUCIDAD")).setAsDate(m.caducidad);
                    } else {
                        lineas.fieldByName(QStringLiteral("CTC"))
                            .setAsString(AjustarAncho(QString::fromLatin1(m.codigo), 14) +
                                         QString::fromLatin1(m.clave));
                    }
                    lineas.post();
                    guardadas.append({QString::fromLatin1(m.codigo), lineas.bookmark()});
                }
                if (porCodigo)
                    std::stable_sort(
                        guardadas.begin(), guardadas.end(),
                        [](const auto &a, const auto &b) { return a.first < b.first; });
                for (const auto &g : guardadas) {
                    lineas.gotoBookmark(g.second);
                    if (compra)
                        dm.EntradaStock(lineas, false, false, false);
                    else
                        dm.SalidaStock(lineas, false);
                }
                grupo.commit();
                say(QStringLiteral("doc %1 %2").arg(etiqueta).arg(i));
                break;
            } catch (const db::EngineError &e) {
                if (e.code() != db::ErrorCode::RecordLocked)
                    throw;
                say(QStringLiteral("reintento %1 %2").arg(etiqueta).arg(i));
                // As a user would, it stores the document again after a moment, not at once: two
                // workstations that gave up on each other's rows and came straight back would
                // take the same rows again before either saw the other's free, time after time.
                usleep(useconds_t(10000 + rng() % 40000));
            }
        }
    }
    return 0;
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
            say(QStringLiteral("doc %1 %2 %3")
                    .arg(tag, t.fieldByName(QStringLiteral("NUMERO")).asString())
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
            ini.writeString(QStringLiteral("Puesto ") + tag, tag + u' ' + QString::number(i),
                            QStringLiteral("ñ"));
        };
        for (i = 1; i <= std::atoi(argv[3]); ++i) {
            LeerEmpresaIni();
            if (!GuardarEmpresaIni())
                return 2; // the message box has said why
        }
    } else if (cmd == "iniprograma" && argc == 5) {
        FijarDirectorioPrograma(QString::fromLocal8Bit(argv[2]));
        FijarFuenteImpresoras([] {
            return TImpresorasSistema{{QStringLiteral("Oficina")}, QStringLiteral("Oficina")};
        });
        CargarIniPrograma();
        const QString tag = QString::fromLocal8Bit(argv[4]);
        for (int i = 1; i <= std::atoi(argv[3]); ++i) {
            MargenExtraInferior = i;
            if (!GuardarIniPrograma())
                return 2;
            text::IniFile ini(FicheroIni);
            ini.writeString(QStringLiteral("Puesto ") + tag, tag + u' ' + QString::number(i),
                            QStringLiteral("ñ"));
            if (!ini.updateFile()) {
                say(QStringLiteral("error 0 ") + ini.errorString());
                return 2;
            }
        }
    } else if (cmd == "documentos" && argc == 9) {
        setRoot(argv[2], argv[3]);
        return documentos(QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]),
                          unsigned(std::atoi(argv[6])), std::atoi(argv[7]),
                          QString::fromLocal8Bit(argv[8]));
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
