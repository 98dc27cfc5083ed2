/*
 * Checks bank identifiers by recomputing their check digits, and reshapes them between the spaced
 * IBAN and the classic account. The typed checks (ValidarIBAN, ValidarBIC) and the silent ones for
 * stored data rest on the same string arithmetic, but only the typed ones show messages. Directory
 * lookups cut a four-character bank code from a fixed position, so they depend on the spacing
 * being right. The last two functions fold letters for the bank files, both through SinAcento.
 * Nothing is remembered between calls.
 */
#include "core/bancos.h"

#include "core/teclas.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/textos.h"
#include "platform/db/error.h"
#include "platform/db/field.h"
#include "platform/db/table.h"

#include <QLabel>

#include <optional>

namespace {

bool SoloDigitosNoVacio(QStringView texto)
{
    // The loop below would accept an empty text, having nothing to reject.
    if (texto.isEmpty())
        return false;
    for (QChar c : texto) {
        if (!EsDigito(c))
            return false;
    }
    return true;
}

struct FilaNRBE {
    QString bic;
    QString nombre;
};

// The directory row of a four-digit bank code. A missing or unreadable directory is the same as an
// unlisted bank: the BIC and the name stay empty.
std::optional<FilaNRBE> BuscarBanco(const QString &codigo)
{
    // A short IBAN yields a code of fewer than four characters; it is turned away here before any
    // table is opened.
    if (codigo.size() != 4 || DirRed.isEmpty())
        return std::nullopt;
    try {
        db::Table tabla;
        tabla.open(DirRed, QStringLiteral("NRBE.DBF"), QStringLiteral("NRBE"),
                   db::Table::Access::ReadOnly);
        if (!tabla.findKey({codigo}))
            return std::nullopt;
        return FilaNRBE{tabla.fieldByName(QStringLiteral("BIC11")).asString().trimmed(),
                        tabla.fieldByName(QStringLiteral("NOMBRE")).asString().trimmed()};
    } catch (const db::EngineError &) {
        // Errors from opening, searching or reading all end here; an exception of another type
        // goes on to the caller.
        return std::nullopt;
    }
}

// Index 5 skips "ESkk ": "ES91 2100 0418 4502 0005 1332" gives "2100". The same IBAN without
// blanks would give "1000".
QString BancoDeIBAN(const QString &ibanEspaciado) { return ibanEspaciado.mid(5, 4); }

// The plain letter of an accented vowel, or the character itself.
QChar SinAcento(QChar c)
{
    // Ñ and Ç are not listed because the callers differ on them: MayusculasOEM keeps them,
    // TextoSEPA replaces them itself.
    switch (c.unicode()) {
    case u'À':
    case u'Á':
        return u'A';
    case u'È':
    case u'É':
        return u'E';
    case u'Ì':
    case u'Í':
        return u'I';
    case u'Ò':
    case u'Ó':
        return u'O';
    case u'Ù':
    case u'Ú':
    case u'Ü':
        return u'U';
    case u'à':
    case u'á':
        return u'a';
    case u'è':
    case u'é':
        return u'e';
    case u'ì':
    case u'í':
        return u'i';
    case u'ò':
    case u'ó':
        return u'o';
    case u'ù':
    case u'ú':
    case u'ü':
        return u'u';
    default:
        return c;
    }
}

bool EnJuegoSEPA(QChar c)
{
    // Ranges of code values are compared because QChar's own letter test would also admit accented
    // and non-Latin letters.
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u' ':
    case u'\'':
    case u'(':
    case u')':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u'?':
        return true;
    default:
        return false;
    }
}

} // namespace

// Worked example: "21000418" read from the right gives 8·6 + 1·3 + 4·7 + 0 + 0 + 0 + 1·8 + 2·4 =
// 95; 95 mod 11 is 7, so the digit is '4'. For the account "0200051332" the sum is 105, the
// remainder 6 and the digit '5'.
QChar DigitoControlCCC(const QString &digitos)
{
    static constexpr int pesos[] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    int suma = 0;
    for (qsizetype i = digitos.size() - 1, k = 0; i >= 0; --i, ++k)
        suma += (digitos[i].unicode() - u'0') * pesos[k % 10];
    // The remainder runs from 0 to 10, so r runs from 1 to 11, and the two values that are not a
    // single digit are replaced below.
    const int r = 11 - suma % 11;
    if (r == 11)
        return u'0';
    if (r == 10)
        return u'1';
    return QChar(u'0' + r);
}

int ModuloNumerico(const QString &digitos, int modulo)
{
    // Reducing at every step keeps the value below the modulus, so long texts cannot overflow.
    // 1234 mod 97 goes 1, 12, 26, 70. An empty text gives 0, not -1.
    qint64 valor = 0;
    for (QChar c : digitos) {
        if (!EsDigito(c))
            return -1;
        valor = (valor * 10 + (c.unicode() - u'0')) % modulo;
    }
    return int(valor);
}

