// The capital-goods book: a table of goods read back from the published page against figures
// computed here in whole cents (the schedules written by hand, in both stored forms), and the
// dialog's year.
#include "treasury/librobienes.h"

#include "core/basico.h"
#include "core/estado.h"
#include "platform/db/table.h"
#include "tests/comun/aplicacion_widgets.h"
#include "tests/comun/captura_mensajes.h"
#include "tests/comun/capturas.h"
#include "tests/core/raiz_prueba.h"
#include "platform/report/page.h"
#include "tests/treasury/ano_concurrido.h"
#include "tests/treasury/documentos_prueba.h"
#include "treasury/amortizacion.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QProcess>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

namespace {

// Tests the capital-goods book and its dialog by writing goods into the BIENES1 table and
// comparing the result with figures computed apart. Escribir stores a Bien, the local Publicar
// turns the published HTML back into rows, foot and heading, and Texto formats integer cents so
// that the expected figures owe nothing to the program's own formatter. Other tests read the
// laid-out pages by position, drive the dialog's year box, and set the book against a separate
// Python computation. The goods must be written before the listing runs, since it reads them from
// the table.
struct Bien {
    const char *descripcion;
    QDate comienzo;
    qint64 base; // cents (euros) or pesetas
    int iva;
    bool euro;
    // The amortisation schedule as stored. "2008#1/10/800/2/10/1000/" starts in 2008 with one year
    // at 10 % of 800 and goes on with two years at 10 % of 1000. The earlier form repeats the year
    // instead: "2008/50/500/2009/50/500/".
    const char *linea;
    // An invalid date means the good is still in use; motivo and otro are then not written.
    QDate baja;
    // 1 is a sale, listed as "Venta del bien"; with 2 the book shows the text in otro.
    int motivo;
    const char *otro;
};

// Appends one good to BIENES1. The table is local, so it is closed on return and the book opens it
// afresh.
void Escribir(const Bien &b)
{
    db::Table t;
    t.setDatabaseName(DirDatos);
    t.setTableName(QStringLiteral("BIENES1"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("DESCRIPCIO")).setAsString(QString::fromUtf8(b.descripcion));
    t.fieldByName(QStringLiteral("FCOMIENZO")).setAsDate(b.comienzo);
    // The table holds units of the good's own currency: 100220 becomes 1002.20 for a euro good,
    // while 166386 pesetas goes in as it is.
    t.fieldByName(QStringLiteral("BASE")).setAsFloat(b.euro ? b.base / 100.0 : double(b.base));
    t.fieldByName(QStringLiteral("IVA")).setAsFloat(b.iva);
    t.fieldByName(QStringLiteral("EURO")).setAsBoolean(b.euro);
    t.fieldByName(QStringLiteral("LINEA")).setAsString(QString::fromLatin1(b.linea));
    if (b.baja.isValid()) {
        t.fieldByName(QStringLiteral("FBAJA")).setAsDate(b.baja);
        t.fieldByName(QStringLiteral("MOTIVO")).setAsInteger(b.motivo);
        t.fieldByName(QStringLiteral("OTRO")).setAsString(QString::fromUtf8(b.otro));
    }
    t.post();
}

// Pesetas into euro cents, rounded half up, in integers.
qint64 Centimos(qint64 pesetas) { return (pesetas * 100000 * 2 + 166386) / (2 * 166386); }

// Writes cents as euros in the Spanish manner, with points for the thousands and a comma for the
// decimals. For amounts of zero or more.
QString Texto(qint64 centimos)
{
    const QString e = QString::number(centimos / 100);
    QString miles;
    // A point goes in where a multiple of three digits remains, but not at the front: "10000" gets
    // it at i = 2 and becomes "10.000".
    for (int i = 0; i < e.size(); ++i) {
        if (i > 0 && (e.size() - i) % 3 == 0)
            miles += u'.';
        miles += e[i];
    }
    // The cents are padded to two digits, so 5 gives ",05".
    return miles + u',' + QStringLiteral("%1").arg(centimos % 100, 2, 10, QLatin1Char('0'));
}

// What the tests need from a published page, with the markup taken out.
struct Pagina {
    QList<QStringList> filas; // a blank line is one empty cell
    // The last six cells of the totals line: base, VAT, earlier amortisation, the year's, the sum
    // of those two, and an empty cell.
    QStringList pie;
    QString cabecera;
};

// Publishes the book and sorts its lines by their markup. It relies on each table row being one
// element of the list. When the book refuses to publish, the result is an empty Pagina, which the
// tests take as nothing listed.
Pagina Publicar(TLBienes &libro)
{
    QStringList lineas;
    Pagina p;
    if (!libro.Publicar(lineas))
        return p;
    // The first group tells heading cells from data cells; the second is lazy, so it stops at the
    // end of its own cell and not at the last one of the row.
    static const QRegularExpression celda(QStringLiteral("<T([DH])[^>]*>(.*?)</T[DH]>"));
    for (const QString &l : lineas) {
        const QString s = l.trimmed();
        // Heading rows are collected before the cells are examined, because the check for TH below
        // skips them.
        if (s.contains(QStringLiteral("ID=bs")) || s.contains(QStringLiteral("ID=bidi")))
            p.cabecera += s;
        QStringList celdas;
        bool th = false;
        for (auto it = celda.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            // One heading cell is enough to mark the whole row as a heading.
            th |= m.captured(1) == u'H';
            // An empty cell is published as a non-breaking space; without it the text compares
            // equal to an empty string.
            celdas << m.captured(2).replace(QStringLiteral("&nbsp;"), QString());
        }
        if (th)
            continue;
        // The totals line is known by its bold caption over three columns. Only the last six cells
        // matter, so the caption is left out.
        if (s.contains(QStringLiteral("<TD COLSPAN=3 ID=d><B>")))
            for (const QString &c : celdas.mid(celdas.size() - 6))
                p.pie << QString(c).remove(QStringLiteral("<B>")).remove(QStringLiteral("</B>"));
        else if (celdas.size() == 11)
            p.filas << celdas;
        else if (s.contains(QStringLiteral("COLSPAN=11>&nbsp;")))
            p.filas << QStringList{QString()};
    }
    return p;
}

} // namespace

TEST(TLBienes, EachGoodsCaseListedAsItsYearAsksWithTheFiguresToTheCent)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    // The book of 2010.
    const Bien bienes[] = {
        // Started earlier, sold in the year: the sale shows.
        {"Torno", QDate(2008, 3, 1), 1000000, 16, true, "2008#1/10/800/2/10/1000/",
         QDate(2010, 6, 30), 1, ""},
        // Amortised in full the year before, in the earlier form of the schedule.
        {"Furgoneta", QDate(2008, 5, 1), 100000, 16, true, "2008/50/500/2009/50/500/", {}, 0, ""},
        // Started in the year, sold the next one: no disposal yet.
        {"Ordenador", QDate(2010, 2, 1), 100220, 16, true, "2010#1/25/250,55/1/75/751,65/",
         QDate(2011, 3, 1), 1, ""},
        // Starts after the year: not listed.
        {"Mesa", QDate(2011, 1, 10), 50000, 16, true, "2011#1/10/50/", {}, 0, ""},
        // No schedule: not listed.
        {"Silla", QDate(2009, 7, 1), 9000, 16, true, "", {}, 0, ""},
        // In pesetas, taken out for another reason at the end of the year.
        {"Estantería", QDate(2009, 1, 1), 166386, 16, false, "2009#2/10/16639/",
         QDate(2010, 12, 31), 2, "Robo"},
    };
    // Estantería is written after goods that start later than it, so the expected order below also
    // proves that the book sorts by start date.
    for (const Bien &b : bienes)
        Escribir(b);

