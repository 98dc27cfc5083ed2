// What the transfer tests share: a data root laid by the installer in a temporary folder (set as
// DirRed), an old installation beside it, a window stand-in that keeps the log and answers the
// engine's questions as told, and the fingerprints of an installation's files.
#pragma once

#include "instalacion205.h"

#include "core/estado.h"
#include "installer/raizdatos.h"
#include "platform/db/field.h"
#include "platform/db/table.h"
#include "transfer/traspaso205.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

class AsistentePrueba : public TAsistenteTraspaso {
public:
    bool sobreescribir = false;
    bool aceptarCorruptos = true;
    QStringList log;
    QStringList preguntas;
    QStringList avisos;
    // Called after each replaced line (a percentage): a test may ask to cancel there.
    std::function<void(const QString &)> alCambiar;

    bool Sobreescribir() const override { return sobreescribir; }
    void AgregarLinea(const QString &linea) override { log.append(linea); }
    void CambiarUltimaLinea(const QString &linea) override
    {
        if (log.isEmpty())
            log.append(linea);
        else
            log.last() = linea;
        if (alCambiar)
            alCambiar(linea);
    }
    bool AceptarDatosCorruptos(const QString &mensaje) override
    {
        preguntas.append(mensaje);
        return aceptarCorruptos;
    }
    void Avisar(const QString &mensaje) override { avisos.append(mensaje); }
};

class RaizTraspaso {
public:
    RaizTraspaso()
    {
        EXPECT_TRUE(carpeta_.isValid());
        InstalarRaizDatos(raiz());
        DirRed = raiz() + u'/';
        QDir().mkpath(origen());
        antigua::EscribirInstalacion(origen());
    }
    QString raiz() const { return carpeta_.path() + QStringLiteral("/Datos"); }
    QString origen() const { return carpeta_.path() + QStringLiteral("/QN220"); }
    QString empresa(const QString &codigo = QStringLiteral("00001")) const
    {
        return raiz() + u'/' + codigo;
    }

    // One company of the old installation into the data root, as the wizard runs it.
    void Traspasar(AsistentePrueba &asistente) const
    {
        TTraspasador205 t(asistente);
        t.VivoverozEmpresa(origen(), QStringLiteral("00001"), u'2');
    }

private:
    QTemporaryDir carpeta_;
};

// Every table of a folder read by the engine, field by field as text: what a program would find.
inline QMap<QString, QStringList> TablasLeidas(const QString &carpeta)
{
    QMap<QString, QStringList> r;
    for (const QString &f : QDir(carpeta).entryList({QStringLiteral("*.DBF")}, QDir::Files)) {
        QStringList filas;
        db::Table t;
        t.open(carpeta, f, {}, db::Table::Access::ReadOnly);
        for (t.first(); !t.eof(); t.next()) {
            QStringList campos;
            for (int i = 0; i < t.fieldCount(); ++i)
                campos << t.field(i).asString();
            filas << campos.join(u'|');
        }
        r.insert(f.toUpper(), filas);
    }
    return r;
}

// Every file under a folder: its SHA-1 and its modification time in nanoseconds.
inline QMap<QString, QString> Huellas(const QString &carpeta)
{
    QMap<QString, QString> r;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
        r.insert(QDir(carpeta).relativeFilePath(ruta),
                 QString::fromLatin1(
                     QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex()) +
                     QStringLiteral(" %1.%2").arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec));
    }
    return r;
}

// Writes bytes at a position of a file.
inline void Parchear(const QString &ruta, qint64 posicion, const QByteArray &bytes)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << ruta.toStdString();
    ASSERT_TRUE(f.seek(posicion));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Byte 14 of a dBASE header set: a group of writes was being applied when its writer stopped,
// so the engine finishes or clears it when it opens the table for writing.
inline void MarcarAMedias(const QString &tabla) { Parchear(tabla, 14, QByteArray(1, '\x01')); }
