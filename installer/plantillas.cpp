/*
 * Gathers the table layouts owned by several subsystems into the one list of templates.
 */
#include "installer/plantillas.h"

#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "masters/estructuras.h"
#include "output/estructuras.h"
#include "treasury/estructuras.h"

const QList<Plantilla> &PlantillasRaiz()
{
    // Built at the first call and kept until the program ends, so the reference returned stays
    // valid. The second value is deActividad: false for tables copied once, true for those copied
    // per activity.
    static const QList<Plantilla> plantillas = {
        {EstructuraEMPRESA(), false},  {EstructuraARTICULO(), false}, {EstructuraCLIENTE(), false},
        {EstructuraPROVEEDO(), false}, {EstructuraAGENTE(), false},   {EstructuraTALLASYC(), false},
        {EstructuraTRAZABIL(), false}, {EstructuraCORRESPO(), false}, {EstructuraBANCOS(), false},
        {EstructuraINGRESO(), true},   {EstructuraALBARAN(), true},   {EstructuraPRESUPU(), true},
        {EstructuraMOSTRAD(), true},   {EstructuraGASTOS(), true},    {EstructuraPEDIDOS(), true},
        {EstructuraCONTENI(), true},   {EstructuraPLAZOS(), true},    {EstructuraBIENES(), true},
    };
    return plantillas;
}
