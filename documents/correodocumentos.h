// The e-mail of stored documents: what the document printers and browses ask of the e-mail
// settings (output/confdorizev.h) and of the address search (documents/servicioslineas.h).
//
// InstalarCorreoDocumentos gives the printers (TServiciosImpresores) the party's address, the
// "Documento sin correo-e" dialog for a party without one (output/prgce.h), the subject and body
// of each kind, and the PDF export its subject template; and gives the sales-document browses
// their "Enviar por correo-e" (TServiciosDocumentos::EnviarCorreo). The browses offer that item
// and button 2 only while the e-mail module is present (RutaDorizev). GUI thread only.
#pragma once

void InstalarCorreoDocumentos();
