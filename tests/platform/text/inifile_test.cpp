#include "platform/text/inifile.h"

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using text::IniFile;

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("Quantoria.ini")) const { return dir.filePath(name); }
    void writeBytes(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readBytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, RoundTripKeepsEverythingNotTouched)
{
    const QByteArray original =
        "; Configuración de la estación\r\n"
        "[General]\r\n"
        "Directorio de red=/datos/quantoria\r\n"
        "Clave desconocida = algo raro \r\n"
        "\r\n"
        "; fin de General\r\n"
        "[Internet]\r\n"
        "Servidor=\"smtp.ejemplo.es\"\r\n"
        "línea sin igual\r\n";
    writeBytes(path(), original);
    IniFile ini(path());
    ini.writeString(u"general"_qs, u"directorio de red"_qs, u"/otros/datos"_qs); // in place, its spelling kept
    ini.writeString(u"General"_qs, u"Resaltar líneas"_qs, u"Sí"_qs);             // after the last key
    ini.writeString(u"Visor de cliente"_qs, u"Puerto"_qs, u"COM1"_qs);           // new section at the end
    ASSERT_TRUE(ini.updateFile()) << ini.errorString().toStdString();
    const QByteArray expected =
        "; Configuración de la estación\r\n"
        "[General]\r\n"
        "Directorio de red=/otros/datos\r\n"
        "Clave desconocida = algo raro \r\n"
        "Resaltar líneas=Sí\r\n"
        "\r\n"
        "; fin de General\r\n"
        "[Internet]\r\n"
        "Servidor=\"smtp.ejemplo.es\"\r\n"
        "línea sin igual\r\n"
        "\r\n"
        "[Visor de cliente]\r\n"
        "Puerto=COM1\r\n";
    EXPECT_EQ(readBytes(path()), expected);
}

TEST_F(IniFileTest, ValuesAreTrimmedAndLoseOnePairOfQuotes)
{
    const IniFile ini = IniFile::fromText(QStringLiteral(
        "[Cajón portamonedas]\n"
        "Comando=\"27+'p'+0+'<'+240\"\n"
        "Blancos=\"  dentro  \"\n"
        "Dobles=\"\"x\"\"\n"
        "Sueltas=  a b  \n"
        "Una=\"\n"
        "Vacia=\n"
        "IVA y RE=(IVA,RE,\"0\",\"0\",\"4\",\"0,5\")\n"
        "  Sangrada  =  1\n"));
    struct Case { const char *key; const char *value; };
    const Case cases[] = {
        {"Comando", "27+'p'+0+'<'+240"},
        {"blancos", "  dentro  "},
        {"Dobles", "\"x\""},
        {"Sueltas", "a b"},
        {"Una", "\""},
        {"Vacia", ""},
        {"IVA Y RE", "(IVA,RE,\"0\",\"0\",\"4\",\"0,5\")"},
        {"Sangrada", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.readString(u"CAJÓN PORTAMONEDAS"_qs, QString::fromUtf8(c.key), u"?"_qs), QString::fromUtf8(c.value))
            << c.key;
    EXPECT_EQ(ini.readString(u"Cajón portamonedas"_qs, u"Falta"_qs, u"omisión"_qs), u"omisión");
    EXPECT_EQ(ini.readString(u"Falta"_qs, u"Comando"_qs, u"omisión"_qs), u"omisión");
}

TEST_F(IniFileTest, WrittenValuesReadBackTheSame)
{
    const QString values[] = {u"  con blancos  "_qs, u"\"entre comillas\""_qs, u"acentos áéíóú ñ €"_qs,
                              u""_qs, u" "_qs, u"a=b;c"_qs};
    {
        IniFile ini(path());
        int n = 0;
        for (const QString &v : values)
            ini.writeString(u"S"_qs, QString::number(n++), v);
        ini.writeString(u"S"_qs, u"linea"_qs, u"uno\r\ndos\nres"_qs);
        ASSERT_TRUE(ini.updateFile());
    }
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"S"_qs, u"0"_qs), u"  con blancos  ");
    EXPECT_EQ(ini.readString(u"S"_qs, u"1"_qs), u"entre comillas"); // one pair is the file's own quoting
    EXPECT_EQ(ini.readString(u"S"_qs, u"2"_qs), u"acentos áéíóú ñ €");
    EXPECT_EQ(ini.readString(u"S"_qs, u"3"_qs, u"?"_qs), u"");
    EXPECT_EQ(ini.readString(u"S"_qs, u"4"_qs), u" ");
    EXPECT_EQ(ini.readString(u"S"_qs, u"5"_qs), u"a=b;c");
    EXPECT_EQ(ini.readString(u"S"_qs, u"linea"_qs), u"uno dos res");
    EXPECT_EQ(ini.readSection(u"S"_qs).size(), 7);
}

