// The article statistics read their lines from the stored bytes and work the amounts in integers:
// what they count must be what a plain reading counts, record by record, each field converted and
// each amount worked in TDecimal (ImporteLineaDecimal), to the cent.
#include "listings/calculoestart.h"
#include "listings/importelinea.h"
#include "listings/tablatrabajo.h"

#include "core/errores.h"
#include "platform/db/field.h"
#include "platform/db/writegroup.h"
#include "tests/listings/estart_prueba.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <random>

namespace {

using estart::D;

// The amount, or nothing when the rule throws (a figure too large, a division by zero).
template <typename Regla>
std::optional<double> Importe(Regla regla, const TDatosLinea &l, const TDatosCabecera *c,
                              bool recargo, bool euros)
{
    try {
        return regla(l, c, recargo, euros);
    } catch (const EQuantoria &) {
        return std::nullopt;
    }
}

bool MismoDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Describir(const TDatosLinea &l, const TDatosCabecera *c, bool recargo, bool euros);

void Comparar(const TDatosLinea &l, const TDatosCabecera *c, bool recargo, bool euros)
{
    const auto rapido = Importe(ImporteLinea, l, c, recargo, euros);
    const auto decimal = Importe(ImporteLineaDecimal, l, c, recargo, euros);
    if (rapido.has_value() == decimal.has_value() && (!rapido || MismoDouble(*rapido, *decimal)))
        return;
    FAIL() << Describir(l, c, recargo, euros) << ": "
           << (rapido ? QString::number(*rapido, 'g', 17).toStdString() : "throws") << " against "
           << (decimal ? QString::number(*decimal, 'g', 17).toStdString() : "throws");
}

std::string Describir(const TDatosLinea &l, const TDatosCabecera *c, bool recargo, bool euros)
{
    std::string s = QStringLiteral("%1 precio %2 cantidad %3 dto %4 iva %5 %6")
                        .arg(l.letra)
                        .arg(l.precio, 0, 'g', 17)
                        .arg(l.cantidad, 0, 'g', 17)
                        .arg(l.descuento, 0, 'g', 17)
                        .arg(l.iva, 0, 'g', 17)
                        .arg(QLatin1String(l.euro ? "euros" : "pesetas"))
                        .toStdString();
    if (c)
        s += QStringLiteral(" cabecera dto %1 %2 iva %3/%4/%5 re %6/%7/%8")
                 .arg(c->descuento, 0, 'g', 17)
                 .arg(QLatin1String(c->ivaIncluido ? "incluido" : "aparte"))
                 .arg(c->iva[0])
                 .arg(c->iva[1])
                 .arg(c->iva[2])
                 .arg(c->re[0])
                 .arg(c->re[1])
                 .arg(c->re[2])
                 .toStdString();
    s += recargo ? " con recargo" : " sin recargo";
    s += euros ? " en euros" : " en pesetas";
    return s;
}

TEST(ImporteLinea, GivesTheDecimalRulesDoubleForEveryFigure)
{
    // Short figures (the integers' way), and figures beyond it: seven decimals, a thousand
    // million, twenty digits, a rate that empties the divisor.
    const double precios[] = {0,          1,       12.5,        0.01,           1.21,
                              695.9,      3.14159, 99999.99999, -4.35,          0.005,
                              1234567.89, 1e-7,    2.0000001,   123456789012.5, 1e19};
    const double cantidades[] = {1, 3, 0.333, -2, 1000, 2.5, 0.001};
    const double descuentos[] = {0, 5, 12.5, 100, 33.333, -10};
    const double ivas[] = {0, 4, 10, 21, 7.5, -100};
    std::vector<TDatosCabecera> cabeceras(5);
    cabeceras[0] = {0, false, {21, 10, 4}, {5.2, 1.4, 0.5}};
    cabeceras[1] = {10, true, {21, 10, 4}, {5.2, 1.4, 0.5}};
    cabeceras[2] = {2.5, false, {10, 0, 0}, {1.4, 0, 0}};
    cabeceras[3] = {33.333, true, {7.5, -100, 21}, {0.0000001, 1, 5.2}};
    cabeceras[4] = {0, false, {0, 0, 0}, {0, 0, 0}};
    for (double precio : precios)
        for (double cantidad : cantidades)
            for (double dto : descuentos)
                for (double iva : ivas)
                    for (int c = -1; c < int(cabeceras.size()); ++c)
                        for (QChar letra : {u'F', u'M'})
                            for (int m = 0; m < 8; ++m) {
                                const TDatosLinea l{letra, precio, cantidad,
                                                    dto,   iva,    (m & 1) != 0};
                                const TDatosCabecera *cab = c < 0 ? nullptr : &cabeceras[size_t(c)];
                                const bool recargo = (m & 2) != 0, euros = (m & 4) != 0;
                                Comparar(l, cab, recargo, euros);
                                if (HasFatalFailure())
                                    return;
                            }
}

TEST(ImporteLinea, GivesTheDecimalRulesDoubleForShortFiguresAtRandom)
{
    // Figures of up to six decimals: halves of a cent and of the sixth decimal come often.
    std::mt19937_64 azar(20251215);
    const auto figura = [&](int digitos) {
        const int decimales = int(azar() % 7);
        const qint64 mantisa =
            qint64(azar() % quint64(std::pow(10.0, digitos))) * ((azar() % 8) == 0 ? -1 : 1);
        return double(mantisa) / std::pow(10.0, decimales);
    };
    const double tipos[] = {0, 4, 5, 10, 21, 5.2, 1.4, 0.5, 1.75};
    for (int i = 0; i < 200000; ++i) {
        TDatosCabecera c;
        c.descuento = azar() % 3 == 0 ? figura(3) : 0;
        c.ivaIncluido = azar() % 2 == 0;
        for (int n = 0; n < 3; ++n) {
            c.iva[size_t(n)] = tipos[azar() % 9];
            c.re[size_t(n)] = tipos[azar() % 9];
        }
        const TDatosLinea l{azar() % 2 ? u'F' : u'M',        figura(9),         figura(6),
                            azar() % 3 == 0 ? figura(4) : 0, tipos[azar() % 9], azar() % 5 != 0};
        const bool recargo = azar() % 2 == 0, euros = azar() % 4 != 0;
        const TDatosCabecera *cab = azar() % 4 == 0 ? nullptr : &c;
        Comparar(l, cab, recargo, euros);
        if (HasFatalFailure())
            return;
    }
}

// ---- The lines of a shop, read both ways ----

// What a plain reading counts for one article.
struct TSumas {
    qint64 entCentimos = 0, salCentimos = 0, entMilesimas = 0, salMilesimas = 0;
    QDate entUlt, salUlt;
    friend bool operator==(const TSumas &, const TSumas &) = default;
};

void PrintTo(const TSumas &s, std::ostream *os)
{
    *os << "entradas " << s.entCentimos << " c " << s.entMilesimas << " m "
        << s.entUlt.toString(Qt::ISODate).toStdString() << ", salidas " << s.salCentimos << " c "
        << s.salMilesimas << " m " << s.salUlt.toString(Qt::ISODate).toStdString();
}

TSumas Sumas(const TTotalesEA &t)
{
    return {t.entCentimos, t.salCentimos, t.entMilesimas, t.salMilesimas, t.entUlt, t.salUlt};
}

double Valor(const db::Field *f) { return f && !f->isNull() ? f->asFloat() : 0; }

// Every line of CONTENI1 in record order, each field converted, the header found by the text of
// RFALIN, the amount in TDecimal and rounded to cents by RedondearEntero: the sums per article.
std::map<QString, TSumas> LecturaPlana(const QDate &desde, const QDate &hasta, bool euros,
                                       bool recargo)
{
    std::map<QString, TSumas> sumas;
    db::Table t;
    t.open(DirDatos, QStringLiteral("CONTENI1"), {}, db::Table::Access::ReadOnly);
    TCabecerasLineas cabeceras(DirDatos, u'1');
    for (; !t.eof(); t.next()) {
        if (!t.fieldByName(QStringLiteral("VALESTOCK")).asBoolean())
            continue;
        const QDate fecha = t.fieldByName(QStringLiteral("FECHA")).asDate();
        if (!fecha.isValid() || fecha < desde || fecha > hasta)
            continue;
        const QString rfalin = t.fieldByName(QStringLiteral("RFALIN")).asString();
        TDatosLinea d;
        d.letra = rfalin.isEmpty() ? QChar() : rfalin.at(0);
        d.precio = Valor(t.findField(QStringLiteral("PRECIO")));
        d.cantidad = Valor(t.findField(QStringLiteral("CANTIDAD")));
        d.descuento = Valor(t.findField(QStringLiteral("DESCUENTO")));
        d.iva = Valor(t.findField(QStringLiteral("IVA")));
        d.euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
        const double importe = ImporteLineaDecimal(d, cabeceras.Buscar(rfalin), recargo, euros);
        TSumas &s = sumas[t.fieldByName(QStringLiteral("CODIGO")).asString()];
        const bool salida = !EsEntrada(d.letra);
        (salida ? s.salCentimos : s.entCentimos) += RedondearEntero(importe * 100);
        (salida ? s.salMilesimas : s.entMilesimas) += RedondearEntero(d.cantidad * 1000);
        QDate &ultima = salida ? s.salUlt : s.entUlt;
        if (!ultima.isValid() || fecha > ultima)
            ultima = fecha;
    }
    return sumas;
}

// The shop of the statistics' tests and, beside it, more than a thousand invoices and some tickets
// (so each table is read whole part-way through the lines) of varied figures: discounts, VAT
// included, several VAT groups with their surcharges, pesetas, cents that round on a half; lines
// of quotes (P), without letter and without header, lines that do not move stock, of other
// years, and deleted lines.
class EstArtLectura : public ::testing::Test {
protected:
    EstArtLectura()
    {
        const QString codigos[] = {QStringLiteral("A1"),      QStringLiteral("A10"),
                                   QStringLiteral("B1"),      QStringLiteral("C1"),
                                   QStringLiteral("O1"),      QStringLiteral("Z1"),
                                   QStringLiteral("NOEXISTE")};
        db::WriteGroup grupo(DirDatos);
        for (int n = 1; n <= 1800; ++n) {
            const QString numero = QStringLiteral("   %1").arg(n + 100, 7, 10, QLatin1Char('0'));
            const bool ticket = n % 4 == 0;
            const double tipos[] = {21, 10, 4};
            QVariantMap figuras{{QStringLiteral("DESCUENTO"), double(n % 4) * 2.5},
                                {QStringLiteral("IVAINCL"), n % 5 == 0}};
            if (!ticket) // a ticket has one VAT group and no surcharge
                figuras.insert({{QStringLiteral("IVA2"), 10.0},
                                {QStringLiteral("RE1"), n % 2 ? 5.2 : 0.0},
                                {QStringLiteral("RE2"), 1.4}});
            lpruebas::Empresa::Cabecera(
                ticket ? QStringLiteral("MOSTRAD1") : QStringLiteral("INGRESO1"), numero,
                D(1 + n % 28, 1 + n % 12), QStringLiteral("Cliente"), 100, tipos[n % 3], figuras);
            for (int k = 0; k < 2; ++k) {
                const int i = n * 2 + k;
                const QString rfalin = QString(ticket ? u'M' : u'F') + numero +
                                       QStringLiteral("%1").arg(k + 1, 4, 10, QLatin1Char('0'));
                estart::Linea(rfalin, D(1 + n % 28, 1 + n % 12, n % 9 == 0 ? 2024 : 2025),
                              codigos[size_t(i % 7)], double(i % 13) / 4 - 1,
                              double(i % 101) * 0.125 + 0.005, k ? 10 : 21, i % 17 != 0,
                              i % 11 != 0);
            }
        }
        // Six hundred more articles with a line each (so ARTICULO is read whole part-way), one
        // code stored twice (its first record counts) and one line whose code has no article.
        for (int n = 0; n < 600; ++n) {
            const QString codigo = QStringLiteral("X%1").arg(n, 4, 10, QLatin1Char('0'));
            estart::Articulo(codigo, QStringLiteral("Artículo %1").arg(n),
                             n % 3 ? QStringLiteral("Familia %1").arg(n % 3)
                                   : QStringLiteral("Bebidas"));
            estart::Linea(QStringLiteral("E   0000001000%1").arg(n % 10), D(2, 2), codigo, 1,
                          n * 0.01, 21);
        }
        estart::Articulo(QStringLiteral("X0005"), QStringLiteral("Repetido"),
                         QStringLiteral("Otra"));
        estart::Linea(QStringLiteral("E   00000010001"), D(2, 2), QStringLiteral("Y9"), 1, 1, 21);
        estart::Linea(QStringLiteral("P   00000010001"), D(3, 3), QStringLiteral("A1"), 2, 3, 21);
        estart::Linea(QString(), D(4, 3), QStringLiteral("B1"), 1, 2.5, 21);
        estart::Linea(QStringLiteral("F   09999990001"), D(5, 3), QStringLiteral("C1"), 3, 1.1, 21);
        grupo.commit();
        // Two lines deleted: a plain reading does not see them.
        db::Table t;
        t.open(DirDatos, QStringLiteral("CONTENI1"));
        t.setRecNo(20);
        t.deleteRecord();
        t.setRecNo(1500);
        t.deleteRecord();
    }

