// The article labels driven as a user does: the columns the company's options give, an article
// by its code, ranges of codes, the recent lines of expenses and orders, repeated rows and the
// labels printed from the default format.
#include "output/etiquetas/etiart.h"

#include "core/combogrid.h"
#include "core/camposclave.h"
#include "core/iniprograma.h"
#include "core/rapidos.h"
#include "core/reloj.h"
#include "installer/formatospredefinidos.h"
#include "tests/core/stock_prueba.h"

#include "etiquetas_prueba.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using pruebas::CapturaMensajes;

// Four articles whose families and suppliers differ by case or accent in places, which is what the
// range filters are tried on.
class EtiArt : public EmpresaEtiquetas {
protected:
    EtiArt()
    {
        Articulo(QStringLiteral("CAM01"), QStringLiteral("Camisa de lino"), 20, 25, true, 3,
                 QStringLiteral("Ropa"), QStringLiteral("Textiles Pérez"));
        Articulo(QStringLiteral("PAN02"), QStringLiteral("Pantalón"), 30, 35, true, 3,
                 QStringLiteral("ROPA"), QStringLiteral("Confecciones Sur"));
        // The one article created with false: its prices are shown with 21% added, so 8 becomes
        // 9,68 and 10 becomes 12,10. The others show the price as given.
        Articulo(QStringLiteral("SOM03"), QStringLiteral("Sombrero"), 8, 10, false, 3,
                 QStringLiteral("Complementos"), QStringLiteral("Textiles Pérez"));
        // The supplier is spelt without the accent on purpose; a folded search has to find it
        // together with the accented ones.
        Articulo(QStringLiteral("ZAP04"), QStringLiteral("Zapato"), 40, 45, true, 3,
                 QStringLiteral("Calzado"), QStringLiteral("Textiles Perez"));
    }

    // Reads a column from top to bottom, so comparing it checks the order of the rows as well as
    // their content.
    static QStringList Columna(const THintStringGrid *g, int col)
    {
        QStringList c;
        for (int r = 0; r < g->RowCount(); ++r)
            c << g->Cells(col, r);
        return c;
    }
    // The mode is a sum of options, 3 being sizes and colours. A dialog already built picks up the
    // change the next time it is shown, which the columns test relies on.
    static void Opciones(int modo) { stock::FijarModo(modo); }
    // Writes one document line to CONTENI1. The size and colour key and the batch fields are set
    // only when given, because a test has to add those fields to the table before using them.
    static void Linea(const QString &rfalin, QDate fecha, const QString &codigo, double cantidad,
                      bool valeStock, const QString &ctc = {}, const QString &lote = {},
                      QDate caducidad = {})
    {
        QList<std::pair<const char *, QVariant>> v{{"RFALIN", rfalin},
                                                   {"FECHA", fecha},
                                                   {"CODIGO", codigo},
                                                   {"CANTIDAD", cantidad},
                                                   {"VALESTOCK", valeStock}};
        if (!ctc.isEmpty())
            v.append({"CTC", ctc});
        if (!lote.isEmpty()) {
            v.append({"LOTE", lote});
            v.append({"CADUCIDAD", caducidad});
        }
        Registro(QStringLiteral("CONTENI1"), v);
    }
};

