/*
 * Reads, writes and computes depreciation schedules. The three readers share one walk, Recorrer,
 * which splits the text with Fichas, converts the tokens with Entero and Numero and hands each run
 * to a callback; the callbacks differ in what they accept and when they stop. EscribirLinea goes
 * the other way, grouping equal rows into runs. CalcularAmortizacion builds rows from the good's
 * data without touching the stored text. Nothing here keeps state between calls.
 */
#include "treasury/amortizacion.h"

#include <algorithm>

const QString TextoDemasiadasLineas = QStringLiteral("Hay demasiadas líneas de amortización.");

namespace {

// A hostile count in a stored run must not make a reader build millions of rows.
constexpr int FilasMaximasLeidas = 1000;

bool Numero(const QString &texto, double &valor)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    valor = t.toDouble(&ok);
    return ok && !t.isEmpty();
}

bool Entero(const QString &texto, int &valor)
{
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    return ok;
}

// The tokens of a schedule: the "#" of the current form is one more separator; the trailing
// empty token goes.
QStringList Fichas(QString linea, bool &actual)
{
    linea = linea.trimmed();
    actual = linea.contains(QLatin1Char('#'));
    if (actual)
        linea.replace(QLatin1Char('#'), QLatin1Char('/'));
    // "2005#2/10/250/" gives 2005, 2, 10, 250: the year, then groups of three.
    QStringList fichas = linea.split(QLatin1Char('/'));
    while (!fichas.isEmpty() && fichas.last().trimmed().isEmpty())
        fichas.removeLast();
    return fichas;
}

// Walks the runs of a schedule: visita(first year of the run, years, percentage, amount) returns
// false to stop. False when the text is not wholly a schedule (a value that is not a number, a
// negative count, a group cut short); a stop asked by visita is not a fault.
template <typename F>
bool Recorrer(const QString &linea, F visita)
{
    bool actual = false;
    const QStringList f = Fichas(linea, actual);
    // An empty text is a whole schedule without rows; a lone "#" is not.
    if (f.isEmpty())
        return !actual;
    if (actual) {
        int ano = 0;
        if (!Entero(f[0], ano))
            return false;
        for (qsizetype i = 1; i + 2 < f.size(); i += 3) {
            int n = 0;
            double p = 0, c = 0;
            if (!Entero(f[i], n) || n < 0 || !Numero(f[i + 1], p) || !Numero(f[i + 2], c))
                return false;
            if (!visita(ano, n, p, c))
                return true;
            // This form stores just the first year, so the start of each later run follows from
            // the counts before it.
            ano += n;
        }
        // One year plus whole groups: 7 tokens pass, 6 mean a group cut short.
        return (f.size() - 1) % 3 == 0;
    }
    for (qsizetype i = 0; i + 2 < f.size(); i += 3) {
        int ano = 0;
        double p = 0, c = 0;
        if (!Entero(f[i], ano) || !Numero(f[i + 1], p) || !Numero(f[i + 2], c))
            return false;
        if (!visita(ano, 1, p, c))
            return true;
    }
    return f.size() % 3 == 0;
}

} // namespace

QList<TFilaAmortizacion> LeerLinea(const QString &linea)
{
    QList<TFilaAmortizacion> filas;
    Recorrer(linea, [&](int ano, int n, double p, double c) {
        for (int k = 0; k < n; ++k) {
            // Tested row by row, so a run that crosses the limit keeps its rows up to the limit.
            if (filas.size() >= FilasMaximasLeidas)
                return false;
            filas.append({ano + k, p, c});
        }
        return true;
    });
    return filas;
}

std::optional<QList<TFilaAmortizacion>> LeerLineaEstricta(const QString &linea)
{
    QList<TFilaAmortizacion> filas;
    bool valida = true;
    const bool completa = Recorrer(linea, [&](int ano, int n, double p, double c) {
        // The whole run is tested before its rows are added. The refusal needs its own flag
        // because Recorrer returns true for a stop asked by the callback.
        if (n < 1 || filas.size() + n > FilasMaximasLeidas) {
            valida = false;
            return false;
        }
        for (int k = 0; k < n; ++k)
            filas.append({ano + k, p, c});
        return true;
    });
    if (!completa || !valida)
        return std::nullopt;
    return filas;
}

std::optional<TFilaAmortizacion> AmortizacionDelAno(const QString &linea, int ano)
{
    std::optional<TFilaAmortizacion> hallada;
    Recorrer(linea, [&](int primero, int n, double p, double c) {
        // Summed in 64 bits so that a huge stored count cannot overflow int. No rows are built,
        // and the text after the matching run is not examined.
        if (ano >= primero && ano < primero + qint64(n)) {
            hallada = TFilaAmortizacion{ano, p, c};
            return false;
        }
        return true;
    });
    return hallada;
}

