// Process-wide state of Quantoria: the one place that holds it.
//
// Folders, the open company and activity, the program settings of the workstation and the options
// of the open company, under the names every unit of the program uses. The values are filled at
// start-up from the program INI (core/iniprograma.h), when a company is opened (the company
// window) and from its Empresa.ini (core/empresaini.h); the options dialog changes them in
// between. Everything runs on the GUI thread; nothing here is locked.
//
// All of it is one object, EstadoProceso; each name below is that object's member of the same
// name. A copy of the object is a snapshot of the whole state (GuardaEstado puts one back).
//
// Folder texts use "/" and end with "/".
#pragma once

#include "core/opcionesdm.h"

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// ---- Constants of the program ----

// The product's name as messages quote it, and the application title of the running copy.
inline const QString NombreProducto = QStringLiteral("Quantoria");
inline const QString TituloAplicacion = QStringLiteral("Zidividir 5");

// The colour number of the button face (a negative colour number names a system colour), the
// default background.
inline constexpr int clBtnFace = -16777201; // 0xFF00000F

// From this date on documents are in euros.
inline const QDate FechaEuro{2002, 1, 1};
// A date field counts as filled only when its date is later than this.
inline const QDate FechaNula{1001, 1, 1};

// One rate of the workstation's tax table.
struct TTipoIVA {
    double IVA = 0; // value-added tax rate, percent
    double RE = 0; // equivalence surcharge rate, percent
};

// The quantities of the document being edited summed per article key (an article, its size and
// colour, or its batch), refilled by TotalizarArticulos (core/comun.h) and read by the stock
// warnings.
struct TTotalArticulo {
    QString ClaveArticulo; // up to 34 characters
    double CantidadTotal = 0;
};

struct TEstadoProceso {
    // ---- Folders and files ----

    // The program's own writable folder of this user: program INI, formatos.ini, e-mail bodies and
    // work tables.
    QString DirLocal;
    // The data root (the server's installation folder as this workstation reaches it): EMPRESA, RED,
    // NRBE, the empty-table templates, the default formats and every company folder.
    QString DirRed;
    // The open company's folder: DirRed plus the company code (DirRed itself until a company opens).
    QString DirDatos;
    // The program INI: DirLocal + "Quantoria.ini".
    QString FicheroIni;

    // ---- Open company and activity ----

    // Code (five digits, names the company folder) and name of the open company; empty when none.
    QString EmpresaCodigo;
    QString EmpresaNombre;
    // The current activity, 0..2, and its digit '1'..'3' that ends every per-activity table's name.
    int ActividadActual = 0;
    QChar DigitoActividad = QLatin1Char('1');
    // The open company's default withholding percentage, whether it applies to the total, and
    // whether the company is under the equivalence-surcharge regime (the document editors read
    // them).
    double RetencionEmpresa = 0;
    bool RetencionSobreTotal = false;
    bool EmpresaEnRE = false;
    // The code of a company just inserted and not yet opened: its first opening creates its tables
    // without asking, then empties it.
    QString CodigoEmpresaNueva;
    // The current series of each of the six document kinds (0 income invoices, 1 delivery notes,
    // 2 quotes, 3 counter sales, 4 expenses, 5 orders to suppliers): exactly three characters,
    // blank for the general series. Changed only through EnviarSerie (core/seriesdocumentos.h).
    std::array<QString, 6> SerieActual{QStringLiteral("   "), QStringLiteral("   "),
                                       QStringLiteral("   "), QStringLiteral("   "),
                                       QStringLiteral("   "), QStringLiteral("   ")};

    // ---- Program settings of the workstation ----

    // The printer chosen for documents and its colour, quality and tray codes.
    QString NombreImpresora;
    quint8 ImpresoraColor = 0;
    quint8 ImpresoraCalidad = 0;
    quint8 ImpresoraBandeja = 0;
    // Hints with the full text of cut cells, with the other currency over amounts, and when a typed
    // value matches a master-file entry.
    bool SugerenciasLargo = true;
    bool SugerenciasMoneda = true;
    bool SugerenciasFichero = true;
    bool PreguntarCancelar = false;
    // E-mail: the default publishing choice, send pending mail at exit, own mail program.
    int PublicarOpcionPorOmision = 1;
    bool EnviarAlSalir = false;
    bool UsarPropio = false;
    int MargenExtraInferior = 0;
    // Background of the main window: a colour number (clBtnFace by default) and a picture file.
    int ColorDeFondo = clBtnFace;
    QString ImagenDeFondo;
    // The command that opens web pages; empty when none is known.
    QString ProgramaNavegador;
    // The e-mail module's folder (its outbox and account), found at start-up; empty when the
    // module is absent.
    QString RutaDorizev;
    // The font family of the program's windows.
    QString FuenteInterfaz;
    // True once the program INI has been loaded, so that it is written back at the end.
    bool IniProgramaCargado = false;

