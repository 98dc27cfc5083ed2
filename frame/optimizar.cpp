#include "frame/optimizar.h"

#include "core/animacion.h"
#include "core/errores.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/reparacion.h"
#include "frame/cierretablas.h"
#include "frame/lanzadores.h"
#include "frame/qn.h"

#include "platform/db/error.h"
#include "platform/db/maintenance.h"
#include "platform/text/numformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace {

const QString kPregunta = QStringLiteral(
    "Para optimizar los ficheros ningún otro usuario puede estar utilizándolos. Compruebe que %s "
    "no esté abierto en más equipos.\r\r¿Desea continuar?");
const QString kEnUso =
    QStringLiteral("Es imposible optimizar \"%s\".\r\rQuizás otro usuario está utilizando este "
                   "arhivo, u otra aplicación lo tiene abierto.\r%s optimizará el resto de los "
                   "archivos.");
const QString kError = QStringLiteral("Es imposible optimizar \"%s\" debido al siguiente "
                                      "error:\r\r«%s»\r\r%s optimizará el resto de los archivos.");

// Lets the window repaint between tables; the user's input waits for the end of the run.
void Repintar() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace

QStringList TablasDeCarpeta(const QString &carpeta)
{
    QStringList tablas;
    const QFileInfoList entradas =
        QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : entradas)
        if (f.fileName().endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) &&
            f.fileName().size() > 4)
            tablas.append(f.fileName());
    std::sort(tablas.begin(), tablas.end());
    return tablas;
}

TVOptimizar::TVOptimizar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VOptimizar"));
    setWindowTitle(QStringLiteral("Optimización de ficheros"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *rejilla = new QGridLayout(this);
    Animate1 = new TAnimacion(AnimacionOptimizando, this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->Iniciar();
    auto *label1 = new QLabel(QStringLiteral("Estado:"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Estado = new QLabel(this);
    Estado->setObjectName(QStringLiteral("Estado"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    rejilla->addWidget(Animate1, 0, 0, 1, 2, Qt::AlignCenter);
    rejilla->addWidget(label1, 1, 0);
    rejilla->addWidget(Estado, 1, 1);
    rejilla->addWidget(ProgressBar1, 2, 0, 1, 2);
    resize(225, 120);
}

QString TextoOptimizacionEnUso(const QString &nombre)
{
    return text::format(kEnUso, {nombre, NombreProducto});
}

QString TextoOptimizacionError(const QString &nombre, const QString &error)
{
    return text::format(kError, {nombre, error, NombreProducto});
}

TResultadoOptimizacion OptimizarTabla(const QString &nombre, const QString &carpeta,
                                      const TProgresoIndice &progreso)
{
    try {
        // Packed without its index, the table would stay without one.
        const bool reparada =
            RepararIndiceDeclarado(carpeta, nombre, progreso) == TReparacionIndice::Reparado;
        db::packTable(carpeta, nombre);
        return reparada ? roIndiceRegenerado : roOptimizada;
    } catch (const db::EngineError &e) {
        if (e.code() == db::ErrorCode::FileInUse) {
            MostrarError(TextoOptimizacionEnUso(nombre));
            return roEnUso;
        }
        if (EsErrorIndice(e.code()) && RegenerarMDX(nullptr, nombre, carpeta))
            return roIndiceRegenerado;
        MostrarError(TextoOptimizacionError(nombre, e.message()));
        return roFallida;
    }
}

void OptimizarFicheros(const QString &codigo, const TSeguimientoOptimizacion &seguimiento)
{
    const auto estado = [&seguimiento](const QString &texto) {
        if (seguimiento.Estado)
            seguimiento.Estado(texto);
    };
    const auto progreso = [&seguimiento](int posicion, int maximo) {
        if (seguimiento.Progreso)
            seguimiento.Progreso(posicion, maximo);
    };
    const TProgresoIndice progresoTabla = [&seguimiento](quint64 hechos, quint64 total) {
        if (seguimiento.ProgresoTabla && ReconstruccionLarga(total))
            seguimiento.ProgresoTabla(hechos, total);
    };
    const QString carpeta = DirRed + codigo + u'/';
    const QStringList tablas = TablasDeCarpeta(carpeta);
    const int maximo = int(tablas.size()) + 1;
    progreso(0, maximo);
    estado(QStringLiteral("Preparando optimización"));
    CerrarTablasPrograma({QString()});
    // The tables come back whatever ends the run; a table that fails to reopen is this run's
    // failure, for the caller to show (never thrown from a destructor, which would end the
    // program).
    const auto terminar = [&] {
        estado(QStringLiteral("Espere, por favor..."));
        if (seguimiento.Final)
            seguimiento.Final();
        ReabrirTablasPrograma();
    };
    try {
        estado(QStringLiteral("Optimizando %1").arg(QStringLiteral("EMPRESA.DBF")));
        OptimizarTabla(QStringLiteral("empresa.dbf"), DirRed, progresoTabla);
        progreso(1, maximo);
        int hechas = 1;
        for (const QString &tabla : tablas) {
            const QString nombre = tabla.toUpper();
            estado(QStringLiteral("Optimizando %1").arg(nombre));
            OptimizarTabla(nombre, carpeta, progresoTabla);
            progreso(++hechas, maximo);
        }
    } catch (...) {
        terminar();
        throw;
    }
    terminar();
}

bool TVOptimizar::Optimizar(const QString &codigo)
{
    if (!ConfirmarFmt(kPregunta, {NombreProducto}))
        return false;
    show();
    TSeguimientoOptimizacion seguimiento;
    seguimiento.Estado = [this](const QString &texto) {
        Estado->setText(texto);
        Repintar();
    };
    seguimiento.Progreso = [this](int posicion, int maximo) {
        posicion_ = posicion;
        maximo_ = maximo;
        ProgressBar1->setRange(0, maximo);
        ProgressBar1->setValue(posicion);
        Repintar();
    };
    // The bar moves on through the table in hand, in hundredths of a table.
    seguimiento.ProgresoTabla = [this](quint64 hechos, quint64 total) {
        ProgressBar1->setRange(0, maximo_ * 100);
        ProgressBar1->setValue(posicion_ * 100 + int(hechos * 100 / std::max<quint64>(total, 1)));
        Repintar();
    };
    seguimiento.Final = [this] {
        Animate1->DetenerEnUltimo();
        Repintar();
    };
    OptimizarFicheros(codigo, seguimiento);
    hide();
    return true;
}

void OptimizarEmpresa(const QString &codigo, QWidget *propietario)
{
    TVOptimizar v(propietario);
    v.Optimizar(codigo);
}

void RegistrarOptimizar()
{
    RegistrarAccion(QStringLiteral("Optimizar1"), [](QAction *) {
        OptimizarEmpresa(EmpresaCodigo, TVQN::VQN());
        return true;
    });
}
