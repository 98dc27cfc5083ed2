#include "output/impresor.h"

#include "platform/formeditor/formeditor.h"

#include "core/aplicacion.h"
#include "core/dm1.h"
#include "core/epigrafes.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/puertos.h"
#include "core/series.h"
#include "core/vaviso.h"
#include "output/formato.h"
#include "output/imprtexto.h"
#include "platform/db/table.h"
#include "platform/report/print.h"
#include "platform/text/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace {

TServiciosImpresores &Servicios()
{
    static TServiciosImpresores servicios;
    return servicios;
}

int &Lote()
{
    static int respuesta = 0;
    return respuesta;
}

struct TImpresores {
    std::unique_ptr<TImpresorFAP> fap[3];
    std::unique_ptr<TImpresorM> m;
    std::unique_ptr<TImpresorD> d;
};

TImpresores &Impresores()
{
    static TImpresores impresores;
    return impresores;
}

QString Tabla(const QString &base) { return base + DigitoActividad + QStringLiteral(".DBF"); }

std::bitset<256> Conjunto(std::initializer_list<std::pair<int, int>> tramos)
{
    std::bitset<256> b;
    for (const auto &[desde, hasta] : tramos)
        for (int i = desde; i <= hasta; ++i)
            b.set(size_t(i));
    return b;
}

} // namespace

TServiciosImpresores FijarServiciosImpresores(TServiciosImpresores servicios)
{
    return std::exchange(Servicios(), std::move(servicios));
}

const TServiciosImpresores &ServiciosImpresores() { return Servicios(); }

int RespuestaLote() { return Lote(); }
void ReiniciarRespuestaLote() { Lote() = 0; }

// ---- TImpresor ----

TImpresor::TImpresor(quint8 tipo, const QString &documento, QChar letra,
                     const QString &tablaCabecera)
        : tipo_(tipo), documento_(documento), letra_(letra), tablaCabecera_(tablaCabecera)
{
}

TImpresor::~TImpresor() = default;

QString TImpresor::RutaFormato()
{
    if (ruta_.isEmpty())
        LeerFormato(documento_, ruta_, 255, true);
    return ruta_;
}

QString TImpresor::NombreFormato() { return QFileInfo(RutaFormato()).fileName(); }

int TImpresor::NumCopias() { return LeerNumCopias(RutaFormato()); }

QString TImpresor::LeerImpresora()
{
    return FormatoGetImpresora(nullptr, LocalizarFichero(RutaFormato()));
}

void TImpresor::AsignarImpresora(const QString &impresora)
{
    const QString fichero = LocalizarFichero(RutaFormato());
    QString error;
    if (!fichero.isEmpty() && !FormatoSetImpresora(nullptr, fichero, impresora, &error))
        MostrarError(error);
    ReiniciarFormato(false);
}

void TImpresor::ElegirFormato()
{
    RutaFormato();
    if (!Servicios().OpenFmtDialog)
        return;
    const QString elegido = Servicios().OpenFmtDialog(DirDatos, ruta_);
    if (elegido.isEmpty())
        return;
    ReiniciarFormato(false);
    ruta_ = elegido;
    AvisarCambioFormato();
}

void TImpresor::ConfigurarFormato()
{
    if (OpcionesDM.AvisarFormatos) {
        const QString padre = QFileInfo(QDir(DirRed).absolutePath()).absolutePath();
        TVAvi aviso;
        bool mostrar = true;
        aviso.Avisar(
            QStringLiteral("Recuerde que en el directorio<BR><BR><T><C navy><B>") +
                QDir(padre).filePath(QStringLiteral("Formatos predefinidos")) +
                QStringLiteral("</B></C><BR><BR>existe una colección de formatos de documentos "
                               "predefinidos que usted podrá cargar y modificar a su antojo, de "
                               "forma que no sea necesario definir un formato completo."),
            mostrar);
        OpcionesDM.AvisarFormatos = mostrar;
    }
    RutaFormato();
    if (!Servicios().ConfiguraFormato)
        return;
    const bool cambiado = Servicios().ConfiguraFormato(ruta_, Catalogo(), campos_, documento_);
    if (cambiado) {
        recargar_ = true;
        AvisarCambioFormato();
    }
}

