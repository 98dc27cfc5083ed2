// Closing and reopening the program's open tables around work that needs them closed.
//
// The optimisation packs every table, and an extra module may ask to work on some tables alone:
// both first close the program's open tables of those names and reopen them afterwards, each
// window keeping its record and its grid's columns. By default the calls are the frame's
// CerrarTablas and ReabrirTablas (frame/cerrartablas.h); tests install their own. Everything runs
// on the GUI thread.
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

// The installed calls, each doing nothing when emptied.
void CerrarTablasPrograma(const QStringList &nombres);
void ReabrirTablasPrograma();