// In the expected values -1 means that the column is absent. With mode 3 the order is code,
// description, size 2, colour 3, price 4 and copies 5.
TEST_F(EtiArt, TheColumnsFollowTheCompanysOptions)
{
    struct Caso {
        int modo; // 1 sizes, 2 colours, 4 batches
        QList<int> anchos;
        int talla, color, lote, precio;
        const char *titulos;
        const char *etiquetaTalla;
    } casos[] = {
        {0, {64, 284, 80, 17}, -1, -1, -1, 2, "", "&Talla"},
        {1, {64, 229, 54, 80, 17}, 2, -1, -1, 3, "Talla", "&Talla"},
        {2, {64, 203, 80, 80, 17}, -1, 2, -1, 3, "Color", "&Talla"},
        {3, {64, 148, 54, 80, 80, 17}, 2, 3, -1, 4, "Talla, Color", "&Talla"},
        {4, {64, 148, 135, 80, 17}, -1, -1, 2, 3, "Lote y caducidad", "Lo&te"},
    };
    // One dialog serves all the cases, so columns left over from the previous mode would be
    // caught.
    TVEtiArt d;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modo);
        Opciones(c.modo);
        d.show();
        const TColumnasArticulo &col = d.ColumnasEnUso();
        EXPECT_EQ(col.Talla(), c.talla);
        EXPECT_EQ(col.Color(), c.color);
        EXPECT_EQ(col.Lote(), c.lote);
        EXPECT_EQ(col.Precio(), c.precio);
        EXPECT_EQ(d.ColumnaCopias(), c.precio + 1);
        ASSERT_EQ(d.StringGrid2->ColCount(), c.anchos.size());
        for (int i = 0; i < c.anchos.size(); ++i)
            EXPECT_EQ(d.StringGrid2->ColWidths(i), c.anchos[i]) << i;
        // Mode 0 expects no title at all, so labels with empty text are skipped.
        QStringList titulos;
        for (QLabel *l : d.GroupBox4->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                titulos << l->text();
        EXPECT_EQ(titulos.join(QStringLiteral(", ")), QString::fromUtf8(c.titulos));
        EXPECT_EQ(d.LabelTalla->text(), QString::fromUtf8(c.etiquetaTalla));
        // Hidden so that the next show() really shows it again; on a visible widget it would do
        // nothing and the old columns would stay.
        d.hide();
    }
}

TEST_F(EtiArt, AnArticleByItsCodeShowsTheTariffPriceWithVAT)
{
    TVEtiArt d;
    d.show();
    EXPECT_EQ(d.GroupBox3->title(), QStringLiteral("&Disponibles 0 artículos"));
    // Second tariff: the hat's 10 plus 21% gives 12,10.
    d.RadioTarifa[1]->setChecked(true);
    d.EditCodigo->setText(QStringLiteral("SOM03"));
    // Stands for the user choosing an entry in the drop-down list; the dialog then fills the other
    // fields from the code in the edit.
    emit d.RBaseCodigo->OnSelecciona();
    EXPECT_EQ(d.EditDescripcion->text(), QStringLiteral("Sombrero"));
    EXPECT_EQ(d.EditPVP->text(), QStringLiteral("12,10 Euros"));
    ASSERT_TRUE(d.BtnSeleccionar->isEnabled());
    d.EditCopias1->setText(QStringLiteral("3"));
    d.BtnSeleccionar->click();
    // With no options set the row is code, description, price and copies.
    EXPECT_EQ(d.StringGrid2->Rows(0), (QStringList{"SOM03", "Sombrero", "12,10 Euros", "3"}));
    EXPECT_TRUE(d.BtnImprimir->isEnabled());
    // The entry fields are emptied after adding, ready for another article.
    EXPECT_TRUE(d.EditCodigo->text().isEmpty());
    EXPECT_EQ(d.GroupBox4->title(), QStringLiteral("&Seleccionado 1 artículo"));
    // By description too.
    d.EditDescripcion->setText(QStringLiteral("Pantalón"));
    emit d.RBaseDescripcion->OnSelecciona();
    EXPECT_EQ(d.EditCodigo->text(), QStringLiteral("PAN02"));
}

