// Extra modules: the test libraries (tests/frame/modulos) loaded from a folder of their own, their
// menu and its enabling, the context record, the host services, the error boxes, and loading and
// unloading.
#include "frame/extras.h"

#include "../core/raiz_prueba.h"
#include "captura_mensajes.h"
#include "tests/comun/aplicacion_widgets.h"

#include "core/claves.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "frame/cierretablas.h"

#include "platform/registry/registry.h"

#include <QAction>
#include <QKeySequence>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

QString Biblioteca(const char *variante)
{
    return QStringLiteral(EXTRAS_PRUEBA_DIR "/libextra_%1.so").arg(QString::fromLatin1(variante));
}

// A folder with copies of the chosen test libraries, under the names given.
class Carpeta {
public:
    explicit Carpeta(std::initializer_list<std::pair<const char *, const char *>> modulos)
    {
        for (const auto &[variante, nombre] : modulos)
            EXPECT_TRUE(
                QFile::copy(Biblioteca(variante), dir_.filePath(QString::fromLatin1(nombre))));
    }
    QString ruta(const char *nombre) const { return dir_.filePath(QString::fromLatin1(nombre)); }
    QString path() const { return dir_.path(); }
    // What the module wrote, key=value per line, from the report beside its library (the bytes
    // of the records' Windows-1252 strings, read as such).
    QMap<QString, QStringList> informe(const char *nombre) const
    {
        QMap<QString, QStringList> m;
        QFile f(ruta(nombre) + QStringLiteral(".txt"));
        if (!f.open(QIODevice::ReadOnly))
            return m;
        for (const QString &l : QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            m[l.section(u'=', 0, 0)].append(l.section(u'=', 1));
        return m;
    }
    void borrarInforme(const char *nombre) const
    {
        QFile::remove(ruta(nombre) + QStringLiteral(".txt"));
    }

private:
    QTemporaryDir dir_;
};

QStringList Titulos(const QMenu *menu)
{
    QStringList t;
    for (const QAction *a : menu->actions())
        t.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return t;
}

QMenu *Submenu(const QMenu *menu, const QString &titulo)
{
    for (QAction *a : menu->actions())
        if (a->text() == titulo)
            return a->menu();
    return nullptr;
}

QAction *Item(const QMenu *menu, const QString &titulo)
{
    for (QAction *a : menu->actions())
        if (a->text() == titulo)
            return a;
    return nullptr;
}

// Whether the library at the path is loaded in this process right now.
bool Cargada(const QString &ruta)
{
    void *h = dlopen(QFile::encodeName(ruta).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

TEST(CadenaCorta, KeepsALengthByteAndWindows1252TextCutToItsField)
{
    const struct {
        QString texto;
        int tamano;
        QByteArray bytes;
    } casos[] = {
        {QStringLiteral("Año"), 41,
         QByteArray("\x03"
                    "A\xf1o",
                    4)},
        {QStringLiteral("abcdef"), 4,
         QByteArray("\x03"
                    "abc",
                    4)},
        {QString(), 11, QByteArray("\x00", 1)},
        {QString(300, u'x'), 256, QByteArray(1, '\xff') + QByteArray(255, 'x')},
    };
    for (const auto &c : casos) {
        QByteArray campo(c.tamano, '\x7f');
        EscribirCadenaCorta(reinterpret_cast<uint8_t *>(campo.data()), c.tamano, c.texto);
        EXPECT_EQ(campo.left(c.bytes.size()), c.bytes) << qPrintable(c.texto);
        EXPECT_EQ(LeerCadenaCorta(reinterpret_cast<const uint8_t *>(campo.constData())),
                  c.texto.left(c.tamano - 1));
    }
}

TEST(TExtras, WithoutARegisteredFolderNothingIsSearchedAndOnlyTheInformationItemShows)
{
    AplicacionDeWidgets();
    QTemporaryDir reg;
    reg::Registry::setStoreFiles(reg.filePath(QStringLiteral("registro.reg")));
    QMenu menu;
    {
        TExtras extras(nullptr, &menu);
        EXPECT_TRUE(extras.Modulos().isEmpty());
        EXPECT_EQ(Titulos(&menu), QStringList{"Información sobre módulos extra..."});
    }
    reg::Registry::setStoreFiles({});
}

TEST(TExtras, TheRegisteredFolderIsTheOneLoadedFrom)
{
    AplicacionDeWidgets();
    Carpeta carpeta({{"opciones", "opciones.so"}});
    QTemporaryDir reg;
    reg::Registry::setStoreFiles(reg.filePath(QStringLiteral("registro.reg")));
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey(ClaveExtras, true));
    r.writeString(QStringLiteral("Directorio"), carpeta.path());
    QMenu menu;
    {
        TExtras extras(nullptr, &menu);
        ASSERT_EQ(extras.Modulos().size(), 1);
        EXPECT_EQ(extras.Modulos()[0]->Ruta(), carpeta.ruta("opciones.so"));
    }
    reg::Registry::setStoreFiles({});
}

// Inactive modules and libraries without the three entry points are skipped silently; the menu
// holds each loaded module, its options as the module laid them out, and the closing items.
TEST(TExtras, BuildsTheMenuOfTheActiveModulesAndSkipsTheOthersSilently)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"},
                     {"inactivo", "b_inactivo.so"},
                     {"sinentrada", "c_sinentrada.so"},
                     {"empresa", "d_empresa.so"}});
    QFile::copy(Biblioteca("opciones"), carpeta.ruta("no_es_modulo.so.txt"));
    pruebas::CapturaMensajes mensajes;
    QMenu menu;
    TExtras extras(nullptr, &menu, carpeta.path());
    EXPECT_TRUE(mensajes.textos.isEmpty());
    ASSERT_EQ(extras.Modulos().size(), 2);
    EXPECT_EQ(Titulos(&menu),
              (QStringList{"Opciones de prueba", "Empresa", "-", "Módulos extra instalados...",
                           "Otros módulos extra..."}));
    // The option named as a parent by later ones becomes a plain submenu holding them; an
    // option whose parent comes later, or is no option at all, goes under the module's item, and
    // the later option it names stays an option.
    QMenu *opciones = Submenu(&menu, QStringLiteral("Opciones de prueba"));
    ASSERT_TRUE(opciones);
    EXPECT_EQ(Titulos(opciones),
              (QStringList{"&Informe", "&Herramientas", "Ayuda", "Huérfana", "Falla", "Lejana"}));
    for (const char *opcion : {"Huérfana", "Falla", "Lejana"})
        EXPECT_FALSE(Submenu(opciones, QString::fromUtf8(opcion))) << opcion;
    QMenu *herramientas = Submenu(opciones, QStringLiteral("&Herramientas"));
    ASSERT_TRUE(herramientas);
    EXPECT_TRUE(herramientas->menuAction()->isEnabled());
    EXPECT_EQ(Titulos(herramientas), (QStringList{"&Cliente", "&Fecha", "&Tablas"}));
    EXPECT_EQ(Item(opciones, QStringLiteral("&Informe"))->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(Item(herramientas, QStringLiteral("&Fecha"))->shortcut(),
              QKeySequence("Ctrl+Shift+F"));
    EXPECT_EQ(Item(herramientas, QStringLiteral("&Tablas"))->shortcut(), QKeySequence("F2"));
    // What the host preset before the module described itself: not resident, no options, no
    // automatic option, loaded, no failure; and each option's preset with its own index.
    const auto informe = carpeta.informe("a_opciones.so");
    EXPECT_EQ(informe.value("preset"), QStringList{"0 0 -1 1 0 tipo sin-principal"});
    EXPECT_EQ(informe.value("opcion3"), QStringList{"0 0 -1 3"});
    // A module that needs a company: its option waits for the first company, its help does not.
    QMenu *empresa = Submenu(&menu, QStringLiteral("Empresa"));
    ASSERT_TRUE(empresa);
    EXPECT_FALSE(Item(empresa, QStringLiteral("Auto"))->isEnabled());
    EXPECT_TRUE(Item(empresa, QStringLiteral("Ayuda de empresa"))->isEnabled());
    extras.HabilitarOpcionesEmpresa();
    EXPECT_TRUE(Item(empresa, QStringLiteral("Auto"))->isEnabled());
    // The list of modules.
    EXPECT_EQ(extras.TextoListaModulos(),
              QStringLiteral("Módulos extra instalados:<br><br>* <b>Opciones de prueba</b>  "
                             "(a_opciones.so - versión 1.2)<br>* <b>Empresa</b>  (d_empresa.so - "
                             "versión 2.0b)<br>"));
}

