// Unit LEstadisticaArticulos: TLEstArt, "Estadística de artículos", the listing of the work table
// the article statistics dialog builds (listings/calculoestart.h): one block per article or
// family with up to three lines (entries "E", exits "S", balance "B"), each with amount, quantity,
// average and last date, as the dialog's "Contabilizar" chose. With the size-and-colour
// break-down, the combination rows print on grey without a code, framed with their article.
// The dialog sets the choices, runs it once and frees it; the work table stays the dialog's.
#pragma once

#include "listings/listadofilas.h"

#include <QDate>

#include <array>

namespace db {
class Field;
class Table;
} // namespace db

class TLEstArt : public TListadoFilas {
public:
    TLEstArt();

    // ---- The choices ----
    bool PorFamilias = false;
    QString Desde, Hasta; // as the dialog used them ("!" and the character 255 open in families)
    QDate FechaInicial, FechaFinal;
    int Contabilizar = 7; // 1 entries, 2 exits, 4 balance
    bool Desglose = false; // the work table has CTC
    db::Table *Trabajo = nullptr; // the work table, not owned

    bool ListadoBeforePrint() override;
    QString CabeceraHTML() override;
    QString DetalleHTML() override;

    // The conditions text under the title.
    QString Condiciones() const;

    TQRLabel *QRLabel1, *QRLabel2, *QRLabel3, *QRLabel4, *QRLabel5, *QRLabel6, *QRLabel7;
    TQRLabel *CCodigo, *CConcepto;
    // Per line (0 entries, 1 exits, 2 balance): letter, amount, quantity, average, last date
    // (none on the balance line).
    std::array<std::array<TQRLabel *, 5>, 3> Lineas{};
    TQRShape *Raya; // the band's bottom line

protected:
    bool PrepararDatos() override;
    bool SiguienteFila() override;

private:
    bool EsCombinacion() const;
    QList<int> tipos_; // the kinds of the lines in use, in order (0, 1, 2)
    bool combinacion_ = false; // the row filled is a combination row
    bool raya_ = true; // the row filled closes its block
    // The work table's fields, looked up once by PrepararDatos.
    const db::Field *articulo_ = nullptr, *descripcion_ = nullptr, *ctc_ = nullptr;
    const db::Field *entPtas_ = nullptr, *salPtas_ = nullptr, *entCan_ = nullptr,
                    *salCan_ = nullptr, *entUlt_ = nullptr, *salUlt_ = nullptr;
};
