/*
 * Holds the fixed table of document kinds and builds the table names and keys derived from it. The
 * lookups by letter, printer, e-mail kind or listing item scan that table through Buscar, while
 * TipoDocumento indexes it directly. The key functions build on one another: PrefijoLineas gives
 * the part shared by a document's lines, ClaveLinea adds the counter, and RecorrerLineas uses the
 * prefix to find and delimit the rows that LeerLineas copies. Table names depend on the current
 * DigitoActividad, so they are built anew on each call.
 */
#include "documents/tiposdocumento.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/textos.h"

#include "platform/db/table.h"

namespace {

// The order of the rows must follow the series numbers, because TipoDocumento uses the number as
// the index.
const TTipoDocumento kTipos[NumeroTiposDocumento] = {
    {tdIngresos, QStringLiteral("INGRESO"), u'F', ssSalida, QStringLiteral("fra."),
     QStringLiteral("factura"), tiFacturas, tcFactura, elIngresos},
    {tdAlbaranes, QStringLiteral("ALBARAN"), u'A', ssSalida, QStringLiteral("alb."),
     QStringLiteral("albaran"), tiAlbaranes, tcAlbaran, elAlbaranes},
    {tdPresupuestos, QStringLiteral("PRESUPU"), u'P', ssNinguno, QStringLiteral("pre."),
     QStringLiteral("presupuesto"), tiPresupuestos, tcPresupuesto, elPresupuestos},
    {tdMostrador, QStringLiteral("MOSTRAD"), u'M', ssSalida, QString(), QString(), tiTiques, -1,
     elMostrador},
    {tdGastos, QStringLiteral("GASTOS"), u'G', ssEntrada, QStringLiteral("fra."),
     QStringLiteral("factura"), -1, -1, elGastos},
    {tdPedidos, QStringLiteral("PEDIDOS"), u'D', ssEntrada, QStringLiteral("ped."),
     QStringLiteral("pedido"), tiPedidos, tcPedido, elPedidos},
};

// Returns the first match as a pointer into the constant table, so callers neither own nor free
// it.
const TTipoDocumento *Buscar(const std::function<bool(const TTipoDocumento &)> &es)
{
    for (const TTipoDocumento &t : kTipos)
        if (es(t))
            return &t;
    return nullptr;
}

// Null gives an empty text, which keeps a line without a price distinct from one priced 0.
QString TextoNumero(const db::Table &t, const char *campo)
{
    const db::Field *f = t.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asString() : QString();
}

} // namespace

const TTipoDocumento &TipoDocumento(int tipo)
{
    Q_ASSERT(tipo >= 0 && tipo < NumeroTiposDocumento);
    return kTipos[tipo];
}

const TTipoDocumento *TipoDeLetra(QChar letra)
{
    return Buscar([letra](const TTipoDocumento &t) { return t.Letra == letra; });
}

const TTipoDocumento *TipoDeImpresor(int impresor)
{
    return Buscar([impresor](const TTipoDocumento &t) { return t.Impresor == impresor; });
}

const TTipoDocumento *TipoDeCorreo(int correo)
{
    return Buscar([correo](const TTipoDocumento &t) { return t.Correo == correo; });
}

const TTipoDocumento *TipoDeListado(int elemento)
{
    return Buscar([elemento](const TTipoDocumento &t) { return int(t.Listado) == elemento; });
}

// Must agree with the kinds marked ssEntrada in kTipos. Quotes also give false, so the result does
// not tell whether a kind moves stock at all.
bool LetraDeEntrada(QChar letra) { return letra == u'D' || letra == u'G'; }

QString TablaCabecera(int tipo)
{
    return TipoDocumento(tipo).Base + DigitoActividad + QStringLiteral(".DBF");
}

QString TablaLineas()
{
    return QStringLiteral("CONTENI") + DigitoActividad + QStringLiteral(".DBF");
}

