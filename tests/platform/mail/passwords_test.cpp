/*
 * Checks that a password outlives the process that stored it only when there is a keyring.
 * Ejecutar runs the worker in fresh processes under a temporary home, and EnAlgunFichero then
 * searches that home for the password in plain text.
 */
#include "platform/mail/passwords.h"

#include "tests/qt_printers.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the worker's commands one after the other in one shell, each a fresh process, with a
// home of its own; with `llavero`, under a private session bus with an unlocked keyring.
QStringList Ejecutar(const QTemporaryDir &casa, bool llavero, const QStringList &ordenes)
{
    QString guion;
    if (llavero)
        guion += u"printf prueba | gnome-keyring-daemon --unlock --components=secrets "
                 ">/dev/null 2>&1; "_qs;
    // The commands are pasted into a shell script, so an argument with blanks needs its own
    // quotes. The semicolon lets the next command run even if this one fails.
    for (const QString &o : ordenes)
        guion += u"\"$W\" "_qs + o + u"; "_qs;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these folders moved into casa, the keyring's files fall inside the folder searched
    // afterwards and the user's own stay untouched.
    env.insert(u"HOME"_qs, casa.path());
    env.insert(u"XDG_DATA_HOME"_qs, casa.filePath(u"share"_qs));
    env.insert(u"XDG_CONFIG_HOME"_qs, casa.filePath(u"config"_qs));
    env.insert(u"XDG_RUNTIME_DIR"_qs, casa.path());
    env.insert(u"W"_qs, QStringLiteral(LLAVEROWORKER_PATH));
    // An inherited address would let the worker reach the real session's keyring, and the case
    // without one would prove nothing.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_qs);
    QProcess p;
    p.setProcessEnvironment(env);
    if (llavero)
        p.start(u"dbus-run-session"_qs, {u"--"_qs, u"sh"_qs, u"-c"_qs, guion});
    else
        p.start(u"sh"_qs, {u"-c"_qs, guion});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

bool EnAlgunFichero(const QString &carpeta, const QByteArray &texto)
{
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(texto))
            return true;
    }
    return false;
}

} // namespace

TEST(Passwords, TheKeyringCarriesThePasswordToTheNextRunAndNoFileHoldsIt)
{
    QTemporaryDir casa;
    const QStringList salida = Ejecutar(casa, true,
                                        {u"escribir ana@127.0.0.1 'Clave-Ñandú 7'"_qs,
                                         u"leer ana@127.0.0.1"_qs, u"leer otro@127.0.0.1"_qs});
    EXPECT_EQ(salida, QStringList({u"GUARDADA"_qs, u"Clave-Ñandú 7"_qs, u"NINGUNA"_qs}));
    // Only the plain ASCII start is searched for, so the encoding of the accented letters does not
    // matter.
    EXPECT_FALSE(EnAlgunFichero(casa.path(), "Clave-"));
}

TEST(Passwords, WithoutAKeyringThePasswordLastsOneRun)
{
    QTemporaryDir casa;
    const QStringList salida =
        Ejecutar(casa, false, {u"escribir ana@s 'Clave-1'"_qs, u"leer ana@s"_qs});
    EXPECT_EQ(salida, QStringList({u"EN MEMORIA"_qs, u"NINGUNA"_qs}));
    EXPECT_FALSE(EnAlgunFichero(casa.path(), "Clave-1"));
}
