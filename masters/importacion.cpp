/*
 * Holds the rules for importing articles, customers and suppliers from a delimited text file.
 * CamposDestino gives the target fields of a kind with their initial assignments. The source bytes
 * are decoded, cut into lines and split into columns, with the separator guessed from the first
 * lines. ValorAsignado then joins both sides, turning an entry's assignment and one split line
 * into the text for its field. The last functions convert that text to numbers, logicals and VAT
 * indexes and check that a number fits its field. The code here neither opens files nor writes
 * records.
 */
#include "masters/importacion.h"

#include "core/basico.h"
#include "core/estado.h"

#include "platform/text/codepage.h"
#include "platform/text/textlines.h"

#include <cmath>

namespace {

// One target field as the tables below declare it. Its position in the table is its entry number,
// which the assignments also use.
struct TEntrada {
    const char *campo;
    const char *titulo; // nullptr: derived from the field name
    // The initial assignment: empty for none, "*n" for the same value as entry n, anything else a
    // fixed text. Once columns are assigned it takes the form "=a+b".
    const char *inicial;
    bool requerido;
};

// The IVA entry holds a rate such as 21, whereas the table's field stores an index; IndiceIVA
// makes the change.
const TEntrada EntradasArticulos[] = {
    {"CODIGO", "Código", "", true},
    {"DESCRIPCIO", "Descripción", "", true},
    {"FAMILIA", nullptr, "", false},
    {"PROVEEDOR", nullptr, "", false},
    {"RFAPROV", "Referencia del proveedor", "", false},
    {"COMPRA", "Precio de compra", "", false},
    {"MARGEN1", "Margen 1", "", false},
    {"VENTA1", "Precio de venta 1", "", false},
    {"MARGEN2", "Margen 2", "", false},
    {"VENTA2", "Precio de venta 2", "", false},
    {"MARGEN3", "Margen 3", "", false},
    {"VENTA3", "Precio de venta 3", "", false},
    {"DESCUENTO", nullptr, "0", true},
    {"SINDTO", "Siempre sin dto.", "No", true},
    {"COMISION", "Comisión", "0", true},
    {"IVAINCL", "IVA incluido", "", true}, // "True" or "False" when prepared
    {"IVA", "IVA", "21", true},
    {"STOCK", "Existencias", "", false},
    {"STOCKMIN", "Existencias mínimas", "", false},
};

// The "*n" texts count positions in this array from 0: "*0" to "*2" are the general name, address
// and town, and "*12" is TELEFONO. Inserting or moving a row above the one referred to means
// renumbering them.
const TEntrada EntradasClientes[] = {
    {"NOMBRE", nullptr, "", true},
    {"DIRECCION", "Dirección", "", true},
    {"CIUDAD", "CP y Población", "", true},
    {"NOMBREF", "Nombre fiscal", "*0", true},
    {"DIRECCIONF", "Dirección fiscal", "*1", true},
    {"CIUDADF", "CP y Población fiscales", "*2", true},
    {"CIF", "CIF", "", false},
    {"TARIFA", nullptr, "1", true},
    {"DESCUENTO", nullptr, "0", true},
    {"RECARGO", "Acogido al RE", "No", true},
    {"RETIENE", nullptr, "No", true},
    {"EXENTO", "Exento de IVA", "No", true},
    {"TELEFONO", "Teléfono", "", false},
    {"MOVIL", "Móvil", "", false},
    {"FAX", nullptr, "*12", false},
    {"DORIZEV", "Correo-e", "", false},
    {"URL", "Sitio en internet", "", false},
    {"CONTACTO", "Persona de contacto", "", false},
    {"RUTA", nullptr, "", false},
    {"FORMAPAGO", "Forma de pago", "", false},
    {"DIASPAGO", "Días de pago", "", false},
    {"DOMICILIA", "Domiciliación", "", false},
    {"CCC", "IBAN", "", false},
    {"BIC", "BIC", "", false},
    {"LIBRE1", "Campo libre 1", "", false},
    {"LIBRE2", "Campo libre 2", "", false},
    {"LIBRE3", "Campo libre 3", "", false},
};

// Positions differ from the customers' table: here TELEFONO is entry 7, so FAX follows "*7". Keep
// the references in step when rows move.
const TEntrada EntradasProveedores[] = {
    {"NOMBRE", nullptr, "", true},
    {"DIRECCION", "Dirección", "", true},
    {"CIUDAD", "CP y Población", "", true},
    {"NOMBREF", "Nombre fiscal", "*0", true},
    {"DIRECCIONF", "Dirección fiscal", "*1", true},
    {"CIUDADF", "CP y Población fiscales", "*2", true},
    {"CIF", "CIF", "", false},
    {"TELEFONO", "Teléfono", "", false},
    {"MOVIL", "Móvil", "", false},
    {"FAX", nullptr, "*7", false},
    {"DORIZEV", "Correo-e", "", false},
    {"URL", "Sitio en internet", "", false},
    {"CONTACTO", "Persona de contacto", "", false},
    {"RETENCION", "Retención", "0", true},
    {"EXENTO", "Factura IVA", "No", true},
    {"FORMAPAGO", "Forma de pago", "", false},
    {"DIASPAGO", "Días de pago", "", false},
    {"LIBRE1", "Campo libre 1", "", false},
    {"LIBRE2", "Campo libre 2", "", false},
    {"LIBRE3", "Campo libre 3", "", false},
};

// What each kind of import writes to, in the order of TTipoImportacion.
struct TClaseImportacion {
    // The arrays differ in length, so each row carries a pointer and a count.
    const TEntrada *entradas;
    qsizetype numEntradas;
    const char *tabla; // the table file
    const char *etiqueta; // the tag of its key
    const char *plural; // the records, in the words of the last page
    const char *nombreClave; // the key, likewise
};

// Articles are matched by code, customers and suppliers by name; neither of the latter two has a
// CODIGO entry to import.
const TClaseImportacion Clases[] = {
    {EntradasArticulos, std::size(EntradasArticulos), "articulo.dbf", "CODIGO", "artículos",
     "código"},
    {EntradasClientes, std::size(EntradasClientes), "cliente.dbf", "NOMBRE", "clientes", "nombre"},
    {EntradasProveedores, std::size(EntradasProveedores), "proveedo.dbf", "NOMBRE", "proveedores",
     "nombre"},
};

// The kind's row; nullptr for tiNinguno or any other number.
const TClaseImportacion *Clase(int tipo)
{
    return tipo >= 0 && tipo < int(std::size(Clases)) ? &Clases[tipo] : nullptr;
}

// Makes a caption from a field name: "FAMILIA" gives "Familia", and a final 1, 2 or 3 is set
// apart, so "LIBRE1" would give "Libre 1". The name must not be empty, because its last character
// is read.
QString TituloDerivado(const QString &campo)
{
    QString t = campo.left(1) + campo.mid(1).toLower();
    const QChar ultimo = t.back();
    if (ultimo >= u'1' && ultimo <= u'3')
        t.insert(t.size() - 1, u' ');
    return t;
}

// Meant for initial values, where none starts with "=". A text with columns would pass as literal
// here.
bool EsLiteral(const QString &asignacion)
{
    return !asignacion.isEmpty() && !asignacion.startsWith(u'*');
}

// The columns' texts of an assignment "=a+b+c".
QString Concatenar(QStringView columnas, const QStringList &registro)
{
    QString valor;
    for (QStringView parte : columnas.split(u'+')) {
        bool ok = false;
        const int n = parte.trimmed().toInt(&ok);
        // A column that is no number or that the line does not have gives empty text, so short
        // lines are accepted.
        const QString texto = ok && n >= 0 && n < registro.size() ? registro.at(n) : QString();
        // The blank goes in only once there is some text, so empty leading columns leave none in
        // front. With the columns "Ana", "x", "Calle", the assignment "=2+0" gives "Calle Ana".
        if (!valor.isEmpty())
            valor += u' ';
        valor += texto;
    }
    return valor;
}

QString Evaluar(const QString &asignacion, const QStringList &registro)
{
    if (asignacion.startsWith(u'='))
        return Concatenar(QStringView(asignacion).mid(1), registro);
    return asignacion;
}

} // namespace