// The lists show readable names while the row keeps codes: "(Genérica)" is stored as ####, and the
// entry made of Rojo and its code as 00000FF alone.
TEST_F(EtiArt, OneArticleTakesTheSizeAndColourChosenInItsLists)
{
    Opciones(3);
    TVEtiArt d;
    d.show();
    d.EditCodigo->setText(QStringLiteral("CAM01"));
    emit d.RBaseCodigo->OnSelecciona();
    const int generica = d.ComboTalla->findText(QStringLiteral("(Genérica)"));
    const int rojo = d.ComboColor->findText(QStringLiteral("Rojo00000FF"));
    // findText gives -1 for a missing entry, and setting that index would silently choose nothing.
    ASSERT_GE(generica, 0);
    ASSERT_GE(rojo, 0);
    d.ComboTalla->setCurrentIndex(generica);
    d.ComboColor->setCurrentIndex(rojo);
    d.BtnSeleccionar->click();
    EXPECT_EQ(d.StringGrid2->Rows(0),
              (QStringList{"CAM01", "Camisa de lino", "####", "00000FF", "20,00 Euros", "1"}));
    EXPECT_EQ(d.ComboTalla->currentIndex(), -1) << "the lists are cleared for the next article";
}

// Both ends of the range are included: from PAN to SOM03 takes in SOM03, and PAN02 too because it
// sorts after its own prefix. Family and supplier ignore case and accents, and given together both
// must match, which leaves CAM01 in the last case.
TEST_F(EtiArt, ARangeOfCodesFiltersByFamilyAndSupplierFolded)
{
    TVEtiArt d;
    d.show();
    struct Caso {
        const char *desde, *hasta, *familia, *proveedor;
        QStringList codigos;
    } casos[] = {
        {"", "ZZZ", "", "", {"CAM01", "PAN02", "SOM03", "ZAP04"}},
        {"PAN", "SOM03", "", "", {"PAN02", "SOM03"}},
        {"", "ZZZ", "ropa", "", {"CAM01", "PAN02"}},
        {"", "ZZZ", "", "textiles perez", {"CAM01", "SOM03", "ZAP04"}},
        {"", "ZZZ", "ROPA", "TEXTILES PÉREZ", {"CAM01"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.desde) + ".." + c.hasta + " " + c.familia + " " + c.proveedor);
        d.EditDesde->setText(QString::fromUtf8(c.desde));
        d.EditHasta->setText(QString::fromUtf8(c.hasta));
        d.EditFamilia->setEditText(QString::fromUtf8(c.familia));
        d.EditProveedor->setText(QString::fromUtf8(c.proveedor));
        d.EditCopias2->setText(QStringLiteral("2"));
        // Each search replaces the rows of the one before, so the cases do not add up.
        d.BtnRango->click();
        EXPECT_EQ(Columna(d.StringGrid1, 0), c.codigos);
        // The number of copies typed for the range goes to each row found, here in column 3, as
        // there is no size or colour.
        EXPECT_EQ(Columna(d.StringGrid1, 3), QStringList(c.codigos.size(), QStringLiteral("2")));
    }
}

