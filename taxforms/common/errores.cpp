/*
 * Shows a text report in a modal, read-only window. The constructor builds the widgets, and
 * MostrarErrores replaces the box's text and runs the dialog, so one instance can show several
 * reports in turn.
 */
#include "taxforms/common/errores.h"

#include "platform/text/codepage.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TVErrores::TVErrores(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VErrores"));
    setWindowTitle(QStringLiteral("Error al imprimir"));
    setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedWidth(528);
    setMinimumHeight(200);
    resize(528, 300);
    auto *caja = new QVBoxLayout(this);
    auto *titulo =
        new QLabel(QStringLiteral("Se han producido los siguientes errores al intentar imprimir:"));
    QFont negrita = titulo->font();
    negrita.setBold(true);
    titulo->setFont(negrita);
    titulo->setWordWrap(true);
    caja->addWidget(titulo);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Long report lines keep their layout and scroll sideways, as the window's width is fixed.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setStyleSheet(QStringLiteral("color: navy;"));
    caja->addWidget(Memo1, 1);
    auto *botones = new QHBoxLayout;
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"));
    cerrar->setObjectName(QStringLiteral("BitBtn1"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    botones->addWidget(cerrar);
    botones->addStretch();
    caja->addLayout(botones);
}

void TVErrores::MostrarErrores(const QString &fichero)
{
    QFile f(fichero);
    QByteArray bytes;
    // A file that cannot be opened leaves `bytes` empty, and the window then appears without text.
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // Qt decodes malformed UTF-8 to U+FFFD, so finding that character sends the same bytes through
    // the code page reader. A lone 0xD1 (Ñ in Windows-1252) before a letter is such a case.
    QString texto = QString::fromUtf8(bytes);
    if (texto.contains(QChar::ReplacementCharacter))
        texto = text::toUnicode(bytes);
    Memo1->setPlainText(texto);
    exec();
}
