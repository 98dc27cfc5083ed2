// The key proposal of the edit bases typed into as a user types: from the third character, a
// unique customer whose name begins with the text (case and the accents of vowels ignored) is
// proposed under the edit and taken with Alt+Enter; two candidates propose nothing; the open
// browse window's record comes first; a bound edit proposes only while its record changes.
#include "core/controleshint.h"
#include "core/dm1.h"
#include "core/editbase.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/rapidos.h"

#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"
#include "tests/core/ventana_prueba.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class EditBase : public ::testing::Test {
protected:
    EditBase()
    {
        AplicacionDeWidgets();
        DM1 = &dm_;
        CrearTablaSiFalta(u"CLIENTE"_qs, true, QString());
        db::Table t;
        t.open(DirDatos, u"CLIENTE"_qs);
        const std::pair<const char *, const char *> filas[] = {
            {"000012", "García López, Ana"},
            {"000007", "Gómez Ruiz, Juan"},
            {"000031", "Gómez Sanz, Pedro"},
            {"000040", "Zurita, Eva"},
        };
        for (const auto &[codigo, nombre] : filas) {
            t.append();
            t.fieldByName(u"CODIGO"_qs).setAsString(QString::fromUtf8(codigo));
            t.fieldByName(u"NOMBRE"_qs).setAsString(QString::fromUtf8(nombre));
            t.post();
        }
    }

    RaizDePrueba raiz_;
    TDM1 dm_;
};

// A customer-name edit with its lookup button, in a shown window.
template <typename Edit>
struct Formulario {
    QWidget ventana;
    Edit *edit = new Edit(&ventana);
    QLineEdit *otro = new QLineEdit(&ventana);
    TRBase *boton = new TRBase(&ventana);

    Formulario()
    {
        auto *l = new QHBoxLayout(&ventana);
        l->addWidget(edit);
        l->addWidget(otro);
        boton->setArchivo(arClientes);
        boton->setDevuelve(u"NOMBRE"_qs);
        boton->setIndice(u"NOMBRE"_qs);
        boton->setCampoEdit(edit);
        EXPECT_TRUE(MostrarActiva(&ventana));
        edit->setFocus(Qt::TabFocusReason);
    }
};

TEST_F(EditBase, AUniqueMatchIsProposedFromTheThirdCharacter)
{
    struct Caso {
        const char *tecleado;
        const char *propuesta;
        const char *porque;
    } casos[] = {
        {"ga", "", "two characters never propose"},
        {"gar", "García López, Ana", "one customer begins so"},
        {"GARC", "García López, Ana", "letter case is ignored"},
        {"gom", "", "two customers begin so"},
        {"gomez s", "Gómez Sanz, Pedro", "accents of vowels are ignored"},
        {"Gómez R", "Gómez Ruiz, Juan", "the text tells the two apart"},
        {"zur", "Zurita, Eva", "the last entry has no next one"},
        {"xyz", "", "nothing begins so"},
        {"García López, Ana", "", "the text is already the value"},
    };
    for (const Caso &k : casos) {
        Formulario<TEditBase> f;
        ASSERT_TRUE(f.edit->TablaPropuestaAbierta());
        Teclear(f.edit, QString::fromUtf8(k.tecleado));
        const QString propuesta = QString::fromUtf8(k.propuesta);
        EXPECT_EQ(f.edit->Propuesta(), propuesta) << k.porque;
        EXPECT_EQ(TextoSugerencia(),
                  propuesta.isEmpty() ? QString() : u"Alt+Intro = "_qs + propuesta)
            << k.porque;
        if (!propuesta.isEmpty()) {
            // Just under the edit.
            EXPECT_EQ(ControlSugerencia(), f.edit);
        }
    }
}

TEST_F(EditBase, AltEnterTakesTheProposal)
{
    Formulario<TEditBase> f;
    QSignalSpy selecciones(f.boton, &TRBase::OnSelecciona);
    Teclear(f.edit, u"gar"_qs);
    QTest::keyClick(f.edit, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(f.edit->text(), u"García López, Ana"_qs);
    EXPECT_EQ(f.edit->selectedText(), u"García López, Ana"_qs);
    EXPECT_EQ(selecciones.count(), 1);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());

    // Leaving forgets the proposal and closes the table.
    Teclear(f.edit, u"zur"_qs);
    EXPECT_EQ(f.edit->Propuesta(), u"Zurita, Eva"_qs);
    f.otro->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());
    EXPECT_FALSE(f.edit->TablaPropuestaAbierta());
    EXPECT_TRUE(TextoSugerencia().isEmpty());
}

