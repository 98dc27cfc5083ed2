/*
 * Keeps one copy of the e-mail settings in memory, shared by the functions below, and decides from
 * it whether a document is only printed, also e-mailed or asked about. LeerConfDorizev fills the
 * copy from disk, AceptarConfDorizev replaces it and marks it changed, and GuardarConfDorizev
 * writes it if changed and drops it, so that the next use reads again. The functions that give
 * modes and texts load the copy themselves; ConfDorizev() does not, so LeerConfDorizev has to come
 * before it.
 */
#include "output/confdorizev.h"

#include "core/estado.h"
#include "core/mensajes.h"
#include "core/series.h"
#include "core/textos.h"

#include "platform/text/codepage.h"
#include "platform/text/inifile.h"
#include "platform/text/rtf.h"

#include <QFile>
#include <QStringDecoder>
#include <QSaveFile>

namespace {

struct Estado {
    // Starts with the defaults, which is what ConfDorizev() returns while nothing has been loaded.
    TConfDorizev conf = TConfDorizev::PorOmision();
    bool cargada = false;
    bool sinCambios = true;
};

Estado &Conf()
{
    static Estado estado;
    return estado;
}

QString FicheroFormatos() { return DirLocal + QStringLiteral("formatos.ini"); }
// Built from the open company at each call, so GuardarConfDorizev has to run before EmpresaCodigo
// changes, or the settings would go into another company's section.
QString Seccion() { return EmpresaCodigo + QStringLiteral(" - Correo-e"); }
QString FicheroCuerpo(int tipo)
{
    return DirLocal + NombreTipoCorreo(tipo) + QStringLiteral(".rtf");
}

// A missing key gives omision but a value out of range gives 0: Editar_0=7 yields 0, although its
// default is 1.
int Politica(const text::IniFile &ini, const QString &clave, int omision)
{
    const int v = ini.readInteger(Seccion(), clave, omision);
    return v >= 0 && v <= 2 ? v : 0;
}

} // namespace

QString NombreTipoCorreo(int tipo)
{
    // The position is the kind and the name is also the body's file name, so changing a name makes
    // LeerConfDorizev look for another file.
    static const char16_t *const kNombres[kTiposCorreo] = {u"Factura", u"Albarán", u"Presupuesto",
                                                           u"Pedido"};
    return tipo >= 0 && tipo < kTiposCorreo ? QString::fromUtf16(kNombres[tipo]) : QString();
}

TConfDorizev TConfDorizev::PorOmision()
{
    TConfDorizev c;
    // The markers stay in the text, as in "Factura nº %1 de %2", until ExpandirPlantilla fills
    // them.
    for (int i = 0; i < kTiposCorreo; ++i)
        c.Asunto[i] = NombreTipoCorreo(i) + QStringLiteral(" nº %1 de %2");
    return c;
}

TConfDorizev &ConfDorizev() { return Conf().conf; }
bool ConfDorizevCargada() { return Conf().cargada; }

void LeerConfDorizev()
{
    Estado &e = Conf();
    if (e.cargada || RutaDorizev.isEmpty())
        return;
    const text::IniFile ini(FicheroFormatos());
    const TConfDorizev omision = TConfDorizev::PorOmision();
    TConfDorizev c;
    for (int i = 0; i < kTiposCorreo; ++i) {
        const QString d = QString::number(i);
        c.Asunto[i] = ini.readString(Seccion(), QStringLiteral("Asunto") + d, omision.Asunto[i]);
        c.Editar[i] = Politica(ini, QStringLiteral("Editar_") + d, omision.Editar[i]);
        c.Reimprimir[i] = Politica(ini, QStringLiteral("Reimprimir_") + d, omision.Reimprimir[i]);
        // Facturar has entries for kinds 0 and 1 only.
        if (i < 2)
            c.Facturar[i] = Politica(ini, QStringLiteral("Facturar_") + d, omision.Facturar[i]);
        QFile f(FicheroCuerpo(i));
        if (f.open(QIODevice::ReadOnly))
            c.Cuerpo[i] = f.readAll();
    }
    c.Abonar = Politica(ini, QStringLiteral("Abonar_0"), omision.Abonar);
    e.conf = std::move(c);
    e.cargada = true;
    e.sinCambios = true;
}

void AceptarConfDorizev(const TConfDorizev &conf)
{
    // Sets cargada when the module is present; otherwise the next LeerConfDorizev would read the
    // files over the accepted settings.
    LeerConfDorizev();
    Conf().conf = conf;
    Conf().sinCambios = false;
}

