#include "core/marcashtml.h"

#include <algorithm>
#include <cmath>

namespace {

bool Empieza(QStringView texto, qsizetype i, QLatin1String marca)
{
    return texto.mid(i).startsWith(marca, Qt::CaseInsensitive);
}

struct Entidad {
    QLatin1String nombre;
    QChar simbolo;
    bool negrita;
};

// The arrows, star and bullet of the symbol font as Unicode symbols.
const Entidad kEntidades[] = {
    {QLatin1String("&ARR;"), QChar(0x2B06), true}, // ⬆
    {QLatin1String("&ABA;"), QChar(0x2B07), true}, // ⬇
    {QLatin1String("&DCH;"), QChar(0x27A1), true}, // ➡
    {QLatin1String("&IZQ;"), QChar(0x2B05), true}, // ⬅
    {QLatin1String("&AST;"), QChar(0x2605), false}, // ★
    {QLatin1String("&PTO;"), QChar(0x2022), false}, // •
};

constexpr int kAnchoEtiqueta = 11; // a font tag fits in this many characters
constexpr int kTabulador = 15;

MarcaHTML Marca(TipoMarca tipo, int longitud, bool abre = true)
{
    MarcaHTML m;
    m.tipo = tipo;
    m.longitud = longitud;
    m.abre = abre;
    return m;
}

MarcaHTML Texto(QString texto)
{
    MarcaHTML m;
    m.tipo = TipoMarca::Texto;
    m.longitud = int(texto.size());
    m.texto = std::move(texto);
    return m;
}

// <C ...> within the next 11 characters: one blank, a name or "#" and digits, ">".
bool LeerColor(QStringView texto, qsizetype i, MarcaHTML *marca)
{
    if (!Empieza(texto, i, QLatin1String("<C ")))
        return false;
    const QStringView ventana = texto.mid(i, kAnchoEtiqueta);
    const qsizetype cierre = ventana.indexOf(u'>', 3);
    if (cierre < 0)
        return false;
    const QString contenido = ventana.mid(3, cierre - 3).toString();
    if (contenido.isEmpty() || contenido.front() == u' ')
        return false;
    *marca = Marca(TipoMarca::Color, int(cierre + 1));
    if (contenido.front() == u'#')
        marca->colorValido = ColorHexadecimal(contenido.mid(1), &marca->color);
    else
        marca->colorValido = ColorPorNombre(contenido, &marca->color);
    return true;
}

} // namespace

bool EsCaracterDePalabra(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    static const QString kOtros = QStringLiteral("!\"$%'(),.:;?@[]_{}€¡ª«º¿ÀÁÂÄÇÈÉÊËÌÍÎÏÑÒÓÔÖÙÚÛÜß"
                                                 "àáâäæçèéêëìíîïñòóôöùúûü");
    return kOtros.contains(c);
}

MarcaHTML LeerMarca(QStringView texto, qsizetype i)
{
    const QChar c = texto[i];
    if (c == u'<') {
        struct Fuente {
            QLatin1String marca;
            TipoMarca tipo;
            bool abre;
        };
        static const Fuente kFuentes[] = {
            {QLatin1String("<B>"), TipoMarca::Negrita, true},
            {QLatin1String("</B>"), TipoMarca::Negrita, false},
            {QLatin1String("<I>"), TipoMarca::Cursiva, true},
            {QLatin1String("</I>"), TipoMarca::Cursiva, false},
            {QLatin1String("<U>"), TipoMarca::Subrayado, true},
            {QLatin1String("</U>"), TipoMarca::Subrayado, false},
            {QLatin1String("<S>"), TipoMarca::Pequena, true},
            {QLatin1String("</S>"), TipoMarca::Pequena, false},
        };
        for (const Fuente &f : kFuentes)
            if (Empieza(texto, i, f.marca))
                return Marca(f.tipo, int(f.marca.size()), f.abre);
        MarcaHTML color;
        if (LeerColor(texto, i, &color))
            return color;
        if (Empieza(texto, i, QLatin1String("</C>")))
            return Marca(TipoMarca::ColorFin, 4);
        if (Empieza(texto, i, QLatin1String("<BR>")))
            return Marca(TipoMarca::Salto, 4);
        if (Empieza(texto, i, QLatin1String("<T>")))
            return Marca(TipoMarca::Tabulador, 3);
        if (Empieza(texto, i, QLatin1String("<A>"))) {
            const qsizetype fin = texto.indexOf(QLatin1String("</A>"), i + 3, Qt::CaseInsensitive);
            if (fin >= 0) {
                MarcaHTML m = Marca(TipoMarca::Enlace, int(fin + 4 - i));
                m.texto = texto.mid(i + 3, fin - i - 3).toString();
                return m;
            }
        }
        return Texto(QString(c));
    }
    if (c == u'&') {
        for (const Entidad &e : kEntidades) {
            if (Empieza(texto, i, e.nombre)) {
                MarcaHTML m = Marca(TipoMarca::Simbolo, int(e.nombre.size()));
                m.texto = QString(e.simbolo);
                m.negrita = e.negrita;
                return m;
            }
        }
        if (Empieza(texto, i, QLatin1String("&frac12;"))) {
            MarcaHTML m = Texto(QStringLiteral("½"));
            m.longitud = 8;
            return m;
        }
        return Texto(QString(c));
    }
    if (!EsCaracterDePalabra(c))
        return Texto(QString(c));
    qsizetype fin = i + 1;
    while (fin < texto.size() && EsCaracterDePalabra(texto[fin]))
        ++fin;
    return Texto(texto.mid(i, fin - i).toString());
}

