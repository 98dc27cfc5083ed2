// TVEditor: a small editor over the customers table, driven as its browse drives it, offscreen:
// insert, modify, the delete view, cancel with its question, the required-field refusal and F5.
#include "frame/editor.h"

#include "core/barraestado.h"
#include "core/bloqueored.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/numeracion.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kNombre = QStringLiteral("NOMBRE");

// The browse side: its own cursor on the same file.
class FicheroDePrueba : public TFicheroDeEditor {
public:
    db::Table tabla;
    bool modificar = true, borrar = true;
    int actualizados = 0, activados = 0;
    db::Table &TablaFichero() override { return tabla; }
    bool ModificarHabilitado() const override { return modificar; }
    bool BorrarHabilitado() const override { return borrar; }
    void ActualizaBotones() override { ++actualizados; }
    void Activar() override { ++activados; }
};

class EditorDePrueba : public TVEditor {
public:
    EditorDePrueba() : TVEditor(nullptr, QStringLiteral("CLIENTE"), QStringLiteral("CODIGO"), false)
    {
        Nombre = new QLineEdit(Panel1);
        Nombre->setGeometry(10, 10, 200, 22);
    }
    QLineEdit *Nombre;

    bool Editar(bool nuevo, bool modal) override
    {
        if (nuevo) {
            const QString codigo = SiguienteCodigo(Tabla, false);
            Tabla.append();
            Tabla.field(0).setAsString(codigo);
        } else {
            Sincronizar(Fichero->TablaFichero());
            EditarConEspera(Tabla);
        }
        Nombre->setText(Tabla.fieldByName(kNombre).asString().trimmed());
        return TVEditor::Editar(nuevo, modal);
    }

protected:
    void BtnAceptarClick() override
    {
        BtnAceptar->setFocus();
        if (CampoObligatorio(Nombre, QStringLiteral("Nombre"))) {
            ModalResult = mrNone;
            return;
        }
        if (Nombre->text() != Tabla.fieldByName(kNombre).asString().trimmed())
            Tabla.fieldByName(kNombre).setAsString(Nombre->text());
        TVEditor::BtnAceptarClick();
    }
};

class TVEditor : public ::testing::Test {
protected:
    TVEditor()
    {
        AplicacionDeWidgets();
        LiberarTablaRed();
        CrearTablaSiFalta(QStringLiteral("CLIENTE"), true, QString());
        fichero_.tabla.setDatabaseName(DirDatos);
        fichero_.tabla.setTableName(QStringLiteral("CLIENTE"));
        fichero_.tabla.setIndexName(QStringLiteral("CODIGO"));
        fichero_.tabla.open();
        editor_ = std::make_unique<EditorDePrueba>();
        editor_->Fichero = &fichero_;
        anterior_ = FijarReabrirVistas([this](const db::Table &) { ++reabiertas_; });
    }
    ~TVEditor() override
    {
        FijarReabrirVistas(anterior_);
        editor_.reset();
        LiberarTablaRed();
    }