QString TablaPlazos()
{
    return QStringLiteral("PLAZOS") + DigitoActividad + QStringLiteral(".DBF");
}

// Series "A" and number "25" give "A  25".
QString NumeroDocumento(const QString &serie, const QString &numero)
{
    return AjustarAncho(serie, 3) + numero;
}

// Letter F and "A  25" give "FA  25" followed by five blanks.
QString PrefijoLineas(QChar letra, const QString &numero)
{
    return AjustarAncho(QString(letra) + numero, 11);
}

QString ClaveLinea(QChar letra, const QString &numero, int linea)
{
    if (linea < 1 || linea > 9999)
        throw EQuantoria(QStringLiteral("Un documento no puede tener más de 9999 líneas."));
    return PrefijoLineas(letra, numero) + QStringLiteral("%1").arg(linea, 4, 10, QLatin1Char('0'));
}

QString ReferenciaPlazos(QChar letra, const QString &numero)
{
    return (QString(letra) + numero).left(11);
}

void RecorrerLineas(db::Table &lineas, QChar letra, const QString &numero,
                    const std::function<void(const db::Table &)> &visitar)
{
    const QString prefijo = PrefijoLineas(letra, numero);
    // The reference is taken once and read again after each move, when it shows the current
    // record.
    const db::Field &rfalin = lineas.fieldByName(QStringLiteral("RFALIN"));
    for (lineas.findNearest({prefijo}); !lineas.eof(); lineas.next()) {
        // Without this check the walk would run on into the next document. A document without
        // lines stops here before visitar is called.
        if (AjustarAncho(rfalin.asString(), 11) != prefijo)
            break;
        visitar(lineas);
    }
}

QList<TLineaDocumento> LeerLineas(db::Table &lineas, QChar letra, const QString &numero)
{
    QList<TLineaDocumento> leidas;
    RecorrerLineas(lineas, letra, numero, [&leidas](const db::Table &t) {
        TLineaDocumento l;
        l.RFALIN = t.fieldByName(QStringLiteral("RFALIN")).asString();
        l.Fecha = t.fieldByName(QStringLiteral("FECHA")).asDate();
        l.Codigo = t.fieldByName(QStringLiteral("CODIGO")).asString();
        l.Concepto = t.fieldByName(QStringLiteral("CONCEPTO")).asString();
        l.Cantidad = TextoNumero(t, "CANTIDAD");
        l.Precio = TextoNumero(t, "PRECIO");
        l.Descuento = TextoNumero(t, "DESCUENTO");
        l.IVA = TextoNumero(t, "IVA");
        l.ValeStock = t.fieldByName(QStringLiteral("VALESTOCK")).asBoolean();
        l.Comentario = t.fieldByName(QStringLiteral("COMENTARIO")).asBoolean();
        l.Euro = t.fieldByName(QStringLiteral("EURO")).asBoolean();
        // The optional columns go through findField; when one is absent, the member keeps its
        // empty default.
        if (const db::Field *f = t.findField(QStringLiteral("CTC")))
            l.CTC = f->asString();
        if (const db::Field *f = t.findField(QStringLiteral("LOTE")))
            l.Lote = f->asString();
        if (const db::Field *f = t.findField(QStringLiteral("CADUCIDAD")))
            l.Caducidad = f->asDate();
        leidas.append(l);
    });
    return leidas;
}

int ContarPlazos(db::Table &plazos, QChar letra, const QString &numero)
{
    // The key and the stored value are both brought to eleven characters, so "F25" equals its
    // padded form but not "F250".
    const QString referencia = AjustarAncho(ReferenciaPlazos(letra, numero), 11);
    int n = 0;
    if (!plazos.findKey({referencia}))
        return 0;
    const db::Field &ref = plazos.fieldByName(QStringLiteral("REFERENCIA"));
    for (; !plazos.eof() && AjustarAncho(ref.asString(), 11) == referencia; plazos.next())
        ++n;
    return n;
}
