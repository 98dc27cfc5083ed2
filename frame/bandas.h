// The layout of the main window's two toolbars (bands) as the program INI keeps it.
//
// Section "Barra de Herramientas" of the program INI:
//   Etiquetas=Sí|No          toolbar captions shown
//   Dibujo de fondo=Sí|No    background picture shown
//   _Banda1=<text>,Visible|Oculta,Inicia|Sigue,<width>   one key per band, in band order
// The band text names the band ("Herramientas", "Ficheros"); "Inicia" says the band starts a new
// row; the width is in pixels. The layout is read from and saved to the same file. An entry that
// cannot be used (a text that names no band, a width that is not a number, fewer than four
// items) is skipped whole: the other bands keep their places. Plain code, no window.
#pragma once

#include <QList>
#include <QString>

namespace text {
class IniFile;
}

struct TBanda {
    QString Texto;
    bool Visible = true;
    bool Inicia = false; // starts a new row
    int Ancho = 0;
};

struct TDisposicionBandas {
    bool Etiquetas = false;
    bool DibujoDeFondo = true;
    QList<TBanda> Bandas;
};

inline const QString SeccionBarraHerramientas = QStringLiteral("Barra de Herramientas");

// Applies the saved layout to the bands: for each position i the key "_Banda" + ('1' + i) moves
// the band of that text to position i and sets its visibility and row break; the saved widths are
// applied only when the first position had a usable entry. "Etiquetas" and "Dibujo de fondo" keep
// the current state when missing.
void LeerDisposicionBandas(const text::IniFile &ini, TDisposicionBandas &disposicion);
// Writes "Etiquetas", "Dibujo de fondo" and one "_Banda" key per band in the current order.
void EscribirDisposicionBandas(text::IniFile &ini, const TDisposicionBandas &disposicion);
