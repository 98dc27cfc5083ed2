// Unit calculadora: the program's pocket calculator.
//
// Every numeric field can open it on its value and take the result back (TRNumero, the numeric
// cells of grids); the main window opens it on zero as a tool window. It evaluates what is typed
// key by key with operator precedence (powers before products and quotients before sums and
// differences, operators of equal priority from left to right), up to five levels of brackets, a
// memory, percentages and the clipboard.
//
// TCalculadora is the machine behind the keys and needs no window; TVCalculadora is its window.
// A key that fails (division by zero, a power of a base that is not positive, an overflow) clears
// the whole calculation and shows "- ERROR -  "; no key ever throws.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QPushButton;

// The operators, by their codes.
enum TOperadorCalculadora : quint8 {
    opSuma = 0,
    opResta = 1,
    opProducto = 2,
    opCociente = 3,
    opPotencia = 4,
};

// Priority of an operator: 1 sums and differences, 2 products and quotients, 3 powers.
int PrioridadOperador(TOperadorCalculadora op);

// The character of an operator on its button and on the display: "+", "-", "×", "÷", "^".
QString CaracterOperador(TOperadorCalculadora op);

// The value with the calculator's display mask "#,##0.#####" (1.234,5; 0,33333).
QString FormatoCalculadora(double valor);

class TCalculadora {
public:
    // A cleared calculator (AC) with an empty memory.
    TCalculadora();

    // ---- Keys ----
    // Each is what its button or key does; none throws (see the unit's comment).
    void PulsaNumero(int digito); // 0..9
    void PulsaPunto();
    void PulsaBor(); // deletes the last character typed
    void PulsaC(); // clears the number on the display
    void PulsaAC(); // clears the whole calculation (not the memory)
    void PulsaOperador(TOperadorCalculadora op);
    void PulsaRETURN(); // "="
    void PulsaPORCENTAJE(); // the value as a percentage of the operand before the last operator
    void PulsaSIGNO();
    void PulsaABRE(); // a bracket opens, up to five
    void PulsaCIERRA();
    void PulsaMIN(); // memory := value
    void PulsaMR(); // value := memory
    void PulsaMem(bool sumar); // M+ and M-
    void PulsaEuro(); // loads 166,386 (pesetas to the euro)

    // ---- Clipboard ----
    // The value as plain text: "," decimal, no thousands separators, every digit it has.
    QString TextoPortapapeles() const;
    // A text read as a number ("," decimal; "." when it holds no ","): the display is cleared and
    // shows it. False, nothing changed, when the text is not a number.
    bool Pegar(const QString &texto);

    // Starts from AC with the value shown as a result: a digit replaces it, an operator goes on
    // from it.
    void Empezar(double valor);

    // ---- What is shown ----
    double Valor() const { return valor_; }
    double Memoria() const { return memoria_; }
    // The display's text, always ending with two blanks ("0  ", "2,5  ", "- ERROR -  ").
    const QString &Pantalla() const { return pantalla_; }
    // The operator label: the last operator, "=" after a result, "2)]" after a bracket closed
    // back to level 2.
    const QString &Operador() const { return operador_; }
    // The "M" indicator is lit (the memory was not zero after the last Min, M+ or M-).
    bool MemoriaEncendida() const { return memoriaEncendida_; }
    // The bracket level, 1 outermost to 6.
    int Nivel() const { return nivel_; }
    // Entries waiting for their right operand at the current level (0 to 3).
    int Pendientes() const { return int(pilas_[nivel_].size()); }

private:
    struct Pendiente {
        double valor;
        TOperadorCalculadora op;
    };

    template <typename F>
    void Proteger(F &&accion);
    void MostrarErrorCalculadora();
    void MostrarValor();
    void MostrarTexto(const QString &texto);
    double Apilar(TOperadorCalculadora op, double valor);
    double CerrarNivel(double valor);
    double EvaluarTodo(double valor);
    void VaciarSiResultado();
    void QuitarIgual();

    double valor_ = 0;
    double memoria_ = 0;
    QString entrada_;
    int nivel_ = 1;
    std::array<QList<Pendiente>, 7> pilas_; // levels 1..6; 0 unused
    bool nuevoNumero_ = true;
    bool resultado_ = false;
    bool memoriaEncendida_ = false;
    QString pantalla_;
    QString operador_;
};

// The calculator window ("Calculadora"): a display, the operator label, the memory indicator and
// the buttons, all keys as the buttons' hints say.
class TVCalculadora : public QDialog {
    Q_OBJECT
public:
    explicit TVCalculadora(QWidget *parent = nullptr);

    // Runs the calculator modally on the value: true, with the value replaced by the result, when
    // the user closed it with Ctrl+Enter or the accept button; false, the value untouched, when
    // with Escape.
    bool Calcular(double &valor);

    // Makes it a tool window with a title bar, keeping its client size (it is borderless
    // otherwise).
    void VentanaHerramienta();

    TCalculadora &Maquina() { return maquina_; }

    QLabel *PantallaPanel;
    QLabel *LabelOp;
    QLabel *LabelM;
    QPushButton *BitBtn1;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *Boton(const QString &nombre, const QString &titulo, const QString &pista,
                       std::function<void()> accion);
    void Mostrar();

    TCalculadora maquina_;
};
