// Receipts printed on their format: the 19 field codes answered for typed and invoice receipts,
// the payment marks put only once every copy was taken by the printer (a CUPS queue of the
// virtual PDF printer read back by pdftotext, the marks by python3-dbfread), and a refused job
// marking nothing.
#include "treasury/imprec.h"

#include "core/estado.h"
#include "core/estructuras.h"
#include "core/reloj.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/etiquetas/formatoetiquetas.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/dbfread.h"
#include "tests/core/raiz_prueba.h"
#include "tests/output/cups_prueba.h"
#include "treasury/letras.h"
#include "treasury/recibos.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kAna = QStringLiteral("Ana Núñez Peña");

class ImpresionRecibos : public ::testing::Test {
protected:
    void SetUp() override
    {
        FijarReloj(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        EmpresaNombre = QStringLiteral("Ferretería Muñoz");
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), u'1'));
        // The customer's own data differ from the invoice's, so each code shows where it read.
        Fila(QStringLiteral("CLIENTE"), {{"CODIGO", "1"},
                                         {"NOMBREF", kAna},
                                         {"CIF", "11111111H"},
                                         {"CIUDADF", "08001 Barcelona"},
                                         {"CCC", "ES30 2080 5801 1101 2345 6789"},
                                         {"BIC", "CAGLESMMXXX"}});
        Fila(QStringLiteral("INGRESO1"), {{"NUMERO", "A  0000001"},
                                          {"FECHA", QDate(2026, 1, 10)},
                                          {"NOMBREF", kAna},
                                          {"CIF", "12345678Z"},
                                          {"CIUDADF", "28013 Madrid"},
                                          {"CCC", "ES70 0049 1500 0105 1234 5678"},
                                          {"BIC", "BSCHESMMXXX"},
                                          {"PENDIENTE", 300.0},
                                          {"EURO", true}});
        Plazo("", QDate(2026, 2, 10), "Plazo 1 de 3", 100); // record 1: pending
        Plazo("X", QDate(2026, 3, 10), "Plazo 2 de 3", 100); // record 2: already paid
        Plazo("", QDate(2026, 4, 10), "Plazo 3 de 3", 100); // record 3: pending
    }
    void TearDown() override { LiberarReloj(); }

    static void Fila(const QString &tabla, const QList<std::pair<const char *, QVariant>> &v)
    {
        db::Table t;
        t.open(DirDatos, tabla);
        t.append();
        for (const auto &[campo, valor] : v) {
            db::Field &f = t.fieldByName(QString::fromLatin1(campo));
            if (valor.typeId() == QMetaType::QDate)
                f.setAsDate(valor.toDate());
            else if (valor.typeId() == QMetaType::Double)
                f.setAsFloat(valor.toDouble());
            else if (valor.typeId() == QMetaType::Bool)
                f.setAsBoolean(valor.toBool());
            else
                f.setAsString(valor.toString());
        }
        t.post();
    }
    static void Plazo(const char *tipo, QDate fecha, const char *concepto, double importe)
    {
        Fila(QStringLiteral("PLAZOS1"), {{"REFERENCIA", "FA  0000001"},
                                         {"TIPO", QString::fromLatin1(tipo)},
                                         {"FECHA", fecha},
                                         {"CONCEPTO", QString::fromUtf8(concepto)},
                                         {"IMPORTE", importe},
                                         {"EURO", true}});
    }

    static ReciboRemesa DeFactura(quint32 registro, QDate fecha, const char *concepto,
                                  const char *numero = "A  0000001")
    {
        ReciboRemesa r;
        r.vencimiento = fecha;
        r.nombre = kAna;
        r.concepto = QString::fromUtf8(concepto);
        r.importe = QStringLiteral("100,00 Euros");
        r.enlacePlazo = EnlacePlazo(QString::fromLatin1(numero), registro);
        return r;
    }
    static ReciboRemesa Tecleado()
    {
        ReciboRemesa r;
        r.vencimiento = QDate(2026, 5, 1);
        r.nombre = kAna;
        r.concepto = QStringLiteral("Recibo 7/2026 obra");
        r.importe = QStringLiteral("1.234,56 Euros");
        r.cif = QStringLiteral("11111111H");
        return r;
    }

    // TIPO of each instalment and the invoice's PENDIENTE, as python3-dbfread reads them.
    static QStringList Marcas()
    {
        QStringList r;
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("PLAZOS1")))
            r << v.toObject().value(QStringLiteral("TIPO")).toString();
        for (const QJsonValue &v : dbfread::Leer(DirDatos, QStringLiteral("INGRESO1")))
            r << QString::number(v.toObject().value(QStringLiteral("PENDIENTE")).toDouble());
        return r;
    }

    // A receipt format: one line per receipt with every code of the catalogue.
    QString Formato(int copias)
    {
        QString texto = QStringLiteral("[Documento]\nFormato=Formato\nEtiquetas=1\nPapel=9\n"
                                       "Superior=10\nInferior=10\nIzquierdo=10\nDerecho=10\n"
                                       "NumCopias=%1\n[Etiquetas]\nNumColumnas=1\n"
                                       "[Banda0]\nAlto=90\n")
                            .arg(copias);
        const TCatalogo &c = CatalogoRecibos();
        for (int i = 0; i < c.size(); ++i)
            texto += QStringLiteral("[Objeto%1]\nBanda=0\nTipo=5\nCampo=%2\nPosX=5\nPosY=%3\n"
                                    "TamX=180\nTamY=4\nFTamaño=8\n")
                         .arg(i + 1)
                         .arg(c[i].Codigo)
                         .arg(2 + i * 4.5, 0, 'f', 1)
                         .replace(u'.', u',');
        // The format's decimal keys use a comma; PosY was written with one.
        const QString ruta = raiz_.raiz() + QStringLiteral("/00001/Recibo.fmt");
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.replace(u'\n', QStringLiteral("\r\n")).toUtf8());
        return ruta;
    }

    RaizDePrueba raiz_;
};

