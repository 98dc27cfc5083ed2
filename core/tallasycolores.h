// Size, colour and batch keys: the text forms of an article's size code, colour code and batch,
// and the 25-character key CTC of a size-and-colour combination (the key of TALLASYC and of the
// lines' CTC field).
//
// A size code is 4 characters, blank-padded; "####" is the generic size. A colour code is 7: a
// pattern digit 0-4 and six hexadecimal digits; "#######" is the generic colour and seven blanks
// mean no colour. CTC is the article code blank-padded to 14, the size and the colour. A batch is
// up to 10 capitals with its expiry date; "AA-0000" expiring 01/01/1000 is the generic batch that
// holds the stock of an article from before its batches were kept. None of these routines fails.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

using TColor = qint32;

// The generic size and the generic colour.
inline const QString TallaGenerica = QStringLiteral("####");
inline const QString ColorGenerico = QStringLiteral("#######");
// The generic batch and its expiry text.
inline const QString LoteGenerico = QStringLiteral("AA-0000");
inline const QString CaducidadGenerica = QStringLiteral("01/01/1000");

// The text blank-padded or cut to exactly 4 characters.
QString AjustarTalla(const QString &texto);

// The text blank-padded or cut to exactly 25 characters.
QString AjustarCTC(const QString &texto);

// A colour code made exactly 7 characters from its first 7: "#######" and seven blanks stay as
// they are; otherwise every character is upper-cased, a pattern digit outside 0-4 becomes '0',
// each of the other six that is not 0-9 or A-F becomes '0', and missing positions count as
// invalid ('5abc12x' gives '0ABC120'; a 5-character code ends in "00").
QString NormalizarColor(const QString &codigo);

// The CTC of an article line from its cells, as every unit that stores or looks up a line builds
// it: the size cell made 4 characters when sizes are in use, else "####"; the colour cell fitted
// to 7 and normalised when colours are in use, else "#######"; a blank size makes the colour
// blank and a blank colour makes the size blank. Reads UsarTallas and UsarColores.
QString ComponerCTC(const QString &codigo, const QString &talla, const QString &color);

// The name of a colour code (its first 7 characters) in the company's colour list ListaColores:
// "(Genérico)" for "#######"; otherwise the rest of the first entry whose first 7 characters are
// the code exactly; empty when there is none.
QString NombreColor(const QString &codigo);

// NombreColor, or the code in parentheses when the colour has no name ("(0FF0000)").
QString NombreOCodigoColor(const QString &codigo);

// Whether two codes are the same once every blank is removed and then the leading zeros while
// more than one character is left: "036", "36" and " 36" are one code, and so are "0" and "00";
// "36" and "360" are not.
bool MismoCodigo(const QString &a, const QString &b);

// The code that follows, to propose the next size, colour or batch code: from the last character
// leftwards, '0'-'8' and 'A'-'Y' step to the next character and stop; '9' becomes '0' and 'Z'
// becomes 'A' and the carry goes on; any other character is left and the carry goes on. The length
// never changes ("A9" gives "B0", "AZ9" gives "BA0", "99" gives "00", "1-9" gives "2-0").
QString SiguienteCodigoAlfanumerico(const QString &codigo);

// ---- Colour values ----

// The 24-bit value of a colour code (normalised first): its six digits read as one hexadecimal
// number, first digit most significant, so a plain code is directly the colour number 0x00BBGGRR
// and a patterned one packs both colours as written. "#######" gives white (0xFFFFFF); seven
// blanks give 0.
TColor ValorColor(const QString &codigo);

// The low 24 bits of a number as six upper-case hexadecimal digits (0xFF gives "0000FF").
QString ColorAHex(qint64 valor);