QList<TCampoDestino> CamposDestino(int tipo)
{
    const TClaseImportacion *clase = Clase(tipo);
    if (!clase)
        return {};
    QList<TCampoDestino> campos;
    for (qsizetype i = 0; i < clase->numEntradas; ++i) {
        const TEntrada &e = clase->entradas[i];
        TCampoDestino c;
        c.Campo = QString::fromLatin1(e.campo);
        c.Titulo = e.titulo ? QString::fromUtf8(e.titulo) : TituloDerivado(c.Campo);
        // Applied to declared and derived captions alike, so the tax appears under the name the
        // program is set to use.
        c.Titulo.replace(QStringLiteral("IVA"), NombreIVA);
        c.Inicial = QString::fromUtf8(e.inicial);
        // The only initial value that depends on the options; it is read at each call, so a change
        // of the option shows the next time.
        if (tipo == tiArticulos && c.Campo == u"IVAINCL")
            c.Inicial =
                OpcionesDM.IvaIncluidoArticulos ? QStringLiteral("True") : QStringLiteral("False");
        // A field that starts with a fixed value may not be left blank, even if its row does not
        // mark it as required.
        c.Requerido = e.requerido || EsLiteral(c.Inicial);
        campos.append(c);
    }
    return campos;
}

QString TablaDestino(int tipo)
{
    const TClaseImportacion *clase = Clase(tipo);
    return clase ? QString::fromLatin1(clase->tabla) : QString();
}

