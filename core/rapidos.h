// Unit Korvel: the quick buttons beside edits, for dates (TRFecha), numbers (TRNumero) and
// lookups in master files (TRBase).
//
// A quick button is bound to its edit with setCampoEdit: it stands at the edit's right (when it
// shares the edit's parent outside any layout) and watches the edit's keys and its leaving, so the
// edit gains the button's shortcuts: Ctrl+Enter opens the calendar, calculator or lookup; in a
// date edit H gives today, Up and Down move a day (with Ctrl a month), Ctrl+End and Ctrl+Home go to
// the month's last and first day (with Shift the year's); Alt+Enter takes the current record of a
// master's browse window. Leaving a date edit completes the date; leaving a lookup edit checks the
// code against its file. The edit's own handling of leaving (its editingFinished, a bound edit's
// write of its field) runs first and sees the text as typed. Rebinding lets the old edit go.
// Today is the program clock's (core/reloj.h). GUI thread only.
#pragma once

#include "core/ventanasfichero.h"

#include <QPointer>
#include <QToolButton>

class QLineEdit;
class TEditConPropuesta;

class TRapido : public QToolButton {
    Q_OBJECT
public:
    explicit TRapido(QWidget *parent = nullptr);
    ~TRapido() override;

    QLineEdit *CampoEdit() const { return edit_; }
    // Binds the button to the edit (nullptr: to none), letting the previous edit go.
    void setCampoEdit(QLineEdit *edit);

protected:
    // What a click does, after the ordinary click.
    virtual void Pulsado() = 0;
    // The key in the edit: true when the button took it (the edit does not see it).
    virtual bool TeclaEdit(QKeyEvent *tecla) = 0;
    // After the edit's own handling of leaving.
    virtual void SalidaEdit() {}
    virtual void Enlazado(QLineEdit *anterior) { (void)anterior; }

    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void EnfocarEdit();

private:
    QPointer<QLineEdit> edit_;
    bool saliendo_ = false;
};

// The calendar button of a date edit.
class TRFecha : public TRapido {
    Q_OBJECT
public:
    explicit TRFecha(QWidget *parent = nullptr);

    // The year typed dates are completed in, and in which H gives today's day and month; 0 the
    // current year.
    int ForzarAno() const { return forzarAno_; }
    void setForzarAno(int ano) { forzarAno_ = ano; }

    // Today as H gives it: with ForzarAno, today's day and month in that year (29 February in a
    // year without it gives the 28th).
    QDate HoyForzado() const;

protected:
    void Pulsado() override;
    bool TeclaEdit(QKeyEvent *tecla) override;
    void SalidaEdit() override;

private:
    int forzarAno_ = 0;
};

// The calculator button of a numeric edit.
class TRNumero : public TRapido {
    Q_OBJECT
public:
    explicit TRNumero(QWidget *parent = nullptr);

protected:
    void Pulsado() override;
    bool TeclaEdit(QKeyEvent *tecla) override;
};

// The lookup button of an edit holding a code, a name or a document number of a file.
// Click: the modal pick of the file's browse window (with Alt held: its current record); leaving
// the edit: the check of the typed code. Each that gives the edit a value emits OnSelecciona.
// The table work is the data module's (TDM1::BuscarEnFichero, TomarDeFichero, ValidarCodigo).
class TRBase : public TRapido {
    Q_OBJECT
public:
    explicit TRBase(QWidget *parent = nullptr);

    // The file; the button is enabled only while the file has a registered browse window.
    TArchivo Archivo() const { return archivo_; }
    void setArchivo(TArchivo archivo);
    // The field of the chosen record written into the edit ("CODIGO", "NOMBRE", "NUMERO"...), up
    // to 10 characters.
    const QString &Devuelve() const { return devuelve_; }
    void setDevuelve(const QString &campo) { devuelve_ = campo.left(10); }
    // The tag the typed value is checked by, up to 10 characters.
    const QString &Indice() const { return indice_; }
    void setIndice(const QString &tag) { indice_ = tag.left(10); }

    // The user changed the edit's text since it was last checked or filled from the file.
    bool Modificado() const;
    void setModificado(bool modificado);

signals:
    // A value was taken from the file.
    void OnSelecciona();

protected:
    void Pulsado() override;
    bool TeclaEdit(QKeyEvent *tecla) override;
    void SalidaEdit() override;
    void Enlazado(QLineEdit *anterior) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void ActualizarHabilitado();

    TArchivo archivo_ = arClientes;
    QString devuelve_;
    QString indice_;
    Qt::KeyboardModifiers pulsacion_;
    bool modificado_ = false;
    QMetaObject::Connection tecleo_;
};
