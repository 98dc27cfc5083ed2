// "&Imprimir" of the delivery-note conversion window: each invoice is stored, then printed with
// the invoice format in the copies asked for, after its group has ended; on the test's own CUPS
// server the jobs reach the virtual PDF printer.
#include "documents/conversores.h"

#include "conversor_prueba.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/impresor_prueba.h"

#include "core/estado.h"
#include "core/hintstringgrid.h"
#include "core/opcionesdm.h"
#include "output/impresor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace convprueba;
using impprueba::EmpresaImpresion;

namespace {

// A small invoice format: party and number at the top, the lines' descriptions, the total.
QString FormatoFactura()
{
    QString objetos;
    // The counter numbers the object sections from 1 in the order of the calls, so this format
    // ends up with Objeto1 to Objeto4.
    int n = 0;
    auto anadir = [&](int banda, const char *campo, double x, double y, double ancho) {
        ++n;
        objetos += QStringLiteral("[Objeto%1]\nBanda=%2\nTipo=%3\nCampo=%4\nPosX=%5\nPosY=%6\n"
                                  "TamX=%7\nTamY=5\n")
                       .arg(n)
                       .arg(banda)
                       .arg(banda == 1 ? 5 : 2)
                       .arg(QString::fromLatin1(campo))
                       .arg(x)
                       .arg(y)
                       .arg(ancho);
    };
    anadir(0, "F>NOMBREF", 10, 5, 90);
    anadir(0, "F>NUMERO", 120, 5, 40);
    anadir(1, "CONCEPTO", 10, 0, 90);
    anadir(2, "TOTAL_PAG", 150, 0, 40);
    // NumCopias=2 is the figure Preparar expects to find in Copias1 before it sets its own, so the
    // two must change together.
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\nNumCopias=2\n"
                          "[Banda0]\nAlto=25\n[Banda1]\nAlto=6\n[Banda2]\nAlto=20\n") +
           objetos;
}

// Each test starts with a fresh company holding two delivery notes for different customers.
// Preparar then opens the conversion window on them, and the test clicks the print button itself.
class ConversoresImpresion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The company comes first because the format and the notes below are stored in it.
        e_ = std::make_unique<EmpresaImpresion>();
        OpcionesDM.AvisarFormatos = false;
        e_->Formato(QStringLiteral("factura.fmt"), FormatoFactura());
        Crear({tdAlbaranes,
               QStringLiteral("   1"),
               QStringLiteral("Cliente Uno S.A."),
               {L("ART1", "1", "10", "21", "Tornillo de acero")}});
        Crear({tdAlbaranes,
               QStringLiteral("   2"),
               QStringLiteral("Cliente Dos"),
               {L("ART2", "1", "10", "21", "Tuerca")}});
    }
    void TearDown() override
    {
        // The window goes before the company it was opened on. The members are declared in the
        // order that gives the same sequence if they are destroyed without this.
        v_.reset();
        e_.reset();
    }
    // The window with both notes selected and the copies asked for.
    void Preparar(int copias)
    {
        // On a second call the new window is built before the assignment destroys the previous
        // one, so both exist for a moment.
        v_ = std::make_unique<TVConAlb>();
        v_->setModal(false);
        v_->show();
        v_->BitBtn4->click();
        v_->BitBtn5->click();
        // A failure here returns from Preparar alone; the test that called it carries on.
        ASSERT_EQ(TVConversorDoc::Filas(v_->StringGrid2).size(), 2);
        EXPECT_EQ(v_->Copias1->value(), 2) << "the format's copies";
        v_->Copias1->setValue(copias);
        // Zero copies must leave the button disabled: Preparar(0) expects false here, Preparar(1)
        // and Preparar(2) expect true.
        EXPECT_EQ(v_->BotonImprimir->isEnabled(), copias > 0);
        // Only the start of the hint is compared, so the text after the quotation mark is left
        // open.
        EXPECT_TRUE(v_->BotonImprimir->toolTip().startsWith(QStringLiteral("Imprimir con \"")))
            << v_->BotonImprimir->toolTip().toStdString();
    }

    std::unique_ptr<EmpresaImpresion> e_;
    std::unique_ptr<TVConAlb> v_;
};

TEST_F(ConversoresImpresion, ImprimirStoresEachInvoiceThenPrintsItsCopies)
{
    pruebas::CapturaMensajes mensajes;
    // This call is made just for its checks with zero copies; nothing is clicked, and the next
    // call finds both notes still there to convert.
    Preparar(0);
    Preparar(1);
    v_->BotonImprimir->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_FALSE(v_->isVisible()) << "Imprimir closes the window";
    ASSERT_EQ(e_->trabajos.size(), 2u) << "one job per invoice, one copy each";
    QStringList textos;
    // Gathers the text items of all pages of both jobs. The lines of one item are joined with a
    // space, so a text broken over several lines counts as one entry.
    for (const auto &paginas : e_->trabajos)
        for (const report::Page &p : paginas)
            for (const report::Item &i : p.items)
                if (const auto *t = std::get_if<report::TextItem>(&i))
                    textos << t->lines.join(u' ');
    // The list is searched for whole entries, not fragments. This customer comes from the first
    // note and "Tuerca" from a line of the second, so together they show that both notes were
    // printed, heading and lines.
    EXPECT_TRUE(textos.contains(QStringLiteral("Cliente Uno S.A.")))
        << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Tuerca")));
    EXPECT_EQ(Numeros(tdIngresos).size(), 3) << "the two invoices beside the company's one";
}

TEST_F(ConversoresImpresion, ImprimirReachesTheVirtualPdfPrinterOfCups)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    // Must stay in scope until the printing is over: while it lives the pages go to CUPS instead
    // of being collected in the company's trabajos.
    const impprueba::ImpresionEnCups enCups;
    pruebas::CapturaMensajes mensajes;
    Preparar(2);
    v_->BotonImprimir->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 4);
    ASSERT_EQ(trabajos.size(), 4) << "two invoices, two copies each";
    bool uno = false;
    for (const auto &trabajo : trabajos) {
        EXPECT_TRUE(trabajo.completado);
        // The jobs may come in any order, so one match among the four is enough, and once found
        // the remaining texts are not fetched.
        uno =
            uno || servidor.TextoDocumento(trabajo.id).contains(QStringLiteral("Cliente Uno S.A."));
    }
    EXPECT_TRUE(uno);
    EXPECT_GT(QFileInfo(servidor.Salida(QStringLiteral("PDF"))).size(), 0);
    EXPECT_TRUE(e_->trabajos.empty()) << "the pages went to CUPS";
}

} // namespace
