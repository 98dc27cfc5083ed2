// TMayusculas: the validator of the edits where codes, tax identifiers, bank codes and passwords
// are typed. Letters turn to upper case as they are typed or pasted, so a code is the same
// however the keyboard stood; with a pattern, a text outside it is refused whole.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QValidator>

class TMayusculas : public QValidator {
public:
    // `patron` is a regular expression the whole text must match; empty accepts any text.
    explicit TMayusculas(QObject *padre, const QString &patron = QString());
    State validate(QString &texto, int &posicion) const override;

private:
    QRegularExpression patron_;
};
