/*
 * Composes the keyboard hint for a control. The "Tag" property of the control, reduced to its last
 * three digits, carries two things: a band (300, 600 or 900) that selects a suffix, and a
 * remainder that indexes TextosAyudaTeclado. A remainder of 0 means that no text was chosen, and
 * NumeroPorClase then picks one from the class and state of the control. Inner widgets are first
 * replaced by the control they belong to, so both the tag and the class are read from the outer
 * one.
 */
#include "core/ayudateclado.h"

#include "core/editnum.h"
#include "core/serviciosventanas.h"
#include "core/textos.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>

// The position of each text is its number, used by the tags and by NumeroPorClase, so new texts
// can only go at the end, with the array size and the limit of 48 in TextoAyudaTeclado raised
// together. Texts 3 and 17 end in a space because the word of a button follows them. None has a
// final full stop, since it is added when the hint is composed. Backslashes and bars are returned
// as they stand.
const QString TextosAyudaTeclado[49] = {
    QStringLiteral("Utilice cualquier carácter"),
    QStringLiteral("Pulse \\F1\\, \\Espacio\\ o \\Intro\\ para mostrar la ayuda"),
    QStringLiteral("Pulse \\Espacio\\ o \\Intro\\ para aceptar"),
    QStringLiteral("Pulse \\Espacio\\, \\Intro\\ o \\Esc\\ para "),
    QStringLiteral("Pulse \\Espacio\\ o \\Intro\\ para borrar"),
    QStringLiteral("Pulse \\Espacio\\ para activar o desactivar"),
    QStringLiteral("Utilice los dígitos del \\0\\ al \\9\\ y el punto (\\.\\) para los decimales"),
    QStringLiteral("Utilice los dígitos del \\0\\ al \\9\\"),
    QStringLiteral("Utilice los dígitos del \\0\\ al \\9\\, el signo menos (\\-\\) y el punto "
                   "(\\.\\) para los decimales"),
    QStringLiteral("Utilice los dígitos del \\0\\ al \\9\\ y el signo menos (\\-\\)"),
    QStringLiteral("Utilice los dígitos del \\0\\ al \\9\\ sin especificar los ceros de la "
                   "izquierda"),
    QStringLiteral("Utilice |éê|, \\RePág\\, \\AvPág\\, \\Inicio\\, \\Fin\\ para moverse; "
                   "\\Insert\\ para insertar; \\Intro\\ para editar; \\Supr\\ para borrar"),
    QStringLiteral("Pulse \\Espacio\\ para cambiar entre Euros y Pesetas"),
    QStringLiteral("Seleccione con |éê| o con la inicial"),
    QStringLiteral("Seleccione con |éê| o con la inicial; utilice \\Mayús+\\|éê| para "
                   "seleccionar bloques"),
    QStringLiteral("Seleccione con |éê| o con la inicial; despliegue la lista con \\Alt+\\|ê| y "
                   "ciérrela con \\Intro\\ o \\Esc\\"),
    QStringLiteral("Utilice cualquier carácter; seleccione con |éê|; despliegue la lista con "
                   "\\Alt+\\|ê| y ciérrela con \\Intro\\ o \\Esc\\"),
    QStringLiteral("Pulse \\Espacio\\ o \\Intro\\ para "),
    QStringLiteral("Utilice cualquier carácter; seleccione con |éê|"),
    QStringLiteral("Este campo se selecciona automáticamente al recibir el foco"),
    QStringLiteral("Seleccione con |çéêè|"),
    QStringLiteral("Seleccione con |éê|"),
    QStringLiteral("Utilice |éê|, \\RePág\\, \\AvPág\\, \\Inicio\\, \\Fin\\ para moverse; "
                   "\\Insert\\ o \\Intro\\ para insertar; \\Supr\\ para borrar"),
    QStringLiteral("Utilice |éê|, \\RePág\\, \\AvPág\\, \\Inicio\\, \\Fin\\ para moverse; "
                   "\\Insert\\ para insertar; \\Supr\\ para borrar; \\Intro\\ para seleccionar"),
    QStringLiteral("Utilice \\Ctrl+Tab\\ o \\Mayús+Ctrl+Tab\\ para cambiar de pestaña"),
    QStringLiteral("Utilice cualquier carácter: letra, número o signo de puntuación"),
    QStringLiteral("La letra del NIF aparecerá automáticamente si se omite"),
    QStringLiteral("Ponga \\día/mes/año\\, \\día/mes\\, o \\día\\. \\H\\ para hoy; |éê| cambia "
                   "día; \\Ctrl+\\|éê| cambia mes"),
    QStringLiteral("Pulse \\Insert\\ o |ê| para añadir líneas; \\Ctrl+\\|ç| para eliminarlas"),
    QStringLiteral("Utilice cualquier \\letra\\ o \\número\\"),
    QStringLiteral("Utilice |éê|, \\RePág\\, \\AvPág\\, \\Inicio\\ y \\Fin\\ para moverse"),
    QStringLiteral("Utilice |éê| para moverse, \\Mayús+\\|éê| para seleccionar bloques, \\+\\ o "
                   "\\Insert\\ para añadir a seleccionados"),
    QStringLiteral("Utilice |éê| para moverse, \\Mayús+\\|éê| para seleccionar bloques, \\-\\ o "
                   "\\Supr\\ para eliminar de seleccionados"),
    QStringLiteral("Especifique el nombre o el código"),
    QStringLiteral("Especifique el código"),
    QStringLiteral("Especifique el IBAN con sus 24 caracteres"),
    QStringLiteral("Especifique el \\porcentaje de amortización\\ para ese ejercicio (y "
                   "siguientes)"),
    QStringLiteral("Utilice los dígitos \\0\\ a \\9\\ y el punto (\\.\\) para los decimales; "
                   "|çéêè| para cambiar de celda"),
    QStringLiteral("Especifique cada \\elemento\\ en una \\línea distinta\\"),
    QStringLiteral("Utilice \\Supr\\ para eliminar los elementos seleccionados"),
    QStringLiteral("Utilice \\Insert\\ para utilizar los elementos seleccionados"),
    QStringLiteral("Utilice sólo los caracteres \\A\\, \\T\\, \\C\\ o \\X\\"),
    QStringLiteral("Utilice \\Ctrl I\\ para añadir impuestos al precio y \\Ctrl D\\ para "
                   "deducirlos"),
    QStringLiteral("Pulse \\Insert\\ o |ê| para añadir líneas; \\Ctrl+\\|ç| para eliminarlas; "
                   "\\Ctrl+O\\ para ordenarlas"),
    QStringLiteral("Pulse |çéêè| para cambiar de celda e \\Intro\\ para editarla; pulse "
                   "\\Insert\\ añadir lotes o \\Ctrl+\\|ç| para eliminarlos"),
    QStringLiteral("Pulse \\Espacio\\ para cambiar la selección"),
    QStringLiteral("Despliegue las series con \\Alt+\\|ê| y ciérrelas luego con \\Intro\\ o "
                   "\\Esc\\"),
    QStringLiteral("Admite hasta \\tres letras\\ o \\números\\"),
    QStringLiteral("Especifique el BIC con 11 u 8 caracteres"),
};

