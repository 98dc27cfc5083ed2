// The activity chooser of form 390: the epigraph lines, the group ranges, each radio's result,
// an empty list refused, and the dialog kept as it was left.
#include "taxforms/vorm390/seleccionactividad.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Windows-1252 lines as the agency writes them: section, four characters of epigraph (the last
// may be blank), description.
const QByteArray Fichero = "1011 GANADERIA DE EXPLOTACION INTENSIVA DE BOVINOS\r\n"
                           "10990OTRAS GANADERIAS\r\n"
                           "11510PRODUCCION DE ENERGIA\r\n"
                           "16471COMERCIO MENOR DE PRODUCTOS ALIMENTICIOS\r\n"
                           "16712RESTAURANTES DE DOS TENEDORES\r\n"
                           "18612ALQUILER DE LOCALES INDUSTRIALES\r\n"
                           "1861 ALQUILER DE VIVIENDAS\r\n"
                           "2011 INGENIEROS AGR\xd3NOMOS\r\n"
                           "3011 DIRECTORES DE CINE\r\n";

} // namespace

TEST(TVSelAct, ListsChoosesAndKeepsItsState)
{
    // Qt needs its application object before the first widget, and the dialog is built further
    // down.
    AplicacionDeWidgets();
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("epigrafe.tab"));
    {
        // The inner block closes the file, so the lines are on disk before CargarEpigrafes opens
        // it by its path.
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Fichero);
    }
    QStringList lineas;
    ASSERT_TRUE(CargarEpigrafes(ruta, &lineas, nullptr));
    // Section and epigraph keep their five places, and a blank fourth character stays: that is why
    // two blanks stand before the dash.
    EXPECT_EQ(lineas.first(),
              QStringLiteral("1011  - GANADERIA DE EXPLOTACION INTENSIVA DE BOVINOS"));

    // The group ranges: the four characters before ")" and the four seven places before them.
    EXPECT_EQ(GruposActividad().size(), 18);
    EXPECT_EQ(RangoDeGrupo(GruposActividad().first()),
              std::make_pair(QStringLiteral("10000"), QStringLiteral("10999")));
    // A group can span several hundreds: this one runs from 16400 up to the last number before
    // 16700.
    EXPECT_EQ(RangoDeGrupo(GruposActividad().at(9)),
              std::make_pair(QStringLiteral("16400"), QStringLiteral("16699")));
    EXPECT_EQ(RangoDeGrupo(GruposActividad().last()),
              std::make_pair(QStringLiteral("19000"), QStringLiteral("19999")));
    // "1011 " is read as 10110: listed under the first group; "1861 " as 18610 among landlords.
    EXPECT_EQ(EpigrafesEntre(lineas, QStringLiteral("10000"), QStringLiteral("10999")),
              (QStringList{QStringLiteral("011  - GANADERIA DE EXPLOTACION INTENSIVA DE BOVINOS"),
                           QStringLiteral("0990 - OTRAS GANADERIAS")}));
    // The section digit is cut from the results, and they keep the order of the file: 8612 comes
    // before 861 although 18610 is the lower number.
    EXPECT_EQ(EpigrafesEntre(lineas, QStringLiteral("18600"), QStringLiteral("18999")),
              (QStringList{QStringLiteral("8612 - ALQUILER DE LOCALES INDUSTRIALES"),
                           QStringLiteral("861  - ALQUILER DE VIVIENDAS")}));

    // item is the selected line of a list and libre the typed text; which of the two counts
    // depends on the radio.
    struct Caso {
        const char *porque;
        int radio;
        QString item, libre;
        bool acepta;
        QString descripcion, clave, epigrafe;
    };
    // These have the form EpigrafesEntre returns, without the section digit, so the section of the
    // result has to come from the radio.
    const QString bovinos = QStringLiteral("011  - GANADERIA DE EXPLOTACION INTENSIVA DE BOVINOS");
    const QString alquiler = QStringLiteral("8612 - ALQUILER DE LOCALES INDUSTRIALES");
    const QString ingeniero = QStringLiteral("011  - INGENIEROS AGRÓNOMOS");
    // The key is not the radio's number: radios 2 and 3 both give 2, and from there on it runs one
    // behind, 4 giving 3 and 7 giving 6. Radios 5 and 7 take the typed text and leave the epigraph
    // empty, while 6 ignores the typed "X" for a fixed description. Radios 1 and 4 need a selected
    // line and refuse without one. In "011 " the trailing blank is dropped from the epigraph.
    const std::vector<Caso> casos = {
        {"business epigraph with a blank",
         1,
         bovinos,
         {},
         true,
         QStringLiteral("GANADERIA DE EXPLOTACION INTENSIVA DE BOVINOS"),
         QStringLiteral("1"),
         QStringLiteral("011")},
        {"professional",
         2,
         ingeniero,
         {},
         true,
         QStringLiteral("INGENIEROS AGRÓNOMOS"),
         QStringLiteral("2"),
         QStringLiteral("011")},
        {"artistic",
         3,
         ingeniero,
         {},
         true,
         QStringLiteral("INGENIEROS AGRÓNOMOS"),
         QStringLiteral("2"),
         QStringLiteral("011")},
        {"landlord",
         4,
         alquiler,
         {},
         true,
         QStringLiteral("ALQUILER DE LOCALES INDUSTRIALES"),
         QStringLiteral("3"),
         QStringLiteral("8612")},
        {"farming not subject",
         5,
         {},
         QStringLiteral("HUERTA"),
         true,
         QStringLiteral("HUERTA"),
         QStringLiteral("4"),
         {}},
        {"no activity yet",
         6,
         {},
         QStringLiteral("X"),
         true,
         QStringLiteral("SUJETOS PASIVOS SIN ACTIVIDAD"),
         QStringLiteral("5"),
         {}},
        {"other not subject",
         7,
         {},
         QStringLiteral("CLASES <PARTICULARES>"),
         true,
         QStringLiteral("CLASES <PARTICULARES>"),
         QStringLiteral("6"),
         {}},
        {"an empty epigraph list is refused", 1, {}, {}, false, {}, {}, {}},
        {"an empty landlord list is refused", 4, {}, {}, false, {}, {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porque);
        TActividadElegida r;
        ASSERT_EQ(ResultadoActividad(c.radio, c.item, c.libre, &r), c.acepta);
        // After a refusal there is no result to compare, so r is not looked at.
        if (!c.acepta)
            continue;
        EXPECT_EQ(r.Descripcion, c.descripcion);
        EXPECT_EQ(r.Clave, c.clave);
        EXPECT_EQ(r.Epigrafe, c.epigrafe);
    }

    // The dialog: "&Aceptar" writes the row, "Salir" keeps it and the dialog as it was left.
    TVSelAct d(ruta);
    ASSERT_TRUE(d.Cargado());
    // The landlord list is filled from the start with the two 186 lines, before its radio is
    // chosen.
    EXPECT_EQ(d.ListBox2->count(), 2);
    EXPECT_FALSE(d.Edit1->isEnabled());
    // The index is the radio number used in the table above, so 4 is the landlord.
    d.RadioButton[4]->click();
    EXPECT_FALSE(d.ListBox1->isEnabled());
    EXPECT_EQ(d.ListBox2->count(), 2);
    // Row 0 is 8612, the first landlord line in the file.
    d.ListBox2->setCurrentRow(0);
    QLineEdit desc, clave, epi;
    // Elegir does not return until the dialog is closed, so the acceptance is queued beforehand
    // and runs once the dialog's event loop starts.
    QTimer::singleShot(0, &d, [&] { d.accept(); });
    EXPECT_TRUE(d.Elegir(&desc, &clave, &epi));
    EXPECT_EQ(desc.text(), QStringLiteral("ALQUILER DE LOCALES INDUSTRIALES"));
    EXPECT_EQ(clave.text(), QStringLiteral("3"));
    EXPECT_EQ(epi.text(), QStringLiteral("8612"));
    // The same dialog object is used again, now with the typed text enabled and the landlord list
    // disabled.
    d.RadioButton[7]->click();
    EXPECT_TRUE(d.Edit1->isEnabled());
    EXPECT_FALSE(d.ListBox2->isEnabled());
    d.Edit1->setText(QStringLiteral("x"));
    QTimer::singleShot(0, &d, [&] { d.reject(); });
    // Salir returns false and leaves the three fields with what the earlier acceptance wrote.
    EXPECT_FALSE(d.Elegir(&desc, &clave, &epi));
    EXPECT_EQ(desc.text(), QStringLiteral("ALQUILER DE LOCALES INDUSTRIALES"));
    // Leaving does not undo the choice: radio 7 stays checked, and the text typed as "x" is kept
    // in capitals.
    EXPECT_TRUE(d.RadioButton[7]->isChecked());
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("X"));

    // A missing file names itself and its folder.
    TVSelAct sin(dir.filePath(QStringLiteral("no/epigrafe.tab")));
    // The dialog can be built without its file; the failure is told by Cargado and ErrorCarga, not
    // by an exception.
    EXPECT_FALSE(sin.Cargado());
    EXPECT_TRUE(sin.ErrorCarga().contains(QStringLiteral("epigrafe.tab")));
    EXPECT_TRUE(sin.ErrorCarga().contains(dir.filePath(QStringLiteral("no"))));
}