QString EtiquetaDestino(int tipo)
{
    const TClaseImportacion *clase = Clase(tipo);
    return clase ? QString::fromLatin1(clase->etiqueta) : QString();
}

QString PluralDestino(int tipo)
{
    const TClaseImportacion *clase = Clase(tipo);
    return clase ? QString::fromUtf8(clase->plural) : QString();
}

QString NombreClaveDestino(int tipo)
{
    const TClaseImportacion *clase = Clase(tipo);
    return clase ? QString::fromUtf8(clase->nombreClave) : QString();
}

// ---- The source file ----

QString DecodificarFichero(QByteArrayView bytes)
{
    // Text in a single-byte code page with accented letters is rarely valid UTF-8, so validity
    // decides between the two. Plain ASCII reads the same either way.
    if (text::isValidUtf8(bytes)) {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        return QString::fromUtf8(bytes);
    }
    return text::toUnicode(bytes, text::CodePage::Windows1252);
}

// Hands out the next line without its line end and returns false at the end, leaving the argument
// untouched. Blank lines are delivered and counted, but a final line feed does not produce an
// extra one.
bool TLectorLineas::Siguiente(QStringView &linea)
{
    if (pos_ >= texto_.size())
        return false;
    qsizetype fin = texto_.indexOf(u'\n', pos_);
    const qsizetype siguiente = fin < 0 ? texto_.size() : fin + 1;
    if (fin < 0)
        fin = texto_.size();
    // Handles CR LF: in "ab\r\ncd" the line feed is at 3, the end steps back to 2 and the next
    // line starts at 4.
    if (fin > pos_ && texto_.at(fin - 1) == u'\r')
        --fin;
    linea = texto_.mid(pos_, fin - pos_);
    pos_ = siguiente;
    ++numero_;
    return true;
}

// Copies the lines, so the result does not depend on the source text staying alive. A shorter file
// gives fewer than n.
QStringList PrimerasLineas(QStringView texto, int n)
{
    QStringList lineas;
    TLectorLineas lector(texto);
    QStringView linea;
    while (lineas.size() < n && lector.Siguiente(linea))
        lineas.append(linea.toString());
    return lineas;
}