void TImpresor::ReiniciarFormato(bool guardar)
{
    if (guardar)
        GuardarFormato(documento_, ruta_, true);
    LiberarFormato(informe_);
    recargar_ = true;
}

void TImpresor::AvisarCambioFormato() { emit Aplicacion().formatoCambiado(tipo_); }

TInformeFormato *TImpresor::GenerarPaginas(TMoneda moneda, const TValorLinea &valorLinea,
                                           const TValorCampo &valorCampo)
{
    RutaFormato();
    MonedaDocumento = moneda;
    const TResultadoFormato r =
        ImprimirFormato(mfGenerar, ruta_, recargar_, documento_, informe_, estado_, false,
                        valorCampo, valorLinea, nullptr, moneda, moneda, Catalogo(), 1);
    return r.Cargado ? informe_.get() : nullptr;
}

void TImpresor::AbrirCajon()
{
    // Orders to suppliers are no sale: no drawer.
    if (tipo_ > 3 || !OpcionesDM.UsarCajon[tipo_])
        return;
    const QString dispositivo = OpcionesDM.PuertoCajon;
    const QByteArray comando = OpcionesDM.ComandoCajon;
    const bool puerto = dispositivo.size() == 4 && QStringLiteral("1234").contains(dispositivo[3]);
    if (puerto) {
        try {
            TPuertoAbierto abierto(dispositivo, QStringLiteral("Cajón portamonedas"), false);
            EscribirPuerto(comando);
        } catch (const EQuantoria &e) {
            MostrarError(QStringLiteral("Ha sido imposible abrir el cajón portamonedas.\r\r") +
                         e.mensaje());
        }
        return;
    }
    // A printer: a raw job; its failures are not shown (the sale is stored already).
    report::printRaw(comando, dispositivo, QString());
}

bool TImpresor::CargarDocumento(const QString &numero, const QString &tablaPartes, bool conPlazos)
{
    TDM1 &dm = *DM1;
    CerrarTablas();
    dm.TablaDoc.open(DirDatos, Tabla(tablaCabecera_), QStringLiteral("NUMERO"));
    dm.TablaDoc.setFiltered(false);
    if (!dm.TablaDoc.findKey({numero})) {
        CerrarTablas();
        MostrarError(
            (tipo_ == 4 ? QStringLiteral("El pedido nº ") : QStringLiteral("El documento nº ")) +
            NumeroConSerie(numero) +
            QStringLiteral(" no está en el archivo.\r\rImposible imprimirlo."));
        return false;
    }
    dm.TablaCon.open(DirDatos, Tabla(QStringLiteral("CONTENI")), QStringLiteral("RFALIN"));
    if (conPlazos)
        dm.TablaPla.open(DirDatos, Tabla(QStringLiteral("PLAZOS")), QStringLiteral("REFERENCIA"));
    if (!tablaPartes.isEmpty()) {
        dm.TablaCP.open(DirDatos, tablaPartes, QStringLiteral("NOMBREF"));
        if (!dm.TablaCP.findKey({dm.TablaDoc.fieldByName(QStringLiteral("NOMBREF")).asString()}))
            dm.TablaCP.close();
    }
    dm.TablaEmp.open(DirRed, QStringLiteral("EMPRESA.DBF"), QStringLiteral("CODIGO"));
    if (!dm.TablaEmp.findKey({EmpresaCodigo}))
        dm.TablaEmp.close();
    return true;
}

void TImpresor::CerrarTablas()
{
    TDM1 &dm = *DM1;
    for (db::Table *t : {&dm.TablaDoc, &dm.TablaCon, &dm.TablaPla, &dm.TablaCP, &dm.TablaEmp})
        if (t->isOpen())
            t->close();
    if (articulos_) {
        articulos_ = false;
        dm.CerrarArticulos();
    }
}

void TImpresor::PrepararDocumento(const QString &numero)
{
    ClaveDocumento = (letra_ + numero).leftJustified(11, QLatin1Char(' '), true);
    const db::Field *euro = DM1->TablaDoc.findField(QStringLiteral("EURO"));
    MonedaDocumento = !euro || euro->isNull() || euro->asBoolean() ? moEuros : moPesetas;
    subtotalConocido_ = false;
    arrastre_.clear();
    continuacion_ = false;
    ResumenImpuestos();
}

