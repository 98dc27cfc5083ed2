/*
 * Holds the program's single set of listing e-mail calls, empty until installed, and tells whether
 * it can be used.
 */
#include "output/correolistados.h"

TCorreoListados &CorreoListados()
{
    static TCorreoListados correo;
    return correo;
}

bool CorreoListadosPresente()
{
    const TCorreoListados &c = CorreoListados();
    return c.Presente && c.EnviarHTMLPorDorizev && c.Presente();
}