// Builds a colour code from a pattern character ('0' to '4') and the red, green and blue bytes.
// Plain ('0'): the pattern followed by ColorAHex of the colour number 0x00BBGGRR. Patterned: with
// d1..d6 the six digits of that plain form, the pattern followed by d2, d4, d6, d1, d3, d5, so that
// each byte's low four bits are a digit of the first colour and its high four bits a digit of the
// second ('1' with 0x12, 0x34, 0x56 gives "1642531").
QString ComponerColor(QChar patron, int rojo, int verde, int azul);

// The inverse of ComponerColor: the red, green and blue bytes (0-255) of a code. A patterned code
// is first put back in its plain form; "#######" gives white.
void DescomponerColor(const QString &codigo, int &rojo, int &verde, int &azul);

// Splits a colour code for drawing: "#######" is pattern 0 on white; otherwise the pattern is the
// first character's digit (a blank code gives a pattern outside 0-4), a plain code's first colour
// is ValorColor, and a patterned code's first and second colours are its digits 1-3 and 4-6, each
// digit the high four bits of blue, green and red ('1FFF00F' gives 0xF0F0F0 and 0x0000F0). The
// colours not set by the pattern are 0.
void DecodificarColor(const QString &codigo, int &patron, TColor &primero, TColor &segundo);

// The complement of a patterned code's first colour, from its three digits: each digit d becomes
// 15 - d, as the high four bits of blue, green and red ("F00" gives 0x00F0F0). A character that
// is not a hexadecimal digit counts as 0.
TColor ColorComplementario(const QString &digitos);

// ---- Lists offered to the user ----

// Fills `lista` with the sizes (tallas true) or the colours of an article, or with its batches
// while batches are in use:
// - batches: with tallas true, the article's TRAZABIL rows in the table's order as "batch
//   (dd/mm/yyyy)", nothing when its first row has no batch; with tallas false, nothing;
// - sizes or colours, when the article has TALLASYC rows: each size part once in CTC order
//   ("####" as "(Genérica)"), or each colour once as its name followed by its code;
// - otherwise (a blank article, or one without rows) the generic list: sizes four blanks,
//   "(Genérica)" and the company's ListaTallas fitted to 4; colours seven blanks,
//   "(Genérico)#######" and each of ListaColores as its name followed by its code.
// Reads the stock tables through the data module DM1 (which must exist when a table is read), and
// closes a table it opened on every path; a table its caller holds open stays open. Throws as
// db::Table::open and its reads do.
void ListaTallasColores(const QString &articulo, bool tallas, QStringList &lista);

// ---- Scanned batch codes ----

// The grid a scanned batch code is read into (the combo grid, core/combogrid.h).
class TRejillaLotes {
public:
    virtual ~TRejillaLotes() = default;
    // When the drop-down list of the cell being edited holds exactly `entrada`: closes the cell
    // editor, stores the entry in the current cell as if typed there, and returns true; false,
    // changing nothing, otherwise.
    virtual bool ElegirEntradaLista(const QString &entrada) = 0;
};

// Reads a scanned batch code that carries its expiry date. The date orders "Amd", "dmA", "amd",
// "dma", "mdA", "mda" are tried in turn, each with the date first at the start of the text and
// then at its end (A a four-digit year, a a two-digit year in the current century, m month, d
// day); the date takes 8 characters with a four-digit year, else 6, and the batch is the rest,
// trimmed, or the date part itself when nothing else is left. The first order that succeeds
// gives true:
// - without a grid, when the date exists and lies between 30 days before today (excluded) and
//   3653 days after it (excluded); the batch is then the first 10 characters in upper case, cut
//   to maxLote, and the expiry the date;
// - with a grid, when its list holds "batch (dd/mm/yyyy)" built from the parts as read (no date
//   check), which the grid then takes (TRejillaLotes::ElegirEntradaLista).
// The batch is emptied and the expiry made null first; a text no order reads gives false.
// '20261231L0452' gives the batch 'L0452' expiring on 31/12/2026 (when that date is in range).
bool LeerLoteCaducidad(const QString &texto, TRejillaLotes *rejilla, QString &lote, int maxLote,
                       QDate &caducidad);