TValorCampo TImpresor::CallbackCampo()
{
    return [this](const QString &codigo, QString &valor, int maximo) {
        ValorCampo(codigo, valor, maximo);
    };
}

TValorLinea TImpresor::CallbackLinea()
{
    return [this](TQRLabel *objeto, int peticion, int maximo, QString &valor, const QString &codigo,
                  bool &sinMas) { ValorLinea(objeto, peticion, maximo, valor, codigo, sinMas); };
}

TResultadoFormato TImpresor::Imprimir(quint8 modo, const QString &ruta, bool &recargar,
                                      std::unique_ptr<TInformeFormato> &informe,
                                      TEstadoFormato &estado, TMoneda monedaImpresion, int copias,
                                      const QString &destinatario, const QString &asunto,
                                      const QString &cuerpo)
{
    return ImprimirFormato(modo, ruta, recargar, documento_, informe, estado, false,
                           CallbackCampo(), CallbackLinea(), nullptr, MonedaDocumento,
                           monedaImpresion, Catalogo(), copias, destinatario, asunto, cuerpo);
}

// ---- TImpresorE ----

TImpresorE::TImpresorE(quint8 tipo, const QString &documento, QChar letra,
                       const QString &tablaCabecera, int indiceCorreo)
        : TImpresor(tipo, documento, letra, tablaCabecera), indiceCorreo_(indiceCorreo)
{
}

void TImpresorE::OlvidarCorreo()
{
    rutaCorreo_.clear();
    LiberarFormato(informeCorreo_);
    recargarCorreo_ = true;
}

void TImpresorE::ConfigurarFormato()
{
    TImpresor::ConfigurarFormato();
    OlvidarCorreo();
}

void TImpresorE::ReiniciarFormato(bool guardar)
{
    TImpresor::ReiniciarFormato(guardar);
    OlvidarCorreo();
}

QString TImpresorE::RutaFormatoCorreo()
{
    if (!rutaCorreo_.isEmpty())
        return rutaCorreo_;
    const QString nombre = QFileInfo(RutaFormato()).fileName();
    QString correo = nombre;
    try {
        db::Table correspo;
        correspo.open(DirDatos, QStringLiteral("correspo.dbf"));
        for (correspo.first(); !correspo.eof(); correspo.next())
            if (correspo.fieldByName(QStringLiteral("NORMAL"))
                    .asString()
                    .trimmed()
                    .compare(nombre, Qt::CaseInsensitive) == 0) {
                const QString mapeado =
                    correspo.fieldByName(QStringLiteral("DORIZEV")).asString().trimmed();
                // Names only, read under DirDatos: a row written from outside cannot point
                // elsewhere.
                if (!mapeado.isEmpty() && !mapeado.contains(u'/') && !mapeado.contains(u'\\') &&
                    mapeado != QLatin1String(".") && mapeado != QLatin1String(".."))
                    correo = mapeado;
                break;
            }
    } catch (const std::exception &) {
        // No correspondence table: the printed format serves for e-mail too.
    }
    rutaCorreo_ = QDir(DirDatos).filePath(correo);
    return rutaCorreo_;
}

bool TImpresorE::FormatoPaginado(int cual)
{
    const QString correo = RutaFormatoCorreo();
    if (cual == 1)
        return EsFormatoPaginado(LocalizarFichero(correo));
    if (cual == 5)
        return EsFormatoPaginado(LocalizarFichero(RutaFormato()));
    return false;
}