    // What the user does once the editor is up.
    void AlMostrarse(std::function<void(EditorDePrueba &)> accion)
    {
        QTimer::singleShot(0, editor_.get(), [this, accion] {
            ASSERT_TRUE(editor_->isVisible());
            accion(*editor_);
        });
    }
    void Agregar(const QString &codigo, const QString &nombre)
    {
        fichero_.tabla.append();
        fichero_.tabla.field(0).setAsString(codigo);
        fichero_.tabla.fieldByName(kNombre).setAsString(nombre);
        fichero_.tabla.post();
    }
    QStringList Nombres()
    {
        QStringList r;
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("CLIENTE"));
        t.setIndexName(QStringLiteral("CODIGO"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            r << t.field(0).asString().trimmed() + u'=' +
                     t.fieldByName(kNombre).asString().trimmed();
        return r;
    }

    RaizDePrueba raiz_;
    FicheroDePrueba fichero_;
    std::unique_ptr<EditorDePrueba> editor_;
    TReabrirVistas anterior_;
    int reabiertas_ = 0;
};

TEST_F(TVEditor, InsertRefusesAnEmptyRequiredFieldThenStoresTheNextCodeAndMovesTheBrowse)
{
    Agregar(QStringLiteral("000007"), QStringLiteral("Siete"));
    pruebas::CapturaMensajes mensajes;
    int icono = -2;
    AlMostrarse([&](EditorDePrueba &e) {
        icono = e.IconoEstado();
        e.BtnAceptar->click(); // Nombre empty: refused, the editor stays open on it
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(e.Nombre->hasFocus() || !e.isActiveWindow());
        e.Nombre->setText(QStringLiteral("Nuevo"));
        e.BtnAceptar->click();
    });
    EXPECT_TRUE(editor_->Editar(true, true));
    EXPECT_EQ(icono, 0);
    EXPECT_EQ(mensajes.textos,
              QStringList{QStringLiteral("El campo \"Nombre\" no puede omitirse.")});
    EXPECT_EQ(Nombres(),
              (QStringList{QStringLiteral("000007=Siete"), QStringLiteral("000008=Nuevo")}));
    EXPECT_EQ(fichero_.tabla.field(0).asString().trimmed(), QStringLiteral("000008"));
    EXPECT_EQ(reabiertas_, 1); // other views see the new record
    EXPECT_GE(fichero_.actualizados, 1);
    EXPECT_EQ(editor_->IconoEstado(), -1);
}

TEST_F(TVEditor, ModifyStoresTheChangeAndModifyIsIgnoredWhenTheBrowseForbidsIt)
{
    Agregar(QStringLiteral("000001"), QStringLiteral("Uno"));
    Agregar(QStringLiteral("000002"), QStringLiteral("Dos"));
    fichero_.tabla.first();
    int icono = -2;
    AlMostrarse([&](EditorDePrueba &e) {
        icono = e.IconoEstado();
        EXPECT_EQ(e.Nombre->text(), QStringLiteral("Uno"));
        e.Nombre->setText(QStringLiteral("Primero"));
        e.BtnAceptar->click();
    });
    editor_->Modificar(true);
    EXPECT_EQ(icono, 1);
    EXPECT_EQ(Nombres(),
              (QStringList{QStringLiteral("000001=Primero"), QStringLiteral("000002=Dos")}));
    EXPECT_EQ(reabiertas_, 0); // only an insert reopens the other views

    fichero_.modificar = false;
    editor_->Modificar(true); // would hang on exec if it showed the editor
    EXPECT_FALSE(editor_->isVisible());
}

TEST_F(TVEditor, CancelAsksWhenTheOptionIsOnAndDropsTheChanges)
{
    Agregar(QStringLiteral("000001"), QStringLiteral("Uno"));
    fichero_.tabla.first();
    PreguntarCancelar = true;
    QList<TModalResult> respuestas{mrNo, mrYes};
    QStringList preguntas;
    ManejadorMensajesTemporal manejador([&](const PeticionMensaje &p) {
        preguntas << p.texto;
        return respuestas.takeFirst();
    });
    AlMostrarse([&](EditorDePrueba &e) {
        e.Tabla.fieldByName(kNombre).setAsString(QStringLiteral("Cambiado"));
        e.BtnCancelar->click(); // No: stays open
        EXPECT_TRUE(e.isVisible());
        e.BtnCancelar->click(); // Yes
    });
    EXPECT_FALSE(editor_->Editar(false, true));
    EXPECT_EQ(preguntas, QStringList(2, ::TVEditor::TextoPreguntarCancelar));
    EXPECT_EQ(editor_->Tabla.state(), db::Table::State::Browse);
    EXPECT_EQ(Nombres(), QStringList{QStringLiteral("000001=Uno")});

    // Without the option nothing is asked.
    PreguntarCancelar = false;
    preguntas.clear();
    AlMostrarse([](EditorDePrueba &e) { e.BtnCancelar->click(); });
    EXPECT_FALSE(editor_->Editar(false, true));
    EXPECT_TRUE(preguntas.isEmpty());
}

TEST_F(TVEditor, DeleteViewDisablesTheControlsDeletesOnBorrarAndNeverAsksToCancel)
{
    Agregar(QStringLiteral("000001"), QStringLiteral("Uno"));
    Agregar(QStringLiteral("000002"), QStringLiteral("Dos"));
    fichero_.tabla.first();
    fichero_.tabla.next();
    PreguntarCancelar = true;
    pruebas::CapturaMensajes mensajes(mrNo);

    // Cancelar in the delete view: nothing asked, nothing deleted.
    AlMostrarse([](EditorDePrueba &e) {
        EXPECT_TRUE(e.BtnBorrar->isVisible());
        EXPECT_FALSE(e.BtnAceptar->isVisible());
        EXPECT_FALSE(e.Nombre->isEnabled());
        EXPECT_TRUE(e.BtnCancelar->isEnabled());
        EXPECT_EQ(e.IconoEstado(), 2);
        e.BtnCancelar->click();
    });
    editor_->Borrar();
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_EQ(Nombres().size(), 2);
    EXPECT_TRUE(editor_->Nombre->isEnabled());
    EXPECT_TRUE(editor_->BtnAceptar->isVisibleTo(editor_.get()));
    EXPECT_FALSE(editor_->BtnBorrar->isVisibleTo(editor_.get()));

    // Borrar deletes the browse's current record.
    AlMostrarse([](EditorDePrueba &e) { e.BtnBorrar->click(); });
    editor_->Borrar();
    EXPECT_EQ(Nombres(), QStringList{QStringLiteral("000001=Uno")});
    EXPECT_TRUE(editor_->Nombre->isEnabled());

    // A browse whose Borrar is disabled shows no delete view.
    fichero_.borrar = false;
    editor_->Borrar();
    EXPECT_EQ(Nombres().size(), 1);
}

TEST_F(TVEditor, F5SwitchesTheCurrencyOnlyWhileTheRecordIsEditedOrInserted)
{
    Agregar(QStringLiteral("000001"), QStringLiteral("Uno"));
    fichero_.tabla.first();
    editor_->Sincronizar(fichero_.tabla);
    EXPECT_FALSE(editor_->FormKeyDown(Qt::Key_F5)); // browse state: a shown record only
    EXPECT_FALSE(editor_->BarraDeEstado1->Euros());
    EditarConEspera(editor_->Tabla);
    EXPECT_TRUE(editor_->FormKeyDown(Qt::Key_F5));
    EXPECT_TRUE(editor_->BarraDeEstado1->Euros());
    EXPECT_FALSE(editor_->FormKeyDown(Qt::Key_F4));
    editor_->Tabla.cancel();
}

TEST_F(TVEditor, AyudaIsVisibleAndDisabled)
{
    EXPECT_TRUE(editor_->BtnAyuda->isVisibleTo(editor_.get()));
    EXPECT_FALSE(editor_->BtnAyuda->isEnabled());
    EXPECT_EQ(editor_->BtnAceptar->text(), QStringLiteral("Ac&eptar"));
}

TEST_F(TVEditor, TheCompanyWarningNamesTheFolderToRemoveByHand)
{
    EXPECT_TRUE(
        ::TVEditor::TextoBorrarEmpresa(QStringLiteral("00017"))
            .endsWith(QStringLiteral("contenido:\r      ") + DirRed + QStringLiteral("00017")));
}

} // namespace
