// The empty-table templates that the data root holds: the base name with "._bf" (the empty table)
// and "._dx" (its production index) for every table that the programs create by copying instead
// of by definition. Gathered here from the subsystems that own the layouts.
#pragma once

#include "platform/db/layout.h"

#include <QList>

struct Plantilla {
    db::TableLayout estructura; // named by the base name ("CONTENI", "CLIENTE")
    bool deActividad = false; // copied once per activity with the digit appended to the name
};

// Every template of the data root: the companies table, the master files, the format
// correspondence, the per-activity document and capital-goods tables, and the bank-account book.
// NRBE is shipped full and RED is created by definition, so neither has a template.
const QList<Plantilla> &PlantillasRaiz();
