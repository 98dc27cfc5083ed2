/*
 * Builds a shop's tables from fixed random seeds, so that runs at the same scale measure the same
 * data, and gives benches a common start and finish. Bulk rows go straight into the table files
 * through one writer, and tags are built after it has closed its file. GenerarTienda must run
 * first: it sets the global folders and the activity on which the other generators and the saving
 * of an invoice rely. BenchDeTienda joins the steps: it reads the flags, generates the shop,
 * creates the shared data module, runs the benchmarks and releases everything in order.
 */
#include "bench/documentos/tienda.h"

#include "bench/comun/bench_report.h"

#include "documents/estructuras.h"
#include "documents/lineasdoc.h"
#include "documents/tiposdocumento.h"

#include "core/bancos.h"
#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/edtable.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/numeracion.h"
#include "core/estructuras.h"
#include "core/ficheros.h"
#include "core/textos.h"
#include "installer/raizdatos.h"
#include "treasury/estructuras.h"
#include "masters/estructuras.h"

#include "platform/db/catalog.h"
#include "platform/db/writegroup.h"
#include "platform/db/maintenance.h"
#include "platform/db/table.h"
#include "treasury/amortizacion.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <memory>
#include <random>

namespace {

// Creates the table without its tags; returns the tags for the build after the fill.
QList<db::IndexDef> CrearSinEtiquetas(const db::TableLayout &estructura)
{
    // The tags are left out because the writer below knows nothing of them: tags made now would
    // stay empty while the rows went in.
    db::TableLayout sin = estructura;
    sin.indexes.clear();
    db::createTable(DirDatos, sin);
    return estructura.indexes;
}

// Fills a table just made empty, without tags, with records written straight into its dBASE IV
// file (nobody else has it open): the generator's millions of rows need neither journal nor locks.
// The record count goes into the header and the end mark after the records at the end.
class TEscritorDbf {
public:
    explicit TEscritorDbf(const db::TableLayout &estructura)
    {
        // The file is looked for by name without regard to case, with or without its extension. If
        // none matches, the name stays empty, the open fails and the constructor throws.
        for (const QString &f : QDir(DirDatos).entryList(QDir::Files))
            if (f.compare(estructura.name + QStringLiteral(".DBF"), Qt::CaseInsensitive) == 0 ||
                f.compare(estructura.name, Qt::CaseInsensitive) == 0)
                fichero_.setFileName(DirDatos + f);
        if (!fichero_.open(QIODevice::ReadWrite))
            throw std::runtime_error("cannot open the table");
        // Bytes 8 and 9 of the header hold its length and bytes 10 and 11 that of a record, low
        // byte first. They are read from the real file, so the records start exactly where its
        // header ends.
        const QByteArray cabecera = fichero_.read(12);
        longCabecera_ = quint8(cabecera[8]) | quint8(cabecera[9]) << 8;
        longRegistro_ = quint8(cabecera[10]) | quint8(cabecera[11]) << 8;
        // Byte 0 of a record is the deletion mark, so the first field starts at 1. The widths
        // added to that must give the record length in the header; a layout that disagrees with
        // the file stops here, before a byte is written.
        int desplazamiento = 1;
        for (const db::FieldDef &c : estructura.fields) {
            campos_[c.name] = {desplazamiento, c.width, c.decimals};
            desplazamiento += c.width;
        }
        if (desplazamiento != longRegistro_)
            throw std::runtime_error("unexpected record length");
        // The first record goes right after the header, over the end mark of the empty table.
        fichero_.seek(longCabecera_);
    }
    // Until this runs the file still declares itself empty, so each writer sits in a block that
    // ends before the tags are built. The order matters: the last records, the end mark right
    // behind them, and then the jump back to byte 4 for the count.
    ~TEscritorDbf()
    {
        Volcar();
        fichero_.write("\x1a", 1);
        fichero_.seek(4);
        // Low byte first: 250,000 records, 0x0003D090, are written as 90 D0 03 00.
        const char cuenta[4] = {char(n_), char(n_ >> 8), char(n_ >> 16), char(n_ >> 24)};
        fichero_.write(cuenta, 4);
        fichero_.close();
    }
    void Nuevo()
    {
        // The buffer is emptied past 8 MiB and only between records, so a record being filled is
        // always whole in memory.
        if (bufer_.size() > (8 << 20))
            Volcar();
        // Kept as a position and not as a pointer, because the append may move the buffer.
        actual_ = bufer_.size();
        // Blanks serve twice: in byte 0 they mean that the record is not deleted, and in the rest
        // they are the value of the fields that nobody fills.
        bufer_.append(QByteArray(longRegistro_, ' '));
        ++n_;
    }
    // Writes into the record opened by the last Nuevo, which must have been called. Longer text is
    // cut at the field's width and shorter text keeps the blanks behind it. A name not in the
    // layout gets a width of 0 and writes nothing, so a misspelt field shows only as an empty
    // column.
    void Texto(const char *campo, const QString &texto)
    {
        const Campo c = campos_.value(QString::fromLatin1(campo));
        const QByteArray b = texto.toLatin1().left(c.ancho);
        std::memcpy(bufer_.data() + actual_ + c.desplazamiento, b.constData(), size_t(b.size()));
    }
    // Numbers are stored as text against the right edge with the field's own decimals: 21 in a
    // field of width 6 with two decimals becomes " 21.00". Callers must keep values within the
    // width, since Texto cuts on the right.
    void Numero(const char *campo, double valor)
    {
        const Campo c = campos_.value(QString::fromLatin1(campo));
        Texto(campo, QString::number(valor, 'f', c.decimales).rightJustified(c.ancho, u' '));
    }
    // A null date gives empty text, which leaves the field blank.
    void Fecha(const char *campo, const QDate &fecha)
    {
        Texto(campo, fecha.toString(QStringLiteral("yyyyMMdd")));
    }
    void Logico(const char *campo, bool valor)
    {
        Texto(campo, valor ? QStringLiteral("T") : QStringLiteral("F"));
    }

private:
    // Where a field lies in the record, counted from the deletion mark. A default one has no
    // width, which is what Texto relies on for unknown names.
    struct Campo {
        int desplazamiento = 0, ancho = 0, decimales = 0;
    };
    void Volcar()
    {
        fichero_.write(bufer_);
        bufer_.clear();
    }
    QFile fichero_;
    int longCabecera_ = 0, longRegistro_ = 0;
    QHash<QString, Campo> campos_;
    QByteArray bufer_;
    // Start of the current record within the buffer. It is valid from one Nuevo to the next and
    // means nothing once the buffer is emptied.
    qsizetype actual_ = 0;
    quint32 n_ = 0;
};

// The spaced IBAN of customer i: bank 2100, branch 0418, a right CCC.
QString IBANCliente(int i)
{
    const QString entidad = QStringLiteral("21000418");
    const QString cuenta = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
    // Twenty digits: eight of bank and branch, the check digit of those, the check digit of the
    // account and the ten of the account, which is the customer's number padded with zeros.
    const QString ccc = entidad + DigitoControlCCC(entidad) + DigitoControlCCC(cuenta) + cuenta;
    return IBANDeCuenta(ccc);
}

const char *const kFormas[] = {"Contado",      "Tarjeta", "Transferencia",
                               "Recibo 30 60", "Pagaré",  "contado"};

// The index may be any number that is not negative; the six methods repeat in turn. The text is
// decoded as UTF-8 because of the accent in one of them.
QString FormaDePago(int i) { return QString::fromUtf8(kFormas[i % 6]); }
QString NombreAgente(int i) { return QStringLiteral("Agente %1").arg(i + 1); }
QString NombreVendedor(int i) { return QStringLiteral("Vendedor %1").arg(i + 1); }

} // namespace

