#include "core/listastyc.h"

#include "core/series.h"
#include "core/tallasycolores.h"

#include <cstdlib>

namespace {

bool SoloDigitos(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

bool TieneDigito(const QString &s)
{
    for (const QChar c : s) {
        if (c >= u'0' && c <= u'9')
            return true;
    }
    return false;
}

// Enough for every code a list can hold; the lists are far shorter.
constexpr int kMaxIntentos = 100000;

} // namespace

QString SiguienteTalla(const QString &codigo)
{
    if (SoloDigitos(codigo)) {
        QString siguiente = IncrementarCodigo(codigo);
        if (!siguiente.isEmpty() && siguiente.size() > 1)
            siguiente = IncrementarCodigo(siguiente);
        return siguiente.isEmpty() ? QStringLiteral("0000") : siguiente;
    }
    const QString siguiente = TieneDigito(codigo) ? IncrementarCodigo(codigo) : QString();
    if (!siguiente.isEmpty())
        return siguiente;
    if (codigo.size() >= 4)
        return QStringLiteral("0000");
    return codigo.leftJustified(4, u'0');
}

QString ValidarTalla(const QString &texto, const QStringList &otras)
{
    QString codigo;
    for (const QChar c : texto) {
        if (!c.isSpace())
            codigo += c;
    }
    codigo = codigo.toUpper().left(4);
    if (codigo.isEmpty())
        codigo = TallaPorOmision;
    for (int i = 0; i < kMaxIntentos && otras.contains(codigo); ++i)
        codigo = SiguienteTalla(codigo);
    return codigo;
}

QString ValidarNombreColor(const QString &texto, const QStringList &otros)
{
    QString base = texto.trimmed();
    if (base.isEmpty())
        base = NombreColorPorOmision;
    QString nombre = base;
    for (int n = 2; n < kMaxIntentos && otros.contains(nombre, Qt::CaseInsensitive); ++n)
        nombre = base + QString::number(n);
    return nombre;
}

bool DesplazamientoValido(QChar patron, int componente, int paso)
{
    if (patron == u'0') {
        const int v = componente + paso;
        return v >= 0 && v <= 255;
    }
    const int v = (componente & 0x0F) + paso;
    return v >= 0 && v <= 15;
}

TCodigoColorValidado ValidarCodigoColor(const QString &codigo, const QString &anterior,
                                        const QStringList &otros)
{
    const QString normal = NormalizarColor(codigo);
    const QChar patron = normal.at(0).isDigit() ? normal.at(0) : QChar(u'0');
    int r = 0, g = 0, b = 0;
    DescomponerColor(normal, r, g, b);
    const QString compuesto = ComponerColor(patron, r, g, b);
    if (!otros.contains(compuesto))
        return {compuesto, false};
    // A plain code reaches every byte value within 255 steps; a patterned one within 15.
    const int maxRadio = patron == u'0' ? 255 : 15;
    for (int radio = 1; radio <= maxRadio; ++radio) {
        for (int dr = -radio; dr <= radio; ++dr) {
            if (!DesplazamientoValido(patron, r, dr))
                continue;
            for (int dg = -radio; dg <= radio; ++dg) {
                if (!DesplazamientoValido(patron, g, dg))
                    continue;
                for (int db = -radio; db <= radio; ++db) {
                    if (!DesplazamientoValido(patron, b, db))
                        continue;
                    if (std::abs(dr) != radio && std::abs(dg) != radio && std::abs(db) != radio)
                        continue;
                    const QString candidato = ComponerColor(patron, r + dr, g + dg, b + db);
                    if (!otros.contains(candidato))
                        return {candidato, false};
                }
            }
        }
    }
    return {anterior, true};
}

QString MensajeColorAgotado()
{
    return QStringLiteral(
        "No queda ningún código de color libre parecido al elegido: el color conserva el código "
        "que tenía.");
}
