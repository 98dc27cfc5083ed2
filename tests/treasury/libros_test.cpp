// The VAT register books laid out, published and printed, every line and sum against an
// independent computation (python3-dbfread, exact decimals) of a busy year in two series, and the
// dialog's rules offscreen.
#include "treasury/libros.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/series.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/capturas.h"
#include "tests/output/listado_prueba.h"
#include "tests/treasury/documentos_prueba.h"
#include "tests/treasury/libros_prueba.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace {

// A printed row: the texts of the page at one height, by their left edge (millimetres from the
// left margin, rounded).
using Fila = std::map<int, QString>;

// One laid out page turned back into rows and columns, so that the tests can compare what a reader
// would see and not the book's inner sums.
struct PaginaLeida {
    // Leer puts all the page's texts here, the foot included, each ended by a line feed. Searches
    // rely on that ending to match a text up to its end.
    QString cabecera; // every text above the column header
    // Rows run from the top of the page to the bottom, because Leer collects them in a map ordered
    // by height.
    std::vector<Fila> filas;
};

std::vector<PaginaLeida> Leer(const TListLibros &libro)
{
    // The pages must have been laid out already: this reads the text items of libro.pages() and
    // groups those at the same height into a row keyed by left edge. Items that are not text, such
    // as rules or fills, are skipped.
    std::vector<PaginaLeida> paginas;
    for (const report::Page &p : libro.pages()) {
        std::map<int, Fila> porAltura;
        PaginaLeida leida;
        for (const report::Item &item : p.items) {
            const auto *t = std::get_if<report::TextItem>(&item);
            if (!t)
                continue;
            // Heights are rounded to quarters of a millimetre, so texts of one row whose tops
            // differ by a hair still fall together: 52.0 and 52.1 both give 208.
            const int y = qRound(t->rect.top() * 4);
            // The 10 millimetres of left margin are taken off to match the column constants: a
            // text at 135 lands on 125, which is XImporte.
            const int x = qRound(t->rect.left() - 10);
            porAltura[y][x] = t->lines.join(u' ');
            leida.cabecera += t->lines.join(u' ') + u'\n';
        }
        for (auto &[y, f] : porAltura)
            leida.filas.push_back(f);
        paginas.push_back(std::move(leida));
    }
    return paginas;
}

QString Texto(const Fila &f, int x)
{
    // A column that is absent gives an empty text, the same as a blank one, so continuation lines
    // can be compared with empty expected fields. Using find keeps the row unchanged, which
    // operator[] would not.
    auto it = f.find(x);
    return it == f.end() ? QString() : it->second;
}

// The expected detail line texts of a book: date, number, base, rate, tax, total.
struct LineaEsperada {
    // The texts are compared with the printed cells, while the plain integers further down feed
    // the running sums, so formatted figures never have to be parsed back.
    QString fecha, numero, base, tipo, cuota, total;
    // It stays at -1 on continuation lines, and the distribution check passes over those so that a
    // document with several rates enters its heading once.
    int epigrafe = -1; // on a document's first line of the received book
    qint64 importeEpigrafe = 0;
    qint64 base_ = 0, cuota_ = 0;
};