// A resident module stays loaded from start to end and runs its automatic option at once; a
// non-resident one is loaded only while it describes itself or runs an option.
TEST(TExtras, ResidentModulesStayLoadedAndOthersAreLoadedForEachCall)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"}, {"empresa", "d_empresa.so"}});
    QMenu menu;
    {
        TExtras extras(nullptr, &menu, carpeta.path());
        EXPECT_EQ(carpeta.informe("d_empresa.so").value("ejecutada"), QStringList{"0"});
        EXPECT_TRUE(Cargada(carpeta.ruta("d_empresa.so")));
        EXPECT_FALSE(Cargada(carpeta.ruta("a_opciones.so")));
        Item(Submenu(&menu, QStringLiteral("Opciones de prueba")), QStringLiteral("&Informe"))
            ->trigger();
        EXPECT_EQ(carpeta.informe("a_opciones.so").value("ejecutada"), QStringList{"0"});
        EXPECT_FALSE(Cargada(carpeta.ruta("a_opciones.so")));
    }
    EXPECT_FALSE(Cargada(carpeta.ruta("d_empresa.so")));
}

// Every field of the context as the module reads it.
TEST(LlenarContextoExtra, GivesTheModuleTheProgramsFoldersCompanyAndServices)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"}});
    DirLocal = QStringLiteral("/local/");
    FicheroIni = QStringLiteral("/local/Quantoria.ini");
    EmpresaCodigo = QStringLiteral("00001");
    EmpresaNombre = QStringLiteral("Panadería Núñez");
    RaizDePrueba::FijarActividad(1);
    for (const bool servidor : {true, false}) {
        FijarEsServidor([servidor] { return servidor; });
        carpeta.borrarInforme("a_opciones.so");
        QMenu menu;
        TExtras extras(nullptr, &menu, carpeta.path());
        Item(Submenu(&menu, QStringLiteral("Opciones de prueba")), QStringLiteral("&Informe"))
            ->trigger();
        const auto i = carpeta.informe("a_opciones.so");
        const auto v = [&i](const char *clave) {
            return i.value(QString::fromLatin1(clave)).value(0);
        };
        EXPECT_EQ(v("DirLocal"), QStringLiteral("/local/"));
        EXPECT_EQ(v("DirRed"), DirRed);
        EXPECT_EQ(v("DirDatos"), DirDatos);
        EXPECT_EQ(v("FicheroIni"), FicheroIni);
        EXPECT_EQ(v("EmpresaCodigo"), QStringLiteral("00001"));
        // Windows-1252 in the record (the report keeps the module's bytes).
        EXPECT_EQ(v("EmpresaNombre"), QStringLiteral("Panadería Núñez"));
        EXPECT_EQ(v("ActividadActual"), QStringLiteral("1"));
        EXPECT_EQ(v("Producto"), QStringLiteral("Quantoria"));
        EXPECT_EQ(v("Servidor"), servidor ? QStringLiteral("S") : QStringLiteral("P"));
        EXPECT_EQ(v("Servicios"), QStringLiteral("1111"));
        EXPECT_EQ(v("Actividad"), QString());
    }
}