namespace {

const QString kCtrlIntro = QStringLiteral("\\Ctrl+Intro\\ disponible");
const QString kCtrlAltIntro = QStringLiteral("\\Ctrl+Intro\\ y \\Alt+Intro\\ disponibles");

// The control whose kind counts: the combo box or spin box of an inner line edit, the tab widget
// of its tab bar.
QWidget *ControlDe(QWidget *control)
{
    QWidget *padre = control->parentWidget();
    // An editable combo box gives the focus to its inner line edit, which by itself would get the
    // general text 25 instead of 16. With no parent the casts give null and the control stands for
    // itself.
    if (auto *combo = qobject_cast<QComboBox *>(padre); combo && combo->lineEdit() == control)
        return combo;
    if (qobject_cast<QAbstractSpinBox *>(padre))
        return padre;
    if (qobject_cast<QTabBar *>(control) && qobject_cast<QTabWidget *>(padre))
        return padre;
    return control;
}

// The caption of a button as a word: the first "&" removed, folded for search, full stops out.
QString PalabraBoton(const QAbstractButton *boton)
{
    QString palabra = boton->text();
    // The caption is cleaned to be compared and to sit inside a sentence: "&Aceptar" must match
    // "aceptar" in NumeroPorClase, and the full stops of a caption such as "Buscar..." would clash
    // with the one that closes the hint.
    const qsizetype y = palabra.indexOf(u'&');
    if (y >= 0)
        palabra.remove(y, 1);
    palabra = NormalizarBusqueda(palabra);
    palabra.remove(u'.');
    return palabra;
}

// True when the radio button's parent is a radio group; its columns in *columnas.
bool EnRadioGroup(const QRadioButton *radio, int *columnas)
{
    const QWidget *padre = radio->parentWidget();
    if (!padre)
        return false;
    // An explicit "Columns" property on the parent decides at once, whatever the parent's class or
    // its other children.
    const QVariant marcadas = padre->property("Columns");
    if (marcadas.isValid()) {
        *columnas = marcadas.toInt();
        return true;
    }
    if (!qobject_cast<const QGroupBox *>(padre))
        return false;
    // Without that property, a group box counts as a radio group only if all its direct child
    // widgets are radio buttons; a single label or edit among them rules it out.
    for (const QWidget *hijo : padre->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<const QRadioButton *>(hijo))
            return false;
    // Only a grid layout can tell the number of columns; with another layout, or none, the group
    // is taken as one column.
    const auto *rejilla = qobject_cast<const QGridLayout *>(padre->layout());
    *columnas = rejilla ? rejilla->columnCount() : 1;
    return true;
}

// The text number chosen by the control's kind, and the button's word for texts 3 and 17.
int NumeroPorClase(QWidget *control, QString &palabra)
{
    // This test comes first, so in a window that implements TAyudaFicheros every control, even a
    // button, gets one of these four texts.
    if (auto *ficheros = dynamic_cast<TAyudaFicheros *>(FormaDe(control))) {
        if (qobject_cast<QComboBox *>(control))
            return 46;
        // The texts differ in what Intro does: it selects (23), edits (11) or inserts (22).
        // Selection wins when both selecting and modifying are enabled.
        return ficheros->SeleccionHabilitada() ? 23 : ficheros->ModificarHabilitado() ? 11 : 22;
    }
    // A field that takes negatives gets 9 if it is integer and 8 with decimals; otherwise 7 or 6.
    // The numeric fields are tested before the general text fields, which would give 25.
    if (auto *num = qobject_cast<TEditNum *>(control))
        return num->Negativo() ? (num->Entero() ? 9 : 8) : (num->Entero() ? 7 : 6);
    if (auto *num = qobject_cast<TDBEditNum *>(control))
        return num->Negativo() ? (num->Entero() ? 9 : 8) : (num->Entero() ? 7 : 6);
    if (qobject_cast<QCheckBox *>(control))
        return 5;
    if (qobject_cast<QTabWidget *>(control))
        return 24;
    if (qobject_cast<QPushButton *>(control) || qobject_cast<QToolButton *>(control)) {
        // The cast is valid because both classes accepted above derive from QAbstractButton.
        const auto *boton = static_cast<QAbstractButton *>(control);
        const QString p = PalabraBoton(boton);
        // The caption is checked before the properties, so an "Aceptar" button gets text 2 even if
        // it is also marked "Cancel". That text is complete, so palabra stays empty.
        if (p == QLatin1String("ok") || p == QLatin1String("aceptar"))
            return 2;
        // A property that was never set reads as false here and as an empty string for "Kind", so
        // an unmarked button reaches text 17. A button "&Cerrar" marked "Cancel" gives text 3
        // followed by "cerrar".
        if (boton->property("Cancel").toBool()) {
            palabra = p;
            return 3;
        }
        if (boton->property("Kind").toString() == QLatin1String("bkHelp"))
            return 1;
        palabra = p;
        return 17;
    }
    if (auto *lista = qobject_cast<QListView *>(control)) {
        const auto modo = lista->selectionMode();
        // Text 14 adds the keys for selecting blocks, which only these two modes get.
        return modo == QAbstractItemView::MultiSelection ||
                       modo == QAbstractItemView::ExtendedSelection
                   ? 14
                   : 13;
    }
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->isEditable() ? 16 : 15;
    if (auto *radio = qobject_cast<QRadioButton *>(control)) {
        int columnas = 1;
        // One column needs just the up and down arrows (21), several need all four (20). A radio
        // button outside a group gets 19.
        if (EnRadioGroup(radio, &columnas))
            return columnas <= 1 ? 21 : 20;
        return 19;
    }
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
        qobject_cast<QTextEdit *>(control) || qobject_cast<QAbstractSpinBox *>(control))
        return 25;
    // Text 0 is the fallback for any other class. A tag cannot ask for it, because 0 there means
    // choosing by class.
    return 0;
}

} // namespace

