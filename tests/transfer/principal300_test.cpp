// The transfer wizard on installations of generations 4.00 and 3.00, driven offscreen: several
// companies, a failing one, and the program settings copied only after a run without problems.
#include "traspaso300_prueba.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "platform/text/inifile.h"
#include "transfer/principal.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// G picks both the installation that is built and the radio button that is clicked. TEST_F needs a
// plain class name, which the two aliases below provide.
template <char G>
class AsistenteDe : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        // The settings file is put in the old folder before each test, and its Impresora entry is
        // what AjustesCopiados later looks for among the new settings.
        QFile ini(raiz.origen() + QStringLiteral("/Quantoria.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\r\nImpresora=Laser\r\n");
    }

    // The whole wizard with both companies checked; detener chooses "Detener el traspaso
    // completamente". Returns the log.
    QStringList Ejecutar(bool detener)
    {
        pruebas::CapturaMensajes cajas;
        TVVivoveroz w;
        w.show();
        w.BtnSiguiente->click();
        // Generation 3 belongs to RB1_2 and generation 4 to RB1_3; a wrong pairing would offer the
        // folder to the checks of another generation.
        QRadioButton *generacion = G == '3' ? w.RB1_2 : w.RB1_3;
        EXPECT_TRUE(generacion->isEnabled());
        generacion->click();
        w.BtnSiguiente->click();
        w.SeleccionarCarpeta(raiz.origen());
        EXPECT_TRUE(w.BtnSiguiente->isEnabled()) << "the program and the companies table";
        w.BtnSiguiente->click();
        EXPECT_EQ(w.EmprOrigen->count(), 2);
        // The ASSERT macros return without a value and can't be used in a function that returns a
        // list, so the early return is written out. It keeps the lines below from using items that
        // don't exist.
        if (w.EmprOrigen->count() != 2)
            return {};
        EXPECT_EQ(w.EmprOrigen->item(0)->text(), QStringLiteral("00001 - PRIMERA SL"));
        EXPECT_EQ(w.EmprOrigen->item(1)->text(), QStringLiteral("00002 - SEGUNDA SL"));
        for (int i = 0; i < 2; ++i)
            w.EmprOrigen->item(i)->setCheckState(Qt::Checked);
        w.BtnSiguiente->click();
        EXPECT_FALSE(w.Panel2->isHidden()) << "two companies";
        (detener ? w.RadioButton3 : w.RadioButton4)->click();
        w.BtnSiguiente->click();
        // The spy must exist before the click. wait counts a signal that arrives while it is
        // waiting, so the run has to be still under way when click returns; it gets up to 60
        // seconds.
        QSignalSpy fin(&w, &TVVivoveroz::TraspasoTerminado);
        w.BtnVivoveroz->click();
        EXPECT_TRUE(fin.wait(60000));
        // The captured texts are copied out because cajas ends with this method. A second call
        // replaces them, so avisos holds the messages of the latest run.
        avisos = cajas.textos;
        return w.Memo->toPlainText().split(u'\n');
    }

    bool Traspasada(const QString &codigo) const
    {
        // The presence of INGRESO1 in the company's new folder stands for a company that was
        // transferred.
        return QFileInfo::exists(raiz.empresa(codigo) + QStringLiteral("/INGRESO1.DBF"));
    }
    bool AjustesCopiados() const
    {
        return text::IniFile(FicheroIni).valueExists(u"General"_qs, u"Impresora"_qs);
    }
    void EstropearPrimera() const
    {
        QFile f(raiz.origen() + QStringLiteral("/00001/GASTOS1.DBF"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Five bytes are cut off the end of a table of company 00001, while 00002 stays whole and
        // can show whether the run went on.
        f.resize(f.size() - 5);
    }

    RaizTraspaso300 raiz{G};
    QStringList avisos;
};

using Asistente400 = AsistenteDe<'4'>;
using Asistente300 = AsistenteDe<'3'>;

TEST_F(Asistente400, ACleanRunTransfersBothCompaniesAndCopiesTheSettingsOnce)
{
    const QStringList log = Ejecutar(false);
    EXPECT_TRUE(Traspasada(QStringLiteral("00001")));
    EXPECT_TRUE(Traspasada(QStringLiteral("00002")));
    // Two companies are transferred but the settings line must appear once: the copy belongs to
    // the run, not to a company.
    EXPECT_EQ(log.count(QStringLiteral("Traspasada la configuración de Quantoria")), 1);
    EXPECT_TRUE(AjustesCopiados());
    // contains compares whole lines, so the ending with "HUBO PROBLEMAS" would not satisfy this.
    EXPECT_TRUE(log.contains(QStringLiteral("FIN DEL TRASPASO")));
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(u'\n').toStdString();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass of each step is gone";
}

TEST_F(Asistente400, AFailedFirstCompanyStopsOrGoesOnAndTheSettingsStayBehind)
{
    EstropearPrimera();
    // The order matters because both passes share one data root. Stopping comes first, while 00002
    // has not been transferred yet; the other way round, its tables from the earlier pass would
    // make Traspasada true and the stopping pass would fail.
    for (const bool detener : {true, false}) {
        const QStringList log = Ejecutar(detener);
        EXPECT_EQ(log.last(), QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS")) << detener;
        ASSERT_EQ(avisos.size(), 1);
        EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("No se pudo traspasar el fichero GASTOS1")))
            << avisos[0].toStdString();
        EXPECT_FALSE(Traspasada(QStringLiteral("00001")));
        EXPECT_EQ(Traspasada(QStringLiteral("00002")), !detener);
        // The settings stay behind in both passes, even when the second company went through after
        // the first one failed.
        EXPECT_FALSE(AjustesCopiados());
        EXPECT_FALSE(log.contains(QStringLiteral("Traspasada la configuración de Quantoria")));
    }
}

TEST_F(Asistente400, TheCompanyListLeavesTheOldCompaniesTableAsItWas)
{
    // A table the old program left half-written: opening it for writing would mend it.
    MarcarAMedias(raiz.origen() + QStringLiteral("/EMPRESA.DBF"));
    // The fingerprints include the half-written mark and are taken before the wizard sees the
    // folder, so a mend made while listing the companies would change them.
    const auto antes = Huellas(raiz.origen());
    pruebas::CapturaMensajes cajas;
    TVVivoveroz w;
    w.BtnSiguiente->click();
    w.RB1_3->click();
    w.BtnSiguiente->click();
    w.SeleccionarCarpeta(raiz.origen());
    w.BtnSiguiente->click();
    EXPECT_EQ(w.EmprOrigen->count(), 2);
    EXPECT_EQ(cajas.textos, QStringList());
    EXPECT_EQ(Huellas(raiz.origen()), antes);
}

TEST_F(Asistente300, WithoutTheBankDirectoryNoCompanyIsTouched)
{
    db::deleteTable(raiz.raiz(), QStringLiteral("NRBE"));
    // The snapshot follows the deletion of NRBE from the data root; taken earlier, it would report
    // that deletion as a change made by the run.
    const auto antes = antigua::Contenido(raiz.raiz());
    const QStringList log = Ejecutar(false);
    EXPECT_EQ(log.last(), QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS"));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("NRBE.DBF")));
    EXPECT_FALSE(Traspasada(QStringLiteral("00001")));
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList());
}

} // namespace
