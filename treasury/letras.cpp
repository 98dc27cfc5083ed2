/*
 * Spells amounts of money in Castilian, Galician, Catalan or Basque. ImporteEnLetra picks the
 * language function; that function takes the amount apart with Descomponer, spells the whole part
 * and the cents, adds the currency and cent names, and hands the text to Terminar. The number
 * functions nest: hundreds call tens, tens call units, and the thousands and millions are built on
 * the hundreds. Their results may hold double or trailing blanks that Terminar alone removes, so
 * they are not ready to print by themselves. Nothing is kept between calls but constant word
 * tables.
 */
#include "treasury/letras.h"

#include "platform/text/numformat.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr qsizetype kLongitudMaxima = 255;

// The amount split into whole units and cents, read from the amount rounded to cents as its
// figures show it (RedondearImporte in euros: 2.385 is 2,39 and 1.005 is 1,01), so the words
// always say the figures; 0,995 carries to 1,00.
struct Partes {
    qint64 entero = 0;
    int centimos = 0;
    // Stays false when the rounded amount is not below 10^15; the callers then return an empty
    // text.
    bool valido = false;
};

Partes Descomponer(double importe)
{
    Partes p;
    const double redondeado = RedondearImporte(moEuros, std::fabs(importe));
    // Written as a negated less-than so that NaN is refused too, since no comparison with NaN is
    // true. The limit also keeps the whole part well inside qint64.
    if (!(redondeado < 1e15))
        return p;
    // The figures with two decimals, taken apart as digits: no binary fraction in between.
    const QString cifras = text::formatFixed(redondeado, 2);
    // Relies on formatFixed writing this same separator and no grouping marks, because toLongLong
    // gives 0 for text it cannot read whole. 1234.05 splits into "1234" and "05", that is 1234 and
    // 5 cents.
    const qsizetype coma = cifras.indexOf(text::kDecimalSeparator);
    p.entero = cifras.left(coma).toLongLong();
    p.centimos = cifras.mid(coma + 1).toInt();
    p.valido = true;
    return p;
}

// Capital first letter, single blanks, no trailing blank, at most 255 characters.
QString Terminar(QString texto)
{
    // Repeated because one pass only halves a longer run: four blanks become two. Double blanks
    // arise at the joints, as in 200000, built as "doscientos " followed by " mil ".
    while (texto.contains(QStringLiteral("  ")))
        texto.replace(QStringLiteral("  "), QStringLiteral(" "));
    // Trimming comes before the capital so that position 0 holds a letter, and the test below
    // keeps the index off an empty text.
    texto = texto.trimmed();
    if (!texto.isEmpty())
        texto[0] = texto[0].toUpper();
    return texto.left(kLongitudMaxima);
}

// Makes the singular of a currency name whose plural only adds a letter: "pesetas" gives "peseta"
// and "euros" gives "euro".
QString SinUltima(const QString &nombre) { return nombre.left(nombre.size() - 1); }

using CentenasEnLetra = QString (*)(int, bool);

// A whole number as Castilian, Galician and Catalan say it: the millions ("un millón " for one,
// the number and `varios` for more), then the thousands ("mil " for one, the hundreds and " mil "
// for more), then the hundreds.
QString NumeroRomance(qint64 w, bool femenino, CentenasEnLetra centenas, const QString &unMillon,
                      const QString &varios)
{
    // 2345678 splits into 2 millions, 345 thousands and a rest of 678.
    const qint64 millones = w / 1000000;
    const int miles = int((w / 1000) % 1000);
    const int resto = int(w % 1000);
    QString texto;
    // The count of millions is spelled in the masculine whatever the currency, so two million
    // pesetas start with "dos" while 200000 start with "doscientas". It recurses instead of
    // calling `centenas` because it can pass 999, the most that function takes: 1500 millions read
    // "mil quinientos millones".
    if (millones == 1)
        texto += unMillon;
    else if (millones > 1)
        texto += NumeroRomance(millones, false, centenas, unMillon, varios) + varios;
    // One thousand is "mil" without a word for one, and no thousands add nothing.
    if (miles == 1)
        texto += QStringLiteral("mil ");
    else if (miles > 1)
        texto += centenas(miles, femenino) + QStringLiteral(" mil ");
    // A rest of 0 adds an empty string, so w = 0 gives an empty text; callers must deal with a
    // zero whole part themselves.
    return texto + centenas(resto, femenino);
}

// ---- Castilian ----

