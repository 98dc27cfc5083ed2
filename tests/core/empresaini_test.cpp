#include "core/claves.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "platform/registry/registry.h"
#include "platform/text/inifile.h"

#include "ayudapruebas.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pruebas;

namespace {

class EmpresaIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        DirDatos = tmp.path() + "/00001/";
        QDir().mkpath(DirDatos);
        EmpresaCodigo = "00001";
        EmpresaIniLeido = false;
        FijarEsServidor([this] { return servidor; });
    }
    void TearDown() override
    {
        FijarEsServidor({});
        EnlacesEmpresaIni() = {};
        EmpresaCodigo.clear();
        EmpresaIniLeido = false;
    }
    QString Ruta() const { return DirDatos + "Empresa.ini"; }

    QTemporaryDir tmp;
    bool servidor = true;
    CapturaMensajes mensajes;
};

// A text of n characters with no blank, comma or quote, so that its comma text is itself.
QString Relleno(int n, char c = 'x') { return QString(n, QLatin1Char(c)); }

} // namespace

TEST_F(EmpresaIni, MissingFileGivesEveryDefaultWithoutMessage)
{
    ListaFamilias = {"vieja"};
    LeerEmpresaIni();
    EXPECT_TRUE(EmpresaIniLeido);
    EXPECT_FALSE(SinCabeceras);
    EXPECT_FALSE(ResumirArticulos);
    EXPECT_TRUE(DescuentoEnLineas);
    EXPECT_FALSE(AvisoExistencias);
    EXPECT_FALSE(FormatosPorActividad);
    EXPECT_TRUE(BorrarPlazos);
    EXPECT_FALSE(ModificarCompra);
    EXPECT_TRUE(AjustarTiques);
    EXPECT_TRUE(PermitirConcatenar);
    EXPECT_EQ(SufijoRecibos, "000");
    EXPECT_EQ(TIDRecibos, QChar('0'));
    EXPECT_EQ(TextoCopia, "COPIA");
    EXPECT_EQ(TextoDuplicado, "DUPLICADO");
    EXPECT_TRUE(ImpedirTiques3000);
    EXPECT_EQ(DiasAvisoAlbaranes, 7);
    EXPECT_EQ(SerieRectificativa, "R  ");
    for (const QString &f : FormatosPlazos)
        EXPECT_EQ(f, "");
    for (const QString &f : FormatosCabeceras)
        EXPECT_EQ(f, "");
    EXPECT_TRUE(ListaFamilias.isEmpty());
    EXPECT_TRUE(ListaRutas.isEmpty());
    EXPECT_EQ(ListaFormasPago,
              QStringList({"Contado", "30 días", "60 días", "90 días", "30/60 días",
                           "30/60/90 días", "4 meses", "5 meses", "6 meses"}));
    EXPECT_EQ(ListaConceptos, QStringList({"Comisiones", "Cheque", "Ingreso efectivo", "Recibo",
                                           "Remesa cheques", "Tarjeta", "Transferencia"}));
    ASSERT_EQ(ListaTallas.size(), 61);
    EXPECT_EQ(ListaTallas[0], "00");
    EXPECT_EQ(ListaTallas[46], "46");
    EXPECT_EQ(ListaTallas[47], "48");
    EXPECT_EQ(ListaTallas[55], "64");
    EXPECT_EQ(ListaTallas.mid(56), QStringList({"S", "M", "L", "XL", "XXL"}));
    ASSERT_EQ(ListaColores.size(), 41);
    EXPECT_EQ(ListaColores[0], "0FFFFFFBlanco");
    EXPECT_EQ(ListaColores[9], "04AA2F0Marrón claro");
    EXPECT_EQ(ListaColores[40], "400F8FFEstampado");
    EXPECT_FALSE(UsarTallas || UsarColores || UsarTallasOColores || UsarTrazabilidad);
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Ruta())) << "reading creates nothing";
}

