/*
 * Turns what the user does in the mail dialogs into calls on the outbox, the account file and the
 * password store. The dialogs fill their widgets when built, and their accept() checks the input
 * before letting the window close. If the outbox then refuses a message, the same dialog object
 * runs again, so the typed text survives. Sending goes through sendPendingInteractive(), which
 * settles the account and the password before SendDialog runs a SendJob. ManagerWindow keeps its
 * entries in table row order and reloads them after operations that may change the outbox. Notices
 * and questions go through one replaceable set of prompts.
 */
#include "platform/mail/windows.h"

#include "platform/mail/passwords.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace mail {

namespace {

// Fills all four members. setPrompts() never stores a null one, so callers can invoke any prompt
// without testing it first.
Prompts defaultPrompts()
{
    Prompts p;
    p.confirm = [](QWidget *w, const QString &t) {
        // Only an explicit Yes counts; dismissing the box gives false.
        return QMessageBox::question(w, QStringLiteral("Confirmación"), t) == QMessageBox::Yes;
    };
    p.inform = [](QWidget *w, const QString &t) {
        QMessageBox::information(w, QStringLiteral("Información"), t);
    };
    p.error = [](QWidget *w, const QString &t) {
        QMessageBox::critical(w, QStringLiteral("Error"), t);
    };
    p.password = [](QWidget *w, const QString &user,
                    const QString &server) -> std::optional<QString> {
        // getText() returns an empty string on cancel as well as for an empty entry, so `ok` is
        // what tells a cancelled prompt from a blank password.
        bool ok = false;
        const QString s =
            QInputDialog::getText(w, QStringLiteral("Contraseña del correo-e"),
                                  QStringLiteral("Contraseña de %1 en %2:").arg(user, server),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return s;
    };
    return p;
}

// The one set of prompts, built on first use and shared by every dialog. It is returned by
// reference so that setPrompts() can change it in place.
Prompts &current()
{
    static Prompts p = defaultPrompts();
    return p;
}

// Makes a push button that pressing Enter elsewhere in the dialog does not trigger: inside a
// QDialog, push buttons are auto-default unless told otherwise. The object name lets the button be
// found without relying on its translated text.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

const Prompts &prompts() { return current(); }

Prompts setPrompts(const Prompts &r)
{
    // Copied before any member changes. Because the copy has no null members, passing it back to
    // setPrompts() restores the whole earlier set.
    Prompts previous = current();
    if (r.confirm)
        current().confirm = r.confirm;
    if (r.inform)
        current().inform = r.inform;
    if (r.error)
        current().error = r.error;
    if (r.password)
        current().password = r.password;
    return previous;
}

// ---- ComposeDialog ----

ComposeDialog::ComposeDialog(QWidget *parent, const Message &draft, bool readOnly)
        : QDialog(parent), draft_(draft), files_(draft.attachments)
{
    // The whole draft is kept in draft_, so that fields without a widget, such as the sender, come
    // back unchanged from message(). files_ is a separate working copy of the attachments that the
    // two buttons edit.
    setObjectName(QStringLiteral("ComposeDialog"));
    setWindowTitle(readOnly ? QStringLiteral("Mensaje enviado") : QStringLiteral("Mensaje nuevo"));
    auto *form = new QFormLayout;
    to_ = new QLineEdit(joinRecipients(draft.to), this);
    to_->setObjectName(QStringLiteral("Para"));
    to_->setPlaceholderText(QStringLiteral("direccion@dominio.es; otra@dominio.es"));
    subject_ = new QLineEdit(draft.subject, this);
    subject_->setObjectName(QStringLiteral("Asunto"));
    form->addRow(QStringLiteral("&Para:"), to_);
    form->addRow(QStringLiteral("A&sunto:"), subject_);
    body_ = new QTextEdit(this);
    body_->setObjectName(QStringLiteral("Cuerpo"));
    body_->setAcceptRichText(true);
    // The HTML form wins when the draft has both, since the plain text would lose the formatting.
    if (!draft.html.isEmpty())
        body_->setHtml(draft.html);
    else
        body_->setPlainText(draft.text);
    attachments_ = new QListWidget(this);
    attachments_->setObjectName(QStringLiteral("Anexos"));
    attachments_->setMaximumHeight(90);
    auto *add = button(QStringLiteral("A&ñadir anexo..."), "AnadirAnexo", this);
    auto *remove = button(QStringLiteral("&Quitar anexo"), "QuitarAnexo", this);
    connect(add, &QPushButton::clicked, this, &ComposeDialog::addAttachment);
    connect(remove, &QPushButton::clicked, this, &ComposeDialog::removeAttachment);
    auto *anexos = new QHBoxLayout;
    anexos->addWidget(attachments_, 1);
    auto *botonesAnexo = new QVBoxLayout;
    botonesAnexo->addWidget(add);
    botonesAnexo->addWidget(remove);
    botonesAnexo->addStretch();
    anexos->addLayout(botonesAnexo);

    auto *buttons = new QDialogButtonBox(this);
    // Read-only mode offers just a rejecting button and locks the fields, but the text can still
    // be selected and copied.
    if (readOnly) {
        buttons->addButton(QStringLiteral("&Cerrar"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("Cerrar"));
        to_->setReadOnly(true);
        subject_->setReadOnly(true);
        body_->setReadOnly(true);
        add->setEnabled(false);
        remove->setEnabled(false);
    } else {
        buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("Aceptar"));
        buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("Cancelar"));
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &ComposeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ComposeDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(body_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Anexos:"), this));
    layout->addLayout(anexos);
    layout->addWidget(buttons);
    resize(640, 520);
    // Needs attachments_ to exist already; it shows the files the draft came with.
    refreshAttachments();
}

// Rebuilds the list from files_ so that list row N is always files_[N], which removeAttachment()
// relies on. Sizes are rounded up to whole KB: 1 byte gives (1 + 1023) / 1024 = 1, 1024 bytes
// still give 1, 1025 give 2, and an empty file shows 0.
void ComposeDialog::refreshAttachments()
{
    attachments_->clear();
    for (const Attachment &a : files_)
        attachments_->addItem(
            QStringLiteral("%1 (%2 KB)").arg(a.name).arg((a.data.size() + 1023) / 1024));
}

// Reads each chosen file into memory at once, so later changes to the file on disk do not reach
// the message. Cancelling the chooser returns an empty list and adds nothing.
void ComposeDialog::addAttachment()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("Añadir anexo"), QString(), QString(),
                                      nullptr, QFileDialog::DontUseNativeDialog);
    for (const QString &f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts().error(this, QStringLiteral("No se ha podido leer el fichero \"%1\":\r%2")
                                      .arg(QDir::toNativeSeparators(f), file.errorString()));
            // One unreadable file does not stop the others from being attached.
            continue;
        }
        files_.append({QFileInfo(f).fileName(), file.readAll(), {}});
    }
    refreshAttachments();
}

