// TBarraBandas: the band bar at the top of a browse window.
//
// Each band is a control with an optional text before it. Bands stand in rows in their order; a
// band that starts a row ("Inicia") opens a new one, and the last shown band of a row takes the
// rest of its width. A band may be hidden, moved and given a width (0: the control's own). The
// layout is rebuilt after each change unless suspended (Suspender, Reanudar). A right click on the
// bar asks for its menu (menuPedido). Everything runs on the GUI thread.
#pragma once

#include "frame/bandas.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

class TBarraBandas : public QWidget {
    Q_OBJECT
public:
    explicit TBarraBandas(QWidget *parent = nullptr);

    // Adds a band at the end; returns its position. The control becomes a child of the bar.
    int AgregarBanda(const QString &texto, QWidget *control, bool inicia, int ancho);
    int Cuenta() const { return int(bandas_.size()); }
    QWidget *Control(int posicion) const;
    // Replaces the control of a band (a panel with the edit and a calendar button).
    void FijarControl(int posicion, QWidget *control);
    // The band's name: its text, or the object name of its control when it has none.
    QString Nombre(int posicion) const;
    QString Texto(int posicion) const;
    void FijarTexto(int posicion, const QString &texto);
    bool Visible(int posicion) const;
    void FijarVisible(int posicion, bool visible);
    bool Inicia(int posicion) const;
    void FijarInicia(int posicion, bool inicia);
    int Ancho(int posicion) const;
    void FijarAncho(int posicion, int ancho);
    void Mover(int desde, int hasta);
    // The position of the band whose control is this one; -1 when none.
    int PosicionDe(const QWidget *control) const;

    // The bands as the layout file sees them (name, visibility, row break, width), and taking a
    // layout read from it (by position; the names give the order).
    QList<TBanda> Disposicion() const;
    void AplicarDisposicion(const QList<TBanda> &disposicion);

    void Suspender() { ++suspendida_; }
    void Reanudar();

signals:
    void menuPedido(const QPoint &global);

protected:
    void contextMenuEvent(QContextMenuEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    struct Banda {
        QWidget *Marco; // the label and the control
        QLabel *Etiqueta;
        QWidget *Control;
        bool Visible = true;
        bool Inicia = false;
        int Ancho = 0;
    };
    void Recolocar();

    QList<Banda> bandas_;
    QVBoxLayout *filas_;
    int suspendida_ = 0;
};