TEST_F(EmpresaIni, RoundTripKeepsOtherSectionsCommentsAndAccents)
{
    const QString original = "; Opciones de la empresa\n"
                             "[Funcionamiento]\n"
                             "Sin cabeceras=Sí\n"
                             "Días aviso alb=0\n"
                             "Serie rectificativa=ABCD\n"
                             "Texto copia=COPIA PARA EL CLIENTE\n"
                             "TID en recibos=_x\n"
                             "Sufijo en recibos=00123\n"
                             "Clave ajena=se conserva\n"
                             "\n"
                             "[Zareroz]\n"
                             "Compensar 2024=123,45\n"
                             "\n"
                             "[CB de tallas y colores]\n"
                             "Formatos=(1,2)\n"
                             "\n"
                             "[Formatos de plazos]\n"
                             "Ingresos=Plazo %1 de la factura %2, con ñ y más texto\n"
                             "\n"
                             "[Listas]\n"
                             "Familias=(Ferretería,\"Menaje y hogar\",\"Con \"\"comillas\"\"\")\n"
                             "Rutas=()\n"
                             "\n"
                             "[Tallas y colores]\n"
                             "Usar tallas=si\n"
                             "Usar colores=Sí\n"
                             "Colores=(0FF0000Azul,\"0000000Negro azabache\")\n";
    EscribirFichero(Ruta(), original.toUtf8());
    LeerEmpresaIni();
    EXPECT_TRUE(SinCabeceras);
    EXPECT_EQ(DiasAvisoAlbaranes, 0) << "0 turns the delivery-note warning off";
    EXPECT_EQ(SerieRectificativa, "ABC");
    EXPECT_EQ(TIDRecibos, QChar('_'));
    EXPECT_EQ(SufijoRecibos, "001");
    EXPECT_EQ(FormatosPlazos[0], "Plazo %1 de la factura %2,") << "cut to 26 characters";
    EXPECT_EQ(ListaFamilias, QStringList({"Ferretería", "Menaje y hogar", "Con \"comillas\""}));
    EXPECT_TRUE(ListaRutas.isEmpty()) << "\"()\" is an empty list, not the default";
    EXPECT_FALSE(UsarTallas) << "\"si\" is not \"Sí\"";
    EXPECT_TRUE(UsarColores);
    EXPECT_TRUE(UsarTallasOColores);
    EXPECT_EQ(ListaColores, QStringList({"0FF0000Azul", "0000000Negro azabache"}));

    ASSERT_TRUE(GuardarEmpresaIni());
    EXPECT_FALSE(EmpresaIniLeido);
    const QStringList lineas = LineasFichero(Ruta());
    for (const QString &esperada :
         {QString("; Opciones de la empresa"),
          QString("Sin cabeceras=Sí"),
          QString("Días aviso alb=0"),
          QString("Serie rectificativa=ABC"),
          QString("TID en recibos=_"),
          QString("Clave ajena=se conserva"),
          QString("[Zareroz]"),
          QString("Compensar 2024=123,45"),
          QString("[CB de tallas y colores]"),
          QString("Formatos=(1,2)"),
          QString("Resumir artículos=No"),
          QString("Descuento en líneas=Sí"),
          QString("Aviso existencias=No"),
          QString("Formatos por actividad=No"),
          QString("Borrar plazos=Sí"),
          QString("Modificar compra=No"),
          QString("Ajustar tiques=Sí"),
          QString("Permitir concatenar=Sí"),
          QString("Texto duplicado=DUPLICADO"),
          QString("Impedir tiques 3000=Sí"),
          QString("Sufijo en recibos=001"),
          QString("[Formatos de cabeceras]"),
          QString("Albaranes="),
          QString("Pedidos="),
          QString("Familias=(Ferretería,\"Menaje y hogar\",\"Con \"\"comillas\"\"\")"),
          QString("Rutas=()"),
          QString("Formas de pago=(Contado,\"30 días\",\"60 días\",\"90 días\",\"30/60 "
                  "días\",\"30/60/90 días\","
                  "\"4 meses\",\"5 meses\",\"6 meses\")"),
          QString("Usar tallas=No"),
          QString("Usar colores=Sí"),
          QString("[Trazabilidad]"),
          QString("Habilitar=No")})
        EXPECT_TRUE(lineas.contains(esperada)) << esperada.toStdString();
    EXPECT_LT(lineas.indexOf("[Funcionamiento]"), lineas.indexOf("[Zareroz]"))
        << "sections keep their order";

    // What was written reads back to the same options.
    const QStringList familias = ListaFamilias;
    LeerEmpresaIni();
    EXPECT_EQ(ListaFamilias, familias);
    EXPECT_EQ(SerieRectificativa, "ABC");
    EXPECT_EQ(ListaColores, QStringList({"0FF0000Azul", "0000000Negro azabache"}));
}

