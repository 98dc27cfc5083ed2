/*
 * Loads a format file into a TFormato, checks that it can be printed, and writes changed values
 * back. Tables pair each key name with a member, and reader and writer walk the same tables, so a
 * plain key is added in one place. Reading starts from default-constructed structs, whose member
 * values serve as the defaults of missing keys; the writer compares against the same defaults. The
 * writer works on the Ini that came in with the format, so a format to be saved should come from a
 * successful read. Keys with a rule of their own, such as Papel, Banda and Texto, are handled by
 * hand in both directions.
 */
#include "output/formato.h"

#include "core/ficheros.h"

#include <QFileInfo>
#include <QPageSize>

#include <variant>

namespace {

const QString kDocumento = QStringLiteral("Documento");
// Serves twice: as the name of the label section, and as the key in Documento that tells label
// formats from documents.
const QString kEtiquetas = QStringLiteral("Etiquetas");

// One key of a section, described once for the reader and the writer.
template <class S>
struct Clave {
    const char16_t *nombre;
    // The alternative held decides how the key is read and written. A new member type needs its
    // own branch in LeerClave and EscribirClave, since their last branch takes whatever remains as
    // a string.
    std::variant<int S::*, bool S::*, double S::*, QString S::*, quint32 S::*> miembro;
};

// Papel, Com0 to Com8 and Etiquetas are missing here because they need conversion, an index or a
// check before use.
const Clave<TFormato> kClavesDocumento[] = {
    {u"Texto", &TFormato::Texto},
    {u"Puerto", &TFormato::Puerto},
    {u"Ilimitado", &TFormato::Ilimitado},
    {u"SaltoPágina", &TFormato::SaltoPagina},
    {u"LíneasBlanco", &TFormato::LineasBlanco},
    {u"Impresora", &TFormato::Impresora},
    {u"Orientación", &TFormato::Orientacion},
    {u"Color", &TFormato::Color},
    {u"Calidad", &TFormato::Calidad},
    {u"Origen", &TFormato::Origen},
    {u"PapelAncho", &TFormato::PapelAncho},
    {u"PapelAlto", &TFormato::PapelAlto},
    {u"Superior", &TFormato::Superior},
    {u"Inferior", &TFormato::Inferior},
    {u"Izquierdo", &TFormato::Izquierdo},
    {u"Derecho", &TFormato::Derecho},
    {u"NumCopias", &TFormato::NumCopias},
};

const Clave<TFormato> kClavesEtiquetas[] = {
    {u"Preguntar", &TFormato::Preguntar},
    {u"NumColumnas", &TFormato::NumColumnas},
};

// Banda and Texto are left out: Banda's default depends on the format and its absence ends the
// object list, while Texto carries a guard character.
const Clave<TObjetoFormato> kClavesObjeto[] = {
    {u"Tipo", &TObjetoFormato::Tipo},
    {u"PosX", &TObjetoFormato::PosX},
    {u"PosY", &TObjetoFormato::PosY},
    {u"TamX", &TObjetoFormato::TamX},
    {u"TamY", &TObjetoFormato::TamY},
    {u"Alineación", &TObjetoFormato::Alineacion},
    {u"FNombre", &TObjetoFormato::FNombre},
    {u"FTamaño", &TObjetoFormato::FTamano},
    {u"FColor", &TObjetoFormato::FColor},
    {u"Estilo", &TObjetoFormato::Estilo},
    {u"AutoAncho", &TObjetoFormato::AutoAncho},
    {u"TipoTexto", &TObjetoFormato::TipoTexto},
    {u"Angulo", &TObjetoFormato::Angulo},
    {u"Sistema", &TObjetoFormato::Sistema},
    {u"Campo", &TObjetoFormato::Campo},
    {u"MostrarMoneda", &TObjetoFormato::MostrarMoneda},
    {u"Fichero", &TObjetoFormato::Fichero},
    {u"TipoFigura", &TObjetoFormato::TipoFigura},
    {u"BordeColor", &TObjetoFormato::BordeColor},
    {u"BordeGrosor", &TObjetoFormato::BordeGrosor},
    {u"RellenoColor", &TObjetoFormato::RellenoColor},
    {u"RellenoTipo", &TObjetoFormato::SinRelleno},
    {u"EsqRedondeadas", &TObjetoFormato::EsqRedondeadas},
    {u"TipoCodigo", &TObjetoFormato::TipoCodigo},
};

QString Nombre(const char16_t *nombre) { return QString::fromUtf16(nombre); }

// Reads one key into the member, its default being the member's value as it stands.
template <class S>
void LeerClave(const text::IniFile &ini, const QString &seccion, const Clave<S> &clave, S &s)
{
    const QString k = Nombre(clave.nombre);
    std::visit(
        [&](auto miembro) {
            using T = std::remove_cvref_t<decltype(s.*miembro)>;
            // The choice is made at compile time, so each member type compiles only its own call.
            // Booleans go through an integer, so a stored 2 reads as true.
            if constexpr (std::is_same_v<T, int>)
                s.*miembro = ini.readInteger(seccion, k, s.*miembro);
            else if constexpr (std::is_same_v<T, quint32>)
                s.*miembro = quint32(ini.readInteger(seccion, k, int(s.*miembro)));
            else if constexpr (std::is_same_v<T, bool>)
                s.*miembro = ini.readInteger(seccion, k, s.*miembro ? 1 : 0) != 0;
            else if constexpr (std::is_same_v<T, double>)
                s.*miembro = ini.readFloat(seccion, k, s.*miembro);
            else
                s.*miembro = ini.readString(seccion, k, s.*miembro);
        },
        clave.miembro);
}

// Writes the key when the file holds another value (reading it as the program would).
template <class S>
void EscribirClave(text::IniFile &ini, const QString &seccion, const Clave<S> &clave, const S &s,
                   const S &omision)
{
    // Reading the key over a set of defaults gives what the next load would see. With NumCopias
    // missing, a value of 1 equals the default and nothing is written, while 3 is written.
    S leido = omision;
    LeerClave(ini, seccion, clave, leido);
    const QString k = Nombre(clave.nombre);
    std::visit(
        [&](auto miembro) {
            using T = std::remove_cvref_t<decltype(s.*miembro)>;
            // Comparing converted values leaves different spellings of one value alone: a boolean
            // stored as 2 stays 2 while the member is true.
            if (leido.*miembro == s.*miembro)
                return;
            if constexpr (std::is_same_v<T, int> || std::is_same_v<T, quint32>)
                ini.writeInteger(seccion, k, qint64(s.*miembro));
            else if constexpr (std::is_same_v<T, bool>)
                ini.writeInteger(seccion, k, s.*miembro ? 1 : 0);
            else if constexpr (std::is_same_v<T, double>)
                ini.writeFloat(seccion, k, s.*miembro);
            else
                ini.writeString(seccion, k, s.*miembro);
        },
        clave.miembro);
}

QString SeccionBanda(int n) { return QStringLiteral("Banda%1").arg(n); }
QString SeccionObjeto(int n) { return QStringLiteral("Objeto%1").arg(n); }

// Text of a fixed-text object: one final "." is the editor's guard for trailing blanks.
QString SinPuntoFinal(QString texto)
{
    // Only one point goes: "Total.." gives "Total.", and a text without a final point is kept
    // whole.
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto;
}

// The format leaves room on its page for one detail.
bool TieneSitio(const TFormato &f)
{
    // Written as a negated comparison so that a NaN height is refused too.
    const double detalle = f.Alto[f.BandaDetalle()];
    if (!(detalle > 0) || f.NumColumnas < 1)
        return false;
    // In a label format Alto[0] is the detail band itself, so counting it as a header would take
    // its height twice.
    const double cabeceraYPie = f.Etiquetas ? 0.0 : f.Alto[bfCabecera] + f.Alto[bfPie];
    // A negative header or footer would add room to the page and let an oversized detail pass.
    if (!f.Etiquetas && (f.Alto[bfCabecera] < 0 || f.Alto[bfPie] < 0))
        return false;
    const QSizeF pagina = f.TamanoPagina();
    if (!(pagina.width() - f.Izquierdo - f.Derecho > 0))
        return false;
    // Each mode has its own endless flag: Ilimitado counts for text formats only, Rollo for
    // graphic ones only. An endless page needs no height check.
    const bool sinFin = f.Texto ? f.Ilimitado : f.Rollo;
    if (sinFin)
        return true;
    // The small tolerance keeps rounding from refusing an exact fit. On A4, 297 high, with margins
    // of 10 and 10, a header of 30 and a footer of 20, a detail of up to 227 is accepted.
    return pagina.height() - f.Superior - f.Inferior - cabeceraYPie >= detalle - 1e-9;
}

} // namespace