void ComposeDialog::removeAttachment()
{
    const int row = attachments_->currentRow();
    // The current row is -1 when nothing is chosen, in which case nothing is removed.
    if (row >= 0 && row < files_.size())
        files_.removeAt(row);
    refreshAttachments();
}

// Builds the edited message on top of the draft. Parse errors are not reported here because
// accept() has already refused a bad recipient list; call this after the dialog was accepted.
Message ComposeDialog::message() const
{
    Message m = draft_;
    QStringList to;
    parseRecipients(to_->text(), &to);
    m.to = to;
    m.subject = headerText(subject_->text());
    // Both forms are taken from the same editor, so they carry the same content. A draft that had
    // only plain text comes back with HTML too.
    m.text = body_->toPlainText();
    m.html = body_->toHtml();
    m.attachments = files_;
    return m;
}

// Closes the dialog only when the recipients parse and there is at least one. Otherwise it shows
// the reason, puts the focus on the recipients and leaves the window open.
void ComposeDialog::accept()
{
    QStringList to;
    QString error;
    if (!parseRecipients(to_->text(), &to, &error)) {
        prompts().error(this, error);
        to_->setFocus();
        return;
    }
    // A separate test, because a blank field can parse without error and still yield no recipient.
    if (to.isEmpty()) {
        prompts().error(this, QStringLiteral("Escriba al menos un destinatario."));
        to_->setFocus();
        return;
    }
    QDialog::accept();
}

bool composeAndQueue(QWidget *parent, const QString &folder, const Message &draft)
{
    // Created outside the loop: each new exec() shows the same widgets again, with the text and
    // attachments as the user left them. The loop ends when the message is queued or the user
    // cancels.
    ComposeDialog dialog(parent, draft);
    Outbox outbox(folder);
    while (dialog.exec() == QDialog::Accepted) {
        QString error;
        if (outbox.queue(dialog.message(), nullptr, &error))
            return true;
        prompts().error(&dialog, error);
    }
    return false;
}

