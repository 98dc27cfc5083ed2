// The books for the accountant: every line of a busy year's books against the independent
// computation, each line adding up to its total, the columns built from the data.
#include "treasury/librocontable.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/opcionesdm.h"
#include "core/series.h"
#include "masters/estructuras.h"
#include "platform/db/catalog.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/output/listado_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The cells of the published rows: the detail rows and the foot.
struct Publicado {
    // One entry per detail row, each a list of its cell texts in printed order: the fixed cells
    // first, then one cell per column of the book.
    QList<QStringList> filas;
    // Starts with the "Acumulado" label, so column c of the book is found at pie[c + 1].
    QStringList pie;
};

// Publishes the book and cuts each published line into its table cells. It expects every detail
// row to sit whole in one line, since a row split over two would be dropped or give too few cells.
// A failed publication is reported by the expectation, but the function still returns what it
// could read.
Publicado Publicar(TLCont &libro)
{
    QStringList lineas;
    EXPECT_TRUE(libro.Publicar(lineas));
    Publicado r;
    // The lazy group ends each match at the nearest closing tag, so several cells in one line come
    // out separately instead of as one long match.
    static const QRegularExpression celda(QStringLiteral("<TD[^>]*>(.*?)</TD>"));
    for (const QString &l : lineas) {
        const QString s = l.trimmed();
        QStringList celdas;
        for (auto it = celda.globalMatch(s); it.hasNext();)
            celdas << it.next().captured(1).replace(QStringLiteral("&nbsp;"), QString());
        // The foot is tested before the detail rows because its line also holds table cells. If
        // several lines carry the label, the last one stays in the result.
        if (s.contains(QStringLiteral("Acumulado ..........."))) {
            // Cells ahead of the label would shift every index of the foot, so they go until the
            // label is first. The empty check ends the loop if no cell starts with the label.
            while (!celdas.isEmpty() && !celdas.first().startsWith(QStringLiteral("Acumulado")))
                celdas.removeFirst(); // the spacer row before it
            r.pie = celdas;
        } else if (s.startsWith(QStringLiteral("<TR")) && celdas.size() >= 4 &&
                   !s.contains(QStringLiteral("COLSPAN")))
            r.filas << celdas;
    }
    return r;
}

// Reads an amount as it is printed, with points for thousands and a comma for decimals: "1.234,56"
// loses its point to become "1234,56" and then "1234.56". An empty cell counts as 0, which lets
// the callers add up columns where zero amounts are left blank.
double Numero(const QString &t)
{
    QString s = t;
    // The points must go first; once the comma has become a point the two could not be told apart.
    s.remove(u'.').replace(u',', u'.');
    return s.isEmpty() ? 0 : s.toDouble();
}

// Takes the surcharges off the received invoices of series "A": that series' received book then
// fits its columns for a quarter and a year, while series "B" still needs more than a page holds.
void SinRecargoEnRecibidasA()
{
    // The change is made in the stored table, so it has to run after the year's documents are
    // created and before any book reads them.
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("GASTOS1"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        // The series is the start of the document number, so its first letter is enough to tell
        // "A" from "B" here.
        if (!t.fieldByName(QStringLiteral("NUMERO")).asString().startsWith(u'A'))
            continue;
        t.edit();
        // An invoice carries up to three rates, each with its own surcharge field, RE1 to RE3.
        for (int i = 1; i <= 3; ++i)
            t.fieldByName(QStringLiteral("RE%1").arg(i)).setAsFloat(0);
        t.post();
    }
}

// The independent documents of a book, invoiced tickets left out.
QList<QJsonObject> DocumentosIndependientes(TLibroIVA l, const QString &serie, const QDate &desde,
                                            const QDate &hasta, bool euros)
{
    // The amounts come back as integers in the smallest unit of the currency asked for, which is
    // why the tests compare rounded units and not doubles.
    const QJsonObject x = pruebas::LibroIndependiente(int(l), serie, desde, hasta, QDate(), euros);
    QList<QJsonObject> docs;
    // The order of the documents is kept, because the tests match the i-th document with the i-th
    // printed row.
    for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray())
        if (!v.toObject().value(QStringLiteral("facturado")).toBool())
            docs << v.toObject();
    return docs;
}

} // namespace