QSizeF TamanoPapel(int papel)
{
    struct Papel {
        int codigo;
        QPageSize::PageSizeId id;
    };
    static const Papel papeles[] = {
        {1, QPageSize::Letter},      {2, QPageSize::Letter},
        {3, QPageSize::Tabloid},     {4, QPageSize::Ledger},
        {5, QPageSize::Legal},       {6, QPageSize::Statement},
        {7, QPageSize::Executive},   {8, QPageSize::A3},
        {9, QPageSize::A4},          {10, QPageSize::A4},
        {11, QPageSize::A5},         {12, QPageSize::B4},
        {13, QPageSize::JisB5},      {14, QPageSize::Folio},
        {15, QPageSize::Quarto},     {16, QPageSize::Imperial10x14},
        {17, QPageSize::Tabloid},    {18, QPageSize::Letter},
        {19, QPageSize::Envelope9},  {20, QPageSize::Envelope10},
        {21, QPageSize::Envelope11}, {22, QPageSize::Envelope12},
        {23, QPageSize::Envelope14}, {24, QPageSize::AnsiC},
        {25, QPageSize::AnsiD},      {26, QPageSize::AnsiE},
    };
    // A default QSizeF measures -1 by -1, so callers must take the custom size from the format, as
    // TamanoPagina does.
    if (papel == 27)
        return {};
    for (const Papel &p : papeles)
        if (p.codigo == papel)
            return QPageSize(p.id).size(QPageSize::Millimeter);
    return QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
}

