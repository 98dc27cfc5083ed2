// TVAcerca: the about box, which also serves as the start-up splash.
//
// A borderless window with the program's picture, its version ("ver 5.0.0"), the edition, the
// maker's particulars and a status line. As the splash (Presentacion) it runs the start-up inside
// its own modal loop, writing each stage on the status line, and then waits with its "Aceptar"
// button for the user; as the about box it is shown modally with the button. Clicking the e-mail
// address starts a message to it, clicking the web address opens it. Everything runs on the GUI
// thread.
#pragma once

#include "core/version.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;

// The maker's web host, as the about box shows it and the remote-assistance page uses it.
inline const QString DireccionWebFabricante = QStringLiteral("www.verozera.es");

class TVAcerca : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the picture, the version of this program and the edition "Versión Red".
    explicit TVAcerca(QWidget *parent = nullptr);
    ~TVAcerca() override;

    // Shows the window as the start-up splash: on top, without its button, with the status line;
    // runs arranque once the window is on screen, inside its modal loop. When arranque returns,
    // the status line gives way to "Aceptar" and the splash waits for the user. When arranque
    // throws, the failure is shown (MostrarFallo) and the splash closes at once. Returns true
    // when the start-up ran to its end.
    bool Presentacion(const std::function<void()> &arranque);

    // Writes the text (up to 255 characters) on the status line and repaints it at once.
    void MostrarEstado(const QString &texto);
    // Every text written on the status line, in order (the start-up's stages).
    const QStringList &Estados() const { return estados_; }
    bool EsPresentacion() const { return splash_; }
    TVersion Version() const { return version_; }
    QPushButton *BotonAceptar() const { return boton_; }
    QLabel *LabelVersion() const { return version_label_; }

    // The splash while it exists; nullptr otherwise.
    static TVAcerca *Splash();

protected:
    void showEvent(QShowEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    void Terminar();

    QPixmap imagen_;
    QLabel *version_label_ = nullptr;
    QLabel *edicion_ = nullptr;
    QLabel *estado_ = nullptr;
    QPushButton *boton_ = nullptr;
    QStringList estados_;
    TVersion version_;
    bool splash_ = false;
    bool lanzado_ = false;
    bool fallo_ = false;
    bool terminado_ = false;
    std::function<void()> arranque_;
};

// Writes the text on the splash's status line while the splash exists; nothing otherwise.
void MostrarEstadoArranque(const QString &texto);

// The workstation update: on a workstation that is not the server, when the installation on the
// server (the data root's version file) is newer by the update rule (VersionMasNueva), the user is
// told to update this workstation with the installer. The program then goes on starting.
void ActualizarPuesto();

// The picture of the about box (454 x 248 pixels), drawn by the program.
QPixmap DibujoAcerca();
