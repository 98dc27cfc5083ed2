#include "documents/edpedidos.h"

#include "platform/dbwidgets/datasource.h"
#include "platform/dbwidgets/dbcontrols.h"

#include <QCheckBox>

TEdPed::TEdPed(QWidget *propietario) : TVEditorGP(propietario, 1)
{
    auto marca = [this](const QString &titulo, const char *campo, const char *nombre, int y) {
        auto *c = new db::DBCheckBox(titulo, TabSheet1);
        c->setDataSource(Fuente);
        c->setDataField(QString::fromLatin1(campo));
        c->setObjectName(QString::fromLatin1(nombre));
        c->setGeometry(474, y, 140, 18);
        return c;
    };
    CheckFRADO = marca(QStringLiteral("Facturado"), "FACTURADO", "EditFRADO", 80);
    CheckRECIB = marca(QStringLiteral("Re&cibido"), "RECIBIDO", "EditRECIB", 100);
    // Also when a document is loaded: the tick follows its field.
    connect(CheckFRADO, &QCheckBox::toggled, this, [this] { EditFRADOClick(); });
    BuscarControlesOpcionales();
    EditFRADOClick();
}

void TEdPed::EditFRADOClick() { CheckRECIB->setEnabled(!CheckFRADO->isChecked()); }
