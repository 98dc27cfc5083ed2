// The e-mail library's part in listings: sending a listing's HTML page as an attachment.
//
// The e-mail module fills these calls in when it starts (it follows the library's location in the
// registry). Until it has, the library counts as absent: listing dialogs offer no e-mail and save
// their pages to files.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct TCorreoListados {
    // True when the e-mail library is there to be loaded.
    std::function<bool()> Presente;
    // Puts the page (its lines, saved as the listings' pages are) into a new message as an
    // attachment named after the base name ("Libro de facturas emitidas" → ".htm"); true when the
    // library reports a message created.
    std::function<bool(const QString &nombreBase, const QStringList &lineas)> EnviarHTMLPorDorizev;
};

// The calls installed (none until the e-mail module fills them in).
TCorreoListados &CorreoListados();

// True when both calls are installed and the library is present.
bool CorreoListadosPresente();
