// The document printers: every stored invoice, delivery note, quote, counter-sale ticket and
// order to a supplier leaves the program through its kind's printer.
//
// There are five, one per printer kind (0 invoices, 1 delivery notes, 2 quotes: TImpresorFAP;
// 3 tickets: TImpresorM; 4 orders: TImpresorD), made by CrearImpresores and freed by
// LiberarImpresores, which stores each one's format choice. A printer knows its format file
// (formatos.ini through LeerFormato, core/epigrafes.h), keeps the report the format engine built
// from it between prints, and for a document number loads the document into the print tables of
// DM1, computes its tax summary and answers the engine's field and line callbacks with the
// document field codes (output/camposdoc.h). Invoices, delivery notes, quotes and orders can also
// be e-mailed through a second format (the send mode decides), and exported to PDF.
//
// What other units supply is reached through TServiciosImpresores (FijarServiciosImpresores):
// the customer's e-mail address and the address dialog, the e-mail subject and body, the PDF
// writer, the format editor, the format choice dialog and the format's printer. Until a service
// is set, its part is not offered: no address means printing only, PDF export and the format
// dialogs do nothing.
#pragma once

#include "core/basico.h"
#include "core/serviciosventanas.h"
#include "output/imprform.h"

#include <QList>
#include <QString>

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

// Send modes of a print: 0 print, 1 e-mail, 2 print and e-mail, 3 print and ask whether to
// e-mail, 4 as 3 inside a batch (the batch answer may answer for the user).
enum TModoEnvio : quint8 {
    meImprimir = 0,
    meCorreo = 1,
    meImprimirYCorreo = 2,
    mePreguntar = 3,
    mePreguntarLote = 4
};

// What the printers ask of other units. Every member may be empty.
struct TServiciosImpresores {
    // The e-mail address of the party of a document (e-mail index 0..3, number); also its name.
    std::function<QString(int indice, const QString &numero, QString &nombre)> DorizevDestinatario;
    // Asks for an address for a document whose party has none; empty when cancelled.
    std::function<QString(int indice, const QString &numero, const QString &nombre)>
        PedirDireccionDorizev;
    // The subject and body of the e-mail of an index for a document number.
    std::function<void(int indice, const QString &numero, QString &asunto, QString &cuerpo)>
        TextosCorreo;
    // Writes the prepared pages of a document as a PDF file (asks where); index as above.
    std::function<void(const std::vector<report::Page> &paginas, const QString &numero, int indice)>
        GuardarPDF;
    // Runs the format editor on a format; true when the user changed it.
    std::function<bool(const QString &ruta, const TCatalogo &catalogo,
                       const std::bitset<256> &campos, const QString &documento)>
        ConfiguraFormato;
    // Asks for a format file in the folder, starting at the path; empty when cancelled.
    std::function<QString(const QString &carpeta, const QString &ruta)> OpenFmtDialog;
};
TServiciosImpresores FijarServiciosImpresores(TServiciosImpresores servicios);
const TServiciosImpresores &ServiciosImpresores();

// The batch answer of send mode 4: 0 none, 1 yes to all, 2 no to all. A batch (the reprint
// dialog) resets it before its first document.
int RespuestaLote();
void ReiniciarRespuestaLote();

// One tax group of a document: a nonzero base of its header.
struct TGrupoImpuesto {
    double Base = 0;
    double TipoIVA = 0;
    double IVA = 0;
    double TipoRE = 0;
    double RE = 0;
};

class TImpresor : public TImpresorReiniciable {
public:
    TImpresor(quint8 tipo, const QString &documento, QChar letra, const QString &tablaCabecera);
    ~TImpresor() override;
    TImpresor(const TImpresor &) = delete;
    TImpresor &operator=(const TImpresor &) = delete;

    quint8 Tipo() const { return tipo_; }
    const QString &Documento() const { return documento_; }