    // Expected lines (cents): description, base, VAT, start, before, %, year, disposal, reason.
    struct Esperada {
        QString descripcion;
        qint64 base, iva;
        QString comienzo;
        qint64 anterior;
        QString pct;
        qint64 cuota;
        QString baja, motivo;
    };
    // The schedule gives 800 for 2008 and 1000 for 2009, hence 1800 before the year, and 1000 for
    // 2010.
    const Esperada torno{QStringLiteral("Torno"),
                         1000000,
                         160000,
                         QStringLiteral("01/03/2008"),
                         800 * 100 + 1000 * 100,
                         QStringLiteral("10"),
                         1000 * 100,
                         QStringLiteral("30/06/2010"),
                         QStringLiteral("Venta del bien")};
    // Both instalments of 500 fall before 2010, so the whole base is already amortised and the
    // year has percentage 0 and amount 0.
    const Esperada furgoneta{QStringLiteral("Furgoneta"),
                             100000,
                             16000,
                             QStringLiteral("01/05/2008"),
                             100000,
                             QStringLiteral("0"),
                             0,
                             {},
                             {}};
    // 16 % of 166386 pesetas is 26621,76: 26622 pesetas before the conversion.
    const Esperada estanteria{QStringLiteral("Estantería"),
                              Centimos(166386),
                              Centimos(26622),
                              QStringLiteral("01/01/2009"),
                              Centimos(16639),
                              QStringLiteral("10"),
                              Centimos(16639),
                              QStringLiteral("31/12/2010"),
                              QStringLiteral("Robo")};
    // 16 % of 1002,20 is 160,352: 160,35.
    const Esperada ordenador{QStringLiteral("Ordenador"),
                             100220,
                             16035,
                             QStringLiteral("01/02/2010"),
                             0,
                             QStringLiteral("25"),
                             25055,
                             {},
                             {}};
    // A blank line parts the goods by start year: 2008, 2009, 2010. With solo set, Furgoneta goes
    // because its amount for the year is 0, and the others are renumbered without a gap.
    const struct {
        bool solo;
        QList<std::optional<Esperada>> lineas; // nothing: a blank line
    } casos[] = {
        {false, {torno, furgoneta, std::nullopt, estanteria, std::nullopt, ordenador}},
        {true, {torno, std::nullopt, estanteria, std::nullopt, ordenador}},
    };
    pruebas::CapturaMensajes mensajes;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.solo);
        TLBienes libro(2010, caso.solo, true, moEuros);
        const Pagina p = Publicar(libro);
        ASSERT_EQ(p.filas.size(), caso.lineas.size());
        // Base, VAT, earlier amortisation and the year's, added from the expected rows in cents
        // and compared with the foot after the loop.
        qint64 sumas[4] = {};
        int numero = 0;
        for (int i = 0; i < p.filas.size(); ++i) {
            SCOPED_TRACE(i);
            const QStringList &f = p.filas[i];
            // An empty optional stands for a separator, which must be one empty cell and takes no
            // number.
            if (!caso.lineas[i]) {
                EXPECT_EQ(f, QStringList{QString()});
                continue;
            }
            const Esperada &e = *caso.lineas[i];
            ASSERT_EQ(f.size(), 11);
            EXPECT_EQ(f[0], QString::number(++numero)) << "the number counts goods only";
            EXPECT_EQ(f[1], e.descripcion);
            EXPECT_EQ(f[2], Texto(e.base));
            EXPECT_EQ(f[3], Texto(e.iva));
            EXPECT_EQ(f[4], e.comienzo);
            EXPECT_EQ(f[5], Texto(e.anterior));
            EXPECT_EQ(f[6], e.pct);
            EXPECT_EQ(f[7], Texto(e.cuota));
            EXPECT_EQ(f[8], Texto(e.anterior + e.cuota));
            EXPECT_EQ(f[9], e.baja);
            EXPECT_EQ(f[10], e.motivo);
            sumas[0] += e.base;
            sumas[1] += e.iva;
            sumas[2] += e.anterior;
            sumas[3] += e.cuota;
        }
        // The fifth total adds the third and the fourth. For the full list the bases give
        // 13.002,20 and the VAT 2.080,35, the pesetas good taking part already converted.
        EXPECT_EQ(p.pie, (QStringList{Texto(sumas[0]), Texto(sumas[1]), Texto(sumas[2]),
                                      Texto(sumas[3]), Texto(sumas[2] + sumas[3]), QString()}));
        // Sixteen captions: six over the columns, ten under them (and the empty cell under "Nº"),
        // the year in its caption.
        EXPECT_EQ(p.cabecera.count(QStringLiteral("<TH")), 17);
        EXPECT_TRUE(p.cabecera.contains(QStringLiteral("AMORTIZACIÓN DEL AÑO 2010")));
        EXPECT_TRUE(p.cabecera.contains(QStringLiteral(">IVA <")));
    }
    // Checked before the block for 2007, which searches the same capture for its message; an
    // earlier message would make that search meaningless.
    EXPECT_TRUE(mensajes.textos.isEmpty()) << mensajes.textos.join(u' ').toStdString();

    // In pesetas the euro goods are converted and the pesetas good keeps its own figures.
    {
        TLBienes libro(2010, false, false, moPesetas);
        const Pagina p = Publicar(libro);
        ASSERT_EQ(p.filas.size(), 6);
        // Index 3, not 2: the blank line between 2008 and 2009 takes a place in the list.
        EXPECT_EQ(p.filas[3][1], QStringLiteral("Estantería"));
        EXPECT_EQ(p.filas[3][2], QStringLiteral("166.386"));
        EXPECT_EQ(p.filas[3][3], QStringLiteral("26.622"));
        EXPECT_EQ(p.filas[3][7], QStringLiteral("16.639"));
        // 10000 * 166.386 is 1663860, written without decimals.
        EXPECT_EQ(p.filas[0][2], QStringLiteral("1.663.860")); // 10.000,00 euros
    }

    // A year before every good: no page, the base's message.
    {
        // The earliest good starts in March 2008.
        TLBienes libro(2007, false, false, moEuros);
        EXPECT_TRUE(Publicar(libro).filas.isEmpty());
        EXPECT_TRUE(mensajes.textos.join(u' ').contains(
            QStringLiteral("No hay registros que cumplan las condiciones especificadas.")))
            << mensajes.textos.join(u' ').toStdString();
    }
}

