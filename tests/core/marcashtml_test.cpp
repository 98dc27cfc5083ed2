// The label mark-up read and laid out without a window: tags, colours, links, entities, the
// plain text of a marked-up text, line breaking and sizing with a fixed measure, and malformed
// mark-up shown as text.
#include "core/marcashtml.h"

#include "tests/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Every character is 10 pixels wide at the label's height of 10 (12 when bold), scaled with the
// height; a symbol is 13 wide; lines are 10 high.
class MedidaFija : public MedidaHTML {
public:
    int AlturaLinea() override { return 10; }
    int Ancho(const QString &pieza, const EstiloHTML &estilo) override
    {
        if (estilo.simbolo)
            return 13;
        const int porLetra = estilo.negrita ? 12 : 10;
        return int(pieza.size()) * porLetra * estilo.altura / 10;
    }
};

OpcionesHTML Opciones(bool autoSize, bool wordWrap, bool medir = false)
{
    OpcionesHTML o;
    o.autoSize = autoSize;
    o.wordWrap = wordWrap;
    o.medir = medir;
    o.alturaFuente = 10;
    return o;
}

DisposicionHTML Disponer(const QString &texto, QRect r, const OpcionesHTML &o)
{
    MedidaFija medida;
    return DisponerTextoHTML(texto, r, o, medida);
}

// The pieces as "text@x,y|text@x,y...", for short comparisons.
QString Lugares(const DisposicionHTML &d)
{
    QStringList l;
    for (const PiezaHTML &p : d.piezas)
        l << QStringLiteral("%1@%2,%3").arg(p.texto).arg(p.x).arg(p.y);
    return l.join(u'|');
}

const PiezaHTML *Pieza(const DisposicionHTML &d, const QString &texto)
{
    for (const PiezaHTML &p : d.piezas)
        if (p.texto == texto)
            return &p;
    return nullptr;
}

