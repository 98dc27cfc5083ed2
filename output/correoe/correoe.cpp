/*
 * Connects the mail functions of output/dorizev.h to the menu actions, the listings, the documents
 * and the company's settings by handing each of them a callback. RegistrarCorreoE reads
 * RutaDorizev when it runs and registers nothing if it is empty, so the mail folder has to be
 * located first. A listing then reaches EnviarHTMLPorDorizev through CorreoListados, and its page
 * travels to the compose window as a file in the attachments folder.
 */
#include "output/correoe/correoe.h"

#include "core/empresaini.h"
#include "core/estado.h"
#include "core/serviciosventanas.h"
#include "documents/correodocumentos.h"
#include "frame/lanzadores.h"
#include "output/confdorizev.h"
#include "output/correoe/conce.h"
#include "output/correoe/correspondencia.h"
#include "output/correolistados.h"
#include "output/dorizev.h"
#include "output/etiquetas/eticorn.h"

#include <QApplication>

bool EnviarHTMLPorDorizev(const QString &nombre, const QStringList &lineas)
{
    if (RutaDorizev.isEmpty())
        return false;
    const QString anexo = (nombre.left(255) + QStringLiteral(".htm")).left(255);
    // Stored before the recipients are asked, so a page that cannot be saved ends here without
    // asking for them.
    if (!GuardarAnexo(anexo, lineas))
        return false;
    const QString destinatarios = PedirDestinatarios(QApplication::activeWindow());
    // Finds the file by the name GuardarAnexo has just stored it under.
    return NuevoConAnexo(nullptr, destinatarios, anexo);
}

void NuevoCorreoE() { EscribirDorizev(PedirDestinatarios(QApplication::activeWindow())); }

void RegistrarCorreoE()
{
    if (RutaDorizev.isEmpty())
        return;
    RegistrarAccion(QStringLiteral("Administrador1"), [](QAction *) {
        MostrarDorizev(nullptr);
        return true;
    });
    RegistrarAccion(QStringLiteral("EnviarPendientes1"), [](QAction *) {
        EnviarDorizev(nullptr, false);
        return true;
    });
    RegistrarAccion(QStringLiteral("NuevoCorreo1"), [](QAction *) {
        NuevoCorreoE();
        return true;
    });
    RegistrarDialogo(QStringLiteral("ConCE1"), [](QWidget *p) { return CrearConCE(p); });
    RegistrarAccion(QStringLiteral("Correspondencia1"), [](QAction *) {
        TVCorrespondencia::Mostrar(QApplication::activeWindow());
        return true;
    });

    FijarNuevoDorizev([](const QString &direccion) { NuevoDorizev(nullptr, direccion); });
    // Taken by reference: filling a copy would leave the shared calls empty and the listings
    // without e-mail.
    TCorreoListados &listados = CorreoListados();
    listados.Presente = [] { return !RutaDorizev.isEmpty(); };
    listados.EnviarHTMLPorDorizev = [](const QString &nombre, const QStringList &lineas) {
        return EnviarHTMLPorDorizev(nombre, lineas);
    };
    InstalarCorreoDocumentos();
    EnlacesEmpresaIni().GuardarConfDorizev = [] { GuardarConfDorizev(); };
    EnlacesPrincipal().EnviarCorreoAlSalir = [] { EnviarDorizev(nullptr, true); };
}
