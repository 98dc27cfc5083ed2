// Unit EdMaestro: what the record editors of customers, suppliers and agents share.
//
// Their codes are digits right-aligned with zeros (6 for customers and suppliers, 3 for agents):
// the code edit takes digits only, a short code is filled with zeros when the edit is left, and a
// code that belongs to another record turns the editor into that record's editor (with a beep),
// so a duplicate is never stored and never reported as an error. Customers and suppliers also
// share the tax identifier completed with its check letter (CompletarNIF), the fiscal name,
// address and town that follow the general ones while they are equal, and the buttons that write
// to the e-mail address and open the web site through the program's safe address service
// (AbrirURL, core/serviciosventanas.h).
//
// Also here, the bound controls these editors need besides the line edit and the check box: an
// editable combo on a text field and a group of radio buttons on a field.
// Everything runs on the GUI thread.
#pragma once

#include "frame/editor.h"

#include "platform/db/field.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QComboBox>
#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QAbstractButton;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace db {
class DataSource;
class Field;
} // namespace db

// The address the web button opens for a site as stored: "http://" and the site, or the site as
// it stands when it was typed with its scheme.
QString DireccionSitio(const QString &sitio);

// ---- Bound controls ----

// An editable combo on a character field: shows the field's text, offers a list of values, and
// writes the text when the user picks an item or leaves the combo.
class TDBComboLista : public QComboBox, public db::FieldLink {
    Q_OBJECT
public:
    explicit TDBComboLista(QWidget *parent = nullptr);
    // Replaces the offered values, keeping the text shown.
    void FijarLista(const QStringList &valores);

protected:
    void showField(db::Field *field) override;
    bool differs(db::Field &field) const override;
    void writeField(db::Field &field) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A group of radio buttons on a field: the button whose value equals the field's text is checked;
// a click writes its value at once.
class TDBGrupoOpciones : public QGroupBox, public db::FieldLink {
    Q_OBJECT
public:
    TDBGrupoOpciones(const QString &titulo, QWidget *parent = nullptr);
    // Adds a button with its caption and the value it stands for.
    QRadioButton *AnadirOpcion(const QString &titulo, const QString &valor);
    QList<QRadioButton *> Botones() const { return botones_; }

protected:
    void showField(db::Field *field) override;
    bool differs(db::Field &field) const override;
    void writeField(db::Field &field) override;

private:
    QString Marcado() const;
    QList<QRadioButton *> botones_;
    QStringList valores_;
};

// ---- The editor base ----

class TEdMaestro : public TVEditor {
    Q_OBJECT
public:
    // The editor of the master table `tabla` (in DirDatos, by CODIGO) whose codes are `anchoCodigo`
    // digits. The descendant makes the code edit (CrearEditCodigo) and its other controls.
    TEdMaestro(QWidget *propietario, const QString &tabla, int anchoCodigo);
    ~TEdMaestro() override;

    // New: the next code of the table (SiguienteCodigo without series) on an appended record,
    // with the descendant's initial values; existing: the browse's current record in edit mode
    // (waiting for a lock held elsewhere). Then the base shows the editor.
    bool Editar(bool nuevo, bool modal) override;

    // Leaving the code edit: unless the record is only on view, a code shorter than its width is
    // filled with zeros on the left.
    void EditCODIGOExit();

    // The texts of the boxes these editors show besides the base's.
    static inline const QString TextoIBANyBIC =
        QStringLiteral("IBAN y BIC deben estar los dos rellenos o los dos en blanco.");

    db::DataSource *Fuente;
    db::DBEdit *EditCODIGO = nullptr;

protected:
    // The values of a new record besides its code.
    virtual void ValoresIniciales() {}