QString DigitosControlIBAN(const QString &iban)
{
    if (iban.size() < 24)
        return QString();
    // "00" stands where the check digits go, so those in the text have no influence. E counts as
    // 14 and S as 28, so a Spanish number ends in 142800.
    const QString base = iban.mid(4, 20) + iban.left(2) + QStringLiteral("00");
    QString numero;
    numero.reserve(base.size() * 2);
    for (QChar c : base) {
        if (EsDigito(c))
            numero.append(c);
        else if (c >= u'A' && c <= u'Z')
            numero.append(QString::number(c.unicode() - u'A' + 10));
        else
            return QString();
    }
    // The remainder lies between 0 and 96, so the result runs from "98" down to "02"; 7 gives "91"
    // and 95 gives "03", which is why it is padded.
    const int resto = ModuloNumerico(numero, 97);
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QChar(u'0'));
}

bool CCCCorrecto(const QString &ccc)
{
    const QString digitos = QuitarBlancos(ccc);
    // Length and digits are tested first because the comparisons index into the text and
    // DigitoControlCCC takes digits only.
    return digitos.size() == 20 && SoloDigitosNoVacio(digitos) &&
           digitos[8] == DigitoControlCCC(digitos.left(8)) &&
           digitos[9] == DigitoControlCCC(digitos.mid(10));
}

bool IBANCorrecto(const QString &iban)
{
    const QString texto = QuitarBlancos(iban);
    if (texto.size() < 15 || texto.size() > 34)
        return false;
    const auto mayuscula = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    if (!mayuscula(texto[0]) || !mayuscula(texto[1]) || !EsDigito(texto[2]) || !EsDigito(texto[3]))
        return false;
    // Country and check digits go to the end; each capital counts as its number 10..35.
    QString numero;
    numero.reserve(texto.size() * 2);
    for (QChar c : texto.mid(4) + texto.left(4)) {
        if (EsDigito(c))
            numero.append(c);
        else if (mayuscula(c))
            numero.append(QString::number(c.unicode() - u'A' + 10));
        else
            return false;
    }
    if (ModuloNumerico(numero, 97) != 1)
        return false;
    return !texto.startsWith(QStringLiteral("ES")) ||
           (texto.size() == 24 && CCCCorrecto(texto.mid(4)));
}

bool BICCorrecto(const QString &bic)
{
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (qsizetype i = 0; i < bic.size(); ++i) {
        const QChar c = bic[i];
        const bool mayuscula = c >= u'A' && c <= u'Z';
        // A digit counts only from index 6 on: "ABCDES2A" passes, "ABC1ESAA" does not. Blanks are
        // not removed first, so one anywhere fails.
        if (!mayuscula && (i < 6 || !EsDigito(c)))
            return false;
    }
    return true;
}

// A refused text also reaches the field, as an empty value, so the previous account does not stay
// in it.
void ValidarIBAN(db::Field *campo, const QString &texto, QString &resultado)
{
    resultado = ValidarIBAN(texto);
    if (campo)
        campo->setAsString(resultado);
}

QString ValidarIBAN(const QString &texto)
{
    // A text cut to 30 is still longer than 24, so an overlong entry is refused below, not
    // shortened into an accepted one.
    QString iban = QuitarBlancos(texto).left(30);
    if (iban.isEmpty())
        return QString();
    if (iban.size() != 24) {
        MostrarError(QStringLiteral("El IBAN debe especificarse con sus 24 caracteres."));
        return QString();
    }
    const QString incorrecto = QStringLiteral("IBAN incorrecto");
    const QString entidadOficina = iban.mid(4, 8);
    const QString cuenta = iban.mid(14, 10);
    // Without blanks, bank and branch fill indexes 4 to 11, the two control digits 12 and 13, the
    // account 14 to 23. The digit test comes first, as DigitoControlCCC needs it.
    if (!SoloDigitosNoVacio(iban.mid(4, 20)) || iban[12] != DigitoControlCCC(entidadOficina) ||
        iban[13] != DigitoControlCCC(cuenta)) {
        MostrarError(incorrecto);
        return QString();
    }
    const QString calculados = DigitosControlIBAN(iban);
    const QString tecleados = iban.mid(2, 2);
    // The last 20 characters are known to be digits by now, so this happens only when the country
    // is not two capitals, as in "es".
    if (calculados.isEmpty()) {
        MostrarError(incorrecto);
        return QString();
    }
    if (tecleados != calculados) {
        // Computed check digits never exceed 98, so "99" cannot be a right pair and is free to
        // serve as the request.
        if (tecleados != QStringLiteral("99")) {
            MostrarError(incorrecto);
            return QString();
        }
        if (!Confirmar(QStringLiteral("Los dígitos de control del IBAN no son correctos.\r\r"
                                      "¿Desea que el programa los corrija por usted?")))
            return QString();
        iban.replace(2, 2, calculados);
    }
    // Inserting from the right keeps the smaller positions valid; five blanks turn 24 characters
    // into 29.
    for (int posicion : {20, 16, 12, 8, 4})
        iban.insert(posicion, u' ');
    return iban;
}

