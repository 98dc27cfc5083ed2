/*
 * Checks how print format files are read, judged, saved and located. Most tests write a small INI
 * text into a temporary folder, read it into a TFormato and compare the fields or the reason for
 * refusal. Reading fills in defaults for missing keys, while saving writes changes back into the
 * file the format was read from and leaves the other keys alone. The last tests cover the
 * questions asked of a file by its path alone: its copies, whether it is paged, and where it is.
 */
#include "output/formato.h"

#include "formatos_prueba.h"
#include "tests/qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The least a document format needs to be accepted. It ends inside [Documento], so keys appended
// directly belong to that section and other sections can follow.
const QString kCabecera = QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\n");

// Writes a text and reads it back in one step, keeping both the format and the failure code. The
// folder is a member so that the file lasts as long as the format read from it.
struct Lectura {
    QTemporaryDir carpeta;
    TFormato formato;
    TFalloFormato fallo = ffNinguno;
    explicit Lectura(const QString &texto, bool etiquetas = false, bool ansi = false)
    {
        const QString ruta = EscribirFormato(carpeta, QStringLiteral("f.fmt"), texto, ansi);
        fallo = LeerFormatoFichero(ruta, etiquetas, formato);
    }
};

// None of these values is written in the file, so each one is a default of the reader. Paper 9 is
// A4, which is why the page measures 210 x 297.
TEST(LeerFormatoFichero, AMinimalDocumentFormatTakesEveryDefault)
{
    Lectura l(kCabecera);
    ASSERT_EQ(l.fallo, ffNinguno);
    const TFormato &f = l.formato;
    EXPECT_FALSE(f.Etiquetas);
    EXPECT_FALSE(f.Texto);
    EXPECT_EQ(f.Papel, 9);
    EXPECT_FALSE(f.Rollo);
    EXPECT_EQ(f.Orientacion, 0);
    EXPECT_EQ(f.Color, 2);
    EXPECT_EQ(f.Calidad, 2);
    EXPECT_EQ(f.Origen, 0);
    EXPECT_EQ(f.NumCopias, 1);
    EXPECT_EQ(f.Puerto, QStringLiteral("LPT1"));
    EXPECT_TRUE(f.SaltoPagina);
    EXPECT_EQ(f.Superior + f.Inferior + f.Izquierdo + f.Derecho, 0);
    for (double alto : f.Alto)
        EXPECT_EQ(alto, 10);
    EXPECT_EQ(f.PagImpresion, 0);
    EXPECT_TRUE(f.Objetos.isEmpty());
    // Page sizes are compared with half a millimetre of tolerance, as paper sizes need not convert
    // to whole millimetres.
    EXPECT_NEAR(f.TamanoPagina().width(), 210, 0.5);
    EXPECT_NEAR(f.TamanoPagina().height(), 297, 0.5);
    EXPECT_TRUE(f.EsPaginado());
}