// Checks the three books in both currencies over a month, a quarter and a whole year. Each row is
// compared with the independent document in the same position, then added across to its own total
// and down to the foot. The last part checks that a book with too many columns is refused.
TEST(TLCont, EveryLineOfABusyYearAgreesAndAddsUpToItsTotal)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2013, 2013u); // one set of rates: the columns fit
    pruebas::NumerarLibros();
    SinRecargoEnRecibidasA();
    lprueba::Principal principal;
    const struct {
        QDate desde, hasta;
    } periodos[] = {
        {QDate(2013, 4, 1), QDate(2013, 4, 30)},
        {QDate(2013, 4, 1), QDate(2013, 6, 30)},
        {QDate(2013, 1, 1), QDate(2013, 12, 31)},
    };
    // One capture serves the whole test: each book in the loop must leave it empty, so the count
    // at the end belongs to the refused book alone.
    pruebas::CapturaMensajes mensajes;
    for (const auto &periodo : periodos)
        for (const TLibroIVA l :
             {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos, TLibroIVA::Recibidas})
            for (const TMoneda moneda : {moEuros, moPesetas}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(periodo.hasta.toString(Qt::ISODate))
                                 .arg(int(l))
                                 .arg(int(moneda))
                                 .toStdString());
                const bool euros = moneda == moEuros;
                // The series is passed at its full width of three characters, padded with spaces,
                // as it is stored at the start of the document numbers.
                TLCont libro(l, periodo.desde, periodo.hasta, moneda, true, QStringLiteral("A  "));
                const QList<QJsonObject> docs = DocumentosIndependientes(
                    l, QStringLiteral("A  "), periodo.desde, periodo.hasta, euros);
                // Without documents the row comparisons would pass without checking anything.
                ASSERT_FALSE(docs.isEmpty());
                const Publicado p = Publicar(libro);
                ASSERT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u' ').toStdString();
                const QStringList columnas = libro.Columnas();
                ASSERT_GE(columnas.size(), 3);
                EXPECT_EQ(columnas.first(), QStringLiteral("Bases"));
                EXPECT_EQ(columnas.last(), QStringLiteral("Total"));
                ASSERT_EQ(p.filas.size(), docs.size());
                // Cells ahead of the first column: two in the book of Sustitutivos and three in
                // the others. It is also the index of the bases in each row.
                const int fijas = l == TLibroIVA::Sustitutivos ? 2 : 3;
                // The withholding has a column only when the book has one to show, and it then
                // stands just before the total.
                const bool conRet = columnas.contains(QStringLiteral("Ret."));
                std::vector<double> sumas(size_t(columnas.size()), 0.0);
                // Turns an amount into whole units before comparing, cents for euros and pesetas
                // as they are: 121,00 becomes 12100 in euros. This keeps the binary error of added
                // doubles out of the equality checks.
                auto u = [&](double v) { return RedondearEntero(euros ? v * 100 : v); };
                for (int i = 0; i < docs.size(); ++i) {
                    SCOPED_TRACE(i);
                    const QStringList &f = p.filas[i];
                    // Has to stop the test on failure, since the indexes below rely on this exact
                    // number of cells.
                    ASSERT_EQ(f.size(), fijas + columnas.size());
                    EXPECT_EQ(f[0],
                              NumeroConSerie(docs[i].value(QStringLiteral("numero")).toString()));
                    EXPECT_EQ(u(Numero(f[fijas])),
                              docs[i].value(QStringLiteral("bases")).toInteger());
                    const qint64 retenido = docs[i].value(QStringLiteral("retenido")).toInteger();
                    // The printed total is what remains to be paid, so the withheld amount is
                    // taken off the independent total.
                    EXPECT_EQ(u(Numero(f.last())),
                              docs[i].value(QStringLiteral("total")).toInteger() - retenido);
                    // Bases and taxes less the withholding make the total.
                    double suma = 0;
                    // Stops before the last column, which is the total that the sum is compared
                    // with.
                    for (int c = 0; c < columnas.size() - 1; ++c) {
                        const double v = Numero(f[fijas + c]);
                        // The withholding is printed as a positive figure but subtracts in the
                        // row: with bases 100, tax 21 and withholding 15, the sum is 100 + 21 - 15
                        // = 106.
                        suma += conRet && c == columnas.size() - 2 ? -v : v;
                        // The column sum keeps the printed sign, also for the withholding, because
                        // the foot adds up the figures as they appear.
                        sumas[size_t(c)] += v;
                    }
                    sumas.back() += Numero(f.last());
                    EXPECT_EQ(u(suma), u(Numero(f.last())));
                    // With the bases removed, what is left of the row is its taxes less the
                    // withholding; in the example above, 106 - 100 = 21 - 15 = 6.
                    EXPECT_EQ(u(suma - Numero(f[fijas])),
                              docs[i].value(QStringLiteral("impuestos")).toInteger() - retenido);
                }
                // The label takes one cell and each column another.
                ASSERT_EQ(p.pie.size(), 1 + columnas.size());
                for (int c = 0; c < columnas.size(); ++c)
                    EXPECT_EQ(u(Numero(p.pie[c + 1])), u(sumas[size_t(c)])) << c;
            }
    // Series "B" keeps its received invoices' surcharges: a quarter needs nine columns.
    TLCont nueve(TLibroIVA::Recibidas, QDate(2013, 4, 1), QDate(2013, 6, 30), moEuros, false,
                 QStringLiteral("B  "));
    QStringList lineas;
    EXPECT_FALSE(nueve.Publicar(lineas));
    // Exactly two messages: the refusal for too many columns, then the notice that there are no
    // records.
    ASSERT_EQ(mensajes.textos.size(), 2);
    EXPECT_EQ(mensajes.textos[0], TextoDemasiadasColumnas);
    EXPECT_TRUE(mensajes.textos[1].startsWith(QStringLiteral("No hay registros")));
}

