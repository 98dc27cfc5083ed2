#include "documents/abono.h"

#include "documents/comundoc.h"
#include "documents/servicioconversion.h"
#include "documents/tiposdocumento.h"

#include "core/basico.h"
#include "core/bloqueored.h"
#include "core/dm1.h"
#include "core/estado.h"
#include "core/reloj.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/db/writegroup.h"

#include <QList>

#include <algorithm>
#include <array>

using conversion::Abrir;
using conversion::Logico;
using conversion::Numero;
using conversion::Texto;

namespace {

const QString kNUMERO = QStringLiteral("NUMERO");
const QChar kLetra = u'F';

// Header fields copied as they are from the credited invoice.
const char *const kCopiados[] = {"NOMBREF",  "DIRECCIONF", "CIUDADF",   "CIF",       "IVA1",
                                 "IVA2",     "IVA3",       "RE1",       "RE2",       "RE3",
                                 "EXENTO",   "IVAINCL",    "DESCUENTO", "RETENCION", "AGENTE",
                                 "COMISION", "FORMAPAGO",  "DIASPAGO",  "DOMICILIA", "CCC",
                                 "BIC",      "EURO"};
// Header amounts the credit note takes negated.
const char *const kNegados[] = {"BASE1", "BASE2", "BASE3", "RETENIDO"};

// One line of the credited invoice, read before anything is written.
struct TLineaOrigen {
    QString Codigo, Concepto, CTC, Lote;
    QDate Caducidad;
    QVariant Cantidad, Precio, Descuento, IVA;
    bool Comentario = false;
};

QVariant Valor(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f ? f->value() : QVariant();
}

QVariant Negado(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return v;
    const double d = v.toDouble();
    // Never a negative zero in the file.
    return d == 0 ? QVariant(0.0) : QVariant(-d);
}

void Poner(db::Table &t, const QString &campo, const QVariant &v)
{
    if (db::Field *f = t.findField(campo)) {
        if (!v.isValid() || v.isNull())
            f->clear();
        else
            f->setValue(v);
    }
}

// The invoice's lines found by exact key from "0001" upwards; the first missing key ends them.
QList<TLineaOrigen> LineasOrigen(db::Table &lineas, const QString &numero)
{
    QList<TLineaOrigen> r;
    for (int k = 1; k <= 9999; ++k) {
        if (!lineas.findKey({ClaveLinea(kLetra, numero, k)}))
            break;
        TLineaOrigen l;
        l.Codigo = Texto(lineas, QStringLiteral("CODIGO"));
        l.Concepto = Texto(lineas, QStringLiteral("CONCEPTO"));
        l.CTC = Texto(lineas, QStringLiteral("CTC"));
        l.Lote = Texto(lineas, QStringLiteral("LOTE"));
        if (const db::Field *f = lineas.findField(QStringLiteral("CADUCIDAD")); f && !f->isNull())
            l.Caducidad = f->asDate();
        l.Cantidad = Valor(lineas, QStringLiteral("CANTIDAD"));
        l.Precio = Valor(lineas, QStringLiteral("PRECIO"));
        l.Descuento = Valor(lineas, QStringLiteral("DESCUENTO"));
        l.IVA = Valor(lineas, QStringLiteral("IVA"));
        l.Comentario = Logico(lineas, QStringLiteral("COMENTARIO"));
        r.append(l);
    }
    return r;
}

void EscribirLinea(db::Table &lineas, const QString &numero, int n, const TLineaOrigen &l,
                   const QDate &fecha, bool euro)
{
    lineas.append();
    lineas.fieldByName(QStringLiteral("RFALIN")).setAsString(ClaveLinea(kLetra, numero, n));
    lineas.fieldByName(QStringLiteral("FECHA")).setAsDate(fecha);
    lineas.fieldByName(QStringLiteral("CODIGO")).setAsString(l.Codigo);
    lineas.fieldByName(QStringLiteral("CONCEPTO")).setAsString(l.Concepto);
    if (UsarTallasOColores)
        if (db::Field *f = lineas.findField(QStringLiteral("CTC")))
            f->setAsString(l.CTC);
    if (UsarTrazabilidad) {
        if (db::Field *f = lineas.findField(QStringLiteral("LOTE")))
            f->setAsString(l.Lote);
        if (db::Field *f = lineas.findField(QStringLiteral("CADUCIDAD"));
            f && l.Caducidad.isValid())
            f->setAsDate(l.Caducidad);
    }
    if (!l.Comentario) {
        Poner(lineas, QStringLiteral("CANTIDAD"), Negado(l.Cantidad));
        Poner(lineas, QStringLiteral("PRECIO"), l.Precio);
        Poner(lineas, QStringLiteral("DESCUENTO"), l.Descuento);
        Poner(lineas, QStringLiteral("IVA"), l.IVA);
    }
    lineas.fieldByName(QStringLiteral("VALESTOCK")).setAsBoolean(!l.Comentario);
    lineas.fieldByName(QStringLiteral("COMENTARIO")).setAsBoolean(l.Comentario);
    lineas.fieldByName(QStringLiteral("EURO")).setAsBoolean(euro);
    lineas.post();
}

// The invoice left paid, as marking it paid in its editor leaves it.
void DejarPagada(db::Table &cabecera, db::Table &plazos, const QString &numero)
{
    EditarConEspera(cabecera);
    cabecera.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(0);
    cabecera.post();
    const QString referencia = ReferenciaPlazos(kLetra, numero);
    // Rows of one reference are consecutive in the tag; each is taken again from the first.
    for (bool mas = true; mas;) {
        mas = false;
        plazos.findNearest({referencia});
        for (; !plazos.eof(); plazos.next()) {
            if (Texto(plazos, QStringLiteral("REFERENCIA")).trimmed() != referencia.trimmed())
                break;
            if (BorrarPlazos) {
                BorrarConEspera(plazos);
                mas = true;
                break;
            }
            if (Texto(plazos, QStringLiteral("TIPO")).trimmed().isEmpty()) {
                EditarConEspera(plazos);
                plazos.fieldByName(QStringLiteral("TIPO")).setAsString(MarcaCreadoPagado);
                plazos.post();
                mas = true;
                break;
            }
        }
    }
}

// The comment line that opens the credit note of the invoice.
QString TextoSeparador(const QString &numero)
{
    return QStringLiteral("=== Factura rectificativa de la factura nº ") + NumeroConSerie(numero) +
           QStringLiteral(" ===");
}

// What of a header its credit note repeats: the party, and the date and bases (the credit note
// takes the date as FECHAOPERA and the bases negated).
struct THuella {
    QString Numero, Nombre, CIF;
    QDate Fecha, FechaOpera;
    std::array<double, 3> Bases{};
};

QDate Fecha(const db::Table &t, const QString &campo)
{
    const db::Field *f = t.findField(campo);
    return f && !f->isNull() ? f->asDate() : QDate();
}

THuella Huella(const db::Table &c)
{
    THuella h;
    h.Numero = Texto(c, kNUMERO);
    h.Nombre = Texto(c, QStringLiteral("NOMBREF")).trimmed();
    h.CIF = Texto(c, QStringLiteral("CIF")).trimmed();
    h.Fecha = Fecha(c, QStringLiteral("FECHA"));
    h.FechaOpera = Fecha(c, QStringLiteral("FECHAOPERA"));
    for (int i = 0; i < 3; ++i)
        h.Bases[size_t(i)] = Numero(c, QStringLiteral("BASE%1").arg(i + 1));
    return h;
}

bool BasesIguales(const THuella &a, const THuella &b, double signo)
{
    for (size_t i = 0; i < 3; ++i)
        if (!ImportesIguales(a.Bases[i], signo * b.Bases[i]))
            return false;
    return true;
}

// The text of the first line of a document when it is a comment; empty otherwise.
QString PrimerComentario(db::Table &lineas, const QString &numero)
{
    if (!lineas.findKey({ClaveLinea(kLetra, numero, 1)}) ||
        !Logico(lineas, QStringLiteral("COMENTARIO")))
        return {};
    return Texto(lineas, QStringLiteral("CONCEPTO")).trimmed();
}

// The credit note that already credits the invoice (the current record of cabecera) in full; empty
// when none does. The candidates share its NOMBREF (a credit note copies it), walked on that tag.
QString AbonoExistente(const db::Table &cabecera, db::Table &lineas)
{
    const THuella f = Huella(cabecera);
    const QString separador = TextoSeparador(f.Numero);
    const QString inicioSeparador = QStringLiteral("=== Factura rectificativa de la factura nº ");
    // Without a date or any base, a header says nothing of what it credits.
    const bool porCabecera =
        f.Fecha.isValid() && std::any_of(f.Bases.begin(), f.Bases.end(),
                                         [](double b) { return !ImportesIguales(b, 0); });
    QStringList sinSeparador; // credit notes of its header that name no invoice
    QStringList gemelas; // the separators of invoices with its very header
    QStringList separadores; // those of the credit notes of its header's date naming another
    db::Table nombres;
    nombres.open(DirDatos, TablaCabecera(tdIngresos), QStringLiteral("NOMBREF"),
                 db::Table::Access::ReadOnly);
    nombres.findNearest({f.Nombre});
    for (; !nombres.eof(); nombres.next()) {
        const THuella h = Huella(nombres);
        if (h.Nombre != f.Nombre)
            break;
        if (h.Numero == f.Numero)
            continue;
        const bool mismaParte = h.CIF == f.CIF;
        if (h.FechaOpera.isValid() && h.FechaOpera == f.Fecha) {
            const QString primera = PrimerComentario(lineas, h.Numero);
            if (primera == separador)
                return h.Numero;
            if (primera.startsWith(inicioSeparador)) {
                separadores << primera;
                continue;
            }
            if (porCabecera && mismaParte && BasesIguales(h, f, -1)) {
                sinSeparador << h.Numero;
                continue;
            }
        }
        if (porCabecera && mismaParte && h.Fecha == f.Fecha && BasesIguales(h, f, 1))
            gemelas << TextoSeparador(h.Numero);
    }
    // Nothing tells invoices of one header apart: the credit notes without a separator credit
    // those of them that no separator names, this one the last.
    qsizetype libres = 1;
    for (const QString &g : gemelas)
        if (!separadores.contains(g))
            ++libres;
    return sinSeparador.size() >= libres ? sinSeparador.first() : QString();
}

} // namespace

