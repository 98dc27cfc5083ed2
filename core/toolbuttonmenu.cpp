#include "core/toolbuttonmenu.h"

#include "core/colores.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TToolButtonMenu::TToolButtonMenu(QWidget *parent) : QToolButton(parent) {}

void TToolButtonMenu::setPopupMenu(QMenu *menu)
{
    menu_ = menu;
    update();
}

void TToolButtonMenu::mousePressEvent(QMouseEvent *event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QPointF p = event->position();
        pulsacionMenu_ = menu_ && p.x() > width() - 10 && p.y() > height() - 10;
    }
}

void TToolButtonMenu::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && pulsacionMenu_) {
        pulsacionMenu_ = false;
        setDown(false);
        event->accept();
        if (menu_) {
            menu_->popup(mapToGlobal(QPoint(width() - 4, height() - 4)));
            emit menuAbierto();
        }
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void TToolButtonMenu::paintEvent(QPaintEvent *event)
{
    QToolButton::paintEvent(event);
    if (!menu_)
        return;
    QPainter p(this);
    const int w = width();
    const int h = height();
    QPainterPath triangulo;
    triangulo.moveTo(w - 5, h - 5);
    triangulo.lineTo(w - 9, h - 5);
    triangulo.lineTo(w - 5, h - 9);
    triangulo.closeSubpath();
    p.fillPath(triangulo, isEnabled() ? palette().color(QPalette::ButtonText)
                                      : QColorDe(clBtnShadow, palette()));
}
