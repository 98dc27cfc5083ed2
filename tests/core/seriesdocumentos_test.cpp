// The current series of the document kinds, their notification, and the series combo filled from
// a document table.
#include "core/aplicacion.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/seriesdocumentos.h"

#include "raiz_prueba.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/qt_printers.h"

#include "platform/db/table.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class SeriesDocumentos : public ::testing::Test {};

// A series is padded or cut to three characters before it is stored, and a null one becomes three
// blanks. Kind 7 lies outside the six kinds, 0 to 5, and must cause neither a store nor a signal.
TEST_F(SeriesDocumentos, EnviarSerieStoresThreeCharactersAndTellsEveryWindowBeforeReturning)
{
    QStringList oido;
    QObject ventana;
    // Sender and receiver live in the same thread, so the lambda runs inside EnviarSerie and can
    // see what is already stored at that moment.
    QObject::connect(
        &Aplicacion(), &TAplicacion::serieCambiada, &ventana, [&](int tipo, const QString &serie) {
            // The receiver finds the series already stored.
            oido << QStringLiteral("%1:[%2]:[%3]").arg(tipo).arg(serie, SerieActual[size_t(tipo)]);
        });
    EnviarSerie(tsAlbaranes, u"A"_qs);
    EnviarSerie(tsGastos, u"ABCD"_qs);
    EnviarSerie(tsIngresos, QString());
    EnviarSerie(7, u"X"_qs); // no such kind
    EXPECT_EQ(oido, (QStringList{u"1:[A  ]:[A  ]"_qs, u"4:[ABC]:[ABC]"_qs, u"0:[   ]:[   ]"_qs}));
    EXPECT_EQ(SerieActual[1], u"A  "_qs);
    EXPECT_EQ(SerieActual[4], u"ABC"_qs);

    oido.clear();
    // Each of the six kinds is announced in order, even tsIngresos, which was already blank.
    BorrarSeries();
    EXPECT_EQ(oido, (QStringList{u"0:[   ]:[   ]"_qs, u"1:[   ]:[   ]"_qs, u"2:[   ]:[   ]"_qs,
                                 u"3:[   ]:[   ]"_qs, u"4:[   ]:[   ]"_qs, u"5:[   ]:[   ]"_qs}));
    EXPECT_EQ(FicheroDocumento(tsPresupuestos),
              QStringLiteral("PRESUPU") + DigitoActividad + u".DBF"_qs);
}

// Shares its name with the function under test, so the tests call ::LlenarSeries. The member raiz
// is built before the constructor body runs, so the data root exists when the table is created.
class LlenarSeries : public SeriesDocumentos {
protected:
    LlenarSeries()
    {
        AplicacionDeWidgets();
        // The activity is given as an index from zero: 1 selects the files ending in 2, hence
        // INGRESO2 below.
        RaizDePrueba::FijarActividad(1);
        CrearTablaSiFalta(u"INGRESO2"_qs, true, QString());
    }

    void Documentos(const QStringList &numeros)
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(u"INGRESO2"_qs);
        t.open();
        for (const QString &n : numeros) {
            t.append();
            t.fieldByName(u"NUMERO"_qs).setAsString(n);
            t.post();
        }
    }

    static QStringList Elementos(const QComboBox &combo)
    {
        QStringList l;
        for (int i = 0; i < combo.count(); ++i)
            l << combo.itemText(i);
        return l;
    }

    RaizDePrueba raiz;
};

TEST_F(LlenarSeries, AnEmptyTableGivesTheGeneralSeriesAlone)
{
    QComboBox combo;
    ::LlenarSeries(&combo, tsIngresos);
    EXPECT_EQ(Elementos(combo), QStringList{u"   "_qs});
    EXPECT_EQ(combo.currentText(), u"   "_qs);
}

TEST_F(LlenarSeries, TheTableGivesItsDistinctSeriesInOrderAndTheCurrentOneIsSelected)
{
    // Nine numbers holding six series, entered out of order. The series is the first three
    // characters, so "A 12400001" belongs to "A 1" and not to "A  ".
    Documentos({u"B  0000002"_qs, u"   2400001"_qs, u"A  2400001"_qs, u"B  0000001"_qs,
                u"   2400002"_qs, u"A 12400001"_qs, u"Z9Z0000001"_qs, u"ZZZ0000001"_qs,
                u"ZZZ0000002"_qs});
    QComboBox combo;
    combo.addItems({u"vieja"_qs});
    SerieActual[0] = u"B  "_qs;
    // The spies are attached after the old item is added, so they count only the signals that the
    // filling lets through.
    QSignalSpy cambios(&combo, &QComboBox::currentTextChanged);
    QSignalSpy indices(&combo, &QComboBox::currentIndexChanged);
    ::LlenarSeries(&combo, tsIngresos);
    EXPECT_EQ(Elementos(combo),
              (QStringList{u"   "_qs, u"A  "_qs, u"A 1"_qs, u"B  "_qs, u"Z9Z"_qs, u"ZZZ"_qs}));
    EXPECT_EQ(combo.currentText(), u"B  "_qs);
    EXPECT_EQ(cambios.size(), 1); // once, after filling
    EXPECT_EQ(indices.size(), 1);

    // The same text again: no change signal.
    ::LlenarSeries(&combo, tsIngresos);
    EXPECT_EQ(cambios.size(), 1);

    // A current series the table does not hold selects the first item.
    SerieActual[0] = u"Q  "_qs;
    ::LlenarSeries(&combo, tsIngresos);
    EXPECT_EQ(combo.currentText(), u"   "_qs);
    EXPECT_EQ(cambios.size(), 2);
}

// The blank item appears for an empty table or when some number has a blank series, and neither
// holds here.
TEST_F(LlenarSeries, WithoutGeneralSeriesThereIsNoBlankItem)
{
    Documentos({u"F  0000001"_qs, u"R  0000001"_qs});
    QComboBox combo;
    ::LlenarSeries(&combo, tsIngresos);
    EXPECT_EQ(Elementos(combo), (QStringList{u"F  "_qs, u"R  "_qs}));
}

TEST_F(LlenarSeries, AMissingTableFailsAndTheComboKeepsItsItems)
{
    QComboBox combo;
    combo.addItems({u"A  "_qs});
    // The constructor creates a table for tsIngresos only. The failure must come before the combo
    // is cleared, so the old item is still there afterwards.
    EXPECT_ANY_THROW(::LlenarSeries(&combo, tsPedidos));
    EXPECT_EQ(Elementos(combo), QStringList{u"A  "_qs});
}

} // namespace
