// Another workstation for the document store's multi-process tests: one command per run.
//
//   docworker jornada ROOT COMPANY MODE SEED N TAG
//       N random operations on this worker's own documents of series TAG (invoices, delivery
//       notes and expenses): store a new one, change one, renumber one, delete one. MODE
//       "ninguno", "tallas" or "lotes" sets the company's options. Prints "op TAG i" after each
//       operation has committed.
//   docworker cruzado ROOT COMPANY MODE N TAG
//       N documents, invoices and delivery notes in turn, each proposed as the next number of
//       the general series (so the two workers collide and get renumbered), its lines ART1, ART2,
//       ART3 in that order, or the reverse when TAG begins with "R". Prints "doc TAG i NUMERO".
//   docworker facturas ROOT COMPANY N CUSTOMER
//       N invoices typed into the sales-document editor (shown offscreen) for CUSTOMER, each
//       with three ART1 and two ART2, stored with "Ac&eptar" on the number the editor proposed.
//       Prints "doc i NUMERO" after each store.
//   docworker conmutar ROOT COMPANY MODE N NUMERO
//       "Conmutar facturado" N times on the stored order NUMERO, each through a header cursor of
//       its own. Prints "op i FACTURADO" after each switch has committed.
//   docworker tiques ROOT COMPANY N TAG
//       N tickets of the general series, each proposed as its next number, with two lines of
//       ART1 (two and one), stored as the till stores them. Prints "tique TAG i NUMERO" after
//       each store has committed.
//
// Any failure prints "error TEXT" and exits with 2.
#include "documentos_prueba.h"

#include "documents/edfap.h"
#include "documents/facturado.h"
#include "documents/tiques.h"

#include "core/errores.h"
#include "core/mensajes.h"
#include "core/reloj.h"

#include "platform/db/error.h"

#include <QApplication>
#include <QMap>
#include <QPushButton>

#include <cstdio>
#include <random>

using namespace docprueba;

