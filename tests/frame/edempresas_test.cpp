// TEdEmp offscreen, driven as the companies window drives it: the proposed and padded code, codes
// that are not digits, the required fields and the IBAN/BIC pair, the third activity moved up, a
// typed code that jumps to another company, a code change that renames the folder (refused while
// another workstation holds a table of it, reported when the folder cannot be renamed), editing
// the open company, and deleting.
#include "frame/edempresas.h"

#include "core/crc.h"
#include "core/errores.h"
#include "empresa_prueba.h"
#include "frame/clave.h"
#include "frame/empresas.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/puesto_prueba.h"

#include "platform/dbwidgets/dbcontrols.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class TEdEmp : public ConEmpresas {
protected:
    void SetUp() override
    {
        ConEmpresas::SetUp();
        editor = std::make_unique<::TEdEmp>(nullptr);
        editor->Fichero = &fichero;
    }
    void TearDown() override
    {
        editor.reset();
        ConEmpresas::TearDown();
    }
    // What the user does once the editor is up; the editor is closed with Cancelar if the
    // action left it open.
    void AlMostrarse(std::function<void(::TEdEmp &)> accion)
    {
        QTimer::singleShot(0, editor.get(), [this, accion] {
            ASSERT_TRUE(editor->isVisible());
            accion(*editor);
            if (editor->isVisible())
                editor->BtnCancelar->click();
        });
    }
    static void Teclear(db::DBEdit *edit, const QString &texto)
    {
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        edit->commit();
    }
    // Fills the required fields of a new company.
    static void Rellenar(::TEdEmp &e, const QString &nombre)
    {
        Teclear(e.EditNOMBRE, nombre);
        Teclear(e.EditDIRECCION, QStringLiteral("Calle Mayor 1"));
        Teclear(e.EditCIUDAD, QStringLiteral("50001 Zaragoza"));
        Teclear(e.EditCIF, QStringLiteral("b12345674"));
        Teclear(e.EditACTIVIDAD1, QStringLiteral("Tienda"));
    }
    std::unique_ptr<::TEdEmp> editor;
};

TEST_F(TEdEmp, InsertProposesTheNextCodeAndStoresATypedCodePaddedWithZeros)
{
    pruebas::CapturaMensajes mensajes;
    QString propuesto;
    AlMostrarse([&](::TEdEmp &e) {
        propuesto = e.EditCODIGO->text();
        Teclear(e.EditCODIGO, QStringLiteral("12"));
        EXPECT_EQ(e.EditCODIGO->text(), QStringLiteral("00012"));
        e.BtnAceptar->click(); // the name is missing
        EXPECT_TRUE(e.isVisible());
        Rellenar(e, QStringLiteral("Nueva"));
        EXPECT_EQ(e.EditCIF->text(), QStringLiteral("B12345674")) << "typed in upper case";
        e.BtnAceptar->click();
    });
    EXPECT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(propuesto, QStringLiteral("00001"));
    EXPECT_EQ(mensajes.textos,
              QStringList{TVEditor::TextoCampoObligatorio(QStringLiteral("Nombre"))});
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00012=Nueva")});
    EXPECT_EQ(CodigoEmpresaNueva, QStringLiteral("00012"));
}

TEST_F(TEdEmp, TheCodeTakesDigitsOnlyTypedPastedOrWritten)
{
    AlMostrarse([](::TEdEmp &e) {
        e.EditCODIGO->clear();
        QTest::keyClicks(e.EditCODIGO, QStringLiteral("1a/2."));
        EXPECT_EQ(e.EditCODIGO->text(), QStringLiteral("12"));
        e.EditCODIGO->insert(QStringLiteral("../x"));
        EXPECT_EQ(e.EditCODIGO->text(), QStringLiteral("12")) << "a paste that is no code";
        for (const char *texto : {"../1", "1 2", "123456", "-1"})
            EXPECT_THROW(
                e.Tabla.fieldByName(QStringLiteral("CODIGO")).setText(QString::fromLatin1(texto)),
                EQuantoria)
                << texto;
    });
    editor->Editar(true, true);
    EXPECT_TRUE(Filas().isEmpty());
}