QString TextoFacturaNoExiste(const QString &numero)
{
    return QStringLiteral("La factura nº ") + NumeroConSerie(numero) +
           QStringLiteral(" no existe.");
}

QString TextoFacturaSinContenido(const QString &numero)
{
    return QStringLiteral("La factura nº ") + NumeroConSerie(numero) +
           QStringLiteral(" carece de contenido.");
}

QString TextoFacturaYaAbonada(const QString &numero, const QString &abono)
{
    return QStringLiteral("La factura nº ") + NumeroConSerie(numero) +
           QStringLiteral(" ya ha sido abonada con la factura rectificativa nº ") +
           NumeroConSerie(abono) + QStringLiteral(".\r\rNo puede abonarse dos veces.");
}

QString TextoAbonoCreado(const QString &abono)
{
    return QStringLiteral("Se ha creado la factura rectificativa nº ") + NumeroConSerie(abono) +
           u'.';
}

QString TextoDejarPagada(const QString &numero)
{
    return QStringLiteral("La factura original (") + NumeroConSerie(numero) +
           QStringLiteral(") no está pagada.\r¿Desea dejarla como pagada?");
}

QString TextoMismaSerie()
{
    return QStringLiteral(
        "El <B>reglamento de facturación</B> obliga a rectificar las facturas en una <B>serie "
        "especial aparte</B>.<BR><BR>¿Desea continuar de todos modos?");
}

