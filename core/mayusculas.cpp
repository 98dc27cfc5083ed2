/*
 * Upper-cases the edit's text in place before testing it, so patterns are matched against
 * capitals.
 */
#include "core/mayusculas.h"

TMayusculas::TMayusculas(QObject *padre, const QString &patron)
        : QValidator(padre),
          patron_(patron.isEmpty() ? QRegularExpression()
                                   : QRegularExpression(QStringLiteral("^(?:%1)$").arg(patron)))
{
}

QValidator::State TMayusculas::validate(QString &texto, int &) const
{
    texto = texto.toUpper();
    if (patron_.pattern().isEmpty())
        return Acceptable;
    // A half-typed text gets Invalid too, unless the pattern accepts it.
    return patron_.match(texto).hasMatch() ? Acceptable : Invalid;
}