bool TImpresorE::DecidirCorreo(quint8 &modo, const QString &numero, QString &destinatario)
{
    if (modo == meImprimir)
        return true;
    QString nombre;
    const TServiciosImpresores &s = Servicios();
    destinatario =
        s.DorizevDestinatario ? s.DorizevDestinatario(indiceCorreo_, numero, nombre) : QString();
    if (destinatario.trimmed().isEmpty()) {
        destinatario.clear();
        if (modo != meCorreo) {
            modo = meImprimir;
            return true;
        }
        if (s.PedirDireccionDorizev)
            destinatario = s.PedirDireccionDorizev(indiceCorreo_, numero, nombre);
        return !destinatario.trimmed().isEmpty();
    }
    if (modo != mePreguntar && modo != mePreguntarLote)
        return true;
    // The batch answer serves the batch it was given in: mode 4. Mode 3 always asks, so an old
    // "yes to all" never e-mails a later document unasked.
    if (modo == mePreguntarLote && Lote() != 0) {
        modo = Lote() == 1 ? meImprimirYCorreo : meImprimir;
        return true;
    }
    const QString pregunta = QStringLiteral("Además de imprimir el documento ") +
                             NumeroConSerie(numero) + QStringLiteral(" de ") + nombre +
                             QStringLiteral(", ¿desea enviar el correspondiente correo-e?");
    if (modo == mePreguntar) {
        modo = Confirmar(pregunta) ? meImprimirYCorreo : meImprimir;
        return true;
    }
    const TModalResult r =
        MensajeBotones(pregunta, mtConfirmation, {mbYesToAll, mbYes, mbNo, mbNoToAll}, mbYesToAll);
    if (r == mrYesToAll)
        Lote() = 1;
    else if (r == mrNoToAll)
        Lote() = 2;
    modo = r == mrYes || r == mrYesToAll ? meImprimirYCorreo : meImprimir;
    return true;
}

void TImpresorE::ExportarPDF(const QString &numero, const QString &tablaPartes, bool conPlazos)
{
    if (!FormatoPaginado(1) || !Servicios().GuardarPDF)
        return;
    if (!CargarDocumento(numero, tablaPartes, conPlazos))
        return;
    struct Cierre {
        TImpresorE *i;
        ~Cierre() { i->CerrarTablas(); }
    } cierre{this};
    PrepararDocumento(numero);
    // A PDF file is sent on like an e-mail: it carries no copy mark.
    EnviandoCorreo = true;
    const TResultadoFormato r = ImprimirFormato(
        mfGenerar, rutaCorreo_, recargarCorreo_, documento_, informeCorreo_, estadoCorreo_, false,
        CallbackCampo(), CallbackLinea(), nullptr, MonedaDocumento, MonedaDocumento, Catalogo(), 1);
    EnviandoCorreo = false;
    if (!r.Cargado)
        return;
    const std::vector<report::Page> paginas = informeCorreo_->Informe.pages();
    informeCorreo_->Informe.clearPages();
    Servicios().GuardarPDF(paginas, numero, indiceCorreo_);
}

void TImpresorE::ImprimirDocumento(quint8 modo, const QString &numero, const QString &destinatario,
                                   const QString &tablaPartes, bool conArticulos,
                                   TMoneda monedaImpresion, int copias)
{
    Pasadas = 0;
    if (modo != meImprimir)
        RutaFormatoCorreo();
    if (!CargarDocumento(numero, tablaPartes, true))
        return;
    struct Cierre {
        TImpresorE *i;
        ~Cierre() { i->CerrarTablas(); }
    } cierre{this};
    if (conArticulos) {
        // Supplier references print from the articles.
        DM1->AbrirArticulos(false);
        articulos_ = true;
    }
    PrepararDocumento(numero);
    if (modo != meCorreo) {
        EnviandoCorreo = false;
        TImpresor::Imprimir(mfImprimir, RutaFormato(), recargar_, informe_, estado_,
                            monedaImpresion, copias);
    }
    if (modo != meImprimir) {
        QString asunto, cuerpo;
        if (Servicios().TextosCorreo)
            Servicios().TextosCorreo(indiceCorreo_, numero, asunto, cuerpo);
        EnviandoCorreo = true;
        // The e-mail starts its lines afresh: nothing carried over from the printed pass.
        arrastre_.clear();
        TImpresor::Imprimir(mfCorreo, rutaCorreo_, recargarCorreo_, informeCorreo_, estadoCorreo_,
                            monedaImpresion, 1, destinatario, asunto, cuerpo);
        EnviandoCorreo = false;
    }
}

// ---- TImpresorFAP ----

namespace {
const QString kDocumentosFAP[3] = {QStringLiteral("factura"), QStringLiteral("albaran"),
                                   QStringLiteral("presupuesto")};
const QChar kLetrasFAP[3] = {QLatin1Char('F'), QLatin1Char('A'), QLatin1Char('P')};
const QString kTablasFAP[3] = {QStringLiteral("INGRESO"), QStringLiteral("ALBARAN"),
                               QStringLiteral("PRESUPU")};
} // namespace