    // Workstation options kept in the program INI for the data module.
    TOpcionesDM OpcionesDM;

    // ---- Workstation tax table ----
    // Read from and written to the program settings with the data module's options.

    // Names shown for the value-added tax and the surcharge (up to 5 characters each).
    QString NombreIVA = QStringLiteral("IVA");
    QString NombreRE = QStringLiteral("RE");
    // Four rates; an article stores an index into this table. Initially 0/0, 4/0,5, 10/1,4, 21/5,2.
    std::array<TTipoIVA, 4> TiposIVA = {{{0, 0}, {4, 0.5}, {10, 1.4}, {21, 5.2}}};

    // ---- Options of the open company (Empresa.ini) ----

    bool SinCabeceras = false;
    bool ResumirArticulos = false;
    bool DescuentoEnLineas = false;
    bool AvisoExistencias = false;
    bool FormatosPorActividad = false;
    bool BorrarPlazos = false;
    bool ModificarCompra = false;
    bool AjustarTiques = false;
    bool PermitirConcatenar = false;
    QString SufijoRecibos; // up to 3 characters
    QChar TIDRecibos; // '0' or '_'
    QString TextoCopia; // up to 255 characters
    QString TextoDuplicado; // up to 255 characters
    bool ImpedirTiques3000 = false;
    quint8 DiasAvisoAlbaranes = 0; // 0: no warning
    QString SerieRectificativa; // exactly 3 characters
    // Instalment concept templates of income invoices, delivery notes, quotes, expenses and orders.
    std::array<QString, 5> FormatosPlazos;
    // Header-line templates of delivery notes, quotes and orders gathered into an invoice.
    std::array<QString, 3> FormatosCabeceras;

    // Company lists: article families, payment methods, routes, bank-movement concepts, size codes,
    // colours (7-character code followed by the name), and the ten expense headings.
    QStringList ListaFamilias;
    QStringList ListaFormasPago;
    QStringList ListaRutas;
    QStringList ListaConceptos;
    QStringList ListaTallas;
    QStringList ListaColores;
    QStringList ListaEpigrafes;

    // Sizes, colours and batches in use; UsarTallasOColores is UsarTallas or UsarColores.
    bool UsarTallas = false;
    bool UsarColores = false;
    bool UsarTallasOColores = false;
    bool UsarTrazabilidad = false;
    // True from the end of a read of Empresa.ini until the next write has run.
    bool EmpresaIniLeido = false;

    // ---- Program-wide choices ----

    // The choice "Líneas resaltadas" of the documents listing, remembered while the program runs.
    bool LineasResaltadas = true;
    // Column numbers of the document lines grid; -1: the column is not shown.
    int ColCantidad = 3;
    int ColPrecio = 4;
    int ColDescuento = 5;
    int ColIVA = 6;
    int ColTallaLote = -1;
    int ColColorCaducidad = -1;
    // The break-down by size and colour of the listing being prepared (LeerDesglose).
    bool DesglosePorTallas = false;
    bool DesglosePorColores = false;
    bool HayDesglose = false;
    // The article totals of the document being edited (TotalizarArticulos).
    QList<TTotalArticulo> TotalesArticulo;
};

// The state of this process.
extern TEstadoProceso EstadoProceso;

// ---- The names the program's units use ----

