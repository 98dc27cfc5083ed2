#include "core/series.h"

namespace {

constexpr int AnchoSerie = 3;

} // namespace

QString QuitarSerie(const QString &numero) { return numero.mid(AnchoSerie); }

QString IncrementarCodigo(const QString &texto)
{
    QString resultado = texto;
    for (qsizetype i = resultado.size() - 1; i >= 0; --i) {
        const QChar c = resultado[i];
        if (c >= u'0' && c <= u'8') {
            resultado[i] = QChar(c.unicode() + 1);
            return resultado;
        }
        if (c == u'9')
            resultado[i] = u'0';
    }
    return QString();
}

QString NombreSerie(const QString &serie)
{
    const QString nombre = serie.left(AnchoSerie).trimmed();
    return nombre.isEmpty() ? QStringLiteral("General") : nombre;
}

QString NumeroConSerie(const QString &numero)
{
    const QString serie = numero.left(AnchoSerie).trimmed();
    const QString resto = numero.mid(AnchoSerie);
    return serie.isEmpty() ? resto : serie + u'/' + resto;
}

QString SerieValida(const QString &serie)
{
    QString valida;
    for (QChar c : serie) {
        if (valida.size() == AnchoSerie)
            break;
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            valida.append(c);
    }
    return valida.leftJustified(AnchoSerie, u' ');
}

QString SiguienteSerie(const QString &serie)
{
    QString s = serie.left(AnchoSerie);
    if (s == QStringLiteral("ZZZ"))
        return s;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == u'Z') {
            s[i] = u' ';
            continue;
        }
        if (c == u' ')
            s[i] = u'0';
        else if (c == u'9')
            s[i] = u'A';
        else
            s[i] = QChar(c.unicode() + 1);
        break;
    }
    return s;
}