QList<LineaEsperada> Esperadas(const QJsonObject &x, TMoneda moneda, bool marcar)
{
    // Turns the script's documents into the lines the main pages should show, in the same order. A
    // document takes up to three lines, one for each tax group, and only its first carries date,
    // number and total.
    const bool euros = moneda == moEuros;
    // Amounts arrive as integers in the smallest unit of the currency: 12345 means 123.45 in euros
    // but 12345 in pesetas, so only euros are divided.
    auto importe = [&](qint64 u) { return FormatoNumero(moneda, euros ? u / 100.0 : double(u)); };
    QList<LineaEsperada> r;
    for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray()) {
        const QJsonObject d = v.toObject();
        // Each group is an array of base, rate and tax, in that order.
        const QJsonArray g = d.value(QStringLiteral("grupos")).toArray();
        for (int i = 0; i < 3; ++i) {
            const QJsonArray gi = g[i].toArray();
            // The first group always makes a line, even with a zero base, so that no document
            // disappears from the book. The second and third appear only when they have a base:
            // bases of 100, 0 and 50 give two lines.
            if (i > 0 && gi[0].toInteger() == 0)
                continue;
            LineaEsperada l;
            if (i == 0) {
                l.fecha = FechaATexto(
                    QDate::fromString(d.value(QStringLiteral("fecha")).toString(), Qt::ISODate));
                l.numero = QuitarSerie(d.value(QStringLiteral("numero")).toString());
                // The asterisk depends on both the option and the document: a non-zero value in
                // this field marks the number only when marking was asked for.
                if (marcar && d.value(QStringLiteral("deducible")).toInt() != 0)
                    l.numero += u'*';
                l.total = importe(d.value(QStringLiteral("total")).toInteger());
                l.epigrafe = d.value(QStringLiteral("epigrafe")).toInt(-1);
                l.importeEpigrafe = d.value(QStringLiteral("importe_epigrafe")).toInteger();
            }
            l.base_ = gi[0].toInteger();
            l.cuota_ = gi[2].toInteger();
            l.base = importe(l.base_);
            // The rate travels as text and becomes a double only here, to be formatted like the
            // printed one.
            l.tipo = FormatoCantidad(gi[1].toString().toDouble());
            l.cuota = importe(l.cuota_);
            r.append(l);
        }
    }
    return r;
}

// Columns of the main page, as the book lays them (left edges).
constexpr int XFecha = 0, XFactura = 17, XImporte = 125, XPercent = 145, XIva = 153, XTotal = 171;
// The sums start 5 millimetres to the left of the columns they add up (120 against 125, 148
// against 153, 166 against 171). That difference keeps rows of sums apart from detail lines.
constexpr int XSuma = 120, XSumaIva = 148, XSumaTotal = 166;

