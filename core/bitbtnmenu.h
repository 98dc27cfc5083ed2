// Unit BitBtnMenu: a dialog button with a drop-down part that opens its menu.
//
// With a menu (setPopupMenu) the rightmost 18 pixels are the drop-down part, drawn with an arrow
// pointing down and an etched divider; the caption is centred in the part left of it. A press on
// the drop-down part opens the menu when the button is released (anywhere) and does not click
// the button; a press on the main part is an ordinary click. A click (mouse, Enter as default
// button, Space) that nobody listens to runs the menu's default action, when it has one. Without
// a menu the button is an ordinary push button.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QPushButton>

class TBitBtnMenu : public QPushButton {
    Q_OBJECT
public:
    explicit TBitBtnMenu(QWidget *parent = nullptr);
    explicit TBitBtnMenu(const QString &texto, QWidget *parent = nullptr);

    // The menu (not owned); nullptr: none.
    QMenu *PopupMenu() const { return menu_; }
    void setPopupMenu(QMenu *menu);

    // Width of the drop-down part.
    static constexpr int AnchoDesplegable = 18;

signals:
    // The menu was opened from the drop-down part.
    void menuAbierto();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    void AlPulsar();

    QPointer<QMenu> menu_;
    bool pulsacionMenu_ = false;
};
