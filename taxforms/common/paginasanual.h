// Unit PaginasAnual: the widgets that the wizards of the annual forms (347, 180 and 190) build
// their pages with: the grey page header (red while computing), the filtered boxes, the amount
// box, lists, labels with their buddies, wrapped notes and the grid of names with its editor and
// word-shift keys; and the frame every annual wizard stands in (pages, buttons, Ctrl+Tab).
#pragma once

#include "taxforms/common/asistenteanual.h"

#include <QDialog>
#include <QSize>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TDLLNum;

// A page header: bold white text on grey.
QLabel *TituloAnual(const QString &texto, QWidget *padre);
// The header in red (computing, or a page that cannot go on) or back in grey.
void RojoAnual(QLabel *l, bool rojo);
// A line edit with its key filter (which also cuts to the length).
QLineEdit *EditAnual(QWidget *padre, const char *nombre, int longitud, TFiltroTeclas::TTipo tipo);
// An amount box in euros; without sign unless the caller allows it.
TDLLNum *ImporteAnual(QWidget *padre, const char *nombre);
QComboBox *ComboAnual(QWidget *padre, const char *nombre, const QStringList &elementos);
// A label whose accelerator moves to its companion.
QLabel *EtiquetaAnual(const QString &texto, QWidget *companero, QWidget *padre);
QLabel *NotaAnual(const QString &texto, QWidget *padre);

// The grid of names of page 2: row 0 is the declarant or withholder (company names), the others
// take persons' names. Enter opens and closes the cell editor; the arrows left and right, with
// the editor closed, call izquierda and derecha (the word shifts).
class TRejillaNombres : public QTableWidget {
public:
    explicit TRejillaNombres(QWidget *padre);
    std::function<void()> izquierda, derecha;

    bool Editando() const { return state() == EditingState; }
    // Commits and closes an open cell editor.
    void CerrarEditor();
    // The text of a row ("" when it has no cell).
    QString Texto(int fila) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// The text of the grid's current cell shifted a word to the left or to the right (the editor
// closed first); the grid keeps the focus.
void DesplazarCeldaNombres(TRejillaNombres *rejilla, bool izquierda);

// The year typed in a box; 0 when it is not a number.
int AnoDeTexto(const QString &texto);

// Writes the contact of the declarant ("Teléfono" and "Contacto", and before them the keys a form
// adds) into the company's settings file, section "Zareroz", through its locked save; shows the
// error when it cannot be saved. Nothing when the file is not known.
void GuardarContactoAnual(const QString &ficheroIni, const QList<QPair<QString, QString>> &claves);

// The frame of an annual form's wizard: its pages one at a time ("Notebook1"), "Salir" (Button4),
// "Ayuda" (Button3, disabled: there is no help content), "<<< &Anterior" and "&Siguiente >>>"; the
// last two also answer Ctrl+Shift+Tab and Ctrl+Tab anywhere in the window.
class TAsistenteAnual : public QDialog {
public:
    QStackedWidget *Notebook1 = nullptr;
    QPushButton *BtnSiguiente = nullptr, *BtnAnterior = nullptr, *Button3 = nullptr,
                *Button4 = nullptr;
    // Page 1's additional data, made by DatosAdicionales.
    QLineEdit *EditPresentacion = nullptr, *EditFirmante = nullptr, *EditCargo = nullptr,
              *EditTelefono = nullptr, *EditPersona = nullptr;
    // Page 2's names, made by GrupoNombres.
    QGroupBox *GroupDeclarados = nullptr;
    QTableWidget *StringGrid1 = nullptr;
    QPushButton *BtnIzq = nullptr, *BtnDer = nullptr, *BtnMas = nullptr, *BtnMenos = nullptr;

    // The buttons' captions of the last step and of the others.
    static const QString Siguiente, Terminar;

    virtual void BtnSiguienteClick() = 0;
    virtual void BtnAnteriorClick() = 0;

protected:
    TAsistenteAnual(const QString &nombre, const QString &titulo, QWidget *parent);
    // Lays the frame: `paginas` adds the pages to Notebook1 (made before the buttons, so that the
    // focus goes through the pages first); then the buttons, the page shown first and the size.
    void Montar(const std::function<void()> &paginas, int inicial, QSize tamano);
    // Page 1's "Datos adicionales (*=obligatorio)": the presentation date (normalised when the
    // box is left; "Fecha errónea." and cleared when it is not a date), the signer, the post, the
    // contact phone and person, laid out in the group returned.
    QGroupBox *DatosAdicionales(QWidget *padre);
    // Page 2's group of names under `titulo`: the grid at the left, how to edit it, the word
    // shifts (also the grid's arrows) and the add and remove buttons, whose handlers are the
    // wizard's.
    QGroupBox *GrupoNombres(const QString &titulo, QWidget *padre);
    // The add button's end, once the wizard has put the new entry in its list: `nombre` joins
    // `combo` (chosen when nothing was, then `elegir` runs), "&Siguiente >>>" is enabled and the
    // grid gets the name's row, made current, after the declarant's or withholder's row
    // (`primero`) when the grid was empty.
    void NombreAnadido(QComboBox *combo, const QString &nombre, const QString &primero,
                       const std::function<void()> &elegir);
    // The remove button's start, with the cell editor closed: the grid row to remove; -1 when no
    // row is current, or when it is the first one, whose `aviso` is shown instead.
    int FilaNombreAQuitar(const QString &aviso);
    // The remove button's end, once the wizard has taken row `fila`'s entry from its list: the
    // entry leaves `combo`, "&Siguiente >>>" is disabled when none is left, otherwise the first is
    // chosen and `elegir` runs; the grid row goes.
    void NombreQuitado(QComboBox *combo, int fila, const std::function<void()> &elegir);
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};
