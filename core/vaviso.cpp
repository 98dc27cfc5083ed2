#include "core/vaviso.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TVAvi::TVAvi(QWidget *parent)
        : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Aviso importante"));
    auto *vertical = new QVBoxLayout(this);
    vertical->setContentsMargins(10, 8, 12, 8);
    LabelHTML1 = new TLabelHTML(this);
    LabelHTML1->setObjectName(QStringLiteral("LabelHTML1"));
    LabelHTML1->setWordWrap(true);
    LabelHTML1->setAnchoAjuste(350);
    LabelHTML1->setMinimumWidth(350);
    vertical->addWidget(LabelHTML1);
    vertical->addStretch(1);
    auto *fila = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("&No volver a mostrar este aviso nunca más"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("Continuar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setMinimumSize(75, 25);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    fila->addWidget(CheckBox1);
    fila->addStretch(1);
    fila->addWidget(Button1);
    vertical->addLayout(fila);
    vertical->setSizeConstraint(QLayout::SetFixedSize);
}

void TVAvi::Preparar(const QString &texto, TEnlaceEvent alEnlazar)
{
    LabelHTML1->setCaption(texto);
    LabelHTML1->disconnect(this);
    if (alEnlazar)
        connect(LabelHTML1, &TLabelHTML::enlace, this,
                [alEnlazar](int n, const QString &t) { alEnlazar(n, t); });
    Button1->setFocus();
}

void TVAvi::Avisar(const QString &texto, bool &mostrar, TEnlaceEvent alEnlazar)
{
    Preparar(texto, std::move(alEnlazar));
    exec();
    mostrar = !CheckBox1->isChecked();
}
