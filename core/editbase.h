// Unit ControlesHint: the edits in which a code or a name of a master file is typed, plain
// (TEditBase) or bound to a field (TDBEditBase), with the key proposal.
//
// Each is served by the lookup button (TRBase, core/rapidos.h) bound to it, whose Archivo names the
// file and whose Devuelve names the field (also the index tag) the edit holds. While the user types,
// from the third character on, the edit looks for the one entry whose field begins with the text
// (letter case and the accents of vowels ignored): first the current record of the file's browse
// window when it is open, then the file's own table by its tag, where a unique candidate is one
// whose next entry does not also begin with the text. The proposal shows as the hint
// "Alt+Intro = " and the value just under the edit (while the option SugerenciasFichero is on) and
// Alt+Enter takes it, emitting the button's OnSelecciona. The table stays open, read-only, while
// the edit has the focus. A bound edit proposes only while its record is being changed.
// GUI thread only.
#pragma once

#include "platform/dbwidgets/dbcontrols.h"

#include <QLineEdit>
#include <QPointer>
#include <QString>

#include <memory>

class TRBase;

namespace db {
class Table;
}

// The key proposal an edit base holds.
class TEditConPropuesta {
public:
    virtual ~TEditConPropuesta();
    TEditConPropuesta(const TEditConPropuesta &) = delete;
    TEditConPropuesta &operator=(const TEditConPropuesta &) = delete;

    // The button serving the edit; set by the button when it is bound.
    TRBase *BotonFichero() const { return boton_; }
    void setBotonFichero(TRBase *boton) { boton_ = boton; }

    // The value proposed; empty when none.
    const QString &Propuesta() const { return propuesta_; }
    // Alt+Enter: with a serving button and a proposal, the proposal becomes the edit's value, the
    // text is selected and the button emits OnSelecciona; true. False, nothing done, otherwise.
    bool TomarPropuesta();
    // True while the proposal table is open (the edit has the focus and the file exists).
    bool TablaPropuestaAbierta() const { return tabla_ != nullptr; }

protected:
    explicit TEditConPropuesta(QLineEdit *edit);

    // The edit took the focus: the proposal table opens when the file exists.
    void EntrarPropuesta();
    // The edit lost it: hint hidden, proposal emptied, table closed.
    void SalirPropuesta();
    // The text changed.
    void CambioPropuesta();

    // Whether proposals may be made now (a bound edit: only while its record is changed).
    virtual bool PuedeProponer() const { return true; }
    // Writes the proposal taken as the edit's value.
    virtual void EscribirPropuesta(const QString &valor) = 0;

private:
    bool Buscar(const QString &texto);
    void Proponer(const QString &valor);

    QLineEdit *edit_;
    QPointer<TRBase> boton_;
    QString propuesta_;
    std::unique_ptr<db::Table> tabla_;
    QMetaObject::Connection cambio_;
};

class TEditBase : public QLineEdit, public TEditConPropuesta {
    Q_OBJECT
public:
    explicit TEditBase(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void EscribirPropuesta(const QString &valor) override;
};

class TDBEditBase : public db::DBEdit, public TEditConPropuesta {
    Q_OBJECT
public:
    explicit TDBEditBase(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool PuedeProponer() const override;
    void EscribirPropuesta(const QString &valor) override;
};
