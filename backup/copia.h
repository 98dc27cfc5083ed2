// The backup of a company's folder into a folder, and its restore into the data root.
//
// Both runs hold every table of the company folder for exclusive use (TUsoExclusivoEmpresa) from
// before their first read or write to their end, so nobody has the company open meanwhile; a
// company in use stops the run, named, before anything changes. The engine's journals and work
// folders ("QJ*.JNL", ".qw-*", ".qn-*") are never copied.
//
// Neither run deletes what it did not write without asking. A backup into a folder replaces it
// whole, so anything in it but one earlier set (its marker and the files its descriptor lists) is
// named and asked for first; on a removable disk only the markers and an earlier set's files go,
// and the user's own files and folders stay beside the new set (one that the set would write over
// is asked for). A restore keeps the company folder's subfolders (a set holds its files only) and
// asks before removing the files the set lacks; the company folder keeps its mode, owner and
// group, and a new company gets those of the last company folder there.
//
// Neither run ever leaves a half-written result in place of a whole one. A backup is written into
// a new folder beside the destination and swapped with it only when every file, the descriptor
// and the folder itself are on the disk; a restore copies the set into a new folder in the data
// root, checks it (the number of files, the last volume's "¬" marker, and, for sets that list
// them, every file's size and CRC-32), and only then swaps it with the company's folder in one
// step. A failure, a cancel or a kill at any point therefore leaves the previous backup or the
// previous company as it was (or, after the swap, the new one whole); the folder a killed run left
// behind (".resguardo-*") is removed by the next run.
#pragma once

#include "backup/formato.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace resguardo {

// The files of a folder that a backup copies: ordinary files only, in ascending order of their
// names' bytes, without the engine's journals and work folders.
struct Entrada {
    QByteArray nombre;
    qint64 tamano = 0;
};
// False with the reason in error when the folder cannot be read.
bool ListarFicheros(const QString &carpeta, QList<Entrada> &lista, QString *error);
// True for the engine's journals ("QJ*.JNL" in any case) and work files (".qw-*", ".qn-*").
bool EsFicheroDeTrabajo(const QByteArray &nombre);

// Asked before a run deletes what it did not write: the folder and the names of what would go
// (a folder's with a trailing "/"), in byte order. False stops the run with nothing changed.
using ConfirmarBorrado = std::function<bool(const QString &carpeta, const QStringList &nombres)>;

// Called between blocks with the position in the current file and its size; true asks to stop.
using Progreso = std::function<bool(qint64 posicion, qint64 tamano)>;
// Called as each file starts: its number from 1 (the descriptor counts as the first), the total,
// the name.
using AlFichero = std::function<void(int numero, int total, const QString &nombre)>;

struct Resultado {
    enum Estado { Hecho, Cancelado, Fallido } estado = Fallido;
    QString mensaje; // Spanish, for the user; empty when Hecho or Cancelado
    bool ok() const { return estado == Hecho; }
};

// ---- Backup ----

struct Copia {
    QString carpetaEmpresa; // the company's folder
    QString codigo; // five digits
    // EMPRESA's fields but CODIGO, in field order, as their texts.
    QList<QPair<QString, QString>> campos;
    QString destino; // the folder that holds the backup afterwards
    Progreso progreso;
    AlFichero alFichero;
    // Asked with what the destination holds besides an earlier set (a folder), or with the
    // user's files the set would write over (a disk). Unset: such a destination is refused.
    ConfirmarBorrado confirmarBorrado;
    // What the destination holds, for tests (bytes); -1: until the medium reports it full.
    qint64 capacidad = -1;
};

// Whether a folder may receive a backup or be read for a restore: not the file system's root nor
// a fixed disk's mount point (a removable disk's root is), and neither inside nor holding the data root or the
// maker's installation tree (an empty tree restricts nothing). Compared by whole path components,
// ignoring case.
bool CarpetaPermitida(const QString &carpeta, const QString &raizDatos,
                      const QString &carpetaFabricante, bool discoExtraible);

// What a backup into the folder would delete that it did not write: every entry but one earlier
// set's marker and the files its descriptor lists (a folder's name with a trailing "/"), in byte
// order. Empty for an empty or missing folder. A set without a file list (written on Windows) or
// a later volume alone has no files known as its own.
QStringList AjenosEnDestino(const QString &destino);

// Backs the company folder up into destino (created when missing, its parent must exist): a
// single-volume set with the descriptor under the "¬" marker of volume 1. A destino holding
// anything but an earlier set is replaced only when copia.confirmarBorrado says so. On any
// failure or a cancel the previous contents of destino stay as they were. A destino that is,
// holds or lies in the company folder is refused. A new destino gets a new folder's usual mode; a
// replaced one keeps its mode, owner and group.
Resultado HacerCopiaEnCarpeta(const Copia &copia);

