/*
 * Supplies the default formats and e-mail bodies and writes them out for a server's data root.
 * Formats are read from the program's embedded resources, while bodies are composed as RTF on
 * request. InstalarFormatosPredefinidos walks both name lists, and each file goes through
 * Escribir, which replaces one that is already there.
 */
#include "installer/formatospredefinidos.h"

#include "installer/raizdatos.h"

#include "platform/text/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Stands outside any namespace because Q_INIT_RESOURCE does not work inside one. The call keeps
// the resources available when they are linked from a static library.
static void RegistrarRecursoFormatos() { Q_INIT_RESOURCE(formatos); }

namespace {

void Escribir(const QString &carpeta, const QString &nombre, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and gives it the final name in commit(), so a failure
    // before that leaves an earlier file as it was. A short write counts as a failure.
    QSaveFile fichero(QDir(carpeta).filePath(nombre));
    if (!fichero.open(QIODevice::WriteOnly) || fichero.write(bytes) != bytes.size() ||
        !fichero.commit())
        throw ErrorInstalacion(3, nombre, fichero.errorString());
}

} // namespace

const QStringList &NombresFormatosPredefinidos()
{
    static const QStringList nombres = {
        QStringLiteral("Factura.fmt"),
        QStringLiteral("Albaran.fmt"),
        QStringLiteral("Presupuesto.fmt"),
        QStringLiteral("Tique.fmt"),
        QStringLiteral("Pedido.fmt"),
        QStringLiteral("Recibo.fmt"),
        QStringLiteral("Etiqueta de articulo.fmt"),
        QStringLiteral("Etiqueta de correspondencia.fmt"),
    };
    return nombres;
}

QByteArray FormatoPredefinido(const QString &nombre)
{
    RegistrarRecursoFormatos();
    if (!NombresFormatosPredefinidos().contains(nombre))
        return {};
    QFile fichero(QStringLiteral(":/formatos/") + nombre);
    if (!fichero.open(QIODevice::ReadOnly))
        return {};
    return fichero.readAll();
}

const QStringList &NombresCuerposPredefinidos()
{
    // The order is tied to kCentro in CuerpoPredefinido, where the position of a name picks its
    // sentence; a new name needs its text at the same place.
    static const QStringList nombres = {
        QStringLiteral("Factura.rtf"), QStringLiteral("Albarán.rtf"),
        QStringLiteral("Presupuesto.rtf"), QStringLiteral("Pedido.rtf")};
    return nombres;
}

QByteArray CuerpoPredefinido(const QString &nombre)
{
    // The match is exact, accent included: "Albarán.rtf" is found and "Albaran.rtf" is not,
    // although the format's name has no accent.
    const int tipo = int(NombresCuerposPredefinidos().indexOf(nombre));
    if (tipo < 0)
        return {};
    static const char16_t *const kCentro[] = {
        u"Le adjuntamos, en formato PDF, la factura indicada en el asunto de este mensaje.",
        u"Le adjuntamos, en formato PDF, el albarán indicado en el asunto de este mensaje.",
        u"Le adjuntamos, en formato PDF, el presupuesto que nos solicitó. Esperamos que sea de "
        u"su interés.",
        u"Les adjuntamos, en formato PDF, nuestro pedido indicado en el asunto de este mensaje. "
        u"Les rogamos que nos confirmen su recepción y la fecha prevista de entrega.",
    };
    text::RtfCharFormat normal;
    normal.font = QStringLiteral("Arial");
    normal.pointSize = 10;
    const auto parrafo = [&normal](const QString &t) {
        text::RtfParagraph p;
        // Empty text gives a paragraph without runs, which serves as a blank line.
        if (!t.isEmpty())
            p.runs.append({t, normal});
        return p;
    };
    text::RtfDocument d;
    // Position 3 is the order, which goes to a supplier; the other three address a customer.
    d.paragraphs = {parrafo(tipo == 3 ? QStringLiteral("Estimados señores:")
                                      : QStringLiteral("Estimado cliente:")),
                    parrafo({}),
                    parrafo(QString::fromUtf16(kCentro[tipo])),
                    parrafo(QStringLiteral("Quedamos a su disposición para cualquier aclaración.")),
                    parrafo({}),
                    parrafo(QStringLiteral("Un cordial saludo."))};
    return text::writeRtf(d);
}

QString NombreEnRaizDatos(const QString &nombre)
{
    QString r = nombre;
    const int punto = r.indexOf(QLatin1Char('.'));
    // Only the first dot changes, and a name without one is returned as it is.
    if (punto >= 0)
        r[punto] = QLatin1Char('_');
    return r;
}

void InstalarFormatosPredefinidos(const QString &dirRed)
{
    // cleanPath drops a final "/", without which the parent would come out as the data root
    // itself: "/srv/Verozera/Datos/" must lead to "/srv/Verozera/Formatos predefinidos".
    const QString raiz = QDir::cleanPath(dirRed);
    const QString predefinidos =
        QFileInfo(raiz).dir().filePath(QStringLiteral("Formatos predefinidos"));
    // This makes the parent folder too, but not the data root, which must exist before the first
    // Escribir.
    if (!QDir().mkpath(predefinidos))
        throw ErrorInstalacion(1, predefinidos);
    for (const QString &nombre : NombresFormatosPredefinidos()) {
        const QByteArray bytes = FormatoPredefinido(nombre);
        // Empty bytes mean that the resource could not be read; stopping here avoids installing an
        // empty format. Files written in earlier turns stay.
        if (bytes.isEmpty())
            throw ErrorInstalacion(3, nombre);
        Escribir(raiz, NombreEnRaizDatos(nombre), bytes);
        Escribir(predefinidos, nombre, bytes);
    }
    // The bodies go to the data root only, with no copy in the folder for the user.
    for (const QString &nombre : NombresCuerposPredefinidos())
        Escribir(raiz, NombreEnRaizDatos(nombre), CuerpoPredefinido(nombre));
}
