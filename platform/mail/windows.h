// The e-mail module's windows: compose, the manager ("Administrador de correo-e"), the account
// and the progress of a send, with the questions and messages they show.
//
// The windows are thin: the outbox (outbox.h), the account (account.h), the keyring
// (passwords.h) and the sending (smtp.h) do the work. Questions, notices and the password are
// asked through Prompts, which the program points at its own message boxes and tests at their
// answers. GUI thread only.
#pragma once

#include "platform/mail/account.h"
#include "platform/mail/message.h"
#include "platform/mail/outbox.h"
#include "platform/mail/smtp.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTextEdit;

namespace mail {

// ---- Questions and notices ----

struct Prompts {
    std::function<bool(QWidget *, const QString &)> confirm; // Yes / No
    std::function<void(QWidget *, const QString &)> inform;
    std::function<void(QWidget *, const QString &)> error;
    // The password of `user` at `server`; none when the user cancels.
    std::function<std::optional<QString>(QWidget *, const QString &user, const QString &server)>
        password;
};
// The current prompts (message boxes and an input dialog unless replaced).
const Prompts &prompts();
// Replaces the prompts a member at a time (null members keep the current ones); returns the
// previous set.
Prompts setPrompts(const Prompts &replacement);

// ---- Compose ----

// One message: "Para" (recipients separated by "; "), "Asunto", the body and the attachments.
// Handed a draft, it gives the edited message back on OK ("Aceptar", which refuses recipients
// that are not one address each, and an empty list). Read-only shows a sent message.
class ComposeDialog : public QDialog {
    Q_OBJECT
public:
    ComposeDialog(QWidget *parent, const Message &draft, bool readOnly = false);
    Message message() const;

    void accept() override;

private:
    void addAttachment();
    void removeAttachment();
    void refreshAttachments();

    Message draft_;
    QLineEdit *to_;
    QLineEdit *subject_;
    QTextEdit *body_;
    QListWidget *attachments_;
    QList<Attachment> files_;
};

// ---- Account ----

// The account of the module's folder, and its password (kept in the keyring, never in the
// account's file). OK writes both.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    AccountDialog(QWidget *parent, const QString &folder);
    void accept() override;

private:
    QString folder_;
    QLineEdit *sender_, *name_, *server_, *user_, *password_;
    QSpinBox *port_;
    QComboBox *security_;
};

// ---- Sending ----

// Shows the progress of a send of the outbox's pending messages (SendJob) and closes itself
// when the job ends; "Cancelar" stops after the message being sent.
class SendDialog : public QDialog {
    Q_OBJECT
public:
    SendDialog(QWidget *parent, const QString &folder, const Account &account,
               const QString &password);

    struct Failure {
        QString subject;
        QString reason;
    };
    int sent() const { return sent_; }
    bool cancelled() const { return cancelled_; }
    bool loginDenied() const { return loginDenied_; }
    const QList<Failure> &failures() const { return failures_; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Esc and the close box cancel as "Cancelar" does

private:
    SendJob job_;
    QLabel *label_;
    QProgressBar *bar_;
    QPushButton *cancel_;
    int sent_ = 0;
    bool cancelled_ = false;
    bool loginDenied_ = false;
    bool started_ = false;
    QList<Failure> failures_;
};

// Sends the pending messages of the module's folder with the progress window, after what a user
// needs: nothing at all when none is pending and `onExit` (else a notice that none is); at exit,
// a question first; the account asked for when it is not complete; the password from the
// keyring or asked. Ends with a notice of what was sent and, for each message that was not, its
// reason (they stay pending). A refused password is forgotten. Returns the number sent.
int sendPendingInteractive(QWidget *parent, const QString &folder, bool onExit);

// ---- Manager ----

// "Administrador de correo-e": the pending and the sent messages, each with its date,
// recipients, subject, attachments and, when pending, the reason of its last failure.
// "Nuevo..." composes and queues, "Abrir..." edits a pending message (or shows a sent one),
// "Suprimir" deletes the chosen messages after asking, "Enviar" sends the pending ones,
// "Cuenta..." edits the account.
class ManagerWindow : public QDialog {
    Q_OBJECT
public:
    ManagerWindow(QWidget *parent, const QString &folder);

    void refresh();
    void newMessage();
    void openSelected();
    void deleteSelected();
    void sendPending();
    void editAccount();
    // Shows the sent messages instead of the pending ones.
    void showSent(bool sent);

private:
    QByteArray selectedId() const;

    QString folder_;
    Outbox outbox_;
    QComboBox *view_;
    QTableWidget *table_;
    QList<OutboxEntry> entries_;
};

// Composes a new message from a draft and queues it on OK; true when it was queued. A queuing
// failure is shown and the window stays open with what was typed.
bool composeAndQueue(QWidget *parent, const QString &folder, const Message &draft);

} // namespace mail
