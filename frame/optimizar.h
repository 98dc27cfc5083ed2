// Unit Optimizar: packing every table of a company, and the companies table.
//
// dBASE tables keep deleted records until they are packed, and their production indexes can go
// stale or break. The optimisation packs each table of the company folder (each ".dbf" in any
// letter case; the engine's journals and work folders are not tables) and the companies table of
// the data root, building their index tags again. Each pack holds the table for exclusive use and
// replaces it whole or not at all, so a run cut short leaves every table as it was or packed, and
// can be run again. Before its pack, a table whose index is missing, emptied or short of a tag
// its declared layout names gets the index built again from that layout (RepararIndiceDeclarado,
// core/reparacion.h), so the pack keeps it indexed instead of dropping the index; the window's bar
// follows the rebuild of a large table. A table in use elsewhere is reported and passed over; one
// whose index is damaged and that no layout declares gets its index rebuilt (RegenerarMDX, which
// reports itself); any other failure is reported and the run goes on with the next table. The program's own open tables are closed
// for the run and reopened at its end, whatever happened. Everything runs on the GUI thread.
#pragma once

#include "core/reparacion.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class TAnimacion;

// The table files of the folder: regular files whose name ends in ".dbf" in any letter case, in
// byte order of their names.
QStringList TablasDeCarpeta(const QString &carpeta);

// How a table's pack ended.
enum TResultadoOptimizacion { roOptimizada, roEnUso, roIndiceRegenerado, roFallida };

// Packs the table nombre of carpeta, its index first repaired from its declared layout when it
// needs it (roIndiceRegenerado then), reporting a failure with its box (see the header); progreso
// follows that rebuild. Never throws an engine error.
TResultadoOptimizacion OptimizarTabla(const QString &nombre, const QString &carpeta,
                                      const TProgresoIndice &progreso = {});

// The boxes of a table in use elsewhere and of another failure (with the engine's text).
QString TextoOptimizacionEnUso(const QString &nombre);
QString TextoOptimizacionError(const QString &nombre, const QString &error);

// What the caller of a run sees: the step in hand ("Optimizando CLIENTE.DBF") and the progress.
struct TSeguimientoOptimizacion {
    std::function<void(const QString &estado)> Estado;
    std::function<void(int posicion, int maximo)> Progreso;
    // Within the table in hand, the rebuild of a large index: records read of the total.
    std::function<void(quint64 hechos, quint64 total)> ProgresoTabla;
    // Called once at the end, also on failure, right after "Espere, por favor..." and before the
    // tables are reopened.
    std::function<void()> Final;
};

// The run without its window or question: the program's tables closed, the companies table of
// DirRed and every table of DirRed + codigo packed in turn (OptimizarTabla), and the tables
// reopened at the end whatever happened ("Espere, por favor..." shown first).
void OptimizarFicheros(const QString &codigo, const TSeguimientoOptimizacion &seguimiento = {});

// The window "Optimización de ficheros": the optimisation animation, the step in hand and a
// progress bar over the tables, which also moves through the table in hand while a large index is
// rebuilt.
class TVOptimizar : public QDialog {
    Q_OBJECT
public:
    // The animation plays from here on.
    explicit TVOptimizar(QWidget *parent = nullptr);

    TAnimacion *Animate1; // "OPTIMIZ", stopped on its last frame at the end of a run
    QLabel *Estado; // the step in hand
    QProgressBar *ProgressBar1;

    // Asks first whether every other workstation has closed the program (No: false and nothing
    // done); then OptimizarFicheros with the window shown, repainted between tables. The window
    // is hidden after a normal end. True when the run took place.
    bool Optimizar(const QString &codigo);

private:
    int posicion_ = 0, maximo_ = 0; // of the tables, as the run last told them
};

// Creates the window owned by propietario, runs the optimisation of the company and frees it.
void OptimizarEmpresa(const QString &codigo, QWidget *propietario);

// Registers the item "Optimizar1" of the main menu to optimise the open company.
void RegistrarOptimizar();