namespace {

void say(const QString &text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

Modo ModoDe(const QString &texto)
{
    return texto == QStringLiteral("tallas")  ? Tallas
           : texto == QStringLiteral("lotes") ? Lotes
                                              : Ninguno;
}

// A line of one of the company's starting keys (or of ART3, which no article has).
Linea LineaAlAzar(Modo m, std::mt19937 &rng)
{
    const QList<Inicial> &menu = Iniciales(m);
    const int k = int(rng() % (menu.size() + 1));
    Linea l;
    l.codigo = k < menu.size() ? QString::fromLatin1(menu[k].codigo) : QStringLiteral("ART3");
    l.concepto = QStringLiteral("Línea ") + l.codigo;
    l.cantidad = QString::number(1 + rng() % 5);
    l.precio = QStringLiteral("2,5");
    l.descuento = QStringLiteral("0");
    l.iva = QStringLiteral("21");
    if (k < menu.size() && m == Tallas) {
        l.clave = QString::fromLatin1(menu[k].clave).left(4);
        l.caducidadOColor = QString::fromLatin1(menu[k].clave).mid(4);
    } else if (k < menu.size() && m == Lotes) {
        l.clave = QString::fromLatin1(menu[k].clave);
        l.caducidadOColor = QString::fromLatin1(menu[k].caducidad);
    }
    if (rng() % 6 == 0) // now and then a comment
        l = Linea{QString(), QStringLiteral("Comentario"), {}, {}, {}, {}, {}, {}};
    return l;
}

TFilasTexto FilasAlAzar(Modo m, std::mt19937 &rng)
{
    QList<Linea> lineas;
    for (int i = 0, n = int(rng() % 5); i < n; ++i)
        lineas.append(LineaAlAzar(m, rng));
    return Filas(lineas);
}

TFilasPlazos PlazosAlAzar(std::mt19937 &rng)
{
    TFilasPlazos p{{QStringLiteral("1"), QStringLiteral("01/03/2026"), QStringLiteral("Importe"),
                    QStringLiteral("-10")}};
    for (int i = 0, n = int(rng() % 3); i < n; ++i)
        p.append({QString(), QStringLiteral("0%1/04/2026").arg(i + 1),
                  QStringLiteral("Plazo %1").arg(i + 1), QStringLiteral("5")});
    return p;
}

int jornada(Modo m, unsigned semilla, int n, const QString &etiqueta)
{
    std::mt19937 rng(semilla);
    const int tipos[] = {tdIngresos, tdAlbaranes, tdGastos};
    QMap<QString, int> propios; // number -> kind
    int siguiente = 0;
    const auto nuevoNumero = [&] {
        return NumeroDocumento(etiqueta, QString::number(++siguiente));
    };
    for (int i = 1; i <= n; ++i) {
        const unsigned r = rng() % 10;
        if (propios.size() < 2 || r < 4) {
            const int tipo = tipos[rng() % 3];
            const QString numero =
                Guardar(tipo, nuevoNumero(), QString(), FilasAlAzar(m, rng), PlazosAlAzar(rng));
            propios[numero] = tipo;
        } else {
            const auto it = std::next(propios.begin(), qsizetype(rng() % propios.size()));
            const QString numero = it.key();
            const int tipo = it.value();
            if (r < 6) {
                Guardar(tipo, numero, numero, FilasAlAzar(m, rng), PlazosAlAzar(rng));
            } else if (r < 8) {
                const QString nuevo =
                    Guardar(tipo, nuevoNumero(), numero, FilasAlAzar(m, rng), PlazosAlAzar(rng));
                propios.remove(numero);
                propios[nuevo] = tipo;
            } else {
                Borrar(tipo, numero);
                propios.remove(numero);
            }
        }
        say(QStringLiteral("op %1 %2").arg(etiqueta).arg(i));
    }
    return 0;
}

int cruzado(Modo m, int n, const QString &etiqueta)
{
    const bool alReves = etiqueta.startsWith(u'R');
    QList<Linea> lineas;
    for (const char *codigo : {"ART1", "ART2", "ART1", "ART2"}) {
        Linea l;
        l.codigo = QString::fromLatin1(codigo);
        l.concepto = l.codigo;
        l.cantidad = QStringLiteral("1");
        l.precio = QStringLiteral("1");
        l.descuento = QStringLiteral("0");
        l.iva = QStringLiteral("21");
        for (const Inicial &i : Iniciales(m))
            if (QString::fromLatin1(i.codigo) == l.codigo && m != Ninguno) {
                l.clave = m == Tallas ? QString::fromLatin1(i.clave).left(4)
                                      : QString::fromLatin1(i.clave);
                l.caducidadOColor = m == Tallas ? QString::fromLatin1(i.clave).mid(4)
                                                : QString::fromLatin1(i.caducidad);
                break;
            }
        lineas.append(l);
    }
    lineas.removeLast();
    lineas.removeLast();
    if (alReves)
        std::reverse(lineas.begin(), lineas.end());
    for (int i = 1; i <= n; ++i) {
        // The two workers store different kinds at the same time, so only the articles are shared.
        const int tipo = (i + (alReves ? 1 : 0)) % 2 ? tdIngresos : tdAlbaranes;
        db::Table cab;
        AbrirEn(cab, TablaCabecera(tipo), QStringLiteral("NUMERO"));
        FiltrarSerie(cab, QStringLiteral("   "));
        const QString propuesto = SiguienteCodigo(cab, true);
        cab.close();
        const QString numero = Guardar(tipo, propuesto, QString(), Filas(lineas), {});
        say(QStringLiteral("doc %1 %2 %3").arg(etiqueta).arg(i).arg(numero));
    }
    return 0;
}

int facturas(int n, const QString &cliente)
{
    const QList<Linea> lineas = {
        {QStringLiteral("ART1"), QStringLiteral("Camisa de algodón"), QString(), QString(),
         QStringLiteral("3"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("21")},
        {QStringLiteral("ART2"), QStringLiteral("Pantalón vaquero"), QString(), QString(),
         QStringLiteral("2"), QStringLiteral("28"), QStringLiteral("0"), QStringLiteral("10")}};
    for (int i = 0; i < n; ++i) {
        TEdFAP ed(nullptr, tdIngresos);
        ed.setModal(false);
        ed.Preparar(1);
        ed.show();
        QCoreApplication::processEvents();
        ed.Tabla.fieldByName(QStringLiteral("NOMBREF")).setText(cliente);
        ed.PonerFilas(Filas(lineas));
        ed.Calcula();
        ed.BtnAceptar->click();
        QCoreApplication::processEvents();
        if (ed.isVisible()) {
            say(QStringLiteral("error the invoice %1 was not stored").arg(i));
            return 2;
        }
        say(QStringLiteral("doc %1 %2")
                .arg(i)
                .arg(ed.Tabla.fieldByName(QStringLiteral("NUMERO")).asString().trimmed()));
    }
    return 0;
}

int conmutar(int n, const QString &numero)
{
    for (int i = 1; i <= n; ++i) {
        db::Table cab, lineas;
        AbrirEn(cab, TablaCabecera(tdPedidos), QStringLiteral("NUMERO"));
        if (!cab.findKey({AjustarAncho(numero, 10)})) {
            say(QStringLiteral("error no order %1").arg(numero));
            return 2;
        }
        ConmutarFacturado(cab, tdPedidos, lineas);
        say(QStringLiteral("op %1 %2")
                .arg(i)
                .arg(cab.fieldByName(QStringLiteral("FACTURADO")).asBoolean() ? 1 : 0));
    }
    return 0;
}

int tiques(int n, const QString &etiqueta)
{
    for (int i = 1; i <= n; ++i) {
        TEdTable cab;
        AbrirEn(cab, TablaCabecera(tdMostrador), QStringLiteral("NUMERO"));
        FiltrarSerie(cab, QStringLiteral("   "));
        TTique t;
        t.Numero = SiguienteCodigo(cab, true);
        t.Fecha = QDate(2026, 3, 14);
        // Two lines, so that a ticket stored in part would show.
        t.Filas = Filas({{QStringLiteral("ART1"), QStringLiteral("ART1"), QString(), QString(),
                          QStringLiteral("2"), QStringLiteral("1,5"), QStringLiteral("0"),
                          QStringLiteral("21")},
                         {QStringLiteral("ART1"), QStringLiteral("ART1"), QString(), QString(),
                          QStringLiteral("1"), QStringLiteral("1,5"), QStringLiteral("0"),
                          QStringLiteral("21")}});
        const QString numero = GuardarTique(cab, t, QString(), true, true);
        say(QStringLiteral("tique %1 %2 %3").arg(etiqueta).arg(i).arg(numero));
    }
    return 0;
}

int run(int argc, char **argv)
{
    const QString cmd = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc < 4)
        return 1;
    DirRed = QString::fromLocal8Bit(argv[2]) + u'/';
    DirDatos = DirRed + QString::fromLocal8Bit(argv[3]) + u'/';
    ActividadActual = 0;
    DigitoActividad = u'1';
    // Renumbering notices and the like are answered at once.
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
    TDM1 dm;
    DM1 = &dm;
    if (cmd == QStringLiteral("jornada") && argc == 8) {
        const Modo m = ModoDe(QString::fromLocal8Bit(argv[4]));
        Configurar(m);
        return jornada(m, unsigned(std::stoul(argv[5])), std::stoi(argv[6]),
                       QString::fromLocal8Bit(argv[7]));
    }
    if (cmd == QStringLiteral("cruzado") && argc == 7) {
        const Modo m = ModoDe(QString::fromLocal8Bit(argv[4]));
        Configurar(m);
        return cruzado(m, std::stoi(argv[5]), QString::fromLocal8Bit(argv[6]));
    }
    if (cmd == QStringLiteral("conmutar") && argc == 7) {
        Configurar(ModoDe(QString::fromLocal8Bit(argv[4])));
        return conmutar(std::stoi(argv[5]), QString::fromLocal8Bit(argv[6]));
    }
    if (cmd == QStringLiteral("tiques") && argc == 6) {
        Configurar(Ninguno);
        return tiques(std::stoi(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    if (cmd == QStringLiteral("facturas") && argc == 6) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int argcApp = 1;
        QApplication aplicacion(argcApp, argv);
        Configurar(Ninguno);
        // The company as the editor's tests lay it out.
        FijarReloj(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        RetencionEmpresa = 15;
        OpcionesDM.PagoPendientePorOmision[tdIngresos] = true;
        RetencionSobreTotal = false;
        return facturas(std::stoi(argv[4]), QString::fromLocal8Bit(argv[5]));
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const int r = run(argc, argv);
        DM1 = nullptr;
        return r;
    } catch (const db::EngineError &e) {
        say(QStringLiteral("error %1").arg(e.message()));
    } catch (const EQuantoria &e) {
        say(QStringLiteral("error %1").arg(e.mensaje()));
    } catch (const std::exception &e) {
        say(QStringLiteral("error %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return 2;
}