TEST_F(EmpresaIni, DefaultsAreWrittenAsTheirStoredTexts)
{
    LeerEmpresaIni();
    ASSERT_TRUE(GuardarEmpresaIni());
    const QStringList lineas = LineasFichero(Ruta());
    EXPECT_TRUE(lineas.contains(
        "Tallas=(00,01,02,03,04,05,06,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,"
        "26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,48,50,52,54,56,58,60,"
        "62,64,S,M,L,XL,XXL)"));
    EXPECT_TRUE(lineas.contains(
        "Conceptos=(Comisiones,Cheque,\"Ingreso efectivo\",Recibo,\"Remesa cheques\",Tarjeta,"
        "Transferencia)"));
    EXPECT_TRUE(lineas.contains("Familias=()"));
    EXPECT_TRUE(lineas.contains("Serie rectificativa=\"R  \"")) << "blanks kept by quotes";
    LeerEmpresaIni();
    EXPECT_EQ(SerieRectificativa, "R  ");
}

TEST_F(EmpresaIni, FilesOfEarlierGenerationsInWindows1252)
{
    EscribirFichero(Ruta(),
                    "[Funcionamiento]\r\nDescuento en l\xEDneas=No\r\nAviso existencias=S\xED\r\n"
                    "[Listas]\r\nFamilias=(Ferreter\xED"
                    "a,Menaje)\r\n");
    LeerEmpresaIni();
    EXPECT_FALSE(DescuentoEnLineas);
    EXPECT_TRUE(AvisoExistencias);
    EXPECT_EQ(ListaFamilias, QStringList({"Ferretería", "Menaje"}));
    ASSERT_TRUE(GuardarEmpresaIni());
    const QByteArray escrito = LeerFichero(Ruta());
    EXPECT_TRUE(escrito.contains("Familias=(Ferreter\xC3\xAD"
                                 "a,Menaje)"))
        << "written back in UTF-8";
    EXPECT_TRUE(escrito.contains("Descuento en l\xC3\xADneas=No"));
    EXPECT_FALSE(escrito.contains("l\xEDneas")) << "one key, not a second spelling of it";
}

TEST_F(EmpresaIni, MalformedValuesReadAsTheDefaults)
{
    EscribirFichero(
        Ruta(),
        "[Funcionamiento]\nDías aviso alb=siete\nTID en recibos=\nDescuento en líneas=SI\n");
    LeerEmpresaIni();
    EXPECT_EQ(DiasAvisoAlbaranes, 7);
    EXPECT_EQ(TIDRecibos, QChar('0'));
    EXPECT_FALSE(DescuentoEnLineas);
    EXPECT_TRUE(mensajes.textos.isEmpty());
}

TEST_F(EmpresaIni, OnlyTheServerWritesAndOnlyAfterAReading)
{
    EscribirFichero(Ruta(), "[Funcionamiento]\nSin cabeceras=No\n");
    const QByteArray antes = LeerFichero(Ruta());
    int correo = 0;
    EnlacesEmpresaIni().GuardarConfDorizev = [&] { ++correo; };

    SinCabeceras = true;
    EXPECT_TRUE(GuardarEmpresaIni()) << "never read: nothing to do";
    EXPECT_EQ(correo, 0);

    LeerEmpresaIni();
    SinCabeceras = true;
    servidor = false;
    EXPECT_TRUE(GuardarEmpresaIni());
    EXPECT_EQ(LeerFichero(Ruta()), antes) << "a workstation leaves the file untouched";
    EXPECT_EQ(correo, 1) << "the e-mail settings are saved anyway";
    EXPECT_FALSE(EmpresaIniLeido);

    servidor = true;
    EXPECT_TRUE(GuardarEmpresaIni());
    EXPECT_EQ(LeerFichero(Ruta()), antes) << "written at most once per reading";

    LeerEmpresaIni();
    EmpresaCodigo.clear();
    EXPECT_TRUE(GuardarEmpresaIni());
    EXPECT_EQ(LeerFichero(Ruta()), antes) << "no company open";
}

TEST_F(EmpresaIni, FileIsFoundWhateverTheCaseOfItsName)
{
    const QString mayusculas = DirDatos + "EMPRESA.INI";
    EscribirFichero(mayusculas, "[Funcionamiento]\nTexto copia=Copia\n");
    EXPECT_EQ(FicheroEmpresaIni(), mayusculas);
    LeerEmpresaIni();
    EXPECT_EQ(TextoCopia, "Copia");
    TextoCopia = "Otra";
    ASSERT_TRUE(GuardarEmpresaIni());
    EXPECT_TRUE(LineasFichero(mayusculas).contains("Texto copia=Otra"));
    EXPECT_EQ(QDir(DirDatos).entryList(QDir::Files), QStringList({"EMPRESA.INI"}));
}

