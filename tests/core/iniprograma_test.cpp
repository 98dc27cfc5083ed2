/*
 * Checks how the program's settings file is loaded into global variables and written back, using
 * real files in a temporary folder. A typical test writes the ini text, calls CargarIniPrograma,
 * reads globals such as NombreImpresora, then calls GuardarIniPrograma and reads the lines of the
 * file again. A load that cannot go on throws EFinPrograma, while lesser troubles arrive as
 * messages collected in mensajes. The globals outlive a single test, so a test that must see a
 * value change sets it to something else first.
 */
#include "core/estado.h"
#include "core/iniprograma.h"
#include "core/serviciosventanas.h"
#include "platform/text/inifile.h"

#include "ayudapruebas.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pruebas;

namespace {

// Gives a test its own program folder, data folder and printer list. GoogleTest builds a new
// fixture for each test, so no ini file passes from one to the next.
class IniPrograma : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The two folders are kept apart, so a test can tell DirLocal, taken from the program
        // folder, from DirRed, taken from the ini file.
        programa = tmp.filePath("programa");
        datos = tmp.filePath("datos");
        // The data folder has to exist before a load, because a root that is missing ends the load
        // with EFinPrograma.
        QDir().mkpath(datos);
        FijarDirectorioPrograma(programa);
        // The lambda reads the member when it is called, so a test may change impresoras after
        // SetUp and the next load sees the new list.
        FijarFuenteImpresoras([this] { return impresoras; });
        impresoras = {{"Oficina", "Almacén"}, "Oficina"};
    }
    void TearDown() override
    {
        // The printer source holds a pointer to this fixture, so it is taken out before the
        // fixture is destroyed.
        FijarDirectorioPrograma({});
        FijarFuenteImpresoras({});
    }

    QString Ini() const { return programa + "/Quantoria.ini"; }
    void EscribirIni(const QString &texto) { EscribirFichero(Ini(), texto.toUtf8()); }
    // Belongs under [General]. It ends in a line break so that further keys can be appended
    // directly, and has no final slash: the load adds that, so DirRed becomes datos + "/".
    QString LineaRaiz() const { return "Directorio de red=" + datos + "\n"; }

    QTemporaryDir tmp;
    QString programa;
    QString datos;
    TImpresorasSistema impresoras;
    CapturaMensajes mensajes;
};

} // namespace

TEST_F(IniPrograma, WithoutDataRootTheProgramCannotRun)
{
    const QString sinRaiz =
        "No se ha especificado el directorio de la red.\r\rImposible ejecutar Quantoria.";
    struct Caso {
        const char *porque;
        QString contenido; // null: no file at all
        QString mensaje;
    };
    // One call of arg fills both places, since QString::arg replaces every occurrence of the
    // lowest numbered marker.
    const QString inaccesible =
        "La carpeta de red %1 se encuentra inaccesible.\r\rVerifique que el servidor está "
        "encendido y que la conexión a la carpeta %1 está bien establecida.";
    // The expected paths end in a slash even where the ini text has none: "datos" is reported as
    // "datos/". The last case names the ini file itself, which exists by then but is no folder.
    const Caso casos[] = {
        {"no file", QString(), sinRaiz},
        {"no key", "[General]\nImpresora=Oficina\n", sinRaiz},
        {"empty key", "[General]\nDirectorio de red=\n", sinRaiz},
        {"missing folder", "[General]\nDirectorio de red=" + datos + "/no-existe\n",
         inaccesible.arg(datos + "/no-existe/")},
        {"relative path", "[General]\nDirectorio de red=datos\n", inaccesible.arg("datos/")},
        {"a file, not a folder", "[General]\nDirectorio de red=" + Ini() + "\n",
         inaccesible.arg(Ini() + "/")},
    };
    for (const Caso &c : casos) {
        // Without this the file of the case before would still be there, and a case with null
        // contents would not test a missing file.
        QFile::remove(Ini());
        if (!c.contenido.isNull())
            EscribirIni(c.contenido);
        try {
            CargarIniPrograma();
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.porque << ": the load went on";
        } catch (const EFinPrograma &e) {
            EXPECT_EQ(e.mensaje(), c.mensaje) << c.porque;
        }
    }
    EXPECT_TRUE(mensajes.textos.isEmpty()) << "the caller shows the message, once";
}