namespace {

// A laid-out page of the accountant's book: its lines (number and the column cells, by column)
// and its foot, as they print.
struct PaginaCont {
    QStringList numeros;
    QList<QStringList> celdas; // per line, one per column ("" when not printed)
    QStringList pie; // one per column
    QList<bool> grises; // per line: shaded
};

// Rebuilds the table from the positions of the printed items, as the pages hold only loose texts
// and shapes. A first pass finds the lines by their number and the foot's cells; a second one
// assigns each remaining cell to its line, which needs the tops of all the page's lines to be
// known.
QList<PaginaCont> LeerPaginas(const TLCont &libro)
{
    // Items are placed from the edge of the paper and the band's controls from the margin, so this
    // margin is taken off before comparing left edges.
    const double izquierda = libro.setup.margins.left();
    // Top of the detail area, below the title and the column headings. The 0.01 taken off keeps a
    // text that starts exactly on the limit from being lost to rounding.
    const double arriba = libro.setup.margins.top() + libro.TitleBand1->height +
                          libro.ColumnHeaderBand1->height - 0.01;
    // Top of the page's foot, measured up from the bottom edge; texts from here down belong to the
    // foot.
    const double pie = libro.setup.paper.height() - libro.setup.margins.bottom() -
                       libro.PageFooterBand1->height - 0.01;
    const int n = int(libro.Detalle.size());
    // Finds the column whose left edge matches the text's, or -1 for texts outside the columns,
    // such as the number or the name.
    auto columna = [&](const QRectF &r) {
        for (int i = 0; i < n; ++i)
            if (std::abs(r.left() - izquierda - libro.Detalle[i]->geometry.left()) < 0.01)
                return i;
        return -1;
    };
    QList<PaginaCont> paginas;
    for (const report::Page &pg : libro.pages()) {
        PaginaCont p;
        // Starts with n empty texts, so a column that prints nothing still has its place.
        p.pie = QStringList(n);
        QList<double> alturas; // the lines' tops
        for (const report::Item &item : pg.items) {
            const auto *t = std::get_if<report::TextItem>(&item);
            if (!t || t->rect.top() < arriba)
                continue;
            const QString texto = t->lines.join(u' ');
            if (t->rect.top() >= pie) {
                const int c = columna(t->rect);
                if (c >= 0)
                    p.pie[c] = texto;
            } else if (std::abs(t->rect.left() - izquierda - libro.CNumero->geometry.left()) <
                       0.01) {
                p.numeros << texto;
                p.celdas << QStringList(n);
                alturas << t->rect.top();
            }
        }
        for (const report::Item &item : pg.items) {
            const auto *t = std::get_if<report::TextItem>(&item);
            if (!t || t->rect.top() < arriba || t->rect.top() >= pie)
                continue;
            const int c = columna(t->rect);
            if (c < 0)
                continue;
            // The line whose top is the nearest above the cell.
            int linea = -1;
            // Of the lines that start at or above the cell, the lowest one is taken. With tops at
            // 100 and 120, a cell at 112 goes to the first line and one at 120 to the second.
            for (int k = 0; k < alturas.size(); ++k)
                if (alturas[k] <= t->rect.top() + 0.01 &&
                    (linea < 0 || alturas[k] > alturas[linea]))
                    linea = k;
            if (linea >= 0)
                p.celdas[linea][c] = t->lines.join(u' ');
        }
        // A line is shaded when a rectangle of the light grey starts at its own top.
        for (const double y : alturas) {
            bool gris = false;
            for (const report::Item &item : pg.items)
                if (const auto *s = std::get_if<report::ShapeItem>(&item))
                    gris |=
                        std::abs(s->rect.top() - y) < 0.01 && s->brush == QColor(0xF0, 0xF0, 0xF0);
            p.grises << gris;
        }
        paginas << p;
    }
    return paginas;
}

} // namespace

