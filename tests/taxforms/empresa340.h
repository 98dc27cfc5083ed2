// A company folder for form 340: the books of activity 1 (INGRESO1, GASTOS1, MOSTRAD1, BIENES1)
// and a helper that writes one row from field names and values.
#pragma once

#include "core/estado.h"
#include "core/estructuras.h"
#include "documents/estructuras.h"
#include "platform/db/catalog.h"
#include "platform/db/table.h"
#include "tests/core/raiz_prueba.h"
#include "treasury/estructuras.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace pruebas340 {

using Valores = std::vector<std::pair<const char *, QVariant>>;

class Empresa340 {
public:
    Empresa340()
    {
        for (const db::TableLayout &l :
             {EstructuraINGRESO(), EstructuraGASTOS(), EstructuraMOSTRAD(), EstructuraBIENES()})
            db::createTable(DirDatos, EstructuraDeActividad(l, u'1'));
    }
    static void Fila(const char *tabla, const Valores &valores)
    {
        db::Table t;
        t.setDatabaseName(DirDatos);
        t.setTableName(QString::fromLatin1(tabla));
        t.open();
        t.append();
        for (const auto &[campo, valor] : valores)
            t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        t.post();
    }
};

} // namespace pruebas340
