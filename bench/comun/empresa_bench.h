// A company folder for the benchmarks that need the program's own tables.
#pragma once

#include <QString>

// Lays a data root in `carpeta`/Datos (templates, RED) with the folder of company "00001", and
// points the process at it: DirRed, DirDatos, EmpresaCodigo, and the settings file FicheroIni in
// `carpeta`.
void PrepararEmpresaDeBench(const QString &carpeta);
