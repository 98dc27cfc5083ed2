// Unit Clave: TVClave, the "Acceso restringido" dialog of a company's access password.
//
// A company may be protected by a password, asked before it is opened, modified, deleted or
// optimised and before the company editor jumps to it. The password itself is never stored:
// EMPRESA.CLAVE holds its salted hash (core/crc.h); an older CRC text is still accepted and is
// replaced by a hash at the first correct password. Passwords are typed in upper case, up to 10
// characters, echoed as "#".
//
// Two uses, one dialog object each, created by the caller and freed after the answer: asking for
// the password of a company (PedirClave) and changing the open company's password (ModificarClave),
// where the caller stores the new text. Everything runs on the GUI thread.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

class TVClave : public QDialog {
    Q_OBJECT
public:
    // FormCreate: the dialog in ask mode; the companies table is EMPRESA.DBF in DirRed.
    explicit TVClave(QWidget *propietario = nullptr);

    // The password of the company of the code: true at once, showing nothing, when the company has
    // none (or is not in the table); otherwise the dialog is shown and the answer is true exactly
    // when the user typed it right. The table is read afresh, so a password changed on another
    // workstation applies at once. A correct password whose stored text is an older CRC text
    // replaces it by a hash when the table's CLAVE is wide enough. Throws db::EngineError when
    // EMPRESA cannot be read.
    bool PedirClave(const QString &codigo);

    // Changes the open company's password (EmpresaCodigo): texto is its current stored text,
    // which the user must match first (with none, the dialog opens on the new password). True
    // when the user chose a new password: texto then holds its stored text (empty for no
    // password), which the caller stores. A stored text longer than maximo (an older, narrower
    // CLAVE) is refused with a message and never cut: the answer is then false and texto
    // unchanged.
    bool ModificarClave(QString &texto, int maximo);

    // The message of a wrong password, and of a new password that the table cannot hold.
    static inline const QString TextoClaveIncorrecta = QStringLiteral("La clave no es correcta.");
    static inline const QString TextoSinClave =
        QStringLiteral("¿Está seguro de querer dejar esta empresa sin clave de acceso?");
    static QString TextoClaveNoCabe(int maximo);

    QLabel *Label1;
    QLineEdit *Edit1; // the current password
    QPushButton *BitBtn1; // its OK
    QPushButton *BotonAyuda; // visible and disabled: no help content exists
    QFrame *Bevel1;
    QLabel *Label2;
    QLineEdit *Edit2; // the new password
    QLabel *Label3;
    QLineEdit *Edit3; // the new password again
    QPushButton *BitBtn2; // "&Modificar"
    QPushButton *BitBtn4; // "&Cancelar"
    QStatusBar *StatusBar1;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void LeerClave();
    void BitBtn1Click();
    void Edit2Change();
    void BitBtn2Click();
    void ParteNueva(bool visible);
    void RenovarTextoAntiguo(const QString &clave);

    QString codigo_;
    QString almacenado_;
    QString nuevo_;
    int maximo_ = 0;
    bool modificar_ = false;
    bool delLlamador_ = false;
};