// A short year is completed with a century when the box is left: up to 89 it goes to 2000 and from
// 90 to 1900, so 89 gives 2089 and 90 gives 1990. Four digits stay as they are.
TEST(TVLibroBienes, TheYearTakesItsCenturyAndEnablesTheOutput)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    TVLibroBienes d;
    d.show();
    EXPECT_EQ(d.Ano(), QDate::currentDate().year());
    EXPECT_TRUE(d.BtnVisualizar->isEnabled());
    const struct {
        const char *tecleado;
        int ano;
        bool habilitado;
    } casos[] = {{"5", 2005, true},  {"95", 1995, true}, {"89", 2089, true},
                 {"90", 1990, true}, {"0", 2000, true},  {"2010", 2010, true}};
    for (const auto &c : casos) {
        d.EditNum1->setText(QString::fromLatin1(c.tecleado));
        // Called directly in place of leaving the box. The year and the button are read after it,
        // once the century has been added.
        d.EditNum1Exit();
        EXPECT_EQ(d.Ano(), c.ano) << c.tecleado;
        EXPECT_EQ(d.BtnVisualizar->isEnabled(), c.habilitado) << c.tecleado;
    }
    // Nothing or 0 typed: no output.
    d.EditNum1->setText(QString());
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    // Without the exit step the 0 is still a plain 0 and disables the button; in the table above,
    // the same 0 had become 2000.
    d.EditNum1->setText(QStringLiteral("0"));
    EXPECT_FALSE(d.BtnVisualizar->isEnabled());
    d.EditNum1->setText(QStringLiteral("2010"));
    // Set so that the saved picture shows the option marked.
    d.CheckSolo->setChecked(true);
    Guardar(&d, QStringLiteral("libro_bienes_dialogo"));
    const std::unique_ptr<TListado> l = d.CrearListado();
    // The unique_ptr keeps ownership; the cast only proves that the dialog creates the book and
    // not some other listing.
    auto *libro = dynamic_cast<TLBienes *>(l.get());
    ASSERT_NE(libro, nullptr);
}

