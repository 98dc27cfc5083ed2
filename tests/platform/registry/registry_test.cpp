#include "platform/registry/registry.h"
#include "platform/registry/regfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using reg::Registry;
using reg::RootKey;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        user = dir.filePath("usuario/registro.reg");
        machine = dir.filePath("maquina.reg");
        Registry::setStoreFiles(user, {machine});
    }
    void TearDown() override { Registry::setStoreFiles({}); }

    QTemporaryDir dir;
    QString user;
    QString machine;
};

} // namespace

TEST_F(RegistryTest, ValuesRoundTripThroughTheUsersFile)
{
    Registry r(RootKey::LocalMachine);
    EXPECT_FALSE(r.openKey("\\SOFTWARE\\Verozera\\Zidividir 5", false));
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\Zidividir 5", true));
    EXPECT_TRUE(r.writeString("Directorio", "/opt/verozera/QN5"));
    EXPECT_TRUE(r.writeString("Versión", "S"));
    EXPECT_TRUE(r.writeString("Raro", "  \"entre comillas\" \\ y\r\nsalto  "));
    EXPECT_TRUE(r.writeInteger("HideFileExt", 0));
    EXPECT_TRUE(r.writeInteger("Negativo", -5));
    EXPECT_TRUE(r.writeString("", "por omisión"));

    Registry again(RootKey::LocalMachine);
    ASSERT_TRUE(again.openKeyReadOnly("\\software\\VEROZERA\\zidividir 5"));
    EXPECT_EQ(again.readString("directorio"), "/opt/verozera/QN5");
    EXPECT_EQ(again.readString("VERSIÓN"), "S") << "value names ignore case, accents included";
    EXPECT_EQ(again.readString("Raro"), "  \"entre comillas\" \\ y\r\nsalto  ");
    EXPECT_EQ(again.readInteger("HideFileExt"), 0);
    EXPECT_EQ(again.readInteger("Negativo"), -5);
    EXPECT_EQ(again.readString("HideFileExt"), "0");
    EXPECT_EQ(again.readString(""), "por omisión");
    EXPECT_EQ(again.readInteger("Directorio"), std::nullopt);
    EXPECT_EQ(again.readInteger("Falta"), std::nullopt);
    EXPECT_EQ(again.readString("Falta"), "");
    EXPECT_FALSE(again.valueExists("Falta"));
    EXPECT_TRUE(again.valueExists("versión"));
    EXPECT_EQ(again.valueNames(), QStringList({"Directorio", "Versión", "Raro", "HideFileExt", "Negativo", ""}));
    EXPECT_FALSE(again.writeString("Directorio", "x")) << "a read-only handle must refuse writes";
    EXPECT_EQ(again.readString("Directorio"), "/opt/verozera/QN5");

    // Roots are separate trees.
    Registry cu(RootKey::CurrentUser);
    EXPECT_FALSE(cu.keyExists("\\SOFTWARE\\Verozera"));

    const QString text = QString::fromUtf8(readAll(user));
    EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5]")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Versión\"=\"S\"")) << "written in UTF-8";
    EXPECT_TRUE(text.contains("\"HideFileExt\"=dword:00000000"));
}

TEST_F(RegistryTest, KeysNestCreateAndDelete)
{
    Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\AEAT\\Trimestrales", true));
    EXPECT_EQ(r.currentPath(), "\\SOFTWARE\\Verozera\\AEAT\\Trimestrales");
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false)) << "parents of a created key exist";
    ASSERT_TRUE(r.openKey("AEAT\\390", true)) << "a relative path starts at the open key";
    EXPECT_EQ(r.currentPath(), "\\SOFTWARE\\Verozera\\AEAT\\390");
    r.writeString("Directorio", "d");
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera\\aeat", false));
    EXPECT_TRUE(r.hasSubKeys());
    EXPECT_EQ(r.keyNames(), QStringList({"Trimestrales", "390"}));

    EXPECT_TRUE(r.deleteKey("\\SOFTWARE\\Verozera\\AEAT"));
    EXPECT_FALSE(r.isKeyOpen()) << "deleting the open key closes it";
    EXPECT_FALSE(r.keyExists("\\SOFTWARE\\Verozera\\AEAT\\390"));
    EXPECT_TRUE(r.keyExists("\\SOFTWARE\\Verozera"));
    EXPECT_FALSE(r.deleteKey("\\SOFTWARE\\Verozera\\AEAT")) << "already gone";

    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    r.writeString("Flags", "Q");
    EXPECT_TRUE(r.deleteValue("FLAGS"));
    EXPECT_FALSE(r.deleteValue("Flags"));
    EXPECT_FALSE(r.valueExists("Flags"));

    Registry closed;
    EXPECT_FALSE(closed.writeString("x", "y")) << "no key open";
}