// Checks every main page's lines, previous and accumulated sums and, for the received book with
// every heading, every distribution page.
void ComprobarLibro(const TListLibros &libro, const QJsonObject &x, bool reparto)
{
    // The pages are walked once, in order, with sums that run on from page to page. At the top of
    // a main page they must equal "Suma anterior...", then the page's own lines are added, and at
    // its foot they must equal "Acumulado...".
    const TMoneda moneda = libro.Opciones().Moneda;
    const bool euros = moneda == moEuros;
    auto importe = [&](qint64 u) { return FormatoNumero(moneda, euros ? u / 100.0 : double(u)); };
    const QList<LineaEsperada> esperadas =
        Esperadas(x, moneda, libro.Opciones().MarcarNoDeducibles);
    const QJsonObject previas = x.value(QStringLiteral("previas")).toObject();
    qint64 bases = previas.value(QStringLiteral("bases")).toInteger();
    qint64 cuotas = previas.value(QStringLiteral("impuestos")).toInteger();
    // The headings' sums start from their carry-over and are brought up to date on distribution
    // pages, after the main page with the same lines has been checked.
    std::array<qint64, 10> epigrafes{};
    for (int i = 0; i < 10; ++i)
        epigrafes[i] = previas.value(QStringLiteral("epigrafes")).toArray()[i].toInteger();
    const std::vector<PaginaLeida> paginas = Leer(libro);
    ASSERT_FALSE(paginas.empty());
    if (reparto) {
        ASSERT_EQ(paginas.size() % 2, 0u) << "every main page has its distribution page";
    }
    // Index of the next expected line for the whole book, not for the page, so a line lost or
    // repeated at a page break shifts all that follow and is noticed.
    int n = 0;
    // The number of detail lines on each main page, from which the distribution page after it
    // works out which documents it must show.
    QList<int> lineasPagina;
    for (size_t p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE(p);
        const PaginaLeida &pg = paginas[p];
        const bool principal = !reparto || p % 2 == 0;
        // A main page and its distribution page share a number. Starting from 7, pages 0 to 3 are
        // numbered 7, 7, 8, 8 with distribution and 7, 8, 9, 10 without.
        const int numero = libro.Opciones().PrimeraPagina + int(reparto ? p / 2 : p);
        // The line feed makes the number match whole: "Página 7" followed by it is not found in
        // "Página 70".
        EXPECT_TRUE(pg.cabecera.contains(QStringLiteral("Página %1\n").arg(numero)));
        if (principal) {
            bool vistaSuma = false, vistoAcumulado = false;
            int lineas = 0;
            for (const Fila &f : pg.filas) {
                if (f.count(XSuma) && Texto(f, XSuma + 0).size() && !vistaSuma &&
                    pg.cabecera.contains(QStringLiteral("Suma anterior..."))) {
                    // The first row with the sums' column is "Suma anterior...".
                    bool esSuma = false;
                    // The label is looked for in any column of the row, so the check does not
                    // depend on where the book places it.
                    for (const auto &[k, t] : f)
                        esSuma |= t == QStringLiteral("Suma anterior...");
                    if (esSuma) {
                        EXPECT_EQ(Texto(f, XSuma), importe(bases));
                        EXPECT_EQ(Texto(f, XSumaIva), importe(cuotas));
                        EXPECT_EQ(Texto(f, XSumaTotal), importe(bases + cuotas));
                        // From here on the rows are candidates for detail lines; those above, such
                        // as the column titles, are passed over.
                        vistaSuma = true;
                        continue;
                    }
                }
                bool esAcumulado = false;
                for (const auto &[k, t] : f)
                    esAcumulado |= t == QStringLiteral("Acumulado...");
                if (esAcumulado) {
                    // The lines of this page have been added by now, since rows are read from top
                    // to bottom, so the same variables that matched the previous sum now match the
                    // accumulated one.
                    EXPECT_EQ(Texto(f, XSuma), importe(bases));
                    EXPECT_EQ(Texto(f, XSumaIva), importe(cuotas));
                    EXPECT_EQ(Texto(f, XSumaTotal), importe(bases + cuotas));
                    vistoAcumulado = true;
                    continue;
                }
                if (!vistaSuma || !f.count(XImporte) || !f.count(XPercent))
                    continue;
                // This must stop the function and not merely record a failure, as the next
                // statement would read beyond the list.
                ASSERT_LT(n, esperadas.size());
                const LineaEsperada &e = esperadas[n++];
                SCOPED_TRACE(n);
                EXPECT_EQ(Texto(f, XFecha), e.fecha);
                EXPECT_EQ(Texto(f, XFactura), e.numero);
                EXPECT_EQ(Texto(f, XImporte), e.base);
                EXPECT_EQ(Texto(f, XPercent), e.tipo);
                EXPECT_EQ(Texto(f, XIva), e.cuota);
                EXPECT_EQ(Texto(f, XTotal), e.total);
                bases += e.base_;
                cuotas += e.cuota_;
                ++lineas;
            }
            // The sums are compared only when their rows are found, so a page lacking either row
            // would pass unnoticed without these two checks.
            EXPECT_TRUE(vistaSuma);
            EXPECT_TRUE(vistoAcumulado);
            lineasPagina.append(lineas);
        } else {
            // The same lines as its main page, each document's heading amount in its column.
            const int primera = n - lineasPagina.last();
            // The sums are formatted before and after this page's documents are added, because the
            // page shows both: the earlier at the top of each column and the later at its foot.
            std::array<QString, 10> esperadoPrevio, esperadoAcumulado;
            for (int i = 0; i < 10; ++i)
                esperadoPrevio[i] = importe(epigrafes[i]);
            QList<std::pair<int, qint64>> importes;
            // The range from primera to n covers exactly the lines of the main page just read. If
            // 30 lines have been read in all and 12 were on that page, it covers 18 to 29.
            for (int k = primera; k < n; ++k)
                if (esperadas[k].epigrafe >= 0) {
                    importes.append({esperadas[k].epigrafe, esperadas[k].importeEpigrafe});
                    // A heading above 9 has no column, so it is added to no sum; a negative one
                    // was already left out by the condition above.
                    if (esperadas[k].epigrafe < 10)
                        epigrafes[esperadas[k].epigrafe] += esperadas[k].importeEpigrafe;
                }
            for (int i = 0; i < 10; ++i)
                esperadoAcumulado[i] = importe(epigrafes[i]);
            // Width of a heading's column in millimetres. Dividing a left edge by it and rounding
            // gives the heading: 38 goes to 2, and a slightly shifted 42 does too. The result is
            // then held within 0 to 9.
            const double ancho = 19;
            QStringList vistos;
            std::array<QStringList, 10> columnas;
            bool titulos = false; // the rows from the headings' titles on
            for (const Fila &f : pg.filas) {
                // Once the first title is seen this stays true, and its own row is included, so
                // each column begins with its title. Page number and book title above are kept out
                // of the columns.
                titulos |= Texto(f, 0) == QStringLiteral("Epígrafe 0");
                if (titulos)
                    for (const auto &[k, t] : f)
                        if (!t.isEmpty())
                            columnas[qBound(0, qRound(k / ancho), 9)].append(t);
            }
            for (int i = 0; i < 10; ++i) {
                SCOPED_TRACE(i);
                // Title, previous sum, the amounts, accumulated sum.
                ASSERT_GE(columnas[i].size(), 3);
                EXPECT_EQ(columnas[i][1], esperadoPrevio[i]);
                EXPECT_EQ(columnas[i].last(), esperadoAcumulado[i]);
                // Drops the title and previous sum in front and the accumulated sum behind. Five
                // texts leave two amounts, and three leave none, which is right for a heading
                // without documents on this page.
                QStringList cuerpo = columnas[i].mid(2, columnas[i].size() - 3);
                QStringList esperado;
                // The order of the documents is kept, so amounts printed under the right heading
                // but in the wrong order fail as well.
                for (const auto &[ep, u] : importes)
                    if (ep == i)
                        esperado << importe(u);
                EXPECT_EQ(cuerpo, esperado);
            }
        }
    }
    // Catches documents missing at the end of the book, which no comparison above would have
    // reached.
    EXPECT_EQ(n, esperadas.size());
}

