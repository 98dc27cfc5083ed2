// Opening a company: its folder, tables, default formats, caption, tabs and state; the second
// company and the windows that follow it; a missing default format; codes that cannot name a
// folder; the access check and the welcome without companies.
#include "frame/empresas.h"

#include "core/crc.h"
#include "core/empresaini.h"
#include "core/labelhtml.h"
#include "core/vaviso.h"
#include "empresa_prueba.h"
#include "platform/text/rtf.h"
#include "tests/comun/captura_mensajes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Opens companies from rows of EMPRESA and checks what the opening leaves behind. A test writes a
// row, which leaves the fixture's cursor on it, or moves there with IrA, and passes that cursor to
// ::ActivarEmpresa. The results are then read from the program's globals, the files on disk and
// the main window. The fixture class has the name of the function under test, so the calls need
// the leading ::.
class ActivarEmpresa : public ConEmpresas {};

TEST_F(ActivarEmpresa, ANewCompanyGetsItsFolderTablesFormatsCaptionTabsAndState)
{
    Empresa({QStringLiteral("00001"),
             QStringLiteral("Ferretería Pérez"),
             {QStringLiteral("Tienda"), QStringLiteral("Taller")}});
    // Escribir leaves RETENCION alone and sets TIPORET to false, so both are given their values in
    // a second edit of the row.
    fichero.tabla.edit();
    fichero.tabla.fieldByName(QStringLiteral("RETENCION")).setAsFloat(15);
    fichero.tabla.fieldByName(QStringLiteral("TIPORET")).setAsBoolean(true);
    fichero.tabla.post();
    // Matching the row's code marks the company as just inserted, so its tables are made without
    // alerts. The opening clears it, and tables made later ask again.
    CodigoEmpresaNueva = QStringLiteral("00001");
    // A series left from before, which the opening must reset to three blanks.
    SerieActual[0] = QStringLiteral("X  ");

    ::ActivarEmpresa(fichero.tabla, true);

    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00001"));
    EXPECT_EQ(EmpresaNombre, QStringLiteral("Ferretería Pérez"));
    EXPECT_EQ(DirDatos, DirRed + QStringLiteral("00001/"));
    EXPECT_EQ(QDir::currentPath(), QDir::cleanPath(DirRed));
    EXPECT_EQ(ActividadActual, 0);
    EXPECT_DOUBLE_EQ(RetencionEmpresa, 15);
    EXPECT_TRUE(RetencionSobreTotal);
    EXPECT_FALSE(EmpresaEnRE);
    EXPECT_EQ(SerieActual[0], QStringLiteral("   "));
    EXPECT_TRUE(CodigoEmpresaNueva.isEmpty()) << "consumed by its first opening";
    EXPECT_TRUE(alertas.isEmpty()) << "a company just inserted is created without alerts";
    // The tables ending in 1 go with the first activity, which ActividadActual counts as 0;
    // choosing the second tab further down makes CONTENI2.
    for (const char *tabla : {"ARTICULO", "CLIENTE", "PROVEEDO", "AGENTE", "CORRESPO", "CONTENI1",
                              "INGRESO1", "PLAZOS1"})
        EXPECT_FALSE(
            BuscarFichero(DirDatos, QString::fromLatin1(tabla) + QStringLiteral(".DBF")).isEmpty())
            << tabla;
    for (const QString &formato : FormatosDeEmpresa())
        EXPECT_TRUE(QFile::exists(DirDatos + formato)) << formato.toStdString();
    EXPECT_EQ(ListaEpigrafes.size(), 10);
    EXPECT_EQ(vqn->windowTitle(), QStringLiteral("Quantoria - [00001: Ferretería Pérez]"));
    ASSERT_EQ(vqn->Actividades()->count(), 2);
    EXPECT_EQ(vqn->Actividades()->tabText(1), QStringLiteral("Taller"));
    EXPECT_EQ(vqn->Opcion(QStringLiteral("Actividad2"))->text(),
              QStringLiteral("&2. Actividad Taller"));
    EXPECT_TRUE(vqn->Opcion(QStringLiteral("Actividad1"))->isChecked());

    // The second activity: its tables are made after the alert, as for any company now.
    vqn->Actividades()->setCurrentIndex(1);
    EXPECT_EQ(ActividadActual, 1);
    EXPECT_FALSE(BuscarFichero(DirDatos, QStringLiteral("CONTENI2.DBF")).isEmpty());
    EXPECT_FALSE(alertas.isEmpty());
}