QString NumeroLinea(double valor)
{
    QString t = QString::number(valor, 'f', 6);
    // Stripping stops once the point has gone, so "100.000000" ends as "100" and keeps its own
    // zeros.
    while (t.contains(QLatin1Char('.')) && (t.endsWith(u'0') || t.endsWith(u'.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

std::optional<QString> EscribirLinea(const QList<TFilaAmortizacion> &filas)
{
    if (filas.isEmpty())
        return QString();
    QString texto = QString::number(filas.first().Ano) + QLatin1Char('#');
    QString anterior;
    int cuenta = 0;
    auto cerrar = [&] {
        if (cuenta > 0)
            texto += QString::number(cuenta) + QLatin1Char('/') + anterior;
    };
    for (const TFilaAmortizacion &f : filas) {
        // Rows are compared by their written text. Amounts 250, 250 and 100 at 10 % from 2005 give
        // "2005#2/10/250/1/10/100/".
        const QString clave =
            NumeroLinea(f.Porcentaje) + QLatin1Char('/') + NumeroLinea(f.Cuota) + QLatin1Char('/');
        if (cuenta > 0 && clave == anterior) {
            ++cuenta;
            continue;
        }
        cerrar();
        anterior = clave;
        cuenta = 1;
    }
    cerrar();
    if (texto.size() > LongitudMaximaLinea)
        return std::nullopt;
    return texto;
}

TCalendarioAmortizacion CalcularAmortizacion(const TDatosAmortizacion &d)
{
    TCalendarioAmortizacion r;
    if (!d.Comienzo.isValid())
        return r;
    if (d.Motivo != 0 && (!d.Baja.isValid() || d.Baja < d.Comienzo))
        return r;
    const int anoInicio = d.Comienzo.year();
    const int anoFin = d.Motivo != 0 ? d.Baja.year() : 0;
    const TMoneda moneda = d.Moneda;
    QStringList porcentajes = d.Porcentajes;
    double resto = d.Valor, devengado = 0;
    bool bajaHecha = false;
    int ano = anoInicio;
    // A value of 0 never enters the loop, which leaves no rows and Valido false.
    for (int fila = 0; !ImportesIguales(resto, 0) && !bajaHecha && fila < FilasMaximasAmortizacion;
         ++fila, ++ano) {
        if (fila >= porcentajes.size()) {
            const double previo = fila > 0 ? TextoAReal(porcentajes[fila - 1]) : 0;
            porcentajes.append(previo > 0 ? porcentajes[fila - 1] : QStringLiteral("10"));
        }
        if (porcentajes[fila].trimmed().isEmpty())
            porcentajes[fila] = QStringLiteral("10");
        const double p = TextoAReal(porcentajes[fila]);
        const bool enBaja = anoFin != 0 && ano == anoFin;
        double cuota;
        if (p == 100) {
            cuota = resto;
        } else {
            const double anual = p * d.Valor / 100;
            const double dias = QDate(ano, 1, 1).daysInYear();
            if (enBaja) {
                // The disposal year is tested before the start year, so a good started and
                // disposed of in one year counts the days between, both included: 1 to 10 March is
                // 10 days.
                const QDate desde = std::max(QDate(ano, 1, 1), d.Comienzo);
                devengado += anual * double(desde.daysTo(d.Baja) + 1) / dias;
            } else if (ano == anoInicio) {
                // A start on 1 July 2005 counts 184 of 365 days: 1000 at 10 % accrues about 50.41.
                devengado += anual * double(d.Comienzo.daysTo(QDate(ano, 12, 31)) + 1) / dias;
            } else {
                devengado += anual;
            }
            // devengado carries what rounding left over. With 100 at 33.333 % over full years,
            // rounded to cents, the amounts are 33.33, 33.34 and 33.33. The limit of resto keeps
            // the last row from exceeding the value.
            cuota = std::min(RedondearImporte(moneda, devengado), resto);
        }
        r.Filas.append({ano, p, cuota});
        resto = RedondearImporte(moneda, resto - cuota);
        devengado -= cuota;
        if (enBaja) {
            bajaHecha = true;
            r.Pendiente = resto;
        }
    }
    // The list given may be longer than the schedule; the texts past the last row are dropped.
    porcentajes.resize(r.Filas.size());
    r.Porcentajes = porcentajes;
    r.Valido = !r.Filas.isEmpty();
    return r;
}

double VariacionPatrimonial(int motivo, double venta, double pendiente, TMoneda moneda)
{
    if (motivo == 1)
        return RedondearImporte(moneda, venta - pendiente);
    if (motivo == 2)
        return RedondearImporte(moneda, -pendiente);
    return 0;
}

double ValorAmortizable(double base, double iva, bool recargo, TMoneda moneda)
{
    if (!recargo)
        return base;
    // The VAT is rounded on its own before it is added: base 1000 at 21 gives 210, then 1210.
    return RedondearImporte(moneda, base + RedondearImporte(moneda, iva / 100 * base));
}