struct Caso {
    TLibroIVA libro;
    // An invalid acumular asks for no carry-over.
    QDate desde, hasta, acumular;
    TMoneda moneda;
    bool marcar = false;
    bool proveedor = false;
};

} // namespace

TEST(TListLibros, EveryLineAndSumOfABusyYearsBooksAgreesWithAnIndependentComputation)
{
    // Each case is laid out and checked twice with the same object, quarters in euros and whole
    // years in pesetas, against a book the script computes from the same tables.
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    ListaEpigrafes.clear();
    for (int i = 0; i < 10; ++i)
        ListaEpigrafes << QStringLiteral("Epígrafe %1").arg(i);
    const QDate enero(2012, 1, 1), abril(2012, 4, 1), junio(2012, 6, 30), diciembre(2012, 12, 31);
    const Caso casos[] = {
        {TLibroIVA::Emitidas, abril, junio, enero, moEuros},
        {TLibroIVA::Emitidas, enero, diciembre, enero, moPesetas},
        {TLibroIVA::Sustitutivos, abril, junio, QDate(), moEuros},
        {TLibroIVA::Sustitutivos, enero, diciembre, enero, moPesetas},
        {TLibroIVA::Recibidas, abril, junio, enero, moEuros, true, true},
        {TLibroIVA::Recibidas, enero, diciembre, enero, moPesetas},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(int(c.libro) * 10 + int(c.moneda));
        TOpcionesLibro o;
        o.Libro = c.libro;
        o.Inicial = c.desde;
        o.Final = c.hasta;
        o.Acumular = c.acumular;
        o.Moneda = c.moneda;
        o.Serie = QStringLiteral("A  ");
        o.PrimeraPagina = 7;
        o.MarcarNoDeducibles = c.marcar;
        o.NumeroProveedor = c.proveedor;
        o.Resaltar = true;
        // Only the received book has distribution pages, so it needs the derived class; the rest
        // of the loop works through the base class.
        std::unique_ptr<TListLibros> libro = c.libro == TLibroIVA::Recibidas
                                                 ? std::make_unique<TListLibroGastos>(o)
                                                 : std::make_unique<TListLibros>(o);
        const QJsonObject x = pruebas::LibroIndependiente(int(c.libro), o.Serie, c.desde, c.hasta,
                                                          c.acumular, c.moneda == moEuros);
        // Preparar comes before prepare in both rounds, and the pages are read only after the
        // second of them.
        ASSERT_TRUE(libro->Preparar());
        libro->prepare();
        ComprobarLibro(*libro, x, c.libro == TLibroIVA::Recibidas);
        // The first spread is saved as images to be looked at; nothing is asserted on them.
        if (c.libro == TLibroIVA::Recibidas && c.moneda == moEuros)
            for (int p = 0; p < 2; ++p)
                report::pageImage(libro->pages()[size_t(p)], 110)
                    .save(Capturas() + QStringLiteral("/libro_recibidas_%1.png").arg(p + 1));
        // Laid out again, as printing from the preview does: the same pages.
        const size_t paginas = libro->pages().size();
        // Sums or documents kept from the first round would show here as doubled figures or extra
        // pages.
        ASSERT_TRUE(libro->Preparar());
        libro->prepare();
        EXPECT_EQ(libro->pages().size(), paginas);
        ComprobarLibro(*libro, x, c.libro == TLibroIVA::Recibidas);
    }
}