TEST_F(ImpresionRecibos, TheCatalogueHasTheNineteenLineCodesInOrder)
{
    const TCatalogo &c = CatalogoRecibos();
    ASSERT_EQ(c.size(), 19);
    const char *codigos[] = {"NRE",   "VTO",         "EMI", "F>FECHA",      "IMP",
                             "IML",   "CON",         "CLI", "Z>DIRECCIONF", "Z>CIUDADF",
                             "Y>CIF", "Y>DOMICILIA", "CCC", "BIC",          "X>1",
                             "X>2",   "X>3",         "X>4", "EMP"};
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(c[i].Codigo, QString::fromLatin1(codigos[i])) << i;
        EXPECT_TRUE(c[i].Linea) << i;
        EXPECT_EQ(c[i].Numerico, i == 4) << i;
        EXPECT_EQ(c[i].Multilinea, i == 5) << i;
        EXPECT_FALSE(c[i].Dinero || c[i].Totales || c[i].CodigoBarras || c[i].OtraMoneda) << i;
    }
    EXPECT_EQ(c[0].Descripcion, QStringLiteral("Nº Recibo"));
    EXPECT_EQ(c[18].Descripcion, QStringLiteral("Nombre empresa"));
}

TEST_F(ImpresionRecibos, EachCodeReadsFromTheInvoiceOrTheCustomerAsItSays)
{
    ReciboRemesa perdida = DeFactura(1, QDate(2026, 2, 10), "Plazo 1 de 3", "A  0000009");
    TImpresionRecibos r({DeFactura(1, QDate(2026, 2, 10), "Plazo 1 de 3"), Tecleado(), perdida});
    const struct {
        int fila;
        const char *codigo;
        const char *esperado;
    } casos[] = {
        {0, "Y>CIF", "12345678Z"}, // the invoice's first
        {1, "Y>CIF", "11111111H"}, // a typed receipt has only its customer
        {0, "Z>CIUDADF", "08001 Barcelona"}, // the customer's first, even with an invoice
        {0, "F>FECHA", "10/01/2026"},
        {1, "F>FECHA", ""},
        {0, "NRE", "1\\3"},
        {1, "NRE", "7\\2026"},
        {0, "VTO", "10/02/2026"},
        {0, "EMI", "01/03/2026"},
        {0, "CCC", "ES70 0049 1500 0105 1234 5678"},
        {1, "CCC", "ES30 2080 5801 1101 2345 6789"},
        {0, "BIC", "BSCHESMMXXX"},
        {0, "X>1", "0049"},
        {0, "X>2", "1500"},
        {0, "X>3", "01"},
        {0, "X>4", "0512345678"},
        {0, "X>5", ""},
        {1, "X>1", "2080"},
        {0, "EMP", "Ferretería Muñoz"},
        {1, "IMP", "1.234,56 Euros"},
        {1, "CLI", "Ana Núñez Peña"},
        {0, "Q>CIF", ""},
        {0, "XYZ", ""},
        {2, "Y>CIF", "11111111H"}, // a missing invoice: the customer's data, no invoice's
        {2, "F>FECHA", ""},
    };
    for (const auto &c : casos) {
        ASSERT_TRUE(r.IrAFilaRecibo(c.fila));
        EXPECT_EQ(r.Valor(QString::fromLatin1(c.codigo)), QString::fromUtf8(c.esperado))
            << c.fila << " " << c.codigo;
    }
    EXPECT_FALSE(r.IrAFilaRecibo(3));
    EXPECT_EQ(r.FacturasPerdidas(),
              QStringList{QStringLiteral("La factura A/0000009 no está en el fichero.")});
    ASSERT_EQ(r.Anotados().size(), 1); // the invoice receipt; the typed and the lost are not
}

