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
const QString kComandoPorOmision = QStringLiteral("27+'p'+0+'<'+240");

struct ClavePago {
    TTipoDocumentoDM tipo;
    const char16_t *clave;
    bool omision;
};

const ClavePago kClavesPago[] = {
    {tdIngresos, u"Ingresos pagados por omisión", true},
    {tdAlbaranes, u"Albaranes pagados por omisión", true},
    {tdPresupuestos, u"Presupuestos pagados por omisión", false},
    {tdGastos, u"Gastos pagados por omisión", true},
    {tdPedidos, u"Pedidos pagados por omisión", true},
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
            !ini.readBool(kGeneral, QString::fromUtf16(c.clave), c.omision);
    ResaltarLineas = ini.readBool(kGeneral, QStringLiteral("Resaltar líneas"), true);
    DetenerseEnCampoLibre =
        ini.readBool(kGeneral, QStringLiteral("Detenerse en campo libre"), true);
    const QString velocidad = ini.readString(kGeneral, QStringLiteral("Velocidad del lector de CB"),
                                             QStringLiteral("Normal"));
    VelocidadLector = velocidad == QLatin1String("Lento")    ? -1
                      : velocidad == QLatin1String("Normal") ? 0
                                                             : 1;
    AvisarFormatos = ini.readBool(kGeneral, QStringLiteral("Avisar formatos"), true);
    AvisarConfiguracion = ini.readBool(kGeneral, QStringLiteral("Avisar configuración"), true);
    IdiomaLetras = ini.readInteger(kGeneral, QStringLiteral("Idioma en letras"), 0);
    TiquesSeguidos = ini.readBool(kGeneral, QStringLiteral("Facilitar tiques seguidos"), true);
    UltimoVendedor = ini.readString(kGeneral, QStringLiteral("Último vendedor"), QString());
    IvaIncluidoArticulos = ini.readBool(kGeneral, QStringLiteral("Iva incluido en A"), false);
    IvaIncluidoFAP = ini.readBool(kGeneral, QStringLiteral("Iva incluido en FAP"), false);
    IvaIncluidoMostrador = ini.readBool(kGeneral, QStringLiteral("Iva incluido en M"), false);
    IvaIncluidoGD = ini.readBool(kGeneral, QStringLiteral("Iva incluido en GD"), false);

    AvisarTallasYColores = ini.readBool(kTallas, QStringLiteral("Avisar"), true);
    DesglosarTallas = ini.readBool(kTallas, QStringLiteral("Desglosar tallas"), true);
    DesglosarColores = ini.readBool(kTallas, QStringLiteral("Desglosar colores"), true);

    Visor.Usar = ini.readBool(kVisor, QStringLiteral("Usar visor"), false);
    Visor.Puerto = ini.readString(kVisor, QStringLiteral("Puerto"), QString()).left(4);
    Visor.Formato = ini.readString(kVisor, QStringLiteral("Formato"), QString()).left(6);

    UsarCajon.fill(false);
    for (const auto &c : kClavesCajon)
        UsarCajon[c.tipo] = ini.readBool(kCajon, QString::fromUtf16(c.clave), false);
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
        ini.writeBool(kGeneral, QString::fromUtf16(c.clave), !PagoPendientePorOmision[c.tipo]);
    ini.writeBool(kGeneral, QStringLiteral("Resaltar líneas"), ResaltarLineas);
    ini.writeBool(kGeneral, QStringLiteral("Detenerse en campo libre"), DetenerseEnCampoLibre);
    ini.writeString(kGeneral, QStringLiteral("Velocidad del lector de CB"),
                    VelocidadLector < 0    ? QStringLiteral("Lento")
                    : VelocidadLector == 0 ? QStringLiteral("Normal")
                                           : QStringLiteral("Rápido"));
    ini.writeBool(kGeneral, QStringLiteral("Avisar formatos"), AvisarFormatos);
    ini.writeBool(kGeneral, QStringLiteral("Avisar configuración"), AvisarConfiguracion);
    ini.writeInteger(kGeneral, QStringLiteral("Idioma en letras"), IdiomaLetras);
    ini.writeBool(kGeneral, QStringLiteral("Facilitar tiques seguidos"), TiquesSeguidos);
    ini.writeString(kGeneral, QStringLiteral("Último vendedor"), UltimoVendedor);
    ini.writeBool(kGeneral, QStringLiteral("Iva incluido en A"), IvaIncluidoArticulos);
    ini.writeBool(kGeneral, QStringLiteral("Iva incluido en FAP"), IvaIncluidoFAP);
    ini.writeBool(kGeneral, QStringLiteral("Iva incluido en M"), IvaIncluidoMostrador);
    ini.writeBool(kGeneral, QStringLiteral("Iva incluido en GD"), IvaIncluidoGD);

    ini.writeBool(kTallas, QStringLiteral("Avisar"), AvisarTallasYColores);
    ini.writeBool(kTallas, QStringLiteral("Desglosar tallas"), DesglosarTallas);
    ini.writeBool(kTallas, QStringLiteral("Desglosar colores"), DesglosarColores);

    ini.writeBool(kVisor, QStringLiteral("Usar visor"), Visor.Usar);
    ini.writeString(kVisor, QStringLiteral("Puerto"), Visor.Puerto);
    ini.writeString(kVisor, QStringLiteral("Formato"), Visor.Formato);

    for (const auto &c : kClavesCajon)
        ini.writeBool(kCajon, QString::fromUtf16(c.clave), UsarCajon[c.tipo]);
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
