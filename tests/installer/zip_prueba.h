// Install archives made by the tests, with libzip.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

namespace {

// An entry of a test-made archive.
struct EntradaPrueba {
    QByteArray nombre;
    QByteArray contenido;
    quint32 modo = S_IFREG | 0644; // stored as a Unix archiver stores it
};

// Writes a ZIP archive with the entries stored uncompressed (so a byte of a file's content can be
// found and flipped).
void CrearZip(const QString &ruta, const QList<EntradaPrueba> &entradas,
              zip_int32_t compresion = ZIP_CM_STORE)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const EntradaPrueba &e : entradas) {
        zip_int64_t i;
        if (e.nombre.endsWith('/')) {
            i = zip_dir_add(z, e.nombre.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *s =
                zip_source_buffer(z, e.contenido.constData(), zip_uint64_t(e.contenido.size()), 0);
            i = zip_file_add(z, e.nombre.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        ASSERT_GE(i, 0) << e.nombre.constData();
        zip_set_file_compression(z, zip_uint64_t(i), compresion, 0);
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.modo << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace
