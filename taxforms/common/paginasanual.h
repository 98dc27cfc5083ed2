// Unit PaginasAnual: the widgets that the wizards of the annual forms (347, 180 and 190) build
// their pages with: the grey page header (red while computing), the filtered boxes, the amount
// box, lists, labels with their buddies, wrapped notes and the grid of names with its editor and
// word-shift keys.
#pragma once

#include "taxforms/common/asistenteanual.h"

#include <QStringList>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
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