// ---- AccountDialog ----

AccountDialog::AccountDialog(QWidget *parent, const QString &folder)
        : QDialog(parent), folder_(folder)
{
    setObjectName(QStringLiteral("AccountDialog"));
    setWindowTitle(QStringLiteral("Cuenta de correo-e"));
    // The stored account fills the fields, while the password is never loaded into its field. An
    // empty password box therefore means "leave it as it is", as its placeholder says.
    const Account a = readAccount(folder);
    sender_ = new QLineEdit(a.sender, this);
    sender_->setObjectName(QStringLiteral("Remitente"));
    name_ = new QLineEdit(a.senderName, this);
    name_->setObjectName(QStringLiteral("Nombre"));
    server_ = new QLineEdit(a.server, this);
    server_->setObjectName(QStringLiteral("Servidor"));
    port_ = new QSpinBox(this);
    port_->setObjectName(QStringLiteral("Puerto"));
    // The spin box clamps to this range, so a stored port of 0 would show as 1.
    port_->setRange(1, 65535);
    port_->setValue(a.port);
    security_ = new QComboBox(this);
    security_->setObjectName(QStringLiteral("Seguridad"));
    // The rows must stay in the order of the Security values, since the index is cast to and from
    // that type here, in the lambda below and in accept().
    security_->addItems(
        {QStringLiteral("Ninguna"), QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    security_->setCurrentIndex(int(a.security));
    // activated fires only on a choice by the user, so setting the index from code leaves a custom
    // stored port alone. Picking an entry, even the current one, replaces the port with that
    // mode's default.
    connect(security_, &QComboBox::activated, this,
            [this](int i) { port_->setValue(defaultPort(Security(i))); });
    user_ = new QLineEdit(a.user, this);
    user_->setObjectName(QStringLiteral("Usuario"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Contrasena"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("(sin cambios)"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Dirección del remitente:"), sender_);
    form->addRow(QStringLiteral("&Nombre del remitente:"), name_);
    form->addRow(QStringLiteral("&Servidor de salida (SMTP):"), server_);
    form->addRow(QStringLiteral("&Puerto:"), port_);
    form->addRow(QStringLiteral("S&eguridad:"), security_);
    form->addRow(QStringLiteral("&Usuario:"), user_);
    form->addRow(QStringLiteral("C&ontraseña:"), password_);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("Aceptar"));
    buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &AccountDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AccountDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Checks everything before writing anything. The account is written first and the password second,
// and a failure to write the account keeps the dialog open.
void AccountDialog::accept()
{
    // Starts from the stored account rather than an empty one, so that any field this dialog does
    // not show is kept.
    Account a = readAccount(folder_);
    a.sender = sender_->text().trimmed();
    a.senderName = name_->text().trimmed();
    a.server = server_->text().trimmed();
    a.port = port_->value();
    a.security = Security(security_->currentIndex());
    a.user = user_->text().trimmed();
    if (!isAddress(a.sender)) {
        prompts().error(this, QStringLiteral("La dirección del remitente no es válida."));
        sender_->setFocus();
        return;
    }
    if (!a.usable()) {
        prompts().error(this, QStringLiteral("Indique el nombre del servidor de salida."));
        server_->setFocus();
        return;
    }
    // A user name means a password will be sent to the server, so a plain connection is refused in
    // that case. Without a user, no encryption is accepted.
    if (!a.user.isEmpty() && a.security == Security::None) {
        prompts().error(this, QStringLiteral("Con usuario y contraseña la conexión debe ir "
                                             "cifrada: elija STARTTLS o TLS."));
        security_->setFocus();
        return;
    }
    QString error;
    if (!writeAccount(folder_, a, &error)) {
        prompts().error(this, error);
        return;
    }
    // The password is filed under the new user and server together. If either changed and the box
    // was left blank, nothing is stored under the new key, and the next send looks there. Without
    // a user there is no login, so a typed password is ignored. A storage failure only informs the
    // user; the account is already written and the dialog still closes.
    if (!password_->text().isEmpty() && !a.user.isEmpty() &&
        !storePassword(passwordKey(a.user, a.server), password_->text(), &error)) {
        prompts().inform(this, QStringLiteral("No hay depósito de contraseñas en este "
                                              "escritorio: la contraseña se recordará sólo hasta "
                                              "que cierre el programa."));
    }
    password_->clear();
    QDialog::accept();
}

// ---- SendDialog ----

SendDialog::SendDialog(QWidget *parent, const QString &folder, const Account &account,
                       const QString &password)
        : QDialog(parent), job_(folder, account, password)
{
    // Only prepares the window and connects the job's signals. The job starts in showEvent(),
    // after these connections are in place, so no result can be missed.
    setObjectName(QStringLiteral("SendDialog"));
    setWindowTitle(QStringLiteral("Envío de correo-e"));
    label_ = new QLabel(QStringLiteral("Conectando con %1...").arg(account.server), this);
    label_->setObjectName(QStringLiteral("Estado"));
    label_->setMinimumWidth(360);
    bar_ = new QProgressBar(this);
    // An empty range makes the bar show a busy animation until the first message reveals the
    // total.
    bar_->setRange(0, 0);
    cancel_ = button(QStringLiteral("&Cancelar"), "Cancelar", this);
    connect(cancel_, &QPushButton::clicked, this, &SendDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel_);
    layout->addLayout(row);

    connect(&job_, &SendJob::messageStarted, this,
            [this](int index, int total, const QString &subject) {
                // The index counts from 0, so the bar shows how many messages came before this
                // one. For the first of three it stands at 0 of 3 while the label says "Enviando 1
                // de 3".
                bar_->setRange(0, total);
                bar_->setValue(index);
                // The subject is substituted last, so a "%1" inside it is left as text.
                label_->setText(
                    QStringLiteral("Enviando %1 de %2: %3").arg(index + 1).arg(total).arg(subject));
            });
    connect(&job_, &SendJob::messageDone, this,
            [this](const QByteArray &, const QString &subject, bool sent, const QString &reason,
                   bool denied) {
                // Each result goes either to the count or to the failures.
                if (sent)
                    ++sent_;
                else
                    failures_.append({subject, reason});
                // Stays set once a login was refused, whatever the later messages report.
                loginDenied_ = loginDenied_ || denied;
            });
    // Closes through QDialog::accept() even after a cancel, so the result of exec() says nothing
    // about the outcome; callers read sent(), cancelled() and failures() instead.
    connect(&job_, &SendJob::finished, this, [this](int, int, bool cancelled) {
        cancelled_ = cancelled;
        QDialog::accept();
    });
}

void SendDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive several show events, for instance when it is hidden and shown again,
    // but the job must start once.
    if (!started_) {
        started_ = true;
        job_.start();
    }
}

// While the job runs this only asks it to stop, and the window stays until the finished signal
// closes it. That way the result of the message in progress is still recorded. With no job running
// it closes at once.
void SendDialog::reject()
{
    if (!job_.running()) {
        QDialog::reject();
        return;
    }
    job_.cancel();
    cancel_->setEnabled(false);
    label_->setText(label_->text() +
                    QStringLiteral("\nSe detendrá al terminar el mensaje en curso."));
}

// Goes through the steps in order: pending count, question, account, password, send, summary.
// Giving up at any step before the send returns 0 and leaves the messages pending.
int sendPendingInteractive(QWidget *parent, const QString &folder, bool onExit)
{
    Outbox outbox(folder);
    const int pending = outbox.pendingCount();
    if (pending == 0) {
        if (!onExit)
            prompts().inform(parent, QStringLiteral("No hay mensajes de correo-e pendientes de "
                                                    "envío."));
        return 0;
    }
    if (onExit &&
        !prompts().confirm(
            parent, pending == 1 ? QStringLiteral("Queda un mensaje de correo-e pendiente de "
                                                  "envío. ¿Desea enviarlo ahora?")
                                 : QStringLiteral("Quedan %1 mensajes de correo-e pendientes de "
                                                  "envío. ¿Desea enviarlos ahora?")
                                       .arg(pending)))
        return 0;
    Account account = readAccount(folder);
    if (!account.usable()) {
        prompts().inform(parent, QStringLiteral("Antes de enviar, indique la cuenta de "
                                                "correo-e."));
        AccountDialog dialog(parent, folder);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        // The dialog writes to the folder and does not hand the account back, so it is read again.
        account = readAccount(folder);
    }
    QString password;
    // An account without a user sends without logging in, so neither the store nor the user is
    // asked for a password.
    if (!account.user.isEmpty()) {
        const QString key = passwordKey(account.user, account.server);
        std::optional<QString> stored = readPassword(key);
        if (!stored) {
            stored = prompts().password(parent, account.user, account.server);
            if (!stored)
                return 0;
            // Stored before the server has confirmed it, which is why a refused login below makes
            // the program forget it. The send itself uses the value in hand, whether or not
            // storing worked.
            storePassword(key, *stored);
        }
        password = *stored;
    }
    SendDialog dialog(parent, folder, account, password);
    dialog.exec();
    if (dialog.loginDenied())
        forgetPassword(passwordKey(account.user, account.server));
    // Stays empty when nothing was sent. With two sent and then a cancel, it reads "Se han enviado
    // 2 mensajes." followed by the sentence about the interruption.
    QString summary;
    if (dialog.sent() == 1)
        summary = QStringLiteral("Se ha enviado un mensaje.");
    else if (dialog.sent() > 1)
        summary = QStringLiteral("Se han enviado %1 mensajes.").arg(dialog.sent());
    if (dialog.cancelled())
        summary += (summary.isEmpty() ? QString() : QStringLiteral(" ")) +
                   QStringLiteral("El envío se ha interrumpido; los demás mensajes siguen "
                                  "pendientes.");
    // Failures and the summary share one error box, so the user gets a single notice at the end.
    // If nothing was sent, failed or cancelled, no notice appears.
    if (!dialog.failures().isEmpty()) {
        QString text = summary.isEmpty() ? QString() : summary + QStringLiteral("\r\r");
        text += dialog.failures().size() == 1
                    ? QStringLiteral("Este mensaje no se ha enviado y sigue pendiente:")
                    : QStringLiteral("Estos mensajes no se han enviado y siguen pendientes:");
        for (const SendDialog::Failure &f : dialog.failures())
            text += QStringLiteral("\r- %1: %2").arg(f.subject, f.reason);
        prompts().error(parent, text);
    } else if (!summary.isEmpty()) {
        prompts().inform(parent, summary);
    }
    return dialog.sent();
}

// ---- ManagerWindow ----

ManagerWindow::ManagerWindow(QWidget *parent, const QString &folder)
        : QDialog(parent), folder_(folder), outbox_(folder)
{
    setObjectName(QStringLiteral("ManagerWindow"));
    setWindowTitle(QStringLiteral("Administrador de correo-e"));
    view_ = new QComboBox(this);
    view_->setObjectName(QStringLiteral("Vista"));
    view_->addItems({QStringLiteral("Pendientes de envío"), QStringLiteral("Enviados")});
    // Connected after the items are added: filling an empty combo box changes its index, and
    // refresh() would then run before table_ exists.
    connect(view_, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("Mensajes"));
    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Para"),
                                       QStringLiteral("Asunto"), QStringLiteral("Anexos"),
                                       QStringLiteral("Motivo")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });

    auto *nuevo = button(QStringLiteral("&Nuevo..."), "Nuevo", this);
    auto *abrir = button(QStringLiteral("&Abrir..."), "Abrir", this);
    auto *suprimir = button(QStringLiteral("&Suprimir"), "Suprimir", this);
    auto *enviar = button(QStringLiteral("&Enviar los pendientes"), "Enviar", this);
    auto *cuenta = button(QStringLiteral("C&uenta..."), "Cuenta", this);
    auto *cerrar = button(QStringLiteral("&Cerrar"), "Cerrar", this);
    connect(nuevo, &QPushButton::clicked, this, &ManagerWindow::newMessage);
    connect(abrir, &QPushButton::clicked, this, &ManagerWindow::openSelected);
    connect(suprimir, &QPushButton::clicked, this, &ManagerWindow::deleteSelected);
    connect(enviar, &QPushButton::clicked, this, &ManagerWindow::sendPending);
    connect(cuenta, &QPushButton::clicked, this, &ManagerWindow::editAccount);
    connect(cerrar, &QPushButton::clicked, this, &ManagerWindow::accept);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {nuevo, abrir, suprimir, enviar, cuenta})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cerrar);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("&Mostrar:"), this));
    top->addWidget(view_);
    top->addStretch();
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(table_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(820, 420);
    refresh();
}

