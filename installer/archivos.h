// The install archives: the product's files travel in ZIP archives that lie beside the installer
// (its source folder). The modules chosen select some of them; the selected ones are extracted in
// their fixed order into the subfolders of the maker folder.
//
// Extraction is safe against a hostile or damaged archive. Before anything is written every entry
// is checked: a name that is absolute, holds ".." or "\", or leads outside the target folder
// (also through a link already there), a link, a device and an entry with the set-user,
// set-group or sticky bit are refused, naming the entry and the archive, and nothing is written.
// Each file then lands under a temporary name in its folder and is renamed over its final name
// only when it is whole and its CRC checked, with at most the modes 0755 (the archive's execute
// bits kept); a damaged entry stops the run and leaves the file of that name as it was. Every file
// and folder put in place is recorded for the uninstaller (installer/registroinstalacion.h).
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>

class TRegistroInstalacion;

// One install archive: its number (the order of extraction), its file name and its target folder
// relative to the maker folder.
struct TDefinicionArchivo {
    int numero = 0;
    QString nombre; // "PROG1.ZIP"
    QString destino; // "QN5", "AEAT/Trimestrales"
};

// The archives in their order: 1 PROG1 (program), 2 PROG2 (server's programs), 3 PROG3 (format
// editor), 4 PROG4 (Vivoveroz), 6 PROGE (extra modules), 8 DORIZEV (e-mail), 9 MOD0, 10 MOD1
// (quarterly forms), 11 MOD2 (190), 12 MOD3 (180), 13 MOD4 (390), 14 MOD5 (347). The formats
// come with the data root and the database engine is part of the program, so 5 and 7 are none.
const QList<TDefinicionArchivo> &ArchivosInstalacion();
// The definition of the archive number; a default one (numero 0) for an unknown number.
TDefinicionArchivo DefinicionArchivo(int numero);

// The modules the user chose.
struct TModulosElegidos {
    QChar modo = u'S'; // S server, P workstation
    bool programa = false; // CheckPrograma enabled and checked
    bool vivoveroz = false; // CheckVivoveroz enabled and checked
    bool dorizev = false; // CheckDorizev enabled and checked
    // The items of the tax forms that count (CheckHacienda enabled and checked or greyed): the
    // quarterly forms, 190, 180, 390, 347.
    std::array<bool, 5> hacienda{};
};

// Whether the archive of that number is extracted for the choice: 1 and 3 with the program; 2
// with the program on a server; 4 on a server with Vivoveroz; 6 with the program and the e-mail
// module; 8 with the e-mail module; 10 to 14 with their tax-form item; 9 never.
bool ArchivoSeleccionado(int numero, const TModulosElegidos &modulos);

// The module check boxes the archives present in the source folder enable.
struct TModulosDisponibles {
    bool programa = false; // PROG1.ZIP
    bool vivoveroz = false; // PROG4.ZIP
    bool dorizev = false; // DORIZEV.ZIP
    bool hacienda = false; // MOD1.ZIP: the whole group of tax forms
};
TModulosDisponibles ModulosDisponibles(const QString &carpetaOrigen);

// The total uncompressed size of the archive's entries; 0 for a missing or unreadable archive.
qint64 TamanoArchivo(const QString &rutaArchivo);

// The sizes of every archive in the source folder, by number (index 0 unused); on a workstation
// archive 2 counts 0.
using TTamanosArchivos = std::array<qint64, 15>;
TTamanosArchivos CalcularTamanos(const QString &carpetaOrigen, bool puesto);
// The size shown for the program module: archives 1, 2, 3 and 6.
qint64 TamanoPrograma(const TTamanosArchivos &tamanos);
// The size shown for the tax forms: the archives of the items checked.
qint64 TamanoHacienda(const TTamanosArchivos &tamanos, const std::array<bool, 5> &items);

// The archives selected for a choice, with their folders.
struct TArchivoElegido {
    int numero = 0;
    QString origen; // source folder + name
    QString destino; // the target folder
    qint64 tamano = 0;
};
struct TPlanArchivos {
    QString carpetaFabricante; // root + "Verozera"
    QString carpetaPrograma; // maker folder + "/QN5"
    QString carpetaHacienda; // maker folder + "/AEAT": where the tax-form libraries end
    QList<TArchivoElegido> archivos; // in the order of extraction
    // The sum of the sizes: the maximum of the progress of the copy.
    qint64 TotalSeleccionado() const;
};
TPlanArchivos PlanificarArchivos(const QString &carpetaOrigen, const QString &raiz,
                                 const TModulosElegidos &modulos);

// Makes the folder and its parents, recording each one made here (before it is made, so a run cut
// in between still lists it). Throws ErrorInstalacion 1 naming the folder that cannot be made.
void HacerCarpeta(const QString &carpeta, TRegistroInstalacion &registro);

// What the extraction tells while it runs (each optional).
struct TAvisosExtraccion {
    std::function<void(const QString &entrada)> nuevoFichero;
    std::function<void(qint64 bytes)> progreso;
};

// Extracts every entry of the archive into carpetaDestino (created when missing) as this header
// says and returns the paths of the files put in place, in the archive's order. Throws
// ErrorInstalacion: 2 for a missing, unreadable or empty archive, 4 for a refused entry (nothing
// written), 5 for a damaged entry (the files before it stay, the one of its name is untouched),
// 1 for a folder and 3 for a file that cannot be made.
QStringList ExtraerArchivo(const QString &rutaArchivo, const QString &carpetaDestino,
                           TRegistroInstalacion &registro, const TAvisosExtraccion &avisos = {});

// The Debian packages that the manifests ("MANIFIESTO.INI" entries) of the selected archives name
// and this computer lacks (dpkg-query), each once, in order; read from the archives without
// extracting anything, so the installation can refuse before it writes.
QStringList PaquetesQueFaltanEnArchivos(const TPlanArchivos &plan);
// Throws ErrorInstalacion 6 naming the missing packages when there are any.
void ComprobarPaquetes(const TPlanArchivos &plan);

// The installer copies itself into the program folder as its uninstaller: the file programa (the
// running installer) is copied whole as "desinstalar" (replacing the one there) with its
// execute bits, and recorded. Throws ErrorInstalacion 3 with the installer's name.
void CopiarDesinstalador(const QString &programa, const QString &carpetaPrograma,
                         TRegistroInstalacion &registro);

// The copy of the files: the program folder is made, every selected archive extracted in order,
// and the tax-form library that a MOD archive carries (its ".so" entry) copied up into the
// tax-form folder unless an newer one is there (CopiarSiMasReciente, the source deleted). Throws
// ErrorInstalacion as ExtraerArchivo; what was put in place before a failure stays, recorded.
void InstalarArchivos(const TPlanArchivos &plan, TRegistroInstalacion &registro,
                      const TAvisosExtraccion &avisos = {});
