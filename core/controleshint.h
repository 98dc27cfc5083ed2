// Unit ControlesHint: the floating cell hint of the program's grids and lists, the display text of
// a field by its kind, the list box with item hints and the edit that takes a dragged record.
//
// The cell hint is one small window for the whole process, laid exactly over a grid cell or list
// item whose text does not fit (it shows the whole text) or that holds an amount (it shows the
// amount in the other currency). It appears after the hint pause (PausasSugerencia; the short
// pause when it replaces one on screen), disappears after 5 seconds, and closes on the events of
// EsMensajeOcultaHint (core/serviciosventanas.h) unless it is a key proposal ("Alt+Intro = "). It
// is shown only while the application is active. The data grid with hints is core/hintdbgrid.h,
// the string grid core/hintstringgrid.h. Everything runs on the GUI thread.
#pragma once

#include "core/colores.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QString>

class QMimeData;
class THintDBGrid;

namespace db {
class Field;
}

// ---- The shared cell hint ----

// The hint pauses of the application, in milliseconds: before a hint shows, before one shows in
// place of another that was on screen, and how long it stays.
struct TPausasSugerencia {
    int Pausa = 500;
    int PausaCorta = 50;
    int Duracion = 5000;
};
TPausasSugerencia &PausasSugerencia();

// Asks for a hint over a cell of a control (the rectangle in the control's coordinates): a hint
// on screen closes at once (its text kept) and the short pause applies, otherwise the hint pause.
// When control, cell corner, text and colour are those held, nothing more happens (a pending hint
// stays pending, a hint just closed is not shown again); otherwise they are held and the hint
// shows after the pause, its left edge one pixel left of the cell's (or its right edge one pixel
// right of the cell's, when right-aligned) and its top one pixel above the cell's, at most 640
// pixels wide, on the colour given.
void MostrarSugerenciaCelda(QWidget *control, const QRect &celda, bool derecha,
                            const QString &texto, TColor color);
// Hides the hint and stops its pause; unless conservar, forgets its text, so that the same hint
// may be asked for again.
void OcultarSugerenciaCelda(bool conservar = false);
// False while the text held is a key proposal (begins with "Alt+Intro = "), true otherwise.
bool SugerenciaOcultable();

// What the hint holds and shows, for the controls and for tests.
QString TextoSugerencia();
QWidget *ControlSugerencia();
// The hint window while it is on screen; nullptr otherwise.
QWidget *VentanaSugerencia();

// ---- Display texts of fields ----

// The text of a field shown with a display kind, its colour (0: the cell's own) and whether it is
// right-aligned:
//   1  number with thousands separators and up to 3 decimals (FormatoImporte without currency)
//   2  amount in the record's currency (its logical field EURO) with the currency's short name,
//      in ColoresMonedaCelda of that currency
//   3  as 1, followed by "%"
//   4  "Sí" or "No" (left)
//   5  the rate of the workstation's VAT table entry the field holds, as 3 (an index outside the
//      table gives an empty text)
//   6  empty
//   13 the company's expense heading at the field's value (left; a value outside the list shows
//      the value itself)
//   20 amount in euros, in the euro colour
//   23 a document number without its series (left)
//   any other: the field's display text (left).
void TextoCampo(const db::Field &campo, int tipo, QString &texto, TColor &color, bool &derecha);

// ---- THintListBox ----

// A list box whose items show their whole text in a hint when it does not fit (with
// SugerenciasLargo on and the list's window active).
class THintListBox : public QListWidget {
    Q_OBJECT
public:
    explicit THintListBox(QWidget *parent = nullptr);
    ~THintListBox() override;

    bool ShowItemHint() const { return showItemHint_; }
    // Turning it off hides the hint.
    void setShowItemHint(bool on);
    TColor ItemHintColor() const { return itemHintColor_; }
    void setItemHintColor(TColor color) { itemHintColor_ = color; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool showItemHint_ = true;
    TColor itemHintColor_ = clInfoBk;
    int ultimo_ = -1;
};

// ---- TDragEdit ----

// An edit that takes a record dragged out of a data grid (THintDBGrid): it accepts the drag when
// the grid's table has the field CampoDrop, and on the drop its window comes to the front, it
// takes the focus and its text becomes that field's value in the grid's current record.
class TDragEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDragEdit(QWidget *parent = nullptr);

    // Up to 10 characters.
    const QString &CampoDrop() const { return campoDrop_; }
    void setCampoDrop(const QString &campo) { campoDrop_ = campo.left(10); }

    // The grid whose drag brings these data, when the edit takes them; nullptr otherwise.
    THintDBGrid *Acepta(const QMimeData *datos) const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString campoDrop_;
};