    // ---- The field codes (output/camposdoc.cpp) ----
    // The value of a document field code, cut to `longitudMaxima`.
    virtual void ValorCampo(const QString &codigo, QString &valor, int longitudMaxima) = 0;
    // The line callback of the format engine over the document's lines in DM1->TablaCon.
    virtual void ValorLinea(TQRLabel *objeto, int peticion, int longitudMaxima, QString &valor,
                            const QString &codigo, bool &sinMasLineas);
    // Σ RedondearImporte(PRECIO × CANTIDAD) over the document's lines, once per document.
    virtual double SubtotalLineas();

    // ---- Format and printer ----
    // The format file, read from formatos.ini when not yet known.
    QString RutaFormato();
    QString NombreFormato();
    int NumCopias();
    // The printer named by the format (its "Impresora"), empty for the system's default.
    QString LeerImpresora();
    // Names the format's printer in the file and resets the printer (without storing).
    void AsignarImpresora(const QString &impresora);
    // Asks for another format file in DirDatos; a choice is used at once and reaches
    // formatos.ini at the next reset with store.
    void ElegirFormato();
    // Runs the format editor on the format ("Avisar formatos" notice first).
    virtual void ConfigurarFormato();
    // Stores the choice in formatos.ini when guardar, and forgets the loaded report.
    void ReiniciarFormato(bool guardar) override;
    // Tells the windows that this printer's format changed (formatoCambiado(Tipo())).
    void AvisarCambioFormato() override;

    // Renders the format with the editor's callbacks for its preview; the pages stay in the
    // returned report (null when the format could not be loaded).
    TInformeFormato *GenerarPaginas(TMoneda moneda, const TValorLinea &valorLinea,
                                    const TValorCampo &valorCampo);
    // Opens the cash drawer when the settings ask for it after a sale of this kind.
    void AbrirCajon();

    // The catalogue of document field codes and the positions this printer offers.
    static const TCatalogo &Catalogo();
    const std::bitset<256> &CamposHabilitados() const { return campos_; }

    // ---- State of the print in course (the field codes read it) ----
    QString ClaveDocumento; // letter + NUMERO, blank-padded to 11
    TMoneda MonedaDocumento = moEuros;
    QList<TGrupoImpuesto> Grupos;
    double Total = 0;
    int Pasadas = 0; // times the lines were started from the first (one per copy)
    bool EnviandoCorreo = false;

protected:
    // Loads the header by number into DM1->TablaDoc (and the given tables); false after the
    // "not in the file" message. The tables stay open until CerrarTablas.
    bool CargarDocumento(const QString &numero, const QString &tablaPartes, bool conPlazos);
    void CerrarTablas();
    // Key, currency, subtotal forgotten.
    void PrepararDocumento(const QString &numero);
    virtual void ResumenImpuestos();
    TValorCampo CallbackCampo();
    TValorLinea CallbackLinea();
    TResultadoFormato Imprimir(quint8 modo, const QString &ruta, bool &recargar,
                               std::unique_ptr<TInformeFormato> &informe, TEstadoFormato &estado,
                               TMoneda monedaImpresion, int copias,
                               const QString &destinatario = {}, const QString &asunto = {},
                               const QString &cuerpo = {});
    // Value of a prefixed code in its table; empty when that table is not open.
    QString ValorPrefijo(const QString &codigo, const QString &prefijos);

    quint8 tipo_;
    QString documento_;
    QChar letra_;
    QString tablaCabecera_;
    std::bitset<256> campos_;
    bool recargar_ = true;
    std::unique_ptr<TInformeFormato> informe_;
    TEstadoFormato estado_;
    QString ruta_;
    double subtotal_ = 0;
    bool subtotalConocido_ = false;
    QString arrastre_; // description carried to the next printed line
    bool continuacion_ = false;
    bool bandaArrastre_ = false; // the band being filled only carries a description
    bool articulos_ = false; // the articles table is open for this print
};