TEST(TListLibros, PublishedAndPrintedBooksCarryEveryDocumentAndTheLastSums)
{
    // The books are published as HTML lines and checked as text: each number must fill one cell,
    // and the sums must stand in the foot.
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    const QDate enero(2012, 1, 1), abril(2012, 4, 1), junio(2012, 6, 30);
    for (const TLibroIVA l : {TLibroIVA::Emitidas, TLibroIVA::Recibidas}) {
        SCOPED_TRACE(int(l));
        TOpcionesLibro o;
        o.Libro = l;
        o.Inicial = abril;
        o.Final = junio;
        o.Acumular = enero;
        // Series B is taken here, where the layout test takes A, so the other half of the numbered
        // documents is read.
        o.Serie = QStringLiteral("B  ");
        const QJsonObject x =
            pruebas::LibroIndependiente(int(l), o.Serie, abril, junio, enero, true);
        qint64 bases = x.value(QStringLiteral("previas"))
                           .toObject()
                           .value(QStringLiteral("bases"))
                           .toInteger();
        qint64 cuotas = x.value(QStringLiteral("previas"))
                            .toObject()
                            .value(QStringLiteral("impuestos"))
                            .toInteger();
        const QJsonArray docs = x.value(QStringLiteral("documentos")).toArray();
        for (const QJsonValue &d : docs) {
            bases += d.toObject().value(QStringLiteral("bases")).toInteger();
            cuotas += d.toObject().value(QStringLiteral("impuestos")).toInteger();
        }
        TListLibroGastos gastos(o);
        TListLibros emitidas(o);
        TListLibros &libro = l == TLibroIVA::Recibidas ? gastos : emitidas;
        QStringList lineas;
        ASSERT_TRUE(libro.Publicar(lineas));
        const QString html = lineas.join(u'\n');
        // The number is searched together with the tag ends around it, so it has to be the whole
        // content of a cell and not part of a longer text.
        for (const QJsonValue &d : docs)
            EXPECT_EQ(
                html.count(u'>' +
                           QuitarSerie(d.toObject().value(QStringLiteral("numero")).toString()) +
                           u'<'),
                1);
        // The label may occur earlier as well, so the foot is cut from its last occurrence to the
        // end of the text.
        const QString pie = html.mid(html.lastIndexOf(QStringLiteral("Acumulado...")));
        for (const qint64 u : {bases, cuotas, bases + cuotas})
            EXPECT_TRUE(pie.contains(FormatoNumero(moEuros, u / 100.0))) << u;
        if (l == TLibroIVA::Recibidas) {
            // Every heading's sum in the foot, one cell per heading.
            std::array<qint64, 10> ep{};
            for (int i = 0; i < 10; ++i)
                ep[i] = x.value(QStringLiteral("previas"))
                            .toObject()
                            .value(QStringLiteral("epigrafes"))
                            .toArray()[i]
                            .toInteger();
            for (const QJsonValue &d : docs)
                ep[d.toObject().value(QStringLiteral("epigrafe")).toInt()] +=
                    d.toObject().value(QStringLiteral("importe_epigrafe")).toInteger();
            for (int i = 0; i < 10; ++i)
                EXPECT_TRUE(pie.contains(u'>' + FormatoNumero(moEuros, ep[i] / 100.0) + u'<')) << i;
        }
    }
}