// Reads the laid-out pages by position instead of the published HTML, which has no page breaks, no
// foot for each page and no second layout to compare.
TEST(TLBienes, LaidOutPagesCarryEveryGoodAndTheRunningSumsTwiceAlike)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    // Three start years of goods, enough for several landscape pages; the book of 2010.
    struct Cifras {
        qint64 base, iva, anterior, cuota;
    };
    std::vector<Cifras> esperadas;
    for (int i = 0; i < 90; ++i) {
        const int ano = 2008 + i % 3;
        const qint64 base = 100000 + i * 3701; // cents
        // A tenth of the base cut to whole cents; the same integer goes into the schedule and into
        // the expected figures, so they cannot drift apart.
        const qint64 cuota = base / 10;
        const int filas = 2010 - ano + 1;
        // Good 1 starts in 2009 with base 103701, so it has two rows of 103,70 and the text
        // "2009#2/10/103,70/".
        const QByteArray linea = QStringLiteral("%1#%2/10/%3,%4/")
                                     .arg(ano)
                                     .arg(filas)
                                     .arg(cuota / 100)
                                     .arg(cuota % 100, 2, 10, QLatin1Char('0'))
                                     .toLatin1();
        // Kept in a variable, as linea is, because Bien stores bare pointers that must stay valid
        // during the call.
        const QByteArray nombre = "Bien " + QByteArray::number(i);
        Escribir({nombre.constData(),
                  QDate(ano, 1 + i % 12, 1),
                  base,
                  21,
                  true,
                  linea.constData(),
                  {},
                  0,
                  ""});
        // The VAT is rounded half up: 21 % of 103701 gives 21777. The years before 2010 have the
        // same instalment, so they multiply.
        esperadas.push_back({base, (base * 21 + 50) / 100, cuota * (filas - 1), cuota});
    }
    // In the book's order: by start of use (the order written within equal dates).
    std::vector<int> orden(esperadas.size());
    // Sorts positions and not figures, since the original index is also the good's name.
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = int(i);
    // Year and month both depend on i % 12, so there are only twelve start dates and goods 0, 12,
    // 24 and so on share one. A sort that is not stable could mix them and break the expected
    // order. The dates must follow the same formula as the goods written above.
    std::stable_sort(orden.begin(), orden.end(), [](int a, int b) {
        return QDate(2008 + a % 3, 1 + a % 12, 1) < QDate(2008 + b % 3, 1 + b % 12, 1);
    });
    TLBienes libro(2010, false, true, moEuros);
    // Copies the texts of all pages into rows, so that a later layout can be compared with this
    // one.
    auto leer = [&] {
        std::vector<std::vector<std::map<int, QString>>> paginas;
        for (const report::Page &p : libro.pages()) {
            // The outer key is the height in quarter units, which brings together the texts of one
            // row; the inner key is the distance from a left edge of 10, rounded, and identifies
            // the column. Both maps are ordered, so rows come out from top to bottom and the foot
            // is the last.
            std::map<int, std::map<int, QString>> porAltura;
            for (const report::Item &item : p.items)
                if (const auto *t = std::get_if<report::TextItem>(&item))
                    porAltura[qRound(t->rect.top() * 4)][qRound(t->rect.left() - 10)] =
                        t->lines.join(u' ');
            std::vector<std::map<int, QString>> filas;
            for (auto &[y, f] : porAltura)
                filas.push_back(f);
            paginas.push_back(filas);
        }
        return paginas;
    };
    // The book is prepared first and laid out next; the pages are read only after both.
    ASSERT_TRUE(libro.Preparar());
    libro.prepare();
    const auto paginas = leer();
    ASSERT_GE(paginas.size(), 2u);
    // A picture for looking at; no check depends on it.
    report::pageImage(libro.pages()[0], 110)
        .save(Capturas() + QStringLiteral("/libro_bienes_1.png"));
    // siguiente and suma are not reset at each page: numbering and sums run through the whole
    // book.
    size_t siguiente = 0;
    Cifras suma{};
    for (size_t n = 0; n < paginas.size(); ++n) {
        SCOPED_TRACE(n);
        for (const auto &f : paginas[n]) {
            // A row is a good when its first column is a whole number and it also has a
            // description at 9. Headings, blank lines and the foot fail one or the other.
            auto num = f.find(0);
            bool esNumero = false;
            if (num != f.end())
                num->second.toInt(&esNumero);
            if (!esNumero || !f.count(9))
                continue;
            // Stops before an extra row could index past the expected goods.
            ASSERT_LT(siguiente, orden.size());
            const Cifras &e = esperadas[size_t(orden[siguiente])];
            EXPECT_EQ(num->second, QString::number(siguiente + 1));
            EXPECT_EQ(f.at(9), QStringLiteral("Bien %1").arg(orden[siguiente]));
            // The keys are column positions: 90 base, 112 VAT, 154 earlier amortisation, 188 the
            // year's and 210 the total to date. Moving a column in the book means changing them
            // here and in the foot.
            EXPECT_EQ(f.at(90), Texto(e.base));
            EXPECT_EQ(f.at(112), Texto(e.iva));
            EXPECT_EQ(f.at(154), Texto(e.anterior));
            EXPECT_EQ(f.at(188), Texto(e.cuota));
            EXPECT_EQ(f.at(210), Texto(e.anterior + e.cuota));
            suma.base += e.base;
            suma.iva += e.iva;
            suma.anterior += e.anterior;
            suma.cuota += e.cuota;
            ++siguiente;
        }
        // The foot: the sums of every good so far.
        const auto &pie = paginas[n].back();
        // Checked first because at() throws when the column is missing.
        ASSERT_TRUE(pie.count(210)) << "no foot";
        EXPECT_EQ(pie.at(90), Texto(suma.base));
        EXPECT_EQ(pie.at(112), Texto(suma.iva));
        EXPECT_EQ(pie.at(154), Texto(suma.anterior));
        EXPECT_EQ(pie.at(188), Texto(suma.cuota));
        EXPECT_EQ(pie.at(210), Texto(suma.anterior + suma.cuota));
    }
    // Catches goods lost at a page break, which the checks row by row would not notice at the end
    // of the list.
    EXPECT_EQ(siguiente, orden.size());
    // Shaded lines: the first line of every page is grey, whatever the last one before it was.
    const double arriba =
        libro.setup.margins.top() + libro.TitleBand1->height + libro.ColumnHeaderBand1->height;
    for (size_t n = 0; n < libro.pages().size(); ++n) {
        bool gris = false;
        // Looks for a grey shape whose top lies where the first row begins, just under the margin,
        // the title and the column headings.
        for (const report::Item &item : libro.pages()[n].items)
            if (const auto *s = std::get_if<report::ShapeItem>(&item))
                gris |=
                    std::abs(s->rect.top() - arriba) < 0.01 && s->brush == QColor(0xF0, 0xF0, 0xF0);
        EXPECT_TRUE(gris) << "page " << n + 1;
    }
    // Laid out again, as printing from the preview does: the same pages.
    ASSERT_TRUE(libro.Preparar());
    libro.prepare();
    // Numbers, running sums and shading must start afresh in the second layout, or the texts would
    // go on from the first.
    EXPECT_EQ(leer(), paginas);
}

