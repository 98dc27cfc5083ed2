// The data upgrade: when the program is installed over existing data on a server, the tables of
// the data root and of every company are brought up to the current structure: document numbers
// with a three-character series, wider line and instalment keys, the operation date of documents,
// wider fiscal codes, the invoice reference of capital goods, and bank accounts turned into IBAN
// with a BIC. Then the saved layouts of the browse windows that changed are removed from the
// program INI.
//
// Each change is made only when the table still has the old structure, so running the upgrade
// again changes nothing. Safety: a table that needs a change is held for exclusive use for the
// whole of it (db::ExclusiveUse), copied into a work folder beside it, restructured
// (transfer/restructurer) and rewritten there, and then installed over the held table
// (db::installTable): a failure, a full disk or a killed process leaves every table either as it
// was or wholly upgraded, and running again completes the work. Work folders left by a killed run
// are removed by the next one.
//
// Every workstation must have closed the program: a table open anywhere else stops the upgrade.
#pragma once

#include "core/errores.h"

#include <QString>
#include <QStringList>

#include <functional>

// The upgrade stopped because a table is open in another program or on another workstation: its
// message is "La instalación no puede reestructurar sus bases de datos.\rCierre cualquier
// Zidividir 5 que se esté ejecutando y repita la instalación."; codigo() is the engine's 10243.
class ErrorTablaEnUso : public EQuantoria {
public:
    explicit ErrorTablaEnUso(const QString &tabla);
    const QString &tabla() const noexcept { return tabla_; }

private:
    QString tabla_;
};

// The file of the data root that lists the accounts the upgrade emptied for want of 20 digits.
inline const QString FicheroCuentasVaciadas = QStringLiteral("CUENTAS VACIADAS.TXT");

struct TResultadoActualizacion {
    int tablasCambiadas = 0; // tables that had the old structure
    int cuentasVaciadas = 0; // accounts emptied by this run
    // The list of emptied accounts when this run emptied any (the final message names it).
    QString ficheroCuentas;
};

// What the upgrade tells while it runs (each optional).
struct TAvisosActualizacion {
    // Once, when the first table that needs a change is found (the wait window TVRest is shown).
    std::function<void()> empiezaCambio;
    // After each record rewritten (the window may repaint).
    std::function<void()> registro;
};

// The upgrade of the data root dirRed (where EMPRESA lies): its EMPRESA first, then for each
// company of EMPRESA, in the table's order, the per-activity tables of activities 1 to 3 (a missing
// table is skipped), CLIENTE and PROVEEDO. Nothing when dirRed holds no EMPRESA. Throws
// ErrorTablaEnUso for a table open elsewhere and db::EngineError for any other failure of the
// engine; what was upgraded before stays upgraded, every other table as it was.
//
// Each emptied account is written into FicheroCuentasVaciadas of dirRed (the company folder, the
// table, the record number and the old text, one line each; a line already there is not written
// again) before its table is installed.
TResultadoActualizacion ActualizarDatos(const QString &dirRed,
                                        const TAvisosActualizacion &avisos = {});

// ---- The steps, one table each (carpeta: the folder, tabla: the file's base name) ----
// Each does nothing for a missing table or one already current, and throws as ActualizarDatos.
// They return whether the table was changed.

// kind 1 NUMERO of a document header to width 10 (three blanks in front of every value); 2 RFALIN
// of a lines table to 15 (three blanks after the document letter of every value longer than one
// character); 3 REFERENCIA of an instalments table to 11 (three blanks after its first character),
// unless it is 11 or 12 wide.
bool AmpliarClave(int tipo, const QString &carpeta, const QString &tabla,
                  const TAvisosActualizacion &avisos = {});
// kind 1 (headers but tickets) FECHAOPERA added after PENDIENTE, filled with FECHA, and CIF to
// 20, when FECHAOPERA is missing; 2 (capital goods) FACTURA (C 11) added first with its tag, when
// missing; 3 (customers and suppliers) CIF to 20 unless it is 20 wide.
bool AnadirCamposDocumento(int tipo, const QString &carpeta, const QString &tabla,
                           const TAvisosActualizacion &avisos = {});
// When BIC is missing: BIC (C 11) added after CCC, CCC to 29, and every CCC of exactly 23
// characters turned into its IBAN (IBANDeCuenta) with BIC from the bank directory of dirRed
// (BICDeCuenta). An account whose digits are not 20 is emptied and listed in vaciadas
// ("carpeta/tabla, registro n: texto", the folder relative to dirRed) and, before the table is
// installed, in FicheroCuentasVaciadas of dirRed.
bool ConvertirCuentasIBAN(const QString &carpeta, const QString &tabla, const QString &dirRed,
                          QStringList &vaciadas, const TAvisosActualizacion &avisos = {});

// ---- The program INI ----

// The sections of the saved browse-window layouts that the upgrade cleans: "Ingresos",
// "Albaranes", "Presupuestos", "Ventas en Mostrador", "Gastos", "Pedidos", "Bienes de inversión".
const QStringList &SeccionesPerfilVentana();
// Erases the section of the program INI ficheroIni when its key "_Banda5" is missing or empty,
// so that the window opens with its default layout; keeps every other line. False when the file
// exists but cannot be written.
bool LimpiarPerfilVentana(const QString &ficheroIni, const QString &seccion);
