// Process-wide state of Quantoria: the one place that holds it.
//
// Folders, the open company and activity, the program settings of the workstation and the options
// of the open company, under the names every unit of the program uses. The values are filled at
// start-up from the program INI (core/iniprograma.h), when a company is opened (the company
// window) and from its Empresa.ini (core/empresaini.h); the options dialog changes them in
// between. Everything runs on the GUI thread; nothing here is locked.
//
// Folder texts use "/" and end with "/".
#pragma once

#include "core/opcionesdm.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// ---- Product ----

// The product's name as messages quote it, and the application title of the running copy.
inline const QString NombreProducto = QStringLiteral("Quantoria");
inline const QString TituloAplicacion = QStringLiteral("Zidividir 5");

// ---- Folders and files ----

// The program's own writable folder of this user: program INI, formatos.ini, e-mail bodies and
// work tables.
extern QString DirLocal;
// The data root (the server's installation folder as this workstation reaches it): EMPRESA, RED,
// NRBE, the empty-table templates, the default formats and every company folder.
extern QString DirRed;
// The open company's folder: DirRed plus the company code (DirRed itself until a company opens).
extern QString DirDatos;
// The program INI: DirLocal + "Quantoria.ini".
extern QString FicheroIni;

// ---- Open company and activity ----

// Code (five digits, names the company folder) and name of the open company; empty when none.
extern QString EmpresaCodigo;
extern QString EmpresaNombre;
// The current activity, 0..2, and its digit '1'..'3' that ends every per-activity table's name.
extern int ActividadActual;
extern QChar DigitoActividad;

// ---- Program settings of the workstation ----

// The printer chosen for documents and its colour, quality and tray codes.
extern QString NombreImpresora;
extern quint8 ImpresoraColor;
extern quint8 ImpresoraCalidad;
extern quint8 ImpresoraBandeja;
// Hints with the full text of cut cells, with the other currency over amounts, and when a typed
// value matches a master-file entry.
extern bool SugerenciasLargo;
extern bool SugerenciasMoneda;
extern bool SugerenciasFichero;
extern bool PreguntarCancelar;
// E-mail: the default publishing choice, send pending mail at exit, own mail program.
extern int PublicarOpcionPorOmision;
extern bool EnviarAlSalir;
extern bool UsarPropio;
extern int MargenExtraInferior;
// Background of the main window: a colour in the platform's colour numbers (clBtnFace by
// default) and a picture file.
extern int ColorDeFondo;
extern QString ImagenDeFondo;
// The command that opens web pages; empty when none is known.
extern QString ProgramaNavegador;
// The font family of the program's windows.
extern QString FuenteInterfaz;
// True once the program INI has been loaded, so that it is written back at the end.
extern bool IniProgramaCargado;

// The platform's colour number of the button face, the default background.
inline constexpr int clBtnFace = -16777201;   // 0xFF00000F

// Workstation options kept in the program INI for the data module.
extern TOpcionesDM OpcionesDM;

// ---- Options of the open company (Empresa.ini) ----

extern bool SinCabeceras;
extern bool ResumirArticulos;
extern bool DescuentoEnLineas;
extern bool AvisoExistencias;
extern bool FormatosPorActividad;
extern bool BorrarPlazos;
extern bool ModificarCompra;
extern bool AjustarTiques;
extern bool PermitirConcatenar;
extern QString SufijoRecibos;        // up to 3 characters
extern QChar TIDRecibos;             // '0' or '_'
extern QString TextoCopia;           // up to 255 characters
extern QString TextoDuplicado;       // up to 255 characters
extern bool ImpedirTiques3000;
extern quint8 DiasAvisoAlbaranes;    // 0: no warning
extern QString SerieRectificativa;   // exactly 3 characters
// Instalment concept templates of income invoices, delivery notes, quotes, expenses and orders.
extern std::array<QString, 5> FormatosPlazos;
// Header-line templates of delivery notes, quotes and orders gathered into an invoice.
extern std::array<QString, 3> FormatosCabeceras;

// Company lists: article families, payment methods, routes, bank-movement concepts, size codes,
// colours (7-character code followed by the name), and the ten expense headings.
extern QStringList ListaFamilias;
extern QStringList ListaFormasPago;
extern QStringList ListaRutas;
extern QStringList ListaConceptos;
extern QStringList ListaTallas;
extern QStringList ListaColores;
extern QStringList ListaEpigrafes;

// Sizes, colours and batches in use; UsarTallasOColores is UsarTallas or UsarColores.
extern bool UsarTallas;
extern bool UsarColores;
extern bool UsarTallasOColores;
extern bool UsarTrazabilidad;
// True from the end of a read of Empresa.ini until the next write has run.
extern bool EmpresaIniLeido;

// ---- Program-wide choices ----

// The choice "Líneas resaltadas" of the documents listing, remembered while the program runs.
extern bool LineasResaltadas;
// Column numbers of the document lines grid; -1: the column is not shown.
extern int ColCantidad;
extern int ColPrecio;
extern int ColDescuento;
extern int ColIVA;
extern int ColTallaLote;
extern int ColColorCaducidad;

// ---- Constants of the program ----

// From this date on documents are in euros.
inline const QDate FechaEuro{2002, 1, 1};
// A date field counts as filled only when its date is later than this.
inline const QDate FechaNula{1001, 1, 1};