TEST_F(IniPrograma, MissingKeysGiveTheDefaults)
{
    EscribirIni("[General]\n" + LineaRaiz());
    CargarIniPrograma();
    EXPECT_EQ(DirLocal, programa + "/");
    EXPECT_EQ(FicheroIni, Ini());
    EXPECT_EQ(DirRed, datos + "/");
    // After a load the data folder equals the network root.
    EXPECT_EQ(DirDatos, DirRed);
    EXPECT_TRUE(SugerenciasLargo);
    EXPECT_TRUE(SugerenciasMoneda);
    EXPECT_TRUE(SugerenciasFichero);
    EXPECT_EQ(NombreImpresora, "Oficina") << "\"#\" names no printer: the default one is chosen";
    EXPECT_EQ(ImpresoraColor, 1);
    EXPECT_EQ(ImpresoraCalidad, 2);
    EXPECT_EQ(ImpresoraBandeja, 1);
    EXPECT_EQ(MargenExtraInferior, 0);
    EXPECT_FALSE(PreguntarCancelar);
    EXPECT_EQ(PublicarOpcionPorOmision, 1);
    EXPECT_TRUE(EnviarAlSalir);
    EXPECT_TRUE(UsarPropio);
    EXPECT_EQ(ColorDeFondo, clBtnFace);
    EXPECT_EQ(ImagenDeFondo, "");
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(IniPrograma, EveryKeyIsWrittenUnderItsNameAndOtherKeysSurvive)
{
    // Several values are chosen to be altered by the load: "si" lacks the accent and capital,
    // "almacén" differs in case from the installed printer, and "abc" is no number. The section
    // [Ficheros] must come through the save untouched.
    const QString original = "; Configuración de este puesto\n"
                             "[General]\n" +
                             LineaRaiz() +
                             "Sugerencias largo=No\n"
                             "Sugerencias moneda=si\n"
                             "Impresora=almacén\n"
                             "Impresora Color=2\n"
                             "Impresora Calidad=abc\n"
                             "Margen extra inferior=-3\n"
                             "Color de fondo=16777215\n"
                             "Imagen de fondo=/home/ana/fondo ñ.png\n"
                             "\n"
                             "[Ficheros]\n"
                             "Clientes=siempre visible\n"
                             "\n"
                             "[Internet]\n"
                             "Enviar al salir=No\n"
                             "Publicar opción por omisión=3\n";
    EscribirIni(original);
    CargarIniPrograma();
    EXPECT_FALSE(SugerenciasLargo);
    EXPECT_FALSE(SugerenciasMoneda) << "only the exact text \"Sí\" is true";
    EXPECT_EQ(NombreImpresora, "Almacén") << "an installed printer keeps its own spelling";
    EXPECT_EQ(ImpresoraColor, 2);
    EXPECT_EQ(ImpresoraCalidad, 2) << "a value that is no number reads as the default";
    EXPECT_EQ(MargenExtraInferior, -3);
    EXPECT_EQ(ColorDeFondo, 16777215);
    EXPECT_EQ(ImagenDeFondo, "/home/ana/fondo ñ.png");
    EXPECT_FALSE(EnviarAlSalir);
    EXPECT_EQ(PublicarOpcionPorOmision, 3);

    // Changed in memory between load and save, so the "Sí" expected below can come from nowhere
    // but the global.
    PreguntarCancelar = true;
    ASSERT_TRUE(GuardarIniPrograma());
    const QStringList lineas = LineasFichero(Ini());
    // Three kinds of line are mixed here: those kept as they were, such as the comment and
    // "Clientes"; those rewritten from the value loaded, as "si" becoming "No" and "abc" becoming
    // 2; and keys the original lacked, such as "Usar propio", added with their current values.
    for (const QString &esperada : QStringList{"; Configuración de este puesto",
                                               "Directorio de red=" + datos,
                                               "Sugerencias largo=No",
                                               "Sugerencias moneda=No",
                                               "Sugerencias fichero=Sí",
                                               "Impresora=Almacén",
                                               "Impresora Color=2",
                                               "Impresora Calidad=2",
                                               "Impresora Bandeja=1",
                                               "Margen extra inferior=-3",
                                               "Preguntar cancelar=Sí",
                                               "Color de fondo=16777215",
                                               "Imagen de fondo=/home/ana/fondo ñ.png",
                                               "[Ficheros]",
                                               "Clientes=siempre visible",
                                               "Publicar opción por omisión=3",
                                               "Enviar al salir=No",
                                               "Usar propio=Sí",
                                               "Resaltar líneas=Sí",
                                               "[Cajón portamonedas]"})
        EXPECT_TRUE(lineas.contains(esperada)) << esperada.toStdString();
    // indexOf gives -1 for a line that is absent, which would pass as the smaller side; the
    // contains checks above rule that out.
    EXPECT_LT(lineas.indexOf("Directorio de red=" + datos), lineas.indexOf("Sugerencias largo=No"))
        << "keys keep their places";
    EXPECT_LT(lineas.indexOf("[Ficheros]"), lineas.indexOf("[Internet]"));

    // A second load of what was written gives the same settings.
    PreguntarCancelar = false;
    CargarIniPrograma();
    EXPECT_TRUE(PreguntarCancelar);
    EXPECT_EQ(ImagenDeFondo, "/home/ana/fondo ñ.png");
}

TEST_F(IniPrograma, StoredPrinterThatIsGoneGivesTheDefaultPrinter)
{
    EscribirIni("[General]\n" + LineaRaiz() + "Impresora=Vieja\n");
    // The default printer is second in the list, so taking the first one installed would be
    // noticed.
    impresoras = {{"Almacén", "Oficina"}, "Oficina"};
    CargarIniPrograma();
    EXPECT_EQ(NombreImpresora, "Oficina");
    // Saving stores the replacement, so the name "Vieja" is lost from the file.
    ASSERT_TRUE(GuardarIniPrograma());
    EXPECT_TRUE(LineasFichero(Ini()).contains("Impresora=Oficina"));
}

TEST_F(IniPrograma, WithoutPrintersTheStoredChoiceIsKept)
{
    EscribirIni("[General]\n" + LineaRaiz() +
                "Impresora=Oficina\nImpresora Color=2\nImpresora Calidad=3\nImpresora Bandeja=4\n");
    // An empty list also has no default printer to fall back on. The load warns once and goes on,
    // leaving the stored name and its three numbers as they were.
    impresoras = {};
    CargarIniPrograma();
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(
        mensajes.textos[0],
        "Su equipo no tiene configurada ninguna impresora.\r\rQuantoria podría no funcionar bien.");
    EXPECT_EQ(NombreImpresora, "Oficina");
    ASSERT_TRUE(GuardarIniPrograma());
    const QStringList lineas = LineasFichero(Ini());
    for (const char *esperada :
         {"Impresora=Oficina", "Impresora Color=2", "Impresora Calidad=3", "Impresora Bandeja=4"})
        EXPECT_TRUE(lineas.contains(QString::fromUtf8(esperada))) << esperada;
}

TEST_F(IniPrograma, StartAndEndOfTheSharedUnits)
{
    EscribirIni("[General]\n" + LineaRaiz() + "Margen extra inferior=5\n");
    // Set beforehand so that the empty code expected after the start shows it was cleared.
    EmpresaCodigo = "00001";
    InicializarComun();
    InicializarBasico();
    EXPECT_TRUE(IniProgramaCargado);
    EXPECT_EQ(EmpresaCodigo, "");
    // Differs from the 5 in the file, so finding 7 there proves that FinalizarBasico saves the
    // settings.
    MargenExtraInferior = 7;
    FinalizarBasico();
    EXPECT_TRUE(LineasFichero(Ini()).contains("Margen extra inferior=7"));

    // A start that failed writes nothing at the end.
    EscribirIni("[General]\nMargen extra inferior=5\n");
    EXPECT_THROW(InicializarBasico(), EFinPrograma);
    FinalizarBasico();
    EXPECT_TRUE(LineasFichero(Ini()).contains("Margen extra inferior=5"));
    FinalizarComun();
}

TEST_F(IniPrograma, TheStartFindsTheDesktopsWebBrowser)
{
    EscribirIni("[General]\n" + LineaRaiz());
    QStringList preguntados;
    // Records each type asked for and answers for web pages alone. It refers to the local
    // preguntados, and the second call below replaces it before that list goes away.
    FijarConsultaAsociacion([&](const QString &tipo) {
        preguntados << tipo;
        return tipo == QLatin1String("text/html") ? QStringLiteral("navegador.desktop") : QString();
    });
    // Emptied first, so the name found afterwards comes from this start.
    ProgramaNavegador.clear();
    InicializarBasico();
    EXPECT_EQ(ProgramaNavegador, QStringLiteral("navegador.desktop"));
    EXPECT_EQ(preguntados, QStringList{QStringLiteral("text/html")});
    // No handler: no browser, and web addresses open nothing.
    FijarConsultaAsociacion([](const QString &) { return QString(); });
    InicializarBasico();
    EXPECT_TRUE(ProgramaNavegador.isEmpty());
}

TEST_F(IniPrograma, UnwritableFileIsReportedAndLeftAlone)
{
    EscribirIni("[General]\n" + LineaRaiz());
    const QByteArray antes = LeerFichero(Ini());
    CargarIniPrograma();
    text::testing::failIniWritesAfter(20); // the disk fills up in the middle of the file
    // The result is kept and checked later so that the simulated failure is switched off first; an
    // ASSERT leaving the test in between would make later tests fail to write.
    const bool guardado = GuardarIniPrograma();
    text::testing::failIniWritesAfter(-1);
    EXPECT_FALSE(guardado);
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(Ini()));
    // A failed save must leave the old contents byte for byte, not the first part of the new ones.
    EXPECT_EQ(LeerFichero(Ini()), antes);
}