TEST_F(ActivarEmpresa, ASecondCompanyAsksBeforeMakingTablesAndTheWindowsFollowIt)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    Empresa({QStringLiteral("00002"),
             QStringLiteral("Dos"),
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
             QString(),
             true});
    QStringList cambios;
    // The handler writes to a local list, so the previous one is put back right after the second
    // opening, before the checks.
    const auto anterior =
        FijarCambioDeEmpresaVentanas([&](const QString &previa) { cambios << previa; });
    // Writing the rows left the cursor on 00002, so it has to go back for the first opening.
    IrA(QStringLiteral("00001"));
    ::ActivarEmpresa(fichero.tabla, true);
    EXPECT_TRUE(cambios.isEmpty()) << "the first opening of the run follows nothing";
    const int alertasPrimera = alertas.size();
    EXPECT_GT(alertasPrimera, 0) << "not a company just inserted: every missing table asks";
    EXPECT_EQ(vqn->Actividades()->count(), 1);

    IrA(QStringLiteral("00002"));
    ::ActivarEmpresa(fichero.tabla, true);
    FijarCambioDeEmpresaVentanas(anterior);
    EXPECT_EQ(cambios, QStringList{QStringLiteral("00001")});
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00002"));
    EXPECT_TRUE(EmpresaEnRE);
    EXPECT_EQ(vqn->Actividades()->count(), 3);
    EXPECT_EQ(vqn->windowTitle(), QStringLiteral("Quantoria - [00002: Dos]"));
    // The alert names the table CLIENTES, although its file is CLIENTE.DBF.
    EXPECT_TRUE(alertas.contains(QStringLiteral("CLIENTES")));
}

TEST_F(ActivarEmpresa, AMissingDefaultFormatIsNamedOnceTheOpeningIsComplete)
{
    // The data root holds the default as Tique_fmt and the company folder gets it as Tique.fmt,
    // which is the name the message gives.
    ASSERT_TRUE(QFile::remove(DirRed + QStringLiteral("Tique_fmt")));
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    pruebas::CapturaMensajes mensajes;
    ::ActivarEmpresa(fichero.tabla, true);
    EXPECT_EQ(mensajes.textos, QStringList{TextoFormatosQueFaltan({QStringLiteral("Tique.fmt")})});
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00001"));
    EXPECT_EQ(ListaEpigrafes.size(), 10) << "the opening went on to its end";
    EXPECT_TRUE(QFile::exists(DirDatos + QStringLiteral("Factura.fmt")));
    EXPECT_FALSE(QFile::exists(DirDatos + QStringLiteral("Tique.fmt")));
}

TEST_F(ActivarEmpresa, TheDefaultEMailBodiesReachTheProgramFolderOnlyWithTheEMailModule)
{
    QTemporaryDir local;
    // The final slash is needed because file names are appended to DirLocal directly.
    DirLocal = local.path() + u'/';
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    // An empty RutaDorizev means no e-mail module, so this opening must copy no body.
    RutaDorizev.clear();
    ::ActivarEmpresa(fichero.tabla, true);
    EXPECT_TRUE(QDir(local.path()).entryList(QDir::Files).isEmpty());

    // A body of the station's own is kept; the others come from the data root.
    QFile propio(DirLocal + QStringLiteral("Albarán.rtf"));
    ASSERT_TRUE(propio.open(QIODevice::WriteOnly));
    propio.write("{\\rtf1 Propio\\par}");
    propio.close();
    // The same company is opened again with the path set; only the three missing bodies may be
    // written, as the unchanged bytes of Albarán.rtf show below.
    RutaDorizev = local.path() + QStringLiteral("/Dorizev/");
    ::ActivarEmpresa(fichero.tabla, true);
    QStringList cuerpos = QDir(local.path()).entryList(QDir::Files);
    cuerpos.sort();
    EXPECT_EQ(cuerpos,
              (QStringList{QStringLiteral("Albarán.rtf"), QStringLiteral("Factura.rtf"),
                           QStringLiteral("Pedido.rtf"), QStringLiteral("Presupuesto.rtf")}));
    ASSERT_TRUE(propio.open(QIODevice::ReadOnly));
    EXPECT_EQ(propio.readAll(), QByteArray("{\\rtf1 Propio\\par}"));
    QFile factura(DirLocal + QStringLiteral("Factura.rtf"));
    ASSERT_TRUE(factura.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text::readRtf(factura.readAll()).plainText().startsWith(u"Estimado cliente:"));
    QFile pedido(DirLocal + QStringLiteral("Pedido.rtf"));
    ASSERT_TRUE(pedido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text::readRtf(pedido.readAll()).plainText().startsWith(u"Estimados señores:"));
}

