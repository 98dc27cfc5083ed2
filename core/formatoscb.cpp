#include "core/formatoscb.h"

#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/tallasycolores.h"
#include "core/textos.h"

#include "platform/db/table.h"
#include "platform/text/commatext.h"
#include "platform/text/inifile.h"

#include <algorithm>

namespace {

// The company's default colours: program code and bar-code code.
constexpr const char *kColores[][2] = {
    {"0FFFFFF", "00"}, {"0EAEAEA", "01"}, {"0C0C0C0", "02"}, {"08F8F8F", "03"}, {"0000000", "04"},
    {"0E9FAFE", "10"}, {"0C9EEFC", "11"}, {"0A5E4F8", "12"}, {"02AC8F5", "13"}, {"04AA2F0", "14"},
    {"00061C1", "15"}, {"0FFFFA8", "20"}, {"0F1D345", "21"}, {"0FF0000", "22"}, {"0B60315", "23"},
    {"0FFB0FF", "30"}, {"0FF00FF", "31"}, {"0BB00BB", "32"}, {"05A39A8", "33"}, {"0693AA3", "34"},
    {"08000FF", "40"}, {"00080FF", "41"}, {"00000FF", "42"}, {"0485FF7", "43"}, {"03358EC", "44"},
    {"00505DA", "45"}, {"000FFFF", "50"}, {"035F7ED", "51"}, {"078FEE0", "52"}, {"0DEEFC7", "60"},
    {"079FF94", "61"}, {"000FF00", "62"}, {"009A630", "63"}, {"0008400", "64"}, {"#######", "99"},
};

QString EntreParentesis(const QStringList &lista) { return u'(' + text::toCommaText(lista) + u')'; }

// Start (1-based) and length of the first run of the letter; absent: length + 1 and 0.
void BuscarSegmento(const QString &texto, QChar letra, int &inicio, int &ancho)
{
    const int p = int(texto.indexOf(letra));
    if (p < 0) {
        inicio = int(texto.size()) + 1;
        ancho = 0;
        return;
    }
    inicio = p + 1;
    ancho = 0;
    while (p + ancho < texto.size() && texto[p + ancho] == letra)
        ++ancho;
}

// Every code made `nuevo` wide: narrowed codes keep their last characters, widened ones are
// left-padded with '0'.
void Reajustar(QStringList &codigos, int anterior, int nuevo)
{
    for (QString &c : codigos) {
        if (nuevo < anterior)
            c = c.right(nuevo);
        else if (nuevo > anterior && c.size() < nuevo)
            c = QString(nuevo - c.size(), u'0') + c;
    }
}

QString Rellenar(const QString &texto, int ancho, QChar con)
{
    return texto.size() >= ancho ? texto : QString(ancho - texto.size(), con) + texto;
}

// Writes `parte` at the 1-based `inicio` over `ancho` characters; a shorter part is completed
// with blanks.
void Escribir(QString &codigo, const QString &parte, int inicio, int ancho)
{
    for (int i = 0; i < ancho; ++i) {
        const int p = inicio - 1 + i;
        if (p < 0 || p >= codigo.size())
            break;
        codigo[p] = i < parte.size() ? parte[i] : u' ';
    }
}

QString Segmento(const QString &codigo, int inicio, int ancho)
{
    return ancho > 0 ? codigo.mid(inicio - 1, ancho) : QString();
}

// Seeks the text on the table's key, dropping a leading '0' while not found; the table stays on
// the last search. True with `texto` the code found.
bool BuscarArticulo(db::Table &articulos, QString &texto)
{
    while (!texto.isEmpty()) {
        if (articulos.findKey({texto}))
            return true;
        if (!texto.startsWith(u'0'))
            return false;
        texto.remove(0, 1);
    }
    return false;
}

// The program size of a bar-code size, checked against the article's sizes: empty when it has
// not that size.
QString TallaDelArticulo(const TFmtCB &f, const QString &articulo, QString talla)
{
    const qsizetype i = f.TallasCB.indexOf(talla);
    if (i >= 0 && i < f.TallasReales.size()) {
        talla = AjustarTalla(f.TallasReales[i]);
    } else {
        while (talla.size() > 1 && talla.startsWith(u'0'))
            talla.remove(0, 1);
        talla = AjustarTalla(talla);
    }
    QStringList lista;
    ListaTallasColores(articulo, true, lista);
    const QString generica = QStringLiteral("(Genérica)");
    if (talla == TallaGenerica)
        return lista.contains(generica) ? TallaGenerica : QString();
    for (const QString &t : lista)
        if (MismoCodigo(t, talla))
            return t == generica ? TallaGenerica : t;
    return QString();
}

QString ColorDelArticulo(const TFmtCB &f, const QString &articulo, const QString &colorCB)
{
    const qsizetype i = f.ColoresCB.indexOf(colorCB);
    if (i < 0 || i >= f.ColoresReales.size())
        return QString();
    const QString color = f.ColoresReales[i];
    QStringList lista;
    ListaTallasColores(articulo, false, lista);
    for (const QString &c : lista)
        if (c.right(7) == color)
            return color;
    return QString();
}

TCorrespondencia Mostrar(const QStringList &reales, const QStringList &cb, const QString &generico,
                         int ancho)
{
    TCorrespondencia filas;
    for (qsizetype i = 0; i < reales.size(); ++i)
        filas.append({reales[i], i < cb.size() ? cb[i] : QString()});
    if (filas.isEmpty())
        filas.append({generico, QString(ancho, u'9')});
    return filas;
}

bool HayCorrespondencia(const QStringList &reales, const QStringList &cb, const QString &generico)
{
    if (reales.isEmpty())
        return false;
    if (reales.size() > 1)
        return true;
    const QString codigo = cb.value(0);
    const bool nueves = codigo.count(u'9') == codigo.size();
    return !(reales[0] == generico && nueves);
}

} // namespace