// Takes one field off the front of the line and moves the view past its separator. Quotes count
// only when the field starts with one; inside them the separator is plain text and a doubled quote
// stands for one. With ";" the line "a;b";c gives a;b and leaves c.
QString SiguienteCampo(QStringView &linea, QChar separador)
{
    QString campo;
    if (linea.startsWith(u'"')) {
        // If no closing quote is found, the index ends at the line's size and the field takes the
        // whole rest of the line.
        qsizetype i = 1;
        for (; i < linea.size(); ++i) {
            if (linea.at(i) != u'"') {
                campo += linea.at(i);
            } else if (i + 1 < linea.size() && linea.at(i + 1) == u'"') {
                campo += u'"';
                ++i;
            } else {
                break; // the closing quote
            }
        }
        // After the closing quote comes its separator, which is consumed. Text between the two
        // (a hand-written "12" x 3) still belongs to this field rather than starting another,
        // which would shift every later column of the line.
        qsizetype resto = qMin(i + 1, linea.size());
        const qsizetype sep = linea.indexOf(separador, resto);
        const qsizetype fin = sep < 0 ? linea.size() : sep;
        campo += linea.mid(resto, fin - resto);
        linea = linea.mid(sep < 0 ? linea.size() : sep + 1);
        return campo;
    }
    const qsizetype sep = linea.indexOf(separador);
    if (sep < 0) {
        campo = linea.toString();
        // The last field empties the view, which is what ends the loop in DividirLinea.
        linea = linea.mid(linea.size());
    } else {
        campo = linea.left(sep).toString();
        linea = linea.mid(sep + 1);
    }
    return campo;
}

QStringList DividirLinea(QStringView linea, QChar separador)
{
    QStringList campos;
    // An empty field between separators is kept, but one after the last separator is not: "a;;b;"
    // gives "a", "" and "b". Concatenar reads the absent column as empty.
    while (!linea.isEmpty())
        campos.append(SiguienteCampo(linea, separador));
    return campos;
}

// A rough test that the file is text with data: over ten characters, at least half of them
// unaccented letters or digits. The half is rounded down, so a line of 11 needs 5.
bool PrimeraLineaValida(QStringView linea)
{
    if (linea.size() <= 10)
        return false;
    qsizetype alfanumericos = 0;
    for (QChar c : linea) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            ++alfanumericos;
    }
    return alfanumericos >= linea.size() / 2;
}

std::optional<QChar> DetectarSeparador(const QStringList &primeras)
{
    if (primeras.isEmpty() || !PrimeraLineaValida(primeras.first()))
        return std::nullopt;
    // A tab hardly ever occurs inside data, so one in the first line settles the matter before the
    // other two are counted.
    if (primeras.first().contains(u'\t'))
        return QChar(u'\t');
    // A candidate must appear in every line looked at, up to ten, within the first 255 characters.
    // One line without it rules it out, and so does a blank line.
    bool comas = true, puntosYComas = true;
    qsizetype comasPrimera = 0, puntosYComasPrimera = 0;
    for (int i = 0; i < primeras.size() && i < 10; ++i) {
        const QStringView inicio = QStringView(primeras.at(i)).left(255);
        const qsizetype c = inicio.count(u','), p = inicio.count(u';');
        comas = comas && c > 0;
        puntosYComas = puntosYComas && p > 0;
        if (i == 0)
            comasPrimera = c, puntosYComasPrimera = p;
    }
    // Both may pass when one is also used inside the values, as in decimal commas. The more
    // frequent in the first line wins, and a tie goes to the semicolon: 3 commas against 3
    // semicolons gives ";".
    if (comas && puntosYComas)
        return comasPrimera > puntosYComasPrimera ? QChar(u',') : QChar(u';');
    if (comas)
        return QChar(u',');
    if (puntosYComas)
        return QChar(u';');
    return std::nullopt;
}

// ---- Assignments ----

QString ValorAsignado(const QStringList &asignaciones, int entrada, const QStringList &registro)
{
    if (entrada < 0 || entrada >= asignaciones.size())
        return {};
    const QString &asignacion = asignaciones.at(entrada);
    // A reference is followed one step only, so entries that name each other cannot loop. If FAX
    // is "*7" and entry 7 is "=4", FAX receives column 4.
    if (asignacion.startsWith(u'*')) {
        bool ok = false;
        const int otra = asignacion.mid(1).toInt(&ok);
        if (!ok || otra < 0 || otra >= asignaciones.size())
            return {};
        return Evaluar(asignaciones.at(otra), registro);
    }
    return Evaluar(asignacion, registro);
}