TEST_F(ActivarEmpresa, ACodeThatIsNotFiveDigitsOpensNothingAndMakesNoFolder)
{
    // The codes fail in different ways: two go through the parent folder, 12 is too short, abcde
    // has the length but no digits, and 0001/ has four digits and a separator.
    const char *codigos[] = {"../xx", "12", "abcde", "0001/", ".."};
    for (const char *c : codigos) {
        fichero.tabla.append();
        fichero.tabla.fieldByName(QStringLiteral("CODIGO")).setAsString(QString::fromLatin1(c));
        fichero.tabla.fieldByName(QStringLiteral("NOMBRE")).setAsString(QStringLiteral("Mala"));
        fichero.tabla.post();
        // The throw has to come before the state changes: the company code stays empty and
        // DirDatos stays at the root after each try.
        EXPECT_THROW(::ActivarEmpresa(fichero.tabla, true), EQuantoria) << c;
        EXPECT_TRUE(EmpresaCodigo.isEmpty()) << c;
        EXPECT_EQ(DirDatos, DirRed) << c;
    }
    EXPECT_EQ(QDir(DirRed).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList())
        << "no folder made inside the data root";
    // A folder made from ../xx would lie beside the data root, where the listing above does not
    // look.
    EXPECT_FALSE(QFile::exists(DirRed + QStringLiteral("../xx")));
}

TEST_F(ActivarEmpresa, TheNoticeAboutSizesAndColoursCanBeTurnedOff)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    OpcionesDM.AvisarTallasYColores = true;
    QString texto;
    // The notice blocks the opening, so the answer is queued first and runs in the notice's event
    // loop. The box is ticked before Button1 closes it, since the tick is what turns the option
    // off.
    QTimer::singleShot(0, [&] {
        auto *aviso = qobject_cast<TVAvi *>(QApplication::activeModalWidget());
        ASSERT_NE(aviso, nullptr);
        texto = aviso->windowTitle();
        aviso->CheckBox1->setChecked(true);
        aviso->Button1->click();
    });
    ::ActivarEmpresa(fichero.tabla, true);
    EXPECT_EQ(texto, QStringLiteral("Aviso importante"));
    EXPECT_FALSE(OpcionesDM.AvisarTallasYColores);
}

TEST_F(ActivarEmpresa, ComprobarClaveAsksOnlyForACompanyWithAPassword)
{
    // No key press is queued for this call or the next, so a password prompt would have nothing to
    // close it.
    EXPECT_TRUE(ComprobarClave(fichero.tabla)) << "an empty table";
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    EXPECT_TRUE(ComprobarClave(fichero.tabla));
    // CLAVE takes what TextoClave makes of the password, not the password as typed.
    Empresa({QStringLiteral("00002"),
             QStringLiteral("Dos"),
             {QStringLiteral("Tienda")},
             TextoClave(QStringLiteral("DOS"))});
    pruebas::CapturaMensajes mensajes;
    // Escape leaves the password prompt without an answer, and that has to count as no access.
    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    EXPECT_FALSE(ComprobarClave(fichero.tabla));
}

TEST_F(ActivarEmpresa, TheWelcomeIsShownOnlyWithoutCompanies)
{
    pruebas::CapturaMensajes mensajes;
    BienvenidaSinEmpresas(fichero.tabla);
    ASSERT_EQ(mensajes.textos, QStringList{TextoBienvenida()});
    EXPECT_TRUE(mensajes.textos[0].contains(QStringLiteral("<B>Zidividir 5</B>")));
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    // The capture keeps the earlier text, so a size of 1 means that this second call showed
    // nothing.
    BienvenidaSinEmpresas(fichero.tabla);
    EXPECT_EQ(mensajes.textos.size(), 1);
}

} // namespace
