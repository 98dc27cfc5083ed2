// The whole process-wide state of the program as tests change it: the state object of
// core/estado.h and the hooks that units and tests install (message boxes, clock, program folder,
// server answer, printer source, record-lock wait window, view reopening, empty-database alert,
// Empresa.ini links, the VAT-settlement caption, the data module, the bound controls' failure
// reporter, the hint pauses, the browse-window opener, the document printers, the desktop's file
// associations, the main window and the browse windows registered for the lookups) and the working
// folder (opening a company makes its data root the working folder, and a test's root goes). A
// GuardaEstadoPruebas takes them all when made and puts them all back when destroyed; every test
// of a program built on core runs inside one (tests/comun/estado_por_prueba.cpp), so no test sees
// what another changed.
#pragma once

#include "core/bloqueored.h"
#include "core/controleshint.h"
#include "core/dm1.h"
#include "core/empresaini.h"
#include "core/estado.h"
#include "core/ficheros.h"
#include "core/iniprograma.h"
#include "core/mensajes.h"
#include "core/opcionesdm.h"
#include "core/reloj.h"
#include "core/serviciosventanas.h"
#include "core/ventanasfichero.h"
#include "platform/dbwidgets/datasource.h"

#include <QDir>
#include <QPointer>

#include <array>

class GuardaEstadoPruebas {
public:
    GuardaEstadoPruebas()
            : manejador_(Tomar(FijarManejadorMensajes, ManejadorMensajes())),
              directorio_(Tomar(FijarDirectorioPrograma, QString())),
              servidor_(Tomar(FijarEsServidor, std::function<bool()>())),
              impresoras_(Tomar(FijarFuenteImpresoras, std::function<TImpresorasSistema()>())),
              espera_(Tomar(FijarFabricaEspera, TFabricaEspera())),
              reabrir_(Tomar(FijarReabrirVistas, TReabrirVistas())),
              bdVacia_(Tomar(FijarConfirmarBDVacia, TConfirmarBDVacia())),
              enlaces_(EnlacesEmpresaIni()), tituloIVA_(AlCambiarTituloLiquidarIVA), dm1_(DM1),
              reloj_(MomentoFijado()),
              fallosControles_(Tomar(db::setControlErrorReporter, db::ControlErrorReporter())),
              pausas_(PausasSugerencia()),
              abridor_(Tomar(FijarAbridorVentanas, TAbridorVentanas())),
              impresores_(Tomar(FijarImpresoresDocumento, QList<TImpresorReiniciable *>())),
              asociacion_(Tomar(FijarConsultaAsociacion, TConsultaAsociacion())),
              principal_(VentanaPrincipal())
    {
        for (int a = 0; a < NumeroArchivos; ++a) {
            ventanasFichero_[a] = RegistrarVentanaFichero(TArchivo(a), {});
            RegistrarVentanaFichero(TArchivo(a), ventanasFichero_[a]);
        }
    }
    ~GuardaEstadoPruebas()
    {
        QDir::setCurrent(trabajo_);
        FijarManejadorMensajes(manejador_);
        FijarDirectorioPrograma(directorio_);
        FijarEsServidor(servidor_);
        FijarFuenteImpresoras(impresoras_);
        FijarFabricaEspera(espera_);
        FijarReabrirVistas(reabrir_);
        FijarConfirmarBDVacia(bdVacia_);
        EnlacesEmpresaIni() = enlaces_;
        AlCambiarTituloLiquidarIVA = tituloIVA_;
        DM1 = dm1_;
        if (reloj_)
            FijarReloj(*reloj_);
        else
            LiberarReloj();
        db::setControlErrorReporter(fallosControles_);
        PausasSugerencia() = pausas_;
        FijarAbridorVentanas(abridor_);
        FijarImpresoresDocumento(impresores_);
        FijarConsultaAsociacion(asociacion_);
        FijarVentanaPrincipal(principal_);
        for (int a = 0; a < NumeroArchivos; ++a)
            RegistrarVentanaFichero(TArchivo(a), ventanasFichero_[a]);
    }
    GuardaEstadoPruebas(const GuardaEstadoPruebas &) = delete;
    GuardaEstadoPruebas &operator=(const GuardaEstadoPruebas &) = delete;

private:
    const QString trabajo_ = QDir::currentPath();
    // The hook installed now, read by putting a blank one in and the same one back.
    template <typename F, typename T>
    static T Tomar(F fijar, T vacio)
    {
        T actual = fijar(std::move(vacio));
        fijar(actual);
        return actual;
    }

    GuardaEstado estado_;
    ManejadorMensajes manejador_;
    QString directorio_;
    std::function<bool()> servidor_;
    std::function<TImpresorasSistema()> impresoras_;
    TFabricaEspera espera_;
    TReabrirVistas reabrir_;
    TConfirmarBDVacia bdVacia_;
    TEnlacesEmpresaIni enlaces_;
    std::function<void(const QString &)> tituloIVA_;
    TDM1 *dm1_;
    std::optional<QDateTime> reloj_;
    db::ControlErrorReporter fallosControles_;
    TPausasSugerencia pausas_;
    TAbridorVentanas abridor_;
    QList<TImpresorReiniciable *> impresores_;
    TConsultaAsociacion asociacion_;
    QPointer<QWidget> principal_;
    std::array<TClaseVentanaFichero, NumeroArchivos> ventanasFichero_;
};