TEST_F(RegistryTest, MachineWideFileIsReadFirstAndNeverWritten)
{
    const QByteArray machineText =
        "; machine-wide\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera]\n"
        "\"Path\"=\"/opt/verozera\"\n"
        "\"Flags\"=\"Q\"\n"
        "line that is not understood\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Extras]\n"
        "\"Directorio\"=\"/opt/verozera/Extras\"\n";
    writeAll(machine, machineText);

    Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKey("\\SOFTWARE\\Verozera", false));
    EXPECT_EQ(r.readString("Path"), "/opt/verozera");
    EXPECT_TRUE(r.writeString("Flags", "QR"));
    EXPECT_EQ(r.readString("Flags"), "QR") << "the user's value overrides";
    EXPECT_EQ(r.valueNames(), QStringList({"Path", "Flags"}));
    EXPECT_EQ(readAll(machine), machineText);

    EXPECT_FALSE(r.deleteValue("Path")) << "machine-wide values cannot be deleted";
    EXPECT_FALSE(r.deleteKey("Extras"));
    EXPECT_TRUE(r.keyExists("Extras"));
    EXPECT_EQ(r.keyNames(), QStringList({"Extras"}));
}

TEST_F(RegistryTest, OldFilesInWindows1252AreRead)
{
    writeAll(user, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Verozera\\Zidividir 5]\r\n\"Versi\xF3n\"=\"P\"\r\n");
    Registry r(RootKey::LocalMachine);
    ASSERT_TRUE(r.openKeyReadOnly("\\SOFTWARE\\Verozera\\Zidividir 5"));
    EXPECT_EQ(r.readString("Versión"), "P");
}

TEST(RegistryStore, EnvironmentVariableNamesTheFolder)
{
    QTemporaryDir dir;
    qputenv("QUANTORIA_REGISTRO", dir.path().toUtf8());
    EXPECT_EQ(Registry::userFile(), dir.filePath("registro.reg"));
    EXPECT_TRUE(Registry::machineFiles().isEmpty());
    qunsetenv("QUANTORIA_REGISTRO");
    EXPECT_TRUE(Registry::userFile().endsWith("/quantoria/registro.reg"));
}

TEST(RegFile, WrittenValuesParseBackTheSame)
{
    reg::RegDocument doc;
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software", {"HideFileExt", "7", reg::RegValue::Type::Integer});
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software", {"", "x \"y\" \\ z\r\n", reg::RegValue::Type::Text});
    doc.setValue("HKEY_USERS\\.DEFAULT\\Software", {"Negativo", "-2", reg::RegValue::Type::Integer});
    doc.addKey("HKEY_CURRENT_USER\\Vacía");
    const reg::RegDocument back = reg::RegDocument::fromBytes(doc.toBytes());
    EXPECT_EQ(back.keys(), QStringList({"HKEY_USERS\\.DEFAULT\\Software", "HKEY_CURRENT_USER\\Vacía"}));
    const auto values = back.values(reg::foldKey("hkey_users\\.default\\SOFTWARE\\"));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[0].name, "HideFileExt");
    EXPECT_EQ(values[0].text, "7");
    EXPECT_EQ(values[0].type, reg::RegValue::Type::Integer);
    EXPECT_EQ(values[1].name, "");
    EXPECT_EQ(values[1].text, "x \"y\" \\ z\r\n");
    EXPECT_EQ(values[2].text, "-2");
    EXPECT_EQ(QString::fromUtf8(doc.toBytes()),
              "[HKEY_USERS\\.DEFAULT\\Software]\n"
              "\"HideFileExt\"=dword:00000007\n"
              "@=\"x \\\"y\\\" \\\\ z\\r\\n\"\n"
              "\"Negativo\"=dword:fffffffe\n"
              "\n"
              "[HKEY_CURRENT_USER\\Vacía]\n");
}