TEST(LeerMarca, TakesTheFirstRuleThatMatchesAtEachPosition)
{
    struct Case {
        const char16_t *texto;
        TipoMarca tipo;
        int longitud;
        QString texto2; // the piece, link text or symbol
        bool abre;
        const char *por;
    };
    const QString nada;
    const Case cases[] = {
        {u"<B>x", TipoMarca::Negrita, 3, nada, true, "bold on"},
        {u"</b>x", TipoMarca::Negrita, 4, nada, false, "bold off, any case"},
        {u"<i>", TipoMarca::Cursiva, 3, nada, true, "italic"},
        {u"</U>", TipoMarca::Subrayado, 4, nada, false, "underline off"},
        {u"<S>", TipoMarca::Pequena, 3, nada, true, "small"},
        {u"</C>", TipoMarca::ColorFin, 4, nada, true, "colour back"},
        {u"<BR>", TipoMarca::Salto, 4, nada, true, "line break"},
        {u"<br>", TipoMarca::Salto, 4, nada, true, "line break, any case"},
        {u"<T>", TipoMarca::Tabulador, 3, nada, true, "tab"},
        {u"<A>clic <b>aquí</b></A> y más", TipoMarca::Enlace, 23, u"clic <b>aquí</b>"_qs, true,
         "link with mark-up"},
        {u"<a>uno</a><A>dos</A>", TipoMarca::Enlace, 10, u"uno"_qs, true,
         "ends at the first closing tag"},
        {u"<A>sin cierre", TipoMarca::Texto, 1, u"<"_qs, true, "no closing tag: not a link"},
        {u"&ARR;", TipoMarca::Simbolo, 5, QString(QChar(0x2B06)), true, "arrow up"},
        {u"&aba;", TipoMarca::Simbolo, 5, QString(QChar(0x2B07)), true, "arrow down, any case"},
        {u"&DCH;", TipoMarca::Simbolo, 5, QString(QChar(0x27A1)), true, "arrow right"},
        {u"&IZQ;", TipoMarca::Simbolo, 5, QString(QChar(0x2B05)), true, "arrow left"},
        {u"&AST;", TipoMarca::Simbolo, 5, QString(QChar(0x2605)), true, "star"},
        {u"&PTO;", TipoMarca::Simbolo, 5, QString(QChar(0x2022)), true, "bullet"},
        {u"&FRAC12;", TipoMarca::Texto, 8, u"½"_qs, true, "one half"},
        {u"&amp;", TipoMarca::Texto, 1, u"&"_qs, true, "no other entity exists"},
        {u"&ARR", TipoMarca::Texto, 1, u"&"_qs, true, "an entity needs its semicolon"},
        {u"<Z>", TipoMarca::Texto, 1, u"<"_qs, true, "unknown tag: the < is text"},
        {u"<", TipoMarca::Texto, 1, u"<"_qs, true, "a lone < at the end"},
        {u"<BR", TipoMarca::Texto, 1, u"<"_qs, true, "unfinished tag"},
        {u"Ñandú, señor.", TipoMarca::Texto, 6, u"Ñandú,"_qs, true,
         "a word runs through letters and commas"},
        {u"a-b", TipoMarca::Texto, 1, u"a"_qs, true, "a hyphen ends a word"},
        {u"-b", TipoMarca::Texto, 1, u"-"_qs, true, "and is a piece of its own"},
        {u"1/2", TipoMarca::Texto, 1, u"1"_qs, true, "so is a slash"},
        {u"  ", TipoMarca::Texto, 1, u" "_qs, true, "each blank alone"},
        {u"(12,50€)", TipoMarca::Texto, 8, u"(12,50€)"_qs, true,
         "brackets, digits and the euro sign join"},
    };
    for (const Case &c : cases) {
        const QString texto = QString::fromUtf16(c.texto);
        const MarcaHTML m = LeerMarca(texto, 0);
        EXPECT_EQ(m.tipo, c.tipo) << c.por;
        EXPECT_EQ(m.longitud, c.longitud) << c.por;
        if (!c.texto2.isNull()) {
            EXPECT_EQ(m.texto, c.texto2) << c.por;
        }
        EXPECT_EQ(m.abre, c.abre) << c.por;
    }
    EXPECT_TRUE(LeerMarca(u"&ARR;", 0).negrita);
    EXPECT_FALSE(LeerMarca(u"&AST;", 0).negrita);
}

TEST(LeerMarca, ColourTagsByNameOrBlueGreenRedDigitsWithinElevenCharacters)
{
    struct Case {
        const char16_t *texto;
        TipoMarca tipo;
        int longitud;
        bool valido;
        TColor color;
        const char *por;
    };
    const Case cases[] = {
        {u"<C navy>", TipoMarca::Color, 8, true, clNavy, "a name"},
        {u"<c RED>", TipoMarca::Color, 7, true, clRed, "any case"},
        {u"<C fuchsia>", TipoMarca::Color, 11, true, clFuchsia, "seven letters fit"},
        {u"<C btnface>", TipoMarca::Color, 11, true, TColor(0xFF00000F), "a system colour"},
        {u"<C #FF0000>", TipoMarca::Color, 11, true, clBlue, "FF0000 is blue: blue-green-red"},
        {u"<C #0000ff>", TipoMarca::Color, 11, true, clRed, "0000FF is red"},
        {u"<C #8>", TipoMarca::Color, 6, true, 0x8, "fewer digits"},
        {u"<C nada>", TipoMarca::Color, 8, false, 0, "not a colour: removed, colour kept"},
        {u"<C #12G>", TipoMarca::Color, 8, false, 0, "not hexadecimal"},
        {u"<C #>", TipoMarca::Color, 5, false, 0, "no digits"},
        {u"<C highlight>", TipoMarca::Texto, 1, false, 0, "13 characters: not a tag"},
        {u"<C #1234567>", TipoMarca::Texto, 1, false, 0, "seven digits do not fit"},
        {u"<Cnavy>", TipoMarca::Texto, 1, false, 0, "no blank"},
        {u"<C  red>", TipoMarca::Texto, 1, false, 0, "two blanks"},
        {u"<C >", TipoMarca::Texto, 1, false, 0, "nothing named"},
        {u"<C red", TipoMarca::Texto, 1, false, 0, "unfinished"},
    };
    for (const Case &c : cases) {
        const MarcaHTML m = LeerMarca(QString::fromUtf16(c.texto), 0);
        EXPECT_EQ(m.tipo, c.tipo) << c.por;
        EXPECT_EQ(m.longitud, c.longitud) << c.por;
        EXPECT_EQ(m.colorValido, c.valido) << c.por;
        if (c.valido) {
            EXPECT_EQ(m.color, c.color) << c.por;
        }
    }
}