// ElegirDeFichero through a registered pick window, and false for a class nobody registered;
// ElegirFecha shows the control's date and writes the chosen one; CerrarTablas and ReabrirTablas
// reach the program's close and reopen.
TEST(TExtras, TheHostServicesPickARecordADateAndCloseAndReopenTables)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"}});
    QMenu menu;
    TExtras extras(nullptr, &menu, carpeta.path());
    QMenu *herramientas = Submenu(Submenu(&menu, QStringLiteral("Opciones de prueba")),
                                  QStringLiteral("&Herramientas"));
    ASSERT_TRUE(herramientas);

    QList<std::pair<int, QString>> pedidos;
    RegistrarSelectorFichero(QStringLiteral("TVClientes"),
                             [&pedidos](int edicion, const QString &valor) {
                                 pedidos.append({edicion, valor});
                                 return std::optional<QString>(QStringLiteral("0000427"));
                             });
    Item(herramientas, QStringLiteral("&Cliente"))->trigger();
    RegistrarSelectorFichero(QStringLiteral("TVClientes"), {});
    const auto i = carpeta.informe("a_opciones.so");
    EXPECT_EQ(pedidos, (QList<std::pair<int, QString>>{{1, QStringLiteral("000001")}}));
    EXPECT_EQ(i.value("cliente"), QStringList{"1 000042"}) << "cut to the module's 6 characters";
    EXPECT_EQ(i.value("otra"), QStringList{"0 x"}) << "no window of that class: false, untouched";

    QDate mostrada;
    const TSelectorFecha antes = FijarSelectorFecha([&mostrada](QWidget *, const QDate &inicial) {
        mostrada = inicial;
        return std::optional<QDate>(QDate(2025, 4, 30));
    });
    Item(herramientas, QStringLiteral("&Fecha"))->trigger();
    FijarSelectorFecha(antes);
    EXPECT_EQ(mostrada, QDate(2025, 4, 3));
    EXPECT_EQ(carpeta.informe("a_opciones.so").value("fecha"), QStringList{"30/04/2025"});

    QStringList registro;
    const TCierreTablas previo =
        FijarCierreTablas({[&registro](const QStringList &n) {
                               registro.append(QStringLiteral("cerrar:") + n.join(u','));
                           },
                           [&registro] { registro.append(QStringLiteral("reabrir")); }});
    Item(herramientas, QStringLiteral("&Tablas"))->trigger();
    FijarCierreTablas(previo);
    EXPECT_EQ(registro, (QStringList{"cerrar:CLIENTE.DBF,articulo", "reabrir"}));
}

