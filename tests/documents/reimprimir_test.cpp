// Reprinting documents, offscreen on the printers of a test company: the range, the copies and
// the stamp (the choices follow the copies), orders on their own printer with no stamp, an empty
// range, "Cancelar" in the middle of a run; and the prints of the browses that go through the
// same printers ("Imprimir duplicado", the stamp menu of button 1, "Guardar como PDF...").
#include "documents/reimprimir.h"

#include "documents/abonar.h"
#include "documents/abono.h"
#include "documents/correodocumentos.h"
#include "documents/vdocumentos.h"

#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/output/cups_prueba.h"
#include "tests/output/impresor_prueba.h"

#include "core/estado.h"
#include "core/rapidos.h"
#include "frame/lanzadores.h"
#include "core/seriesdocumentos.h"
#include "output/confdorizev.h"
#include "output/dorizev.h"
#include "output/guardarpdf.h"
#include "output/imprform.h"
#include "platform/db/table.h"
#include "platform/mail/outbox.h"
#include "output/impresor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using impprueba::EmpresaImpresion;
using impprueba::kNumero;

namespace {

// A page format with the document's number and its stamp.
QString FormatoSello(const char *numero)
{
    return QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=0\nPapel=9\n[Banda0]\nAlto=20\n"
                          "[Banda1]\nAlto=5\n[Banda2]\nAlto=10\n"
                          "[Objeto1]\nBanda=0\nTipo=2\nCampo=COPDUP\nPosX=10\nPosY=5\nTamX=50\n"
                          "TamY=6\n[Objeto2]\nBanda=0\nTipo=2\nCampo=%1\nPosX=80\nPosY=5\n"
                          "TamX=50\nTamY=6\n")
        .arg(QString::fromLatin1(numero));
}

class Reimprimir : public ::testing::Test {
protected:
    void SetUp() override
    {
        e_ = std::make_unique<EmpresaImpresion>();
        OpcionesDM.AvisarFormatos = false;
        TextoCopia = QStringLiteral("COPIA");
        TextoDuplicado = QStringLiteral("DUPLICADO");
        e_->Formato(QStringLiteral("factura.fmt"), FormatoSello("F>NUMERO"));
        e_->Formato(QStringLiteral("Pedido.fmt"), FormatoSello("D>NOMBREF"));
        for (int i = 0; i < 5; ++i)
            if (TImpresor *p = i <= 2   ? static_cast<TImpresor *>(ImpresoresFAP(i))
                               : i == 3 ? static_cast<TImpresor *>(ImpresorM())
                                        : static_cast<TImpresor *>(ImpresorD()))
                p->ReiniciarFormato(false);
        // Two more invoices of series A after the company's one.
        for (const char *n : {"A  2600002", "A  2600003"})
            impprueba::Anadir(DirDatos, QStringLiteral("INGRESO1.DBF"),
                              {{QStringLiteral("NUMERO"), QString::fromLatin1(n)},
                               {QStringLiteral("NOMBREF"), QStringLiteral("Cliente Uno S.A.")},
                               {QStringLiteral("BASE1"), 10.0},
                               {QStringLiteral("IVA1"), 21.0},
                               {QStringLiteral("EURO"), true}});
        guarda_ = std::make_unique<GuardaLanzadores>();
        RegistrarReimpresion();
    }
    void TearDown() override
    {
        v_.reset();
        FijarServiciosImpresores({});
        FijarServiciosDocumentos({});
        guarda_.reset();
        e_.reset();
    }
    TVReimprimir &Ventana()
    {
        v_ = std::make_unique<TVReimprimir>();
        v_->setModal(false);
        v_->show();
        return *v_;
    }
    // The stamp and number each job's first page shows.
    QStringList Trabajos() const
    {
        QStringList r;
        for (const auto &paginas : e_->trabajos)
            r << impprueba::TextosPagina(paginas.front()).join(u'|');
        return r;
    }

