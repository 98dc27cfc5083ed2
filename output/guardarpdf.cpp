#include "output/guardarpdf.h"

#include "core/errores.h"
#include "core/estado.h"
#include "core/series.h"
#include "core/textos.h"
#include "output/impresor.h"

#include "platform/pdf/documentopdf.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

TPlantillaAsuntoPDF &Plantilla()
{
    static TPlantillaAsuntoPDF plantilla;
    return plantilla;
}

} // namespace

TPlantillaAsuntoPDF FijarPlantillaAsuntoPDF(TPlantillaAsuntoPDF plantilla)
{
    TPlantillaAsuntoPDF anterior = std::move(Plantilla());
    Plantilla() = std::move(plantilla);
    return anterior;
}

QString NombrePropuestoPDF(const QString &plantilla, const QString &numero)
{
    if (plantilla.isEmpty())
        return {};
    return SanearNombreFichero(ExpandirPlantilla(plantilla, NumeroConSerie(numero), EmpresaNombre));
}

void GuardarPDF(const std::vector<report::Page> &paginas, const QString &numero, int tipo)
{
    const QString propuesto =
        NombrePropuestoPDF(Plantilla() ? Plantilla()(tipo) : QString(), numero);
    QFileDialog dialogo(QApplication::activeWindow(), QStringLiteral("Guardar como PDF"));
    dialogo.setObjectName(QStringLiteral("GuardarPDF"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.setNameFilter(QStringLiteral("Portable Document Format (*.pdf)"));
    if (!propuesto.isEmpty())
        dialogo.selectFile(propuesto);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString ruta = dialogo.selectedFiles().constFirst();

    std::vector<pdf::SizedPage> paginasPdf;
    paginasPdf.reserve(paginas.size());
    for (const report::Page &p : paginas)
        paginasPdf.push_back({&p, pdf::pagePoints(p.size, p.dotsPerInch)});
    const pdf::DocumentInfo info{QFileInfo(ruta).fileName(), EmpresaNombre,
                                 QStringLiteral("Brunafel"), QString()};
    QString error;
    if (!pdf::writeProtected(paginasPdf, ruta, info, pdf::randomOwnerPassword(), &error))
        MostrarFallo(std::make_exception_ptr(EQuantoria(error)));
}

void InstalarGuardarPDF()
{
    TServiciosImpresores s = ServiciosImpresores();
    s.GuardarPDF = [](const std::vector<report::Page> &paginas, const QString &numero, int indice) {
        GuardarPDF(paginas, numero, indice);
    };
    FijarServiciosImpresores(std::move(s));
}
