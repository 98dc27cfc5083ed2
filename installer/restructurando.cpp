/*
 * Builds a small borderless window that asks the user to wait. All its work is in the constructor:
 * it has no buttons and does not close itself, so its owner must delete it.
 */
#include "installer/restructurando.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TVRest::TVRest(QWidget *parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("VRest"));
    auto *marco = new QFrame(this);
    marco->setFrameShape(QFrame::Box);
    auto *caja = new QVBoxLayout(marco);
    caja->setContentsMargins(24, 16, 24, 16);
    auto *titulo = new QLabel(QStringLiteral("Reestructurando sus bases de datos."), marco);
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    auto *texto = new QLabel(QStringLiteral("Por favor, espere el tiempo necesario sin cerrar la "
                                            "instalación ni apagar el ordenador."),
                             marco);
    texto->setWordWrap(true);
    // Half the one-line width plus 20 pixels makes the text wrap to about two lines.
    texto->setMinimumWidth(texto->fontMetrics().horizontalAdvance(texto->text()) / 2 + 20);
    caja->addWidget(titulo);
    caja->addWidget(texto);
    auto *exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(marco);
    adjustSize();
    // Needs the final size from adjustSize, because rect().center() is the offset that centres the
    // window.
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
}
