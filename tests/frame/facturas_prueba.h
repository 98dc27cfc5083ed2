// A document browse for the tests of the series combo: the invoices of the first activity
// (INGRESO1) with NUMERO (series and number) and NOMBRE.
#pragma once

#include "core/estado.h"
#include "core/seriesdocumentos.h"
#include "frame/tipofichero.h"

class TVFacturasPrueba : public TFicheros {
    Q_OBJECT
public:
    explicit TVFacturasPrueba(QWidget *propietario) : TFicheros(propietario)
    {
        setWindowTitle(QStringLiteral("Facturas de prueba"));
        Tabla.setDatabaseName(DirDatos);
        Tabla.setTableName(FicheroDocumento(tsIngresos));
        CampoBusqueda1 = QStringLiteral("NUMERO");
        CampoBusqueda2 = QStringLiteral("NOMBRE");
        UsarSeries(tsIngresos);
        AbrirTabla();
        CambiaFormStyle(TEstiloFichero::HijaMdi);
    }

protected:
    void DefinirColumnas() override
    {
        DefinirCampo(QStringLiteral("NUMERO"), QStringLiteral("Número"), 23);
        DefinirCampo(QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 0);
    }
};
