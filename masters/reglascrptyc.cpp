/*
 * Holds the window-free checks of the pattern wizard: typing a letter, completeness of a pattern,
 * errors in a mapping and loss from a narrower segment. They keep no state and work on the texts
 * passed in. A segment is one unbroken run of the same letter, and PreguntaEstrechar can measure
 * just the first run because LetraPatronAdmitida does not let a second one of A, T or C start.
 */
#include "masters/reglascrptyc.h"

bool LetraPatronAdmitida(const QString &texto, int cursor, QChar letra, bool tallas, bool colores)
{
    if (letra == u'T' && !tallas)
        return false;
    if (letra == u'C' && !colores)
        return false;
    if (letra != u'A' && letra != u'T' && letra != u'C' && letra != u'X')
        return false;
    const qsizetype inicio = texto.indexOf(letra);
    // In "AATTCC" the run of T covers indexes 2 to 3, so a T is taken with the caret at 2, 3 or 4,
    // which extends the run.
    if (letra != u'X' && inicio >= 0) {
        qsizetype fin = inicio; // 0-based index of the run's last letter
        while (fin + 1 < texto.size() && texto[fin + 1] == letra)
            ++fin;
        // 1-based start - 1 <= caret <= 1-based end
        return cursor >= inicio && cursor <= fin + 1;
    }
    // In "AATT" a caret at 1 stands between two A and is refused; at 2 it stands between segments
    // and is accepted.
    const bool dentro = cursor > 0 && cursor < texto.size() && texto[cursor - 1] == texto[cursor];
    return !dentro;
}

bool PatronCompleto(const QString &texto)
{
    return texto.contains(u'A') && (texto.contains(u'T') || texto.contains(u'C'));
}

QStringList IncidenciasCorrespondencia(const TCorrespondencia &filas, bool tallas,
                                       int anchoSegmento, int largoPatron, bool &bloqueo)
{
    bloqueo = false;
    QStringList resultado;
    for (qsizetype i = 0; i < filas.size(); ++i) {
        const QString real = filas[i].first.trimmed();
        const QString cb = filas[i].second.trimmed();
        QString texto;
        if (real.isEmpty() || cb.isEmpty()) {
            texto += QStringLiteral("Celda vacía. ");
            bloqueo = true;
        }
        // Only earlier rows are compared, so the first of two equal codes stays unmarked and the
        // later one carries the message. The break keeps it to one message per row.
        for (qsizetype j = 0; j < i; ++j)
            if (!real.isEmpty() && filas[j].first.trimmed() == real) {
                texto += QStringLiteral("Repetición (col. izq.). ");
                bloqueo = true;
                break;
            }
        for (qsizetype j = 0; j < i; ++j)
            if (!cb.isEmpty() && filas[j].second.trimmed() == cb) {
                texto += QStringLiteral("Repetición (col. der.). ");
                bloqueo = true;
                break;
            }
        // Size "38" with a segment of 4 becomes "0038"; if that is the bar-code code, the row
        // changes nothing. This does not block.
        if (tallas && !real.isEmpty() && real.rightJustified(anchoSegmento, u'0') == cb)
            texto += QStringLiteral("Línea inútil. ");
        // An empty code keeps this true, so it gets the empty cell message without the one about
        // letters.
        bool digitos = true;
        for (QChar c : cb)
            digitos = digitos && c >= u'0' && c <= u'9';
        if (largoPatron <= 12 && !digitos)
            texto += QStringLiteral("Las letras en CB no son recomendables.");
        resultado << texto;
    }
    return resultado;
}

QString PreguntaEstrechar(const TFmtsCB &formatos, const QString &nuevo, bool tallas, bool colores)
{
    // Length of the letter's first run, 0 when it is missing. Removing a segment thus counts as
    // narrowing it: with a stored width of 3, both "AAATT" and "AAA" are below it for T.
    const auto largo = [&nuevo](QChar letra) {
        const qsizetype p = nuevo.indexOf(letra);
        int n = 0;
        while (p >= 0 && p + n < nuevo.size() && nuevo[p + n] == letra)
            ++n;
        return n;
    };
    QStringList partes;
    if (tallas && largo(u'T') < formatos.AnchoTalla() && formatos.HayTallas())
        partes << QStringLiteral("<B>tallas</B>");
    if (colores && largo(u'C') < formatos.AnchoColor() && formatos.HayColores())
        partes << QStringLiteral("<B>colores</B>");
    if (partes.isEmpty())
        return QString();
    return QStringLiteral("Con el cambio que pretende realizar en la plantilla de este patrón "
                          "puede perderse información en las correspondencias entre %1.<BR><BR>"
                          "¿Desea realizar el cambio de todas formas?<BR>(Si responde que no, se "
                          "restablecerá la plantilla anterior)")
        .arg(partes.join(QStringLiteral(" y ")));
}