QString UnidadCastellano(int n, bool femenino)
{
    // Indexed by the number itself, so n must be 0 to 29. Entry 0 is empty so that round figures
    // such as 100 or 2000 add no word.
    static const char16_t *const unidades[] = {u"",
                                               u"un",
                                               u"dos",
                                               u"tres",
                                               u"cuatro",
                                               u"cinco",
                                               u"seis",
                                               u"siete",
                                               u"ocho",
                                               u"nueve",
                                               u"diez",
                                               u"once",
                                               u"doce",
                                               u"trece",
                                               u"catorce",
                                               u"quince",
                                               u"dieciséis",
                                               u"diecisiete",
                                               u"dieciocho",
                                               u"diecinueve",
                                               u"veinte",
                                               u"veintiún",
                                               u"veintidós",
                                               u"veintitrés",
                                               u"veinticuatro",
                                               u"veinticinco",
                                               u"veintiséis",
                                               u"veintisiete",
                                               u"veintiocho",
                                               u"veintinueve"};
    // Below 30 only 1 and 21 change with the gender; the rest come straight from the table.
    if (femenino && n == 1)
        return QStringLiteral("una");
    if (femenino && n == 21)
        return QStringLiteral("veintiuna");
    return QString::fromUtf16(unidades[n]);
}

QString DecenasCastellano(int n, bool femenino)
{
    // The first three entries are never read, as numbers under 30 are single words of the unit
    // table; they keep the index equal to the tens digit.
    static const char16_t *const decenas[] = {u"",         u"",          u"",        u"treinta",
                                              u"cuarenta", u"cincuenta", u"sesenta", u"setenta",
                                              u"ochenta",  u"noventa"};
    if (n < 30)
        return UnidadCastellano(n, femenino);
    QString texto = QString::fromUtf16(decenas[n / 10]);
    // 31 gives "treinta y un", or "treinta y una" in the feminine, while 30 stops at "treinta".
    if (n % 10)
        texto += QStringLiteral(" y ") + UnidadCastellano(n % 10, femenino);
    return texto;
}

QString CentenasCastellano(int n, bool femenino)
{
    // Stems that still need their gender ending. The first two entries are only place holders,
    // since numbers under 200 return earlier.
    static const char16_t *const centenas[] = {
        u"",         u"",          u"doscient",  u"trescient", u"cuatrocient",
        u"quinient", u"seiscient", u"setecient", u"ochocient", u"novecient"};
    if (n < 100)
        return DecenasCastellano(n, femenino);
    // Exactly 100 is "cien"; from 101 to 199 the word is "ciento", so 121 gives "ciento veintiún".
    if (n == 100)
        return QStringLiteral("cien");
    if (n < 200)
        return QStringLiteral("ciento ") + DecenasCastellano(n - 100, femenino);
    // 531 is "quinient" + "o" + "s " + "treinta y un"; the feminine puts "a" in the ending and
    // "una" at the end. For 500 the blank after the "s" is left for Terminar.
    return QString::fromUtf16(centenas[n / 100]) + (femenino ? u'a' : u'o') + QStringLiteral("s ") +
           DecenasCastellano(n % 100, femenino);
}

QString NumeroCastellano(qint64 w, bool femenino)
{
    return NumeroRomance(w, femenino, CentenasCastellano, QStringLiteral("un millón "),
                         QStringLiteral(" millones "));
}

// ---- Galician ----

QString UnidadGallego(int n, bool femenino)
{
    // The table stops at 23 because 21 to 23 have accents or feminine forms of their own.
    static const char16_t *const unidades[] = {
        u"",         u"un",       u"dous",    u"tres",    u"catro",     u"cinco",
        u"seis",     u"sete",     u"oito",    u"nove",    u"dez",       u"once",
        u"doce",     u"trece",    u"catorce", u"quince",  u"dezaseis",  u"dezasete",
        u"dezaoito", u"dezanove", u"vinte",   u"vinteún", u"vintedous", u"vintetrés"};
    // 24 to 29 are "vinte" plus the unit, so 25 gives "vintecinco". Callers pass at most 29, so
    // the recursion goes one level deep.
    if (n >= 24)
        return QStringLiteral("vinte") + UnidadGallego(n - 20, femenino);
    if (femenino) {
        // Galician inflects 2 as well as 1, and therefore 22 as well as 21.
        switch (n) {
        case 1:
            return QStringLiteral("unha");
        case 2:
            return QStringLiteral("dúas");
        case 21:
            return QStringLiteral("vinteunha");
        case 22:
            return QStringLiteral("vintedúas");
        default:
            break;
        }
    }
    return QString::fromUtf16(unidades[n]);
}