TEST_F(EditBase, WithTheOptionOffTheProposalIsKeptWithoutHint)
{
    SugerenciasFichero = false;
    Formulario<TEditBase> f;
    Teclear(f.edit, u"gar"_qs);
    EXPECT_EQ(f.edit->Propuesta(), u"García López, Ana"_qs);
    EXPECT_TRUE(TextoSugerencia().isEmpty());
    QTest::keyClick(f.edit, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(f.edit->text(), u"García López, Ana"_qs);
}

TEST_F(EditBase, TheOpenBrowseWindowsRecordComesFirst)
{
    auto ventana = TVentanaPrueba::Registrar(arClientes, u"CODIGO"_qs, u"NOMBRE"_qs);
    ClaseVentanaFichero(arClientes)->Abrir();
    (*ventana)->tabla.findKey({u"000031"_qs}); // Gómez Sanz
    Formulario<TEditBase> f;
    QSignalSpy selecciones(f.boton, &TRBase::OnSelecciona);
    Teclear(f.edit, u"gom"_qs);
    EXPECT_EQ(f.edit->Propuesta(), u"Gómez Sanz, Pedro"_qs);

    // Alt+Enter without a proposal reaches the button: the window's current record.
    f.edit->clear();
    Teclear(f.edit, u"xyz"_qs);
    ASSERT_TRUE(f.edit->Propuesta().isEmpty());
    QTest::keyClick(f.edit, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(f.edit->text(), u"Gómez Sanz, Pedro"_qs);
    EXPECT_EQ(selecciones.count(), 1);
}

TEST_F(EditBase, AMissingMasterTableGivesNoProposalTable)
{
    QFile::remove(DirDatos + u"CLIENTE.DBF"_qs);
    pruebas::CapturaMensajes mensajes; // leaving checks the code: the table is missing
    Formulario<TEditBase> f;
    EXPECT_FALSE(f.edit->TablaPropuestaAbierta());
    Teclear(f.edit, u"gar"_qs);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());
}

TEST_F(EditBase, AnEntryAnotherWorkstationAddsMeanwhileCounts)
{
    Formulario<TEditBase> f;
    Teclear(f.edit, u"zu"_qs);
    {
        // Another workstation's cursor stores a second customer beginning so.
        db::Table otro;
        otro.open(DirDatos, u"CLIENTE"_qs);
        otro.append();
        otro.fieldByName(u"CODIGO"_qs).setAsString(u"000041"_qs);
        otro.fieldByName(u"NOMBRE"_qs).setAsString(u"Zurbano, Luis"_qs);
        otro.post();
    }
    Teclear(f.edit, u"r"_qs);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());
    Teclear(f.edit, u"i"_qs);
    EXPECT_EQ(f.edit->Propuesta(), u"Zurita, Eva"_qs);
}

TEST_F(EditBase, ADamagedMasterTableGivesNoProposalAndLeavingSaysWhy)
{
    {
        QFile dbf(DirDatos + u"CLIENTE.DBF"_qs);
        ASSERT_TRUE(dbf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dbf.write("esto no es una tabla");
    }
    pruebas::CapturaMensajes mensajes;
    Formulario<TEditBase> f;
    EXPECT_FALSE(f.edit->TablaPropuestaAbierta());
    Teclear(f.edit, u"gar"_qs);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());
    f.otro->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(mensajes.textos.size(), 1);
    EXPECT_EQ(f.edit->text(), u"gar"_qs);
}

TEST_F(EditBase, ABoundEditProposesOnlyWhileItsRecordChanges)
{
    db::TableLayout l;
    l.name = u"DOCPRUEBA"_qs;
    l.fields = {db::FieldDef{u"CLIENTE"_qs, db::FieldType::Character, 40, 0}};
    db::createTable(DirDatos, l);
    db::Table doc;
    doc.open(DirDatos, u"DOCPRUEBA"_qs);
    doc.append();
    doc.post();
    db::DataSource fuente(&doc);
    fuente.setAutoEdit(false);
    Formulario<TDBEditBase> f;
    f.edit->setDataSource(&fuente);
    f.edit->setDataField(u"CLIENTE"_qs);

    // On view: the edit takes no typing and proposes nothing, even when its text changes.
    f.edit->setText(u"gar"_qs);
    EXPECT_TRUE(f.edit->Propuesta().isEmpty());

    doc.edit();
    f.edit->clear();
    Teclear(f.edit, u"gar"_qs);
    EXPECT_EQ(f.edit->Propuesta(), u"García López, Ana"_qs);
    QTest::keyClick(f.edit, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(doc.fieldByName(u"CLIENTE"_qs).asString().trimmed(), u"García López, Ana"_qs);
    EXPECT_EQ(f.edit->text(), u"García López, Ana"_qs);
}

} // namespace
