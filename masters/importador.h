// The import run: a delimited text written into the articles, customers or suppliers of the open
// company, whole or not at all.
//
// Two passes over the text, both under the destination table's network lock (BloquearEnRed,
// released when the run ends in any way), so the table checked is the table written:
//   1. Every line is checked and each bad one listed with its line number, field and reason: a
//      number its field cannot hold, a key longer than its field, a character Windows-1252 cannot
//      hold, a VAT rate that is none of the workstation's rates, a name that matches more than one
//      stored customer or supplier. With any bad line nothing is written.
//   2. Every record is written in one group of writes (db::joinOrBeginGroup): a failure, a cancel
//      or a crash of the process leaves the table as it was. A record held by another workstation
//      is waited for (EditarConEspera); cancelling that wait cancels the import.
// Empty lines are skipped; a line whose key is blank is ignored, and so is one whose key is
// stored while stored records are kept. A new customer or supplier gets the next code of the
// table (SiguienteCodigo on CODIGO). An existing record keeps the fields whose assignment is
// still their initial literal (ConservaExistentes). Runs on the GUI thread.
#pragma once

#include "masters/importacion.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A line the check refused.
struct TLineaErronea {
    int Linea = 0; // from 1, as an editor counts the lines of the file
    QString Campo; // the destination entry's caption
    QString Motivo;
};

struct TResultadoImportacion {
    int Importados = 0;
    int Ignorados = 0;
    // The bad lines found by the check, the first MaximoErrores of them; ErroresTotales counts
    // them all. With any, nothing was written.
    QList<TLineaErronea> Errores;
    int ErroresTotales = 0;
    // The run was cancelled through Avance; nothing was written.
    bool Cancelada = false;
};

// The text of one bad line for the user: "Línea 12, Precio de compra: motivo".
QString TextoLineaErronea(const TLineaErronea &error);

class TImportador {
public:
    static constexpr int MaximoErrores = 1000;

    // tipo: tiArticulos, tiClientes or tiProveedores; texto: the whole decoded file (kept by the
    // caller for the run); asignaciones: one per entry of CamposDestino(tipo); sustituir: stored
    // records whose key appears are replaced (true) or kept (false).
    TImportador(int tipo, QStringView texto, QChar separador, QStringList asignaciones,
                bool sustituir);

    // Told after every line of both passes: the pass (1 or 2), the line number and the records
    // imported and ignored so far. Returning false cancels the run (rolled back). Optional.
    std::function<bool(int pasada, int linea, int importados, int ignorados)> Avance;

    // The run on the table of the kind in DirDatos. Returns the counts, or the bad lines, or the
    // cancel. Throws db::EngineError when the table cannot be opened, locked or written (the
    // lock wait or a record wait cancelled: RecordLocked), and EQuantoria when no code is left for
    // a new customer or supplier; nothing is written then either.
    TResultadoImportacion Importar();

private:
    int tipo_;
    QStringView texto_;
    QChar separador_;
    QStringList asignaciones_;
    bool sustituir_;
    QList<TCampoDestino> campos_;
};
