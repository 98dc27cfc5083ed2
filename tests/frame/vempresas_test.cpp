// The companies window on a user's road, offscreen: the welcome without companies, a company
// created with two activities and opened, the activity switched, a password set, a second company
// opened and the first reopened with a wrong and a right password, a code change refused while
// another workstation holds a table of the company and then made, and the deletions.
#include "frame/empresas.h"

#include "core/crc.h"
#include "core/estructuras.h"
#include "empresa_prueba.h"
#include "frame/clave.h"
#include "frame/edempresas.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/puesto_prueba.h"

#include "platform/dbwidgets/dbcontrols.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

class TVEmpresas : public ConEmpresas {
protected:
    void TearDown() override
    {
        delete VentanaEmpresas();
        ConEmpresas::TearDown();
    }
    ::TVEmpresas *Ventana()
    {
        vqn->ActualizarMenus(); // the item follows what is registered
        vqn->Opcion(QStringLiteral("Empresas1"))->trigger();
        return VentanaEmpresas();
    }
    static void Teclear(db::DBEdit *edit, const QString &texto)
    {
        edit->selectAll();
        QTest::keyClicks(edit, texto);
        edit->commit();
    }
    static void Ir(::TVEmpresas *v, const QString &codigo)
    {
        v->Tabla.refresh();
        ASSERT_TRUE(v->Tabla.findKey({codigo})) << codigo.toStdString();
    }
    // Inserts a company through the window's editor as a user types it.
    static void Crear(::TVEmpresas *v, const QString &nombre, const QStringList &actividades)
    {
        CuandoVisible(v->EdEmp, [=] {
            TEdEmp &e = *v->EdEmp;
            Teclear(e.EditNOMBRE, nombre);
            Teclear(e.EditDIRECCION, QStringLiteral("Calle Mayor 1"));
            Teclear(e.EditCIUDAD, QStringLiteral("50001 Zaragoza"));
            Teclear(e.EditCIF, QStringLiteral("B12345674"));
            Teclear(e.EditACTIVIDAD1, actividades.value(0));
            Teclear(e.EditACTIVIDAD2, actividades.value(1));
            e.BtnAceptar->click();
        });
        v->Insertar();
    }
    // Changes a company's code through the editor; the editor is cancelled if it stays open.
    static void CambiarCodigo(::TVEmpresas *v, const QString &codigo, const QString &nuevo)
    {
        Ir(v, codigo);
        CuandoVisible(v->EdEmp, [=] {
            TEdEmp &e = *v->EdEmp;
            Teclear(e.EditCODIGO, nuevo);
            e.BtnAceptar->click();
            if (e.isVisible())
                e.BtnCancelar->click();
        });
        v->Modificar();
    }
};

