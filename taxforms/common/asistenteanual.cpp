/*
 * Cleans the texts typed in the annual-form wizards, builds and reads their folder tree, and maps
 * provinces between list index and official code. The name filters pass a text through
 * MayusculasSinAcentos (comun.cpp) and then Conservar; TFiltroTeclas uses the same character sets
 * but converts one character at a time, so blanks survive while the user types. The tree made by
 * CrearArbolCarpetas is the one CarpetaSeleccionada expects. The province functions share one
 * table, whose row order is the list index.
 */
#include "taxforms/common/asistenteanual.h"

#include "core/fechas.h"
#include "core/reloj.h"
#include "taxforms/common/comun.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QTreeView>

const QString CaracteresPersonaAnual = QStringLiteral(" ',-.ABCDEFGHIJKLMNOPQRSTUVWXYZ´ÇÑ");
const QString CaracteresEntidadAnual =
    QStringLiteral(" &',-./0123456789:;ABCDEFGHIJKLMNOPQRSTUVWXYZ_´ÇÑ");

namespace {

// Compares exactly, and the sets hold capitals only, so callers upper-case first; otherwise
// lower-case letters would be dropped.
QString Conservar(const QString &conjunto, const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (conjunto.contains(c))
            r += c;
    return r;
}

// The folder tree shows names only: the desktop's icon theme is not needed to pick a folder, and
// icons loaded through it would outlive the library in the program's caches.
class SinIconos : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo &) const override { return {}; }
};

bool EsDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool EsLetra(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

} // namespace

QString TextoNombreAnual(const QString &texto)
{
    return Conservar(CaracteresPersonaAnual, MayusculasSinAcentos(texto));
}

QString TextoRazonSocialAnual(const QString &texto)
{
    return Conservar(CaracteresEntidadAnual, MayusculasSinAcentos(texto));
}

// Only A-Z counts as a letter here, so the number should arrive in capitals. An empty number takes
// the wider entity set, which loses fewer characters.
QString FiltroNombrePorNIF(const QString &nif, const QString &nombre)
{
    if (!nif.isEmpty() && !EsLetra(nif.at(0)))
        return TextoNombreAnual(nombre);
    return TextoRazonSocialAnual(nombre);
}

QString CodigoPostalDeCiudad(const QString &texto)
{
    if (texto.size() < 5)
        return {};
    for (int i = 0; i < 5; ++i)
        if (!EsDigito(texto.at(i)))
            return {};
    // "53001 X" passes the digit check but gives 53, so the result is empty; "00123" fails on 0 in
    // the same way.
    const int provincia = texto.left(2).toInt();
    return provincia >= 1 && provincia <= 52 ? texto.left(5) : QString();
}

// With "GARCIA  LOPEZ ANA", b is 6 and resto stops at 8, so the result is "LOPEZ ANA" + " " +
// "GARCIA": a run of blanks shrinks to one.
QString DesplazarIzquierda(const QString &texto)
{
    const int b = int(texto.indexOf(QLatin1Char(' ')));
    if (b < 0 || b == texto.size() - 1)
        return texto;
    int resto = b;
    while (resto < texto.size() && texto.at(resto) == QLatin1Char(' '))
        ++resto;
    // Only blanks follow the first word, as in "ANA  ": there is no second word to bring forward.
    if (resto == texto.size())
        return texto;
    return texto.mid(resto) + QLatin1Char(' ') + texto.left(b);
}

// With "LOPEZ ANA  GARCIA", b is 10 and fin goes back to 9, so the result is "GARCIA" + " " +
// "LOPEZ ANA".
QString DesplazarDerecha(const QString &texto)
{
    const int b = int(texto.lastIndexOf(QLatin1Char(' ')));
    if (b < 0 || b == texto.size() - 1)
        return texto;
    int fin = b;
    while (fin > 0 && texto.at(fin - 1) == QLatin1Char(' '))
        --fin;
    if (fin == 0)
        return texto;
    return texto.mid(b + 1) + QLatin1Char(' ') + texto.left(fin);
}

TFiltroTeclas::TFiltroTeclas(TTipo tipo, int longitud, QObject *parent)
        : QValidator(parent), tipo_(tipo), longitud_(longitud)
{
}

QString TFiltroTeclas::Filtrar(const QString &texto) const
{
    const QString r = FiltrarSinCortar(texto);
    // The cut comes after the filter, so refused characters take up no room: "12-34" as digits
    // with length 4 gives "1234".
    return longitud_ > 0 ? r.left(longitud_) : r;
}

