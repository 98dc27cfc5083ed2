// The search over all fields of a browse window, driven as a user drives it: folding of accents
// and case, wildcards, searching within the results, stopping, and opening a result in the
// window's editor, also after the table was optimised (which renumbers its records) and after
// another workstation deleted the record found.
#include "frame/buscar.h"

#include "core/animacion.h"
#include "core/controleshint.h"
#include "core/estado.h"
#include "frame/cerrartablas.h"
#include "frame/qn.h"
#include "ficheros_prueba.h"
#include "platform/db/maintenance.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class TVBuscarPrueba : public ::testing::Test {
protected:
    TVBuscarPrueba()
    {
        AplicacionDeWidgets();
        EmpresaCodigo = QStringLiteral("00001");
        TVPruebas::NombreTabla = QStringLiteral("PRUEBA");
        db::createTable(DirDatos, DisenoPrueba(QStringLiteral("PRUEBA")));
        LlenarPrueba(DirDatos, QStringLiteral("PRUEBA"),
                     {{QStringLiteral("000001"), QStringLiteral("Ana Núñez")},
                      {QStringLiteral("000002"), QStringLiteral("Borrable")},
                      {QStringLiteral("000003"), QStringLiteral("JOSÉ PÉREZ GÓMEZ")},
                      {QStringLiteral("000004"), QStringLiteral("Nunez y Cía")},
                      {QStringLiteral("000005"), QStringLiteral("Pérez Ramos")},
                      {QStringLiteral("000006"), QStringLiteral("Josefa Martín")}});
        vqn_ = std::make_unique<TVQN>();
        vqn_->setEnabled(true);
        v = AbrirVentanaFichero(ventana_);
        b.Preparar(*v);
    }
    ~TVBuscarPrueba() override
    {
        ventana_.clear();
        vqn_.reset();
        LiberarTablaRed();
    }
    // Types the text, sets the options and searches; waits for the scan's end.
    QStringList Buscar(const QString &texto, bool comodines = false, bool enResultados = false)
    {
        b.ComboBox1->setEditText(texto);
        b.CheckBox1->setChecked(comodines);
        b.BuscarResultados->setChecked(enResultados);
        EXPECT_TRUE(b.BuscarBtn->isEnabled());
        b.BuscarBtn->click();
        EXPECT_TRUE(EsperarHasta([this] { return b.Detenido; }));
        return Claves();
    }
    QStringList Claves() const
    {
        QStringList r;
        for (int i = 0; i < b.Resultado->topLevelItemCount(); ++i)
            r << b.Resultado->topLevelItem(i)->text(0);
        return r;
    }
    QString Actual() const { return v->Tabla.fieldByName(QStringLiteral("CODIGO")).asString(); }

    bool aplicacion_ = (AplicacionDeWidgets(), true); // before the dialog below
    RaizDePrueba raiz_;
    std::unique_ptr<TVQN> vqn_;
    QPointer<TVPruebas> ventana_;
    TVPruebas *v = nullptr;
    TVBuscar b;
};

TEST_F(TVBuscarPrueba, TheSearchFoldsCaseAndAccentsButNotTheEneAndHonoursWildcards)
{
    pruebas::CapturaMensajes mensajes;
    // Only the fields a text can be found in: the flag and the one-letter mark are not offered.
    EXPECT_EQ(b.Campos, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"),
                                     QStringLiteral("FECHA"), QStringLiteral("IMPORTE")}));
    struct Caso {
        const char *texto;
        bool comodines;
        QStringList claves;
        const char *porque;
    };
    const Caso casos[] = {
        {"perez", false, {"000003", "000005"}, "small letters without accents find capitals with"},
        {"núñez", false, {"000001"}, "an eñe finds only eñes"},
        {"nunez", false, {"000004"}, "and an n no eñe"},
        {"jos*", true, {"000003", "000006"}, "an asterisk at the end: values that start so"},
        {"perez", true, {"000003", "000005"}, "no wildcard in the text: anywhere in the value"},
        {"p?rez*", true, {"000005"}, "one character, then anything"},
    };
    for (const Caso &c : casos) {
        QStringList esperadas;
        for (const QString &e : c.claves)
            esperadas << e;
        EXPECT_EQ(Buscar(QString::fromUtf8(c.texto), c.comodines), esperadas) << c.porque;
        EXPECT_EQ(b.ContadorLabel->text(), TVBuscar::TextoContador(int(esperadas.size())));
        EXPECT_TRUE(b.BuscarResultados->isEnabled());
    }
    EXPECT_TRUE(mensajes.textos.isEmpty());

    EXPECT_TRUE(Buscar(QStringLiteral("zzz")).isEmpty());
    EXPECT_EQ(mensajes.textos, QStringList{TVBuscar::TextoNoHallado});
    EXPECT_FALSE(b.BuscarResultados->isEnabled());
    QStringList textos;
    for (int i = 0; i < b.ComboBox1->count(); ++i)
        textos << b.ComboBox1->itemText(i);
    EXPECT_EQ(textos, (QStringList{QStringLiteral("zzz"), QStringLiteral("p?rez*"),
                                   QStringLiteral("jos*"), QStringLiteral("nunez"),
                                   QString::fromUtf8("núñez"), QStringLiteral("perez")}))
        << "each text searched once, the last on top";
}

