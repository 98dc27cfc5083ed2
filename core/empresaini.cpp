#include "core/empresaini.h"

#include "core/basico.h"
#include "core/claves.h"
#include "core/estado.h"
#include "core/iniprograma.h"
#include "platform/registry/registry.h"
#include "platform/text/commatext.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <utility>

namespace {

const QString kFuncionamiento = QStringLiteral("Funcionamiento");
const QString kPlazos = QStringLiteral("Formatos de plazos");
const QString kCabeceras = QStringLiteral("Formatos de cabeceras");
const QString kListas = QStringLiteral("Listas");
const QString kTallas = QStringLiteral("Tallas y colores");
const QString kTrazabilidad = QStringLiteral("Trazabilidad");

constexpr int kLargoTrozo = 1024;

const char16_t *const kClavesPlazos[5] = {u"Ingresos", u"Albaranes", u"Presupuestos", u"Gastos",
                                          u"Pedidos"};
const char16_t *const kClavesCabeceras[3] = {u"Albaranes", u"Presupuestos", u"Pedidos"};

QString EntreParentesis(const QStringList &lista)
{
    return QLatin1Char('(') + text::toCommaText(lista) + QLatin1Char(')');
}

const QString &FormasPagoPorOmision()
{
    static const QString texto = EntreParentesis(
        {QStringLiteral("Contado"), QStringLiteral("30 días"), QStringLiteral("60 días"),
         QStringLiteral("90 días"), QStringLiteral("30/60 días"), QStringLiteral("30/60/90 días"),
         QStringLiteral("4 meses"), QStringLiteral("5 meses"), QStringLiteral("6 meses")});
    return texto;
}

const QString &ConceptosPorOmision()
{
    static const QString texto = EntreParentesis(
        {QStringLiteral("Comisiones"), QStringLiteral("Cheque"), QStringLiteral("Ingreso efectivo"),
         QStringLiteral("Recibo"), QStringLiteral("Remesa cheques"), QStringLiteral("Tarjeta"),
         QStringLiteral("Transferencia")});
    return texto;
}

const QString &TallasPorOmision()
{
    static const QString texto = [] {
        QStringList tallas;
        for (int i = 0; i <= 46; ++i)
            tallas << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        for (int i = 48; i <= 64; i += 2)
            tallas << QString::number(i);
        tallas << QStringLiteral("S") << QStringLiteral("M") << QStringLiteral("L")
               << QStringLiteral("XL") << QStringLiteral("XXL");
        return EntreParentesis(tallas);
    }();
    return texto;
}

const QString &ColoresPorOmision()
{
    static const QString texto = EntreParentesis({
        QStringLiteral("0FFFFFFBlanco"),         QStringLiteral("0EAEAEAPerla"),
        QStringLiteral("0C0C0C0Gris"),           QStringLiteral("08F8F8FMarengo"),
        QStringLiteral("0000000Negro"),          QStringLiteral("0E9FAFECrudo"),
        QStringLiteral("0C9EEFCMarfil"),         QStringLiteral("0A5E4F8Beis"),
        QStringLiteral("02AC8F5Ocre"),           QStringLiteral("04AA2F0Marrón claro"),
        QStringLiteral("00061C1Marrón"),         QStringLiteral("0FFFFA8Celeste"),
        QStringLiteral("0F1D345Turquesa"),       QStringLiteral("0FF0000Azul"),
        QStringLiteral("0B60315Marino"),         QStringLiteral("0FFB0FFRosa claro"),
        QStringLiteral("0FF00FFRosa"),           QStringLiteral("0BB00BBVioleta"),
        QStringLiteral("05A39A8Berenjena"),      QStringLiteral("0693AA3Vino"),
        QStringLiteral("08000FFFucsia"),         QStringLiteral("00080FFNaranja"),
        QStringLiteral("00000FFRojo"),           QStringLiteral("0485FF7Teja"),
        QStringLiteral("03358ECCaldera"),        QStringLiteral("00505DAGranate"),
        QStringLiteral("000FFFFAmarillo"),       QStringLiteral("035F7EDLimón"),
        QStringLiteral("078FEE0Pistacho"),       QStringLiteral("0DEEFC7Verde agua"),
        QStringLiteral("079FF94Lima"),           QStringLiteral("000FF00Verde"),
        QStringLiteral("009A630Verde billar"),   QStringLiteral("0008400Verde oscuro"),
        QStringLiteral("1FFF00FListas rojas"),   QStringLiteral("1FFF0B0Listas verdes"),
        QStringLiteral("1FFF840Listas azules"),  QStringLiteral("3FFF00FCuadros rojos"),
        QStringLiteral("3FFF0B0Cuadros verdes"), QStringLiteral("3FFF840Cuadros azules"),
        QStringLiteral("400F8FFEstampado"),
    });
    return texto;
}

QString ClaveTrozo(const QString &clave, int numero)
{
    return numero == 1 ? clave : clave + QStringLiteral(" (%1)").arg(numero);
}

void LeerLista(const text::IniFile &ini, const QString &seccion, const QString &clave,
               QStringList &lista, const QString &omision)
{
    QString texto;
    LeerListaLarga(ini, seccion, clave, texto, omision);
    AsignarListaComas(lista, texto);
}

std::function<bool()> &ConsultaServidor()
{
    static std::function<bool()> consulta;
    return consulta;
}

} // namespace

