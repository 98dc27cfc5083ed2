// The receipts window over a small company: the due search fills the available grid (a missing
// invoice named, the rows without IBAN/BIC skipped and warned about), three rows of which one is
// already selected and answered No give two rows and all three leave, a typed receipt joins the
// selected grid, "A disc&o..." writes the file and marks, "Des&hacer" reopens them, and emptying
// the window (company or activity change) empties both grids.
#include "treasury/listrec.h"

#include "core/estado.h"
#include "core/estructuras.h"
#include "core/editnum.h"
#include "core/hintstringgrid.h"
#include "core/mensajes.h"
#include "core/reloj.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/recibos.h"
#include "treasury/vaeb.h"

#include "platform/db/catalog.h"
#include "platform/db/table.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The type held by the QVariant picks the setter, so amounts must be written as doubles: 20.0 goes
// through setAsFloat, while a plain 20 would fall to the last branch and be stored as text.
void Fila(const QString &tabla, const QList<std::pair<const char *, QVariant>> &campos)
{
    db::Table t;
    t.open(DirDatos, tabla);
    t.append();
    for (const auto &[campo, valor] : campos) {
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

// Everything the window reads is set before a test creates it: the tables, the company's globals
// and a message handler that answers in place of the user.
class VentanaRecibos : public ::testing::Test {
protected:
    void SetUp() override
    {
        AplicacionDeWidgets();
        DirLocal = local_.path() + u'/';
        // Freezes the clock at 1 March 2026, after every due date below, so the outcome does not
        // depend on the day of the run. TearDown releases it for the tests that follow.
        FijarReloj(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        db::createTable(DirDatos, EstructuraCLIENTE());
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraINGRESO(), u'1'));
        db::createTable(DirDatos, EstructuraDeActividad(EstructuraPLAZOS(), u'1'));
        const QString iban = QStringLiteral("ES70 0049 1500 0105 1234 5678");
        Fila(QStringLiteral("CLIENTE"),
             {{"CODIGO", "1"}, {"NOMBREF", "Ana"}, {"CCC", iban}, {"BIC", "BSCHESMMXXX"}});
        Fila(QStringLiteral("INGRESO1"), {{"NUMERO", "   0000001"},
                                          {"NOMBREF", "Ana"},
                                          {"CCC", iban},
                                          {"BIC", "BSCHESMMXXX"},
                                          {"FECHA", QDate(2026, 1, 5)},
                                          {"PENDIENTE", 60.0},
                                          {"EURO", true}});
        // This invoice has neither CCC nor BIC, and its party has no CLIENTE row to supply them,
        // so its instalment is the one that the search must skip.
        Fila(QStringLiteral("INGRESO1"), {{"NUMERO", "   0000002"},
                                          {"NOMBREF", "Sin banco"},
                                          {"PENDIENTE", 5.0},
                                          {"EURO", true}});
        // Due on 10, 20 and 30 January, adding up to the 60 pending on the invoice. TIPO is left
        // unset, which is how a pending instalment looks here.
        for (int i = 1; i <= 3; ++i)
            Fila(QStringLiteral("PLAZOS1"), {{"REFERENCIA", "F   0000001"},
                                             {"FECHA", QDate(2026, 1, 10 * i)},
                                             {"CONCEPTO", QStringLiteral("Plazo %1").arg(i)},
                                             {"IMPORTE", 20.0},
                                             {"EURO", true}});
        Fila(QStringLiteral("PLAZOS1"), {{"REFERENCIA", "F   0000002"},
                                         {"FECHA", QDate(2026, 1, 2)},
                                         {"CONCEPTO", "Sin banco"},
                                         {"IMPORTE", 5.0},
                                         {"EURO", true}});
        // Points to invoice 0000007, which has no row in INGRESO1, to bring out the message about
        // an invoice that cannot be found.
        Fila(QStringLiteral("PLAZOS1"), {{"REFERENCIA", "F   0000007"},
                                         {"FECHA", QDate(2026, 1, 3)},
                                         {"CONCEPTO", "Perdida"},
                                         {"IMPORTE", 5.0},
                                         {"EURO", true}});
        EmpresaCodigo = QStringLiteral("00001");
        // Kept as one digit on purpose of the later check: the dialog must show it as "007", just
        // as the CIF "B-86000001" below must lose its hyphen.
        SufijoRecibos = QStringLiteral("7");
        EmpresaNombre = QStringLiteral("Ferretería Muñoz");
        db::createTable(DirRed, EstructuraEMPRESA());
        db::Table empresa;
        empresa.open(DirRed, QStringLiteral("EMPRESA"));
        empresa.append();
        empresa.fieldByName(QStringLiteral("CODIGO")).setAsString(EmpresaCodigo);
        empresa.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B-86000001"));
        empresa.fieldByName(QStringLiteral("CCC"))
            .setAsString(QStringLiteral("ES91 2100 0418 4502 0005 1332"));
        empresa.fieldByName(QStringLiteral("BIC")).setAsString(QStringLiteral("CAIXESBBXXX"));
        empresa.fieldByName(QStringLiteral("CIUDAD")).setAsString(QStringLiteral("28001 Madrid"));
        empresa.post();
        // Records each message and answers it with whatever respuesta holds at that moment, so a
        // test can change the answer between steps. The lambda holds this fixture, so TearDown
        // must put the earlier handler back before the fixture goes.
        anterior_ = FijarManejadorMensajes([this](const PeticionMensaje &p) {
            mensajes << p.texto;
            return respuesta;
        });
    }
    void TearDown() override
    {
        FijarManejadorMensajes(anterior_);
        LiberarReloj();
    }

    // Starts at row 1 because row 0 holds the headings.
    static QStringList Columna(const THintStringGrid &g, int col)
    {
        QStringList r;
        for (int f = 1; f < g.RowCount(); ++f)
            r << g.Cells(col, f);
        return r;
    }
    // Gives the TIPO of each instalment followed by a dot, in table order, so a blank still leaves
    // its dot: "....." is five pending rows and "X.X.X..." three marked ones and two blank.
    static QString Tipos()
    {
        QStringList r;
        db::Table t;
        t.open(DirDatos, QStringLiteral("PLAZOS1"), {}, db::Table::Access::ReadOnly);
        for (; !t.eof(); t.next())
            r << (t.fieldByName(QStringLiteral("TIPO")).asString().trimmed() + u'.');
        return r.join(QString());
    }

    RaizDePrueba raiz_;
    QTemporaryDir local_;
    QTemporaryDir salida_;
    QStringList mensajes;
    TModalResult respuesta = mrNo;
    ManejadorMensajes anterior_;
};

TEST_F(VentanaRecibos, SearchesMovesTypedReceiptsAFileItsUndoAndEmptying)
{
    TVListRec v;
    v.CheckIgnorar->setChecked(true);
    // Later than the last instalment, of 30 January, so the date leaves none of the five rows out;
    // the two missing from the grid are dropped for other reasons.
    v.EditFecha->setText(QStringLiteral("28/02/2026"));
    v.VerVencidos();
    EXPECT_EQ(Columna(*v.Disponibles, 2), QStringList({"Plazo 1", "Plazo 2", "Plazo 3"}));
    EXPECT_EQ(Columna(*v.Disponibles, 1), QStringList({"Ana", "Ana", "Ana"}));
    // Both messages are indexed below, so the count has to be asserted first. The order matters
    // too: the missing invoice is named before the warning about rows without bank details.
    ASSERT_EQ(mensajes.size(), 2);
    EXPECT_EQ(mensajes[0], QStringLiteral("La factura nº 0000007 no se encuentra"));
    EXPECT_TRUE(mensajes[1].startsWith(
        QStringLiteral("Hay plazos que han sido ignorados por carecer de IBAN o BIC.")));
    EXPECT_TRUE(v.BitBtn3->isEnabled());
    EXPECT_FALSE(v.BtnADisco->isEnabled());

    // "Plazo 2" goes first; then all three, "Plazo 2" answered No.
    v.Disponibles->setSelection({0, 2, 3, 2});
    // With the headings in row 0, row 2 of the available grid is "Plazo 2"; it alone must move.
    v.BitBtn3Click();
    EXPECT_EQ(Columna(*v.RecibosSeleccionados, 2), QStringList{"Plazo 2"});
    v.EditFecha->setText(QStringLiteral("28/02/2026"));
    // The search brings "Plazo 2" back although it is already among the selected ones, which sets
    // up the repeated receipt of the next step.
    v.VerVencidos();
    // The second search repeats its own messages; without clearing them the count of 1 below would
    // not stand for the single question about "Plazo 2".
    mensajes.clear();
    v.Disponibles->SeleccionarTodo();
    v.BitBtn3Click();
    EXPECT_EQ(mensajes.size(), 1);
    // "Plazo 2" stays first from the earlier move and appears once: the No kept the second copy
    // out, and the other two were added behind it.
    EXPECT_EQ(Columna(*v.RecibosSeleccionados, 2), QStringList({"Plazo 2", "Plazo 1", "Plazo 3"}));
    EXPECT_EQ(v.Disponibles->Cells(0, 1), QString()) << "all three left";
    EXPECT_FALSE(v.BitBtn3->isEnabled());

    // A typed receipt.
    v.EditVencimiento->setText(QStringLiteral("15/03/2026"));
    v.EditNuevoCliente->setText(QStringLiteral("Ana"));
    v.EditConcepto->setText(QStringLiteral("Reparación"));
    v.EditImporte->setValor(12.5);
    ASSERT_TRUE(v.BitBtn13->isEnabled());
    v.BitBtn13Click();
    EXPECT_EQ(Columna(*v.RecibosSeleccionados, 3).last(), QStringLiteral("12,50 Euros"));
    // A typed receipt has no PLAZOS row behind it, so its link is empty; when the file is written
    // there is nothing to mark for it.
    EXPECT_EQ(v.Recibos(*v.RecibosSeleccionados).last().enlacePlazo, QString());

    // A cancelled dialog changes nothing.
    v.MostrarDialogoRemesa = [](TVAEB &) { return false; };
    // The hook stands in for the modal dialog, and false means that it was cancelled: no row is
    // marked and there is nothing to undo.
    v.ADisco();
    EXPECT_EQ(Tipos(), QStringLiteral("....."));
    EXPECT_FALSE(v.BtnDeshacer->isEnabled());

    const QString fichero = salida_.filePath(QStringLiteral("Recibos.txt"));
    // Plays the user inside the dialog: checks the company's data already filled in, picks folder
    // and format, and accepts. Valida() runs before the click because the accept button has to be
    // enabled by then. The captures are references, which holds because ADisco() is called within
    // this same test.
    v.MostrarDialogoRemesa = [&](TVAEB &d) {
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("B86000001"));
        EXPECT_EQ(d.BIC(), QStringLiteral("CAIXESBBXXX"));
        EXPECT_EQ(d.Edit4->text(), QStringLiteral("007")) << "the suffix zero-filled";
        d.setCarpeta(salida_.path());
        EXPECT_EQ(d.Carpeta(), salida_.path());
        d.RadioFormato[1]->setChecked(true);
        d.Valida();
        EXPECT_TRUE(d.BitBtn1->isEnabled());
        d.BitBtn1Click();
        return d.result() == QDialog::Accepted;
    };
    mensajes.clear();
    v.ADisco();
    // The messages collected since the clear are printed on failure, as they are the likeliest
    // place to find why no file was written.
    ASSERT_TRUE(QFile::exists(fichero)) << mensajes.join(u'\n').toStdString();
    // The three instalments of invoice 1 are marked; the ones without bank details and without
    // invoice were never selected and keep their blank.
    EXPECT_EQ(Tipos(), QStringLiteral("X.X.X..."));
    EXPECT_TRUE(v.BtnDeshacer->isEnabled());

    // The answer had been No since the repeated receipt; a confirmation asked by the undo would be
    // refused if it stayed so.
    respuesta = mrYes;
    v.Deshacer();
    EXPECT_EQ(Tipos(), QStringLiteral("....."));
    EXPECT_FALSE(v.BtnDeshacer->isEnabled());

    // Called by name, so the compiler does not notice if the slot is renamed; the call would then
    // fail at run time and the checks below would find the grids still full. The direct connection
    // runs it before the next line.
    QMetaObject::invokeMethod(&v, "Vaciar", Qt::DirectConnection);
    EXPECT_EQ(v.RecibosSeleccionados->Cells(0, 1), QString());
    EXPECT_EQ(v.Disponibles->Cells(0, 1), QString());
    EXPECT_FALSE(v.BtnListar->isEnabled());
}

} // namespace