TEST_F(EmpresaIni, AFileThatCannotBeReadIsNotReplaced)
{
    QDir().mkpath(Ruta()); // a folder where the file should be: it exists and cannot be read
    LeerEmpresaIni();
    EXPECT_TRUE(EmpresaIniLeido);
    EXPECT_FALSE(GuardarEmpresaIni());
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(Ruta())) << mensajes.textos[0].toStdString();
    EXPECT_TRUE(QFileInfo(Ruta()).isDir());
    EXPECT_FALSE(EmpresaIniLeido);
}

TEST_F(EmpresaIni, AFailedWriteLeavesTheOldFile)
{
    EscribirFichero(Ruta(), "[Zareroz]\nCompensar 2024=1\n");
    const QByteArray antes = LeerFichero(Ruta());
    LeerEmpresaIni();
    text::testing::failIniWritesAfter(30);
    const bool guardado = GuardarEmpresaIni();
    text::testing::failIniWritesAfter(-1);
    EXPECT_FALSE(guardado);
    ASSERT_EQ(mensajes.textos.size(), 1);
    EXPECT_TRUE(mensajes.textos[0].contains(Ruta()));
    EXPECT_EQ(LeerFichero(Ruta()), antes);
}

TEST_F(EmpresaIni, SizesOrColoursWithBatchesEndTheProgram)
{
    EscribirFichero(Ruta(), "[Tallas y colores]\nUsar colores=Sí\n[Trazabilidad]\nHabilitar=Sí\n");
    bool menus = false;
    EnlacesEmpresaIni().AjustarMenus = [&] { menus = true; };
    try {
        LeerEmpresaIni();
        ADD_FAILURE() << "the opening went on";
    } catch (const EFinPrograma &e) {
        EXPECT_EQ(e.mensaje(), "La trazabilidad es incompatible con las tallas y los "
                               "colores.\r\rQuantoria se cerrará.");
    }
    EXPECT_FALSE(menus);
    EXPECT_FALSE(EmpresaIniLeido) << "so nothing is written back";
}

TEST_F(EmpresaIni, HooksOfOtherUnitsSeeTheOpenFile)
{
    EscribirFichero(Ruta(), "[CB de tallas y colores]\nPatrón=(1)\n");
    QStringList orden;
    auto &enlaces = EnlacesEmpresaIni();
    enlaces.AjustarMenus = [&] { orden << "menus"; };
    enlaces.CargarFormatosCB = [&](const text::IniFile &ini) {
        orden << "cargar " + ini.readString("CB de tallas y colores", "Patrón", "");
    };
    enlaces.GuardarFormatosCB = [&](text::IniFile &ini) {
        orden << "guardar";
        ini.writeString("CB de tallas y colores", "Patrón", "(2)");
    };
    enlaces.GuardarConfDorizev = [&] { orden << "correo"; };
    LeerEmpresaIni();
    ASSERT_TRUE(GuardarEmpresaIni());
    EXPECT_EQ(orden, QStringList({"menus", "cargar (1)", "guardar", "correo"}));
    EXPECT_TRUE(LineasFichero(Ruta()).contains("Patrón=(2)"));
}

TEST_F(EmpresaIni, LongListsAreCutIntoPartsOf1024)
{
    struct Caso {
        int largo;
        QStringList claves; // keys written, in order
    };
    const Caso casos[] = {
        {0, {"L"}},
        {1024, {"L"}},
        {1025, {"L", "L (2)"}},
        {2049, {"L", "L (2)", "L (3)"}},
    };
    for (const Caso &c : casos) {
        QFile::remove(Ruta());
        text::IniFile ini(Ruta());
        EscribirListaLarga(ini, "S", "L", Relleno(c.largo));
        ASSERT_TRUE(ini.updateFile());
        QStringList claves;
        for (const QString &linea : LineasFichero(Ruta()))
            if (linea.startsWith("L"))
                claves << linea.section('=', 0, 0);
        EXPECT_EQ(claves, c.claves) << c.largo;
        text::IniFile leido(Ruta());
        QString texto;
        LeerListaLarga(leido, "S", "L", texto, "(omision)");
        EXPECT_EQ(texto, "(" + Relleno(c.largo) + ")") << c.largo;
    }
    EXPECT_TRUE(LineasFichero(Ruta()).contains("L (3)=(x)"))
        << "the last part holds what is left, in parentheses";

    text::IniFile vacio(Ruta() + ".otro");
    QString texto;
    LeerListaLarga(vacio, "S", "L", texto, "(a,b)");
    EXPECT_EQ(texto, "(a,b)");
    EXPECT_FALSE(LeerTrozoLista(vacio, "S", "L", texto));
}

