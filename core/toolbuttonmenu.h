// Unit ToolButtonMenu: a toolbar button whose bottom-right corner opens its menu.
//
// With a menu (setPopupMenu) a small triangle marks the bottom-right corner; a press in its 10 x
// 10 pixels opens the menu when the button is released and does not click the button; a press
// elsewhere is an ordinary toolbar click. Without a menu it is an ordinary tool button.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>

class TToolButtonMenu : public QToolButton {
    Q_OBJECT
public:
    explicit TToolButtonMenu(QWidget *parent = nullptr);

    QMenu *PopupMenu() const { return menu_; }
    void setPopupMenu(QMenu *menu);

signals:
    void menuAbierto();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QMenu> menu_;
    bool pulsacionMenu_ = false;
};
