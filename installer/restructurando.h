// Unit Restructurando: the wait window TVRest that the installation shows while it upgrades the
// tables of the data root: borderless, above the other windows, centred on the screen.
#pragma once

#include <QWidget>

class TVRest : public QWidget {
    Q_OBJECT
public:
    explicit TVRest(QWidget *parent = nullptr);
};
