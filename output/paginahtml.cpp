/*
 * Encodes a page's lines to single bytes in memory, then hands the finished buffer to a QSaveFile,
 * so the target file is replaced only by a successful commit.
 */
#include "output/paginahtml.h"

#include "core/errores.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QSaveFile>

QByteArray BytesPaginaHTML(const QStringList &lineas)
{
    QByteArray bytes;
    for (const QString &linea : lineas) {
        bytes.reserve(bytes.size() + linea.size() + 2);
        // Going by code points keeps a surrogate pair together: U+1F600 becomes the one reference
        // &#128512;, while the euro sign U+20AC goes out as the byte 0x80.
        for (const char32_t c : linea.toUcs4()) {
            const int b = c <= 0xFFFF ? text::byteOf(QChar(char16_t(c))) : -1;
            // The C1 controls stand for Windows-1252's undefined bytes: not characters of a page.
            if (b >= 0 && !(c >= 0x80 && c < 0xA0))
                bytes.append(char(b));
            else
                bytes.append("&#" + QByteArray::number(uint(c)) + ';');
        }
        bytes.append("\r\n");
    }
    return bytes;
}

void GuardarPaginaHTML(const QString &fichero, const QStringList &lineas)
{
    const QByteArray bytes = BytesPaginaHTML(lineas);
    QSaveFile f(fichero);
    QString error;
    if (!f.open(QIODevice::WriteOnly))
        error = f.errorString();
    else if (f.write(bytes) != bytes.size())
        error = f.errorString();
    // Commit is tried only after a full write, so the first failure keeps its own message.
    if (error.isEmpty() && !f.commit())
        error = f.errorString();
    if (!error.isEmpty()) {
        f.cancelWriting();
        throw EQuantoria(QStringLiteral("No se puede guardar la página en el fichero \"%1\".\r\r%2")
                             .arg(QDir::toNativeSeparators(fichero), error));
    }
}