// Each page's foot is the sum of the lines printed on that page and on the pages before: a line
// that goes over to the next page counts there, and each page's first line is shaded.
TEST(TLCont, EachPagesFootSumsTheLinesPrintedUpToThatPage)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2013, 2013u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Sustitutivos})
        for (const TMoneda moneda : {moEuros, moPesetas}) {
            SCOPED_TRACE(int(l) * 10 + int(moneda));
            const bool euros = moneda == moEuros;
            const QDate desde(2013, 4, 1), hasta(2013, 6, 30);
            TLCont libro(l, desde, hasta, moneda, true, QStringLiteral("A  "));
            const QList<QJsonObject> docs =
                DocumentosIndependientes(l, QStringLiteral("A  "), desde, hasta, euros);
            // Preparar loads the book's data and must succeed before prepare lays out the pages.
            ASSERT_TRUE(libro.Preparar());
            libro.prepare();
            const QList<PaginaCont> paginas = LeerPaginas(libro);
            // Several pages are needed for the running sums to be tested across page breaks.
            ASSERT_GE(paginas.size(), 3);
            auto u = [&](const QString &t) {
                return RedondearEntero(euros ? Numero(t) * 100 : Numero(t));
            };
            const int n = int(libro.Columnas().size());
            // Running sums per column in whole units. They are declared outside the page loop
            // because each foot includes the pages before it.
            std::vector<qint64> acumulado(size_t(n), 0);
            qint64 bases = 0, totales = 0;
            // Counts documents through all the pages, so the first line of a page continues where
            // the previous page ended.
            int d = 0;
            for (int p = 0; p < paginas.size(); ++p) {
                SCOPED_TRACE(p);
                const PaginaCont &pg = paginas[p];
                ASSERT_FALSE(pg.numeros.isEmpty());
                EXPECT_TRUE(pg.grises.first()) << "the first line of each page is shaded";
                for (int k = 0; k < pg.numeros.size(); ++k, ++d) {
                    ASSERT_LT(d, docs.size());
                    EXPECT_EQ(pg.numeros[k],
                              NumeroConSerie(docs[d].value(QStringLiteral("numero")).toString()));
                    // Within a page the shading alternates line by line; the comparison starts at
                    // the second line because each page begins anew with a shaded one.
                    if (k > 0) {
                        EXPECT_NE(pg.grises[k], pg.grises[k - 1]);
                    }
                    for (int c = 0; c < n; ++c)
                        acumulado[size_t(c)] += u(pg.celdas[k][c]);
                    bases += docs[d].value(QStringLiteral("bases")).toInteger();
                    totales += docs[d].value(QStringLiteral("total")).toInteger() -
                               docs[d].value(QStringLiteral("retenido")).toInteger();
                }
                for (int c = 0; c < n; ++c)
                    EXPECT_EQ(u(pg.pie[c]), acumulado[size_t(c)]) << c;
                // The first and last columns are also checked against the independent documents,
                // so an error shared by the lines and the foot would still show.
                EXPECT_EQ(u(pg.pie.first()), bases);
                EXPECT_EQ(u(pg.pie.last()), totales);
            }
            // Every document was printed, none lost at a page break.
            EXPECT_EQ(d, docs.size());
            // Laid out again, as printing from the preview does: the same pages.
            const size_t cuantas = libro.pages().size();
            // The same object is prepared twice: sums left over from the first layout would show
            // up as different feet.
            ASSERT_TRUE(libro.Preparar());
            libro.prepare();
            EXPECT_EQ(libro.pages().size(), cuantas);
            const QList<PaginaCont> otra = LeerPaginas(libro);
            ASSERT_EQ(otra.size(), paginas.size());
            for (int p = 0; p < paginas.size(); ++p) {
                EXPECT_EQ(otra[p].numeros, paginas[p].numeros);
                EXPECT_EQ(otra[p].pie, paginas[p].pie);
            }
        }
}

