// Unit basico: the small text routines the whole program uses on short texts.
//
// Padding, cutting, cleaning, search folding, wildcard matching, the check letter of a Spanish
// identity number, list and field splitting and text templates. None has a failure path.
#pragma once

#include <QString>
#include <QStringView>

// The smaller and the larger of two integers.
inline int Minimo(int a, int b) { return a < b ? a : b; }
inline int Maximo(int a, int b) { return a > b ? a : b; }

// "0" put in front until the text is at least `ancho` long; never cuts.
QString RellenarCeros(const QString &texto, int ancho);

// Blanks appended until the text is at least `ancho` long; never cuts.
QString RellenarBlancos(const QString &texto, int ancho);

// A text of n blanks (none for n <= 0).
QString Blancos(int n);

// The text blank-padded or cut to exactly `ancho` characters.
QString AjustarAncho(const QString &texto, int ancho);

// The first or the last n characters (the whole text when shorter).
QString CopiaIzquierda(const QString &texto, int n);
QString CopiaDerecha(const QString &texto, int n);

// The text without any occurrence of the character.
QString QuitarCaracter(const QString &texto, QChar caracter);

// The text without blanks, without ".", without trailing blanks.
QString QuitarBlancos(const QString &texto);
QString QuitarPuntos(const QString &texto);
QString QuitarBlancosDerecha(const QString &texto);

// Only the characters of the text that belong to `conjunto` remain.
QString FiltrarCaracteres(QStringView conjunto, const QString &texto);

// True when the text is empty or only blanks (character 32).
bool EnBlanco(const QString &texto);

// True when every character is 0-9 (also for an empty text).
bool SoloDigitos(const QString &texto);

// True when no character is 0-9 (also for an empty text).
bool SinDigitos(const QString &texto);

// "&" inserted before the first occurrence of the letter (case counts); unchanged without one.
QString PonerAcelerador(const QString &titulo, QChar letra);

// The first "&" removed.
QString QuitarAcelerador(const QString &titulo);

// One of the two texts.
inline QString ElegirTexto(bool condicion, const QString &siCierto, const QString &siFalso)
{
    return condicion ? siCierto : siFalso;
}

// Number searches of the browse windows: every "*" removed and, when there was one, "0"s put at
// the place of the first "*" until the text is 10 long ("43*1" gives "4300000001").
QString ExpandirAsteriscos(const QString &texto);

// Code columns: "<Auto>" unchanged; otherwise a "." before the fourth character when the text is
// longer than 3, then another before the sixth character of that result when it is longer than 5.
QString PuntearCodigo(const QString &texto);

// Search folding: lower case, and á, é, í, ó, ú, ü made a, e, i, o, u (ñ, ç, à, è stay).
QString NormalizarBusqueda(const QString &texto);

// Whole-text, case-sensitive wildcard match: "*" any run of characters (also none), "?" any one
// character. An empty text matches only an empty pattern or exactly "*".
bool CoincideComodin(const QString &texto, const QString &patron);

// A Spanish identity number completed with "-" and its check letter when the text is not empty,
// neither begins nor ends with a capital A-Z and holds 1 to 9 digits ("12.345.678" gives
// "12.345.678-Z"); otherwise the text unchanged.
QString CompletarNIF(const QString &texto);

// Takes the first item of a comma list (the lists kept in the program settings): blanks and
// control characters are skipped; an item in double quotes is unquoted ("" inside is one quote),
// otherwise it runs to the first blank, control character or ","; then blanks, one "," and the
// blanks after it are skipped. The item and everything skipped leave `lista`. When the list holds
// nothing but blanks, the list stays as it is and the item becomes empty (a missing item).
void ExtraerElemento(QString &lista, QString &elemento);

// Takes the next field of a delimited line: false (and an empty field) when the line is empty;
// otherwise the text before the first separator (or the whole line) goes to `campo`, cut to
// `anchoCampo`, and leaves the line together with the separator.
bool ExtraerCampo(QString &linea, QString &campo, QChar separador, int anchoCampo = 255);

// The template with "%1" replaced by texto1 and "%2" by texto2; any other "%" stays as it is.
QString ExpandirPlantilla(const QString &plantilla, const QString &texto1, const QString &texto2);

// A listing title made a file name: " / : < > \ | become "-" (* and ? stay).
QString TituloANombreFichero(const QString &texto);

// The default file name of an exported document: " * / : < > ? \ | become "-".
QString SanearNombreFichero(const QString &texto);