// A company under the equivalence surcharge spreads each received invoice's total, not its bases,
// into its heading: in the carry-over, the distribution pages and the published foot, as the
// dialog hands the company's regime to the book.
TEST(TListLibros, UnderTheSurchargeEachHeadingTakesTheInvoicesTotal)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2012, 2012u);
    pruebas::NumerarLibros();
    lprueba::Principal principal;
    ListaEpigrafes.clear();
    for (int i = 0; i < 10; ++i)
        ListaEpigrafes << QStringLiteral("Epígrafe %1").arg(i);
    const QDate enero(2012, 1, 1), abril(2012, 4, 1), junio(2012, 6, 30);
    // The two independent books differ only in the last argument, the company's regime, so any
    // difference between them comes from the surcharge.
    const QJsonObject bases =
        pruebas::LibroIndependiente(2, QStringLiteral("A  "), abril, junio, enero, true, -1, false);
    const QJsonObject totales =
        pruebas::LibroIndependiente(2, QStringLiteral("A  "), abril, junio, enero, true, -1, true);
    // If both regimes gave the same carry-over, the loop below could not tell whether the book
    // obeys the setting.
    ASSERT_NE(bases.value(QStringLiteral("previas")), totales.value(QStringLiteral("previas")))
        << "the surcharge must change the headings' figures";
    for (const bool enRE : {true, false}) {
        SCOPED_TRACE(enRE);
        // The regime is a global that has to be set before the dialog is built and asked for its
        // options. Running with false last also leaves it at that value.
        EmpresaEnRE = enRE;
        TVLibros d;
        // Position 2 is the received book, the same number passed to the script above.
        d.Libros[2]->click();
        d.EditInicial->setText(QStringLiteral("01/04/2012"));
        d.EditFinal->setText(QStringLiteral("30/06/2012"));
        d.EditAcumular->setText(QStringLiteral("01/01/2012"));
        // Just the letter is typed, yet the resulting book must agree with the one computed for "A
        // ".
        d.ComboSerie->setEditText(QStringLiteral("A"));
        const TOpcionesLibro o = d.Opciones();
        EXPECT_EQ(o.EmpresaRE, enRE);
        const QJsonObject &x = enRE ? totales : bases;
        TListLibroGastos libro(o);
        ASSERT_TRUE(libro.Preparar());
        libro.prepare();
        ComprobarLibro(libro, x, true);
        // Published: the foot's heading cells.
        std::array<qint64, 10> ep{};
        for (int i = 0; i < 10; ++i)
            ep[size_t(i)] = x.value(QStringLiteral("previas"))
                                .toObject()
                                .value(QStringLiteral("epigrafes"))
                                .toArray()[i]
                                .toInteger();
        for (const QJsonValue &v : x.value(QStringLiteral("documentos")).toArray())
            ep[size_t(v.toObject().value(QStringLiteral("epigrafe")).toInt())] +=
                v.toObject().value(QStringLiteral("importe_epigrafe")).toInteger();
        // A new object is used for publishing, so that nothing left from laying out the pages can
        // enter its sums.
        TListLibroGastos publicado(o);
        QStringList lineas;
        ASSERT_TRUE(publicado.Publicar(lineas));
        const QString html = lineas.join(u'\n');
        const QString pie = html.mid(html.lastIndexOf(QStringLiteral("Acumulado...")));
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(pie.contains(u'>' + FormatoNumero(moEuros, ep[size_t(i)] / 100.0) + u'<'))
                << i;
    }
}

