// The transfer wizard driven as a user does, offscreen, to the end of a run.
#include "traspaso_prueba.h"

#include "aplicacion_widgets.h"
#include "captura_mensajes.h"
#include "dbfread.h"
#include "transfer/principal.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

class Asistente : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, and the test bodies build
    // the wizard right after this.
    void SetUp() override { AplicacionDeWidgets(); }

    // From the first page to the last with the old installation chosen and its company checked.
    void HastaElFinal(TVVivoveroz &w)
    {
        // The window has to be shown because isVisible, used on the last page, is false for a
        // child of a hidden window.
        w.show();
        w.BtnSiguiente->click();
        EXPECT_EQ(w.LabelPaso->text(), QStringLiteral("Paso 2"));
        EXPECT_FALSE(w.BtnSiguiente->isEnabled()) << "no generation chosen yet";
        EXPECT_TRUE(w.RB1_2->isEnabled());
        EXPECT_TRUE(w.RB1_3->isEnabled());
        w.RB1_1->click();
        // A failed ASSERT leaves this method but not the test that called it, so the caller
        // carries on with the wizard on whatever page it had reached.
        ASSERT_TRUE(w.BtnSiguiente->isEnabled());
        w.BtnSiguiente->click();
        EXPECT_TRUE(w.Label2_1->text().contains(QStringLiteral("la versión 2.xx de Quantoria")));
        w.SeleccionarCarpeta(raiz.origen());
        ASSERT_TRUE(w.BtnSiguiente->isEnabled()) << "qn.bat and two .mem files";
        w.BtnSiguiente->click();
        ASSERT_EQ(w.EmprOrigen->count(), 1);
        EXPECT_EQ(w.EmprOrigen->item(0)->text(), QStringLiteral("00001 - Única empresa existente"));
        // Having a company in the list is not enough to go on: the button stays disabled until the
        // item is checked.
        EXPECT_FALSE(w.BtnSiguiente->isEnabled());
        w.EmprOrigen->item(0)->setCheckState(Qt::Checked);
        ASSERT_TRUE(w.BtnSiguiente->isEnabled());
        w.BtnSiguiente->click();
        EXPECT_TRUE(w.Panel2->isHidden()) << "one company only";
        EXPECT_TRUE(w.NuevaEmpresa->isChecked());
        w.BtnSiguiente->click();
        EXPECT_EQ(w.LabelPaso->text(), QStringLiteral("Paso 6"));
        EXPECT_TRUE(w.BtnVivoveroz->isVisible());
        EXPECT_FALSE(w.BtnSiguiente->isVisible());
    }

    static QStringList Lineas(const TVVivoveroz &w) { return w.Memo->toPlainText().split(u'\n'); }

    RaizTraspaso raiz;
};

