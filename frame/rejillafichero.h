// The drawing of a browse window's grid cells by the drawing kind of their field.
//
// The kinds the browse draws itself: 6 a white cell with a green dot 9 x 9 while the logical
// value is false or null (a document not yet invoiced), 11 a black circled digit coloured by the
// digit, 14 "Sí", "No" or "Sólo el <tax name>" (the deductibility of an expense), 15 the text and
// then the window's DibujaCeldaEspecial. Kinds 4, 8 and 12 are centred; other texts come from the
// grid's model (TextoCampo) with their colour and alignment; a text that is the single character
// of code 1 is a light-blue curved arrow. Nothing is drawn while the window's display updates are
// stopped; an empty table or a null value (kinds other than 6 and 8) gives an empty cell.
#pragma once

#include <QColor>
#include <QString>
#include <QStyledItemDelegate>

class TFicheros;

// The circled digit of kind 11 for a value, and its colour; an empty text for a value that does
// not start with a digit.
QString DigitoCircular(const QString &valor);
QColor ColorDigito(int digito);
// The text of kind 14 for a value: 0 "Sí", 1 "No", 2 or more "Sólo el " + NombreIVA; empty for a
// negative value.
QString TextoDeducible(int valor);

class TDibujoRejilla : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDibujoRejilla(TFicheros *ficheros, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    TFicheros *ficheros_;
};