TEST_F(TVEmpresas, ANewUsersRoadFromTheWelcomeToDeletingACompany)
{
    RegistrarEmpresas();
    pruebas::CapturaMensajes mensajes;
    ::TVEmpresas *v = Ventana();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Empresas"));
    EnlacesPrincipal().BienvenidaSinEmpresas();
    EXPECT_EQ(mensajes.textos, QStringList{TextoBienvenida()});

    // A company with two activities, opened.
    Crear(v, QStringLiteral("Ferreteria"), {QStringLiteral("Tienda"), QStringLiteral("Taller")});
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00001=Ferreteria")});
    Ir(v, QStringLiteral("00001"));
    v->Seleccionar();
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00001"));
    EXPECT_TRUE(alertas.isEmpty()) << "the tables of a new company are made without alerts";
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00001/CLIENTE.DBF")));
    EXPECT_EQ(vqn->windowTitle(), QStringLiteral("Quantoria - [00001: Ferreteria]"));
    ASSERT_EQ(vqn->Actividades()->count(), 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(VentanaEmpresas(), nullptr) << "opening a company closes the window";
    v = Ventana();

    // The second activity.
    vqn->Actividades()->setCurrentIndex(1);
    EXPECT_EQ(ActividadActual, 1);
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00001/CONTENI2.DBF")));

    // A password, set through the change dialog and stored by its caller.
    {
        TVClave d;
        CuandoVisible(&d, [&d] {
            QTest::keyClicks(d.Edit2, QStringLiteral("ferro"));
            QTest::keyClicks(d.Edit3, QStringLiteral("ferro"));
            d.BitBtn2->click();
        });
        Ir(v, QStringLiteral("00001"));
        v->Tabla.edit();
        db::Field &clave = v->Tabla.fieldByName(QStringLiteral("CLAVE"));
        QString texto = clave.asString().trimmed();
        ASSERT_TRUE(d.ModificarClave(texto, clave.size()));
        clave.setAsString(texto);
        v->Tabla.post();
        EXPECT_TRUE(ClaveCorrecta(QStringLiteral("FERRO"), texto));
    }

    // A second company opened; then back to the first, with a wrong and a right password. The
    // warning about delivery notes follows each opening of another company, and only those.
    int avisos = 0;
    EnlacesPrincipal().AvisarAlbaranesPendientes = [&avisos] { ++avisos; };
    Ir(v, QStringLiteral("00001"));
    v->Seleccionar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    v = Ventana();
    EXPECT_EQ(avisos, 0) << "the open company is not opened again";
    Crear(v, QStringLiteral("Segunda"), {QStringLiteral("Oficina")});
    Ir(v, QStringLiteral("00002"));
    v->Seleccionar();
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00002"));
    EXPECT_EQ(avisos, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    v = Ventana();
    for (const char *tecleado : {"FIERRO", "ferro"}) {
        Ir(v, QStringLiteral("00001"));
        CuandoModal<TVClave>([tecleado](TVClave &d) {
            QTest::keyClicks(d.Edit1, QString::fromLatin1(tecleado));
            d.BitBtn1->click();
        });
        v->Seleccionar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!VentanaEmpresas())
            v = Ventana();
    }
    EXPECT_TRUE(mensajes.textos.contains(TVClave::TextoClaveIncorrecta));
    EXPECT_EQ(EmpresaCodigo, QStringLiteral("00001"));
    EXPECT_EQ(avisos, 2) << "not after the wrong password";
    EnlacesPrincipal().AvisarAlbaranesPendientes = nullptr;
    EXPECT_EQ(vqn->Actividades()->count(), 2);

    // The second company's code: refused while another workstation holds one of its tables.
    {
        db::Table clientes;
        clientes.open(DirRed + QStringLiteral("00002"), QStringLiteral("CLIENTE"));
        clientes.append();
        clientes.field(0).setAsString(QStringLiteral("000001"));
        clientes.post();
    }
    mensajes.textos.clear();
    {
        Puesto otro({QStringLiteral("registro"), QDir::cleanPath(DirRed + QStringLiteral("00002")),
                     QStringLiteral("CLIENTE"), QStringLiteral("1")});
        ASSERT_EQ(otro.Linea(), QStringLiteral("held"));
        CambiarCodigo(v, QStringLiteral("00002"), QStringLiteral("9"));
        EXPECT_EQ(Filas(), (QStringList{QStringLiteral("00001=Ferreteria"),
                                        QStringLiteral("00002=Segunda")}));
        ASSERT_EQ(mensajes.textos.size(), 2) << mensajes.textos.join(u'|').toStdString();
        EXPECT_TRUE(mensajes.textos[1].contains(QStringLiteral("CLIENTE.DBF")));
    }
    CambiarCodigo(v, QStringLiteral("00002"), QStringLiteral("9"));
    EXPECT_EQ(Filas(),
              (QStringList{QStringLiteral("00001=Ferreteria"), QStringLiteral("00009=Segunda")}));
    EXPECT_FALSE(QFile::exists(DirRed + QStringLiteral("00002")));
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00009/CLIENTE.DBF")));

    // Deleting: never the open company; another one, after the warning.
    mensajes.textos.clear();
    Ir(v, QStringLiteral("00001"));
    v->Borrar();
    EXPECT_EQ(mensajes.textos, QStringList{TextoEmpresaActiva});
    Ir(v, QStringLiteral("00009"));
    CuandoVisible(v->EdEmp, [v] { v->EdEmp->BtnBorrar->click(); });
    v->Borrar();
    EXPECT_EQ(Filas(), QStringList{QStringLiteral("00001=Ferreteria")});
    EXPECT_TRUE(QFile::exists(DirRed + QStringLiteral("00009/CLIENTE.DBF")))
        << "the data stay for the user to remove";
}

} // namespace