bool GuardarConfDorizev()
{
    Estado &e = Conf();
    // Cleared before any return, so a failed save also makes the next use read the files again.
    e.cargada = false;
    if (e.sinCambios)
        return true;
    text::IniFile ini(FicheroFormatos());
    if (!ini.errorString().isEmpty()) {
        // Not replaced: the format choices of every company live in the same file.
        MostrarError(ini.errorString());
        return false;
    }
    const TConfDorizev &c = e.conf;
    for (int i = 0; i < kTiposCorreo; ++i) {
        const QString d = QString::number(i);
        ini.writeString(Seccion(), QStringLiteral("Asunto") + d, c.Asunto[i]);
        ini.writeInteger(Seccion(), QStringLiteral("Editar_") + d, c.Editar[i]);
        ini.writeInteger(Seccion(), QStringLiteral("Reimprimir_") + d, c.Reimprimir[i]);
        if (i < 2)
            ini.writeInteger(Seccion(), QStringLiteral("Facturar_") + d, c.Facturar[i]);
    }
    ini.writeInteger(Seccion(), QStringLiteral("Abonar_0"), c.Abonar);
    if (!ini.updateFile()) {
        MostrarError(QStringLiteral("No se ha podido guardar la configuración del correo-e en el "
                                    "fichero %1.")
                         .arg(FicheroFormatos()));
        return false;
    }
    bool guardado = true;
    for (int i = 0; i < kTiposCorreo; ++i) {
        // A short write skips commit(), and the destructor then discards the temporary file. One
        // failed body does not stop the remaining ones from being written.
        QSaveFile f(FicheroCuerpo(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(c.Cuerpo[i]) != c.Cuerpo[i].size() ||
            !f.commit()) {
            MostrarError(QStringLiteral("No se ha podido guardar el texto de los correos-e en el "
                                        "fichero %1:\r%2")
                             .arg(FicheroCuerpo(i), f.errorString()));
            guardado = false;
        }
    }
    // Whatever could not be written is not tried again at every save: the user saw why.
    e.sinCambios = true;
    return guardado;
}

quint8 ModoEnvioDorizev(int tipo, int evento)
{
    // These checks also protect the indexing below: Facturar has two entries, and the default
    // branch is reached only by ecAbonar.
    if (RutaDorizev.isEmpty() || tipo < 0 || tipo >= kTiposCorreo || evento < 0 || evento > 3 ||
        (evento == ecFacturar && tipo > 1) || (evento == ecAbonar && tipo != 0))
        return 0;
    LeerConfDorizev();
    const TConfDorizev &c = Conf().conf;
    int valor = 0;
    switch (evento) {
    case ecEditar:
        valor = c.Editar[tipo];
        break;
    case ecReimprimir:
        valor = c.Reimprimir[tipo];
        break;
    case ecFacturar:
        valor = c.Facturar[tipo];
        break;
    default:
        valor = c.Abonar;
        break;
    }
    // With the defaults, editing an invoice has policy 1 and gives mode 2, while reprinting it has
    // policy 2 and gives mode 4.
    if (valor == pcImpresionYCorreo)
        return 2;
    if (valor == pcPreguntar)
        return evento == ecReimprimir ? 4 : 3;
    return 0;
}

void TextosCorreoDorizev(int tipo, const QString &numero, QString &asunto, QString &cuerpo)
{
    asunto.clear();
    cuerpo.clear();
    if (tipo < 0 || tipo >= kTiposCorreo)
        return;
    LeerConfDorizev();
    const TConfDorizev &c = Conf().conf;
    asunto = ExpandirPlantilla(c.Asunto[tipo], NumeroConSerie(numero), EmpresaNombre);
    const QByteArray &bytes = c.Cuerpo[tipo];
    // An RTF text keeps its bytes (its own escapes carry the letters); a plain one is read as
    // the station's text files are.
    if (text::isRtf(bytes))
        cuerpo = QString::fromLatin1(bytes);
    else {
        // UTF-8 goes first because its errors can be detected. The decoding takes place in the
        // assignment to cuerpo, so hasError() has to be asked after it.
        QStringDecoder utf8(QStringDecoder::Utf8);
        cuerpo = utf8(bytes);
        if (utf8.hasError())
            cuerpo = text::toUnicode(bytes);
    }
}

QString PlantillaAsuntoDorizev(int tipo)
{
    if (RutaDorizev.isEmpty() || tipo < 0 || tipo >= kTiposCorreo)
        return {};
    LeerConfDorizev();
    return Conf().conf.Asunto[tipo];
}

GuardaConfDorizev::GuardaConfDorizev()
        : conf_(Conf().conf), cargada_(Conf().cargada), sinCambios_(Conf().sinCambios)
{
}

GuardaConfDorizev::~GuardaConfDorizev()
{
    // The three go back together, because the flags describe this conf. Files written in the
    // meantime are not restored.
    Conf().conf = conf_;
    Conf().cargada = cargada_;
    Conf().sinCambios = sinCambios_;
}
