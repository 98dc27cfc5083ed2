// Unit SeleccionarColor: TVSelCol, the "Selección de color" dialog in which the user chooses the
// colour code of an entry of the company's colour list: a plain colour or one of four patterns
// drawn with a principal and a secondary colour (core/seleccioncolor.h holds the rules).
//
// The caller creates it, calls Iniciar with the row's code and Elegir, and on true reads Codigo.
// Everything runs on the GUI thread.
#pragma once

#include "core/dialogo0.h"
#include "core/seleccioncolor.h"

#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TVSelCol : public TVDialogo0 {
    Q_OBJECT
public:
    explicit TVSelCol(QWidget *parent = nullptr);

    // Loads a code: the colours, the swatches, and the focus on the button of its pattern.
    void Iniciar(const QString &codigo);
    // Shows the dialog modally; true when a result button closed it (Codigo then holds the code).
    bool Elegir();
    const QString &Codigo() const { return seleccion_.Codigo; }
    const TSeleccionColor &Seleccion() const { return seleccion_; }

    // The platform's colour dialog, replaceable by tests: given the current colour, the chosen
    // one, or false when the user cancelled.
    std::function<bool(TColor actual, TColor &elegido)> PedirColor;

    static inline const QString TextoColoresParecidos =
        QStringLiteral("Los colores principal y secundario no pueden ser tan parecidos.\rSe va a "
                       "modificar el color secundario.");

    QPushButton *Button1; // "Seleccionar color &principal"
    QPushButton *Button2; // "Seleccionar color &secundario"
    QPushButton *BitBtn8; // "&Intercambiar"
    QPushButton *BitBtn[5]; // "&Liso", "Listas &horizontales", "Listas &verticales", "&Cuadros",
        // "&Estampado": patterns '0' to '4'
    QLabel *Label1; // "Código de &recuperación:"
    QLineEdit *Edit1; // upper case, up to 7 characters
    QPushButton *Button3; // "Rec&uperar color"
    QPushButton *BotonAyuda; // visible and disabled: no help content exists
    QPushButton *BotonCancelar;

    // Handlers, public for the tests as the user's actions.
    void Button1Click(bool secundario);
    void BitBtn1Click(int patron);
    void BitBtn8Click();
    void Edit1Change();
    void Button3Click();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // The button of the loaded code's pattern takes the focus.
    void AlMostrar() override;

private:
    void Refrescar();
    void DibujarBoton(QPushButton *boton, const QString &codigo, TColor contorno);

    TSeleccionColor seleccion_;
    int activo_ = 0; // the result button of the loaded code's pattern
};