inline auto &DirLocal = EstadoProceso.DirLocal;
inline auto &DirRed = EstadoProceso.DirRed;
inline auto &DirDatos = EstadoProceso.DirDatos;
inline auto &FicheroIni = EstadoProceso.FicheroIni;
inline auto &EmpresaCodigo = EstadoProceso.EmpresaCodigo;
inline auto &EmpresaNombre = EstadoProceso.EmpresaNombre;
inline auto &ActividadActual = EstadoProceso.ActividadActual;
inline auto &DigitoActividad = EstadoProceso.DigitoActividad;
inline auto &RetencionEmpresa = EstadoProceso.RetencionEmpresa;
inline auto &RetencionSobreTotal = EstadoProceso.RetencionSobreTotal;
inline auto &EmpresaEnRE = EstadoProceso.EmpresaEnRE;
inline auto &CodigoEmpresaNueva = EstadoProceso.CodigoEmpresaNueva;
inline auto &SerieActual = EstadoProceso.SerieActual;
inline auto &NombreImpresora = EstadoProceso.NombreImpresora;
inline auto &ImpresoraColor = EstadoProceso.ImpresoraColor;
inline auto &ImpresoraCalidad = EstadoProceso.ImpresoraCalidad;
inline auto &ImpresoraBandeja = EstadoProceso.ImpresoraBandeja;
inline auto &SugerenciasLargo = EstadoProceso.SugerenciasLargo;
inline auto &SugerenciasMoneda = EstadoProceso.SugerenciasMoneda;
inline auto &SugerenciasFichero = EstadoProceso.SugerenciasFichero;
inline auto &PreguntarCancelar = EstadoProceso.PreguntarCancelar;
inline auto &PublicarOpcionPorOmision = EstadoProceso.PublicarOpcionPorOmision;
inline auto &EnviarAlSalir = EstadoProceso.EnviarAlSalir;
inline auto &UsarPropio = EstadoProceso.UsarPropio;
inline auto &MargenExtraInferior = EstadoProceso.MargenExtraInferior;
inline auto &ColorDeFondo = EstadoProceso.ColorDeFondo;
inline auto &ImagenDeFondo = EstadoProceso.ImagenDeFondo;
inline auto &ProgramaNavegador = EstadoProceso.ProgramaNavegador;
inline auto &RutaDorizev = EstadoProceso.RutaDorizev;
inline auto &FuenteInterfaz = EstadoProceso.FuenteInterfaz;
inline auto &IniProgramaCargado = EstadoProceso.IniProgramaCargado;
inline auto &OpcionesDM = EstadoProceso.OpcionesDM;
inline auto &SinCabeceras = EstadoProceso.SinCabeceras;
inline auto &ResumirArticulos = EstadoProceso.ResumirArticulos;
inline auto &DescuentoEnLineas = EstadoProceso.DescuentoEnLineas;
inline auto &AvisoExistencias = EstadoProceso.AvisoExistencias;
inline auto &FormatosPorActividad = EstadoProceso.FormatosPorActividad;
inline auto &BorrarPlazos = EstadoProceso.BorrarPlazos;
inline auto &ModificarCompra = EstadoProceso.ModificarCompra;
inline auto &AjustarTiques = EstadoProceso.AjustarTiques;
inline auto &PermitirConcatenar = EstadoProceso.PermitirConcatenar;
inline auto &SufijoRecibos = EstadoProceso.SufijoRecibos;
inline auto &TIDRecibos = EstadoProceso.TIDRecibos;
inline auto &TextoCopia = EstadoProceso.TextoCopia;
inline auto &TextoDuplicado = EstadoProceso.TextoDuplicado;
inline auto &ImpedirTiques3000 = EstadoProceso.ImpedirTiques3000;
inline auto &DiasAvisoAlbaranes = EstadoProceso.DiasAvisoAlbaranes;
inline auto &SerieRectificativa = EstadoProceso.SerieRectificativa;
inline auto &FormatosPlazos = EstadoProceso.FormatosPlazos;
inline auto &FormatosCabeceras = EstadoProceso.FormatosCabeceras;
inline auto &ListaFamilias = EstadoProceso.ListaFamilias;
inline auto &ListaFormasPago = EstadoProceso.ListaFormasPago;
inline auto &ListaRutas = EstadoProceso.ListaRutas;
inline auto &ListaConceptos = EstadoProceso.ListaConceptos;
inline auto &ListaTallas = EstadoProceso.ListaTallas;
inline auto &ListaColores = EstadoProceso.ListaColores;
inline auto &ListaEpigrafes = EstadoProceso.ListaEpigrafes;
inline auto &UsarTallas = EstadoProceso.UsarTallas;
inline auto &UsarColores = EstadoProceso.UsarColores;
inline auto &UsarTallasOColores = EstadoProceso.UsarTallasOColores;
inline auto &UsarTrazabilidad = EstadoProceso.UsarTrazabilidad;
inline auto &EmpresaIniLeido = EstadoProceso.EmpresaIniLeido;
inline auto &LineasResaltadas = EstadoProceso.LineasResaltadas;
inline auto &ColCantidad = EstadoProceso.ColCantidad;
inline auto &ColPrecio = EstadoProceso.ColPrecio;
inline auto &ColDescuento = EstadoProceso.ColDescuento;
inline auto &ColIVA = EstadoProceso.ColIVA;
inline auto &ColTallaLote = EstadoProceso.ColTallaLote;
inline auto &ColColorCaducidad = EstadoProceso.ColColorCaducidad;
inline auto &DesglosePorTallas = EstadoProceso.DesglosePorTallas;
inline auto &DesglosePorColores = EstadoProceso.DesglosePorColores;
inline auto &HayDesglose = EstadoProceso.HayDesglose;
inline auto &TotalesArticulo = EstadoProceso.TotalesArticulo;
inline auto &NombreIVA = EstadoProceso.NombreIVA;
inline auto &NombreRE = EstadoProceso.NombreRE;
inline auto &TiposIVA = EstadoProceso.TiposIVA;

// Puts the workstation's tax table (NombreIVA, NombreRE, TiposIVA) back to its initial values.
void RestablecerTiposIVA();

// Saves the whole state when made and puts it back when destroyed (tests, and work that must
// leave the state as it found it).
class GuardaEstado {
public:
    GuardaEstado() : copia_(EstadoProceso) {}
    ~GuardaEstado() { EstadoProceso = copia_; }
    GuardaEstado(const GuardaEstado &) = delete;
    GuardaEstado &operator=(const GuardaEstado &) = delete;

private:
    TEstadoProceso copia_;
};