TFacturaAbonable LeerFacturaAbonable(const QString &serie, const QString &numero)
{
    TFacturaAbonable r;
    r.Numero = AjustarAncho(AjustarAncho(serie, 3) + numero, 10);
    db::Table cabecera, lineas;
    cabecera.open(DirDatos, TablaCabecera(tdIngresos), kNUMERO, db::Table::Access::ReadOnly);
    if (!cabecera.findKey({r.Numero})) {
        r.Mensaje = TextoFacturaNoExiste(r.Numero);
        return r;
    }
    lineas.open(DirDatos, TablaLineas(), QStringLiteral("RFALIN"), db::Table::Access::ReadOnly);
    if (!lineas.findKey({ClaveLinea(kLetra, r.Numero, 1)})) {
        r.Situacion = TFacturaAbonable::SinContenido;
        r.Mensaje = TextoFacturaSinContenido(r.Numero);
        return r;
    }
    r.Abono = AbonoExistente(cabecera, lineas);
    if (!r.Abono.isEmpty()) {
        r.Situacion = TFacturaAbonable::YaAbonada;
        r.Mensaje = TextoFacturaYaAbonada(r.Numero, r.Abono);
        return r;
    }
    r.Situacion = TFacturaAbonable::Valida;
    r.Pendiente = Numero(cabecera, QStringLiteral("PENDIENTE")) != 0;
    return r;
}