    static TConsultaEA Consulta(bool familias, bool euros, bool recargo)
    {
        TConsultaEA c;
        c.carpeta = DirDatos;
        c.porFamilias = familias;
        c.desde = D(1, 1);
        c.hasta = D(31, 12);
        c.euros = euros;
        c.conRecargo = recargo;
        return c;
    }

    RaizDePrueba raiz_;
    lpruebas::Empresa empresa_;
    estart::Tienda tienda_;
};

// Runs the case under each currency, with and without the surcharge, handing it what a plain
// reading counts for the year there.
template <typename Caso>
void EnCadaMonedaYRecargo(Caso caso)
{
    for (int m = 0; m < 4; ++m) {
        const bool euros = (m & 1) != 0, recargo = (m & 2) != 0;
        SCOPED_TRACE(std::string(euros ? "en euros" : "en pesetas") +
                     (recargo ? ", con recargo" : ", sin recargo"));
        caso(euros, recargo, LecturaPlana(D(1, 1), D(31, 12), euros, recargo));
    }
}

TEST_F(EstArtLectura, TheListingCountsWhatAPlainReadingCounts)
{
    EnCadaMonedaYRecargo([&](bool euros, bool recargo, const std::map<QString, TSumas> &esperadas) {
        TPreparacionEA::Opciones o;
        o.consulta = Consulta(false, euros, recargo);
        TTablaTrabajo trabajo(DirLocal, EstructuraTrabajoEA(false, false));
        TPreparacionEA p(o, trabajo.Tabla());
        while (p.Paso()) {
        }
        std::map<QString, TSumas> listadas;
        db::Table &t = trabajo.Tabla();
        const auto unidades = [&](const char *campo, int escala) {
            return RedondearEntero(t.fieldByName(QString::fromLatin1(campo)).asFloat() * escala);
        };
        const auto fecha = [&](const char *campo) {
            return t.fieldByName(QString::fromLatin1(campo)).asDate();
        };
        db::Table articulos;
        articulos.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
                       db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next()) {
            const QString codigo = t.fieldByName(QStringLiteral("ARTICULO")).asString();
            listadas[codigo] = {unidades("ENTPTAS", 100), unidades("SALPTAS", 100),
                                unidades("ENTCAN", 1000), unidades("SALCAN", 1000),
                                fecha("ENTULT"),          fecha("SALULT")};
            EXPECT_EQ(t.fieldByName(QStringLiteral("DESCRIPCIO")).asString(),
                      articulos.findKey({codigo})
                          ? articulos.fieldByName(QStringLiteral("DESCRIPCIO")).asString()
                          : QStringLiteral("*** DESCONOCIDO ***"))
                << codigo.toStdString();
        }
        EXPECT_EQ(listadas, esperadas);
        EXPECT_EQ(listadas.size(), 608u) << "every article with lines, the unknown ones too";
    });
}