TEnlacesEmpresaIni &EnlacesEmpresaIni()
{
    static TEnlacesEmpresaIni enlaces;
    return enlaces;
}

void AsignarListaComas(QStringList &lista, const QString &texto)
{
    lista = text::fromCommaText(texto.size() > 1 ? QStringView(texto).mid(1, texto.size() - 2)
                                                 : QStringView(texto));
}

bool LeerTrozoLista(const text::IniFile &ini, const QString &seccion, const QString &clave,
                    QString &texto)
{
    if (!ini.valueExists(seccion, clave))
        return false;
    texto = ini.readString(seccion, clave, QString());
    if (texto.size() > 1)
        texto = texto.mid(1, texto.size() - 2);
    return true;
}

void LeerListaLarga(const text::IniFile &ini, const QString &seccion, const QString &clave,
                    QString &resultado, const QString &omision)
{
    QString trozo;
    if (!LeerTrozoLista(ini, seccion, clave, trozo)) {
        resultado = omision;
        return;
    }
    QString texto = trozo;
    for (int numero = 2; LeerTrozoLista(ini, seccion, ClaveTrozo(clave, numero), trozo); ++numero)
        texto += trozo;
    resultado = QLatin1Char('(') + texto + QLatin1Char(')');
}

void EscribirListaLarga(text::IniFile &ini, const QString &seccion, const QString &clave,
                        const QString &texto)
{
    int numero = 0;
    qsizetype desde = 0;
    do {
        ++numero;
        ini.writeString(seccion, ClaveTrozo(clave, numero),
                        QLatin1Char('(') + texto.mid(desde, kLargoTrozo) + QLatin1Char(')'));
        desde += kLargoTrozo;
    } while (desde < texto.size());
    // Parts of an earlier, longer value would otherwise be joined to this one when read.
    for (int sobrante = numero + 1; ini.valueExists(seccion, ClaveTrozo(clave, sobrante));
         ++sobrante)
        ini.deleteKey(seccion, ClaveTrozo(clave, sobrante));
}

QString FicheroEmpresaIni()
{
    const QString nombre = QStringLiteral("Empresa.ini");
    const QDir carpeta(DirDatos);
    if (!QFileInfo::exists(carpeta.filePath(nombre)))
        for (const QString &existente : carpeta.entryList(QDir::Files | QDir::Hidden))
            if (existente.compare(nombre, Qt::CaseInsensitive) == 0)
                return carpeta.filePath(existente);
    return carpeta.filePath(nombre);
}

bool EsServidor()
{
    if (ConsultaServidor())
        return ConsultaServidor()();
    reg::Registry registro(reg::RootKey::LocalMachine);
    if (!registro.openKeyReadOnly(ClaveProducto))
        return false;
    const QString modo = registro.readString(QStringLiteral("Versión")).left(1).toUpper();
    return modo == QLatin1String("S") || modo == QLatin1String("M");
}

std::function<bool()> FijarEsServidor(std::function<bool()> consulta)
{
    return std::exchange(ConsultaServidor(), std::move(consulta));
}