TEST_F(Asistente, ARunGoesThroughEveryPageAndLogsToTheEnd)
{
    pruebas::CapturaMensajes cajas;
    TVVivoveroz w;
    HastaElFinal(w);
    QSignalSpy fin(&w, &TVVivoveroz::TraspasoTerminado);
    w.BtnVivoveroz->click();
    // This is checked between the click and the wait, so the run must still be in progress when
    // click returns. During that time the exit button cancels; the text goes back to "Salir" at
    // the end.
    EXPECT_EQ(w.BtnSalir->text(), QStringLiteral("Cancelar"));
    ASSERT_TRUE(fin.wait(20000));
    const QStringList lineas = Lineas(w);
    EXPECT_EQ(lineas.first(), QStringLiteral("INICIO DEL TRASPASO"));
    // The unreadable supplier and date that the user let go are a problem of the run.
    EXPECT_EQ(lineas.last(), QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS"));
    EXPECT_TRUE(lineas.contains(QStringLiteral("Dato ilegible en FACTGAS.DBF, registro 1, campo "
                                               "PROVEEDOR.")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("Final del traspaso del fichero BANCO CAJA")));
    // The lines are joined to search for a fragment, since contains on the list would match whole
    // lines.
    EXPECT_FALSE(lineas.join(u'\n').contains(QStringLiteral("Completado el 0%")))
        << "every percentage line was replaced";
    EXPECT_EQ(w.BtnSalir->text(), QStringLiteral("Salir"));
    EXPECT_TRUE(w.BtnImprimir->isVisible());
    EXPECT_TRUE(w.BtnAnterior->isVisible());
    // The unreadable supplier and date: one question and its warning.
    ASSERT_EQ(cajas.textos.size(), 2);
    EXPECT_TRUE(cajas.textos[0].contains(QStringLiteral("contiene datos corruptos")));
    EXPECT_EQ(dbfread::Leer(raiz.raiz(), QStringLiteral("EMPRESA")).size(), 1);
    EXPECT_EQ(dbfread::Leer(raiz.empresa(), QStringLiteral("CLIENTE")).size(), 3);
}

TEST_F(Asistente, TheFirstPageClosesWithoutAsking)
{
    // The capture would answer No to a question, which would keep the window open; that it closes
    // with no text captured shows that nothing was asked.
    pruebas::CapturaMensajes cajas(mrNo);
    TVVivoveroz w;
    w.show();
    w.BtnSalir->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(cajas.textos.isEmpty());
}

TEST_F(Asistente, TheFolderPassesOnlyWithTheFilesOfTheGeneration)
{
    TVVivoveroz w;
    w.show();
    w.BtnSiguiente->click();
    w.RB1_1->click();
    w.BtnSiguiente->click();
    struct Caso {
        const char *fichero;
        bool crear;
        bool pasa;
        const char *por_que;
    };
    // The cases build on one another and can't be reordered: the third .mem file is added and then
    // removed, and QN.BAT is removed before its lower-case namesake is created. With crear false
    // the file is deleted, and pasa is the expected state of the button.
    const Caso casos[] = {
        {"OTRO.MEM", true, false, "three .mem files"},
        {"OTRO.MEM", false, true, "back to two"},
        {"QN.BAT", false, false, "no qn.bat"},
        {"qn.bat", true, true, "qn.bat in lower case"},
    };
    for (const Caso &c : casos) {
        const QString ruta = raiz.origen() + u'/' + QLatin1String(c.fichero);
        if (c.crear) {
            // Opening for writing creates an empty file, which the wizard must accept: for qn.bat
            // the name decides, not the contents.
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(ruta);
        }
        // The data root is chosen in between so that the second call is a change of folder, not a
        // repeat of the one already chosen, after the files in it have changed.
        w.SeleccionarCarpeta(raiz.raiz());
        w.SeleccionarCarpeta(raiz.origen());
        EXPECT_EQ(w.BtnSiguiente->isEnabled(), c.pasa) << c.por_que;
    }
    // Any page but the first asks before the window closes.
    pruebas::CapturaMensajes cajas(mrNo);
    w.close();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(cajas.textos.size(), 1);
    EXPECT_EQ(cajas.textos[0],
              QStringLiteral("¿Esta seguro de querer abandonar el proceso de traspaso?"));
}

TEST_F(Asistente, CancelMidTableLeavesTheDataRootAsItWasAndEndsWithProblems)
{
    const auto antes = antigua::Contenido(raiz.raiz());
    TVVivoveroz w;
    HastaElFinal(w);
    // The user cancels while the unreadable-data question holds the run in the middle of a table.
    pruebas::CapturaMensajes cajas([&](const PeticionMensaje &p) -> TModalResult {
        if (p.texto.contains(QStringLiteral("contiene datos corruptos")))
            w.BtnSalir->click();
        if (p.texto == QStringLiteral("¿Seguro que desea cancelar el traspaso de esta empresa?"))
            return mrYes;
        return mrOk;
    });
    QSignalSpy fin(&w, &TVVivoveroz::TraspasoTerminado);
    w.BtnVivoveroz->click();
    ASSERT_TRUE(fin.wait(20000));
    EXPECT_TRUE(cajas.textos.contains(
        QStringLiteral("*** Traspaso de la empresa 00001 cancelado por el usuario ***")));
    EXPECT_EQ(Lineas(w).last(), QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS"));
    // The table was interrupted halfway, so an empty list of differences means that nothing of the
    // cancelled company remains in the data root.
    EXPECT_EQ(antigua::Diferencias(antigua::Contenido(raiz.raiz()), antes), QStringList());
    EXPECT_TRUE(w.BtnAnterior->isEnabled()) << "the user may go back and repeat";
}

TEST_F(Asistente, AnEngineThatCannotStartEndsTheRunWithProblems)
{
    TVVivoveroz w;
    HastaElFinal(w);
    // No companies table and no template to make it from.
    QFile::remove(raiz.raiz() + QStringLiteral("/EMPRESA._BF"));
    pruebas::CapturaMensajes cajas;
    QSignalSpy fin(&w, &TVVivoveroz::TraspasoTerminado);
    w.BtnVivoveroz->click();
    ASSERT_TRUE(fin.wait(20000));
    EXPECT_EQ(Lineas(w).last(), QStringLiteral("FIN DEL TRASPASO - HUBO PROBLEMAS"));
    EXPECT_EQ(cajas.textos.size(), 1);
}

TEST(PaginasDelRegistro, PutsEveryLineOnAnA4PageInTheLogsFont)
{
    AplicacionDeWidgets(); // text is measured in its font
    QStringList lineas;
    for (int i = 0; i < 150; ++i)
        lineas << (i % 10 == 0 ? QString() : QStringLiteral("Línea %1").arg(i));
    // Wider than the page: it goes on in the lines below, cut at blanks.
    lineas << QStringLiteral("palabra ").repeated(60).trimmed();
    const auto paginas = PaginasDelRegistro(lineas, QFont(QStringLiteral("Liberation Sans"), 10));
    ASSERT_GE(paginas.size(), 2u);
    int textos = 0;
    for (const report::Page &p : paginas) {
        EXPECT_EQ(p.size, QSizeF(210, 297));
        for (const report::Item &item : p.items) {
            // get_if gives null for another kind of item, so this also requires the pages to hold
            // nothing but text.
            const auto *t = std::get_if<report::TextItem>(&item);
            ASSERT_NE(t, nullptr);
            EXPECT_LE(t->rect.bottom(), 297);
            EXPECT_EQ(t->font.pointSize(), 10);
            ++textos;
        }
    }
    // The 135 short lines and the long one would make 136 items if the long line were not broken;
    // more than 136 proves that it takes at least two.
    EXPECT_GT(textos, 136) << "every line that has text, the long one in several";
    // The long line was added last, so the final item of the final page must be a piece of it. The
    // blank where a line is cut must not remain at its end.
    const auto &ultima = std::get<report::TextItem>(paginas.back().items.back());
    EXPECT_TRUE(ultima.lines.first().startsWith(QStringLiteral("palabra")));
    EXPECT_FALSE(ultima.lines.first().endsWith(u' '));
}

} // namespace
