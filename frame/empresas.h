// Unit Empresas: opening a company, and what the companies window asks before acting on one.
//
// Quantoria keeps any number of companies in EMPRESA.DBF of the data root; a company's five-digit
// code names its data folder there. Opening one (ActivarEmpresa) sets the process-wide company
// state, rebuilds the activity tabs, prepares the company's tables and files and makes the other
// windows follow. The companies window (TVEmpresas) runs it on its current record; the company
// editor runs its light form after editing the open company. Everything runs on the GUI thread.
#pragma once

#include "frame/tipofichero.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class TEdEmp;
namespace db {
class Table;
}

// True when the text is a company code: exactly five digits. Only such a code may name a folder
// under the data root, whatever a damaged or hostile table holds.
bool EsCodigoEmpresa(const QString &codigo);

// The default document formats a company folder gets from the data root when it lacks them.
const QStringList &FormatosDeEmpresa();

// Opens the company of the companies table's current record (EMPRESA, positioned on it); completa
// false is the light form used after editing the open company. In order, with the hourglass:
//  1. with completa, the bank-account windows are closed; always the option windows are emptied
//     and the six current series blanked;
//  2. with completa and a company open, its Empresa.ini is stored and the document printers store
//     their format choices;
//  3. EmpresaCodigo, EmpresaNombre, the first activity, RetencionEmpresa, RetencionSobreTotal,
//     EmpresaEnRE are set; the main window's caption becomes "Quantoria - [code: name]" and its
//     tabs and "&Ventana" items show the company's activities;
//  4. the data root becomes the current directory, DirDatos the company folder (created with its
//     parents when missing);
//  5. with completa: the company's missing tables are created (without alerts when it is the
//     company just inserted, CodigoEmpresaNueva, which is then forgotten), Empresa.ini is read,
//     the missing default formats are copied from the data root, the expense headings are loaded
//     and the printers told;
//  6. the windows: at the first opening of the run, those kept always visible (section "Ficheros"
//     of the program INI) are opened and the items of the companies' data enabled; later, every
//     browse window tied to a company follows the new one;
//  7. the VAT settlement and register-books items follow EmpresaEnRE; the notice about sizes,
//     colours and batches is shown when none is in use and the station option asks for it.
// A default format missing in the data root does not stop the opening: once it is done, a warning
// names what is missing. Throws EQuantoria before changing anything when the code is not five
// digits; EInOutError when the data root cannot be made current or the company folder created
// (the company state already set stays); what creating the tables throws (EFinPrograma ends the
// program).
void ActivarEmpresa(const db::Table &empresa, bool completa);

// Replaces how the open browse windows follow a company change (the previous code given): by
// default CambiarEmpresaVentanas (frame/tipofichero.h). An empty function restores the default; returns the previous replacement. For tests.
using TCambioDeEmpresaVentanas = std::function<void(const QString &anterior)>;
TCambioDeEmpresaVentanas FijarCambioDeEmpresaVentanas(TCambioDeEmpresaVentanas cambio);

// The access check of the company of the table's current record: its password asked when it has
// one (TVClave::PedirClave); true with no record (an empty table).
bool ComprobarClave(const db::Table &empresas);

// The welcome at the end of the start-up when the companies table is empty: says how to create
// the first company. Nothing when there is a company.
void BienvenidaSinEmpresas(db::Table &empresas);

// The texts of this unit's boxes.
inline const QString TextoEmpresaActiva = QStringLiteral("No puede suprimirse la empresa activa.");
QString TextoBienvenida();
QString TextoAvisoTallas();
QString TextoFormatosQueFaltan(const QStringList &formatos);

// ---- The companies window ----

// TVEmpresas, "Empresas": the browse window of EMPRESA.DBF in the data root. Its first search edit
// finds by code (typed codes right-aligned with zeros), its second by name; it is not tied to a
// company (a company change leaves it as it is) and "Seleccionar" opens the company of the
// current record in the list window itself. Its editor is TEdEmp. Modifying, deleting, opening
// and optimising a company ask its password first; the open company cannot be deleted.
class TVEmpresas : public TFicheros {
    Q_OBJECT
public:
    explicit TVEmpresas(QWidget *propietario);

    // The password of the current record (ComprobarClave above).
    // "Optimizar" of the context menu: the selected company's tables packed (TVOptimizar).
    void Optimizar();
    bool ComprobarClave();
    // Opens the company of the current record (::ActivarEmpresa).
    void ActivarEmpresa(bool completa);

    void Modificar() override;
    void Borrar() override;
    // The open company: the window just closes. Another: its password, the opening, then the
    // window closes.
    void Seleccionar() override;
    // Not tied to a company: nothing to follow.
    void CambioDeEmpresa(const QString &anterior) override;

    TEdEmp *EdEmp;
    QAction *Optimizar1;

protected:
    void DefinirColumnas() override;
};

// The open companies window; nullptr when it is closed.
TVEmpresas *VentanaEmpresas();

// Registers the companies window under "Empresas1" and the start-up's welcome without companies.
void RegistrarEmpresas();
