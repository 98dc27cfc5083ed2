// The layout of a browse window as the program INI keeps it, per workstation.
//
// For a window whose caption is C:
//   [Ficheros]   C=siempre visible                 present exactly while the window is pinned
//   [C]          _Etiquetas=Visible|Oculta         the operations toolbar shows its labels
//                _Banda<n>=name,Visible|Oculta,Inicia|Sigue,width   the band at position n - 1
//                <FIELD>=width                     one key per grid column, in column order
//                _Reg=<value>                      last record (companies browse only)
//   [<company>]  C=<value>                         last record of every other browse, per company
// The last record is the value of the window's first search field. Keys beginning with "_" are
// never field names. Plain code, no window: TFicheros (frame/tipofichero.h) applies it.
#pragma once

#include "frame/bandas.h"

#include <QList>
#include <QString>

#include <optional>

namespace text {
class IniFile;
}

inline const QString SeccionFicheros = QStringLiteral("Ficheros");
inline const QString ValorSiempreVisible = QStringLiteral("siempre visible");

struct TColumnaPerfil {
    QString Campo;
    int Ancho = 0;
    friend bool operator==(const TColumnaPerfil &, const TColumnaPerfil &) = default;
};

struct TPerfilFichero {
    bool SiempreVisible = false;
    // Read: nullopt when the key is missing (the labels stay as they are).
    std::optional<bool> Etiquetas;
    // The window's bands in their order; reading moves them as saved.
    QList<TBanda> Bandas;
    // Read: whether the entry of the first position was applied (the widths were taken).
    bool AnchosAplicados = false;
    // Read: the saved columns in file order (the window skips fields it lacks or hides).
    QList<TColumnaPerfil> Columnas;
    // The value of the first search field of the record the window was on; empty for none.
    QString UltimoRegistro;
};

// The position of the first band whose text equals the name with its first "&" removed (exact,
// case-sensitive); the number of bands when none does.
int BandaPorNombre(const QList<TBanda> &bandas, const QString &nombre);

// Reads the layout of the window whose section is `seccion` into perfil, whose Bandas hold the
// window's bands as they are. A missing or empty key leaves that part as it was; a band entry
// without a comma, or whose name is no band of the window, is skipped; a width that is not a
// decimal number counts as missing. When the first position's entry was applied, every band
// takes the width noted for its position (0 for a position without one). The last record comes
// from "_Reg" of the section when global, else from the company's section.
void LeerPerfilFichero(const text::IniFile &ini, const QString &seccion, bool global,
                       const QString &empresa, TPerfilFichero &perfil);
// Writes it: the pin in "Ficheros" (or its key deleted), the section erased and written again in
// the order "_Etiquetas", the bands, "_Reg" (global only), the columns; the last record of a
// window that is not global goes into the company's section (when a company is given).
void EscribirPerfilFichero(text::IniFile &ini, const QString &seccion, bool global,
                           const QString &empresa, const TPerfilFichero &perfil);
