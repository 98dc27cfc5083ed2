/*
 * Paints the installer's background and starts the wizard from it. BandasFondo works out the
 * gradient from height and colour depth alone, and paintEvent asks for it again at each painting,
 * so it follows the window's size. The first showEvent queues the wizard, whose return closes the
 * window.
 */
#include "installer/fondo.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

QList<TBandaFondo> BandasFondo(int alto, int profundidad)
{
    QList<TBandaFondo> bandas;
    if (alto < 1)
        return bandas;
    // The depth rules replace the cap, whatever the height. c is at least 1 in each case, so the
    // divisions below are defined.
    int c = std::min(alto, 250);
    if (profundidad < 8)
        c = 4;
    else if (profundidad == 8)
        c = 50;
    // The added 1 makes the bands reach the bottom: at 1080 pixels c is 250, and 251 bands of 4
    // would cover only 1004 rows. With 5 they pass the edge, and the last visible row falls in
    // band 215.
    const int paso = alto / c + 1;
    auto componente = [&](int inicio, int fin, int f) {
        // The percentage is truncated first, so neighbours can share a colour: with c = 250, bands
        // 0 to 2 are at 0 and band 3 at 1. Band 215 is at 86, which gives red 245 - 199 = 46.
        return inicio - ((100 * f / c) * (inicio - fin)) / 100;
    };
    for (int f = 0; f <= c; ++f)
        bandas.append(
            {f * paso, paso,
             QColor(componente(245, 13, f), componente(250, 33, f), componente(255, 100, f))});
    return bandas;
}

TVFondo::TVFondo(std::function<void(QWidget *)> asistente, QWidget *parent)
        : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), asistente_(std::move(asistente))
{
    setObjectName(QStringLiteral("VFondo"));
    setWindowTitle(QStringLiteral("Zidividir 5"));
    auto *caja = new QVBoxLayout(this);
    caja->setContentsMargins(40, 30, 40, 30);
    auto *fabricante = new QLabel(QStringLiteral("<b>Verozera</b><br>Software de gestión"), this);
    fabricante->setObjectName(QStringLiteral("LabelFabricante"));
    caja->addWidget(fabricante);
    caja->addStretch(1);
    auto *fila = new QHBoxLayout;
    LProg = new QLabel(QStringLiteral("Quantoria"), this);
    LProg->setObjectName(QStringLiteral("LProg"));
    QFont grande = LProg->font();
    grande.setPointSize(48);
    grande.setBold(true);
    grande.setItalic(true);
    LProg->setFont(grande);
    LCinco = new QLabel(QStringLiteral("5"), this);
    LCinco->setObjectName(QStringLiteral("LCinco"));
    // Copied once bold and italic are set, so only the size differs.
    QFont cinco = grande;
    cinco.setPointSize(64);
    LCinco->setFont(cinco);
    fila->addWidget(LProg);
    fila->addWidget(LCinco);
    fila->addStretch(1);
    caja->addLayout(fila);
    LVersion = new QLabel(QStringLiteral("Versión %1").arg(QStringLiteral("Red")), this);
    LVersion->setObjectName(QStringLiteral("LVersion"));
    QFont version = LVersion->font();
    version.setPointSize(16);
    LVersion->setFont(version);
    caja->addWidget(LVersion);
    for (QLabel *l : {fabricante, LProg, LCinco, LVersion})
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Replaces the white given in the loop, which would hardly show on the pale top of the
    // gradient.
    fabricante->setStyleSheet(QStringLiteral("color: rgb(13, 33, 100); background: transparent;"));
}

void TVFondo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (const TBandaFondo &b : BandasFondo(height(), depth()))
        p.fillRect(0, b.y, width(), b.alto, b.color);
}

void TVFondo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once, for instance when it is restored; the flag keeps the
    // wizard to one start.
    if (lanzado_)
        return;
    lanzado_ = true;
    // Once the background is on the screen: the wizard, then the end of the program.
    QTimer::singleShot(0, this, [this] {
        // This call holds the timer's function until the wizard ends; without a wizard the window
        // just closes.
        if (asistente_)
            asistente_(this);
        close();
    });
}
