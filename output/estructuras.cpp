#include "output/estructuras.h"

#include "core/estructuras.h"

using db::TableLayout;

const TableLayout &EstructuraCORRESPO()
{
    // File names without folder; 100 characters hold any name the format dialogs produce.
    static const TableLayout estructura = [] {
        TableLayout t;
        t.name = QStringLiteral("CORRESPO");
        t.fields = {
            CampoC("NORMAL", 100),
            CampoC("DORIZEV", 100),
        };
        return t;
    }();
    return estructura;
}

void RegistrarEstructurasSalida() { RegistrarEstructura(EstructuraCORRESPO()); }