TEST_F(IniPrograma, AnUnreadableFileStopsTheStartAndIsNotReplaced)
{
    QDir().mkpath(Ini()); // a folder in the file's place exists and cannot be read
    try {
        CargarIniPrograma();
        ADD_FAILURE() << "the load went on";
    } catch (const EFinPrograma &e) {
        EXPECT_TRUE(e.mensaje().contains(Ini())) << e.mensaje().toStdString();
    }
    EXPECT_FALSE(GuardarIniPrograma());
    EXPECT_TRUE(QFileInfo(Ini()).isDir());
}

TEST_F(IniPrograma, TwoProgramsSavingItAtOnceLoseNoKeyOfEachOther)
{
    EscribirIni("; de este puesto\n[General]\n" + LineaRaiz() +
                "[Ficheros]\nClientes=siempre visible\n");
    const int veces = 300;
    // Separate processes are used because the two savers must share nothing but the file. Each
    // gets the program folder, the number of rounds and its own letter.
    QProcess a, b;
    a.start(COREWORKER_PATH, {"iniprograma", programa, QString::number(veces), "A"});
    b.start(COREWORKER_PATH, {"iniprograma", programa, QString::number(veces), "B"});
    for (QProcess *p : {&a, &b}) {
        // The limit is in milliseconds: four minutes for each wait.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    const text::IniFile ini(Ini());
    for (const QString &puesto : {QString("A"), QString("B")}) {
        // Counts the keys that lack their value: "A 1" to "A 300" in section "Puesto A", and
        // likewise for B, must all hold "ñ". A save that put back an older copy of the file would
        // drop keys of the other process.
        int perdidas = 0;
        for (int i = 1; i <= veces; ++i)
            perdidas +=
                ini.readString("Puesto " + puesto, puesto + " " + QString::number(i)) != "ñ";
        EXPECT_EQ(perdidas, 0) << puesto.toStdString();
    }
    EXPECT_EQ(ini.readString("General", "Directorio de red"), datos);
    EXPECT_EQ(ini.readString("Ficheros", "Clientes"), "siempre visible");
    // Both processes share this key, and it must end at 300 whichever of them saves last.
    EXPECT_EQ(ini.readInteger("General", "Margen extra inferior", 0), veces);
    EXPECT_TRUE(LineasFichero(Ini()).startsWith("; de este puesto"));
}