void ManagerWindow::showSent(bool sent)
{
    view_->setCurrentIndex(sent ? 1 : 0);
    // setCurrentIndex() triggers a refresh only if the index changes. This call covers the case
    // where the view was already showing and its contents are out of date.
    refresh();
}

// Reloads the chosen view from the outbox; view index 1 means the sent messages. Table row r
// always shows entries_[r], and the other methods turn rows into ids on that basis, so the table
// must not be sorted or filled in any other way.
void ManagerWindow::refresh()
{
    entries_ = outbox_.list(view_->currentIndex() == 1);
    table_->setRowCount(int(entries_.size()));
    for (int r = 0; r < entries_.size(); ++r) {
        const OutboxEntry &e = entries_[r];
        const QStringList cells = {
            e.date.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")), joinRecipients(e.to),
            e.subject, QString::number(e.attachments), e.reason};
        // The table takes ownership of each new item and deletes the one it replaces.
        for (int c = 0; c < cells.size(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Gives the buttons a message to act on when none is current, without moving a choice the user
    // already made.
    if (!entries_.isEmpty() && table_->currentRow() < 0)
        table_->selectRow(0);
    table_->resizeColumnsToContents();
}

// Returns an empty id when there is no current row, which openSelected() treats as nothing to do.
QByteArray ManagerWindow::selectedId() const
{
    const int row = table_->currentRow();
    return row >= 0 && row < entries_.size() ? entries_[row].id : QByteArray();
}

void ManagerWindow::newMessage()
{
    Message draft;
    const Account a = readAccount(folder_);
    // The sender has no field in the compose window; it travels inside the draft and comes back in
    // message().
    draft.from = a.sender;
    draft.fromName = a.senderName;
    // Switches to the pending view so that the message just queued is visible.
    if (composeAndQueue(this, folder_, draft))
        showSent(false);
}

void ManagerWindow::openSelected()
{
    // Taken before the dialog opens, so the edit goes back to the same message whatever happens to
    // the table meanwhile.
    const QByteArray id = selectedId();
    if (id.isEmpty())
        return;
    QString error;
    const auto m = outbox_.read(id, &error);
    if (!m) {
        prompts().error(this, error);
        // The entry may no longer match what the outbox holds, so the list is reloaded.
        refresh();
        return;
    }
    const bool sent = view_->currentIndex() == 1;
    ComposeDialog dialog(this, *m, sent);
    // Runs only for pending messages. As in composeAndQueue(), a failed replace shows its error
    // and opens the same dialog again with the edits intact. A sent message skips the loop and is
    // shown once below, its result ignored.
    while (!sent && dialog.exec() == QDialog::Accepted) {
        if (outbox_.replace(id, dialog.message(), &error))
            break;
        prompts().error(&dialog, error);
    }
    if (sent)
        dialog.exec();
    refresh();
}

void ManagerWindow::deleteSelected()
{
    // The ids are gathered first, so the removal does not depend on rows or on entries_.
    QList<QByteArray> ids;
    for (const QModelIndex &i : table_->selectionModel()->selectedRows())
        if (i.row() < entries_.size())
            ids.append(entries_[i.row()].id);
    if (ids.isEmpty())
        return;
    // Used only in the question about a single message.
    QString subject;
    for (const OutboxEntry &e : entries_)
        if (e.id == ids.first())
            subject = e.subject;
    const QString question =
        ids.size() == 1
            ? QStringLiteral("¿Desea suprimir el mensaje \"%1\"?").arg(subject)
            : QStringLiteral("¿Desea suprimir los %1 mensajes seleccionados?").arg(ids.size());
    if (!prompts().confirm(this, question))
        return;
    for (const QByteArray &id : ids) {
        QString error;
        if (!outbox_.remove(id, &error)) {
            prompts().error(this, error);
            // Stops at the first failure. If the third of five cannot be removed, the first two
            // are gone and three remain, and the refresh below shows exactly that.
            break;
        }
    }
    refresh();
}

void ManagerWindow::sendPending()
{
    // Passing false skips the exit question and gives a notice when nothing is pending. The send
    // works on its own Outbox for the same folder, so this window must reload afterwards.
    sendPendingInteractive(this, folder_, false);
    refresh();
}

void ManagerWindow::editAccount()
{
    AccountDialog dialog(this, folder_);
    dialog.exec();
}

} // namespace mail
