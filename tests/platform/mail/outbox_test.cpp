/*
 * Exercises mail::Outbox on a real temporary folder, where a queued message becomes a file under
 * Pendientes named by its id, and that id is what later calls use to annotate, send, replace or
 * remove it. Ficheros lists the whole folder, so a temporary or partial file left behind makes a
 * comparison fail. Further tests force writes to fail, block the folder and check the order of the
 * list.
 */
#include "platform/mail/outbox.h"

#include "tests/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

mail::Message Mensaje(const QString &asunto)
{
    mail::Message m;
    m.from = u"yo@empresa.es"_qs;
    m.to = {u"a@b.es"_qs, u"c@d.es"_qs};
    m.subject = asunto;
    m.text = u"Cuerpo"_qs;
    // Larger than the highest write limit used below, 256 * 1024 = 262144 bytes, so that limit is
    // reached before the message is complete.
    m.attachments.append({u"Página.pdf"_qs, QByteArray(300000, 'x'), {}});
    return m;
}

// Hidden files and subfolders are included, and the paths are sorted because QDirIterator promises
// no order.
QStringList Ficheros(const QString &carpeta)
{
    QStringList out;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(carpeta).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

TEST(Outbox, AQueuedMessageIsPendingUntilMarkedSent)
{
    QTemporaryDir dir;
    mail::Outbox bandeja(dir.path());
    QByteArray id1, id2;
    QString error;
    ASSERT_TRUE(bandeja.queue(Mensaje(u"Factura nº 1"_qs), &id1, &error)) << error.toStdString();
    ASSERT_TRUE(bandeja.queue(Mensaje(u"Factura nº 2"_qs), &id2, &error));
    EXPECT_EQ(id1.size(), 8);
    EXPECT_NE(id1, id2);
    EXPECT_EQ(bandeja.pendingCount(), 2);
    QStringList esperados = {u"Pendientes/"_qs + QString::fromLatin1(id1) + u".eml"_qs,
                             u"Pendientes/"_qs + QString::fromLatin1(id2) + u".eml"_qs};
    // Sorted like the result of Ficheros, as nothing here says which id comes first.
    esperados.sort();
    EXPECT_EQ(Ficheros(dir.path()), esperados) << "no temporary file is left behind";

    ASSERT_TRUE(bandeja.setReason(id1, u"El servidor no responde."_qs, &error));
    auto pendientes = bandeja.list(false);
    ASSERT_EQ(pendientes.size(), 2);
    // Found by id, so this test does not depend on the order of the list, which has a test of its
    // own.
    const auto &e1 = pendientes[0].id == id1 ? pendientes[0] : pendientes[1];
    EXPECT_EQ(e1.reason, u"El servidor no responde."_qs);
    EXPECT_EQ(e1.subject, u"Factura nº 1"_qs);
    EXPECT_EQ(e1.to, QStringList({u"a@b.es"_qs, u"c@d.es"_qs}));
    EXPECT_EQ(e1.attachments, 1);

    ASSERT_TRUE(bandeja.markSent(id1, &error));
    EXPECT_EQ(bandeja.pendingCount(), 1);
    ASSERT_EQ(bandeja.list(true).size(), 1);
    // The reason stored for the earlier failure is gone once the message is sent.
    EXPECT_TRUE(bandeja.list(true)[0].reason.isEmpty());
    EXPECT_FALSE(bandeja.markSent(id1, &error)) << "a message is sent once";
    EXPECT_FALSE(error.isEmpty());

    mail::Message cambiado = Mensaje(u"Factura nº 2 corregida"_qs);
    ASSERT_TRUE(bandeja.replace(id2, cambiado, &error));
    // A replacement keeps the id: id2 now reads back with the corrected subject.
    EXPECT_EQ(bandeja.read(id2, &error)->subject, cambiado.subject);
    ASSERT_TRUE(bandeja.remove(id2, &error));
    EXPECT_EQ(bandeja.pendingCount(), 0);
    EXPECT_FALSE(bandeja.read(id2, &error));
}

TEST(Outbox, AWriteThatFailsLeavesNoPartOfTheMessage)
{
    QTemporaryDir dir;
    mail::Outbox bandeja(dir.path());
    QByteArray previo;
    QString error;
    ASSERT_TRUE(bandeja.queue(Mensaje(u"Anterior"_qs), &previo, &error));
    const QStringList antes = Ficheros(dir.path());

    // The function returns false once the count it receives reaches the limit: 0 fails at the
    // first call, 64 KiB early in the attachment and 256 KiB near its end.
    for (qint64 fallo : {qint64(0), qint64(64 * 1024), qint64(256 * 1024)}) {
        SCOPED_TRACE(fallo);
        const auto anterior =
            mail::Outbox::setWriteFault([fallo](qint64 escrito) { return escrito < fallo; });
        QByteArray id;
        EXPECT_FALSE(bandeja.queue(Mensaje(u"Nuevo"_qs), &id, &error));
        EXPECT_TRUE(error.contains(u"No se ha podido escribir el mensaje"_qs))
            << error.toStdString();
        // A replacement that fails keeps the message as it was.
        EXPECT_FALSE(bandeja.replace(previo, Mensaje(u"Cambiado"_qs), &error));
        // The fault is shared by all outboxes, so the previous one is put back before the next
        // round. The checks above are EXPECT and not ASSERT, because an early return would leave
        // the fault installed for later tests.
        mail::Outbox::setWriteFault(anterior);
        EXPECT_EQ(Ficheros(dir.path()), antes);
        EXPECT_EQ(bandeja.read(previo, &error)->subject, u"Anterior"_qs);
    }
}

TEST(Outbox, AFolderThatCannotBeMadeIsAReasonNotACrash)
{
    QTemporaryDir dir;
    // A plain file of that name prevents the folder from being created whatever the permissions of
    // the user running the test.
    QFile bloqueo(dir.filePath(u"Pendientes"_qs));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly)); // a file where the folder should be
    bloqueo.close();
    mail::Outbox bandeja(dir.path());
    QByteArray id;
    QString error;
    EXPECT_FALSE(bandeja.queue(Mensaje(u"x"_qs), &id, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(bandeja.pendingCount(), 0);
}

TEST(Outbox, MessagesQueuedWithinOneSecondListInTheOrderQueued)
{
    QTemporaryDir dir;
    mail::Outbox bandeja(dir.path());
    QList<QByteArray> ids;
    QString error;
    // Twenty quick messages can easily share a second, so a time in whole seconds would not be
    // enough to order them.
    for (int i = 0; i < 20; ++i) {
        QByteArray id;
        ASSERT_TRUE(bandeja.queue(Mensaje(QString::number(i)), &id, &error));
        ids.append(id);
    }
    const auto lista = bandeja.list(false);
    ASSERT_EQ(lista.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lista[i].id, ids[i]) << i;
}