// Builds a small book with known rates to see which columns appear and in what order, how the name
// cell is put together, and that a book with too many columns is refused.
TEST(TLCont, ColumnsComeFromTheRatesUsedAndAtMostEightFit)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    lprueba::Principal principal;
    // One client is stored so that one of the two invoices can match it by name and the other
    // cannot.
    db::createTable(DirDatos, EstructuraCLIENTE());
    {
        db::Table c;
        c.setDatabaseName(DirDatos);
        c.setTableName(QStringLiteral("CLIENTE"));
        c.open();
        c.append();
        c.fieldByName(QStringLiteral("CODIGO")).setAsString(QStringLiteral("C01"));
        c.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Conocido"));
        c.post();
    }
    // Stores an invoice of March 2024 with up to two bases at their own rates; the second stays at
    // zero unless given.
    auto ingreso = [&](int dia, double base, double iva, const QString &nombre, double base2 = 0,
                       double iva2 = 0) {
        pruebas::Documento d = pruebas::Doc(QDate(2024, 3, dia), base, iva);
        d.base[1] = base2;
        d.iva[1] = iva2;
        d.iva[2] = 4; // a rate on a zero base: no column
        d.nombre = nombre;
        empresa.Ingreso(d);
    };
    ingreso(1, 100, 21, QStringLiteral("Conocido"));
    // The rate of 21 is used again here, in the second slot, and must share the column made by the
    // first invoice.
    ingreso(2, 50, 10, QStringLiteral("Desconocido"), 10, 21);
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("INGRESO1"));
        t.open();
        int n = 0;
        // The records are visited in table order: the first gets the known name and B0, the second
        // the unknown name and B1.
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.fieldByName(QStringLiteral("NOMBREF"))
                .setAsString(n ? QStringLiteral("Desconocido") : QStringLiteral("Conocido"));
            t.fieldByName(QStringLiteral("CIF")).setAsString(QStringLiteral("B%1").arg(n));
            t.post();
            ++n;
        }
    }
    // Null dates set no limit to the period, so the invoices of March are included.
    TLCont libro(TLibroIVA::Emitidas, QDate(), QDate(), moEuros, false, QStringLiteral("   "));
    const Publicado p = Publicar(libro);
    // Rates are listed in ascending order, 10 before 21, although 21 was entered first.
    EXPECT_EQ(libro.Columnas(),
              (QStringList{QStringLiteral("Bases"), NombreIVA + QStringLiteral(" 10"),
                           NombreIVA + QStringLiteral(" 21"), QStringLiteral("Total")}));
    ASSERT_EQ(p.filas.size(), 2);
    // The client's code goes in front only when the name is found in the client table; the other
    // invoice shows just its name and tax number.
    EXPECT_EQ(p.filas[0][2], QStringLiteral("C01 · Conocido · B0"));
    EXPECT_EQ(p.filas[1][2], QStringLiteral("Desconocido · B1"));
    // A zero amount leaves its cell empty, except in the bases and the total.
    EXPECT_EQ(p.filas[0][4], QString());
    // Cells 0 to 2 are fixed, 3 holds the bases, 4 the rate of 10 and 5 the rate of 21. The first
    // invoice has only 100 at 21, so cell 4 is empty and cell 5 shows 21,00.
    EXPECT_EQ(p.filas[0][5], QStringLiteral("21,00"));

    // Nine columns: bases, four VAT rates, three surcharges, total... and a withholding.
    for (const double iva : {4.0, 7.0, 16.0}) {
        // Dividing by four gives surcharges of 1, 1.75 and 4, all different, so each one needs its
        // own column.
        pruebas::Documento d = pruebas::Doc(QDate(2024, 4, 1), 10, iva, iva / 4);
        d.retenido = 1;
        empresa.Ingreso(d);
    }
    pruebas::CapturaMensajes mensajes;
    // A new book is made over the same data, because the added invoices bring in more columns than
    // the first one had.
    TLCont nueve(TLibroIVA::Emitidas, QDate(), QDate(), moEuros, false, QStringLiteral("   "));
    QStringList lineas;
    EXPECT_FALSE(nueve.Publicar(lineas));
    ASSERT_GE(mensajes.textos.size(), 2);
    EXPECT_EQ(mensajes.textos[0], TextoDemasiadasColumnas);
    EXPECT_TRUE(mensajes.textos[1].startsWith(QStringLiteral("No hay registros")));
}