// Code 28 is stored as custom paper 27 with Rollo set, so code that looks at Papel alone cannot
// tell a roll from a custom sheet. Landscape swaps the sides of a sheet, 210 x 297 becoming 297 x
// 210, but a text format keeps its 40 columns by 66 lines as written.
TEST(LeerFormatoFichero, PaperCodesGiveTheirPagesAndRollPaperIsEndless)
{
    struct Caso {
        const char *claves;
        double ancho, alto;
        bool rollo;
        int papel;
        const char *porque;
    };
    const Caso casos[] = {
        {"Papel=9\n", 210, 297, false, 9, "A4"},
        {"", 210, 297, false, 9, "a missing Papel is A4"},
        {"Papel=11\n", 148, 210, false, 11, "A5"},
        {"Papel=9\nOrientación=1\n", 297, 210, false, 9, "landscape turns the page"},
        {"Papel=27\nPapelAncho=80\nPapelAlto=150,5\n", 80, 150.5, false, 27, "custom size"},
        {"Papel=28\nPapelAncho=80\nPapelAlto=120\n", 80, 120, true, 27, "custom roll paper"},
        {"Papel=9\nPapelAncho=80\n", 210, 297, false, 9, "PapelAncho counts only for custom"},
        {"Texto=1\nPapel=9\nOrientación=1\nPapelAncho=40\nPapelAlto=66\n", 40, 66, false, 9,
         "a text format measures its page in columns and lines"},
        {"Papel=abc\n", 210, 297, false, 9, "an unreadable number takes its default"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        Lectura l(kCabecera + QString::fromUtf8(c.claves));
        ASSERT_EQ(l.fallo, ffNinguno);
        EXPECT_NEAR(l.formato.TamanoPagina().width(), c.ancho, 0.5);
        EXPECT_NEAR(l.formato.TamanoPagina().height(), c.alto, 0.5);
        EXPECT_EQ(l.formato.Rollo, c.rollo);
        EXPECT_EQ(l.formato.Papel, c.papel);
    }
}

// Sections are numbered from 1 and the list from 0, so Objeto3 is Objetos[2]. Reading stops at the
// first gap: with no Objeto4, Objeto5 is ignored and three objects remain.
TEST(LeerFormatoFichero, ObjectsEndAtTheFirstMissingSectionOrBand100)
{
    const QString objetos = QStringLiteral("[Objeto1]\nBanda=0\n[Objeto2]\nBanda=1\nTipo=4\n"
                                           "[Objeto3]\nBanda=2\nPosX=12,5\n[Objeto5]\nBanda=1\n");
    Lectura l(kCabecera + objetos);
    ASSERT_EQ(l.fallo, ffNinguno);
    ASSERT_EQ(l.formato.Objetos.size(), 3);
    EXPECT_EQ(l.formato.Objetos[1].Tipo, 4);
    EXPECT_EQ(l.formato.Objetos[2].PosX, 12.5);
    EXPECT_EQ(l.formato.Objetos[2].TamX, 1);
    EXPECT_EQ(l.formato.Objetos[2].TamY, 0.5);

    // Band 100 ends the list like a missing section: Objeto2 is dropped and Objeto3, though well
    // formed, is not reached.
    Lectura cien(kCabecera +
                 QStringLiteral("[Objeto1]\nBanda=0\n[Objeto2]\nBanda=100\n[Objeto3]\nBanda=1\n"));
    EXPECT_EQ(cien.formato.Objetos.size(), 1);
}

// One point is taken off and no more, so "Total.." keeps one and a lone "." becomes an empty text.
// A text without a final point is left whole.
TEST(LeerFormatoFichero, AFixedTextLosesOneFinalPoint)
{
    struct Caso {
        const char *escrito;
        const char *leido;
    };
    const Caso casos[] = {{"Total.", "Total"},
                          {"Total..", "Total."},
                          {".", ""},
                          {"Total :.", "Total :"},
                          {"Sin punto", "Sin punto"}};
    for (const Caso &c : casos) {
        Lectura l(
            kCabecera +
            QStringLiteral("[Objeto1]\nBanda=0\nTexto=%1\n").arg(QString::fromUtf8(c.escrito)));
        ASSERT_EQ(l.formato.Objetos.size(), 1);
        EXPECT_EQ(l.formato.Objetos[0].Texto, QString::fromUtf8(c.leido)) << c.escrito;
    }
    // An object without the Texto key is still read, with an empty text.
    Lectura sinClave(kCabecera + QStringLiteral("[Objeto1]\nBanda=0\n"));
    EXPECT_EQ(sinClave.formato.Objetos[0].Texto, QString());
}

// The accents are in the key names too (PagImpresión, Alineación, FTamaño), so a wrong decoding
// would lose the values as well as garble the texts. The eleventh object continues the ten of the
// sample invoice; a gap in the numbers would hide it.
TEST(LeerFormatoFichero, AWindows1252FileReadsLikeItsUtf8Twin)
{
    const QString texto =
        FormatoFactura(5) + QStringLiteral("[Objeto11]\nBanda=0\nTexto=Más señas: Álava.\n"
                                           "Alineación=2\nFTamaño=14\n");
    Lectura utf8(texto);
    Lectura ansi(texto, false, true);
    ASSERT_EQ(utf8.fallo, ffNinguno);
    ASSERT_EQ(ansi.fallo, ffNinguno);
    EXPECT_EQ(ansi.formato.PagImpresion, 5);
    EXPECT_EQ(utf8.formato.PagImpresion, 5);
    ASSERT_EQ(ansi.formato.Objetos.size(), utf8.formato.Objetos.size());
    const TObjetoFormato &a = ansi.formato.Objetos.last();
    EXPECT_EQ(a.Texto, QStringLiteral("Más señas: Álava"));
    EXPECT_EQ(a.Alineacion, 2);
    EXPECT_EQ(a.FTamano, 14);
    EXPECT_EQ(utf8.formato.Objetos.last().Texto, a.Texto);
    // Objetos[6] is Objeto7, the amount column, whose alignment is written under an accented key.
    EXPECT_EQ(ansi.formato.Objetos[6].Alineacion, 1);
}

// The file is written in Windows-1252 and holds an unknown key in [Documento], a whole unknown
// section and an unknown key in an object. Changing known values must leave all three in place.
TEST(GuardarFormatoFichero, KeysTheProgramDoesNotKnowSurviveAWriteBack)
{
    QTemporaryDir carpeta;
    const QString ruta = EscribirFormato(
        carpeta, QStringLiteral("f.fmt"),
        kCabecera + QStringLiteral("ClaveDelEditor=7\nNumCopias=2\n[Rejilla]\nPaso=2,5\n"
                                   "[Objeto1]\nBanda=0\nPosX=3\nNotaPropia=nada\n"),
        true);
    TFormato f;
    ASSERT_EQ(LeerFormatoFichero(ruta, false, f), ffNinguno);
    f.NumCopias = 3;
    f.Objetos[0].PosX = 12.5;
    f.Objetos[0].Texto = QStringLiteral("Total ");
    // No path is passed: the format remembers the file it was read from, so it has to come from
    // LeerFormatoFichero.
    ASSERT_TRUE(GuardarFormatoFichero(f));

    // Opened as a plain INI file to see the raw text, where 12.5 must be written with a decimal
    // comma.
    text::IniFile escrito(ruta);
    EXPECT_EQ(escrito.readString("Documento", "ClaveDelEditor"), "7");
    EXPECT_EQ(escrito.readString("Rejilla", "Paso"), "2,5");
    EXPECT_EQ(escrito.readString("Objeto1", "NotaPropia"), "nada");
    EXPECT_EQ(escrito.readString("Documento", "NumCopias"), "3");
    EXPECT_EQ(escrito.readString("Objeto1", "PosX"), "12,5");
    EXPECT_FALSE(escrito.valueExists("Documento", "Calidad")) << "defaults are not added";

    TFormato otra;
    ASSERT_EQ(LeerFormatoFichero(ruta, false, otra), ffNinguno);
    EXPECT_EQ(otra.NumCopias, 3);
    EXPECT_EQ(otra.Objetos[0].Texto, QStringLiteral("Total ")) << "trailing blank kept";
}

// A missing or different Formato value means the file is no format at all, while an absent or
// mismatched Etiquetas means it is a format of the wrong kind. That second message also names the
// document, here "factura".
TEST(LeerFormatoFichero, EachRefusalHasItsOwnMessage)
{
    struct Caso {
        const char *texto; // nullptr: no file
        bool etiquetas;
        TFalloFormato fallo;
        const char *mensaje;
    };
    const char *noValido = "El fichero de formato \"%1\" no es un fichero de formato válido o está "
                           "dañado.\r\rImpresión cancelada.";
    const char *noValidoPara = "El fichero de formato \"%1\" no es un fichero de formato válido "
                               "para factura.\r\rImpresión cancelada.";
    // The last cases exceed or use up an A4 page: margins of 200 + 100 = 300 and bands of 150 +
    // 150 = 300 pass its height of 297, and side margins of 110 + 100 = 210 leave no width at all.
    // A zero detail band is refused in band 1 for documents and in band 0 for labels.
    const Caso casos[] = {
        {nullptr, false, ffNoExiste,
         "El fichero de formato \"%1\" no existe.\r\rImpresión cancelada."},
        {"[Documento]\nFormato=Otro\nEtiquetas=0\n", false, ffNoValido, noValido},
        {"[Documento]\nEtiquetas=0\n", false, ffNoValido, noValido},
        {"[Documento]\nFormato=Formato\n", false, ffNoValidoPara, noValidoPara},
        {"[Documento]\nFormato=Formato\nEtiquetas=0\n", true, ffNoValidoPara, noValidoPara},
        {"[Documento]\nFormato=Formato\nEtiquetas=1\n", false, ffNoValidoPara, noValidoPara},
        // Formats leaving no room on their page.
        {"[Documento]\nFormato=Formato\nEtiquetas=0\n[Banda1]\nAlto=0\n", false, ffNoValido,
         noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=1\n[Banda0]\nAlto=0\n", true, ffNoValido,
         noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=1\n[Etiquetas]\nNumColumnas=0\n", true,
         ffNoValido, noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=0\nSuperior=200\nInferior=100\n", false,
         ffNoValido, noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=0\n[Banda0]\nAlto=150\n[Banda2]\nAlto=150\n",
         false, ffNoValido, noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=0\nIzquierdo=110\nDerecho=100\n", false,
         ffNoValido, noValido},
        {"[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=27\nPapelAlto=-5\n", false, ffNoValido,
         noValido},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.texto ? c.texto : "no file");
        QTemporaryDir carpeta;
        // The null case gets a path inside the folder where nothing was created.
        const QString ruta =
            c.texto ? EscribirFormato(carpeta, QStringLiteral("f.fmt"), QString::fromUtf8(c.texto))
                    : carpeta.filePath(QStringLiteral("falta.fmt"));
        TFormato f;
        EXPECT_EQ(LeerFormatoFichero(ruta, c.etiquetas, f), c.fallo);
        EXPECT_EQ(MensajeFalloFormato(c.fallo, ruta, QStringLiteral("factura")),
                  QString::fromUtf8(c.mensaje).arg(ruta));
    }
}

