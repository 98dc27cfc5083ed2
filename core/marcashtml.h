// Unit LabelHTML: the mark-up of the program's explanatory texts, read and laid out without a
// window.
//
// Every warning, welcome and explanation that needs emphasis, colour, line breaks or clickable
// words is written in one small HTML-like mark-up, defined here and nowhere else:
//
//   <B> </B>  <I> </I>  <U> </U>   bold, italic, underline on and off
//   <S> </S>                       small text (0.7 of the height, rounded) on; back to the label's
//   size <C name> <C #hex> </C>         colour by identifier (Navy, Red, BtnFace, ...) or by up to
//   six
//                                  hexadecimal digits in blue-green-red order; back to the label's
//   <BR>  <T>                      line break; a tab of 15 pixels
//   <A>text</A>                    a link (the text may hold any other mark-up)
//   &ARR; &ABA; &DCH; &IZQ;        arrows up, down, right, left (bold symbols)
//   &AST; &PTO;                    star and bullet (symbols)
//   &frac12;                       ½
//
// Tags and entities are read without regard to case. A font tag counts only when it fits in the
// next 11 characters (so a colour name has at most 7 letters); a colour tag whose colour is no
// colour disappears and leaves the colour alone; an <A> without its </A> is no link. Anything
// else, a malformed tag included, is text: it is drawn as written, never refused.
//
// The layout takes the text piece by piece (a word of word characters, or any other single
// character) and places it as the label draws it: wrapping at the right edge, growing the
// rectangle when the label sizes itself, collecting the rectangles of each link. It measures
// through an interface, so it runs with a window's fonts or with any fixed measure in tests.
#pragma once

#include "core/colores.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringView>

// ---- Reading ----

enum class TipoMarca {
    Texto, // a piece of plain text: `texto`
    Negrita, // <B> (abre) or </B>
    Cursiva, // <I>, </I>
    Subrayado, // <U>, </U>
    Pequena, // <S>, </S>
    Color, // <C ...>: `color` when `colorValido`
    ColorFin, // </C>
    Salto, // <BR>
    Tabulador, // <T>
    Enlace, // <A>...</A>: `texto` is the link's text, mark-up included
    Simbolo, // an arrow, star or bullet entity: `texto` is its symbol
};

struct MarcaHTML {
    TipoMarca tipo = TipoMarca::Texto;
    int longitud = 0; // characters of the text it takes
    QString texto;
    bool abre = true; // font tags: on or off
    TColor color = 0;
    bool colorValido = false;
    bool negrita = false; // symbols: drawn bold (the arrows)
};

// The mark-up that begins at position i of the text (i < size): the first rule that matches.
MarcaHTML LeerMarca(QStringView texto, qsizetype i);

// True for the characters that join into words (letters, digits, the Spanish letters and a few
// punctuation marks); every other character is a piece of its own.
bool EsCaracterDePalabra(QChar c);

// The plain text of a marked-up text: font and link tags removed, entities "x" ("&frac12;"
// stays), "<BR>" a carriage return, "<T>" four underscores, valid colour tags removed.
QString TextoSinMarcas(const QString &texto);

// ---- Layout ----

// The font a piece is drawn in. `altura` is the font's height in pixels; a symbol is drawn in the
// symbol font.
struct EstiloHTML {
    enum class Tinta { Fuente, Propia, Enlace }; // the label's colour, `color`, the link colour
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    bool simbolo = false;
    int altura = 0;
    Tinta tinta = Tinta::Fuente;
    TColor color = 0;
    friend bool operator==(const EstiloHTML &, const EstiloHTML &) = default;
};

// What the layout measures with.
class MedidaHTML {
public:
    virtual ~MedidaHTML() = default;
    // The height of "Mj" in the label's font: the height of every line.
    virtual int AlturaLinea() = 0;
    virtual int Ancho(const QString &pieza, const EstiloHTML &estilo) = 0;
};

struct PiezaHTML {
    QString texto;
    int x = 0;
    int y = 0; // top of its line
    int ancho = 0;
    EstiloHTML estilo;
};

struct EnlaceHTML {
    QString texto; // as written between its tags
    QList<QRect> rectangulos; // of every piece of its text (symbols excluded)
};

struct OpcionesHTML {
    bool autoSize = false; // the rectangle grows to what the text needs
    bool wordWrap = false; // lines break at the right edge
    bool deshabilitado = false; // colours and the link colour have no effect
    bool medir = false; // only the size is wanted: nothing is placed, widening restarts
    bool enlaces = true; // collect the links
    int alturaFuente = 13; // the label font's height in pixels
};

struct DisposicionHTML {
    QRect rect; // the rectangle after the layout (grown with autoSize)
    int alturaLinea = 0;
    QList<PiezaHTML> piezas; // empty when measuring
    QList<EnlaceHTML> enlaces; // in the order of the text, numbered from 1 by their users
};

// Lays out the text in the rectangle. With `medir` and `autoSize` the result's rectangle is the
// size the label needs: its right edge one past the widest line, its bottom one past the last
// line. Never fails: malformed mark-up is laid out as text.
DisposicionHTML DisponerTextoHTML(const QString &texto, const QRect &rect,
                                  const OpcionesHTML &opciones, MedidaHTML &medida);