QString TallasQNPorOmision()
{
    return QStringLiteral("(\"S   \",\"M   \",\"L   \",\"XL  \",\"XXL \",####)");
}

QString TallasCBPorOmision() { return QStringLiteral("(94,95,96,97,98,99)"); }

QString ColoresQNPorOmision()
{
    QStringList l;
    for (const auto &c : kColores)
        l << QString::fromLatin1(c[0]);
    return EntreParentesis(l);
}

QString ColoresCBPorOmision()
{
    QStringList l;
    for (const auto &c : kColores)
        l << QString::fromLatin1(c[1]);
    return EntreParentesis(l);
}

TFmtCB::TFmtCB(const QString &nombre) : Nombre(nombre), Patron(TFmtsCB::PatronNuevo) {}

void TFmtsCB::Vaciar()
{
    patrones_.clear();
    Actual = 0;
}

void TFmtsCB::Agregar(const QString &nombre)
{
    patrones_.push_back(std::make_unique<TFmtCB>(nombre));
}

void TFmtsCB::Borrar(int indice)
{
    if (!FueraDeRango(indice))
        patrones_.erase(patrones_.begin() + indice);
}

QString TFmtsCB::NombreDe(int indice) const
{
    return FueraDeRango(indice) ? QString() : Patron(indice).Nombre;
}

void TFmtsCB::FijarNombre(int indice, const QString &nombre)
{
    if (!FueraDeRango(indice))
        Patron(indice).Nombre = nombre;
}

void TFmtsCB::Subir(int indice)
{
    if (indice >= 2 && indice < Cuenta())
        std::swap(patrones_[size_t(indice)], patrones_[size_t(indice - 1)]);
}

void TFmtsCB::Bajar(int indice)
{
    if (indice > 0 && indice < Cuenta() - 1)
        std::swap(patrones_[size_t(indice)], patrones_[size_t(indice + 1)]);
}

void TFmtsCB::Seleccionar(int indice)
{
    if (FueraDeRango(indice))
        return;
    Actual = indice;
    FijarPatron(Cur().Patron);
}

QString TFmtsCB::PatronActual() const { return Cur().Patron; }