// Band 0 is 40 high against a stated paper length of 10, which would not fit on a sheet. A roll
// has no fixed end, so its length is left out of the check.
TEST(LeerFormatoFichero, RollPaperHasRoomWhateverItsLength)
{
    Lectura l(kCabecera + QStringLiteral("Papel=28\nPapelAncho=80\nPapelAlto=10\n"
                                         "[Banda0]\nAlto=40\n"));
    EXPECT_EQ(l.fallo, ffNinguno);
}

// Zero tells a missing file from one that does not state its copies, which gives the default of 1.
TEST(LeerNumCopias, ReadsTheCopiesOrZeroWithoutAFile)
{
    QTemporaryDir carpeta;
    EXPECT_EQ(LeerNumCopias(carpeta.filePath("falta.fmt")), 0);
    EXPECT_EQ(LeerNumCopias(EscribirFormato(carpeta, "a.fmt", kCabecera)), 1);
    EXPECT_EQ(LeerNumCopias(EscribirFormato(carpeta, "b.fmt", kCabecera + "NumCopias=3\n")), 3);
    EXPECT_EQ(LeerNumCopias(carpeta.filePath("B.FMT")), 3) << "found in any letter case";
}

// Custom paper counts as paged even without measurements. A roll, a text format and a missing file
// do not.
TEST(EsFormatoPaginado, OnlyGraphicFormatsOnSheetsArePaged)
{
    QTemporaryDir carpeta;
    EXPECT_FALSE(EsFormatoPaginado(carpeta.filePath("falta.fmt")));
    EXPECT_TRUE(EsFormatoPaginado(EscribirFormato(carpeta, "a.fmt", kCabecera)));
    EXPECT_TRUE(EsFormatoPaginado(EscribirFormato(carpeta, "b.fmt", kCabecera + "Papel=27\n")));
    EXPECT_FALSE(EsFormatoPaginado(EscribirFormato(carpeta, "c.fmt", kCabecera + "Papel=28\n")));
    EXPECT_FALSE(EsFormatoPaginado(EscribirFormato(carpeta, "d.fmt", kCabecera + "Texto=1\n")));
}

// A name that differs in letter case is answered with the name as it is on disk. A path with a
// drive that does not exist here falls back to its last part, logo.bmp, searched for in the given
// folder; if that fails too, the result is empty.
TEST(LocalizarFichero, AnOldWindowsPathIsReadWithSlashesOrFoundByNameInTheFormatsFolder)
{
    QTemporaryDir carpeta;
    // Creates an empty file; the temporary object closes it at the end of the statement.
    QFile(carpeta.filePath("Logo.BMP")).open(QIODevice::WriteOnly);
    EXPECT_EQ(LocalizarFichero(carpeta.filePath("LOGO.bmp")), carpeta.filePath("Logo.BMP"));
    EXPECT_EQ(LocalizarFichero(QStringLiteral("C:\\Empresa\\Imagenes\\logo.bmp"), carpeta.path()),
              carpeta.filePath("Logo.BMP"));
    EXPECT_EQ(LocalizarFichero(QStringLiteral("C:\\Empresa\\otro.bmp"), carpeta.path()), QString());
    EXPECT_EQ(LocalizarFichero(QString()), QString());
}

} // namespace
