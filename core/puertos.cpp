#include "core/puertos.h"

#include "platform/ports/porttable.h"
#include "platform/ports/rawport.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

constexpr int kEsperaPorByte = 1000; // milliseconds a byte may wait before the window shows

class TVentanaPuerto : public QWidget {
public:
    TVentanaPuerto(const QString &titulo, const QString &puerto)
            : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                                   Qt::WindowTitleHint)
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("%1 (%2)").arg(titulo, puerto));
        setFixedSize(150, 110);
        QFont letra = font();
        letra.setPointSize(7);
        setFont(letra);
        setCursor(Qt::ArrowCursor);
        // A busy bar stands for the printing animation.
        animacion = new QProgressBar(this);
        animacion->setRange(0, 0);
        animacion->setTextVisible(false);
        animacion->setGeometry(15, 4, 120, 16);
        aviso = new QLabel(QStringLiteral("Si cancela, puede tardar unos instantes en detenerse."),
                           this);
        aviso->setWordWrap(true);
        aviso->setAlignment(Qt::AlignCenter);
        aviso->setGeometry(9, 29, 131, 23);
        cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
        cancelar->setDefault(true);
        cancelar->setGeometry(46, 56, 57, 21);
        if (QScreen *pantalla = QGuiApplication::primaryScreen())
            move(pantalla->geometry().center() - rect().center());
    }

    QProgressBar *animacion;
    QLabel *aviso;
    QPushButton *cancelar;
};

struct TEstadoPuerto {
    ports::RawPort puerto;
    bool serie = false;
    bool cancelado = true; // until the first AbrirPuerto
    std::unique_ptr<TVentanaPuerto> ventana;
};

TEstadoPuerto &Estado()
{
    static TEstadoPuerto estado;
    return estado;
}

void MostrarVentana()
{
    TEstadoPuerto &e = Estado();
    if (e.ventana && !e.ventana->isVisible()) {
        e.ventana->show();
        e.ventana->repaint();
    }
}

// Waits up to `ms` for the device to take data, keeping the program's windows alive; true when
// it would take some. Returns early when the user cancels.
bool EsperarPuerto(int ms, bool averiado)
{
    TEstadoPuerto &e = Estado();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // Nobody can press Cancelar without windows: a device that never takes data must not
        // hang the process, so the wait ends the output.
        if (averiado || !e.puerto.waitWritable(ms))
            e.cancelado = true;
        return !e.cancelado;
    }
    QEventLoop bucle;
    bool listo = false;
    std::unique_ptr<QSocketNotifier> aviso;
    if (!averiado) {
        aviso = std::make_unique<QSocketNotifier>(e.puerto.handle(), QSocketNotifier::Write);
        QObject::connect(aviso.get(), &QSocketNotifier::activated, &bucle, [&] {
            listo = true;
            bucle.quit();
        });
    }
    QTimer reloj;
    reloj.setSingleShot(true);
    QObject::connect(&reloj, &QTimer::timeout, &bucle, &QEventLoop::quit);
    QMetaObject::Connection conexion;
    if (e.ventana)
        conexion = QObject::connect(e.ventana->cancelar, &QPushButton::clicked, &bucle,
                                    [&] { bucle.quit(); });
    reloj.start(ms);
    bucle.exec();
    QObject::disconnect(conexion);
    return listo;
}

} // namespace

void AbrirPuerto(const QString &puerto, const QString &titulo, bool mostrar)
{
    CerrarPuerto();
    TEstadoPuerto &e = Estado();
    const QString nombre = puerto.trimmed().isEmpty() ? QStringLiteral("LPT1") : puerto.trimmed();
    const ports::PortEntry *entrada = ports::portTable().find(nombre);
    if (!entrada)
        throw EPuerto(
            QStringLiteral("El puerto %1 no está asignado a ningún dispositivo en este equipo.")
                .arg(nombre));
    QString motivo;
    if (!e.puerto.open(entrada->device, &motivo))
        throw EPuerto(QStringLiteral("No se puede abrir el puerto %1 (%2): %3.")
                          .arg(nombre, entrada->device, motivo));
    e.serie = nombre.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
    if (e.serie && !entrada->mode.trimmed().isEmpty()) {
        const std::optional<ports::SerialMode> modo =
            ports::parseSerialMode(entrada->mode, &motivo);
        if (!modo || !e.puerto.configure(*modo, &motivo)) {
            e.puerto.close();
            throw EPuerto(QStringLiteral("El puerto %1 no admite la configuración \"%2\": %3.")
                              .arg(nombre, entrada->mode.trimmed(), motivo));
        }
    }
    e.cancelado = false;
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        e.ventana = std::make_unique<TVentanaPuerto>(titulo, nombre);
        QObject::connect(e.ventana->cancelar, &QPushButton::clicked,
                         [] { Estado().cancelado = true; });
        if (mostrar)
            MostrarVentana();
    }
}

void EscribirPuerto(QByteArrayView bytes)
{
    TEstadoPuerto &e = Estado();
    qsizetype hechos = 0;
    while (hechos < bytes.size() && !e.cancelado && e.puerto.isOpen()) {
        const qint64 n = e.puerto.write(bytes.sliced(hechos));
        if (n > 0) {
            hechos += n;
            continue;
        }
        if (!EsperarPuerto(kEsperaPorByte, n < 0) && !e.cancelado)
            MostrarVentana();
    }
}

void CerrarPuerto()
{
    TEstadoPuerto &e = Estado();
    e.puerto.close();
    e.ventana.reset();
}

bool PuertoCancelado() { return Estado().cancelado; }

QWidget *VentanaPuerto() { return Estado().ventana.get(); }