TEST_F(TVBuscarPrueba, SearchingWithinTheResultsKeepsOnlyTheRowsThatMatchTheNewText)
{
    EXPECT_EQ(Buscar(QStringLiteral("ez")),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000003"),
                           QStringLiteral("000004"), QStringLiteral("000005")}));
    EXPECT_EQ(Buscar(QStringLiteral("rez"), false, true),
              (QStringList{QStringLiteral("000003"), QStringLiteral("000005")}));
    EXPECT_EQ(b.ContadorLabel->text(), TVBuscar::TextoContador(2));
    // Deselecting the name leaves no field where "rez" is found.
    b.ListBox1->item(1)->setSelected(false);
    pruebas::CapturaMensajes mensajes;
    EXPECT_TRUE(Buscar(QStringLiteral("rez"), false, true).isEmpty());
    EXPECT_EQ(mensajes.textos, QStringList{TVBuscar::TextoNoHallado});
}

TEST_F(TVBuscarPrueba, AResultOpensItsRecordInTheEditor)
{
    Buscar(QStringLiteral("josé pérez"));
    ASSERT_EQ(Claves(), QStringList{QStringLiteral("000003")});
    EXPECT_EQ(b.Resultado->topLevelItem(0)->text(1), u"JOSÉ PÉREZ GÓMEZ");
    v->Tabla.first();
    QString editado;
    QTimer::singleShot(0, v, [&] {
        auto *e = static_cast<TVEdPrueba *>(v->Editor);
        editado = e->isVisible() ? e->Nombre->text() : QString();
        e->BtnCancelar->click();
    });
    b.AbrirResultado(0);
    EXPECT_EQ(editado, u"JOSÉ PÉREZ GÓMEZ");
    EXPECT_EQ(Actual(), u"000003");
}

