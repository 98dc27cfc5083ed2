// The format editor's calls: what the program asks of the editor of ".fmt" format files.
//
// Four calls, as every caller uses them:
// - ConfiguraFormato opens the editor's window on a format file (a new one when the path does not
//   exist) with the caller's field catalogue; it answers whether the file changed, and the path,
//   which "Guardar como" may change. The window needs the format model and its report controls,
//   which live above this layer, so it is declared with them in output/formeditor/maquetor.h;
//   that header includes this one, so a caller includes that one for all four.
// - FormatoGetImpresora and FormatoSetImpresora read and write the printer stored with a format
//   (key "Impresora" of section "Documento"), touching no other line of the file.
// - OpenFmtDialog lets the user choose a format file in a folder.
//
// Every call takes the window it belongs to (null: the active window). Nothing here ends the
// program or reads the registry: the editor is part of the program.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The printer stored with the format; empty when none is, or the file cannot be read.
QString FormatoGetImpresora(QWidget *ventana, const QString &fichero);

// Stores the printer with the format, keeping every other line of the file as it is. Only a
// format file is written (its key "Formato" says so): false, with the reason in `error` when
// asked, for a missing file, one that is not a format, or a failed write (the file is then as
// it was).
bool FormatoSetImpresora(QWidget *ventana, const QString &fichero, const QString &impresora,
                         QString *error = nullptr);

// The ".fmt" files of the folder (any letter case in the extension), sorted by name.
QStringList FicherosFormato(const QString &directorio);

// A file dialog on the folder that lists the ".fmt" files in any letter case, starting at the
// file given. True when the user chose a file, which `fichero` then holds.
bool OpenFmtDialog(QWidget *ventana, const QString &directorio, QString &fichero);