TEST_F(EstArtLectura, AFamilysChartCountsWhatAPlainReadingCountsForItsArticles)
{
    EnCadaMonedaYRecargo([&](bool euros, bool recargo, const std::map<QString, TSumas> &planas) {
        const auto familia = [&](const QString &clave) {
            TRecorridoEA r(Consulta(true, euros, recargo), clave);
            TTotalesEA t;
            bool cuenta = false;
            TLineaEA l;
            while (r.Siguiente(cuenta, l))
                if (cuenta)
                    t.Sumar(l.salida, l.importe, l.cantidad, l.fecha);
            // Each article of the family, a code stored twice in it counted twice.
            TTotalesEA esperada;
            db::Table articulos;
            articulos.open(DirDatos, QStringLiteral("ARTICULO"), {}, db::Table::Access::ReadOnly);
            for (; !articulos.eof(); articulos.next()) {
                if (!MismaFamilia(articulos.fieldByName(QStringLiteral("FAMILIA")).asString(),
                                  clave))
                    continue;
                const auto s =
                    planas.find(articulos.fieldByName(QStringLiteral("CODIGO")).asString());
                if (s == planas.end())
                    continue;
                esperada.entCentimos += s->second.entCentimos;
                esperada.salCentimos += s->second.salCentimos;
                esperada.entMilesimas += s->second.entMilesimas;
                esperada.salMilesimas += s->second.salMilesimas;
                for (auto [ultima, otra] : {std::pair{&esperada.entUlt, s->second.entUlt},
                                            std::pair{&esperada.salUlt, s->second.salUlt}})
                    if (otra.isValid() && (!ultima->isValid() || otra > *ultima))
                        *ultima = otra;
            }
            EXPECT_EQ(Sumas(t), Sumas(esperada)) << clave.toStdString();
        };
        // "Bebidas", "BEBIDAS" and "bebidas", a third of the articles, read in one pass of the
        // lines; the other families article by article through the CODIGO tag.
        familia(QStringLiteral("BEBIDAS"));
        familia(QStringLiteral("OLEOS"));
        familia(QStringLiteral("FAMILIA 1"));
        familia(QStringLiteral("OTRA"));
        // One article's chart, through its range of the CODIGO tag.
        TRecorridoEA r(Consulta(false, euros, recargo), QStringLiteral("B1"));
        TTotalesEA t;
        bool cuenta = false;
        TLineaEA l;
        while (r.Siguiente(cuenta, l))
            if (cuenta)
                t.Sumar(l.salida, l.importe, l.cantidad, l.fecha);
        EXPECT_EQ(Sumas(t), planas.at(QStringLiteral("B1")));
    });
}

} // namespace
