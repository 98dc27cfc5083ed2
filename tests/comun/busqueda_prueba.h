// The search dialog (TVBuscar) driven by a window's test: a search typed and run to its end.
#pragma once

#include "frame/buscar.h"
#include "tests/comun/aplicacion_widgets.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace pruebas {

// Searches for `texto` with the dialog's other choices as they stand, waits until the search
// stops and answers the first column of each result, trimmed, in the dialog's order.
inline QStringList BuscarEnDialogo(TVBuscar &b, const QString &texto)
{
    b.ComboBox1->setEditText(texto);
    b.BuscarBtn->click();
    EXPECT_TRUE(EsperarHasta([&] { return b.Detenido; }));
    QStringList claves;
    for (int i = 0; i < b.Resultado->topLevelItemCount(); ++i)
        claves << b.Resultado->topLevelItem(i)->text(0).trimmed();
    return claves;
}

} // namespace pruebas
