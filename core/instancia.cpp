#include "core/instancia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

const QByteArray kPeticionActivar = "activar\n";

QString CarpetaCerrojos()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

TInstanciaUnica::TInstanciaUnica(QObject *parent) : QObject(parent) {}

TInstanciaUnica::~TInstanciaUnica()
{
    if (servidor_)
        servidor_->close();
}

QString TInstanciaUnica::NombreInstancia(const QString &titulo)
{
    QString usuario = qEnvironmentVariable("USER");
    if (usuario.isEmpty())
        usuario = QDir::home().dirName();
    // A hash keeps the socket name short and free of blanks and slashes whatever the title.
    const QByteArray clave = (titulo + QLatin1Char('\n') + usuario).toUtf8();
    return QStringLiteral("quantoria-") +
           QString::fromLatin1(
               QCryptographicHash::hash(clave, QCryptographicHash::Sha1).toHex().left(16));
}

bool TInstanciaUnica::ActivarInstanciaPrevia(const QString &titulo, bool activar)
{
    if (cerrojo_)
        return false;
    const QString nombre = NombreInstancia(titulo);
    auto cerrojo = std::make_unique<QLockFile>(
        QDir(CarpetaCerrojos()).filePath(nombre + QStringLiteral(".lock")));
    cerrojo->setStaleLockTime(0); // only a dead process's lock is stale
    if (!cerrojo->tryLock(0)) {
        if (activar) {
            QLocalSocket socket;
            socket.connectToServer(nombre);
            if (socket.waitForConnected(2000)) {
                socket.write(kPeticionActivar);
                socket.waitForBytesWritten(2000);
                socket.disconnectFromServer();
            }
        }
        return true;
    }
    // The lock is ours, so a socket of that name is left over from a copy that died.
    QLocalServer::removeServer(nombre);
    auto *servidor = new QLocalServer(this);
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor->listen(nombre)) {
        delete servidor;
        // Without the socket the copy still runs alone: the lock keeps others out.
    } else {
        servidor_ = servidor;
        connect(servidor_, &QLocalServer::newConnection, this, &TInstanciaUnica::atenderConexion);
    }
    cerrojo_ = std::move(cerrojo);
    return false;
}

void TInstanciaUnica::atenderConexion()
{
    while (QLocalSocket *socket = servidor_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->canReadLine() && socket->readLine() == kPeticionActivar)
                emit activacionPedida();
        });
    }
}