// A received invoice under a heading outside 0..9 (the expense editor never stores one) is listed
// on the main page and counted in its sums, but in no heading column nor heading sum.
TEST(TListLibros, AHeadingOutOfRangeIsListedInNoHeadingColumn)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    lprueba::Principal principal;
    // A table of another make, whose heading field holds two places.
    db::TableLayout ancha = EstructuraDeActividad(EstructuraGASTOS(), u'1');
    // The values 12 and -1 below take two characters, so the field is widened before the table is
    // created with this layout.
    for (db::FieldDef &f : ancha.fields)
        if (f.name == QLatin1String("EPIGRAFE"))
            f.width = 2;
    // The table already there has to go first, since the wider one is created under the same name.
    db::deleteTable(DirDatos, ancha.name);
    db::createTable(DirDatos, ancha);
    ListaEpigrafes.clear();
    for (int i = 0; i < 10; ++i)
        ListaEpigrafes << QStringLiteral("Epígrafe %1").arg(i);
    // Headings 0 and 9 are the two ends of the valid range, and 12 and -1 fall beyond either end.
    // The bases add up to 168 on the main page, but only 100 + 20 reach a heading.
    const struct {
        int epigrafe;
        double base;
    } gastos[] = {{0, 100}, {12, 40}, {9, 20}, {-1, 8}};
    for (const auto &g : gastos) {
        pruebas::Documento d = pruebas::Doc(QDate(2024, 5, 2), g.base, 21);
        d.epigrafe = g.epigrafe;
        empresa.Gasto(d);
    }
    TOpcionesLibro o;
    o.Libro = TLibroIVA::Recibidas;
    TListLibroGastos libro(o);
    ASSERT_TRUE(libro.Preparar());
    libro.prepare();
    const std::vector<PaginaLeida> paginas = Leer(libro);
    ASSERT_EQ(paginas.size(), 2u);
    // The main page: every invoice, the foot all four.
    int lineas = 0;
    // Detail lines are recognised by a text in the rate column; the column's title "%" is left out
    // of the count.
    for (const Fila &f : paginas[0].filas)
        lineas += !Texto(f, XPercent).isEmpty() && Texto(f, XPercent) != QStringLiteral("%");
    EXPECT_EQ(lineas, 4);
    EXPECT_TRUE(paginas[0].cabecera.contains(QStringLiteral("168,00\n")));
    // The distribution page: 100 under heading 0 and 20 under heading 9, nothing else.
    QStringList importes;
    // Reading by rows from the top gives the detail amounts first and the sums after them.
    // Dropping "0,00" removes the empty previous sums and the headings without invoices, so a
    // stray 40,00 or 8,00 would stand out.
    for (const Fila &f : paginas[1].filas)
        for (const auto &[x, t] : f)
            if (t.contains(u',') && t != QStringLiteral("0,00"))
                importes << t;
    EXPECT_EQ(importes, (QStringList{QStringLiteral("100,00"), QStringLiteral("20,00"),
                                     QStringLiteral("100,00"), QStringLiteral("20,00")}))
        << "each amount in its column and again in its heading's sum";
    QStringList lineasHtml;
    TListLibroGastos publicado(o);
    ASSERT_TRUE(publicado.Publicar(lineasHtml));
    const QString html = lineasHtml.join(u'\n');
    EXPECT_TRUE(html.contains(QStringLiteral(">168,00<")));
}