QSizeF TFormato::TamanoPagina() const
{
    // These measures are taken as they stand, without turning them by the orientation. Roll code
    // 28 also comes here, because it is held as Papel 27 with Rollo set.
    if (Texto || Papel == 27)
        return {PapelAncho, PapelAlto};
    QSizeF tamano = TamanoPapel(Papel);
    // A4 goes from 210 × 297 to 297 × 210; any orientation other than 1 stays portrait.
    if (Orientacion == 1)
        tamano.transpose();
    return tamano;
}

QString LocalizarFichero(const QString &ruta, const QString &carpetaAlternativa)
{
    if (ruta.trimmed().isEmpty())
        return {};
    QString r = ruta.trimmed();
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:\GES\fac.fmt" has become "C:/GES/fac.fmt" by now and leaves here as "/GES/fac.fmt".
    if (r.size() >= 2 && r[1] == QLatin1Char(':') && r[0].isLetter())
        r = r.mid(2);
    const QFileInfo info(r);
    const QString encontrado = BuscarFichero(info.path(), info.fileName());
    if (!encontrado.isEmpty())
        return encontrado;
    // Only the file name is sought here; the folders of the old path are dropped.
    if (!carpetaAlternativa.isEmpty())
        return BuscarFichero(carpetaAlternativa, info.fileName());
    return {};
}