TImpresorFAP::TImpresorFAP(quint8 indice)
        : TImpresorE(indice, kDocumentosFAP[indice], kLetrasFAP[indice], kTablasFAP[indice], indice)
{
    campos_ = Conjunto({{0, 52}, {70, 72}, {75, 77}, {79, 80}});
}

void TImpresorFAP::Imprimir(quint8 modo, const QString &numero, TMoneda monedaImpresion, int copias,
                            int tipoCopia)
{
    QString destinatario;
    if (!DecidirCorreo(modo, numero, destinatario))
        return;
    TipoCopia = tipoCopia;
    ImprimirDocumento(modo, numero, destinatario, QStringLiteral("CLIENTE.DBF"), false,
                      monedaImpresion, copias);
}

void TImpresorFAP::ExportarPDF(const QString &numero)
{
    TImpresorE::ExportarPDF(numero, QStringLiteral("CLIENTE.DBF"), true);
}

// ---- TImpresorD ----

TImpresorD::TImpresorD()
        : TImpresorE(4, QStringLiteral("Pedido"), QLatin1Char('D'), QStringLiteral("PEDIDOS"), 3)
{
    campos_ = Conjunto({{0, 25}, {37, 41}, {44, 46}, {53, 69}, {71, 72}, {76, 76}, {78, 78}});
}

void TImpresorD::Imprimir(quint8 modo, const QString &numero, TMoneda monedaImpresion, int copias)
{
    QString destinatario;
    if (!DecidirCorreo(modo, numero, destinatario))
        return;
    ImprimirDocumento(modo, numero, destinatario, QStringLiteral("PROVEEDO.DBF"), true,
                      monedaImpresion, copias);
}

void TImpresorD::ExportarPDF(const QString &numero)
{
    TImpresorE::ExportarPDF(numero, QStringLiteral("PROVEEDO.DBF"), true);
}

// ---- TImpresorM ----

TImpresorM::TImpresorM()
        : TImpresor(3, QStringLiteral("Tique"), QLatin1Char('M'), QStringLiteral("MOSTRAD"))
{
    campos_ = Conjunto({{0, 25}, {47, 47}, {70, 74}});
}

void TImpresorM::Imprimir(const QString &numero, TMoneda monedaImpresion, int copias, int tipoCopia,
                          double entregado, double cambio)
{
    Pasadas = 0;
    TipoCopia = tipoCopia;
    Entregado = entregado;
    Cambio = cambio;
    if (!CargarDocumento(numero, QString(), false))
        return;
    struct Cierre {
        TImpresorM *i;
        ~Cierre() { i->CerrarTablas(); }
    } cierre{this};
    PrepararDocumento(numero);
    EnviandoCorreo = false;
    TImpresor::Imprimir(mfImprimir, RutaFormato(), recargar_, informe_, estado_, monedaImpresion,
                        copias);
}

// ---- The five ----

void CrearImpresores()
{
    TImpresores &i = Impresores();
    for (quint8 k = 0; k < 3; ++k)
        i.fap[k] = std::make_unique<TImpresorFAP>(k);
    i.m = std::make_unique<TImpresorM>();
    i.d = std::make_unique<TImpresorD>();
    FijarImpresoresDocumento(
        {i.fap[0].get(), i.fap[1].get(), i.fap[2].get(), i.m.get(), i.d.get()});
    InstalarImpresionTexto();
}

void LiberarImpresores()
{
    TImpresores &i = Impresores();
    FijarImpresoresDocumento({});
    for (auto &p : i.fap)
        if (p) {
            p->ReiniciarFormato(true);
            p.reset();
        }
    if (i.m) {
        i.m->ReiniciarFormato(true);
        i.m.reset();
    }
    if (i.d) {
        i.d->ReiniciarFormato(true);
        i.d.reset();
    }
}

TImpresorFAP *ImpresoresFAP(int indice)
{
    return indice >= 0 && indice < 3 ? Impresores().fap[indice].get() : nullptr;
}

TImpresorM *ImpresorM() { return Impresores().m.get(); }

TImpresorD *ImpresorD() { return Impresores().d.get(); }
