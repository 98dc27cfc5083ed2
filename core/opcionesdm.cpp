#include "core/opcionesdm.h"

#include "core/basico.h"
#include "core/estado.h"
#include "core/comandos.h"
#include "platform/text/inifile.h"

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kTallas = QStringLiteral("Tallas y colores");
const QString kVisor = QStringLiteral("Visor de cliente");
const QString kCajon = QStringLiteral("Cajón portamonedas");
const QString kSi = QStringLiteral("Sí");
const QString kNo = QStringLiteral("No");
const QString kComandoPorOmision = QStringLiteral("27+'p'+0+'<'+240");

// A boolean of the settings files: true only for the exact text "Sí". A missing key reads as the
// text given ("" for the keys that are stored only once set).
bool LeerSiNo(const text::IniFile &ini, const QString &seccion, const QString &clave,
              const QString &omision)
{
    return ini.readString(seccion, clave, omision) == kSi;
}

void EscribirSiNo(text::IniFile &ini, const QString &seccion, const QString &clave, bool valor)
{
    ini.writeString(seccion, clave, valor ? kSi : kNo);
}

struct ClavePago {
    TTipoDocumentoDM tipo;
    const char16_t *clave;
    const char16_t *omision;
};

const ClavePago kClavesPago[] = {
    {tdIngresos, u"Ingresos pagados por omisión", u"Sí"},
    {tdAlbaranes, u"Albaranes pagados por omisión", u"Sí"},
    {tdPresupuestos, u"Presupuestos pagados por omisión", u"No"},
    {tdGastos, u"Gastos pagados por omisión", u"Sí"},
    {tdPedidos, u"Pedidos pagados por omisión", u"Sí"},
};

struct ClaveCajon {
    TTipoDocumentoDM tipo;
    const char16_t *clave;
};

const ClaveCajon kClavesCajon[] = {
    {tdIngresos, u"Usar en ingresos"},
    {tdAlbaranes, u"Usar en albaranes"},
    {tdPresupuestos, u"Usar en presupuestos"},
    {tdMostrador, u"Usar en ventas en mostrador"},
};

} // namespace

std::function<void(const QString &titulo)> AlCambiarTituloLiquidarIVA;

void LeerIVAyRE(const QString &valor)
{
    QString lista = valor;
    if (lista.size() >= 2)
        lista = lista.mid(1, lista.size() - 2);
    auto siguiente = [&lista] {
        QString elemento;
        ExtraerElemento(lista, elemento);
        return elemento;
    };
    NombreIVA = siguiente().left(5);
    NombreRE = siguiente().left(5);
    for (auto &tipo : TiposIVA) {
        tipo.IVA = TextoAReal(siguiente());
        tipo.RE = TextoAReal(siguiente());
    }
}

QString TextoIVAyRE()
{
    QString texto = QLatin1Char('(') + NombreIVA + QLatin1Char(',') + NombreRE;
    for (const auto &tipo : TiposIVA)
        for (double tasa : {tipo.IVA, tipo.RE})
            texto += QStringLiteral(",\"") + FormatoImporte(moNinguna, tasa) + QLatin1Char('"');
    return texto + QLatin1Char(')');
}

QString TituloLiquidarIVA()
{
    return QStringLiteral("Liquidar ") + PonerAcelerador(NombreIVA, QLatin1Char('I')) +
           QStringLiteral(" (Mod. 303)...");
}

