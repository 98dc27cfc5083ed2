// The company's lists of sizes and colours as the options dialog edits them: what a row becomes
// when its size code, colour name or colour code is typed or set, so that no two rows share one.
//
// Each routine takes the value of the row and the values of the other rows (the row itself not
// among them) and gives the value the row keeps. None of them fails.
#pragma once

#include <QString>
#include <QStringList>

// The default size and colour of a new row.
inline const QString TallaPorOmision = QStringLiteral("36");
inline const QString ColorPorOmision = QStringLiteral("0FFFFFF");
inline const QString NombreColorPorOmision = QStringLiteral("Nuevo color");

// The size code after this one, to make a repeated code unique: a code of digits alone is
// counted up (IncrementarCodigo) and, when it has more than one digit, counted up once more, so
// sizes go 36, 38, 40 and 8, 9; running out of digits gives "0000". A code with other characters
// has its digits counted up once; with no digit, or when they run out, a code of 4 characters
// gives "0000" and a shorter one gets "0" appended up to 4 ("S" gives "S000", "XL" "XL00").
QString SiguienteTalla(const QString &codigo);

// A typed size code: blanks removed, upper case, the first 4 characters; empty becomes "36";
// while another row holds the same code it becomes SiguienteTalla of it.
QString ValidarTalla(const QString &texto, const QStringList &otras);

// A typed colour name: trimmed; empty becomes "Nuevo color"; while another row holds the same
// name without regard to case, the trimmed name followed by 2, 3, ... ("Rojo2", "Rojo3").
QString ValidarNombreColor(const QString &texto, const QStringList &otros);

// Whether a step of one colour component keeps the code valid: for a plain code (pattern '0')
// the component plus the step stays within 0-255; for a patterned one only the low four bits may
// change and they must stay within 0-15.
bool DesplazamientoValido(QChar patron, int componente, int paso);

struct TCodigoColorValidado {
    QString codigo;
    bool agotado = false; // no free code was left: codigo is the row's previous code
};

// A colour code set into a row: composed again from its pattern and red, green and blue. When
// another row holds it, the nearest free code is searched in shells of radius 1, 2, ... around
// it: red steps outermost, then green, then blue, each from minus to plus the radius, a candidate
// taken only when every step is valid (DesplazamientoValido) and one of them is the radius; the
// first code no other row holds is the result. When none is left, the row keeps anterior and
// agotado says so (the caller tells the user).
TCodigoColorValidado ValidarCodigoColor(const QString &codigo, const QString &anterior,
                                        const QStringList &otros);

// The message shown when ValidarCodigoColor found no free code.
QString MensajeColorAgotado();
