/*
 * Answers from one fixed table which keys and subkeys exist and when the additional data apply,
 * for both the data page and the file writer.
 */
#include "taxforms/vorm180y190/cifras190.h"

namespace {

// Subkeys of A to L.
constexpr int Subclaves[12] = {0, 3, 0, 0, 0, 2, 3, 4, 2, 0, 2, 21};

} // namespace

const QStringList &ListaClaves190()
{
    // The order matters: a key's position here is its letter minus "A".
    static const QStringList lista = {
        QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
        QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
        QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K"), QStringLiteral("L")};
    return lista;
}

int NumeroSubclaves190(QChar clave)
{
    const int i = clave.unicode() - u'A';
    // A null or foreign character falls outside 0 to 11 and gives 0; "L" is index 11, with 21
    // subkeys.
    return i >= 0 && i < 12 ? Subclaves[i] : 0;
}

QStringList ListaSubclaves190(QChar clave)
{
    QStringList lista;
    for (int i = 1; i <= NumeroSubclaves190(clave); ++i)
        lista << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return lista;
}

bool DatosAdicionales190(QChar clave, const QString &subclave)
{
    if (clave == u'A' || clave == u'C' || clave == u'D')
        return true;
    return clave == u'B' && (subclave == QLatin1String("01") || subclave == QLatin1String("02"));
}
