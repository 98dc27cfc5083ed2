// The document printers with the format editor installed: configuring, choosing another format
// and storing its printer, as the sales editor's "Configurar", "Formato..." and "Impresora" do.
#include "tests/output/impresor_prueba.h"

#include "captura_mensajes.h"
#include "core/aplicacion.h"
#include "core/opcionesdm.h"
#include "output/formeditor/maquetor.h"
#include "platform/text/inifile.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using impprueba::EmpresaImpresion;
using impprueba::kNumero;

// The point after the title is removed when the format is read, so the printed text is the bare
// title and can be compared exactly.
QString FormatoConTitulo(const QString &titulo)
{
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\n[Banda0]\nAlto=20\n"
                          "[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n[Objeto1]\nBanda=0\nTipo=0\n"
                          "Texto=%1.\nPosX=10\nPosY=5\nTamX=60\nTamY=8\n")
        .arg(titulo);
}

// Every text printed on the pages of a job.
QStringList Textos(const std::vector<report::Page> &paginas)
{
    // Items that are not text are skipped. A text broken over several lines adds one entry per
    // line, so a search for a title matches a whole line.
    QStringList textos;
    for (const report::Page &p : paginas)
        for (const report::Item &i : p.items)
            if (const auto *t = std::get_if<report::TextItem>(&i))
                textos += t->lines;
    return textos;
}

QByteArray Bytes(const QString &ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Null when no modal window is open or when the one on top is not the format editor.
TVMaquetor *EditorAbierto()
{
    return qobject_cast<TVMaquetor *>(QApplication::activeModalWidget());
}

} // namespace

// The printer keeps the report it has read. Saving in the editor discards it, so the second print
// shows DESPUES; leaving without saving does not, so the third still shows DESPUES although the
// file by then says OTRO.
TEST(TImpresorFAP, ConfiguringEditsTheKindsFormatASavedChangePrintsNextAndACancelKeepsTheReport)
{
    EmpresaImpresion e;
    OpcionesDM.AvisarFormatos = false;
    InstalarEditorFormatos();
    e.Formato(QStringLiteral("factura.fmt"), FormatoConTitulo(QStringLiteral("ANTES")));
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    ASSERT_EQ(e.trabajos.size(), 1u);
    EXPECT_TRUE(Textos(e.trabajos[0]).contains(QStringLiteral("ANTES")));

    int avisos = 0;
    // The lambda counts in a local variable, which is why the signal is disconnected before the
    // test ends.
    QObject::connect(&Aplicacion(), &TAplicacion::formatoCambiado, [&](int k) {
        EXPECT_EQ(k, 0);
        ++avisos;
    });
    QString abierto;
    // ConfigurarFormato stays inside the modal editor until it closes, so the steps are queued
    // beforehand and run from the editor's own event loop.
    QTimer::singleShot(0, [&] {
        TVMaquetor *v = EditorAbierto();
        ASSERT_NE(v, nullptr);
        abierto = v->Fichero();
        // Object 0 is the title, the one object in this format; selecting it makes the text box
        // edit that object.
        v->Seleccionar(0);
        auto *texto = v->findChild<QLineEdit *>(QStringLiteral("TextoObjeto"));
        texto->selectAll();
        texto->del();
        QTest::keyClicks(texto, QStringLiteral("DESPUES"));
        v->Guardar();
        v->accept();
    });
    ImpresoresFAP(0)->ConfigurarFormato();
    EXPECT_EQ(abierto, DirDatos + QStringLiteral("factura.fmt"));
    EXPECT_EQ(avisos, 1);
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    ASSERT_EQ(e.trabajos.size(), 2u);
    EXPECT_TRUE(Textos(e.trabajos[1]).contains(QStringLiteral("DESPUES")))
        << "a saved change is read at the next print";

    // The file changes behind the printer, and the editor is left without saving: the cached
    // report stays in use.
    e.Formato(QStringLiteral("factura.fmt"), FormatoConTitulo(QStringLiteral("OTRO")));
    // Rejecting without Guardar must send no notice, so the count stays at 1.
    QTimer::singleShot(0, [] {
        TVMaquetor *v = EditorAbierto();
        ASSERT_NE(v, nullptr);
        v->reject();
    });
    ImpresoresFAP(0)->ConfigurarFormato();
    EXPECT_EQ(avisos, 1);
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    ASSERT_EQ(e.trabajos.size(), 3u);
    EXPECT_TRUE(Textos(e.trabajos[2]).contains(QStringLiteral("DESPUES")));
    QObject::disconnect(&Aplicacion(), &TAplicacion::formatoCambiado, nullptr, nullptr);
}

// The chosen format changes at once in memory, but formatos.ini receives it when the printers are
// reset. The printer name, by contrast, goes straight into the format file.
TEST(TImpresorFAP, AnotherFormatChosenAndAPrinterStoredReachTheFileAndFormatosIni)
{
    EmpresaImpresion e;
    InstalarEditorFormatos();
    e.Formato(QStringLiteral("factura.fmt"), FormatoConTitulo(QStringLiteral("FACTURA")));
    e.Formato(QStringLiteral("OTRA.FMT"), FormatoConTitulo(QStringLiteral("OTRA")));
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(QDir(d->directory()).absolutePath(), QDir(DirDatos).absolutePath());
        d->selectFile(DirDatos + QStringLiteral("OTRA.FMT"));
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    ImpresoresFAP(0)->ElegirFormato();
    EXPECT_EQ(ImpresoresFAP(0)->NombreFormato(), QStringLiteral("OTRA.FMT"));

    const QString ruta = DirDatos + QStringLiteral("OTRA.FMT");
    const QByteArray antes = Bytes(ruta);
    ImpresoresFAP(0)->AsignarImpresora(QStringLiteral("Oficina"));
    EXPECT_EQ(ImpresoresFAP(0)->LeerImpresora(), QStringLiteral("Oficina"));
    QByteArray despues = Bytes(ruta);
    // Taking out the new line must give back the earlier bytes exactly, which shows that the rest
    // of the file was not rewritten differently.
    despues.replace("Impresora=Oficina\n", "");
    EXPECT_EQ(despues, antes) << "only the printer's line is new";
    ImpresoresFAP(0)->Imprimir(meImprimir, kNumero, moEuros, 1, 0);
    ASSERT_EQ(e.trabajos.size(), 1u);
    EXPECT_TRUE(Textos(e.trabajos[0]).contains(QStringLiteral("OTRA")));

    const QString formatos = DirLocal + QStringLiteral("formatos.ini");
    EXPECT_TRUE(
        text::IniFile(formatos).readString(EmpresaCodigo, QStringLiteral("factura")).isEmpty());
    // Resetting writes the pending choice under the company's section, with the kind of document
    // as key and the full path as value.
    ReiniciarImpresores();
    EXPECT_EQ(text::IniFile(formatos).readString(EmpresaCodigo, QStringLiteral("factura")), ruta);

    // A cancelled choice keeps the format.
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QMetaObject::invokeMethod(d, "reject", Qt::DirectConnection);
    });
    ImpresoresFAP(0)->ElegirFormato();
    EXPECT_EQ(ImpresoresFAP(0)->NombreFormato(), QStringLiteral("OTRA.FMT"));
}
