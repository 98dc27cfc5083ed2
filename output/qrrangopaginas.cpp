/*
 * Lets the user choose a first and a last page with two pairs of edit and up-down that follow each
 * other. A step of an up-down writes its number into its edit, and a typed number within range
 * moves the up-down without an echo. A change in either edit ends in Cambio, which decides whether
 * the print button is enabled. Call Setup before showing the dialog, since both up-downs are built
 * with the range 1 to 1, and read Desde and Hasta after acceptance.
 */
#include "output/qrrangopaginas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The number an edit holds, else its up-down's position.
int Valor(const QLineEdit *edit, const QSpinBox *updown)
{
    bool numero = false;
    const int v = edit->text().toInt(&numero);
    return numero ? v : updown->value();
}

} // namespace

TQRRangoPaginas::TQRRangoPaginas(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Rango de páginas"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    PaginaInicio = new QSpinBox(this);
    PaginaFinal = new QSpinBox(this);
    auto *label1 = new QLabel(QStringLiteral("&Desde:"), this);
    auto *label2 = new QLabel(QStringLiteral("&Hasta:"), this);
    label1->setBuddy(Edit1);
    label2->setBuddy(Edit2);
    // Digits only: typing anything else does nothing.
    const auto *digitos =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
    const std::pair<QLineEdit *, QSpinBox *> pares[] = {{Edit1, PaginaInicio},
                                                        {Edit2, PaginaFinal}};
    for (auto [edit, updown] : pares) {
        edit->setValidator(digitos);
        edit->setMaxLength(9); // always a number that fits, never read as "no number"
        // Set before the connections below are made: they lead to Cambio, which uses Button1, and
        // that button does not exist yet.
        edit->setText(QStringLiteral("1"));
        edit->setFixedWidth(60);
        updown->setRange(1, 1);
        updown->setWrapping(false);
        updown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        updown->setFixedWidth(18);
        updown->setFocusPolicy(Qt::NoFocus);
        // The up-down writes its position into the edit; a number typed moves the up-down.
        connect(updown, &QSpinBox::valueChanged, edit,
                [edit](int v) { edit->setText(QString::number(v)); });
        connect(edit, &QLineEdit::textChanged, this, [this, updown](const QString &texto) {
            bool numero = false;
            const int v = texto.toInt(&numero);
            // A number out of range, such as 12 when there are 8 pages, stays in the edit but
            // leaves the up-down where it was.
            if (numero && v >= updown->minimum() && v <= updown->maximum()) {
                // Without the blocker the up-down would write back into the edit during typing,
                // turning "05" into "5".
                const QSignalBlocker bloqueo(updown);
                updown->setValue(v);
            }
            Cambio();
        });
    }

    Button1 = new QPushButton(QStringLiteral("Imprimir"), this);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(label1, 0, 0);
    rejilla->addWidget(Edit1, 0, 1);
    rejilla->addWidget(PaginaInicio, 0, 2);
    rejilla->addWidget(label2, 1, 0);
    rejilla->addWidget(Edit2, 1, 1);
    rejilla->addWidget(PaginaFinal, 1, 2);
    auto *botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(rejilla);
    principal->addLayout(botones);
    Cambio();
}

void TQRRangoPaginas::Setup(int first, int count)
{
    // The limits go first because a spin box clamps its value to its range. With a count of 0 the
    // range stays 1 to 1.
    PaginaInicio->setMaximum(std::max(1, count));
    PaginaFinal->setMaximum(std::max(1, count));
    PaginaFinal->setValue(count);
    // The text is also set directly: valueChanged is not emitted when the up-down already stands
    // at that value, as with a report of one page.
    Edit2->setText(QString::number(count));
    PaginaInicio->setValue(first);
    Edit1->setText(QString::number(first));
    Cambio();
}

int TQRRangoPaginas::Desde() const { return Valor(Edit1, PaginaInicio); }

int TQRRangoPaginas::Hasta() const { return Valor(Edit2, PaginaFinal); }

void TQRRangoPaginas::Cambio()
{
    const int desde = Desde();
    const int hasta = Hasta();
    // With 8 pages, 3 to 5 passes, while 5 to 3 and 3 to 9 do not. After a Setup with count 0,
    // "Hasta" reads 0 and the button stays disabled.
    Button1->setEnabled(1 <= desde && desde <= hasta && hasta <= PaginaFinal->maximum());
}
