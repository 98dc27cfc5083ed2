// Unit ConfDorizev: the station's e-mail settings for the documents that can be e-mailed.
//
// Four kinds of stored document travel by e-mail with the document attached: 0 invoices ("Factura"),
// 1 delivery notes ("Albarán"), 2 quotes ("Presupuesto") and 3 supplier orders ("Pedido"). For
// each kind the station keeps a subject template ("%1" the document number, "%2" the company's
// name), an RTF body and a send policy per event: after editing, on reprint, when invoicing other
// documents (kinds 0 and 1) and on a credit note (kind 0). Each policy is 0 "Sólo impresión",
// 1 "Impresión y correo-e" or 2 "Preguntar".
//
// The settings live in DirLocal: the keys in formatos.ini, section EmpresaCodigo + " - Correo-e",
// and one body file per kind (DirLocal + kind name + ".rtf"). They are read once per company
// (LeerConfDorizev) and written only after the settings window was accepted, at the next
// GuardarConfDorizev (company settings saved, program end). A body is kept as the exact bytes of
// its file, so a body nobody edited is written back unchanged. GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

inline constexpr int kTiposCorreo = 4;
// Events of ModoEnvioDorizev.
enum TEventoCorreo { ecEditar = 0, ecReimprimir = 1, ecFacturar = 2, ecAbonar = 3 };
// Values of a policy.
enum TPoliticaCorreo { pcSoloImpresion = 0, pcImpresionYCorreo = 1, pcPreguntar = 2 };

// "Factura", "Albarán", "Presupuesto", "Pedido"; empty outside 0-3.
QString NombreTipoCorreo(int tipo);

struct TConfDorizev {
    std::array<QString, kTiposCorreo> Asunto;
    std::array<QByteArray, kTiposCorreo> Cuerpo; // the whole body file, as read
    std::array<int, kTiposCorreo> Editar{1, 1, 1, 1};
    std::array<int, kTiposCorreo> Reimprimir{2, 2, 2, 2};
    std::array<int, 2> Facturar{1, 1};
    int Abonar = 0;
    bool operator==(const TConfDorizev &) const = default;

    // The settings of a station without formatos.ini: "<kind> nº %1 de %2", policies 1, 2, 1, 0,
    // empty bodies.
    static TConfDorizev PorOmision();
};

// The settings in memory (read by LeerConfDorizev; changed by the settings window).
TConfDorizev &ConfDorizev();
// True after LeerConfDorizev until GuardarConfDorizev.
bool ConfDorizevCargada();

// Reads the settings of the open company once: does nothing while they are loaded or when the
// e-mail module is absent (RutaDorizev empty). Missing keys take the defaults, out-of-range
// policies count as 0; a body file that cannot be read gives an empty body, silently.
void LeerConfDorizev();
// Replaces the settings in memory with those the settings window accepted; they reach the disk at
// the next GuardarConfDorizev. Loads them first when they are not loaded.
void AceptarConfDorizev(const TConfDorizev &conf);
// Marks the settings not loaded (the next use reads them again, for another company too) and,
// only when AceptarConfDorizev changed them since the last read or write, writes every key into
// formatos.ini and every body into its file (through a temporary file: a failure leaves the old
// file whole). A formatos.ini that cannot be read is not replaced. Failures are shown; false then.
bool GuardarConfDorizev();

// The send mode (output/impresor.h TModoEnvio) of kind `tipo` (0-3) on `evento`: 0 print only,
// 2 print and e-mail, 3 ask, 4 ask with yes-to-all and no-to-all (reprints, which come in
// batches). Always 0 without the e-mail module, for invoicing into quotes or orders and for a
// credit note that is not an invoice.
quint8 ModoEnvioDorizev(int tipo, int evento);

// The subject and body of document `numero` (series and number as stored) of kind `tipo`: the
// subject template with "%1" the number as shown and "%2" the company's name; the body as the
// printers' outbox takes it (RTF text). Loads the settings when needed.
void TextosCorreoDorizev(int tipo, const QString &numero, QString &asunto, QString &cuerpo);
// The subject template of a kind, which also names its PDF file; empty without the module.
QString PlantillaAsuntoDorizev(int tipo);

// Keeps the settings as they are and puts them back at the end (tests).
class GuardaConfDorizev {
public:
    GuardaConfDorizev();
    ~GuardaConfDorizev();
    GuardaConfDorizev(const GuardaConfDorizev &) = delete;
    GuardaConfDorizev &operator=(const GuardaConfDorizev &) = delete;

private:
    TConfDorizev conf_;
    bool cargada_, sinCambios_;
};
