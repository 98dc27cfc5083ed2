// Bar-code patterns for sizes and colours: where the article code, the size and the colour sit in
// a bar code, and how the program's size and colour codes translate into its digits.
//
// A pattern text is up to 14 letters: A a digit of the article code, T of the size's bar-code
// code, C of the colour's, X a position without meaning (ignored when reading, '0' when writing).
// Each letter's segment is its first run of equal letters. A company keeps an ordered list of
// patterns (FormatosCB): the first, the standard pattern, composes the company's own codes
// (ComponerCB); all of them are tried in order to read a scanned code (DescomponerCB), since each
// supplier may label in its own layout. The list is stored in Empresa.ini, section
// "CB de tallas y colores", through the hooks of core/empresaini.h (RegistrarFormatosCB).
//
// Nothing here raises for a code that does not fit: composing marks it with '?' and clears its
// "fits" flag; decomposing returns false. Engine errors of the article lookups propagate, with
// every table this unit opened closed again. GUI thread (or any one thread) only.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {
class Table;
}
namespace text {
class IniFile;
}

// One mapping row: the program code (column 0 of the wizard's grid) and the bar-code code.
using TFilaCorrespondencia = QPair<QString, QString>;
using TCorrespondencia = QList<TFilaCorrespondencia>;

// One pattern. The six numbers are derived from the text when the pattern is selected.
class TFmtCB {
public:
    explicit TFmtCB(const QString &nombre = QString());
    // Copies every field of another pattern.
    void Asignar(const TFmtCB &origen) { *this = origen; }

    QString Nombre;
    QString Patron;
    QStringList TallasReales; // program sizes, blank-padded to 4
    QStringList TallasCB; // as wide as the T segment, same order
    QStringList ColoresReales; // 7-character colour codes
    QStringList ColoresCB; // as wide as the C segment, same order
    int InicioArticulo = 0, AnchoArticulo = 0; // 1-based start and length of the A segment
    int InicioTalla = 0, AnchoTalla = 0; // length 0: no T segment
    int InicioColor = 0, AnchoColor = 0;
};

// The ordered list of patterns; index 0 is the standard pattern. The segment-based operations work
// on the current pattern (Actual), which every compose or decompose call changes: select first.
class TFmtsCB {
public:
    static inline const QString Seccion = QStringLiteral("CB de tallas y colores");
    static inline const QString PatronPorOmision = QStringLiteral("AAAAAAAATTCC");
    static inline const QString PatronNuevo = QStringLiteral("AAAATTTTCCCC");

    TFmtsCB() = default;
    TFmtsCB(const TFmtsCB &) = delete;
    TFmtsCB &operator=(const TFmtsCB &) = delete;

    int Actual = 0;

    void Vaciar();
    int Cuenta() const { return int(patrones_.size()); }
    // Appends a new pattern ("AAAATTTTCCCC", empty mappings) with that name.
    void Agregar(const QString &nombre);
    // Removes the pattern; out of range: nothing.
    void Borrar(int indice);
    bool FueraDeRango(int indice) const { return indice < 0 || indice >= Cuenta(); }
    // Out of range: empty / nothing.
    QString NombreDe(int indice) const;
    void FijarNombre(int indice, const QString &nombre);
    // Swaps with the previous pattern, only for indice >= 2 (the standard pattern stays first).
    void Subir(int indice);
    // Swaps with the next pattern, only for 0 < indice < Cuenta() - 1.
    void Bajar(int indice);
    // Out of range: nothing; else makes it current and derives its segments from its own text.
    void Seleccionar(int indice);
    // The pattern at indice. REQUIRES: !FueraDeRango(indice).
    TFmtCB &Patron(int indice) { return *patrones_[size_t(indice)]; }
    const TFmtCB &Patron(int indice) const { return *patrones_[size_t(indice)]; }

    // ---- On the current pattern (REQUIRES: !FueraDeRango(Actual)) ----