void LeerOpcionesEmpresa(const text::IniFile &ini)
{
    const QString &F = kFuncionamiento;
    SinCabeceras = ini.readBool(F, QStringLiteral("Sin cabeceras"), false);
    ResumirArticulos = ini.readBool(F, QStringLiteral("Resumir artículos"), false);
    DescuentoEnLineas = ini.readBool(F, QStringLiteral("Descuento en líneas"), true);
    AvisoExistencias = ini.readBool(F, QStringLiteral("Aviso existencias"), false);
    FormatosPorActividad = ini.readBool(F, QStringLiteral("Formatos por actividad"), false);
    BorrarPlazos = ini.readBool(F, QStringLiteral("Borrar plazos"), true);
    ModificarCompra = ini.readBool(F, QStringLiteral("Modificar compra"), false);
    AjustarTiques = ini.readBool(F, QStringLiteral("Ajustar tiques"), true);
    PermitirConcatenar = ini.readBool(F, QStringLiteral("Permitir concatenar"), true);
    SufijoRecibos =
        ini.readString(F, QStringLiteral("Sufijo en recibos"), QStringLiteral("000")).left(3);
    // A hand-edited empty value reads as the default.
    const QString tid = ini.readString(F, QStringLiteral("TID en recibos"), QStringLiteral("0"));
    TIDRecibos = tid.isEmpty() ? QLatin1Char('0') : tid.front();
    TextoCopia =
        ini.readString(F, QStringLiteral("Texto copia"), QStringLiteral("COPIA")).left(255);
    TextoDuplicado =
        ini.readString(F, QStringLiteral("Texto duplicado"), QStringLiteral("DUPLICADO")).left(255);
    ImpedirTiques3000 = ini.readBool(F, QStringLiteral("Impedir tiques 3000"), true);
    DiasAvisoAlbaranes =
        quint8(qBound(0, ini.readInteger(F, QStringLiteral("Días aviso alb"), 7), 255));
    SerieRectificativa = AjustarAncho(
        ini.readString(F, QStringLiteral("Serie rectificativa"), QStringLiteral("R")), 3);

    for (int i = 0; i < 5; ++i)
        FormatosPlazos[i] =
            ini.readString(kPlazos, QString::fromUtf16(kClavesPlazos[i]), QString()).left(26);
    for (int i = 0; i < 3; ++i)
        FormatosCabeceras[i] =
            ini.readString(kCabeceras, QString::fromUtf16(kClavesCabeceras[i]), QString()).left(40);

    LeerLista(ini, kListas, QStringLiteral("Familias"), ListaFamilias, QStringLiteral("()"));
    LeerLista(ini, kListas, QStringLiteral("Formas de pago"), ListaFormasPago,
              FormasPagoPorOmision());
    LeerLista(ini, kListas, QStringLiteral("Rutas"), ListaRutas, QStringLiteral("()"));
    LeerLista(ini, kListas, QStringLiteral("Conceptos"), ListaConceptos, ConceptosPorOmision());

    UsarTallas = ini.readBool(kTallas, QStringLiteral("Usar tallas"), false);
    UsarColores = ini.readBool(kTallas, QStringLiteral("Usar colores"), false);
    UsarTallasOColores = UsarTallas || UsarColores;
    LeerLista(ini, kTallas, QStringLiteral("Tallas"), ListaTallas, TallasPorOmision());
    LeerLista(ini, kTallas, QStringLiteral("Colores"), ListaColores, ColoresPorOmision());

    UsarTrazabilidad = ini.readBool(kTrazabilidad, QStringLiteral("Habilitar"), false);
    if (UsarTallasOColores && UsarTrazabilidad)
        throw EFinPrograma(
            QStringLiteral("La trazabilidad es incompatible con las tallas y los colores.\r\r"
                           "Quantoria se cerrará."));
}