QString DecenasGallego(int n, bool femenino)
{
    static const char16_t *const decenas[] = {u"",        u"",          u"",        u"trinta",
                                              u"corenta", u"cincuenta", u"sesenta", u"setenta",
                                              u"oitenta", u"noventa"};
    if (n < 30)
        return UnidadGallego(n, femenino);
    // Same build as in Castilian but joined with "e": 45 gives "corenta e cinco".
    QString texto = QString::fromUtf16(decenas[n / 10]);
    if (n % 10)
        texto += QStringLiteral(" e ") + UnidadGallego(n % 10, femenino);
    return texto;
}

QString CentenasGallego(int n, bool femenino)
{
    if (n < 100)
        return DecenasGallego(n, femenino);
    if (n == 100)
        return QStringLiteral("cen");
    if (n < 200)
        return QStringLiteral("cento ") + DecenasGallego(n - 100, femenino);
    // 200 has a case of its own because its first half changes with the gender too, "dous" or
    // "duas", and not just the ending.
    if (n < 300)
        return (femenino ? QStringLiteral("duascentas ") : QStringLiteral("douscentos ")) +
               DecenasGallego(n - 200, femenino);
    // From 300 on the unit is a fixed prefix and the gender shows only in the ending: 345 gives
    // "trescentos corenta e cinco" or "trescentas corenta e cinco".
    return UnidadGallego(n / 100, false) + QStringLiteral("cent") + (femenino ? u'a' : u'o') +
           QStringLiteral("s ") + DecenasGallego(n % 100, femenino);
}

QString NumeroGallego(qint64 w, bool femenino)
{
    return NumeroRomance(w, femenino, CentenasGallego, QStringLiteral("un millón "),
                         QStringLiteral(" millóns "));
}

// ---- Catalan ----

QString UnidadCatalan(int n, bool femenino)
{
    // Goes up to 19 only: the Catalan twenties are composed in DecenasCatalan, so n must stay
    // below 20.
    static const char16_t *const unidades[] = {
        u"",        u"un",     u"dos",   u"tres",   u"quatre", u"cinc",  u"sis",
        u"set",     u"vuit",   u"nou",   u"deu",    u"onze",   u"dotze", u"tretze",
        u"catorze", u"quinze", u"setze", u"disset", u"divuit", u"dinou"};
    if (femenino && n == 1)
        return QStringLiteral("una");
    // CentenasCatalan uses this form as well, for the 2 of "dues-centes".
    if (femenino && n == 2)
        return QStringLiteral("dues");
    return QString::fromUtf16(unidades[n]);
}

QString DecenasCatalan(int n, bool femenino)
{
    static const char16_t *const decenas[] = {u"",         u"",          u"vint",     u"trenta",
                                              u"quaranta", u"cinquanta", u"seixanta", u"setanta",
                                              u"vuitanta", u"noranta"};
    if (n < 20)
        return UnidadCatalan(n, femenino);
    QString texto = QString::fromUtf16(decenas[n / 10]);
    // The twenties join with "-i-" and the other tens with a bare hyphen: 23 gives "vint-i-tres"
    // and 45 "quaranta-cinc".
    if (n % 10)
        texto += (n < 30 ? QStringLiteral("-i-") : QStringLiteral("-")) +
                 UnidadCatalan(n % 10, femenino);
    return texto;
}

QString CentenasCatalan(int n, bool femenino)
{
    if (n < 100)
        return DecenasCatalan(n, femenino);
    // 100 needs no case of its own here: it gives "cent " with nothing after it, and the blank is
    // trimmed later.
    if (n < 200)
        return QStringLiteral("cent ") + DecenasCatalan(n - 100, femenino);
    // Both the unit and the ending follow the gender: 200 is "dos-cents" with euros and
    // "dues-centes" with pesetas.
    return UnidadCatalan(n / 100, femenino) + QStringLiteral("-cent") +
           (femenino ? QStringLiteral("es ") : QStringLiteral("s ")) +
           DecenasCatalan(n % 100, femenino);
}

QString NumeroCatalan(qint64 w, bool femenino)
{
    return NumeroRomance(w, femenino, CentenasCatalan, QStringLiteral("un milió "),
                         QStringLiteral(" milions "));
}

// ---- Basque ----

QString UnidadEuskera(int n)
{
    static const char *const unidades[] = {
        "",        "bat",      "bi",        "hiru",      "lau",        "bost",     "sei",
        "zazpi",   "zortzi",   "bederatzi", "hamar",     "hamaika",    "hamabi",   "hamahiru",
        "hamalau", "hamabost", "hamasei",   "hamazazpi", "hemezortzi", "hemeretzi"};
    return QString::fromLatin1(unidades[n]);
}

