#include "documents/correodocumentos.h"

#include "documents/servicioslineas.h"
#include "documents/vdocumentos.h"

#include "core/basico.h"
#include "output/confdorizev.h"
#include "output/guardarpdf.h"
#include "output/impresor.h"
#include "output/prgce.h"

void InstalarCorreoDocumentos()
{
    TServiciosImpresores s = ServiciosImpresores();
    s.DorizevDestinatario = [](int indice, const QString &numero, QString &nombre) {
        return DorizevDestinatario(indice, numero, nombre);
    };
    s.PedirDireccionDorizev = [](int indice, const QString &numero, const QString &) {
        // The whole fiscal name and the record the search picked, found again for the dialog.
        const TDestinatarioDorizev d = LocalizarDestinatarioDorizev(indice, numero, 255);
        QString direccion;
        if (!PedirDireccionDorizev(indice, d.NombreFiscal, d.Registro, direccion))
            return QString();
        return direccion;
    };
    s.TextosCorreo = [](int indice, const QString &numero, QString &asunto, QString &cuerpo) {
        TextosCorreoDorizev(indice, numero, asunto, cuerpo);
    };
    FijarServiciosImpresores(std::move(s));
    FijarPlantillaAsuntoPDF([](int tipo) { return PlantillaAsuntoDorizev(tipo); });

    TServiciosDocumentos d = ServiciosDocumentos();
    d.EnviarCorreo = [](int tipo, const QString &numero, bool euros) {
        if (TImpresorFAP *i = ImpresoresFAP(tipo))
            i->Imprimir(meCorreo, numero, MonedaDeEuro(euros), 1, 0);
    };
    FijarServiciosDocumentos(std::move(d));
}