void ValidarBIC(db::Field *campo, const QString &texto, QString &resultado)
{
    resultado = ValidarBIC(texto);
    if (campo)
        campo->setAsString(resultado);
}

QString ValidarBIC(const QString &texto)
{
    QString bic = QuitarBlancos(texto).left(11);
    if (bic.isEmpty())
        return QString();
    // Completing comes before the length test, so 8 characters pass it as 11. Only the length is
    // judged here; BICCorrecto looks at the characters.
    if (bic.size() == 8)
        bic += QStringLiteral("XXX");
    if (bic.size() != 11) {
        MostrarError(
            QStringLiteral("El BIC se solicita con 11 caracteres, o en su defecto, con 8."));
        return QString();
    }
    return bic;
}

QString BICDeIBAN(const QString &ibanEspaciado)
{
    if (ibanEspaciado.trimmed().isEmpty())
        return QString();
    const std::optional<FilaNRBE> fila = BuscarBanco(BancoDeIBAN(ibanEspaciado));
    return fila ? fila->bic : QString();
}

QString NombreBancoDeIBAN(const QString &ibanEspaciado, const QString &bic)
{
    if (ibanEspaciado.trimmed().isEmpty() || bic.trimmed().isEmpty())
        return QString();
    const std::optional<FilaNRBE> fila = BuscarBanco(BancoDeIBAN(ibanEspaciado));
    // The directory's BIC was trimmed when read, but the argument is compared as it comes, so
    // padding blanks in it prevent a match.
    return fila && fila->bic == bic ? fila->nombre : QString();
}

void MostrarNombreBanco(const QString &ibanEspaciado, const QString &bic, QLabel *etiqueta)
{
    if (etiqueta)
        etiqueta->setText(NombreBancoDeIBAN(ibanEspaciado, bic));
}

QString IBANDeCuenta(const QString &cuenta)
{
    QString digitos;
    for (QChar c : cuenta)
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    if (digitos.size() != 20)
        return QString();
    // "ES00" only brings the text to the 24 characters DigitosControlIBAN expects.
    // 21000418450200051332 becomes "ES91 2100 0418 4502 0005 1332".
    QString iban =
        QStringLiteral("ES") + DigitosControlIBAN(QStringLiteral("ES00") + digitos) + digitos;
    for (int posicion : {20, 16, 12, 8, 4})
        iban.insert(posicion, u' ');
    return iban;
}

QString BICDeCuenta(const QString &cuenta)
{
    if (cuenta.trimmed().isEmpty())
        return QString();
    const std::optional<FilaNRBE> fila = BuscarBanco(cuenta.left(4));
    return fila ? fila->bic : QString();
}

QString BICDeCuenta(const QString &cuenta, db::Table &nrbe)
{
    const QString banco = cuenta.left(4);
    // The search comes last, so the table is asked only for a four-character code. Unlike in
    // BuscarBanco, engine errors are not caught and reach the caller.
    if (cuenta.trimmed().isEmpty() || banco.size() != 4 || !nrbe.findKey({banco}))
        return QString();
    return nrbe.fieldByName(QStringLiteral("BIC11")).asString().trimmed();
}

QString CCCDeIBAN(const QString &ibanEspaciado)
{
    if (ibanEspaciado.size() != 29)
        return QString();
    // Dropping "ESkk " leaves "2100 0418 4502 0005 1332". Removing the blank at 19 before the one
    // at 14 keeps both indexes right; the new blank at 12 gives "2100 0418 45 0200051332".
    QString ccc = ibanEspaciado.right(24);
    ccc.remove(19, 1);
    ccc.remove(14, 1);
    ccc.insert(12, u' ');
    return ccc;
}

QString MayusculasOEM(const QString &texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        // Upper-casing happens within the Windows code page: a capital outside it (µ, ÿ) is not taken.
        const QChar mayuscula = c.toUpper();
        if (mayuscula.unicode() <= 0xFF)
            c = mayuscula;
        // Each character yields exactly one, so the length never changes: á becomes Á and then A,
        // while ñ becomes Ñ and stays.
        resultado.append(SinAcento(c));
    }
    return resultado;
}

QString TextoSEPA(const QString &texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    for (QChar c : texto) {
        // Letters are replaced before the filter, which would otherwise delete them. "Caña & Cía."
        // becomes "Cana  Cia.", with two blanks where the & was.
        c = SinAcento(c);
        if (c == u'Ñ')
            c = u'N';
        else if (c == u'ñ')
            c = u'n';
        else if (c == u'Ç')
            c = u'C';
        else if (c == u'ç')
            c = u'c';
        if (EnJuegoSEPA(c))
            resultado.append(c);
    }
    return resultado;
}