// An option that throws: the execution box names the module, the file, the option and the
// message, and the non-resident library is unloaded all the same. A help item without its PDF
// says so; with it, the PDF goes to the desktop.
TEST(TExtras, AnOptionsExceptionAndAMissingHelpGetTheirBoxes)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"}});
    QMenu menu;
    TExtras extras(nullptr, &menu, carpeta.path());
    QMenu *opciones = Submenu(&menu, QStringLiteral("Opciones de prueba"));
    {
        pruebas::CapturaMensajes mensajes;
        Item(opciones, QStringLiteral("Falla"))->trigger();
        ASSERT_EQ(mensajes.textos.size(), 1);
        EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
        EXPECT_EQ(mensajes.textos[0],
                  TextoErrorEjecucion(QStringLiteral("Opciones de prueba"),
                                      carpeta.ruta("a_opciones.so"), QStringLiteral("Falla"),
                                      QStringLiteral("fallo de prueba")));
        EXPECT_TRUE(mensajes.textos[0].startsWith(
            QStringLiteral("Error al ejecutar un módulo extra:<br><br><c maroon>Módulo:</c> "
                           "Opciones de prueba<br>")));
        EXPECT_FALSE(Cargada(carpeta.ruta("a_opciones.so")));
    }
    QList<QUrl> abiertas;
    const TAbridorEscritorio antes = FijarAbridorEscritorio([&abiertas](const QUrl &u) {
        abiertas.append(u);
        return true;
    });
    {
        pruebas::CapturaMensajes mensajes;
        Item(opciones, QStringLiteral("Ayuda"))->trigger();
        EXPECT_EQ(mensajes.textos, QStringList{"No se puede encontrar la ayuda del módulo "
                                               "\"Opciones de prueba\"."});
    }
    QFile pdf(carpeta.ruta("a_opciones.PDF"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    {
        pruebas::CapturaMensajes mensajes;
        Item(opciones, QStringLiteral("Ayuda"))->trigger();
        EXPECT_TRUE(mensajes.textos.isEmpty());
    }
    EXPECT_EQ(abiertas, QList<QUrl>{QUrl::fromLocalFile(carpeta.ruta("a_opciones.PDF"))});
    {
        pruebas::CapturaMensajes si(mrYes);
        extras.InformacionWeb();
        EXPECT_EQ(si.textos.size(), 1);
    }
    FijarAbridorEscritorio(antes);
    EXPECT_EQ(abiertas.last(), QUrl(PaginaExtras));
}

// A non-resident module whose library is gone when its option is chosen: an error of the option,
// the module not called. Also while the library is still mapped in the process under its path
// (here through a handle of the test's own, as a library with unique symbols stays mapped once
// closed): the loader would hand that copy back.
TEST(TExtras, ALibraryThatCannotBeLoadedAgainIsReportedAsAnErrorOfTheOption)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"}});
    QMenu menu;
    TExtras extras(nullptr, &menu, carpeta.path());
    void *retenida = dlopen(QFile::encodeName(carpeta.ruta("a_opciones.so")).constData(), RTLD_NOW);
    ASSERT_TRUE(retenida);
    QFile::remove(carpeta.ruta("a_opciones.so"));
    carpeta.borrarInforme("a_opciones.so");
    pruebas::CapturaMensajes mensajes;
    Item(Submenu(&menu, QStringLiteral("Opciones de prueba")), QStringLiteral("&Informe"))
        ->trigger();
    dlclose(retenida);
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(
        mensajes.textos[0].startsWith(QStringLiteral("Error al ejecutar un módulo extra:")));
    EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("<c maroon>Opción:</c> &Informe")));
    EXPECT_TRUE(carpeta.informe("a_opciones.so").isEmpty());
}

// A module that throws while describing itself stops the loading: the start box (no module name
// yet), the modules loaded before keep their menu, the files after it are not loaded.
TEST(TExtras, AnExceptionWhileLoadingStopsTheRestAndShowsTheStartBox)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Carpeta carpeta({{"opciones", "a_opciones.so"},
                     {"fallainicio", "b_falla.so"},
                     {"empresa", "c_empresa.so"}});
    pruebas::CapturaMensajes mensajes;
    QMenu menu;
    TExtras extras(nullptr, &menu, carpeta.path());
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(mensajes.textos[0], TextoErrorInicio(QString(), carpeta.ruta("b_falla.so"),
                                                   QStringLiteral("no puedo describirme")));
    EXPECT_TRUE(mensajes.peticiones[0].marcado);
    EXPECT_EQ(mensajes.peticiones[0].tipo, mtError);
    ASSERT_EQ(extras.Modulos().size(), 1);
    EXPECT_EQ(Titulos(&menu), (QStringList{"Opciones de prueba", "-", "Módulos extra instalados...",
                                           "Otros módulos extra..."}));
    EXPECT_FALSE(Cargada(carpeta.ruta("b_falla.so")));
    EXPECT_TRUE(carpeta.informe("c_empresa.so").isEmpty());
}