TEST(TextoSinMarcas, RemovesTagsAndGivesEntitiesBreaksAndTabsAPlainForm)
{
    struct Case {
        const char16_t *marcado;
        const char16_t *plano;
    };
    const Case cases[] = {
        {u"<B>Hola</B> <i>mundo</I> <u>y</u> <s>más</S>", u"Hola mundo y más"},
        {u"uno<BR>dos<t>tres", u"uno\rdos____tres"},
        {u"&ARR;&aba;&DCH;&IZQ;&AST;&PTO; &frac12;", u"xxxxxx &frac12;"},
        {u"Haga <A>clic</A> aquí", u"Haga clic aquí"},
        {u"<C red>rojo</C> y <C #FF0000>azul</C>", u"rojo y azul"},
        {u"<C nada>x</C>", u"<C nada>x"}, // not a colour: kept, and the search stops
        {u"a > b <C red>c", u"a > b <C red>c"}, // the first ">" of the text comes before it
        {u"<Z> & <", u"<Z> & <"},
        {u"", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextoSinMarcas(QString::fromUtf16(c.marcado)), QString::fromUtf16(c.plano));
}

TEST(DisponerTextoHTML, FontTagsSwitchStylesUntilClosedAndStrayClosingTagsOnlyClear)
{
    const DisposicionHTML d = Disponer(u"a<B>b<I>c</B>d</I>e</B>f<U>g<S>h</S>i"_qs,
                                       QRect(0, 0, 500, 100), Opciones(false, false));
    ASSERT_EQ(d.piezas.size(), 9);
    const auto estilo = [&](const char16_t *t) { return Pieza(d, QString::fromUtf16(t))->estilo; };
    EXPECT_FALSE(estilo(u"a").negrita);
    EXPECT_TRUE(estilo(u"b").negrita);
    EXPECT_TRUE(estilo(u"c").negrita && estilo(u"c").cursiva);
    EXPECT_TRUE(!estilo(u"d").negrita && estilo(u"d").cursiva);
    EXPECT_FALSE(estilo(u"e").negrita || estilo(u"e").cursiva);
    EXPECT_FALSE(estilo(u"f").negrita); // the stray </B> only cleared bold
    EXPECT_TRUE(estilo(u"g").subrayado);
    EXPECT_EQ(estilo(u"h").altura, 7); // 10 x 0.7
    EXPECT_EQ(estilo(u"i").altura, 10);
    EXPECT_TRUE(estilo(u"i").subrayado); // never closed: to the end
    EXPECT_EQ(Pieza(d, u"h"_qs)->ancho, 7);
    EXPECT_EQ(Pieza(d, u"i"_qs)->y, 0); // small text does not change the line height
    EXPECT_EQ(d.alturaLinea, 10);

    // Small within small shrinks again; the closing tag goes back to the label's size.
    const DisposicionHTML dd =
        Disponer(u"<S><S>x</S>y"_qs, QRect(0, 0, 500, 100), Opciones(false, false));
    EXPECT_EQ(Pieza(dd, u"x"_qs)->estilo.altura, 5); // round(7 x 0.7)
    EXPECT_EQ(Pieza(dd, u"y"_qs)->estilo.altura, 10);
}

TEST(DisponerTextoHTML, ColourTagsSetNamedOrHexadecimalColoursAndBadOnesChangeNothing)
{
    const DisposicionHTML d = Disponer(u"a<C #FF0000>b<C red>c<C nada>d</C>e<C highlight>f"_qs,
                                       QRect(0, 0, 2000, 100), Opciones(false, false));
    const auto tinta = [&](const char16_t *t) { return Pieza(d, QString::fromUtf16(t))->estilo; };
    EXPECT_EQ(tinta(u"a").tinta, EstiloHTML::Tinta::Fuente);
    EXPECT_EQ(tinta(u"b").tinta, EstiloHTML::Tinta::Propia);
    EXPECT_EQ(tinta(u"b").color, clBlue);
    EXPECT_EQ(tinta(u"c").color, clRed);
    EXPECT_EQ(tinta(u"d").color, clRed); // the bad tag vanished and left red
    EXPECT_EQ(tinta(u"e").tinta, EstiloHTML::Tinta::Fuente);
    // The 13-character tag is text, drawn as written.
    QStringList resto;
    for (const PiezaHTML &p : d.piezas)
        if (p.x >= Pieza(d, u"e"_qs)->x + 10)
            resto << p.texto;
    EXPECT_EQ(resto.join(QString()), u"<C highlight>f"_qs);

    // A disabled label shows no colours.
    OpcionesHTML o = Opciones(false, false);
    o.deshabilitado = true;
    const DisposicionHTML gris = Disponer(u"<C red>a<A>b</A>"_qs, QRect(0, 0, 500, 100), o);
    for (const PiezaHTML &p : gris.piezas)
        EXPECT_EQ(p.estilo.tinta, EstiloHTML::Tinta::Fuente) << p.texto.toStdString();
}

TEST(DisponerTextoHTML, BreaksTabsAndAutoSizeGiveTheLabelItsLines)
{
    // Two breaks put the second word two lines below; auto-size makes three lines and one pixel.
    const DisposicionHTML d =
        Disponer(u"uno<BR><BR>dos"_qs, QRect(0, 0, 10, 10), Opciones(true, false, true));
    EXPECT_EQ(d.rect.height(), 31);
    EXPECT_EQ(d.rect.width(), 31); // the widest line, "uno", and one pixel
    const DisposicionHTML dibujo =
        Disponer(u"uno<BR><BR>dos"_qs, QRect(0, 0, 100, 31), Opciones(false, false));
    EXPECT_EQ(Lugares(dibujo), u"uno@0,0|dos@0,20"_qs);

    // A tab moves the pen 15 pixels; with word wrap a tab past the edge starts a line, indented.
    EXPECT_EQ(Lugares(Disponer(u"a<T>b"_qs, QRect(0, 0, 100, 50), Opciones(false, false))),
              u"a@0,0|b@25,0"_qs);
    EXPECT_EQ(Lugares(Disponer(u"abcdefgh<T>i"_qs, QRect(0, 0, 90, 50), Opciones(false, true))),
              u"abcdefgh@0,0|i@15,10"_qs);
}

TEST(DisponerTextoHTML, WordWrapBreaksBetweenPiecesAndDropsBlanksAtTheEdges)
{
    // 100 pixels: ten characters a line.
    const DisposicionHTML d =
        Disponer(u"uno dos tres cuatro"_qs, QRect(0, 0, 100, 100), Opciones(false, true));
    EXPECT_EQ(Lugares(d), u"uno@0,0| @30,0|dos@40,0| @70,0|tres@0,10| @40,10|cuatro@0,20"_qs);
    // A blank that would end at the edge is dropped and never starts a line.
    const DisposicionHTML e =
        Disponer(u"abcdefghi jk"_qs, QRect(0, 0, 100, 100), Opciones(false, true));
    EXPECT_EQ(Lugares(e), u"abcdefghi@0,0|jk@0,10"_qs);
    // A trailing blank is never drawn.
    EXPECT_EQ(Lugares(Disponer(u"ab "_qs, QRect(0, 0, 100, 100), Opciones(false, true))),
              u"ab@0,0"_qs);

    // A word wider than the label stands on its own line and is clipped, without auto-size.
    const DisposicionHTML largo =
        Disponer(u"a larguísimapalabra b"_qs, QRect(0, 0, 60, 100), Opciones(false, true));
    EXPECT_EQ(Lugares(largo), u"a@0,0| @10,0|larguísimapalabra@0,10|b@0,20"_qs);
    EXPECT_EQ(largo.rect.width(), 60);

    // A line that does not fit the label's height ends the layout.
    EXPECT_EQ(Lugares(Disponer(u"uno dos"_qs, QRect(0, 0, 40, 15), Opciones(false, true))),
              u"uno@0,0"_qs);
}

TEST(DisponerTextoHTML, AutoSizeWidensForAWideWordAndReflowsTheEarlierLines)
{
    // On the first line the label widens without starting again.
    const DisposicionHTML primera =
        Disponer(u"abcdefghijkl"_qs, QRect(0, 0, 50, 1), Opciones(true, true, true));
    EXPECT_EQ(primera.rect.width(), 121);
    EXPECT_EQ(primera.rect.height(), 11);

    // On a later line it widens and starts again, so the first lines flow at the new width:
    // "ab cd" then would fit on one line of 121.
    const DisposicionHTML mas =
        Disponer(u"ab cd abcdefghijkl"_qs, QRect(0, 0, 50, 1), Opciones(true, true, true));
    EXPECT_EQ(mas.rect.width(), 121);
    EXPECT_EQ(mas.rect.height(), 21); // "ab cd" and the long word: two lines
    const DisposicionHTML dibujo =
        Disponer(u"ab cd abcdefghijkl"_qs, mas.rect, Opciones(false, true));
    EXPECT_EQ(Lugares(dibujo), u"ab@0,0| @20,0|cd@30,0| @50,0|abcdefghijkl@0,10"_qs);

    // Without word wrap auto-size takes the widest line.
    const DisposicionHTML sinAjuste =
        Disponer(u"ab<BR>abcdef<BR>a"_qs, QRect(0, 0, 1, 1), Opciones(true, false, true));
    EXPECT_EQ(sinAjuste.rect.size(), QSize(61, 31));
}

TEST(DisponerTextoHTML, LinksAreUnderlinedInTheLinkColourAndCollectEveryRectangleOfTheirText)
{
    const DisposicionHTML d = Disponer(u"Haga <A>clic aquí</A> para descargar"_qs,
                                       QRect(0, 0, 1000, 100), Opciones(false, true));
    ASSERT_EQ(d.enlaces.size(), 1);
    EXPECT_EQ(d.enlaces[0].texto, u"clic aquí"_qs);
    EXPECT_EQ(d.enlaces[0].rectangulos,
              (QList<QRect>{QRect(50, 0, 40, 10), QRect(90, 0, 10, 10), QRect(100, 0, 40, 10)}));
    EXPECT_TRUE(Pieza(d, u"clic"_qs)->estilo.subrayado);
    EXPECT_EQ(Pieza(d, u"aquí"_qs)->estilo.tinta, EstiloHTML::Tinta::Enlace);
    EXPECT_FALSE(Pieza(d, u"para"_qs)->estilo.subrayado);
    EXPECT_EQ(Pieza(d, u"para"_qs)->estilo.tinta, EstiloHTML::Tinta::Fuente);

    // A link that wraps is one link over both lines; a colour inside it keeps the link colour;
    // underline ends with the link even when it was on before; a symbol is never part of it.
    const DisposicionHTML dos = Disponer(u"<U>ab <A>cdef <C red>ghij&ARR;</A> k"_qs,
                                         QRect(0, 0, 100, 100), Opciones(false, true));
    ASSERT_EQ(dos.enlaces.size(), 1);
    EXPECT_EQ(dos.enlaces[0].rectangulos.size(), 3); // "cdef", " ", "ghij" (the arrow is not in it)
    EXPECT_EQ(dos.enlaces[0].rectangulos.last().top(), 10);
    EXPECT_EQ(Pieza(dos, u"ghij"_qs)->estilo.tinta, EstiloHTML::Tinta::Enlace);
    EXPECT_FALSE(Pieza(dos, u"k"_qs)->estilo.subrayado);

    // Several links are numbered in the order of the text; none is collected when not asked.
    const DisposicionHTML tres = Disponer(u"<A>uno</A> <A>dos</A> <a>tres</a>"_qs,
                                          QRect(0, 0, 1000, 100), Opciones(false, false));
    ASSERT_EQ(tres.enlaces.size(), 3);
    EXPECT_EQ(tres.enlaces[2].texto, u"tres"_qs);
    OpcionesHTML sin = Opciones(false, false);
    sin.enlaces = false;
    EXPECT_TRUE(Disponer(u"<A>uno</A>"_qs, QRect(0, 0, 100, 100), sin).enlaces.isEmpty());
}

TEST(DisponerTextoHTML, SymbolsAreBoldArrowsOrPlainStarAndBullet)
{
    const DisposicionHTML d =
        Disponer(u"a&ARR;&pto;&frac12;"_qs, QRect(0, 0, 500, 100), Opciones(false, false));
    ASSERT_EQ(d.piezas.size(), 4);
    EXPECT_EQ(d.piezas[1].texto, QString(QChar(0x2B06)));
    EXPECT_TRUE(d.piezas[1].estilo.simbolo && d.piezas[1].estilo.negrita);
    EXPECT_EQ(d.piezas[1].x, 9); // one pixel back
    EXPECT_EQ(d.piezas[1].ancho, 12); // one pixel narrower
    EXPECT_FALSE(d.piezas[2].estilo.negrita);
    EXPECT_EQ(d.piezas[3].texto, u"½"_qs);
    EXPECT_FALSE(d.piezas[3].estilo.simbolo);
}

TEST(DisponerTextoHTML, AnyTextIsLaidOutWithoutFailingAndWithoutLosingCharacters)
{
    // Random texts made of mark-up fragments: the layout ends, and every character that is not
    // part of a recognised tag is drawn.
    const QStringList trozos = {u"<"_qs,   u">"_qs,      u"/"_qs,   u"B"_qs,   u"C "_qs, u"#"_qs,
                                u"A"_qs,   u"&"_qs,      u";"_qs,   u"BR"_qs,  u"T"_qs,  u"S"_qs,
                                u"ARR"_qs, u"frac12"_qs, u"red"_qs, u" "_qs,   u"ñ"_qs,  u"</A>"_qs,
                                u"<A>"_qs, u"FF"_qs,     u"-"_qs,   u"<BR>"_qs};
    QRandomGenerator azar(20240521);
    for (int vuelta = 0; vuelta < 3000; ++vuelta) {
        QString texto;
        const int n = int(azar.bounded(30));
        for (int i = 0; i < n; ++i)
            texto += trozos[int(azar.bounded(int(trozos.size())))];
        for (bool autoSize : {false, true})
            for (bool ajuste : {false, true}) {
                const DisposicionHTML d =
                    Disponer(texto, QRect(0, 0, 60, 40), Opciones(autoSize, ajuste, autoSize));
                EXPECT_GE(d.rect.width(), 1) << texto.toStdString();
            }
        const DisposicionHTML todo =
            Disponer(texto, QRect(0, 0, 100000, 100000), Opciones(false, false));
        QString dibujado;
        for (const PiezaHTML &p : todo.piezas)
            dibujado += p.texto;
        EXPECT_LE(dibujado.size(), texto.size()) << texto.toStdString();
        // Without mark-up nothing is lost: the drawn text is the text, less the blanks that open
        // the line and a blank that ends it.
        if (!texto.contains(u'<') && !texto.contains(u'&')) {
            QString esperado = texto;
            while (esperado.startsWith(u' '))
                esperado.remove(0, 1);
            if (esperado.endsWith(u' '))
                esperado.chop(1);
            EXPECT_EQ(dibujado, esperado) << texto.toStdString();
        }
    }
    QString dibujado;
    for (const PiezaHTML &p :
         Disponer(u"a < b & c <A>d"_qs, QRect(0, 0, 1000, 100), Opciones(false, false)).piezas)
        dibujado += p.texto;
    EXPECT_EQ(dibujado, u"a < b & c <A>d"_qs);
}

} // namespace
