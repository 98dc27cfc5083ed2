// The format engine: a format file (output/formato.h) turned into pages and printed, queued as
// an e-mail, or only laid out for the caller to show or export.
//
// ImprimirFormato loads the file into a report (platform/report) with one control per object
// (output/imprformctrls.h), caches it with the caller, asks the caller for every value through
// two callbacks, and lays it out once per copy. The engine knows nothing of documents: the
// caller's field catalogue says which codes exist and what kind each is.
#pragma once

#include "core/basico.h"
#include "output/formato.h"
#include "output/imprformctrls.h"
#include "platform/report/print.h"
#include "platform/report/report.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace db {
class Table;
}

// One code of a caller's field catalogue (as the format editor shares it: 56 bytes, below).
struct TEntradaCatalogo {
    QString Descripcion; // up to 35 characters
    QString Codigo; // up to 12 characters, compared exactly
    bool Linea = false; // a field of each line: allowed only in the detail band
    bool Totales = false;
    bool CodigoBarras = false;
    bool Numerico = false;
    bool Dinero = false; // printed by a money label
    bool OtraMoneda = false; // the amount shown in the other currency
    bool Multilinea = false; // word-wrapped, stretching downwards
};
using TCatalogo = QList<TEntradaCatalogo>;

// The 56-byte entry the format editor reads: length-prefixed description (36 bytes) and code
// (13 bytes) in Windows-1252, then the seven flag bytes. And back; a short entry reads as empty.
QByteArray BytesEntradaCatalogo(const TEntradaCatalogo &entrada);
TEntradaCatalogo EntradaCatalogoDeBytes(const QByteArray &bytes);

// What the loader keeps of a format for its caller, beside the report.
struct TEstadoFormato {
    bool Grafico = true;
    QString Puerto; // text formats, up to 4 characters
    bool Ilimitado = false;
    QByteArray Comandos[9]; // text formats: Com0..Com8 decoded, up to 20 bytes each
    bool SaltoPagina = true;
    quint8 LineasBlanco = 0;
    quint8 Copias = 1;
    bool Preguntar = false;
};

// A report built from a format, kept by its caller between calls.
struct TInformeFormato {
    TFormato Formato;
    report::Report Informe;
    report::PrintSettings Impresion; // printer, job title and the format's printer settings
    QList<TCampoFormato *> Campos; // document fields of every band (money and bar codes too)
    QList<TQRDBCampo *> CamposLinea; // line fields of the detail band
    QList<TFormatoDinero *> Dineros; // every money label
    QList<TQRDBText *> TextosDatos; // every data-aware text of the detail band
};

// The field callback: the value of a document field code, at most `longitudMaxima` characters.
using TValorCampo = std::function<void(const QString &codigo, QString &valor, int longitudMaxima)>;
// The line callback. Request 0: go to the first line; 1: to the next; both answer in
// `sinMasLineas` whether there is none. Request 2: the value of the line field `codigo` of the
// current line into `valor`; `objeto` is the control, so that a caller can wrap at its width.
using TValorLinea = std::function<void(TQRLabel *objeto, int peticion, int longitudMaxima,
                                       QString &valor, const QString &codigo, bool &sinMasLineas)>;

// The engine's events object, one for the program, re-pointed at each call's callbacks.
struct TQREventos {
    bool UltimoAlcanzado = false; // the line callback said there are no more lines
    bool Iniciado = false; // a line was asked for in this copy
    bool SinDatos = true; // the call gave no data set
    TValorCampo ValorCampo;
    TValorLinea ValorLinea;
};
TQREventos &QREventos();

// What a call did.
struct TResultadoFormato {
    bool Cargado = false; // a report was there to print (loading did not fail)
    QList<int> Trabajos; // mode 0: the print job of each copy, in order
    int Copias = 0; // copies laid out
};

// Send modes of ImprimirFormato.
enum TModoFormato : quint8 { mfImprimir = 0, mfCorreo = 1, mfGenerar = 5 };

