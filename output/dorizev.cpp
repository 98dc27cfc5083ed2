/*
 * Joins the program to the mail library, with RutaDorizev as the shared state: the mail folder, or
 * empty when there is none, in which case these functions do nothing. InstalarDorizev sets it and
 * installs the outbox factory and the message prompts, so it has to run before the rest. Messages
 * written by the user go through a compose window. Printed documents go through TBandejaDorizev,
 * which gathers pages under an identifier and, on closing, turns them into a PDF and queues the
 * message without a window.
 */
#include "output/dorizev.h"

#include "core/claves.h"
#include "core/estado.h"
#include "core/mensajes.h"
#include "core/textos.h"

#include "platform/mail/account.h"
#include "platform/mail/windows.h"
#include "platform/pdf/documentopdf.h"
#include "platform/text/codepage.h"
#include "platform/text/rtf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Joined without a separator because LocalizarDorizev returns the folder with its final slash.
QString CarpetaAnexos() { return RutaDorizev + QStringLiteral("Anexos/"); }

// The attachment's name without any folder; empty when nothing usable is left.
QString NombreAnexo(const QString &fichero)
{
    const QString nombre = QFileInfo(QDir::fromNativeSeparators(fichero)).fileName();
    return nombre == QLatin1String(".") || nombre == QLatin1String("..") ? QString() : nombre;
}

QWidget *Ventana(QWidget *ventana) { return ventana ? ventana : QApplication::activeWindow(); }

// Starts a message with the sender already filled in. The account is read again each time, so
// changed settings apply to the next message.
mail::Message Borrador()
{
    mail::Message m;
    const mail::Account cuenta = mail::readAccount(RutaDorizev);
    m.from = cuenta.sender;
    m.fromName = cuenta.senderName;
    return m;
}

// The body's bytes: an RTF text is ASCII with its own escapes; a plain text keeps its letters.
QByteArray BytesCuerpo(const QString &cuerpo)
{
    // Latin-1 has no place for characters above 0xFF, such as "€" (U+20AC), so a text with one of
    // them goes out as UTF-8 at once.
    for (QChar c : cuerpo)
        if (c.unicode() > 0xFF)
            return cuerpo.toUtf8();
    const QByteArray latin = cuerpo.toLatin1();
    return text::isRtf(latin) ? latin : cuerpo.toUtf8();
}

} // namespace

QString LocalizarDorizev()
{
    QString carpeta = DirectorioRegistrado(ClaveDorizev);
    if (carpeta.isEmpty())
        return {};
    carpeta = QDir::fromNativeSeparators(carpeta);
    // Creates the folder when it is missing; mkpath also succeeds when it is already there. A
    // folder that cannot be created or written counts as no mail module.
    if (!QDir().mkpath(carpeta))
        return {};
    const QFileInfo info(carpeta);
    if (!info.isDir() || !info.isWritable())
        return {};
    // The result ends in one slash either way: "D:/Correo" and "D:/Correo/" both give
    // "D:/Correo/".
    return carpeta.endsWith(u'/') ? carpeta : carpeta + u'/';
}

void InstalarDorizev()
{
    RutaDorizev = LocalizarDorizev();
    if (RutaDorizev.isEmpty()) {
        // Removes any factory installed by an earlier call.
        FijarBandejaCorreo({});
        return;
    }
    FijarBandejaCorreo([]() -> std::unique_ptr<TBandejaCorreo> {
        // Checked at each request, because RutaDorizev can change after the factory is installed.
        // Each outbox made here has its own drafts.
        if (RutaDorizev.isEmpty())
            return nullptr;
        return std::make_unique<TBandejaDorizev>(RutaDorizev);
    });
    mail::Prompts p;
    p.confirm = [](QWidget *, const QString &texto) { return Confirmar(texto); };
    p.inform = [](QWidget *, const QString &texto) { MostrarInformacion(texto); };
    p.error = [](QWidget *, const QString &texto) { MostrarError(texto); };
    mail::setPrompts(p);
}

void MostrarDorizev(QWidget *ventana)
{
    if (RutaDorizev.isEmpty())
        return;
    mail::ManagerWindow administrador(Ventana(ventana), RutaDorizev);
    administrador.exec();
}

void EnviarDorizev(QWidget *ventana, bool alSalir)
{
    if (RutaDorizev.isEmpty())
        return;
    mail::sendPendingInteractive(Ventana(ventana), RutaDorizev, alSalir);
}

void NuevoDorizev(QWidget *ventana, const QString &direccion)
{
    if (RutaDorizev.isEmpty())
        return;
    mail::Message m = Borrador();
    // An address that is not one stays out; the user types it again in the window.
    mail::parseRecipients(direccion, &m.to);
    mail::composeAndQueue(Ventana(ventana), RutaDorizev, m);
}

bool GuardarAnexo(const QString &fichero, const QStringList &lineas)
{
    if (RutaDorizev.isEmpty())
        return false;
    const QString nombre = NombreAnexo(fichero);
    if (nombre.isEmpty())
        return false;
    QByteArray bytes;
    for (const QString &l : lineas)
        bytes += text::fromUnicode(l) + "\r\n";
    QDir().mkpath(CarpetaAnexos());
    QSaveFile f(CarpetaAnexos() + nombre);
    // QSaveFile writes to a temporary file and puts it in place only at commit(), so a failed
    // write leaves an earlier file of that name untouched. A folder that could not be created
    // shows up here too, as a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        MostrarError(QStringLiteral("No se ha podido guardar el anexo \"%1\":\r%2")
                         .arg(QDir::toNativeSeparators(CarpetaAnexos() + nombre), f.errorString()));
        return false;
    }
    return true;
}

