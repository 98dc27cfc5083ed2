#include "core/comun.h"

#include "core/bloqueored.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/table.h"

#include <QFileInfo>

namespace {

const TDecimal kPesetasPorEuro = TDecimal::DeReal(PesetasPorEuro);

double CampoReal(const db::Table &tabla, const QString &nombre)
{
    const db::Field *campo = tabla.findField(nombre);
    return campo && !campo->isNull() ? campo->asFloat() : 0;
}

bool Digito(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

// ---- Document totals ----

double TotalCabecera(const TCabeceraImportes &cabecera, TModoTotal modo, TMoneda moneda)
{
    const bool destinoEuros = moneda == moEuros;
    // A figure of the header in the target currency: as stored when the currencies agree,
    // otherwise converted and rounded there.
    auto convertido = [&](double valor) {
        const TDecimal v = TDecimal::DeReal(valor);
        if (cabecera.Euro == destinoEuros)
            return v;
        if (cabecera.Euro)
            return (v * kPesetasPorEuro).Redondeado(moneda);
        return v.Dividido(kPesetasPorEuro, moneda);
    };
    if (cabecera.Mostrador && modo == mtAPagar)
        modo = mtSinRetencion;

    TDecimal total;
    for (size_t i = 0; i < 3; ++i) {
        const TDecimal base = convertido(cabecera.Base[i]);
        total += base;
        if (modo == mtBases || ImportesIguales(base.AReal(), 0))
            continue;
        total += PorcentajeDe(moneda, TDecimal::DeReal(cabecera.IVA[i]), base);
        if (!cabecera.Mostrador)
            total += PorcentajeDe(moneda, TDecimal::DeReal(cabecera.RE[i]), base);
    }
    if (modo == mtAPagar)
        total -= convertido(cabecera.Retenido);
    return total.AReal();
}

TCabeceraImportes LeerCabeceraImportes(const db::Table &tabla)
{
    TCabeceraImportes c;
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        c.Base[size_t(i)] = CampoReal(tabla, QStringLiteral("BASE") + n);
        c.IVA[size_t(i)] = CampoReal(tabla, QStringLiteral("IVA") + n);
        c.RE[size_t(i)] = CampoReal(tabla, QStringLiteral("RE") + n);
    }
    c.Retenido = CampoReal(tabla, QStringLiteral("RETENIDO"));
    c.Euro = tabla.fieldByName(QStringLiteral("EURO")).asBoolean();
    c.Mostrador = NormalizarBusqueda(QFileInfo(tabla.tableName()).fileName().left(3)) == u"mos";
    return c;
}

double TotalDocumento(const db::Table &tabla, TModoTotal modo, TMoneda moneda)
{
    return TotalCabecera(LeerCabeceraImportes(tabla), modo, moneda);
}

double TotalEnMonedaDocumento(const db::Table &tabla, TModoTotal modo)
{
    const TCabeceraImportes c = LeerCabeceraImportes(tabla);
    return TotalCabecera(c, modo, MonedaDeEuro(c.Euro));
}

// ---- Prices ----

QString ConvertirPrecio(bool articuloConIVA, bool documentoConIVA, bool documentoExento,
                        bool documentoEnEuros, double tipoIVA, double precioArticulo)
{
    if (documentoExento)
        documentoConIVA = false;
    const QString texto = FormatoNumeroSinMiles(moEuros, precioArticulo);
    int decimales = DecimalesEscritos(texto);
    // The price is kept as a fraction, numerador / divisor, and rounded once at the end.
    TDecimal numerador = TDecimal::DeTexto(texto);
    TDecimal divisor(1);
    bool cambiado = false;
    if (articuloConIVA != documentoConIVA && tipoIVA != 0) {
        const TDecimal factorPorCien = TDecimal(100) + TDecimal::DeReal(tipoIVA);
        if (articuloConIVA) {
            numerador = numerador * TDecimal(100);
            divisor = factorPorCien;
        } else {
            numerador = numerador * factorPorCien;
            divisor = TDecimal(100);
        }
        cambiado = true;
    }
    if (!documentoEnEuros) {
        numerador = numerador * kPesetasPorEuro;
        decimales = std::max(decimales - 2, 0);
        cambiado = true;
    }
    if (!cambiado)
        return texto;
    return FormatoNumeroSinMiles(moEuros, numerador.Dividido(divisor, decimales).AReal());
}

// ---- Payment terms and due dates ----

void ExtraerNumero(QString &texto, QString &numero)
{
    qsizetype inicio = 0;
    while (inicio < texto.size() && !Digito(texto[inicio]))
        ++inicio;
    qsizetype fin = inicio;
    while (fin < texto.size() && Digito(texto[fin]))
        ++fin;
    numero = texto.mid(inicio, fin - inicio);
    texto.remove(0, fin);
}

QList<int> LeerDiasPago(const QString &diasPago)
{
    QList<int> dias;
    QString resto = diasPago;
    QString numero;
    while (dias.size() < 5) {
        ExtraerNumero(resto, numero);
        if (numero.isEmpty())
            break;
        bool ok = false;
        const int dia = numero.toInt(&ok);
        if (ok && dia >= 1 && dia <= 31)
            dias.append(dia);
    }
    return dias;
}

QDate CalcularVencimiento(const QDate &fecha, int plazoDias, const QString &diasPago)
{
    QDate vence = plazoDias % 30 == 0 ? fecha.addMonths(plazoDias / 30) : fecha.addDays(plazoDias);
    const QList<int> dias = LeerDiasPago(diasPago);
    if (dias.isEmpty())
        return vence;
    const int dia = vence.day();
    int elegido = dias.first();
    for (int p : dias)
        if (p >= dia || p >= 29) {
            elegido = p;
            break;
        }
    if (elegido >= 29)
        return QDate(vence.year(), vence.month(), vence.daysInMonth());
    if (elegido < dia) {
        const QDate siguiente = vence.addMonths(1);
        return QDate(siguiente.year(), siguiente.month(), elegido);
    }
    return QDate(vence.year(), vence.month(), elegido);
}

// ---- Lines grid ----

QString ClaveArticuloFila(const TFilasTexto &filas, qsizetype fila)
{
    const QString codigo = CeldaDe(filas, fila, 1);
    QString clave;
    if (UsarTallasOColores)
        clave = ComponerCTC(codigo, CeldaDe(filas, fila, ColTallaLote),
                            CeldaDe(filas, fila, ColColorCaducidad));
    else if (UsarTrazabilidad)
        clave = RellenarBlancos(codigo, 14) +
                RellenarBlancos(CeldaDe(filas, fila, ColTallaLote), 10) +
                RellenarBlancos(CeldaDe(filas, fila, ColColorCaducidad), 10);
    else
        clave = codigo;
    return clave.left(34);
}

const QList<TTotalArticulo> &TotalizarArticulos(const TFilasTexto &filas)
{
    TotalesArticulo.clear();
    QList<TDecimal> cantidades;
    for (qsizetype fila = 0; fila < filas.size(); ++fila) {
        if (EnBlanco(CeldaDe(filas, fila, 1)))
            continue;
        const QString clave = ClaveArticuloFila(filas, fila);
        qsizetype i = 0;
        while (i < TotalesArticulo.size() && TotalesArticulo[i].ClaveArticulo != clave)
            ++i;
        if (i == TotalesArticulo.size()) {
            TotalesArticulo.append({clave, 0});
            cantidades.append(TDecimal());
        }
        cantidades[i] += TDecimal::DeTexto(CeldaDe(filas, fila, ColCantidad));
        TotalesArticulo[i].CantidadTotal = cantidades[i].AReal();
    }
    return TotalesArticulo;
}

// ---- Invoiced mark ----

void InvertirFacturado(db::Table &tabla)
{
    if (tabla.isEmpty())
        return;
    EditarConEspera(tabla);
    try {
        db::Field &facturado = tabla.fieldByName(QStringLiteral("FACTURADO"));
        facturado.setAsBoolean(!facturado.asBoolean());
        tabla.post();
    } catch (...) {
        // The record is not left locked in edit mode behind the caller's back.
        try {
            tabla.cancel();
        } catch (...) {
        }
        throw;
    }
}
