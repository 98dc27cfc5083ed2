/*
 * Remembers which format file a label dialog prints with, prints through the report kept in
 * informe_ and opens the editor on that file. The path is read on first need, so printing,
 * configuring and the button hints go through Ruta() before they use it. recargar_ ties the editor
 * to the printer: it starts true, an edit sets it again, and the next print receives it.
 */
#include "output/etiquetas/formatoetiquetas.h"

#include "core/epigrafes.h"
#include "core/estado.h"
#include "output/etiquetas/lineasetiquetas.h"
#include "output/formeditor/maquetor.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

TConfiguradorEtiquetas &Configurador()
{
    static TConfiguradorEtiquetas configurador;
    return configurador;
}

} // namespace

// An empty function brings back the program's own editor, since Configurar tests for one at each
// run.
TConfiguradorEtiquetas FijarConfiguradorEtiquetas(TConfiguradorEtiquetas configurador)
{
    return std::exchange(Configurador(), std::move(configurador));
}

TFormatoEtiquetas::TFormatoEtiquetas(QString base, const TCatalogo &catalogo)
        : base_(std::move(base)), catalogo_(catalogo)
{
}

const QString &TFormatoEtiquetas::Ruta()
{
    if (ruta_.isEmpty())
        LeerFormato(base_, ruta_, 255, false);
    return ruta_;
}

bool TFormatoEtiquetas::Imprimir(const TValorLinea &lineas)
{
    return ImprimirResultado(lineas).Cargado;
}

TResultadoFormato TFormatoEtiquetas::ImprimirResultado(const TValorLinea &lineas)
{
    Ruta();
    return ImprimirFormato(mfImprimir, ruta_, recargar_, base_, informe_, estado_, true, nullptr,
                           lineas, nullptr, moEuros, moEuros, catalogo_, -1);
}

void TFormatoEtiquetas::Configurar(QWidget *ventana)
{
    Ruta();
    const std::bitset<256> campos = PrimerosCampos(int(catalogo_.size()));
    // The editor gets ruta_ itself and may replace the path; hints written earlier keep the old
    // file name until Sugerencias runs again.
    const bool cambiado =
        Configurador() ? Configurador()(ventana, ruta_, DirDatos, base_, 1, catalogo_, campos)
                       : ConfiguraFormato(ventana, ruta_, DirDatos, base_, 1, catalogo_, campos);
    // A report built before stays only while the file is the one it was built from.
    recargar_ = recargar_ || cambiado;
}

void TFormatoEtiquetas::Reiniciar()
{
    GuardarFormato(base_, ruta_, false);
    LiberarFormato(informe_);
    recargar_ = true;
}

void TFormatoEtiquetas::Sugerencias(QPushButton *imprimir, QPushButton *configurar)
{
    const QString fichero = u'"' + QFileInfo(Ruta()).fileName() + u'"';
    imprimir->setToolTip(QStringLiteral("Imprimir con ") + fichero);
    configurar->setToolTip(QStringLiteral("Configurar ") + fichero);
}