QString TextoSinMarcas(const QString &texto)
{
    QString s = texto;
    for (QChar letra : QStringLiteral("BIUSAC")) {
        s.replace(QStringLiteral("</%1>").arg(letra), QString(), Qt::CaseInsensitive);
        if (letra != u'C')
            s.replace(QStringLiteral("<%1>").arg(letra), QString(), Qt::CaseInsensitive);
    }
    for (const Entidad &e : kEntidades)
        s.replace(e.nombre, QStringLiteral("x"), Qt::CaseInsensitive);
    s.replace(QLatin1String("<BR>"), QStringLiteral("\r"), Qt::CaseInsensitive);
    s.replace(QLatin1String("<T>"), QStringLiteral("____"), Qt::CaseInsensitive);
    for (;;) {
        qsizetype inicio = s.indexOf(QLatin1String("<C "));
        if (inicio < 0)
            inicio = s.indexOf(QLatin1String("<c "));
        const qsizetype cierre = s.indexOf(u'>');
        if (inicio < 0 || cierre < 0 || cierre - inicio < 3)
            break;
        const QString contenido = s.mid(inicio + 3, cierre - inicio - 3);
        TColor color = 0;
        const bool valido = contenido.startsWith(u'#') ? ColorHexadecimal(contenido.mid(1), &color)
                                                       : ColorPorNombre(contenido, &color);
        if (!valido)
            break;
        s.remove(inicio, cierre - inicio + 1);
    }
    return s;
}

// ---- Layout ----

namespace {

class Disposicion {
public:
    Disposicion(const QString &texto, const QRect &rect, const OpcionesHTML &opciones,
                MedidaHTML &medida)
            : texto_(texto), r_(rect), o_(opciones), medida_(medida)
    {
    }

    DisposicionHTML Disponer()
    {
        h_ = medida_.AlturaLinea();
        // Every restart widens the rectangle, so it ends; the bound only guards the impossible.
        for (int vuelta = 0; vuelta < 10000; ++vuelta)
            if (Pasada())
                break;
        if (o_.medir && o_.autoSize) {
            FijarDerecha(r_.left() + ancho_ + 1);
            FijarAbajo(masBaja_ + h_ + 1);
        }
        DisposicionHTML d;
        d.rect = r_;
        d.alturaLinea = h_;
        d.piezas = std::move(piezas_);
        d.enlaces = std::move(enlaces_);
        return d;
    }

private:
    // Edges as the suite's rectangles have them: the right and bottom edges lie one past the last
    // pixel.
    int Derecha() const { return r_.left() + r_.width(); }
    int Abajo() const { return r_.top() + r_.height(); }
    void FijarDerecha(int x) { r_.setWidth(x - r_.left()); }
    void FijarAbajo(int y) { r_.setHeight(y - r_.top()); }

