// Unit EdPedidos: TEdPed ("Edición de Pedidos"), the editor of orders to suppliers: TVEditorGP
// (documents/editorgp.h) of kind 1 with the order's two marks, "Facturado" (FACTURADO, named
// "EditFRADO") and "Re&cibido" (RECIBIDO, named "EditRECIB"), and its printing.
//
// An order's lines hold its articles in stock only while it is received and not invoiced: every
// store sets their VALESTOCK to that (TVEditorGP::MueveStock), so ticking "Re&cibido" and
// accepting brings the articles in and unticking it takes them out again. An invoiced order
// freezes "Re&cibido".
//
// Printing goes through the order printer (TImpresorD, output/impresor.h): "I&mprimir" stores the
// order and prints its "Copia&s"; "Configurar" edits the order format, its menu chooses another
// format or gives the format a printer; the "Previsualizar" page lays the order out as typed
// (TVEditorFAPM's preview), the supplier's codes ("P>") read from PROVEEDO by the typed fiscal
// name and the header's as "D>" or "F>". GUI thread only.
#pragma once

#include "documents/editorgp.h"

class TImpresorD;

class TEdPed : public TVEditorGP {
    Q_OBJECT
public:
    explicit TEdPed(QWidget *propietario = nullptr);
    ~TEdPed() override;

    db::DBCheckBox *CheckFRADO; // named "EditFRADO"
    db::DBCheckBox *CheckRECIB; // named "EditRECIB"

    // "Re&cibido" can change only while "Facturado" is not ticked.
    void EditFRADOClick();

    // The order printer; null while the printers are not made.
    TImpresorE *ImpresorDocumento() const override;
    int TipoImpresor() const override { return 4; }
    int IndicePDF() const override { return 3; }
    void ImprimirAlmacenado(int copias) override;
    // The supplier and the company, and the articles (ARTICULO by CODIGO) for RFAPROV.
    void AbrirTablasVista() override;
    void CerrarTablasVista() override;

protected:
    QString TablaParteVista() const override { return QStringLiteral("PROVEEDO.DBF"); }
    QChar PrefijoParte() const override { return QLatin1Char('P'); }
    bool PrefijoCabecera(QChar letra) const override
    {
        return letra == QLatin1Char('F') || letra == QLatin1Char('D');
    }
    // RFAPROV: the supplier's reference of the row's article; empty for a blank or unknown code.
    bool ValorLineaPropio(const QString &codigo, int row, QString &valor) override;

private:
    db::Table articulosVista_;
};