TEST_F(ImpresionRecibos, TheAmountInWordsFollowsTheLanguageAndTheCurrencyOfTheText)
{
    const int idioma = OpcionesDM.IdiomaLetras;
    for (int i = 0; i < 4; ++i) {
        OpcionesDM.IdiomaLetras = i;
        TImpresionRecibos r({Tecleado()});
        ASSERT_TRUE(r.IrAFilaRecibo(0));
        QString esperado;
        ImporteEnLetra(moEuros, esperado, 1234.56, i);
        EXPECT_EQ(r.Valor(QStringLiteral("IML")), esperado) << i;
        EXPECT_FALSE(esperado.isEmpty());
    }
    OpcionesDM.IdiomaLetras = 0;
    ReciboRemesa ptas = Tecleado();
    ptas.importe = QStringLiteral("1.500 Ptas");
    TImpresionRecibos r({ptas});
    ASSERT_TRUE(r.IrAFilaRecibo(0));
    EXPECT_EQ(r.Valor(QStringLiteral("IML")), ImporteEnLetraCastellano(moPesetas, 1500));
    OpcionesDM.IdiomaLetras = idioma;
}

// The queue's printed text and the marks after printing the receipts, with the format's copies.
class ImpresionEnCola : public ImpresionRecibos {
protected:
    void SetUp() override
    {
        ImpresionRecibos::SetUp();
        AplicacionDeWidgets();
        servidor_ = std::make_unique<ServidorCups>();
        if (!servidor_->listo())
            GTEST_SKIP() << "a CUPS server cannot be started here: "
                         << servidor_->motivo().toStdString();
        ASSERT_TRUE(servidor_->AnadirCola(QStringLiteral("Recibos"), true));
        enCups_ = std::make_unique<impprueba::ImpresionEnCups>();
    }
    void TearDown() override
    {
        enCups_.reset();
        servidor_.reset();
        ImpresionRecibos::TearDown();
    }
    bool Rechazar()
    {
        QProcess p;
        p.start(QStringLiteral("cupsreject"), {QStringLiteral("Recibos")});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    }
    std::unique_ptr<ServidorCups> servidor_;
    std::unique_ptr<impprueba::ImpresionEnCups> enCups_;
};

TEST_F(ImpresionEnCola, OnlyTheInvoiceInstalmentIsMarkedAndOnceWhateverTheCopies)
{
    Formato(2);
    TFormatoEtiquetas formato(QStringLiteral("Recibo"), CatalogoRecibos());
    pruebas::CapturaMensajes mensajes;
    const QList<ReciboRemesa> recibos = {
        DeFactura(1, QDate(2026, 2, 10), "Plazo 1 de 3"), Tecleado(),
        DeFactura(2, QDate(2026, 3, 10), "Plazo 2 de 3"), // already "X": printed unchanged
        DeFactura(1, QDate(2026, 2, 10), "Plazo 1 de 3", "A  0000009")};
    const TResultadoRecibos r = ImprimirRecibos(formato, recibos);
    EXPECT_TRUE(r.Impreso);
    EXPECT_EQ(r.Marcados, 1);
    EXPECT_TRUE(r.Avisos.contains(QStringLiteral("La factura A/0000009 no está en el fichero.")))
        << r.Avisos.join(u'|').toStdString();
    EXPECT_EQ(Marcas(), (QStringList{QStringLiteral("X"), QStringLiteral("X"), QString(),
                                     QStringLiteral("200")}));

    const auto trabajos = servidor_->Trabajos(QStringLiteral("Recibos"), 2);
    ASSERT_EQ(trabajos.size(), 2);
    for (const auto &t : trabajos) {
        const QString texto = servidor_->TextoDocumento(t.id);
        for (const char *s : {"12345678Z", "11111111H", "08001 Barcelona", "1\\3", "7\\2026",
                              "0049", "0512345678", "Ferretería Muñoz", "1.234,56 Euros"})
            EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
        EXPECT_TRUE(texto.contains(ImporteEnLetraCastellano(moEuros, 1234.56).left(20)))
            << texto.toStdString();
    }
}

TEST_F(ImpresionEnCola, AQueueRefusingTheJobMarksNothing)
{
    Formato(1);
    ASSERT_TRUE(Rechazar());
    const QStringList antes = Marcas();
    pruebas::CapturaMensajes mensajes;
    TFormatoEtiquetas formato(QStringLiteral("Recibo"), CatalogoRecibos());
    const TResultadoRecibos r =
        ImprimirRecibos(formato, {DeFactura(1, QDate(2026, 2, 10), "Plazo 1 de 3")});
    EXPECT_FALSE(r.Impreso);
    EXPECT_EQ(r.Marcados, 0);
    EXPECT_EQ(Marcas(), antes);
    ASSERT_FALSE(mensajes.textos.isEmpty());
    EXPECT_TRUE(mensajes.textos.first().startsWith(QStringLiteral("No se ha podido imprimir")))
        << mensajes.textos.first().toStdString();
}

} // namespace