// Sets the published book against a Python script that reads the same tables, for three years, two
// currencies and both settings of solo: twelve runs. The schedules come from the program's own
// CalcularAmortizacion, so what is compared is how the book reads, converts and adds them, not how
// they are made.
TEST(TLBienes, ABusyYearsGoodsAgreeWithAnIndependentComputationInBothCurrencies)
{
    AplicacionDeWidgets();
    RaizDePrueba raiz;
    pruebas::Empresa empresa;
    pruebas::AnoConcurrido(2013, 2013u);
    // Goods of earlier years too, some in pesetas, and every good given its schedule; some sold
    // or taken out in 2013 or 2014.
    for (int i = 0; i < 12; ++i)
        Escribir({"Anterior",
                  QDate(2008 + i % 4, 1 + i, 15),
                  50000 + i * 12345,
                  16,
                  i % 3 != 0,
                  "",
                  {},
                  0,
                  ""});
    {
        // The block closes the table before the script and the book open it.
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QStringLiteral("BIENES1"));
        t.open();
        int i = 0;
        // i numbers the goods in table order and decides percentage, disposal and name, so the
        // mixture is the same as long as the table is.
        for (t.first(); !t.eof(); t.next(), ++i) {
            const bool euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
            TDatosAmortizacion d;
            d.Comienzo = t.fieldByName(QStringLiteral("FCOMIENZO")).asDate();
            d.Valor = t.fieldByName(QStringLiteral("BASE")).asFloat();
            d.Moneda = euro ? moEuros : moPesetas;
            // Two kinds of length: 33 % ends in a few years, and 12,5 % takes about eight.
            d.Porcentajes = {i % 5 == 0 ? QStringLiteral("33") : QStringLiteral("12,5")};
            // One good in four is disposed of, by turns as a sale and for another reason: 1 is a
            // sale, 5 is not, 9 is a sale again.
            if (i % 4 == 1) {
                d.Motivo = i % 8 == 1 ? 1 : 2;
                d.Baja = QDate(2013 + i % 2, 6, 30);
            }
            const TCalendarioAmortizacion c = CalcularAmortizacion(d);
            ASSERT_TRUE(c.Valido);
            t.edit();
            t.fieldByName(QStringLiteral("DESCRIPCIO"))
                .setAsString(QStringLiteral("Bien %1").arg(i));
            // If no text can be made from the rows, an empty schedule is stored, and such a good
            // is not listed.
            t.fieldByName(QStringLiteral("LINEA"))
                .setAsString(EscribirLinea(c.Filas).value_or(QString()));
            if (d.Baja.isValid()) {
                t.fieldByName(QStringLiteral("FBAJA")).setAsDate(d.Baja);
                t.fieldByName(QStringLiteral("MOTIVO")).setAsInteger(d.Motivo);
                t.fieldByName(QStringLiteral("OTRO")).setAsString(QStringLiteral("Siniestro"));
            }
            t.post();
        }
    }
    // Collects the message that nothing meets the conditions, which the empty books of 2030 give.
    pruebas::CapturaMensajes mensajes;
    for (const int ano : {2013, 2014, 2030})
        for (const TMoneda moneda : {moEuros, moPesetas})
            for (const bool solo : {false, true}) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 %3").arg(ano).arg(int(moneda)).arg(solo).toStdString());
                const bool euros = moneda == moEuros;
                QProcess p;
                // Arguments in order: the data folder without a trailing slash, the year, E or P
                // for the currency, and 1 or 0 for solo.
                p.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QUANTORIA_SOURCE_DIR
                                        "/tests/treasury/libro_bienes_independiente.py"),
                         QDir::cleanPath(DirDatos), QString::number(ano),
                         euros ? QStringLiteral("E") : QStringLiteral("P"),
                         solo ? QStringLiteral("1") : QStringLiteral("0")});
                ASSERT_TRUE(p.waitForFinished(120000));
                ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
                // Output that is not JSON reads as an empty array, which the check below accepts
                // only for 2030 with solo.
                const QJsonArray x = QJsonDocument::fromJson(p.readAllStandardOutput())
                                         .object()
                                         .value(QStringLiteral("lineas"))
                                         .toArray();
                // 2013 lists the year's goods and the earlier ones; in 2030 every good is
                // amortised in full: listed with 0, or nothing with "Sólo amortizaciones".
                EXPECT_EQ(x.isEmpty(), ano == 2030 && solo);
                // Guards against a comparison that passes because there is hardly anything in it.
                if (ano == 2013) {
                    EXPECT_GT(x.size(), 30);
                }
                TLBienes libro(ano, solo, false, moneda);
                const Pagina pag = Publicar(libro);
                // Nothing expected must mean nothing published; there is no foot to compare, so
                // the run ends here.
                if (x.isEmpty()) {
                    EXPECT_TRUE(pag.filas.isEmpty());
                    continue;
                }
                ASSERT_EQ(pag.filas.size(), x.size());
                // The script gives integers: cents for euros and whole units for pesetas, which
                // are written without decimals.
                auto cifra = [&](qint64 u) {
                    return euros ? Texto(u) : FormatoNumero(moPesetas, double(u));
                };
                qint64 sumas[4] = {};
                for (int i = 0; i < x.size(); ++i) {
                    SCOPED_TRACE(i);
                    const QStringList &f = pag.filas[i];
                    // null marks the blank line between start years, so its place is compared as
                    // well.
                    if (x[i].isNull()) {
                        EXPECT_EQ(f, QStringList{QString()});
                        continue;
                    }
                    const QJsonObject e = x[i].toObject();
                    ASSERT_EQ(f.size(), 11);
                    const qint64 anterior = e.value(QStringLiteral("anterior")).toInteger(),
                                 cuota = e.value(QStringLiteral("cuota")).toInteger();
                    // The comparison starts at the second cell; the row number is left to the test
                    // with the hand-written goods.
                    EXPECT_EQ(f[1], e.value(QStringLiteral("descripcion")).toString());
                    EXPECT_EQ(f[2], cifra(e.value(QStringLiteral("base")).toInteger()));
                    EXPECT_EQ(f[3], cifra(e.value(QStringLiteral("iva")).toInteger()));
                    EXPECT_EQ(f[4], e.value(QStringLiteral("comienzo")).toString());
                    EXPECT_EQ(f[5], cifra(anterior));
                    EXPECT_EQ(f[6], e.value(QStringLiteral("pct")).toString());
                    EXPECT_EQ(f[7], cifra(cuota));
                    EXPECT_EQ(f[8], cifra(anterior + cuota));
                    EXPECT_EQ(f[9], e.value(QStringLiteral("baja")).toString());
                    EXPECT_EQ(f[10], e.value(QStringLiteral("motivo")).toString());
                    // Adds figures already rounded in the book's currency, row by row. Converting
                    // a grand total once could differ by some cents from the sum of the rows
                    // printed.
                    sumas[0] += e.value(QStringLiteral("base")).toInteger();
                    sumas[1] += e.value(QStringLiteral("iva")).toInteger();
                    sumas[2] += anterior;
                    sumas[3] += cuota;
                }
                EXPECT_EQ(pag.pie,
                          (QStringList{cifra(sumas[0]), cifra(sumas[1]), cifra(sumas[2]),
                                       cifra(sumas[3]), cifra(sumas[2] + sumas[3]), QString()}));
            }
}