    std::unique_ptr<EmpresaImpresion> e_;
    std::unique_ptr<GuardaLanzadores> guarda_;
    std::unique_ptr<TVReimprimir> v_;
};

TEST_F(Reimprimir, TheRangeIsPrintedWithTheStampChosenAndTheChoicesFollowTheCopies)
{
    TVReimprimir &v = Ventana();
    EXPECT_TRUE(v.Tipos[0]->isChecked());
    EXPECT_FALSE(v.BtnAceptar->isEnabled());
    EXPECT_TRUE(v.BtnAceptar->toolTip().startsWith(QStringLiteral("Imprimir con \"")))
        << v.BtnAceptar->toolTip().toStdString();
    const int a = v.ComboSerie->findText(QStringLiteral("A  "));
    ASSERT_GE(a, 0);
    v.ComboSerie->setCurrentIndex(a);
    EXPECT_EQ(SerieActual[0], QStringLiteral("A  ")) << "the series becomes current";
    v.Edit1->setText(QStringLiteral("2600003"));
    v.Edit2->setText(QStringLiteral("2600002"));
    EXPECT_FALSE(v.BtnAceptar->isEnabled()) << "the first above the second";
    v.Edit1->setText(QStringLiteral("2600002"));
    v.Edit2->setText(QStringLiteral("2600003"));
    EXPECT_TRUE(v.BtnAceptar->isEnabled());

    // The stamp choices: three with one copy (Copia first), two with more.
    QStringList textos;
    for (QRadioButton *r : v.Sellos)
        textos << r->text();
    EXPECT_EQ(textos, (QStringList{"&Original", "&Copia", "D&uplicado"}));
    EXPECT_EQ(v.Sello(), 1);
    v.EditNum1->setValue(2);
    textos.clear();
    for (QRadioButton *r : v.Sellos)
        textos << r->text();
    EXPECT_EQ(textos, (QStringList{"&Original y copias", "D&uplicado"}));
    EXPECT_EQ(v.Sello(), 0);
    v.EditNum1->setValue(1);
    EXPECT_EQ(v.Sellos.size(), 3);
    EXPECT_EQ(v.Sello(), 1);
    v.Sellos.last()->setChecked(true);
    Guardar(&v, QStringLiteral("reimprimir"));

    pruebas::CapturaMensajes mensajes;
    v.BtnAceptar->click();
    for (int i = 0; i < 10 && v.Ejecutando(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Trabajos(), (QStringList{"DUPLICADO|A/2600002", "DUPLICADO|A/2600003"}));
    EXPECT_EQ(v.result(), QDialog::Accepted) << "a finished run closes the dialog";
}

TEST_F(Reimprimir, AnEmptyRangeIsToldAndOrdersPrintOnTheirOwnPrinterWithoutStamp)
{
    TVReimprimir &v = Ventana();
    v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(QStringLiteral("A  ")));
    v.Edit1->setText(QStringLiteral("2700000"));
    v.Edit2->setText(QStringLiteral("2700009"));
    {
        pruebas::CapturaMensajes mensajes;
        v.BtnAceptar->click();
        EXPECT_EQ(mensajes.textos,
                  QStringList{QStringLiteral("No hay documentos entre esos números.")});
    }
    EXPECT_TRUE(e_->trabajos.empty());

    impprueba::Anadir(DirDatos, QStringLiteral("PEDIDOS1.DBF"),
                      {{QStringLiteral("NUMERO"), QStringLiteral("   2600009")},
                       {QStringLiteral("NOMBREF"), QStringLiteral("Proveedor Siete S.L.")},
                       {QStringLiteral("EURO"), true}});
    TVReimprimir &p = Ventana();
    p.Tipos[4]->setChecked(true);
    EXPECT_FALSE(p.RadioGroup2->isEnabled()) << "orders have no stamp";
    EXPECT_EQ(p.RBase1->Archivo(), arPedidos);
    p.Edit1->setText(QStringLiteral("2600009"));
    p.Edit2->setText(QStringLiteral("2600009"));
    p.Sellos.last()->setChecked(true);
    pruebas::CapturaMensajes mensajes;
    p.BtnAceptar->click();
    for (int i = 0; i < 10 && p.Ejecutando(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Trabajos(), QStringList{"|Proveedor Siete S.L."}) << "the order, with no stamp";
}

TEST_F(Reimprimir, CancelarStopsAfterTheDocumentInCourseAndKeepsTheDialog)
{
    TVReimprimir &v = Ventana();
    v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(QStringLiteral("A  ")));
    v.Edit1->setText(QStringLiteral("2600001"));
    v.Edit2->setText(QStringLiteral("2600003"));
    v.BtnAceptar->click();
    ASSERT_TRUE(v.Ejecutando());
    QCoreApplication::processEvents(); // the first document
    v.BtnCancelar->click();
    EXPECT_FALSE(v.Ejecutando());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(e_->trabajos.size(), 1u);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.BtnAceptar->isEnabled()) << "ready for another run";
    v.BtnCancelar->click();
    EXPECT_FALSE(v.isVisible()) << "with no run, Cancelar closes";
}

