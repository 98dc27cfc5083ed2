/*
 * Builds, normalises and takes apart the size, colour and batch codes of articles, and offers the
 * lists they are chosen from. The text functions work on fixed positions, so codes are cut or
 * padded before they are indexed or joined. Colour arithmetic goes through NormalizarColor and
 * ValorColor, with blue in the high byte and red in the low one. The lists come from the company's
 * ListaTallas and ListaColores or from stock tables reached through DM1, and the UsarTallas,
 * UsarColores and UsarTrazabilidad settings choose the path. A scanned batch code is read by
 * trying date orders until one fits.
 */
#include "core/tallasycolores.h"

#include "core/dm1.h"
#include "core/estado.h"
#include "core/fechas.h"
#include "core/reloj.h"
#include "core/textos.h"

#include <stdexcept>

namespace {

// Their lengths, 4 and 7, must match the fitted parts they are compared with, or a blank part
// would go unnoticed.
const QString kTallaEnBlanco = QStringLiteral("    ");
const QString kColorEnBlanco = QStringLiteral("       ");

// Accepts capitals only, so callers upper-case the character first.
bool DigitoHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

} // namespace

QString AjustarTalla(const QString &texto) { return AjustarAncho(texto, 4); }

QString AjustarCTC(const QString &texto) { return AjustarAncho(texto, 25); }

QString NormalizarColor(const QString &codigo)
{
    const QString siete = codigo.left(7);
    // Tested before the digits are checked, because '#' and blanks would otherwise turn into zeros
    // and become black.
    if (siete == ColorGenerico || siete == kColorEnBlanco)
        return siete;
    // Starting from seven zeros covers a short code: the loop replaces only the positions that
    // were given.
    QString resultado(7, u'0');
    for (qsizetype i = 0; i < siete.size(); ++i) {
        const QChar c = siete[i].toUpper();
        if (i == 0)
            resultado[0] = (c >= u'0' && c <= u'4') ? c : QChar(u'0');
        else
            resultado[i] = DigitoHex(c) ? c : QChar(u'0');
    }
    return resultado;
}

QString ComponerCTC(const QString &codigo, const QString &talla, const QString &color)
{
    QString parteTalla = UsarTallas ? AjustarTalla(talla) : TallaGenerica;
    // Fitting to 7 comes first so that an empty cell becomes seven blanks, meaning no colour;
    // NormalizarColor alone would turn empty text into "0000000".
    QString parteColor = UsarColores ? NormalizarColor(AjustarAncho(color, 7)) : ColorGenerico;
    // Size and colour are blank together or not at all. This holds for a part not in use too: with
    // sizes off and a blank colour, "####" is replaced by blanks.
    if (parteTalla == kTallaEnBlanco)
        parteColor = kColorEnBlanco;
    else if (parteColor == kColorEnBlanco)
        parteTalla = kTallaEnBlanco;
    return AjustarAncho(codigo, 14) + parteTalla + parteColor;
}

QString NombreColor(const QString &codigo)
{
    const QString siete = codigo.left(7);
    if (siete == ColorGenerico)
        return QStringLiteral("(Genérico)");
    // An entry is the 7-character code followed directly by the name. The code is compared as
    // given, without normalising, so a lower-case code does not match a capital one.
    for (const QString &entrada : ListaColores)
        if (entrada.left(7) == siete)
            return entrada.mid(7);
    return QString();
}

QString NombreOCodigoColor(const QString &codigo)
{
    const QString nombre = NombreColor(codigo);
    return nombre.isEmpty() ? QStringLiteral("(%1)").arg(codigo) : nombre;
}

bool MismoCodigo(const QString &a, const QString &b)
{
    const auto reducir = [](const QString &codigo) {
        QString r = codigo;
        r.remove(u' ');
        qsizetype ceros = 0;
        // Stopping at the last character keeps "0" from becoming empty, so "00" equals "0" but an
        // empty code does not.
        while (ceros < r.size() - 1 && r[ceros] == u'0')
            ++ceros;
        return r.mid(ceros);
    };
    return reducir(a) == reducir(b);
}