TEST_F(IniFileTest, EncodingsOfOldAndNewFiles)
{
    // Windows-1252 from an earlier generation: "Días aviso alb=7", "Texto=Sí"
    writeBytes(path(u"viejo.ini"_qs), "[Funcionamiento]\r\nD\xED" "as aviso alb=7\r\nTexto=S\xED\r\n");
    IniFile viejo(path(u"viejo.ini"_qs));
    EXPECT_EQ(viejo.readInteger(u"Funcionamiento"_qs, u"Días aviso alb"_qs, 0), 7);
    EXPECT_TRUE(viejo.readBool(u"Funcionamiento"_qs, u"Texto"_qs, false));
    viejo.writeInteger(u"Funcionamiento"_qs, u"Días aviso alb"_qs, 9);
    ASSERT_TRUE(viejo.updateFile());
    EXPECT_EQ(readBytes(path(u"viejo.ini"_qs)), QByteArray("[Funcionamiento]\r\nD\xC3\xAD" "as aviso alb=9\r\nTexto=S\xC3\xAD\r\n"));

    writeBytes(path(u"bom.ini"_qs), "\xEF\xBB\xBF[General]\nIdioma=Catal\xC3\xA1n\n");
    IniFile bom(path(u"bom.ini"_qs));
    EXPECT_EQ(bom.readSections(), QStringList{u"General"_qs});
    EXPECT_EQ(bom.readString(u"General"_qs, u"Idioma"_qs), u"Catalán");
}

TEST_F(IniFileTest, TypedValues)
{
    IniFile ini = IniFile::fromText(QStringLiteral(
        "[T]\nsi=Sí\nsi2=\"Sí\"\nsi minuscula=si\nsin acento=Si\nmayusculas=SÍ\nuno=1\nno=No\n"
        "entero=-42\nhex=$1F\nhex2=0x10\nmal=12a\ngrande=99999999999\n"
        "real=1234,5\npunto=2.5\nmalreal=1.234,5\n"));
    struct BoolCase { const char *key; bool value; };
    const BoolCase bools[] = {{"si", true}, {"si2", true}, {"si minuscula", false}, {"sin acento", false},
                              {"mayusculas", false}, {"uno", false}, {"no", false}};
    for (const auto &c : bools)
        EXPECT_EQ(ini.readBool(u"T"_qs, QString::fromUtf8(c.key), !c.value), c.value) << c.key;
    EXPECT_TRUE(ini.readBool(u"T"_qs, u"falta"_qs, true));
    EXPECT_FALSE(ini.readBool(u"T"_qs, u"falta"_qs, false));

    EXPECT_EQ(ini.readInteger(u"T"_qs, u"entero"_qs, 0), -42);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"hex"_qs, 0), 31);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"hex2"_qs, 0), 16);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"mal"_qs, 5), 5);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"grande"_qs, 5), 5);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"falta"_qs, 7), 7);

    EXPECT_EQ(ini.readFloat(u"T"_qs, u"real"_qs, 0), 1234.5);
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"punto"_qs, 0), 2.5);
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"malreal"_qs, -1), -1);

    ini.writeBool(u"T"_qs, u"b"_qs, true);
    ini.writeBool(u"T"_qs, u"c"_qs, false);
    ini.writeFloat(u"T"_qs, u"Compensar 2024"_qs, 1234.56);
    ini.writeInteger(u"T"_qs, u"n"_qs, -3);
    EXPECT_EQ(ini.readString(u"T"_qs, u"b"_qs), u"Sí");
    EXPECT_EQ(ini.readString(u"T"_qs, u"c"_qs), u"No");
    EXPECT_EQ(ini.readString(u"T"_qs, u"Compensar 2024"_qs), u"1234,56");
    EXPECT_EQ(ini.readFloat(u"T"_qs, u"Compensar 2024"_qs, 0), 1234.56);
    EXPECT_EQ(ini.readInteger(u"T"_qs, u"n"_qs, 0), -3);
}

