// Import of master records from delimited text: the text side, without tables or windows.
//
// A business brings its articles, customers or suppliers as a text file of one record per line,
// fields separated by commas, semicolons or tabs (a spreadsheet's CSV export or another program's
// list). This unit reads such a file (UTF-8 or Windows-1252), splits its lines into fields, checks
// that it looks like such a list and finds its separator, and turns the user's assignments of
// source columns to destination fields into the values and the conversions a record receives.
// The run that writes them is TImportador (masters/importador.h); the wizard is TVImportar
// (masters/vimportar.h). Everything here is pure: no state, no files.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The destination of an import: TVImportar.TipoElegido (0 articles, 1 customers, 2 suppliers, -1
// none).
enum TTipoImportacion { tiNinguno = -1, tiArticulos = 0, tiClientes = 1, tiProveedores = 2 };

// One destination entry: field name, caption, initial assignment, required mark.
struct TCampoDestino {
    QString Campo;
    QString Titulo;
    QString Inicial;
    bool Requerido = false;
};

// The destination entries of a kind, prepared for the dialog: an empty caption derived from the
// field name ("DESCUENTO" gives "Descuento", "LIBRE1" "Libre 1"), "IVA" in a caption replaced by
// the workstation's NombreIVA, the articles' IVAINCL initial "True" or "False" after
// IvaIncluidoArticulos, and every entry with a literal initial assignment required. Entry 0 is the
// key. Empty for tiNinguno.
QList<TCampoDestino> CamposDestino(int tipo);

// The table file of a kind ("articulo.dbf", "cliente.dbf", "proveedo.dbf"), the tag of its key
// ("CODIGO" or "NOMBRE") and the words of the last page ("artículos"/"código",
// "clientes"/"nombre", "proveedores"/"nombre"). Empty for tiNinguno.
QString TablaDestino(int tipo);
QString EtiquetaDestino(int tipo);
QString PluralDestino(int tipo);
QString NombreClaveDestino(int tipo);

// ---- The source file ----

// The text of a file's bytes: UTF-8 when the whole file is valid UTF-8 (a byte-order mark
// dropped), Windows-1252 otherwise.
QString DecodificarFichero(QByteArrayView bytes);

// Walks the lines of a decoded text, each without its "\n" or "\r\n"; the final line break ends
// the last line. The views point into the text, which must outlive them.
class TLectorLineas {
public:
    explicit TLectorLineas(QStringView texto) : texto_(texto) {}
    // The next line into linea; false at the end of the text.
    bool Siguiente(QStringView &linea);
    // The number of the line last given, from 1.
    int Numero() const { return numero_; }

private:
    QStringView texto_;
    qsizetype pos_ = 0;
    int numero_ = 0;
};

// The first n lines of a text (fewer when it has fewer).
QStringList PrimerasLineas(QStringView texto, int n);

// Splits the next field off the front of linea and returns it; linea keeps what follows. A field
// that begins with a double quote runs to the next lone double quote (two in a row stand for one)
// and the separator after it is consumed (text between the closing quote and that separator is
// kept in the field); an unquoted field runs to the next separator, which is consumed, or to the
// end of the line. A quoted field without its closing quote runs to the end of the line.
QString SiguienteCampo(QStringView &linea, QChar separador);

// Every field of a line (SiguienteCampo until the line is used up): a line that ends with a
// separator has no empty last field, and an empty line has no field.
QStringList DividirLinea(QStringView linea, QChar separador);

// True when the first line can be the first of a list: longer than 10 characters, at least half
// of them (half rounded down) ASCII letters or digits.
bool PrimeraLineaValida(QStringView linea);

// The separator of a file from its first lines (up to ten are looked at, the first 255
// characters of each): the tab when the first line holds one; otherwise the comma or the
// semicolon that every looked-at line holds, and when both do, the comma when the first line
// has more commas than semicolons. nullopt when the first line is not valid
// (PrimeraLineaValida) or no separator qualifies.
std::optional<QChar> DetectarSeparador(const QStringList &primeras);

// ---- Assignments ----

// The value of entry `entrada` for a record (its fields): by the entry's assignment text in
// asignaciones (one per entry): empty gives empty; "=" and column numbers joined by "+" the
// columns' texts joined with one blank between a part and the text so far when that is not
// empty (a column the record lacks gives an empty part); "*n" entry n's assignment instead, one
// level only (a "*" found there again is taken as a literal); anything else the literal itself.
QString ValorAsignado(const QStringList &asignaciones, int entrada, const QStringList &registro);

// The assignment after the column `columna` is given to an entry: appended with "+" to an
// assignment of columns, otherwise "=" and the column.
QString AsignarColumna(const QString &asignacion, int columna);

// True while every required entry has a non-empty assignment.
bool ComprobarAsignaciones(const QList<TCampoDestino> &campos, const QStringList &asignaciones);

// True when the entry keeps the stored value of existing records: its initial assignment is a
// literal and its assignment still equals it.
bool ConservaExistentes(const TCampoDestino &campo, const QString &asignacion);

// ---- Conversions ----

// A value read as a number: with no "," a single "." is the decimal point ("12.50" is 12,5) and
// several "." are thousands separators ("1.234.567"); with a "," every "." is a thousands
// separator; every character other than "-", digits and "," is then dropped ("12,50 €"). nullopt
// when what is left is not a number (no digit, a second ",", a "-" that does not lead).
std::optional<double> ValorNumerico(QStringView valor);

// A value read as a logical: false when its first character is F or N (either case) or it is
// exactly "0"; true otherwise.
bool ValorLogico(QStringView valor);

// The index 0..3 of the first workstation VAT rate (TiposIVA) equal to the rate; nullopt when none
// is.
std::optional<int> IndiceIVA(double tipo);

// True when the number, rounded to the decimals, fits a numeric field of that width.
bool CabeNumero(double valor, int ancho, int decimales);