QString TFiltroTeclas::FiltrarSinCortar(const QString &texto) const
{
    // MayusculasSinAcentos drops leading blanks and joins repeated ones, and would turn a lone
    // blank into nothing. Blanks therefore bypass it, so one typed between or after words is not
    // lost.
    auto mayusculas = [](const QString &t) {
        QString r;
        r.reserve(t.size());
        for (QChar c : t)
            r += c == QLatin1Char(' ') ? QString(c) : MayusculasSinAcentos(QString(c));
        return r;
    };
    switch (tipo_) {
    case ftDigitos: {
        QString r;
        for (QChar c : texto)
            if (EsDigito(c))
                r += c;
        return r;
    }
    case ftPersona:
        return Conservar(CaracteresPersonaAnual, mayusculas(texto));
    case ftEntidad:
        return Conservar(CaracteresEntidadAnual, mayusculas(texto));
    case ftNIF:
    case ftNIFExtranjero: {
        // Digits are kept anywhere, a letter only while no other has been kept: "12a34b" becomes
        // "12A34". For ftNIF a leading X is that one letter, so "X1234567L" loses its L.
        QString r;
        bool soloDigitos = true;
        QString resto = texto.toUpper();
        // A foreigner's number (X1234567L): its leading X does not count as the letter.
        if (tipo_ == ftNIFExtranjero && resto.startsWith(QLatin1Char('X'))) {
            r += QLatin1Char('X');
            resto.remove(0, 1);
        }
        for (QChar c : resto) {
            if (EsDigito(c)) {
                r += c;
            } else if (EsLetra(c) && soloDigitos) {
                r += c;
                soloDigitos = false;
            }
        }
        return r;
    }
    case ftFecha: {
        // An "H" anywhere replaces the whole text, not just the letter.
        if (texto.contains(QLatin1Char('H'), Qt::CaseInsensitive))
            return FechaATexto(Hoy());
        QString r;
        // In character order this range is "-", ".", "/" and the ten digits, so the usual date
        // separators pass.
        for (QChar c : texto)
            if (c >= QLatin1Char('-') && c <= QLatin1Char('9'))
                r += c;
        return r;
    }
    }
    return texto;
}

// Corrects the text in place instead of refusing it, which QValidator allows; the answer is
// Acceptable even for an empty or half-typed text, so completeness has to be checked elsewhere.
QValidator::State TFiltroTeclas::validate(QString &texto, int &posicion) const
{
    const QString antes = texto.left(posicion);
    const QString filtrado = Filtrar(texto);
    // For digits, "12a3" with the caret after the "a" becomes "123" with the caret at 2, the
    // filtered length of "12a". A date put in by "H" shares nothing with the typed text, so the
    // caret goes to its end.
    if (filtrado != texto) {
        // The caret stays after what was typed before it, as filtered.
        posicion = tipo_ == ftFecha && texto.contains(QLatin1Char('H'), Qt::CaseInsensitive)
                       ? int(filtrado.size())
                       : int(std::min(Filtrar(antes).size(), filtrado.size()));
        texto = filtrado;
    }
    return Acceptable;
}

QTreeView *CrearArbolCarpetas(QWidget *padre)
{
    auto *arbol = new QTreeView(padre);
    arbol->setObjectName(QStringLiteral("DirTree"));
    auto *modelo = new QFileSystemModel(arbol);
    // The model keeps the pointer without owning the provider, so the provider must outlive every
    // tree; hence the static.
    static SinIconos sinIconos;
    modelo->setIconProvider(&sinIconos);
    modelo->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    modelo->setReadOnly(true);
    // Without a watcher, folders created by other programs while the tree is open may not appear.
    modelo->setOption(QFileSystemModel::DontWatchForChanges);
    modelo->setRootPath(QDir::rootPath());
    arbol->setModel(modelo);
    // Leaves only the name column. This has to follow setModel, because the header has no columns
    // to hide before it.
    for (int c = 1; c < modelo->columnCount(); ++c)
        arbol->hideColumn(c);
    arbol->setHeaderHidden(true);
    arbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home folder stands in when the documents folder does not exist.
    const QModelIndex i = modelo->index(QDir(documentos).exists() ? documentos : QDir::homePath());
    if (i.isValid()) {
        arbol->setCurrentIndex(i);
        arbol->scrollTo(i);
    }
    return arbol;
}

// Needs a tree whose model is directly a QFileSystemModel; with a proxy in between the cast fails
// and the result is empty.
QString CarpetaSeleccionada(const QTreeView *arbol)
{
    const auto *modelo = qobject_cast<const QFileSystemModel *>(arbol->model());
    const QModelIndex i = arbol->currentIndex();
    if (!modelo || !i.isValid())
        return {};
    QString ruta = modelo->filePath(i);
    // The size check keeps the root folder as "/" instead of emptying it.
    while (ruta.size() > 1 && ruta.endsWith(QLatin1Char('/')))
        ruta.chop(1);
    return ruta;
}