// Two fixed digits, the article's number in ten and a check digit. For article 1 the twelve are
// 840000000001; with weights 1 and 3 in turn they add 8 + 12 + 3 = 23, so the digit is 7. The
// outer remainder turns a 10 into 0 when the sum ends in 0.
QString CodigoBarras(int articulo)
{
    const QString doce = QStringLiteral("84%1").arg(articulo, 10, 10, QLatin1Char('0'));
    int suma = 0;
    for (int i = 0; i < 12; ++i)
        suma += doce[i].digitValue() * (i % 2 ? 3 : 1);
    return doce + QChar(u'0' + (10 - suma % 10) % 10);
}

// Works on the folder that GenerarTienda left in the globals and takes its sizes from the result
// of that call. Its own seed keeps these documents independent of how many random numbers the shop
// used.
TTamanoVentas GenerarVentas(const TTamanoTienda &tienda)
{
    TTamanoVentas n;
    std::mt19937 rng(2027);
    {
        const db::TableLayout agente = EstructuraAGENTE();
        if (db::tableExists(DirDatos, agente.name))
            db::deleteTable(DirDatos, agente.name);
        const auto etiquetas = CrearSinEtiquetas(agente);
        {
            TEscritorDbf t(agente);
            for (int i = 0; i < 12; ++i) {
                t.Nuevo();
                t.Texto("CODIGO", QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')));
                // Eight agents and then four sellers, with the very names written on invoices and
                // documents, so that a look-up by name finds its row here.
                t.Texto("NOMBRE", i < 8 ? NombreAgente(i) : NombreVendedor(i - 8));
                t.Numero("COMISION", 1 + i % 4);
                ++n.agentes;
            }
        }
        db::rebuildIndex(DirDatos, agente.name, etiquetas);
    }
    // Writes one type of document for five years. The table must exist already, because it is
    // deleted first with all its rows; for the till that means that the tickets of GenerarTienda
    // are replaced, though their lines stay in the lines' table.
    const auto generar = [&](int tipo, int porAno, bool tiques) {
        const db::TableLayout l = EstructuraDeActividad(EstructuraCabecera(tipo), u'1');
        db::deleteTable(DirDatos, l.name);
        const auto etiquetas = CrearSinEtiquetas(l);
        {
            TEscritorDbf t(l);
            for (int ano = 2021; ano <= 2025; ++ano)
                for (int i = 0; i < porAno; ++i) {
                    // Spreads the year's documents evenly and in ascending order: number 25,000 of
                    // 50,000, counting from zero, falls on 2 July. The product is made in 64 bits
                    // so that large scales do not overflow it.
                    const QDate fecha =
                        QDate(ano, 1, 1).addDays(int(qint64(i) * 365 / std::max(porAno, 1)));
                    t.Nuevo();
                    // Three blanks, two digits of the year and five of the counter, as in "
                    // 2100001". The ten characters hold while a year has at most 99,999 documents.
                    t.Texto("NUMERO", QStringLiteral("   %1%2").arg(ano % 100).arg(
                                          i + 1, 5, 10, QLatin1Char('0')));
                    t.Fecha("FECHA", fecha);
                    t.Numero("BASE1", double(100 + rng() % 19900) / 100);
                    t.Numero("IVA1", 21);
                    t.Logico("EURO", true);
                    // One ticket in twenty is marked as invoiced, against four delivery notes in
                    // five.
                    t.Logico("FACTURADO", tiques ? i % 20 == 0 : i % 5 != 0);
                    t.Texto("FORMAPAGO", FormaDePago(i + ano));
                    if (tiques) {
                        if (i % 10 != 9)
                            t.Texto("AGENTE", NombreVendedor(i % 4));
                    } else {
                        const int cliente = 1 + int(rng() % unsigned(std::max(tienda.clientes, 1)));
                        t.Texto("NOMBREF", QStringLiteral("Cliente %1, S.L.").arg(cliente));
                        t.Numero("PENDIENTE", 0);
                    }
                }
        }
        db::rebuildIndex(DirDatos, l.name, etiquetas);
        return porAno * 5;
    };
    n.tiques = generar(tdMostrador, tienda.facturas / 5, true);
    // At full scale this gives 20,000 delivery notes a year, while the line above gives 50,000
    // tickets a year.
    n.albaranes = generar(tdAlbaranes, tienda.facturas * 2 / 25, false);
    return n;
}

TTamanoTienda GenerarTienda(const QString &raiz, double escala)
{
    // The order counts: the folder is installed first, and the globals are set before any table is
    // created, since the calls below take their folder from DirDatos.
    InstalarRaizDatos(raiz);
    DirRed = raiz + u'/';
    DirDatos = DirRed + QStringLiteral("00001/");
    QDir().mkpath(DirDatos);
    ActividadActual = 0;
    DigitoActividad = u'1';
    UsarTallas = UsarColores = UsarTallasOColores = UsarTrazabilidad = false;

    TTamanoTienda n;
    n.articulos = int(10000 * escala);
    n.clientes = int(20000 * escala);
    n.facturas = int(250000 * escala);
    // The generator's sequence is fixed by the C++ standard, and the values are taken with plain
    // remainders instead of library distributions, whose results may differ between compilers. An
    // extra draw anywhere would change everything generated after it.
    std::mt19937 rng(2026);

    for (const char *t : {"ARTICULO", "CLIENTE"})
        CrearTablaSiFalta(QString::fromLatin1(t), true, QString());
    {
        // The layout is read back from the table on disk, so that the offsets the writer computes
        // are those of the file just created.
        TEscritorDbf t(db::readLayout(DirDatos, QStringLiteral("ARTICULO")));
        for (int i = 1; i <= n.articulos; ++i) {
            t.Nuevo();
            t.Texto("CODIGO", QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')));
            t.Texto("DESCRIPCIO", QStringLiteral("Artículo %1").arg(i));
            t.Texto("RFAPROV", CodigoBarras(i));
            // Prices from 1.00 to 49.99. The till's lines below repeat this formula, so a ticket
            // charges the price on the article's record.
            t.Numero("VENTA1", double(100 + i % 4900) / 100);
            t.Numero("IVA", 3); // the general rate of the VAT table
            t.Logico("IVAINCL", true);
            t.Numero("STOCK", 1000);
            t.Numero("COMISION", double(i % 5) * 2.5); // 0 to 10 % for the agents' settlements
        }
    }
    {
        TEscritorDbf t(db::readLayout(DirDatos, QStringLiteral("CLIENTE")));
        for (int i = 1; i <= n.clientes; ++i) {
            t.Nuevo();
            t.Texto("CODIGO", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
            // Invoices name their customer with this same text and not with the code, so the two
            // patterns must stay equal, as must those of the tax number and the account.
            t.Texto("NOMBREF", QStringLiteral("Cliente %1, S.L.").arg(i));
            t.Texto("NOMBRE", QStringLiteral("Cliente %1").arg(i));
            t.Texto("DIRECCION", QStringLiteral("Calle %1").arg(i));
            t.Texto("CIUDAD", QStringLiteral("%1 Granada").arg(18000 + i % 100));
            t.Texto("CIF", QStringLiteral("B%1").arg(i, 8, 10, QLatin1Char('0')));
            t.Texto("CCC", IBANCliente(i));
            t.Texto("BIC", QStringLiteral("CAIXESBBXXX"));
        }
    }
    // These two tables were not created by CrearSinEtiquetas, so their indexes are regenerated
    // from the rows that the writers, now closed, have put in.
    db::regenerateIndexes(DirDatos, QStringLiteral("ARTICULO"));
    db::regenerateIndexes(DirDatos, QStringLiteral("CLIENTE"));

    for (int tipo = 1; tipo < NumeroTiposDocumento; ++tipo)
        if (tipo != tdMostrador) // filled below, its tags built after
            db::createTable(DirDatos, EstructuraDeActividad(EstructuraCabecera(tipo), u'1'));
    const db::TableLayout ingreso = EstructuraDeActividad(EstructuraINGRESO(), u'1');
    const db::TableLayout conteni = EstructuraDeActividad(EstructuraCONTENI(), u'1');
    const db::TableLayout plazos = EstructuraDeActividad(EstructuraPLAZOS(), u'1');
    const db::TableLayout mostrad = EstructuraDeActividad(EstructuraMOSTRAD(), u'1');
    const auto etiquetasMostrad = CrearSinEtiquetas(mostrad);
    const auto etiquetasIngreso = CrearSinEtiquetas(ingreso);
    const auto etiquetasConteni = CrearSinEtiquetas(conteni);
    const auto etiquetasPlazos = CrearSinEtiquetas(plazos);
    {
        // The three files are filled side by side, an invoice at a time. The lines' writer stays
        // open for the till's tickets too, since both kinds of line share that table.
        TEscritorDbf cab(ingreso), lin(conteni), pla(plazos);
        // Rounded up, so that the year never passes 2025: with 7 invoices it gives 2 a year, and
        // the last falls in 2024.
        const int porAno = (n.facturas + 4) / 5;
        for (int f = 0; f < n.facturas; ++f) {
            const int ano = 2021 + f / porAno;
            const QDate fecha = QDate(ano, 1, 1).addDays(int(qint64(f % porAno) * 365 / porAno));
            const QString numero = QStringLiteral("   %1%2").arg(ano % 100).arg(
                f % porAno + 1, 5, 10, QLatin1Char('0'));
            const int nl = 1 + int(rng() % 7);
            double base = 0;
            for (int l = 1; l <= nl; ++l) {
                const int art = 1 + int(rng() % unsigned(n.articulos));
                const int cantidad = 1 + int(rng() % 5);
                const double precio = double(100 + rng() % 9900) / 100;
                base += cantidad * precio;
                lin.Nuevo();
                lin.Texto("RFALIN", ClaveLinea(u'F', numero, l));
                lin.Fecha("FECHA", fecha);
                lin.Texto("CODIGO", QStringLiteral("A%1").arg(art, 6, 10, QLatin1Char('0')));
                lin.Texto("CONCEPTO", QStringLiteral("Artículo %1").arg(art));
                lin.Numero("CANTIDAD", cantidad);
                lin.Numero("PRECIO", precio);
                lin.Numero("DESCUENTO", 0);
                lin.Numero("IVA", 21);
                lin.Logico("VALESTOCK", true);
                lin.Logico("COMENTARIO", false);
                lin.Logico("EURO", true);
                ++n.lineas;
            }
            const int cliente = 1 + int(rng() % unsigned(n.clientes));
            // VAT at 21 % rounded to the cent: a base of 250 gives 302.50 and a half of 151.25.
            // The second instalment is later taken as total minus this half, so the two add up to
            // the total even when it has an odd number of cents.
            const double total = std::round(base * 121) / 100;
            const double mitad = std::round(total * 50) / 100;
            // The last quarter's invoices are still owed: their two instalments are pending.
            const bool pendiente = f >= n.facturas - n.facturas / 20;
            cab.Nuevo();
            cab.Texto("NUMERO", numero);
            cab.Fecha("FECHA", fecha);
            cab.Texto("NOMBREF", QStringLiteral("Cliente %1, S.L.").arg(cliente));
            cab.Texto("CIF", QStringLiteral("B%1").arg(cliente, 8, 10, QLatin1Char('0')));
            cab.Texto("CIUDADF", QStringLiteral("%1 Granada").arg(18000 + cliente % 100));
            cab.Texto("CCC", IBANCliente(cliente));
            cab.Texto("BIC", QStringLiteral("CAIXESBBXXX"));
            cab.Numero("BASE1", base);
            cab.Numero("IVA1", 21);
            // Equals the sum of the instalments left without a type below, so the invoice and its
            // instalments tell the same story.
            cab.Numero("PENDIENTE", pendiente ? total : 0);
            cab.Logico("EURO", true);
            // An agent on nine invoices in ten, at the invoice's rate; a payment method, two of
            // them differing only in case. Neither takes a random number, so the rest of the shop
            // stays as it was.
            if (f % 10 != 9)
                cab.Texto("AGENTE", NombreAgente(f % 8));
            cab.Numero("COMISION", 2 + f % 5);
            cab.Texto("FORMAPAGO", FormaDePago(f));
            // Three rows for each invoice: the charge, negative and of type 1, and two instalments
            // at 30 and 60 days. For 302.50 they are -302.50, 151.25 and 151.25, which add up to
            // zero. A blank type means pending and X paid.
            for (int p = 0; p < 3; ++p) {
                pla.Nuevo();
                pla.Texto("REFERENCIA", ReferenciaPlazos(u'F', numero));
                pla.Texto("TIPO", p == 0      ? QStringLiteral("1")
                                  : pendiente ? QString()
                                              : QStringLiteral("X"));
                pla.Fecha("FECHA", fecha.addDays(30 * p));
                pla.Texto("CONCEPTO",
                          p == 0 ? QStringLiteral("Importe fra. ") + numero
                                 : QStringLiteral("Plazo nº %1 fra. %2").arg(p).arg(numero));
                pla.Numero("IMPORTE", p == 0 ? -total : p == 1 ? mitad : total - mitad);
                pla.Logico("EURO", true);
                ++n.plazos;
            }
        }
        // The till's tickets, VAT included, at 21 % and now and then a line at 10 %.
        TEscritorDbf tiq(mostrad);
        // The tickets are numbered like the invoices, so a ticket and an invoice can share a
        // number. Their lines are kept apart by the letter of the key, M here and F above.
        n.tiques = int(200000 * escala);
        const int tiquesAno = (n.tiques + 4) / 5;
        const char *vendedores[] = {"ANA", "LUIS", "MARTA", "PEDRO", "SOFIA"};
        for (int t = 0; t < n.tiques; ++t) {
            const int ano = 2021 + t / tiquesAno;
            const QDate fecha =
                QDate(ano, 1, 1).addDays(int(qint64(t % tiquesAno) * 365 / tiquesAno));
            const QString numero = QStringLiteral("   %1%2").arg(ano % 100).arg(
                t % tiquesAno + 1, 5, 10, QLatin1Char('0'));
            const int nl = 1 + int(rng() % 6);
            double bruto[2] = {0, 0};
            for (int l = 1; l <= nl; ++l) {
                const int art = 1 + int(rng() % unsigned(n.articulos));
                const int cantidad = 1 + int(rng() % 3);
                const double precio = double(100 + art % 4900) / 100;
                const bool reducido = rng() % 8 == 0;
                // The flag is the index: 0 gathers the amounts at 21 % and 1 those at 10 %.
                bruto[reducido] += cantidad * precio;
                lin.Nuevo();
                lin.Texto("RFALIN", ClaveLinea(u'M', numero, l));
                lin.Fecha("FECHA", fecha);
                lin.Texto("CODIGO", QStringLiteral("A%1").arg(art, 6, 10, QLatin1Char('0')));
                lin.Texto("CONCEPTO", QStringLiteral("Artículo %1").arg(art));
                lin.Numero("CANTIDAD", cantidad);
                lin.Numero("PRECIO", precio);
                lin.Numero("DESCUENTO", 0);
                lin.Numero("IVA", reducido ? 10 : 21);
                lin.Logico("VALESTOCK", true);
                lin.Logico("COMENTARIO", false);
                lin.Logico("EURO", true);
                ++n.lineasTiques;
            }
            tiq.Nuevo();
            tiq.Texto("NUMERO", numero);
            tiq.Fecha("FECHA", fecha);
            int grupo = 1;
            // A rate with no lines is skipped and does not use up a group, so the first one is
            // always filled: a ticket with only reduced lines has its 10 % in BASE1 and IVA1.
            for (int r = 0; r < 2; ++r) {
                if (bruto[r] == 0)
                    continue;
                const double tipo = r ? 10 : 21;
                // The names are held in variables because Numero is given a bare pointer into
                // them. The group number is raised only after both have been made, so a base and
                // its rate share the digit.
                const QByteArray base = QStringLiteral("BASE%1").arg(grupo).toLatin1();
                const QByteArray iva = QStringLiteral("IVA%1").arg(grupo++).toLatin1();
                // Prices include VAT, so the base is taken out of the gross amount: 12.10 at 21 %
                // gives 10.00.
                tiq.Numero(base.constData(), std::round(bruto[r] / (1 + tipo / 100) * 100) / 100);
                tiq.Numero(iva.constData(), tipo);
            }
            tiq.Logico("EXENTO", false);
            tiq.Logico("IVAINCL", true);
            tiq.Numero("DESCUENTO", 0);
            tiq.Logico("FACTURADO", false);
            tiq.Texto("FORMAPAGO", QStringLiteral("Contado"));
            tiq.Texto("AGENTE", QString::fromLatin1(vendedores[t % 5]));
            tiq.Logico("EURO", true);
        }
    }
    // Reached once the block above has closed the four writers. Before that the files would still
    // declare no records and the tags would be built empty.
    db::rebuildIndex(DirDatos, mostrad.name, etiquetasMostrad);
    db::rebuildIndex(DirDatos, ingreso.name, etiquetasIngreso);
    db::rebuildIndex(DirDatos, conteni.name, etiquetasConteni);
    db::rebuildIndex(DirDatos, plazos.name, etiquetasPlazos);

    // Capital goods: a dozen a year, each with its schedule as the goods' editor stores it; one in
    // eight sold or disposed of in a later year.
    const db::TableLayout bienes = EstructuraDeActividad(EstructuraBIENES(), u'1');
    const auto etiquetasBienes = CrearSinEtiquetas(bienes);
    {
        TEscritorDbf b(bienes);
        // At least one, so that the smallest scale still has a schedule to read. The division in
        // the loop gives twelve a year when there are sixty.
        n.bienes = std::max(1, int(60 * escala));
        for (int i = 0; i < n.bienes; ++i) {
            const int ano = 2021 + i * 5 / n.bienes;
            TDatosAmortizacion d;
            d.Comienzo = QDate(ano, 1, 1).addDays(int(rng() % 365));
            // From 1,000.00 to 49,999.99, with a yearly rate of 10, 15, 20 or 25 % drawn next.
            d.Valor = double(100000 + rng() % 4900000) / 100;
            d.Porcentajes = {QString::number(10 + 5 * int(rng() % 4))};
            if (i % 8 == 7) {
                d.Motivo = 1 + int(rng() % 2);
                d.Baja = d.Comienzo.addDays(200 + int(rng() % 1000));
            }
            // Comes after the reason and date of disposal have been set, because the sale price
            // and the change in wealth below are worked out from what this schedule leaves
            // pending.
            const TCalendarioAmortizacion c = CalcularAmortizacion(d);
            b.Nuevo();
            b.Texto("FACTURA", QStringLiteral("B/%1").arg(i + 1, 7, 10, QLatin1Char('0')));
            b.Fecha("FCOMIENZO", d.Comienzo);
            b.Texto("DESCRIPCIO", QStringLiteral("Bien %1").arg(i + 1));
            b.Numero("BASE", d.Valor);
            b.Numero("IVA", 21);
            b.Numero("MOTIVO", d.Motivo);
            if (d.Motivo) {
                b.Fecha("FBAJA", d.Baja);
                // A sold good fetches nine tenths of what was left to depreciate, 900.00 for
                // 1,000.00; with the other reason nothing is received.
                const double venta = d.Motivo == 1 ? std::round(c.Pendiente * 90) / 100 : 0;
                b.Numero("VENTA", venta);
                b.Numero("VARPATRI", VariacionPatrimonial(d.Motivo, venta, c.Pendiente, moEuros));
                if (d.Motivo == 2)
                    b.Texto("OTRO", QStringLiteral("Siniestro"));
            }
            // If the schedule cannot be written as text the field stays blank.
            b.Texto("LINEA", EscribirLinea(c.Filas).value_or(QString()));
            b.Logico("EURO", true);
        }
    }
    db::rebuildIndex(DirDatos, bienes.name, etiquetasBienes);
    return n;
}

// Ten lines of 2 units at 12,5 make a base of 250, or 302,50 with VAT, the amount that
// GuardarFacturaTienda splits into instalments. The seed only changes the articles: seed 1 starts
// with A000038 and A000949. In a shop of 10,000 articles the ten are different.
QList<QStringList> DiezLineasTienda(int semilla, const TTamanoTienda &tamano)
{
    QList<QStringList> filas;
    for (int i = 0; i < 10; ++i)
        filas.append({QString(),
                      QStringLiteral("A%1").arg(1 + (semilla * 37 + i * 911) % tamano.articulos, 6,
                                                10, QLatin1Char('0')),
                      QStringLiteral("Artículo"), QStringLiteral("2"), QStringLiteral("12,5"),
                      QStringLiteral("0"), QStringLiteral("21")});
    return filas;
}

// Saves an invoice with the program's own routines: a new one if anterior is empty, otherwise the
// existing one with that number, which must be in the table. Returns the number as saved.
QString GuardarFacturaTienda(const QString &numero, const QString &anterior,
                             const QList<QStringList> &filas)
{
    // Fixed amounts for the lines of DiezLineasTienda: the charge of 302,5 and two halves that
    // cancel it. Other lines would need other instalments to agree with their total.
    static const TFilasPlazos plazosFactura{{QStringLiteral("1"), QStringLiteral("02/01/2026"),
                                             QStringLiteral("Importe"), QStringLiteral("-302,5")},
                                            {QString(), QStringLiteral("01/02/2026"),
                                             QStringLiteral("Plazo 1"), QStringLiteral("151,25")},
                                            {QString(), QStringLiteral("03/03/2026"),
                                             QStringLiteral("Plazo 2"), QStringLiteral("151,25")}};
    TEdTable cab;
    cab.setDatabaseName(DirDatos);
    cab.setTableName(TablaCabecera(tdIngresos));
    cab.setIndexName(QStringLiteral("NUMERO"));
    cab.open();
    FiltrarSerie(cab, QStringLiteral("   "));
    db::Table lineas, plazos;
    // Opened before the header is touched and confirmed after the lines and the instalments, so
    // that the three parts belong to one recording.
    TGrabacionDocumento grabacion(cab);
    if (anterior.isEmpty()) {
        cab.append();
    } else {
        // The key is brought to the ten characters of the field, since the numbers are stored with
        // blanks.
        cab.findKey({AjustarAncho(anterior, 10)});
        EditarConEspera(cab);
    }
    cab.fieldByName(QStringLiteral("NUMERO")).setAsString(numero);
    cab.fieldByName(QStringLiteral("FECHA")).setAsDate(QDate(2026, 1, 2));
    cab.fieldByName(QStringLiteral("EURO")).setAsBoolean(true);
    cab.post();
    // Read back after the post, so that lines and instalments hang from the number the header
    // really has. The former number goes with it to both calls, for the case of an invoice that
    // changes its number.
    const QString guardado = cab.fieldByName(QStringLiteral("NUMERO")).asString();
    GuardarLineasDocumento(lineas, filas, true, QDate(2026, 1, 2), guardado, anterior, u'F', true,
                           true, false);
    GuardarPlazosDocumento(plazos, plazosFactura, true, guardado, anterior, u'F');
    grabacion.Confirmar();
    return guardado;
}

// Takes out its own flags and keeps the others for run. The shop goes into the temporary folder
// unless --carpeta names another.
BenchDeTienda::BenchDeTienda(int argc, char **argv) : temporal_(std::make_unique<QTemporaryDir>())
{
    double escala = 1.0;
    QString carpeta;
    resto_.assign(1, argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--escala=", 9) == 0)
            escala = std::atof(argv[i] + 9);
        else if (std::strncmp(argv[i], "--carpeta=", 10) == 0)
            carpeta = QString::fromLocal8Bit(argv[i] + 10);
        else
            resto_.push_back(argv[i]);
    }
    if (carpeta.isEmpty())
        carpeta = temporal_->path();
    FijarManejadorMensajes([](const PeticionMensaje &) { return mrOk; });
    QElapsedTimer reloj;
    reloj.start();
    tamano_ = GenerarTienda(carpeta, escala);
    std::printf("Shop generated in %.1f s: %d articles, %d customers, %d invoices, %d lines, "
                "%d instalment rows, %d capital goods, %d tickets with %d lines\n",
                reloj.elapsed() / 1000.0, tamano_.articulos, tamano_.clientes, tamano_.facturas,
                tamano_.lineas, tamano_.plazos, tamano_.bienes, tamano_.tiques,
                tamano_.lineasTiques);
    // Created when the shop is in place and the global folders point to it. The object is owned
    // here, and the global DM1 is only a way to reach it.
    dm_ = std::make_unique<TDM1>();
    DM1 = dm_.get();
}

// The shared network table is released while the data module still exists, and the global is
// cleared before the module is destroyed, so nothing can reach it half gone.
BenchDeTienda::~BenchDeTienda()
{
    LiberarTablaRed();
    DM1 = nullptr;
    dm_.reset();
    std::printf("Peak memory: %ld kB\n", benchreport::peakKb());
}

// The temporary folder itself, even when the shop was generated in another one.
QString BenchDeTienda::temporal() const { return temporal_->path(); }

// Runs what the flags select and then hands the results to the caller for its comparisons. They
// are ready only at that point, and an empty function is accepted when there is nothing to
// compare.
void BenchDeTienda::run(const std::function<void(const benchreport::RatioReporter &)> &ratios)
{
    int n = int(resto_.size());
    benchmark::Initialize(&n, resto_.data());
    benchreport::RatioReporter informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
    if (ratios)
        ratios(informe);
}

// Returns the account's balance in cents of a euro, computed apart from the table so that a bench
// can check a balance against it. With no movements the table is left empty and the result is 0.
qint64 GenerarCuentaBanco(const QString &nombre, int movimientos)
{
    db::TableLayout estructura = EstructuraBANCOS();
    estructura.name = QStringLiteral("_") + nombre;
    const auto etiquetas = CrearSinEtiquetas(estructura);
    qint64 centimos = 0;
    {
        TEscritorDbf t(estructura);
        const QDate inicio(2021, 1, 1);
        // Both ends count, which makes 1,826 days with the leap year. The movements are spread
        // over them in ascending order and the last never passes the end.
        const int dias = int(inicio.daysTo(QDate(2025, 12, 31))) + 1;
        static const char *conceptos[] = {"Recibo", "Transferencia",    "Comisiones",
                                          "Cheque", "Ingreso efectivo", "Tarjeta"};
        for (int i = 0; i < movimientos; ++i) {
            // One movement in ten is in pesetas, starting with the first, so that adding up the
            // account has to convert currencies.
            const bool euro = i % 10 != 0;
            // Pesetas are whole; euros have cents. Money in and out alternate unevenly.
            const double importe = euro ? (i % 3 ? 1 : -1) * (double(i % 250000) / 100.0 + 0.07)
                                        : (i % 3 ? 1 : -1) * double(1000 + i % 9000);
            t.Nuevo();
            t.Fecha("FECHA", inicio.addDays(int(qint64(i) * dias / movimientos)));
            t.Texto("CONCEPTO", QString::fromLatin1(conceptos[i % 6]));
            t.Numero("IMPORTE", importe);
            t.Logico("EURO", euro);
            // Each movement is converted and rounded to the cent before it is added, and the sum
            // is kept in whole numbers, so no error builds up over many rows. The first, of -1,000
            // pesetas, counts as -601.
            centimos +=
                std::llround(RedondearImporte(moEuros, ConvertirMoneda(euro, true, importe)) * 100);
        }
    }
    db::rebuildIndex(DirDatos, estructura.name, etiquetas);
    return centimos;
}