// The first column replaces a fixed text or a reference, and later ones are added: "No" with
// column 3 becomes "=3", then with column 5 "=3+5".
QString AsignarColumna(const QString &asignacion, int columna)
{
    if (asignacion.startsWith(u'='))
        return asignacion + u'+' + QString::number(columna);
    return u'=' + QString::number(columna);
}

bool ComprobarAsignaciones(const QList<TCampoDestino> &campos, const QStringList &asignaciones)
{
    // Both lists go by position. An assignment list that is too short fails at the first required
    // field beyond its end, while optional ones may be absent.
    for (int i = 0; i < campos.size(); ++i)
        if (campos.at(i).Requerido && (i >= asignaciones.size() || asignaciones.at(i).isEmpty()))
            return false;
    return true;
}

// True while an entry still has its fixed initial value, as opposed to a column or another text
// chosen by the user. Typing that same value by hand cannot be told apart from leaving it.
bool ConservaExistentes(const TCampoDestino &campo, const QString &asignacion)
{
    return EsLiteral(campo.Inicial) && asignacion == campo.Inicial;
}

// ---- Conversions ----

std::optional<double> ValorNumerico(QStringView valor)
{
    const QStringView t = valor.trimmed();
    // A comma anywhere makes every dot a thousands mark: "1.234,56" becomes "1234,56". Without a
    // comma, a single dot is the decimal point, so "1.234" is a little over one, while "1.234.567"
    // loses both dots.
    const bool coma = t.contains(u',');
    const qsizetype puntos = t.count(u'.');
    QString limpio;
    limpio.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u == '.') {
            if (!coma && puntos == 1)
                limpio += u','; // the decimal point of "12.50"
            // otherwise a thousands separator, dropped
        } else if (u == ',' || u == '-' || (u >= '0' && u <= '9')) {
            limpio += c;
        }
        // anything else (blanks, a currency or percent mark) is dropped
    }
    // What is left must read as one number: an optional leading "-", digits, at most one ",".
    qsizetype digitos = 0, comas = 0;
    for (qsizetype i = 0; i < limpio.size(); ++i) {
        const QChar c = limpio.at(i);
        // A minus sign is accepted only in front, so ranges or dates such as "10-12" are refused
        // instead of being read as 1012.
        if (c == u'-' && i != 0)
            return std::nullopt;
        if (c == u',')
            ++comas;
        else if (c != u'-')
            ++digitos;
    }
    // Refuses text without digits, which includes an empty value, so the caller can tell "no
    // number" from zero.
    if (digitos == 0 || comas > 1)
        return std::nullopt;
    return TextoAReal(limpio);
}

bool ValorLogico(QStringView valor)
{
    if (valor == u"0")
        return false;
    if (valor.isEmpty())
        return true;
    // Only the first letter counts, in either case: "No", "n" and "False" are false, "True" and
    // "1" are true.
    const QChar c = valor.front().toUpper();
    return c != u'F' && c != u'N';
}

std::optional<int> IndiceIVA(double tipo)
{
    // Rates are compared with a small tolerance because they are floating-point values. If two
    // entries share a rate, the first is returned; an unknown rate gives no index.
    for (int i = 0; i < int(TiposIVA.size()); ++i)
        if (std::abs(TiposIVA[i].IVA - tipo) < 1e-9)
            return i;
    return std::nullopt;
}

bool CabeNumero(double valor, int ancho, int decimales)
{
    // Needed before the length test, since "inf" and "nan" are short enough to pass it.
    if (!std::isfinite(valor))
        return false;
    // The sign and the point take up width, and rounding comes first. With width 6 and 2 decimals,
    // 999.99 fits, but 999.999 turns into "1000.00", seven characters, and does not.
    return QString::number(valor, 'f', decimales).size() <= ancho;
}