TEST_F(EmpresaIni, AShorterListLeavesNoStalePartsBehind)
{
    text::IniFile ini(Ruta());
    EscribirListaLarga(ini, "Listas", "Familias", Relleno(3000, 'a'));
    ASSERT_TRUE(ini.updateFile());
    text::IniFile otra(Ruta());
    EscribirListaLarga(otra, "Listas", "Familias", "corta");
    ASSERT_TRUE(otra.updateFile());
    text::IniFile leido(Ruta());
    QString texto;
    LeerListaLarga(leido, "Listas", "Familias", texto, "()");
    EXPECT_EQ(texto, "(corta)");
    EXPECT_FALSE(leido.valueExists("Listas", "Familias (2)"));
    EXPECT_FALSE(leido.valueExists("Listas", "Familias (3)"));
}

TEST_F(EmpresaIni, ListsSurviveLongerThanAPart)
{
    LeerEmpresaIni();
    ListaFamilias.clear();
    for (int i = 0; i < 300; ++i)
        ListaFamilias << QStringLiteral("Familia número %1").arg(i);
    ASSERT_TRUE(GuardarEmpresaIni());
    for (const QString &linea : LineasFichero(Ruta()))
        EXPECT_LE(linea.section('=', 1).size(), 1026)
            << "no stored value is longer than 1026 characters";
    const QStringList escritas = ListaFamilias;
    ListaFamilias.clear();
    LeerEmpresaIni();
    EXPECT_EQ(ListaFamilias, escritas);
}

TEST(AsignarListaComas, CommaTextInParenthesesLoadsAList)
{
    struct Caso {
        QString texto;
        QStringList lista;
    };
    const Caso casos[] = {
        {"()", {}}, {"", {}}, {"(", {"("}}, {"(a,\"b c\",d)", {"a", "b c", "d"}}, {"(\"\")", {""}},
    };
    for (const Caso &c : casos) {
        QStringList lista = {"previa"};
        AsignarListaComas(lista, c.texto);
        EXPECT_EQ(lista, c.lista) << c.texto.toStdString();
    }
}

TEST(EsServidor, TheInstallationModeSaysWhoIsTheServer)
{
    QTemporaryDir dir;
    reg::Registry::setStoreFiles(dir.filePath("registro.reg"));
    EXPECT_FALSE(EsServidor()) << "no installation recorded: a workstation";
    reg::Registry r(reg::RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\Zidividir 5", true));
    for (auto [modo, servidor] : {std::pair{"S", true}, {"M", true}, {"P", false}, {"", false}}) {
        r.writeString("Versión", modo);
        EXPECT_EQ(EsServidor(), servidor) << modo;
    }

    EXPECT_EQ(DirectorioRegistrado(ClaveExtras), "") << "missing key";
    ASSERT_TRUE(r.openKey(ClaveExtras, true));
    EXPECT_EQ(DirectorioRegistrado(ClaveExtras), "") << "missing value";
    r.writeString("Directorio", "/opt/verozera/Extras");
    EXPECT_EQ(DirectorioRegistrado("\\software\\verozera\\extras"), "/opt/verozera/Extras/");
    reg::Registry::setStoreFiles({});
}

TEST_F(EmpresaIni, TwoServersSavingItAtOnceLoseNoKeyOfEachOther)
{
    QTemporaryDir tmp;
    const QString carpeta = tmp.path() + "/00001";
    const QString fichero = carpeta + "/Empresa.ini";
    EscribirFichero(
        fichero, "[Zareroz]\nCompensar 2024=123,45\n\n[Funcionamiento]\nClave ajena=se conserva\n");
    const int veces = 300;
    QProcess a, b;
    a.start(COREWORKER_PATH, {"empresaini", carpeta, QString::number(veces), "A"});
    b.start(COREWORKER_PATH, {"empresaini", carpeta, QString::number(veces), "B"});
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    }
    const text::IniFile ini(fichero);
    for (const QString &puesto : {QString("A"), QString("B")}) {
        int perdidas = 0;
        for (int i = 1; i <= veces; ++i)
            perdidas +=
                ini.readString("Puesto " + puesto, puesto + " " + QString::number(i)) != "ñ";
        EXPECT_EQ(perdidas, 0) << puesto.toStdString();
    }
    EXPECT_EQ(ini.readString("Zareroz", "Compensar 2024"), "123,45");
    EXPECT_EQ(ini.readString("Funcionamiento", "Clave ajena"), "se conserva");
    EXPECT_EQ(ini.readString("Funcionamiento", "Borrar plazos"), "Sí");
}