// The dialog: bad or disordered dates keep the output off, each book lists its own table's series,
// the shading choice is kept, and the book made follows the choices.
TEST(TVLibCont, DatesSeriesAndTheBookFollowTheDialog)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    // One document in each table, each table in a series of its own.
    const struct {
        const char *tabla, *numero;
    } documentos[] = {
        {"INGRESO1", "F  2400001"}, {"MOSTRAD1", "T  2400001"}, {"GASTOS1", "G  2400001"}};
    for (const auto &doc : documentos) {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(doc.tabla));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("NUMERO")).setAsString(QString::fromLatin1(doc.numero));
        t.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2024, 5, 2));
        t.fieldByName(QStringLiteral("BASE1")).setAsFloat(100);
        t.fieldByName(QStringLiteral("IVA1")).setAsFloat(21);
        t.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
        // Not every one of these tables has a name field, and the name is set only where it
        // exists.
        if (t.fieldExists(QStringLiteral("NOMBREF")))
            t.fieldByName(QStringLiteral("NOMBREF")).setAsString(QStringLiteral("Proveedora"));
        t.post();
    }
    lprueba::Principal principal;
    // Set before the dialog is built, which takes the initial state of its check box from here.
    OpcionesDM.ResaltarLineas = false;
    TVLibCont d;
    d.show();
    EXPECT_FALSE(d.CheckResaltar->isChecked());
    const struct {
        const char *inicial, *final_;
        bool bien;
    } fechas[] = {
        {"", "", true},
        {"01/04/2024", "30/06/2024", true},
        {"01/07/2024", "30/06/2024", false}, // disordered
        {"31/02/2024", "", false}, // no such date
        {"", "1/13/2024", false},
        {"1/4/24", "30/6/24", true},
    };
    // Both fields are filled before the button is checked, as each result depends on the pair. An
    // empty date is accepted as no limit, and years may have two digits.
    for (const auto &f : fechas) {
        d.EditInicial->setText(QString::fromLatin1(f.inicial));
        d.EditFinal->setText(QString::fromLatin1(f.final_));
        EXPECT_EQ(d.BtnVisualizar->isEnabled(), f.bien) << f.inicial << " " << f.final_;
    }
    // Each book's series come from its own table.
    const char *series[] = {"F", "T", "G"};
    // The books, the tables filled above and the letters in this list share the same order, so one
    // index serves for all.
    for (int libro = 0; libro < 3; ++libro) {
        d.Libros[libro]->click();
        QStringList items;
        // The items are padded to the width of a series, so they are trimmed before comparing with
        // a single letter.
        for (int i = 0; i < d.ComboSerie->count(); ++i)
            items << d.ComboSerie->itemText(i).trimmed();
        EXPECT_TRUE(items.contains(QString::fromLatin1(series[libro]))) << libro;
        for (int otro = 0; otro < 3; ++otro)
            if (otro != libro) {
                EXPECT_FALSE(items.contains(QString::fromLatin1(series[otro]))) << libro;
            }
    }
    Guardar(&d, QStringLiteral("libros_contable_dialogo"));
    // The received book of series "G" in the second quarter of 2024.
    d.ComboSerie->setEditText(QStringLiteral("G"));
    d.EditInicial->setText(QStringLiteral("01/04/2024"));
    d.EditFinal->setText(QStringLiteral("30/06/2024"));
    d.CheckResaltar->setChecked(true);
    // The dialog hands over the ownership of the listing; the pointer cast below only looks at it
    // and must not outlive it.
    std::unique_ptr<TListado> listado = d.CrearListado();
    auto *libro = dynamic_cast<TLCont *>(listado.get());
    ASSERT_NE(libro, nullptr);
    const Publicado p = Publicar(*libro);
    ASSERT_EQ(p.filas.size(), 1);
    // The stored number "G  2400001" is printed with the padding of the series replaced by a
    // slash.
    EXPECT_EQ(p.filas[0][0], QStringLiteral("G/2400001"));
    // The document has no tax number, so nothing follows the separator.
    EXPECT_EQ(p.filas[0][2], QStringLiteral("Proveedora · "));
    EXPECT_EQ(libro->QRLabel3->Caption, QStringLiteral("Proveedor"));
    // Closing keeps the shading choice for the next opening.
    d.reject();
    // The option was false when the dialog opened and the box was checked later, so true can only
    // come from the dialog, even when it is closed by rejecting it.
    EXPECT_TRUE(OpcionesDM.ResaltarLineas);
}
