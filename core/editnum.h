// Unit Korvel: the numeric edits, plain (TEditNum) and bound to a numeric field (TDBEditNum).
//
// Amounts, prices, percentages, quantities and counts are typed in these two edits. They take
// only what makes a number (digits, one decimal comma, a minus sign that toggles), show the value
// with thousands separators and the currency's or unit's name while not focused and as a bare
// number while focused, may be whole-valued, non-negative, in pesetas or in euros, and follow the
// window's currency switch (core/barraestado.h). A small triangle in the bottom-right corner shows
// the currency in its colour; with the setting SugerenciasMoneda the hint of an amount gives it in
// the other currency.
//
// Exact values: an edit keeps the exact value of the last change the user typed or the program
// set, in the currency it was given in. A currency switch only shows that value converted; Valor
// returns the converted exact value, and switching back returns the value first given (1000
// pesetas shown as 6,01 euros come back as 1000). Any new typing replaces it. The bound edit keeps
// its field in the record's currency: in a record being changed the switch writes the field from
// the exact value, never from the previously converted one.
#pragma once

#include "core/basico.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QLineEdit>

class QKeyEvent;

// The exact value behind a numeric edit.
class TValorExacto {
public:
    // The value the user typed or the program set, in the currency it was given in.
    void Fijar(double valor, TMoneda moneda)
    {
        valor_ = valor;
        moneda_ = moneda;
    }
    double Valor() const { return valor_; }
    TMoneda Moneda() const { return moneda_; }
    // The value in `moneda`: itself in its own currency, and when either side is moNinguna;
    // otherwise converted at 166,386 pesetas to the euro and snapped to an integer within 0,001
    // (AjustarEntero), then, with `entero`, rounded to the currency's units (RedondearImporte).
    double En(TMoneda moneda, bool entero) const;

private:
    double valor_ = 0;
    TMoneda moneda_ = moNinguna;
};

// ---- Pieces shared by both edits (no window needed) ----

// The text of a value for typing: no thousands separators, no name, at most 3 decimals in
// pesetas and 5 otherwise; zero gives an empty text.
QString TextoParaTeclear(TMoneda moneda, double valor);
// The text of a value while not typing: FormatoImporte, and for no currency a blank and the
// unit's name when there is one ("12,5 %").
QString TextoMostrado(TMoneda moneda, const QString &unidades, double valor);
// The hint of an amount: the value in the other currency, rounded and formatted with its name;
// empty for no currency, for a value that is 0 there, or with SugerenciasMoneda off.
QString SugerenciaMoneda(TMoneda moneda, double valor);
// The count typed into any edit: TextoAEntero of its text.
qint64 ValorEntero(const QLineEdit *control);

// What a numeric edit does with a key.
enum class TTeclaNumerica {
    Pasar, // the edit's ordinary handling (digits, deletion, navigation, shortcuts, Enter)
    Anular, // refused with a beep
    Decimal, // the decimal comma goes in
    Signo, // the leading minus sign toggles
};
TTeclaNumerica ClasificarTeclaNumerica(const QKeyEvent *tecla, const QString &texto, bool entero,
                                       TMoneda moneda, bool negativo);
// Toggles the leading minus sign, the caret keeping its place among the digits; as typing.
void CambiarSigno(QLineEdit *edit);

// ---- The plain edit ----

class TEditNum : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditNum(QWidget *parent = nullptr);

    // The value is kept in whole units of its currency (none for pesetas and no currency, cents
    // for euros); the decimal key is refused except in euros.
    bool Entero() const { return entero_; }
    void setEntero(bool on) { entero_ = on; }
    // The currency; a change converts the value shown (see the header).
    TMoneda Moneda() const { return moneda_; }
    void setMoneda(TMoneda moneda);
    // The unit shown after the value without currency ("%"), up to 10 characters; setting it
    // makes the edit currency-less. Following the currency it is "Ptas", "Euros" or empty.
    const QString &Unidades() const { return unidades_; }
    void setUnidades(const QString &unidades);
    // The minus key is allowed. On by default.
    bool Negativo() const { return negativo_; }
    void setNegativo(bool on) { negativo_ = on; }

    // The exact value in the edit's currency; 0 for an empty edit.
    double Valor() const;
    // The program sets the value (in the edit's currency).
    void setValor(double valor);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void AlCambiar(const QString &texto);
    void Mostrar(const QString &texto);
    void ActualizarSugerencia();

    bool entero_ = false;
    TMoneda moneda_ = moNinguna;
    QString unidades_;
    bool negativo_ = true;
    TValorExacto valor_;
    bool reformateando_ = false;
};

// ---- The bound edit ----

class TDBEditNum : public db::DBEdit {
    Q_OBJECT
public:
    explicit TDBEditNum(QWidget *parent = nullptr);

    bool Entero() const { return entero_; }
    void setEntero(bool on) { entero_ = on; }
    TMoneda Moneda() const { return moneda_; }
    // A record on view (Browse) only changes the display: its field keeps the record's value and
    // takes the currency's formats. A record being changed (or an unbound edit) converts its
    // value from the exact one and writes it into the field.
    void setMoneda(TMoneda moneda);
    const QString &Unidades() const { return unidades_; }
    void setUnidades(const QString &unidades);
    bool Negativo() const { return negativo_; }
    void setNegativo(bool on) { negativo_ = on; }

    // The exact value in the edit's currency: what the user is typing, else the field's value
    // (or the exact value it was converted from).
    double Valor() const;

    // Sets the bound numeric field's formats for the currency: euros "0.#####" for typing and
    // "#,##0.00### " + Unidades for display; pesetas, or no currency on a field without display
    // format yet, "0.###" and "#,##0.###" (a blank and Unidades after it when there are some).
    // Without currency a field that has a display format keeps its formats; a field that is not
    // numeric takes none.
    void AjustarFormatos();

protected:
    void showField(db::Field *field) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ActualizarSugerencia();

    bool entero_ = false;
    TMoneda moneda_ = moNinguna;
    QString unidades_;
    bool negativo_ = true;
    TValorExacto valor_;
    bool convirtiendo_ = false;
};