TFalloFormato LeerFormatoFichero(const QString &ruta, bool etiquetas, TFormato &formato)
{
    const QString fichero = LocalizarFichero(ruta);
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
        return ffNoExiste;
    // Everything is read into a local format, so the caller's one stays untouched on a refusal.
    TFormato f;
    f.Ini = text::IniFile(fichero);
    const text::IniFile &ini = f.Ini;
    if (!ini.errorString().isEmpty())
        return ffNoExiste;
    if (ini.readString(kDocumento, QStringLiteral("Formato")) != QLatin1String("Formato"))
        return ffNoValido;
    // A format file without this key is refused for either kind, since it cannot be told which one
    // it is.
    if (!ini.valueExists(kDocumento, kEtiquetas))
        return ffNoValidoPara;
    // Must be set before the objects and the room check, as BandaDetalle depends on it.
    f.Etiquetas = ini.readInteger(kDocumento, kEtiquetas, 0) != 0;
    if (f.Etiquetas != etiquetas)
        return ffNoValidoPara;

    for (const auto &clave : kClavesDocumento)
        LeerClave(ini, kDocumento, clave, f);
    f.Puerto = f.Puerto.left(4);
    for (int i = 0; i < 9; ++i)
        f.Comandos[i] = ini.readString(kDocumento, QStringLiteral("Com%1").arg(i));
    const int papel = ini.readInteger(kDocumento, QStringLiteral("Papel"), 9);
    // Roll codes sit one above the paper they stand for: 28 becomes paper 27 on a roll, while 27
    // is the same custom paper as a sheet.
    f.Rollo = papel >= 28;
    f.Papel = f.Rollo ? papel - 1 : papel;
    for (const auto &clave : kClavesEtiquetas)
        LeerClave(ini, kEtiquetas, clave, f);
    for (int b = 0; b < 3; ++b)
        f.Alto[b] = ini.readFloat(SeccionBanda(b), QStringLiteral("Alto"), 10);
    f.PagImpresion = ini.readInteger(SeccionBanda(2), QStringLiteral("PagImpresión"), 0);

    // Numbers must run without a gap: if Objeto3 has no Banda, Objeto4 is not read. A Banda of 100
    // ends the list in the same way.
    for (int n = 1;; ++n) {
        const QString seccion = SeccionObjeto(n);
        if (!ini.valueExists(seccion, QStringLiteral("Banda")))
            break;
        TObjetoFormato o;
        o.Numero = n;
        o.Banda = ini.readInteger(seccion, QStringLiteral("Banda"), f.BandaDetalle());
        if (o.Banda == 100)
            break;
        for (const auto &clave : kClavesObjeto)
            LeerClave(ini, seccion, clave, o);
        // A missing Texto reads as the lone guard point and so becomes an empty text.
        o.Texto =
            SinPuntoFinal(ini.readString(seccion, QStringLiteral("Texto"), QStringLiteral(".")));
        f.Objetos.append(o);
    }
    // Comes last because it needs the margins, paper, bands and label columns already read.
    if (!TieneSitio(f))
        return ffNoValido;
    formato = std::move(f);
    return ffNinguno;
}

QString MensajeFalloFormato(TFalloFormato fallo, const QString &ruta, const QString &documento)
{
    QString texto;
    switch (fallo) {
    case ffNinguno:
        return {};
    case ffNoExiste:
        texto = QStringLiteral("El fichero de formato \"%1\" no existe.").arg(ruta);
        break;
    case ffNoValido:
        texto = QStringLiteral("El fichero de formato \"%1\" no es un fichero de formato válido o "
                               "está dañado.")
                    .arg(ruta);
        break;
    case ffNoValidoPara:
        // Both places are filled in a single call, so a "%2" inside the path is not taken for the
        // document name.
        texto = QStringLiteral("El fichero de formato \"%1\" no es un fichero de formato válido "
                               "para %2.")
                    .arg(ruta, documento);
        break;
    }
    return texto + QStringLiteral("\r\rImpresión cancelada.");
}

