// What the backup program needs of its setting: its command line, the last folder of each
// company's backup (Resguardo.INI in the data root), the removable disks mounted, and the names
// it shows.
#pragma once

#include <QString>
#include <QStringList>

namespace resguardo {

// The command line Quantoria starts the program with: "h" (backup) or "r" (restore) and the
// company code. Only those two lower-case letters count; anything else is Ninguna and the
// program starts on its first page without offering to return to Quantoria.
struct Orden {
    enum Tipo { Ninguna, Hacer, Restaurar } tipo = Ninguna;
    QString codigo;
};
// argumentos without the program's name.
Orden LeerOrden(const QStringList &argumentos);

// Resguardo.INI in the data root: section "EMPRESA", one key per company code, the folder of its
// last successful backup. The folder, or porDefecto when there is none.
QString LeerUltimaCarpeta(const QString &raizDatos, const QString &codigo,
                          const QString &porDefecto);
// False with the reason in error when the file cannot be written.
bool GuardarUltimaCarpeta(const QString &raizDatos, const QString &codigo, const QString &carpeta,
                          QString *error);

// The mount points of removable media, from the mount table's text (as /proc/self/mounts gives
// it) and the block devices' folder (as /sys/class/block): a device counts when its own
// "removable" or its disk's says 1. Mount points with blanks come escaped ("\040") in the table.
QStringList DiscosExtraibles(const QString &montajes, const QString &carpetaBloques);
// The removable disks mounted now.
QStringList DiscosExtraibles();
// The disk a run asks for: the one mounted at elegido, else the only one mounted; empty when
// neither holds.
QString ElegirDisco(const QString &elegido, const QStringList &montados);

// A name all in upper case is shown with only its first letter so (CLIENTE.DBF as Cliente.dbf);
// any other name as it is.
QString NombreVisible(const QString &nombre);

} // namespace resguardo
