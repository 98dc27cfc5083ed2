// The company's tables and settings made ready when a company is opened, without any window: the
// part of opening a company that the companies window runs once it has set the company state
// (EmpresaCodigo, DirDatos, the first activity).
#pragma once

#include "core/reparacion.h"

// In this order: reads the company's Empresa.ini into the company options (LeerEmpresaIni), so
// that what follows sees this company's sizes, colours and batches and not the previous one's;
// creates the missing master tables ARTICULO, CLIENTE, PROVEEDO and AGENTE from their templates,
// each after the empty-database alert unless EmpresaNueva, and CORRESPO without asking; creates the
// first activity's missing tables through the data module DM1 (TDM1::PrepararTablasActividad,
// which gives a lines table it creates the key fields the company uses); and last makes the index of
// every table of the company folder serve it with its declared tags (RepararIndicesEmpresa, which
// reports what it cannot repair; progreso follows a rebuild). The default document formats are
// the caller's to copy afterwards.
// REQUIRES: DM1 exists and DirDatos names the company folder, which exists.
// Throws EFinPrograma (core/iniprograma.h) as LeerEmpresaIni and CrearTablaSiFalta do (the
// program ends), and as CrearTablaSiFalta and the key-field addition do otherwise.
void PrepararTablasEmpresa(bool EmpresaNueva, const TProgresoTablas &progreso = {});
