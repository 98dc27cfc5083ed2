// Document kinds and keys: what every writer and reader of the document tables shares.
//
// Every document of an activity is a header row in its kind's table (INGRESO, ALBARAN, PRESUPU,
// MOSTRAD, GASTOS, PEDIDOS + DigitoActividad), its lines in CONTENI + digit and its instalments in
// PLAZOS + digit, all in DirDatos. The kinds are numbered as their series are (TTipoDocumentoDM,
// core/opcionesdm.h); the document printers, the e-mail settings and the documents listing number
// them each their own way, and each numbering has its own type here so that one is never passed
// for another.
//
// Keys:
// - NUMERO (C10): series (three characters, blank-padded) and number (up to seven characters).
// - RFALIN (C15): letter and NUMERO blank-padded to eleven, then the line counter "0001"...; the
//   first eleven characters select a document's lines, so number 25 never reads the lines of 250.
// - REFERENCIA (C11): letter and NUMERO, not padded; the rows of a document keep the order in
//   which they were written.
//
// Window-free; nothing here fails except where a function says so.
#pragma once

#include "core/comun.h"
#include "core/opcionesdm.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace db {
class Table;
}

// ---- Numberings ----

// The document printers and their format files.
enum TTipoImpresor {
    tiFacturas = 0,
    tiAlbaranes = 1,
    tiPresupuestos = 2,
    tiTiques = 3,
    tiPedidos = 4,
};
// The e-mail settings of a kind (subject and body file "Factura.rtf" ... "Pedido.rtf").
enum TTipoCorreo {
    tcFactura = 0,
    tcAlbaran = 1,
    tcPresupuesto = 2,
    tcPedido = 3,
};
// The items of "Tipo de documento" in the documents listing.
enum TElementoListado {
    elIngresos = 0,
    elGastos = 1,
    elAlbaranes = 2,
    elPresupuestos = 3,
    elPedidos = 4,
    elMostrador = 5,
};

// How the lines of a kind move stock.
enum TSentidoStock { ssSalida, ssEntrada, ssNinguno };

// ---- Kinds ----

struct TTipoDocumento {
    TTipoDocumentoDM Tipo;
    QString Base; // header table's base name: "INGRESO"
    QChar Letra; // first character of RFALIN and REFERENCIA
    TSentidoStock Stock; // quotes never move stock
    QString PalabraPlazos; // in instalment concepts ("fra."); empty: the kind has none
    QString NombreTipo; // in messages ("factura", "albaran" without accent); empty: none
    int Impresor; // TTipoImpresor, -1: none (expenses)
    int Correo; // TTipoCorreo, -1: none (tickets, expenses)
    TElementoListado Listado;
};

inline constexpr int NumeroTiposDocumento = 6;

// The kind by its series number. REQUIRES: 0 <= tipo <= 5.
const TTipoDocumento &TipoDocumento(int tipo);
// The kind of a key's letter (F, A, P, M, G, D); null for any other letter (the "S" lines kept
// from a deleted invoiced ticket belong to no document).
const TTipoDocumento *TipoDeLetra(QChar letra);
// The kind a document printer, e-mail kind or listing item stands for; null when none does.
const TTipoDocumento *TipoDeImpresor(int impresor);
const TTipoDocumento *TipoDeCorreo(int correo);
const TTipoDocumento *TipoDeListado(int elemento);

// When a document's lines are stored or deleted, the lines of D and G count as stock brought in
// and those of every other letter (also "S") as stock taken out.
bool LetraDeEntrada(QChar letra);

// ---- Tables of the current activity ----

// "INGRESO1.DBF" ...: the header table of the kind in the current activity. REQUIRES: 0..5.
QString TablaCabecera(int tipo);
// "CONTENI" / "PLAZOS" + DigitoActividad + ".DBF".
QString TablaLineas();
QString TablaPlazos();

// ---- Keys ----

// NUMERO of a series and a number as the editors take them: the series blank-padded or cut to
// three, the number (the seven characters at most that an editor accepts) as it is.
QString NumeroDocumento(const QString &serie, const QString &numero);
// The eleven characters that select a document's lines: letter and NUMERO, blank-padded (a
// longer text is cut).
QString PrefijoLineas(QChar letra, const QString &numero);
// RFALIN of the document's line `linea` (from 1): the prefix and the four-digit counter. Throws
// EQuantoria "Un documento no puede tener más de 9999 líneas." beyond 9999.
QString ClaveLinea(QChar letra, const QString &numero, int linea);
// REFERENCIA of a document's instalments: letter and NUMERO, cut to eleven.
QString ReferenciaPlazos(QChar letra, const QString &numero);

// ---- Reading a document by key ----

// One stored line as readers take it.
struct TLineaDocumento {
    QString RFALIN, Codigo, Concepto;
    QDate Fecha;
    QString Cantidad, Precio, Descuento, IVA; // the fields' texts ("" when null)
    bool ValeStock = false, Comentario = false, Euro = true;
    QString CTC, Lote; // empty when the table lacks the field
    QDate Caducidad;
};

// Calls `visitar` with the lines of the document in RFALIN order: nearest-key search on the
// eleven-character prefix, then while the first eleven characters of RFALIN equal it. The table
// is left on the record after the last line. REQUIRES: the lines table open on tag RFALIN.
void RecorrerLineas(db::Table &lineas, QChar letra, const QString &numero,
                    const std::function<void(const db::Table &)> &visitar);
// The document's lines (RecorrerLineas).
QList<TLineaDocumento> LeerLineas(db::Table &lineas, QChar letra, const QString &numero);
// The number of instalment rows of the document. REQUIRES: PLAZOS open on tag REFERENCIA.
int ContarPlazos(db::Table &plazos, QChar letra, const QString &numero);
