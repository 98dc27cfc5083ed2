// Unit Dorizev: the link to the e-mail module (platform/mail), linked into the program.
//
// The module is present when the value "Directorio" of ClaveDorizev (core/claves.h) names a
// folder this user can write to; that folder holds the outbox and the account. RutaDorizev
// (core/estado.h) keeps it from start-up; empty, the module counts as absent and every operation
// here does nothing (GuardarAnexo and NuevoConAnexo answer false).
//
// Documents reach the outbox through TBandejaDorizev, which mode 1 of ImprimirFormato is given
// while the module is present: the pages of one message become one protected PDF attachment,
// named after the subject, only when the last page has come; the RTF body becomes the message's
// text and HTML alternatives. GUI thread only.
#pragma once

#include "output/imprform.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// The module's folder as the registry names it, with a trailing "/", when that folder exists (or
// can be made) and can be written; else empty.
QString LocalizarDorizev();

// At start-up: RutaDorizev := LocalizarDorizev(); when present, the outbox of mode 1 is this
// module's and its windows ask through the program's message boxes; when absent, no outbox.
void InstalarDorizev();

// The manager window ("Administrador de correo-e"), modal over `ventana`.
void MostrarDorizev(QWidget *ventana);
// Sends the pending messages. At exit (`alSalir`) only when some are pending, and after asking;
// otherwise at once, or a notice that none is pending.
void EnviarDorizev(QWidget *ventana, bool alSalir);
// A new message to `direccion` ("; "-separated addresses, or empty) in the compose window;
// "Aceptar" queues it.
void NuevoDorizev(QWidget *ventana, const QString &direccion);
// Stores the lines as the attachment file `fichero` (a name without folder) for NuevoConAnexo:
// Windows-1252, each line ended by CR LF. False when the module is absent or the file cannot be
// written (the reason is shown).
bool GuardarAnexo(const QString &fichero, const QStringList &lineas);
// A new message to `destinatarios` with the attachment stored by GuardarAnexo, in the compose
// window; true when the user accepted it and it was queued. The stored file goes either way.
bool NuevoConAnexo(QWidget *ventana, const QString &destinatarios, const QString &fichero);

// The outbox of ImprimirFormato's mode 1 (TBandejaCorreo): one message per InsertarDorizev, its
// pages collected by InsertarMetafile, queued by CerrarDorizev.
class TBandejaDorizev : public TBandejaCorreo {
public:
    explicit TBandejaDorizev(const QString &carpeta);

    // Starts a message to `destinatario` ("; "-separated addresses) with the subject and the body
    // (RTF, or plain text) and returns its identifier.
    QByteArray InsertarDorizev(const QString &destinatario, const QString &asunto,
                               const QString &cuerpo) override;
    void InsertarMetafile(const QByteArray &identificador, const QString &nombre,
                          const report::Page &pagina) override;
    // Writes the pages as one protected PDF, SanearNombreFichero(subject) + ".pdf", and queues
    // the message. False with the reason (an address that is not one, no page, the PDF or the
    // outbox that cannot be written): nothing is queued then.
    bool CerrarDorizev(const QByteArray &identificador, QString &error) override;

private:
    struct Borrador {
        QString destinatario, asunto, cuerpo;
        std::vector<report::Page> paginas;
    };
    QString carpeta_;
    QHash<QByteArray, Borrador> borradores_;
    int siguiente_ = 1;
};
