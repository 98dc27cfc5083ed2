/*
 * Exercises reading and replacing the printer line of a format file, and listing the format files
 * of a folder, on real files in a temporary folder. The printer tests write bytes with Escribir,
 * call the functions by path and read the result back with Leer, so they compare what is on disk.
 * FormatoAntiguo builds the input whose printer is changed or added.
 */
#include "platform/formeditor/formeditor.h"

#include "platform/text/codepage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Leer(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates a file of the same name, which lets the loop below reuse factura.fmt for both
// encodings.
QString Escribir(const QTemporaryDir &carpeta, const QString &nombre, const QByteArray &bytes)
{
    const QString ruta = carpeta.filePath(nombre);
    QFile f(ruta);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return ruta;
}

// A format of an earlier generation: Windows-1252, CRLF, keys the program does not know.
QByteArray FormatoAntiguo(const char *impresoraLinea)
{
    QByteArray b = "; Diseñado a mano\r\n[Documento]\r\nFormato=Formato\r\nEtiquetas=0\r\n";
    // The caller's line must bring its own CRLF, or be empty for a format without a printer;
    // either way it falls inside [Documento].
    b += impresoraLinea;
    b += "Papel=9\r\nVersiónEditor=7\r\n[Banda0]\r\nAlto=30\r\n[Objeto1]\r\nBanda=0\r\n"
         "Tipo=0\r\nTexto=Señor.\r\nRejilla=2\r\n";
    // The text is put together in UTF-8 and converted once at the end, so each accented letter
    // becomes a single byte.
    return text::fromUnicode(QString::fromUtf8(b));
}

} // namespace

TEST(FormatoImpresora, TheStoredPrinterChangesAloneAndEveryOtherLineStays)
{
    QTemporaryDir carpeta;
    // A UTF-8 file keeps every other line byte for byte; one of an earlier generation in
    // Windows-1252 keeps every other line's text (the file is written in UTF-8).
    for (const bool ansi : {false, true}) {
        const QByteArray antiguo = FormatoAntiguo("Impresora=Vieja\r\n");
        const QString ruta = Escribir(carpeta, QStringLiteral("factura.fmt"),
                                      ansi ? antiguo : text::toUnicode(antiguo).toUtf8());
        EXPECT_EQ(FormatoGetImpresora(nullptr, ruta), QStringLiteral("Vieja"));
        ASSERT_TRUE(FormatoSetImpresora(nullptr, ruta, QStringLiteral("Oficina Ñ")));
        EXPECT_EQ(FormatoGetImpresora(nullptr, ruta), QStringLiteral("Oficina Ñ"));
        // The expected text is the input with only the printer's value replaced, so a lost
        // comment, an unknown key dropped or a line moved makes the comparison fail.
        const QString esperado = text::toUnicode(antiguo).replace(
            QStringLiteral("Impresora=Vieja"), QStringLiteral("Impresora=Oficina Ñ"));
        if (ansi)
            EXPECT_EQ(QString::fromUtf8(Leer(ruta)), esperado);
        else
            EXPECT_EQ(Leer(ruta), esperado.toUtf8());
    }
}

TEST(FormatoImpresora, APrinterIsAddedToAFormatWithoutOneAndAnUnchangedOneWritesNothing)
{
    QTemporaryDir carpeta;
    const QString ruta = Escribir(carpeta, QStringLiteral("a.fmt"), FormatoAntiguo(""));
    EXPECT_TRUE(FormatoGetImpresora(nullptr, ruta).isEmpty());
    ASSERT_TRUE(FormatoSetImpresora(nullptr, ruta, QStringLiteral("Oficina")));
    const QByteArray tras = Leer(ruta);
    // The added line must end in CRLF like the rest of the file.
    EXPECT_TRUE(tras.contains("Impresora=Oficina\r\n"));
    ASSERT_TRUE(FormatoSetImpresora(nullptr, ruta, QStringLiteral("Oficina")));
    // The bytes are compared, so a second Impresora line would show here.
    EXPECT_EQ(Leer(ruta), tras);
}

TEST(FormatoImpresora, OnlyAFormatFileIsWritten)
{
    QTemporaryDir carpeta;
    // The section and the key are right and only the value differs from Formato=Formato, so
    // finding [Documento] is not enough to accept a file.
    const QByteArray otro = "[Documento]\r\nFormato=Otra cosa\r\n";
    const QString ajeno = Escribir(carpeta, QStringLiteral("notas.fmt"), otro);
    QString error;
    EXPECT_FALSE(FormatoSetImpresora(nullptr, ajeno, QStringLiteral("Oficina"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no es un fichero de formato válido")));
    EXPECT_EQ(Leer(ajeno), otro);
    const QString falta = carpeta.filePath(QStringLiteral("falta.fmt"));
    EXPECT_FALSE(FormatoSetImpresora(nullptr, falta, QStringLiteral("Oficina"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no existe")));
    // The failed call must not create the missing file.
    EXPECT_FALSE(QFile::exists(falta));
    EXPECT_TRUE(FormatoGetImpresora(nullptr, falta).isEmpty());
}

TEST(FicherosFormato, ListsFmtFilesInAnyLetterCaseAndNothingElse)
{
    QTemporaryDir carpeta;
    for (const char *nombre : {"b.fmt", "A.FMT", "c.Fmt", "d.txt", "fmt", "e.fmt.bak"})
        Escribir(carpeta, QString::fromLatin1(nombre), "x");
    // A folder whose name matches the extension must be left out too.
    QDir(carpeta.path()).mkdir(QStringLiteral("carpeta.fmt"));
    // The order counts as well: A.FMT comes first although b.fmt was written before it.
    EXPECT_EQ(
        FicherosFormato(carpeta.path()),
        (QStringList{QStringLiteral("A.FMT"), QStringLiteral("b.fmt"), QStringLiteral("c.Fmt")}));
}
