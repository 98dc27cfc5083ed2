#include "core/ventanaespera.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

QDialog *activa = nullptr;

// While the wait polls, only the box takes input and no timer of another object fires (timers
// fire again after the wait, so none is lost). Other events (paints, queued calls) are delivered
// as usual, since dropping them would lose them.
class SoloLaVentana : public QObject {
public:
    explicit SoloLaVentana(QDialog *ventana) : ventana_(ventana) {}

    bool eventFilter(QObject *destino, QEvent *evento) override
    {
        if (EsDeLaVentana(destino))
            return false;
        switch (evento->type()) {
        case QEvent::Timer:
        case QEvent::ZeroTimerEvent:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }

private:
    bool EsDeLaVentana(QObject *destino) const
    {
        for (QObject *o = destino; o; o = o->parent())
            if (o == ventana_)
                return true;
        if (auto *w = qobject_cast<QWindow *>(destino))
            return w == ventana_->windowHandle();
        return false;
    }

    QDialog *ventana_;
};

class VentanaEspera final : public TEsperaBloqueo {
public:
    ~VentanaEspera() override
    {
        if (filtro_)
            qApp->removeEventFilter(filtro_.get());
        if (cursor_)
            QGuiApplication::restoreOverrideCursor();
        if (activa == ventana_.get())
            activa = nullptr;
    }

    void Mostrar(const QString &tabla) override
    {
        ventana_ = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint |
                                                          Qt::FramelessWindowHint);
        ventana_->setWindowModality(Qt::ApplicationModal);
        auto *linea = new QLabel(TextoRegistroBloqueado(tabla), ventana_.get());
        linea->adjustSize();
        linea->move(16, 8);
        auto *esperando = new QLabel(TextoEsperandoDesbloqueo, ventana_.get());
        esperando->adjustSize();
        esperando->move(16, std::max(24, linea->geometry().bottom() + 1));
        QPalette paleta = esperando->palette();
        paleta.setColor(QPalette::WindowText, QColor(128, 0, 0));
        esperando->setPalette(paleta);
        // The design's 362 x 80, wider and taller where the machine's fonts need it, so that a
        // long table name shows whole.
        const int ancho = std::max({362, linea->width() + 32, esperando->width() + 32});
        const int arriba = std::max(46, esperando->geometry().bottom() + 7);
        ventana_->setFixedSize(ancho, arriba + 25 + 9);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), ventana_.get());
        cancelar->setGeometry(ancho - 16 - 80, arriba, 80, 25);
        QObject::connect(cancelar, &QPushButton::clicked, ventana_.get(),
                         [this] { cancelada_ = true; });
        QObject::connect(ventana_.get(), &QDialog::rejected, ventana_.get(),
                         [this] { cancelada_ = true; });
        if (QScreen *pantalla = QGuiApplication::primaryScreen())
            ventana_->move(pantalla->geometry().center() - ventana_->rect().center());
        filtro_ = std::make_unique<SoloLaVentana>(ventana_.get());
        qApp->installEventFilter(filtro_.get());
        ventana_->show();
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
        activa = ventana_.get();
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    }

    bool Pausa(int ms) override
    {
        QDeadlineTimer plazo(ms);
        do {
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
            if (cancelada_)
                return true;
            QThread::msleep(qMin<qint64>(2, qMax<qint64>(0, plazo.remainingTime())));
        } while (!plazo.hasExpired());
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        return cancelada_;
    }

private:
    std::unique_ptr<QDialog> ventana_;
    std::unique_ptr<SoloLaVentana> filtro_;
    bool cancelada_ = false;
    bool cursor_ = false;
};

class PausaSimple final : public TEsperaBloqueo {
public:
    void Mostrar(const QString &) override {}
    bool Pausa(int ms) override
    {
        QThread::msleep(ulong(ms));
        return false;
    }
};

} // namespace

std::unique_ptr<TEsperaBloqueo> CrearVentanaEspera() { return std::make_unique<VentanaEspera>(); }

std::unique_ptr<TEsperaBloqueo> CrearEsperaPorOmision()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        return CrearVentanaEspera();
    return std::make_unique<PausaSimple>();
}

QDialog *VentanaEsperaActiva() { return activa; }