    // The code edit with its label above it, at its place in `padre`.
    db::DBEdit *CrearEditCodigo(QWidget *padre, const QString &titulo, QRect geometria);
    // A bound line edit with its label above it (the label's buddy).
    db::DBEdit *Edit(QWidget *padre, const char *campo, const QString &titulo, QRect geometria);
    // Binds a control to the field and returns it.
    template <typename T>
    T *Enlazar(T *control, const char *campo)
    {
        control->setDataSource(Fuente);
        control->setDataField(QString::fromLatin1(campo));
        return control;
    }
    static QLabel *Etiqueta(const QString &texto, QWidget *padre, QPoint lugar, QWidget *companero);

    // Upper case as typed; characters outside the pattern refused (typed or pasted).
    static void SoloPatron(QLineEdit *edit, const QString &patron);

    // The tax identifier of customers and suppliers: upper case, digits, letters, "-", "." and
    // "/" only, and a number completed with its check letter when stored.
    void PrepararCIF(db::DBEdit *edit);
    // The general edit of NOMBRE, DIRECCION or CIUDAD: its fiscal twin (the field's name and "F")
    // follows it while the two were equal when the edit was entered.
    void PrepararGemelo(db::DBEdit *edit);
    // The e-mail and web edits with their buttons: a click (or Ctrl+Enter in the edit) writes to
    // the address or opens "http://" and the site; nothing when the edit is empty.
    void PrepararContacto(db::DBEdit *correo, QToolButton *botonCorreo, db::DBEdit *web,
                          QToolButton *botonWeb);

    // The required fields in order: the first blank one is reported (CampoObligatorio) and
    // false returned.
    bool Obligatorios(const QList<std::pair<QWidget *, QString>> &campos);

    // Hooks set on the table's fields, taken away when the editor goes.
    void Enganchar(const QString &campo, db::Field::SetTextHook alEscribir,
                   db::Field::ChangeHook alCambiar = {});

    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void TablaCODIGOChange(db::Field &campo);
    void EditNOMBREEnter(db::DBEdit *edit);
    void EditNOMBREChange(db::DBEdit *edit);

    const int anchoCodigo_;
    QList<QString> enganchados_;
    QList<db::DBEdit *> gemelos_;
    QString campoGemelo_; // the twin of the general edit last entered
    bool seguirGemelo_ = false;
    db::DBEdit *editCorreo_ = nullptr, *editWeb_ = nullptr;
    QToolButton *botonCorreo_ = nullptr, *botonWeb_ = nullptr;
};

// ---- Customers and suppliers ----

// The part of the customers' and suppliers' editors that is the same in both: the pages "Datos
// generales" and "Datos comerciales"; on the first, the code, name, tax identifier, address,
// telephone and town, and the group "Datos fiscales" with the fiscal name, address and town that
// follow the general ones; the e-mail and web edits with their buttons; on the second, the three
// free fields.
class TEdTercero : public TEdMaestro {
    Q_OBJECT
public:
    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    db::DBEdit *EditNOMBRE, *EditDIRECCION, *EditCIUDAD, *EditCIF;
    db::DBEdit *EditNOMBREF, *EditDIRECCIONF, *EditCIUDADF;
    db::DBEdit *EditTELEFONO;
    db::DBEdit *EditDORIZEV = nullptr, *EditURL = nullptr;
    QToolButton *RCorreo = nullptr, *RUrl = nullptr;
    db::DBEdit *EditLIBRE1 = nullptr, *EditLIBRE2 = nullptr, *EditLIBRE3 = nullptr;

protected:
    // The editor of `tabla` (six-digit codes) captioned `titulo`, its panel `alto` high with the
    // buttons at its foot; the pages and the first page's general edits are made, and the fiscal
    // group, `altoFiscales` high, with its three edits at its top (the descendant may add more).
    TEdTercero(QWidget *propietario, const QString &tabla, const QString &titulo, int alto,
               int altoFiscales);

    // The e-mail and web edits with their buttons across the first page at height `y`.
    void CrearContacto(int y);
    // The group of the free fields on the second page at height `y`.
    void CrearLibres(int y);

    QGroupBox *CajaFiscales;
};