TEST_F(TVBuscarPrueba, AfterTheTableWasPackedAResultNeverOpensAnotherRecordAndTheSearchRunsAgain)
{
    Buscar(QStringLiteral("pérez"));
    ASSERT_EQ(Claves(), (QStringList{QStringLiteral("000003"), QStringLiteral("000005")}));

    // Another record goes and the table is optimised: the records after it are renumbered.
    {
        db::Table otro;
        otro.open(DirDatos, QStringLiteral("PRUEBA"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(otro.findKey({QStringLiteral("000002")}));
        otro.deleteRecord();
    }
    CerrarTablas({QString()});
    db::packTable(DirDatos, QStringLiteral("PRUEBA"));
    ReabrirTablas();
    v->Tabla.first();

    pruebas::CapturaMensajes mensajes;
    QSignalSpy terminadas(&b, &TVBuscar::busquedaTerminada);
    EXPECT_FALSE(b.IrAResultado(1)) << "record 5 holds another customer now";
    EXPECT_EQ(mensajes.textos,
              QStringList{TVBuscar::TextoResultadoCaducado(QStringLiteral("000005"))});
    EXPECT_EQ(Actual(), u"000001") << "the window stays where it was";
    // The search runs again by itself, and its results open the right records.
    ASSERT_TRUE(EsperarHasta([&] { return terminadas.count() == 1; }));
    EXPECT_EQ(Claves(), (QStringList{QStringLiteral("000003"), QStringLiteral("000005")}));
    EXPECT_TRUE(b.IrAResultado(1));
    EXPECT_EQ(Actual(), u"000005");
    EXPECT_TRUE(b.IrAResultado(0));
    EXPECT_EQ(Actual(), u"000003");
}

TEST_F(TVBuscarPrueba, ARecordDeletedByAnotherWorkstationIsReportedAndNothingOpens)
{
    Buscar(QStringLiteral("ramos"));
    ASSERT_EQ(Claves(), QStringList{QStringLiteral("000005")});
    {
        db::Table otro;
        otro.open(DirDatos, QStringLiteral("PRUEBA"), QStringLiteral("CODIGO"));
        ASSERT_TRUE(otro.findKey({QStringLiteral("000005")}));
        otro.deleteRecord();
    }
    v->Tabla.first();
    pruebas::CapturaMensajes mensajes;
    EXPECT_FALSE(b.IrAResultado(0));
    ASSERT_FALSE(mensajes.textos.isEmpty());
    EXPECT_EQ(mensajes.textos.first(), TVBuscar::TextoNoEncontrado(QStringLiteral("000005")));
    EXPECT_EQ(Actual(), u"000001");
    EXPECT_FALSE(v->Editor->isVisible());
}

TEST_F(TVBuscarPrueba, StoppingKeepsTheRowsFoundAndShowsNoMessage)
{
    pruebas::CapturaMensajes mensajes;
    b.ComboBox1->setEditText(QStringLiteral("pérez"));
    bool enMarcha = false;
    // The user stops as soon as the first row shows.
    QObject::connect(
        b.Resultado->model(), &QAbstractItemModel::rowsInserted, &b,
        [&] {
            enMarcha = !b.Detenido && b.BtnDetener->isEnabled() && !b.BuscarBtn->isEnabled() &&
                       b.Animate1->Activa();
            b.BtnDetener->click();
        },
        Qt::SingleShotConnection);
    b.BuscarBtn->click();
    ASSERT_TRUE(EsperarHasta([this] { return b.Detenido; }));
    EXPECT_TRUE(enMarcha);
    EXPECT_TRUE(b.Detenido);
    EXPECT_EQ(Claves(), QStringList{QStringLiteral("000003")}) << "000005 was not reached";
    EXPECT_TRUE(mensajes.textos.isEmpty());
    EXPECT_FALSE(b.BtnDetener->isEnabled());
    EXPECT_TRUE(b.BuscarResultados->isEnabled());
    EXPECT_FALSE(b.Animate1->Activa()) << "the animation plays only while a scan runs";
}

TEST_F(TVBuscarPrueba, AnotherWindowOrAForgottenOneStartsAfreshAndTheSameOneKeepsItsResults)
{
    Buscar(QStringLiteral("pérez"));
    b.ListBox1->item(0)->setSelected(false);
    b.Preparar(*v);
    EXPECT_EQ(Claves().size(), 2) << "the same window keeps its results";
    EXPECT_FALSE(b.ListBox1->item(0)->isSelected()) << "and the fields as the user left them";
    EXPECT_TRUE(b.BuscarResultados->isEnabled());

    b.Fichero = nullptr; // as OlvidarVentana leaves the program's dialog
    b.Preparar(*v);
    EXPECT_TRUE(Claves().isEmpty());
    EXPECT_TRUE(b.ListBox1->item(0)->isSelected());
    EXPECT_FALSE(b.BuscarResultados->isEnabled());
}

TEST_F(TVBuscarPrueba, TheWindowsBuscarOpensTheOneDialogAndASecondSearchIsRefused)
{
    TVBuscar *unico = TVBuscar::Instancia();
    ASSERT_TRUE(unico);
    EXPECT_EQ(TVBuscar::Instancia(), unico);
    pruebas::CapturaMensajes mensajes;
    bool visto = false;
    QTimer::singleShot(0, unico, [&] {
        visto = unico->isVisible() && unico->Fichero == v;
        unico->Buscar(*v); // while it shows
        unico->CancelBtn->click();
    });
    ASSERT_TRUE(v->ToolButton4->isEnabled());
    v->ToolButton4->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(mensajes.textos, QStringList{TVBuscar::TextoBusquedaActiva});
    EXPECT_EQ(unico->Fichero, v);
    ventana_->SubVentana()->close();
    EXPECT_TRUE(EsperarHasta([this] { return ventana_.isNull(); }));
    EXPECT_EQ(unico->Fichero, nullptr) << "a window that goes is forgotten";
}

} // namespace