TEST_F(Reimprimir, TheBrowsesPrintDuplicatesAndStampsThroughTheSamePrinters)
{
    const TServiciosDocumentos &s = ServiciosDocumentos();
    ASSERT_TRUE(s.ImprimirDuplicado && s.Configurar && s.NombreFormato && s.GuardarPDF);
    EXPECT_EQ(s.NombreFormato(0), QStringLiteral("factura.fmt"));
    s.ImprimirDuplicado(0, kNumero, true);
    ASSERT_TRUE(bool(EnlacesPrincipal().ImprimirConSello));
    EXPECT_EQ(Trabajos(), QStringList{"DUPLICADO|A/2600001"});
    // Guardar como PDF: the pages reach the PDF writer with the document's number.
    QString guardado;
    TServiciosImpresores si;
    si.GuardarPDF = [&](const std::vector<report::Page> &p, const QString &numero, int) {
        guardado = numero + QStringLiteral(" ") + QString::number(p.size());
    };
    FijarServiciosImpresores(si);
    s.GuardarPDF(0, kNumero);
    EXPECT_EQ(guardado, kNumero + QStringLiteral(" 1"));
}

TEST_F(Reimprimir, TheStampMenuOfAnInvoicesWindowPrintsItsCurrentDocument)
{
    EnviarSerie(0, QStringLiteral("A  "));
    TVIngresos ventana(nullptr);
    ventana.Tabla.first();
    ASSERT_EQ(ventana.Tabla.fieldByName(QStringLiteral("NUMERO")).asString(), kNumero);
    pruebas::CapturaMensajes mensajes;
    for (int sello : {2, 1, 0})
        EnlacesPrincipal().ImprimirConSello(&ventana, 6, sello);
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Trabajos(), (QStringList{"DUPLICADO|A/2600001", "COPIA|A/2600001", "|A/2600001"}));
}

