// Format files (".fmt"): how a document, a ticket, a sheet of labels or a receipt is laid out.
//
// A format file is an INI file (platform/text/inifile.h, so a Windows-1252 file of an earlier
// generation reads like a UTF-8 one) written by the format editor: section "Documento" for the
// page, printer and mode, "Etiquetas" for label sheets, "Banda0".."Banda2" for the bands and
// "Objeto1", "Objeto2", ... for what is printed. TFormato holds what the program reads of it and
// the whole file besides, so writing it back keeps every key the program does not know.
//
// Values: integers and booleans (0 false, anything else true) in decimal, decimals with a comma
// ("0,5"); a key that is missing or does not read as a number takes its default. Graphic formats
// measure in millimetres, text formats in character columns and lines.
#pragma once

#include "platform/text/inifile.h"

#include <QList>
#include <QSizeF>
#include <QString>

// One object of a format (section "Objeto" + n).
struct TObjetoFormato {
    int Numero = 0; // n of its section
    int Banda = 1; // the detail band of its format when the key is missing
    int Tipo = 0; // 0 text, 1 system datum, 2 field, 3 picture, 4 shape, 5 line field, 6 bar code
    double PosX = 0, PosY = 0, TamX = 1, TamY = 0.5;
    // Text keys (kinds 0, 1, 2 and 5).
    int Alineacion = 0; // 0 left, 1 right, 2 centred
    QString FNombre = QStringLiteral("Arial");
    int FTamano = 10;
    quint32 FColor = 0; // red + 256 × green + 65536 × blue
    int Estilo = 0; // 1 bold, 2 italic, 4 underlined (three low bits)
    bool AutoAncho = false;
    int TipoTexto = 0;
    int Angulo = 0;
    // The kinds' own keys.
    QString Texto; // kind 0, its one final "." removed
    int Sistema = 0; // kind 1
    QString Campo; // kinds 2, 5, 6
    bool MostrarMoneda = false; // kinds 2, 5 (money fields)
    QString Fichero; // kind 3
    int TipoFigura = 0; // kind 4: 0 rectangle, 1 ellipse, 2 vertical, 3 horizontal line, 4 top
        // and bottom lines, 5 left and right lines
    quint32 BordeColor = 0;
    int BordeGrosor = 1;
    quint32 RellenoColor = 16777215;
    bool SinRelleno = false; // RellenoTipo 1
    bool EsqRedondeadas = false;
    int TipoCodigo = 2; // kind 6: 0 EAN-13, 1 Code 39, 2 automatic
};

// Bands of a format: documents have a page header, a detail band and a page footer; label and
// receipt formats only Banda0, their detail band.
enum TBandaFormato { bfCabecera = 0, bfDetalle = 1, bfPie = 2 };

struct TFormato {
    text::IniFile Ini; // the whole file as read

    bool Etiquetas = false;
    bool Texto = false;
    // Text formats.
    QString Puerto = QStringLiteral("LPT1");
    bool Ilimitado = false;
    QString Comandos[9]; // Com0..Com8 as written (decoded by the text printer)
    bool SaltoPagina = true;
    int LineasBlanco = 0;
    // Page and printer.
    QString Impresora;
    int Papel = 9; // the paper code once roll paper is taken off (Papel − 1 for 28 or more)
    bool Rollo = false; // roll paper: an endless page
    int Orientacion = 0;
    int Color = 2;
    int Calidad = 2;
    int Origen = 0;
    double PapelAncho = 100, PapelAlto = 100;
    double Superior = 0, Inferior = 0, Izquierdo = 0, Derecho = 0;
    int NumCopias = 1;
    // Labels.
    bool Preguntar = false;
    int NumColumnas = 1;
    // Bands: heights of Banda0..Banda2 and the pages without footer (PagImpresión).
    double Alto[3] = {10, 10, 10};
    int PagImpresion = 0;
    QList<TObjetoFormato> Objetos; // Objeto1, Objeto2, ... up to the first without Banda

    // The band that repeats: Banda1 of a document, Banda0 of a label format.
    int BandaDetalle() const { return Etiquetas ? 0 : 1; }
    bool EsPaginado() const { return !Texto && !Rollo; }
    // The page as printed, in millimetres (graphic) or columns and lines (text): the paper's
    // size turned by the orientation; for roll paper the length is where it starts.
    QSizeF TamanoPagina() const;
};

// Why a format was refused: nothing is printed from it.
enum TFalloFormato {
    ffNinguno,
    ffNoExiste, // the file is missing
    ffNoValido, // not a format file, damaged, or leaving no room on its page
    ffNoValidoPara, // a document format where labels were expected, or the other way round
};

// The file of the path in any letter case; an old path (drive letter, backslashes) is read with
// "/", and when it is still not found, its file name is sought in `carpetaAlternativa`. Empty
// when there is none.
QString LocalizarFichero(const QString &ruta, const QString &carpetaAlternativa = QString());

// Reads the format file. `etiquetas` is what the caller expects (a label or receipt format).
// Returns ffNinguno and fills `formato`, or the reason of the refusal. Beside the file's own
// faults a format is refused as not valid when it leaves no room on its page: a detail band of
// height 0 or less, no label columns, margins and bands higher than the page or margins wider.
TFalloFormato LeerFormatoFichero(const QString &ruta, bool etiquetas, TFormato &formato);

// The message of a refusal, with the path and the caller's document name, ending in
// "\r\rImpresión cancelada.".
QString MensajeFalloFormato(TFalloFormato fallo, const QString &ruta, const QString &documento);

// Writes the values of the format back into its file, keeping every other key and its order;
// only keys whose value changed are written. False with Ini.errorString() on failure.
bool GuardarFormatoFichero(TFormato &formato);

// NumCopias of section Documento (default 1); 0 when the file does not exist.
int LeerNumCopias(const QString &ruta);
// True when the file exists, is a graphic format and not on roll paper.
bool EsFormatoPaginado(const QString &ruta);

// The size in millimetres of a paper code (0 to 27; 0 and unknown codes A4), portrait; custom
// (27) gives an empty size.
QSizeF TamanoPapel(int papel);