// A backup across removable disks: each disk's root is a volume, holding the "+" marker of its
// number (the descriptor on disk 1) and as much of the files as fits; a file cut where a disk
// fills up continues under the same name on the next one. Before a disk is written, its markers
// and the files of the earlier set it holds are removed (the set of disk 1 names the files of
// its later disks); the user's own files and folders stay, and one the new set would write over
// is asked for (copia.confirmarBorrado). The last disk's marker
// becomes "¬" once every file is written. Every file and marker is flushed to the medium before
// the next disk is asked for and before success. A failure leaves the disks written so far
// without a "¬" marker, so no restore takes them for a whole set.
struct CopiaEnDiscos {
    Copia copia; // destino unused: the disks are asked for
    // The folder (mount point) of disk n once the user has put it in; empty when the user gives
    // up.
    std::function<QString(int disco)> pedirDisco;
    // What disk n holds, for tests (bytes); unset: until the medium reports it full.
    std::function<qint64(int disco)> capacidad;
};
// The number of disks written is given in discos on success.
Resultado HacerCopiaEnDiscos(const CopiaEnDiscos &copia, int *discos = nullptr);

// ---- Restore ----

// The set found in a folder: the marker of its volume and, for volume 1, the descriptor.
struct CopiaEncontrada {
    Marcador marcador;
    Descriptor descriptor;
    QDateTime fecha; // the descriptor's file date: when the backup was made
};
enum class Localizacion { Encontrada, Ninguna, Varias, OtroDisco, OtraVersion };
// Looks for the one marker of a set in the folder. Ninguna: no marker; Varias: more than one;
// OtroDisco: the marker of a volume other than 1; OtraVersion: the descriptor names another
// product generation or lacks the count. Only Encontrada fills encontrada completely.
Localizacion LocalizarCopia(const QString &origen, CopiaEncontrada &encontrada);

struct Restauracion {
    QString raizDatos; // the data root, holding the company folders
    QString codigo; // the company that receives the set (its folder is created when missing)
    QString origen; // the folder of volume 1
    // The folder of volume n of the set of codigoCopia (for sets across removable disks);
    // empty when the user gives up. Unset: the set must be whole in origen.
    std::function<QString(int disco, const QString &codigoCopia)> pedirVolumen;
    Progreso progreso;
    AlFichero alFichero;
    // What the data root's disk holds, for tests (bytes); -1: until it reports it full.
    qint64 capacidad = -1;
    // The company folder's files that the set lacks (the engine's journals and work files aside)
    // go with the previous folder; asked first, with the company folder, when set (false stops the
    // run with the company as it was). Its subfolders, and whatever else is not a file, are kept.
    ConfirmarBorrado confirmarSobrantes;
    // Called once the checked set has taken the company folder's place, before the previous
    // folder is removed (to write the company's row); false (with the reason) puts the previous
    // folder back and fails the run.
    std::function<bool(QString *error)> alSustituir;
    // What alSustituir is to write, as NotaDeFila gives it: left in the new folder before the
    // swap and removed once alSustituir succeeds, so that a run killed in between is completed
    // by the next one (CompletarRestauraciones). Empty: nothing to complete.
    QByteArray notaDeFila;
};

// The name of the note a restore leaves in the company folder until its row is written.
inline const QByteArray NombreNotaDeFila = QByteArrayLiteral(".resguardo-fila");

// For tests: called at each step of a restore from the checked copy to its end (the note, the
// swap, the row, the note's removal, the previous folder's removal), so that a test can kill the
// process there. Returns the previous one.
std::function<void()> FijarPasoDeRestauracion(std::function<void()> paso);

// True when carpeta holds exactly one marker, that of volume disco of the set of codigo: the disk
// a restore asks for.
bool EsVolumen(const QString &carpeta, const QString &codigo, int disco);

// Restores the set of origen into the company folder raizDatos/codigo, replacing its files only
// when the copy is complete and checked (the files of a volume that the set's descriptor does not
// list are no part of it); on any failure the company stays byte for byte as it was and the
// message says what is wrong with the set. The folder keeps its mode, owner and group, and each
// file replaced those of the file it replaces, as far as this process may give them.
Resultado RestaurarCopia(const Restauracion &restauracion);

// Removes the folders that killed runs left in carpeta (".resguardo-*"), first moving back into
// its company folder what a killed restore had moved out of it.
void LimpiarRestos(const QString &carpeta);

} // namespace resguardo
