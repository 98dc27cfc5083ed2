// Unit CorreoE: the e-mail module's place in the program: the main window's "Co&rreo-e" items, the
// listings' "Enviar por correo electrónico...", new messages to one address, and the e-mail of
// stored documents.
//
// RegistrarCorreoE does nothing while the module is absent (RutaDorizev empty): the menu and
// toolbar button 2 stay hidden, listings save their pages, every send policy is print only and
// new messages go to "mailto:" links. With the module it registers the five items
// ("Administrador1", "EnviarPendientes1", "NuevoCorreo1", "ConCE1", "Correspondencia1"), the
// listings' e-mail, the module's new message for EscribirDorizev, the documents' e-mail
// (documents/correodocumentos.h) and the save of the settings with the company's. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

// Sends a listing's HTML page: the attachment file is `nombre` + ".htm" (cut at 255 characters),
// stored from the lines; the recipients are asked (the list of e-mail recipients; none when the
// user cancels that list) and the message opens in the compose window. True when the module
// reports the message created; false when the module is absent.
bool EnviarHTMLPorDorizev(const QString &nombre, const QStringList &lineas);

// "&Nuevo correo-e...": the recipients asked, then EscribirDorizev with them.
void NuevoCorreoE();

void RegistrarCorreoE();
