// Unit calendario: the date picker "Selección de una fecha" that every date field opens.
//
// A small borderless window over the month calendar (core/calend.h), with the month and year as
// its title and buttons for the previous and next month and year. The caller sets its date with
// FijarFecha, places it under the field (SituarDesplegable, core/serviciosventanas.h), runs it
// modally and reads Fecha when it closed with OK. Keys: Enter and a double click accept; Escape
// cancels; Page Up and Page Down move a month, with Ctrl a year; H goes to today (the program
// clock's); the context menu's "&Ir a hoy" too.
#pragma once

#include <QDate>
#include <QDialog>

class QLabel;
class QMenu;
class QToolButton;
class TCalend;

class TVCalendario : public QDialog {
    Q_OBJECT
public:
    // On today, weeks from Monday.
    explicit TVCalendario(QWidget *parent = nullptr);

    void FijarFecha(const QDate &fecha);
    QDate Fecha() const;

    TCalend *Calend1;
    QLabel *Titulo;
    QToolButton *PrevMonthBtn;
    QToolButton *NextMonthBtn;
    QToolButton *SpeedButton1; // previous year
    QToolButton *SpeedButton2; // next year
    QMenu *PopupMenu1;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool Tecla(QKeyEvent *event);
    void Calend1Change();
};
