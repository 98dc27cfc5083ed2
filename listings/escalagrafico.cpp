#include "listings/escalagrafico.h"

#include "core/basico.h"

#include <algorithm>
#include <cmath>
#include <limits>

int RedondearCoordenada(double valor)
{
    // RedondearEntero rounds the value's decimal text, which below 2^31 lies within 2.4e-7 of it,
    // to six decimals and then to none: more than a millionth away from a half, both steps give
    // the integer nearest the value itself.
    const double entero = std::round(valor);
    if (std::fabs(valor) < 2147483648.0 && 0.5 - std::fabs(valor - entero) > 1e-6)
        return int(entero);
    return int(RedondearEntero(valor));
}

int PuntoDeFecha(const QDate &fecha, const QDate &inicial, int dias, int puntos)
{
    if (!fecha.isValid() || fecha < inicial || inicial.daysTo(fecha) >= dias)
        return -1;
    if (dias <= 1)
        return 0;
    const qint64 e = DiasEntre(fecha, inicial);
    return RedondearCoordenada(double(e - 1) * (puntos - 1) / double(dias - 1));
}

QString MesCorto(int mes)
{
    static const char *const meses[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                          "jul", "ago", "sep", "oct", "nov", "dic"};
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(meses[mes - 1]) : QString();
}

namespace {

QString DiaCorto(const QDate &fecha)
{
    QString texto = FechaATexto(fecha); // dd/mm/yyyy: the 7th and 8th characters go
    return texto.remove(6, 2);
}

// The ends and the first days of months (or years) between them, with the margin rule.
QList<TEtiquetaFecha> EtiquetasPeriodicas(const QDate &inicial, const QDate &final, int ancho,
                                          bool anos)
{
    const qint64 dias = DiasEntre(final, inicial);
    const int margen = anos ? 100 : 15;
    QList<TEtiquetaFecha> etiquetas{{0, DiaCorto(inicial)}};
    QList<QDate> primeros;
    QDate d = anos ? QDate(inicial.year() + 1, 1, 1)
                   : QDate(inicial.year(), inicial.month(), 1).addMonths(1);
    while (d <= final) {
        primeros.append(d);
        d = anos ? d.addYears(1) : d.addMonths(1);
    }
    if (!primeros.isEmpty() && DiasEntre(primeros.first(), inicial) < margen)
        primeros.removeFirst();
    if (!primeros.isEmpty() && DiasEntre(final, primeros.last()) < margen)
        primeros.removeLast();
    for (const QDate &p : primeros)
        etiquetas.append({RedondearCoordenada(double(ancho) * DiasEntre(p, inicial) / dias),
                          anos ? QString::number(p.year()) : MesCorto(p.month())});
    etiquetas.append({ancho, DiaCorto(final)});
    return etiquetas;
}

// Leaves out the labels between the ends whose texts would come too close to an end's text: a
// month's name a couple of weeks from the start of a year's axis would run into its date.
void ApartarDeLosExtremos(QList<TEtiquetaFecha> &etiquetas, const TAnchoTexto &anchoTexto)
{
    if (!anchoTexto || etiquetas.size() < 3)
        return;
    // The pixels a text covers, [izquierda, derecha), centred on its tick as it is drawn.
    const auto tramo = [&](const TEtiquetaFecha &e) {
        const int w = anchoTexto(e.texto);
        const int izquierda = e.desplazamiento - w / 2;
        return std::pair{izquierda, izquierda + w};
    };
    const int finPrimera = tramo(etiquetas.first()).second;
    const int inicioUltima = tramo(etiquetas.last()).first;
    etiquetas.erase(std::remove_if(etiquetas.begin() + 1, etiquetas.end() - 1,
                                   [&](const TEtiquetaFecha &e) {
                                       const auto [izquierda, derecha] = tramo(e);
                                       return izquierda < finPrimera + EspacioEntreFechas ||
                                              derecha + EspacioEntreFechas > inicioUltima;
                                   }),
                    etiquetas.end() - 1);
}

} // namespace

QList<TEtiquetaFecha> EtiquetasFecha(const QDate &inicial, const QDate &final, int ancho,
                                     const TAnchoTexto &anchoTexto)
{
    const qint64 dias = DiasEntre(final, inicial);
    QList<TEtiquetaFecha> etiquetas;
    if (dias <= 50) {
        const int m = int(std::min<qint64>(dias, 5));
        etiquetas.append({0, DiaCorto(inicial)});
        for (int j = 1; j <= m - 2; ++j)
            etiquetas.append(
                {(ancho * j) / (m - 1), DiaCorto(inicial.addDays((dias * j) / (m - 1)))});
        etiquetas.append({ancho, DiaCorto(final)});
    } else if (dias <= 7300) {
        etiquetas = EtiquetasPeriodicas(inicial, final, ancho, dias > 366);
    }
    ApartarDeLosExtremos(etiquetas, anchoTexto);
    return etiquetas;
}

namespace {

// Integer part of x / paso and whether it had a fraction.
qint64 Pasos(double x, qint64 paso, bool &fraccion)
{
    const double cociente = x / double(paso);
    const double entero = std::floor(cociente);
    fraccion = cociente > entero;
    return qint64(entero);
}

} // namespace

TEscalaValores EscalaValores(double maximo, double minimo)
{
    const double grande = std::max(maximo, -minimo);
    const double pequeno = std::min(maximo, -minimo);
    TEscalaValores e;
    // 10 to the integer part of log10, counted without a logarithm's rounding.
    qint64 paso = 1;
    while (paso <= std::numeric_limits<qint64>::max() / 10 && double(paso) * 10 <= grande)
        paso *= 10;
    bool fraccion = false;
    qint64 a = Pasos(grande, paso, fraccion);
    if (a == 1 && paso > 10) {
        paso /= 10;
        a = Pasos(grande, paso, fraccion);
    }
    if (fraccion)
        ++a;
    qint64 b = 0;
    if (pequeno != 0) {
        b = Pasos(pequeno, paso, fraccion);
        if (fraccion)
            ++b;
    }
    if (-minimo > maximo)
        std::swap(a, b);
    if (a + b > 15) {
        a = (a + 1) / 2;
        b = (b + 1) / 2;
        paso *= 2;
    }
    e.paso = paso;
    e.arriba = int(a);
    e.abajo = int(b);
    return e;
}