TEST(TVLibros, DatesOptionsAndPagesFollowTheRules)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    TVLibros d;
    d.show();
    auto habilitado = [&] { return d.BtnVisualizar->isEnabled(); };
    const struct {
        const char *inicial, *final_, *acumular;
        bool bien;
    } fechas[] = {
        {"", "", "", true},
        {"01/04/2024", "30/06/2024", "01/01/2024", true},
        {"01/04/2024", "30/06/2024", "02/04/2024", false}, // carry-over after the initial date
        {"01/07/2024", "30/06/2024", "", false}, // disordered
        {"31/02/2024", "", "", false}, // no such date
        {"1/4/5", "30/6/5", "1/1/5", true},
    };
    for (const auto &f : fechas) {
        d.EditInicial->setText(QString::fromLatin1(f.inicial));
        d.EditFinal->setText(QString::fromLatin1(f.final_));
        d.EditAcumular->setText(QString::fromLatin1(f.acumular));
        // Valida is called directly, so the button's state is checked for the three dates as a
        // set, after all of them are in place.
        d.Valida();
        EXPECT_EQ(habilitado(), f.bien) << f.inicial << " " << f.final_ << " " << f.acumular;
    }
    // Years of two digits or one: 5 is 2005, 95 is 1995.
    EXPECT_EQ(d.Opciones().Inicial, QDate(2005, 4, 1));
    d.EditInicial->setText(QStringLiteral("1/1/95"));
    EXPECT_EQ(d.Opciones().Inicial, QDate(1995, 1, 1));
    // Typing the initial date copies it into the carry-over start.
    d.EditInicial->clear();
    // Key presses are sent because QLineEdit does not emit textEdited on setText, so this takes
    // the same path as a user's typing.
    QTest::keyClicks(d.EditInicial, QStringLiteral("01/10/2024"));
    EXPECT_EQ(d.EditAcumular->text(), QStringLiteral("01/10/2024"));
    // The received book's options only for that book.
    for (int libro = 0; libro < 3; ++libro) {
        d.Libros[libro]->click();
        EXPECT_EQ(d.GrupoRecibidas->isEnabled(), libro == 2) << libro;
    }
    d.CheckEpigrafe->setChecked(false);
    EXPECT_FALSE(d.EditEpigrafe->isEnabled());
    d.CheckEpigrafe->setChecked(true);
    EXPECT_TRUE(d.EditEpigrafe->isEnabled());
    // The box is ticked while the received book is selected and stays so when the book changes.
    // The options must still come out unmarked and with all headings, or settings of one book
    // would leak into another.
    d.CheckNoDeducibles->setChecked(true);
    d.Libros[0]->click();
    EXPECT_FALSE(d.Opciones().MarcarNoDeducibles);
    EXPECT_TRUE(d.Opciones().TodosEpigrafes);
    d.Libros[2]->click();
    Guardar(&d, QStringLiteral("libros_dialogo"));
    // A first page below 1 becomes 1.
    d.EditNum1->setText(QStringLiteral("0"));
    // The exit handler is called directly, which spares the test from moving the keyboard focus
    // offscreen.
    d.EditNum1Exit();
    EXPECT_EQ(d.EditNum1->text(), QStringLiteral("1"));
}
