// The quarterly forms' window in the test's own process: the company's boxes, the 303 page's
// grids and result lists, and the export dialog's boxes per form.
#include "core/estado.h"
#include "core/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "taxforms/common/comun.h"
#include "taxforms/common/dlleditnum.h"
#include "taxforms/zareroz/vmods.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/core/raiz_prueba.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

void Empresa(const QString &nombre, const QString &cif)
{
    if (!QFile::exists(DirRed + QStringLiteral("EMPRESA.DBF")))
        db::createTable(DirRed, EstructuraEMPRESA());
    db::Table t;
    t.open(DirRed, QStringLiteral("EMPRESA"), QStringLiteral("CODIGO"));
    if (t.findKey({QStringLiteral("00001")}))
        t.edit();
    else
        t.append();
    t.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("00001"));
    t.fieldByName(QStringLiteral("NOMBRE")).setAsString(nombre);
    t.fieldByName(QStringLiteral("CIF")).setAsString(cif);
    t.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("28001 Madrid"));
    t.post();
}

void NombreGuardado(const QString &nombre)
{
    text::IniFile ini(DirDatos + QStringLiteral("Empresa.ini"));
    ini.writeString(QStringLiteral("Zareroz"), QStringLiteral("Nombre"), nombre);
    ASSERT_TRUE(ini.updateFile());
}

} // namespace

TEST(VMods, CompanyDataFillTheCommonBoxes)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    struct Caso {
        const char *nombre, *cif, *guardado, *apellidos, *nombrePila, *nif;
    } casos[] = {
        {"Talleres 2000, S.A.", "A-28/000001", "", "TALLERES 2000, S.A.", "", "A28000001"},
        {"Juan García López 2", "12345678-z", "", "JUAN GARCIA LOPEZ ", "", "12345678"},
        {"Juan García López", "12345678Z", "JUAN", "GARCIA LOPEZ", "JUAN", "12345678Z"},
        // The name saved is a whole word only.
        {"Juana Pérez", "12345678Z", "JUAN", "JUANA PEREZ", "", "12345678Z"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Empresa(QString::fromUtf8(c.nombre), QString::fromUtf8(c.cif));
        NombreGuardado(QString::fromUtf8(c.guardado));
        TVMods v;
        v.CargarDatosEmpresa(DirRed, QStringLiteral("00001"), nullptr);
        EXPECT_EQ(v.EditCIF->text(), QString::fromUtf8(c.nif));
        EXPECT_EQ(v.EditApellidos->text(), QString::fromUtf8(c.apellidos));
        EXPECT_EQ(v.EditNombre->text(), QString::fromUtf8(c.nombrePila));
        EXPECT_EQ(v.EditDelegacion->text(), QStringLiteral("28"));
    }
    {
        // What each common box lets through.
        TVMods t;
        struct {
            QLineEdit *caja;
            const char *tecleado, *queda;
        } teclas[] = {
            {t.EditEjercicio, "20a1-3", "2013"},
            {t.EditCIF, "12x34z5", "12X345"},
            {t.EditCIF, "b1234567c", "B1234567"},
            {t.EditNombre, "jose 2 o'neil", "JOSE  O'NEIL"},
            {t.EditApellidos, "ruiz & hijos, 2 (s.l.)", "RUIZ & HIJOS, 2 S.L."},
            {t.EditFecha300, "1a/2-13", "1/2-13"},
        };
        for (auto &k : teclas) {
            k.caja->clear();
            QTest::keyClicks(k.caja, QString::fromUtf8(k.tecleado));
            EXPECT_EQ(k.caja->text(), QString::fromUtf8(k.queda)) << k.tecleado;
        }
    }
    // The glyph button moves the first word of the surnames into the name.
    TVMods v;
    v.EditApellidos->setText(QStringLiteral("MARIA  DEL MAR"));
    v.EditNombre->setText(QStringLiteral("ANA"));
    v.BitBtn1Click();
    EXPECT_EQ(v.EditNombre->text(), QStringLiteral("ANA MARIA"));
    EXPECT_EQ(v.EditApellidos->text(), QStringLiteral("DEL MAR"));
    v.EditApellidos->setText(QStringLiteral("SOLO "));
    v.BitBtn1Click();
    EXPECT_EQ(v.EditApellidos->text(), QStringLiteral("SOLO "));
}

