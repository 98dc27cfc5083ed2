/*
 * Reads and sets the Impresora value in the Documento section of a format file, and finds such
 * files by listing a folder or asking the user. The functions share no state: the two that work on
 * a file's content open it by path at each call. Failures come back as return values, with a text
 * only from FormatoSetImpresora().
 */
#include "platform/formeditor/formeditor.h"

#include "platform/text/inifile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString kDocumento = QStringLiteral("Documento");
const QString kImpresora = QStringLiteral("Impresora");

// With no window given and none active the result is null, and the dialog has no parent.
QWidget *Ventana(QWidget *ventana) { return ventana ? ventana : QApplication::activeWindow(); }

} // namespace

// An empty result does not tell a missing file from an empty value.
QString FormatoGetImpresora(QWidget *, const QString &fichero)
{
    if (!QFileInfo(fichero).isFile())
        return {};
    return text::IniFile(fichero).readString(kDocumento, kImpresora);
}

// Checks run from cheapest to most specific, and nothing is written until all pass. error may be
// null and is left untouched on success.
bool FormatoSetImpresora(QWidget *, const QString &fichero, const QString &impresora,
                         QString *error)
{
    auto fallo = [error](const QString &texto) {
        if (error)
            *error = texto;
        return false;
    };
    if (!QFileInfo(fichero).isFile())
        return fallo(QStringLiteral("El fichero de formato \"%1\" no existe.").arg(fichero));
    text::IniFile ini(fichero);
    if (!ini.errorString().isEmpty())
        return fallo(ini.errorString());
    // Only a format is written: a wrong path must not turn another file into one.
    if (ini.readString(kDocumento, QStringLiteral("Formato")) != QLatin1String("Formato"))
        return fallo(QStringLiteral("El fichero de formato \"%1\" no es un fichero de formato "
                                    "válido o está dañado.")
                         .arg(fichero));
    // Equal text alone is not enough: an empty value asked of a file without the key is still
    // written. A value already there leaves the file untouched.
    if (ini.readString(kDocumento, kImpresora) == impresora &&
        ini.valueExists(kDocumento, kImpresora))
        return true;
    ini.writeString(kDocumento, kImpresora, impresora);
    if (!ini.updateFile())
        return fallo(ini.errorString());
    return true;
}

// Returns bare names, sorted, so the caller must add the folder. Both "a.fmt" and "A.FMT" match.
QStringList FicherosFormato(const QString &directorio)
{
    QDir carpeta(directorio);
    QStringList ficheros;
    const auto entradas = carpeta.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &e : entradas)
        if (e.suffix().compare(QLatin1String("fmt"), Qt::CaseInsensitive) == 0)
            ficheros.append(e.fileName());
    return ficheros;
}

// fichero serves both ways: it proposes the selection and changes only when the user accepts.
bool OpenFmtDialog(QWidget *ventana, const QString &directorio, QString &fichero)
{
    QFileDialog dialogo(Ventana(ventana), QStringLiteral("Abrir formato"), directorio);
    // Qt's own dialog: its name filters ignore the letter case, as the files of earlier
    // generations name them "FACTURA.FMT".
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setNameFilters(
        {QStringLiteral("Formatos (*.fmt)"), QStringLiteral("Todos los ficheros (*)")});
    dialogo.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    dialogo.setObjectName(QStringLiteral("OpenFmtDialog"));
    // Only the name is passed, so it is looked for in the dialog's folder even when fichero lies
    // elsewhere.
    if (!fichero.isEmpty() && QFileInfo(fichero).isFile())
        dialogo.selectFile(QFileInfo(fichero).fileName());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return false;
    fichero = dialogo.selectedFiles().constFirst();
    return true;
}