QString DecenasEuskera(int n)
{
    // Basque counts these numbers by twenties: the table is indexed by n / 20 and a rest of 1 to
    // 19 follows "ta". 75 is 3 twenties and 15, "hirurogeita hamabost".
    static const char *const veintenas[] = {"", "hogei", "berrogei", "hirurogei", "laurogei"};
    if (n < 20)
        return UnidadEuskera(n);
    QString texto = QString::fromLatin1(veintenas[n / 20]);
    if (n % 20)
        texto += QStringLiteral("ta ") + UnidadEuskera(n % 20);
    return texto;
}

QString CentenasEuskera(int n)
{
    static const char *const centenas[] = {
        "",         "ehun",     "berrehun",   "hirurehun",   "laurehun",
        "bostehun", "seirehun", "zazpirehun", "zortzirehun", "bederatzirehun"};
    const int resto = n % 100;
    QString texto = QString::fromLatin1(centenas[n / 100]);
    // "eta" is written only between hundreds and a rest: 121 gives "ehun eta hogeita bat", while
    // 21 alone gives "hogeita bat".
    if (resto)
        texto += (n >= 100 ? QStringLiteral(" eta ") : QString()) + DecenasEuskera(resto);
    return texto;
}

// Takes no gender, unlike the other three languages, and like them gives an empty text for 0.
QString NumeroEuskera(qint64 w)
{
    const qint64 millones = w / 1000000;
    const int miles = int((w / 1000) % 1000);
    const int resto = int(w % 1000);
    QString texto;
    // A single million puts its "bat" after the noun; larger counts go before it and recurse, as
    // they may pass 999.
    if (millones == 1)
        texto += QStringLiteral("milioi bat ");
    else if (millones > 1)
        texto += NumeroEuskera(millones) + QStringLiteral(" milioi ");
    if (miles == 0)
        return texto + CentenasEuskera(resto);
    // One thousand is plain "mila", so a count is written only from 2 on.
    if (miles > 1)
        texto += CentenasEuskera(miles) + u' ';
    texto += QStringLiteral("mila ");
    // After "mila" the "eta" is added only when no hundreds follow: 1005 gives "mila eta bost".
    // 1234 gives "mila berrehun eta hogeita hamalau", where CentenasEuskera supplies the "eta".
    if (resto >= 1 && resto <= 99)
        texto += QStringLiteral("eta ");
    return texto + CentenasEuskera(resto);
}

} // namespace

namespace {

using NumeroEnLetra = QString (*)(qint64, bool);
using DecenasEnLetra = QString (*)(int, bool);

// Castilian and Galician say an amount the same way and differ only in their numbers and in the
// word that joins the cents ("con", "e").
QString ImporteEnLetraRomance(TMoneda moneda, double importe, NumeroEnLetra numero,
                              DecenasEnLetra decenas, const QString &conector)
{
    const Partes p = Descomponer(importe);
    if (!p.valido)
        return QString();
    // Indexed by the TMoneda value, so this order depends on pesetas being 1 and euros 2 in that
    // enum. Other currencies are kept away from the index and get no name.
    static const QStringList nombres = {QString(), QStringLiteral("pesetas"),
                                        QStringLiteral("euros")};
    const QString nombre = (moneda == moPesetas || moneda == moEuros) ? nombres[moneda] : QString();
    const QString centimo =
        p.centimos == 1 ? QStringLiteral(" céntimo") : QStringLiteral(" céntimos");
    QString texto;
    // Zero is written here because the number functions return an empty text for it.
    if (p.entero == 0 && p.centimos == 0) {
        texto = QStringLiteral("cero");
        if (!nombre.isEmpty())
            texto += u' ' + nombre;
    } else if (p.entero == 0) {
        // Cents alone name the currency in the singular: 0.50 in euros gives "Cincuenta céntimos
        // de euro". At most 99 cents can arrive, so the tens function is enough.
        texto = decenas(p.centimos, false) + centimo;
        if (!nombre.isEmpty())
            texto += QStringLiteral(" de ") + SinUltima(nombre);
    } else {
        // 21 gives "Veintiuna pesetas" but "Veintiún euros". With cents, 1234.05 euros give "Mil
        // doscientos treinta y cuatro euros con cinco céntimos".
        texto = numero(p.entero, moneda != moEuros);
        // Only the whole part decides the number of the name: 1.50 reads "Un euro con cincuenta
        // céntimos".
        if (!nombre.isEmpty())
            texto += u' ' + (p.entero == 1 ? SinUltima(nombre) : nombre);
        if (p.centimos > 0)
            texto += u' ' + conector + u' ' + decenas(p.centimos, false) + centimo;
    }
    return Terminar(texto);
}

} // namespace