// "Guardar como PDF..." and "Configurar..." of the three sales browses: each kind's own document
// through its own format, written as a PDF file that qpdf finds sound.
TEST_F(Reimprimir, GuardarComoPdfAndConfigurarWorkOnEachKind)
{
    const char *tablas[] = {"INGRESO1.DBF", "ALBARAN1.DBF", "PRESUPU1.DBF"};
    const char *formatos[] = {"factura.fmt", "Albaran.fmt", "Presupuesto.fmt"};
    for (int tipo = 1; tipo <= 2; ++tipo) {
        impprueba::Anadir(DirDatos, QString::fromLatin1(tablas[tipo]),
                          {{QStringLiteral("NUMERO"), kNumero},
                           {QStringLiteral("NOMBREF"), QStringLiteral("Cliente Uno S.A.")},
                           {QStringLiteral("EURO"), true}});
        e_->Formato(QString::fromLatin1(formatos[tipo]), FormatoSello("NUMERO"));
        ImpresoresFAP(tipo)->ReiniciarFormato(false);
    }
    QStringList configurados;
    TServiciosImpresores si;
    si.ConfiguraFormato = [&](const QString &ruta, const TCatalogo &, const std::bitset<256> &,
                              const QString &) {
        configurados << QFileInfo(ruta).fileName().toLower();
        return false;
    };
    FijarServiciosImpresores(si);
    InstalarGuardarPDF();
    const TServiciosDocumentos &s = ServiciosDocumentos();
    QTemporaryDir carpeta;
    for (int tipo = 0; tipo <= 2; ++tipo) {
        EXPECT_TRUE(s.FormatoPaginado(tipo)) << tipo;
        const QString ruta = carpeta.filePath(QStringLiteral("documento%1.pdf").arg(tipo));
        QTimer::singleShot(0, [ruta] {
            auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->selectFile(ruta);
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        });
        pruebas::CapturaMensajes mensajes;
        s.GuardarPDF(tipo, kNumero);
        EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
        ASSERT_TRUE(QFile::exists(ruta)) << tipo;
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), ruta});
        ASSERT_TRUE(qpdf.waitForFinished(30000));
        EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
        s.Configurar(tipo);
    }
    EXPECT_EQ(configurados, (QStringList{"factura.fmt", "albaran.fmt", "presupuesto.fmt"}));
}

// "&Imprimir" of the credit notes: the credit note stored, then printed on the invoice printer in
// the copies asked for, and the window closed.
TEST_F(Reimprimir, ImprimirOfTheCreditNotesPrintsTheCreditNoteOnTheInvoicePrinter)
{
    TVAbono v;
    v.setModal(false);
    v.show();
    EXPECT_TRUE(v.BtnImprimir->toolTip().startsWith(QStringLiteral("Imprimir con \"factura.fmt")))
        << v.BtnImprimir->toolTip().toStdString();
    v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(QStringLiteral("A  ")));
    v.Edit1->setText(QStringLiteral("2600001"));
    v.EditNum1->setValue(2);
    pruebas::CapturaMensajes mensajes(mrNo);
    v.BtnImprimir->click();
    // The question about the unpaid original, then what was made.
    ASSERT_FALSE(mensajes.textos.isEmpty());
    EXPECT_EQ(mensajes.textos.last(), TextoAbonoCreado(QStringLiteral("R  2600001")));
    for (const QString &t : mensajes.textos.mid(0, mensajes.textos.size() - 1))
        EXPECT_TRUE(t.startsWith(QStringLiteral("La factura original"))) << t.toStdString();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(Trabajos(), (QStringList{"|R/2600001", "COPIA|R/2600001"}));
}

// The reprint on the CUPS server of the test: the duplicates reach the virtual PDF printer.
TEST_F(Reimprimir, TheRunReachesTheVirtualPdfPrinterOfCups)
{
    ServidorCups servidor;
    if (!servidor.listo())
        GTEST_SKIP() << "a CUPS server cannot be started here: " << servidor.motivo().toStdString();
    ASSERT_TRUE(servidor.AnadirCola(QStringLiteral("PDF"), true));
    const impprueba::ImpresionEnCups enCups;
    TVReimprimir &v = Ventana();
    v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(QStringLiteral("A  ")));
    v.Edit1->setText(QStringLiteral("2600001"));
    v.Edit2->setText(QStringLiteral("2600002"));
    v.EditNum1->setValue(2);
    v.Sellos.last()->setChecked(true);
    pruebas::CapturaMensajes mensajes;
    v.BtnAceptar->click();
    for (int i = 0; i < 10 && v.Ejecutando(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    const auto trabajos = servidor.Trabajos(QStringLiteral("PDF"), 4);
    ASSERT_EQ(trabajos.size(), 4) << "two invoices, two copies each";
    int duplicados = 0;
    for (const auto &trabajo : trabajos) {
        EXPECT_TRUE(trabajo.completado);
        if (servidor.TextoDocumento(trabajo.id).contains(QStringLiteral("DUPLICADO")))
            ++duplicados;
    }
    EXPECT_EQ(duplicados, 4);
    EXPECT_TRUE(e_->trabajos.empty()) << "the pages went to CUPS";
}

} // namespace