    QString PatronActual() const;
    // Sets the text and derives the segments. A T (or C) segment narrowed keeps only the last
    // characters of each bar-code code; one widened left-pads them with '0' (never cut).
    void FijarPatron(const QString &texto);
    int AnchoTalla() const;
    int AnchoColor() const;
    // The mapping from the wizard's rows (column 0 program code, column 1 bar-code code); program
    // sizes blank-padded to 4.
    void LeerTallas(const TCorrespondencia &filas);
    void LeerColores(const TCorrespondencia &filas);
    // The mapping as rows; an empty one shows one row "####" (or "#######") mapped to '9'
    // repeated to the segment's length.
    TCorrespondencia MostrarTallas() const;
    TCorrespondencia MostrarColores() const;
    // True when the mapping is more than the generic code mapped to nothing but '9' (or to an
    // empty code): narrowing the segment may then lose information.
    bool HayTallas() const;
    bool HayColores() const;
    // Removes the T segment when sizes are not in use and the C segment when colours are not.
    void QuitarSegmentos(bool tallas, bool colores);

    // The bar code by the current pattern. On entry cabeTalla and cabeColor say whether the size
    // and the colour are coded (normally UsarTallas, UsarColores); on return each "cabe" flag says
    // whether its part fitted (a part that did not is '?' repeated to its segment). A blank
    // article, or a blank size or colour that is to be coded, gives an empty code.
    void Componer(const QString &articulo, const QString &talla, const QString &color,
                  bool &cabeArticulo, bool &cabeTalla, bool &cabeColor, QString &codigo);
    // The company's own bar code: by the standard pattern, or the plain article code when there is
    // no pattern, a size or colour in use is blank, or a part in use does not fit.
    void ComponerCB(const QString &articulo, const QString &talla, const QString &color,
                    QString &codigo);
    // The parts of a bar code by the current pattern: the article as found in ARTICULO of DirDatos
    // (leading zeros dropped one by one until found; else the segment's text), the size and colour
    // mapped and checked against the article's own (empty when it lacks them). Throws as
    // db::Table::open.
    void Descomponer(const QString &codigo, QString &articulo, QString &talla, QString &color);

    // A scanned code: the patterns are tried in order; true at the first that explains it, with
    // that pattern current, `articulos` (an open table on the key CODIGO) on the article, and the
    // size and colour as the program's codes ("####" for the generic size). A code may be one
    // character longer than its pattern (an EAN-13 check digit); a 12-character code is also tried
    // with a '0' in front (an EAN-13 starting with 0 read as 12 digits). False, with size and
    // colour empty, when no pattern explains it: the caller reads it as a plain article code.
    // The article's sizes and colours are read from TALLASYC through the data module DM1 (a
    // TablaTyC its caller holds open is used as it is).
    bool DescomponerCB(const QString &codigo, db::Table &articulos, QString &talla, QString &color);
    // The same on ARTICULO of DirDatos, opened for the call; `articulo` is the article's code.
    // This is the scan hook of the lines grids.
    bool DescomponerCB(const QString &codigo, QString &articulo, QString &talla, QString &color);

    // Replaces every pattern by copies of the source's.
    void Asignar(const TFmtsCB &origen);
    // Writes the section (erased first) / reads it, with the defaults for missing keys; a missing
    // "Nombre 1" reads as "Estándar", a missing later name ends the list.
    void Guardar(text::IniFile &ini) const;
    void Cargar(const text::IniFile &ini);

private:
    TFmtCB &Cur() { return *patrones_[size_t(Actual)]; }
    const TFmtCB &Cur() const { return *patrones_[size_t(Actual)]; }
    bool Intento(int indice, const QString &codigo, db::Table &articulos, QString &talla,
                 QString &color);

    std::vector<std::unique_ptr<TFmtCB>> patrones_;
};

// The patterns of the open company, filled when Empresa.ini is read and written with it.
TFmtsCB &FormatosCB();

// Installs the load and save of FormatosCB in the hooks of Empresa.ini (core/empresaini.h).
void RegistrarFormatosCB();

// The defaults of a pattern's mappings as stored ("(...)"): sizes S, M, L, XL, XXL and the generic
// size to 94..99; the company's 35 default colours and the generic colour.
QString TallasQNPorOmision();
QString TallasCBPorOmision();
QString ColoresQNPorOmision();
QString ColoresCBPorOmision();