TEST_F(TEdEmp, OkRefusesAnIbanWithoutBicAndMovesTheThirdActivityUp)
{
    pruebas::CapturaMensajes mensajes;
    AlMostrarse([&](::TEdEmp &e) {
        Rellenar(e, QStringLiteral("Banco"));
        Teclear(e.EditACTIVIDAD3, QStringLiteral("Web"));
        e.Tabla.fieldByName(QStringLiteral("CCC"))
            .setAsString(QStringLiteral("ES91 2100 0418 4502 0005 1332"));
        e.Tabla.fieldByName(QStringLiteral("BIC")).setAsString(QString());
        e.BtnAceptar->click();
        EXPECT_TRUE(e.isVisible());
        e.Tabla.fieldByName(QStringLiteral("CCC")).setAsString(QString());
        e.BtnAceptar->click();
    });
    EXPECT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(mensajes.textos, QStringList{::TEdEmp::TextoIBANyBIC});
    IrA(QStringLiteral("00001"));
    EXPECT_EQ(fichero.tabla.fieldByName(QStringLiteral("ACTIVIDAD2")).asString().trimmed(),
              QStringLiteral("Web"));
    EXPECT_TRUE(
        fichero.tabla.fieldByName(QStringLiteral("ACTIVIDAD3")).asString().trimmed().isEmpty());
}

TEST_F(TEdEmp, TypingTheCodeOfAnotherCompanyEditsThatCompanyAfterItsPassword)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Libre"), {QStringLiteral("Tienda")}});
    Empresa({QStringLiteral("00002"),
             QStringLiteral("Cerrada"),
             {QStringLiteral("Tienda")},
             TextoClave(QStringLiteral("CLAVE"))});
    pruebas::CapturaMensajes mensajes;
    AlMostrarse([&](::TEdEmp &e) {
        ASSERT_EQ(e.EditCODIGO->text(), QStringLiteral("00003"));
        // The password refused: the code is emptied.
        QTimer::singleShot(
            0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
        Teclear(e.EditCODIGO, QStringLiteral("2"));
        EXPECT_EQ(e.EditCODIGO->text(), QString());
        EXPECT_EQ(e.Tabla.state(), db::Table::State::Insert);
        // No password: the insert is given up and that company is edited.
        Teclear(e.EditCODIGO, QStringLiteral("1"));
        EXPECT_EQ(e.Tabla.state(), db::Table::State::Edit);
        EXPECT_EQ(e.EditNOMBRE->text(), QStringLiteral("Libre"));
        EXPECT_EQ(e.CodigoInicio(), QStringLiteral("00001"));
        Teclear(e.EditNOMBRE, QStringLiteral("Libre y editada"));
        e.BtnAceptar->click();
    });
    EXPECT_TRUE(editor->Editar(true, true));
    EXPECT_EQ(Filas(), (QStringList{QStringLiteral("00001=Libre y editada"),
                                    QStringLiteral("00002=Cerrada")}));
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'|').toStdString();
}

TEST_F(TEdEmp, ChangingTheOpenCompanysCodeRenamesItsFolderAndReopensIt)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    ActivarEmpresa(fichero.tabla, true);
    ASSERT_TRUE(QFile::exists(DirDatos + QStringLiteral("Factura.fmt")));
    pruebas::CapturaMensajes mensajes;
    AlMostrarse([&](::TEdEmp &e) {
        Teclear(e.EditCODIGO, QStringLiteral("7"));
        Teclear(e.EditNOMBRE, QStringLiteral("Siete"));
        e.BtnAceptar->click();
    });
    editor->Modificar(true);
    EXPECT_EQ(mensajes.textos, QStringList{::TEdEmp::TextoCambioCodigo()});
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00007=Siete")});
    EXPECT_FALSE(QFile::exists(DirRed + QStringLiteral("00001")));
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00007/Factura.fmt")));
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00007"));
    EXPECT_EQ(DirDatos, DirRed + QStringLiteral("00007/"));
    EXPECT_EQ(vqn->windowTitle(), QStringLiteral("Quantoria - [00007: Siete]"));
}