TEST(VMods, Page303RecomputesOnEveryChange)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    Empresa(QStringLiteral("Cal Pagès"), QStringLiteral("B12345678"));
    const char *cab3[] = {"Base", "%", "Cuota"};
    const char *fila[] = {"1.000,00", "21", "210,00"};
    const char *celdas[] = {cab3[0], cab3[1], cab3[2], fila[0], fila[1], fila[2]};
    const QnTablaModelo dev{2, 3, celdas, 1};
    const QnTablaModelo rec{2, 3, celdas, 0};
    const char *cab2[] = {"Base", "Cuota", "500", "105"};
    const QnTablaModelo ded{2, 2, cab2, 1};
    TVMods v;
    v.Preparar303(DirRed, QStringLiteral("00001"), 2013, 2, &dev, &rec, &ded, 0, 0,
                  QStringLiteral("Oficina"));
    EXPECT_EQ(v.ComboPeriodo->currentText(), QStringLiteral("2T"));
    EXPECT_EQ(v.StringGrid1->item(0, 0)->text(), QStringLiteral("1000,00"));
    EXPECT_EQ(v.StringGrid2->item(0, 0)->text(), QString()); // hidden in the settlement
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("105,00 Euros"));
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("A ingresar"));
    EXPECT_EQ(v.ComboPago300->count(), 3);
    // A base recomputes its row's quota; a quota typed stays.
    v.StringGrid1->item(0, 0)->setText(QStringLiteral("2000"));
    EXPECT_EQ(v.StringGrid1->item(0, 2)->text(), QStringLiteral("420,00"));
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("315,00 Euros"));
    v.StringGrid1->item(0, 2)->setText(QStringLiteral("50"));
    EXPECT_EQ(v.StringGrid1->item(0, 2)->text(), QStringLiteral("50"));
    EXPECT_EQ(v.LabelTotal->text(), QStringLiteral("-55,00 Euros"));
    EXPECT_EQ(v.ComboRes300->count(), 2);
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("A compensar"));
    EXPECT_TRUE(v.ComboPago300->isHidden());
    // Half the difference.
    v.EditAtribuible->AsignarValor(50);
    EXPECT_EQ(v.LabelAtribuible->text(), QStringLiteral("-27,50 Euros"));
    v.EditAComp->AsignarValor(-27.5);
    EXPECT_EQ(v.ComboRes300->currentText(), QStringLiteral("Sin actividad"));
}

TEST(VMods, ExportDialogAsksWhatEachFormNeeds)
{
    AplicacionDeWidgets();
    struct Caso {
        int pagina;
        bool fisica, complementaria;
        bool panel, observaciones, anterior, letras;
    } casos[] = {
        {pm303, true, false, false, false, false, false},
        {pm340, false, false, true, false, false, false},
        {pm111, false, true, true, false, true, false},
        {pm115, true, true, true, true, true, true},
        {pm130, false, true, true, true, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.pagina);
        TVDatInt d;
        d.Preparar(c.pagina, QStringLiteral("03"), c.fisica, c.complementaria,
                   QStringLiteral("2013"));
        EXPECT_EQ(!d.Panel1->isHidden(), c.panel);
        if (c.panel) {
            EXPECT_EQ(!d.Edit3->isHidden(), c.observaciones);
            EXPECT_EQ(!d.Edit4->isHidden(), c.anterior);
            EXPECT_EQ(!d.Edit5->isHidden(), c.letras);
        }
        EXPECT_EQ(d.Edit6->text(),
                  QStringLiteral("Modelo") + CodigoModelo(c.pagina) + QStringLiteral("-2013-03"));
    }
    TVDatInt d;
    d.Preparar(pm340, QStringLiteral("01"), false, false, QStringLiteral("2013"));
    d.SeleccionarCarpeta(QDir::tempPath());
    d.Edit1->setText(QStringLiteral("ANA"));
    d.Edit2->setText(QStringLiteral("91234567"));
    EXPECT_FALSE(d.Button1->isEnabled());
    d.Edit2->setText(QStringLiteral("912345678"));
    EXPECT_TRUE(d.Button1->isEnabled());
    d.Edit6->clear();
    QTest::keyClicks(d.Edit6, QStringLiteral("a/b:c*d?e\"f|g<h>i\\j"));
    EXPECT_EQ(d.Edit6->text(), QStringLiteral("abcdefghij"));
    QTest::keyClicks(d.Edit2, QStringLiteral("x"));
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("912345678"));
    // Cancelled: the contact kept in the settings stays.
    Comun().ModContacto = QStringLiteral("PEPE");
    pruebas::CapturaMensajes mensajes(mrYes);
    QTimer::singleShot(0, &d, [&d] { d.Button2->click(); });
    EXPECT_FALSE(d.Ejecutar(pm340, QStringLiteral("01"), false, false, QStringLiteral("2013")));
    EXPECT_EQ(Comun().ModContacto, QStringLiteral("PEPE"));
    LiberarComun();
}