TEST_F(EtiArt, RecentLinesOfExpensesAndOrdersBecomeRowsWithTheirQuantities)
{
    Opciones(3);
    // The table and its size and colour field have to exist before the first Linea, which fills
    // that field.
    CrearTablaSiFalta(QStringLiteral("CONTENI1"), true, QString());
    {
        db::Table lineas;
        lineas.setDatabaseName(DirDatos);
        lineas.setTableName(QStringLiteral("CONTENI1"));
        AgregarCampoCTC(lineas);
        lineas.close();
    }
    const QDate dia(2026, 3, 1);
    // Expected in the list. The key holds the padded article code, four places of size and seven
    // of colour; the quantity 2.5 has to arrive unrounded as 2,5.
    Linea(QStringLiteral("G   26000010001"), dia, QStringLiteral("CAM01"), 2.5, true,
          QStringLiteral("CAM01         M   00000FF"));
    // Left out: dated the day before the one asked for.
    Linea(QStringLiteral("G   26000010002"), dia.addDays(-1), QStringLiteral("PAN02"), 4, true);
    // Left out: its code belongs to no article.
    Linea(QStringLiteral("G   26000010003"), dia, QStringLiteral("NOHAY"), 4, true);
    // Left out: there is no quantity to label.
    Linea(QStringLiteral("G   26000010004"), dia, QStringLiteral("SOM03"), 0, true);
    // Left out although its date is good, because the line does not count for stock.
    Linea(QStringLiteral("G   26000020001"), dia.addDays(3), QStringLiteral("ZAP04"), 1, false);
    // Dated a day later and still expected, which shows that the date typed is a starting point
    // and not an exact match.
    Linea(QStringLiteral("D   26000010001"), dia.addDays(1), QStringLiteral("PAN02"), 6, true,
          QStringLiteral("PAN02         L   0FF0000"));
    // Left out under the three choices, since its key starts with neither G nor D.
    Linea(QStringLiteral("F   26000010001"), dia, QStringLiteral("SOM03"), 6, true);
    TVEtiArt d;
    d.show();
    d.EditDia->setText(QStringLiteral("01/03/2026"));
    struct Caso {
        // Index of the radio button: 0 lists the G lines, 1 the D lines and 2 both, with the G
        // lines first.
        int documentos;
        QStringList codigos, tallas, colores, copias;
    } casos[] = {
        {0, {"CAM01"}, {"M   "}, {"00000FF"}, {"2,5"}},
        {1, {"PAN02"}, {"L   "}, {"0FF0000"}, {"6"}},
        {2, {"CAM01", "PAN02"}, {"M   ", "L   "}, {"00000FF", "0FF0000"}, {"2,5", "6"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.documentos);
        d.RadioDoc[c.documentos]->setChecked(true);
        d.BtnRecientes->click();
        EXPECT_EQ(Columna(d.StringGrid1, 0), c.codigos);
        // Sizes keep their trailing blanks, four places in all, as they stand in the key.
        EXPECT_EQ(Columna(d.StringGrid1, 2), c.tallas);
        EXPECT_EQ(Columna(d.StringGrid1, 3), c.colores);
        EXPECT_EQ(Columna(d.StringGrid1, 5), c.copias);
    }
    EXPECT_EQ(d.StringGrid1->Cells(4, 0), QStringLiteral("20,00 Euros"));
}

// Batch and expiry share column 2 as "L7 (05/03/2024)"; a line without a batch leaves the cell
// empty, with no brackets.
TEST_F(EtiArt, RecentLinesWithBatchesShowTheBatchAndItsExpiry)
{
    Opciones(4);
    {
        db::Table lineas;
        lineas.setDatabaseName(DirDatos);
        lineas.setTableName(QStringLiteral("CONTENI1"));
        AgregarCamposLote(lineas);
        lineas.close();
    }
    const QDate dia(2026, 3, 1);
    Linea(QStringLiteral("G   26000010001"), dia, QStringLiteral("CAM01"), 3, true, {},
          QStringLiteral("L7"), QDate(2024, 3, 5));
    Linea(QStringLiteral("G   26000010002"), dia, QStringLiteral("PAN02"), 1, true);
    TVEtiArt d;
    d.show();
    d.EditDia->setText(QStringLiteral("01/03/2026"));
    d.BtnRecientes->click();
    EXPECT_EQ(Columna(d.StringGrid1, 2), (QStringList{"L7 (05/03/2024)", ""}));
}

// A repeat means the same code, size and colour. The third row shares the code and colour but not
// the size, so it stays apart.
TEST_F(EtiArt, TheSameArticleSizeAndColourTwiceAsksOnceAndAddsTheLabels)
{
    Opciones(3);
    TVEtiArt d;
    d.show();
    // Cells in the order of mode 3: code, description, size, colour, price and copies.
    const QStringList fila{"CAM01", "Camisa de lino", "####", "00000FF", "20,00 Euros", "3"};
    QStringList otra = fila;
    otra[5] = QStringLiteral("2");
    d.AgregarFila(fila);
    d.AgregarFila({"PAN02", "Pantalón", "L   ", "0FF0000", "30,00 Euros", "1"});
    d.AgregarFila({"CAM01", "Camisa de lino", "M   ", "00000FF", "20,00 Euros", "1"});
    // Answers Yes. Capturing starts just before the repeat, so the single message counted below
    // belongs to it.
    CapturaMensajes mensajes(mrYes);
    d.AgregarFila(otra);
    ASSERT_EQ(mensajes.textos.size(), 1);
    // The question names the size and colour as the user knows them, not by the codes in the row.
    EXPECT_EQ(mensajes.textos[0],
              QStringLiteral("El artículo <B>CAM01</B> ya está seleccionado con la talla "
                             "<B>\"(Genérica)\"</B> y el color <B>\"Rojo\"</B>.<BR><BR>¿Desea "
                             "aumentar su número de etiquetas?"));
    // Rows are kept sorted by code and then size, not in the order added: #### comes before M, and
    // PAN02, added second, ends last.
    EXPECT_EQ(Columna(d.StringGrid2, 2), (QStringList{"####", "M   ", "L   "}));
    // 3 labels plus the 2 of the repeat; the row of size M keeps its 1.
    EXPECT_EQ(d.StringGrid2->Cells(5, 0), QStringLiteral("5"));
    EXPECT_EQ(d.StringGrid2->Cells(5, 1), QStringLiteral("1"));
}

// ---- Printing ----

class ImpresionEtiArt : public EtiArt {
protected:
    // Replaces the printer list, the printer output and the question about the first label,
    // keeping the previous hooks. Pages are stored instead of printed. The built-in format is
    // copied into the data folder, where the dialog looks for it.
    ImpresionEtiArt()
            : fuente_(FijarFuenteImpresoras([] {
                  return TImpresorasSistema{{QStringLiteral("Etiquetas")},
                                            QStringLiteral("Etiquetas")};
              })),
              salida_(FijarSalidaImpresora([this](const std::vector<report::Page> &p,
                                                  const report::PrintSettings &, QString *) {
                  paginas_ = p;
                  return 1;
              })),
              pregunta_(FijarPreguntaPosicion([](int, int) { return 0; }))
    {
        QFile f(DirDatos + QStringLiteral("Etiqueta de articulo.fmt"));
        f.open(QIODevice::WriteOnly);
        f.write(FormatoPredefinido(QStringLiteral("Etiqueta de articulo.fmt")));
    }
    // The output hook points at this object, so it has to be withdrawn before the object goes.
    ~ImpresionEtiArt() override
    {
        FijarPreguntaPosicion(pregunta_);
        FijarSalidaImpresora(salida_);
        FijarFuenteImpresoras(fuente_);
    }
    // Collects the text items page by page, skipping other kinds of item. A text of several lines
    // comes back as one string.
    QStringList Textos() const
    {
        QStringList t;
        for (const report::Page &p : paginas_)
            for (const report::Item &item : p.items)
                if (const auto *texto = std::get_if<report::TextItem>(&item))
                    t << texto->lines.join(u' ');
        return t;
    }

    std::function<TImpresorasSistema()> fuente_;
    TSalidaImpresora salida_;
    TPreguntarPosicion pregunta_;
    std::vector<report::Page> paginas_;
};

// 2,5 copies give 3 labels and 1 gives 1, so four labels are expected in all. The rows go in
// directly, without a search.
TEST_F(ImpresionEtiArt, AHalfUnitRoundsUpToALabelAndEachRowPrintsItsCount)
{
    TVEtiArt d;
    d.show();
    d.AgregarFila({"CAM01", "Camisa de lino", "20,00 Euros", "2,5"});
    d.AgregarFila({"SOM03", "Sombrero", "9,68 Euros", "1"});
    d.BtnImprimir->setEnabled(true);
    d.Imprimir();
    // The dialog closes as accepted once the labels have gone out.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QStringList textos = Textos();
    EXPECT_EQ(textos.count(QStringLiteral("CAM01")), 3);
    EXPECT_EQ(textos.count(QStringLiteral("20,00 Euros")), 3);
    EXPECT_EQ(textos.count(QStringLiteral("SOM03")), 1);
}

} // namespace