void TFmtsCB::FijarPatron(const QString &texto)
{
    TFmtCB &f = Cur();
    f.Patron = texto;
    BuscarSegmento(texto, u'A', f.InicioArticulo, f.AnchoArticulo);
    int ancho = 0;
    BuscarSegmento(texto, u'T', f.InicioTalla, ancho);
    Reajustar(f.TallasCB, f.AnchoTalla, ancho);
    f.AnchoTalla = ancho;
    BuscarSegmento(texto, u'C', f.InicioColor, ancho);
    Reajustar(f.ColoresCB, f.AnchoColor, ancho);
    f.AnchoColor = ancho;
}

int TFmtsCB::AnchoTalla() const { return Cur().AnchoTalla; }
int TFmtsCB::AnchoColor() const { return Cur().AnchoColor; }

void TFmtsCB::LeerTallas(const TCorrespondencia &filas)
{
    TFmtCB &f = Cur();
    f.TallasReales.clear();
    f.TallasCB.clear();
    for (const auto &fila : filas) {
        f.TallasReales << AjustarTalla(fila.first);
        f.TallasCB << fila.second;
    }
}

void TFmtsCB::LeerColores(const TCorrespondencia &filas)
{
    TFmtCB &f = Cur();
    f.ColoresReales.clear();
    f.ColoresCB.clear();
    for (const auto &fila : filas) {
        f.ColoresReales << fila.first;
        f.ColoresCB << fila.second;
    }
}

TCorrespondencia TFmtsCB::MostrarTallas() const
{
    return Mostrar(Cur().TallasReales, Cur().TallasCB, TallaGenerica, Cur().AnchoTalla);
}

TCorrespondencia TFmtsCB::MostrarColores() const
{
    return Mostrar(Cur().ColoresReales, Cur().ColoresCB, ColorGenerico, Cur().AnchoColor);
}

bool TFmtsCB::HayTallas() const
{
    return HayCorrespondencia(Cur().TallasReales, Cur().TallasCB, TallaGenerica);
}

bool TFmtsCB::HayColores() const
{
    return HayCorrespondencia(Cur().ColoresReales, Cur().ColoresCB, ColorGenerico);
}

void TFmtsCB::QuitarSegmentos(bool tallas, bool colores)
{
    TFmtCB &f = Cur();
    QString texto = f.Patron;
    // The later segment first, so the earlier one's start still holds.
    struct Quitar {
        int inicio, ancho;
        int *campo;
    };
    QList<Quitar> quitar;
    if (!tallas && f.AnchoTalla > 0)
        quitar.append({f.InicioTalla, f.AnchoTalla, &f.AnchoTalla});
    if (!colores && f.AnchoColor > 0)
        quitar.append({f.InicioColor, f.AnchoColor, &f.AnchoColor});
    std::sort(quitar.begin(), quitar.end(),
              [](const Quitar &a, const Quitar &b) { return a.inicio > b.inicio; });
    for (const Quitar &q : quitar) {
        texto.remove(q.inicio - 1, q.ancho);
        *q.campo = 0;
    }
    FijarPatron(texto);
}