// Prints, e-mails (mode 1) or only lays out (mode 5) the format. With `recargar` set, a cached
// report is freed and the file read again (recargar is then cleared, also when loading fails).
// A load failure shows the format file's message and returns with Cargado false. Copies: 1 in
// mode 1, else `copias`, or the format's own number for −1; each copy is laid out anew after
// the field callback was asked for it. Mode 0 sends one job per copy to the format's printer
// (the system's default when it is not installed; none at all: a message and nothing printed)
// and stops at the first job refused, with its message. Mode 1 queues one message with every
// page through the outbox (FijarBandejaCorreo), and a failure to queue it is shown; without an
// outbox nothing is sent or said; a text or roll-paper format is refused with a message. Mode 5
// leaves the pages in the report for the caller. The data set, when given, is walked for the lines unless there is a line
// callback, and is left on the record it was on.
TResultadoFormato
ImprimirFormato(quint8 modo, const QString &ruta, bool &recargar, const QString &documento,
                std::unique_ptr<TInformeFormato> &informe, TEstadoFormato &estado, bool etiquetas,
                const TValorCampo &valorCampo, const TValorLinea &valorLinea, db::Table *datos,
                TMoneda monedaDocumento, TMoneda monedaImpresion, const TCatalogo &catalogo,
                int copias, const QString &destinatario = QString(),
                const QString &asunto = QString(), const QString &cuerpo = QString());

// Adds to the band the control that prints one object of a format, placed at its millimetres
// (or columns and lines), and lists it in the report's fields as the loader does; `entrada` is
// the catalogue entry of a field object (null for the other kinds), `carpeta` where a picture's
// file is sought besides its own path. Null, adding nothing, for a kind out of 0..6 or a field
// object without an entry. The format editor draws its objects with the same controls.
report::Control *AnadirControlObjeto(report::Band &banda, const TObjetoFormato &o,
                                     const TEntradaCatalogo *entrada, bool grafico,
                                     const QString &carpeta, TInformeFormato &informe);

// Frees the cached report and empties the reference.
void LiberarFormato(std::unique_ptr<TInformeFormato> &informe);

// ---- Seams: where pages go ----

// Prints the pages of one copy and returns its job id (above 0), or 0 with the reason. The
// system's is report::printPages; tests put their own. Returns the previous one.
using TSalidaImpresora = std::function<int(const std::vector<report::Page> &,
                                           const report::PrintSettings &, QString *error)>;
TSalidaImpresora FijarSalidaImpresora(TSalidaImpresora salida);

// The e-mail outbox that mode 1 hands its pages to: one message, then its pages in order, then
// the closing call after the last page.
class TBandejaCorreo {
public:
    virtual ~TBandejaCorreo() = default;
    // Starts a message and returns its identifier (8 bytes).
    virtual QByteArray InsertarDorizev(const QString &destinatario, const QString &asunto,
                                       const QString &cuerpo) = 0;
    virtual void InsertarMetafile(const QByteArray &identificador, const QString &nombre,
                                  const report::Page &pagina) = 0;
    // After the last page: the message is complete and goes into the outbox. False with the
    // reason in `error` when it could not be queued; nothing is queued then.
    virtual bool CerrarDorizev(const QByteArray &identificador, QString &error)
    {
        Q_UNUSED(identificador);
        Q_UNUSED(error);
        return true;
    }
};
// Opens the outbox for one message; empty when the e-mail library is not available (then
// nothing is sent and nothing said). Until the e-mail library is linked there is none.
using TAbrirBandeja = std::function<std::unique_ptr<TBandejaCorreo>()>;
TAbrirBandeja FijarBandejaCorreo(TAbrirBandeja abrir);

// Asks at which label position a sheet starts (TVFilaCol::Preguntar unless replaced).
using TPreguntarPosicion = std::function<int(int columnas, int filas)>;
TPreguntarPosicion FijarPreguntaPosicion(TPreguntarPosicion preguntar);

// The label position asked before a sheet: the hook's answer, else TVFilaCol::Preguntar's.
int PreguntarPosicionEtiquetas(int columnas, int filas);

// Text formats are printed on a port by the text printer (output/imprtexto.h), which the program
// installs at start; without one, a text format in mode 0 is refused with a message and nothing
// is printed. It is called with the report loaded, its money labels given their currencies, the
// call's callbacks in QREventos(), the copies as the caller passed them (−1 included) and the
// data set to walk when there is no line callback; it returns the copies it printed.
using TImpresionTexto =
    std::function<int(TInformeFormato &, TEstadoFormato &, int copias, db::Table *datos)>;
TImpresionTexto FijarImpresionTexto(TImpresionTexto imprimir);
