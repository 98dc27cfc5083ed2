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