void EscribirOpcionesEmpresa(text::IniFile &ini)
{
    const QString &F = kFuncionamiento;
    ini.writeBool(F, QStringLiteral("Sin cabeceras"), SinCabeceras);
    ini.writeBool(F, QStringLiteral("Resumir artículos"), ResumirArticulos);
    ini.writeBool(F, QStringLiteral("Descuento en líneas"), DescuentoEnLineas);
    ini.writeBool(F, QStringLiteral("Aviso existencias"), AvisoExistencias);
    ini.writeBool(F, QStringLiteral("Formatos por actividad"), FormatosPorActividad);
    ini.writeBool(F, QStringLiteral("Borrar plazos"), BorrarPlazos);
    ini.writeBool(F, QStringLiteral("Modificar compra"), ModificarCompra);
    ini.writeBool(F, QStringLiteral("Ajustar tiques"), AjustarTiques);
    ini.writeBool(F, QStringLiteral("Permitir concatenar"), PermitirConcatenar);
    ini.writeString(F, QStringLiteral("Sufijo en recibos"), SufijoRecibos);
    ini.writeString(F, QStringLiteral("TID en recibos"), QString(TIDRecibos));
    ini.writeString(F, QStringLiteral("Texto copia"), TextoCopia);
    ini.writeString(F, QStringLiteral("Texto duplicado"), TextoDuplicado);
    ini.writeBool(F, QStringLiteral("Impedir tiques 3000"), ImpedirTiques3000);
    ini.writeInteger(F, QStringLiteral("Días aviso alb"), DiasAvisoAlbaranes);
    ini.writeString(F, QStringLiteral("Serie rectificativa"), SerieRectificativa);

    for (int i = 0; i < 5; ++i)
        ini.writeString(kPlazos, QString::fromUtf16(kClavesPlazos[i]), FormatosPlazos[i]);
    for (int i = 0; i < 3; ++i)
        ini.writeString(kCabeceras, QString::fromUtf16(kClavesCabeceras[i]), FormatosCabeceras[i]);

    EscribirListaLarga(ini, kListas, QStringLiteral("Familias"), text::toCommaText(ListaFamilias));
    EscribirListaLarga(ini, kListas, QStringLiteral("Formas de pago"),
                       text::toCommaText(ListaFormasPago));
    EscribirListaLarga(ini, kListas, QStringLiteral("Rutas"), text::toCommaText(ListaRutas));
    EscribirListaLarga(ini, kListas, QStringLiteral("Conceptos"),
                       text::toCommaText(ListaConceptos));

    ini.writeBool(kTallas, QStringLiteral("Usar tallas"), UsarTallas);
    ini.writeBool(kTallas, QStringLiteral("Usar colores"), UsarColores);
    EscribirListaLarga(ini, kTallas, QStringLiteral("Tallas"), text::toCommaText(ListaTallas));
    EscribirListaLarga(ini, kTallas, QStringLiteral("Colores"), text::toCommaText(ListaColores));

    ini.writeBool(kTrazabilidad, QStringLiteral("Habilitar"), UsarTrazabilidad);
}

void LeerEmpresaIni()
{
    text::IniFile ini(FicheroEmpresaIni());
    LeerOpcionesEmpresa(ini);
    auto &enlaces = EnlacesEmpresaIni();
    if (enlaces.AjustarMenus)
        enlaces.AjustarMenus();
    if (enlaces.CargarFormatosCB)
        enlaces.CargarFormatosCB(ini);
    EmpresaIniLeido = true;
}

bool GuardarEmpresaIni()
{
    if (EmpresaCodigo.isEmpty() || !EmpresaIniLeido)
        return true;
    auto &enlaces = EnlacesEmpresaIni();
    bool guardado = true;
    if (EsServidor()) {
        const QString fichero = FicheroEmpresaIni();
        text::IniFile ini(fichero);
        // A file that could not be read is not replaced: the sections of other units would be lost.
        if (!ini.errorString().isEmpty()) {
            MostrarError(ini.errorString());
            guardado = false;
        } else {
            EscribirOpcionesEmpresa(ini);
            if (enlaces.GuardarFormatosCB)
                enlaces.GuardarFormatosCB(ini);
        }
        if (guardado && !ini.updateFile()) {
            MostrarErrorFmt(
                QStringLiteral(
                    "No se ha podido guardar la configuración de la empresa en el fichero %s."),
                {fichero});
            guardado = false;
        }
    }
    if (enlaces.GuardarConfDorizev)
        enlaces.GuardarConfDorizev();
    EmpresaIniLeido = false;
    return guardado;
}
