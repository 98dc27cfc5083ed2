#include "output/imprformfilacol.h"

#include "core/editnum.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A small sheet of labels with the first position marked, drawn instead of a stored picture.
QPixmap DibujoHoja()
{
    QPixmap pixmap(48, 56);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::darkGray);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, 47, 55);
    for (int fila = 0; fila < 4; ++fila)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(fila == 1 && col == 1 ? QColor(Qt::darkBlue) : QColor(230, 230, 230));
            p.drawRect(3 + col * 14, 3 + fila * 13, 12, 11);
        }
    return pixmap;
}

void PrepararEdit(TEditNum *edit)
{
    edit->setEntero(true);
    edit->setNegativo(false);
    edit->setMaxLength(2);
    edit->setText(QStringLiteral("1"));
}

} // namespace

TVFilaCol::TVFilaCol(int columnas, int filas, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Filas y columnas"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *label1 = new QLabel(QStringLiteral("Por qué fila y columna se debe comenzar la "
                                             "impresión:"),
                              this);
    label1->setStyleSheet(QStringLiteral("color: navy"));
    EditNum1 = new TEditNum(this);
    EditNum2 = new TEditNum(this);
    PrepararEdit(EditNum1);
    PrepararEdit(EditNum2);
    UpDown1 = new QSpinBox(this);
    UpDown2 = new QSpinBox(this);
    const std::pair<QSpinBox *, int> limites[] = {{UpDown1, filas}, {UpDown2, columnas}};
    for (auto [updown, maximo] : limites) {
        updown->setRange(1, std::max(1, maximo));
        updown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        updown->setFixedWidth(18);
    }
    auto *label2 = new QLabel(QStringLiteral("&Fila:"), this);
    auto *label3 = new QLabel(QStringLiteral("&Columna:"), this);
    label2->setBuddy(EditNum1);
    label3->setBuddy(EditNum2);
    auto *image1 = new QLabel(this);
    image1->setPixmap(DibujoHoja());

    Button1 = new QPushButton(QStringLiteral("&Imprimir"), this);
    Button1->setDefault(true);
    BtnCancelar = new QPushButton(this);
    BtnCancelar->hide(); // Escape cancels through the dialog itself

    // Each up-down drives its edit, and typing in the edit moves the up-down.
    const std::pair<TEditNum *, QSpinBox *> pares[] = {{EditNum1, UpDown1}, {EditNum2, UpDown2}};
    for (auto [edit, updown] : pares) {
        connect(updown, &QSpinBox::valueChanged, edit,
                [edit](int v) { edit->setText(QString::number(v)); });
        edit->installEventFilter(this);
    }
    connect(Button1, &QPushButton::clicked, this, &TVFilaCol::Button1Click);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    EditNum1->setEnabled(filas > 1);
    UpDown1->setEnabled(filas > 1);
    EditNum2->setEnabled(columnas > 1);
    UpDown2->setEnabled(columnas > 1);

    auto *rejilla = new QGridLayout;
    rejilla->addWidget(label2, 0, 0);
    rejilla->addWidget(EditNum1, 0, 1);
    rejilla->addWidget(UpDown1, 0, 2);
    rejilla->addWidget(label3, 1, 0);
    rejilla->addWidget(EditNum2, 1, 1);
    rejilla->addWidget(UpDown2, 1, 2);
    auto *fila = new QHBoxLayout;
    fila->addLayout(rejilla);
    fila->addWidget(image1);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(label1);
    principal->addLayout(fila);
    principal->addWidget(Button1, 0, Qt::AlignRight);

    setTabOrder(EditNum2, UpDown2);
    setTabOrder(UpDown2, EditNum1);
    setTabOrder(EditNum1, UpDown1);
    setTabOrder(UpDown1, Button1);
}

bool TVFilaCol::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::FocusOut) {
        if (objeto == EditNum1)
            EditNum2Exit(EditNum1);
        else if (objeto == EditNum2)
            EditNum2Exit(EditNum2);
    }
    return QDialog::eventFilter(objeto, evento);
}

void TVFilaCol::EditNum2Exit(TEditNum *edit)
{
    QSpinBox *updown = edit == EditNum1 ? UpDown1 : UpDown2;
    const qint64 valor = ValorEntero(edit);
    int corregido = int(std::clamp<qint64>(valor, 1, updown->maximum()));
    edit->setText(QString::number(corregido));
    const QSignalBlocker bloqueo(updown);
    updown->setValue(corregido);
}

int TVFilaCol::Posiciones()
{
    EditNum2Exit(EditNum1);
    EditNum2Exit(EditNum2);
    const int columnas = UpDown2->maximum();
    return columnas * (int(ValorEntero(EditNum1)) - 1) + int(ValorEntero(EditNum2)) - 1;
}

void TVFilaCol::Button1Click()
{
    Button1->setFocus(); // the edit being left is corrected first
    accept();
}

int TVFilaCol::Preguntar(int columnas, int filas)
{
    try {
        TVFilaCol dialogo(columnas, filas);
        if (dialogo.exec() != QDialog::Accepted)
            return 0;
        return dialogo.Posiciones();
    } catch (const std::exception &) {
        return 0;
    }
}
