#include "core/tallasycolores.h"

#include "core/estado.h"
#include "core/textos.h"

namespace {

const QString kTallaEnBlanco = QStringLiteral("    ");
const QString kColorEnBlanco = QStringLiteral("       ");

bool DigitoHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

} // namespace

QString AjustarTalla(const QString &texto) { return AjustarAncho(texto, 4); }

QString AjustarCTC(const QString &texto) { return AjustarAncho(texto, 25); }

QString NormalizarColor(const QString &codigo)
{
    const QString siete = codigo.left(7);
    if (siete == ColorGenerico || siete == kColorEnBlanco)
        return siete;
    QString resultado(7, u'0');
    for (qsizetype i = 0; i < siete.size(); ++i) {
        const QChar c = siete[i].toUpper();
        if (i == 0)
            resultado[0] = (c >= u'0' && c <= u'4') ? c : QChar(u'0');
        else
            resultado[i] = DigitoHex(c) ? c : QChar(u'0');
    }
    return resultado;
}

QString ComponerCTC(const QString &codigo, const QString &talla, const QString &color)
{
    QString parteTalla = UsarTallas ? AjustarTalla(talla) : TallaGenerica;
    QString parteColor = UsarColores ? NormalizarColor(AjustarAncho(color, 7)) : ColorGenerico;
    if (parteTalla == kTallaEnBlanco)
        parteColor = kColorEnBlanco;
    else if (parteColor == kColorEnBlanco)
        parteTalla = kTallaEnBlanco;
    return AjustarAncho(codigo, 14) + parteTalla + parteColor;
}

QString NombreColor(const QString &codigo)
{
    const QString siete = codigo.left(7);
    if (siete == ColorGenerico)
        return QStringLiteral("(Genérico)");
    for (const QString &entrada : ListaColores)
        if (entrada.left(7) == siete)
            return entrada.mid(7);
    return QString();
}

QString NombreOCodigoColor(const QString &codigo)
{
    const QString nombre = NombreColor(codigo);
    return nombre.isEmpty() ? QStringLiteral("(%1)").arg(codigo) : nombre;
}

QString SiguienteCodigoAlfanumerico(const QString &codigo)
{
    QString resultado = codigo;
    for (qsizetype i = resultado.size() - 1; i >= 0; --i) {
        const QChar c = resultado[i];
        if ((c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y')) {
            resultado[i] = QChar(c.unicode() + 1);
            break;
        }
        if (c == u'9')
            resultado[i] = u'0';
        else if (c == u'Z')
            resultado[i] = u'A';
    }
    return resultado;
}
