// Closing and reopening the program's open tables around work that needs them closed.
//
// The optimisation packs every table, and an extra module may ask to work on some tables alone:
// both first close the program's open tables of those names and reopen them afterwards, each
// window keeping its record and its grid's columns. The browse-window base owns the open tables
// and installs the two calls here; until it does, there is nothing of the program's to close and
// both calls do nothing. Everything runs on the GUI thread.
#pragma once

#include <QStringList>

#include <functional>

struct TCierreTablas {
    // Closes the open tables under the data root whose file names are listed (in any letter case,
    // with or without ".dbf"); a list of one empty name closes every table.
    std::function<void(const QStringList &nombres)> Cerrar;
    // Reopens every table the last Cerrar closed.
    std::function<void()> Reabrir;
};

// Installs the calls (empty members: nothing to do) and returns the previous ones.
TCierreTablas FijarCierreTablas(TCierreTablas cierre);

// The installed calls, each doing nothing when not installed.
void CerrarTablasPrograma(const QStringList &nombres);
void ReabrirTablasPrograma();