// A null control and one without the property both give 0, which leads to the text chosen by
// class.
int TagDe(const QWidget *control) { return control ? control->property("Tag").toInt() : 0; }

// The tag is a dynamic property, so any widget can carry one. The control must not be null.
void FijarTag(QWidget *control, int tag) { control->setProperty("Tag", tag); }

QString TextoAyudaTeclado(QWidget *control)
{
    if (!control)
        return QString();
    // This goes before the tag is read: a tag set on the inner line edit of a combo box has no
    // effect, it must be on the combo box.
    control = ControlDe(control);
    const int r =
        TagDe(control) % 1000; // negative for a negative tag, as the list has no such text
    int n = r;
    QString sufijo;
    // The bands are tested from the highest down, as 935 would also pass the lower tests. So 935
    // is text 35 followed by the tooltip, 627 is text 27 with the Ctrl+Intro note, and 335 is text
    // 35 with the note for both keys.
    if (r >= 900) {
        n = r - 900;
        sufijo = u' ' + control->toolTip();
    } else if (r >= 600) {
        n = r - 600;
        sufijo = QStringLiteral(". ") + kCtrlIntro;
    } else if (r >= 300) {
        n = r - 300;
        sufijo = QStringLiteral(". ") + kCtrlAltIntro;
    }
    QString palabra;
    // A bare band also lands here: 600 keeps its suffix and takes the text of the class.
    if (n == 0)
        n = NumeroPorClase(control, palabra);
    // Guards the array: tag 49, tag 650 (remainder 50) and tag -5 give an empty hint.
    if (n < 0 || n > 48)
        return QString();
    return TextosAyudaTeclado[n] + palabra + sufijo + u'.';
}
