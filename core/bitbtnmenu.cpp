#include "core/bitbtnmenu.h"

#include "core/colores.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

TBitBtnMenu::TBitBtnMenu(QWidget *parent) : QPushButton(parent)
{
    connect(this, &QAbstractButton::clicked, this, &TBitBtnMenu::AlPulsar);
}

TBitBtnMenu::TBitBtnMenu(const QString &texto, QWidget *parent) : TBitBtnMenu(parent)
{
    setText(texto);
}

void TBitBtnMenu::setPopupMenu(QMenu *menu)
{
    menu_ = menu;
    updateGeometry();
    update();
}

QSize TBitBtnMenu::sizeHint() const
{
    QSize s = QPushButton::sizeHint();
    if (menu_)
        s.rwidth() += AnchoDesplegable + 6;
    return s;
}

void TBitBtnMenu::AlPulsar()
{
    // Only when nobody but this button listens to the click (the count takes in every form of
    // the signal, the button's own connection included).
    if (!menu_ || receivers(SIGNAL(clicked(bool))) > 1)
        return;
    if (QAction *porOmision = menu_->defaultAction())
        porOmision->trigger();
}

void TBitBtnMenu::mousePressEvent(QMouseEvent *event)
{
    QPushButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pulsacionMenu_ = menu_ && event->position().x() > width() - AnchoDesplegable;
}

void TBitBtnMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pulsacionMenu_) {
        pulsacionMenu_ = false;
        setDown(false);
        event->accept();
        if (menu_) {
            menu_->popup(mapToGlobal(QPoint(width() - 10, height() / 2)));
            emit menuAbierto();
        }
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

void TBitBtnMenu::paintEvent(QPaintEvent *event)
{
    if (!menu_) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter p(this);
    QStyleOptionButton opcion;
    initStyleOption(&opcion);
    p.drawControl(QStyle::CE_PushButtonBevel, opcion);
    // The caption and glyph are centred in the part left of the drop-down.
    QStyleOptionButton etiqueta = opcion;
    etiqueta.rect = style()
                        ->subElementRect(QStyle::SE_PushButtonContents, &opcion, this)
                        .adjusted(0, 0, -AnchoDesplegable + 4, 0);
    p.drawControl(QStyle::CE_PushButtonLabel, etiqueta);

    const int w = width();
    const int h = height() / 2;
    const QColor flecha =
        isEnabled() ? palette().color(QPalette::ButtonText) : QColorDe(clBtnShadow, palette());
    QPainterPath triangulo;
    triangulo.moveTo(w - 13, h - 1);
    triangulo.lineTo(w - 7, h - 1);
    triangulo.lineTo(w - 10, h + 2);
    triangulo.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(triangulo, flecha);
    p.setPen(QColorDe(clBtnShadow, palette()));
    p.drawLine(w - AnchoDesplegable, 4, w - AnchoDesplegable, height() - 4);
    p.setPen(QColorDe(clBtnHighlight, palette()));
    p.drawLine(w - AnchoDesplegable + 1, 4, w - AnchoDesplegable + 1, height() - 4);
}