TEST_F(IniFileTest, Lists)
{
    IniFile ini;
    const QStringList formas = {u"Contado"_qs, u"30 días"_qs, u"30/60 días"_qs, u"4 meses"_qs};
    ini.writeList(u"Listas"_qs, u"Formas de pago"_qs, formas);
    ini.writeList(u"Listas"_qs, u"Familias"_qs, {});
    EXPECT_EQ(ini.readString(u"Listas"_qs, u"Formas de pago"_qs), u"(Contado,\"30 días\",\"30/60 días\",\"4 meses\")");
    EXPECT_EQ(ini.readString(u"Listas"_qs, u"Familias"_qs), u"()");
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Formas de pago"_qs), formas);
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Familias"_qs, {u"x"_qs}), QStringList());
    EXPECT_EQ(ini.readList(u"Listas"_qs, u"Rutas"_qs, {u"x"_qs}), QStringList{u"x"_qs});
}

TEST_F(IniFileTest, SectionsAndKeys)
{
    IniFile ini = IniFile::fromText(QStringLiteral(
        "[A]\nuno=1\n; nota\ndos=2\n[B]\ntres=\"3\"\n[a]\nuno=otra\n[C]\n"));
    EXPECT_EQ(ini.readSections(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
    EXPECT_EQ(ini.readSection(u"a"_qs), (QStringList{u"uno"_qs, u"dos"_qs}));
    EXPECT_EQ(ini.readString(u"a"_qs, u"UNO"_qs), u"1"); // the first section of a name wins
    EXPECT_EQ(ini.readSectionValues(u"B"_qs), QStringList{u"tres=3"_qs});
    EXPECT_TRUE(ini.sectionExists(u"c"_qs));
    EXPECT_FALSE(ini.sectionExists(u"D"_qs));
    EXPECT_TRUE(ini.valueExists(u"A"_qs, u"Dos"_qs));
    EXPECT_FALSE(ini.valueExists(u"A"_qs, u"tres"_qs));
    EXPECT_FALSE(ini.isModified());

    ini.deleteKey(u"A"_qs, u"dos"_qs);
    ini.deleteKey(u"A"_qs, u"no existe"_qs);
    ini.eraseSection(u"b"_qs);
    ini.eraseSection(u"no existe"_qs);
    EXPECT_TRUE(ini.isModified());
    EXPECT_EQ(ini.toText(), u"[A]\nuno=1\n; nota\n[a]\nuno=otra\n[C]\n");
}

TEST_F(IniFileTest, MissingFileIsEmptyAndNotWrittenUnlessChanged)
{
    IniFile ini(path(u"no existe.ini"_qs));
    EXPECT_TRUE(ini.errorString().isEmpty());
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readString(u"General"_qs, u"Directorio de red"_qs, u"x"_qs), u"x");
    EXPECT_TRUE(ini.updateFile());
    EXPECT_FALSE(QFile::exists(path(u"no existe.ini"_qs)));
    ini.writeString(u"General"_qs, u"k"_qs, u"v"_qs);
    EXPECT_TRUE(ini.updateFile());
    EXPECT_EQ(readBytes(path(u"no existe.ini"_qs)), QByteArray("[General]\nk=v\n"));
}

TEST_F(IniFileTest, FailedWriteLeavesTheOldFileWhole)
{
    writeBytes(path(), "[General]\nk=viejo\n");
    IniFile ini(path());
    ini.writeString(u"General"_qs, u"k"_qs, u"nuevo valor mucho más largo"_qs);
    text::testing::failIniWritesAfter(5);
    EXPECT_FALSE(ini.updateFile());
    text::testing::failIniWritesAfter(-1);
    EXPECT_TRUE(ini.errorString().contains(u"No se puede escribir el fichero"_qs)) << ini.errorString().toStdString();
    EXPECT_EQ(readBytes(path()), QByteArray("[General]\nk=viejo\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Quantoria.ini"_qs}); // no leftovers
    EXPECT_TRUE(ini.isModified());
    EXPECT_TRUE(ini.updateFile()); // the changes were kept for a second try
    EXPECT_EQ(readBytes(path()), QByteArray("[General]\nk=nuevo valor mucho más largo\n"));

    IniFile sinCarpeta(dir.filePath(u"no/hay/carpeta.ini"_qs));
    sinCarpeta.writeString(u"A"_qs, u"b"_qs, u"c"_qs);
    EXPECT_FALSE(sinCarpeta.updateFile());
    EXPECT_FALSE(sinCarpeta.errorString().isEmpty());
}

} // namespace