    // One pass over the text; false when it must start again (a later line widened the label).
    bool Pasada()
    {
        piezas_.clear();
        enlaces_.clear();
        x_ = r_.left();
        y_ = r_.top();
        ancho_ = 0;
        masBaja_ = r_.top();
        estilo_ = EstiloHTML{};
        estilo_.altura = o_.alturaFuente;
        QString actual = texto_;
        qsizetype pos = 0;
        bool enlaceAbierto = false;
        QString resto;
        qsizetype posResto = 0;

        while (pos < actual.size() || enlaceAbierto) {
            if (enlaceAbierto && pos >= actual.size()) {
                actual = resto;
                pos = posResto;
                enlaceAbierto = false;
                estilo_.subrayado = false;
                estilo_.tinta = EstiloHTML::Tinta::Fuente;
                continue;
            }
            const MarcaHTML m = LeerMarca(actual, pos);
            pos += m.longitud;
            switch (m.tipo) {
            case TipoMarca::Negrita:
                estilo_.negrita = m.abre;
                break;
            case TipoMarca::Cursiva:
                estilo_.cursiva = m.abre;
                break;
            case TipoMarca::Subrayado:
                estilo_.subrayado = m.abre;
                break;
            case TipoMarca::Pequena:
                estilo_.altura = m.abre ? int(std::lround(estilo_.altura * 0.7)) : o_.alturaFuente;
                break;
            case TipoMarca::Color:
                if (m.colorValido) {
                    estilo_.tinta = EstiloHTML::Tinta::Propia;
                    estilo_.color = m.color;
                }
                break;
            case TipoMarca::ColorFin:
                estilo_.tinta = EstiloHTML::Tinta::Fuente;
                break;
            case TipoMarca::Salto:
                x_ = r_.left();
                y_ += h_;
                masBaja_ = std::max(masBaja_, y_);
                if (o_.autoSize && y_ + h_ >= Abajo())
                    FijarAbajo(y_ + h_ + 1);
                break;
            case TipoMarca::Tabulador:
                x_ += kTabulador;
                if (x_ >= Derecha()) {
                    if (o_.autoSize) {
                        FijarDerecha(x_ + 1);
                        ancho_ = std::max(ancho_, x_ - r_.left());
                    } else if (o_.wordWrap) {
                        x_ = r_.left() + kTabulador;
                        y_ += h_;
                        if (y_ >= Abajo())
                            return true;
                    }
                }
                break;
            case TipoMarca::Simbolo: {
                const EstiloHTML antes = estilo_;
                estilo_.simbolo = true;
                estilo_.negrita = m.negrita;
                x_ -= 1;
                const int w = medida_.Ancho(m.texto, estilo_) - 1;
                const Colocacion c = Colocar(m.texto, w, false, false);
                estilo_ = antes;
                if (c == Colocacion::Fin)
                    return true;
                if (c == Colocacion::Reinicio)
                    return false;
                break;
            }
            case TipoMarca::Enlace:
                enlaceAbierto = true;
                resto = actual;
                posResto = pos;
                actual = m.texto;
                pos = 0;
                estilo_.subrayado = true;
                estilo_.tinta = EstiloHTML::Tinta::Enlace;
                if (o_.enlaces)
                    enlaces_.append(EnlaceHTML{m.texto, {}});
                break;
            case TipoMarca::Texto: {
                const bool blanco = m.texto == QStringLiteral(" ");
                if (blanco && (x_ == r_.left() || pos >= actual.size()))
                    break;
                const int w = medida_.Ancho(m.texto, estilo_);
                const Colocacion c = Colocar(m.texto, w, blanco, enlaceAbierto);
                if (c == Colocacion::Fin)
                    return true;
                if (c == Colocacion::Reinicio)
                    return false;
                break;
            }
            }
            if (o_.deshabilitado)
                estilo_.tinta = EstiloHTML::Tinta::Fuente;
            else if (enlaceAbierto && m.tipo != TipoMarca::Texto && m.tipo != TipoMarca::Simbolo)
                estilo_.tinta = EstiloHTML::Tinta::Enlace;
        }
        return true;
    }

    enum class Colocacion { Hecha, Omitida, Fin, Reinicio };

    // Places a piece of width w at the pen, breaking the line or widening the rectangle first
    // when it does not fit. A symbol never widens the rectangle after a line break and is never
    // part of a link.
    Colocacion Colocar(const QString &pieza, int w, bool blanco, bool deEnlace)
    {
        const bool simbolo = estilo_.simbolo;
        if (x_ + w >= Derecha()) {
            if (o_.wordWrap && blanco)
                return Colocacion::Omitida;
            if (o_.wordWrap && x_ > r_.left()) {
                x_ = r_.left();
                y_ += h_;
                masBaja_ = std::max(masBaja_, y_);
                if (y_ + h_ >= Abajo()) {
                    if (!o_.autoSize)
                        return Colocacion::Fin;
                    FijarAbajo(y_ + h_ + 1);
                }
                if (o_.autoSize && !simbolo && x_ + w >= Derecha()) {
                    FijarDerecha(x_ + w + 1);
                    if (o_.medir && y_ - r_.top() >= h_)
                        return Colocacion::Reinicio;
                }
            } else if (o_.autoSize) {
                FijarDerecha(x_ + w + 1);
                if (o_.medir && y_ - r_.top() >= h_)
                    return Colocacion::Reinicio;
            }
        }
        if (!o_.medir)
            piezas_.append(PiezaHTML{pieza, x_, y_, w, estilo_});
        if (o_.enlaces && deEnlace && !simbolo && !enlaces_.isEmpty())
            enlaces_.last().rectangulos.append(QRect(x_, y_, w, h_));
        x_ += w;
        ancho_ = std::max(ancho_, x_ - r_.left());
        return Colocacion::Hecha;
    }

    const QString &texto_;
    QRect r_;
    const OpcionesHTML &o_;
    MedidaHTML &medida_;
    int h_ = 0;
    int x_ = 0, y_ = 0;
    int ancho_ = 0; // widest line, from the left edge
    int masBaja_ = 0; // top of the lowest line
    EstiloHTML estilo_;
    QList<PiezaHTML> piezas_;
    QList<EnlaceHTML> enlaces_;
};

} // namespace

DisposicionHTML DisponerTextoHTML(const QString &texto, const QRect &rect,
                                  const OpcionesHTML &opciones, MedidaHTML &medida)
{
    return Disposicion(texto, rect, opciones, medida).Disponer();
}
