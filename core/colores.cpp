#include "core/colores.h"

#include <QPalette>

#include <utility>

namespace {

struct NombreColor {
    const char *nombre;
    TColor color;
};

TColor Sistema(int indice) { return TColor(0xFF000000u | unsigned(indice)); }

// The colour identifiers of the settings files, without their "cl".
const NombreColor kNombres[] = {
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
    {"MoneyGreen", clMoneyGreen},
    {"SkyBlue", clSkyBlue},
    {"Cream", clCream},
    {"MedGray", clMedGray},
    {"None", clNone},
    {"Default", clDefault},
    {"ScrollBar", Sistema(0)},
    {"Background", Sistema(1)},
    {"ActiveCaption", Sistema(2)},
    {"InactiveCaption", Sistema(3)},
    {"Menu", Sistema(4)},
    {"Window", Sistema(5)},
    {"WindowFrame", Sistema(6)},
    {"MenuText", Sistema(7)},
    {"WindowText", Sistema(8)},
    {"CaptionText", Sistema(9)},
    {"ActiveBorder", Sistema(10)},
    {"InactiveBorder", Sistema(11)},
    {"AppWorkSpace", Sistema(12)},
    {"Highlight", Sistema(13)},
    {"HighlightText", Sistema(14)},
    {"BtnFace", Sistema(15)},
    {"BtnShadow", Sistema(16)},
    {"GrayText", Sistema(17)},
    {"BtnText", Sistema(18)},
    {"InactiveCaptionText", Sistema(19)},
    {"BtnHighlight", Sistema(20)},
    {"3DDkShadow", Sistema(21)},
    {"3DLight", Sistema(22)},
    {"InfoText", Sistema(23)},
    {"InfoBk", Sistema(24)},
    {"HotLight", Sistema(26)},
    {"GradientActiveCaption", Sistema(27)},
    {"GradientInactiveCaption", Sistema(28)},
    {"MenuHighlight", Sistema(29)},
    {"MenuBar", Sistema(30)},
};

// The palette entry that plays each system colour on this desktop.
std::pair<QPalette::ColorGroup, QPalette::ColorRole> RolDeSistema(int indice)
{
    using P = QPalette;
    switch (indice) {
    case 1:
    case 12:
        return {P::Active, P::Dark};
    case 2:
    case 13:
    case 27:
    case 29:
        return {P::Active, P::Highlight};
    case 3:
    case 28:
        return {P::Active, P::Mid};
    case 4:
    case 30:
        return {P::Active, P::Window};
    case 5:
        return {P::Active, P::Base};
    case 6:
    case 21:
        return {P::Active, P::Shadow};
    case 7:
    case 8:
    case 19:
        return {P::Active, P::WindowText};
    case 9:
    case 14:
        return {P::Active, P::HighlightedText};
    case 16:
        return {P::Active, P::Dark};
    case 17:
        return {P::Disabled, P::Text};
    case 18:
        return {P::Active, P::ButtonText};
    case 20:
        return {P::Active, P::Light};
    case 22:
        return {P::Active, P::Midlight};
    case 23:
        return {P::Active, P::ToolTipText};
    case 24:
        return {P::Active, P::ToolTipBase};
    case 26:
        return {P::Active, P::Link};
    default:
        return {P::Active, P::Button}; // 0, 10, 11, 15
    }
}

} // namespace

bool ColorPorNombre(const QString &nombre, TColor *color)
{
    for (const NombreColor &n : kNombres) {
        if (nombre.compare(QLatin1String(n.nombre), Qt::CaseInsensitive) == 0) {
            *color = n.color;
            return true;
        }
    }
    return false;
}

bool ColorHexadecimal(const QString &digitos, TColor *color)
{
    if (digitos.isEmpty() || digitos.size() > 6)
        return false;
    uint valor = 0;
    for (QChar c : digitos) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
        if (d < 0)
            return false;
        valor = valor * 16 + uint(d);
    }
    *color = TColor(valor);
    return true;
}

QColor QColorDe(TColor color, const QPalette &paleta)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return paleta.color(QPalette::WindowText);
    const uint c = uint(color);
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const auto [grupo, rol] = RolDeSistema(int(c & 0xFFu));
        return paleta.color(grupo, rol);
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
