// Unit AsistenteAnual: what the wizards of the annual forms (347, 180 and 190) share.
//
// Their texts: the two name filters of the annual libraries (the quarterly ones of comun.h plus
// the acute accent "´", and "/" among company names), the postal code of a town text; the key
// filters of their boxes, which filter pasted text as well as typed keys; the word shifts of the
// names grid; the folder tree of the last page and the message after an export.
#pragma once

#include <QString>
#include <QStringList>
#include <QValidator>

class QFileSystemModel;
class QTreeView;
class QWidget;

// Names of natural persons, contacts, streets and places: blank ' , - . A-Z ´ Ç Ñ.
extern const QString CaracteresPersonaAnual;
// Company names and codes: blank & ' , - . / 0-9 : ; A-Z _ ´ Ç Ñ.
extern const QString CaracteresEntidadAnual;

// MayusculasSinAcentos (comun.h), then only the person set kept.
QString TextoNombreAnual(const QString &texto);
// MayusculasSinAcentos, then only the entity set kept.
QString TextoRazonSocialAnual(const QString &texto);
// The name filter of a party by its tax number: the person filter when the number is not empty
// and does not begin with a letter (a natural person's NIF), the entity filter otherwise.
QString FiltroNombrePorNIF(const QString &nif, const QString &nombre);
// The first five characters of a town text when they are five digits whose first two make 1 to
// 52 ("18001 GRANADA" gives "18001"); otherwise empty.
QString CodigoPostalDeCiudad(const QString &texto);

// The 52 province names in the order of the data pages' lists, and the official code of each
// ("01"-"52"); the list index of a code, -1 when no entry maps to it.
const QStringList &ListaProvinciasAnual();
QString CodigoDeProvinciaAnual(int indice);
int IndiceDeProvinciaAnual(const QString &codigo);

// Word shifts of the names grid: the first word moved to the end ("GARCIA LOPEZ ANA" gives
// "LOPEZ ANA GARCIA") and the last word moved to the front (the reverse). The blanks after the
// moved word are dropped. A text without a blank, or whose only blank is its last character, is
// returned as it is.
QString DesplazarIzquierda(const QString &texto);
QString DesplazarDerecha(const QString &texto);

// A key filter for a line edit: it upper-cases letters (accented vowels become plain capitals)
// and drops every character outside its set, then cuts the text to its length, so typing and
// pasting give the same text (the edit's own maximum length must not cut first). Kinds: digits;
// the person or the entity set; a tax number (digits always, one letter while everything before
// it is digits); a date ("-" to "9"; "H" puts today's date in place of the text).
class TFiltroTeclas : public QValidator {
    Q_OBJECT
public:
    // ftNIFExtranjero: ftNIF that lets a leading "X" go before the digits and the letter.
    enum TTipo { ftDigitos, ftPersona, ftEntidad, ftNIF, ftFecha, ftNIFExtranjero };
    // longitud 0: no cut.
    TFiltroTeclas(TTipo tipo, int longitud, QObject *parent = nullptr);
    State validate(QString &texto, int &posicion) const override;
    // The text as the filter leaves it.
    QString Filtrar(const QString &texto) const;

private:
    QString FiltrarSinCortar(const QString &texto) const;
    TTipo tipo_;
    int longitud_;
};

// The folder tree of the last page: folders only, read-only, named "DirTree", starting in the
// user's documents folder. The model is a child of the tree.
QTreeView *CrearArbolCarpetas(QWidget *padre);
// The folder selected in the tree, with no final "/"; empty when none is.
QString CarpetaSeleccionada(const QTreeView *arbol);

// The information text after an export: the folder and the file, then the three paragraphs on
// validating the file with the agency's program.
QString MensajeExportacionAnual(const QString &carpeta, const QString &fichero);
