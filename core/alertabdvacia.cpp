/*
 * Builds a modal warning, fills its text from the current activity and company, and turns the way
 * it is closed into a yes or no answer. ConfirmarBDVacia creates the dialog on the stack, calls
 * Preparar and then runs it. The order matters, because the constructor puts the raw template in
 * the label and its "%s" marks would show without Preparar. InstalarAlertaBDVacia only registers
 * that function, so no window exists until the hook is called.
 */
#include "core/alertabdvacia.h"

#include "core/estado.h"
#include "core/ficheros.h"
#include "platform/text/numformat.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TVAlerta::TVAlerta(QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Alerta"));
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, QColorDe(0x005498FE, paleta));
    setPalette(paleta);

    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(16, 12, 16, 12);
    vertical->setSpacing(12);
    Titulo = new QLabel(QStringLiteral("ALERTA"), this);
    Titulo->setObjectName(QStringLiteral("Titulo"));
    QFont grande(QStringLiteral("Arial"));
    grande.setBold(true);
    grande.setPointSize(24);
    Titulo->setFont(grande);
    Titulo->setAlignment(Qt::AlignCenter);
    QPalette azul = Titulo->palette();
    azul.setColor(QPalette::WindowText, QColorDe(clNavy, azul));
    Titulo->setPalette(azul);
    vertical->addWidget(Titulo);

    LabelHTML1 = new TLabelHTML(Plantilla(), this);
    LabelHTML1->setObjectName(QStringLiteral("LabelHTML1"));
    LabelHTML1->setWordWrap(true);
    LabelHTML1->setAnchoAjuste(460);
    LabelHTML1->setMinimumWidth(460);
    vertical->addWidget(LabelHTML1);

    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    BtnContinuar = new QPushButton(QStringLiteral("Continuar"), this);
    BtnContinuar->setObjectName(QStringLiteral("BtnContinuar"));
    BtnAbortar = new QPushButton(QStringLiteral("Abortar"), this);
    BtnAbortar->setObjectName(QStringLiteral("BtnAbortar"));
    // With autoDefault off, moving the focus to BtnContinuar does not make it the default button
    // of the dialog; BtnAbortar keeps that role.
    for (QPushButton *b : {BtnContinuar, BtnAbortar}) {
        b->setMinimumSize(90, 25);
        b->setAutoDefault(false);
        fila->addWidget(b);
    }
    fila->addStretch(1);
    vertical->addLayout(fila);
    // The window follows the size hint of its layout, so it adapts when Preparar replaces the
    // template with a text of another height, and the user cannot resize it.
    vertical->setSizeConstraint(QLayout::SetFixedSize);
    BtnAbortar->setDefault(true);
    BtnAbortar->setFocus();
    connect(BtnContinuar, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(BtnAbortar, &QPushButton::clicked, this, [this] { done(mrAbort); });
}

QString TVAlerta::Plantilla()
{
    return QStringLiteral(
        "<b>ES MUY IMPORTANTE QUE LEA CON DETENIMIENTO ESTE AVISO</b><br><br>Está a punto de "
        "iniciarse la "
        "base de datos de <b>%s</b> dentro de la <b>%s ACTIVIDAD</b> de la empresa <b>%s</b>. "
        "Quantoria no "
        "puede determinar si esto es debido a un error en su sistema o si existen motivos lógicos. "
        "Son "
        "motivos lógicos los siguientes:<br><br><t><t>1. Se está iniciando una empresa por primera "
        "vez<br><t><t>2. Se está iniciando una actividad por primera vez (caso más "
        "usual)<br><t><t>3. "
        "Usted borró personalmente esos ficheros<br><br>Si alguno de los anteriores es su caso, "
        "pulse "
        "<b>Continuar</b>.<br><br>Si usted cree que esa base de datos no debiera estar vacía, o si "
        "no sabe "
        "qué hacer, pulse <b>Abortar</b>.");
}

void TVAlerta::Preparar(const QString &nombreAMostrar)
{
    static const char *const kActividades[] = {"PRIMERA", "SEGUNDA", "TERCERA"};
    // An activity outside 0..2 falls back to 0, which keeps the index inside kActividades: 1 gives
    // "SEGUNDA", while 7 or -1 gives "PRIMERA".
    const int actividad = ActividadActual >= 0 && ActividadActual <= 2 ? ActividadActual : 0;
    // The values go in the order of the "%s" marks in Plantilla: data, activity word, company.
    // Reordering the sentence there means reordering this list.
    LabelHTML1->setCaption(
        text::format(Plantilla(), {nombreAMostrar, QString::fromLatin1(kActividades[actividad]),
                                   EmpresaNombre}));
}

bool ConfirmarBDVacia(const QString &nombreAMostrar)
{
    TVAlerta alerta(QApplication::activeWindow());
    alerta.Preparar(nombreAMostrar);
    // Only mrOk lets the caller go on. Any other result, including closing the window by its title
    // bar, counts as a stop.
    if (alerta.exec() == mrOk)
        return false;
    MostrarInformacion(QStringLiteral("Póngase en contacto con el servicio técnico de Verozera."));
    return true;
}

void InstalarAlertaBDVacia() { FijarConfirmarBDVacia(ConfirmarBDVacia); }