// With the e-mail module and "Impresión y correo-e" for reprints and credit notes, a reprinted
// range queues one message per document and a credit note printed from its window queues its own,
// each to the customer's address.
TEST_F(Reimprimir, UnderImpresionYCorreoEReprintsAndCreditNotesQueueTheirMessages)
{
    QTemporaryDir modulo;
    RutaDorizev = modulo.path() + u'/';
    const GuardaConfDorizev guardaConf;
    TConfDorizev conf = TConfDorizev::PorOmision();
    conf.Reimprimir[0] = pcImpresionYCorreo;
    conf.Abonar = pcImpresionYCorreo;
    AceptarConfDorizev(conf);
    const TAbrirBandeja bandejaAntes =
        FijarBandejaCorreo([] { return std::make_unique<TBandejaDorizev>(RutaDorizev); });
    const TPlantillaAsuntoPDF plantilla = FijarPlantillaAsuntoPDF({});
    struct Restaurar {
        TAbrirBandeja b;
        TPlantillaAsuntoPDF p;
        ~Restaurar()
        {
            FijarBandejaCorreo(b);
            FijarPlantillaAsuntoPDF(p);
        }
    } restaurar{bandejaAntes, plantilla};
    InstalarCorreoDocumentos();
    {
        db::Table clientes;
        clientes.open(DirDatos, QStringLiteral("CLIENTE"), QStringLiteral("NOMBREF"));
        ASSERT_TRUE(clientes.findKey({QStringLiteral("Cliente Uno S.A.")}));
        clientes.edit();
        clientes.fieldByName(QStringLiteral("DORIZEV"))
            .setAsString(QStringLiteral("compras@clienteuno.es"));
        clientes.post();
    }
    ASSERT_EQ(ModoEnvioDorizev(0, ecReimprimir), meImprimirYCorreo);
    ASSERT_EQ(ModoEnvioDorizev(0, ecAbonar), meImprimirYCorreo);
    const auto asuntos = [] {
        QStringList r;
        for (const mail::OutboxEntry &e : mail::Outbox(RutaDorizev).list(false)) {
            EXPECT_EQ(e.to, QStringList{QStringLiteral("compras@clienteuno.es")});
            r << e.subject;
        }
        r.sort();
        return r;
    };

    TVReimprimir &v = Ventana();
    v.ComboSerie->setCurrentIndex(v.ComboSerie->findText(QStringLiteral("A  ")));
    v.Edit1->setText(QStringLiteral("2600002"));
    v.Edit2->setText(QStringLiteral("2600003"));
    pruebas::CapturaMensajes mensajes;
    v.BtnAceptar->click();
    for (int i = 0; i < 10 && v.Ejecutando(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u'\n').toStdString();
    EXPECT_EQ(Trabajos().size(), 2);
    QStringList esperados = {QStringLiteral("Factura nº A/2600002 de "),
                             QStringLiteral("Factura nº A/2600003 de ")};
    QStringList vistos = asuntos();
    ASSERT_EQ(vistos.size(), 2) << vistos.join(u'|').toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(vistos[i].startsWith(esperados[i])) << vistos[i].toStdString();

    TVAbono abono;
    abono.setModal(false);
    abono.show();
    abono.ComboSerie->setCurrentIndex(abono.ComboSerie->findText(QStringLiteral("A  ")));
    abono.Edit1->setText(QStringLiteral("2600001"));
    pruebas::CapturaMensajes respuestas(mrNo);
    abono.BtnImprimir->click();
    vistos = asuntos();
    ASSERT_EQ(vistos.size(), 3) << vistos.join(u'|').toStdString();
    EXPECT_TRUE(vistos.filter(QStringLiteral("R/2600001")).size() == 1)
        << vistos.join(u'|').toStdString();
}
