#include "core/fechas.h"

#include "core/basico.h"
#include "core/mensajes.h"
#include "core/reloj.h"

#include <algorithm>
#include <cstdlib>

QDate FechaMinima() { return QDate(1000, 1, 1); }

QDate FechaMaxima() { return QDate(9999, 12, 31); }

QString AnoActual() { return QString::number(Hoy().year()).rightJustified(4, u'0'); }

QString PeriodoDesde() { return QStringLiteral("01/01/") + AnoActual(); }

QString PeriodoHasta() { return QStringLiteral("31/12/") + AnoActual(); }

QString FechaATexto(const QDate &fecha)
{
    if (!fecha.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(fecha.day(), 2, 10, QChar(u'0'))
        .arg(fecha.month(), 2, 10, QChar(u'0'))
        .arg(fecha.year(), 4, 10, QChar(u'0'));
}

QDate TextoAFecha(const QString &texto)
{
    if (texto.size() != 10 || texto[2] != u'/' || texto[5] != u'/')
        return QDate();
    bool okD = false, okM = false, okA = false;
    const int d = texto.left(2).toInt(&okD);
    const int m = texto.mid(3, 2).toInt(&okM);
    const int a = texto.mid(6, 4).toInt(&okA);
    if (!okD || !okM || !okA || !SoloDigitos(QString(texto).remove(u'/')) || a < 1)
        return QDate();
    return QDate(a, m, d);
}

QString NormalizarFecha(const QString &texto, bool avisar, int anoPorOmision)
{
    const QDate hoy = Hoy();
    QString partes[3] = {QString::number(hoy.day()), QString::number(hoy.month()),
                         QString::number(anoPorOmision != 0 ? anoPorOmision : hoy.year())};
    bool hayDigitos = false;
    qsizetype i = 0;
    for (QString &parte : partes) {
        auto digito = [&](qsizetype k) { return texto[k] >= u'0' && texto[k] <= u'9'; };
        while (i < texto.size() && !digito(i))
            ++i;
        if (i >= texto.size())
            break;
        const qsizetype inicio = i;
        while (i < texto.size() && digito(i))
            ++i;
        parte = texto.mid(inicio, std::min<qsizetype>(i - inicio, 4));
        hayDigitos = true;
    }
    if (!hayDigitos)
        return QString();

    for (int k = 0; k < 2; ++k)
        if (partes[k].size() == 1)
            partes[k].prepend(u'0');
    QString &ano = partes[2];
    if (ano.size() >= 3) {
        ano = ano.rightJustified(4, u'0');
    } else {
        const int valor = ano.toInt();
        ano = QString::number(valor >= 90 ? 1900 + valor : 2000 + valor);
    }
    const QString resultado = partes[0] + u'/' + partes[1] + u'/' + ano;
    if (!TextoAFecha(resultado).isValid()) {
        if (avisar)
            MostrarError(QStringLiteral("Fecha errónea"));
        return QString();
    }
    return resultado;
}

bool LeerFechaOpcional(QDate &fecha, const QString &texto, const QString &textoPorOmision,
                       int anoPorOmision)
{
    const QString normal =
        EnBlanco(texto) ? textoPorOmision : NormalizarFecha(texto, false, anoPorOmision);
    if (normal.isEmpty())
        return false;
    const QDate leida = TextoAFecha(normal);
    if (!leida.isValid())
        return false;
    fecha = leida;
    return true;
}

int DiasDelMes(int ano, int mes)
{
    static const int dias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mes < 1 || mes > 12)
        return 0;
    return (mes == 2 && QDate::isLeapYear(ano)) ? 29 : dias[mes - 1];
}

int DiasDelAno(int ano) { return QDate::isLeapYear(ano) ? 366 : 365; }

qint64 DiasEntre(const QDate &fecha1, const QDate &fecha2)
{
    return std::llabs(fecha1.daysTo(fecha2)) + 1;
}
