// Unit VAviso: the notice box "Aviso importante", for one-time hints the user can silence.
//
// The caller creates the box, calls Avisar with the marked-up text (core/marcashtml.h) and its own
// flag, and releases the box; while its flag is false it skips the notice.
#pragma once

#include "core/labelhtml.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

class TVAvi : public QDialog {
    Q_OBJECT
public:
    // What a click on a link of the notice does: the link's number (from 1) and its text.
    using TEnlaceEvent = std::function<void(int enlace, const QString &texto)>;

    explicit TVAvi(QWidget *parent = nullptr);

    // Shows the notice modally; on return `mostrar` is false when the user ticked "No volver a
    // mostrar este aviso nunca más". Links call alEnlazar when given.
    void Avisar(const QString &texto, bool &mostrar, TEnlaceEvent alEnlazar = {});

    // Prepares the box as Avisar shows it, without showing it (Avisar = Preparar + exec).
    void Preparar(const QString &texto, TEnlaceEvent alEnlazar = {});

    TLabelHTML *LabelHTML1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;
};