void TFmtsCB::Componer(const QString &articuloDado, const QString &tallaDada,
                       const QString &colorDado, bool &cabeArticulo, bool &cabeTalla,
                       bool &cabeColor, QString &codigo)
{
    const bool codificarTalla = cabeTalla;
    const bool codificarColor = cabeColor;
    QString articulo = articuloDado.trimmed();
    if (articulo.isEmpty() || (codificarTalla && tallaDada.trimmed().isEmpty()) ||
        (codificarColor && colorDado.trimmed().isEmpty())) {
        codigo.clear();
        cabeTalla = cabeColor = false;
        return;
    }
    const TFmtCB &f = Cur();
    QString talla = AjustarTalla(tallaDada);
    QString color = colorDado;
    cabeArticulo = true;
    if (codificarTalla) {
        const qsizetype i = f.TallasReales.indexOf(talla);
        if (i >= 0 && i < f.TallasCB.size()) {
            talla = f.TallasCB[i];
        } else {
            talla = talla.trimmed();
            if (talla.size() > f.AnchoTalla) {
                cabeTalla = false;
                talla = QString(f.AnchoTalla, u'?');
            } else {
                talla = Rellenar(talla, f.AnchoTalla, u'0');
            }
        }
    }
    if (codificarColor) {
        const qsizetype i = f.ColoresReales.indexOf(color);
        if (i >= 0 && i < f.ColoresCB.size()) {
            color = f.ColoresCB[i];
        } else {
            cabeColor = false;
            color = QString(f.AnchoColor, u'?');
        }
    }
    if (articulo.size() > f.AnchoArticulo) {
        cabeArticulo = false;
        articulo = QString(f.AnchoArticulo, u'?');
    } else {
        articulo = Rellenar(articulo, f.AnchoArticulo, u'0');
    }
    codigo = QString(f.Patron.size(), u'0');
    Escribir(codigo, articulo, f.InicioArticulo, f.AnchoArticulo);
    if (!talla.isEmpty())
        Escribir(codigo, talla, f.InicioTalla, f.AnchoTalla);
    if (!color.isEmpty())
        Escribir(codigo, color, f.InicioColor, f.AnchoColor);
}

void TFmtsCB::ComponerCB(const QString &articulo, const QString &talla, const QString &color,
                         QString &codigo)
{
    codigo = articulo.trimmed();
    if ((UsarTallas && talla.trimmed().isEmpty()) || (UsarColores && color.trimmed().isEmpty()))
        return;
    if (Cuenta() == 0)
        return;
    Seleccionar(0);
    bool cabeArticulo = false, cabeTalla = UsarTallas, cabeColor = UsarColores;
    QString compuesto;
    Componer(articulo, talla, color, cabeArticulo, cabeTalla, cabeColor, compuesto);
    if (!cabeArticulo || (UsarTallas && !cabeTalla) || (UsarColores && !cabeColor) ||
        compuesto.isEmpty())
        return;
    codigo = compuesto;
}

void TFmtsCB::Descomponer(const QString &codigo, QString &articulo, QString &talla, QString &color)
{
    const TFmtCB &f = Cur();
    articulo = Segmento(codigo, f.InicioArticulo, f.AnchoArticulo);
    talla = Segmento(codigo, f.InicioTalla, f.AnchoTalla);
    color = Segmento(codigo, f.InicioColor, f.AnchoColor);
    {
        db::Table articulos;
        articulos.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
                       db::Table::Access::ReadOnly);
        QString buscado = articulo;
        if (BuscarArticulo(articulos, buscado))
            articulo = buscado;
    }
    if (!talla.isEmpty())
        talla = TallaDelArticulo(f, articulo, talla);
    if (!color.isEmpty())
        color = ColorDelArticulo(f, articulo, color);
}

bool TFmtsCB::Intento(int indice, const QString &codigo, db::Table &articulos, QString &talla,
                      QString &color)
{
    talla.clear();
    color.clear();
    Seleccionar(indice);
    const TFmtCB &f = Cur();
    if (codigo.size() != f.Patron.size() && codigo.size() != f.Patron.size() + 1)
        return false;
    QString articulo = Segmento(codigo, f.InicioArticulo, f.AnchoArticulo);
    // A pattern whose article segment names no article explains nothing, even when neither sizes
    // nor colours would be checked.
    if (!BuscarArticulo(articulos, articulo))
        return false;
    if (UsarTallas) {
        talla = Segmento(codigo, f.InicioTalla, f.AnchoTalla);
        if (!talla.isEmpty())
            talla = TallaDelArticulo(f, articulo, talla);
    }
    if (UsarColores) {
        color = Segmento(codigo, f.InicioColor, f.AnchoColor);
        if (!color.isEmpty())
            color = ColorDelArticulo(f, articulo, color);
    }
    return !((UsarTallas && talla.isEmpty()) || (UsarColores && color.isEmpty()));
}