TEST_F(TEdEmp, ACodeChangeIsRefusedWhileAnotherWorkstationHoldsATableOfTheCompany)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    ActivarEmpresa(fichero.tabla, true);
    {
        db::Table clientes;
        clientes.open(DirDatos, QStringLiteral("CLIENTE"));
        clientes.append();
        clientes.field(0).setAsString(QStringLiteral("000001"));
        clientes.post();
    }
    EmpresaCodigo.clear(); // another company is open here: only the other workstation holds it
    Puesto otro({QStringLiteral("registro"), QDir::cleanPath(DirRed + QStringLiteral("00001")),
                 QStringLiteral("CLIENTE"), QStringLiteral("1")});
    ASSERT_EQ(otro.Linea(), QStringLiteral("held"));
    pruebas::CapturaMensajes mensajes;
    AlMostrarse([&](::TEdEmp &e) {
        Teclear(e.EditCODIGO, QStringLiteral("7"));
        e.BtnAceptar->click(); // refused: the editor stays open on the record
        EXPECT_TRUE(e.isVisible());
    });
    IrA(QStringLiteral("00001"));
    editor->Modificar(true);
    ASSERT_EQ(mensajes.textos.size(), 2);
    EXPECT_EQ(
        mensajes.textos[1],
        TextoFallo(std::make_exception_ptr(EQuantoria(
            ::TEdEmp::TextoEmpresaEnUso(QStringLiteral("00001"), QStringLiteral("CLIENTE.DBF")),
            10243))));
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00001=Uno")});
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00001/CLIENTE.DBF")));
    EXPECT_FALSE(QFile::exists(DirRed + QStringLiteral("00007")));
}

TEST_F(TEdEmp, ARenameThatFailsKeepsTheOldCodeAndSaysSo)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    ActivarEmpresa(fichero.tabla, true);
    EmpresaCodigo.clear();
    // The file system refuses the rename.
    QStringList intentos;
    const auto anterior = FijarRenombrarCarpeta([&](const QString &origen, const QString &) {
        intentos << QFileInfo(origen).fileName();
        return false;
    });
    pruebas::CapturaMensajes mensajes;
    AlMostrarse([&](::TEdEmp &e) {
        Teclear(e.EditCODIGO, QStringLiteral("7"));
        Teclear(e.EditNOMBRE, QStringLiteral("Renombrada"));
        e.BtnAceptar->click();
    });
    IrA(QStringLiteral("00001"));
    editor->Modificar(true);
    FijarRenombrarCarpeta(anterior);
    EXPECT_EQ(intentos, QStringList{QStringLiteral("00001")});
    ASSERT_EQ(mensajes.textos.size(), 2);
    EXPECT_EQ(mensajes.textos[1],
              ::TEdEmp::TextoRenombreFallido(QStringLiteral("00001"), QStringLiteral("00007")));
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00001=Renombrada")});
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00001/CLIENTE.DBF")));
}

TEST_F(TEdEmp, TheOpenCompanyCannotBeDeletedAnotherOneCanAfterItsPassword)
{
    Empresa({QStringLiteral("00001"), QStringLiteral("Uno"), {QStringLiteral("Tienda")}});
    Empresa({QStringLiteral("00002"),
             QStringLiteral("Dos"),
             {QStringLiteral("Tienda")},
             TextoClave(QStringLiteral("DOS"))});
    IrA(QStringLiteral("00001"));
    ActivarEmpresa(fichero.tabla, true);
    {
        pruebas::CapturaMensajes mensajes;
        editor->Borrar();
        EXPECT_EQ(mensajes.textos, QStringList{TextoEmpresaActiva});
    }
    IrA(QStringLiteral("00002"));
    pruebas::CapturaMensajes mensajes; // the warning before deleting a company: Aceptar
    QTimer::singleShot(0, [this] {
        auto *clave = qobject_cast<TVClave *>(QApplication::activeModalWidget());
        ASSERT_NE(clave, nullptr);
        QTest::keyClicks(clave->Edit1, QStringLiteral("dos"));
        clave->BitBtn1->click();
        CuandoVisible(editor.get(), [this] { editor->BtnBorrar->click(); });
    });
    editor->Borrar();
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00001=Uno")});
    EXPECT_EQ(mensajes.textos, QStringList{TVEditor::TextoBorrarEmpresa(QStringLiteral("00002"))});
}

} // namespace