bool GuardarFormatoFichero(TFormato &f)
{
    text::IniFile &ini = f.Ini;
    const TFormato omision;
    ini.writeString(kDocumento, QStringLiteral("Formato"), QStringLiteral("Formato"));
    // The key is written when missing even if its value is 0, because LeerFormatoFichero refuses a
    // file without it.
    if (!ini.valueExists(kDocumento, kEtiquetas) ||
        (ini.readInteger(kDocumento, kEtiquetas, 0) != 0) != f.Etiquetas)
        ini.writeInteger(kDocumento, kEtiquetas, f.Etiquetas ? 1 : 0);
    for (const auto &clave : kClavesDocumento)
        EscribirClave(ini, kDocumento, clave, f, omision);
    for (int i = 0; i < 9; ++i)
        if (ini.readString(kDocumento, QStringLiteral("Com%1").arg(i)) != f.Comandos[i])
            ini.writeString(kDocumento, QStringLiteral("Com%1").arg(i), f.Comandos[i]);
    // Undoes the shift made on reading: paper 27 on a roll is stored as 28 again.
    const int papel = f.Rollo ? f.Papel + 1 : f.Papel;
    if (ini.readInteger(kDocumento, QStringLiteral("Papel"), 9) != papel)
        ini.writeInteger(kDocumento, QStringLiteral("Papel"), papel);
    if (f.Etiquetas)
        for (const auto &clave : kClavesEtiquetas)
            EscribirClave(ini, kEtiquetas, clave, f, omision);
    // Label formats write Banda0 alone; whatever the file holds for the other bands stays as it
    // was.
    for (int b = 0; b < (f.Etiquetas ? 1 : 3); ++b)
        if (ini.readFloat(SeccionBanda(b), QStringLiteral("Alto"), 10) != f.Alto[b])
            ini.writeFloat(SeccionBanda(b), QStringLiteral("Alto"), f.Alto[b]);
    if (!f.Etiquetas &&
        ini.readInteger(SeccionBanda(2), QStringLiteral("PagImpresión"), 0) != f.PagImpresion)
        ini.writeInteger(SeccionBanda(2), QStringLiteral("PagImpresión"), f.PagImpresion);

    // Objects are renumbered from 1 in their list's order; sections past the list go.
    int n = 1;
    for (TObjetoFormato &o : f.Objetos) {
        const QString seccion = SeccionObjeto(n);
        // A different number means the section belongs to another object, whose keys must not mix
        // with this one's. With Objeto2 taken out of three, the third object arrives at n = 2:
        // Objeto2 is erased and refilled from memory, and the old Objeto3 goes after the loop.
        if (o.Numero != n) {
            ini.eraseSection(seccion);
            o.Numero = n;
        }
        const TObjetoFormato base;
        // Existence is checked first because a missing key would read as 0 and pass for band 0;
        // left unwritten, it would end the object list at the next load.
        if (!ini.valueExists(seccion, QStringLiteral("Banda")) ||
            ini.readInteger(seccion, QStringLiteral("Banda"), 0) != o.Banda)
            ini.writeInteger(seccion, QStringLiteral("Banda"), o.Banda);
        for (const auto &clave : kClavesObjeto)
            EscribirClave(ini, seccion, clave, o, base);
        // Compared without the guard, so a stored text lacking the point is not rewritten just for
        // that. A text that itself ends in a point is stored with two.
        if (SinPuntoFinal(ini.readString(seccion, QStringLiteral("Texto"), QStringLiteral("."))) !=
            o.Texto)
            ini.writeString(seccion, QStringLiteral("Texto"), o.Texto + QLatin1Char('.'));
        ++n;
    }
    // Stops at the first number without a section. A section that ended the reading, by its Banda
    // of 100 or by having none, is erased here too.
    while (ini.sectionExists(SeccionObjeto(n)))
        ini.eraseSection(SeccionObjeto(n++));
    return ini.updateFile();
}

int LeerNumCopias(const QString &ruta)
{
    const QString fichero = LocalizarFichero(ruta);
    if (fichero.isEmpty())
        return 0;
    // The key is read without checking that the file is a valid format, so 0 for a missing file is
    // distinct from the default of 1.
    return text::IniFile(fichero).readInteger(kDocumento, QStringLiteral("NumCopias"), 1);
}

bool EsFormatoPaginado(const QString &ruta)
{
    const QString fichero = LocalizarFichero(ruta);
    if (fichero.isEmpty())
        return false;
    const text::IniFile ini(fichero);
    // Papel is the raw code of the file here, so rolls start at 28, before the shift
    // LeerFormatoFichero applies.
    return ini.readInteger(kDocumento, QStringLiteral("Texto"), 0) == 0 &&
           ini.readInteger(kDocumento, QStringLiteral("Papel"), 9) < 28;
}