// Invoices, delivery notes, quotes and orders: can be e-mailed with a second format.
class TImpresorE : public TImpresor {
public:
    TImpresorE(quint8 tipo, const QString &documento, QChar letra, const QString &tablaCabecera,
               int indiceCorreo);
    void ConfigurarFormato() override;
    void ReiniciarFormato(bool guardar) override;
    int IndiceCorreo() const { return indiceCorreo_; }
    // EsFormatoPaginado of the e-mail format (1) or of the printed format (5).
    bool FormatoPaginado(int cual);
    // The e-mail format: the printed one mapped through the correspondence table CORRESPO.
    QString RutaFormatoCorreo();
    // Forgets the e-mail format and its report: the next e-mail reads CORRESPO again.
    void OlvidarCorreo();

protected:
    // Decides on e-mail: the mode may change; false when the print is cancelled.
    bool DecidirCorreo(quint8 &modo, const QString &numero, QString &destinatario);
    void ExportarPDF(const QString &numero, const QString &tablaPartes, bool conPlazos);
    // Prints and e-mails a document by a send mode DecidirCorreo settled: loads it with its
    // instalments and its parties' table (and the articles when conArticulos), prints the
    // printed format unless the mode is e-mail only, then e-mails the e-mail format unless it is
    // print only. The tables are closed on every way out.
    void ImprimirDocumento(quint8 modo, const QString &numero, const QString &destinatario,
                           const QString &tablaPartes, bool conArticulos, TMoneda monedaImpresion,
                           int copias);
    // The field codes invoices, delivery notes, quotes and orders share, the prefixed ones only
    // with a letter of `prefijos`; false for any other code. With conIVAIncluido the whole
    // discount of a VAT-included document is the subtotal less the total, else less the bases.
    bool ValorCampoDocumento(const QString &codigo, QString &valor, const QString &prefijos,
                             bool conIVAIncluido);

    int indiceCorreo_;
    QString rutaCorreo_;
    std::unique_ptr<TInformeFormato> informeCorreo_;
    TEstadoFormato estadoCorreo_;
    bool recargarCorreo_ = true;
};

class TImpresorFAP : public TImpresorE {
public:
    explicit TImpresorFAP(quint8 indice);
    void ValorCampo(const QString &codigo, QString &valor, int longitudMaxima) override;
    void Imprimir(quint8 modo, const QString &numero, TMoneda monedaImpresion, int copias,
                  int tipoCopia);
    void ExportarPDF(const QString &numero);
    int TipoCopia = 0; // 0 original, 1 copy, 2 duplicate
};

class TImpresorD : public TImpresorE {
public:
    TImpresorD();
    void ValorCampo(const QString &codigo, QString &valor, int longitudMaxima) override;
    void Imprimir(quint8 modo, const QString &numero, TMoneda monedaImpresion, int copias);
    void ExportarPDF(const QString &numero);
};

class TImpresorM : public TImpresor {
public:
    TImpresorM();
    void ValorCampo(const QString &codigo, QString &valor, int longitudMaxima) override;
    double SubtotalLineas() override;
    void Imprimir(const QString &numero, TMoneda monedaImpresion, int copias, int tipoCopia,
                  double entregado, double cambio);
    int TipoCopia = 0;
    double Entregado = 0;
    double Cambio = 0;
    // The VAT rates of the ticket and their VAT-included amounts (with "Ajustar tiques").
    QList<std::pair<double, double>> TiposIncluidos;

protected:
    void ResumenImpuestos() override;
};

// The five printers, made by CrearImpresores (which also installs the text printer and hands
// them to ReiniciarImpresores and NotificarImpresores) and freed, each storing its format
// choice, by LiberarImpresores.
void CrearImpresores();
void LiberarImpresores();
TImpresorFAP *ImpresoresFAP(int indice); // 0 invoices, 1 delivery notes, 2 quotes
TImpresorM *ImpresorM();
TImpresorD *ImpresorD();