bool TFmtsCB::DescomponerCB(const QString &codigo, db::Table &articulos, QString &talla,
                            QString &color)
{
    talla.clear();
    color.clear();
    for (int i = 0; i < Cuenta(); ++i) {
        if (Intento(i, codigo, articulos, talla, color))
            return true;
        if (codigo.size() == 12 && Intento(i, u'0' + codigo, articulos, talla, color))
            return true;
    }
    talla.clear();
    color.clear();
    return false;
}

bool TFmtsCB::DescomponerCB(const QString &codigo, QString &articulo, QString &talla,
                            QString &color)
{
    articulo.clear();
    db::Table articulos;
    articulos.open(DirDatos, QStringLiteral("ARTICULO"), QStringLiteral("CODIGO"),
                   db::Table::Access::ReadOnly);
    if (!DescomponerCB(codigo, articulos, talla, color))
        return false;
    articulo = articulos.fieldByName(QStringLiteral("CODIGO")).asString().trimmed();
    return true;
}

void TFmtsCB::Asignar(const TFmtsCB &origen)
{
    Vaciar();
    for (const auto &p : origen.patrones_) {
        auto copia = std::make_unique<TFmtCB>();
        copia->Asignar(*p);
        patrones_.push_back(std::move(copia));
    }
    Actual = origen.Actual;
}

void TFmtsCB::Guardar(text::IniFile &ini) const
{
    ini.eraseSection(Seccion);
    for (int i = 0; i < Cuenta(); ++i) {
        const TFmtCB &f = Patron(i);
        const QString n = QString::number(i + 1);
        ini.writeString(Seccion, QStringLiteral("Nombre ") + n, f.Nombre);
        ini.writeString(Seccion, QStringLiteral("Patrón ") + n, f.Patron);
        EscribirListaLarga(ini, Seccion, QStringLiteral("Tallas QN ") + n,
                           text::toCommaText(f.TallasReales));
        EscribirListaLarga(ini, Seccion, QStringLiteral("Tallas CB ") + n,
                           text::toCommaText(f.TallasCB));
        EscribirListaLarga(ini, Seccion, QStringLiteral("Colores QN ") + n,
                           text::toCommaText(f.ColoresReales));
        EscribirListaLarga(ini, Seccion, QStringLiteral("Colores CB ") + n,
                           text::toCommaText(f.ColoresCB));
    }
}

void TFmtsCB::Cargar(const text::IniFile &ini)
{
    Vaciar();
    QString nombre =
        ini.readString(Seccion, QStringLiteral("Nombre 1"), QStringLiteral("Estándar"));
    for (int i = 1; !nombre.isEmpty(); ++i) {
        const QString n = QString::number(i);
        Agregar(nombre);
        TFmtCB &f = Patron(Cuenta() - 1);
        f.Patron = ini.readString(Seccion, QStringLiteral("Patrón ") + n, PatronPorOmision);
        Seleccionar(Cuenta() - 1);
        const auto leer = [&](const QString &clave, const QString &omision, QStringList &lista) {
            QString texto;
            LeerListaLarga(ini, Seccion, clave + n, texto, omision);
            AsignarListaComas(lista, texto);
        };
        leer(QStringLiteral("Tallas QN "), TallasQNPorOmision(), f.TallasReales);
        leer(QStringLiteral("Tallas CB "), TallasCBPorOmision(), f.TallasCB);
        leer(QStringLiteral("Colores QN "), ColoresQNPorOmision(), f.ColoresReales);
        leer(QStringLiteral("Colores CB "), ColoresCBPorOmision(), f.ColoresCB);
        nombre = ini.readString(Seccion, QStringLiteral("Nombre ") + QString::number(i + 1));
    }
    Actual = 0;
}

TFmtsCB &FormatosCB()
{
    static TFmtsCB formatos;
    return formatos;
}

void RegistrarFormatosCB()
{
    auto &enlaces = EnlacesEmpresaIni();
    enlaces.CargarFormatosCB = [](const text::IniFile &ini) { FormatosCB().Cargar(ini); };
    enlaces.GuardarFormatosCB = [](text::IniFile &ini) { FormatosCB().Guardar(ini); };
}
