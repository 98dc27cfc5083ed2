// Expense headings of the open company and the document-format choice of the workstation.
//
// Every company has ten expense headings (EMPRESA.EPIGRAFE1..10) into which expense invoices are
// classified; the settlements and tax forms find which of them hold wages, rents and social
// security by keywords, whatever wording or language the company used. Each document kind prints
// through a format file chosen per workstation, per company and, when the company asks for it,
// per activity; the choice is kept in formatos.ini in DirLocal.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Table;
}

// The default names of the ten headings, used for an empty field.
extern const QStringList EpigrafesPorOmision;

// Fills ListaEpigrafes with the ten heading names of the company on which the companies table is
// positioned; `campo` gives the text of a field by name ("EPIGRAFE1".."EPIGRAFE10"). An empty
// name is replaced by its default.
void CargarEpigrafes(const std::function<QString(const QString &campo)> &campo);
// The same from the companies table EMPRESA positioned on the company.
void CargarEpigrafes(const db::Table &empresas);

// Finds the headings of wages, rents and social security in ListaEpigrafes; each index asked for
// (a pointer not null) is set to the 0-based heading, or to the number of headings after the
// message "Ha sido imposible localizar un epígrafe de gasto relacionado con ..." when none matches.
void EpigrafesGasto(int *sueldos, int *alquileres, int *seguridadSocial);

// Remembers the format file chosen for a document in formatos.ini, in the company's section (or
// the company-and-activity section when porActividad and FormatosPorActividad). Nothing happens
// for an empty path. The path is then emptied so that the next use reads it again.
void GuardarFormato(const QString &documento, QString &ruta, bool porActividad);
// The format file of a document: the one remembered in formatos.ini, else the company's own copy
// DirDatos + documento + ".fmt"; cut to `maximo` characters. With porActividad and
// FormatosPorActividad the activity's choice is read, falling back to that of activity 1.
void LeerFormato(const QString &documento, QString &ruta, int maximo, bool porActividad);

// The error shown when a tax-form library is not installed.
void AvisoModuloNoInstalado();