TResultadoAbono AbonarFactura(const TAbono &abono)
{
    TResultadoAbono r;
    const QString n = AjustarAncho(abono.Numero, 10);
    const QString serie = AjustarAncho(abono.SerieRectificativa, 3);
    const QDate hoy = abono.Fecha.isValid() ? abono.Fecha : Hoy();

    // The lock of INGRESO, its lines, instalments and stock tables, held to the end.
    conversion::TServicioConversion s(tdIngresos, serie);
    db::Table origen;
    Abrir(origen, TablaCabecera(tdIngresos), kNUMERO);
    if (!origen.findKey({n})) {
        r.Mensaje = TextoFacturaNoExiste(n);
        return r;
    }
    const QList<TLineaOrigen> lineas = LineasOrigen(s.Lineas, n);
    if (lineas.isEmpty()) {
        r.Situacion = TFacturaAbonable::SinContenido;
        r.Mensaje = TextoFacturaSinContenido(n);
        return r;
    }
    // Under the lock: no other workstation credits it meanwhile.
    if (const QString abonada = AbonoExistente(origen, s.Lineas); !abonada.isEmpty()) {
        r.Situacion = TFacturaAbonable::YaAbonada;
        r.Mensaje = TextoFacturaYaAbonada(n, abonada);
        return r;
    }
    const bool euro = Logico(origen, QStringLiteral("EURO"));
    const bool pendiente = Numero(origen, QStringLiteral("PENDIENTE")) != 0;

    QString numero;
    try {
        db::WriteGroup grupo(DirDatos);
        numero = s.SiguienteNumero();

        db::Table &c = s.Cabecera;
        c.append();
        c.fieldByName(kNUMERO).setAsString(numero);
        c.fieldByName(QStringLiteral("FECHA")).setAsDate(hoy);
        for (const char *campo : kCopiados)
            Poner(c, QString::fromLatin1(campo), Valor(origen, QString::fromLatin1(campo)));
        for (const char *campo : kNegados)
            Poner(c, QString::fromLatin1(campo), Negado(Valor(origen, QString::fromLatin1(campo))));
        c.fieldByName(QStringLiteral("PENDIENTE")).setAsFloat(0);
        Poner(c, QStringLiteral("FECHAOPERA"), Valor(origen, QStringLiteral("FECHA")));
        c.post();

        int k = 1;
        if (abono.Separador) {
            TLineaOrigen separador;
            separador.Comentario = true;
            separador.Concepto = TextoSeparador(n);
            EscribirLinea(s.Lineas, numero, k++, separador, hoy, euro);
        }
        QList<TLineaStock> movimientos;
        for (const TLineaOrigen &l : lineas) {
            EscribirLinea(s.Lineas, numero, k++, l, hoy, euro);
            if (!l.Comentario)
                movimientos.append(LeerLineaStock(s.Lineas));
        }
        // Articles in code order, as every writer of stock takes them.
        std::stable_sort(movimientos.begin(), movimientos.end(),
                         [](const TLineaStock &a, const TLineaStock &b) {
                             return a.Codigo.trimmed() < b.Codigo.trimmed();
                         });
        for (const TLineaStock &m : movimientos)
            DM1->SalidaStock(m, false);

        if (abono.DejarPagada && pendiente)
            DejarPagada(origen, s.Plazos, n);

        r.Mensaje = conversion::Confirmar(grupo);
    } catch (...) {
        s.TrasDescartar(origen);
        throw;
    }
    r.Situacion = TFacturaAbonable::Valida;
    r.Numero = numero;
    return r;
}
