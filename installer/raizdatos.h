// The installer's data-root set-up: the files of the data root that the programs copy or read.
//
// InstalarRaizDatos writes into the data root every empty-table template (the base name with
// "._BF" for the empty table and "._DX" for its production index; a per-activity template's index
// names the table with the digit "1", which the copy for another activity overwrites), the bank
// directory NRBE.DBF with its index NRBE.MDX and every row of the shipped directory, the default
// formats (installer/formatospredefinidos.h, also into "Formatos predefinidos" beside the data
// root), and last the version file of the installation (core/version.h) that workstations compare
// with their own at start-up, with the product's title "Zidividir 5" on its second line. The files are generated from the layouts the subsystems declare
// (installer/plantillas.h), so a reinstallation brings them up to date. Tables with data
// (EMPRESA.DBF, RED.DBF) and the company folders are never touched.
#pragma once

#include "core/errores.h"

#include <QString>

// A failure of the installation, numbered as the installer's fatal errors: 1 the target folder
// cannot be created (argument: the folder), 2 an install archive is missing or empty (the
// archive's name), 3 a file cannot be written (the file name), 4 an archive entry is refused
// (the entry and the archive), 5 an archive entry is damaged (the entry and the archive), 6 Debian
// packages the programs need are missing (their names, separated by commas).
// mensaje() is the message the installer shows before "\r\rNo se puede realizar la
// instalación." (TextoErrorFatal): "No se pudo crear el directorio de destino:\r\t%s",
// "No se encuentra el fichero de instalación:\r\t%s.", "Error al copiar el fichero %s.",
// "El fichero %s del archivo %s no se puede instalar: su ruta o su tipo no son válidos." or
// "Error de CRC en el fichero %s del archivo %s." or "Faltan en este ordenador los siguientes
// paquetes de Debian:\r\t%s."; codigo() is the number.
class ErrorInstalacion : public EQuantoria {
public:
    ErrorInstalacion(int numero, const QString &argumento, const QString &detalle = {});
    // For the messages of two arguments (4 and 5): the entry and the archive.
    ErrorInstalacion(int numero, const QString &entrada, const QString &archivo,
                     const QString &detalle);

    int numero() const noexcept { return codigo(); }
    const QString &argumento() const noexcept { return argumento_; }
    // The engine's or the system's own text of the failure, when there is one.
    const QString &detalle() const noexcept { return detalle_; }

    // The archive of numbers 4 and 5.
    const QString &archivo() const noexcept { return archivo_; }

private:
    QString argumento_;
    QString archivo_;
    QString detalle_;
};

// The whole text of the error box that stops an installation: the message and
// "\r\rNo se puede realizar la instalación.".
QString TextoErrorFatal(const ErrorInstalacion &error);

// Lays the templates and NRBE in dirRed, creating the folder (and its parents) when missing.
// Each file is written complete under a temporary name in dirRed and then put in place, replacing
// the file of the same name in any letter case; a failure leaves every file either as it was or
// complete, and no temporary file behind. Throws ErrorInstalacion.
void InstalarRaizDatos(const QString &dirRed);