QString SiguienteCodigoAlfanumerico(const QString &codigo)
{
    QString resultado = codigo;
    for (qsizetype i = resultado.size() - 1; i >= 0; --i) {
        const QChar c = resultado[i];
        // Lower-case letters are not stepped; the carry passes over them, so "a9" gives "a0".
        if ((c >= u'0' && c <= u'8') || (c >= u'A' && c <= u'Y')) {
            resultado[i] = QChar(c.unicode() + 1);
            break;
        }
        if (c == u'9')
            resultado[i] = u'0';
        else if (c == u'Z')
            resultado[i] = u'A';
    }
    return resultado;
}

TColor ValorColor(const QString &codigo)
{
    const QString normal = NormalizarColor(codigo);
    if (normal == ColorGenerico)
        return 0xFFFFFF;
    bool ok = false;
    // The pattern digit is dropped. After normalising, the conversion fails only for seven blanks,
    // which gives 0.
    const uint valor = normal.mid(1).toUInt(&ok, 16);
    return ok ? TColor(valor) : 0;
}

QString ColorAHex(qint64 valor)
{
    // The mask also keeps a negative number to six digits: -1 gives "FFFFFF".
    return QStringLiteral("%1").arg(valor & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
}

QString ComponerColor(QChar patron, int rojo, int verde, int azul)
{
    // Each component is cut to its low byte, so 256 counts as 0. The digits come out in the order
    // blue, green, red.
    const QString d = ColorAHex(qint64(azul & 0xFF) * 65536 + (verde & 0xFF) * 256 + (rojo & 0xFF));
    if (patron == u'0')
        return patron + d;
    return QString(patron) + d[1] + d[3] + d[5] + d[0] + d[2] + d[4];
}

void DescomponerColor(const QString &codigo, int &rojo, int &verde, int &azul)
{
    // Padding guarantees that the positions indexed below exist.
    QString plano = codigo.left(7).leftJustified(7, u' ');
    if (plano[0] != u'0') {
        const QString c = plano.mid(1);
        // Undoes the digit order of ComponerColor: "1642531" becomes "1563412", that is blue 0x56,
        // green 0x34, red 0x12. The generic and blank codes are unchanged by the reordering, so
        // ValorColor still recognises them.
        plano = QString(plano[0]) + c[3] + c[0] + c[4] + c[1] + c[5] + c[2];
    }
    const TColor valor = ValorColor(plano);
    rojo = valor & 0xFF;
    verde = (valor >> 8) & 0xFF;
    azul = (valor >> 16) & 0xFF;
}

void DecodificarColor(const QString &codigo, int &patron, TColor &primero, TColor &segundo)
{
    primero = segundo = 0;
    if (codigo.left(7) == ColorGenerico) {
        patron = 0;
        primero = 0xFFFFFF;
        return;
    }
    const QString c = codigo.left(7).leftJustified(7, u' ');
    // Not limited to 0-4: a blank gives -16, so a caller must check the range before using it as
    // an index.
    patron = c[0].unicode() - u'0';
    if (patron == 0) {
        primero = ValorColor(c);
        return;
    }
    const auto nibbles = [&](int desde) {
        // Makes a plain code from three digits, each followed by a zero: "FFF" gives "0F0F0F0".
        // The leading "0" is the pattern digit that ValorColor drops.
        return QStringLiteral("0") + c[desde] + u'0' + c[desde + 1] + u'0' + c[desde + 2] + u'0';
    };
    primero = ValorColor(nibbles(1));
    segundo = ValorColor(nibbles(4));
}

TColor ColorComplementario(const QString &digitos)
{
    TColor valor = 0;
    for (int i = 0; i < 3; ++i) {
        // Missing digits count as 0, so an empty text gives 0xF0F0F0.
        const QChar c = i < digitos.size() ? digitos[i].toUpper() : QChar(u'0');
        const int d = DigitoHex(c) ? (c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10) : 0;
        valor = (valor << 8) | ((15 - d) << 4);
    }
    return valor;
}

namespace {

TDM1 &ModuloDeDatos()
{
    if (!DM1)
        throw std::logic_error("ListaTallasColores: the data module does not exist");
    return *DM1;
}

// Closes a stock table at the end of a scan unless it was open before.
class TCierreSiAbierta {
public:
    // Must be built before the table is opened, since it notes the state at that moment. The
    // destructor then also closes the table when a read throws.
    explicit TCierreSiAbierta(db::Table &tabla) : tabla_(tabla), yaAbierta_(tabla.isOpen()) {}
    ~TCierreSiAbierta()
    {
        if (!yaAbierta_)
            tabla_.close();
    }
    TCierreSiAbierta(const TCierreSiAbierta &) = delete;
    TCierreSiAbierta &operator=(const TCierreSiAbierta &) = delete;

private:
    db::Table &tabla_;
    bool yaAbierta_;
};

void ListaGenerica(bool tallas, QStringList &lista)
{
    lista.clear();
    // While batches are in use there are no generic sizes or colours to offer, and the list stays
    // empty.
    if (UsarTrazabilidad)
        return;
    if (tallas) {
        lista << kTallaEnBlanco << QStringLiteral("(Genérica)");
        for (const QString &talla : ListaTallas)
            lista << AjustarTalla(talla);
    } else {
        lista << kColorEnBlanco << QStringLiteral("(Genérico)") + ColorGenerico;
        for (const QString &color : ListaColores)
            lista << color.mid(7) + color.left(7);
    }
}

// Adds to the list without clearing it; ListaTallasColores does that first.
void ListaLotes(const QString &articulo, QStringList &lista)
{
    TDM1 &dm = ModuloDeDatos();
    TCierreSiAbierta cierre(dm.TablaTrz);
    dm.AbrirTrazabilidad();
    db::Table &t = dm.TablaTrz;
    if (!t.findKey({articulo}))
        return;
    if (t.fieldByName(QStringLiteral("LOTE")).asString().trimmed().isEmpty())
        return;
    // Stops at the first row of another article, so it relies on the table's order keeping an
    // article's rows together.
    for (; !t.eof() && t.fieldByName(QStringLiteral("CODIGO")).asString().trimmed() == articulo;
         t.next()) {
        const db::Field &caducidad = t.fieldByName(QStringLiteral("CADUCIDAD"));
        // Without an expiry date the entry ends in "()". LeerConOrden builds its grid entry in
        // this same form, so both must change together.
        lista << QStringLiteral("%1 (%2)").arg(
            t.fieldByName(QStringLiteral("LOTE")).asString().trimmed(),
            caducidad.isNull() ? QString() : FechaATexto(caducidad.asDate()));
    }
}

} // namespace

void ListaTallasColores(const QString &articulo, bool tallas, QStringList &lista)
{
    const QString codigo = articulo.trimmed();
    if (codigo.isEmpty()) {
        ListaGenerica(tallas, lista);
        return;
    }
    if (UsarTrazabilidad) {
        lista.clear();
        if (tallas)
            ListaLotes(codigo, lista);
        return;
    }
    TDM1 &dm = ModuloDeDatos();
    TCierreSiAbierta cierre(dm.TablaTyC);
    dm.AbrirTallasYColores();
    db::Table &t = dm.TablaTyC;
    const QString prefijo = AjustarAncho(codigo, 14);
    t.findNearest({prefijo});
    const auto clave = [&t] { return AjustarCTC(t.fieldByName(QStringLiteral("CTC")).asString()); };
    // The search may end past the last row or on another article's row; the end is tested first
    // because clave reads the current row.
    if (t.eof() || clave().left(14) != prefijo) {
        ListaGenerica(tallas, lista);
        return;
    }
    lista.clear();
    for (; !t.eof(); t.next()) {
        const QString ctc = clave();
        if (ctc.left(14) != prefijo)
            break;
        QString entrada;
        if (tallas) {
            entrada = ctc.mid(14, 4);
            if (entrada == TallaGenerica)
                entrada = QStringLiteral("(Genérica)");
        } else {
            entrada = NombreColor(ctc.mid(18, 7)) + ctc.mid(18, 7);
        }
        // A size has a row for each of its colours, and a colour one for each size, so repeated
        // parts are skipped.
        if (!lista.contains(entrada))
            lista << entrada;
    }
}

namespace {

// One order of LeerLoteCaducidad with the date at the start (alFinal false) or at the end.
bool LeerConOrden(const QString &texto, const QString &orden, bool alFinal, TRejillaLotes *rejilla,
                  QString &lote, int maxLote, QDate &caducidad)
{
    // A capital 'A' marks the four-digit year, hence 8 characters instead of 6.
    const int largo = orden.contains(u'A') ? 8 : 6;
    if (texto.size() < largo)
        return false;
    const QString fecha = alFinal ? texto.right(largo) : texto.left(largo);
    QString resto = (alFinal ? texto.left(texto.size() - largo) : texto.mid(largo)).trimmed();
    if (resto.isEmpty())
        resto = fecha;
    QString dia, mes, anio;
    int desde = 0;
    // Walks the order's letters and takes each part from the next position: "20261231" under "Amd"
    // gives year 2026, month 12, day 31.
    for (QChar letra : orden) {
        switch (letra.unicode()) {
        case u'A':
            anio = fecha.mid(desde, 4);
            desde += 4;
            break;
        case u'a':
            anio = QString::number(Hoy().year()).left(2) + fecha.mid(desde, 2);
            desde += 2;
            break;
        case u'd':
            dia = fecha.mid(desde, 2);
            desde += 2;
            break;
        default: // 'm'
            mes = fecha.mid(desde, 2);
            desde += 2;
        }
    }
    // With a grid the entry in its list is the only check, and lote and caducidad stay as the
    // caller cleared them.
    if (rejilla)
        return rejilla->ElegirEntradaLista(
            QStringLiteral("%1 (%2/%3/%4)").arg(resto, dia, mes, anio));
    // A part that is not a number reads as 0, which no date has.
    const QDate leida(anio.toInt(), mes.toInt(), dia.toInt());
    if (!leida.isValid())
        return false;
    // Accepts from 29 days ago to 3652 days ahead. Besides old dates, this turns down many
    // readings in the wrong order, so that the next one is tried.
    const qint64 dias = Hoy().daysTo(leida);
    if (dias <= -30 || dias >= 3653)
        return false;
    // The qMax matters because left() with a negative length returns the whole text.
    lote = resto.left(10).toUpper().left(qMax(0, maxLote));
    caducidad = leida;
    return true;
}

} // namespace

bool LeerLoteCaducidad(const QString &texto, TRejillaLotes *rejilla, QString &lote, int maxLote,
                       QDate &caducidad)
{
    // `texto` must not be the same string as `lote`, or it would be emptied here before being
    // read.
    lote.clear();
    caducidad = QDate();
    // The sequence decides when several orders fit. "dmA" comes before "dma" so that "31122026L1"
    // is not first read as 31/12/20 with batch "26L1".
    static const QStringList ordenes = {QStringLiteral("Amd"), QStringLiteral("dmA"),
                                        QStringLiteral("amd"), QStringLiteral("dma"),
                                        QStringLiteral("mdA"), QStringLiteral("mda")};
    for (const QString &orden : ordenes)
        for (bool alFinal : {false, true})
            if (LeerConOrden(texto, orden, alFinal, rejilla, lote, maxLote, caducidad))
                return true;
    return false;
}