bool NuevoConAnexo(QWidget *ventana, const QString &destinatarios, const QString &fichero)
{
    if (RutaDorizev.isEmpty())
        return false;
    const QString nombre = NombreAnexo(fichero);
    QFile f(CarpetaAnexos() + nombre);
    // An empty name is tested first, so the folder's own path is not opened.
    if (nombre.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        MostrarError(QStringLiteral("No se encuentra el anexo \"%1\".").arg(nombre));
        return false;
    }
    mail::Message m = Borrador();
    mail::parseRecipients(destinatarios, &m.to);
    m.attachments.append({nombre, f.readAll(), {}});
    f.close();
    const bool creado = mail::composeAndQueue(Ventana(ventana), RutaDorizev, m);
    // The message already carries the bytes, so the file goes whether or not the message was
    // created. GuardarAnexo has to store it again before another call.
    f.remove();
    return creado;
}

// ---- TBandejaDorizev ----

TBandejaDorizev::TBandejaDorizev(const QString &carpeta) : carpeta_(carpeta) {}

QByteArray TBandejaDorizev::InsertarDorizev(const QString &destinatario, const QString &asunto,
                                            const QString &cuerpo)
{
    // A running number padded to eight digits, so 7 becomes "00000007". It is the key by which
    // InsertarMetafile and CerrarDorizev find the draft.
    const QByteArray id = QByteArray::number(siguiente_++).rightJustified(8, '0');
    borradores_.insert(id, {destinatario, asunto, cuerpo, {}});
    return id;
}

void TBandejaDorizev::InsertarMetafile(const QByteArray &identificador, const QString &,
                                       const report::Page &pagina)
{
    // Pages stay in the order they arrive, which becomes the order of the PDF. A page for an
    // unknown identifier is dropped without notice.
    const auto it = borradores_.find(identificador);
    if (it != borradores_.end())
        it->paginas.push_back(pagina);
}

bool TBandejaDorizev::CerrarDorizev(const QByteArray &identificador, QString &error)
{
    const auto it = borradores_.find(identificador);
    if (it == borradores_.end()) {
        error = QStringLiteral("El mensaje de correo-e no existe.");
        return false;
    }
    // The draft is moved out before erase() destroys it. It is gone from here on even if a later
    // step fails, so a second close with the same identifier reports that the message does not
    // exist.
    const Borrador b = std::move(*it);
    borradores_.erase(it);

    mail::Message m;
    const mail::Account cuenta = mail::readAccount(carpeta_);
    m.from = cuenta.sender;
    m.fromName = cuenta.senderName;
    // A bad address ends the sending here, unlike in NuevoDorizev, because no window follows in
    // which the user could correct it.
    if (!mail::parseRecipients(b.destinatario, &m.to, &error))
        return false;
    m.subject = mail::headerText(b.asunto);
    const text::RtfDocument cuerpo = text::readRtf(BytesCuerpo(b.cuerpo));
    m.text = cuerpo.plainText();
    // The plain text is set in both cases; an HTML version is added only when the body came as
    // RTF.
    if (text::isRtf(BytesCuerpo(b.cuerpo)))
        m.html = cuerpo.html();
    if (b.paginas.empty()) {
        error = QStringLiteral("El documento no tiene ninguna página que enviar.");
        return false;
    }

    QString nombre = SanearNombreFichero(m.subject);
    // A subject that leaves nothing usable as a file name gives "Documento.pdf".
    if (nombre.isEmpty())
        nombre = QStringLiteral("Documento");
    nombre += QStringLiteral(".pdf");
    // The folder and the PDF in it are deleted when the method returns, which is why the bytes are
    // read into the attachment. `f` is declared later, so it is closed before that.
    QTemporaryDir temporal;
    const QString ruta = temporal.filePath(QStringLiteral("documento.pdf"));
    std::vector<pdf::SizedPage> paginas;
    paginas.reserve(b.paginas.size());
    // Iterates by reference because the address of each page is stored: a copy would be gone after
    // its turn, while `b` lives to the end of the method.
    for (const report::Page &p : b.paginas)
        paginas.push_back({&p, pdf::pagePoints(p.size, p.dotsPerInch)});
    const pdf::DocumentInfo info{nombre, EmpresaNombre, QStringLiteral("Brunafel"), QString()};
    if (!temporal.isValid() ||
        !pdf::writeProtected(paginas, ruta, info, pdf::randomOwnerPassword(), &error)) {
        // When the temporary folder is not valid, writeProtected does not run and sets no text, so
        // a general one is given.
        if (error.isEmpty())
            error = QStringLiteral("No se ha podido crear el documento PDF del correo-e.");
        return false;
    }
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("No se ha podido leer el documento PDF del correo-e:\r%1")
                    .arg(f.errorString());
        return false;
    }
    m.attachments.append({nombre, f.readAll(), "application/pdf"});
    mail::Outbox bandeja(carpeta_);
    return bandeja.queue(m, nullptr, &error);
}
