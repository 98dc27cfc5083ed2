// The program's animations: small pictures played in a loop while a long task runs, so the user
// sees that the program is working. Each animation is known by its name and drawn frame by frame
// by the program itself:
//   "BUSCANDO"       16 x 16, a magnifying glass going round over a page (a search running);
//   "OPTIMIZ"        a table whose deleted rows go and whose other rows close up (packing);
//   "BORRARFICHERO"  a sheet flying from a folder into a waste bin (deleting files or records).
// The widget shows one frame at a time at the animation's own size; while active a timer moves it
// to the next frame, back to the first after the last. The timer needs the event loop: a task on
// the GUI thread that processes pending events between steps keeps it moving. GUI thread only.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;

inline const QString AnimacionBuscando = QStringLiteral("BUSCANDO");
inline const QString AnimacionOptimizando = QStringLiteral("OPTIMIZ");
inline const QString AnimacionBorrarFichero = QStringLiteral("BORRARFICHERO");

class TAnimacion : public QWidget {
    Q_OBJECT
public:
    // No animation chosen: nothing is drawn and Iniciar does nothing.
    explicit TAnimacion(QWidget *parent = nullptr);
    // The named animation, stopped on its first frame.
    explicit TAnimacion(const QString &nombre, QWidget *parent = nullptr);
    ~TAnimacion() override;

    // ---- The program's animations ----
    // Every name the program knows, in no particular order.
    static QStringList Nombres();
    // The frames of the named animation and their size; an unknown name has 0 frames and an
    // empty size (names are compared exactly, in capitals).
    static int FotogramasDe(const QString &nombre);
    static QSize TamanoDe(const QString &nombre);
    // Frame `fotograma` (0 to FotogramasDe - 1) drawn on a transparent image of TamanoDe;
    // a null image for an unknown name or a frame out of range.
    static QImage Imagen(const QString &nombre, int fotograma);

    // ---- The animation shown ----
    // Chooses the animation: a running one stops, and the first frame of the new one is shown;
    // the widget takes the animation's size as its fixed size.
    void setNombre(const QString &nombre);
    QString Nombre() const { return nombre_; }
    int Fotogramas() const { return int(fotogramas_.size()); }
    // The frame shown, from 0.
    int Fotograma() const { return fotograma_; }
    // The time between two frames while playing, in milliseconds.
    int Intervalo() const;

    // ---- Playing ----
    // Plays from the frame shown on, in a loop, until stopped. No animation chosen: nothing.
    void Iniciar();
    // Stops and shows the first frame again (the widget at rest).
    void Detener();
    // Stops on the last frame (the work shown as finished).
    void DetenerEnUltimo();
    // True from Iniciar until a stop.
    bool Activa() const;
    // Shows the next frame, the first after the last (what the timer does while playing).
    void Avanzar();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void MostrarFotograma(int fotograma);

    QString nombre_;
    QList<QImage> fotogramas_;
    int fotograma_ = 0;
    QTimer *timer_;
};
