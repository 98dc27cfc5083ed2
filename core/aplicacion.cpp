/*
 * Holds the single TAplicacion, created on the first call to Aplicacion.
 */
#include "core/aplicacion.h"

TAplicacion &Aplicacion()
{
    static TAplicacion aplicacion;
    return aplicacion;
}
