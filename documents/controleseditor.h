// Small builders of the document editors' controls, shared by the sales, expenses, orders and
// counter-sale editors: a caption, a figure of the totals block and a data-aware control on its
// field of the header.
#pragma once

#include <QLabel>
#include <QString>

namespace db {
class DataSource;
}

namespace controleseditor {

// A caption at a fixed place.
QLabel *Etiqueta(const QString &texto, QWidget *padre, int x, int y, int w = 90);
// A figure of the totals block: right-aligned in a sunken box.
QLabel *Cifra(QWidget *padre, const QString &nombre, int x, int y, int w);

// A data-aware control on its field of the header, named after it ("Edit" + field).
template <typename Control>
Control *Enlazar(Control *control, db::DataSource *fuente, const char *campo)
{
    control->setDataSource(fuente);
    control->setDataField(QString::fromLatin1(campo));
    control->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(campo));
    return control;
}

} // namespace controleseditor