QString ImporteEnLetraCastellano(TMoneda moneda, double importe)
{
    return ImporteEnLetraRomance(moneda, importe, NumeroCastellano, DecenasCastellano,
                                 QStringLiteral("con"));
}

QString ImporteEnLetraGallego(TMoneda moneda, double importe)
{
    return ImporteEnLetraRomance(moneda, importe, NumeroGallego, DecenasGallego,
                                 QStringLiteral("e"));
}

QString ImporteEnLetraCatalan(TMoneda moneda, double importe)
{
    const Partes p = Descomponer(importe);
    if (!p.valido)
        return QString();
    // Singular and plural are held apart because "pessetes" does not become "pesseta" by losing
    // its last letter, so SinUltima would not serve.
    QString nombre, singular;
    if (moneda == moPesetas) {
        nombre = QStringLiteral("pessetes");
        singular = QStringLiteral("pesseta");
    } else if (moneda == moEuros) {
        nombre = QStringLiteral("euros");
        singular = QStringLiteral("euro");
    }
    const QString centim = p.centimos == 1 ? QStringLiteral(" cèntim") : QStringLiteral(" cèntims");
    QString texto;
    if (p.entero == 0 && p.centimos == 0) {
        texto = QStringLiteral("zero");
        if (!nombre.isEmpty())
            texto += u' ' + nombre;
    } else if (p.entero == 0) {
        texto = DecenasCatalan(p.centimos, false) + centim;
        // "de" elides before the vowel of "euro": 0.50 gives "Cinquanta cèntims d'euro". Without a
        // known currency the cents stand alone.
        if (moneda == moPesetas)
            texto += QStringLiteral(" de ") + singular;
        else if (moneda == moEuros)
            texto += QStringLiteral(" d'") + singular;
    } else {
        texto = NumeroCatalan(p.entero, moneda != moEuros);
        if (!nombre.isEmpty())
            texto += u' ' + (p.entero == 1 ? singular : nombre);
        if (p.centimos > 0)
            texto += QStringLiteral(" amb ") + DecenasCatalan(p.centimos, false) + centim;
    }
    return Terminar(texto);
}

QString ImporteEnLetraEuskera(TMoneda moneda, double importe)
{
    const Partes p = Descomponer(importe);
    if (!p.valido)
        return QString();
    // One form is enough, since a Basque noun does not change after a number.
    QString nombre;
    if (moneda == moPesetas)
        nombre = QStringLiteral("pezeta");
    else if (moneda == moEuros)
        nombre = QStringLiteral("euro");
    const QString prefijo = nombre.isEmpty() ? QString() : nombre + u' ';
    // The currency goes inside the cent phrase: 0.01 gives "euro zentimo bat" and 0.50 "berrogeita
    // hamar euro zentimo". With 0 cents the text built here is not used.
    const QString centimos =
        p.centimos == 1 ? prefijo + QStringLiteral("zentimo bat")
                        : DecenasEuskera(p.centimos) + u' ' + prefijo + QStringLiteral("zentimo");
    QString texto;
    if (p.entero == 0 && p.centimos == 0) {
        texto = QStringLiteral("zero");
        if (!nombre.isEmpty())
            texto += u' ' + nombre;
    } else if (p.entero == 0) {
        texto = centimos;
    } else {
        // One unit has its own branch because "bat" follows the noun, "Euro bat", whereas
        // NumeroEuskera would put it in front.
        if (nombre.isEmpty())
            texto = NumeroEuskera(p.entero);
        else if (p.entero == 1)
            texto = nombre + QStringLiteral(" bat");
        else
            texto = NumeroEuskera(p.entero) + u' ' + nombre;
        if (p.centimos > 0)
            texto += QStringLiteral(" eta ") + centimos;
    }
    return Terminar(texto);
}

void ImporteEnLetra(TMoneda moneda, QString &texto, double importe, int idioma)
{
    // An amount that is too large replaces `texto` with an empty string, while an unknown language
    // leaves the earlier text in it.
    switch (idioma) {
    case LetrasCastellano:
        texto = ImporteEnLetraCastellano(moneda, importe);
        break;
    case LetrasCatalan:
        texto = ImporteEnLetraCatalan(moneda, importe);
        break;
    case LetrasEuskera:
        texto = ImporteEnLetraEuskera(moneda, importe);
        break;
    case LetrasGallego:
        texto = ImporteEnLetraGallego(moneda, importe);
        break;
    default:
        break;
    }
}
