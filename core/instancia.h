// The single running copy of the program for one user.
//
// The first copy started with a title holds a lock file and listens on a local socket, both named
// after the title and the user; a later copy finds the lock taken, asks the running copy through
// the socket to come to the front, and ends. The running copy hears the request as the signal
// activacionPedida(), which the main window answers by restoring and raising itself.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class TInstanciaUnica : public QObject {
    Q_OBJECT
public:
    explicit TInstanciaUnica(QObject *parent = nullptr);
    ~TInstanciaUnica() override;

    // When another copy with this title runs for this user: with activar true it is asked to
    // come to the front; the result is true and this object stays inert. Otherwise this object
    // becomes the running copy (holds the lock and listens) and the result is false.
    bool ActivarInstanciaPrevia(const QString &titulo, bool activar);

    // True when this object is the running copy.
    bool EsPrimera() const { return cerrojo_ != nullptr; }

    // The name of the lock and socket for a title and the current user.
    static QString NombreInstancia(const QString &titulo);

signals:
    // A later copy asked this one to come to the front.
    void activacionPedida();

private:
    void atenderConexion();

    std::unique_ptr<QLockFile> cerrojo_;
    QLocalServer *servidor_ = nullptr;
};