QString MensajeExportacionAnual(const QString &carpeta, const QString &fichero)
{
    // Both values go in one arg() call, so a "%2" inside the folder name is not itself replaced.
    return QStringLiteral("En la carpeta \"%1\" se ha creado el fichero \"%2\".\r\r"
                          "Este fichero podría ser presentado directamente en la página web de "
                          "la AEAT. Sin embargo, al no haber sido validado, podría contener "
                          "errores de tipo lógico.\r\r"
                          "Por consiguiente, le aconsejamos que descarge e instale el programa "
                          "de ayuda de la AEAT correspondiente a este modelo e importe el "
                          "fichero recién creado.\r\r"
                          "Sólo la página web y el programa de la AEAT pueden validar o imprimir "
                          "el modelo.")
        .arg(carpeta, fichero);
}

namespace {

struct Provincia {
    const char16_t *nombre;
    int codigo;
};

// Sorted by name without regard to accents, so the index is not the code: ASTURIAS is index 4 with
// code 33. Moving a row changes the index that callers hold. Each code from 1 to 52 appears once;
// a missing row would still compile and leave an entry with no name and code 0.
constexpr Provincia Provincias[52] = {
    {u"ÁLAVA", 1},
    {u"ALBACETE", 2},
    {u"ALICANTE", 3},
    {u"ALMERÍA", 4},
    {u"ASTURIAS", 33},
    {u"ÁVILA", 5},
    {u"BADAJOZ", 6},
    {u"BARCELONA", 8},
    {u"BURGOS", 9},
    {u"CÁCERES", 10},
    {u"CÁDIZ", 11},
    {u"CANTABRIA", 39},
    {u"CASTELLÓN", 12},
    {u"CEUTA", 51},
    {u"CIUDAD REAL", 13},
    {u"CÓRDOBA", 14},
    {u"CORUÑA, LA", 15},
    {u"CUENCA", 16},
    {u"GERONA", 17},
    {u"GRANADA", 18},
    {u"GUADALAJARA", 19},
    {u"GUIPÚZCOA", 20},
    {u"HUELVA", 21},
    {u"HUESCA", 22},
    {u"ISLAS BALEARES", 7},
    {u"JAÉN", 23},
    {u"LEÓN", 24},
    {u"LÉRIDA", 25},
    {u"LUGO", 27},
    {u"MADRID", 28},
    {u"MÁLAGA", 29},
    {u"MELILLA", 52},
    {u"MURCIA", 30},
    {u"NAVARRA", 31},
    {u"ORENSE", 32},
    {u"PALENCIA", 34},
    {u"PALMAS, LAS", 35},
    {u"PONTEVEDRA", 36},
    {u"RIOJA, LA", 26},
    {u"SALAMANCA", 37},
    {u"SANTA CRUZ DE TENERIFE", 38},
    {u"SEGOVIA", 40},
    {u"SEVILLA", 41},
    {u"SORIA", 42},
    {u"TARRAGONA", 43},
    {u"TERUEL", 44},
    {u"TOLEDO", 45},
    {u"VALENCIA", 46},
    {u"VALLADOLID", 47},
    {u"VIZCAYA", 48},
    {u"ZAMORA", 49},
    {u"ZARAGOZA", 50},
};

} // namespace

// Built on the first call and kept, so the reference stays valid for callers.
const QStringList &ListaProvinciasAnual()
{
    static const QStringList lista = [] {
        QStringList l;
        for (const Provincia &p : Provincias)
            l << QString::fromUtf16(p.nombre);
        return l;
    }();
    return lista;
}

QString CodigoDeProvinciaAnual(int indice)
{
    if (indice < 0 || indice >= 52)
        return {};
    // Pads to two digits: index 0 gives "01", index 4 gives "33".
    return QStringLiteral("%1").arg(Provincias[indice].codigo, 2, 10, QLatin1Char('0'));
}

// Compares numbers, not text, so "1", "01" and " 01 " all give index 0. Empty or non-numeric text
// fails the conversion and gives -1.
int IndiceDeProvinciaAnual(const QString &codigo)
{
    bool ok = false;
    const int n = codigo.trimmed().toInt(&ok);
    if (!ok)
        return -1;
    for (int i = 0; i < 52; ++i)
        if (Provincias[i].codigo == n)
            return i;
    return -1;
}