void TOpcionesDM::LeerOpciones(const text::IniFile &ini)
{
    LeerIVAyRE(ini.readString(
        kGeneral, QStringLiteral("IVA y RE"),
        QStringLiteral("(IVA,RE,\"0\",\"0\",\"4\",\"0,5\",\"10\",\"1,4\",\"21\",\"5,2\")")));
    for (const auto &c : kClavesPago)
        PagoPendientePorOmision[c.tipo] =
            !LeerSiNo(ini, kGeneral, QString::fromUtf16(c.clave), QString::fromUtf16(c.omision));
    ResaltarLineas = LeerSiNo(ini, kGeneral, QStringLiteral("Resaltar líneas"), kSi);
    DetenerseEnCampoLibre =
        LeerSiNo(ini, kGeneral, QStringLiteral("Detenerse en campo libre"), kSi);
    const QString velocidad = ini.readString(kGeneral, QStringLiteral("Velocidad del lector de CB"),
                                             QStringLiteral("Normal"));
    VelocidadLector = velocidad == QLatin1String("Lento")    ? -1
                      : velocidad == QLatin1String("Normal") ? 0
                                                             : 1;
    AvisarFormatos = LeerSiNo(ini, kGeneral, QStringLiteral("Avisar formatos"), kSi);
    AvisarConfiguracion = LeerSiNo(ini, kGeneral, QStringLiteral("Avisar configuración"), kSi);
    IdiomaLetras = ini.readInteger(kGeneral, QStringLiteral("Idioma en letras"), 0);
    TiquesSeguidos = LeerSiNo(ini, kGeneral, QStringLiteral("Facilitar tiques seguidos"), kSi);
    UltimoVendedor = ini.readString(kGeneral, QStringLiteral("Último vendedor"), QString());
    IvaIncluidoArticulos = LeerSiNo(ini, kGeneral, QStringLiteral("Iva incluido en A"), QString());
    IvaIncluidoFAP = LeerSiNo(ini, kGeneral, QStringLiteral("Iva incluido en FAP"), QString());
    IvaIncluidoMostrador = LeerSiNo(ini, kGeneral, QStringLiteral("Iva incluido en M"), QString());
    IvaIncluidoGD = LeerSiNo(ini, kGeneral, QStringLiteral("Iva incluido en GD"), QString());

    AvisarTallasYColores = LeerSiNo(ini, kTallas, QStringLiteral("Avisar"), kSi);
    DesglosarTallas = LeerSiNo(ini, kTallas, QStringLiteral("Desglosar tallas"), kSi);
    DesglosarColores = LeerSiNo(ini, kTallas, QStringLiteral("Desglosar colores"), kSi);

    Visor.Usar = LeerSiNo(ini, kVisor, QStringLiteral("Usar visor"), QString());
    Visor.Puerto = ini.readString(kVisor, QStringLiteral("Puerto"), QString()).left(4);
    Visor.Formato = ini.readString(kVisor, QStringLiteral("Formato"), QString()).left(6);

    UsarCajon.fill(false);
    for (const auto &c : kClavesCajon)
        UsarCajon[c.tipo] = LeerSiNo(ini, kCajon, QString::fromUtf16(c.clave), QString());
    PuertoCajon = ini.readString(kCajon, QStringLiteral("Puerto"), QString()).left(255);
    const QString comando = ini.readString(kCajon, QStringLiteral("Comando"), kComandoPorOmision);
    ComandoCajonIlegible.clear();
    if (!DecodificarComando(comando, ComandoCajon, 255))
        ComandoCajonIlegible = comando;
}

void TOpcionesDM::GuardarOpciones(text::IniFile &ini) const
{
    ini.writeString(kGeneral, QStringLiteral("IVA y RE"), TextoIVAyRE());
    for (const auto &c : kClavesPago)
        EscribirSiNo(ini, kGeneral, QString::fromUtf16(c.clave), !PagoPendientePorOmision[c.tipo]);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Resaltar líneas"), ResaltarLineas);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Detenerse en campo libre"), DetenerseEnCampoLibre);
    ini.writeString(kGeneral, QStringLiteral("Velocidad del lector de CB"),
                    VelocidadLector < 0    ? QStringLiteral("Lento")
                    : VelocidadLector == 0 ? QStringLiteral("Normal")
                                           : QStringLiteral("Rápido"));
    EscribirSiNo(ini, kGeneral, QStringLiteral("Avisar formatos"), AvisarFormatos);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Avisar configuración"), AvisarConfiguracion);
    ini.writeInteger(kGeneral, QStringLiteral("Idioma en letras"), IdiomaLetras);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Facilitar tiques seguidos"), TiquesSeguidos);
    ini.writeString(kGeneral, QStringLiteral("Último vendedor"), UltimoVendedor);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Iva incluido en A"), IvaIncluidoArticulos);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Iva incluido en FAP"), IvaIncluidoFAP);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Iva incluido en M"), IvaIncluidoMostrador);
    EscribirSiNo(ini, kGeneral, QStringLiteral("Iva incluido en GD"), IvaIncluidoGD);

    EscribirSiNo(ini, kTallas, QStringLiteral("Avisar"), AvisarTallasYColores);
    EscribirSiNo(ini, kTallas, QStringLiteral("Desglosar tallas"), DesglosarTallas);
    EscribirSiNo(ini, kTallas, QStringLiteral("Desglosar colores"), DesglosarColores);

    EscribirSiNo(ini, kVisor, QStringLiteral("Usar visor"), Visor.Usar);
    ini.writeString(kVisor, QStringLiteral("Puerto"), Visor.Puerto);
    ini.writeString(kVisor, QStringLiteral("Formato"), Visor.Formato);

    for (const auto &c : kClavesCajon)
        EscribirSiNo(ini, kCajon, QString::fromUtf16(c.clave), UsarCajon[c.tipo]);
    ini.writeString(kCajon, QStringLiteral("Puerto"), PuertoCajon);
    // In quotes, so that blanks at either end survive the reader.
    const QString comando =
        ComandoCajonIlegible.isEmpty() ? CodificarComando(ComandoCajon) : ComandoCajonIlegible;
    ini.writeString(kCajon, QStringLiteral("Comando"),
                    QLatin1Char('"') + comando + QLatin1Char('"'));
}

void TOpcionesDM::AplicarOpciones()
{
    if (AlCambiarTituloLiquidarIVA)
        AlCambiarTituloLiquidarIVA(TituloLiquidarIVA());
    TiempoPorCaracterLector = VelocidadLector < 0 ? 2e-6 : VelocidadLector == 0 ? 1e-6 : 5e-7;
}
